/*
 * Draws meshes, strips and sprites with each texture stage of a pass on its own texture unit. The
 * static tables translate the engine's operations, arguments and factors into combine settings,
 * and ApplyStageCombine sends them to whichever unit is active, so a unit has to be selected
 * first. A mesh or strip draw runs BeginPassDraw, then ApplyPassState, SetUpStages and the index
 * draw for each pass, then EndPassDraw; sprites have a loop of their own. Both end in
 * ReturnToUnitZero, which the inherited single-unit drawing depends on. The combine cache has to
 * follow the OpenGL state, because scale changes are skipped on its word.
 */
#include "engine/render/j4TNTRenderer.h"

#include <algorithm>

#include "engine/render/j4GLHelpers.h"
#include "platform/debug.h"

using plat::gl;

namespace {

// Texture environment calls act on the active unit only, so the caller selects the unit
// beforehand.
void SetEnv(GLenum name, GLenum value)
{
    gl.TexEnvi(GL_TEXTURE_ENV, name, static_cast<GLint>(value));
}

// The combine scales OpenGL takes are 1, 2 and 4.
float ValidScale(float scale)
{
    // The limits lie midway between the legal scales: 1.4 gives 1, 2.5 gives 2 and 8 gives 4. Zero
    // and negative scales give 1.
    return scale < 1.5f ? 1.0f : scale < 3.0f ? 2.0f : 4.0f;
}

bool PrimitiveToGL(int32_t primitive, GLenum& out)
{
    // Indexed by the primitive value itself, so the order has to follow the enumeration from
    // PrimitivePoint to PrimitivePolygonList. On false, out is not written.
    static constexpr GLenum kPrimitives[] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,
                                             GL_TRIANGLES, GL_TRIANGLES,      GL_TRIANGLE_STRIP,
                                             GL_TRIANGLE_FAN, GL_POLYGON,     GL_POLYGON};
    if (primitive < PrimitivePoint || primitive > PrimitivePolygonList) {
        return false;
    }
    out = kPrimitives[primitive];
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

GLenum j4TNTRenderer::StageArgToGL(int32_t arg)
{
    // Colour and alpha arguments share a source, since the operand decides which component is
    // read. ArgNone also yields the constant colour, which is why ApplyStageCombine tests for it
    // before the optional arguments.
    switch (arg) {
    case ArgNone:
    case ArgConstantColor:
    case ArgConstantAlpha:
        return GL_CONSTANT_EXT;
    case ArgPreviousStage:
        return GL_PREVIOUS_EXT;
    case ArgIteratedDiffuseColor:
    case ArgIteratedSpecularColor:
    case ArgIteratedAlpha:
        return GL_PRIMARY_COLOR_EXT;
    case ArgTextureColor:
    case ArgTextureAlpha:
        return GL_TEXTURE;
    default:
        return 0;
    }
}

GLenum j4TNTRenderer::BlendFactorToGL(int32_t factor)
{
    // Indexed by the factor value, so the order has to follow the enumeration. GL_ZERO is itself
    // 0, so FactorZero and a value out of range give the same result.
    static constexpr GLenum kFactors[] = {GL_ZERO,          GL_ONE,
                                          GL_SRC_COLOR,     GL_ONE_MINUS_SRC_COLOR,
                                          GL_DST_COLOR,     GL_ONE_MINUS_DST_COLOR,
                                          GL_SRC_ALPHA,     GL_SRC_ALPHA_SATURATE,
                                          GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA};
    return factor >= FactorZero && factor <= FactorOneMinusDstAlpha ? kFactors[factor] : 0;
}

GLenum j4TNTRenderer::CombineFunctionOf(int32_t op)
{
    const GLenum mode = TexEnvModeOf(op);
    // The range test needs the blend operations to stay contiguous in the enumeration, from
    // OpBlendOnIteratedAlpha to OpBlendOnPreviousAlpha.
    if (mode == GL_DECAL || (op >= OpBlendOnIteratedAlpha && op <= OpBlendOnPreviousAlpha)) {
        return GL_INTERPOLATE_EXT;  // blends on an alpha
    }
    if (mode == GL_ADD || mode == GL_MODULATE || mode == GL_ADD_SIGNED_EXT || mode == GL_INTERPOLATE_EXT) {
        return mode;
    }
    return GL_REPLACE;  // including the frame-buffer operations without a function
}

GLenum j4TNTRenderer::InterpolationSourceOf(int32_t op, int32_t arg1)
{
    // Any nonzero result here takes precedence over the colour record's third argument.
    // OpBlendOnSourceAlpha blends on the alpha of its own first argument, hence the arg1
    // parameter.
    switch (op) {
    case OpBlendOnIteratedAlpha:
        return GL_PRIMARY_COLOR_EXT;
    case OpBlendOnTextureAlpha:
    case OpBlendOnTextureAlphaPm:
        return GL_TEXTURE;
    case OpBlendOnFactorAlpha:
        return GL_CONSTANT_EXT;
    case OpBlendOnSourceAlpha:
        return StageArgToGL(arg1);
    case OpBlendOnPreviousAlpha:
        return GL_PREVIOUS_EXT;
    default:
        return 0;
    }
}

GLenum j4TNTRenderer::CombineOperand(int32_t factor, bool alpha)
{
    GLenum f = BlendFactorToGL(factor);
    // Combine operands can only be the source colour, the source alpha or one minus either, so
    // destination factors fall back to the matching source form.
    switch (f) {
    case GL_SRC_COLOR:
    case GL_ONE_MINUS_SRC_COLOR:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
        break;
    case GL_ONE_MINUS_DST_COLOR:
        f = GL_ONE_MINUS_SRC_COLOR;
        break;
    case GL_ONE_MINUS_DST_ALPHA:
        f = GL_ONE_MINUS_SRC_ALPHA;
        break;
    case GL_DST_ALPHA:
    case GL_SRC_ALPHA_SATURATE:
        f = GL_SRC_ALPHA;
        break;
    default:  // zero, one, destination colour: the argument as it is
        f = GL_SRC_COLOR;
        break;
    }
    // The alpha combiner accepts only the two alpha operands. FactorOneMinusDstColor, for
    // instance, becomes one minus source colour above and one minus source alpha here.
    if (alpha) {
        f = f == GL_SRC_COLOR ? GL_SRC_ALPHA : f == GL_ONE_MINUS_SRC_COLOR ? GL_ONE_MINUS_SRC_ALPHA : f;
    }
    return f;
}

// ---------------------------------------------------------------------------
// Initialisation and the combine state

bool j4TNTRenderer::PostInit(int32_t width, int32_t height)
{
    j4GLRenderer::PostInit(width, height);
    return InitTNTExtensions();
}

bool j4TNTRenderer::InitTNTExtensions()
{
    // Both extensions are required, and the test comes before any state is touched, so a failure
    // leaves the environment and the cache as they were.
    if (!IsGLExtensionSupported("GL_ARB_multitexture") || !IsGLExtensionSupported("GL_EXT_texture_env_combine")) {
        plat::DebugOutput("j4TNTRenderer: the driver has no two texture units with combine\n");
        return false;
    }
    SetEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
    SetEnv(GL_COMBINE_RGB_EXT, GL_REPLACE);
    SetEnv(GL_COMBINE_ALPHA_EXT, GL_REPLACE);
    SetEnv(GL_SOURCE0_RGB_EXT, GL_TEXTURE);
    SetEnv(GL_SOURCE1_RGB_EXT, GL_PRIMARY_COLOR_EXT);
    SetEnv(GL_SOURCE2_RGB_EXT, GL_PRIMARY_COLOR_EXT);
    SetEnv(GL_OPERAND0_RGB_EXT, GL_SRC_COLOR);
    SetEnv(GL_OPERAND1_RGB_EXT, GL_SRC_COLOR);
    SetEnv(GL_OPERAND2_RGB_EXT, GL_SRC_ALPHA);
    SetEnv(GL_SOURCE0_ALPHA_EXT, GL_TEXTURE);
    SetEnv(GL_SOURCE1_ALPHA_EXT, GL_PRIMARY_COLOR_EXT);
    SetEnv(GL_SOURCE2_ALPHA_EXT, GL_PRIMARY_COLOR_EXT);
    SetEnv(GL_OPERAND0_ALPHA_EXT, GL_SRC_ALPHA);
    SetEnv(GL_OPERAND1_ALPHA_EXT, GL_SRC_ALPHA);
    SetEnv(GL_OPERAND2_ALPHA_EXT, GL_SRC_ALPHA);
    gl.TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 1.0f);
    gl.TexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
    texEnvMode_[activeUnit_] = GL_COMBINE_EXT;
    // Listed in the member order of CombineCache and matching the calls above. A scale that
    // differed from OpenGL's would make ApplyStageCombine skip a change that is needed.
    combine_[activeUnit_] = {OpUseArg1,
                             OpUseArg1,
                             {ArgTextureColor, ArgIteratedDiffuseColor, ArgIteratedDiffuseColor},
                             {ArgTextureAlpha, ArgIteratedAlpha, ArgIteratedAlpha},
                             {FactorSrcColor, FactorSrcColor},
                             {FactorSrcAlpha, FactorSrcAlpha},
                             1.0f,
                             1.0f};
    // The other unit keeps OpenGL's initial environment.
    combine_[1 - activeUnit_] = {OpModulate,
                                 OpModulate,
                                 {ArgTextureColor, ArgPreviousStage, ArgConstantColor},
                                 {ArgTextureAlpha, ArgPreviousStage, ArgConstantAlpha},
                                 {FactorSrcColor, FactorSrcColor},
                                 {FactorSrcAlpha, FactorSrcAlpha},
                                 1.0f,
                                 1.0f};
    return true;
}

void j4TNTRenderer::ApplyStageCombine(const j4StageBlend& c, const j4StageBlend& a)
{
    // Everything below goes to the active unit and to its cache entry; the two have to name the
    // same unit.
    CombineCache& k = combine_[activeUnit_];
    SetEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
    texEnvMode_[activeUnit_] = GL_COMBINE_EXT;  // what SetTexEnvMode must undo

    // Colour.
    const GLenum colorFunction = CombineFunctionOf(c.op);
    SetEnv(GL_COMBINE_RGB_EXT, colorFunction);
    k.colorOp = c.op;
    // An argument without a source leaves the unit's earlier source in place, though the cache
    // still records the argument.
    if (const GLenum source = StageArgToGL(c.arg1)) {
        SetEnv(GL_SOURCE0_RGB_EXT, source);
    }
    k.colorArgs[0] = c.arg1;
    // ArgNone means the operation has no second argument, so the unit keeps the old source rather
    // than switching to the constant colour.
    if (c.arg2 != ArgNone) {
        if (const GLenum source = StageArgToGL(c.arg2)) {
            SetEnv(GL_SOURCE1_RGB_EXT, source);
        }
        k.colorArgs[1] = c.arg2;
    }
    // Interpolation gives source0 * t + source1 * (1 - t), with t read from source 2. With
    // OpBlendOnTextureAlpha and a texture alpha of 0.25, the result is a quarter of the first
    // argument and three quarters of the second.
    const GLenum colorBlendOn = InterpolationSourceOf(c.op, c.arg1);
    if (colorBlendOn != 0) {
        SetEnv(GL_SOURCE2_RGB_EXT, colorBlendOn);
        SetEnv(GL_OPERAND2_RGB_EXT, GL_SRC_ALPHA);
    } else if (c.arg3 != ArgNone) {
        if (const GLenum source = StageArgToGL(c.arg3)) {
            SetEnv(GL_SOURCE2_RGB_EXT, source);
        }
        SetEnv(GL_OPERAND2_RGB_EXT, GL_SRC_ALPHA);
        k.colorArgs[2] = c.arg3;
    }
    SetEnv(GL_OPERAND0_RGB_EXT, CombineOperand(c.operand1, false));
    SetEnv(GL_OPERAND1_RGB_EXT, CombineOperand(c.operand2, false));
    k.colorOperands[0] = c.operand1;
    k.colorOperands[1] = c.operand2;

    // Alpha; its third argument is not used.
    SetEnv(GL_COMBINE_ALPHA_EXT, CombineFunctionOf(a.op));
    k.alphaOp = a.op;
    if (const GLenum source = StageArgToGL(a.arg1)) {
        SetEnv(GL_SOURCE0_ALPHA_EXT, source);
    }
    k.alphaArgs[0] = a.arg1;
    if (a.arg2 != ArgNone) {
        if (const GLenum source = StageArgToGL(a.arg2)) {
            SetEnv(GL_SOURCE1_ALPHA_EXT, source);
        }
        k.alphaArgs[1] = a.arg2;
    }
    // Without an alpha implied by the operation, source 2 of the alpha combiner keeps its earlier
    // setting.
    if (const GLenum alphaBlendOn = InterpolationSourceOf(a.op, a.arg1)) {
        SetEnv(GL_SOURCE2_ALPHA_EXT, alphaBlendOn);
        SetEnv(GL_OPERAND2_ALPHA_EXT, GL_SRC_ALPHA);
    }
    SetEnv(GL_OPERAND0_ALPHA_EXT, CombineOperand(a.operand1, true));
    SetEnv(GL_OPERAND1_ALPHA_EXT, CombineOperand(a.operand2, true));
    k.alphaOperands[0] = a.operand1;
    k.alphaOperands[1] = a.operand2;

    // The cache holds the requested scale, not the rounded one: 2.5 is sent as 2 and stored as
    // 2.5, so asking for 2.5 again costs no call. This holds only while no other code changes the
    // unit's scales.
    if (c.scale != k.colorScale) {
        gl.TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, ValidScale(c.scale));
        k.colorScale = c.scale;
    }
    if (a.scale != k.alphaScale) {
        gl.TexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, ValidScale(a.scale));
        k.alphaScale = a.scale;
    }
}

// ---------------------------------------------------------------------------
// Stages and units

void j4TNTRenderer::SetUpStages(int32_t p)
{
    j4RenderPass& pass = state_.passes[p];
    const int32_t stages = std::clamp(pass.stageCount, 0, static_cast<int32_t>(StagesPerPass));
    for (int32_t s = 0; s < stages; ++s) {
        const j4TextureStage& stage = pass.stages[s];
        // Each stage sets up its own unit, a stage without a texture too.
        SelectUnit(s);
        // Texture coordinate arrays belong to the client-side unit, while binding, enabling and
        // combining belong to the server-side one, so both selections have to move together.
        SelectClientUnit(s);
        if (stage.textureId > 0) {
            BindTexture(stage.textureId, s);
            SetTexturing(true);
            if (state_.texGenMode == ModeHardware) {
                ApplyTexGen(stage.texCoordGen, stage.textureMatrix, stage.textureId);
            }
            bool set = true;
            // When set comes back false, the unit's array and the recorded drawTexCoords entry
            // stay as they are. When it is true, a null result switches the array off.
            const Vector2D* coords = StageTexCoords(stage, set);
            if (set) {
                state_.drawTexCoords[p][s] = coords;
                if (coords != nullptr) {
                    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
                    gl.TexCoordPointer(2, GL_FLOAT, sizeof(Vector2D), coords);
                } else {
                    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
                }
            }
        } else {
            SetTexturing(false);
            // Untextured: no array of another mesh may stay on for this unit.
            gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        ApplyStageCombine(stage.color, stage.alpha);
        SetTexEnvColor(stage.constantColor[0], stage.constantColor[1], stage.constantColor[2], stage.constantColor[3],
                       s);
    }
    // A stage left over from an earlier pass would otherwise go on texturing: with one stage, unit
    // 1 is switched off here.
    DisableUnusedUnits(stages);
}

void j4TNTRenderer::DisableUnusedUnits(int32_t stageCount)
{
    // A negative count switches off every unit, and a full count none. The last unit handled stays
    // selected, so code that needs unit 0 has to select it again.
    for (int32_t u = std::max(stageCount, 0); u < StagesPerPass; ++u) {
        SelectUnit(u);
        SelectClientUnit(u);
        SetTexturing(false);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void j4TNTRenderer::ReturnToUnitZero()
{
    // Unit 1 has to be switched off before unit 0 is selected, because the disabling moves the
    // selection. Unit 0's own texture and array stay as the draw left them.
    DisableUnusedUnits(1);
    SelectClientUnit(0);
    SelectUnit(0);
}

// ---------------------------------------------------------------------------
// Drawing

int32_t j4TNTRenderer::DrawPasses(GLenum mode, bool strips)
{
    // The drawing-mode flags only make the pass count 1 here: texturing,
    // lighting and the colour array stay as the passes set them.
    const int32_t passes = BeginPassDraw();
    for (int32_t p = 0; p < passes; ++p) {
        ApplyPassState(p);
        SetUpStages(p);
        // Without indices the pass state is still applied and only the draw call is left out, so
        // the closing steps after the loop run as usual.
        if (state_.drawIndices == nullptr) {
            continue;
        }
        DrawCurrentIndices(strips, mode, "j4TNTRenderer::DrawTriangleStrips");
    }
    EndPassDraw();
    ReturnToUnitZero();
    ForgetCurrentColor();  // a colour array leaves the current colour undefined
    return RenderOk;
}

int32_t j4TNTRenderer::DrawIndexedMesh(int32_t primitive)
{
    GLenum mode;
    // An unknown primitive draws nothing and still reports RenderOk, before any pass has begun.
    if (!PrimitiveToGL(primitive, mode)) {
        return RenderOk;
    }
    return DrawPasses(mode, false);
}

int32_t j4TNTRenderer::DrawTriangleStrips()
{
    return DrawPasses(GL_TRIANGLE_STRIP, true);
}

int32_t j4TNTRenderer::DrawSprites(int32_t kind)
{
    int32_t indices = 0;
    int32_t result = RenderOk;
    // On false the builder's own result is handed back, and no pass or unit has been touched yet.
    if (!BuildSprites(kind, indices, result)) {
        return result;
    }
    // The work buffer is read as 16-bit indices, which has to agree with GL_UNSIGNED_SHORT in the
    // draw call below.
    const auto* indexOut = reinterpret_cast<const uint16_t*>(WorkIndices());
    const int32_t passes = PassCountToDraw();
    for (int32_t p = 0; p < passes; ++p) {
        j4RenderPass& pass = state_.passes[p];
        // Sprites take only blending and the colour mask from the pass here; ApplyPassState is not
        // called. Each pass draws the same quads again.
        SetFrameBufferBlend(pass.frameBufferBlend);
        ApplyColorMask(pass.colorMask);
        const int32_t stages = std::clamp(pass.stageCount, 0, static_cast<int32_t>(StagesPerPass));
        for (int32_t s = 0; s < stages; ++s) {
            j4TextureStage& stage = pass.stages[s];
            SelectUnit(s);
            SelectClientUnit(s);
            if (stage.textureId > 0) {
                BindTexture(stage.textureId, s);
                SetTexturing(true);
                gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
                // Textured stages share the one set of sprite coordinates, unlike meshes, which
                // ask StageTexCoords for each stage.
                gl.TexCoordPointer(2, GL_FLOAT, sizeof(Vector2D), WorkTexCoords());
            } else {
                SetTexturing(false);
                gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            if (state_.texGenMode == ModeHardware) {
                ApplyTexGen(stage.texCoordGen, stage.textureMatrix, stage.textureId);
            }
            // Sprites take their alpha from the texture and the vertex colour;
            // the change stays in the stage table.
            stage.alpha.arg1 = ArgTextureAlpha;
            // A colour argument works here because CombineOperand selects alpha forms for the
            // alpha combiner. With plain operands and scale 1, texture alpha 0.5 and vertex alpha
            // 0.5 give 0.25.
            stage.alpha.arg2 = ArgIteratedDiffuseColor;
            stage.alpha.op = OpModulate;
            ApplyStageCombine(stage.color, stage.alpha);
            SetTexEnvColor(stage.constantColor[0], stage.constantColor[1], stage.constantColor[2],
                           stage.constantColor[3], s);
        }
        DisableUnusedUnits(stages);
        gl.DrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, indexOut);
    }
    ReturnToUnitZero();
    ForgetCurrentColor();
    return RenderOk;
}
