#pragma once
// j4TNTRenderer: the renderer of the "TNT" card class ("TwinTexels"). It
// draws each render pass with up to two textures at once: stage s of a pass
// runs on texture unit s (GL_ARB_multitexture) and each unit combines its
// colour and alpha as the stage blend records say, through
// GL_EXT_texture_env_combine. Everything else is the generic renderer's.
//
// Every draw of this renderer ends with unit 1 switched off and unit 0
// selected, so that the inherited single-unit operations (points, lines,
// fade triangles, the textured quad) draw as on the generic renderer. Main
// thread only.
#include <cstdint>

#include "engine/render/j4GLRenderer.h"

class j4TNTRenderer : public j4GLRenderer {
public:
    ~j4TNTRenderer() override = default;

    int32_t DrawIndexedMesh(int32_t primitive) override;
    int32_t DrawTriangleStrips() override;
    int32_t DrawSprites(int32_t kind) override;
    const char* GetName() override { return "TwinTexels"; }
    // The generic post-initialisation, then InitTNTExtensions.
    bool PostInit(int32_t width, int32_t height) override;

    // False when the context lacks GL_ARB_multitexture; otherwise sets the
    // active unit's environment to combine (texture colour and alpha
    // replaced) and the combine cache to match.
    bool InitTNTExtensions();
    // Sets the combine state of the active unit from a stage's colour and
    // alpha records.
    void ApplyStageCombine(const j4StageBlend& color, const j4StageBlend& alpha);

    // Stage argument -> combine source (0 for values without one) and blend
    // factor -> the OpenGL factor of that name (0 for other values).
    static GLenum StageArgToGL(int32_t arg);
    static GLenum BlendFactorToGL(int32_t factor);
    // The combine function of a stage operation. Operations without a
    // combine function of their own take the nearest one: the blends on an
    // alpha interpolate with that alpha, the rest replace.
    static GLenum CombineFunctionOf(int32_t op);
    // The alpha an interpolating operation blends on (a combine source), or
    // 0 when the record's third argument says.
    static GLenum InterpolationSourceOf(int32_t op, int32_t arg1);
    // A blend factor as a combine operand: the factors that are no operand
    // take the nearest that is (for alpha, the alpha forms).
    static GLenum CombineOperand(int32_t factor, bool alpha);

    // The combine settings last given to each unit (values of the render
    // enumerations, not OpenGL's); only the scales are compared before they
    // are set.
    struct CombineCache {
        int32_t colorOp, alphaOp;
        int32_t colorArgs[3], alphaArgs[3];
        int32_t colorOperands[2], alphaOperands[2];
        float colorScale, alphaScale;
    };
    const CombineCache& Combine(int32_t unit) const { return combine_[unit]; }

protected:
    // Stage set-up of the mesh and strip draws for pass p.
    void SetUpStages(int32_t p);
    // After a pass: the units the pass does not use are switched off.
    void DisableUnusedUnits(int32_t stageCount);
    // After a draw: unit 1 off, unit 0 selected.
    void ReturnToUnitZero();
    // The mesh draws' common body; strips when primitive is negative.
    int32_t DrawPasses(GLenum mode, bool strips);

    CombineCache combine_[StagesPerPass] = {};
};
