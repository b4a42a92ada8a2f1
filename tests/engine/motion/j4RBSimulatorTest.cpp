#include "engine/motion/j4RBSimulator.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/motion/j4RBBody.h"
#include "engine/motion/j4RBtransform.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/motion/j4RBConstraints.h"
#include "engine/motion/j4RBSpring.h"
#include "testkit/DebugCapture.h"
#include "testkit/MotionRig.h"
#include "testkit/RigidBodyScenes.h"

namespace {

constexpr float kG = 9.81f;
constexpr float kPi = 3.14159265f;

Matrix3D Diagonal(const Vector3D& d)
{
    return {{d.x, 0, 0, 0, d.y, 0, 0, 0, d.z}};
}

void MakeBody(j4RBBody& body, float mass, const Vector3D& inertia, const Vector3D& position, bool gravity = true)
{
    body.Active = true;
    body.Mass = mass;
    body.SetInertiaTensor(Diagonal(inertia));
    body.Position = position;
    body.ConstantForce = gravity ? Vector3D{0, -mass * kG, 0} : Vector3D::Zero;
    body.ComputeDerived();
}

// Steps in 60 Hz slices, calling each after every slice with the time.
void Advance(j4RBSimulator& world, float seconds, const std::function<void(float)>& each = {})
{
    const int slices = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < slices; ++i) {
        world.Step(i / 60.0f, 1.0f / 60.0f);
        if (each) {
            each((i + 1) / 60.0f);
        }
    }
}

bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const j4RBBody& b)
{
    float state[j4RBBody::kStateSize];
    b.GetState(state);
    for (const float v : state) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return Finite(b.Velocity) && Finite(b.AngularVelocity) && Finite(b.ConstraintForce) &&
           Finite(b.ConstraintTorque);
}

// Times at which f (sampled at t) crosses zero going upwards, interpolated.
struct UpCrossings {
    float lastT = 0, lastF = 0;
    bool started = false;
    std::vector<float> times;
    void Add(float t, float f)
    {
        if (started && lastF < 0 && f >= 0) {
            times.push_back(lastT + (t - lastT) * (-lastF) / (f - lastF));
        }
        lastT = t;
        lastF = f;
        started = true;
    }
    float MeanPeriod() const { return (times.back() - times.front()) / static_cast<float>(times.size() - 1); }
};

TEST(j4RBSimulator, FreeFallFollowsTheParabola)
{
    j4RBBody body;
    MakeBody(body, 2.0f, {1, 1, 1}, {0, 10, 0});
    body.SetVelocity({1, 2, 0});
    j4RBSimulator world;
    world.AddBody(body);
    world.SetUp();
    Advance(world, 1.0f, [&](float t) {
        EXPECT_NEAR(body.Position.x, t, 1e-4f);
        EXPECT_NEAR(body.Position.y, 10 + 2 * t - 0.5f * kG * t * t, 1e-3f);
    });
}

TEST(j4RBSimulator, TorqueFreeTumbleKeepsMomentumAndEnergy)
{
    j4RBBody body;
    MakeBody(body, 1.0f, {1, 2, 3}, Vector3D::Zero, false);
    body.SetSpin({0.2f, 2.0f, 0.3f});  // near the unstable middle axis
    body.ComputeDerived();
    const Vector3D momentum = body.AngularMomentum;
    const float energy = 0.5f * Vector3D::Dot(body.AngularMomentum, body.AngularVelocity);
    j4RBSimulator world;
    world.AddBody(body);
    world.SetUp();
    float turned = 0;
    Advance(world, 10.0f, [&](float) {
        EXPECT_EQ(body.AngularMomentum.x, momentum.x);
        EXPECT_EQ(body.AngularMomentum.y, momentum.y);
        EXPECT_EQ(body.AngularMomentum.z, momentum.z);
        EXPECT_NEAR(0.5f * Vector3D::Dot(body.AngularMomentum, body.AngularVelocity), energy, 1e-3f * energy);
        // In the body's own frame the spin wanders far from its start.
        const Vector3D own = Matrix3D::TransformVector(body.RotationTranspose, body.AngularVelocity);
        turned = std::max(turned, std::fabs(own.y - 2.0f));
    });
    EXPECT_GT(turned, 1.0f);  // it did tumble
}

TEST(j4RBSimulator, NailPendulumSwingsWithItsPeriod)
{
    // A box hanging from a nail a length L above its centre, let go at a
    // small angle.
    const float mass = 1.5f, length = 1.0f, theta = 0.05f;
    const Vector3D inertia = {0.1f, 0.1f, 0.08f};
    const Vector3D anchor = {0, 2, 0};
    j4RBBody body;
    MakeBody(body, mass, inertia, {length * std::sin(theta), 2 - length * std::cos(theta), 0});
    body.Orientation = j4Quaternion::FromAxisAngle(0, 0, 1, theta);
    body.ComputeDerived();
    j4RBNailConstraint nail(body, anchor);
    j4RBSimulator world;
    world.AddBody(body);
    world.AddConstraint(nail);
    world.SetUp();

    auto energy = [&] {
        const Vector3D w = body.AngularVelocity;
        return 0.5f * mass * Vector3D::LengthSquared(body.Velocity) +
               0.5f * Vector3D::Dot(w, Matrix3D::TransformVector(Diagonal(inertia), w)) +
               mass * kG * (body.Position.y - anchor.y);
    };
    const float start = energy();
    UpCrossings swings;
    float drift = 0, rise = 0;
    Advance(world, 5.0f, [&](float t) {
        drift = std::max(drift, Vector3D::Length(body.LocalToWorld(nail.LocalPoint) - anchor));
        rise = std::max(rise, energy() - start);
        swings.Add(t, body.Position.x);
    });
    const float period = 2 * kPi * std::sqrt((inertia.z + mass * length * length) / (mass * kG * length));
    ASSERT_GE(swings.times.size(), 2u);
    EXPECT_NEAR(swings.MeanPeriod(), period, 0.01f * period);
    EXPECT_LT(drift, 1e-3f);
    EXPECT_LE(rise, 1e-4f * std::fabs(start));
}

TEST(j4RBSimulator, SpringPairOscillatesWithTheReducedMass)
{
    j4RBBody one, two;
    MakeBody(one, 1.0f, {1, 1, 1}, {0, 0, 0}, false);
    MakeBody(two, 2.0f, {1, 1, 1}, {1.2f, 0, 0}, false);
    j4RBSpring spring(one, &two, Vector3D::Zero);
    spring.Stiffness = 50;
    spring.RestLength = 1;
    j4RBSimulator world;
    world.AddBody(one);
    world.AddBody(two);
    world.AddSpring(spring);
    world.SetUp();
    UpCrossings cycles;
    Advance(world, 5.0f, [&](float t) { cycles.Add(t, two.Position.x - one.Position.x - 1.0f); });
    const float mu = 1.0f * 2.0f / 3.0f;
    const float period = 2 * kPi / std::sqrt(50 / mu);
    ASSERT_GE(cycles.times.size(), 5u);
    EXPECT_NEAR(cycles.MeanPeriod(), period, 0.01f * period);
    // The centre of mass stays put.
    EXPECT_NEAR(one.Position.x + 2 * two.Position.x, 2.4f, 1e-3f);
}

TEST(j4RBSimulator, HingeKeepsSpinAboutItsAxisAndDampsTheRest)
{
    j4RBBody body;
    MakeBody(body, 1.0f, {1, 1, 1}, {0, 0, 0}, false);
    body.SetSpin({1, 0, 2});
    body.ComputeDerived();
    j4RBHingeConstraint hinge(body, nullptr, {0, 0, 0}, {0, 0, 0.5f});
    j4RBSimulator world;
    world.AddBody(body);
    world.AddConstraint(hinge);
    world.SetUp();
    Advance(world, 1.0f);
    EXPECT_NEAR(body.AngularVelocity.z, 2.0f, 0.02f);
    EXPECT_NEAR(body.AngularVelocity.x, 0.0f, 1e-2f);
    EXPECT_NEAR(body.AngularVelocity.y, 0.0f, 1e-2f);
    EXPECT_LT(Vector3D::Length(body.Position), 1e-3f);
}

TEST(j4RBSimulator, PinHoldsABodyToAnotherAndToTheWorld)
{
    // A pendulum of two boxes pinned to each other, the first pinned to a
    // kinematic floor of no mass, which stays where its node put it.
    j4RBBody floor, first, second;
    floor.Mass = 0;
    floor.Position = {0, 3, 0};
    floor.ComputeDerived();
    MakeBody(first, 1.0f, {0.1f, 0.1f, 0.1f}, {0.5f, 3, 0});
    MakeBody(second, 1.0f, {0.1f, 0.1f, 0.1f}, {1.5f, 3, 0});
    j4RBPinConstraint top(floor, first, {0, 3, 0}), middle(first, second, {1, 3, 0});
    j4RBSimulator world;
    for (j4RBBody* b : {&floor, &first, &second}) {
        world.AddBody(*b);
    }
    world.AddConstraint(top);
    world.AddConstraint(middle);
    world.SetUp();
    Advance(world, 2.0f, [&](float) {
        EXPECT_LT(Vector3D::Length(first.LocalToWorld(top.LocalB) - Vector3D{0, 3, 0}), 1e-3f);
        EXPECT_LT(Vector3D::Length(first.LocalToWorld(middle.LocalA) - second.LocalToWorld(middle.LocalB)), 1e-3f);
    });
    EXPECT_EQ(floor.Position.y, 3.0f);
    EXPECT_LT(second.Position.y, 3.0f);  // it swung down
}

TEST(j4RBSimulator, ImpulsesStopMotionAcrossJoints)
{
    // Two bodies moving apart, joined by each kind: after the impulses the
    // joined points move together and the momentum of the pair is kept.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        j4RBBody a, b;
        MakeBody(a, 1.0f, {0.2f, 0.3f, 0.4f}, {0, 0, 0}, false);
        MakeBody(b, 2.0f, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, false);
        a.SetVelocity({-1, 0.5f, 0});
        b.SetVelocity({1, 0, 0.25f});
        b.SetSpin({0, 0, 1});
        a.ComputeDerived();
        b.ComputeDerived();
        std::unique_ptr<j4RBConstraintForce> joint;
        const Vector3D p = {0.5f, 0, 0};
        if (kind == 0) {
            joint = std::make_unique<j4RBPinConstraint>(a, b, p);
        } else if (kind == 1) {
            joint = std::make_unique<j4RBHingeConstraint>(a, &b, p, Vector3D{0, 0, 0.2f});
        } else {
            joint = std::make_unique<j4RBNailConstraint>(a, p);
        }
        const Vector3D momentum = a.LinearMomentum + b.LinearMomentum;
        j4RBSimulator world;
        world.AddBody(a);
        world.AddBody(b);
        world.AddConstraint(*joint);
        world.SetUp();
        world.ImpactStage();
        const Vector3D va = a.PointVelocity(p, true);
        if (kind == 2) {
            EXPECT_LT(Vector3D::Length(va), 1e-4f);  // held at the world
        } else {
            EXPECT_LT(Vector3D::Length(va - b.PointVelocity(p, true)), 1e-4f);
            EXPECT_LT(Vector3D::Length(a.LinearMomentum + b.LinearMomentum - momentum), 1e-4f);
        }
        EXPECT_EQ(a.Impulse.x, 0.0f);  // applied and cleared
    }
}

TEST(j4RBSimulator, NothingHappensWithoutTimeOrSimulatedBodies)
{
    j4RBBody body, still;
    MakeBody(body, 1.0f, {1, 1, 1}, {0, 0, 0});
    still.Position = {1, 2, 3};
    still.SetVelocity({1, 0, 0});  // its node's motion: not integrated
    still.ComputeDerived();
    j4RBSimulator world;
    world.AddBody(body);
    world.AddBody(still);
    world.SetUp();
    world.Step(0.0f, 1e-7f);
    world.Step(0.0f, -1.0f);
    EXPECT_EQ(body.Position.y, 0.0f);

    body.Active = false;
    Advance(world, 0.5f);
    EXPECT_EQ(body.Position.y, 0.0f);
    EXPECT_EQ(still.Position.x, 1.0f);
}

TEST(j4RBSimulator, UnusableBodiesStayFinite)
{
    testkit::DebugCapture debug;
    j4RBBody massless, singular, unoriented, pendulum, floor;
    MakeBody(massless, 0.0f, {1, 1, 1}, {0, 0, 0});
    MakeBody(singular, 1.0f, {1, 0, 1}, {5, 0, 0});
    MakeBody(unoriented, 1.0f, {1, 2, 3}, {10, 0, 0});
    unoriented.Orientation = {0, 0, 0, 0};
    unoriented.SetSpin({1, 1, 1});
    // A nail held by a kinematic floor of no mass, and a spring from the
    // floor to a body.
    floor.Mass = 0;
    floor.ComputeDerived();
    MakeBody(pendulum, 1.0f, {1, 1, 1}, {0, -1, 0});
    // A kinematic body whose node gave it no usable mass or tensor.
    j4RBBody broken;
    broken.Mass = std::numeric_limits<float>::infinity();
    broken.SetInertiaTensor(Diagonal({std::numeric_limits<float>::quiet_NaN(), 1, 1}));
    broken.ComputeDerived();
    broken.SetVelocity({1, 0, 0});
    broken.SetSpin({1, 1, 1});
    j4RBNailConstraint nail(floor, {0, 0, 0});
    j4RBPinConstraint pin(broken, pendulum, {0, -1, 0});
    j4RBNailConstraint holdsMassless(massless, {0, 1, 0});
    j4RBSpring spring(floor, &pendulum, Vector3D::Zero);
    spring.Stiffness = 10;
    j4RBSimulator world;
    for (j4RBBody* b : {&massless, &singular, &unoriented, &pendulum, &floor, &broken}) {
        world.AddBody(*b);
    }
    world.AddConstraint(nail);
    world.AddConstraint(pin);
    world.AddConstraint(holdsMassless);
    world.AddSpring(spring);
    world.SetUp();
    Advance(world, 1.0f);
    for (j4RBBody* b : {&massless, &singular, &unoriented, &pendulum, &floor, &broken}) {
        EXPECT_TRUE(Finite(*b));
    }
    EXPECT_EQ(massless.Position.y, 0.0f);
    EXPECT_EQ(singular.Position.y, 0.0f);
    EXPECT_LT(unoriented.Position.y, -4.0f);  // it falls, turned from the identity
    // Held near the kinematic body (which its node says is moving while it
    // stays in place, so the pin trails by damping / stiffness of that speed).
    EXPECT_LT(Vector3D::Length(pendulum.LocalToWorld(pin.LocalB) - Vector3D{0, -1, 0}), 0.05f);
    // One line for each unusable body, not one per step.
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = debug.Text().find("no usable mass", at)) != std::string::npos; ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 2u);
}

TEST(j4RBSimulator, FailedIntegrationKeepsTheStateAndTracesOnlyWhenAsked)
{
    j4RBBody body;
    MakeBody(body, 1.0f, {1, 1, 1}, {1, 2, 3});
    body.ConstantForce = {std::numeric_limits<float>::infinity(), 0, 0};
    j4RBSimulator world;
    world.AddBody(body);
    world.SetUp();
    testkit::DebugCapture debug;
    world.Step(0, 1.0f / 60);
    EXPECT_EQ(body.Position.x, 1.0f);
    EXPECT_EQ(debug.Text(), "");
    world.SetTrace(true);
    world.Step(0, 1.0f / 60);
    EXPECT_EQ(body.Position.x, 1.0f);
    EXPECT_TRUE(debug.Contains("Giving up on integration"));
}

TEST(j4RBSimulator, BeyondTenOfEverythingAllAct)
{
    constexpr int kCount = 11;
    std::vector<std::unique_ptr<j4RBBody>> bodies;
    std::vector<std::unique_ptr<j4RBNailConstraint>> nails;
    std::vector<std::unique_ptr<j4RBSpring>> springs;
    j4RBSimulator world;
    j4RBBody pulled;
    MakeBody(pulled, 1.0f, {1, 1, 1}, {0, 0, 0}, false);
    world.AddBody(pulled);
    for (int i = 0; i < kCount; ++i) {
        bodies.push_back(std::make_unique<j4RBBody>());
        MakeBody(*bodies.back(), 1.0f, {1, 1, 1}, {2.0f * i, 5, 0});
        world.AddBody(*bodies.back());
        nails.push_back(std::make_unique<j4RBNailConstraint>(*bodies.back(), Vector3D{2.0f * i, 5.5f, 0}));
        world.AddConstraint(*nails.back());
        springs.push_back(std::make_unique<j4RBSpring>(pulled, nullptr, Vector3D{1, 0, 0}));
        springs.back()->Stiffness = 1;
        world.AddSpring(*springs.back());
    }
    world.SetUp();
    EXPECT_EQ(pulled.ForceProviders.size(), static_cast<std::size_t>(kCount));
    pulled.ComputeExternalForces(0);
    EXPECT_FLOAT_EQ(pulled.ExternalForce.x, kCount);
    Advance(world, 1.0f);
    EXPECT_GT(pulled.Position.x, 0.5f);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_LT(Vector3D::Length(bodies[i]->LocalToWorld(nails[i]->LocalPoint) - nails[i]->Anchor), 1e-3f) << i;
    }
    EXPECT_EQ(world.RowCount(), 3 * kCount);
}

}  // namespace

namespace {

// A box nailed by its centre 5 cm too low, into a kinematic floor: the
// penetration cannot be undone for good (the nail pulls the box back after
// every push). Each step halves its trial interval only until the shortest
// trial finds the penetration still there; the rest of the step is pushed
// apart without halving it again and again.
TEST(j4RBSimulator, APenetrationHeldInPlaceIsNotHalvedForEver)
{
    testkit::DebugCapture debug;
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RegisterMotionNodeTypes();
    testkit::Counted<j4RBtransform> floor = testkit::NewRigidBox("floor", {10, 0.5f, 10}, 1000, {0, -0.5f, 0}, false);
    testkit::Counted<j4RBtransform> box = testkit::NewRigidBox("box", {0.5f, 0.5f, 0.5f}, 1, {0, 0.45f, 0}, true);
    box->Body->ConstantForce = {0, -kG, 0};
    j4RBSimulator world;
    world.AddBody(*floor->Body);
    world.AddBody(*box->Body);
    j4RBNailConstraint nail(*box->Body, {0, 0.45f, 0});
    world.AddConstraint(nail);
    world.SetUp();
    world.CollisionCache().AddGeometry(floor->Geometry.get());
    world.CollisionCache().AddGeometry(box->Geometry.get());
    constexpr int kSlices = 30;
    Advance(world, kSlices / 60.0f);
    EXPECT_GT(world.Pushes(), 0);
    EXPECT_LE(world.Halvings(), j4RBSimulator::kMaxHalvingsPerStep * kSlices);
    EXPECT_TRUE(Finite(*box->Body));
    EXPECT_TRUE(debug.Contains("pushed apart without halving"));
}

TEST(j4RBSimulator, MatrixFromJacobianBlocksIsTheMeasuredOne)
{
    // Every kind of row in one world: a box resting on a kinematic floor
    // (contacts with a body that takes no force), a second box pinned and
    // hinged to it, a nail and a one-body hinge, all moving and turning off
    // their anchors. The blocks must give the matrix that a test force
    // (impulse) a row measures, at both levels.
    testkit::DebugCapture debug;
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RegisterMotionNodeTypes();
    testkit::Counted<j4RBtransform> floor = testkit::NewRigidBox("floor", {10, 0.5f, 10}, 1000, {0, -0.5f, 0}, false);
    testkit::Counted<j4RBtransform> box = testkit::NewRigidBox("box", {0.5f, 0.5f, 0.5f}, 2, {0, 0.5f, 0}, true);
    testkit::Counted<j4RBtransform> top = testkit::NewRigidBox("top", {0.3f, 0.2f, 0.4f}, 1, {0.2f, 1.6f, 0.1f}, true);
    box->Body->ConstantForce = {0, -2 * kG, 0};
    top->Body->ConstantForce = {0, -kG, 0};
    j4RBSimulator world;
    world.AddBody(*floor->Body);
    world.AddBody(*box->Body);
    world.AddBody(*top->Body);
    j4RBPinConstraint pin(*box->Body, *top->Body, {0.3f, 1.1f, 0.2f});
    j4RBHingeConstraint hinge(*top->Body, box->Body.get(), {-0.2f, 1.2f, 0}, {0, 0, 0.3f});
    j4RBNailConstraint nail(*top->Body, {0.2f, 2.0f, 0.1f});
    j4RBHingeConstraint axle(*box->Body, nullptr, {0, 0.5f, 0.6f}, {0.2f, 0, 0.1f});
    for (j4RBConstraintForce* c : std::initializer_list<j4RBConstraintForce*>{&pin, &hinge, &nail, &axle}) {
        world.AddConstraint(*c);
    }
    world.SetUp();
    world.CollisionCache().AddGeometry(floor->Geometry.get());
    world.CollisionCache().AddGeometry(box->Geometry.get());
    world.CollisionCache().AddGeometry(top->Geometry.get());
    Advance(world, 0.1f);
    top->Body->SetVelocity({0.3f, -0.2f, 0.5f});
    top->Body->SetSpin({1, 0.5f, -2});
    box->Body->SetSpin({0.2f, -0.1f, 0.3f});
    top->Body->Position = top->Body->Position + Vector3D{0.01f, -0.02f, 0.005f};
    box->Body->ComputeDerived();
    top->Body->ComputeDerived();
    world.BuildConstraintList();
    ASSERT_GT(world.RowCount(), 19) << "the box rests on the floor";

    for (const bool impulse : {false, true}) {
        SCOPED_TRACE(impulse ? "impulses" : "forces");
        std::vector<float> matrices[2];
        for (const bool blocks : {false, true}) {
            world.SetMatrixFromJacobians(blocks);
            if (impulse) {
                world.SolveImpulses();
            } else {
                world.SolveConstraintForces();
            }
            matrices[blocks].assign(world.Matrix().begin(), world.Matrix().end());
        }
        // Within the rounding of the measurement, which subtracts rows that
        // carry the joints' stiff drift terms.
        float largest = 0.0f;
        for (const float v : matrices[0]) {
            largest = std::max(largest, std::fabs(v));
        }
        for (std::size_t i = 0; i < matrices[0].size(); ++i) {
            EXPECT_NEAR(matrices[1][i], matrices[0][i], 1e-4f * largest) << "entry " << i;
        }
    }
}

}  // namespace
