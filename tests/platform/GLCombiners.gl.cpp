// Register combiners on a driver without them: programmes sent through the
// combiner entries draw what the CPU model of the combiner arithmetic
// (testkit/CombinerEvaluator.h, written apart from the translation) says,
// within 2 per channel.
#include <algorithm>
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/j4RenderTypes.h"
#include "platform/gl.h"
#include "testkit/CombinerBytes.h"
#include "testkit/DebugCapture.h"
#include "testkit/HeadlessGL.h"

namespace {

using plat::gl;
using testkit::PixelNear;
using testkit::ReadPixel;
using Vec = std::array<float, 4>;

// ---- A programme, as the engine's records hold one --------------------------

struct Input {
    // The defaults read as zero, so an input left alone adds nothing to a product. The default
    // usage GL_RGB is not legal in an alpha portion or for final input G, so those need an
    // explicit InAlpha.
    GLenum reg = GL_ZERO;
    GLenum mapping = GL_UNSIGNED_IDENTITY_NV;
    GLenum usage = GL_RGB;
};

// One half of a general combiner. Inputs A to D form the products AB and CD, and the third result
// is their sum or, with mux set, one of the two chosen by spare 0's alpha. Each result is
// discarded unless a register is named for it.
struct Portion {
    Input v[4];
    GLenum ab = GL_DISCARD_NV, cd = GL_DISCARD_NV, sum = GL_DISCARD_NV;
    GLenum scale = GL_NONE, bias = GL_NONE;
    bool abDot = false, cdDot = false, mux = false;
};

// Only the first count entries of rgb and alpha are sent or modelled. The seven final inputs are A
// to G in order: colour is A * B + (1 - A) * C + D, E and F feed the E times F register, and G
// gives the alpha.
struct Programme {
    int count = 1;
    Portion rgb[2];
    Portion alpha[2];
    Input final[7];
    Vec constant0{0, 0, 0, 0};
    Vec constant1{0, 0, 0, 0};
};

Input In(GLenum reg, GLenum mapping = GL_UNSIGNED_IDENTITY_NV, GLenum usage = GL_RGB)
{
    return {reg, mapping, usage};
}

Input InAlpha(GLenum reg, GLenum mapping = GL_UNSIGNED_IDENTITY_NV)
{
    return {reg, mapping, GL_ALPHA};
}

// Puts the programme into combiner state without enabling the combiners, which Draw does. Stages
// past p.count keep what an earlier programme left there, and the count sent first keeps them out
// of the result.
void Send(const Programme& p)
{
    gl.CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, p.count);
    gl.CombinerParameterfvNV(GL_CONSTANT_COLOR0_NV, p.constant0.data());
    gl.CombinerParameterfvNV(GL_CONSTANT_COLOR1_NV, p.constant1.data());
    for (int i = 0; i < p.count; ++i) {
        // The enumerants for the combiners, like those for the variables below, are consecutive,
        // so an index can be added to the first.
        const GLenum stage = GL_COMBINER0_NV + static_cast<GLenum>(i);
        for (GLenum portion : {GL_RGB, GL_ALPHA}) {
            const Portion& q = portion == GL_RGB ? p.rgb[i] : p.alpha[i];
            for (int v = 0; v < 4; ++v)
                gl.CombinerInputNV(stage, portion, GL_VARIABLE_A_NV + static_cast<GLenum>(v), q.v[v].reg,
                                   q.v[v].mapping, q.v[v].usage);
            gl.CombinerOutputNV(stage, portion, q.ab, q.cd, q.sum, q.scale, q.bias, q.abDot, q.cdDot, q.mux);
        }
    }
    for (int v = 0; v < 7; ++v)
        gl.FinalCombinerInputNV(GL_VARIABLE_A_NV + static_cast<GLenum>(v), p.final[v].reg, p.final[v].mapping,
                                p.final[v].usage);
}

// ---- The expected colour ------------------------------------------------------

// The programme as the engine's records hold it, for the combiner model.
void ToRecords(const Programme& p, j4CombinerStage stages[2], j4FinalCombiner& final)
{
    for (int i = 0; i < p.count; ++i) {
        // Clears the record before filling it. Stages from p.count on stay as the caller had them,
        // so the reader must be given the same count.
        stages[i] = {};
        // A stage record holds two halves of 19 words each, colour at word 0 and alpha at word 19,
        // with the same layout inside.
        for (int half : {0, 19}) {
            const Portion& q = half == 0 ? p.rgb[i] : p.alpha[i];
            uint32_t* w = stages[i].words + half;
            for (int v = 0; v < 4; ++v) {
                // The words are grouped by property, not by input: registers in 0 to 3, mappings
                // in 4 to 7, usages in 8 to 11. Input C's mapping is therefore word 6.
                w[v] = q.v[v].reg;
                w[4 + v] = q.v[v].mapping;
                w[8 + v] = q.v[v].usage;
            }
            w[12] = q.ab;
            w[13] = q.cd;
            w[14] = q.sum;
            w[15] = q.scale;
            w[16] = q.bias;
            w[17] = half == 0 ? GL_RGB : GL_ALPHA;
            // The three switches take one byte each, so a stage with abDot and mux set stores
            // 0x10001.
            w[18] = (q.abDot ? 0x1u : 0u) | (q.cdDot ? 0x100u : 0u) | (q.mux ? 0x10000u : 0u);
        }
    }
    for (int v = 0; v < 7; ++v) {
        // Grouped the same way, by sevens: input G has its register in word 6, its mapping in word
        // 13 and its usage in word 20.
        final.words[v] = p.final[v].reg;
        final.words[7 + v] = p.final[v].mapping;
        final.words[14 + v] = p.final[v].usage;
    }
}

// ---- The programmes the engine's shaders make -----------------------------------

Programme BasePass(bool modulate)
{
    Programme p;
    p.rgb[0].v[0] = In(GL_TEXTURE0_ARB);
    // Zero read through the inverting mapping is 1, the usual way to get a constant one here. The
    // unlit form thus multiplies the texture by 1 and ignores the primary colour.
    p.rgb[0].v[1] = modulate ? In(GL_PRIMARY_COLOR_NV) : In(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    p.rgb[0].ab = GL_SPARE0_NV;
    // Alpha is 1 * texture alpha in both forms, so the primary colour's alpha never enters.
    p.alpha[0].v[0] = InAlpha(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    p.alpha[0].v[1] = InAlpha(GL_TEXTURE0_ARB);
    p.alpha[0].v[2] = InAlpha(GL_ZERO);
    p.alpha[0].v[3] = InAlpha(GL_ZERO);
    p.alpha[0].ab = GL_SPARE0_NV;
    // With A = 1 and C and D left at zero, the final sum comes down to B, which is spare 0
    // unchanged.
    p.final[0] = In(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    p.final[1] = In(GL_SPARE0_NV);
    p.final[6] = InAlpha(GL_SPARE0_NV);
    return p;
}

// Spare 0 = N.L; its alpha = 4 (Lz + Lz), the self-shadow term; then
// colour = self-shadow * (constant 1 * N.L * normal-map alpha) + constant 0.
Programme DiffuseBumpPass()
{
    Programme p;
    p.count = 2;
    // The expanding mapping turns a stored 0 to 1 into -1 to 1, as 2c - 1, so the dot product
    // works on signed vectors.
    p.rgb[0].v[0] = In(GL_TEXTURE0_ARB, GL_EXPAND_NORMAL_NV);
    p.rgb[0].v[1] = In(GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV);
    p.rgb[0].ab = GL_SPARE0_NV;
    p.rgb[0].abDot = true;
    p.alpha[0].v[0] = InAlpha(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    // The alpha portion cannot read a whole colour, but it can take blue, which is where the z
    // component is stored.
    p.alpha[0].v[1] = {GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_BLUE};
    p.alpha[0].v[2] = InAlpha(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    p.alpha[0].v[3] = {GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV, GL_BLUE};
    p.alpha[0].sum = GL_SPARE0_NV;
    // With both products equal to Lz this makes 8 Lz, clamped to 1: Lz = 0.1 gives 0.8, and from
    // 0.125 up the term is fully lit. Negative values reach 0 when the final combiner reads them
    // unsigned.
    p.alpha[0].scale = GL_SCALE_BY_FOUR_NV;
    p.rgb[1].v[0] = In(GL_SPARE0_NV);
    // The colour portion spreads the single alpha value over three channels, scaling N.L by it.
    p.rgb[1].v[1] = {GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
    p.rgb[1].ab = GL_SPARE0_NV;
    // The second alpha portion writes nothing, so spare 0's alpha still holds the self-shadow term
    // when the final combiner reads it.
    for (Input& v : p.alpha[1].v)
        v = InAlpha(GL_ZERO);
    // With C at zero the sum is A * B + D. When light and normal both point straight up, A and N.L
    // are about 1, and the colour comes to 0.9 + 0.1, 0.8 + 0.15 and 0.7 + 0.2.
    p.final[0] = InAlpha(GL_SPARE0_NV);
    p.final[1] = In(GL_E_TIMES_F_NV);
    p.final[2] = In(GL_ZERO);
    p.final[3] = In(GL_CONSTANT_COLOR0_NV);
    p.final[4] = In(GL_CONSTANT_COLOR1_NV);
    p.final[5] = In(GL_SPARE0_NV);
    p.final[6] = InAlpha(GL_SPARE0_NV);
    p.constant0 = {0.1f, 0.15f, 0.2f, 1.0f};
    p.constant1 = {0.9f, 0.8f, 0.7f, 1.0f};
    return p;
}

// Spare 0 = N.H, kept where H faces the surface (mux), then raised to the
// eighth power by the final combiner.
Programme SpecularBumpPass()
{
    Programme p;
    p.count = 2;
    p.rgb[0].v[0] = In(GL_TEXTURE0_ARB, GL_EXPAND_NORMAL_NV);
    p.rgb[0].v[1] = In(GL_TEXTURE1_ARB, GL_EXPAND_NORMAL_NV);
    p.rgb[0].ab = GL_SPARE0_NV;
    p.rgb[0].abDot = true;
    // Takes the stored blue without expanding it, so one half stands for z = 0. That is also the
    // threshold of the mux in the next stage, which makes this alpha the sign test for H.
    p.alpha[0].v[0] = {GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV, GL_BLUE};
    p.alpha[0].v[1] = InAlpha(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    p.alpha[0].v[2] = InAlpha(GL_ZERO);
    p.alpha[0].v[3] = InAlpha(GL_ZERO);
    p.alpha[0].ab = GL_SPARE0_NV;
    // AB is the product chosen when spare 0's alpha is low, so a half vector below the surface
    // gives black.
    p.rgb[1].v[0] = In(GL_ZERO);
    p.rgb[1].v[1] = In(GL_ZERO);
    // C clamps a negative N.H to 0 while D keeps its sign, so the product is the square of N.H
    // where it is positive and 0 elsewhere.
    p.rgb[1].v[2] = In(GL_SPARE0_NV);
    p.rgb[1].v[3] = In(GL_SPARE0_NV, GL_SIGNED_IDENTITY_NV);
    p.rgb[1].sum = GL_SPARE0_NV;
    p.rgb[1].mux = true;
    for (Input& v : p.alpha[1].v)
        v = InAlpha(GL_ZERO);
    // E * F squares the squared value, and using it for both A and B squares it again. For N.H =
    // 0.98 the steps are 0.960, 0.922 and 0.851, the eighth power.
    p.final[0] = In(GL_E_TIMES_F_NV);
    p.final[1] = In(GL_E_TIMES_F_NV);
    p.final[4] = In(GL_SPARE0_NV);
    p.final[5] = In(GL_SPARE0_NV);
    // G needs a legal alpha usage even when the alpha wanted is zero.
    p.final[6] = InAlpha(GL_ZERO);
    return p;
}

// The mappings, scales and bias the shaders do not use, and a second spare.
Programme EveryMapping()
{
    Programme p;
    p.count = 2;
    // For a stored value c the four mappings here give c - 0.5, then 1 - 2c, then -c, then 0.5 -
    // c.
    p.rgb[0].v[0] = In(GL_TEXTURE0_ARB, GL_HALF_BIAS_NORMAL_NV);
    p.rgb[0].v[1] = In(GL_PRIMARY_COLOR_NV, GL_EXPAND_NEGATE_NV);
    p.rgb[0].v[2] = In(GL_CONSTANT_COLOR0_NV, GL_SIGNED_NEGATE_NV);
    p.rgb[0].v[3] = In(GL_TEXTURE1_ARB, GL_HALF_BIAS_NEGATE_NV);
    // AB goes out on its own as well as into the sum, and scale and bias apply to both results.
    p.rgb[0].ab = GL_SPARE1_NV;
    p.rgb[0].sum = GL_SPARE0_NV;
    p.rgb[0].scale = GL_SCALE_BY_TWO_NV;
    p.rgb[0].bias = GL_BIAS_BY_NEGATIVE_ONE_HALF_NV;
    p.alpha[0].v[0] = InAlpha(GL_TEXTURE1_ARB);
    p.alpha[0].v[1] = InAlpha(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    p.alpha[0].v[2] = InAlpha(GL_PRIMARY_COLOR_NV, GL_SIGNED_NEGATE_NV);
    p.alpha[0].v[3] = InAlpha(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    // This alpha decides the mux in the next stage. The bias is added before the scale, so texture
    // alpha 250 and primary alpha 0.1 give 2 * (0.98 - 0.1 - 0.5) = 0.76, which is high. Texture
    // alpha 40 and primary alpha 0.9 go far below zero and clamp to -1.
    p.alpha[0].sum = GL_SPARE0_NV;
    p.alpha[0].cd = GL_SPARE1_NV;
    p.alpha[0].scale = GL_SCALE_BY_TWO_NV;
    p.alpha[0].bias = GL_BIAS_BY_NEGATIVE_ONE_HALF_NV;
    // Multiplying by one leaves each product equal to its first input, so the mux picks either
    // spare 1 or the negated spare 0.
    p.rgb[1].v[0] = In(GL_SPARE1_NV, GL_SIGNED_IDENTITY_NV);
    p.rgb[1].v[1] = In(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    p.rgb[1].v[2] = In(GL_SPARE0_NV, GL_SIGNED_NEGATE_NV);
    p.rgb[1].v[3] = In(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    p.rgb[1].sum = GL_SPARE0_NV;
    p.rgb[1].mux = true;  // on spare 0's alpha as the first combiner left it
    p.rgb[1].scale = GL_SCALE_BY_ONE_HALF_NV;
    p.alpha[1].v[0] = InAlpha(GL_SPARE1_NV, GL_SIGNED_NEGATE_NV);
    p.alpha[1].v[1] = InAlpha(GL_ZERO, GL_UNSIGNED_INVERT_NV);
    p.alpha[1].v[2] = InAlpha(GL_ZERO);
    p.alpha[1].v[3] = InAlpha(GL_ZERO);
    p.alpha[1].ab = GL_SPARE1_NV;
    // Texture 1's alpha blends between spare 0 and inverted spare 1. The cases use 250 and 40, so
    // each side dominates once.
    p.final[0] = In(GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    p.final[1] = In(GL_SPARE0_NV);
    p.final[2] = In(GL_SPARE1_NV, GL_UNSIGNED_INVERT_NV);
    // Draw sets no secondary colour and Expected passes none to the model, so this test sees the
    // register as spare 0 alone.
    p.final[3] = In(GL_SPARE0_PLUS_SECONDARY_COLOR_NV);
    // The alpha comes from inverted blue: a stored 90 gives 255 - 90 = 165.
    p.final[6] = {GL_TEXTURE1_ARB, GL_UNSIGNED_INVERT_NV, GL_BLUE};
    p.constant0 = {0.3f, 0.6f, 0.9f, 0.5f};
    return p;
}

// ---- Drawing one fragment's worth ------------------------------------------------

// A 4 x 4 buffer drawn over by one quad whose texture units each hold a
// single texel and whose vertices all have the primary colour.
class CombinerDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can assume a
        // working context and the combiner entries.
        ASSERT_TRUE(context_.Ok());
        ASSERT_TRUE(plat::CurrentContextHasExtension("GL_NV_register_combiners"));
        // Three names because a texture keeps the target it was first bound to: the first two are
        // for 2D images and the third for the cube map.
        gl.GenTextures(3, textures_);
    }

    static void Upload2D(GLuint texture, const testkit::Rgba& texel)
    {
        const uint8_t bytes[4] = {static_cast<uint8_t>(texel[0]), static_cast<uint8_t>(texel[1]),
                                  static_cast<uint8_t>(texel[2]), static_cast<uint8_t>(texel[3])};
        gl.BindTexture(GL_TEXTURE_2D, texture);
        // With a single texel and nearest filtering, the coordinates have no influence on the
        // colour read.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // A cube map with the texel on every face: any direction reads it.
    static void UploadCube(GLuint texture, const testkit::Rgba& texel)
    {
        const uint8_t bytes[4] = {static_cast<uint8_t>(texel[0]), static_cast<uint8_t>(texel[1]),
                                  static_cast<uint8_t>(texel[2]), static_cast<uint8_t>(texel[3])};
        gl.BindTexture(GL_TEXTURE_CUBE_MAP, texture);
        // A cube map is complete only when its six faces match in size and format, so they are all
        // given the same image.
        for (GLenum face = 0; face < 6; ++face)
            gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          bytes);
        gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Texture 0 on unit 0 and texture 1 (2D, or a cube map) on unit 1, then
    // a quad over the buffer with the combiners on; the centre pixel.
    testkit::Rgba Draw(const testkit::Rgba& tex0, const testkit::Rgba& tex1, const Vec& primary, bool cube = false)
    {
        gl.ActiveTextureARB(GL_TEXTURE0_ARB);
        Upload2D(textures_[0], tex0);
        gl.Enable(GL_TEXTURE_2D);
        gl.ActiveTextureARB(GL_TEXTURE1_ARB);
        // When both targets are enabled on a unit, GL reads the cube map. A 2D draw that follows a
        // cube draw must therefore turn the cube map off, or it would show the old texel.
        gl.Disable(cube ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP);
        if (cube)
            UploadCube(textures_[2], tex1);
        else
            Upload2D(textures_[1], tex1);
        gl.Enable(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
        gl.ActiveTextureARB(GL_TEXTURE0_ARB);

        // Vertex pointers are stored, not copied, and some tests call DrawArrays again after this
        // function has returned. The static arrays and the member colors_ outlive the call, which
        // locals would not.
        static const float positions[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
        static const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        // The four vertices share one direction, so interpolation cannot change it. The 2D case
        // passes the same three components, which does no harm with a single texel.
        static const float directions[4][3] = {{1, 0.2f, 0.1f}, {1, 0.2f, 0.1f}, {1, 0.2f, 0.1f}, {1, 0.2f, 0.1f}};
        for (Vec& color : colors_)
            color = primary;
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.VertexPointer(3, GL_FLOAT, 0, positions);
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(4, GL_FLOAT, 0, colors_);
        gl.ClientActiveTextureARB(GL_TEXTURE0_ARB);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(2, GL_FLOAT, 0, uvs);
        gl.ClientActiveTextureARB(GL_TEXTURE1_ARB);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(3, GL_FLOAT, 0, directions);
        // Leaves client unit 0 active, matching the server side, so later texture coordinate calls
        // land where a caller expects.
        gl.ClientActiveTextureARB(GL_TEXTURE0_ARB);

        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        // Enabled for this draw call alone, so state set between two draws is handled with the
        // combiners off.
        gl.Enable(GL_REGISTER_COMBINERS_NV);
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.Disable(GL_REGISTER_COMBINERS_NV);
        return ReadPixel(2, 2);
    }

    // The same byte to float conversion GL applies to an RGBA8 texel, so 255 becomes exactly 1.
    static Vec Floats(const testkit::Rgba& bytes)
    {
        return {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
    }

    // What the model of the combiners makes of the fragment.
    testkit::Rgba Expected(const Programme& p, const testkit::Rgba& tex0, const testkit::Rgba& tex1,
                           const Vec& primary)
    {
        // Left unset here: ToRecords fills p.count of them, and the model is told the same count.
        j4CombinerStage stages[2];
        j4FinalCombiner final;
        ToRecords(p, stages, final);
        testkit::CombinerFragment fragment;
        fragment.primary = primary;
        fragment.texture0 = Floats(tex0);
        fragment.texture1 = Floats(tex1);
        fragment.constant0 = p.constant0;
        fragment.constant1 = p.constant1;
        return testkit::ExpectedCombinerBytes(stages, p.count, final, fragment);
    }

    // Built with the fixture and so before SetUp, where GL calls are already made.
    testkit::HeadlessContext context_{4, 4};
    GLuint textures_[3] = {};
    Vec colors_[4] = {};  // the primary colour of the four vertices
};

// Byte form of a unit vector, as normal and normalisation cube maps store them.
testkit::Rgba Normal(float x, float y, float z, int alpha = 255)
{
    // The vector may have any length but zero, since each component is divided by it.
    const float n = std::sqrt(x * x + y * y + z * z);
    // Maps -1, 0 and 1 to 1, 128 and 255, cutting off the fraction: a component of -0.6 gives 128
    // - 76.2 = 51.8, stored as 51. The alpha is not part of the vector and passes through as
    // given.
    auto b = [&](float c) { return static_cast<int>(c / n * 127.0f + 128.0f); };
    return {b(x), b(y), b(z), alpha};
}

// One row of the table below. The same texels and primary colour go to both the driver and the
// model, and cube chooses the target that holds tex1.
struct Case {
    const char* name;
    Programme programme;
    testkit::Rgba tex0;
    testkit::Rgba tex1;
    Vec primary;
    bool cube;
};

TEST_F(CombinerDraw, ProgrammesDrawWhatTheCombinerArithmeticGives)
{
    const Case cases[] = {
        {"base pass, lit", BasePass(true), {200, 100, 50, 180}, {0, 0, 0, 0}, {0.5f, 1.0f, 0.25f, 1.0f}, false},
        {"base pass, unlit", BasePass(false), {200, 100, 50, 180}, {0, 0, 0, 0}, {0.5f, 1.0f, 0.25f, 1.0f}, false},
        {"diffuse bump, light above", DiffuseBumpPass(), Normal(0, 0, 1), Normal(0, 0, 1), {1, 1, 1, 1}, false},
        {"diffuse bump, light at 60 degrees", DiffuseBumpPass(), Normal(0, 0, 1), Normal(0.866f, 0, 0.5f),
         {1, 1, 1, 1}, false},
        {"diffuse bump, tilted normal", DiffuseBumpPass(), Normal(0.3f, -0.4f, 0.866f, 200),
         Normal(-0.2f, 0.5f, 0.84f), {1, 1, 1, 1}, false},
        {"diffuse bump, light grazing: self-shadow", DiffuseBumpPass(), Normal(0.6f, 0, 0.8f),
         Normal(0.99f, 0, 0.1f), {1, 1, 1, 1}, false},
        {"diffuse bump, light below: shadowed", DiffuseBumpPass(), Normal(0.6f, 0, 0.8f), Normal(0.8f, 0, -0.6f),
         {1, 1, 1, 1}, false},
        {"diffuse bump from a cube map", DiffuseBumpPass(), Normal(0.3f, -0.4f, 0.866f),
         Normal(0.5f, 0.5f, 0.707f), {1, 1, 1, 1}, true},
        {"specular bump, half vector close", SpecularBumpPass(), Normal(0, 0, 1), Normal(0.2f, 0, 0.98f),
         {1, 1, 1, 1}, true},
        {"specular bump, half vector below", SpecularBumpPass(), Normal(0, 0, 1), Normal(0.9f, 0, -0.43f),
         {1, 1, 1, 1}, true},
        {"every mapping, spare 0 alpha high", EveryMapping(), {230, 40, 120, 255}, {60, 200, 90, 250},
         {0.2f, 0.7f, 0.4f, 0.1f}, false},
        {"every mapping, spare 0 alpha low", EveryMapping(), {230, 40, 120, 255}, {60, 200, 90, 40},
         {0.2f, 0.7f, 0.4f, 0.9f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The programme must be in place before Draw, which renders with whatever combiner state
        // was sent last.
        Send(c.programme);
        EXPECT_TRUE(PixelNear(Draw(c.tex0, c.tex1, c.primary, c.cube),
                              Expected(c.programme, c.tex0, c.tex1, c.primary)));
    }
    // GL keeps an error until it is asked for, so one check at the end covers the whole table.
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CombinerDraw, EachSetUpIsTranslatedOnceAndConstantsNeedNoNewProgram)
{
    const testkit::Rgba n = Normal(0, 0, 1);
    Programme p = DiffuseBumpPass();
    Send(p);
    Draw(n, n, {1, 1, 1, 1});
    // The repeat changes nothing, so it must find the program the first draw made.
    Draw(n, n, {1, 1, 1, 1});
    EXPECT_EQ(plat::CombinerProgramCount(), 1u);

    // New constant colours reach the same program.
    p.constant0 = {0.5f, 0.0f, 0.0f, 1.0f};
    Send(p);
    // The count alone would also hold if the new constants were ignored, so the pixel is compared
    // as well.
    EXPECT_TRUE(PixelNear(Draw(n, n, {1, 1, 1, 1}), Expected(p, n, n, {1, 1, 1, 1})));
    EXPECT_EQ(plat::CombinerProgramCount(), 1u);

    // A cube map on unit 1 reads differently: a second program; going back
    // to the 2D texture finds the first again.
    Draw(n, n, {1, 1, 1, 1}, true);
    EXPECT_EQ(plat::CombinerProgramCount(), 2u);
    Draw(n, n, {1, 1, 1, 1});
    Send(BasePass(true));
    Draw(n, n, {1, 1, 1, 1});
    // The counts go 1, 2, 3: the return to the 2D texture adds none, and the base pass adds one.
    // Translating the bump pass afresh on its return would have made this 4.
    EXPECT_EQ(plat::CombinerProgramCount(), 3u);
}

TEST_F(CombinerDraw, CombinersOnlyActWhileEnabledAndBadArgumentsChangeNothing)
{
    Programme p = BasePass(true);
    Send(p);
    // Sending a programme must not switch the combiners on by itself.
    EXPECT_FALSE(gl.IsEnabled(GL_REGISTER_COMBINERS_NV));
    gl.Enable(GL_REGISTER_COMBINERS_NV);
    EXPECT_TRUE(gl.IsEnabled(GL_REGISTER_COMBINERS_NV));
    gl.Disable(GL_REGISTER_COMBINERS_NV);

    testkit::DebugCapture debug;
    // An unknown mapping, a colour usage in the alpha portion, and a ninth combiner. Each call
    // names a register the base pass does not use, so one that took effect would alter the pixel
    // checked below.
    gl.CombinerInputNV(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, 0x1234, GL_RGB);
    gl.CombinerInputNV(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
    gl.CombinerInputNV(GL_COMBINER0_NV + 8, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_UNSIGNED_IDENTITY_NV,
                       GL_RGB);
    // An alpha portion has no vector to take a dot product of.
    gl.CombinerOutputNV(GL_COMBINER0_NV, GL_ALPHA, GL_SPARE1_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                        GL_TRUE, GL_FALSE, GL_FALSE);
    // AB and CD may not be written to the same register.
    gl.CombinerOutputNV(GL_COMBINER0_NV, GL_RGB, GL_SPARE1_NV, GL_SPARE1_NV, GL_DISCARD_NV, GL_NONE, GL_NONE,
                        GL_FALSE, GL_FALSE, GL_FALSE);
    // G is an alpha input, and the E times F product exists as a colour only.
    gl.FinalCombinerInputNV(GL_VARIABLE_G_NV, GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
    // The combiners run from 0 to 7, so a count of 9 is one too many.
    gl.CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 9);
    EXPECT_TRUE(debug.Contains("glCombinerInputNV: mapping 0x1234"));
    EXPECT_TRUE(debug.Contains("glCombinerOutputNV: dot product in the alpha portion"));
    EXPECT_TRUE(debug.Contains("glFinalCombinerInputNV: input"));
    EXPECT_TRUE(debug.Contains("glCombinerParameteriNV: general combiner count"));

    // Still the base pass: texture times primary colour.
    const testkit::Rgba texel{200, 100, 50, 180};
    EXPECT_TRUE(PixelNear(Draw(texel, {0, 0, 0, 0}, {0.5f, 1, 1, 1}), Expected(p, texel, {0, 0, 0, 0}, {0.5f, 1, 1, 1})));
    // The refusals above are told through the debug text and leave the GL error flag clear.
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    // With the combiners off the fixed-function texture environment draws
    // (unit 0 modulates, unit 1's default environment modulates again).
    gl.ActiveTextureARB(GL_TEXTURE1_ARB);
    // Unit 1 still holds the all-zero texel of the last Draw, and modulating by it would turn the
    // result black.
    gl.Disable(GL_TEXTURE_2D);
    gl.ActiveTextureARB(GL_TEXTURE0_ARB);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Uses the vertex arrays and the primary colour Draw set up, so red is 200 * 0.5 = 100 and the
    // other channels keep the texel's values.
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_TRUE(PixelNear(ReadPixel(2, 2), {100, 100, 50, 180}));
}

}  // namespace

// A switch changed between glPushAttrib and glPopAttrib comes back in the
// driver: the programs must read the units as they are again (a fade drawn
// under pushed attributes turns texturing off and leaves it to the pop).
TEST_F(CombinerDraw, PoppedAttributesBringBackTheUnitsTheProgramsRead)
{
    const Programme p = BasePass(false);
    Send(p);
    const testkit::Rgba texel{200, 100, 50, 180};
    const Vec primary{0.5f, 1, 1, 1};
    const testkit::Rgba textured = Expected(p, texel, {0, 0, 0, 0}, primary);
    ASSERT_TRUE(PixelNear(Draw(texel, {0, 0, 0, 0}, primary), textured));
    // Touches neither textures nor vertex arrays: it draws with what Draw left behind, so a
    // changed pixel can only come from the state calls made in between.
    auto redraw = [] {
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_REGISTER_COMBINERS_NV);
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.Disable(GL_REGISTER_COMBINERS_NV);
        return ReadPixel(2, 2);
    };

    gl.PushAttrib(GL_ALL_ATTRIB_BITS);
    gl.Disable(GL_TEXTURE_2D);
    // Changes the active unit as well, so the pop has two things to restore: unit 0's texture
    // switch and the choice of unit.
    gl.ActiveTextureARB(GL_TEXTURE1_ARB);
    gl.PopAttrib();
    EXPECT_TRUE(PixelNear(redraw(), textured)) << "unit 0 is textured again";

    // The active unit came back to 0 too: this switch is unit 0's.
    gl.Disable(GL_TEXTURE_2D);
    // A unit with texturing off reads as zero, hence the zero texel handed to the model. Had the
    // active unit still been taken for 1, the switch would have gone to that unit and the quad
    // would have stayed textured.
    EXPECT_TRUE(PixelNear(redraw(), Expected(p, {0, 0, 0, 0}, {0, 0, 0, 0}, primary)));
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}
