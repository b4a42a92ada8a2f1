// The two-texel renderer: two stages per pass on two texture units with
// texture-environment combine, read back from a headless pixel buffer.
#include <string>

#include "GLRendererFixture.h"
#include "engine/render/j4TNTRenderer.h"
#include "testkit/GLCallCounter.h"

namespace {

using plat::gl;
using testkit::PixelNear;
using testkit::ReadPixel;

// Adds one-texel textures, the setup of a whole stage and a strip draw to the shared fixture. A
// one-texel texture gives the same colour wherever it is sampled, so the expected pixels follow
// from the colour arithmetic alone.
class TNTRendererTest : public RendererTestOf<j4TNTRenderer> {
protected:
    // A 1 x 1 texture of the colour (bytes red, green, blue, alpha).
    int32_t Texel(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const uint8_t bytes[4] = {r, g, b, a};
        return renderer_.UploadTexture(bytes, TextureABGR8888, 1, 1, 0, false, false, FilterNearest, FilterNearest);
    }

    // Sets one stage of pass 0. How many stages the pass runs is set apart from this, with
    // SetPassStageCount.
    void Stage(int32_t stage, int32_t texture, j4StageBlend color, j4StageBlend alpha, int32_t fn)
    {
        renderer_.SetStageTexture(texture, 0, stage);
        renderer_.SetStageBlend(color, alpha, 0, stage);
        renderer_.SetStageTexCoordGen(fn, 0, stage);
    }

    // Draws the rectangle at z = -5 in zigzag order, lower row and then upper row, so that four
    // vertices make both triangles. It supplies texture coordinate set 0 only; a test that reads
    // set 1 must set that itself.
    void DrawStrip(float x0, float y0, float x1, float y1, const Vector4D& color)
    {
        positions_[0] = {x0, y0, -5};
        positions_[1] = {x1, y0, -5};
        positions_[2] = {x0, y1, -5};
        positions_[3] = {x1, y1, -5};
        for (Vector4D& c : colors_)
            c = color;
        // Static, so the pointer given to the renderer stays valid after this function returns.
        static const uint32_t strip[4] = {0, 4, 0, 0};
        renderer_.SetPositions(positions_, 4);
        renderer_.SetNormals(normals_);
        renderer_.SetColors(colors_);
        renderer_.SetTexCoords(uvs_, 0);
        renderer_.SetIndices(strip, 4);
        renderer_.ApplyModelView();
        renderer_.DrawTriangleStrips();
    }

    // Makes a record of two arguments with ArgNone as the third. The scale multiplies the combined
    // result; AlphaBlend differs in taking alpha factors and a fixed scale of 1.
    static constexpr j4StageBlend Blend(int32_t arg1, int32_t arg2, int32_t op, float scale = 1.0f)
    {
        return {arg1, arg2, ArgNone, op, FactorSrcColor, FactorSrcColor, scale};
    }
    static constexpr j4StageBlend AlphaBlend(int32_t arg1, int32_t arg2, int32_t op)
    {
        return {arg1, arg2, ArgNone, op, FactorSrcAlpha, FactorSrcAlpha, 1.0f};
    }
};

TEST_F(TNTRendererTest, InitSetsUnitZeroToReplaceTheTexture)
{
    EXPECT_STREQ(renderer_.GetName(), "TwinTexels");
    // The query writes floats, so each value is cast back to an enum before it is compared. Enums
    // of this size are held exactly by a float.
    float value = 0;
    gl.GetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(static_cast<GLenum>(value), static_cast<GLenum>(GL_COMBINE_EXT));
    gl.GetTexEnvfv(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, &value);
    EXPECT_EQ(static_cast<GLenum>(value), static_cast<GLenum>(GL_REPLACE));
    EXPECT_EQ(renderer_.Combine(0).colorArgs[0], ArgTextureColor);
    EXPECT_EQ(renderer_.Combine(0).alphaArgs[1], ArgIteratedAlpha);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Stage 0 modulates its texture with the vertex colour, stage 1 combines
// its texture with that; one pass, both draws.
TEST_F(TNTRendererTest, TwoStagesCombineInOnePass)
{
    const int32_t red = Texel(200, 100, 40, 255);
    const int32_t blue = Texel(20, 40, 160, 128);
    struct Case {
        const char* name;
        j4StageBlend color1;
        j4StageBlend alpha1;
        testkit::Rgba expected;  // vertex colour (0.5, 1, 1, 1); the buffer keeps no alpha
    };
    // Stage 0 gives (200, 100, 40) x (0.5, 1, 1) = (100, 100, 40), which stage 1 sees as the
    // previous stage. Adding (20, 40, 160) gives (120, 140, 200). Modulating with scale 2 gives 2
    // x 20 x 100 / 255, about 16, in red. Blending on alpha 128, about one half, gives the mean of
    // the two colours: (20 + 100) / 2 = 60 in red.
    const Case cases[] = {
        {"add", Blend(ArgTextureColor, ArgPreviousStage, OpAdd), AlphaBlend(ArgPreviousStage, ArgNone, OpUseArg1),
         {120, 140, 200, 255}},
        {"modulate twice", Blend(ArgTextureColor, ArgPreviousStage, OpModulate, 2.0f),
         AlphaBlend(ArgTextureAlpha, ArgPreviousStage, OpModulate), {16, 31, 50, 255}},
        // No combine function of its own: interpolation on texture 1's alpha.
        {"blend on texture alpha", Blend(ArgTextureColor, ArgPreviousStage, OpBlendOnTextureAlpha),
         AlphaBlend(ArgPreviousStage, ArgNone, OpUseArg1), {60, 70, 100, 255}},
        // Nor this one: replace.
        {"operation 30", Blend(ArgTextureColor, ArgPreviousStage, OpSrcXSrcAlphaPlusDst),
         AlphaBlend(ArgPreviousStage, ArgNone, OpUseArg1), {20, 40, 160, 255}},
        {"untextured stage 1 passes stage 0 on", Blend(ArgPreviousStage, ArgNone, OpUseArg1),
         AlphaBlend(ArgPreviousStage, ArgNone, OpUseArg1), {100, 100, 40, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both stages are set in full for each case, so that none depends on what the case before
        // it left behind.
        renderer_.SetPassStageCount(2, 0);
        Stage(0, red, Blend(ArgTextureColor, ArgIteratedDiffuseColor, OpModulate),
              AlphaBlend(ArgTextureAlpha, ArgNone, OpUseArg1), TexGenUseTexCoord0);
        // The choice hangs on the start of the case's name: renaming that case would give stage 1
        // the blue texture, and texture number 0 would no longer be tried.
        const bool untextured = std::string(c.name).find("untextured") == 0;
        Stage(1, untextured ? 0 : blue, c.color1, c.alpha1, TexGenUseTexCoord0 + 1);
        // Stage 1 reads coordinate set 1, which neither draw helper's own set 0 would fill in
        // DrawStrip's case, so it is set before both draws.
        renderer_.SetTexCoords(uvs_, 1);
        // The quad fills the left half and the strip the right, so the pixels at x = 16 and x = 48
        // each show one of the two draw paths.
        DrawQuad(-1, -1, 0, 1, {0.5f, 1, 1, 1});
        DrawStrip(0, -1, 1, 1, {0.5f, 1, 1, 1});
        EXPECT_TRUE(PixelNear(ReadPixel(16, 32), c.expected));
        EXPECT_TRUE(PixelNear(ReadPixel(48, 32), c.expected));
    }
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The single-unit operations inherited from the generic renderer see
    // unit 1 off: points in their constant colour, untextured.
    renderer_.ClearAll(0, 0, 0, 1, 1, 0);
    renderer_.SetStageConstantColor(0.0f, 1.0f, 0.0f, 1.0f, 0, 0);
    renderer_.SetColors(nullptr);
    // The positions are still those of the last strip. At 64 pixels a point on one of its corners
    // is wide enough to cover the sampled pixel.
    renderer_.DrawPoints(64.0f);
    EXPECT_TRUE(PixelNear(ReadPixel(16, 16), {0, 255, 0, 255}));
}

TEST_F(TNTRendererTest, OnlyTheScalesAreComparedBeforeTheyAreSet)
{
    const j4StageBlend color = Blend(ArgTextureColor, ArgIteratedDiffuseColor, OpModulate, 2.0f);
    const j4StageBlend alpha = AlphaBlend(ArgTextureAlpha, ArgNone, OpUseArg1);
    testkit::GLCallCounter counter;
    renderer_.ApplyStageCombine(color, alpha);
    EXPECT_EQ(counter.Count("glTexEnvf"), 1);  // the colour scale; alpha stays 1
    // The counter is not reset between the calls, so an identical second call must bring this
    // total to exactly twice its value.
    const int perCall = counter.Count("glTexEnvi");
    renderer_.ApplyStageCombine(color, alpha);
    EXPECT_EQ(counter.Count("glTexEnvf"), 1);
    EXPECT_EQ(counter.Count("glTexEnvi"), 2 * perCall);  // mode, functions, sources, operands again
    // A stage whose colour record has no second and third argument leaves
    // sources 1 and 2 alone.
    renderer_.ApplyStageCombine(Blend(ArgTextureColor, ArgPreviousStage, OpModulate, 2.0f), alpha);
    // The call before left source 1 at the previous stage. This record names no second argument,
    // so only source 0 may change, to the constant colour; a source that is not in use keeps its
    // old value rather than a default.
    renderer_.ApplyStageCombine(Blend(ArgConstantColor, ArgNone, OpUseArg1, 2.0f), alpha);
    float source0 = 0;
    float source1 = 0;
    gl.GetTexEnvfv(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, &source0);
    gl.GetTexEnvfv(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, &source1);
    EXPECT_EQ(static_cast<GLenum>(source0), static_cast<GLenum>(GL_CONSTANT_EXT));
    EXPECT_EQ(static_cast<GLenum>(source1), static_cast<GLenum>(GL_PREVIOUS_EXT));
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TNTRendererTest, SpritesTakeTheirAlphaFromTextureAndVertexColour)
{
    const int32_t texture = Texel(255, 255, 255, 128);
    renderer_.SetPassStageCount(1, 0);
    Stage(0, texture, Blend(ArgTextureColor, ArgIteratedDiffuseColor, OpModulate),
          AlphaBlend(ArgTextureAlpha, ArgNone, OpUseArg1), TexGenNone);
    renderer_.SetPassFrameBufferBlend(OpBlendOnSourceAlpha, 0);  // over the black buffer by alpha
    const Vector3D centre{0, 0, -5};
    // White times this colour is about (255, 128, 64). With alpha 0.5 x 0.5 = 0.25 over black that
    // leaves (64, 32, 16); the texture's alpha alone would leave about twice as much.
    const Vector4D color{1.0f, 0.5f, 0.25f, 0.5f};
    renderer_.SetPositions(&centre, 1);
    renderer_.SetColors(&color);
    renderer_.SetSpriteWidth(1.0f);
    renderer_.ApplyModelView();
    EXPECT_EQ(renderer_.DrawSprites(0), RenderOk);
    // DrawSprites changes the stored stage, not just the GL state: the alpha set above as texture
    // alpha alone is now modulated with the vertex colour, and it is still so after the draw.
    const j4StageBlend& alpha = renderer_.State().passes[0].stages[0].alpha;
    EXPECT_EQ(alpha.arg1, ArgTextureAlpha);
    EXPECT_EQ(alpha.arg2, ArgIteratedDiffuseColor);
    EXPECT_EQ(alpha.op, OpModulate);
    // Colour texture times vertex colour, alpha 0.5 x 0.5.
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {64, 32, 16, 255}));
}

}  // namespace
