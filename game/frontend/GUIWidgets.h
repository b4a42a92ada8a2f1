#pragma once
// The widgets of the menu screens: buttons (states 0 normal, 1 hovered,
// 2 pressed), labels with several looks, sliders that show their value by
// scrolling their texture, 3D previews the mouse turns and animated
// backgrounds. The text field lives in GUITextField.h.
#include <cstdint>
#include <string>

#include "game/frontend/GWidget.h"

// Sounds the widgets play on hover and click.
inline constexpr std::int32_t kSoundWidgetHover = 0x10000;
inline constexpr std::int32_t kSoundWidgetClick = 0x10001;

class GUIButton : public GWidget {
public:
    using GWidget::GWidget;
    // Hover (state 1, hover sound once on entering) and press (state 2,
    // click sound) by the mouse; true for every event but an action
    // without a cursor.
    bool OnEvent(const GEvent& event) override;

    bool clickSoundsOn = true;
};

class GUILabel : public GWidget {
public:
    using GWidget::GWidget;
    bool OnEvent(const GEvent&) override { return true; }
    std::string GetTextureName() const { return model_ ? model_->GetTextureName() : std::string("default"); }
};

class GUISlider : public GWidget {
public:
    // step = maximum / step count; the value starts at 0.
    GUISlider(std::unique_ptr<GUIWidgetModel> model, GScreenDirector* observer, float maximum, float minimum,
              float stepCount);
    bool OnEvent(const GEvent&) override { return true; }

    // One step up or down, held within minimum..maximum.
    void Step(bool up);
    void SetValue(float value);

    float GetValue() const { return value_; }
    float GetStep() const { return step_; }
    float GetVOffset() const { return vOffset_; }

private:
    // Scrolls the texture to the value: V offset = value / (max - min) in 0..1.
    void ShowValue();

    float value_ = 0.0f;
    float maximum_;
    float minimum_;
    float step_;
    float stepCount_;
    float uOffset_ = 1.0f;
    float vOffset_ = 0.0f;
};

class GUI3Dview : public GWidget {
public:
    using GWidget::GWidget;
    // A click on the view starts or stops turning; moving the mouse while
    // turning turns control A (about its vertical axis only when the view
    // has 17 states).
    bool OnEvent(const GEvent& event) override;

    bool IsTurning() const { return turning_; }

private:
    bool pressed_ = false;
    bool turning_ = false;
    std::int32_t lastX_ = 0;
    std::int32_t lastY_ = 0;
};

class GUIAnimationEffect : public GWidget {
public:
    GUIAnimationEffect(std::string clipName, std::unique_ptr<GUIWidgetModel> model, GScreenDirector* observer);
    // Stops its clip.
    ~GUIAnimationEffect() override;
    bool OnEvent(const GEvent&) override { return true; }

    const std::string& GetClipName() const { return clipName_; }

private:
    std::string clipName_;
};
