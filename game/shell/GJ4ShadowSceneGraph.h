#pragma once
// GJ4ShadowSceneGraph: the scene graph of every game scene. On top of the
// engine's scene graph it draws the game's frame: fog from the node
// "envFogMaterial", an opaque first pass, the stands' shadow over the ring (a
// depth-fail stencil volume), the actors' planar shadows on the sand and on
// raised ground meshes, the transparent last pass, the lens flare unless the
// stands hide it, and the light sprites.
//
// Stencil bits: the upper five (0xF8) hold receiver references (8 the ground,
// 16 + 8 i ground mesh i, so 30 ground meshes at most); the lower three the
// stands' volume count. The set-up code fills the public fields directly.
// Main thread only.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/Vector.h"
#include "engine/render/j4SceneGraph.h"

class GJ4LensFlare;
class j4HierarchyBase;
class j4Mesh;
class j4Renderer;
class j4Shader;
class j4Transform;

// One planar shadow of a caster for one frame.
struct GJ4ShadowProjection {
    j4HierarchyBase* caster;
    Matrix4D matrix;
    std::int32_t reference;  // the stencil reference of the receiver
};

class GJ4ShadowSceneGraph : public j4SceneGraph {
public:
    static constexpr std::uint32_t kObjectShadows = 4;
    static constexpr std::uint32_t kBullringShadows = 16;
    static constexpr std::uint32_t kTransparentPass = 8;
    static constexpr std::uint32_t kParticlePass = 2;
    static constexpr std::uint32_t kShadowGeometryPass = 4;
    static constexpr std::int32_t kGroundReference = 8;
    static constexpr std::int32_t kMaxGroundMeshes = 30;

    GJ4ShadowSceneGraph();

    // The game's frame pass of this graph.
    void Render(j4Renderer* renderer);

    // Creates and loads the flare of "<folder>flare.grf" once; a flare whose
    // textures fail to load is dropped and the scene runs without one.
    void CreateLensFlare(const char* folder);
    void DeleteLensFlare();
    void EnableParticles() { passMask |= kParticlePass; }
    void DisableParticles() { passMask &= ~kParticlePass; }
    void ClearGroundMeshes() { groundMeshes.clear(); }
    // Every direct child of node that is exactly a transform, full transform
    // or mesh; nothing for null.
    void AddGroundMeshes(j4HierarchyBase* node);
    void RemoveShadowLight(j4Transform* light);
    // Only when both are listed: removes the first equal entry of each list.
    void RemoveShadow(j4HierarchyBase* caster, j4HierarchyBase* anchor);

    // Rebuilds this frame's projections; true when a raised ground mesh
    // receives a shadow.
    bool RebuildProjections();
    // Whether an actor at anchor position a can shadow a raised receiver from
    // the light at lightPosition.
    bool ShadowReachesGroundMeshes(j4HierarchyBase* caster, const Vector3D& a, const Vector3D& lightPosition);
    // The planar shadow matrix (plane a, b, c, d; light position, w = 1).
    static Matrix4D PlanarProjection(const float plane[4], const Vector3D& light);

    const std::vector<GJ4ShadowProjection>& Projections() const { return projections_; }
    const std::set<std::int32_t>& Receiving() const { return receiving_; }
    GJ4LensFlare* GetLensFlare() const { return lensFlare_.get(); }
    bool IsFlareOn() const { return flareOn_; }

    std::uint32_t shadowFlags = 0;
    bool clearBackground = true;
    bool depthTest = true;
    j4Transform* ground = nullptr;
    std::vector<j4HierarchyBase*> casters;
    std::vector<j4HierarchyBase*> anchors;  // parallel to casters
    std::vector<j4HierarchyBase*> groundMeshes;
    std::vector<j4Transform*> shadowLights;  // each one's first child is a light
    j4HierarchyBase* occluder = nullptr;      // the barrier
    j4HierarchyBase* standsRoot = nullptr;
    j4Mesh* standsMesh = nullptr;
    j4Shader* standsShader = nullptr;
    std::int32_t stencilClearValue = 0;
    std::uint32_t passMask = kTransparentPass;
    bool bumpMaps = false;

protected:
    ~GJ4ShadowSceneGraph() override;

private:
    void ApplyCamera();
    void CopyViewVolume();
    void RenderChildren(std::uint32_t mask);
    void FirstPass(bool objectShadows);
    void BullringShadowPass();
    void ObjectShadowPass();
    void DrawLensFlare();
    // The light under the first shadow light, or null.
    j4Base* ShadowLight() const;
    void ProjectOntoGroundMeshes(j4HierarchyBase* caster, const Vector3D& lightPosition);
    // The occluder's hit of the barrier probe toward a; false without one.
    bool BarrierHit(const Vector3D& a, float& distance);
    std::size_t GroundMeshCount() const;

    j4Renderer* renderer_ = nullptr;
    std::vector<GJ4ShadowProjection> projections_;
    std::set<std::int32_t> receiving_;
    std::unique_ptr<GJ4LensFlare> lensFlare_;
    bool flareOn_ = false;
    std::uint32_t fogId_;  // of "envFogMaterial", computed once
};
