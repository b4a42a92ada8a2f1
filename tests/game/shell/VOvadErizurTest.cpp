/*
 * Drives the game's state flow and its start-up against fakes, one frame at a time. In a scenario
 * an action sends an event from the fake menus, fight or school, Tick handles what is pending, and
 * the state, screen and log are then compared. Requests that change the state wait for that Tick,
 * while the choice of a mode, the sound and the resolution take effect inside the send and are
 * checked without a frame. Tests on the fixture begin in the main menu; the others build their own
 * rig, because they change something before Init or look at what Init itself leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/GSoundManager.h"
#include "game/records/GPlayerSetup.h"
#include "game/records/GUserGameData.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GGameModes.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Viewport.h"
#include "tests/game/shell/GameRig.h"
#include "testkit/DebugCapture.h"
#include "platform/rand15.h"
#include "platform/sys.h"

namespace {

using shelltest::GameRig;

// One step of a flow scenario: what happens, then the state and screen the
// next frame leaves and a line the fakes must have logged in it.
struct Step {
    const char* what;
    std::function<void(GameRig&)> act;
    std::int32_t state;
    std::uint16_t screen;  // 0: not checked
    const char* logged;    // null: not checked
};

// Plays the steps in order with one Tick for each. The action runs before the Tick, so what it
// sends is handled in the same frame the step checks. The checks are EXPECTs: a wrong step is
// reported under its name and the rest still run.
void Play(GameRig& rig, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.act)
            step.act(rig);
        rig.game->Tick();
        EXPECT_EQ(rig.game->GetState(), step.state);
        if (step.screen) {
            EXPECT_EQ(rig.parts.ui->screen, step.screen);
        }
        // Taken even when the step checks no line, so that a "fight start" from an earlier step
        // cannot satisfy a later one.
        const auto lines = rig.Take();
        if (step.logged) {
            // Whole lines are compared, which keeps "fight release" apart from "fight release
            // all".
            EXPECT_NE(std::find(lines.begin(), lines.end(), step.logged), lines.end()) << step.logged;
        }
    }
}

// The request is captured by value and sent when the step runs, not when the list of steps is
// built.
auto Ui(std::int32_t request, std::int32_t mode = 0)
{
    return [=](GameRig& rig) { rig.parts.ui->Send(request, mode); };
}
auto Fight(std::int32_t code)
{
    return [=](GameRig& rig) { rig.parts.fight->Send(code); };
}

// The menus open after the intro, which has no video here.
std::vector<Step> ToMenu()
{
    // The first frame handles the FE_INTRO that Init leaves pending; the second needs no event, as
    // an intro without a video ends by itself.
    return {{"intro", nullptr, FS_INTRO, 0, nullptr}, {"menus", nullptr, FS_MENU, SCR_MAIN_MENU, "ui screen 1"}};
}

// Gives each test a fresh rig already in the main menu. If Init fails, the ASSERT in SetUp makes
// the framework skip the test body, so no scenario runs on a half-started game.
class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.Init());
        Play(rig, ToMenu());
    }
    GameRig rig;
};

TEST_F(GameFlowTest, ASingleCorridaIsPausedResumedAndEnded)
{
    // Init leaves the renderer detached; opening the menus for the first time attached it.
    EXPECT_TRUE(rig.game->IsRendererAttached());
    EXPECT_TRUE(rig.Window()->cursorShown);
    // Ending takes two frames: BFE_FINISHED leads to FS_END_GAME, where the fight is released, and
    // the next frame goes to the menus with nothing sent. A step without an action in the play or
    // pause state stays where it is.
    Play(rig, {
                 {"start", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight start"},
                 {"play", nullptr, FS_START_GAME, 0, nullptr},
                 {"leave request", Fight(BFE_LEAVE), FS_PAUSE_MENU, SCR_INGAME_CORRIDA, "fight pause"},
                 {"menu", nullptr, FS_PAUSE_MENU, 0, nullptr},
                 {"resume", Ui(UIR_RESUME_FIGHT), FS_RESUME_GAME, 0, "fight resume"},
                 {"finished", Fight(BFE_FINISHED), FS_END_GAME, 0, "fight release"},
                 {"back", nullptr, FS_MENU, SCR_MAIN_MENU, nullptr},
             });
    EXPECT_GT(rig.parts.fight->updates, 0);
    EXPECT_EQ(rig.parts.fight->lastUI, rig.parts.ui);
    // The fight is observed just while a game runs; otherwise a late notification could still move
    // the flow from the menus.
    EXPECT_EQ(rig.game->ObservedIds().count(kEventBullFight), 0u);
}

TEST_F(GameFlowTest, GameOverRestartAndTheSetUpScreen)
{
    // An aborted fight is paused, not released, while the game-over screen is open; the release
    // comes with the restart. The restart then leads to the set-up screen and waits there for a
    // new start request instead of starting the fight itself.
    Play(rig, {
                 {"start", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight start"},
                 {"aborted", Fight(BFE_ABORTED), FS_GAME_OVER, SCR_GAME_OVER, "fight pause"},
                 {"restart", Ui(UIR_RESTART_FIGHT), FS_RESTART_GAME, 0, "fight release"},
                 {"set-up", nullptr, FS_SETUP, SCR_CFG_SCENE, nullptr},
                 {"start again", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight start"},
                 {"leave", Ui(UIR_LEAVE_FIGHT), FS_END_GAME, 0, "fight release"},
                 {"back", nullptr, FS_MENU, SCR_MAIN_MENU, nullptr},
             });
}

TEST_F(GameFlowTest, FailedAndThrowingStartsShowTheLoadingError)
{
    // A start that returns false still leaves the state at FS_START_GAME for that frame, with the
    // fight already released. The return to the menus comes one frame later.
    rig.parts.fight->startResult = false;
    Play(rig, {
                 {"start fails", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight release all"},
                 {"back", nullptr, FS_MENU, SCR_MAIN_MENU, nullptr},
             });
    // The list is not emptied between the two halves, so it holds one box here and two after the
    // throwing start.
    ASSERT_EQ(rig.system.boxes.size(), 1u);
    EXPECT_EQ(rig.system.boxes[0].captionId, 1u);
    EXPECT_EQ(rig.system.boxes[0].textId, 5u);

    rig.parts.fight->startResult = true;
    // The result is true again, so the second failure can come from the exception alone and has to
    // take the same path as the first.
    rig.parts.fight->throwOnStart = true;
    Play(rig, {
                 {"start throws", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight release all"},
                 {"back", nullptr, FS_MENU, SCR_MAIN_MENU, nullptr},
             });
    EXPECT_EQ(rig.system.boxes.size(), 2u);
    EXPECT_EQ(rig.game->ObservedIds().count(kEventBullFight), 0u) << "no game events observed after a failed start";
}

TEST_F(GameFlowTest, AManoAManoShowsTheNextPlayerAndThenTheResults)
{
    rig.parts.fight->cardTotal = 300;
    // Sent outside Play because the mode changes during the send: the index and the players are
    // right before the next Tick.
    rig.parts.ui->Send(UIR_SELECT_MODE, GM_ONE2ONE);
    EXPECT_EQ(rig.game->GetModeIndex(), GM_ONE2ONE);
    // Modes count their players from 1, the menus' array from 0.
    EXPECT_EQ(rig.parts.ui->players[0], rig.game->GetGameMode(GM_ONE2ONE)->GetPlayer(1));
    EXPECT_EQ(rig.parts.ui->players[1], rig.game->GetGameMode(GM_ONE2ONE)->GetPlayer(2));
    // The same BFE_FINISHED leads to different places: after player 1 to the next-player screen,
    // after player 2 to the results. The results are handed to the menus in the end frame, one
    // frame before their screen opens, so the screen finds them filled.
    Play(rig, {
                 {"player 1", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight start"},
                 {"player 1 done", Fight(BFE_FINISHED), FS_END_GAME, 0, "fight release"},
                 {"next player", nullptr, FS_NEXT_PLAYER, SCR_NEXT_PLAYER, nullptr},
                 {"player 2", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight start"},
                 {"player 2 done", Fight(BFE_FINISHED), FS_END_GAME, 0, "ui results"},
                 {"results", nullptr, FS_MANO_RESULT, SCR_MANO_RESULT, nullptr},
             });
    EXPECT_NE(rig.parts.ui->results[0], nullptr);
    EXPECT_NE(rig.parts.ui->results[1], nullptr);

    // Selecting a mode that does not exist changes nothing.
    rig.parts.ui->Send(UIR_SELECT_MODE, 7);
    EXPECT_EQ(rig.game->GetModeIndex(), GM_ONE2ONE);
}

TEST_F(GameFlowTest, TheSchoolComesBackToThePassCatalogue)
{
    rig.parts.ui->Send(UIR_LEARN_PASS);
    EXPECT_EQ(rig.game->GetPendingEvent(), 0) << "outside the school a pass request does nothing";
    rig.parts.ui->Send(UIR_SELECT_MODE, GM_SCHOOL);
    // Set before the lesson is left, since the pause passes the category on to the menus, where it
    // is checked below.
    rig.parts.school->learnCategory = 3;
    Play(rig, {
                 {"start", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "school start"},
                 {"lesson left",
                  [](GameRig& r) { r.parts.school->Send(kEscuelaLessonLeft); },
                  FS_PAUSE_MENU,
                  SCR_LEARN,
                  "school pause"},
                 {"pick a pass",
                  [](GameRig& r) {
                      // Built by hand because Ui() carries a request and a mode but no pass value
                      // or name.
                      GUIEvent event(r.parts.ui, UIR_LEARN_PASS);
                      event.passValue = 1;
                      event.passName = "Navarra";
                      r.parts.ui->SendEvent(event);
                  },
                  FS_RESUME_GAME,
                  0,
                  "school resume"},
                 {"all done", [](GameRig& r) { r.parts.school->Send(kEscuelaAllDone); }, FS_END_GAME, 0, "school stop"},
                 {"back", nullptr, FS_MENU, SCR_MAIN_MENU, nullptr},
             });
    EXPECT_EQ(rig.parts.ui->learnCategory, 3);
    // The school has no menus of its own: the set-up state opens nothing.
    const std::size_t screens = rig.parts.ui->screens.size();
    // Neither the pause nor the set-up step checks a screen here; the count of opened screens
    // below covers both.
    Play(rig, {
                  {"start", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "school start"},
                  {"left", [](GameRig& r) { r.parts.school->Send(kEscuelaLessonLeft); }, FS_PAUSE_MENU, 0, nullptr},
                  {"restart", Ui(UIR_RESTART_FIGHT), FS_RESTART_GAME, 0, "school stop"},
                  {"set-up", nullptr, FS_SETUP, 0, nullptr},
              });
    EXPECT_EQ(rig.parts.ui->screens.size(), screens + 1) << "only the pass catalogue opened";
}

TEST_F(GameFlowTest, AnEventTheStateDoesNotListEntersItAgain)
{
    Play(rig, {
                 {"start", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight start"},
                 {"end", Fight(BFE_FINISHED), FS_END_GAME, 0, "fight release"},
             });
    // FE_END again in the end state: it finishes the mode once more.
    rig.game->SetPendingEvent(FE_END);
    // FE_END takes the place of the event that would have led this frame back to the menus, so the
    // release is logged a second time.
    Play(rig, {{"end again", nullptr, FS_END_GAME, 0, "fight release"}});
}

TEST_F(GameFlowTest, HelpOpensThePageWhenItExists)
{
    // The fixture's data holds no help page. The flow still passes through FS_HELP for one frame
    // and returns, so a missing page cannot leave the player stuck there.
    Play(rig, {{"help", Ui(UIR_SHOW_HELP), FS_HELP, 0, nullptr}, {"back", nullptr, FS_MENU, 0, nullptr}});
    EXPECT_TRUE(rig.system.programs.empty()) << "no help page, no viewer";
}

// The viewer gets the page as one argument, whatever blanks the base folder
// holds, and blocks the flow; the window is restored after it.
TEST(GameFlow, HelpOpensThePageOfABaseFolderWithBlanks)
{
    // The fixture is of no use here, as it has already run Init and the base folder must be set
    // before that.
    GameRig rig;
    const std::filesystem::path base = rig.dir.Path() / "My Games" / "Rirezi";
    // The start-up data is built again under the new base, because Init reads it from there; the
    // page alone would not let the game start.
    ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily("startup"), base / "Data", tools::GameDataOptions()).ok);
    std::filesystem::create_directories(base / "Data" / "Help");
    // The unnamed stream is closed at the end of the statement, so the page is on disk before the
    // help step looks for it.
    std::ofstream(base / "Data" / "Help" / "index.html") << "<html></html>";
    rig.system.folder = base.string() + "/";
    ASSERT_TRUE(rig.Init());
    Play(rig, ToMenu());
    Play(rig, {{"help", Ui(UIR_SHOW_HELP), FS_HELP, 0, nullptr}, {"back", nullptr, FS_MENU, SCR_MAIN_MENU, nullptr}});
    ASSERT_EQ(rig.system.programs.size(), 1u);
    EXPECT_EQ(rig.system.programs[0].program, "xdg-open");
    // Splitting undoes the quoting. Without quotes the blank in "My Games" would cut the path in
    // two and the viewer would get two arguments.
    EXPECT_EQ(plat::SplitArguments(rig.system.programs[0].arguments),
              (std::vector<std::string>{(base / "Data" / "Help" / "index.html").string()}));
    EXPECT_TRUE(rig.system.programs[0].wait);
    const auto minimized = std::find(rig.platformLog.begin(), rig.platformLog.end(), "minimize");
    ASSERT_NE(minimized, rig.platformLog.end());
    // Guards the read below: "minimize" might be the last line in the log.
    ASSERT_NE(minimized + 1, rig.platformLog.end());
    EXPECT_EQ(*(minimized + 1), "restore") << "restored once the viewer has ended";
}

// The career's end of a game: a corrida below the step's minimum is aborted
// and its notification leads to the game-over screen; a passed step starts
// the next; leaving from the pause menu finishes the career for now and
// goes back to the menus.
TEST_F(GameFlowTest, TheCareersEndOfAGame)
{
    {
        // The inner scope ends the profile's life before the game opens the same one by name.
        GUserGameData profile;
        ASSERT_TRUE(profile.Open(rig.system.folder, "Ana", true));
        profile.SetStep(2);  // step 3 is a corrida with a minimum of 2000
        ASSERT_TRUE(profile.Save());
    }
    rig.parts.ui->Send(UIR_SELECT_MODE, GM_ROAD_TRIUMPH);
    // The name ties the player to the profile saved above; the career takes its step from there.
    rig.game->GetGameMode(GM_ROAD_TRIUMPH)->GetPlayer(1)->SetToreroName("Ana");
    // Five below the minimum of 2000. The fight reports a normal finish, and it is the mode that
    // turns it into an abort.
    rig.parts.fight->cardTotal = 1995;
    Play(rig, {
                 {"start", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight start"},
                 {"short of the minimum", Fight(BFE_FINISHED), FS_END_GAME, 0, "fight abort"},
                 {"game over", nullptr, FS_GAME_OVER, SCR_GAME_OVER, nullptr},
                 {"again", Ui(UIR_RESTART_FIGHT), FS_RESTART_GAME, 0, nullptr},
                 {"its set-up", nullptr, FS_SETUP, SCR_USER_NAME, nullptr},
             });
    // Exactly the minimum, which counts as passed: the limit itself is included.
    rig.parts.fight->cardTotal = 2000;
    // After a passed step the next fight starts in the following frame with no request from the
    // menus. Its pause opens SCR_INGAME_MANO where the single corrida opens SCR_INGAME_CORRIDA, so
    // the screen follows the kind of step being played.
    Play(rig, {
                 {"start", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight start"},
                 {"passed", Fight(BFE_FINISHED), FS_END_GAME, 0, "fight release"},
                 {"the next step", nullptr, FS_START_GAME, 0, "fight start"},
                 {"pause", Fight(BFE_LEAVE), FS_PAUSE_MENU, SCR_INGAME_MANO, "fight pause"},
                 {"leave", Ui(UIR_LEAVE_FIGHT), FS_END_GAME, 0, "fight release"},
                 {"menus", nullptr, FS_MENU, SCR_MAIN_MENU, nullptr},
             });
    EXPECT_EQ(rig.game->ObservedIds().count(kEventBullFight), 0u);
}

// A notification sent while the mode starts or resumes is replaced: the
// entry action sets the pending event after the mode's call.
TEST_F(GameFlowTest, TheEntryActionsSetThePendingEventAfterTheModesCall)
{
    rig.parts.fight->onStart = [&](GJ4Renderer*, std::vector<GJ4Viewport*>&, GWindow*, GDataPath*,
                                   GApplicationCommon*) {
        rig.game->SetPendingEvent(FE_PAUSE);
        return true;
    };
    // Had FE_PAUSE survived the start, the second frame would have left FS_START_GAME.
    Play(rig, {
                 {"start", Ui(UIR_START_FIGHT), FS_START_GAME, 0, "fight start"},
                 {"play", nullptr, FS_START_GAME, 0, nullptr},
             });
}

TEST_F(GameFlowTest, ExitQuits)
{
    // The quit is asked for once, in the frame that enters FS_QUIT, and the cursor that the menus
    // showed is hidden again.
    Play(rig, {{"exit", Ui(UIR_EXIT_APP), FS_QUIT, 0, nullptr}});
    EXPECT_EQ(rig.system.quits, 1);
    EXPECT_FALSE(rig.Window()->cursorShown);
}

TEST_F(GameFlowTest, SoundRequestsSetTheConfigurationAndTheLevels)
{
    // Effects are off but carry a volume of 0.9, so the switch has to win over the volume: the
    // first level becomes 0 while the music's 0.3 goes through unchanged.
    GUIEvent event(rig.parts.ui, UIR_APPLY_SOUND);
    event.effectsOn = false;
    event.effectsVolume = 0.9f;
    event.musicOn = true;
    event.musicVolume = 0.3f;
    rig.parts.ui->SendEvent(event);
    EXPECT_FALSE(rig.game->GetConfig()->IsFxSoundOn());
    EXPECT_FLOAT_EQ(rig.game->GetSoundManager()->Level1(), 0.0f);
    EXPECT_FLOAT_EQ(rig.game->GetSoundManager()->Level2(), 0.3f);
}

TEST_F(GameFlowTest, ResolutionRequestsResizeTheWindowAndTheInset)
{
    struct Case {
        std::int32_t index;
        bool refuse;
        std::int32_t written;  // the index the event carries back
        int width, height;
        int insetX, insetY, insetW, insetH;
    };
    // The inset is a fifth of the window in each direction, rounded down, 20 from the right edge,
    // with its top at half the height. For 1200x1024 that gives 1200 / 5 = 240, 1024 / 5 = 204, x
    // = 1200 - 240 - 20 = 940 and y = 512. The rows share one rig, so each begins at the
    // resolution the row before left.
    const Case cases[] = {
        {1, false, 1, 800, 600, 620, 300, 160, 120},
        {0, false, 0, 640, 480, 492, 240, 128, 96},
        {5, false, 0, 640, 480, 492, 240, 128, 96},
        {3, true, 0, 640, 480, 492, 240, 128, 96},  // the window refuses 1200x1024
        {3, false, 3, 1200, 1024, 940, 512, 240, 204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Cleared for each row, or the refusal in the fourth would also stop the fifth, which asks
        // for the same size.
        rig.Window()->refusedSizes.clear();
        if (c.refuse)
            rig.Window()->refusedSizes.push_back({1200, 1024});
        GUIEvent event(rig.parts.ui, UIR_SET_RESOLUTION);
        event.resolution = c.index;
        rig.parts.ui->SendEvent(event);
        // The handler writes the index really in use into the sender's event, so the menus can
        // show it after an unknown or refused request.
        EXPECT_EQ(event.resolution, c.written);
        EXPECT_EQ(rig.game->GetConfig()->GetScreenResolution(), c.written);
        int w = 0, h = 0;
        rig.Window()->GetSize(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const GJ4Viewport* inset = rig.game->GetViewport(kViewportInset);
        EXPECT_EQ(inset->x, c.insetX);
        EXPECT_EQ(inset->y, c.insetY);
        EXPECT_EQ(inset->width, c.insetW);
        EXPECT_EQ(inset->height, c.insetH);
        EXPECT_EQ(rig.game->GetViewport(kViewportGUI)->width, c.width);
        EXPECT_TRUE(rig.game->GetViewport(kViewportGUI)->IsVisible());
    }
}

TEST(GameStartUp, TheModesAndViewportsAreWiredAndEverythingGoesAtShutdown)
{
    // No frame is played before the checks: they look at what Init alone sets up.
    GameRig rig;
    ASSERT_TRUE(rig.Init());
    for (int kind = 0; kind < kGameModeCount; ++kind) {
        GGameMode* mode = rig.game->GetGameMode(kind);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->GetKind(), kind);
        EXPECT_EQ(mode->GetViewports().size(), 8u);
        EXPECT_EQ(mode->GetGameUI(), kind == GM_SCHOOL ? nullptr : rig.parts.ui) << kind;
    }
    // Both viewports share one scene, so the inset shows the same world as the main view.
    EXPECT_EQ(rig.game->GetViewport(kViewportInset)->scene, rig.game->GetViewport(kViewportGame)->scene);
    EXPECT_FALSE(rig.game->IsRendererAttached()) << "attached when the menus first open";
    EXPECT_EQ(rig.game->GetPendingEvent(), FE_INTRO);
    EXPECT_TRUE(rig.game->OnUpdate());

    EXPECT_TRUE(rig.game->Shutdown());
    // Shutdown was called directly, so the rig's own mark of a running game is cleared by hand.
    rig.initialised = false;
    EXPECT_EQ(rig.parts.log.back(), "fight release all");
    EXPECT_EQ(rig.game->GetGameRenderer(), nullptr);
    EXPECT_EQ(rig.game->GetGameMode(0), nullptr);
}

TEST(GameStartUp, TheStartUpSeedComesFromTheInjectedClock)
{
    // Runs whose seed clocks agree draw the same numbers whatever the
    // generator held before; a replay relies on it.
    auto firstDraw = [](std::uint32_t seconds, std::uint32_t before) {
        GameRig rig;
        // Set before Init, because the seed is drawn from the clock there.
        rig.game->SetSeedClock([seconds] { return seconds; });
        plat::SeedRand15(before);
        // An EXPECT, since an ASSERT needs a function that returns nothing and this one returns
        // the draw.
        EXPECT_TRUE(rig.Init());
        return plat::Rand15();
    };
    const int first = firstDraw(1234, 0);
    // The generator held 77 instead of 0 beforehand; the equal draw shows that Init seeds it anew.
    EXPECT_EQ(firstDraw(1234, 77), first);
    EXPECT_NE(firstDraw(1235, 0), first);
}

TEST(GameStartUp, AMissingFontFailsTheStartAndTheShutdownStillGivesBack)
{
    GameRig rig;
    std::filesystem::remove(rig.dir.Path() / "Data" / "Fonts" / "GTF_VOGUEN2.TTF");
    // Opened before Init so that the message about the font is caught.
    testkit::DebugCapture capture;
    EXPECT_FALSE(rig.Init());
    EXPECT_NE(capture.Text().find("Vogue-Normal Ex"), std::string::npos);
    EXPECT_TRUE(rig.game->Shutdown());
    EXPECT_EQ(rig.game->GetDataPath(), nullptr);
}

TEST(GameStartUp, AFailedInputStartStillTakesTheRestDown)
{
    GameRig rig;
    // The device manager's Init fails while another source holds the input
    // event.
    GSubject squatter;
    // An event has one source at a time, so holding it here makes the device manager's own
    // registration fail.
    ASSERT_TRUE(squatter.RegisterEvent(kEventInput));
    EXPECT_FALSE(rig.Init());
    // Init stops at the failed part and leaves the earlier ones up; taking them down is the job of
    // the Shutdown that follows.
    EXPECT_NE(rig.game->GetGameRenderer(), nullptr) << "graphics came up before the input";
    EXPECT_TRUE(rig.game->Shutdown());
    EXPECT_EQ(rig.game->GetGameRenderer(), nullptr);
}

}  // namespace
