// A rigid-body world made from the bytes: bodies of any mass, tensor and
// orientation, with springs, nails, pins and hinges among them, boxes and
// tetrahedra that collide (over a kinematic floor, when the bytes ask),
// stepped for a second under a budget of derivative evaluations a step. It
// ends, and every body's state stays finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "engine/motion/j4CollisionCache.h"
#include "engine/motion/j4RBBody.h"
#include "engine/motion/j4RBConstraints.h"
#include "engine/motion/j4RBSimulator.h"
#include "engine/motion/j4RBSpring.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Derivative evaluations a trial integration may spend: enough for smooth
// worlds, few enough that very stiff ones give up quickly.
constexpr int kDerivativeBudget = 240;

// A box of half extents h (8 corners, 12 outward triangles).
void MakeBox(j4RBGeometry& g, const Vector3D& h)
{
    g.VertexCount = 8;
    g.FaceCount = 12;
    g.Allocate();
    // The bits of the corner number pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner
    // 5 is thus (h.x, -h.y, h.z).
    for (int i = 0; i < 8; ++i) {
        g.LocalVertices[static_cast<std::size_t>(i)] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y,
                                                        (i & 4) ? h.z : -h.z};
    }
    // Two triangles a side, in the side order of kNormals. Each is wound so that the cross product
    // of its edges points outward, so reordering corners or rows breaks the match with the
    // normals.
    static constexpr int kFaces[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                          {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    static constexpr float kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int f = 0; f < 12; ++f) {
        for (int k = 0; k < 3; ++k) {
            g.Faces[static_cast<std::size_t>(f * 3 + k)] = kFaces[f][k];
        }
        // Halving the face number gives both triangles of a side one normal: faces 6 and 7 take
        // entry 3, which is +y.
        g.LocalNormals[static_cast<std::size_t>(f)] = {kNormals[f / 2][0], kNormals[f / 2][1], kNormals[f / 2][2]};
    }
}

// A regular tetrahedron of size s about its centre.
void MakeTetrahedron(j4RBGeometry& g, float s)
{
    g.VertexCount = 4;
    g.FaceCount = 4;
    g.Allocate();
    // Four alternate corners of a cube of half side s, so all six edges have the same length.
    const Vector3D corners[4] = {{s, s, s}, {s, -s, -s}, {-s, s, -s}, {-s, -s, s}};
    for (int i = 0; i < 4; ++i) {
        g.LocalVertices[static_cast<std::size_t>(i)] = corners[i];
    }
    // Each face leaves out one corner and faces away from it.
    for (int f = 0; f < 4; ++f) {
        // The three corners other than f, wrapping round: face 1 uses 2, 3 and 0.
        const int a = (f + 1) % 4, b = (f + 2) % 4, c = (f + 3) % 4;
        Vector3D n = Vector3D::Normalize(
            Vector3D::Cross(corners[b] - corners[a], corners[c] - corners[a]));
        int order[3] = {a, b, c};
        // A normal that points towards the left-out corner points inward. Normal and winding are
        // flipped together so that they keep agreeing: face 0 comes out along (1, 1, 1), towards
        // corner 0, and becomes 1, 3, 2.
        if (Vector3D::Dot(n, corners[f]) > 0) {
            n = Vector3D::Negate(n);
            std::swap(order[1], order[2]);
        }
        for (int k = 0; k < 3; ++k) {
            g.Faces[static_cast<std::size_t>(f * 3 + k)] = order[k];
        }
        g.LocalNormals[static_cast<std::size_t>(f)] = n;
    }
}

Vector3D SmallVector(fuzz::ByteReader& in)
{
    // Separate declarators are evaluated left to right, which fixes the order in which x, y and z
    // use up the input.
    const float x = in.Small(), y = in.Small(), z = in.Small();
    return {x, y, z};
}

}  // namespace

// Everything is drawn from one ByteReader in a fixed order, so adding, removing or moving a read
// changes what all later bytes of a stored corpus input mean.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteReader in(data, size);
    // One to five bodies, never none, because the element loop takes remainders by this count.
    const int bodyCount = 1 + in.Byte() % 5;
    // Held by pointer so that a body keeps its address while the vector grows; the world,
    // constraints, springs and shapes are all given references or pointers to these bodies.
    std::vector<std::unique_ptr<j4RBBody>> bodies;
    for (int i = 0; i < bodyCount; ++i) {
        auto body = std::make_unique<j4RBBody>();
        // Bit 0 makes the body active, bit 1 forces a zero quaternion, bit 2 reads one from the
        // input and bit 3 adds a downward force. Bit 1 wins over bit 2, so flags 6 reads no
        // quaternion bytes.
        const std::uint8_t flags = in.Byte();
        body->Active = (flags & 1) != 0;
        body->Mass = in.Any();
        const float ix = in.Any(), iy = in.Any(), iz = in.Any();
        body->SetInertiaTensor({{ix, 0, 0, 0, iy, 0, 0, 0, iz}});
        body->Position = SmallVector(in);
        if (flags & 2) {
            // A zero quaternion has no length to normalise by, so it is given a case of its own.
            body->Orientation = {0, 0, 0, 0};
        } else if (flags & 4) {
            const float x = in.Small(), y = in.Small(), z = in.Small(), w = in.Small();
            body->Orientation = {x, y, z, w};
        }
        body->ComputeDerived();
        body->SetVelocity(SmallVector(in));
        body->SetSpin(SmallVector(in));
        if (flags & 8) {
            // The force is not scaled by Mass, so it matches the weight of a body of mass 1 only.
            body->ConstantForce = {0, -9.81f, 0};
        }
        bodies.push_back(std::move(body));
    }

    j4RBSimulator world;
    // Ranges from 0.001 to about 0.1006, so it never reaches zero.
    world.Epsilon = 0.001f + in.Byte() / 2560.0f;
    for (auto& body : bodies) {
        world.AddBody(*body);
    }
    std::vector<std::unique_ptr<j4RBConstraintForce>> constraints;
    std::vector<std::unique_ptr<j4RBSpring>> springs;
    const int elementCount = in.Byte() % 7;
    for (int e = 0; e < elementCount && !in.Done(); ++e) {
        const int kind = in.Byte() % 4;
        j4RBBody& a = *bodies[in.Byte() % bodyCount];
        j4RBBody& b = *bodies[in.Byte() % bodyCount];
        // Both indices may pick the same body; a hinge or spring then gets a null second body
        // instead of being tied to itself.
        const bool withB = (in.Byte() & 1) != 0 && &a != &b;
        // Both vectors are read for every kind, though only the hinge uses d, so the kinds differ
        // in input length only by the spring's three extra numbers.
        const Vector3D p = SmallVector(in);
        const Vector3D d = SmallVector(in);
        switch (kind) {
        case 0:
            constraints.push_back(std::make_unique<j4RBNailConstraint>(a, p));
            break;
        case 1:
            // A pin has no one-body form here, so an element that names the same body twice is
            // dropped.
            if (&a != &b) {
                constraints.push_back(std::make_unique<j4RBPinConstraint>(a, b, p));
            }
            break;
        case 2:
            constraints.push_back(std::make_unique<j4RBHingeConstraint>(a, withB ? &b : nullptr, p, d));
            break;
        default: {
            auto spring = std::make_unique<j4RBSpring>(a, withB ? &b : nullptr, p);
            spring->Stiffness = in.Any();
            spring->Damping = in.Small();
            spring->RestLength = in.Small();
            springs.push_back(std::move(spring));
            break;
        }
        }
    }
    for (auto& c : constraints) {
        world.AddConstraint(*c);
    }
    for (auto& s : springs) {
        world.AddSpring(*s);
    }

    // Shapes: none, a box or a tetrahedron a body; a kinematic floor under
    // them all when asked.
    std::vector<std::unique_ptr<j4RBGeometry>> shapes;
    const std::uint8_t shapeBits = in.Byte();
    for (int i = 0; i < bodyCount; ++i) {
        // Two bits a body, wrapping after four, so body 4 repeats the kind of body 0. With 0xC1,
        // bodies 0 and 4 get boxes, body 3 a tetrahedron, and bodies 1 and 2 nothing.
        const int kind = (shapeBits >> (i % 4 * 2)) & 3;
        if (kind == 0) {
            continue;
        }
        auto g = std::make_unique<j4RBGeometry>();
        // The absolute value and the added 0.05 keep a shape from having zero or negative size.
        const float size = 0.05f + std::fabs(in.Small());
        if (kind == 3) {
            MakeTetrahedron(*g, size);
        } else {
            MakeBox(*g, {size, size * (1 + in.Byte() % 3), size});
        }
        // Body and shape point at each other without owning; the two vectors keep both alive
        // through the stepping.
        g->Body = bodies[static_cast<std::size_t>(i)].get();
        bodies[static_cast<std::size_t>(i)]->Geometry = g.get();
        shapes.push_back(std::move(g));
    }
    // Declared outside the branch because the world still uses them while stepping. A null
    // Geometry afterwards means that no floor was asked for.
    j4RBBody floor;
    j4RBGeometry floorShape;
    if (in.Byte() & 1) {
        // With a half height of 0.5, the top of the floor lies at -2 when the offset read is 0.
        floor.Position = {0, -2.5f + in.Small(), 0};
        floor.Elasticity = in.Byte() / 255.0f;
        floor.ComputeDerived();
        MakeBox(floorShape, {20, 0.5f, 20});
        floorShape.Body = &floor;
        floor.Geometry = &floorShape;
        world.AddBody(floor);
    }
    // Comes after every body, constraint and spring has been added; the collision shapes are
    // registered after it.
    world.SetUp();
    if (floor.Geometry) {
        world.CollisionCache().AddGeometry(&floorShape);
    }
    for (auto& g : shapes) {
        world.CollisionCache().AddGeometry(g.get());
    }
    world.Integrator().SetDerivativeBudget(kDerivativeBudget);
    // Sixty steps of 1/60 make the second. The start time is computed from i, so rounding does not
    // add up over the steps.
    for (int i = 0; i < 60; ++i) {
        world.Step(i / 60.0f, 1.0f / 60.0f);
    }
    // Inactive bodies are checked as well; the floor is not in this list.
    for (const auto& body : bodies) {
        float state[j4RBBody::kStateSize];
        body->GetState(state);
        for (const float v : state) {
            if (!std::isfinite(v)) {
                std::abort();
            }
        }
    }
    return 0;
}
