/*
 * Turns GUI input actions into widget states, and moves slider textures and 3D previews to match.
 * OnEvent reads the action and cursor, tests the cursor against the widget and then changes what
 * the widget remembers. A button compares the hit with its stored hover flag and tells the
 * observer of each change; the 3D view turns by the difference from the last cursor it stored.
 */
#include "game/frontend/GUIWidgets.h"

#include <algorithm>

#include "framework/GEvent.h"

bool GUIButton::OnEvent(const GEvent& event)
{
    if (event.GetId() != kEventInputAction) {
        return true;
    }
    std::string action;
    GUICursor cursor;
    if (!ReadAction(event, action, cursor)) {
        return false;
    }
    const bool hit = Hit(cursor);
    if (action == "GUI_MOUSE") {
        // Acting only when the hit differs from the stored flag makes the sound and the notice
        // come once per crossing, not at every mouse move.
        if (!hit && hovering) {
            SetState(0, true);
            hovering = false;
            NotifyObserver();
        } else if (hit && !hovering) {
            SetState(1, true);
            if (clickSoundsOn) {
                PlaySound(kSoundWidgetHover);
            }
            hovering = true;
            NotifyObserver();
        }
    } else if (action == "GUI_MOUSE_LEFT" && hit) {
        SetState(2, true);
        if (clickSoundsOn) {
            PlaySound(kSoundWidgetClick);
        }
        NotifyObserver();
    }
    return true;
}

GUISlider::GUISlider(std::unique_ptr<GUIWidgetModel> model, GScreenDirector* observer, float maximum,
                     float minimum, float stepCount)
    : GWidget(std::move(model), observer),
      maximum_(maximum),
      minimum_(minimum),
      step_(stepCount != 0.0f ? maximum / stepCount : 0.0f),
      stepCount_(stepCount)
{
}

void GUISlider::Step(bool up)
{
    value_ = up ? std::min(value_ + step_, maximum_) : std::max(value_ - step_, minimum_);
    ShowValue();
}

void GUISlider::SetValue(float value)
{
    value_ = value;
    ShowValue();
}

void GUISlider::ShowValue()
{
    const float range = maximum_ - minimum_;
    // On a 0 to 100 slider the value 25 gives 0.25. An empty range gives 0 and avoids the
    // division.
    vOffset_ = range != 0.0f ? std::clamp(value_ / range, 0.0f, 1.0f) : 0.0f;
    if (model_) {
        model_->SetTextureOffset(0, uOffset_, vOffset_);
    }
}

bool GUI3Dview::OnEvent(const GEvent& event)
{
    if (event.GetId() != kEventInputAction) {
        return true;
    }
    std::string action;
    GUICursor cursor;
    if (!ReadAction(event, action, cursor)) {
        return false;
    }
    const bool hit = Hit(cursor);
    const auto x = static_cast<std::int32_t>(cursor.x);
    const auto y = static_cast<std::int32_t>(cursor.y);
    const float dx = static_cast<float>(x - lastX_);
    const float dy = static_cast<float>(y - lastY_);
    // Stored at every cursor event, turning or not, so that the first move after a click turns by
    // that move alone and the view does not jump.
    lastX_ = x;
    lastY_ = y;
    if (action == "GUI_MOUSE" && turning_) {
        if (model_) {
            model_->RotateControl(dx, dy, model_->GetStateCount() == 17 ? 0.0f : 0.1666f);
        }
    } else if (action == "GUI_MOUSE_LEFT" && hit) {
        pressed_ = true;
        turning_ = !turning_;
    } else if (action == "GUI_MOUSE_LEFT_RELEASED") {
        // Needs no hit: letting go outside the view ends the turning too.
        turning_ = false;
    }
    return true;
}

GUIAnimationEffect::GUIAnimationEffect(std::string clipName, std::unique_ptr<GUIWidgetModel> model,
                                       GScreenDirector* observer)
    : GWidget(std::move(model), observer), clipName_(std::move(clipName))
{
}

GUIAnimationEffect::~GUIAnimationEffect()
{
    // The model belongs to the base class and is destroyed after this body, so it can still stop
    // the clip here.
    if (model_) {
        model_->StopClip(clipName_.c_str());
    }
}
