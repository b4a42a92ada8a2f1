/*
 * Checks the small menu screens from two sides: what their buttons send, and what their scenes
 * must contain. For the first, a mouse event is placed on a button's rectangle, taken from the
 * same screen data the scenes are generated from, and the recorded actions are compared along with
 * the setup's last screen and game mode. For the second, one scene after another is written with a
 * single part missing under a rig that stays alive, and the screen must refuse to open until the
 * whole scene is back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GObserver.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GSmallDirectors.h"
#include "game/frontend/GUIActionEvent.h"
#include "gamedata/GuiScreens.h"
#include "testkit/DebugCapture.h"
#include "tests/game/frontend/FrontendRig.h"
#include "tests/game/frontend/WidgetRig.h"

namespace {

using namespace frontendtest;
using gamedata::GuiFault;

// Every action a director sends, with its param, in order.
class ActionRecorder : public GObserver {
public:
    // Kept apart from construction so that a test decides when recording starts, here after the
    // screen has opened.
    void Listen() { Observe(kEventGUIAction); }
    void Notify(const GEvent& event) override
    {
        if (const auto* action = dynamic_cast<const GUIActionEvent*>(&event)) {
            actions.push_back({action->action, action->param});
        }
    }
    struct Sent {
        std::int32_t action;
        std::uint16_t param;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> actions;
};

// Gives the place to aim the mouse at. An unknown name fails the test without stopping it and
// returns a zeroed rectangle.
gamedata::GuiRect RectOf(int screen, const std::string& name)
{
    for (const gamedata::GuiWidget& widget : gamedata::FindGuiScreen(screen).widgets) {
        if (widget.name == name) {
            return widget.rect;
        }
    }
    ADD_FAILURE() << "no widget " << name << " on screen " << screen;
    return {};
}

// Put into lastScreen before a press. It is no screen's number, so finding it afterwards proves
// that the button left the field alone.
constexpr int kUntouched = -7;

TEST(SmallDirectors, APressedButtonSendsItsRowsActions)
{
    using A = ActionRecorder::Sent;
    struct Case {
        int screen;
        int gameMode;
        const char* button;
        std::vector<A> actions;
        int lastScreen;
        int gameModeAfter;
    };
    // The literals are split after \xC7 because a hex escape swallows every hex digit that
    // follows: in "\xC7EXITAPP" the E would become part of the number. Two buttons on screen 2
    // differ only after that byte, LOAD007 giving mode 2 and LOAD008 mode 4, so the full name is
    // needed. An empty action list marks a button that does nothing in that mode, such as BACK on
    // screen 19 in mode 4.
    const Case kCases[] = {
        {1, 1, "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002", {{UIA_LOAD_SCREEN, 2}}, 1, 1},
        {1, 1, "BTN_GRP_01_RANKING\xC7" "LOAD_003", {{UIA_LOAD_SCREEN, 3}}, 1, 1},
        {1, 1, "BTN_GRP_01_OPTIONS\xC7" "LOAD_008", {{UIA_LOAD_SCREEN, 8}}, 1, 1},
        {1, 1, "BTN_GRP_01_EXIT\xC7" "LOAD_006", {{UIA_LOAD_SCREEN, 6}}, 1, 1},
        {1, 1, "BTN_GRP_01_HELP\xC7" "LAUNCHHELP", {}, kUntouched, 1},
        {2, 1, "_BTN_GRP_01_BULLFIGHTING\xC7" "LOAD007", {{UIA_RESET_SETUP, 0}, {UIA_START_FIGHT, 0}}, 2, 0},
        {2, 0, "BTN_GRP_01_NATIONAL\xC7" "LOAD_007", {{UIA_RESET_SETUP, 0}, {UIA_LOAD_SCREEN, 7}}, 2, 1},
        {2, 0, "_BTN_GRP_01_INTERNATIONAL\xC7" "LOAD008", {{UIA_RESET_SETUP, 0}, {UIA_LOAD_SCREEN, 7}}, 2, 4},
        {2, 0, "_BTN_GRP_01_INTERNATIONAL\xC7" "LOAD007", {{UIA_RESET_SETUP, 0}, {UIA_LOAD_SCREEN, 7}}, 2, 2},
        {2, 0, "_BTN_GRP_01_ROADTO\xC7" "LOAD007", {{UIA_RESET_SETUP, 0}, {UIA_LOAD_SCREEN, 7}}, 2, 3},
        {2, 3, "BTN_BACK\xC7" "LOAD_001", {{UIA_RESET_SETUP, 0}, {UIA_LOAD_SCREEN, 1}}, 2, 3},
        {4, 4, "BTN_GRP_CONTINUE", {{UIA_RESUME_FIGHT, 2}}, 4, 4},
        {4, 4, "BTN_GRP_EXIT", {{UIA_LEAVE_FIGHT, 2}}, 4, 4},
        {5, 1, "BTN_GRP_EXIT", {{UIA_LEAVE_FIGHT, 0}}, 5, 1},
        {5, 1, "BTN_GRP_CONTINUE", {{UIA_RESUME_FIGHT, 0}}, 5, 1},
        {5, 1, "BTN_GRP_RESTART", {{UIA_RESTART_FIGHT, 0}}, kUntouched, 1},
        {6, 1, "BTN_GRP_01_YES\xC7" "EXITAPP", {{UIA_EXIT_APP, 0}}, 6, 1},
        {6, 1, "BTN_GRP_01_NO\xC7" "RETURN", {{UIA_RETURN, 0}}, 6, 1},
        {19, 1, "BTN_LOAD\xC7" "LOAD_002", {{UIA_START_FIGHT, 0}}, 19, 1},
        {19, 1, "BTN_GRP_01_BULLRING\xC7" "LOAD_020", {{UIA_LOAD_SCREEN, 20}}, 19, 1},
        {19, 1, "BTN_GRP_01_BULL\xC7" "LOAD_024", {{UIA_LOAD_SCREEN, 24}}, 19, 1},
        {19, 1, "BTN_BACK\xC7" "LOAD_001", {{UIA_LOAD_SCREEN, 7}}, 19, 1},
        {19, 4, "BTN_BACK\xC7" "LOAD_001", {}, kUntouched, 4},
        {25, 1, "BTN_BACK\xC7" "LOAD_001", {{UIA_LEAVE_FIGHT, 1}}, 25, 1},
        {25, 1, "BTN_LOAD\xC7" "LOAD_002", {{UIA_RESTART_FIGHT, 0}}, 25, 1},
        {25, 1, "BTN_OK\xC7" "LOAD_002", {}, kUntouched, 1},
        {25, 4, "BTN_OK\xC7" "LOAD_002", {{UIA_LEAVE_FIGHT, 1}}, kUntouched, 4},
        {25, 4, "BTN_BACK\xC7" "LOAD_001", {}, kUntouched, 4},
        {25, 4, "BTN_LOAD\xC7" "LOAD_002", {}, kUntouched, 4},
        {30, 4, "BTN_OK\xC7" "LOAD_002", {{UIA_START_FIGHT, 0}}, 30, 4},
    };
    for (const Case& c : kCases) {
        Rig rig;
        GGameSetup& setup = *rig.ui->GetSetup();
        // Set before the screen opens, so that it already opens in the case's mode; the same
        // button can act differently in another one, as OK on screen 25 does in modes 1 and 4.
        setup.gameMode = c.gameMode;
        ASSERT_TRUE(rig.ui->SetScreen(static_cast<std::uint16_t>(c.screen))) << c.screen;
        // Written after SetScreen, so that a change seen later comes from the press and not from
        // the opening.
        setup.lastScreen = kUntouched;
        ActionRecorder recorder;
        recorder.Listen();
        const gamedata::GuiRect rect = RectOf(c.screen, c.button);
        // The mouse first moves over the button and then presses at the same place. The empty list
        // in between shows that the press alone causes the actions.
        rig.ui->Notify(MouseAction::At("GUI_MOUSE", rect).Event());
        EXPECT_TRUE(recorder.actions.empty()) << "hovering does nothing: " << c.button;
        rig.ui->Notify(MouseAction::At("GUI_MOUSE_LEFT", rect).Event());
        EXPECT_EQ(recorder.actions, c.actions) << c.screen << " " << c.button;
        EXPECT_EQ(setup.lastScreen, c.lastScreen) << c.screen << " " << c.button;
        EXPECT_EQ(setup.gameMode, c.gameModeAfter) << c.screen << " " << c.button;
    }
}

TEST(SmallDirectors, TheSchoolIsSelectedBeforeItStartsAndGetsNoCopyOfTheSetup)
{
    Rig rig;
    ASSERT_TRUE(rig.ui->SetScreen(2));
    rig.ui->Notify(MouseAction::At("GUI_MOUSE_LEFT", RectOf(2, "_BTN_GRP_01_BULLFIGHTING\xC7" "LOAD007")).Event());
    // Several frames are run, so both requests have time to go out and a surplus one would show
    // up.
    for (int frame = 0; frame < 3; ++frame) {
        rig.ui->Update();
    }
    // The exact list matters: the mode is selected before the fight starts, and no other request
    // comes between or after them.
    ASSERT_EQ(rig.recorder->Requests(), (std::vector<std::int32_t>{UIR_SELECT_MODE, UIR_START_FIGHT}));
    EXPECT_EQ(rig.recorder->events[0].mode, GM_SCHOOL);
}

// Each node, shader and texture a screen's director needs: without it the
// screen refuses to open and says what it missed.
TEST(SmallDirectors, AScreenLackingAWidgetsNodeShaderOrTextureDoesNotOpen)
{
    testkit::TempDir dir;
    ASSERT_TRUE(WriteScreens(dir.Path() / "Data", nullptr));
    // One rig serves the whole test while the scene files under it are rewritten, so each
    // SetScreen has to read the scene anew.
    Rig rig(&dir.Path());
    // The sink keeps a reference to its options.
    const gamedata::Options options = tools::GameDataOptions();
    gamedata::DataSink sink(dir.Path() / "Data", options);
    const std::string help = "BTN_GRP_01_HELP\xC7" "LAUNCHHELP";
    for (int number : {1, 2, 4, 5, 6, 19, 25, 30}) {
        const gamedata::GuiScreen whole = gamedata::FindGuiScreen(number);
        for (std::size_t i = 0; i < whole.widgets.size(); ++i) {
            const std::string& name = whole.widgets[i].name;
            // The part before \xC7 plus _S1. For a name without that byte find gives npos and
            // substr keeps it all: BTN_GRP_CONTINUE becomes BTN_GRP_CONTINUE_S1.
            const std::string shader = name.substr(0, name.find('\xC7')) + "_S1";
            const struct {
                GuiFault fault;
                std::string message;
            } kFaults[] = {{GuiFault::NoNode, "check transform: " + name},
                           {GuiFault::NoShader, "check shader: " + shader},
                           {GuiFault::NoTexture, "check texture in shader: " + shader}};
            for (const auto& f : kFaults) {
                // Each fault starts from a fresh copy of the whole scene, so exactly one part is
                // missing and the message can be tied to it.
                gamedata::GuiScreen broken = whole;
                broken.widgets[i].fault = f.fault;
                gamedata::GuiScreenWriter writer(sink);
                ASSERT_TRUE(writer.Write(broken) && writer.Finish());
                // A new capture for every fault, so a message left by an earlier one can't satisfy
                // the check.
                testkit::DebugCapture debug;
                const bool opened = rig.ui->SetScreen(static_cast<std::uint16_t>(number));
                // The screen opens without this button's parts, which matches the first test,
                // where pressing it sends nothing.
                if (name == help) {
                    EXPECT_TRUE(opened) << "the help button is no widget";
                    continue;
                }
                EXPECT_FALSE(opened) << number << " " << f.message;
                EXPECT_TRUE(debug.Contains("screen " + std::to_string(number) + ": " + f.message)) << f.message;
                EXPECT_EQ(rig.ui->GetDirector(), nullptr);
            }
        }
        for (std::size_t i = 0; i < whole.backgrounds.size(); ++i) {
            gamedata::GuiScreen broken = whole;
            // Here the entry is removed outright rather than marked with a fault, and the refusal
            // names the background's animation manager.
            broken.backgrounds.erase(broken.backgrounds.begin() + static_cast<std::ptrdiff_t>(i));
            gamedata::GuiScreenWriter writer(sink);
            ASSERT_TRUE(writer.Write(broken) && writer.Finish());
            testkit::DebugCapture debug;
            EXPECT_FALSE(rig.ui->SetScreen(static_cast<std::uint16_t>(number)));
            EXPECT_TRUE(debug.Contains("check animation Manager: " + whole.backgrounds[i].manager)) << number;
        }
        gamedata::GuiScreenWriter writer(sink);
        // Writing the complete scene back shows that the refusals came from the missing parts, and
        // that a refused screen can be opened later in the same run.
        ASSERT_TRUE(writer.Write(whole) && writer.Finish());
        EXPECT_TRUE(rig.ui->SetScreen(static_cast<std::uint16_t>(number))) << "whole again: " << number;
    }
    // The counts cover every refusal of the run, since the rig was never replaced: many screens
    // failed, but there was one message box and one request to quit.
    ASSERT_EQ(rig.system.boxes.size(), 1u) << "the data error is shown once";
    EXPECT_EQ(rig.system.quits, 1);
}

}  // namespace
