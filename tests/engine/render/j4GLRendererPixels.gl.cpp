// What the generic renderer draws, read back from a headless pixel buffer and
// compared with values worked out by hand (within 2 per channel).
#include <cstring>
#include <vector>

#include "GLRendererFixture.h"

namespace {

using plat::gl;
using testkit::PixelNear;
using testkit::ReadPixel;

TEST_F(GLRendererTest, FlatQuadInItsVertexColour)
{
    DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, {0.2f, 0.4f, 0.6f, 1.0f});
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {51, 102, 153, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(5, 5), {0, 0, 0, 255}));  // outside: the clear colour
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLRendererTest, ReadPixelsGivesRgbaBytes)
{
    renderer_.ClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    uint8_t pixels[2 * 2 * 4] = {};
    EXPECT_EQ(renderer_.ReadPixels(1, pixels, 10, 10, 2, 2, 0, 0), RenderOk);
    EXPECT_TRUE(PixelNear({pixels[12], pixels[13], pixels[14], pixels[15]}, {255, 128, 0, 255}));
    EXPECT_EQ(renderer_.ReadPixels(3, pixels, 0, 0, 1, 1, 0, 0), RenderUnsupportedBuffer);
    EXPECT_EQ(renderer_.ReadPixels(9, pixels, 0, 0, 1, 1, 0, 0), RenderUnsupportedBuffer);
}

// A 2 x 2 texture: bottom row red, green; top row blue, (0xC0, 0x80, 0x40).
struct TextureCase {
    const char* name;
    int32_t format;
    std::vector<uint8_t> texels;
};

TEST_F(GLRendererTest, TexturesGoUpAsStoredAndDrawWithNearestFiltering)
{
    const TextureCase cases[] = {
        // Stored blue, green, red.
        {"RGB888", TextureRGB888, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0x40, 0x80, 0xC0}},
        // Stored blue, green, red, alpha.
        {"ARGB8888", TextureARGB8888, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0x40, 0x80, 0xC0, 255}},
    };
    const testkit::Rgba expected[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0xC0, 0x80, 0x40, 255}};
    for (const TextureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> original = c.texels;
        std::vector<uint8_t> texels = c.texels;
        const int32_t first = renderer_.UploadTexture(texels.data(), c.format, 2, 2, 0, false, false, FilterNearest,
                                                      FilterNearest);
        const int32_t second = renderer_.UploadTexture(texels.data(), c.format, 2, 2, 0, false, false, FilterNearest,
                                                       FilterNearest);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, first);
        EXPECT_EQ(texels, original) << "the caller's texels are left as they are";

        for (int32_t id : {first, second}) {
            uint8_t back[16] = {};
            gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
            gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
            gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
            for (int t = 0; t < 4; ++t)
                EXPECT_TRUE(PixelNear({back[4 * t], back[4 * t + 1], back[4 * t + 2], back[4 * t + 3]}, expected[t]))
                    << "texel " << t << " of texture " << id;
        }

        renderer_.SetPassStageCount(1, 0);
        renderer_.SetStageTexture(second, 0, 0);
        renderer_.SetStageTexCoordGen(TexGenUseTexCoord0, 0, 0);
        DrawQuad(-1, -1, 1, 1, {1, 1, 1, 1});
        EXPECT_TRUE(PixelNear(ReadPixel(16, 16), expected[0]));
        EXPECT_TRUE(PixelNear(ReadPixel(48, 16), expected[1]));
        EXPECT_TRUE(PixelNear(ReadPixel(16, 48), expected[2]));
        EXPECT_TRUE(PixelNear(ReadPixel(48, 48), expected[3]));
        renderer_.SetPassStageCount(0, 0);
    }
}

// One texel per format, read back as RGBA bytes (luminance reads back as red).
TEST_F(GLRendererTest, EveryStoredLayoutReadsBackAsItsColour)
{
    const TextureCase cases[] = {
        // 16-bit values, stored little-endian.
        {"RGB565 red", TextureRGB565, {0x00, 0xF8}},
        {"RGB565 blue", TextureRGB565, {0x1F, 0x00}},
        {"BGR565 red", TextureBGR565, {0x1F, 0x00}},
        {"ARGB1555 opaque green", TextureARGB1555, {0xE0, 0x83}},
        {"ABGR1555 clear red", TextureABGR1555, {0x1F, 0x00}},
        {"ARGB4444", TextureARGB4444, {0x48, 0xF0}},
        {"ABGR4444", TextureABGR4444, {0x48, 0xF0}},
        {"ARGB8332", TextureARGB8332, {0xE0, 0x80}},
        {"RGB332", TextureRGB332, {0x1C}},
        {"AlphaIntensity88", TextureAlphaIntensity88, {0x40, 0x80}},
        {"AlphaIntensity44", TextureAlphaIntensity44, {0x84}},
        {"Alpha8", TextureAlpha8, {0x66}},
        {"ABGR8888", TextureABGR8888, {1, 2, 3, 4}},
    };
    const testkit::Rgba expected[] = {
        {255, 0, 0, 255},   {0, 0, 255, 255},   {255, 0, 0, 255},     {0, 255, 0, 255},
        {255, 0, 0, 0},     {0, 0x44, 0x88, 255}, {0x88, 0x44, 0, 255}, {255, 0, 0, 0x80},
        {0, 255, 0, 255},   {0x40, 0, 0, 0x80}, {0x44, 0, 0, 0x88}, {0, 0, 0, 0x66},
        {1, 2, 3, 4},
    };
    static_assert(std::size(cases) == std::size(expected));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TextureCase& c = cases[i];
        const int32_t id = renderer_.UploadTexture(c.texels.data(), c.format, 1, 1, 0, false, false, FilterNearest,
                                                   FilterNearest);
        ASSERT_GT(id, 0) << c.name;
        uint8_t back[4] = {};
        gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
        EXPECT_TRUE(PixelNear({back[0], back[1], back[2], back[3]}, expected[i], 3)) << c.name;
        renderer_.DeleteTexture(id);
    }
}

TEST_F(GLRendererTest, MipmapChainsAreCompleteForAnySize)
{
    // 8 x 2 in one colour: levels 8 x 2, 4 x 1, 2 x 1, 1 x 1 follow each other.
    std::vector<uint8_t> texels((16 + 4 + 2 + 1) * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = 0x30;  // blue
        texels[i + 1] = 0x60;
        texels[i + 2] = 0x90;  // red
        texels[i + 3] = 0xFF;
    }
    const int32_t id = renderer_.UploadTexture(texels.data(), TextureARGB8888, 8, 2, 0, true, true,
                                               FilterNearestMipmapNearest, FilterNearest);
    ASSERT_GT(id, 0);
    GLint width = 0;
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    // A complete chain textures the quad (an incomplete one would leave it white).
    renderer_.SetPassStageCount(1, 0);
    renderer_.SetStageTexture(id, 0, 0);
    renderer_.SetStageTexCoordGen(TexGenUseTexCoord0, 0, 0);
    DrawQuad(-1, -1, 1, 1, {1, 1, 1, 1});
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {0x90, 0x60, 0x30, 255}));
}

TEST_F(GLRendererTest, PassBlendOperationsOverAKnownBackground)
{
    // Source (0.8, 0.4, 0.2) with alpha 0.5 over the background (0.2, 0.4, 0.6).
    struct Case {
        int32_t op;
        float r, g, b;
    };
    const Case cases[] = {
        {OpUseArg1, 0.8f, 0.4f, 0.2f},               // One, Zero
        {OpUseArg2, 0.2f, 0.4f, 0.6f},               // Zero, One
        {OpAdd, 1.0f, 0.8f, 0.8f},                   // One, One
        {OpModulate, 0.16f, 0.16f, 0.12f},           // Zero, SrcColor
        {OpModulate2x, 0.32f, 0.32f, 0.24f},         // DstColor, SrcColor
        {OpBlendOnIteratedAlpha, 0.5f, 0.4f, 0.4f},  // SrcAlpha, OneMinusSrcAlpha
        {OpModulateAlphaAddColor, 0.4f, 0.2f, 0.1f}, // SrcAlpha, Zero
        {OpSrcPlusDstXSrcAlpha, 0.9f, 0.6f, 0.5f},   // One, SrcAlpha
        {OpSrcXSrcAlphaPlusDst, 0.6f, 0.6f, 0.7f},   // SrcAlpha, One
        {33, 0.16f, 0.16f, 0.12f},                   // DstColor, Zero
        {36, 0.9f, 0.6f, 0.5f},                      // One, OneMinusSrcAlpha
    };
    for (const Case& c : cases) {
        renderer_.ClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        renderer_.SetPassFrameBufferBlend(c.op, 0);
        DrawQuad(-1, -1, 1, 1, {0.8f, 0.4f, 0.2f, 0.5f});
        EXPECT_TRUE(PixelNear(ReadPixel(32, 32), Bytes(c.r, c.g, c.b))) << "operation " << c.op;
    }
}

TEST_F(GLRendererTest, StencilKeepsTheSecondQuadInsideTheFirst)
{
    renderer_.SetStencilTest(CompareAlways, StencilKeep, StencilKeep, StencilReplace, 1, 0xFF);
    DrawQuad(-1, -1, 0, 1, {1, 0, 0, 1});  // left half writes stencil 1
    renderer_.SetStencilTest(CompareEqual, StencilKeep, StencilKeep, StencilKeep, 1, 0xFF);
    DrawQuad(-1, -1, 1, 1, {0, 1, 0, 1});
    EXPECT_TRUE(PixelNear(ReadPixel(16, 32), {0, 255, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(48, 32), {0, 0, 0, 255}));
}

TEST_F(GLRendererTest, PointLightUnderATranslatedModelMatrix)
{
    // The quad is 3 in front of the eye, the light 1 in front: in the quad's
    // own space the light is 2 above its centre. Each corner (+-1, +-1) sees
    // it at distance sqrt(6) with cos = 2 / sqrt(6); a linear fall-off of
    // intensity 1 gives 1 / sqrt(6): the corners (and so the whole quad) get
    // a third of the light's colour.
    renderer_.SetOrtho(-2, 2, -2, 2, 0, 10);
    renderer_.SetPassLighting(true, 0);
    renderer_.SetAmbientLight(0, 0, 0, 0);
    renderer_.SetMaterial({0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0, 0, 0, 0, 0, 0, false, false,
                          false, false, false);
    const Matrix4D model = Matrix4D::MakeTranslation(0, 0, -3);
    renderer_.PushModelMatrix(&model);
    renderer_.ApplyModelView();
    ASSERT_EQ(renderer_.SetPointLight(0, 0.9f, 0.6f, 0.3f, 0, 0, -1, 1.0f, FalloffLinear), RenderOk);
    DrawQuad(-1, -1, 1, 1, {0, 0, 0, 1}, 0.0f);  // black vertex colours: no emission
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), Bytes(0.3f, 0.2f, 0.1f)));

    // A light of intensity 0 lights nothing (and sets no infinities).
    renderer_.ClearAll(0, 0, 0, 1, 1, 0);
    renderer_.SetPointLight(0, 1, 1, 1, 0, 0, -1, 0.0f, FalloffNone);
    DrawQuad(-1, -1, 1, 1, {0, 0, 0, 1}, 0.0f);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {0, 0, 0, 255}));
    EXPECT_EQ(renderer_.SetPointLight(8, 1, 1, 1, 0, 0, 0, 1, FalloffNone), RenderRefused);
}

TEST_F(GLRendererTest, SpritesAreCameraFacingSquares)
{
    const Vector3D centre{0, 0, -5};
    renderer_.SetPositions(&centre, 1);
    renderer_.SetColors(nullptr);
    renderer_.SetSpriteWidth(0.5f);
    renderer_.SetStageConstantColor(1.0f, 0.5f, 0.0f, 1.0f, 0, 0);
    renderer_.ApplyModelView();
    EXPECT_EQ(renderer_.DrawSprites(0), RenderOk);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 128, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(20, 44), {255, 128, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(10, 32), {0, 0, 0, 255}));
    const j4StageBlend& alpha = renderer_.State().passes[0].stages[0].alpha;
    EXPECT_EQ(alpha.op, OpModulate);  // the sprite alpha set-up stays
    EXPECT_EQ(alpha.arg1, ArgTextureAlpha);
}

TEST_F(GLRendererTest, AfterTheTexturedQuadFlatDrawsAreUntextured)
{
    const uint8_t red[3] = {0, 0, 255};
    const int32_t id =
        renderer_.UploadTexture(red, TextureRGB888, 1, 1, 0, false, false, FilterNearest, FilterNearest);
    renderer_.SetStageTexture(id, 0, 0);
    const Vector3D c0{-1, -1, -5}, c1{1, -1, -5}, c2{1, 1, -5}, c3{-1, 1, -5};
    const float white[3] = {1, 1, 1};
    renderer_.DrawTexturedQuad(&c0, &c1, &c2, &c3, white);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 0, 0, 255}));

    renderer_.SetPassFrameBufferBlend(OpUseArg1, 0);
    DrawQuad(-1, -1, 1, 1, {0, 0, 1, 1});
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {0, 0, 255, 255}));
}

}  // namespace
