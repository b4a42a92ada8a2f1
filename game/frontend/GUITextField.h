#pragma once
// GUITextField: the one-line text entry of the menus. Focused by a click,
// it takes typed keys from the raw input events (at most 16 bytes), or, in
// key capture mode, the name of the next key pressed. In button mode it
// reacts like a button that shows a text. The text is drawn into the
// state-0 texture of its model.
#include <cstdint>
#include <string>

#include "game/frontend/GUITextEdit.h"
#include "game/frontend/GWidget.h"

class GUITextField : public GWidget {
public:
    using GWidget::GWidget;

    bool OnEvent(const GEvent& event) override;

    // The text; a director that changes it calls ShowText.
    std::string& GetText() { return text_; }
    const std::string& GetText() const { return text_; }
    std::int32_t GetCaret() const { return caret_; }
    // Draws the text inactive, the caret index at caret + 1.
    void ShowText();
    // Replaces the text, puts the caret at its end and draws it inactive.
    void RefreshText(const std::string& text);

    bool editable = true;
    bool buttonMode = false;
    bool keyCaptureMode = false;
    bool clickSoundsOn = false;

private:
    void Draw(bool active, bool caretShown, bool bright);
    // One raw input event's keys into the text.
    void Type(const GInputData& data);

    std::string text_;
    std::int32_t caret_ = 0;
    bool redrawPending_ = true;
    // The editor keeps shift and caps lock between events.
    GUITextEdit edit_;
};
