/*
 * Checks how a shader turns its texture maps and the card's capabilities into render passes, and
 * what those passes send and compute. ShaderFixture builds a shader with a chosen set of maps.
 * Compile then fills the per-pass arrays, which the tests read directly, send through Apply to a
 * RecordingRenderer, or run through a software combiner evaluator with RunPass. Changes to the
 * maps or material are followed by another Compile before the passes are looked at again. Further
 * tests write shaders to graph files and read them back, some after editing the text, and the last
 * one covers re-uploading a normal map.
 */
#include "engine/render/j4Shader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4BumpTextures.h"
#include "engine/render/j4Combiner.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/CombinerEvaluator.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::RecordingRenderer;
using testkit::Ref;

// The bits of kCombine are contained in kCombiners (0x16 & 0x2 is 0x2), so the helpers here
// compare for equality instead of testing bits.
constexpr std::uint32_t kSingle = 0x0, kCombine = 0x2, kCombiners = 0x16;

// A texture holding one w x h image of bpp bytes a texel.
Ref<j4Texture> MakeTexture(const char* name, int w = 1, int h = 1, int bpp = 4)
{
    Ref<j4Texture> texture = MakeNode<j4Texture>(name);
    texture->AllocatePixelMaps(1);
    texture->IsManaged = false;
    // The size is in bytes: the 4 x 4 bump image at 3 bytes a texel takes 48. The texels are not
    // filled in here, so a test that reads them has to write them first.
    texture->PixelMapArray[0] = AllocatePixelMap(static_cast<std::size_t>(w * h * bpp));
    texture->Width = w;
    texture->Height = h;
    texture->BytesPerPixel = bpp;
    texture->Format = bpp == 4 ? TextureARGB8888 : TextureRGB888;
    return texture;
}

// The order matters: CompileCaseName uses the enumerator's value as an index into its array of
// names.
enum MapSet { Base, BaseEnv, BaseHighlightEnv, BaseBumpGloss };

// A shader named "S" with the maps of a set; coordinate sets: base 0,
// environment 1, highlight 2, gloss 3, bump 0.
struct ShaderFixture {
    // The member initialisers have already made the textures when this body runs, but the shader
    // is made here and must exist before the first Add.
    explicit ShaderFixture(MapSet set)
    {
        shader = MakeNode<j4Shader>("S");
        // A non-zero eccentricity gives the bump sets their specular pass. With 0 the same maps
        // compile to two passes instead of three.
        shader->Eccentricity = 0.3f;
        Add(j4Shader::BaseMap, base, 0);
        if (set == BaseEnv || set == BaseHighlightEnv) {
            Add(j4Shader::EnvironmentMap, environment, 1);
        }
        if (set == BaseHighlightEnv) {
            Add(j4Shader::HighlightMap, highlight, 2);
        }
        if (set == BaseBumpGloss) {
            Add(j4Shader::GlossMap, gloss, 3);
            Add(j4Shader::BumpMap, bump, 0);
        }
    }
    // The maps are keyed by type, so adding a type twice replaces the first entry. Tests also call
    // this after construction to extend a set, and must do so before Compile.
    void Add(std::int32_t type, const Ref<j4Texture>& texture, std::int32_t set)
    {
        j4TextureMapEntry& entry = shader->TextureMaps[type];
        entry.Texture.Assign(texture.get());
        entry.TexCoordIndex = set;
    }

    Ref<j4Texture> base = MakeTexture("B");
    Ref<j4Texture> environment = MakeTexture("E");
    Ref<j4Texture> highlight = MakeTexture("H");
    Ref<j4Texture> gloss = MakeTexture("G");
    // Three bytes a texel instead of the usual four, so reading the heights with the wrong stride
    // gives wrong values.
    Ref<j4Texture> bump = MakeTexture("U", 4, 4, 3);
    // Declared last and therefore destroyed first, while the fixture still holds its own counts on
    // the textures.
    Ref<j4Shader> shader;
};

// One texture stage as Compile should leave it, with the texture identified by its node name
// because the normal and cube maps are made during Compile.
struct ExpectedStage {
    const char* texture;
    // For plain coordinates this is the coordinate set plus one: base set 0 gives 1, environment
    // set 1 gives 2, gloss set 3 gives 4. The highlight ignores its set 2 and uses the sphere map.
    std::int32_t texGen;
    std::int32_t colorOp;
};
struct ExpectedPass {
    // Compared as a plain number with FrameBufferBlendOp of the pass.
    std::int32_t frameBufferBlend;
    std::vector<ExpectedStage> stages;
};
struct CompileCase {
    std::uint32_t capabilities;
    MapSet maps;
    std::vector<ExpectedPass> passes;
};

// Three capability values times four map sets, one row each. Take the last row: pass 0 holds base
// and gloss, and two passes follow that both pair the normal map with the cube map and differ in
// blend value (33, 29) and in the cube map's coordinate source (30, 31).
const CompileCase kCompileCases[] = {
    {kSingle, Base, {{1, {{"B", 1, OpModulate}}}}},
    {kSingle, BaseEnv, {{1, {{"B", 1, OpModulate}}}, {3, {{"E", 2, OpUseArg1}}}}},
    // No highlight pass without texture combine.
    {kSingle, BaseHighlightEnv, {{1, {{"B", 1, OpModulate}}}, {3, {{"E", 2, OpUseArg1}}}}},
    // No bump passes without register combiners.
    {kSingle, BaseBumpGloss, {{1, {{"B", 1, OpModulate}}}}},
    {kCombine, Base, {{1, {{"B", 1, OpModulate}}}}},
    // The environment merges into the single-stage pass before it.
    {kCombine, BaseEnv, {{1, {{"B", 1, OpModulate}, {"E", 2, OpAdd}}}}},
    {kCombine,
     BaseHighlightEnv,
     {{1, {{"B", 1, OpModulate}}}, {3, {{"H", TexGenSphereReflectionMap, OpUseArg1}, {"E", 2, OpAdd}}}}},
    {kCombine, BaseBumpGloss, {{1, {{"B", 1, OpModulate}}}}},
    // Register combiners leave the stage blend records alone.
    {kCombiners, Base, {{1, {{"B", 1, OpUseArg1}}}}},
    {kCombiners, BaseEnv, {{1, {{"B", 1, OpUseArg1}, {"E", 2, OpUseArg1}}}}},
    {kCombiners,
     BaseHighlightEnv,
     {{1, {{"B", 1, OpUseArg1}}}, {3, {{"H", TexGenSphereReflectionMap, OpUseArg1}, {"E", 2, OpUseArg1}}}}},
    {kCombiners,
     BaseBumpGloss,
     {{1, {{"B", 1, OpUseArg1}, {"G", 4, OpUseArg1}}},
      {33, {{"NormalMap_S", 1, OpUseArg1}, {"CubeMap_S", 30, OpUseArg1}}},
      {29, {{"NormalMap_S", 1, OpUseArg1}, {"CubeMap_S", 31, OpUseArg1}}}}},
};

class ShaderCompile : public ::testing::TestWithParam<CompileCase> {
protected:
    // Runs before each row, so the registration has to stand being repeated in one process.
    void SetUp() override { RegisterAllNodeTypes(); }
};

TEST_P(ShaderCompile, PassesStagesAndCoordinateSourcesFollowTheCardAndTheMaps)
{
    const CompileCase& c = GetParam();
    ShaderFixture f(c.maps);
    f.shader->Compile(c.capabilities);
    const j4Shader& s = *f.shader;
    // Asserted, not just expected, because the loop below indexes c.passes with the shader's own
    // count and would run past the end of the table if they differed.
    ASSERT_EQ(s.nRenderPasses, static_cast<std::int32_t>(c.passes.size()));
    for (int p = 0; p < s.nRenderPasses; ++p) {
        const ExpectedPass& pass = c.passes[p];
        EXPECT_EQ(s.FrameBufferBlendOp[p], pass.frameBufferBlend) << "pass " << p;
        ASSERT_EQ(s.nBlendStages[p], static_cast<std::int32_t>(pass.stages.size())) << "pass " << p;
        for (int st = 0; st < s.nBlendStages[p]; ++st) {
            const ExpectedStage& stage = pass.stages[st];
            const j4Base* texture = s.pTexture[p][st].Get();
            // Stops the case before the name is read through a null pointer.
            ASSERT_NE(texture, nullptr) << "pass " << p << " stage " << st;
            EXPECT_STREQ(texture->NodeName.Text(), stage.texture) << "pass " << p << " stage " << st;
            EXPECT_EQ(s.TexCoordGenFn[p][st], stage.texGen) << "pass " << p << " stage " << st;
            EXPECT_EQ(s.ColorBlend[p][st].op, stage.colorOp) << "pass " << p << " stage " << st;
        }
    }
    // Both conditions are needed: the same maps on a lesser card, or the combiners without a bump
    // map, leave the flag false. Of the twelve rows just one expects true.
    EXPECT_EQ(s.HasBumpPasses, c.maps == BaseBumpGloss && c.capabilities == kCombiners);
}

// Test names have to be unique and alphanumeric, which holds because each pair of card and map set
// occurs once. The last row becomes CombinersBaseBumpGloss.
std::string CompileCaseName(const ::testing::TestParamInfo<CompileCase>& info)
{
    static const char* const maps[] = {"Base", "BaseEnv", "BaseHighlightEnv", "BaseBumpGloss"};
    const std::uint32_t caps = info.param.capabilities;
    const std::string card = caps == kCombiners ? "Combiners" : caps == kCombine ? "Combine" : "Single";
    return card + maps[info.param.maps];
}

INSTANTIATE_TEST_SUITE_P(CardsAndMaps, ShaderCompile, ::testing::ValuesIn(kCompileCases), CompileCaseName);

class Shader : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        // Needed on top of the general registration before shaders can be written to and read from
        // graph files by the tests that use this fixture.
        RegisterRenderNodeTypes();
    }
};

TEST_F(Shader, ApplySendsTheMaterialEveryPassAndThePassCount)
{
    RecordingRenderer r;  // outlives the textures it binds
    ShaderFixture f(BaseHighlightEnv);
    f.shader->Compile(kCombine);
    ASSERT_TRUE(f.shader->Apply(&r, false));

    // The whole sequence is kept because order counts here: the material goes first, and the pass
    // count last, after the passes it refers to have been set up.
    const std::vector<std::string> ops = r.Ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front(), "SetMaterial");
    EXPECT_EQ(ops.back(), "SetPassCount");
    EXPECT_EQ(r.Last("SetPassCount")->args[0], 2);
    // Pass 1, stage 0 is the highlight: bound, sphere-mapped, added to the frame
    // buffer.
    std::vector<std::string> stage;
    for (const auto& call : r.Calls()) {
        // For both calls args[0] is the value and args[1] the pass. Filtering on the pass leaves
        // out the base pass, which sends the same kinds of call.
        const bool pass1 = (call.op == "SetStageTexCoordGen" && call.args[1] == 1) ||
                           (call.op == "SetPassFrameBufferBlend" && call.args[1] == 1);
        if (pass1) {
            // The recorded arguments can hold fractions, as the bump depth does, so the cast keeps
            // std::to_string from appending decimals.
            stage.push_back(call.op + " " + std::to_string(static_cast<int>(call.args[0])));
        }
    }
    // Comparing whole vectors also fixes the order: the coordinate sources of stages 0 and 1 come
    // before the blend of their pass. The 20 is the sphere map and the 2 is the environment's set
    // 1 plus one.
    EXPECT_EQ(stage, (std::vector<std::string>{"SetStageTexCoordGen 20", "SetStageTexCoordGen 2",
                                               "SetPassFrameBufferBlend 3"}));
    // One blend record per stage, one in pass 0 and two in pass 1. The uploads are also three
    // because the base, highlight and environment are three different textures.
    EXPECT_EQ(r.Count("SetStageBlend"), 3u);
    EXPECT_EQ(r.Count("UploadTexture"), 3u);
    EXPECT_EQ(r.Count("SetPassCombinerStage"), 0u);

    // Reduced: everything is sent, but the highlight pass is not drawn.
    r.ClearCalls();
    f.shader->Apply(&r, true);
    EXPECT_EQ(r.Count("SetPassStageCount"), 2u);
    EXPECT_EQ(r.Last("SetPassCount")->args[0], 1);
    EXPECT_EQ(r.Count("UploadTexture"), 0u);  // uploaded once
}

// Starts with the reduced form so that the first Apply shows that all three passes are prepared
// although just one is drawn. The full form can then draw three without uploading anything more.
TEST_F(Shader, ApplyOnRegisterCombinersSendsProgrammesAndTheReducedCutsAtTheBumpPasses)
{
    RecordingRenderer r;  // outlives the textures it binds
    ShaderFixture f(BaseBumpGloss);
    f.shader->Compile(kCombiners);
    ASSERT_TRUE(f.shader->Apply(&r, true));
    EXPECT_EQ(r.Last("SetPassCount")->args[0], 1);
    EXPECT_EQ(r.Count("SetPassFinalCombiner"), 3u);
    // One general combiner stage for the base pass and two for each of the bump passes.
    EXPECT_EQ(r.Count("SetPassCombinerStage"), 1u + 2u + 2u);
    EXPECT_EQ(r.Count("SetStageBlend"), 0u);
    // Both bump passes use the same normal map and cube map, so each is made once and not once per
    // pass.
    EXPECT_EQ(r.Count("UploadNormalMap"), 1u);
    EXPECT_EQ(r.Count("CreateNormalizationCubeMap"), 1u);
    EXPECT_EQ(r.Last("CreateNormalizationCubeMap")->args[0], 32);

    r.ClearCalls();
    f.shader->Apply(&r, false);
    EXPECT_EQ(r.Last("SetPassCount")->args[0], 3);
    EXPECT_EQ(r.Count("UploadNormalMap"), 0u);
    EXPECT_EQ(r.Count("CreateNormalizationCubeMap"), 0u);
}

TEST_F(Shader, BumpPassesReadTheHeightsOfTheBumpImagesFirstChannel)
{
    RecordingRenderer r;  // outlives the textures it binds
    ShaderFixture f(BaseBumpGloss);
    // Texel i starts at byte 3 * i and its first channel gets i * 10, at most 150, which fits a
    // byte. The 0xEE beside it would show up as 238 if the wrong channel were copied.
    for (int i = 0; i < 16; ++i) {
        f.bump->PixelMapArray[0][3 * i] = static_cast<std::uint8_t>(i * 10);
        f.bump->PixelMapArray[0][3 * i + 1] = 0xEE;
    }
    f.shader->BumpDepth = 2.5f;
    f.shader->Compile(kCombiners);
    // The pointer is read after Compile because that is what creates the normal map. The cast
    // gives access to the bump depth and the heights.
    auto* normals = static_cast<j4NormalMapTexture*>(f.shader->NormalMapTexture);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->Width, 4);
    EXPECT_EQ(normals->Height, 4);
    EXPECT_EQ(normals->BumpDepth, 2.5f);
    EXPECT_FALSE(normals->IsManaged);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(normals->GetPixelMap(0)[i], i * 10);
    }
    // The passes hold the two textures; the shader holds none of its own.
    EXPECT_EQ(normals->GetRefCount(), 2);
    EXPECT_EQ(f.shader->CubeMapTexture->GetRefCount(), 2);

    f.shader->Apply(&r, false);
    ASSERT_EQ(r.Count("UploadNormalMap"), 1u);
    // The fourth argument of the upload is the bump depth, so the shader's value has travelled
    // through the normal map to the renderer.
    EXPECT_EQ(r.Last("UploadNormalMap")->args[3], 2.5);

    // Without its eccentricity the shader has no specular pass.
    f.shader->Eccentricity = 0;
    // Compiling again replaces the earlier passes instead of adding to them. The base pass and the
    // diffuse bump pass remain.
    f.shader->Compile(kCombiners);
    EXPECT_EQ(f.shader->nRenderPasses, 2);
}

TEST_F(Shader, ABumpMapWithoutAnImageCompilesAsIfItWereNotThere)
{
    ShaderFixture f(BaseBumpGloss);
    // The fixture's bump set has no environment, so it is added by hand to see where a later map
    // goes once the bump map has dropped out.
    f.Add(j4Shader::EnvironmentMap, f.environment, 1);
    f.shader->TextureMaps[j4Shader::BumpMap].Texture.SetFromID(1234);  // never resolved
    // Has to exist before Compile, since the message it looks for is written during that call.
    testkit::DebugCapture debug;
    f.shader->Compile(kCombiners);
    EXPECT_FALSE(f.shader->HasBumpPasses);
    EXPECT_EQ(f.shader->NormalMapTexture, nullptr);
    // The gloss stage was laid before the bump map failed; the environment
    // gets a pass of its own.
    ASSERT_EQ(f.shader->nRenderPasses, 2);
    EXPECT_STREQ(f.shader->pTexture[1][0].Get()->NodeName.Text(), "E");
    EXPECT_TRUE(debug.Contains("bump"));
}

TEST_F(Shader, WithoutABaseMapNothingIsCompiledAndApplyStillSetsTheMaterial)
{
    RecordingRenderer r;  // outlives the textures it binds
    ShaderFixture f(Base);
    // The entry is removed altogether. An entry whose texture is merely unresolved still gets its
    // pass, as AStageWithoutATextureClearsTheStagesTexture shows.
    f.shader->TextureMaps.erase(j4Shader::BaseMap);
    f.Add(j4Shader::EnvironmentMap, f.environment, 0);
    f.shader->Compile(kCombine);
    EXPECT_EQ(f.shader->nRenderPasses, 0);
    // True although no pass exists: zero passes is an ordinary result, and the count of 0 is sent
    // so that passes of an earlier shape are not drawn.
    EXPECT_TRUE(f.shader->Apply(&r, false));
    EXPECT_EQ(r.Ops(), (std::vector<std::string>{"SetMaterial", "SetPassCount"}));
    EXPECT_EQ(r.Last("SetPassCount")->args[0], 0);
}

TEST_F(Shader, ApplyDoesNothingWhileOccludersOrOverriddenPassesDraw)
{
    RecordingRenderer r;  // outlives the textures it binds
    ShaderFixture f(Base);
    f.shader->Compile(kSingle);
    r.SetOccluder(true);
    EXPECT_FALSE(f.shader->Apply(&r, false));
    // Switched off again so that the second refusal is due to the pass override alone.
    r.SetOccluder(false);
    r.SetPassOverride(true);
    EXPECT_FALSE(f.shader->Apply(&r, false));
    // Covers both refused calls: neither sent even the material.
    EXPECT_TRUE(r.Calls().empty());
}

TEST_F(Shader, AStageWithoutATextureClearsTheStagesTexture)
{
    RecordingRenderer r;  // outlives the textures it binds
    ShaderFixture f(Base);
    f.shader->TextureMaps[j4Shader::BaseMap].Texture.SetFromID(99);  // unresolved
    f.shader->Compile(kSingle);
    // Puts a non-zero id into the stage, so that reading 0 afterwards shows that Apply cleared it.
    r.SetStageTexture(5, 0, 0);  // left by an earlier shape
    f.shader->Apply(&r, false);
    EXPECT_EQ(r.State().passes[0].stages[0].textureId, 0);
    // The stage keeps its coordinate source, so a missing texture does not remove the stage
    // itself.
    EXPECT_EQ(r.Count("SetStageTexCoordGen"), 1u);
}

// In pass 1 the highlight and the environment are added within one pass, so the frame buffer can
// no longer scale the highlight alone by its alpha. Stage 0 therefore multiplies the highlight's
// colour by its alpha first. Pass 0 has no merged environment and keeps the ordinary alpha blend.
TEST_F(Shader, TransparentCombineShaderPremultipliesWhereTheEnvironmentMerges)
{
    ShaderFixture f(BaseHighlightEnv);
    f.shader->HasTransparency = true;
    f.shader->Compile(kCombine);
    ASSERT_EQ(f.shader->nRenderPasses, 2);
    EXPECT_EQ(f.shader->FrameBufferBlendOp[0], OpBlendOnSourceAlpha);
    EXPECT_EQ(f.shader->FrameBufferBlendOp[1], 36);
    const j4StageBlend& colour = f.shader->ColorBlend[1][0];
    EXPECT_EQ(colour.arg1, ArgTextureColor);
    EXPECT_EQ(colour.arg2, ArgTextureAlpha);
    EXPECT_EQ(colour.op, OpModulate);
    EXPECT_EQ(colour.operand2, FactorSrcAlpha);
    // The second stage passes on the alpha of the first, so the environment's own alpha does not
    // reach the frame buffer.
    EXPECT_EQ(f.shader->AlphaBlend[1][1].arg1, ArgPreviousStage);
    EXPECT_EQ(f.shader->AlphaBlend[1][1].op, OpUseArg1);
}

TEST_F(Shader, AppendedTexturesMergeIntoPassZeroOrGetPassesOfTheirOwn)
{
    // Register combiners: pass 0 has one stage, so the texture merges there
    // although the highlight pass follows.
    {
        ShaderFixture f(Base);
        // Gives the shader a second pass, to show that the appended texture goes to pass 0 and not
        // to the last pass.
        f.Add(j4Shader::HighlightMap, f.highlight, 2);
        f.shader->Compile(kCombiners);
        ASSERT_EQ(f.shader->nRenderPasses, 2);
        Ref<j4Texture> marks = MakeTexture("Marks");
        marks->AddRef();  // the shader takes this count over
        EXPECT_TRUE(f.shader->AppendTextureStage(marks.get()));
        EXPECT_EQ(f.shader->nRenderPasses, 2);
        EXPECT_EQ(f.shader->nBlendStages[0], 2);
        EXPECT_EQ(f.shader->pTexture[0][1].Get(), marks.get());
        EXPECT_EQ(f.shader->TexCoordGenFn[0][1], 1);
        // The final combiner computes A * B + (1 - A) * C + D, so the appended texture in A
        // decides how far it covers what lies below.
        EXPECT_EQ(f.shader->FinalCombiner[0].words[j4rc::A], j4rc::Texture1);
        // One count belongs to the local Ref and the other, added above, now belongs to the
        // shader.
        EXPECT_EQ(marks->GetRefCount(), 2);
    }
    // Single texture: a new pass per texture, copying the previous pass's
    // coordinates; a ninth pass is refused.
    {
        ShaderFixture f(Base);
        // Set 5 gives coordinate source 6, a value that a pass left at the base map's usual set 0
        // would not have.
        f.shader->TextureMaps[j4Shader::BaseMap].TexCoordIndex = 5;
        f.shader->Compile(kSingle);
        Ref<j4Texture> marks = MakeTexture("Marks");
        // Pass 0 comes from Compile, so seven more textures fill passes 1 to 7 and reach the limit
        // of eight.
        for (int i = 1; i < 8; ++i) {
            marks->AddRef();
            ASSERT_TRUE(f.shader->AppendTextureStage(marks.get())) << i;
            EXPECT_EQ(f.shader->TexCoordGenFn[i][0], 6);
            EXPECT_EQ(f.shader->FrameBufferBlendOp[i], OpBlendOnSourceAlpha);
            EXPECT_TRUE(f.shader->FogEnabled[i]);
        }
        EXPECT_EQ(f.shader->nRenderPasses, 8);
        testkit::DebugCapture debug;
        marks->AddRef();
        EXPECT_FALSE(f.shader->AppendTextureStage(marks.get()));
        EXPECT_EQ(f.shader->nRenderPasses, 8);
        // The count handed over with the refused call has been given back: one for the local Ref
        // and one for each of the seven accepted passes.
        EXPECT_EQ(marks->GetRefCount(), 1 + 7);
        EXPECT_TRUE(debug.Contains("ninth pass"));
    }
}

// What the register-combiner programmes compute, fragment by fragment.
testkit::CombinerInputs In(testkit::Rgba primary, testkit::Rgba texture0, testkit::Rgba texture1)
{
    testkit::CombinerInputs in;
    in.primary = primary;
    in.texture0 = texture0;
    in.texture1 = texture1;
    return in;
}

// Takes the inputs by value and fills in the constants that Compile stored for the pass, so
// callers supply just what varies per fragment. The shader must have been compiled with combiners,
// or there is no programme to evaluate.
testkit::Rgba RunPass(const j4Shader& s, int p, testkit::CombinerInputs in)
{
    const Vector4D& c0 = s.CombinerConstantColor[p][0];
    const Vector4D& c1 = s.CombinerConstantColor[p][1];
    in.constant0 = {c0.x, c0.y, c0.z, c0.w};
    in.constant1 = {c1.x, c1.y, c1.z, c1.w};
    return testkit::EvaluateCombiners(s.CombinerStage[p], s.nCombinerStages[p], s.FinalCombiner[p], in);
}

void ExpectRgba(const testkit::Rgba& got, float r, float g, float b, float a, const char* what)
{
    EXPECT_NEAR(got.r, r, 1e-4f) << what;
    EXPECT_NEAR(got.g, g, 1e-4f) << what;
    EXPECT_NEAR(got.b, b, 1e-4f) << what;
    EXPECT_NEAR(got.a, a, 1e-4f) << what;
}

// Lit red is 0.5 * 0.8 = 0.4. The alpha is the base map's 0.5, and with a gloss map 0.5 * 0.6 =
// 0.3. The gloss colour is black, so any use of it beyond its alpha would darken the result.
TEST_F(Shader, CombinerBasePassesLightTheTextureAndTakeTheirAlphaFromTheMaps)
{
    const testkit::Rgba surface{0.8f, 0.6f, 0.4f, 0.5f}, gloss{0, 0, 0, 0.6f}, light{0.5f, 0.5f, 1.0f, 1.0f};
    {
        ShaderFixture f(Base);
        f.shader->Compile(kCombiners);
        ExpectRgba(RunPass(*f.shader, 0, In(light, surface, {})), 0.4f, 0.3f, 0.4f, 0.5f, "lit");
        f.shader->ModulateWithLighting = false;
        // The lighting choice is built into the combiner programme, so the changed flag takes
        // effect on compiling again.
        f.shader->Compile(kCombiners);
        ExpectRgba(RunPass(*f.shader, 0, In(light, surface, {})), 0.8f, 0.6f, 0.4f, 0.5f, "unlit");
    }
    {
        ShaderFixture f(BaseBumpGloss);
        f.shader->Compile(kCombiners);
        ExpectRgba(RunPass(*f.shader, 0, In(light, surface, gloss)), 0.4f, 0.3f, 0.4f, 0.3f, "alpha of both maps");
    }
}

TEST_F(Shader, BumpPassesComputeSelfShadowedDiffuseAndTheEighthPowerHighlight)
{
    ShaderFixture f(BaseBumpGloss);
    // The material colours are set before Compile because the programme reads them from the
    // constants stored there. With N.L = 0.6, red is 0.5 * 0.6 + 0.1 = 0.4 and blue 0.125 * 0.6 +
    // 0.1 = 0.175.
    f.shader->Color = {0.5f, 0.25f, 0.125f, 1};
    f.shader->AmbientColor = {0.1f, 0.1f, 0.1f, 1};
    f.shader->Compile(kCombiners);
    const testkit::Rgba up = testkit::EncodeVector(0, 0, 1);
    // Diffuse: Color * N.L + AmbientColor, and only the ambient when the
    // light is below the surface.
    ExpectRgba(RunPass(*f.shader, 1, In({}, up, testkit::EncodeVector(0.8f, 0, 0.6f))), 0.4f, 0.25f, 0.175f, 1.0f,
               "lit from above");
    const testkit::Rgba below = RunPass(*f.shader, 1, In({}, up, testkit::EncodeVector(0, 0.6f, -0.8f)));
    EXPECT_NEAR(below.r, 0.1f, 1e-4f);
    EXPECT_NEAR(below.g, 0.1f, 1e-4f);
    // Specular: (N.H)^8 while the half vector faces the surface, else nothing.
    const float highlight = 0.16777216f;  // 0.8^8
    ExpectRgba(RunPass(*f.shader, 2, In({}, up, testkit::EncodeVector(0.6f, 0, 0.8f))), highlight, highlight, highlight,
               0, "facing");
    // An even power loses the sign: (-0.8)^8 is the same 0.16777216 as on the facing side. Without
    // a separate test of the sign, a highlight would appear behind the surface.
    ExpectRgba(RunPass(*f.shader, 2, In({}, up, testkit::EncodeVector(0.6f, 0, -0.8f))), 0, 0, 0, 0, "behind");
}

// Red of the first case is 0.5 * 0.5 + 0.1 = 0.35. With transparency just the lit surface is
// scaled by its alpha, 0.25 * 0.5 + 0.1 = 0.225, and the environment keeps its full strength.
TEST_F(Shader, MergedCombinerStagesAddTheEnvironmentOrBlendTheLaidOverTexture)
{
    const testkit::Rgba surface{0.5f, 0.4f, 0.2f, 0.5f}, light{0.5f, 1.0f, 1.0f, 1.0f};
    {
        ShaderFixture f(BaseEnv);
        f.shader->Compile(kCombiners);
        const testkit::Rgba env{0.1f, 0.2f, 0.3f, 1};
        ExpectRgba(RunPass(*f.shader, 0, In(light, surface, env)), 0.35f, 0.6f, 0.5f, 0.5f, "surface + environment");
        f.shader->HasTransparency = true;
        f.shader->Compile(kCombiners);
        EXPECT_EQ(f.shader->FrameBufferBlendOp[0], 36);
        ExpectRgba(RunPass(*f.shader, 0, In(light, surface, env)), 0.225f, 0.4f, 0.4f, 0.5f, "pre-multiplied");
    }
    {
        ShaderFixture f(Base);
        f.shader->Compile(kCombiners);
        Ref<j4Texture> marks = MakeTexture("Marks");
        marks->AddRef();
        f.shader->AppendTextureStage(marks.get());
        // t1a * (primary * t1) + (1 - t1a) * (t0 * primary)
        const testkit::Rgba mark{1.0f, 0.0f, 0.0f, 0.25f};
        ExpectRgba(RunPass(*f.shader, 0, In(light, surface, mark)), 0.25f * 0.5f + 0.75f * 0.25f, 0.75f * 0.4f,
                   0.75f * 0.2f, 0.5f, "laid over");
    }
}

// Writes one shader as a graph file and reads it back through the registry.
Ref<j4Shader> RoundTrip(j4Shader& shader, const std::string& extension, std::string* text = nullptr)
{
    testkit::TempDir dir;
    const std::string path = dir.File("shader" + extension);
    {
        testkit::NodeSet out;
        out.Add(&shader);
        EXPECT_TRUE(testkit::WriteGraphFile(out, path));
    }
    if (text) {
        *text = testkit::ReadBytes(path);
    }
    testkit::NodeSet in;
    EXPECT_TRUE(testkit::ReadGraphFile(in, path));
    // One node is expected because just the shader was written. Its textures come back as ids
    // without nodes, which is why callers compare GetID instead of pointers.
    if (in.Nodes().size() != 1 || !in.Nodes()[0]->IsExactType(j4TypeShader)) {
        // ASSERT macros need a function that returns void, so the failure is recorded here and an
        // empty Ref returned, which callers test before use.
        ADD_FAILURE() << "no shader read back";
        return Ref<j4Shader>();
    }
    // The returned Ref needs a count of its own, as the node set goes out of scope on return.
    in.Nodes()[0]->AddRef();
    return Ref<j4Shader>(static_cast<j4Shader*>(in.Nodes()[0]));
}

TEST_F(Shader, FilesKeepTheMaterialTheMapsAndTheFlags)
{
    for (const char* extension : {".zna", ".znb"}) {
        ShaderFixture f(BaseHighlightEnv);
        j4Shader& s = *f.shader;
        s.AmbientColor = {0.1f, 0.2f, 0.3f, 0.4f};
        s.Color = {1, 0.5f, 0.25f, 1};
        s.Transparency = 0.5f;
        s.RefractionIndex = 1.33f;
        s.BumpDepth = 3;
        s.IsBumpMapLOD = true;
        s.HasTransparency = true;
        s.ReflectsLights = true;
        // This reference is separate from the highlight entry in TextureMaps. Both name the same
        // texture and both have to survive the file.
        s.HighlightTexture.Assign(f.highlight.get());
        Ref<j4Shader> back = RoundTrip(s, extension);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->AmbientColor.z, 0.3f);
        EXPECT_EQ(back->Color.y, 0.5f);
        EXPECT_EQ(back->Transparency, 0.5f);
        EXPECT_EQ(back->BumpDepth, 3.0f);
        EXPECT_TRUE(back->IsBumpMapLOD);
        EXPECT_TRUE(back->HasTransparency);
        EXPECT_TRUE(back->ReflectsLights);
        EXPECT_FALSE(back->Refractive);
        EXPECT_EQ(back->HighlightTexture.GetID(), f.highlight->NodeID);
        ASSERT_EQ(back->TextureMaps.size(), 3u);
        EXPECT_EQ(back->TextureMaps.at(j4Shader::EnvironmentMap).TexCoordIndex, 1);
        EXPECT_EQ(back->TextureMaps.at(j4Shader::HighlightMap).Texture.GetID(), f.highlight->NodeID);
    }
}

TEST_F(Shader, ReadingDecidesWhetherTexturesAreLitByTheRefractionIndex)
{
    struct Case {
        float refraction;
        bool modulate;
    } cases[] = {{0.2f, false}, {0.21f, true}, {0.0f, false}};
    for (const Case& c : cases) {
        Ref<j4Shader> shader = MakeNode<j4Shader>("S");
        EXPECT_TRUE(shader->ModulateWithLighting);  // made in code
        shader->RefractionIndex = c.refraction;
        Ref<j4Shader> back = RoundTrip(*shader, ".znb");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ModulateWithLighting, c.modulate) << c.refraction;
    }
}

TEST_F(Shader, ARepeatedMapTypeKeepsTheFirstAndWritesOneRenumbered)
{
    ShaderFixture f(BaseEnv);
    // Marks the environment entry, so that the index 0 found after reading proves that the first
    // of the two base entries was kept.
    f.shader->TextureMaps[j4Shader::EnvironmentMap].TexCoordIndex = 6;
    std::string text;
    RoundTrip(*f.shader, ".zna", &text);
    // Turn the environment map (sub-section 1) into a second base map.
    const std::size_t second = text.find("TextureMap_1");
    ASSERT_NE(second, std::string::npos);
    // Searching from the second sub-section on keeps the edit away from the first one. The 9
    // passed to replace is the length of "MapType 8".
    const std::size_t type = text.find("MapType 8", second);
    ASSERT_NE(type, std::string::npos);
    text.replace(type, 9, "MapType 0");
    testkit::TempDir dir;
    const std::string path = dir.Write("edited.zna", text);
    testkit::NodeSet in;
    ASSERT_TRUE(testkit::ReadGraphFile(in, path));
    // The node belongs to the set, which therefore has to live until the second round trip is
    // done.
    auto* back = static_cast<j4Shader*>(in.Nodes().at(0));
    ASSERT_EQ(back->TextureMaps.size(), 1u);
    EXPECT_EQ(back->TextureMaps.at(j4Shader::BaseMap).TexCoordIndex, 0);

    std::string rewritten;
    RoundTrip(*back, ".zna", &rewritten);
    EXPECT_NE(rewritten.find("TextureMap_0"), std::string::npos);
    EXPECT_EQ(rewritten.find("TextureMap_1"), std::string::npos);
}

TEST_F(Shader, AFileWithANegativeMapCountIsRefused)
{
    ShaderFixture f(Base);
    std::string text;
    RoundTrip(*f.shader, ".zna", &text);
    const std::size_t count = text.find("TextureMaps 1");
    ASSERT_NE(count, std::string::npos);
    // The 13 characters of "TextureMaps 1" are replaced. A negative count fails the whole read
    // instead of passing for an empty list.
    text.replace(count, 13, "TextureMaps -5");
    testkit::TempDir dir;
    testkit::NodeSet in;
    testkit::DebugCapture debug;
    EXPECT_FALSE(testkit::ReadGraphFile(in, dir.Write("bad.zna", text)));
}

}  // namespace

namespace {

// Makes normal maps with a real id, as the register-combiner cards do.
class NormalMapRenderer : public RecordingRenderer {
public:
    // Calls the base version so that the upload is still recorded, then returns a fixed id that
    // the test can recognise in the deletion.
    int32_t UploadNormalMap(const uint8_t* heights, int32_t width, int32_t height, float bumpDepth) override
    {
        RecordingRenderer::UploadNormalMap(heights, width, height, bumpDepth);
        return 7;
    }
};

}  // namespace

TEST(NormalMapTexture, NewHeightsGiveTheUploadedNormalMapBackAndUploadAgain)
{
    NormalMapRenderer r;  // outlives the texture it binds
    Ref<j4NormalMapTexture> normals = MakeNode<j4NormalMapTexture>();
    ASSERT_TRUE(normals->AllocatePixelMaps(1));
    const std::uint8_t heights[4] = {0, 50, 100, 150};
    ASSERT_TRUE(normals->SetHeightMap(heights, 2, 2, 1));
    normals->Bind(&r, 0, 0);
    ASSERT_EQ(normals->PixelMapHandleArray[0], 7);

    // The same heights are passed again, so it is the call itself and not a difference in content
    // that discards the upload. The deletion happens here, before the next Bind, through the
    // renderer of the earlier one.
    ASSERT_TRUE(normals->SetHeightMap(heights, 2, 2, 1));
    ASSERT_EQ(r.Count("DeleteTexture"), 1u);
    EXPECT_EQ(r.Last("DeleteTexture")->args[0], 7);
    normals->Bind(&r, 0, 0);
    EXPECT_EQ(r.Count("UploadNormalMap"), 2u);
}
