/*
 * Draws the scene small with a shortened far plane, reads the image back and turns it into an
 * Occluded flag on each plain transform. Render does both halves: it sets up viewport, clip
 * distances and a plain white pass, draws the children, then sends OcclusionTest over the same
 * children, where a j4OcclusionMapWorker judges each box. The halves share pixels_ and the
 * renderer's state block, so the renderer's own view is put back only after the tests. hidAny_
 * carries over to later calls whether flags are left to clear.
 */
#include "engine/render/j4OcclusionMap.h"

#include <cmath>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Renderer.h"

namespace {

// The map's far plane, as a share of the camera's.
constexpr float kFarShare = 0.2f;

}  // namespace

j4OcclusionMap::j4OcclusionMap(j4Graph* scene, std::int32_t width, std::int32_t height, bool active)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), active_(active), scene_(scene)
{
    // A size such as 64 by 0 assigns no elements, so pixels_ stays empty and Render skips the
    // pass.
    if (width_ != 0 || height_ != 0) {
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
    }
}

bool j4OcclusionMap::Render(j4Renderer* renderer, j4NodeListEntry* first)
{
    if (!active_) {
        ClearStaleResults(first);
        return true;
    }
    if (!first) {
        return false;
    }
    j4HierarchyBase* active = scene_ ? scene_->GetActiveCamera() : nullptr;
    if (!active || !active->IsA(j4TypeCamera) || pixels_.empty()) {
        ClearStaleResults(first);
        return true;
    }
    auto* camera = static_cast<j4Camera*>(active);
    camera_ = camera;
    children_ = first;
    renderer_ = renderer->GetInfoBlock();

    std::int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    renderer->GetViewport(&vx, &vy, &vw, &vh);
    renderer->SetViewport(0, 0, width_, height_);
    renderer->SetScissor(0, 0, width_, height_);
    // Pixels left at 0 fail the worker's check for 0xFFFF in the low 16 bits, so a box over one of
    // them stays visible.
    renderer->ClearAll(0, 0, 0, 0, 1.0f, 0);

    camera->Apply(renderer);
    float nearZ = 0, farZ = 0;
    renderer->GetClipDistances(&nearZ, &farZ);
    // For a farZ of 1000 both calls get -200, which spreads the 255 depth steps over a fifth of
    // the range.
    renderer->SetClipDistances(nearZ, -kFarShare * farZ);
    camera->SetFarExtent(-kFarShare * farZ);
    camera->ZNear = -std::fabs(nearZ);

    const Vector4D white{1, 1, 1, 1};
    renderer->SetMaterial(white, white, white, white, 0, 0, 1, 0, 0, 1, false, false, false, false, false);
    renderer->SetStageTexture(0, 0, 0);
    const j4StageBlend plain{ArgConstantColor, ArgNone, ArgNone, OpUseArg1, FactorSrcColor, FactorSrcColor, 1.0f};
    renderer->SetStageBlend(plain, plain, 0, 0);
    renderer->SetStageTexCoordGen(TexGenNone, 0, 0);
    renderer->SetStageTextureMatrix(&Matrix4D::Identity, 0, 0);
    renderer->SetStageConstantColor(1, 1, 1, 1, 0, 0);
    renderer->SetPassFrameBufferBlend(OpUseArg1, 0);
    renderer->SetPassFog(false, 0);
    renderer->SetPassStageCount(1, 0);
    renderer->SetPassCount(1);
    renderer->SetOccluder(true);

    for (j4NodeListEntry* e = first; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            child->Render(renderer, 0, 1);
        }
    }

    renderer->ReadPixels(1, pixels_.data(), 0, 0, width_, height_, 0, 0);
    renderer->SetOccluder(false);
    camera->SetFarExtent(-farZ);
    camera->ZNear = -std::fabs(nearZ);

    // Starts afresh for this pass; OcclusionTest ORs each result into it.
    hidAny_ = false;
    for (j4NodeListEntry* e = first; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            child->Visit(&OcclusionTest, this);
        }
    }

    // Must follow the visits: OcclusionTest reads the viewport, projection and far distance
    // through renderer_, and needs those of the map.
    renderer->SetClipDistances(nearZ, farZ);
    renderer->SetViewport(vx, vy, vw, vh);
    renderer->SetScissor(vx, vy, vw, vh);
    return true;
}

bool j4OcclusionMap::OcclusionTest(j4HierarchyBase* node, void* argument)
{
    // The exact type is asked for, so classes derived from j4Transform are neither tested nor
    // flagged.
    if (!node->IsExactType(j4TypeTransform)) {
        return true;
    }
    auto* transform = static_cast<j4Transform*>(node);
    if (transform->Visible == 0) {
        transform->Occluded = false;  // not drawn either way; tested when shown again
        return true;
    }
    auto* map = static_cast<j4OcclusionMap*>(argument);
    const j4RendererState& state = *map->renderer_;
    j4OcclusionMapWorker worker;
    worker.pixels = map->pixels_.data();
    // The worker applies only the projection, so the box has to be in view space already.
    const j4BoundingBox box = j4BoundingBox::Transform(state.viewMatrix, transform->GetBox());
    worker.boxMin = box.min;
    worker.boxMax = box.max;
    worker.projection = state.projectionMatrix;
    worker.viewportX = state.viewport.x;
    worker.viewportY = state.viewport.y;
    worker.width = state.viewport.width;
    worker.height = state.viewport.height;
    // With the far plane at -200, a box whose nearest corner has z -50 gets depth 0.25 and byte
    // 63; only covered pixels holding 62 or less hide it.
    worker.depthScale = state.projection.farZ;
    // The viewport is the map's, but never read past the map's pixels.
    if (worker.width > map->width_ || worker.height > map->height_) {
        worker.width = map->width_;
        worker.height = map->height_;
    }
    // A box wholly off the screen gives an empty rectangle and so counts as occluded too.
    transform->Occluded = !worker.Test();
    map->hidAny_ = map->hidAny_ || transform->Occluded;
    return true;
}

bool j4OcclusionMap::ClearOcclusion(j4HierarchyBase* node, void*)
{
    if (node->IsExactType(j4TypeTransform)) {
        static_cast<j4Transform*>(node)->Occluded = false;
    }
    return true;
}

void j4OcclusionMap::ClearStaleResults(j4NodeListEntry* first)
{
    // After one clearing walk hidAny_ is false, so further skipped passes return here without
    // visiting the scene.
    if (!hidAny_) {
        return;
    }
    for (j4NodeListEntry* e = first; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            child->Visit(&ClearOcclusion, this);
        }
    }
    hidAny_ = false;
}

bool j4OcclusionMap::DrawDebug(j4Renderer* renderer)
{
    if (active_ && !pixels_.empty()) {
        // The map's own size: a map smaller than 64x64 has fewer pixels to show.
        renderer->DrawPixels(128, 0, width_, height_, pixels_.data());
    }
    return true;
}
