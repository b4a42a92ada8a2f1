#pragma once
// The vocabulary the renderer shares with the nodes and the graph files: the
// enumerations (values are what nodes store; the name tables hold the exact
// spellings and end with a null entry, as the graph streams read them; the
// five marked "file" are written by name in text graph files), the stage blend record, the light record, the combiner records and
// the renderer's result codes.
#include <cstdint>

// Result codes of the renderer operations.
enum j4RenderResult : int32_t {
    RenderOk = 0,
    RenderRefused = 1,             // a full stack, a bad light index, a buffer too small
    RenderContextFailed = 3,       // context or version failure, context not current
    RenderPixelFormatFailed = 5,
    RenderUnsupportedBuffer = 8,
};

// Texture ids run from 1 to MaxTextureSlots - 1; 0 never names a texture and
// a stage texture id of 0 or less means no texture.
inline constexpr int MaxTextureSlots = 1024;
inline constexpr int MaxLights = 8;
inline constexpr int MaxPasses = 8;
inline constexpr int StagesPerPass = 2;
inline constexpr int TexCoordSets = 8;
inline constexpr int ModelStackSize = 16;

// PrimitiveType (file).
enum j4PrimitiveType : int32_t {
    PrimitivePoint = 0,
    PrimitiveLine = 1,
    PrimitiveLineStrip = 2,
    PrimitiveTriangle = 3,
    PrimitiveTriangleList = 4,
    PrimitiveTriangleStrip = 5,
    PrimitiveTriangleFan = 6,
    PrimitivePolygon = 7,
    PrimitivePolygonList = 8,
    PrimitiveSpriteList = 9,
    PrimitiveBezierMesh = 10,
    PrimitiveSubdivisionMesh = 11,
};
inline constexpr const char* PrimitiveTypeNames[] = {
    "Point",   "Line",        "LineStrip",  "Triangle",   "TriangleList", "TriangleStrip",
    "TriangleFan", "Polygon", "PolygonList", "SpriteList", "BezierMesh",  "SubdivisionMesh", nullptr};

// Texture format (file).
enum j4TextureFormat : int32_t {
    TextureUndefined = 0,
    TexturePalette8 = 1,
    TextureAlpha8 = 2,
    TextureIntensity8 = 3,
    TextureRGB332 = 4,
    TextureYIQ442 = 5,
    TextureAlphaIntensity44 = 6,
    TextureRGB565 = 7,
    TextureBGR565 = 8,
    TextureARGB1555 = 9,
    TextureABGR1555 = 10,
    TextureARGB4444 = 11,
    TextureABGR4444 = 12,
    TextureARGB8332 = 13,
    TextureAYIQ8422 = 14,
    TextureAlphaPalette88 = 15,
    TextureAlphaIntensity88 = 16,
    TextureRGB888 = 17,
    TextureARGB8888 = 18,
    TextureABGR8888 = 19,
    TextureRGBA8888 = 20,
    TextureBGRA8888 = 21,
};
inline constexpr const char* TextureFormatNames[] = {
    "Undefined",  "Palette8",        "Alpha8",           "Intensity8", "RGB332",   "YIQ442",
    "AlphaIntensity44", "RGB565",    "BGR565",           "ARGB1555",   "ABGR1555", "ARGB4444",
    "ABGR4444",   "ARGB8332",        "AYIQ8422",         "AlphaPalette88", "AlphaIntensity88",
    "RGB888",     "ARGB8888",        "ABGR8888",         "RGBA8888",   "BGRA8888", nullptr};

// Texture filter (file).
enum j4TextureFilter : int32_t {
    FilterNearest = 0,
    FilterLinear = 1,
    FilterNearestMipmapNearest = 2,
    FilterLinearMipmapNearest = 3,
    FilterNearestMipmapLinear = 4,
    FilterLinearMipmapLinear = 5,
};
inline constexpr const char* TextureFilterNames[] = {
    "Nearest", "Linear", "NearestMipmapNearest", "LinearMipmapNearest", "NearestMipmapLinear", "LinearMipmapLinear", nullptr};

// LightType (file); also the kind of a light record (0 = off).
enum j4LightType : int32_t {
    LightNone = 0,
    LightAmbient = 1,
    LightDirectional = 2,
    LightPoint = 3,
    LightSpot = 4,
};
inline constexpr const char* LightTypeNames[] = {"None", "Ambient", "Directional", "Point", "Spot", nullptr};

// FalloffType (file).
enum j4FalloffType : int32_t {
    FalloffNone = 0,
    FalloffLinear = 1,
    FalloffInverse = 2,
    FalloffInverseSquared = 3,
    FalloffInverseCubed = 4,
    FalloffExponential = 5,
    FalloffExponential2x = 6,
};
inline constexpr const char* FalloffTypeNames[] = {
    "None", "Linear", "Inverse", "InverseSquared", "InverseCubed", "Exponential", "Exponential2x", nullptr};

enum j4DepthBuffer : int32_t { DepthBufferNone = 0, DepthBufferZ = 1, DepthBufferW = 2 };
inline constexpr const char* DepthBufferNames[] = {"None", "ZBuffer", "WBuffer", nullptr};

// Depth, stencil and alpha test comparisons.
enum j4Compare : int32_t {
    CompareNever = 0,
    CompareLess = 1,
    CompareLequal = 2,
    CompareGreater = 3,
    CompareGequal = 4,
    CompareEqual = 5,
    CompareNotequal = 6,
    CompareAlways = 7,
};
inline constexpr const char* CompareNames[] = {"Never", "Less", "Lequal", "Greater", "Gequal", "Equal", "Notequal",
                                               "Always", nullptr};

enum j4StencilOp : int32_t {
    StencilKeep = 0,
    StencilZero = 1,
    StencilReplace = 2,
    StencilIncr = 3,
    StencilDecr = 4,
    StencilInvert = 5,
};
inline constexpr const char* StencilOpNames[] = {"Keep", "Zero", "Replace", "Incr", "Decr", "Invert", nullptr};

// Source of a texture-stage operand.
enum j4StageArg : int32_t {
    ArgNone = 0,
    ArgPreviousStage = 1,
    ArgConstantColor = 2,
    ArgIteratedDiffuseColor = 3,
    ArgIteratedSpecularColor = 4,
    ArgTextureColor = 5,
    ArgConstantAlpha = 6,
    ArgIteratedAlpha = 7,
    ArgTextureAlpha = 8,
};
inline constexpr const char* StageArgNames[] = {
    "None",           "PreviousStage", "ConstantColor", "IteratedDiffuseColor", "IteratedSpecularColor",
    "TextureColor",   "ConstantAlpha", "IteratedAlpha", "TextureAlpha", nullptr};

// Stage operation; also the frame-buffer blend operation of a pass, which
// continues without names up to StageOpLast.
enum j4StageOp : int32_t {
    OpNone = 0,
    OpUseArg1 = 1,
    OpUseArg2 = 2,
    OpAdd = 3,
    OpSignedAdd = 4,
    OpSignedAdd2x = 5,
    OpSubtract = 6,
    OpAddSmooth = 7,
    OpModulate = 8,
    OpModulate2x = 9,
    OpModulate4x = 10,
    OpBlendOnIteratedAlpha = 11,
    OpBlendOnTextureAlpha = 12,
    OpBlendOnFactorAlpha = 13,
    OpBlendOnTextureAlphaPm = 14,
    OpBlendOnSourceAlpha = 15,
    OpBlendOnPreviousAlpha = 16,
    OpBlendOnLodFactor = 17,
    OpPreModulate = 18,
    OpModulateAlphaAddColor = 19,
    OpModulateColorAddAlpha = 20,
    OpModulateInvAlphaAddColor = 21,
    OpModulateInvColorAddalpha = 22,
    OpBumpEnvMap = 23,
    OpBumpEnvMapLuminance = 24,
    OpDotProduct = 25,
    OpEmbossMap1 = 26,
    OpEmbossMap2 = 27,
    OpSrcPlusDstXSrcAlpha = 28,
    OpSrcXDstAlphaPlusDst = 29,
    OpSrcXSrcAlphaPlusDst = 30,
    OpDstXDstAlpha = 31,
    StageOpLast = 36,
};
inline constexpr const char* StageOpNames[] = {
    "None",
    "UseArg1",
    "UseArg2",
    "Add",
    "SignedAdd",
    "SignedAdd2x",
    "Subtract",
    "AddSmooth",
    "Modulate",
    "Modulate2x",
    "Modulate4x",
    "BlendOnIteratedAlpha",
    "BlendOnTextureAlpha",
    "BlendOnFactorAlpha",
    "BlendOnTextureAlphaPm",
    "BlendOnSourceAlpha",
    "BlendOnPreviousAlpha",
    "BlendOnLodFactor",
    "PreModulate",
    "ModulateAlphaAddColor",
    "ModulateColorAddAlpha",
    "ModulateInvAlphaAddColor",
    "ModulateInvColorAddalpha",
    "BumpEnvMap",
    "BumpEnvMapLuminance",
    "DotProduct",
    "EmbossMap1",
    "EmbossMap2",
    "SrcPlusDstXSrcAlpha",
    "SrcXDstAlphaPlusDst",
    "SrcXSrcAlphaPlusDst",
    "DstXDstAlpha", nullptr};

// Blend factor: the operands of a stage operation.
enum j4BlendFactor : int32_t {
    FactorZero = 0,
    FactorOne = 1,
    FactorSrcColor = 2,
    FactorOneMinusSrcColor = 3,
    FactorDstColor = 4,
    FactorOneMinusDstColor = 5,
    FactorSrcAlpha = 6,
    FactorSrcAlphaSaturate = 7,
    FactorOneMinusSrcAlpha = 8,
    FactorDstAlpha = 9,
    FactorOneMinusDstAlpha = 10,
};
inline constexpr const char* BlendFactorNames[] = {
    "Zero",     "One",      "SrcColor",         "OneMinusSrcColor", "DstColor",        "OneMinusDstColor",
    "SrcAlpha", "SrcAlphaSaturate", "OneMinusSrcAlpha", "DstAlpha", "OneMinusDstAlpha", nullptr};

enum j4CullMode : int32_t { CullNone = 0, CullBackface = 1, CullFrontface = 2 };
inline constexpr const char* CullModeNames[] = {"None", "CullBackface", "CullFrontface", nullptr};

enum j4FogMode : int32_t { FogNone = 0, FogTable = 1, FogVertex = 2, FogTexture = 3 };
inline constexpr const char* FogModeNames[] = {"None", "Table", "Vertex", "Texture", nullptr};

// How a stage gets its texture coordinates. 1 + n is UseTexCoord<n>, 9 + n is
// MatrixTexCoord<n>; the bump-mapping passes also use the unnamed 30 and 31.
enum j4TexCoordGenFn : int32_t {
    TexGenNone = 0,
    TexGenUseTexCoord0 = 1,
    TexGenMatrixTexCoord0 = 9,
    TexGenMatrixPos = 17,
    TexGenMatrixNorm = 18,
    TexGenPerspectiveProjection = 19,
    TexGenSphereReflectionMap = 20,
    TexGenCubeReflectionMap = 21,
    TexGenCylindricalPos = 22,
    TexGenCylindricalNorm = 23,
    TexGenSphericalPos = 24,
    TexGenSphericalNorm = 25,
    TexGenDiffuseLightMap = 26,
    TexGenSpecularLightMap = 27,
    TexGenEmbossBumpOffset = 28,
};
inline constexpr const char* TexCoordGenFnNames[] = {
    "None",
    "UseTexCoord0",
    "UseTexCoord1",
    "UseTexCoord2",
    "UseTexCoord3",
    "UseTexCoord4",
    "UseTexCoord5",
    "UseTexCoord6",
    "UseTexCoord7",
    "MatrixTexCoord0",
    "MatrixTexCoord1",
    "MatrixTexCoord2",
    "MatrixTexCoord3",
    "MatrixTexCoord4",
    "MatrixTexCoord5",
    "MatrixTexCoord6",
    "MatrixTexCoord7",
    "MatrixPos",
    "MatrixNorm",
    "PerspectiveProjection",
    "SphereReflectionMap",
    "CubeReflectionMap",
    "CylindricalPos",
    "CylindricalNorm",
    "SphericalPos",
    "SphericalNorm",
    "DiffuseLightMap",
    "SpecularLightMap",
    "EmbossBumpOffset", nullptr};

// Processing modes: 2 means the graphics hardware does the work; transform
// mode 1 and lighting mode 1 run on the processor.
enum j4ProcessingMode : int32_t { ModeSoftware = 1, ModeHardware = 2 };

// How one texture stage combines its colour (or its alpha).
struct j4StageBlend {
    int32_t arg1;      // j4StageArg
    int32_t arg2;
    int32_t arg3;
    int32_t op;        // j4StageOp
    int32_t operand1;  // j4BlendFactor
    int32_t operand2;
    float scale;
};

// One renderer light; positions and directions are those the concrete
// renderer computed for the model matrix current when the light was set.
struct j4LightRecord {
    int32_t kind = 0;  // 0 off, else j4LightType
    float red = 0, green = 0, blue = 0;
    float positionX = 0, positionY = 0, positionZ = 0;
    float directionX = 0, directionY = 0, directionZ = 0;
    float intensity = 0;
    int32_t falloff = 0;  // j4FalloffType
    float coneAngle = 0;
    float penumbraAngle = 0;
    float spotFalloff = 0;
};

// Register-combiner programmes of the cards that have them: a general
// combiner stage (RGB half in words 0-18, alpha half in 19-37) and the final
// combiner (inputs, mappings and usages of variables A to G).
struct j4CombinerStage {
    uint32_t words[38];
};
struct j4FinalCombiner {
    uint32_t words[21];
};
