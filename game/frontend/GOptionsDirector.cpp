/*
 * Runs an options screen with a sound, a video and a keys tab, whose widgets are all built at the
 * start and then hidden or shown by SelectTab. Sound and video changes go into the set-up's edited
 * record at once, while key names stay in their text fields until OK copies them there and
 * commits. ShowTab carries a record to the widgets; OnWidgetEvent carries presses back. The on
 * flags, video flags and resolution index hold what the widgets show, and the next press starts
 * from them.
 */
#include "game/frontend/GOptionsDirector.h"

#include "engine/render/j4GLDevice.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "game/frontend/GUIWidgets.h"

namespace {

// Node names of screen 8; 0xC7 opens a designer note, part of the name.
constexpr const char* kTabNodes[3] = {"pPlane25", "pPlane24", "pPlane23"};
constexpr const char* kOkNode = "BTN_OK\xC7LOAD_002";
constexpr const char* kBackNode = "BTN_BACK\xC7LOAD_001";
constexpr const char* kDefaultNode = "BTN_DEFAULT";

// The node names of one sound group. Effects and music have the same seven parts, so one builder
// serves both; the initialisers below rely on the order of these fields.
struct SoundNodes {
    const char* caption;
    const char* decoration;
    const char* mark;
    const char* toggle;
    const char* slider;
    const char* up;
    const char* down;
};
constexpr SoundNodes kEffectsNodes = {
    "LBL_GRP_01_FX",
    "pPlane16",
    "|pPlane20",
    "AUDIO|pPlane21",
    "BTN_GRP_10_CORP1",
    "DERE_group1|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY",
    "IZQU_group1|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY",
};
constexpr SoundNodes kMusicNodes = {
    "LBL_GRP_01_MUSIC",
    "pPlane17",
    "|VV_pPlane20",
    "pPlane27",
    "BARRA_V_BTN_GRP_10_CORP1",
    "DERE_group2|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY",
    "IZQU_group2|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY",
};
constexpr const char* kBalanceCaption = "LBL_GRP_01_BALANCE";
constexpr const char* kBalanceSlider = "BARRA_V_BTN_GRP_10_CORP2";
constexpr const char* kBalanceUp = "DERE_group3|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY";
constexpr const char* kBalanceDown = "IZQU_group3|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY";

constexpr const char* kVideoCaptionNodes[7] = {"pPlane31", "pPlane32", "pPlane33", "pPlane34",
                                               "pPlane35", "pPlane36", "pPlane53"};
// Index into the captions above, here "pPlane36": the one caption whose state and visibility
// depend on the renderer.
constexpr int kCardClassCaption = 5;
// Box and mark at the same index belong to one video row, so this table and the next must keep the
// same order.
constexpr const char* kVideoBoxNodes[7] = {"VIDEO|pPlane21",    "CUADRADO_pPlane21", "CUADRADO_pPlane22",
                                           "CUADRADO_pPlane23", "CUADRADO_pPlane24", "CUADRADO_pPlane25",
                                           "CUADRADO_pPlane26"};
constexpr const char* kVideoMarkNodes[7] = {"VIDEO|pPlane20", "VIDEO|VV_pPlane20", "VV_pPlane21", "VV_pPlane22",
                                            "VV_pPlane23",    "VV_pPlane24",       "VV_pPlane25"};
constexpr const char* kResolutionLabelNode = "pPlane51";
// The index is also the direction: OnWidgetEvent steps back for 0 and forward for 1.
constexpr const char* kResolutionButtonNodes[2] = {
    "|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY",
    "|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY",
};

// Indexed by key slot, not by node number: slot 2 has label "pPlane41" and field
// "TXF_LST_GRP_01_SREPLAY_7_9". Changing the order here without the table below would put labels
// beside the wrong keys.
constexpr const char* kKeyLabelNodes[13] = {"pPlane38", "pPlane39", "pPlane41", "pPlane40", "pPlane43",
                                            "pPlane42", "pPlane44", "pPlane45", "pPlane46", "pPlane47",
                                            "pPlane48", "pPlane49", "pPlane50"};
constexpr const char* kKeyFieldNodes[13] = {
    "TXF_LST_GRP_01_SREPLAY_7_0",  "TXF_LST_GRP_01_SREPLAY_7_7",  "TXF_LST_GRP_01_SREPLAY_7_9",
    "TXF_LST_GRP_01_SREPLAY_7_8",  "TXF_LST_GRP_01_SREPLAY_7_11", "TXF_LST_GRP_01_SREPLAY_7_10",
    "TXF_LST_GRP_01_SREPLAY_7_12", "TXF_LST_GRP_01_SREPLAY_7_13", "TXF_LST_GRP_01_SREPLAY_7_14",
    "TXF_LST_GRP_01_SREPLAY_7_15", "TXF_LST_GRP_01_SREPLAY_7_16", "TXF_LST_GRP_01_SREPLAY_7_17",
    "TXF_LST_GRP_01_SREPLAY_7_18",
};

// The position is the resolution's index everywhere: the label's state, the number sent with
// UIA_SET_RESOLUTION and the result of ResolutionIndexOf.
constexpr const char* kResolutionNames[GOptionsDirector::kResolutionCount] = {"640x480", "800x600", "1024x768",
                                                                             "1280x1024", "1600x1200"};

// One range for the effects, music and balance sliders; the volumes kept in the set-up are read
// from the first two.
constexpr float kVolumeMaximum = 1.0f;
constexpr float kVolumeMinimum = 0.0f;
constexpr float kVolumeSteps = 8.0f;

void Show(GWidget* widget, bool visible)
{
    if (widget) {
        widget->SetVisible(visible);
    }
}

// Lets the input methods run over widgets that a failed build left null.
void Pass(GWidget* widget, const GEvent& event)
{
    if (widget) {
        widget->ProcessInput(&event);
    }
}

}  // namespace

GOptionsDirector::GOptionsDirector(GGameSetup* setup, GUIContext* context) : GScreenDirector(setup, context) {}

// Destroying the widget pointers needs the complete widget types, which the includes above
// provide.
GOptionsDirector::~GOptionsDirector() = default;

// The comparison is exact; a name found nowhere gives -1, which the callers must not use as an
// index or a label state.
std::int32_t GOptionsDirector::ResolutionIndexOf(const std::string& name)
{
    for (std::int32_t i = 0; i < kResolutionCount; ++i) {
        if (name == kResolutionNames[i]) {
            return i;
        }
    }
    // The set-up and the game UI store index 3 under this name.
    return name == "1200x1024" ? 3 : -1;
}

const char* GOptionsDirector::ResolutionNameOf(std::int32_t index)
{
    return index >= 0 && index < kResolutionCount ? kResolutionNames[index] : "";
}

bool GOptionsDirector::BuildScreen()
{
    GUIWidgetFactory& factory = context_->Factory();
    factory.LoadScreen(kScreen);
    bool ok = true;
    // This and the next three helpers share ok: once a creation fails, the later ones do nothing,
    // which lets the long list below run without a test after each call and leaves one check at
    // its end.
    auto button = [&](std::unique_ptr<GUIButton>& out, const char* name) {
        if (ok) {
            out = factory.CreateButton(name, this);
            ok = out != nullptr;
        }
    };
    auto label = [&](std::unique_ptr<GUILabel>& out, const char* name, std::int32_t states) {
        if (ok) {
            out = factory.CreateLabel(name, this, states);
            ok = out != nullptr;
        }
    };
    auto slider = [&](std::unique_ptr<GUISlider>& out, const char* name) {
        if (ok) {
            out = factory.CreateSlider(name, this, kVolumeMaximum, kVolumeMinimum, kVolumeSteps);
            ok = out != nullptr;
        }
    };
    auto field = [&](std::unique_ptr<GUITextField>& out, const char* name) {
        if (ok) {
            out = factory.CreateTextField(name, this);
            ok = out != nullptr;
        }
    };
    // Adds no test of its own, since the helpers it calls already stop after a failure.
    auto sound = [&](SoundWidgets& widgets, const SoundNodes& nodes) {
        label(widgets.caption, nodes.caption, 3);
        label(widgets.decoration, nodes.decoration, 3);
        label(widgets.mark, nodes.mark, 3);
        button(widgets.toggle, nodes.toggle);
        slider(widgets.slider, nodes.slider);
        button(widgets.up, nodes.up);
        button(widgets.down, nodes.down);
    };

    for (int tab = 0; tab < 3; ++tab) {
        button(tabButtons_[static_cast<std::size_t>(tab)], kTabNodes[tab]);
    }
    sound(effects_, kEffectsNodes);
    sound(music_, kMusicNodes);
    label(balanceCaption_, kBalanceCaption, 3);
    slider(balanceSlider_, kBalanceSlider);
    button(balanceUp_, kBalanceUp);
    button(balanceDown_, kBalanceDown);
    for (int i = 0; i < 7; ++i) {
        label(videoCaptions_[static_cast<std::size_t>(i)], kVideoCaptionNodes[i], 3);
    }
    for (int row = 0; row < kVideoRows; ++row) {
        button(videoBoxes_[static_cast<std::size_t>(row)], kVideoBoxNodes[row]);
        label(videoMarks_[static_cast<std::size_t>(row)], kVideoMarkNodes[row], 3);
    }
    // One label state per resolution, because the label is later switched with the resolution
    // index itself.
    label(resolutionLabel_, kResolutionLabelNode, kResolutionCount);
    button(resolutionButtons_[0], kResolutionButtonNodes[0]);
    button(resolutionButtons_[1], kResolutionButtonNodes[1]);
    for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
        label(keyLabels_[static_cast<std::size_t>(slot)], kKeyLabelNodes[slot], 3);
    }
    for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
        field(keyFields_[static_cast<std::size_t>(slot)], kKeyFieldNodes[slot]);
    }
    button(ok_, kOkNode);
    button(back_, kBackNode);
    button(default_, kDefaultNode);
    if (!ok) {
        return Fail(factory.GetError());
    }

    // From here on the widgets may be used without null tests, since a failed creation has already
    // returned.
    for (auto& keyField : keyFields_) {
        keyField->keyCaptureMode = true;
    }
    // The balance control is never offered.
    balanceCaption_->SetVisible(false);
    balanceSlider_->SetVisible(false);
    balanceUp_->SetVisible(false);
    balanceDown_->SetVisible(false);
    // Marks the sound tab's button as chosen by hand, since no press has done it; OnWidgetEvent
    // sets it back to 0 when another tab is taken.
    tabButtons_[kSoundTab]->SetState(2, true);
    // Reaches ShowTab, which reads the set-up's edited record, so setup_ must be valid when the
    // screen is built.
    SelectTab();
    return true;
}

void GOptionsDirector::OnScreenReady()
{
    // Once the options have been changed the open tab starts from the committed record, before
    // that from the default one.
    const int record = setup_->optionsChanged ? GGameSetup::kCommitted : GGameSetup::kDefault;
    ShowTab(record);
    ApplyRendererCaps();
    // The rows will show the edited record, so the bound names are its.
    keys_.Load(setup_->keys[GGameSetup::kEdited]);
}

void GOptionsDirector::ApplyRendererCaps()
{
    GUILabel* cardClass = videoCaptions_[kCardClassCaption].get();
    // The order decides: a renderer with both capabilities gets caption state 0. Either capability
    // makes the bump row available; with neither, the caption is hidden and the row's box and mark
    // are hidden and disabled as well.
    if (RendererCapabilities & CapRegisterCombiners) {
        cardClass->SetState(0, true);
        bumpAvailable_ = 1;
    } else if (RendererCapabilities & CapTextureEnvCombine) {
        cardClass->SetState(1, true);
        bumpAvailable_ = 1;
    } else {
        cardClass->SetVisible(false);
        // ShowVideoRecord and SelectTab read this flag and leave the bump row out, so that opening
        // the video tab does not bring it back.
        bumpAvailable_ = 0;
        for (GWidget* widget : {static_cast<GWidget*>(videoBoxes_[kBumpRow].get()),
                                static_cast<GWidget*>(videoMarks_[kBumpRow].get())}) {
            widget->SetVisible(false);
            widget->enabled = false;
        }
    }
}

void GOptionsDirector::ShowSoundRecord(int record)
{
    // at() throws for an index outside the records; ShowTab has already refused a negative one or
    // one above kCommitted.
    const GSetupSound& sound = setup_->sounds.at(static_cast<std::size_t>(record));
    if (sound.musicOn) {
        musicOn_ = 1;
        music_.mark->SetVisible(true);
    }
    if (sound.effectsOn) {
        effectsOn_ = 1;
        effects_.mark->SetVisible(true);
    }
    effects_.slider->SetValue(sound.effectsVolume);
    effects_.slider->SetVisible(true);
    music_.slider->SetValue(sound.musicVolume);
    music_.slider->SetVisible(true);
}

void GOptionsDirector::ShowVideoRecord(int record)
{
    const GSetupVideo& video = setup_->videos.at(static_cast<std::size_t>(record));
    for (int row = 0; row < kVideoRows; ++row) {
        // Without bump support the mark must stay hidden even if the record has the flag set.
        if (row == kBumpRow && !bumpAvailable_) {
            continue;
        }
        // kRowFlag turns the screen row into the record's flag index; the press handler uses the
        // same table to write it back.
        if (video.flags[kRowFlag[row]]) {
            videoFlags_[static_cast<std::size_t>(row)] = 1;
            videoMarks_[static_cast<std::size_t>(row)]->SetVisible(true);
        }
    }
    // A name that is not known leaves resolutionIndex_ as it was, so that -1 never reaches
    // SetState.
    const std::int32_t index = ResolutionIndexOf(video.resolution);
    if (index >= 0) {
        resolutionIndex_ = index;
    }
    resolutionLabel_->SetState(resolutionIndex_, true);
}

void GOptionsDirector::ShowTab(int record)
{
    // A record number out of range leaves the widgets and the key editor untouched.
    if (record < 0 || record > GGameSetup::kCommitted) {
        return;
    }
    switch (tab_) {
    case kSoundTab:
        ShowSoundRecord(record);
        break;
    case kVideoTab:
        ShowVideoRecord(record);
        break;
    case kKeysTab: {
        const GSetupKeys& keys = setup_->keys[static_cast<std::size_t>(record)];
        for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
            keyFields_[static_cast<std::size_t>(slot)]->RefreshText(keys.names[slot]);
        }
        // The editor gets the same record as the fields, so that ProcessTabInput checks their
        // texts against matching names.
        keys_.Load(keys);
        break;
    }
    default:
        break;
    }
}

// Hides the widgets of all three tabs, marks included, and leaves the tab buttons, OK, BACK and
// DEFAULT alone. The null tests in Show allow for widgets that do not exist.
void GOptionsDirector::HideTabWidgets()
{
    for (const SoundWidgets* sound : {&effects_, &music_}) {
        for (GWidget* widget : {static_cast<GWidget*>(sound->caption.get()), static_cast<GWidget*>(sound->decoration.get()),
                                static_cast<GWidget*>(sound->mark.get()), static_cast<GWidget*>(sound->toggle.get()),
                                static_cast<GWidget*>(sound->slider.get()), static_cast<GWidget*>(sound->up.get()),
                                static_cast<GWidget*>(sound->down.get())}) {
            Show(widget, false);
        }
    }
    for (auto& caption : videoCaptions_) {
        Show(caption.get(), false);
    }
    for (int row = 0; row < kVideoRows; ++row) {
        Show(videoBoxes_[static_cast<std::size_t>(row)].get(), false);
        Show(videoMarks_[static_cast<std::size_t>(row)].get(), false);
    }
    Show(resolutionLabel_.get(), false);
    Show(resolutionButtons_[0].get(), false);
    Show(resolutionButtons_[1].get(), false);
    for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
        Show(keyLabels_[static_cast<std::size_t>(slot)].get(), false);
        Show(keyFields_[static_cast<std::size_t>(slot)].get(), false);
    }
}

// Starts from everything hidden and shows the parts of tab_, so the caller sets tab_ first.
// ShowTab then brings the values in from the edited record, which holds the sound and video
// changes made so far.
void GOptionsDirector::SelectTab()
{
    HideTabWidgets();
    switch (tab_) {
    case kSoundTab:
        default_->SetVisible(false);
        for (const SoundWidgets* sound : {&effects_, &music_}) {
            for (GWidget* widget :
                 {static_cast<GWidget*>(sound->caption.get()), static_cast<GWidget*>(sound->decoration.get()),
                  static_cast<GWidget*>(sound->toggle.get()), static_cast<GWidget*>(sound->slider.get()),
                  static_cast<GWidget*>(sound->up.get()), static_cast<GWidget*>(sound->down.get())}) {
                widget->SetVisible(true);
            }
        }
        ShowTab(GGameSetup::kEdited);
        // The marks were left out of the loop above because they follow the on flags, which
        // ShowTab may just have set.
        effects_.mark->SetVisible(effectsOn_ != 0);
        music_.mark->SetVisible(musicOn_ != 0);
        break;
    case kVideoTab:
        default_->SetVisible(false);
        for (int i = 0; i < 7; ++i) {
            // Caption 5 names the card class and is shown only where ApplyRendererCaps found one
            // of its two capabilities.
            if (i != kCardClassCaption || bumpAvailable_) {
                videoCaptions_[static_cast<std::size_t>(i)]->SetVisible(true);
            }
        }
        for (int row = 0; row < kVideoRows; ++row) {
            if (row != kBumpRow || bumpAvailable_) {
                videoBoxes_[static_cast<std::size_t>(row)]->SetVisible(true);
            }
        }
        resolutionLabel_->SetVisible(true);
        resolutionButtons_[0]->SetVisible(true);
        resolutionButtons_[1]->SetVisible(true);
        ShowTab(GGameSetup::kEdited);
        break;
    case kKeysTab:
        default_->SetVisible(true);
        for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
            keyLabels_[static_cast<std::size_t>(slot)]->SetVisible(true);
            keyFields_[static_cast<std::size_t>(slot)]->SetVisible(true);
        }
        // The fields are filled when the tab is first opened and not again, so names entered but
        // not yet confirmed survive a visit to another tab.
        if (keysNotLoaded_) {
            ShowTab(GGameSetup::kEdited);
            keysNotLoaded_ = 0;
        }
        break;
    default:
        break;
    }
}

void GOptionsDirector::ProcessInput(const GEvent& event)
{
    Pass(ok_.get(), event);
    Pass(back_.get(), event);
    // A hidden DEFAULT must not reset the keys from another tab.
    if (tab_ == kKeysTab) {
        Pass(default_.get(), event);
    }
    ProcessTabInput(event);
}

// Input goes to the open tab's controls and to the other two tab buttons; the open tab's own
// button is left out. The sliders get no events either, so volume changes by the arrows.
void GOptionsDirector::ProcessTabInput(const GEvent& event)
{
    switch (tab_) {
    case kSoundTab:
        Pass(tabButtons_[kVideoTab].get(), event);
        Pass(tabButtons_[kKeysTab].get(), event);
        for (const SoundWidgets* sound : {&effects_, &music_}) {
            Pass(sound->toggle.get(), event);
            Pass(sound->up.get(), event);
            Pass(sound->down.get(), event);
        }
        break;
    case kVideoTab:
        Pass(tabButtons_[kSoundTab].get(), event);
        Pass(tabButtons_[kKeysTab].get(), event);
        for (auto& box : videoBoxes_) {
            Pass(box.get(), event);
        }
        Pass(resolutionButtons_[0].get(), event);
        Pass(resolutionButtons_[1].get(), event);
        break;
    case kKeysTab: {
        Pass(tabButtons_[kSoundTab].get(), event);
        Pass(tabButtons_[kVideoTab].get(), event);
        for (auto& keyField : keyFields_) {
            Pass(keyField.get(), event);
        }
        // keys_.Current() is used as an index unchecked, so it has to be a valid slot at all
        // times.
        GUITextField* current = keyFields_[static_cast<std::size_t>(keys_.Current())].get();
        if (!current) {
            break;
        }
        const std::string shown = current->GetText();
        // The editor decides which text stands. The field is refreshed only when that differs from
        // what it shows, not on every event.
        const std::string& kept = keys_.Check(shown);
        if (kept != shown) {
            current->RefreshText(kept);
        }
        break;
    }
    default:
        break;
    }
}

void GOptionsDirector::StepResolution(bool next)
{
    // Wraps at both ends: with five resolutions, forward from 4 gives 5 % 5 = 0 and back from 0
    // gives 4 % 5 = 4. Adding the count less one avoids a negative remainder, as -1 % 5 is -1 in
    // C++.
    resolutionIndex_ = next ? (resolutionIndex_ + 1) % kResolutionCount
                            : (resolutionIndex_ + kResolutionCount - 1) % kResolutionCount;
    setup_->videos[GGameSetup::kEdited].resolution = kResolutionNames[resolutionIndex_];
    resolutionLabel_->SetState(resolutionIndex_, true);
}

void GOptionsDirector::SendResolution()
{
    GUIActionEvent event(this, UIA_SET_RESOLUTION);
    // Sends the index that StepResolution has just set, so the step must come first.
    event.extra = resolutionIndex_;
    SendEvent(event);
    // The game UI switched the display inside SendEvent and wrote the name
    // of the resolution now in force.
    const std::int32_t index = ResolutionIndexOf(setup_->videos[GGameSetup::kEdited].resolution);
    // If the name now stored is another one, the index follows it, so the label shows the mode in
    // force and the next step starts there. "1200x1024", for instance, gives 3.
    if (index >= 0) {
        resolutionIndex_ = index;
    }
    resolutionLabel_->SetState(resolutionIndex_, true);
}

// on refers to effectsOn_ or musicOn_ and must belong to the same group as widgets and effects, or
// the mark and the record would part.
void GOptionsDirector::ToggleSound(SoundWidgets& widgets, std::uint8_t& on, bool effects)
{
    on = on ? 0 : 1;
    widgets.mark->SetVisible(on != 0);
    GSetupSound& sound = setup_->sounds[GGameSetup::kEdited];
    (effects ? sound.effectsOn : sound.musicOn) = on;
    // Sent at once, so the change is applied without waiting for OK.
    SendAction(UIA_APPLY_SOUND);
}

// The slider moves first and its own value is then stored, so the record takes whatever limit or
// rounding the slider applies.
void GOptionsDirector::StepVolume(SoundWidgets& widgets, bool up, bool effects)
{
    widgets.slider->Step(up);
    GSetupSound& sound = setup_->sounds[GGameSetup::kEdited];
    (effects ? sound.effectsVolume : sound.musicVolume) = widgets.slider->GetValue();
    SendAction(UIA_APPLY_SOUND);
}

void GOptionsDirector::OnWidgetEvent(GWidget* widget)
{
    // Only state 2 counts as a press; other state changes of the widgets end here.
    if (!widget || widget->state != 2) {
        return;
    }
    if (widget == back_.get()) {
        // Leaves without Commit or UIA_APPLY_SETTINGS, and names still in the key fields are not
        // copied.
        setup_->lastScreen = kScreen;
        SendAction(UIA_LOAD_SCREEN, 1);
        return;
    }
    if (widget == default_.get()) {
        keys_.Default(setup_->keys[GGameSetup::kEdited]);
        // Each default carries its slot, so the fields are found by that and not by the order of
        // kDefaults.
        for (const auto& key : GKeyBindingEditor::kDefaults) {
            keyFields_[static_cast<std::size_t>(key.slot)]->RefreshText(key.name);
        }
        return;
    }
    if (widget == ok_.get()) {
        // While the keys tab has not been opened its fields do not hold the edited names, and
        // copying them would overwrite the bindings.
        if (!keysNotLoaded_) {
            GSetupKeys& edited = setup_->keys[GGameSetup::kEdited];
            for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
                edited.names[slot] = keyFields_[static_cast<std::size_t>(slot)]->GetText();
            }
        }
        // Commit comes after the key names are copied, so that they are part of what is committed,
        // and before the action that applies the settings.
        setup_->Commit(GGameSetup::kOptions);
        setup_->lastScreen = kScreen;
        SendAction(UIA_APPLY_SETTINGS);
        SendAction(UIA_LOAD_SCREEN, 1);
        return;
    }
    for (int tab = 0; tab < 3; ++tab) {
        if (widget == tabButtons_[static_cast<std::size_t>(tab)].get()) {
            // The sound button was put in state 2 by BuildScreen, so it is set back here when
            // another tab opens.
            if (tab != kSoundTab) {
                tabButtons_[kSoundTab]->SetState(0, true);
            }
            // SelectTab works from tab_, so the new value has to be in place before the call.
            tab_ = tab;
            SelectTab();
            return;
        }
    }
    if (widget == effects_.toggle.get()) {
        ToggleSound(effects_, effectsOn_, true);
        return;
    }
    if (widget == music_.toggle.get()) {
        ToggleSound(music_, musicOn_, false);
        return;
    }
    for (int row = 0; row < kVideoRows; ++row) {
        if (widget == videoBoxes_[static_cast<std::size_t>(row)].get()) {
            std::uint8_t& flag = videoFlags_[static_cast<std::size_t>(row)];
            flag = flag ? 0 : 1;
            videoMarks_[static_cast<std::size_t>(row)]->SetVisible(flag != 0);
            // Unlike sound and resolution, a video flag sends no action here; it waits in the
            // edited record for OK.
            setup_->videos[GGameSetup::kEdited].flags[kRowFlag[row]] = flag;
            return;
        }
    }
    for (int next = 0; next < 2; ++next) {
        if (widget == resolutionButtons_[static_cast<std::size_t>(next)].get()) {
            // Index 1 is the forward button. The step stores its choice in the record, and
            // SendResolution then asks for it and reads back the name that results.
            StepResolution(next == 1);
            SendResolution();
            return;
        }
    }
    for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
        GUITextField* keyField = keyFields_[static_cast<std::size_t>(slot)].get();
        // widget is not null here, so a field that does not exist can never match.
        if (widget == keyField) {
            keyField->ShowText();
            // Tells the editor which slot was pressed; ProcessTabInput checks the field that
            // keys_.Current() names.
            keys_.Press(slot);
            keyField->SetState(2, true);
            return;
        }
    }
    if (widget == effects_.up.get() || widget == effects_.down.get()) {
        // One of the two arrows was pressed, so comparing with the up arrow alone gives the
        // direction.
        StepVolume(effects_, widget == effects_.up.get(), true);
        return;
    }
    if (widget == music_.up.get() || widget == music_.down.get()) {
        StepVolume(music_, widget == music_.up.get(), false);
    }
}
