/*
 * Turns the material read from a graph file into a list of render passes and hands that list to
 * the renderer. Read fills the colours and a table of texture maps; ResolveConnections turns the
 * map references into nodes and calls Compile, which writes the per-pass arrays for one of three
 * kinds of card: register combiners, texture-environment combine, or plain single texturing.
 * AppendTextureStage may then lay further textures over the result, and Apply sends the arrays to
 * the renderer. These steps share the arrays and nRenderPasses, the index of the next free pass.
 * The capabilities remembered by Compile decide which of the arrays hold the meaning, so the later
 * steps ask Capabilities() rather than the current renderer setting.
 */
#include "engine/render/j4Shader.h"

#include <cstdio>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4BumpTextures.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4Combiner.h"
#include "engine/render/j4Renderer.h"
#include "platform/debug.h"

using namespace j4rc;

namespace {

// The interpolated vertex colour alone, without texture. Code that later sets just arg1, arg2 and
// op keeps the factors given here, so a stage that wants the alpha of its second argument has to
// set operand2 itself.
constexpr j4StageBlend kDefaultColorBlend{ArgIteratedDiffuseColor, ArgNone, ArgNone, OpUseArg1, FactorSrcColor,
                                          FactorSrcColor, 1.0f};
constexpr j4StageBlend kDefaultAlphaBlend{ArgIteratedAlpha, ArgNone, ArgNone, OpUseArg1, FactorSrcAlpha,
                                          FactorSrcAlpha, 1.0f};

// The frame-buffer operations of the passes (stage-operation values).
constexpr std::int32_t kReplace = OpUseArg1;
constexpr std::int32_t kAdd = OpAdd;
constexpr std::int32_t kTextureAlphaBlend = OpBlendOnTextureAlpha;
constexpr std::int32_t kSourceAlphaBlend = OpBlendOnSourceAlpha;
// Source times the alpha already in the frame buffer, plus what is there. The specular bump pass
// uses it, so the alpha left by the passes before it scales the highlight.
constexpr std::int32_t kAddByDestinationAlpha = OpSrcXDstAlphaPlusDst;
constexpr std::int32_t kMultiply = 33;
// For a pass whose surface colour is already multiplied by its alpha. A reflection added to that
// colour then keeps its full strength, where kSourceAlphaBlend would fade it with the surface.
constexpr std::int32_t kPremultipliedBlend = 36;

// Texture-coordinate sources of the bump passes' cube-map stages.
constexpr std::int32_t kDiffuseBumpVectors = 30;
// Must differ from the diffuse value, because Apply recognises the first bump pass by finding
// kDiffuseBumpVectors in a stage.
constexpr std::int32_t kSpecularBumpVectors = 31;

// A combiner stage as it is before a compile writes it: stage s reads its own
// texture unit.
j4CombinerStage DefaultCombinerStage(int s)
{
    j4CombinerStage stage{};
    // Units 0 and 1 are the two that exist here, so a stage after the first reads unit 1.
    const std::uint32_t texture = s == 0 ? Texture0 : Texture1;
    SetInput(stage, RGBHalf, A, Primary, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, B, texture, UnsignedInvert, RGB);
    SetInput(stage, RGBHalf, C, Zero, UnsignedIdentity, RGB);
    SetInput(stage, RGBHalf, D, Zero, UnsignedIdentity, RGB);
    // The targets are those of the product AB, the product CD and their sum, in that order.
    SetOutput(stage, RGBHalf, Spare0, Discard, Discard);
    SetInput(stage, AlphaHalf, A, Primary, UnsignedInvert, Alpha);
    SetInput(stage, AlphaHalf, B, texture, UnsignedInvert, Alpha);
    // Zero inverted is 1, so C times D adds 1 to a product that is not negative, and the sum
    // clamps to 1: the default alpha is opaque. A pass that needs another alpha has to replace
    // these inputs or the output.
    SetInput(stage, AlphaHalf, C, Zero, UnsignedInvert, Alpha);
    SetInput(stage, AlphaHalf, D, Zero, UnsignedInvert, Alpha);
    SetOutput(stage, AlphaHalf, Discard, Discard, Spare0);
    return stage;
}

// The final combiner that passes spare 0 through.
j4FinalCombiner DefaultFinalCombiner()
{
    // The final combiner yields A*B + (1 - A)*C + D as colour and G as alpha; E and F form a
    // product that the others can read as ETimesF. With A, B and C at zero, D alone remains.
    j4FinalCombiner final{};
    for (Variable v : {A, B, C, E, F}) {
        SetFinal(final, v, Zero, UnsignedIdentity, RGB);
    }
    SetFinal(final, D, Spare0, UnsignedIdentity, RGB);
    SetFinal(final, G, Spare0, UnsignedIdentity, Alpha);
    return final;
}

// Gives an empty string for a node without a name, since a null pointer must not reach the %s of
// the messages.
const char* NameOf(const j4Base& node)
{
    return node.NodeName.Text() ? node.NodeName.Text() : "";
}

// The stage-0 texture reference of a pass, as an attribute.
template <int Pass>
void* StageZeroTexture(j4Base& node)
{
    // The pass is a template argument because an accessor receives just the node; each pass thus
    // gets a function of its own.
    return &static_cast<j4Shader&>(node).pTexture[Pass][0];
}

// The node a texture reference holds when it is a texture.
j4Texture* AsTexture(const j4NodeRef& ref)
{
    // An empty reference and a node of another type both give null, so callers handle a wrong node
    // as a missing texture.
    j4Base* node = ref.Get();
    return node && node->IsA(j4TypeTexture) ? static_cast<j4Texture*>(node) : nullptr;
}

}  // namespace

// Gives null when memory runs out instead of throwing. The flags have no effect.
j4Base* j4Shader::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Shader;
}

// Starts with zero passes and default stages, so AppendTextureStage can add a pass even to a
// shader that Compile never filled.
j4Shader::j4Shader()
{
    ResetPasses();
}

// Entries are numbered by the order of the Add calls, after those of the base class. The unnamed
// ones at the end can be found by number alone, so inserting or moving an entry shifts what an
// index reaches.
void j4Shader::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    // A colour, then its four components.
    auto colour = [&table](const char* name, const char* const components[4], j4AttributeAccessor whole,
                           j4AttributeAccessor r, j4AttributeAccessor g, j4AttributeAccessor b,
                           j4AttributeAccessor a) {
        table.Add(name, AttributeVector4D, whole);
        table.Add(components[0], AttributeFloat, r);
        table.Add(components[1], AttributeFloat, g);
        table.Add(components[2], AttributeFloat, b);
        table.Add(components[3], AttributeFloat, a);
    };
// A macro, because the field's name has to become both the attribute strings and the member access
// inside the accessors, which capture nothing.
#define J4_SHADER_COLOUR(Field)                                                                                  \
    {                                                                                                            \
        static const char* const names[4] = {#Field "R", #Field "G", #Field "B", #Field "A"};                  \
        colour(#Field, names, [](j4Base& n) -> void* { return &static_cast<j4Shader&>(n).Field; },             \
               [](j4Base& n) -> void* { return &static_cast<j4Shader&>(n).Field.x; },                          \
               [](j4Base& n) -> void* { return &static_cast<j4Shader&>(n).Field.y; },                          \
               [](j4Base& n) -> void* { return &static_cast<j4Shader&>(n).Field.z; },                          \
               [](j4Base& n) -> void* { return &static_cast<j4Shader&>(n).Field.w; });                         \
    }
    // Each colour makes five entries, for example AmbientColor, AmbientColorR, AmbientColorG,
    // AmbientColorB and AmbientColorA, so these four lines add 20. The component entries point
    // into the same vector as the whole colour.
    J4_SHADER_COLOUR(AmbientColor)
    J4_SHADER_COLOUR(Color)
    J4_SHADER_COLOUR(SpecularColor)
    J4_SHADER_COLOUR(IncandescenceColor)
#undef J4_SHADER_COLOUR
    table.Add("Transparency", AttributeFloat, &AttributeField<&j4Shader::Transparency>);
    table.Add("Reflectivity", AttributeFloat, &AttributeField<&j4Shader::Reflectivity>);
    table.Add("Eccentricity", AttributeFloat, &AttributeField<&j4Shader::Eccentricity>);
    table.Add("SpecularRollOff", AttributeFloat, &AttributeField<&j4Shader::SpecularRollOff>);
    table.Add("GlowIntensity", AttributeFloat, &AttributeField<&j4Shader::GlowIntensity>);
    table.Add("RefractionIndex", AttributeFloat, &AttributeField<&j4Shader::RefractionIndex>);
    table.Add("nRenderPasses", AttributeLong, &AttributeField<&j4Shader::nRenderPasses>);
    table.Add("nBlendStages", AttributeLongPointer,
              [](j4Base& n) -> void* { return static_cast<j4Shader&>(n).nBlendStages; });
    table.Add("pTexture", AttributeBaseNodePointer, &StageZeroTexture<0>);
    table.Add("ColorBlend", AttributeGenericStructPointer,
              [](j4Base& n) -> void* { return static_cast<j4Shader&>(n).ColorBlend; });
    table.Add("AlphaBlend", AttributeGenericStructPointer,
              [](j4Base& n) -> void* { return static_cast<j4Shader&>(n).AlphaBlend; });
    table.Add("TexCoordGenFn", AttributeLongPointer,
              [](j4Base& n) -> void* { return static_cast<j4Shader&>(n).TexCoordGenFn; });
    table.Add("TexCoordTransform", AttributeMatrix4DPointer,
              [](j4Base& n) -> void* { return static_cast<j4Shader&>(n).TexCoordTransform; });
    table.Add("FrameBufferBlendOp", AttributeLongPointer,
              [](j4Base& n) -> void* { return static_cast<j4Shader&>(n).FrameBufferBlendOp; });
    table.Add("ConstantColor", AttributeVector4DPointer,
              [](j4Base& n) -> void* { return static_cast<j4Shader&>(n).ConstantColor; });
    table.Add("FogEnabled", AttributeBoolPointer,
              [](j4Base& n) -> void* { return static_cast<j4Shader&>(n).FogEnabled; });
    table.Add("Reflective", AttributeBool, &AttributeField<&j4Shader::Reflective>);
    table.Add("ReflectsLights", AttributeBool, &AttributeField<&j4Shader::ReflectsLights>);
    table.Add("ReflectsEnvironment", AttributeBool, &AttributeField<&j4Shader::ReflectsEnvironment>);
    table.Add("Refractive", AttributeBool, &AttributeField<&j4Shader::Refractive>);
    table.Add("HasGlow", AttributeBool, &AttributeField<&j4Shader::HasGlow>);
    // Reached by index only.
    table.Add("", AttributeVoid, nullptr);
    table.Add("", AttributeBaseNodePointer, &AttributeField<&j4Shader::HighlightTexture>);
    // One entry for stage 0 of each pass, 0 to 7. The first reaches the same reference as the
    // named pTexture entry above.
    table.Add("", AttributeBaseNodePointer, &StageZeroTexture<0>);
    table.Add("", AttributeBaseNodePointer, &StageZeroTexture<1>);
    table.Add("", AttributeBaseNodePointer, &StageZeroTexture<2>);
    table.Add("", AttributeBaseNodePointer, &StageZeroTexture<3>);
    table.Add("", AttributeBaseNodePointer, &StageZeroTexture<4>);
    table.Add("", AttributeBaseNodePointer, &StageZeroTexture<5>);
    table.Add("", AttributeBaseNodePointer, &StageZeroTexture<6>);
    table.Add("", AttributeBaseNodePointer, &StageZeroTexture<7>);
}

bool j4Shader::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    return DrawBaseAttributesText(x, y, device);
}

// ------------------------------------------------------------------ files

bool j4Shader::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("SHADER_ATTRIBUTES");
    reader->Read("AmbientColor", &AmbientColor, 1);
    reader->Read("Color", &Color, 1);
    reader->Read("SpecularColor", &SpecularColor, 1);
    reader->Read("IncandescenceColor", &IncandescenceColor, 1);
    reader->Read("Transparency", &Transparency, 1);
    reader->Read("Reflectivity", &Reflectivity, 1);
    reader->Read("Eccentricity", &Eccentricity, 1);
    reader->Read("SpecularRollOff", &SpecularRollOff, 1);
    reader->Read("GlowIntensity", &GlowIntensity, 1);
    reader->Read("RefractionIndex", &RefractionIndex, 1);
    // The refraction index doubles as a switch: 1.0 multiplies the base texture by the vertex
    // lighting, 0.2 or less shows the texture as it is. Write does not store the flag, since the
    // next Read derives it again. Changing RefractionIndex through the attribute table leaves the
    // flag as it was.
    ModulateWithLighting = RefractionIndex > 0.2f;
    reader->Read("BumpDepth", &BumpDepth, 1);
    reader->Read("IsBumpMapLOD", &IsBumpMapLOD, 1);

    // MapType, Texture and TexCoordIndex: 12 bytes a map in the binary form.
    std::int32_t count = 0;
    if (!reader->ReadCount("TextureMaps", &count, 12)) {
        plat::DebugPrintf("j4Shader %s: bad texture map count\n", NameOf(*this));
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // The prefix takes 11 characters and a 32-bit number at most 11 more, so 32 bytes hold the
        // name and its terminator.
        char section[32];
        std::snprintf(section, sizeof section, "TextureMap_%d", i);
        reader->BeginSection(section);
        std::int32_t type = 0;
        j4TextureMapEntry entry;
        reader->Read("MapType", &type, 1);
        reader->Read("Texture", &entry.Texture, 1);
        reader->Read("TexCoordIndex", &entry.TexCoordIndex, 1);
        reader->EndSection();
        // PutMap adds this index to TexGenUseTexCoord0, so a value out of range would select some
        // unrelated coordinate source. The map itself is kept.
        if (entry.TexCoordIndex < 0 || entry.TexCoordIndex >= TexCoordSets) {
            plat::DebugPrintf("j4Shader %s: texture map %d uses coordinate set %d; set 0 instead\n",
                              NameOf(*this), type, entry.TexCoordIndex);
            entry.TexCoordIndex = 0;
        }
        // The first map of a type stays.
        TextureMaps.try_emplace(type, std::move(entry));
    }

    reader->Read("HighlightTexture", &HighlightTexture, 1);
    reader->Read("Reflective", &Reflective, 1);
    reader->Read("ReflectsLights", &ReflectsLights, 1);
    reader->Read("ReflectsEnvironment", &ReflectsEnvironment, 1);
    reader->Read("Refractive", &Refractive, 1);
    reader->Read("HasGlow", &HasGlow, 1);
    reader->Read("HasTransparency", &HasTransparency, 1);
    reader->EndSection();
    return true;
}

// Stores the material and its maps but none of the compiled passes, which ResolveConnections
// builds again after a load.
bool j4Shader::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    // The call stands before "&& ok" so that it runs even after an earlier failure: sections stay
    // paired and the result still remembers the first error. Swapping the operands would skip the
    // remaining writes.
    ok = writer->BeginSection("SHADER_ATTRIBUTES") && ok;
    ok = writer->Write("AmbientColor", &AmbientColor, 1) && ok;
    ok = writer->Write("Color", &Color, 1) && ok;
    ok = writer->Write("SpecularColor", &SpecularColor, 1) && ok;
    ok = writer->Write("IncandescenceColor", &IncandescenceColor, 1) && ok;
    ok = writer->Write("Transparency", &Transparency, 1) && ok;
    ok = writer->Write("Reflectivity", &Reflectivity, 1) && ok;
    ok = writer->Write("Eccentricity", &Eccentricity, 1) && ok;
    ok = writer->Write("SpecularRollOff", &SpecularRollOff, 1) && ok;
    ok = writer->Write("GlowIntensity", &GlowIntensity, 1) && ok;
    ok = writer->Write("RefractionIndex", &RefractionIndex, 1) && ok;
    ok = writer->Write("BumpDepth", &BumpDepth, 1) && ok;
    ok = writer->Write("IsBumpMapLOD", &IsBumpMapLOD, 1) && ok;
    const std::int32_t count = static_cast<std::int32_t>(TextureMaps.size());
    ok = writer->Write("TextureMaps", &count, 1) && ok;
    std::int32_t i = 0;
    for (const auto& [type, entry] : TextureMaps) {
        char section[32];
        // The number is the position in the table, counted from 0 as Read expects. The map's type
        // is stored inside the section.
        std::snprintf(section, sizeof section, "TextureMap_%d", i++);
        ok = writer->BeginSection(section) && ok;
        ok = writer->Write("MapType", &type, 1) && ok;
        ok = writer->Write("Texture", &entry.Texture, 1) && ok;
        ok = writer->Write("TexCoordIndex", &entry.TexCoordIndex, 1) && ok;
        ok = writer->EndSection() && ok;
    }
    ok = writer->Write("HighlightTexture", &HighlightTexture, 1) && ok;
    ok = writer->Write("Reflective", &Reflective, 1) && ok;
    ok = writer->Write("ReflectsLights", &ReflectsLights, 1) && ok;
    ok = writer->Write("ReflectsEnvironment", &ReflectsEnvironment, 1) && ok;
    ok = writer->Write("Refractive", &Refractive, 1) && ok;
    ok = writer->Write("HasGlow", &HasGlow, 1) && ok;
    ok = writer->Write("HasTransparency", &HasTransparency, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

// Compile has to come last: the passes copy the texture references, and the bump passes read the
// pixels of the bump image, so the ids must have become nodes by then.
void j4Shader::ResolveConnections(j4NodeLookup* graph)
{
    j4Base::ResolveConnections(graph);
    for (auto& [type, entry] : TextureMaps) {
        entry.Texture.Resolve(graph);
    }
    HighlightTexture.Resolve(graph);
    Compile();
}

// The passes hold references beside those of the map table, so both are released. The generated
// normal and cube maps are held by the passes alone and are let go here as well.
void j4Shader::ReleaseReferences()
{
    j4Base::ReleaseReferences();
    for (auto& [type, entry] : TextureMaps) {
        entry.Texture.Release();
    }
    for (auto& pass : pTexture) {
        for (j4NodeRef& stage : pass) {
            stage.Release();
        }
    }
    HighlightTexture.Release();
}

// ---------------------------------------------------------------- compile

void j4Shader::ResetPasses()
{
    // Resets every pass up to kMaxPasses, used or not. The functions that build a pass write just
    // the fields that differ from these defaults; a pass appended on a combiner card, for example,
    // relies on the combiner count of 1.
    nRenderPasses = 0;
    for (int p = 0; p < kMaxPasses; ++p) {
        nBlendStages[p] = 0;
        FrameBufferBlendOp[p] = kReplace;
        for (std::uint8_t& channel : ColorWriteMask[p]) {
            channel = 1;
        }
        FogEnabled[p] = false;
        PassLit[p] = false;
        nCombinerStages[p] = 1;
        FinalCombiner[p] = DefaultFinalCombiner();
        for (int s = 0; s < kStages; ++s) {
            // Also drops textures that AppendTextureStage laid over and the maps generated by an
            // earlier compile.
            pTexture[p][s].Release();
            ColorBlend[p][s] = kDefaultColorBlend;
            AlphaBlend[p][s] = kDefaultAlphaBlend;
            TexCoordGenFn[p][s] = TexGenNone;
            TexCoordTransform[p][s] = Matrix4D::Identity;
            ConstantColor[p][s] = Vector4D{1, 1, 1, 1};
            CombinerStage[p][s] = DefaultCombinerStage(s);
            CombinerConstantColor[p][s] = Vector4D{0, 0, 0, 0};
        }
    }
    // Plain pointers without a reference of their own. The textures behind them were held by the
    // stages released above, so the pointers must go too.
    NormalMapTexture = nullptr;
    CubeMapTexture = nullptr;
    HasBumpPasses = false;
}

// Null when the material has no map of this type. Callers that dereference the result directly
// rely on a check made earlier, in Compile for the base, bump, highlight and environment maps.
const j4TextureMapEntry* j4Shader::Map(std::int32_t type) const
{
    auto found = TextureMaps.find(type);
    return found != TextureMaps.end() ? &found->second : nullptr;
}

// Sets the texture and its coordinates but not the blending. Coordinate sets follow one another
// from TexGenUseTexCoord0, so index 1 becomes TexGenUseTexCoord0 + 1; Read has already forced the
// index into range.
void j4Shader::PutMap(const j4TextureMapEntry& entry, int pass, int stage)
{
    pTexture[pass][stage].CopyFrom(entry.Texture);
    TexCoordGenFn[pass][stage] = entry.TexCoordIndex + TexGenUseTexCoord0;
}

// Texture times vertex lighting, or the texture alone when the material is not lit. Alpha comes
// from the texture in both cases, so the alpha of the vertices plays no part. The combine and
// plain cards use it; combiner passes do the same in their own registers.
void j4Shader::LitModulation(int pass, int stage)
{
    j4StageBlend& colour = ColorBlend[pass][stage];
    colour.arg1 = ArgTextureColor;
    if (ModulateWithLighting) {
        colour.arg2 = ArgIteratedDiffuseColor;
        colour.op = OpModulate;
    } else {
        colour.arg2 = ArgNone;
        colour.op = OpUseArg1;
    }
    j4StageBlend& alpha = AlphaBlend[pass][stage];
    alpha.arg1 = ArgTextureAlpha;
    alpha.arg2 = ArgNone;
    alpha.op = OpUseArg1;
}

// Compiles for the capabilities the renderer has at this moment.
void j4Shader::Compile()
{
    Compile(RendererCapabilities);
}

// Builds the passes from the map table. A combiner card with a bump map and a nonzero
// Eccentricity, for example, gets three: base, diffuse bump and specular bump.
void j4Shader::Compile(std::uint32_t capabilities)
{
    // Remembered so that Apply and AppendTextureStage keep treating the arrays as this call filled
    // them, even if RendererCapabilities changes later.
    compiledCapabilities_ = capabilities;
    compiled_ = true;
    // Without a base map the arrays stay as they are, which means no passes on a fresh shader.
    // This test also lets the base-pass functions dereference the base map.
    if (!Map(BaseMap)) {
        return;
    }
    ResetPasses();
    const bool combiners = (capabilities & CapRegisterCombiners) != 0;
    const bool combine = (capabilities & CapTextureEnvCombine) != 0;

    // Combiners win when a card reports both capabilities.
    if (combiners) {
        RegisterCombinerBasePass();
    } else {
        // The combine card fogs no pass of its own.
        SingleTextureBasePass(!combine);
    }
    // Bump passes end the list: the highlight and environment maps are then left out. When they
    // cannot be made, the card falls through to the steps below with the base pass it already has.
    if (combiners && Map(BumpMap) && AddBumpPasses()) {
        HasBumpPasses = true;
        return;
    }
    if (combine && Map(HighlightMap)) {
        AddHighlightPass();
    }
    // Comes last because it tries to merge into whatever pass is last at this point.
    if (Map(EnvironmentMap)) {
        AddEnvironmentMap(capabilities);
    }
}

// Pass 0 for cards without combiners. The caller has checked that a base map exists.
void j4Shader::SingleTextureBasePass(bool fog)
{
    PutMap(*Map(BaseMap), 0, 0);
    LitModulation(0, 0);
    FrameBufferBlendOp[0] = HasTransparency ? kSourceAlphaBlend : kReplace;
    FogEnabled[0] = fog;
    PassLit[0] = true;
    nBlendStages[0] = 1;
    nRenderPasses = 1;
}

// Pass 0 for combiner cards: the base texture, lit or not, with an alpha that later passes can
// use. It needs a base map, as the other base pass does.
void j4Shader::RegisterCombinerBasePass()
{
    PutMap(*Map(BaseMap), 0, 0);
    FrameBufferBlendOp[0] = HasTransparency ? kSourceAlphaBlend : kReplace;
    // The gloss map matters only together with a bump map: its alpha goes into the frame buffer,
    // where the specular bump pass reads it as its strength. A pass with gloss uses both stages,
    // which keeps AddEnvironmentMap and AppendTextureStage from merging anything into it.
    const j4TextureMapEntry* gloss = Map(BumpMap) ? Map(GlossMap) : nullptr;
    if (gloss) {
        PutMap(*gloss, 0, 1);
        nBlendStages[0] = 2;
    } else {
        nBlendStages[0] = 1;
    }
    nCombinerStages[0] = 1;
    FogEnabled[0] = false;
    PassLit[0] = true;
    CombinerConstantColor[0][0] = Color;

    j4CombinerStage& stage = CombinerStage[0][0];
    SetInput(stage, RGBHalf, A, Texture0, UnsignedIdentity, RGB);
    if (ModulateWithLighting) {
        SetInput(stage, RGBHalf, B, Primary, UnsignedIdentity, RGB);
    } else {
        // Zero inverted is 1, so the product is the texture unchanged. The same trick serves
        // wherever a factor has to drop out.
        SetInput(stage, RGBHalf, B, Zero, UnsignedInvert, RGB);
    }
    SetOutput(stage, RGBHalf, Spare0, Discard, Discard);
    if (gloss) {
        // Base alpha times gloss alpha: 0.5 and 0.5 leave 0.25 as the pass's alpha.
        SetInput(stage, AlphaHalf, A, Texture0, UnsignedIdentity, Alpha);
        SetInput(stage, AlphaHalf, B, Texture1, UnsignedIdentity, Alpha);
    } else {
        SetInput(stage, AlphaHalf, A, Zero, UnsignedInvert, Alpha);
        SetInput(stage, AlphaHalf, B, Texture0, UnsignedIdentity, Alpha);
    }
    SetInput(stage, AlphaHalf, C, Zero, UnsignedIdentity, Alpha);
    SetOutput(stage, AlphaHalf, Spare0, Discard, Discard);

    j4FinalCombiner& final = FinalCombiner[0];
    // With A at 1 the final combiner gives B, the colour in spare 0, and nothing of C.
    SetFinal(final, A, Zero, UnsignedInvert, RGB);
    SetFinal(final, B, Spare0, UnsignedIdentity, RGB);
    for (Variable v : {C, D, E, F}) {
        SetFinal(final, v, Zero, UnsignedIdentity, RGB);
    }
    SetFinal(final, G, Spare0, UnsignedIdentity, Alpha);
    nRenderPasses = 1;
}

// Adds one or two passes that compute the lighting per pixel from a normal map and a cube map made
// here. Each return of false comes before a pass is written, so Compile can carry on with the list
// as it was. The caller has checked that the bump map exists.
bool j4Shader::AddBumpPasses()
{
    // The normal map is made from the bump image's first channel; without
    // the image there is nothing to bump with.
    j4Texture* bump = AsTexture(Map(BumpMap)->Texture);
    const std::uint8_t* heights = bump && bump->nAnimationPixelMaps > 0 ? bump->GetPixelMap(0) : nullptr;
    if (!heights) {
        plat::DebugPrintf("j4Shader %s: the bump map has no image; no bump passes\n",
                          NameOf(*this));
        return false;
    }
    // The specular pass is wanted only with a nonzero Eccentricity. Room is checked for both
    // passes at once, so the diffuse one is never added without the specular one it needs.
    const int needed = Eccentricity != 0.0f ? 2 : 1;
    if (nRenderPasses + needed > kMaxPasses) {
        return false;
    }

    auto* normals = new (std::nothrow) j4NormalMapTexture;
    auto* cube = new (std::nothrow) j4CubeMapTexture;
    // The order guards the calls: && stops at the first failure, so neither pointer is used when
    // its allocation gave null.
    bool made = normals && cube && normals->AllocatePixelMaps(1) && cube->AllocatePixelMaps(1) &&
                normals->SetHeightMap(heights, bump->Width, bump->Height, bump->BytesPerPixel);
    if (!made) {
        // Either object may exist without the other, so each is tested before its reference is
        // given back.
        if (normals) {
            normals->Release();
        }
        if (cube) {
            cube->Release();
        }
        return false;
    }
    normals->BindAttributeTable();
    cube->BindAttributeTable();
    normals->BumpDepth = BumpDepth;
    // A shader named "wall" gets the textures "NormalMap_wall" and "CubeMap_wall".
    j4String label("NormalMap_");
    label.Append(NameOf(*this));
    normals->SetName(label.Text());
    label.Assign("CubeMap_");
    label.Append(NameOf(*this));
    cube->SetName(label.Text());
    NormalMapTexture = normals;
    CubeMapTexture = cube;
    // The normal map follows the coordinate set of the base map, not the one stored with the bump
    // map.
    const std::int32_t baseCoords = Map(BaseMap)->TexCoordIndex + TexGenUseTexCoord0;

    // Diffuse: the frame buffer is multiplied by self-shadow * (Color * N.L) + AmbientColor.
    int p = nRenderPasses;
    // Each Assign adds a reference for the stage. That is what keeps the textures alive when the
    // function drops its own at the end.
    pTexture[p][0].Assign(normals);
    pTexture[p][1].Assign(cube);
    TexCoordGenFn[p][0] = baseCoords;
    TexCoordGenFn[p][1] = kDiffuseBumpVectors;
    FrameBufferBlendOp[p] = kMultiply;
    nBlendStages[p] = 2;
    FogEnabled[p] = false;
    PassLit[p] = false;
    nCombinerStages[p] = 2;
    CombinerConstantColor[p][0] = AmbientColor;
    CombinerConstantColor[p][1] = Color;
    {
        j4CombinerStage& s0 = CombinerStage[p][0];
        // ExpandNormal turns a stored 0..1 into -1..1, so 0.5 means 0. The dot product of the
        // normal and the light vector, N.L, lands in spare 0.
        SetInput(s0, RGBHalf, A, Texture0, ExpandNormal, RGB);
        SetInput(s0, RGBHalf, B, Texture1, ExpandNormal, RGB);
        SetOutput(s0, RGBHalf, Spare0, Discard, Discard, kABDot);
        SetInput(s0, AlphaHalf, A, Zero, UnsignedInvert, Alpha);
        SetInput(s0, AlphaHalf, B, Texture1, ExpandNormal, Blue);
        SetInput(s0, AlphaHalf, C, Zero, UnsignedInvert, Alpha);
        SetInput(s0, AlphaHalf, D, Texture1, ExpandNormal, Blue);
        // Self-shadow: A and C are 1, so the sum is twice the light vector's z, and the scale
        // makes it eight times. A z of 0.0625 gives 0.5 and 0.125 or more gives full light; below
        // zero the final combiner's unsigned input clamps it to 0. The steep ramp avoids a hard
        // edge where the light sinks behind the surface.
        SetOutput(s0, AlphaHalf, Discard, Discard, Spare0, 0, ScaleByFour);
        j4CombinerStage& s1 = CombinerStage[p][1];
        SetInput(s1, RGBHalf, A, Spare0, UnsignedIdentity, RGB);
        // The unsigned input clamps a negative N.L to 0 before it is multiplied by the alpha of
        // the normal map.
        SetInput(s1, RGBHalf, B, Texture0, UnsignedIdentity, Alpha);
        SetOutput(s1, RGBHalf, Spare0, Discard, Discard);
        // Keeps the self-shadow in spare 0's alpha alive for the final combiner. The default
        // output of this stage would overwrite it with 1.
        SetOutput(s1, AlphaHalf, Discard, Discard, Discard);
        j4FinalCombiner& final = FinalCombiner[p];
        // With a shadow of 0.5, a Color component of 0.8, an N.L of 0.5 and an ambient of 0.2 this
        // gives 0.5 * 0.4 + 0.2 = 0.4; a frame-buffer value of 0.6 then becomes 0.24.
        SetFinal(final, A, Spare0, UnsignedIdentity, Alpha);
        SetFinal(final, B, ETimesF, UnsignedIdentity, RGB);
        SetFinal(final, C, Zero, UnsignedIdentity, RGB);
        SetFinal(final, D, Constant0, UnsignedIdentity, RGB);
        SetFinal(final, E, Constant1, UnsignedIdentity, RGB);
        SetFinal(final, F, Spare0, UnsignedIdentity, RGB);
        SetFinal(final, G, Spare0, UnsignedIdentity, Alpha);
    }
    ++nRenderPasses;

    // Specular: (N.H)^8 added where the frame buffer's alpha lets it.
    if (Eccentricity != 0.0f) {
        p = nRenderPasses;
        pTexture[p][0].Assign(normals);
        pTexture[p][1].Assign(cube);
        TexCoordGenFn[p][0] = baseCoords;
        TexCoordGenFn[p][1] = kSpecularBumpVectors;
        FrameBufferBlendOp[p] = kAddByDestinationAlpha;
        nBlendStages[p] = 2;
        FogEnabled[p] = false;
        PassLit[p] = false;
        nCombinerStages[p] = 2;
        j4CombinerStage& s0 = CombinerStage[p][0];
        SetInput(s0, RGBHalf, A, Texture0, ExpandNormal, RGB);
        SetInput(s0, RGBHalf, B, Texture1, ExpandNormal, RGB);
        SetOutput(s0, RGBHalf, Spare0, Discard, Discard, kABDot);
        // Copies the blue of the half-angle vector unexpanded, so 0.5 is where its z changes sign.
        // The mux in the next stage compares against that value.
        SetInput(s0, AlphaHalf, A, Texture1, UnsignedIdentity, Blue);
        SetInput(s0, AlphaHalf, B, Zero, UnsignedInvert, Alpha);
        SetOutput(s0, AlphaHalf, Spare0, Discard, Discard);
        j4CombinerStage& s1 = CombinerStage[p][1];
        SetInput(s1, RGBHalf, A, Zero, UnsignedIdentity, RGB);
        SetInput(s1, RGBHalf, B, Zero, UnsignedIdentity, RGB);
        SetInput(s1, RGBHalf, C, Spare0, UnsignedIdentity, RGB);
        SetInput(s1, RGBHalf, D, Spare0, SignedIdentity, RGB);
        // The mux takes CD where spare 0's alpha is at least 0.5 and AB otherwise. CD is N.H
        // squared, with a negative N.H clamped to 0 by input C; AB is black, so surfaces facing
        // away get no highlight.
        SetOutput(s1, RGBHalf, Discard, Discard, Spare0, kMux);
        SetOutput(s1, AlphaHalf, Discard, Discard, Discard);
        j4FinalCombiner& final = FinalCombiner[p];
        // E times F squares the incoming square, and A times B squares that again: an N.H of 0.9
        // goes 0.81, 0.656, 0.43. The exponent is 8 whatever the value of Eccentricity, which just
        // switches the pass on.
        SetFinal(final, A, ETimesF, UnsignedIdentity, RGB);
        SetFinal(final, B, ETimesF, UnsignedIdentity, RGB);
        SetFinal(final, C, Zero, UnsignedIdentity, RGB);
        SetFinal(final, D, Zero, UnsignedIdentity, RGB);
        SetFinal(final, E, Spare0, UnsignedIdentity, RGB);
        SetFinal(final, F, Spare0, UnsignedIdentity, RGB);
        SetFinal(final, G, Zero, UnsignedIdentity, Alpha);
        ++nRenderPasses;
    }

    // The passes hold the two textures now.
    normals->Release();
    cube->Release();
    return true;
}

// Adds the highlight texture over the earlier passes, looked up by reflection. With a gloss map it
// needs two stages, gloss first, because the second stage can read only what the first has left.
// When no pass is free the highlight is dropped.
void j4Shader::AddHighlightPass()
{
    if (nRenderPasses >= kMaxPasses) {
        return;
    }
    const int p = nRenderPasses;
    int s = 0;
    if (const j4TextureMapEntry* gloss = Map(GlossMap)) {
        PutMap(*gloss, p, 0);
        ColorBlend[p][0].arg1 = ArgTextureColor;
        ColorBlend[p][0].arg2 = ArgIteratedDiffuseColor;
        ColorBlend[p][0].op = OpModulate;
        AlphaBlend[p][0].arg1 = ArgTextureAlpha;
        AlphaBlend[p][0].arg2 = ArgNone;
        AlphaBlend[p][0].op = OpUseArg1;
        s = 1;
    }
    // Not PutMap, because the coordinates are generated from the reflection and the set stored
    // with the map is not used.
    pTexture[p][s].CopyFrom(Map(HighlightMap)->Texture);
    TexCoordGenFn[p][s] = TexGenSphereReflectionMap;
    if (s == 1) {
        // The highlight times the gloss alpha.
        ColorBlend[p][1].arg1 = ArgTextureColor;
        ColorBlend[p][1].arg2 = ArgPreviousStage;
        ColorBlend[p][1].op = OpModulate;
        // Takes the alpha of the previous stage instead of its colour: a highlight of 0.8 under a
        // gloss alpha of 0.5 adds 0.4. Without it the lit gloss colour would tint the highlight.
        ColorBlend[p][1].operand2 = FactorSrcAlpha;
        AlphaBlend[p][1].arg1 = ArgPreviousStage;
    } else {
        ColorBlend[p][0].arg1 = ArgTextureColor;
        ColorBlend[p][0].arg2 = ArgNone;
        ColorBlend[p][0].op = OpUseArg1;
        AlphaBlend[p][0].arg1 = ArgTextureAlpha;
    }
    AlphaBlend[p][s].op = OpUseArg1;
    AlphaBlend[p][s].arg2 = ArgNone;
    FrameBufferBlendOp[p] = kAdd;
    ConstantColor[p][0] = SpecularColor;
    FogEnabled[p] = false;
    PassLit[p] = false;
    nBlendStages[p] = s + 1;
    ++nRenderPasses;
}

// Adds the environment map to the surface, in the last pass when that has a stage free and in a
// new pass otherwise. The caller has checked that the map exists.
void j4Shader::AddEnvironmentMap(std::uint32_t capabilities)
{
    const j4TextureMapEntry& environment = *Map(EnvironmentMap);
    const bool combiners = (capabilities & CapRegisterCombiners) != 0;
    const bool combine = (capabilities & CapTextureEnvCombine) != 0;
    const int last = nRenderPasses - 1;
    // A plain card never merges, and neither does a last pass that already uses two stages, such
    // as a base pass with gloss or a highlight pass with gloss.
    const bool merge = (combiners || combine) && last >= 0 && nBlendStages[last] == 1;

    if (merge) {
        const int p = last;
        PutMap(environment, p, 1);
        if (combiners) {
            j4CombinerStage& stage = CombinerStage[p][0];
            SetInput(stage, RGBHalf, A, Texture0, UnsignedIdentity, RGB);
            if (ModulateWithLighting) {
                SetInput(stage, RGBHalf, B, Primary, UnsignedIdentity, RGB);
            } else {
                SetInput(stage, RGBHalf, B, Zero, UnsignedInvert, RGB);
            }
            // C times D is the environment times 1. It goes to spare 1, apart from the surface
            // colour in spare 0, so that the final combiner can fade one without the other.
            SetInput(stage, RGBHalf, C, Texture1, UnsignedIdentity, RGB);
            SetInput(stage, RGBHalf, D, Zero, UnsignedInvert, RGB);
            SetOutput(stage, RGBHalf, Spare0, Spare1, Discard);
            SetInput(stage, AlphaHalf, A, Texture0, UnsignedIdentity, Alpha);
            SetInput(stage, AlphaHalf, B, Zero, UnsignedInvert, Alpha);
            SetInput(stage, AlphaHalf, C, Zero, UnsignedIdentity, Alpha);
            SetInput(stage, AlphaHalf, D, Zero, UnsignedIdentity, Alpha);
            SetOutput(stage, AlphaHalf, Spare0, Discard, Discard);
            j4FinalCombiner& final = FinalCombiner[p];
            // Only the surface is scaled by alpha; the reflection comes in through D at full
            // strength. An alpha of 0.25, a surface of 0.8 and a reflection of 0.3 give 0.2 + 0.3
            // = 0.5.
            if (HasTransparency) {
                SetFinal(final, A, Spare0, UnsignedIdentity, Alpha);
            } else {
                SetFinal(final, A, Zero, UnsignedInvert, RGB);
            }
            SetFinal(final, B, Spare0, UnsignedIdentity, RGB);
            SetFinal(final, C, Zero, UnsignedIdentity, RGB);
            SetFinal(final, D, Spare1, UnsignedIdentity, RGB);
            SetFinal(final, E, Zero, UnsignedIdentity, RGB);
            SetFinal(final, F, Zero, UnsignedIdentity, RGB);
            SetFinal(final, G, Spare0, UnsignedIdentity, Alpha);
            if (HasTransparency) {
                // The colour already carries its alpha, so the base pass's kSourceAlphaBlend would
                // apply it a second time and dim the reflection.
                FrameBufferBlendOp[p] = kPremultipliedBlend;
            }
        } else {
            if (HasTransparency) {
                // The surface colour pre-multiplied by its alpha.
                ColorBlend[p][0].arg1 = ArgTextureColor;
                // A modulate takes two arguments, so the alpha takes the place that LitModulation
                // gave to the vertex colour.
                ColorBlend[p][0].arg2 = ArgTextureAlpha;
                ColorBlend[p][0].op = OpModulate;
                ColorBlend[p][0].operand2 = FactorSrcAlpha;
                AlphaBlend[p][0].arg1 = ArgTextureAlpha;
                AlphaBlend[p][0].arg2 = ArgNone;
                AlphaBlend[p][0].op = OpUseArg1;
                FrameBufferBlendOp[p] = kPremultipliedBlend;
            }
            ColorBlend[p][1].arg1 = ArgTextureColor;
            ColorBlend[p][1].arg2 = ArgPreviousStage;
            ColorBlend[p][1].op = OpAdd;
            // The premultiplied blend needs the alpha of the surface alone, so the environment's
            // alpha must stay out of it. An opaque surface adds the two.
            if (HasTransparency) {
                AlphaBlend[p][1].arg1 = ArgPreviousStage;
                AlphaBlend[p][1].arg2 = ArgNone;
                AlphaBlend[p][1].op = OpUseArg1;
            } else {
                AlphaBlend[p][1].arg1 = ArgTextureAlpha;
                AlphaBlend[p][1].arg2 = ArgPreviousStage;
                AlphaBlend[p][1].op = OpAdd;
            }
        }
        nBlendStages[p] = 2;
        return;
    }

    if (nRenderPasses >= kMaxPasses) {
        return;
    }
    // A pass of its own, added to the frame buffer.
    const int p = nRenderPasses;
    PutMap(environment, p, 0);
    FrameBufferBlendOp[p] = kAdd;
    FogEnabled[p] = false;
    PassLit[p] = false;
    nBlendStages[p] = 1;
    if (combiners) {
        nCombinerStages[p] = 1;
        j4CombinerStage& stage = CombinerStage[p][0];
        SetInput(stage, RGBHalf, A, Texture0, UnsignedIdentity, RGB);
        SetInput(stage, RGBHalf, B, Zero, UnsignedInvert, RGB);
        SetInput(stage, RGBHalf, C, Zero, UnsignedIdentity, RGB);
        SetInput(stage, RGBHalf, D, Zero, UnsignedIdentity, RGB);
        SetOutput(stage, RGBHalf, Spare0, Discard, Discard);
        for (Variable v : {A, B, C, D}) {
            // The pass contributes an alpha of 0, so adding it to the frame buffer brings in
            // colour alone.
            SetInput(stage, AlphaHalf, v, Zero, UnsignedIdentity, Alpha);
        }
        SetOutput(stage, AlphaHalf, Spare0, Discard, Discard);
        j4FinalCombiner& final = FinalCombiner[p];
        SetFinal(final, A, Zero, UnsignedInvert, RGB);
        SetFinal(final, B, Spare0, UnsignedIdentity, RGB);
        for (Variable v : {C, D, E, F}) {
            SetFinal(final, v, Zero, UnsignedIdentity, RGB);
        }
        SetFinal(final, G, Spare0, UnsignedIdentity, Alpha);
    } else {
        ColorBlend[p][0].arg1 = ArgTextureColor;
        ColorBlend[p][0].arg2 = ArgNone;
        ColorBlend[p][0].op = OpUseArg1;
        AlphaBlend[p][0].arg1 = ArgTextureAlpha;
        AlphaBlend[p][0].arg2 = ArgNone;
        AlphaBlend[p][0].op = OpUseArg1;
    }
    ++nRenderPasses;
}

// Gives the coordinate source for a texture laid over, copied from stage 0 of the given pass. A
// caller may pass -1 when there are no passes yet; the test on nRenderPasses keeps it from being
// used as an index.
std::int32_t j4Shader::AppendedTexCoordGen(int from) const
{
    // A shader without passes has no coordinates to copy: the first set.
    return nRenderPasses > 0 ? TexCoordGenFn[from][0] : TexGenUseTexCoord0;
}

// Lays a texture over the compiled shader. It takes over the caller's reference on every path,
// success or failure, so the caller must not release the texture afterwards. Compile has to run
// first, since a later compile discards what was added.
bool j4Shader::AppendTextureStage(j4Texture* texture)
{
    if (!texture) {
        return false;
    }
    const bool combiners = (Capabilities() & CapRegisterCombiners) != 0;
    const bool combine = (Capabilities() & CapTextureEnvCombine) != 0;

    // Merging costs no pass, but it puts the texture beneath the later ones: bump passes that
    // follow pass 0 shade it together with the base.
    if (combiners && nRenderPasses > 0 && nBlendStages[0] == 1) {
        // Merged into pass 0: colour = t1a * (primary * t1) + (1 - t1a) * (t0 * primary).
        pTexture[0][1].Assign(texture);
        // Only after Assign, so the texture still has a holder when the caller's reference goes.
        texture->Release();
        TexCoordGenFn[0][1] = TexCoordGenFn[0][0];
        j4CombinerStage& stage = CombinerStage[0][0];
        SetInput(stage, RGBHalf, A, Primary, UnsignedIdentity, RGB);
        SetInput(stage, RGBHalf, B, Texture1, UnsignedIdentity, RGB);
        // Sets the target of AB alone and leaves the other output words of the stage as compiled.
        stage.words[RGBHalf + kABOutput] = Spare0;
        j4FinalCombiner& final = FinalCombiner[0];
        // Texture 1's alpha mixes the two lit textures: with an alpha of 0.25, full light, 0.8 in
        // the new texture and 0.4 in the base, the result is 0.2 + 0.3 = 0.5. G keeps the base
        // texture's alpha for the pass.
        SetFinal(final, A, Texture1, UnsignedIdentity, Alpha);
        SetFinal(final, B, Spare0, UnsignedIdentity, RGB);
        SetFinal(final, C, ETimesF, UnsignedIdentity, RGB);
        SetFinal(final, D, Zero, UnsignedIdentity, RGB);
        SetFinal(final, E, Texture0, UnsignedIdentity, RGB);
        SetFinal(final, F, Primary, UnsignedIdentity, RGB);
        SetFinal(final, G, Texture0, UnsignedIdentity, Alpha);
        nBlendStages[0] = 2;
        return true;
    }

    if (nRenderPasses >= kMaxPasses) {
        plat::DebugPrintf("j4Shader %s: no room for a ninth pass; texture %s not laid over\n",
                          NameOf(*this), NameOf(*texture));
        texture->Release();
        return false;
    }
    const int p = nRenderPasses;
    pTexture[p][0].Assign(texture);
    texture->Release();
    nBlendStages[p] = 1;
    if (combiners) {
        TexCoordGenFn[p][0] = AppendedTexCoordGen(0);
        j4FinalCombiner& final = FinalCombiner[p];
        SetFinal(final, A, Texture0, UnsignedIdentity, Alpha);
        SetFinal(final, B, Zero, UnsignedInvert, RGB);
        for (Variable v : {C, D, E, F}) {
            SetFinal(final, v, Zero, UnsignedIdentity, RGB);
        }
        SetFinal(final, G, Texture0, UnsignedIdentity, Alpha);
        FrameBufferBlendOp[p] = kTextureAlphaBlend;
        FogEnabled[p] = false;
        PassLit[p] = false;
    } else {
        // On a combine card the last pass may be the highlight, whose coordinates are generated
        // from the reflection, so the base pass is copied. A plain card has no such pass and takes
        // the one just before.
        TexCoordGenFn[p][0] = AppendedTexCoordGen(combine ? 0 : p - 1);
        LitModulation(p, 0);
        FrameBufferBlendOp[p] = kSourceAlphaBlend;
        // The same rule as in Compile: the plain card fogs this pass, the combine card does not.
        FogEnabled[p] = !combine;
        PassLit[p] = true;
    }
    ++nRenderPasses;
    return true;
}

// ------------------------------------------------------------------ apply

bool j4Shader::Apply(j4Renderer* renderer, bool reduced)
{
    // Nothing has been sent to the renderer when this returns false, so its current state stays in
    // force.
    if (!renderer || renderer->IsOccluder() || renderer->IsPassOverride()) {
        return false;
    }
    renderer->SetMaterial(AmbientColor, Color, SpecularColor, IncandescenceColor, Transparency, Reflectivity,
                          Eccentricity, SpecularRollOff, GlowIntensity, RefractionIndex, Reflective, ReflectsLights,
                          ReflectsEnvironment, Refractive, HasGlow);

    const bool combiners = (Capabilities() & CapRegisterCombiners) != 0;
    std::int32_t count = nRenderPasses;
    // The reduced form stops at the first bump pass, or at the highlight pass.
    bool armed = reduced && (combiners || Map(HighlightMap) != nullptr);
    // The stage that marks the cut: the diffuse vectors sit in the first bump pass, the sphere
    // reflection in the highlight pass.
    const std::int32_t cutAt = combiners ? kDiffuseBumpVectors : TexGenSphereReflectionMap;

    for (int p = 0; p < nRenderPasses; ++p) {
        for (int s = 0; s < nBlendStages[p]; ++s) {
            if (j4Texture* texture = AsTexture(pTexture[p][s])) {
                texture->Bind(renderer, p, s);
            } else {
                // Not the texture a previous shape left on this stage.
                renderer->SetStageTexture(0, p, s);
            }
            renderer->SetStageTexCoordGen(TexCoordGenFn[p][s], p, s);
            // Counts just the passes before the marked one: base, diffuse and specular become 1.
            // Disarming makes the first match final, and without a match the full count stands.
            // The remaining passes are still sent; SetPassCount at the end leaves them out.
            if (armed && TexCoordGenFn[p][s] == cutAt) {
                count = p;
                armed = false;
            }
            // Combiner cards take their mathematics from the combiner setup below, so the blend
            // arrays, which Compile leaves at their defaults on that path, are not sent.
            if (!combiners) {
                renderer->SetStageBlend(ColorBlend[p][s], AlphaBlend[p][s], p, s);
                const Vector4D& c = ConstantColor[p][s];
                renderer->SetStageConstantColor(c.x, c.y, c.z, c.w, p, s);
            }
        }
        const std::uint8_t* mask = ColorWriteMask[p];
        renderer->SetPassFrameBufferBlend(FrameBufferBlendOp[p], p);
        renderer->SetPassColorMask(mask[0] != 0, mask[1] != 0, mask[2] != 0, mask[3] != 0, p);
        renderer->SetPassFog(FogEnabled[p], p);
        renderer->SetPassLighting(PassLit[p], p);
        renderer->SetPassStageCount(nBlendStages[p], p);
        if (combiners) {
            renderer->SetPassCombinerCount(p, nCombinerStages[p]);
            // The second test keeps the index inside the array, which has kStages entries for a
            // pass.
            for (int i = 0; i < nCombinerStages[p] && i < kStages; ++i) {
                renderer->SetPassCombinerStage(p, i, &CombinerStage[p][i]);
            }
            renderer->SetPassFinalCombiner(p, &FinalCombiner[p]);
            // Passes the address of the first of four components, so x, y, z and w have to lie
            // next to each other in that order.
            renderer->SetPassCombinerConstant0(p, &CombinerConstantColor[p][0].x);
            renderer->SetPassCombinerConstant1(p, &CombinerConstantColor[p][1].x);
        }
    }
    renderer->SetPassCount(count);
    return true;
}

// The capabilities the arrays were built for, or the renderer's current ones before the first
// compile. Using the current ones after a compile could read blend stages where combiner stages
// were written.
std::uint32_t j4Shader::Capabilities() const
{
    return compiled_ ? compiledCapabilities_ : RendererCapabilities;
}
