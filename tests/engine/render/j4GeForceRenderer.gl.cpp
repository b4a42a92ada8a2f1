// The GeForce renderer on Mesa, through the register combiners, vertex array
// range and fences the GL layer supplies: combiner programmes against the
// testkit model of the combiners, bump vectors, normal and cube maps.
#include <cmath>
#include <vector>

#include "GLRendererFixture.h"
#include "engine/render/j4Combiner.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GeForceRenderer.h"
#include "testkit/CombinerBytes.h"
#include "testkit/GLCallCounter.h"

namespace {

using plat::gl;
using testkit::PixelNear;
using testkit::ReadPixel;
using namespace j4rc;
using testkit::CombinerFragment;
using testkit::EncodedVector;
using testkit::ExpectedCombinerBytes;

// Detection's capability word for "GeForce" (destination alpha, combiners),
// set before Init as the program does; vertex memory only where asked.
struct Capabilities {
    // RendererCapabilities is shared by the whole test process, so a test holds this object for as
    // long as its renderer lives, and the destructor puts the word back to 0 for the next test.
    explicit Capabilities(uint32_t bits) { RendererCapabilities = bits; }
    ~Capabilities() { RendererCapabilities = 0; }
};

// Ties one renderer to a small headless surface. The helpers draw a full-buffer quad and make
// one-texel textures, so a test can compare a single pixel with the combiner model.
class GeForceTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        ASSERT_TRUE(surface_.Ok());
        plat::GLDrawable drawable = surface_.Drawable();
        ASSERT_EQ(renderer_.Init(&drawable, nullptr, kSize, kSize, 32, 24, 8, 1, false), RenderOk);
        // Dithering would shift colours by a step depending on pixel position, and the tests
        // compare bytes with a computed value.
        plat::gl.Disable(GL_DITHER);
        // The box spans -1 to 1 in x and y and 0 to 10 in depth, so the quad at z = -5 covers all
        // 64 x 64 pixels and (32, 32) is well inside it.
        renderer_.SetOrtho(-1, 1, -1, 1, 0, 10);
        renderer_.ClearAll(0, 0, 0, 0, 1, 0);
        renderer_.SetPassLighting(false, 0);
    }

    // A quad over the whole buffer facing +z, u along x and v along y, drawn
    // as one strip or as a triangle list.
    void DrawQuad(bool strip, const Vector4D& color)
    {
        // One colour at all four corners leaves nothing to interpolate, so the fragment colour
        // equals the argument at whichever pixel is read.
        for (Vector4D& c : colors_)
            c = color;
        // Strips are given as pairs, not as corner numbers: 0, 4 covers the four vertices from 0.
        // A 4 read as an index would lie past the last position.
        static const uint32_t pairs[4] = {0, 4, 0, 0};
        // Both triangles run counter-clockwise seen from +z and share the edge 1-2, the same split
        // that a strip over these four vertices makes.
        static const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
        renderer_.SetPositions(positions_, 4);
        renderer_.SetNormals(normals_);
        renderer_.SetColors(colors_);
        renderer_.SetTexCoords(uvs_, 0);
        renderer_.SetIndices(strip ? pairs : triangles, strip ? 4 : 6);
        renderer_.ApplyModelView();
        if (strip)
            renderer_.DrawTriangleStrips();
        else
            renderer_.DrawIndexedMesh(PrimitiveTriangleList);
    }

    // With a single texel and nearest filtering, any texture coordinate gives exactly these bytes,
    // so the sampled value is known without knowing where the pixel falls.
    int32_t Texel(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const uint8_t bytes[4] = {r, g, b, a};
        return renderer_.UploadTexture(bytes, TextureABGR8888, 1, 1, 0, false, false, FilterNearest, FilterNearest);
    }

    // Turns texel bytes into the 0 to 1 values the combiners see. 128 becomes 0.50196, so a normal
    // component stored as 128 expands to about 0.004 rather than to exactly 0.
    static std::array<float, 4> Floats(int r, int g, int b, int a)
    {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    // Member order matters here: the capability word must be set and the surface made before SetUp
    // calls Init, and on the way out the renderer is destroyed first, while its surface still
    // exists.
    Capabilities capabilities_{CapTextureEnvCombine | CapGeForce | CapRegisterCombiners};
    testkit::HeadlessSurface surface_{kSize, kSize};
    j4GeForceRenderer renderer_;
    // Lower left, lower right, upper left, upper right: the order a strip needs, and the one the
    // texture coordinates below follow.
    Vector3D positions_[4] = {{-1, -1, -5}, {1, -1, -5}, {-1, 1, -5}, {1, 1, -5}};
    Vector3D normals_[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    Vector4D colors_[4] = {};
    Vector2D uvs_[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
};

// The base pass of a shader with a base map: texture 0 times the vertex
// colour, alpha from the texture.
void BasePass(j4CombinerStage& stage, j4FinalCombiner& final)
{
    stage = {};
    // A combiner half forms A * B and C * D. With C and D at zero, the product texture times
    // colour is what goes to Spare0.
    SetInput(stage, RGBHalf, A, Texture0, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, B, Primary, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, C, Zero, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, D, Zero, UnsignedIdentity, RGB);
    SetOutput(stage, RGBHalf, Spare0, Discard, Discard);
    // Zero read through the inverting mapping is 1, so the alpha product is 1 * texture alpha,
    // which passes the alpha through unchanged.
    SetInput(stage, AlphaHalf, A, Zero, UnsignedInvert, Alpha);
    SetInput(stage, AlphaHalf, B, Texture0, UnsignedIdentity, Alpha);
    SetInput(stage, AlphaHalf, C, Zero, UnsignedIdentity, Alpha);
    SetInput(stage, AlphaHalf, D, Zero, UnsignedIdentity, Alpha);
    SetOutput(stage, AlphaHalf, Spare0, Discard, Discard);
    final = {};
    // The final combiner computes A * B + (1 - A) * C + D. A is inverted zero, that is 1, so the
    // result is B, the colour left in Spare0.
    SetFinal(final, A, Zero, UnsignedInvert, RGB);
    SetFinal(final, B, Spare0, UnsignedIdentity, RGB);
    for (Variable v : {C, D, E, F})
        SetFinal(final, v, Zero, UnsignedIdentity, RGB);
    // G alone supplies the alpha of the fragment; the A to D sum affects only the colour.
    SetFinal(final, G, Spare0, UnsignedIdentity, Alpha);
}

// The diffuse bump pass: N.L from the normal map (texture 0) and the
// normalisation cube map at the light vectors (texture 1), self-shadowed,
// times the colour, plus the ambient colour.
void DiffuseBumpPass(j4CombinerStage stages[2], j4FinalCombiner& final)
{
    stages[0] = {};
    // ExpandNormal maps stored 0 to 1 back to -1 to 1. Both vectors need it before the dot
    // product, or negative components would count as positive.
    SetInput(stages[0], RGBHalf, A, Texture0, ExpandNormal, RGB);
    SetInput(stages[0], RGBHalf, B, Texture1, ExpandNormal, RGB);
    SetInput(stages[0], RGBHalf, C, Zero, UnsignedIdentity, RGB);
    SetInput(stages[0], RGBHalf, D, Zero, UnsignedIdentity, RGB);
    // kABDot replaces the per-component product by the dot product of A and B, written to red,
    // green and blue alike.
    SetOutput(stages[0], RGBHalf, Spare0, Discard, Discard, kABDot);
    // The self-shadowing term: A and C are 1, B and D are the light vector's z, so the sum is 2z
    // and the scale makes it 8z. It reaches full strength at z = 1/8 and fades to nothing as the
    // light sinks to the surface.
    SetInput(stages[0], AlphaHalf, A, Zero, UnsignedInvert, Alpha);
    SetInput(stages[0], AlphaHalf, B, Texture1, ExpandNormal, Blue);
    SetInput(stages[0], AlphaHalf, C, Zero, UnsignedInvert, Alpha);
    SetInput(stages[0], AlphaHalf, D, Texture1, ExpandNormal, Blue);
    SetOutput(stages[0], AlphaHalf, Discard, Discard, Spare0, 0, ScaleByFour);
    stages[1] = {};
    // The unsigned mapping clamps a negative N.L to 0, so surfaces turned away from the light get
    // no diffuse part. The product with the normal map's alpha replaces Spare0's colour.
    SetInput(stages[1], RGBHalf, A, Spare0, UnsignedIdentity, RGB);
    SetInput(stages[1], RGBHalf, B, Texture0, UnsignedIdentity, Alpha);
    SetInput(stages[1], RGBHalf, C, Zero, UnsignedIdentity, RGB);
    SetInput(stages[1], RGBHalf, D, Zero, UnsignedIdentity, RGB);
    SetOutput(stages[1], RGBHalf, Spare0, Discard, Discard);
    for (Variable v : {A, B, C, D})
        SetInput(stages[1], AlphaHalf, v, Zero, UnsignedIdentity, Alpha);
    // Discarding all three alpha outputs keeps the shadow term from the first stage in Spare0's
    // alpha, where the final combiner reads it.
    SetOutput(stages[1], AlphaHalf, Discard, Discard, Discard);
    final = {};
    // With A the shadow term, B the product E * F and D the ambient colour, the result is shadow *
    // (colour * N.L) + ambient. The ambient part is added last and so is not shadowed.
    SetFinal(final, A, Spare0, UnsignedIdentity, Alpha);
    SetFinal(final, B, ETimesF, UnsignedIdentity, RGB);
    SetFinal(final, C, Zero, UnsignedIdentity, RGB);
    SetFinal(final, D, Constant0, UnsignedIdentity, RGB);
    SetFinal(final, E, Constant1, UnsignedIdentity, RGB);
    SetFinal(final, F, Spare0, UnsignedIdentity, RGB);
    SetFinal(final, G, Spare0, UnsignedIdentity, Alpha);
}

TEST_F(GeForceTest, InitOnMesaAndAFrameEndWithoutFlush)
{
    EXPECT_STREQ(renderer_.GetName(), "GeForce");
    EXPECT_FALSE(renderer_.UsesVertexArrayRange());  // detection never sets bit 0x8
    // Made after Init, so the count concerns the end of the frame and not the set-up.
    testkit::GLCallCounter counter;
    EXPECT_EQ(renderer_.EndFrame(), RenderOk);
    EXPECT_EQ(counter.Count("glFlush"), 0);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GeForceTest, TheBasePassDrawsWhatTheCombinerModelGives)
{
    const int32_t texture = Texel(200, 100, 50, 180);
    j4CombinerStage stage;
    j4FinalCombiner final;
    BasePass(stage, final);
    // Argument orders differ: the stage count takes the pass last, and stage textures take pass
    // then stage after the value, while the combiner calls take the pass first.
    renderer_.SetPassStageCount(1, 0);
    renderer_.SetStageTexture(texture, 0, 0);
    renderer_.SetStageTexCoordGen(TexGenUseTexCoord0, 0, 0);
    renderer_.SetPassCombinerCount(0, 1);
    renderer_.SetPassCombinerStage(0, 0, &stage);
    renderer_.SetPassFinalCombiner(0, &final);
    CombinerFragment fragment;
    // These inputs must match the texel above and the colour given to DrawQuad below, as the model
    // works from them alone.
    fragment.primary = {0.5f, 1.0f, 0.25f, 1.0f};
    fragment.texture0 = Floats(200, 100, 50, 180);
    // By hand: red 200 * 0.5 = 100, green 100 * 1 = 100, blue 50 * 0.25 = 12.5 and alpha 180.
    const auto expected = ExpectedCombinerBytes(&stage, 1, final, fragment);
    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "strips" : "indexed mesh");
        // Without this clear, the pixels of the strip draw would still be there and could pass for
        // those of the indexed mesh.
        renderer_.ClearAll(0, 0, 0, 0, 1, 0);
        DrawQuad(strip, {0.5f, 1.0f, 0.25f, 1.0f});
        EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {expected[0], expected[1], expected[2], expected[3]}));
    }
    EXPECT_FALSE(gl.IsEnabled(GL_REGISTER_COMBINERS_NV));  // off again after each draw
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A flat normal map under a directional light: the light vector is the
// light's direction in the quad's tangent frame (u along x, v along y), read
// back through the normalisation cube map.
TEST_F(GeForceTest, TheDiffuseBumpPassGivesNDotLOfTheLightVectors)
{
    const uint8_t flat[4 * 4] = {};
    const int32_t normalMap = renderer_.UploadNormalMap(flat, 4, 4, 1.0f);
    const int32_t cubeMap = renderer_.CreateNormalizationCubeMap(32);
    ASSERT_GT(normalMap, 0);
    ASSERT_GT(cubeMap, 0);
    // The length before scaling is sqrt(0.98), so the unit vector is about (0.505, 0.303, 0.808),
    // and N.L against a flat normal is its z, 0.808.
    const Vector3D toLight = Vector3D::Normalize({0.5f, 0.3f, 0.8f});
    // SetDirectionalLight takes the way the light travels, while the bump vectors point towards
    // the light, hence the minus signs.
    renderer_.SetDirectionalLight(0, 1, 1, 1, -toLight.x, -toLight.y, -toLight.z, 1.0f);
    renderer_.SetPointLight(1, 1, 1, 1, 0, 0, 3, 0.5f, FalloffNone);  // weaker: not chosen
    renderer_.DisableLightsFrom(2);  // two lights in use

    j4CombinerStage stages[2];
    j4FinalCombiner final;
    DiffuseBumpPass(stages, final);
    const float ambient[4] = {0.1f, 0.15f, 0.2f, 1.0f};
    const float color[4] = {0.8f, 0.7f, 0.6f, 1.0f};
    renderer_.SetPassStageCount(2, 0);
    renderer_.SetStageTexture(normalMap, 0, 0);
    renderer_.SetStageTexCoordGen(TexGenUseTexCoord0, 0, 0);
    renderer_.SetStageTexture(cubeMap, 0, 1);
    renderer_.SetStageTexCoordGen(30, 0, 1);
    renderer_.SetPassCombinerCount(0, 2);
    renderer_.SetPassCombinerStage(0, 0, &stages[0]);
    renderer_.SetPassCombinerStage(0, 1, &stages[1]);
    renderer_.SetPassFinalCombiner(0, &final);
    renderer_.SetPassCombinerConstant0(0, ambient);
    renderer_.SetPassCombinerConstant1(0, color);
    DrawQuad(true, {1, 1, 1, 1});

    // There is one vector per vertex, and for a directional light the four are equal. The size is
    // asserted first, because the loop below would pass on an empty list.
    ASSERT_EQ(renderer_.LightVectors().size(), 4u);
    for (const Vector3D& l : renderer_.LightVectors()) {
        EXPECT_NEAR(l.x, toLight.x, 1e-4f);
        EXPECT_NEAR(l.y, toLight.y, 1e-4f);
        EXPECT_NEAR(l.z, toLight.z, 1e-4f);
    }
    CombinerFragment fragment;
    fragment.primary = {1, 1, 1, 1};
    fragment.texture0 = Floats(128, 128, 255, 255);  // the flat normal
    fragment.texture1 = EncodedVector(toLight.x, toLight.y, toLight.z);
    fragment.constant0 = {ambient[0], ambient[1], ambient[2], ambient[3]};
    fragment.constant1 = {color[0], color[1], color[2], color[3]};
    const auto expected = ExpectedCombinerBytes(stages, 2, final, fragment);
    // The tolerance is wider here because the drawn light vector comes from a cube map of 32
    // texels a side, while the model encodes the vector itself.
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {expected[0], expected[1], expected[2], expected[3]}, 3));
    // Roughly: 0.8 * N.L (0.8) + 0.1 in red.
    EXPECT_NEAR(ReadPixel(32, 32)[0], 189, 4);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GeForceTest, BumpVectorsStayFiniteOnDegenerateTextureCoordinatesAndHalfVectorsAreMadeWhenRead)
{
    // The light is 8 units in front of the quad. From the corner (-1, -1) the vector is (1.5, 1,
    // 8), whose unit z is about 0.98, so the check for positive z below has ample room.
    renderer_.SetPointLight(0, 1, 1, 1, 0.5f, 0, 3, 1.0f, FalloffNone);
    renderer_.DisableLightsFrom(1);
    renderer_.SetMaterial(Vector4D::One, Vector4D::One, Vector4D::One, Vector4D::One, 0, 0.0f, 0, 0, 0, 0, false,
                          false, false, false, false);  // reflectivity 0
    for (Vector2D& uv : uvs_)
        uv = {0.5f, 0.5f};  // every vertex at one texel: no tangent
    renderer_.SetPassStageCount(2, 0);
    renderer_.SetStageTexture(renderer_.CreateNormalizationCubeMap(8), 0, 1);
    renderer_.SetStageTexCoordGen(31, 0, 1);
    DrawQuad(true, {1, 1, 1, 1});
    ASSERT_EQ(renderer_.LightVectors().size(), 4u);
    ASSERT_EQ(renderer_.HalfVectors().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        for (const Vector3D& v : {renderer_.LightVectors()[i], renderer_.HalfVectors()[i]}) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i;
            // Unit length rules out a zero vector, which is finite too and would otherwise pass as
            // a result for a quad without a tangent.
            EXPECT_NEAR(Vector3D::Length(v), 1.0f, 1e-4f) << i;
            EXPECT_GT(v.z, 0.0f) << i;  // light and camera are in front of the quad
        }
    }
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Heights of 0 with one column of 255 at x = 64: only a map that reads the
// whole 65-wide rows slopes at x = 63.
TEST_F(GeForceTest, NormalMapsOfSixtyFiveBecomeSixtyFourAndOtherSizesAreRefused)
{
    std::vector<uint8_t> heights(65 * 65, 0);
    for (int y = 0; y < 65; ++y)
        heights[static_cast<size_t>(y) * 65 + 64] = 255;
    const int32_t id = renderer_.UploadNormalMap(heights.data(), 65, 65, 1.0f);
    ASSERT_GT(id, 0);
    // The buffer holds more than 48 x 48 heights, so it is the size that is refused and not a lack
    // of data; the next call has a good size but no data.
    EXPECT_EQ(renderer_.UploadNormalMap(heights.data(), 48, 48, 1.0f), 0);
    EXPECT_EQ(renderer_.UploadNormalMap(nullptr, 64, 64, 1.0f), 0);

    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    GLint width = 0;
    GLint height = 0;
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    GLint last = 0;
    // Level 6 is the last of the chain: 64 halved six times is 1.
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 6, GL_TEXTURE_WIDTH, &last);
    EXPECT_EQ(last, 1);  // mipmapped down to 1 x 1

    std::vector<uint8_t> texels(64 * 64 * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    // Memory order blue, green, red, alpha: flat at x = 0, sloped (dx = -1)
    // at x = 63: k = 1 / sqrt(2).
    const uint8_t* flatTexel = &texels[(10 * 64 + 0) * 4];
    // The slope from height 0 to 255 gives two components of k = 0.7071: 128 + 127 * 0.7071 =
    // 217.8, cut to 217. They land in blue and green, while red stays at 128. Heights vary only
    // along x, so row 10 stands for any row.
    const uint8_t* slopedTexel = &texels[(10 * 64 + 63) * 4];
    EXPECT_TRUE(PixelNear({flatTexel[0], flatTexel[1], flatTexel[2], flatTexel[3]}, {255, 128, 128, 255}, 0));
    EXPECT_TRUE(PixelNear({slopedTexel[0], slopedTexel[1], slopedTexel[2], slopedTexel[3]}, {217, 217, 128, 255}, 0));
}

TEST_F(GeForceTest, TheCubeMapFacesHoldTheirDirections)
{
    const int32_t id = renderer_.CreateNormalizationCubeMap(32);
    ASSERT_GT(id, 0);
    // A direction component is stored as 128 + 127 * c, so +1 is 255, 0 is 128 and -1 is 1. The
    // rows follow the order of GL's face constants: +x, -x, +y, -y, +z, -z.
    const testkit::Rgba centres[6] = {{255, 128, 128, 255}, {1, 128, 128, 255}, {128, 255, 128, 255},
                                      {128, 1, 128, 255},   {128, 128, 255, 255}, {128, 128, 1, 255}};
    // GetTexImage reads the texture bound to the active unit, so the unit is chosen before the
    // bind and set back to 0 at the end.
    gl.ActiveTextureARB(GL_TEXTURE1_ARB);
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(id));
    std::vector<uint8_t> texels(32 * 32 * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    for (GLenum face = 0; face < 6; ++face) {
        gl.GetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // A face of even size has no texel at its exact centre. Texel 16 lies at 16.5 / 32 * 2 - 1
        // = 0.031, which moves a byte by about 4, hence the tolerance.
        const uint8_t* t = &texels[(16 * 32 + 16) * 4];
        EXPECT_TRUE(PixelNear({t[0], t[1], t[2], t[3]}, centres[face], 4)) << "face " << face;
    }
    gl.ActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST(GeForceVertexMemory, TheRendererTakesSixteenMegabytesAndGivesThemBack)
{
    // The fixture's capability word lacks CapVertexArrayMemory, so this test sets up its own
    // surface and renderer.
    Capabilities capabilities(CapTextureEnvCombine | CapGeForce | CapRegisterCombiners | CapVertexArrayMemory);
    testkit::HeadlessSurface surface;
    plat::GLDrawable drawable = surface.Drawable();
    {
        // The inner scope ends the renderer while the surface still exists, so that the checks
        // after it see what its destruction leaves behind.
        j4GeForceRenderer renderer;
        ASSERT_EQ(renderer.Init(&drawable, nullptr, 64, 64, 32, 24, 8, 1, false), RenderOk);
        EXPECT_TRUE(renderer.UsesVertexArrayRange());
        EXPECT_TRUE(gl.IsEnabled(GL_VERTEX_ARRAY_RANGE_NV));
        // 0x1000000 is 16 * 1024 * 1024 bytes.
        EXPECT_EQ(j4GeForceRenderer::VertexMemory().Size(), 0x1000000u);
        // Mesh data in vertex memory draws like any other, fenced per pass.
        auto* positions = static_cast<Vector3D*>(j4GeForceRenderer::AllocateVertexMemory(4 * sizeof(Vector3D)));
        ASSERT_NE(positions, nullptr);
        const Vector3D quad[4] = {{-1, -1, -5}, {1, -1, -5}, {-1, 1, -5}, {1, 1, -5}};
        std::copy(quad, quad + 4, positions);
        static const uint32_t pairs[4] = {0, 4, 0, 0};
        const Vector4D colors[4] = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
        renderer.SetOrtho(-1, 1, -1, 1, 0, 10);
        renderer.SetPassLighting(false, 0);
        // No texture stages: the quad is drawn from its vertex colours alone.
        renderer.SetPassStageCount(0, 0);
        renderer.SetPositions(positions, 4);
        renderer.SetColors(colors);
        renderer.SetIndices(pairs, 4);
        renderer.ApplyModelView();
        renderer.DrawTriangleStrips();
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The block goes back while the renderer, which owns the memory, is still alive; a block
        // count of 0 then shows that nothing else is held.
        j4GeForceRenderer::FreeVertexMemory(positions);
        EXPECT_EQ(j4GeForceRenderer::VertexMemory().BlockCount(), 0u);
    }
    EXPECT_EQ(j4GeForceRenderer::VertexMemory().Base(), nullptr);  // freed with the renderer
    // Without a renderer there is no memory to give out, so callers must be ready for null.
    EXPECT_EQ(j4GeForceRenderer::AllocateVertexMemory(16), nullptr);
}

}  // namespace
