// The screen fader on the recording renderer, and the lens flare's loading
// and drawing from flare archives made with the data set's builders.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4Fader.h"
#include "game/shell/GJ4LensFlare.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "gamedata/Families.h"
#include "gamedata/FramePacks.h"
#include "gamedata/GameData.h"
#include "testkit/FakePlatform.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"
#include "RendererFakes.h"

namespace {

// Checks two screen effects by reading the draw calls kept by a recording renderer, so nothing has
// to appear on a screen. The fader is stepped by hand or run to its end through a real
// GJ4Renderer, and the level of each quad it draws is compared with the fade's remaining
// percentage. The lens flare is loaded from archives built in a temporary folder, then drawn for
// cameras turned away from a fixed sun. Calls accumulate in the recorder, so tests clear them
// before the part they measure.
class FaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The size matters: Alphas expects 320 by 200 as the first two arguments of every fade
        // quad.
        window_.Create(nullptr, 0, 0, 0, 320, 200, "", false);
        fader_.Init(&window_, &engine_);
    }
    // Rounds to hundredths so that levels can be compared exactly with literals such as 0.7. It
    // reads all recorded fade quads, hence the ClearCalls before each fade.
    std::vector<double> Alphas() const
    {
        std::vector<double> alphas;
        for (const testkit::RenderCall& call : engine_.CallsOf("DrawFadeQuad")) {
            EXPECT_EQ(call.args[0], 320);
            EXPECT_EQ(call.args[1], 200);
            alphas.push_back(std::round(call.args[2] * 100) / 100);
        }
        return alphas;
    }

    // Must stay above the window, which takes its address on construction.
    testkit::Log log_;
    testkit::FakeWindow window_{&log_};
    testkit::RecordingRenderer engine_;
    GJ4Fader fader_;
};

TEST_F(FaderTest, FadesDrawTheirLevelsAndEnd)
{
    struct Case {
        int mode, step;
        std::vector<int> remaining;  // before each step
        std::vector<double> alphas;
    };
    // Fading to black draws 1 - remaining / 100, fading from black draws remaining / 100. With
    // step 30 the remainder runs 100, 70, 40, 10, so a fade from black gives 1, 0.7, 0.4, 0.1.
    const Case cases[] = {
        {GJ4Fader::kFadeToBlack, 25, {100, 75, 50, 25}, {0, 0.25, 0.5, 0.75}},
        {GJ4Fader::kFadeFromBlack, 30, {100, 70, 40, 10}, {1, 0.7, 0.4, 0.1}},
        {GJ4Fader::kFadeToBlack, 150, {100}, {0}},         // a step of 150 is 100
        {GJ4Fader::kFadeFromBlack, 0, {100, 99}, {1, 0.99}},  // cut short below: 0 is 1
    };
    for (const Case& c : cases) {
        engine_.ClearCalls();
        ASSERT_TRUE(fader_.Start(c.mode, c.step));
        EXPECT_FALSE(fader_.Start(c.mode, c.step));  // one fade at a time
        for (std::size_t i = 0; i < c.remaining.size(); ++i) {
            EXPECT_EQ(fader_.GetRemaining(), c.remaining[i]) << c.step << " step " << i;
            // Step draws the current level before lowering it, and still returns true on the call
            // that ends the fade. Only the call after that returns false.
            EXPECT_TRUE(fader_.Step());
        }
        if (c.step != 0) {
            EXPECT_FALSE(fader_.IsActive()) << c.step;
            EXPECT_FALSE(fader_.Step());
            EXPECT_EQ(fader_.GetRemaining(), 0);
            EXPECT_EQ(Alphas(), c.alphas) << c.step;
        } else {
            // Step 0 is kept as 1, so this fade is only two of its hundred steps in. Clear drops
            // the rest, and Init gives the fader its window and renderer again.
            EXPECT_EQ(Alphas(), c.alphas);
            fader_.Clear();
            fader_.Init(&window_, &engine_);
        }
    }
}

TEST_F(FaderTest, StepsAreClampedToOneToAHundred)
{
    const std::pair<int, int> cases[] = {{0, 1}, {-5, 1}, {1, 1}, {50, 50}, {100, 100}, {150, 100}};
    for (auto [given, kept] : cases) {
        // SetStep returns true only if the value was kept as given, but it stores the clamped one
        // either way: -5 returns false and leaves 1.
        EXPECT_EQ(fader_.SetStep(given), given == kept) << given;
        EXPECT_EQ(fader_.step, kept) << given;
    }
}

TEST_F(FaderTest, RunToEndDrawsTheRestOfTheFadeAndNeverLoopsWithoutDrawing)
{
    EXPECT_TRUE(fader_.RunToEnd());  // idle
    GJ4Fader windowless;
    windowless.Init(nullptr, &engine_);
    // With no window the fade cannot be drawn, so RunToEnd must report failure instead of waiting
    // for it to finish.
    windowless.Start(GJ4Fader::kFadeToBlack, 10);
    EXPECT_FALSE(windowless.RunToEnd());

    std::uint32_t ms = 1000;
    shelltest::SharedClock clock(&ms);
    GJ4Renderer renderer;
    ASSERT_TRUE(renderer.Init(&engine_, &window_, &clock, 32, 24, 8, 1));
    // This fader belongs to the renderer, whose frames advance it; the fixture's own fader_ has no
    // such driver.
    GJ4Fader* fader = renderer.GetFader();
    ASSERT_TRUE(fader->Start(GJ4Fader::kFadeToBlack, 30));
    engine_.ClearCalls();
    EXPECT_TRUE(fader->RunToEnd());
    EXPECT_EQ(Alphas(), (std::vector<double>{0, 0.3, 0.6, 0.9}));
    // Each of the four levels gets a presented frame of its own: 100, 70, 40 and 10 remaining.
    EXPECT_EQ(engine_.Count("SwapBuffers"), 4u);

    // Detached from the window, the renderer never runs the fade: RunToEnd
    // gives up after the frames a fade can take.
    ASSERT_TRUE(renderer.AttachToWindow(false));
    ASSERT_TRUE(fader->Start(GJ4Fader::kFadeToBlack, 30));
    EXPECT_FALSE(fader->RunToEnd());
    // Giving up does not cancel the fade; it stays active and could go on later.
    EXPECT_TRUE(fader->IsActive());
}

// ----------------------------------------------------------------- flare

class LensFlareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gamedata::DataSink sink(dir_.Path(), options_);
        ASSERT_TRUE(gamedata::BuildLensFlare(sink)) << sink.Reason();
        folder_ = (dir_.Path() / "BitMaps").string();
        // The sun, as the renderer's light 0.
        engine_.SetPointLight(0, 1, 1, 1, 0, 0, -100, 1, 0);
    }
    // A camera at the origin looking down -z, turned by yaw degrees about y.
    static Matrix4D Camera(float yawDegrees)
    {
        // Only the four x and z rotation terms change, so the camera stays at the origin. As the
        // sun lies on -z, its angle off the view axis equals the yaw.
        const float a = yawDegrees * 3.14159265f / 180.0f;
        Matrix4D m = Matrix4D::Identity;
        m.m[0] = std::cos(a);
        m.m[2] = -std::sin(a);
        m.m[8] = std::sin(a);
        m.m[10] = std::cos(a);
        return m;
    }

    testkit::TempDir dir_;
    gamedata::Options options_;
    std::string folder_;
    testkit::RecordingRenderer engine_;
};

TEST_F(LensFlareTest, ItDrawsFifteenSpritesOnlyWhileTheSunIsInTheCone)
{
    GJ4LensFlare flare(folder_.c_str());
    ASSERT_NO_THROW(flare.Load());
    EXPECT_EQ(flare.Elements().size(), GJ4LensFlare::kElementCount);
    // Fifteen sprites share nine textures, so the two counts differ on purpose.
    EXPECT_EQ(flare.TextureCount(), 9u);
    EXPECT_EQ(flare.Archive(), folder_ + "\\flare.grf");
    struct Case {
        const char* name;
        float yaw;
        std::size_t quads;
    };
    const Case cases[] = {
        {"sun ahead", 0, 15},
        {"sun 20 degrees aside, inside 45", 20, 15},
        {"sun 50 degrees aside, outside 45", 50, 0},
        {"sun behind the camera", 180, 0},
    };
    for (const Case& c : cases) {
        engine_.ClearCalls();
        // The last argument is the cone's limit in degrees: a yaw of 20 lies within 45 and draws
        // the whole set, 50 draws none of it.
        flare.Draw(&engine_, Camera(c.yaw), 45.0f);
        EXPECT_EQ(engine_.Count("DrawTexturedQuad"), c.quads) << c.name;
    }
    // Straight ahead the shines sit on the sun point, a quarter of the sun's
    // distance along the view: their centre is (0, 0, -25).
    engine_.ClearCalls();
    flare.Draw(&engine_, Camera(0), 45.0f);
    // Only a starting value: the loop moves on to the first textured quad, since Draw may record
    // other calls before it.
    const testkit::RenderCall* first = &engine_.Calls()[0];
    for (const testkit::RenderCall& call : engine_.Calls()) {
        if (call.op == "DrawTexturedQuad") {
            first = &call;
            break;
        }
    }
    // Arguments 0 to 11 are four corners of x, y, z, and the colour starts at 12. Averaging the
    // corners gives the sprite's centre, whatever its size.
    double centre[3] = {0, 0, 0};
    for (int corner = 0; corner < 4; ++corner) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(first->args[corner * 3 + k]));  // the view axis gives no line: no NaN
            centre[k] += first->args[corner * 3 + k] / 4;
        }
    }
    EXPECT_NEAR(centre[0], 0, 1e-4);
    EXPECT_NEAR(centre[1], 0, 1e-4);
    // The sun is 100 units away along -z, and a quarter of that is 25.
    EXPECT_NEAR(centre[2], -25, 1e-3);
    EXPECT_NEAR(first->args[12], 1.0, 1e-6);  // colour (1, 0.85, 0.22)
    EXPECT_NEAR(first->args[13], 0.85, 1e-6);
}

TEST_F(LensFlareTest, AMissingTextureFailsTheLoadAndTheSceneRunsWithoutAFlare)
{
    // Shines and Flare_0 to Flare_4 only.
    const std::string partial = (dir_.Path() / "Partial").string();
    std::filesystem::create_directories(partial);
    // Two by two pixels of four bytes make the 16 bytes, all at 255.
    gamedata::FrameImage white{2, 2, std::vector<std::uint8_t>(16, 255)};
    for (const char* entry : {"Shine_0.tga", "Shine_1.tga", "Shine_2.tga", "Flare_0.tga", "Flare_1.tga",
                              "Flare_2.tga", "Flare_3.tga", "Flare_4.tga"}) {
        ASSERT_TRUE(gamedata::AddTgaEntry(partial + "/flare.grf", entry, white));
    }
    struct Case {
        std::string folder;
        const char* message;
    };
    // The message shows how far loading got: the partial archive passes the shines and fails among
    // the flares, while a folder that does not exist fails at the shines.
    const Case cases[] = {
        {partial, "Fail to load flare texture"},
        {(dir_.Path() / "Nowhere").string(), "Fail to load shine texture"},
    };
    for (const Case& c : cases) {
        GJ4LensFlare flare(c.folder.c_str());
        // Caught by hand because the text of the exception is checked, not just its type.
        try {
            flare.Load();
            ADD_FAILURE() << c.message;
        } catch (const std::logic_error& failure) {
            EXPECT_STREQ(failure.what(), c.message);
        }
        // A failed load leaves nothing behind, even when the partial archive had supplied several
        // textures before the failure.
        EXPECT_TRUE(flare.Elements().empty());
        EXPECT_EQ(flare.TextureCount(), 0u);

        testkit::Ref<GJ4ShadowSceneGraph> graph(new GJ4ShadowSceneGraph);
        // The graph does not pass the load failure on: it ends up with no flare object and the
        // flare off.
        graph->CreateLensFlare(c.folder.c_str());
        EXPECT_FALSE(graph->IsFlareOn());
        EXPECT_EQ(graph->GetLensFlare(), nullptr);
    }
    // The counterpart with a complete archive, showing that the refusals above came from the
    // missing textures.
    testkit::Ref<GJ4ShadowSceneGraph> graph(new GJ4ShadowSceneGraph);
    graph->CreateLensFlare(folder_.c_str());
    EXPECT_TRUE(graph->IsFlareOn());
    graph->DeleteLensFlare();
    EXPECT_FALSE(graph->IsFlareOn());
}

}  // namespace
