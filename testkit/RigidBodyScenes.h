#pragma once
// Rigid-body graphs for tests, benchmarks and fuzz seeds, built in code from
// the engine's own node classes: box meshes, boxes as rigid-body nodes, and
// a stack of boxes on a floor under gravity driven by a solver node.
#include "engine/motion/j4RBtransform.h"
#include "engine/motion/j4RBsolver.h"
#include "testkit/GraphBuilder.h"

namespace testkit {

// The mesh of a box with these half extents about the centre of mass: 8
// corners (corner i has +x when bit 0 is set, +y bit 1, +z bit 2) and 12
// outward triangles, counter-clockwise seen from outside.
void SetBoxMesh(j4RBtransform& node, const Vector3D& half);

// A box of uniform density as a rigid-body node: the mesh above, its mass
// and inertia tensor, centre of mass at the node origin, initial position
// at, and the body made. Active (simulated) or kinematic.
Counted<j4RBtransform> NewRigidBox(const char* name, const Vector3D& half, float mass, const Vector3D& at,
                                   bool active);

struct BoxStack {
    int boxes = 3;
    float gap = 0.02f;  // between the floor and the first box, and between boxes
    float elasticity = 0.0f;
    float stepSize = 1.0f / 60.0f;
    Vector3D floorCentre{0, -0.5f, 0};  // the floor is 20 x 1 x 20, its top 0.5 above this
    bool floor = true;                  // false: the boxes fall freely (placed as over a floor)
};

// The stack: the solver "stackSolver" (StartTime 0, Epsilon 0.01, the
// step size given), the gravity field "stackGravity" (9.81 down), the
// kinematic floor "stackFloor" and the unit boxes "box0" (lowest) to
// "box<n-1>" of mass 1, stacked on the floor with the gaps given, each
// pushed by the gravity field. Motion node types registered, lists built,
// references resolved.
Counted<j4Graph> BuildBoxStack(const BoxStack& stack = {});

}  // namespace testkit
