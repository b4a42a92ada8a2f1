/*
 * Draws a scene in several passes that use the stencil buffer to darken shadowed surfaces. Render
 * runs the frame: a first pass lays down colour, depth and receiver references, the two optional
 * shadow passes redraw surfaces with the light dimmed, and a last pass draws what passMask
 * selects. The stencil byte is shared: the low three bits count shadow volume faces and the upper
 * five name the receiver. The passes depend on the depth and references left by the first one, so
 * their order matters. RebuildProjections makes each frame's flattening matrices, which
 * ObjectShadowPass then draws.
 */
#include "game/shell/GJ4ShadowSceneGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/j4Camera.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4EnvironmentFog.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Renderer.h"
#include "engine/render/j4Shader.h"
#include "game/shell/GJ4LensFlare.h"
#include "platform/debug.h"

namespace {

constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;
// The two masks split the stencil byte without overlap: 0xF8 is the upper five bits, so references
// go in steps of 8, and 7 is the lower three. Each pass sets the write mask to its own part and
// leaves the other's result alone.
constexpr std::uint32_t kReferenceBits = 0xF8;
constexpr std::uint32_t kVolumeBits = 7;

// The translation sits in elements 12 to 14, the layout PlanarProjection is also built for.
Vector3D WorldPosition(const j4HierarchyBase* node)
{
    const Matrix4D& m = node->WorldTransformMatrix;
    return {m.m[12], m.m[13], m.m[14]};
}

float Length(const Vector3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Replaces the world matrices of a subtree by projection x world while it
// lives, so every shape below the caster draws its shadow.
class ProjectedSubtree {
public:
    ProjectedSubtree(j4HierarchyBase* root, const Matrix4D& projection)
    {
        Visit(root, projection);
    }
    ~ProjectedSubtree()
    {
        // The raw node pointers must still be valid here, so the subtree may not lose nodes while
        // this object lives.
        for (auto& [node, saved] : saved_) {
            node->WorldTransformMatrix = saved;
        }
    }

private:
    // World matrices are already absolute, so the projection is applied once to each node and not
    // passed down through the parents. The old matrix is saved before it is overwritten.
    void Visit(j4HierarchyBase* node, const Matrix4D& projection)
    {
        saved_.emplace_back(node, node->WorldTransformMatrix);
        node->WorldTransformMatrix = Matrix4D::Multiply(projection, node->WorldTransformMatrix);
        for (j4NodeListEntry* e = node->pChildListRoot; e; e = e->next) {
            if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
                Visit(child, projection);
            }
        }
    }
    std::vector<std::pair<j4HierarchyBase*, Matrix4D>> saved_;
};

}  // namespace

// The fog node's name is hashed once here, and Render looks it up by id each frame.
GJ4ShadowSceneGraph::GJ4ShadowSceneGraph() : fogId_(NameToID("envFogMaterial")) {}

GJ4ShadowSceneGraph::~GJ4ShadowSceneGraph() = default;

// ------------------------------------------------------------ set-up

void GJ4ShadowSceneGraph::CreateLensFlare(const char* folder)
{
    if (flareOn_) {
        return;
    }
    lensFlare_ = std::make_unique<GJ4LensFlare>(folder ? folder : "");
    // A flare that fails to load is dropped and the scene runs without it. flareOn_ is set only
    // after Load returns, so a later call can try again.
    try {
        lensFlare_->Load();
        flareOn_ = true;
    } catch (const std::exception& failure) {
        plat::DebugPrintf("GJ4ShadowSceneGraph: no lens flare: %s\n", failure.what());
        lensFlare_.reset();
    }
}

void GJ4ShadowSceneGraph::DeleteLensFlare()
{
    flareOn_ = false;
    lensFlare_.reset();
}

// Looks at direct children only and compares exact type ids. The order of the list matters: a
// mesh's index gives its stencil reference, and it is the order in which ProjectOntoGroundMeshes
// searches.
void GJ4ShadowSceneGraph::AddGroundMeshes(j4HierarchyBase* node)
{
    if (node == nullptr) {
        return;
    }
    const std::int32_t count = node->GetChildCount();
    for (std::int32_t i = 0; i < count; ++i) {
        j4HierarchyBase* child = node->GetChild(i);
        if (child == nullptr) {
            continue;
        }
        const std::uint8_t type = child->GetTypeId();
        if (type == j4Transform::kTypeId || type == j4FullTransform::kTypeId || type == j4Mesh::kTypeId) {
            groundMeshes.push_back(child);
        }
    }
}

// The first light in the list is the one ShadowLight uses, so removing it makes the next one take
// over.
void GJ4ShadowSceneGraph::RemoveShadowLight(j4Transform* light)
{
    const auto it = std::find(shadowLights.begin(), shadowLights.end(), light);
    if (light && it != shadowLights.end()) {
        shadowLights.erase(it);
    }
}

// casters[i] belongs to anchors[i], so either both entries go or neither does. The lists are
// searched separately: pass a caster together with its own anchor, or the pairs behind them shift.
void GJ4ShadowSceneGraph::RemoveShadow(j4HierarchyBase* caster, j4HierarchyBase* anchor)
{
    if (caster == nullptr || anchor == nullptr) {
        return;
    }
    const auto c = std::find(casters.begin(), casters.end(), caster);
    const auto a = std::find(anchors.begin(), anchors.end(), anchor);
    if (c == casters.end() || a == anchors.end()) {
        return;
    }
    casters.erase(c);
    anchors.erase(a);
}

// Mesh index 29 gets 16 + 8 x 29 = 248, which is 0xF8, the highest value the mask can hold; index
// 30 would need 256. Meshes beyond the limit stay in the list but receive no reference.
std::size_t GJ4ShadowSceneGraph::GroundMeshCount() const
{
    // Past the thirtieth a reference would not fit the upper five stencil bits.
    return std::min(groundMeshes.size(), static_cast<std::size_t>(kMaxGroundMeshes));
}

// The list holds transforms, and the light itself is expected as the first child. The result is
// only a base pointer, so callers test its type before they use it as a light.
j4Base* GJ4ShadowSceneGraph::ShadowLight() const
{
    if (shadowLights.empty() || shadowLights.front() == nullptr) {
        return nullptr;
    }
    return shadowLights.front()->GetChild(0);
}

// ------------------------------------------------------------ frame pass

void GJ4ShadowSceneGraph::ApplyCamera()
{
    // Without an active camera of the right type nothing is applied and the renderer keeps the
    // view it had.
    j4HierarchyBase* camera = GetActiveCamera();
    if (camera && camera->IsA(j4TypeCamera)) {
        static_cast<j4Camera*>(camera)->Apply(renderer_);
    }
}

void GJ4ShadowSceneGraph::CopyViewVolume()
{
    renderer_->GetFrustum(&CurrentViewVolume.left);
    renderer_->GetViewMatrix(&CurrentViewMatrix);
}

void GJ4ShadowSceneGraph::RenderChildren()
{
    for (j4NodeListEntry* e = pChildListRoot; e; e = e->next) {
        if (auto* child = static_cast<j4HierarchyBase*>(e->node.Get())) {
            child->Render(renderer_, 0, 1);
        }
    }
}

void GJ4ShadowSceneGraph::Render(j4Renderer* renderer)
{
    if (renderer == nullptr) {
        return;
    }
    // The pass methods take no renderer argument and use this member, so it has to be set before
    // any of them runs.
    renderer_ = renderer;
    renderer->SetBumpMapping(bumpMaps);
    RunVisibilityPasses(renderer);  // cull mode 1, the visible sets, the occlusion pass

    auto* fog = static_cast<j4EnvironmentFog*>(FindNode(fogId_));
    // The id may belong to a node of another type; such a node is treated as no fog at all, before
    // any fog field is read.
    if (fog && !fog->IsA(j4TypeEnvironmentFog)) {
        fog = nullptr;
    }
    ApplyCamera();
    stencilClearValue = 0;
    // The shadow passes narrow this mask to part of the byte, so all eight bits are opened again
    // before the clear.
    renderer->SetStencilWriteMask(0xFF);
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    if (fog) {
        fogStart = fog->FogNearDistance;
        fogEnd = fog->FogFarDistance;
        // The distances become fractions of the far distance: near 20, saturation 150 and far 200
        // give 0.1 and 0.75. With a far distance of 0 or less the division is skipped and the raw
        // distances stay.
        if (fog->FogFarDistance > 0.0f) {
            fogStart = fog->FogNearDistance / fog->FogFarDistance;
            fogEnd = fog->SaturationDistance / fog->FogFarDistance;
        }
        renderer->SetFogTexture(fog->FogTexture);
        renderer->SetFogColor(fog->Color.x, fog->Color.y, fog->Color.z, fog->Color.w);
        renderer->SetFog(1, 1.0f, fogStart, fogEnd, 1.0f);
        if (clearBackground) {
            renderer->ClearAll(fog->Color.x, fog->Color.y, fog->Color.z, fog->Color.w, 1.0f, 0);
        }
    } else if (clearBackground) {
        renderer->ClearAll(0.63f, 0.63f, 0.63f, 1.0f, 1.0f, stencilClearValue);
    }
    ApplyCamera();
    if (fog) {
        renderer->SetFog(1, 1.0f, fogStart, fogEnd, 1.0f);
    }
    // After the camera: the culling copies must be this view's.
    CopyViewVolume();

    // FirstPass and ObjectShadowPass use ground without a null test of their own when this is
    // true, so the conditions must be settled here.
    const bool objectShadows = (shadowFlags & kObjectShadows) != 0 && ground != nullptr && ShadowLight() != nullptr;
    const bool bullringShadows = (shadowFlags & kBullringShadows) != 0 && standsRoot != nullptr &&
                                 standsMesh != nullptr && ShadowLight() != nullptr;
    // Comes before both shadow passes, because they redraw only where the depth equals what this
    // pass wrote.
    FirstPass(objectShadows);
    if (bullringShadows) {
        BullringShadowPass();
    }
    if (objectShadows) {
        ObjectShadowPass();
    }
    if (bullringShadows || objectShadows) {
        // Back to a test that passes everywhere and changes nothing, so leftover counts and
        // references do not mask the final pass.
        renderer->SetStencilTest(CompareAlways, StencilKeep, StencilKeep, StencilKeep, 0, 0);
        renderer->SetStencilWriteMask(kAllBits);
    }

    ApplyCamera();
    if (depthTest) {
        renderer->SetDepthTest(DepthBufferW, CompareLequal, false);
    } else {
        renderer->SetDepthTest(DepthBufferW, CompareAlways, false);
    }
    // FirstPass left out the particle and transparent passes; this draw uses the scene's own mask,
    // and the full mask is put back after it.
    renderer->SetPassMask(passMask);
    RenderChildren();
    renderer->SetDepthTest(DepthBufferW, CompareLequal, true);
    renderer->SetPassMask(kAllBits);
    ApplyCamera();

    if (flareOn_ && lensFlare_ && standsRoot != nullptr) {
        DrawLensFlare();
    }
    DrawOcclusionDebug(renderer);
    renderer->SetDepthTest(DepthBufferW, CompareLequal, false);
    DrawLightSprites(renderer);
    renderer->SetDepthTest(DepthBufferW, CompareLequal, true);
    if (fog) {
        // Fog is renderer state, so it is switched off here and does not reach whatever is drawn
        // after this scene.
        renderer->SetFog(0, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

void GJ4ShadowSceneGraph::FirstPass(bool objectShadows)
{
    renderer_->SetPassMask(kAllBits & ~(kParticlePass | kTransparentPass));
    if (ground) {
        // The receivers are hidden while the other children are drawn, because each must be drawn
        // by itself below with its own stencil reference. Drawn here they would leave no
        // reference.
        if (objectShadows) {
            ground->Visible = 0;
            for (std::size_t i = 0; i < GroundMeshCount(); ++i) {
                groundMeshes[i]->Visible = 0;
            }
        } else {
            ground->Visible = 1;
        }
    }
    RenderChildren();
    if (!objectShadows) {
        return;
    }
    j4Base* light = ShadowLight();
    ground->Visible = 1;
    // The reference is written only where the depth test passes, so each pixel ends up naming the
    // receiver that is visible there. The narrowed write mask keeps the low three bits free for
    // the volume count.
    renderer_->SetStencilTest(CompareAlways, StencilKeep, StencilKeep, StencilReplace, kGroundReference,
                              kReferenceBits);
    renderer_->SetStencilWriteMask(kReferenceBits);
    ground->Render(renderer_, 0, 1);
    for (std::size_t i = 0; i < GroundMeshCount(); ++i) {
        j4HierarchyBase* mesh = groundMeshes[i];
        mesh->Visible = 1;
        // The light is attached just for this draw and the influences are cleared after it;
        // otherwise they would pile up frame after frame.
        mesh->AddInfluenceNode(light);
        renderer_->SetStencilTest(CompareAlways, StencilKeep, StencilKeep, StencilReplace,
                                  16 + 8 * static_cast<std::int32_t>(i), kReferenceBits);
        renderer_->SetStencilWriteMask(kReferenceBits);
        mesh->Render(renderer_, 0, 1);
        mesh->ClearInfluenceNodes();
    }
}

// Counts the volume's faces that lie behind the visible surface, then redraws the surfaces whose
// count is not 0. Back faces that fail the depth test add 1 and front faces that fail take 1 away.
// A surface inside the volume has only the back face behind it and ends at 1; one beyond the
// volume has neither and stays at 0; one in front has both, 1 - 1 = 0.
void GJ4ShadowSceneGraph::BullringShadowPass()
{
    ApplyCamera();
    CopyViewVolume();
    // The volume writes the stencil only.
    std::uint8_t savedMasks[j4Shader::kMaxPasses][4] = {};
    // The shader carries colour masks of its own, so they are zeroed along with the renderer's
    // mask and copied back before the redraw, which needs colour.
    if (standsShader) {
        std::memcpy(savedMasks, standsShader->ColorWriteMask, sizeof savedMasks);
        std::memset(standsShader->ColorWriteMask, 0, sizeof standsShader->ColorWriteMask);
    }
    renderer_->SetDepthTest(DepthBufferW, CompareLess, false);
    renderer_->SetColorMask(false, false, false, false);
    standsRoot->Visible = 1;
    renderer_->SetStencilWriteMask(kVolumeBits);
    const std::uint32_t savedCull = standsMesh->CullMode;
    // Culling front faces leaves the back faces, which count up. They go first, so the count does
    // not have to drop below 0 before it rises.
    standsMesh->CullMode = CullFrontface;
    renderer_->SetStencilTest(CompareAlways, StencilKeep, StencilIncr, StencilKeep, 0, kVolumeBits);
    standsRoot->Render(renderer_, 0, 0);
    standsMesh->CullMode = CullBackface;
    renderer_->SetStencilTest(CompareAlways, StencilKeep, StencilDecr, StencilKeep, 0, kVolumeBits);
    standsRoot->Render(renderer_, 0, 0);
    standsMesh->CullMode = savedCull;
    // The volume is hidden again before the redraw, or its own faces would be drawn as scenery by
    // RenderChildren.
    standsRoot->Visible = 0;
    renderer_->SetColorMask(true, true, true, true);
    if (standsShader) {
        std::memcpy(standsShader->ColorWriteMask, savedMasks, sizeof savedMasks);
    }

    // Only the pixels inside the volume are drawn again, with the sun dimmed.
    renderer_->SetDepthTest(DepthBufferW, CompareEqual, false);
    renderer_->SetStencilTest(CompareNotequal, StencilKeep, StencilKeep, StencilKeep, 0, kVolumeBits);
    auto* light = static_cast<j4Light*>(ShadowLight());
    const bool isLight = light && light->IsA(j4TypeLight);
    const float intensity = isLight ? light->Intensity : 0.0f;
    if (isLight) {
        // Both the node and the renderer's slot 0 are dimmed to one hundredth, so an intensity of
        // 2 becomes 0.02. Both are restored after the redraw, or the later passes would stay dark.
        light->Intensity = intensity * 0.01f;
        renderer_->SetLightIntensity(0, intensity * 0.01f);
    }
    // Called with false so that no references are written: the stencil operations set above all
    // keep the buffer, and the receivers' references survive for ObjectShadowPass.
    FirstPass(false);
    if (isLight) {
        light->Intensity = intensity;
        renderer_->SetLightIntensity(0, intensity);
    }
}

// Works in two halves. Each caster is first flattened onto its receivers to zero their references
// where a shadow falls, then the receivers are redrawn with a dimmed light at the pixels that lost
// their reference.
void GJ4ShadowSceneGraph::ObjectShadowPass()
{
    ApplyCamera();
    CopyViewVolume();
    const bool raised = RebuildProjections();

    // The shadows only zero the receivers' references: no colour, no shader.
    renderer_->SetDepthTest(DepthBufferW, CompareAlways, false);
    renderer_->SetPassMask(kShadowGeometryPass);
    renderer_->SetPassOverride(true);
    renderer_->SetColorMask(false, false, false, false);
    for (j4HierarchyBase* caster : casters) {
        for (const GJ4ShadowProjection& record : projections_) {
            if (record.caster != caster) {
                continue;
            }
            // Zeroing twice changes nothing more, so overlapping shadows of several casters or
            // lights do not get darker where they cross.
            renderer_->SetStencilTest(CompareEqual, StencilKeep, StencilKeep, StencilZero, record.reference,
                                      kReferenceBits);
            renderer_->SetStencilWriteMask(kReferenceBits);
            // Lives for one draw: the matrices are restored at the end of each turn, so the next
            // record starts from the true pose and projections do not stack.
            ProjectedSubtree projected(caster, record.matrix);
            caster->Render(renderer_, 0, 0);
        }
    }
    renderer_->SetColorMask(true, true, true, true);
    renderer_->SetPassOverride(false);
    renderer_->SetPassMask(kAllBits);
    renderer_->SetLightingMode(2);
    renderer_->SetDepthTest(DepthBufferW, CompareEqual, false);

    auto* light = static_cast<j4Light*>(ShadowLight());
    const bool isLight = light && light->IsA(j4TypeLight);
    const float intensity = isLight ? light->Intensity : 0.0f;
    // The first spot light slot is taken as the renderer's copy of this light. With no spot light
    // it stays -1 and only the node's intensity is changed.
    std::int32_t slot = -1;
    const j4RendererState& state = renderer_->State();
    for (std::int32_t i = 0; i < MaxLights; ++i) {
        if (state.lights[i].kind == LightSpot) {
            slot = i;
            break;
        }
    }
    if (isLight) {
        light->Intensity = intensity * 0.01f;
        if (slot >= 0) {
            renderer_->SetLightIntensity(slot, intensity * 0.01f);
        }
    }
    ground->AddInfluenceNode(light);
    // The test passes wherever the reference is not the ground's, which includes pixels of other
    // objects. Those are rejected by the equal depth test, so only shadowed ground is redrawn.
    renderer_->SetStencilTest(CompareNotequal, StencilKeep, StencilKeep, StencilKeep, kGroundReference,
                              kReferenceBits);
    renderer_->SetStencilWriteMask(kReferenceBits);
    ground->Visible = 1;
    ground->Render(renderer_, 0, 1);
    ground->ClearInfluenceNodes();
    // Left hidden on purpose: the final pass draws the children again and would otherwise cover
    // the shadows with fully lit ground.
    ground->Visible = 0;
    if (raised) {
        for (std::int32_t reference : receiving_) {
            // Undoes 16 + 8 x index: reference 40 gives 40 / 8 - 2 = 3. A reference below 16 would
            // turn into a huge unsigned index and is skipped by the test that follows.
            const std::size_t index = static_cast<std::size_t>(reference / 8 - 2);
            if (index >= GroundMeshCount()) {
                continue;
            }
            j4HierarchyBase* mesh = groundMeshes[index];
            renderer_->SetStencilTest(CompareNotequal, StencilKeep, StencilKeep, StencilKeep, reference,
                                      kReferenceBits);
            renderer_->SetStencilWriteMask(kReferenceBits);
            mesh->AddInfluenceNode(light);
            mesh->Visible = 1;
            mesh->Render(renderer_, 0, 1);
            mesh->ClearInfluenceNodes();
            mesh->Visible = 0;
        }
    }
    // The intensity goes back to both places that were dimmed, and the slot also gets the light's
    // world position again, with 1 as the fourth component to mark a point.
    if (isLight) {
        light->Intensity = intensity;
        if (slot >= 0) {
            renderer_->SetLightIntensity(slot, intensity);
            const Vector3D p = WorldPosition(light);
            const float position[4] = {p.x, p.y, p.z, 1.0f};
            renderer_->SetLightPosition(slot, position);
        }
    }
}

void GJ4ShadowSceneGraph::DrawLensFlare()
{
    j4HierarchyBase* camera = GetActiveCamera();
    if (camera == nullptr || !camera->IsA(j4TypeCamera)) {
        return;
    }
    // The camera's parent supplies the eye when there is one, otherwise the camera node itself.
    const Matrix4D world = camera->pParent ? camera->pParent->WorldTransformMatrix : camera->WorldTransformMatrix;
    const Vector3D eye{world.m[12], world.m[13], world.m[14]};
    // The renderer keeps light positions in the space of the model they were
    // set under; the sun's world position comes from its node.
    const j4LightRecord& record = renderer_->State().lights[0];
    Vector3D light{record.positionX, record.positionY, record.positionZ};
    if (j4Base* sun = ShadowLight(); sun && sun->IsA(j4TypeHierarchyBase)) {
        light = WorldPosition(static_cast<j4HierarchyBase*>(sun));
    }
    if (standsMesh) {
        j4HitRecord hit{};
        // Anything of the stands mesh between the eye and the light hides the whole flare; it is
        // not faded. Without a stands mesh there is no such test.
        if (standsMesh->IntersectSegment(eye.x, eye.y, eye.z, light.x, light.y, light.z, &hit)) {
            return;
        }
    }
    lensFlare_->Draw(renderer_, world, static_cast<j4Camera*>(camera)->HorizontalFOV, light);
}

// ------------------------------------------------------------ projections

Matrix4D GJ4ShadowSceneGraph::PlanarProjection(const float plane[4], const Vector3D& l)
{
    const float a = plane[0], b = plane[1], c = plane[2], d = plane[3];
    // k is the plane equation at the light, and each point p maps to k x p minus the light times
    // the plane's value at p, with a fourth component to divide by. For the ground y = 0 and a
    // light at (0, 10, 0), k is 10. The point (1, 5, 0) becomes (10, 0, 0) with fourth component
    // 5, which is (2, 0, 0), where the ray through it meets the ground.
    const float k = a * l.x + b * l.y + c * l.z + d;
    Matrix4D m;
    m.m[0] = k - a * l.x;
    m.m[1] = -a * l.y;
    m.m[2] = -a * l.z;
    m.m[3] = -a;
    m.m[4] = -b * l.x;
    m.m[5] = k - b * l.y;
    m.m[6] = -b * l.z;
    m.m[7] = -b;
    m.m[8] = -c * l.x;
    m.m[9] = -c * l.y;
    m.m[10] = k - c * l.z;
    m.m[11] = -c;
    m.m[12] = -d * l.x;
    m.m[13] = -d * l.y;
    m.m[14] = -d * l.z;
    m.m[15] = a * l.x + b * l.y + c * l.z;
    return m;
}

// Finds how far the barrier is from the centre in the direction of a. The probe runs level at
// height 0.5 for 50 units: an anchor at x 3, z 4 is probed towards (30, 0.5, 40). The distance
// includes that height, so callers measure the anchor with 0.5 as its height too. On false,
// distance is left untouched.
bool GJ4ShadowSceneGraph::BarrierHit(const Vector3D& a, float& distance)
{
    if (occluder == nullptr) {
        return false;
    }
    const float length = std::sqrt(a.x * a.x + a.z * a.z);
    if (length <= 0.0f) {
        return false;  // at the centre: no direction to probe
    }
    const Vector3D end{50.0f * a.x / length, 0.5f, 50.0f * a.z / length};
    j4HitRecord hit{};
    if (!occluder->IntersectSegment(0.0f, 0.5f, 0.0f, end.x, end.y, end.z, &hit)) {
        return false;
    }
    distance = Length(hit.hitPoint);
    return true;
}

bool GJ4ShadowSceneGraph::ShadowReachesGroundMeshes(j4HierarchyBase* caster, const Vector3D& a,
                                                    const Vector3D& pl)
{
    // A positive product means the light stands on the anchor's side of the centre, so the shadow
    // falls inwards, away from the barrier.
    if (pl.x * a.x + pl.z * a.z > 0.0f) {
        return false;
    }
    if (occluder == nullptr) {
        return true;
    }
    float top = 0.0f;
    if (j4HierarchyBase* child = caster->GetChild(0)) {
        j4HierarchyBase* boxed = child;
        // For a deformed mesh the box of the original mesh is used where there is one. Element 4
        // of the box is its highest y.
        if (child->IsA(j4TypeDeformedMesh)) {
            if (j4Mesh* original = static_cast<j4DeformedMesh*>(child)->GetOriginalMesh()) {
                boxed = original;
            }
        }
        float box[6] = {};
        boxed->GetBoundingBox(box);
        top = box[4];
    }
    // A light not above the caster's top casts no bounded shadow.
    if (pl.y <= top) {
        return false;
    }
    const float dx = a.x - pl.x;
    const float dz = a.z - pl.z;
    // Shadow length by similar triangles: a light 20 away and 12 high over a caster 2 high gives
    // 20 x 2 / 10 = 4. The test above keeps the divisor positive.
    const float s = std::sqrt(dx * dx + dz * dz) * top / (pl.y - top);
    float h = 0.0f;
    if (!BarrierHit(a, h)) {
        return false;
    }
    const float b = Length({a.x, 0.5f, a.z});
    // The anchor must stand inside the barrier and the shadow, with 0.5 to spare, must be longer
    // than the gap. With the barrier at 30 and the anchor at 27 the gap is 3, so a shadow of 4
    // reaches it.
    return h > b && s + 0.5f > h - b;
}

void GJ4ShadowSceneGraph::ProjectOntoGroundMeshes(j4HierarchyBase* caster, const Vector3D& pl)
{
    float box[6] = {};
    caster->GetBoundingBox(box);
    // Four of the box's eight corners: the top and bottom ends of two diagonally opposite upright
    // edges.
    const Vector3D corners[4] = {
        {box[0], box[4], box[5]},
        {box[3], box[4], box[2]},
        {box[3], box[1], box[2]},
        {box[0], box[1], box[5]},
    };
    // Probe j ends at 100 x (corner j - light): that point itself.
    Vector3D ends[4];
    for (int j = 0; j < 4; ++j) {
        ends[j] = {100.0f * (corners[j].x - pl.x), 100.0f * (corners[j].y - pl.y), 100.0f * (corners[j].z - pl.z)};
    }
    const std::size_t meshCount = GroundMeshCount();
    for (std::size_t k = 0; k < meshCount; ++k) {
        j4HierarchyBase* mesh = groundMeshes[k];
        for (const Vector3D& end : ends) {
            j4HitRecord hit{};
            if (!mesh->IntersectSegment(pl.x, pl.y, pl.z, end.x, end.y, end.z, &hit)) {
                continue;
            }
            Vector3D p = hit.hitPoint;
            Vector3D n = hit.normal;
            // A mostly vertical normal means the probe struck a flat top. If the barrier lies on
            // the same probe its plane is used instead, while the reference below stays that of
            // the mesh.
            if (std::fabs(n.y) > std::fabs(n.x) && std::fabs(n.y) > std::fabs(n.z) && occluder) {
                j4HitRecord barrier{};
                if (occluder->IntersectSegment(pl.x, pl.y, pl.z, end.x, end.y, end.z, &barrier)) {
                    p = barrier.hitPoint;
                    n = barrier.normal;
                }
            }
            // The last term makes the plane pass through p: a normal of (1, 0, 0) at x = 30 gives
            // -30.
            const float plane[4] = {n.x, n.y, n.z, -(n.x * p.x + n.y * p.y + n.z * p.z)};
            const std::int32_t reference = 16 + 8 * static_cast<std::int32_t>(k);
            projections_.push_back({caster, PlanarProjection(plane, pl), reference});
            receiving_.insert(reference);
            return;  // the first hit ends the whole search
        }
    }
}

bool GJ4ShadowSceneGraph::RebuildProjections()
{
    projections_.clear();
    receiving_.clear();
    // Lists of unequal length are cut to the shorter one, so a caster without an anchor casts
    // nothing.
    const std::size_t pairs = std::min(casters.size(), anchors.size());
    const float groundPlane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    for (j4Transform* lightNode : shadowLights) {
        if (lightNode == nullptr) {
            continue;
        }
        const Vector3D pl = lightNode->Translate;
        for (std::size_t i = 0; i < pairs; ++i) {
            j4HierarchyBase* caster = casters[i];
            if (caster == nullptr || anchors[i] == nullptr || caster->Visible == 0) {
                continue;
            }
            const Vector3D a = WorldPosition(anchors[i]);
            float h = 0.0f;
            // Both lengths are taken at height 0.5. When the probe finds no barrier the ground
            // shadow is kept.
            if (BarrierHit(a, h) && Length({a.x, 0.5f, a.z}) > h) {
                continue;  // beyond the barrier
            }
            projections_.push_back({caster, PlanarProjection(groundPlane, pl), kGroundReference});
        }
    }
    bool raised = false;
    for (j4Transform* lightNode : shadowLights) {
        if (lightNode == nullptr) {
            continue;
        }
        const Vector3D pl = lightNode->Translate;
        for (std::size_t i = 0; i < pairs; ++i) {
            j4HierarchyBase* caster = casters[i];
            if (caster == nullptr || anchors[i] == nullptr || caster->Visible == 0) {
                continue;
            }
            if (ShadowReachesGroundMeshes(caster, WorldPosition(anchors[i]), pl)) {
                const std::size_t before = projections_.size();
                ProjectOntoGroundMeshes(caster, pl);
                // ProjectOntoGroundMeshes returns nothing, so a longer list is the sign that it
                // found a receiver. ObjectShadowPass redraws ground meshes only when this ends up
                // true.
                raised = raised || projections_.size() > before;
            }
        }
    }
    return raised;
}
