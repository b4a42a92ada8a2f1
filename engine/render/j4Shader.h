#pragma once
// j4Shader: the surface description that shapes and meshes refer to: four
// material colours, six material factors, texture maps keyed by map type, and
// a compiled form of up to 8 render passes of up to 2 texture stages each.
//
// Graph files store only the colours, factors, flags and texture maps. When
// the graph's references are resolved the shader compiles its maps into
// passes for the card the renderer capability word describes: register
// combiners (0x10), texture-environment combine (0x2) or single-texture
// blending. Apply hands the material and the compiled passes to the renderer
// right before a shape draws. Compiling makes no renderer call (the normal and
// cube maps of bump mapping upload at their first bind), so shaders compile
// on the loader's thread.
#include <cstdint>
#include <map>

#include "engine/core/Matrix.h"
#include "engine/core/Vector.h"
#include "engine/core/j4Base.h"
#include "engine/render/j4RenderTypes.h"

class j4Renderer;
class j4Texture;

// One texture map of a shader.
struct j4TextureMapEntry {
    j4NodeRef Texture;              // a j4Texture
    std::int32_t TexCoordIndex = 0; // the mesh texture-coordinate set it uses, 0 to 7
};

class j4Shader : public j4Base {
    J4_NODE_TYPE(j4Shader, j4TypeShader)
    J4_NODE_ATTRIBUTES(j4Shader)

public:
    // Map types the compile uses; others are kept and written back.
    enum MapType : std::int32_t {
        BaseMap = 0,         // the surface texture; without it nothing is compiled
        BumpMap = 3,         // height image of per-pixel bump lighting (register combiners)
        GlossMap = 6,        // its alpha masks the specular light
        HighlightMap = 7,    // specular highlight drawn as a sphere map (texture combine)
        EnvironmentMap = 8,  // environment image added to the surface
    };
    static constexpr int kMaxPasses = MaxPasses;
    static constexpr int kStages = StagesPerPass;

    j4Shader();

    static j4Base* CreateNode(std::uint32_t flags);

    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Resolves the texture references, then compiles for the program's card.
    void ResolveConnections(j4NodeLookup* graph) override;
    void ReleaseReferences() override;

    // Sends the material and the compiled passes to the renderer. reduced
    // drops the passes from the first bump pass on (register combiners) or
    // from the highlight pass on (texture combine). False, doing nothing,
    // while the renderer draws occluders or overrides passes.
    bool Apply(j4Renderer* renderer, bool reduced);

    // Lays one more texture over the compiled passes, taking over the
    // caller's reference. False (the reference released) when the new pass
    // it needs would be a ninth.
    bool AppendTextureStage(j4Texture* texture);

    // Builds the passes from TextureMaps for RendererCapabilities, or for the
    // capability word given. Without a BaseMap the passes stay as they are.
    void Compile();
    void Compile(std::uint32_t capabilities);

    // The capability word the passes were compiled for (the program's word
    // before the first compile). Apply and AppendTextureStage follow it.
    std::uint32_t Capabilities() const;

    // --------------------------------------------------------- material
    Vector4D AmbientColor{0, 0, 0, 0};
    Vector4D Color{0, 0, 0, 0};
    Vector4D SpecularColor{0, 0, 0, 0};
    Vector4D IncandescenceColor{0, 0, 0, 0};
    float Transparency = 0;
    float Reflectivity = 0;
    float Eccentricity = 0;
    float SpecularRollOff = 0;
    float GlowIntensity = 0;
    float RefractionIndex = 0;

    // ---------------------------------------------------- compiled passes
    std::int32_t nRenderPasses = 0;
    std::int32_t nBlendStages[kMaxPasses] = {};
    j4NodeRef pTexture[kMaxPasses][kStages];
    j4StageBlend ColorBlend[kMaxPasses][kStages];
    j4StageBlend AlphaBlend[kMaxPasses][kStages];
    std::int32_t TexCoordGenFn[kMaxPasses][kStages] = {};
    Matrix4D TexCoordTransform[kMaxPasses][kStages];  // kept and exposed; Apply does not send it
    std::int32_t FrameBufferBlendOp[kMaxPasses];
    std::uint8_t ColorWriteMask[kMaxPasses][4];
    Vector4D ConstantColor[kMaxPasses][kStages];
    bool FogEnabled[kMaxPasses] = {};
    bool PassLit[kMaxPasses] = {};

    j4NodeRef HighlightTexture;  // read, written and resolved; not compiled
    bool Reflective = false;
    bool ReflectsLights = false;
    bool ReflectsEnvironment = false;
    bool Refractive = false;
    bool HasGlow = false;
    bool HasTransparency = false;

    // Register-combiner programmes of the passes.
    std::int32_t nCombinerStages[kMaxPasses];
    j4CombinerStage CombinerStage[kMaxPasses][kStages];
    j4FinalCombiner FinalCombiner[kMaxPasses];
    Vector4D CombinerConstantColor[kMaxPasses][kStages];

    std::map<std::int32_t, j4TextureMapEntry> TextureMaps;  // by MapType, ascending
    // The bump compile's textures, held through pTexture.
    j4Texture* NormalMapTexture = nullptr;
    j4Texture* CubeMapTexture = nullptr;
    float BumpDepth = 0;
    bool HasBumpPasses = false;
    bool IsBumpMapLOD = false;
    // Texture colours are multiplied by the lit vertex colour. Reading sets
    // it to RefractionIndex > 0.2.
    bool ModulateWithLighting = true;

protected:
    ~j4Shader() override = default;

private:
    // Every pass record back to its defaults, no pass in use.
    void ResetPasses();
    // Puts the texture of a map entry on a stage.
    void PutMap(const j4TextureMapEntry& entry, int pass, int stage);
    // The texture-coordinate source a pass laid over the others copies.
    std::int32_t AppendedTexCoordGen(int from) const;
    const j4TextureMapEntry* Map(std::int32_t type) const;

    void SingleTextureBasePass(bool fog);
    void RegisterCombinerBasePass();
    bool AddBumpPasses();
    void AddHighlightPass();
    void AddEnvironmentMap(std::uint32_t capabilities);
    // The lit modulation of a texture stage.
    void LitModulation(int pass, int stage);

    std::uint32_t compiledCapabilities_ = 0;
    bool compiled_ = false;
};
