// Particle drawing through the recording renderer: what each render type
// hands the renderer, by per-particle values and settings.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// The drawing calls of the log, one "Op(args)" a line (the pass-mask query
// and the renderer's own vertex preparation left out).
std::string DrawLog(const testkit::RecordingRenderer& renderer)
{
    std::string text;
    for (const testkit::RenderCall& c : renderer.Calls()) {
        if (c.op == "GetPassMask" || c.op == "PrepareVertices" || c.op == "ApplyVertexArrays") {
            continue;
        }
        text += c.op + "(";
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            char number[32];
            // %g drops trailing zeros, so 0.125f logs as 0.125 and a whole number such as 3 as
            // plain 3. The separator goes before every argument but the first, giving text like
            // SetPositions(1, 3).
            std::snprintf(number, sizeof number, "%s%g", i == 0 ? "" : ", ", c.args[i]);
            text += number;
        }
        text += ")\n";
    }
    return text;
}

// Each test gets its own renderer and builds its shape through Shape, calls Render, then compares
// DrawLog with the expected text. The order of calls is therefore part of what is checked, not
// just their presence.
class ParticleDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RegisterMotionNodeTypes();
        // The drawing tests run under mask 2. The same Render call under mask 1 hands the renderer
        // nothing, as a later test shows.
        renderer_.SetPassMask(2);
        renderer_.ClearCalls();
    }

    // Three live particles in room for eight: the 3 shows up as the count in SetPositions and the
    // draw calls, while the 8 is the bound that Count is held to.
    Ref<j4ParticleShape> Shape(std::int32_t renderType, std::uint32_t perParticle)
    {
        Ref<j4ParticleShape> shape = MakeNode<j4ParticleShape>("particles");
        shape->LineWidth = 3;
        // The colour and transparency values are all exact in binary and can be told apart in the
        // log, where they come out together as SetStageConstantColor(0.25, 0.5, 0.75, 0.5, 0, 0).
        shape->pColorRamp = {0.25f, 0.5f, 0.75f, {}};
        shape->pTransparencyRamp = {0.5f, 1, {}};
        shape->AllocateArrays(8, renderType, perParticle);
        for (int i = 0; i < 3; ++i) {
            shape->AddParticle({static_cast<float>(i), 0, 0}, {0, 1, 0}, 0);
        }
        return shape;
    }

    testkit::RecordingRenderer renderer_;
};

TEST_F(ParticleDraw, EachRenderTypeHandsItsArraysAndDrawsItsWay)
{
    // Expected start when the particles have no colours of their own: SetColors gets 0, and one
    // constant colour taken from the two ramps stands in for the array.
    const std::string plain = "ApplyModelView()\nSetPositions(1, 3)\nSetColors(0)\n"
                              "SetStageConstantColor(0.25, 0.5, 0.75, 0.5, 0, 0)\nEnableClientArrays(1, 0, 0, 0)\n";
    // With a colour array there is no constant colour call, and the third flag of
    // EnableClientArrays turns to 1.
    const std::string coloured = "ApplyModelView()\nSetPositions(1, 3)\nSetColors(1)\nEnableClientArrays(1, 0, 1, 0)\n";
    // Width and height are equal here. Shape sets no width, so 0.125 is the shape's own value, and
    // a case's height of 0.125 makes the sprite square.
    const std::string flatSprite = "SetSpriteAngle(0)\nSetSpriteWidth(0.125)\nSetSpriteHeight(0.125)\n";
    // The sprite cases differ in the last argument: DrawSprites(0) for a square without twist, 1
    // once the height differs, a twist is set or sizes are per particle, and 2 for streak sprites.
    // Streaks take the coloured start even with no per-particle flag, and ParticleNone hands over
    // its arrays without a draw.
    struct Case {
        const char* what;
        std::int32_t renderType;
        std::uint32_t perParticle;
        bool colorAccum;
        float twist, height;
        std::string expected;
    } cases[] = {
        {"point", ParticlePoint, 0, false, 1, 0.125f, plain + "SetPassFrameBufferBlend(11, 0)\nDrawPoints(3)\n"},
        {"additive coloured point", ParticlePoint, PerParticleColor, true, 1, 0.125f,
         coloured + "SetPassFrameBufferBlend(30, 0)\nDrawPoints(3)\n"},
        {"multi-point", ParticleMultiPoint, 0, false, 1, 0.125f,
         plain + "SetPassFrameBufferBlend(11, 0)\nDrawPointList(10, 0.3, 1, 3)\n"},
        {"streak keeps colours", ParticleStreak, 0, false, 1, 0.125f,
         coloured + "SetPassFrameBufferBlend(11, 0)\nDrawLines(3)\n"},
        {"multi-streak", ParticleMultiStreak, 0, false, 1, 0.125f,
         plain + "SetPassFrameBufferBlend(11, 0)\nDrawLineList(10, 0.3, 1, 3)\n"},
        {"square untwisted sprite", ParticleSprite, 0, false, 0, 0.125f, plain + flatSprite + "DrawSprites(0)\n"},
        {"tall sprite", ParticleSprite, 0, false, 0, 0.25f,
         plain + "SetSpriteAngle(0)\nSetSpriteWidth(0.125)\nSetSpriteHeight(0.25)\nDrawSprites(1)\n"},
        {"twisted sprite", ParticleSprite, 0, false, 1, 0.125f,
         plain + "SetSpriteAngle(1)\nSetSpriteWidth(0.125)\nSetSpriteHeight(0.125)\nDrawSprites(1)\n"},
        {"sprite of its own sizes", ParticleSprite, PerParticleWidth | PerParticleTwist, false, 0, 0.125f,
         plain + "SetSpriteAngles(1)\nSetSpriteWidths(1)\nSetSpriteHeight(0.125)\nDrawSprites(1)\n"},
        {"sphere", ParticleSphere, PerParticleHeight, false, 0, 0.125f,
         plain + "SetSpriteWidth(0.125)\nSetSpriteHeights(1)\nDrawSpheres(0)\n"},
        {"streak sprite", ParticleStreakSprite, 0, false, 0, 0.125f, plain + flatSprite + "DrawSprites(2)\n"},
        {"none", ParticleNone, 0, false, 0, 0.125f, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<j4ParticleShape> shape = Shape(c.renderType, c.perParticle);
        shape->ColorAccum = c.colorAccum;
        // The ramp minimum is the value used when the matching per-particle flag is off: a height
        // of 0.25 is logged as SetSpriteHeight(0.25), whereas PerParticleHeight gives
        // SetSpriteHeights(1).
        shape->pTwistRamp.Min = c.twist;
        shape->pHeightRamp.Min = c.height;
        // The renderer is shared by all cases, so without this the log would still hold the calls
        // of the case before.
        renderer_.ClearCalls();
        shape->Render(&renderer_, 0, 1);
        EXPECT_EQ(DrawLog(renderer_), c.expected);
    }
}

TEST_F(ParticleDraw, NothingIsDrawnOutsideItsPassesWhenHiddenOrEmpty)
{
    Ref<j4ParticleShape> shape = Shape(ParticlePoint, 0);
    renderer_.SetPassMask(1);
    renderer_.ClearCalls();
    shape->Render(&renderer_, 0, 1);
    EXPECT_EQ(DrawLog(renderer_), "");

    // The drawing mask is put back first, so that Visible is the one thing left to stop the draw.
    renderer_.SetPassMask(2);
    shape->Visible = 0;
    renderer_.ClearCalls();
    shape->Render(&renderer_, 0, 1);
    EXPECT_EQ(DrawLog(renderer_), "");

    shape->Visible = 1;
    // The log held no drawing call at the check above, so it needs no clearing before this last
    // render.
    shape->Count = 0;
    shape->Render(&renderer_, 0, 1);
    EXPECT_EQ(DrawLog(renderer_), "");
}

TEST_F(ParticleDraw, ARenderTypeThatDoesNotMatchTheArraysDrawsNothing)
{
    // A point shape has one position a particle: a line draw would read
    // twice as many.
    Ref<j4ParticleShape> shape = Shape(ParticlePoint, 0);
    // Set directly, without AllocateArrays, so the arrays keep the layout for points while the
    // type asks for lines.
    shape->RenderType = ParticleStreak;
    shape->Count = 1000;  // also beyond the arrays
    shape->Render(&renderer_, 0, 1);
    EXPECT_EQ(DrawLog(renderer_), "");
    // Render also brings the count back within the capacity of 8, even though it draws nothing.
    EXPECT_EQ(shape->Count, 8);
}

}  // namespace
