#pragma once
// j4RBtransform: the graph node of one rigid body. While Active its local
// matrix follows the simulated pose (the solver node that lists it steps
// the world); while inactive the body is kinematic: it follows the node's
// animation and carries that motion's velocities into contacts and
// constraints. The node holds the body's physical description, the fields
// that push it and its collision mesh, and is the single owner of the
// world's record of the body (Body) and of its collision geometry
// (Geometry); the solver's world and collision cache only refer to them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/j4Transform.h"
#include "engine/motion/j4CollisionCache.h"
#include "engine/motion/j4RBBody.h"

class j4RBsolver;

class j4RBtransform : public j4Transform {
    J4_NODE_TYPE(j4RBtransform, j4TypeRBtransform)
    J4_NODE_ATTRIBUTES(j4RBtransform)

public:
    // Attribute indices that the node's own logic reads.
    static constexpr std::uint32_t kActiveAttribute = 37;

    j4RBtransform();

    static j4Base* CreateNode(std::uint32_t flags);

    // The transform's update; then an Active driven by a curve follows it,
    // the body takes the node's mass, centre, elasticity and Active when
    // they changed, and an active body samples its fields while an inactive
    // one follows the animation; then the solver catches up to the time.
    void SetTime(float time) override;
    // The transform's sections, then "RBTRANSFORM_ATTRIBUTES" with the mesh.
    // Numbers that are not finite, counts the file cannot hold or faces
    // naming missing vertices fail the read (with a debugger line). A read
    // replaces the body's description and the geometry.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Makes the body when there is none; resolves the field connections.
    void ResolveConnections(j4NodeLookup* graph) override;
    // The copy has its own geometry and makes its body when resolved.
    j4Base* Clone(j4Base* target) override;
    void ReleaseReferences() override;

    // The body record from the node's values (made when there is none).
    j4RBBody& MakeBody();
    // A geometry of MeshNumVertices and MeshNumFaces (zeroed), replacing the
    // one before.
    j4RBGeometry& CreateGeometry();
    // The body at the node's initial pose and velocities.
    void ResetToInitial();
    // An active body's pose into the local matrix (columns scaled by
    // BodyScale; the node origin placed so that the centre of mass is where
    // the body is).
    void UpdateFromSimulation();
    // The fields' force on the body's centre, held over the next steps.
    void ApplyFields(float dt);
    // A kinematic body takes the node's world pose at time, and the
    // velocities of the move since the last update.
    void FollowAnimation(float dt, float time);

    // Appends a field that pushes the body.
    void AddFieldConnection(j4Base* field);

    j4NodeRef Solver;  // set by the solver that lists the node
    float Mass = -1.0f;
    bool Active = false;
    float Elasticity = 0.0f;
    Vector3D CenterOfMass{0, 0, 0};  // in node coordinates
    Matrix3D InertiaTensor = Matrix3D::Identity;
    Vector3D InitialPosition{0, 0, 0};  // world position of the node origin
    Vector4D InitialOrientation{0, 0, 0, 1};
    Vector3D InitialVelocity{0, 0, 0};
    Vector3D InitialSpin{0, 0, 0};
    // Re-applied to the matrix columns ("Scale" at index 45, beside the
    // transform's own).
    Vector3D BodyScale{1, 1, 1};
    std::int32_t FieldConnectionCount = 0;
    std::vector<j4NodeRef> FieldConnections;
    std::unique_ptr<j4RBBody> Body;
    std::unique_ptr<j4RBGeometry> Geometry;
    std::int32_t MeshNumFaces = 0;
    std::int32_t MeshNumVertices = 0;
    // The field worker's one point: its force (summed), position, velocity.
    Vector3D FieldForce{0, 0, 0};
    Vector3D FieldPosition{0, 0, 0};
    Vector3D FieldVelocity{0, 0, 0};

protected:
    ~j4RBtransform() override;

private:
    bool ReadMesh(j4GraphReader* reader);
    bool WriteMesh(j4GraphWriter* writer);
};
