// One scene of base-mapped surfaces drawn by the three card-class renderers,
// each given the state its shaders send (stage blends for "Generic" and
// "TNT", a combiner programme for "GeForce"): the pixels match.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/j4Combiner.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GeForceRenderer.h"
#include "engine/render/j4TNTRenderer.h"
#include "testkit/DebugCapture.h"
#include "testkit/HeadlessGL.h"

namespace {

using testkit::PixelNear;
using testkit::ReadPixel;
using namespace j4rc;

constexpr int kSize = 64;

// A 2 x 2 texture: red, green / blue, (0xC0, 0x80, 0x40) with alpha 0x80.
const uint8_t kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0xC0, 0x80, 0x40, 0x80};

// What the base pass of a shader with a base map sends: the texture on
// stage 0 with its first coordinate set, modulated by the vertex colour;
// transparent surfaces blend by the texture's alpha.
void SendBasePass(j4Renderer& r, int32_t texture, bool transparent, bool combiners)
{
    r.SetPassCount(1);
    r.SetPassStageCount(1, 0);
    r.SetPassLighting(false, 0);
    r.SetStageTexture(texture, 0, 0);
    r.SetStageTexCoordGen(TexGenUseTexCoord0, 0, 0);
    r.SetPassFrameBufferBlend(transparent ? OpBlendOnSourceAlpha : OpUseArg1, 0);
    if (!combiners) {
        r.SetStageBlend({ArgTextureColor, ArgIteratedDiffuseColor, ArgNone, OpModulate, FactorSrcColor,
                         FactorSrcColor, 1.0f},
                        {ArgTextureAlpha, ArgNone, ArgNone, OpUseArg1, FactorSrcAlpha, FactorSrcAlpha, 1.0f}, 0, 0);
        return;
    }
    j4CombinerStage stage{};
    SetInput(stage, RGBHalf, A, Texture0, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, B, Primary, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, C, Zero, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, D, Zero, UnsignedIdentity, RGB);
    SetOutput(stage, RGBHalf, Spare0, Discard, Discard);
    SetInput(stage, AlphaHalf, A, Zero, UnsignedInvert, Alpha);
    SetInput(stage, AlphaHalf, B, Texture0, UnsignedIdentity, Alpha);
    SetInput(stage, AlphaHalf, C, Zero, UnsignedIdentity, Alpha);
    SetInput(stage, AlphaHalf, D, Zero, UnsignedIdentity, Alpha);
    SetOutput(stage, AlphaHalf, Spare0, Discard, Discard);
    j4FinalCombiner final{};
    SetFinal(final, A, Zero, UnsignedInvert, RGB);
    SetFinal(final, B, Spare0, UnsignedIdentity, RGB);
    for (Variable v : {C, D, E, F})
        SetFinal(final, v, Zero, UnsignedIdentity, RGB);
    SetFinal(final, G, Spare0, UnsignedIdentity, Alpha);
    r.SetPassCombinerCount(0, 1);
    r.SetPassCombinerStage(0, 0, &stage);
    r.SetPassFinalCombiner(0, &final);
}

struct Quad {
    Vector3D positions[4];
    Vector3D normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    Vector4D colors[4];
    Vector2D uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
};

void Draw(j4Renderer& r, Quad& q, float x0, float y0, float x1, float y1, float z, const Vector4D& color, bool strip)
{
    // The second strip lies beyond the four vertices: every path skips it.
    static const uint32_t pairs[6] = {0, 4, 2, 4, 0, 0};
    static const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    q.positions[0] = {x0, y0, z};
    q.positions[1] = {x1, y0, z};
    q.positions[2] = {x0, y1, z};
    q.positions[3] = {x1, y1, z};
    for (Vector4D& c : q.colors)
        c = color;
    r.SetPositions(q.positions, 4);
    r.SetNormals(q.normals);
    r.SetColors(q.colors);
    r.SetTexCoords(q.uvs, 0);
    r.SetIndices(strip ? pairs : triangles, 6);
    r.ApplyModelView();
    if (strip)
        r.DrawTriangleStrips();
    else
        r.DrawIndexedMesh(PrimitiveTriangleList);
}

const int kProbes[][2] = {{8, 8},   {24, 8},  {8, 24},  {24, 24}, {40, 40}, {56, 40},
                          {40, 56}, {56, 56}, {28, 36}, {36, 28}, {20, 44}, {60, 4}};

// The scene: an opaque quad drawn as a triangle list, a second one as a
// strip, and a transparent one across both; the probes' pixels.
std::vector<testkit::Rgba> DrawScene(std::unique_ptr<j4Renderer> renderer, uint32_t capabilities)
{
    RendererCapabilities = capabilities;
    const bool combiners = (capabilities & CapRegisterCombiners) != 0;
    testkit::DebugCapture debug;
    testkit::HeadlessSurface surface(kSize, kSize);
    plat::GLDrawable drawable = surface.Drawable();
    std::vector<testkit::Rgba> pixels;
    EXPECT_EQ(renderer->Init(&drawable, nullptr, kSize, kSize, 32, 24, 8, 1, false), RenderOk);
    plat::gl.Disable(GL_DITHER);
    renderer->SetOrtho(-1, 1, -1, 1, 0, 10);
    renderer->SetDepthTest(DepthBufferZ, CompareLequal, true);
    renderer->ClearAll(0.25f, 0.25f, 0.25f, 1, 1, 0);
    std::vector<uint8_t> texels(std::begin(kTexels), std::end(kTexels));
    const int32_t texture =
        renderer->UploadTexture(texels.data(), TextureABGR8888, 2, 2, 0, false, false, FilterNearest, FilterNearest);
    Quad a, b, c;
    SendBasePass(*renderer, texture, false, combiners);
    Draw(*renderer, a, -1, -1, 0, 0, -5, {1, 1, 1, 1}, false);
    Draw(*renderer, b, 0, 0, 1, 1, -5, {0.5f, 1, 0.75f, 1}, true);
    SendBasePass(*renderer, texture, true, combiners);
    Draw(*renderer, c, -0.5f, -0.5f, 0.5f, 0.5f, -4, {1, 0.5f, 1, 1}, true);
    for (const auto& p : kProbes)
        pixels.push_back(ReadPixel(p[0], p[1]));
    EXPECT_EQ(plat::gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(debug.Contains("DrawTriangleStrips: strip 2+4 beyond 4 vertices")) << debug.Text();
    renderer->ReleaseContext();
    renderer.reset();
    RendererCapabilities = 0;
    return pixels;
}

TEST(RendererPaths, OneBaseMapSceneGivesTheSamePixelsOnEveryPath)
{
    const auto generic = DrawScene(std::make_unique<j4GLRenderer>(), 0);
    const auto tnt = DrawScene(std::make_unique<j4TNTRenderer>(), CapTextureEnvCombine);
    const auto geforce =
        DrawScene(std::make_unique<j4GeForceRenderer>(), CapTextureEnvCombine | CapGeForce | CapRegisterCombiners);
    ASSERT_EQ(generic.size(), std::size(kProbes));
    ASSERT_EQ(tnt.size(), generic.size());
    ASSERT_EQ(geforce.size(), generic.size());
    // Worked by hand: the first quad's red texel in white; the second
    // quad's (0xC0, 0x80, 0x40) texel times (0.5, 1, 0.75); the transparent
    // quad's same texel times (1, 0.5, 1) at alpha 0.5 over the second
    // quad's red texel times (0.5, 1, 0.75); its opaque blue texel.
    EXPECT_TRUE(PixelNear(generic[0], {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(generic[7], {96, 128, 48, 255}));
    EXPECT_TRUE(PixelNear(generic[4], {160, 32, 32, 255}));
    EXPECT_TRUE(PixelNear(generic[8], {0, 0, 255, 255}));
    for (size_t i = 0; i < generic.size(); ++i) {
        // Compare colour only: "Generic" and "TNT" have no alpha in the buffer.
        const testkit::Rgba g{generic[i][0], generic[i][1], generic[i][2], 0};
        EXPECT_TRUE(PixelNear({tnt[i][0], tnt[i][1], tnt[i][2], 0}, g)) << "TNT, probe " << i;
        EXPECT_TRUE(PixelNear({geforce[i][0], geforce[i][1], geforce[i][2], 0}, g)) << "GeForce, probe " << i;
    }
}

}  // namespace
