// A rigid-body world made from the bytes: bodies of any mass, tensor and
// orientation, with springs, nails, pins and hinges among them, stepped for
// a second. It ends, and every body's state stays finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/motion/j4RBBody.h"
#include "engine/motion/j4RBConstraints.h"
#include "engine/motion/j4RBSimulator.h"
#include "engine/motion/j4RBSpring.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"

namespace {

Vector3D SmallVector(fuzz::ByteReader& in)
{
    const float x = in.Small(), y = in.Small(), z = in.Small();
    return {x, y, z};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteReader in(data, size);
    const int bodyCount = 1 + in.Byte() % 5;
    std::vector<std::unique_ptr<j4RBBody>> bodies;
    for (int i = 0; i < bodyCount; ++i) {
        auto body = std::make_unique<j4RBBody>();
        const std::uint8_t flags = in.Byte();
        body->Active = (flags & 1) != 0;
        body->Mass = in.Any();
        const float ix = in.Any(), iy = in.Any(), iz = in.Any();
        body->SetInertiaTensor({{ix, 0, 0, 0, iy, 0, 0, 0, iz}});
        body->Position = SmallVector(in);
        if (flags & 2) {
            body->Orientation = {0, 0, 0, 0};
        } else if (flags & 4) {
            const float x = in.Small(), y = in.Small(), z = in.Small(), w = in.Small();
            body->Orientation = {x, y, z, w};
        }
        body->ComputeDerived();
        body->SetVelocity(SmallVector(in));
        body->SetSpin(SmallVector(in));
        if (flags & 8) {
            body->ConstantForce = {0, -9.81f, 0};
        }
        bodies.push_back(std::move(body));
    }

    j4RBSimulator world;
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
        const bool withB = (in.Byte() & 1) != 0 && &a != &b;
        const Vector3D p = SmallVector(in);
        const Vector3D d = SmallVector(in);
        switch (kind) {
        case 0:
            constraints.push_back(std::make_unique<j4RBNailConstraint>(a, p));
            break;
        case 1:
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
    world.SetUp();
    for (int i = 0; i < 60; ++i) {
        world.Step(i / 60.0f, 1.0f / 60.0f);
    }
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
