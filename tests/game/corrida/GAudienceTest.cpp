// The crowd, the band and the president on the generated animations, with
// the game's sound table on the null sink and without a sound manager: the
// mood machine and its shares, the wandering murmur, the end of a mood's
// sound, the crowd's calls, the stands' columns, and the band's and the
// president's requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/j4Mesh.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GPresident.h"
#include "game/shell/GJ4AnimatedTexture.h"
#include "CorridaFixture.h"

namespace {

using corridatest::CorridaWorld;

class AudienceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.LoadScene()) << world.quiet.Text(); }
    // A crowd on the ring's stands, drawing from random.
    std::unique_ptr<GAudience> Crowd(plat::Rand15Generator& random, GSoundManager* sounds)
    {
        auto crowd = std::make_unique<GAudience>(random);
        crowd->SetPeople(world.Node<j4Mesh>("People_1Shape"));
        crowd->SetDataPath(&world.paths);
        crowd->SetSoundManager(sounds);
        EXPECT_TRUE(crowd->Load(&world.baseTime)) << world.quiet.Text();
        return crowd;
    }
    static int CountMood(const GAudience& crowd, int mood)
    {
        int n = 0;
        for (int g = 0; g < GAudience::kGroups; ++g) {
            n += crowd.Group(g).mood == mood ? 1 : 0;
        }
        return n;
    }
    // Plays the null sink on for seconds, so started sounds end.
    static void Listen(float seconds) { testkit::NullAudio::Pull(static_cast<std::size_t>(44100 * seconds)); }

    CorridaWorld world;
};

TEST_F(AudienceTest, ReactionsSetTheirShareOfTheStands)
{
    struct Case {
        std::int32_t from;   // reaction that sets the starting state (0: none)
        std::int32_t event;
        std::int32_t share;
        std::int32_t state;
        std::int32_t mood;   // the groups' mood by count
        int atLeast;
    };
    const Case cases[] = {
        {0, GAudience::kApplauseDown, 25, GAudience::kStateApplauseDown, 4, 10},
        {0, GAudience::kWaving, 100, GAudience::kStateWaving, 8, 40},
        {GAudience::kShout, GAudience::kHissing, 50, GAudience::kStateHissing, 7, 20},
        // The murmur state's own event keeps the state; share 0 changes no
        // group by count.
        {GAudience::kMurmur, GAudience::kMurmur, 0, GAudience::kStateWhisper, 3, 0},
    };
    for (const Case& c : cases) {
        plat::Rand15Generator random(11);
        auto crowd = Crowd(random, nullptr);
        if (c.from != 0) {
            crowd->SetReaction(c.from, 100);
            crowd->Update();
            for (int f = 0; f < 5; ++f) {
                crowd->Update();
            }
        }
        crowd->SetReaction(GAudience::kQuiet, 10);  // replaced by the next one
        crowd->SetReaction(c.event, c.share);
        crowd->Update();
        EXPECT_EQ(crowd->GetState(), c.state) << c.event;
        EXPECT_EQ(crowd->PendingEvent(), 0);
        // Every group has a change waiting: the mood's count, the rest still
        // pictures or, now and then, the murmur.
        int moodCount = CountMood(*crowd, c.mood);
        for (int g = 0; g < GAudience::kGroups; ++g) {
            EXPECT_TRUE(crowd->Group(g).pending);
        }
        EXPECT_GE(moodCount, c.atLeast) << c.event;
        EXPECT_EQ(CountMood(*crowd, 2) + moodCount + (c.mood == 3 ? 0 : CountMood(*crowd, 3)), GAudience::kGroups);
        if (c.share == 0) {
            EXPECT_LT(moodCount, 10);  // about one in twenty
        }
    }
}

TEST_F(AudienceTest, TheMurmurMovesEvery27thFrameAndKeepsItsCount)
{
    plat::Rand15Generator random(3);
    auto crowd = Crowd(random, nullptr);
    crowd->SetReaction(GAudience::kMurmur, 20);
    crowd->Update();
    std::vector<int> moves;
    for (int frame = 1; frame <= 60; ++frame) {
        crowd->Update();
        if (crowd->PendingEvent() == GAudience::kMurmur) {
            moves.push_back(frame);
            EXPECT_LE(crowd->Share(), 25);
            crowd->Update();  // the murmur spreads again
            ++frame;
        }
    }
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[0], 27);
    EXPECT_EQ(moves[1] - moves[0], 28);  // 27 counted frames and the one that spread it
    // Leaving the murmur keeps the counter.
    const std::uint32_t counter = crowd->MurmurCounter();
    crowd->SetReaction(GAudience::kApplauseUp, 50);
    crowd->Update();
    crowd->Update();
    EXPECT_EQ(crowd->MurmurCounter(), counter);
}

TEST_F(AudienceTest, AMoodEndsWithItsSoundAndASilentCrowdKeepsIt)
{
    {
        plat::Rand15Generator random(5);
        auto crowd = Crowd(random, &world.sounds);
        crowd->SetReaction(GAudience::kShout, 60);
        crowd->Update();
        const std::int32_t sound = crowd->MoodSound(GAudience::kStateShout - GAudience::kStateWhisper);
        EXPECT_GE(sound, 0x20014);
        EXPECT_LE(sound, 0x20017);
        EXPECT_TRUE(world.sounds.IsPlaying(sound));
        crowd->Update();
        EXPECT_EQ(crowd->PendingEvent(), 0);
        Listen(20.0f);
        crowd->Update();
        EXPECT_EQ(crowd->PendingEvent(), GAudience::kMurmur);
        EXPECT_EQ(crowd->Share(), 10);
        crowd->Update();
        EXPECT_EQ(crowd->GetState(), GAudience::kStateWhisper);
        crowd->UnloadSounds();
    }
    {
        plat::Rand15Generator random(5);
        auto crowd = Crowd(random, nullptr);
        crowd->SetReaction(GAudience::kShout, 60);
        for (int i = 0; i < 100; ++i) {
            crowd->Update();
        }
        EXPECT_EQ(crowd->GetState(), GAudience::kStateShout);
    }
}

TEST_F(AudienceTest, CallsWaitForTheirKindOnly)
{
    plat::Rand15Generator random(9);
    auto crowd = Crowd(random, &world.sounds);
    crowd->SetReaction(GAudience::kShout, 60);
    crowd->Update();
    crowd->RequestOle();
    crowd->Update();
    const std::int32_t ole = crowd->OleSound();
    EXPECT_GE(ole, GAudience::kFirstOle);
    EXPECT_LT(ole, GAudience::kFirstOle + 15);
    // A second cry waits while the first plays; the shout does not hold it.
    crowd->RequestOle();
    crowd->Update();
    EXPECT_EQ(crowd->OleSound(), ole);
    crowd->RequestPublic(-1);
    crowd->Update();
    EXPECT_GE(crowd->PublicSound(), GAudience::kFirstBadPublic);
    EXPECT_LT(crowd->PublicSound(), GAudience::kFirstBadPublic + 14);
    crowd->UnloadSounds();
}

TEST_F(AudienceTest, EachTextureTakesTenShuffledColumns)
{
    const std::vector<int> positions{0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    plat::Rand15Generator random(21);
    auto crowd = Crowd(random, nullptr);
    bool shuffled = false;
    for (int t = 0; t < 4; ++t) {
        std::vector<int> columns;
        for (int j = 0; j < 10; ++j) {
            columns.push_back(crowd->GroupColumn(10 * t + j));
        }
        shuffled = shuffled || columns != positions;
        std::sort(columns.begin(), columns.end());
        EXPECT_EQ(columns, positions) << t;
        // Every sequence of the group draws at its column of its texture.
        const GJ4AnimatedTexture* sequence = crowd->Group(10 * t + 3).sets[2]->At(1);
        EXPECT_EQ(sequence->x, crowd->GroupColumn(10 * t + 3));
        EXPECT_EQ(sequence->stage, t);
        EXPECT_EQ(sequence->loopCount, 0);
        EXPECT_EQ(crowd->Group(10 * t + 3).sets[0]->At(1)->loopCount, 3);
        EXPECT_TRUE(crowd->Group(10 * t + 3).sets[0]->At(2)->reverse);
    }
    EXPECT_TRUE(shuffled);
    // Groups past the sixth share the frames of group g mod 6.
    EXPECT_EQ(crowd->Group(13).sets[4]->At(0)->Frame(0), crowd->Group(1).sets[4]->At(0)->Frame(0));
}

TEST_F(AudienceTest, AGroupClosesItsAnimationBeforeAChange)
{
    plat::Rand15Generator random(4);
    auto crowd = Crowd(random, nullptr);
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f) {
            world.Advance(40);
            crowd->Update();
        }
    };
    crowd->SetReaction(GAudience::kWaving, 100);
    crowd->Update();
    const std::size_t before = world.engine.Count("UpdateTextureRegion");
    frames(10);
    EXPECT_GT(world.engine.Count("UpdateTextureRegion"), before);  // the columns are drawn
    GJ4AnimatedTextureSet* waving = crowd->Group(0).current;
    ASSERT_NE(waving, nullptr);
    EXPECT_EQ(waving, crowd->Group(0).sets[5].get());
    EXPECT_TRUE(waving->IsPlaying());

    // The same mood again: the group closes what it shows, then keeps the
    // set without starting it over.
    crowd->SetReaction(GAudience::kApplauseUp, 100);
    crowd->Update();
    crowd->SetReaction(GAudience::kWaving, 100);
    crowd->Update();
    frames(1);
    EXPECT_TRUE(crowd->Group(0).finishing);
    EXPECT_EQ(waving->Current(), waving->At(2));
    frames(40);
    EXPECT_FALSE(crowd->Group(0).pending);
    // Applause up was still pending when waving came: the group takes it.
    EXPECT_EQ(crowd->Group(0).current, crowd->Group(0).sets[2].get());
}

// ------------------------------------------------------- band and president

class CharactersTest : public AudienceTest {
protected:
    void LoadBoth(GSoundManager* sounds)
    {
        president.SetShape(world.Node<j4Mesh>("PresidenteShape"));
        president.SetDataPath(&world.paths);
        ASSERT_TRUE(president.Load(&world.closeUp, &world.baseTime));
        band.SetShape(world.Node<j4Mesh>("OrchestraShape"));
        band.SetDataPath(&world.paths);
        ASSERT_TRUE(band.Load(&world.closeUp, &world.baseTime, sounds));
    }
    // Frames of 25 ms until the president is idle again (at most 200).
    int RunPresident()
    {
        int frames = 0;
        do {
            world.Advance(25);
            president.Update();
            ++frames;
        } while (president.IsBusy() && frames < 200);
        return frames;
    }

    plat::Rand15Generator random{17};
    GPresident president;
    GOrchestra band{random};
};

TEST_F(CharactersTest, ThePresidentShowsOnceAndGoesIdle)
{
    LoadBoth(&world.sounds);
    struct Case {
        std::int32_t request;
        bool closeUp;
        std::size_t set;
    };
    for (const Case c : {Case{2, true, 0}, Case{3, true, 1}, Case{4, false, 1}}) {
        world.closeUp.visible = false;
        president.SetRequest(c.request);
        president.Update();
        EXPECT_EQ(president.GetState(), c.request);
        EXPECT_EQ(world.closeUp.IsVisible(), c.closeUp) << c.request;
        EXPECT_EQ(president.Current(), president.Set(c.set));
        world.Advance(25);
        president.Update();
        EXPECT_TRUE(president.IsBusy());
        RunPresident();
        EXPECT_FALSE(president.IsBusy());
        EXPECT_FALSE(world.closeUp.IsVisible());
        EXPECT_EQ(president.PendingEvent(), 1);
        president.Update();
        EXPECT_EQ(president.GetState(), 1);
    }
    president.Unload();
    EXPECT_EQ(president.SetCount(), 0u);
    EXPECT_FALSE(president.SetTarget(world.Node<j4Mesh>("PresidenteShape")));
}

TEST_F(CharactersTest, TheBandPlaysUntilItsMusicEnds)
{
    LoadBoth(&world.sounds);
    // A fanfare, then a paso doble asked for while it plays: dropped, the
    // band waits in state 3 and goes idle when the fanfare ends.
    band.SetRequest(2);
    band.Update();
    const std::int32_t fanfare = band.Sound();
    EXPECT_TRUE(fanfare == 0x100000 || fanfare == 0x100001);
    EXPECT_TRUE(world.sounds.IsPlaying(fanfare));
    band.SetRequest(3);
    band.Update();
    EXPECT_EQ(band.GetState(), 3);
    EXPECT_EQ(band.Sound(), fanfare);
    EXPECT_EQ(band.Current(), nullptr);
    world.sounds.StopSound(fanfare);  // the fanfare ends
    band.Update();
    EXPECT_EQ(band.PendingEvent(), 1);
    band.Update();
    EXPECT_EQ(band.GetState(), 1);

    // A paso doble with its close-up, then a fanfare that stops it.
    band.SetRequest(3);
    band.Update();
    const std::int32_t paso = band.Sound();
    EXPECT_GE(paso, 0x100003);
    EXPECT_LE(paso, 0x100009);
    EXPECT_TRUE(world.closeUp.IsVisible());
    EXPECT_EQ(band.Current(), band.Set(0));
    band.SetRequest(4);
    band.Update();
    EXPECT_FALSE(world.sounds.IsPlaying(paso));
    EXPECT_TRUE(world.sounds.IsPlaying(band.Sound()));
    EXPECT_FALSE(world.closeUp.IsVisible());
    band.Reset();
    EXPECT_FALSE(world.sounds.IsPlaying(band.Sound()));
    band.Unload();
}

TEST_F(CharactersTest, ASilentBandStillShowsItsPasoDoble)
{
    LoadBoth(nullptr);
    EXPECT_FALSE(band.PlayMusic(1));
    band.SetRequest(3);
    band.Update();
    EXPECT_TRUE(world.closeUp.IsVisible());
    // One pass of the animation (ten repetitions), then off screen.
    for (int f = 0; f < 200 && world.closeUp.IsVisible(); ++f) {
        world.Advance(25);
        band.Update();
    }
    EXPECT_FALSE(world.closeUp.IsVisible());
    EXPECT_EQ(band.GetState(), 3);
}

}  // namespace
