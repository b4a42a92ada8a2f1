/*
 * Checks the geometry and forces of hinges, nails and springs on bodies placed by hand, without
 * running a simulation. A body gets its position first and then ComputeDerived, before a
 * constraint converts world points into the body's space. Follow moves the anchors and derives
 * their velocity from the distance and the time step, while a spring's Apply gives force and
 * torque for the body it is passed.
 */
#include "engine/motion/j4RBConstraints.h"

#include <gtest/gtest.h>

#include "engine/motion/j4RBBody.h"
#include "engine/motion/j4RBSpring.h"

namespace {

void ExpectVector(const Vector3D& v, const Vector3D& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

TEST(j4RBHingeConstraint, AxisPointsAndPerpendicularPair)
{
    j4RBBody body;
    body.Position = {1, 2, 3};
    body.ComputeDerived();
    // The anchors lie one axis vector to each side of the point, at {1, 2, 5} and {1, 2, 1}, hence
    // 4 apart for an axis of length 2. Subtracting the body's position gives LocalA1.
    j4RBHingeConstraint hinge(body, nullptr, {1, 2, 3}, {0, 0, 2});
    EXPECT_FLOAT_EQ(Vector3D::Length(hinge.Anchor1 - hinge.Anchor2), 4.0f);
    ExpectVector(hinge.LocalA1, {0, 0, 2});
    // U is x cross the axis, normalised: {0, -2, 0} becomes {0, -1, 0}. W is the axis cross U and
    // so keeps the axis length of 2.
    ExpectVector(hinge.PerpendicularU, {0, -1, 0});
    ExpectVector(hinge.PerpendicularW, {2, 0, 0});  // not normalised

    // An axis along x falls back to y x d.
    const auto [u, w] = MakePerpendicularPair({3, 0, 0});
    ExpectVector(u, {0, 0, -1});
    ExpectVector(w, {0, 3, 0});

    // Following a moving axis gives the anchors velocities; time standing
    // still gives none.
    hinge.Follow({1, 2, 3.1f}, {0, 0, 2}, 0.01f);
    ExpectVector(hinge.AnchorVelocity1, {0, 0, 10}, 1e-3f);
    hinge.Follow({1, 2, 3.1f}, {0, 0, 2}, 0.0f);
    ExpectVector(hinge.AnchorVelocity2, Vector3D::Zero);
}

TEST(j4RBNailConstraint, AnchorVelocityFollowsTheNode)
{
    j4RBBody body;
    body.ComputeDerived();
    j4RBNailConstraint nail(body, {0, 1, 0});
    ExpectVector(nail.LocalPoint, {0, 1, 0});
    ExpectVector(nail.AnchorVelocity, Vector3D::Zero);
    nail.Follow({0, 1, 0}, 0.01f);
    ExpectVector(nail.AnchorVelocity, Vector3D::Zero);
    nail.Follow({0.1f, 1, 0}, 0.01f);
    ExpectVector(nail.AnchorVelocity, {10, 0, 0}, 1e-4f);
    // A step of zero or less gives no velocity, which also avoids dividing by zero, yet the anchor
    // still moves to the new point.
    for (const float dt : {0.0f, -0.01f}) {
        nail.Follow({0.2f, 1, 0}, dt);
        ExpectVector(nail.AnchorVelocity, Vector3D::Zero);
    }
    ExpectVector(nail.Anchor, {0.2f, 1, 0});
}

TEST(j4RBSpring, ForcesOnBothEnds)
{
    // With stiffness 10, stretching from 1 to 3 pulls with 20 and squeezing from 2 to 1 pushes
    // with 10. Closing at speed 1 adds 0.5 against the motion. Coinciding ends have no direction,
    // so the force is zero despite a rest length of 3.
    struct Case {
        const char* what;
        Vector3D p1, p2, v1, v2;
        float rest;
        Vector3D f1;  // on Body1; Body2 gets the opposite
    } cases[] = {
        {"at rest length, same velocities", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 1, 0}, 2, {0, 0, 0}},
        {"ends coincide", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 3, {0, 0, 0}},
        {"stretched: pulled together", {0, 0, 0}, {0, 3, 0}, {0, 0, 0}, {0, 0, 0}, 1, {0, 20, 0}},
        {"compressed: pushed apart", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, 2, {0, 0, -10}},
        {"approaching: damped", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2, {-0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        j4RBBody one, two;
        one.Position = c.p1;
        two.Position = c.p2;
        one.ComputeDerived();
        two.ComputeDerived();
        one.SetVelocity(c.v1);
        two.SetVelocity(c.v2);
        j4RBSpring spring(one, &two, Vector3D::Zero);
        spring.Stiffness = 10;
        spring.Damping = 0.5f;
        spring.RestLength = c.rest;
        Vector3D f, t;
        spring.Apply(one, f, t);
        ExpectVector(f, c.f1);
        // The spring is attached at the body's centre, so its force has no lever arm.
        ExpectVector(t, Vector3D::Zero);
        spring.Apply(two, f, t);
        ExpectVector(f, Vector3D::Negate(c.f1));

        // The same spring to a world point.
        j4RBSpring anchored(one, nullptr, c.p2);
        anchored.Stiffness = 10;
        anchored.Damping = 0.5f;
        anchored.RestLength = c.rest;
        // A world point stands still, so the body takes over the whole relative velocity and the
        // same force is expected.
        one.SetVelocity(c.v1 - c.v2);
        anchored.Apply(one, f, t);
        ExpectVector(f, c.f1);
    }
}

}  // namespace
