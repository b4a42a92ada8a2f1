/*
 * Runs a text field from two kinds of event. Raw input events carry keys and matter only while the
 * field has focus (state 1 or more); input actions carry the cursor and clicks, which give or end
 * focus, or drive the hover and press states in button mode. The field holds the text and caret
 * itself and lends them to the editor for each key event, then draws the result through its model.
 */
#include "game/frontend/GUITextField.h"

#include "framework/GInput.h"
#include "framework/GInputData.h"
#include "game/frontend/GUIWidgets.h"

void GUITextField::Draw(bool active, bool caretShown, bool bright)
{
    if (model_) {
        // The model gets the number of characters before the insertion point, so caret_ 2 is
        // passed as 3, or -1 when no caret is shown.
        model_->DrawText(text_.c_str(), caretShown ? caret_ + 1 : -1, active, caretShown, bright);
    }
}

void GUITextField::ShowText()
{
    if (model_) {
        model_->DrawText(text_.c_str(), caret_ + 1, false, false, true);
    }
}

void GUITextField::RefreshText(const std::string& text)
{
    text_ = text;
    caret_ = static_cast<std::int32_t>(text_.size()) - 1;
    Draw(false, false, true);
}

void GUITextField::Type(const GInputData& data)
{
    // A director may have changed the text: edit what is shown.
    edit_.SetText(text_);
    // This must follow SetText, which moves the caret to the end; it also pulls the caret back
    // inside a text that has become shorter.
    edit_.SetCaret(caret_);
    edit_.ApplyInput(data);
    text_ = edit_.GetText();
    caret_ = edit_.GetCaret();
    Draw(true, true, true);
}

bool GUITextField::OnEvent(const GEvent& event)
{
    // Each event draws the text until the first input action clears the flag.
    if (redrawPending_ && model_) {
        model_->DrawText(text_.c_str(), 0, false, false, true);
    }
    if (event.GetId() == kEventInput) {
        GInputData* data = static_cast<const GInputEvent&>(event).GetData();
        if (!data || state < 1 || !editable) {
            return true;
        }
        if (keyCaptureMode) {
            // A separate editor keeps the capture away from the shift and caps lock state in
            // edit_.
            GUITextEdit capture;
            if (capture.CaptureKey(*data)) {
                text_ = capture.GetText();
                caret_ = capture.GetCaret();
                // One key ends the capture; another needs a new click on the field.
                SetState(0, true);
                Draw(false, false, true);
            }
            return true;
        }
        Type(*data);
        return true;
    }
    if (event.GetId() != kEventInputAction) {
        return true;
    }
    redrawPending_ = false;
    std::string action;
    GUICursor cursor;
    if (!ReadAction(event, action, cursor)) {
        return false;
    }
    const bool hit = Hit(cursor);
    if (buttonMode) {
        if (action == "GUI_MOUSE") {
            // The observer hears only of a change in hovering, not of each mouse move.
            if (!hit && hovering) {
                SetState(0, false);
                hovering = false;
                NotifyObserver();
            } else if (hit && !hovering) {
                SetState(1, false);
                hovering = true;
                NotifyObserver();
            }
            if (model_) {
                model_->DrawText(text_.c_str(), static_cast<std::int32_t>(text_.size()), false, false, hit);
            }
        } else if (action == "GUI_MOUSE_LEFT" && hit) {
            SetState(2, false);
            if (clickSoundsOn) {
                PlaySound(kSoundWidgetClick);
            }
            NotifyObserver();
        }
        return true;
    }
    if (action != "GUI_MOUSE_LEFT") {
        return true;
    }
    if (hit && state < 1) {
        SetState(2, true);
        if (clickSoundsOn) {
            PlaySound(kSoundWidgetClick);
        }
        NotifyObserver();
        Draw(true, true, true);
    } else if (hit && keyCaptureMode && state >= 2) {
        text_ = "MOUSE_LEFT";
        caret_ = static_cast<std::int32_t>(text_.size()) - 1;
        SetState(0, true);
        Draw(false, false, true);
    } else {
        // A click elsewhere ends the entry, and so does a second click on a focused field outside
        // capture mode.
        SetState(0, true);
        Draw(false, false, true);
    }
    return true;
}
