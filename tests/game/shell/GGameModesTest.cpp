/*
 * Drives the game modes through their start, pause and finish commands over a fake bullfight and a
 * fake school, whose outcomes are set through plain fields. The tests then check the command's
 * answer, the mode's state, the calls the fakes logged and the profile written to a temporary
 * folder. Finish answers true when the game is over and false when it goes on with another turn or
 * step. Career tests must store a profile before the start command, because that is when the mode
 * reads the step to continue from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/records/GPlayerSetup.h"
#include "game/records/GUserGameData.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameModes.h"
#include "game/shell/GGameRoadTriumph.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/TempDir.h"

namespace {

// Holds what a mode needs from outside and hands out connected modes through Make. The fakes live
// as long as the test, so settings made on them carry over to later starts and to other modes in
// the same test.
class GameModesTest : public ::testing::Test {
protected:
    GameModesTest()
    {
        system.folder = dir.Path().string() + "/";
        // Built in the constructor body and not as a plain member, so that the fake system already
        // has its folder.
        dataPath = std::make_unique<GDataPath>(system);
    }
    template <class Mode>
    std::unique_ptr<Mode> Make()
    {
        auto mode = std::make_unique<Mode>();
        mode->SetDataPath(dataPath.get());
        mode->SetBullFight(&fight);
        mode->SetSchool(&school);
        // The modes get their data path, fight and school before Create is called. EXPECT is used
        // because ASSERT returns without a value and can't stand in a function that returns one.
        EXPECT_TRUE(mode->Create());
        return mode;
    }
    // A stored profile of the career with the step reached.
    void StoreCareer(const char* name, std::uint32_t step)
    {
        GUserGameData profile;
        ASSERT_TRUE(profile.Open(dataPath->GetBase(), name, true));
        profile.SetStep(step);
        ASSERT_TRUE(profile.Save());
    }
    // Opens the profile again from disk, so the answer is what the mode saved and not what it
    // holds in memory. The last argument of Open matches the one in StoreCareer, so both reach the
    // same profile.
    std::uint32_t StoredStep(const char* name)
    {
        GUserGameData profile;
        EXPECT_TRUE(profile.Open(dataPath->GetBase(), name, true));
        return profile.GetStep();
    }
    // Finds a line anywhere in the log; tests that care about the last call compare log.back()
    // instead.
    bool Logged(const std::string& line) const { return std::count(log.begin(), log.end(), line) > 0; }

    testkit::TempDir dir;
    testkit::FakeSystem system;
    std::unique_ptr<GDataPath> dataPath;
    // Declared before the two fakes, which are given its address.
    testkit::GameLog log;
    testkit::FakeBullFight fight{&log};
    testkit::FakeEscuela school{&log};
};

TEST_F(GameModesTest, ASingleCorridaCountsACardWithTheMinimumWorkAndDropsOneWithout)
{
    auto mode = Make<GGameInterNational>();
    mode->GetPlayer(1)->SetToreroName("Ana");
    fight.cardTotal = 600;

    ASSERT_TRUE(mode->Command(GMC_START));
    EXPECT_EQ(fight.gameMode, GM_INTERNATIONAL);
    EXPECT_EQ(mode->GetPlayer(7), mode->GetPlayer(1)) << "any number names the one player";
    EXPECT_TRUE(mode->Command(GMC_FINISH));
    GScoreBook* book = mode->GetPlayer(1)->GetUserData()->GetScoreBook();
    ASSERT_EQ(book->Cards().size(), 1u);
    EXPECT_EQ(book->Cards()[0]->Total(), 600);
    EXPECT_TRUE(Logged("fight release"));
    {
        GUserGameData saved;
        // Read through a second profile object, whose scope ends before the next corrida is
        // played.
        ASSERT_TRUE(saved.Open(dataPath->GetBase(), "Ana", false));
        EXPECT_EQ(saved.GetScoreBook()->Cards().size(), 1u) << "the profile was saved";
    }

    // The corrida still finishes normally, but its card is not kept: the book stays at the one
    // card from the first corrida.
    fight.minimumWork = false;
    ASSERT_TRUE(mode->Command(GMC_START));
    EXPECT_TRUE(mode->Command(GMC_FINISH));
    EXPECT_EQ(mode->GetPlayer(1)->GetUserData()->GetScoreBook()->Cards().size(), 1u);
    EXPECT_EQ(fight.GetScoreCard(), nullptr);

    EXPECT_TRUE(mode->Command(7)) << "unknown codes do nothing";
    fight.startResult = false;
    EXPECT_FALSE(mode->Command(GMC_START));
    EXPECT_EQ(log.back(), "fight release all");
    // Starting is allowed again, so the next failure can only come from the exception.
    fight.startResult = true;
    fight.throwOnStart = true;
    EXPECT_FALSE(mode->Command(GMC_START)) << "a throwing start fails";
    EXPECT_EQ(log.back(), "fight release all");
    EXPECT_TRUE(mode->Release());
}

// Player 1 plays first and the finish command decides whether player 2 gets a turn. Leaving from
// the pause menu ends the game unless the corrida was also aborted.
TEST_F(GameModesTest, AManoAManoTakesTurns)
{
    struct Case {
        const char* name;
        bool firstLeftFromPause;
        bool firstAborted;
        bool firstFinish;        // what finish answers after player 1
        // Counts from 0, unlike GetPlayer and GetPlayerResult, which count from 1. A value of 1
        // therefore means that it is player 2's turn.
        std::int32_t indexAfter;  // whose turn it is then
    };
    const Case cases[] = {
        {"both play", false, false, false, 1},
        {"player 1 leaves from the pause menu", true, false, true, 0},
        {"player 1's corrida is aborted: player 2 still plays", true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mode = Make<GGameOne2One>();
        ASSERT_NE(mode->GetPlayer(2), nullptr);
        EXPECT_EQ(mode->GetPlayer(3), nullptr);
        fight.cardTotal = 300;
        ASSERT_TRUE(mode->Command(GMC_START));
        EXPECT_EQ(fight.lastPlayer, mode->GetPlayer(1));
        // Both flags are written in each case, because the fake fight is shared by the whole loop.
        fight.paused = c.firstLeftFromPause;
        fight.aborted = c.firstAborted;
        EXPECT_EQ(mode->Command(GMC_FINISH), c.firstFinish);
        EXPECT_EQ(mode->GetCurrentPlayer(), c.indexAfter);
        // Player 1's card is kept as his result in all three cases, even when he leaves early.
        ASSERT_NE(mode->GetPlayerResult(1), nullptr);
        EXPECT_EQ(mode->GetPlayerResult(1)->Total(), 300);
        if (c.indexAfter == 1) {
            fight.cardTotal = 600;
            ASSERT_TRUE(mode->Command(GMC_START));
            EXPECT_EQ(fight.lastPlayer, mode->GetPlayer(2));
            EXPECT_TRUE(mode->Command(GMC_FINISH));
            // After player 2 the turn goes back to player 1, so the next start opens a new game.
            EXPECT_EQ(mode->GetCurrentPlayer(), 0);
            ASSERT_NE(mode->GetPlayerResult(2), nullptr);
            EXPECT_EQ(mode->GetPlayerResult(2)->Total(), 600);
        }
        // A new mano a mano forgets the old results.
        fight.cardTotal = -1;
        // Only this start is between the old results and the checks below, so clearing them
        // belongs to the start and not to the finish.
        ASSERT_TRUE(mode->Command(GMC_START));
        EXPECT_EQ(mode->GetPlayerResult(1), nullptr);
        EXPECT_EQ(mode->GetPlayerResult(2), nullptr);
        mode->Command(GMC_FINISH);
        mode->Release();
    }
}

// The mode passes options and commands on to the school. Finishing stops the school, and so does a
// start that the school refuses.
TEST_F(GameModesTest, TheSchoolModeDrivesTheSchool)
{
    auto mode = Make<GGameSchool>();
    EXPECT_TRUE(mode->SetOption(2, "Navarra"));
    EXPECT_TRUE(Logged("school lesson 2 Navarra"));
    ASSERT_TRUE(mode->Command(GMC_START));
    EXPECT_EQ(school.lastUI, nullptr);
    EXPECT_TRUE(mode->Command(GMC_PAUSE));
    EXPECT_TRUE(mode->Command(GMC_FINISH));
    EXPECT_EQ(log.back(), "school stop");
    school.startResult = false;
    EXPECT_FALSE(mode->Command(GMC_START));
    EXPECT_EQ(log.back(), "school stop");
}

// Adds a career mode whose player is named Ana. That name selects the profile, so it must match
// the one given to StoreCareer.
class CareerTest : public GameModesTest {
protected:
    void SetUp() override
    {
        career = Make<GGameRoadTriumph>();
        career->GetPlayer(1)->SetToreroName("Ana");
    }
    std::unique_ptr<GGameRoadTriumph> career;
};

TEST_F(CareerTest, TheCareerHasItsThirtyThreeSteps)
{
    // Must stop the test on a wrong size, since the checks below index up to 32, the last step.
    ASSERT_EQ(career->Steps().size(), 33u);
    EXPECT_EQ(career->Steps()[1]->kind, GRoadTriumphStep::kSchool);
    EXPECT_EQ(career->Steps()[19]->bullRingFile, "MO_PRI_MADRID.GRF");
    EXPECT_EQ(career->Steps()[19]->minimumScore, 2600);
    EXPECT_EQ(career->Steps()[32]->videoFile, "Corte_de_coleta.AVI");
    EXPECT_TRUE(career->Command(7));
}

TEST_F(CareerTest, ACorridaStepPassesWithItsMinimumScoreAndIsFoughtAgainBelowIt)
{
    StoreCareer("Ana", 2);
    // Just under what step 3 asks for: 1995 fails here and 2000 passes further down.
    fight.cardTotal = 1995;
    // The video of step 2 is missing and skipped; step 3 is a corrida.
    ASSERT_TRUE(career->Command(GMC_START));
    EXPECT_EQ(career->GetStepIndex(), 3);
    EXPECT_STREQ(career->GetPlayer(1)->GetBullRingFile(), "MO_TER_PORTATIL.GRF");
    EXPECT_EQ(fight.gameMode, GM_ROAD_TRIUMPH);

    // Below the minimum: the corrida is aborted (not released), the step stays.
    EXPECT_TRUE(career->Command(GMC_FINISH));
    EXPECT_TRUE(career->WasAborted());
    EXPECT_FALSE(career->WasLeftFromPause());
    EXPECT_EQ(log.back(), "fight abort");
    EXPECT_EQ(career->GetStepIndex(), 3);

    fight.cardTotal = 2000;
    const std::string bull = career->GetPlayer(1)->GetBullName();
    ASSERT_TRUE(career->Command(GMC_START));
    EXPECT_EQ(career->GetStepIndex(), 3);
    EXPECT_FALSE(career->WasAborted()) << "a new start clears the flags";
    EXPECT_FALSE(career->Command(GMC_FINISH)) << "passed: the career goes on";
    EXPECT_EQ(career->GetStepIndex(), 4);
    // Passing saves at once: the stored step is already the next one to play.
    EXPECT_EQ(StoredStep("Ana"), 4u);
    // Two corridas were fought, but only the card of the passed one is in the book.
    EXPECT_EQ(career->GetPlayer(1)->GetUserData()->GetScoreBook()->Cards().size(), 1u);
    (void)bull;
}

TEST_F(CareerTest, LeavingFromThePauseMenuRestartsFromTheProfile)
{
    StoreCareer("Ana", 6);
    fight.cardTotal = 2500;
    ASSERT_TRUE(career->Command(GMC_START));
    EXPECT_EQ(career->GetStepIndex(), 6);
    fight.paused = true;
    EXPECT_TRUE(career->Command(GMC_FINISH));
    EXPECT_TRUE(career->WasLeftFromPause());
    // The index in memory goes back to 0 while the profile keeps 6, so the next start has to read
    // the profile to return to step 6.
    EXPECT_EQ(career->GetStepIndex(), 0);
    EXPECT_EQ(StoredStep("Ana"), 6u) << "the profile keeps the last passed step";
    ASSERT_TRUE(career->Command(GMC_START));
    EXPECT_EQ(career->GetStepIndex(), 6);
}

TEST_F(CareerTest, ACareerAtItsEndCannotGoOnAndSaysNothing)
{
    // 32 is the index of the last step, so no step is left to move on to and no fight is started.
    StoreCareer("Ana", 32);
    EXPECT_FALSE(career->Command(GMC_START));
    EXPECT_TRUE(career->WasLeftFromPause());
    EXPECT_EQ(fight.starts, 0);
}

// The step belongs to the profile and not to the mode: after the name changes, the next start
// takes Luis's stored 15 and drops Ana's 9.
TEST_F(CareerTest, AnotherPlayerGoesOnFromHisOwnStep)
{
    StoreCareer("Ana", 9);
    StoreCareer("Luis", 15);
    ASSERT_TRUE(career->Command(GMC_START));
    EXPECT_EQ(career->GetStepIndex(), 9);
    career->Command(GMC_FINISH);  // no card: the step is not passed
    career->GetPlayer(1)->SetToreroName("Luis");
    ASSERT_TRUE(career->Command(GMC_START));
    EXPECT_EQ(career->GetStepIndex(), 15);
    EXPECT_STREQ(career->GetPlayer(1)->GetBullRingFile(), "MO_PRI_ZARAGOZA.GRF");
}

TEST_F(CareerTest, TheSchoolStepEndsOnlyWhenEveryLessonIsDone)
{
    // A new profile starts at step 0: its video is skipped, step 1 is the school.
    ASSERT_TRUE(career->Command(GMC_START));
    EXPECT_TRUE(career->IsSchoolStep());
    EXPECT_TRUE(school.careerMode);
    EXPECT_EQ(fight.starts, 0);
    EXPECT_TRUE(career->Command(GMC_FINISH)) << "lessons left";
    EXPECT_EQ(career->GetStepIndex(), 1);
    // The school is in career mode only while a school step is being played; finishing turns it
    // off even when the step isn't passed.
    EXPECT_FALSE(school.careerMode);

    ASSERT_TRUE(career->Command(GMC_START));
    // With all lessons done the same finish command answers false, and the career moves from step
    // 1 to step 2 and saves it.
    school.finished = true;
    school.cardTotal = 1400;
    EXPECT_FALSE(career->Command(GMC_FINISH));
    EXPECT_EQ(career->GetStepIndex(), 2);
    EXPECT_EQ(StoredStep("Ana"), 2u);

    // Would make the start fail if the school were asked. The video of step 2 is skipped and step
    // 3 starts a fight instead.
    school.startResult = false;
    career->Command(GMC_START);  // step 3 is a corrida: the school is not asked
    EXPECT_EQ(fight.starts, 1);
}

// The first game leaves the aborted flag set. The refused start for Luis must clear it and set
// only the flag for leaving.
TEST_F(CareerTest, AStartThatCannotGoOnKeepsNoFlagOfTheGameBefore)
{
    StoreCareer("Ana", 3);
    StoreCareer("Luis", 32);
    fight.cardTotal = 100;
    ASSERT_TRUE(career->Command(GMC_START));
    career->Command(GMC_FINISH);
    ASSERT_TRUE(career->WasAborted());
    career->GetPlayer(1)->SetToreroName("Luis");
    EXPECT_FALSE(career->Command(GMC_START));
    EXPECT_TRUE(career->WasLeftFromPause());
    EXPECT_FALSE(career->WasAborted());
}

}  // namespace
