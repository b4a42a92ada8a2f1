#pragma once
// j4DeformedMesh: draws another mesh (OriginalMesh) after a chain of
// deformers (blend shapes, cluster skinning, vertex-list animation) has
// rewritten its vertex data for the frame. Before each draw the chain's work
// buffer is refilled from the mesh's stored arrays, every deformer transforms
// it, the mesh's current arrays are pointed at the result, the mesh draws and
// its arrays are pointed back. Deformers register themselves when they are
// resolved (j4DeformerNode::ResolveConnections).
#include <cstdint>

#include "engine/render/j4DeformerChain.h"
#include "engine/render/j4Shape.h"

class j4DeformerNode;
class j4Mesh;

class j4DeformedMesh : public j4Shape {
    J4_NODE_TYPE(j4DeformedMesh, j4TypeDeformedMesh)
    J4_NODE_ATTRIBUTES(j4DeformedMesh)

public:
    j4DeformedMesh() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // The shape's sections, then "DEFORMED_MESH_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    void ResolveConnections(j4NodeLookup* graph) override;
    void ReleaseReferences() override;
    // The shape's values and OriginalMesh; not the chain: cloned deformers
    // register with the clone when they are resolved.
    j4Base* Clone(j4Base* target) override;
    // Lays the work buffer out, takes the deformers' bounds; false (nothing
    // done) while OriginalMesh is unresolved.
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;
    // Deforms, draws OriginalMesh and points its arrays back.
    void Render(j4Renderer* renderer, int pass, int cull) override;
    // OriginalMesh's answers.
    bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit) override;
    bool CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly) override;

    // Adds the deformer's flags; a deformer not yet in the chain goes to its
    // head, so the chain runs in the reverse of registration order.
    void AddDeformer(j4DeformerNode* deformer) { chain_.Add(deformer); }
    // Runs the chain without drawing: afterwards OriginalMesh's current
    // arrays hold the deformed data. False when nothing was deformed.
    bool Deform();
    // Points OriginalMesh's current arrays back at its stored arrays.
    void ResetOutputArrays();

    // The deformed mesh, or null while unresolved or not a mesh.
    j4Mesh* GetOriginalMesh() const;
    std::uint32_t DeformFlags() const { return chain_.Flags(); }
    const j4DeformerChain& Chain() const { return chain_; }

    j4NodeRef OriginalMesh;

protected:
    ~j4DeformedMesh() override = default;

private:
    j4DeformerChain chain_;
};
