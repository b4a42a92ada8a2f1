#pragma once
// The skinning deformer: moves every weighted vertex of its deformed mesh by
// the weighted sum of its bones' transforms. The bones are transform nodes of
// the scene; each has a bind matrix from the file; the weights and bind
// matrices are shared between clones. j4Cluster keeps the same data but
// deforms nothing (its bounds still count).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/j4RefClass.h"
#include "engine/render/j4ClusterSkinWorker.h"
#include "engine/render/j4DeformerNode.h"

// The skin data that clones of one cluster mesh share.
class j4ClusterWeights : public j4RefClass {
public:
    std::uint32_t NumberDeformedVertices = 0;
    std::vector<std::uint8_t> Influences;  // per bone: 1 when some vertex uses it
    std::vector<j4ClusterWeightEntry> Entries;
    // Per bone, as the file holds it (before the geometry matrix).
    std::vector<Matrix4D> BindMatrices;

    // Sets Influences from the entries' bone indices below boneCount.
    void UpdateInfluences(std::size_t boneCount);

protected:
    ~j4ClusterWeights() override = default;
};

class j4ClusterMesh : public j4DeformerNode {
    J4_NODE_TYPE(j4ClusterMesh, j4TypeClusterMesh)
    J4_NODE_ATTRIBUTES(j4ClusterMesh)

public:
    j4ClusterMesh();

    static j4Base* CreateNode(std::uint32_t flags);

    // The deformer's sections, then "CLUSTER_MESH_ATTRIBUTES",
    // "CLUSTER_MESH_GEOMETRYMATRIX" and "CLUSTER_MESH_WEIGHTS". Counts are
    // checked against the bytes the file has left; bind matrices are kept as
    // the file holds them, so reading what was written gives them back.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // The deformer's resolution, then every bone reference.
    void ResolveConnections(j4NodeLookup* graph) override;
    void ReleaseReferences() override;
    // The bones are copied; the weights shared.
    j4Base* Clone(j4Base* target) override;

    // New vertex i is old vertex map[i]: the weight entries are renumbered
    // (shared, so every clone follows).
    void RemapVertices(const std::uint32_t* map, std::int32_t count) override;
    // Skin matrices S = G^-1 W B G per used bone (G the geometry matrix, W
    // the bone's world matrix, B its bind matrix), the weighted vertices
    // into the second arrays, exchanged with the working ones, normals
    // normalised. Vertices no entry names keep their input; a bone whose
    // world matrix is not known moves nothing.
    void Deform() override;
    bool HasBounds() override { return true; }
    // The world positions of the bones and of the joints among their
    // children, from an empty box.
    void GetBounds(float box[6]) override;

    // n bones: bind matrices (identity), influence bytes and empty references.
    bool AllocateTransforms(std::int32_t n);

    const j4ClusterWeights* Weights() const { return weights_; }
    j4ClusterWeights* Weights() { return weights_; }

    std::int32_t nTransforms = 0;
    std::unique_ptr<j4NodeRef[]> pTransformArray;
    Matrix4D GeometryMatrix = Matrix4D::Identity;

protected:
    ~j4ClusterMesh() override;

    // The bone's current world matrix (a hierarchy node's); false when the
    // reference did not resolve or names no hierarchy node.
    virtual bool GetBoneWorldMatrix(std::int32_t bone, Matrix4D* world);

private:
    j4ClusterWeights* weights_ = nullptr;
    // Per-frame scratch of this node: skin matrices and which bones are usable.
    std::vector<Matrix4D> skin_;
    std::vector<std::uint8_t> usable_;
};

class j4Cluster : public j4ClusterMesh {
    J4_NODE_TYPE(j4Cluster, j4TypeCluster)

public:
    j4Cluster() = default;
    static j4Base* CreateNode(std::uint32_t flags);
    j4Base* Clone(j4Base* target) override;
    // Leaves the mesh as it is.
    void Deform() override {}

protected:
    ~j4Cluster() override = default;
};
