// The options screen on the generated screen 8: tabs, sound and video
// switches, the resolution through a fake application, the card's
// capabilities, the key captures, DEFAULT, OK and BACK.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/j4GLDevice.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GOptionsDirector.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgets.h"
#include "game/shell/GGameConfig.h"
#include "tests/game/frontend/FrontendRig.h"
#include "tests/game/frontend/ScreenDriver.h"

namespace {

using frontendtest::Rig;
using screentest::ActionRecorder;
using screentest::Driver;

// Widgets are addressed by the exact node names of the generated screen, since the driver's Click
// takes a name. The byte \xC7 parts a button's own name from the text after it and belongs to the
// name.
constexpr const char* kSoundTab = "pPlane25";
constexpr const char* kVideoTab = "pPlane24";
constexpr const char* kKeysTab = "pPlane23";
constexpr const char* kEffectsSwitch = "AUDIO|pPlane21";
constexpr const char* kMusicSwitch = "pPlane27";
constexpr const char* kEffectsUp = "DERE_group1|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY";
constexpr const char* kMusicDown = "IZQU_group2|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY";
constexpr const char* kNextResolution = "|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY";
constexpr const char* kPreviousResolution = "|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY";
// Indexed by the row on the screen, which isn't the index into a video record's flags: row 3
// switches flag 4, and the bump row switches flag 6. The first box has a name of another pattern
// than the six below it.
constexpr const char* kBoxes[7] = {"VIDEO|pPlane21",    "CUADRADO_pPlane21", "CUADRADO_pPlane22", "CUADRADO_pPlane23",
                                   "CUADRADO_pPlane24", "CUADRADO_pPlane25", "CUADRADO_pPlane26"};
// Indexed by slot, the number KeyField takes. The node numbers don't run with the slots: slot 3 is
// node 7_8 and slot 2 is node 7_9, so an entry can't be computed from its index.
constexpr const char* kKeyFields[13] = {
    "TXF_LST_GRP_01_SREPLAY_7_0",  "TXF_LST_GRP_01_SREPLAY_7_7",  "TXF_LST_GRP_01_SREPLAY_7_9",
    "TXF_LST_GRP_01_SREPLAY_7_8",  "TXF_LST_GRP_01_SREPLAY_7_11", "TXF_LST_GRP_01_SREPLAY_7_10",
    "TXF_LST_GRP_01_SREPLAY_7_12", "TXF_LST_GRP_01_SREPLAY_7_13", "TXF_LST_GRP_01_SREPLAY_7_14",
    "TXF_LST_GRP_01_SREPLAY_7_15", "TXF_LST_GRP_01_SREPLAY_7_16", "TXF_LST_GRP_01_SREPLAY_7_17",
    "TXF_LST_GRP_01_SREPLAY_7_18",
};
// In slot order, like kKeyFields. The configuration numbers its keys differently, so this table
// can't be compared with GetKeyName directly.
constexpr const char* kDefaults[13] = {"HOME", "END", "INSERT", "PAGE_UP", "DELETE", "PAGE_DOWN", "ALT_LEFT",
                                       "S",    "A",   "SPACE",  "X",       "D",      "W"};

// The engine's capability word for one test.
class Capabilities {
public:
    // The old word is read in the initializer, before the body overwrites the global; the
    // destructor puts it back, so one test's card doesn't reach the next.
    explicit Capabilities(std::uint32_t word) : saved_(RendererCapabilities) { RendererCapabilities = word; }
    ~Capabilities() { RendererCapabilities = saved_; }

private:
    std::uint32_t saved_;
};

// Answers request 6 as the application does: a switch it can make is
// stored in the configuration; the index in force goes back.
class FakeDisplay : public GObserver {
public:
    // Observing begins here, so requests made before the object exists get no answer from it. The
    // expectation is the non-fatal kind, as gtest's ASSERT macros can't be used in a constructor.
    explicit FakeDisplay(GGameConfig& config) : config_(config) { EXPECT_TRUE(Observe(kEventGameUI)); }
    void Notify(const GEvent& event) override
    {
        // Other event types and other requests pass by without being recorded or answered.
        const auto* request = dynamic_cast<const GUIEvent*>(&event);
        if (!request || request->request != UIR_SET_RESOLUTION) {
            return;
        }
        asked.push_back(request->resolution);
        // With accepts false the configuration keeps its old index, and the line below hands that
        // one back. Asked for 1 while 0 is in force, the display answers 0.
        if (accepts) {
            config_.SetScreenResolution(request->resolution);
        }
        // The answer travels back in the event itself: the sender finds the index in force where
        // it had put the one it wanted.
        request->resolution = config_.GetScreenResolution();
    }
    bool accepts = true;
    // Holds refused requests too, because the index is stored before accepts is looked at.
    std::vector<std::int32_t> asked;

private:
    // Only a reference is held, so the configuration must outlive the display; the tests pass the
    // one inside the rig, which is declared earlier.
    GGameConfig& config_;
};

// Opens screen 8 and holds what a test needs to work it. The order of the members matters: the
// capability word is set first, then the rig is built, then the driver is bound to the rig's
// interface. They go away in reverse, so the word is restored after the rig is gone.
struct OptionsScreen {
    // The default 0x16 is 22, the word with which the bump row is visible and the card's label has
    // state 0.
    explicit OptionsScreen(std::uint32_t caps = 0x16) : caps(caps)
    {
        EXPECT_TRUE(rig.ui->SetScreen(8));
        director = dynamic_cast<GOptionsDirector*>(rig.ui->GetDirector());
        EXPECT_NE(director, nullptr);
        // Created after the screen has opened, so the list holds what the clicks cause and nothing
        // from the opening.
        actions = std::make_unique<ActionRecorder>();
    }
    // Record 1 is the one the screen edits and record 2 the one OK commits to, so a test reads 1
    // for a click's effect and 2 to see whether it was committed. The result is a reference, which
    // lets a test plant values as well.
    GSetupSound& Sound(int record) { return rig.ui->GetSetup()->sounds[static_cast<std::size_t>(record)]; }
    GSetupVideo& Video(int record) { return rig.ui->GetSetup()->videos[static_cast<std::size_t>(record)]; }
    GSetupKeys& Keys(int record) { return rig.ui->GetSetup()->keys[static_cast<std::size_t>(record)]; }
    // The text the player sees, which can differ from Keys(1): a capture changes the field at once
    // and the record only on OK.
    std::string Field(int slot) const { return director->KeyField(slot)->GetText(); }

    Capabilities caps;
    Rig rig;
    GOptionsDirector* director = nullptr;
    Driver input{*rig.ui, 8};
    std::unique_ptr<ActionRecorder> actions;
};

TEST(OptionsScreen, OpensOnTheSoundTab)
{
    OptionsScreen screen;
    GOptionsDirector& d = *screen.director;
    EXPECT_EQ(d.GetTab(), GOptionsDirector::kSoundTab);
    EXPECT_EQ(d.TabButton(0)->GetState(), 2) << "pressed look";
    EXPECT_FALSE(d.DefaultButton()->IsVisible());
    EXPECT_TRUE(d.Effects().toggle->IsVisible());
    EXPECT_TRUE(d.Music().slider->IsVisible());
    EXPECT_TRUE(d.Effects().mark->IsVisible()) << "the configuration's effects are on";
    EXPECT_FALSE(d.BalanceCaption()->IsVisible());
    EXPECT_FALSE(d.VideoBox(0)->IsVisible());
    EXPECT_FALSE(d.KeyField(0)->IsVisible());
    EXPECT_NEAR(d.Effects().slider->GetValue(), screen.rig.config->GetFxVolume(), 1e-6);

    // A click on DEFAULT's place does nothing while it is hidden.
    screen.Keys(1).names[0] = "Q";
    screen.input.Click("BTN_DEFAULT");
    // The planted Q is what makes this telling. DEFAULT would have written HOME into slot 0, while
    // a record still at its defaults would look the same either way.
    EXPECT_EQ(screen.Keys(1).names[0], "Q");
    EXPECT_TRUE(screen.actions->actions.empty());
}

TEST(OptionsScreen, EachSoundChangeIsWrittenAndAppliedOnce)
{
    OptionsScreen screen;
    GOptionsDirector& d = *screen.director;
    // Both volumes are read before the first click, so the test expects differences and not fixed
    // values. One arrow click moves a volume by 0.125, an eighth.
    const float effects = screen.Sound(1).effectsVolume;
    const float music = screen.Sound(1).musicVolume;

    screen.input.Click(kEffectsSwitch);
    EXPECT_EQ(screen.Sound(1).effectsOn, 0);
    EXPECT_FALSE(d.Effects().mark->IsVisible());
    screen.input.Click(kMusicSwitch);
    EXPECT_EQ(screen.Sound(1).musicOn, 0);
    screen.input.Click(kEffectsUp);
    EXPECT_NEAR(screen.Sound(1).effectsVolume, effects + 0.125f, 1e-5);
    screen.input.Click(kMusicDown);
    EXPECT_NEAR(screen.Sound(1).musicVolume, music - 0.125f, 1e-5);
    screen.input.Click(kEffectsSwitch);
    EXPECT_EQ(screen.Sound(1).effectsOn, 1);
    EXPECT_TRUE(d.Effects().mark->IsVisible());
    // Five clicks, five actions: two on the effects switch, one on the music switch and one on an
    // arrow of each slider. The round brackets build five equal elements; braces would build a
    // list of two.
    EXPECT_EQ(screen.actions->Actions(), std::vector<std::int32_t>(5, UIA_APPLY_SOUND));
    EXPECT_EQ(screen.Sound(2).effectsVolume, effects) << "nothing committed";

    screen.rig.ui->Update();
    // The five actions end in a single request to the application, which carries the final state
    // and not each step on the way.
    ASSERT_EQ(screen.rig.recorder->events.size(), 1u);
    EXPECT_EQ(screen.rig.recorder->events[0].request, UIR_APPLY_SOUND);
    EXPECT_FALSE(screen.rig.recorder->events[0].musicOn);
}

TEST(OptionsScreen, AVideoCheckBoxPressedTwiceLeavesTheRecord)
{
    OptionsScreen screen;
    GOptionsDirector& d = *screen.director;
    screen.input.Click(kVideoTab);
    ASSERT_EQ(d.GetTab(), GOptionsDirector::kVideoTab);
    EXPECT_EQ(d.TabButton(0)->GetState(), 0);
    // A copy, not a reference, so it keeps the flags as they were while the clicks change the
    // record.
    const GSetupVideo before = screen.Video(1);
    // Row 3 is the lens flare, flag 4.
    screen.input.Click(kBoxes[3]);
    // The expected value is derived from the old flag, so the test holds whichever way the lens
    // flare starts.
    EXPECT_EQ(screen.Video(1).flags[4], before.flags[4] ? 0 : 1);
    EXPECT_EQ(d.VideoMark(3)->IsVisible(), screen.Video(1).flags[4] != 0);
    screen.input.Click(kBoxes[3]);
    // All seven flags are compared, which would also show a click that had toggled a neighbour's
    // flag.
    for (int flag = 0; flag < 7; ++flag) {
        EXPECT_EQ(screen.Video(1).flags[flag], before.flags[flag]) << flag;
    }
    // Unlike the sound switches, a video check box sends no action when it is clicked.
    EXPECT_TRUE(screen.actions->actions.empty());
}

TEST(OptionsScreen, TheCardDecidesTheBumpRow)
{
    struct Case {
        std::uint32_t caps;
        int labelState;  // -1: hidden
    };
    // With 22 the row is visible and the label has state 0, with 2 the row is visible and the
    // label has state 1, and with 0 both are hidden.
    for (const Case c : {Case{22, 0}, Case{2, 1}, Case{0, -1}}) {
        // Every case opens its own screen, because the constructor sets the capability word before
        // the rig exists and the screen opens.
        OptionsScreen screen(c.caps);
        GOptionsDirector& d = *screen.director;
        screen.input.Click(kVideoTab);
        GUILabel* cardClass = d.VideoCaption(5);
        EXPECT_EQ(cardClass->IsVisible(), c.labelState >= 0) << c.caps;
        EXPECT_EQ(d.VideoBox(GOptionsDirector::kBumpRow)->IsVisible(), c.labelState >= 0) << c.caps;
        if (c.labelState >= 0) {
            EXPECT_EQ(cardClass->GetState(), c.labelState) << c.caps;
            // The two visible cases end here; the checks below concern the hidden row alone.
            continue;
        }
        EXPECT_FALSE(d.VideoBox(GOptionsDirector::kBumpRow)->IsEnabled());
        EXPECT_FALSE(d.VideoMark(GOptionsDirector::kBumpRow)->IsVisible());
        const std::uint8_t bump = screen.Video(1).flags[6];
        // The click lands where the hidden box lies. Flag 6 must keep its value, whichever that
        // is, so it was read just before.
        screen.input.Click(kBoxes[GOptionsDirector::kBumpRow]);
        EXPECT_EQ(screen.Video(1).flags[6], bump);
        EXPECT_TRUE(d.VideoBox(6)->IsVisible()) << "the footprints stay";
    }
}

TEST(OptionsScreen, ResolutionStepsWrapAndShowWhatTheDisplayTook)
{
    OptionsScreen screen;
    GOptionsDirector& d = *screen.director;
    ASSERT_EQ(d.GetResolutionIndex(), 0);
    // No FakeDisplay exists yet, so nothing refuses the step. There are five resolutions, 0 to 4:
    // a step down from 0 wraps to 4, and the step up from 4 wraps back to 0.
    d.StepResolution(false);
    EXPECT_EQ(d.GetResolutionIndex(), 4);
    EXPECT_EQ(screen.Video(1).resolution, "1600x1200");
    d.StepResolution(true);
    EXPECT_EQ(d.GetResolutionIndex(), 0);
    EXPECT_EQ(d.ResolutionLabel()->GetState(), 0);

    FakeDisplay display(*screen.rig.config);
    screen.input.Click(kVideoTab);
    struct Step {
        const char* button;
        bool accepts;
        // The first is the index in the director's action, the second the one the display
        // receives. They differ for 4, which arrives as 0: a step up from 3 sends 4, the display
        // is asked for 0, and the screen shows 640x480.
        std::int32_t sent, asked;
        const char* name;
        std::int32_t label;
    };
    // The steps build on each other. In the last one index 1 is sent and asked for, the display
    // refuses, 0 stays in force and comes back, and so the record and the label remain at 640x480.
    const Step kSteps[] = {
        {kNextResolution, true, 1, 1, "800x600", 1},
        {kNextResolution, true, 2, 2, "1024x768", 2},
        {kNextResolution, true, 3, 3, "1200x1024", 3},
        {kNextResolution, true, 4, 0, "640x480", 0},
        {kPreviousResolution, false, 4, 0, "640x480", 0},  // refused: still 0
        {kNextResolution, false, 1, 1, "640x480", 0},
    };
    for (const Step& step : kSteps) {
        // Set before the click, since the display consults it while answering the request that the
        // click sets off.
        display.accepts = step.accepts;
        // Emptied for each step, so that the single action found afterwards belongs to this click.
        screen.actions->actions.clear();
        screen.input.Click(step.button);
        ASSERT_EQ(screen.actions->actions.size(), 1u) << step.name;
        EXPECT_EQ(screen.actions->actions[0].action, UIA_SET_RESOLUTION);
        EXPECT_EQ(screen.actions->actions[0].extra, step.sent) << step.name;
        EXPECT_EQ(display.asked.back(), step.asked) << step.name;
        EXPECT_EQ(screen.Video(1).resolution, step.name);
        EXPECT_EQ(d.ResolutionLabel()->GetState(), step.label) << step.name;
        EXPECT_EQ(d.GetResolutionIndex(), step.label) << step.name;
    }

    struct Name {
        const char* name;
        std::int32_t index;
    };
    // Two spellings share index 3, and the steps above write the 1200x1024 one into the record. An
    // empty or unknown name gives -1, and the comparison is case-sensitive: a capital X isn't
    // recognised.
    for (const Name n : {Name{"1280x1024", 3}, Name{"1200x1024", 3}, Name{"1600x1200", 4}, Name{"", -1},
                         Name{"640X480", -1}}) {
        EXPECT_EQ(GOptionsDirector::ResolutionIndexOf(n.name), n.index) << n.name;
    }
}

TEST(OptionsScreen, BackCommitsNothing)
{
    OptionsScreen screen;
    screen.input.Click(kEffectsSwitch);
    // Drops the sound action of the switch, leaving what BACK itself sends.
    screen.actions->actions.clear();
    screen.input.Click("BTN_BACK\xC7LOAD_001");
    ASSERT_EQ(screen.actions->Actions(), std::vector<std::int32_t>{UIA_LOAD_SCREEN});
    EXPECT_EQ(screen.actions->actions[0].param, 1);
    EXPECT_EQ(screen.rig.ui->GetSetup()->lastScreen, 8);
    // Record 1 had its effects switched off above; record 2 still has them on, so BACK copied
    // nothing across.
    EXPECT_EQ(screen.Sound(2).effectsOn, 1);
    EXPECT_EQ(screen.rig.ui->GetSetup()->optionsChanged, 0);
}

TEST(OptionsScreen, KeyCapturesThroughTheFields)
{
    OptionsScreen screen;
    GOptionsDirector& d = *screen.director;
    screen.input.Click(kKeysTab);
    ASSERT_TRUE(d.DefaultButton()->IsVisible());
    // Fatal on purpose: the steps below count on this starting layout to know which names are
    // taken and which are free.
    for (int slot = 0; slot < 13; ++slot) {
        ASSERT_EQ(screen.Field(slot), kDefaults[slot]) << slot;
    }
    // Each step: click a field (or nowhere, or DEFAULT), then what follows.
    struct Step {
        const char* what;
        int slot;           // the field clicked; -1 nowhere, -2 DEFAULT
        const char* key;    // pressed after the click; "click" clicks the field again
        const char* shown;  // the field's text afterwards
    };
    // The order matters, as each accepted capture frees the slot's old name for a later step. Slot
    // 0 takes Q and frees HOME; slot 4 takes HOME and frees DELETE; slot 1 takes the mouse button
    // and frees END; slot 8 takes END; slot 2 ends with DELETE. SPACE is refused because slot 9
    // holds it, but a slot may take its own key again.
    const Step kSteps[] = {
        {"SPACE is slot 9's", 0, "SPACE", "HOME"},
        {"Q is free", 0, "Q", "Q"},
        {"HOME was freed", 4, "HOME", "HOME"},
        {"the same key", 7, "S", "S"},
        {"a second click", 1, "click", "MOUSE_LEFT"},
        {"END was freed", 8, "END", "END"},
        {"a click outside", 2, nullptr, "INSERT"},
        {"DELETE was freed", 2, "DELETE", "DELETE"},
    };
    for (const Step& step : kSteps) {
        screen.input.Click(kKeyFields[step.slot]);
        if (step.key == nullptr) {
            screen.input.ClickNowhere();
            // F5 is bound to no slot, so a field still listening would have accepted it and shown
            // it.
            screen.input.Key("F5");  // the field lost the focus
        } else if (std::string(step.key) == "click") {
            // The first click gives the field the focus, and the second, made while it listens, is
            // captured as MOUSE_LEFT.
            screen.input.Click(kKeyFields[step.slot]);
        } else {
            screen.input.Key(step.key);
        }
        EXPECT_EQ(screen.Field(step.slot), step.shown) << step.what;
        // A set drops duplicates, so 13 elements prove that no name is shown twice. The same set
        // is then compared with the director's bound names, which must follow the fields after
        // refused captures as well as accepted ones.
        std::set<std::string> shown;
        for (int slot = 0; slot < 13; ++slot) {
            shown.insert(screen.Field(slot));
        }
        EXPECT_EQ(shown.size(), 13u) << step.what << ": two fields show one name";
        EXPECT_EQ(d.GetKeys().Bound(), shown) << step.what;
    }
    EXPECT_EQ(screen.Keys(1).names[0], "HOME") << "captures reach the record only on OK";

    // A field pressed, then DEFAULT: every field shows its default, and the
    // next capture in a freed name is accepted.
    screen.input.Click(kKeyFields[3]);
    screen.input.Click("BTN_DEFAULT");
    for (int slot = 0; slot < 13; ++slot) {
        EXPECT_EQ(screen.Field(slot), kDefaults[slot]) << slot;
        // DEFAULT writes record 1 at once, where a capture would wait for OK.
        EXPECT_EQ(screen.Keys(1).names[slot], kDefaults[slot]) << slot;
    }
    screen.input.Key("Q");
    EXPECT_EQ(screen.Field(3), "PAGE_UP") << "DEFAULT took the focus";
    screen.input.Click(kKeyFields[5]);
    // Q was slot 0's until DEFAULT released it. Slot 5 can take it only if the bound names were
    // reset together with the texts.
    screen.input.Key("Q");
    EXPECT_EQ(screen.Field(5), "Q");
    screen.input.Click(kKeyFields[6]);
    // Sent as a key, the left button is ignored; it is bound by a second click on the field, as
    // slot 1 was above.
    screen.input.Key("MOUSE_LEFT");
    EXPECT_EQ(screen.Field(6), "ALT_LEFT") << "a left button press is not captured";
}

TEST(OptionsScreen, DefaultThenOkWritesTheConfiguration)
{
    OptionsScreen screen;
    screen.Keys(1).names[0] = "Q";
    screen.input.Click(kKeysTab);
    ASSERT_EQ(screen.Field(0), "Q") << "the fields show the edited record";
    screen.input.Click("BTN_DEFAULT");
    screen.actions->actions.clear();
    screen.input.Click("BTN_OK\xC7LOAD_002");
    // The settings are applied before the next screen is loaded, and the comparison checks that
    // order too.
    EXPECT_EQ(screen.actions->Actions(), (std::vector<std::int32_t>{UIA_APPLY_SETTINGS, UIA_LOAD_SCREEN}));
    EXPECT_EQ(screen.rig.ui->GetSetup()->lastScreen, 8);
    EXPECT_EQ(screen.rig.ui->GetSetup()->optionsChanged, 1);

    // A second configuration is loaded from the same data path, so the names must have reached the
    // stored file and not just the rig's object in memory.
    GGameConfig reread(screen.rig.dataPath.get());
    reread.Load();
    // In the configuration's order, which swaps slots 2 and 3 with 4 and 5: slot 2's INSERT is
    // KEY04, and slot 4's DELETE is KEY02.
    const char* const kConfig[13] = {"HOME", "END",      "DELETE", "PAGE_DOWN", "INSERT", "PAGE_UP", "ALT_LEFT",
                                      "S",    "A",        "SPACE",  "X",         "D",      "W"};
    for (int key = 0; key < 13; ++key) {
        EXPECT_STREQ(reread.GetKeyName(key), kConfig[key]) << "KEY" << key;
    }
}

TEST(OptionsScreen, OkWithoutTheKeysTabKeepsTheKeyRecord)
{
    OptionsScreen screen;
    // Planted straight into the edited record, and the keys tab is never opened. OK must carry
    // this Q over and not replace it with a default.
    screen.Keys(1).names[4] = "Q";
    screen.input.Click("BTN_OK\xC7LOAD_002");
    EXPECT_EQ(screen.Keys(2).names[4], "Q");
    EXPECT_EQ(screen.Keys(2).names[0], "HOME");
    EXPECT_STREQ(screen.rig.config->GetKeyName(2), "Q") << "slot 4 is KEY02";
}

}  // namespace
