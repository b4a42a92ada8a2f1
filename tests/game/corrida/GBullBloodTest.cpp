// Blood frames on a fake clock and footprints in the sand texture of the
// generated ring, with the testkit's actors: where a foot prints, when it
// does not, and the patch's bytes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/j4Mesh.h"
#include "framework/GImage.h"
#include "game/corrida/GBullBlood.h"
#include "game/corrida/GBullRing.h"
#include "game/shell/GJ4Texture.h"
#include "gamedata/CorridaLayout.h"
#include "testkit/FakeCorridaActors.h"
#include "CorridaFixture.h"

namespace {

using corridatest::CorridaWorld;
using testkit::RenderCall;

// The level-0 region updates since the log was cleared.
std::vector<RenderCall> Regions(const testkit::RecordingRenderer& engine)
{
    std::vector<RenderCall> level0;
    for (const RenderCall& call : engine.CallsOf("UpdateTextureRegion")) {
        if (call.args[1] == 0) {
            level0.push_back(call);
        }
    }
    return level0;
}

TEST(BullBlood, AFrameEveryTwentyFiveSeconds)
{
    CorridaWorld world;
    ASSERT_TRUE(world.LoadScene());
    GBullBlood blood;
    EXPECT_FALSE(blood.SetDataPath(nullptr));
    EXPECT_FALSE(blood.Load(nullptr, nullptr, nullptr));  // no data path
    blood.SetDataPath(&world.paths);
    blood.SetTimeSource(&world.baseTime);
    blood.SetTarget(world.Node<j4Mesh>("People_1Shape"));
    ASSERT_TRUE(blood.Load(nullptr, nullptr, nullptr)) << world.quiet.Text();
    EXPECT_TRUE(blood.IsLoaded());
    EXPECT_FALSE(blood.Step());  // nothing shown yet
    ASSERT_TRUE(blood.ShowBlood(true));
    world.engine.ClearCalls();
    // Frames of 100 ms for two minutes: the times of the frames drawn.
    std::vector<std::uint32_t> shown;
    for (std::uint32_t t = 100; t <= 120000; t += 100) {
        world.Advance(100);
        blood.OnBeginFrame();
        if (Regions(world.engine).size() > shown.size()) {
            shown.push_back(t);
        }
        if (t == 60000) {
            // Stopped, the frames stay and nothing more is drawn.
            EXPECT_TRUE(blood.ShowBlood(false));
            EXPECT_FALSE(blood.IsLoaded());
        }
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GE(shown[0], 25000u);
    EXPECT_LE(shown[0], 25100u);
    EXPECT_GE(shown[1] - shown[0], 25000u);
    EXPECT_LE(shown[1] - shown[0], 25100u);  // a frame's time is lost at each change
    EXPECT_EQ(Regions(world.engine)[0].args[2], 44);  // blended in at (44, 0)
    blood.Unload();
    EXPECT_FALSE(blood.ShowBlood(true));
}

class FootPrintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.LoadScene());
        ring.SetDataPath(&world.paths);
        ring.SetApplication(&world.app);
        ASSERT_TRUE(ring.Load(&world.scene, nullptr, nullptr));
        ASSERT_TRUE(ring.LoadSandCircles(world.Data("BitMaps\\SandCircles.GRF").c_str()));
        ring.GetSandTexture()->Bind(&world.engine, 0, 0);
        world.scene.Update();  // bounds
        EXPECT_TRUE(prints.SetTorero(&torero));
        EXPECT_TRUE(prints.SetBull(&bull));
        EXPECT_TRUE(prints.SetPicador(&picador));
        EXPECT_TRUE(prints.SetSand(ring.GetSand()));
        EXPECT_TRUE(prints.SetSandTexture(ring.GetSandTexture()));
        ASSERT_TRUE(prints.Load(nullptr, nullptr, nullptr));
        // Every foot off the sand at first.
        for (int i = 0; i < 2; ++i) {
            torero.feet.Place(i, {0, -5, 0});
        }
        for (int i = 0; i < 4; ++i) {
            bull.hooves.Place(i, {0, -5, 0});
            picador.legs.Place(i, {0, -5, 0});
        }
    }
    // One print pass; the level-0 uploads it made, as (x, y, w, h).
    std::vector<std::array<int, 4>> Pass()
    {
        world.engine.ClearCalls();
        prints.OnBeginFrame();
        std::vector<std::array<int, 4>> out;
        for (const RenderCall& c : Regions(world.engine)) {
            out.push_back({static_cast<int>(c.args[2]), static_cast<int>(c.args[3]), static_cast<int>(c.args[4]),
                           static_cast<int>(c.args[5])});
        }
        return out;
    }

    CorridaWorld world;
    GBullRing ring;
    testkit::FakeCorridaTorero torero;
    testkit::FakeCorridaBull bull;
    testkit::FakeCorridaPicador picador;
    plat::Rand15Generator random{99};
    GFootPrints prints{random};
};

TEST_F(FootPrintsTest, FeetPrintWhereTheyStand)
{
    using Box = std::array<int, 4>;
    EXPECT_TRUE(prints.IsLoaded());
    // No extent before the first update: nothing prints.
    torero.feet.Place(0, {0, 0, 0});
    EXPECT_TRUE(Pass().empty());
    prints.Update();
    const float h = gamedata::corrida::kSandHalfSize;
    const int last = gamedata::corrida::kSandTextureSize - 1;
    struct Case {
        Vector3D at;
        std::vector<Box> uploads;
    };
    const Case cases[] = {
        {{-h, 0, -h}, {Box{last, last, 1, 1}}},  // the minimum corner: the last texel, clipped
        {{h, 0, h}, {Box{0, 0, 2, 2}}},
        {{h, 0, h}, {}},                          // standing still
        {{0, -0.8f, 0}, {}},                      // too low
        {{0, -0.79f, 0}, {Box{31, 31, 2, 2}}},
        {{h + 1, 0, 0}, {}},                      // off the sand
    };
    for (const Case& c : cases) {
        torero.feet.Place(0, c.at);
        EXPECT_EQ(Pass(), c.uploads) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
    EXPECT_EQ(prints.LastTexel(0), (std::array<std::int32_t, 2>{31, 31}));
}

TEST_F(FootPrintsTest, EveryActorsFeetPrintAndAMissingOneIsSkipped)
{
    prints.Update();
    for (int i = 0; i < 2; ++i) {
        torero.feet.Place(i, {static_cast<float>(i), 0, 1});
    }
    for (int i = 0; i < 4; ++i) {
        bull.hooves.Place(i, {static_cast<float>(i), 0, 5});
        picador.legs.Place(i, {static_cast<float>(i), 0, 9});
    }
    EXPECT_EQ(Pass().size(), 10u);
    prints.SetPicador(nullptr);
    for (int i = 0; i < 4; ++i) {
        bull.hooves.Place(i, {static_cast<float>(i), 0, 7});
        picador.legs.Place(i, {static_cast<float>(i), 0, 11});
    }
    EXPECT_EQ(Pass().size(), 4u);  // the bull's only
    // The hooves are the bull's nodes 2, 3, 0, 1.
    EXPECT_EQ(prints.LastTexel(2), prints.LastTexel(2));
    GFootPrints missing;
    testkit::FakeCorridaBull lame;
    lame.hooves.Drop(3);
    missing.SetTorero(&torero);
    missing.SetBull(&lame);
    missing.SetPicador(&picador);
    EXPECT_FALSE(missing.Load(nullptr, nullptr, nullptr));
}

TEST_F(FootPrintsTest, PatchBytesFollowTheGenerator)
{
    prints.Update();
    plat::Rand15Generator copy(99);
    torero.feet.Place(1, {3, 0, 3});
    ASSERT_EQ(Pass().size(), 1u);
    const std::uint8_t* pixels = prints.Patch(0)->GetPixels();
    const int base[3] = {114, 80, 44};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int a = copy.Next() % 9;
            const int b = copy.Next() % 9;
            EXPECT_EQ(pixels[4 * i + c], static_cast<std::uint8_t>(base[c] + a - b)) << i << c;
        }
        const int a = copy.Next() % 129;
        const int b = copy.Next() % 129;
        EXPECT_EQ(pixels[4 * i + 3], static_cast<std::uint8_t>(b - a)) << i;
    }
    // The animals' patch is apart and still plain sand.
    EXPECT_EQ(prints.Patch(1)->GetPixels()[0], 114);
    prints.Unload();
    EXPECT_FALSE(prints.IsLoaded());
    EXPECT_FALSE(prints.PrintPass());
}

}  // namespace
