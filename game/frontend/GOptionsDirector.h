#pragma once
// GOptionsDirector: screen 8, the options. Three tabs: sound (effects and
// music switches and volumes, applied at once), video (seven feature
// switches and the resolution, switched at once) and keys (the thirteen
// torero keys, captured into their fields). Changes go into the set-up's
// edited option records; OK commits them and has them written into
// RIREZI.CFG, BACK leaves without committing.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/frontend/GKeyBindingEditor.h"
#include "game/frontend/GScreenDirector.h"

class GUIButton;
class GUILabel;
class GUISlider;
class GUITextField;

class GOptionsDirector : public GScreenDirector {
public:
    static constexpr std::uint16_t kScreen = 8;
    enum Tab : std::int32_t { kSoundTab = 0, kVideoTab = 1, kKeysTab = 2 };
    static constexpr int kVideoRows = 7;
    static constexpr int kResolutionCount = 5;
    // The bump-map row, shown only when the card can draw bump maps.
    static constexpr int kBumpRow = 5;
    // The set-up's video flag each row edits.
    static constexpr int kRowFlag[kVideoRows] = {0, 1, 2, 4, 3, 6, 5};

    GOptionsDirector(GGameSetup* setup, GUIContext* context);
    ~GOptionsDirector() override;

    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;
    void OnScreenReady() override;

    // Loads the current tab's widgets from that record of the set-up; a
    // switch that is off in the record changes nothing.
    void ShowTab(int record);
    // Hides every tab's widgets and shows the current tab's.
    void SelectTab();
    // Adapts the bump-map row and the card-class label to the engine's
    // capability word.
    void ApplyRendererCaps();
    void ProcessTabInput(const GEvent& event);
    // One step through the five resolutions, wrapping; the name goes into
    // the edited video record.
    void StepResolution(bool next);

    // The index of a resolution name ("1200x1024" is index 3 too), -1 for a
    // name that is none.
    static std::int32_t ResolutionIndexOf(const std::string& name);
    static const char* ResolutionNameOf(std::int32_t index);

    std::int32_t GetTab() const { return tab_; }
    std::int32_t GetResolutionIndex() const { return resolutionIndex_; }
    bool AreBumpMapsAvailable() const { return bumpAvailable_ != 0; }
    bool AreKeysLoaded() const { return keysNotLoaded_ == 0; }
    const GKeyBindingEditor& GetKeys() const { return keys_; }
    std::uint8_t GetVideoFlag(int row) const { return videoFlags_[static_cast<std::size_t>(row)]; }

    // The widgets, for tests and the demonstration.
    struct SoundWidgets {
        std::unique_ptr<GUILabel> caption;
        std::unique_ptr<GUILabel> decoration;
        std::unique_ptr<GUILabel> mark;
        std::unique_ptr<GUIButton> toggle;
        std::unique_ptr<GUISlider> slider;
        std::unique_ptr<GUIButton> up;
        std::unique_ptr<GUIButton> down;
    };
    GUIButton* TabButton(int tab) const { return tabButtons_[static_cast<std::size_t>(tab)].get(); }
    const SoundWidgets& Effects() const { return effects_; }
    const SoundWidgets& Music() const { return music_; }
    GUILabel* BalanceCaption() const { return balanceCaption_.get(); }
    GUILabel* VideoCaption(int i) const { return videoCaptions_[static_cast<std::size_t>(i)].get(); }
    GUIButton* VideoBox(int row) const { return videoBoxes_[static_cast<std::size_t>(row)].get(); }
    GUILabel* VideoMark(int row) const { return videoMarks_[static_cast<std::size_t>(row)].get(); }
    GUILabel* ResolutionLabel() const { return resolutionLabel_.get(); }
    GUIButton* ResolutionButton(bool next) const { return resolutionButtons_[next ? 1 : 0].get(); }
    GUILabel* KeyLabel(int slot) const { return keyLabels_[static_cast<std::size_t>(slot)].get(); }
    GUITextField* KeyField(int slot) const { return keyFields_[static_cast<std::size_t>(slot)].get(); }
    GUIButton* OkButton() const { return ok_.get(); }
    GUIButton* BackButton() const { return back_.get(); }
    GUIButton* DefaultButton() const { return default_.get(); }

private:
    void ShowSoundRecord(int record);
    void ShowVideoRecord(int record);
    void ToggleSound(SoundWidgets& widgets, std::uint8_t& on, bool effects);
    void StepVolume(SoundWidgets& widgets, bool up, bool effects);
    void HideTabWidgets();
    void SendResolution();

    std::int32_t tab_ = kSoundTab;
    std::array<std::unique_ptr<GUIButton>, 3> tabButtons_;
    std::uint8_t effectsOn_ = 0;
    SoundWidgets effects_;
    std::uint8_t musicOn_ = 0;
    SoundWidgets music_;
    std::unique_ptr<GUILabel> balanceCaption_;
    std::unique_ptr<GUISlider> balanceSlider_;
    std::unique_ptr<GUIButton> balanceUp_;
    std::unique_ptr<GUIButton> balanceDown_;
    // "pPlane31" to "pPlane35", the card-class label, "pPlane53".
    std::array<std::unique_ptr<GUILabel>, 7> videoCaptions_;
    std::array<std::uint8_t, kVideoRows> videoFlags_{};
    std::uint8_t bumpAvailable_ = 0;
    std::array<std::unique_ptr<GUIButton>, kVideoRows> videoBoxes_;
    std::array<std::unique_ptr<GUILabel>, kVideoRows> videoMarks_;
    std::unique_ptr<GUILabel> resolutionLabel_;
    // Previous, next.
    std::array<std::unique_ptr<GUIButton>, 2> resolutionButtons_;
    std::int32_t resolutionIndex_ = 0;
    std::array<std::unique_ptr<GUILabel>, GKeyBindingEditor::kSlotCount> keyLabels_;
    std::array<std::unique_ptr<GUITextField>, GKeyBindingEditor::kSlotCount> keyFields_;
    GKeyBindingEditor keys_;
    std::unique_ptr<GUIButton> ok_;
    std::unique_ptr<GUIButton> back_;
    std::unique_ptr<GUIButton> default_;
    std::uint8_t keysNotLoaded_ = 1;
};
