/*
 * Drives the menu controller with actions and checks what reaches the application and the fight.
 * OnAction notes most work for later, Update carries it out frame by frame, and the rig's recorder
 * keeps the requests in the order they came. A request that hands control to the fight closes the
 * current screen, and SetScreen has to open another before input works again. The fixture tests
 * follow the second path, from edited records through Commit into the player records or the
 * configuration file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/GImage.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GScreenDirector.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/records/GPlayerSetup.h"
#include "platform/rand15.h"
#include "tests/game/frontend/FrontendRig.h"
#include "testkit/DebugCapture.h"

namespace {

using frontendtest::Rig;

// Builds an action with just its number and parameter. Tests that need a value, a text or an extra
// number set that field on the returned copy.
GUIActionEvent Action(std::int32_t action, std::uint16_t param = 0)
{
    GUIActionEvent event(nullptr, action);
    event.param = param;
    return event;
}

// The order in which actions arrive does not decide the order of the requests. Start followed by a
// set-up reset gives the mode request first and the start second, while of two competing fight
// actions, such as leave and restart, one request is sent and the other is dropped.
TEST(GameUI, ActsOnOneRequestPerFrameInItsOwnOrder)
{
    struct Case {
        const char* what;
        std::vector<GUIActionEvent> actions;
        std::vector<std::int32_t> requests;
        std::uint16_t screen;  // the screen after three frames
    };
    const Case kCases[] = {
        {"screen before sound", {Action(UIA_APPLY_SOUND), Action(UIA_LOAD_SCREEN, 6)}, {UIR_APPLY_SOUND}, 6},
        {"return after start keeps the screen", {Action(UIA_START_FIGHT), Action(UIA_RETURN)}, {UIR_START_FIGHT}, 1},
        {"return alone", {Action(UIA_RETURN)}, {}, 1},
        {"mode before start", {Action(UIA_START_FIGHT), Action(UIA_RESET_SETUP)}, {UIR_SELECT_MODE, UIR_START_FIGHT}, 1},
        {"one fight request", {Action(UIA_LEAVE_FIGHT), Action(UIA_RESTART_FIGHT)}, {UIR_LEAVE_FIGHT}, 1},
        {"exit first", {Action(UIA_RESUME_FIGHT), Action(UIA_EXIT_APP)}, {UIR_EXIT_APP}, 1},
        {"help", {Action(UIA_SHOW_HELP)}, {UIR_SHOW_HELP}, 1},
        {"resume", {Action(UIA_RESUME_FIGHT)}, {UIR_RESUME_FIGHT}, 1},
        {"restart", {Action(UIA_RESTART_FIGHT)}, {UIR_RESTART_FIGHT}, 1},
        {"out of range", {Action(13), Action(-1)}, {}, 1},
    };
    for (const Case& c : kCases) {
        // A new rig for each case keeps a pending action or a recorded request from leaking into
        // the next one.
        Rig rig;
        ASSERT_TRUE(rig.ui->SetScreen(1)) << c.what;
        for (const GUIActionEvent& action : c.actions) {
            rig.ui->OnAction(action);
        }
        // With one request per frame, two actions need two frames. The third shows that nothing is
        // sent twice, because the whole request list is compared afterwards.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_TRUE(rig.ui->Update());
        }
        EXPECT_EQ(rig.recorder->Requests(), c.requests) << c.what;
        EXPECT_EQ(rig.ui->GetScreen(), c.screen) << c.what;
    }
}

// Starting a fight has to release the keyboard rules, the director and the viewport together,
// since the fight takes over input and drawing. Opening a screen must put all of them back,
// including the full set of 13 rules.
TEST(GameUI, AFightRequestClearsTheBindingsAndStopsInputUntilTheNextScreen)
{
    Rig rig;
    ASSERT_TRUE(rig.ui->SetScreen(1));
    EXPECT_TRUE(rig.ui->IsInputBound());
    EXPECT_EQ(rig.logic.Rules().size(), 13u);
    rig.ui->OnAction(Action(UIA_START_FIGHT));
    rig.ui->Update();
    EXPECT_FALSE(rig.ui->IsReady());
    EXPECT_FALSE(rig.ui->IsInputBound());
    EXPECT_TRUE(rig.logic.Rules().empty());
    EXPECT_EQ(rig.ui->GetDirector(), nullptr);
    EXPECT_FALSE(rig.viewport.IsVisible());

    // Screen 5 is opened over a running fight, so the viewport must neither clear the picture
    // behind it nor let the ring's depth values hide the menu.
    ASSERT_TRUE(rig.ui->SetScreen(5));
    EXPECT_TRUE(rig.ui->IsReady());
    EXPECT_TRUE(rig.ui->IsInputBound());
    EXPECT_EQ(rig.logic.Rules().size(), 13u);
    EXPECT_TRUE(rig.viewport.IsVisible());
    EXPECT_FALSE(rig.viewport.depthTest) << "the in-game menu draws over the ring";
    EXPECT_FALSE(rig.viewport.clearBackground);
}

// The menu's own numbers differ from the application's. Modes 1, 2 and 5 all become
// GM_INTERNATIONAL, and pass category 1 becomes 4 while 4 becomes 2. A category outside 0 to 4
// gives 0, the same number that category 2 gets.
TEST(GameUI, ModeAndPassNumbersAreConvertedForTheApplication)
{
    const std::int32_t kModes[][2] = {{0, GM_SCHOOL}, {1, GM_INTERNATIONAL}, {2, GM_INTERNATIONAL},
                                      {3, GM_ROAD_TRIUMPH}, {4, GM_ONE2ONE}, {5, GM_INTERNATIONAL}};
    for (const auto& c : kModes) {
        Rig rig;
        rig.ui->GetSetup()->gameMode = c[0];
        // Posting the mode directly delivers the event at once, so no Update is needed before the
        // recorder is read.
        rig.ui->PostSelectMode();
        ASSERT_EQ(rig.recorder->events.size(), 1u);
        EXPECT_EQ(rig.recorder->events[0].mode, c[1]) << c[0];
    }
    const std::int32_t kPasses[][2] = {{0, 1}, {1, 4}, {2, 0}, {3, 3}, {4, 2}, {5, 0}, {-1, 0}};
    for (const auto& c : kPasses) {
        Rig rig;
        ASSERT_TRUE(rig.ui->SetScreen(18));
        GUIActionEvent pass = Action(UIA_LEARN_PASS);
        pass.value = c[0];
        pass.text = "VERONICA";
        rig.ui->OnAction(pass);
        rig.ui->Update();
        ASSERT_EQ(rig.recorder->events.size(), 1u);
        EXPECT_EQ(rig.recorder->events[0].request, UIR_LEARN_PASS);
        EXPECT_EQ(rig.recorder->events[0].passValue, c[1]) << c[0];
        EXPECT_EQ(rig.recorder->events[0].passName, "VERONICA");
        // Learning a pass leaves the menus just as a fight start does, so the input has to be
        // released here too.
        EXPECT_FALSE(rig.ui->IsInputBound());
    }
}

// Index 4 is past the last resolution, so the request carries 0 instead. The screen size and the
// edited text then come from the configuration, which holds index 2 here, and not from the number
// that was asked for.
TEST(GameUI, AResolutionOutOfRangeAsksForTheFirst)
{
    Rig rig;
    rig.config->SetScreenResolution(2);  // what the application stores on success
    GUIActionEvent event = Action(UIA_SET_RESOLUTION);
    event.extra = 4;
    rig.ui->OnAction(event);
    ASSERT_EQ(rig.recorder->events.size(), 1u);
    EXPECT_EQ(rig.recorder->events[0].request, UIR_SET_RESOLUTION);
    EXPECT_EQ(rig.recorder->events[0].resolution, 0);
    EXPECT_FLOAT_EQ(rig.ui->GetContext().screenWidth, 1024.0f);
    EXPECT_FLOAT_EQ(rig.ui->GetContext().screenHeight, 768.0f);
    EXPECT_EQ(rig.ui->GetSetup()->GetResolution(GGameSetup::kEdited), "1024x768");
}

// A failed SetScreen must leave no director behind. Four failures in a row still give one message
// box and one quit call, and the controller stays usable for a valid screen afterwards.
TEST(GameUI, AScreenWithoutDirectorFailsCleanlyAndQuitsOnlyOnce)
{
    Rig rig;
    testkit::DebugCapture debug;
    ASSERT_TRUE(rig.ui->SetScreen(1));
    for (std::uint16_t screen : {9, 31, 0, 0xFFFF}) {
        EXPECT_FALSE(rig.ui->SetScreen(screen)) << screen;
        EXPECT_EQ(rig.ui->GetDirector(), nullptr) << screen;
    }
    EXPECT_TRUE(debug.Contains("screen 9: Unable create Screen Director"));
    // The screen number is logged as a signed 16-bit value, so 0xFFFF appears as -1.
    EXPECT_TRUE(debug.Contains("screen -1:"));
    ASSERT_EQ(rig.system.boxes.size(), 1u) << "the data error is shown once";
    EXPECT_EQ(rig.system.boxes[0].captionId, 1u);
    EXPECT_EQ(rig.system.boxes[0].textId, 5u);
    EXPECT_EQ(rig.system.quits, 1);
    EXPECT_TRUE(rig.ui->SetScreen(1)) << "a good screen still opens";
}

// Follows the two pieces of music through a round trip from menu to fight, to the game over screen
// and back to the menu. Opening a screen stops the piece that belongs to the other kind of screen
// before its own counts as playing.
TEST(GameUI, MenuAndGameOverMusicFollowTheScreens)
{
    Rig rig;
    // Opening a screen looks at the committed sound record, so the test writes there directly and
    // needs no Commit.
    rig.ui->GetSetup()->sounds[GGameSetup::kCommitted].musicOn = 1;
    ASSERT_TRUE(rig.ui->SetScreen(1));
    EXPECT_TRUE(rig.ui->IsMenuMusicOn());
    rig.ui->OnAction(Action(UIA_START_FIGHT));
    // The music ends inside OnAction. Waiting for Update would let it run on into the frame that
    // hands over to the fight.
    EXPECT_FALSE(rig.ui->IsMenuMusicOn()) << "stopped at once";
    rig.ui->Update();
    ASSERT_TRUE(rig.ui->SetScreen(25));
    EXPECT_FALSE(rig.ui->IsMenuMusicOn());
    EXPECT_TRUE(rig.ui->IsGameOverMusicOn());
    ASSERT_TRUE(rig.ui->SetScreen(1));
    EXPECT_FALSE(rig.ui->IsGameOverMusicOn());
    EXPECT_TRUE(rig.ui->IsMenuMusicOn());

    // Only the edited copy is changed and the test never calls Commit, so applying the sound has
    // to take the edited value over by itself.
    rig.ui->GetSetup()->sounds[GGameSetup::kEdited].musicOn = 0;
    rig.ui->OnAction(Action(UIA_APPLY_SOUND));
    rig.ui->Update();
    EXPECT_FALSE(rig.ui->IsMenuMusicOn()) << "the player turned it off";

    rig.services.sounds = nullptr;
    Rig silent;
    silent.services.sounds = nullptr;
    // The controller is built again after the sound pointer is cleared, so it never sees a sound
    // manager. As a new object it also needs its screens supplied again.
    silent.ui = std::make_unique<GGameUI>(&silent.viewport, silent.dataPath.get(), &silent.services,
                                          silent.config.get());
    frontendtest::UseScreens(*silent.ui, frontendtest::SharedScreens());
    silent.ui->GetSetup()->sounds[GGameSetup::kCommitted].musicOn = 1;
    ASSERT_TRUE(silent.ui->SetScreen(25));
    EXPECT_FALSE(silent.ui->IsMenuMusicOn() || silent.ui->IsGameOverMusicOn());
}

class FightCopy : public ::testing::Test {
protected:
    FightCopy() : player1(rig.dir.Path().string() + "/", rand), player2(rig.dir.Path().string() + "/", rand) {}

    // Members are built in the order they are declared. The rig and the generator must stand
    // before the player records, whose constructors use the rig's folder and the generator.
    Rig rig;
    // A fixed seed makes the draws the same on every run, and both players share the one sequence.
    plat::Rand15Generator rand{7};
    GPlayerSetup player1;
    GPlayerSetup player2;
};

// Checks how the ring is picked: a committed choice wins, and without one the mode decides,
// Barcelona for modes 1 and 4 and Peru for mode 2. In mode 4 the second player gets his own name
// but the first player's bull and ring.
TEST_F(FightCopy, TheCommittedSetupReachesTheFightByGameMode)
{
    struct Case {
        std::int32_t mode;
        const char* chosenRing;  // null: the default ring
        bool two;
        const char* ring;
    };
    const Case kCases[] = {
        {1, nullptr, false, "mo_pri_barcelona.grf"},
        {2, nullptr, false, "MO_INT_PERU.GRF"},
        {2, "MO_INT_TOKYO.GRF", false, "MO_INT_TOKYO.GRF"},
        {4, nullptr, true, "mo_pri_barcelona.grf"},
    };
    for (const Case& c : kCases) {
        Rig local;
        GGameSetup& setup = *local.ui->GetSetup();
        setup.gameMode = c.mode;
        setup.toreros[1].name = "Uno";
        setup.toreros[4].name = "Dos";
        setup.Commit(GGameSetup::kToreros);
        // The ring group is committed only when the case names a ring. Left uncommitted, it counts
        // as no choice, and the mode's default applies.
        if (c.chosenRing) {
            setup.bullrings[1].file = c.chosenRing;
            setup.Commit(GGameSetup::kBullring);
        }
        // A null second record means a fight for one player, and the player count follows from it.
        local.ui->SetPlayerSetups(&player1, c.two ? &player2 : nullptr);
        local.ui->ApplySetupToFight();

        EXPECT_EQ(player1.GetPlayerCount(), c.two ? 2 : 1) << c.mode;
        EXPECT_STREQ(player1.GetToreroName(), "Uno");
        EXPECT_STREQ(player1.GetBullRingFile(), c.ring) << c.mode;
        EXPECT_STREQ(player1.GetBullFile(), "MO_Bull_01.grf");
        EXPECT_STREQ(player1.GetToreroFile(), "MO_Torero_01.grf");
        if (c.two) {
            EXPECT_STREQ(player2.GetToreroName(), "Dos");
            EXPECT_STREQ(player2.GetBullName(), player1.GetBullName()) << "both fight the same bull";
            EXPECT_STREQ(player2.GetBullSkin(), player1.GetBullSkin());
            EXPECT_EQ(player2.GetBullWeight(), player1.GetBullWeight());
            EXPECT_STREQ(player2.GetBullRingFile(), c.ring);
        }
    }
}

// The fight's record must own a share of the picture. The menus drop theirs when screen 2 opens,
// and the fight still draws the picture after that.
TEST_F(FightCopy, TheFightKeepsThePictureAfterTheMenusRevert)
{
    GGameSetup& setup = *rig.ui->GetSetup();
    auto picture = std::make_shared<GImage>();
    setup.toreros[1].picture = picture;
    setup.Commit(GGameSetup::kToreros);
    setup.bulls[1].skinFile = "T_CHOSEN.tga";
    setup.Commit(GGameSetup::kBull);
    rig.ui->SetPlayerSetups(&player1, nullptr);
    rig.ui->ApplySetupToFight();
    EXPECT_STREQ(player1.GetBullSkin(), "T_CHOSEN.tga");
    // A weak pointer watches without owning. Once the local share is released and the menus have
    // reverted, the player record is the one owner left to keep the picture alive.
    std::weak_ptr<GImage> watch = picture;
    picture.reset();

    ASSERT_TRUE(rig.ui->SetScreen(2));  // reverts the choices
    EXPECT_EQ(setup.toreros[2].picture, nullptr);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(player1.GetToreroImage(), watch.lock());
}

// Follows key names and video options from the edited record through Commit into the file. The
// slot number is translated to the configuration's key number on the way out, so the check has to
// use the same table.
TEST_F(FightCopy, KeysAndOptionsAreWrittenToTheConfigurationFile)
{
    GGameSetup& setup = *rig.ui->GetSetup();
    const char* slots[13] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"};
    for (int slot = 0; slot < 13; ++slot) {
        setup.keys[1].names[slot] = slots[slot];
    }
    setup.videos[1].resolution = "1280x1024";
    setup.videos[1].flags[6] = 1;  // bump maps
    setup.videos[1].flags[0] = 0;  // blood
    setup.Commit(GGameSetup::kOptions);
    // With no fight records the start only writes the settings.
    rig.ui->OnAction(Action(UIA_START_FIGHT));

    // A second configuration object loads the file anew, so the checks see what was written to
    // disk and not values still held in memory. No Update was called, so the write happened inside
    // OnAction.
    GGameConfig readBack(rig.dataPath.get());
    ASSERT_TRUE(readBack.Load());
    for (int slot = 0; slot < 13; ++slot) {
        EXPECT_STREQ(readBack.GetKeyName(GGameSetup::kKeySlotToConfig[slot]), slots[slot]) << slot;
    }
    // The resolution travels as text in the set-up and is stored as an index, here 3.
    EXPECT_EQ(readBack.GetScreenResolution(), 3);
    EXPECT_TRUE(readBack.AreBumpMapsOn());
    EXPECT_FALSE(readBack.IsBloodOn());
}

// Two null records count as a valid result with no trophies. Old values must be overwritten, or
// the result screen would show the ears and lap of an earlier fight.
TEST(GameUI, ManoAManoResultWithoutCardsIsNothing)
{
    Rig rig;
    GGameSetup& setup = *rig.ui->GetSetup();
    setup.player1Ears = "2";
    setup.player2Lap = true;
    EXPECT_TRUE(rig.ui->SetManoAManoResult(nullptr, nullptr));
    EXPECT_EQ(setup.player1Ears, "0");
    EXPECT_EQ(setup.player1Tail, "0");
    EXPECT_FALSE(setup.player2Lap);
}

}  // namespace
