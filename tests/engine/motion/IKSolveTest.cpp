/*
 * Tests the two-bone IK solver and the quaternion helpers under it. SolveTwoBoneIK returns only
 * two joint rotations, so Apply poses the chain with them and the tests measure where the last
 * joint and the effector land. Reachable goals must be met with the bend on the pole's side, and
 * goals out of reach must leave the effector on the line to the goal. Degenerate chains are only
 * required to give finite rotations.
 */
#include "engine/motion/IKSolve.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace {

constexpr float kPi = 3.1415927f;

void ExpectVector(const Vector3D& v, const Vector3D& expected, float tolerance)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

bool Finite(const j4Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A two-bone chain posed by a solve: the joints turn about their own
// positions, the last joint first.
struct Posed {
    Vector3D b;  // the last joint
    Vector3D e;  // the end effector
};

// The lower bone turns about b first, then jointA carries the upper bone and the already turned
// lower bone about a. jointB is therefore expressed in the unsolved pose, and swapping the order
// would give a different effector. With two identity rotations newE is a + (b - a) + (e - b),
// which is e again.
Posed Apply(const j4TwoBoneRotations& r, const Vector3D& a, const Vector3D& b, const Vector3D& e)
{
    const Vector3D lower = RotateVectorByQuaternion(Vector3D::Subtract(e, b), r.jointB);
    const Vector3D upper = Vector3D::Subtract(b, a);
    const Vector3D newB = Vector3D::Add(a, RotateVectorByQuaternion(upper, r.jointA));
    const Vector3D newE = Vector3D::Add(a, RotateVectorByQuaternion(Vector3D::Add(upper, lower), r.jointA));
    return {newB, newE};
}

// The part of v across the direction d.
Vector3D Across(const Vector3D& v, const Vector3D& d)
{
    // Dividing by Dot(d, d) lets d have any length except zero. For v = (1, 1, 0) and d = (1.5, 0,
    // 0) the factor is 1.5 / 2.25, the part along d is (1, 0, 0), and (0, 1, 0) is left.
    return Vector3D::Subtract(v, Vector3D::Scale(d, Vector3D::Dot(v, d) / Vector3D::Dot(d, d)));
}

TEST(IKSolve, QuaternionHelpers)
{
    // AxisAngleRotation normalises a long axis and gives up on a tiny one.
    const j4Quaternion q = AxisAngleRotation({0, 0, 2}, kPi / 2);
    // A quaternion holds half the angle: for a quarter turn, z and w are the sine and cosine of
    // kPi / 4, both sqrt(0.5). The axis length of 2 must not show.
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    ExpectVector(RotateVectorByQuaternion({1, 0, 0}, q), {0, 1, 0}, 1e-6f);
    const j4Quaternion none = AxisAngleRotation({1e-4f, 0, 0}, 1.0f);
    EXPECT_EQ(none.w, 1.0f);

    // A non-unit quaternion scales by its squared length.
    ExpectVector(RotateVectorByQuaternion({1, 0, 0}, {0, 0, 0, 2}), {4, 0, 0}, 1e-6f);

    // Parallel and opposite pairs have a zero cross product and so yield no axis that way. For
    // opposite ones any axis across u will do, but one has to be found whichever components of u
    // are equal or zero.
    struct Case {
        const char* what;
        Vector3D u, w;
    } cases[] = {
        {"perpendicular", {1, 0, 0}, {0, 3, 0}},
        {"oblique", {1, 2, 3}, {-2, 0.5f, 1}},
        {"parallel", {0, 2, 0}, {0, 5, 0}},
        {"opposite", {2, 0, 0}, {-1, 0, 0}},
        {"opposite, equal components", {1, 1, 0}, {-1, -1, 0}},
        {"nearly opposite", {1, 0, 0}, {-1, 5e-4f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const j4Quaternion r = ShortestArcRotation(c.u, c.w);
        EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w, 1.0f, 1e-5f);
        // The tolerance leaves room for treating the nearly opposite pair as exactly opposite: a
        // half turn gives (-1, 0, 0), about 5e-4 away from the wanted direction.
        ExpectVector(RotateVectorByQuaternion(Vector3D::Normalize(c.u), r), Vector3D::Normalize(c.w), 2e-3f);
    }
    // A zero vector has no direction to turn from, so the answer is no rotation.
    EXPECT_EQ(ShortestArcRotation({0, 0, 0}, {1, 0, 0}).w, 1.0f);
}

TEST(IKSolve, ReachableGoalsAreReachedOnThePoleSide)
{
    // A fixed seed repeats the same cases from run to run, so a failing case number can be found
    // again.
    std::mt19937 rng(14);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    const Vector3D a{0.5f, 1.0f, -0.25f};
    const Vector3D b{0.5f, 3.0f, -0.25f};  // upper bone 2 long
    const Vector3D e{2.0f, 3.0f, -0.25f};  // lower bone 1.5 long, bent at b
    int solved = 0;
    while (solved < 100) {
        const Vector3D direction{coordinate(rng), coordinate(rng), coordinate(rng)};
        const Vector3D pole{coordinate(rng), coordinate(rng), coordinate(rng)};
        const float length = Vector3D::Length(direction);
        // Drops directions too short to scale reliably and poles nearly along the goal line, which
        // pick no clear side. Dropped draws do not count towards the 100.
        if (length < 0.1f || Vector3D::Length(Vector3D::Cross(direction, pole)) < 0.1f) {
            continue;
        }
        // Distances strictly between |2 - 1.5| and 2 + 1.5.
        const float reach = 0.6f + 2.8f * (0.5f + 0.5f * coordinate(rng));
        // The random factor lies between 0 and 1, so reach runs from 0.6 to 3.4, inside the limits
        // of 0.5 and 3.5. Dividing by length is needed because direction is not a unit vector.
        const Vector3D goal = Vector3D::Add(a, Vector3D::Scale(direction, reach / length));
        const Posed posed = Apply(SolveTwoBoneIK(a, b, e, goal, pole, 0.0f), a, b, e);
        SCOPED_TRACE(testing::Message() << "case " << solved << " reach " << reach);
        ExpectVector(posed.e, goal, 1e-4f);
        // Bones keep their lengths; the knee bends towards the pole.
        EXPECT_NEAR(Vector3D::Length(Vector3D::Subtract(posed.b, a)), 2.0f, 1e-4f);
        const Vector3D d = Vector3D::Subtract(goal, a);
        // Positive means that the knee and the pole lie on the same side of the goal line; the
        // exact bend plane is not checked here.
        EXPECT_GT(Vector3D::Dot(Across(Vector3D::Subtract(posed.b, a), d), Across(pole, d)), 0.0f);
        ++solved;
    }
}

TEST(IKSolve, GoalsOutOfReachStraightenOrFoldTheChain)
{
    // The bones are 2 and 1 long, so the effector can be from 1 to 3 away from a. The goal at 10
    // is cut to 3, and the one at about 0.45 is pushed out to 1.
    const Vector3D a{0, 0, 0}, b{0, 2, 0}, e{1, 2, 0};
    const Vector3D pole{0, 0, 1};
    struct Case {
        const char* what;
        Vector3D goal;
        float effectorDistance;  // from a, along the goal direction
    } cases[] = {
        {"beyond reach: straight", {10, 0, 0}, 3.0f},
        {"closer than the bones differ: folded", {0.2f, 0.4f, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Posed posed = Apply(SolveTwoBoneIK(a, b, e, c.goal, pole, 0.0f), a, b, e);
        ExpectVector(posed.e, Vector3D::Scale(Vector3D::Normalize(c.goal), c.effectorDistance), 1e-4f);
    }
}

TEST(IKSolve, PoleAndTwistChooseTheBendPlane)
{
    const Vector3D a{0, 0, 0}, b{1, 1, 0}, e{2, 0, 0};
    const Vector3D goal{1.5f, 0, 0};
    const Vector3D d = goal;
    auto bend = [&](const Vector3D& pole, float twist) {
        const Posed posed = Apply(SolveTwoBoneIK(a, b, e, goal, pole, twist), a, b, e);
        ExpectVector(posed.e, goal, 1e-4f);
        // Since a is the origin, posed.b is already the vector from the start to the knee. Its
        // part across the goal line is the direction of the bend.
        return Vector3D::Normalize(Across(posed.b, d));
    };
    // With no twist the knee goes straight to the pole's side. The quarter twist at the end starts
    // from this same pole and takes +z to -y, a right-handed turn about the goal line along +x.
    ExpectVector(bend({0, 0, 1}, 0.0f), {0, 0, 1}, 1e-4f);
    ExpectVector(bend({0, -3, 0}, 0.0f), {0, -1, 0}, 1e-4f);
    // A pole along the goal line leaves the plane where aiming put it.
    const Vector3D aimed = bend({4, 0, 0}, 0.0f);
    // The pole (4, 0, 0) has no part across the goal line, so the knee stays on the +y side, where
    // b started.
    ExpectVector(aimed, {0, 1, 0}, 1e-4f);
    // No pole at all turns that plane half a turn.
    ExpectVector(bend({0, 0, 0}, 0.0f), Vector3D::Negate(aimed), 1e-4f);
    // A quarter twist turns the plane a quarter turn about the goal line.
    ExpectVector(bend({0, 0, 1}, kPi / 2), {0, -1, 0}, 1e-4f);
}

TEST(IKSolve, DegenerateChainsGiveFiniteRotations)
{
    // Each case takes away something the solver could build on: a bone's length, the bend at b, or
    // the direction to the goal or the effector. The last one removes them all, the pole included.
    struct Case {
        const char* what;
        Vector3D a, b, e, goal, pole;
    } cases[] = {
        {"zero upper bone", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"zero lower bone", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"straight chain", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1.5f, 0}, {0, 0, 1}},
        {"goal on the start", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 1}},
        {"effector on the start", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"everything in one point", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The twist is not zero, so the twist turn also has to cope with these inputs.
        const j4TwoBoneRotations r = SolveTwoBoneIK(c.a, c.b, c.e, c.goal, c.pole, 0.3f);
        EXPECT_TRUE(Finite(r.jointA));
        EXPECT_TRUE(Finite(r.jointB));
    }
}

}  // namespace
