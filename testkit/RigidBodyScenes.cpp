/*
 * Builds box-shaped rigid bodies and a stack of them ready to simulate. BuildBoxStack registers
 * the node types, makes the gravity field and the solver, then calls NewRigidBox for the floor and
 * for each box. NewRigidBox sets mass, inertia and position and has SetBoxMesh write the mesh
 * before it makes the body. Lists and connections are settled last, when the nodes are all in the
 * graph.
 */
#include "testkit/RigidBodyScenes.h"

#include <string>
#include <utility>

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Field.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"

namespace testkit {

void SetBoxMesh(j4RBtransform& node, const Vector3D& half)
{
    node.MeshNumVertices = 8;
    node.MeshNumFaces = 12;
    j4RBGeometry& g = node.CreateGeometry();
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks the sign on one axis: i = 5 (binary 101) gives +x, -y, +z.
        g.LocalVertices[static_cast<std::size_t>(i)] = {(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                        (i & 4) ? half.z : -half.z};
    }
    int face = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // u and v are the corner bits of the two axes that span the face. For axis 0 they are 2
        // and 4, so the +x side (side = 1) starts as corners 1, 3, 7, 5.
        const int u = 1 << ((axis + 1) % 3);
        const int v = 1 << ((axis + 2) % 3);
        for (const int side : {0, 1 << axis}) {
            Vector3D normal = Vector3D::Zero;
            (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = side ? 1.0f : -1.0f;
            int quad[4] = {side, side | u, side | u | v, side | v};
            const Vector3D& a = g.LocalVertices[static_cast<std::size_t>(quad[0])];
            const Vector3D& b = g.LocalVertices[static_cast<std::size_t>(quad[1])];
            const Vector3D& c = g.LocalVertices[static_cast<std::size_t>(quad[2])];
            // The same bit order winds opposite sides of the box alike, so one of each pair faces
            // inward. Exchanging the second and fourth corners reverses the winding and keeps the
            // diagonal that both triangles share.
            if (Vector3D::Dot(Vector3D::Cross(b - a, c - a), normal) < 0.0f) {
                std::swap(quad[1], quad[3]);
            }
            const int triangles[2][3] = {{quad[0], quad[1], quad[2]}, {quad[0], quad[2], quad[3]}};
            for (const auto& triangle : triangles) {
                for (int k = 0; k < 3; ++k) {
                    g.Faces[static_cast<std::size_t>(face) * 3 + static_cast<std::size_t>(k)] = triangle[k];
                }
                g.LocalNormals[static_cast<std::size_t>(face)] = normal;
                ++face;
            }
        }
    }
}

Counted<j4RBtransform> NewRigidBox(const char* name, const Vector3D& half, float mass, const Vector3D& at,
                                   bool active)
{
    Counted<j4RBtransform> box = NewNode<j4RBtransform>(name);
    box->Mass = mass;
    box->Active = active;
    // Squares of the full edge lengths, (2h)^2 = 4h^2. A unit box of mass 1 gets 1 * (1 + 1) / 12,
    // about 0.167, on each diagonal entry.
    const float x2 = 4 * half.x * half.x, y2 = 4 * half.y * half.y, z2 = 4 * half.z * half.z;
    box->InertiaTensor = {{mass * (y2 + z2) / 12, 0, 0, 0, mass * (x2 + z2) / 12, 0, 0, 0, mass * (x2 + y2) / 12}};
    box->InitialPosition = at;
    box->Translate = at;
    box->UpdateLocalMatrix();
    SetBoxMesh(*box, half);
    box->MakeBody();
    box->ResetToInitial();
    return box;
}

Counted<j4Graph> BuildBoxStack(const BoxStack& stack)
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RegisterMotionNodeTypes();
    Counted<j4Graph> graph = NewNode<j4Graph>();
    const auto addChild = [&](j4HierarchyBase* node) {
        graph->AddNode(node);
        graph->AppendChild(node);
    };

    Counted<j4Field> gravity = NewNode<j4Field>("stackGravity");
    gravity->FieldType = FieldGravity;
    gravity->Direction = {0, -1, 0};
    gravity->Magnitude = 9.81f;
    addChild(gravity.get());

    Counted<j4RBsolver> solver = NewNode<j4RBsolver>("stackSolver");
    solver->SolverStartTime = 0;
    solver->Epsilon = 0.01f;
    solver->StepSize = stack.stepSize;
    // Added as a node only, not through addChild, so the solver is not a child of the graph.
    graph->AddNode(solver.get());

    Counted<j4RBtransform> floor = NewRigidBox("stackFloor", {10, 0.5f, 10}, 1000, stack.floorCentre, false);
    floor->Elasticity = stack.elasticity;
    // NewRigidBox made the body before Elasticity was set, so it is made again after the change;
    // the boxes below do the same.
    floor->MakeBody();
    if (stack.floor) {
        addChild(floor.get());
        solver->AddRigidBody(floor.get());
    }

    const float top = stack.floorCentre.y + 0.5f;
    for (int i = 0; i < stack.boxes; ++i) {
        const std::string name = "box" + std::to_string(i);
        // Centre of box i: with the default gap of 0.02 and the floor top at 0, the boxes sit at y
        // = 0.52, 1.54 and 2.56.
        const float y = top + stack.gap + 0.5f + static_cast<float>(i) * (1.0f + stack.gap);
        Counted<j4RBtransform> box =
            NewRigidBox(name.c_str(), {0.5f, 0.5f, 0.5f}, 1, {stack.floorCentre.x, y, stack.floorCentre.z}, true);
        box->Elasticity = stack.elasticity;
        box->MakeBody();
        box->AddFieldConnection(gravity.get());
        addChild(box.get());
        solver->AddRigidBody(box.get());
    }
    graph->RebuildLists();
    graph->ResolveConnections(graph.get());
    return graph;
}

}  // namespace testkit
