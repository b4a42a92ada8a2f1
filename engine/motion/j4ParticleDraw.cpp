// The particle shape's drawing: it hands the renderer its arrays and the
// constant values of its ramps, and chooses the draw by its render type.
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Renderer.h"
#include "engine/render/j4Shader.h"
#include "platform/debug.h"

// Passes the shape's bounds up to the parent and draws its live particles as points, lines,
// sprites or spheres. The world matrix is the parent's, copied as it is and only on a change or by
// force, while the bounds are merged on every call. That step also clears the influence nodes, so
// the lights that the sphere draw projects have to be added between it and Render. Render sends
// positions and colours first, then sizes and twists where the type needs them, then makes the
// draw call that uses them.
bool j4ParticleShape::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force)
{
    const bool changed = (Flags & FlagChanged) != 0 || force;
    if (changed) {
        WorldTransformMatrix = parent;
    }
    j4BoundingBox::Merge(accumulator, BoundingBoxMin.x, BoundingBoxMin.y, BoundingBoxMin.z, BoundingBoxMax.x,
                         BoundingBoxMax.y, BoundingBoxMax.z);
    ClearInfluenceNodes();
    Flags &= ~FlagChanged;
    return changed;
}

void j4ParticleShape::Render(j4Renderer* renderer, int pass, int cull)
{
    const std::int32_t live = LiveCount();
    // A shape with no live particles, or no mask bit in common with the pass, leaves before any
    // renderer state is touched. With the constructor's mask of 2, a pass mask of 3 draws and a
    // pass mask of 1 does not.
    if (renderer == nullptr || live == 0 || !Visible || (renderer->GetPassMask() & RenderMask) == 0) {
        return;
    }
    // RenderType can be written through the attribute table, but the stride is fixed by
    // AllocateArrays. A change from points to sprites passes, since both use one entry per
    // particle; points to streaks does not, until the arrays are made again.
    if (StrideOf(RenderType) != arrayStride_) {
        // The arrays were made for another render type: a streak draw would
        // read tails they do not have.
        plat::DebugPrintf("j4ParticleShape %s: render type %d does not match its arrays\n",
                          NodeName.Text() ? NodeName.Text() : "", RenderType);
        return;
    }
    if (UseLighting) {
        BeginRender(renderer, pass, cull);
    } else {
        renderer->ApplyModelView();
    }
    if (j4Base* node = pShader.Get(); node && node->IsA(j4TypeShader)) {
        static_cast<j4Shader*>(node)->Apply(renderer, false);
    }
    renderer->SetPositions(PositionArray, live);
    if (ColorArray) {
        renderer->SetColors(ColorArray);
    } else {
        // Without colours of their own all particles follow the ramps over
        // the shape's time.
        renderer->SetColors(nullptr);
        Vector3D c;
        pColorRamp.Evaluate(&c, CurrentTime);
        renderer->SetStageConstantColor(c.x, c.y, c.z, pTransparencyRamp.Evaluate(CurrentTime), 0, 0);
    }
    renderer->EnableClientArrays(true, false, ColorArray != nullptr, false);
    if (RenderType == ParticlePoint || RenderType == ParticleMultiPoint || RenderType == ParticleStreak ||
        RenderType == ParticleMultiStreak) {
        renderer->SetPassFrameBufferBlend(ColorAccum ? OpSrcXSrcAlphaPlusDst : OpBlendOnIteratedAlpha, 0);
    }

    // Sizes and twists: the particles' own, or the ramps' first values.
    auto setTwist = [&] {
        if (TwistArray) {
            renderer->SetSpriteAngles(TwistArray);
        } else {
            renderer->SetSpriteAngle(pTwistRamp.Min);
        }
    };
    auto setSize = [&] {
        if (WidthArray) {
            renderer->SetSpriteWidths(WidthArray);
        } else {
            renderer->SetSpriteWidth(pWidthRamp.Min);
        }
        if (HeightArray) {
            renderer->SetSpriteHeights(HeightArray);
        } else {
            renderer->SetSpriteHeight(pHeightRamp.Min);
        }
    };
    switch (RenderType) {
    case ParticlePoint:
        renderer->DrawPoints(LineWidth);
        break;
    case ParticleMultiPoint:
        renderer->DrawPointList(MultiCount, MultiRadius, GetSerials(), LineWidth);
        break;
    case ParticleStreak:
        renderer->DrawLines(LineWidth);
        break;
    case ParticleMultiStreak:
        renderer->DrawLineList(MultiCount, MultiRadius, GetSerials(), LineWidth);
        break;
    case ParticleSprite: {
        setTwist();
        setSize();
        // The argument is 0 only when all sprites are the same unturned square: a width and height
        // of 1 with no twist give 0, a height of 2 gives 1.
        const bool sized = TwistArray || WidthArray || HeightArray || pTwistRamp.Min != 0.0f ||
                           pWidthRamp.Min != pHeightRamp.Min;
        renderer->DrawSprites(sized ? 1 : 0);
        break;
    }
    case ParticleSphere:
        for (int i = 0; i < nInfluenceNodes && i < kMaxInfluenceNodes; ++i) {
            j4Base* node = InfluenceNodeArray[i].Get();
            if (node && node->IsA(j4TypeLight)) {
                static_cast<j4Light*>(node)->ApplyProjectedTexture(renderer);
            }
        }
        setSize();
        renderer->DrawSpheres(UseLighting);
        break;
    case ParticleStreakSprite:
        setTwist();
        setSize();
        renderer->DrawSprites(2);
        break;
    // ParticleNone ends here, with the state set and nothing drawn.
    default:
        break;
    }
}
