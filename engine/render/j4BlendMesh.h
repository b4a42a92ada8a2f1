#pragma once
// The blend-shape deformer: adds weighted target shapes (position and normal
// offsets) to the vertices of its deformed mesh. The targets are shared
// between clones of one model; the weights are per clone. The weights are an
// attribute, so connections can drive them, and the game writes its first
// entries directly (a body's complexion, a bull's horns).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/j4RefClass.h"
#include "engine/render/j4DeformerNode.h"

// The target shapes that clones of one blend mesh share.
class j4BlendTargets : public j4RefClass {
public:
    std::int32_t NumberTargetMeshes = 0;
    // Per target: its vertex count and its position and normal offsets (null
    // for a target that was never filled).
    std::vector<std::uint32_t> TargetVertexCounts;
    std::vector<std::unique_ptr<Vector3D[]>> TargetVertexPositions;
    std::vector<std::unique_ptr<Vector3D[]>> TargetVertexNormals;

    // Keeps the per-target arrays in step with NumberTargetMeshes (new
    // targets are empty).
    void Resize(std::int32_t count);

protected:
    ~j4BlendTargets() override = default;
};

class j4BlendMesh : public j4DeformerNode {
    J4_NODE_TYPE(j4BlendMesh, j4TypeBlendMesh)
    J4_NODE_ATTRIBUTES(j4BlendMesh)

public:
    j4BlendMesh();

    static j4Base* CreateNode(std::uint32_t flags);

    // The deformer's sections, then "BLEND_MESH_ATTRIBUTES". Counts are
    // checked against the bytes the file has left.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // The weights are copied, the targets shared.
    j4Base* Clone(j4Base* target) override;

    // position += sum of weight * target offset, normal likewise and then
    // normalised, in place on the working arrays. Each target adds at most
    // the vertices it holds.
    void Deform() override;
    bool HasBounds() override { return true; }
    // The box of the working positions in the mesh's own space, starting
    // from min 1e10 and max -1e10.
    void GetBounds(float box[6]) override;

    // Sets the shared target count and gives this clone a new weight array
    // of n weights, all 0.
    void SetNumberTargets(std::int32_t n);

    const j4BlendTargets* Targets() const { return targets_; }
    j4BlendTargets* Targets() { return targets_; }
    // Weights this clone holds (its array's length).
    std::int32_t WeightCount() const { return weightCount_; }

    float* WeightArray = nullptr;  // one weight per target
    std::int32_t NumberTargetVertices = 0;

protected:
    ~j4BlendMesh() override;

private:
    void SetWeights(std::int32_t n);

    std::int32_t weightCount_ = 0;
    j4BlendTargets* targets_ = nullptr;
};
