// Collision detection and contacts of the rigid-body world: how vertex
// against face tests classify poses, which pairs are tested, the contact
// rows, restitution at impacts, and how the world's step reacts to
// penetrations and settles bodies on a floor.
#include "engine/motion/j4CollisionCache.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/motion/j4RBSimulator.h"
#include "testkit/DebugCapture.h"
#include "testkit/RigidBodyScenes.h"

namespace {

using testkit::Counted;

constexpr float kG = 9.81f;

// A kinematic floor: a box 20 x 1 x 20 whose top face is at height top.
Counted<j4RBtransform> Floor(const Vector3D& at = {0, 0, 0})
{
    return testkit::NewRigidBox("floor", {10, 0.5f, 10}, 1000, {at.x, at.y - 0.5f, at.z}, false);
}

// A unit box of mass 1, simulated, its centre at.
Counted<j4RBtransform> Box(const Vector3D& at, const char* name = "box")
{
    return testkit::NewRigidBox(name, {0.5f, 0.5f, 0.5f}, 1, at, true);
}

// A simulated body whose only vertex lies `below` under its centre; its
// centre at centre.
struct Probe {
    j4RBBody body;
    j4RBGeometry geometry{1, 0};

    Probe(float below, const Vector3D& centre)
    {
        body.Active = true;
        body.Mass = 1;
        body.SetInertiaTensor(Matrix3D::Identity);
        body.Position = centre;
        body.ComputeDerived();
        body.Geometry = &geometry;
        geometry.Body = &body;
        geometry.LocalVertices[0] = {0, -below, 0};
    }
};

TEST(j4CollisionCache, ClassifiesAVertexByHowFarBehindTheFaceItIs)
{
    // The centre 2^-7 above the floor's top, so that these depths are exact
    // in floats along the vertical segment.
    const float above = 0.0078125f;
    struct Case {
        float depth;
        j4CollisionCache::Result result;
        int contacts;
    };
    const Case cases[] = {
        {-0.1f, j4CollisionCache::NoContact, 0},    // above the face, bounds apart
        {-0.001f, j4CollisionCache::NoContact, 0},  // above the face, bounds meeting
        {0.0f, j4CollisionCache::RestingContact, 1},
        {0.005f, j4CollisionCache::RestingContact, 1},
        {0.01f, j4CollisionCache::RestingContact, 1},
        {0.0101f, j4CollisionCache::Penetration, 0},
        {0.3f, j4CollisionCache::Penetration, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Counted<j4RBtransform> floor = Floor();
        Probe probe(above + c.depth, {0, above, 0});
        j4CollisionCache cache;
        ASSERT_TRUE(cache.AddGeometry(floor->Geometry.get()));
        ASSERT_TRUE(cache.AddGeometry(&probe.geometry));
        EXPECT_EQ(cache.Check(), c.result);
        const j4CollisionPair* pair = cache.FindPair(*floor->Geometry, probe.geometry);
        if (c.depth < -0.01f) {
            EXPECT_EQ(pair, nullptr);
            continue;
        }
        ASSERT_NE(pair, nullptr);
        // The floor, kinematic, supplies the faces; the vertex is the probe's.
        EXPECT_EQ(pair->First, floor->Geometry.get());
        EXPECT_EQ(pair->Second, &probe.geometry);
        EXPECT_EQ(pair->ContactCount(), c.contacts);
        if (c.result == j4CollisionCache::Penetration) {
            const Vector3D n = floor->Geometry->WorldNormals[static_cast<std::size_t>(pair->PenetratingFace)];
            EXPECT_EQ(n.y, 1.0f);
        }
    }
}

TEST(j4CollisionCache, TestsOnlyPairsWithASimulatedBodyWhoseBoundsMeet)
{
    testkit::DebugCapture debug;
    // Far apart: no pair record.
    {
        Counted<j4RBtransform> floor = Floor();
        Counted<j4RBtransform> box = Box({0, 50, 0});
        j4CollisionCache cache;
        cache.SetTrace(true);
        cache.AddGeometry(floor->Geometry.get());
        cache.AddGeometry(box->Geometry.get());
        EXPECT_EQ(cache.Check(), j4CollisionCache::NoContact);
        EXPECT_EQ(cache.PairCount(), 0);
        EXPECT_TRUE(debug.Contains("Bounding boxes don't collide\n"));
    }
    // Two kinematic bodies deep in each other are never tested.
    {
        Counted<j4RBtransform> floor = Floor();
        Counted<j4RBtransform> box = testkit::NewRigidBox("still", {0.5f, 0.5f, 0.5f}, 1, {0, 0, 0}, false);
        j4CollisionCache cache;
        cache.AddGeometry(floor->Geometry.get());
        cache.AddGeometry(box->Geometry.get());
        EXPECT_EQ(cache.Check(), j4CollisionCache::NoContact);
        EXPECT_EQ(cache.PairCount(), 0);
    }
    // Per-pair lines are written only while tracing.
    debug.Clear();
    Counted<j4RBtransform> floor = Floor();
    Counted<j4RBtransform> box = Box({0, 0.5f, 0});
    j4CollisionCache cache;
    cache.AddGeometry(floor->Geometry.get());
    cache.AddGeometry(box->Geometry.get());
    EXPECT_EQ(cache.Check(), j4CollisionCache::RestingContact);
    EXPECT_EQ(debug.Text(), "");
}

TEST(j4CollisionCache, FindsTheContactsOfABoxRestingOnAFloorFarFromTheOrigin)
{
    // The bounds' margin grows each box about its own centre: a floor far
    // from the origin still holds its own vertices.
    for (const Vector3D at : {Vector3D{0, 0, 0}, Vector3D{100, 0, 100}, Vector3D{-100, -100, 0}}) {
        SCOPED_TRACE(at.x);
        Counted<j4RBtransform> floor = Floor(at);
        Counted<j4RBtransform> box = Box({at.x + 1, at.y + 0.5f, at.z - 2});
        j4CollisionCache cache;
        cache.AddGeometry(floor->Geometry.get());
        cache.AddGeometry(box->Geometry.get());
        EXPECT_EQ(cache.Check(), j4CollisionCache::RestingContact);
        // Four corners on the floor's top, each kept once although some lie
        // on the edge between the top's two triangles.
        std::vector<j4RBConstraintForce*> contacts;
        cache.BuildContacts(contacts);
        ASSERT_EQ(contacts.size(), 4u);
        for (j4RBConstraintForce* element : contacts) {
            const auto& contact = static_cast<const j4RBContact&>(*element);
            EXPECT_EQ(contact.BodyA, floor->Body.get());
            EXPECT_EQ(contact.BodyB, box->Body.get());
            EXPECT_EQ(contact.Normal.y, 1.0f);
            EXPECT_NEAR(contact.Point.y, at.y, 1e-5f);
            EXPECT_EQ(contact.TargetVelocity, 0.0f);
        }
    }
}

TEST(j4RBContact, RowOfAContactOnASpinningFaceTurnsWithTheFace)
{
    // A's face turns about z at 2 rad/s; B slides along x at 3 over it. The
    // normal's rate is w x N = (-2, 0, 0), so the row is 2 (v_B - v_A) .
    // (w x N) = -12 (nothing accelerates).
    j4RBBody a, b;
    a.Active = true;
    a.Mass = 1;
    a.SetInertiaTensor(Matrix3D::Identity);
    a.ComputeDerived();
    a.SetSpin({0, 0, 2});
    a.ComputeDerived();
    b.Active = false;
    b.ComputeDerived();
    b.SetVelocity({3, 0, 0});
    a.UpdateAccelerations();
    b.UpdateAccelerations();
    j4RBContact contact;
    contact.Init(a, b, {0, 0, 0}, {0, 1, 0});
    float row = 0;
    contact.ComputeAccelerationRows(&row);
    // On the face's plane, the vertex still has its settling depth to go.
    constexpr float k = j4RBContact::kDriftRate;
    EXPECT_NEAR(row, -12.0f + k * k * j4RBContact::kSettleDepth, 1e-5f);
}

TEST(j4RBContact, RowHoldsAVertexAtItsSettlingDepth)
{
    // A kinematic floor (faces, normal up) and a box's vertex at depth s
    // below its plane, moving along the normal at v: nothing accelerates,
    // so the row is the drift term 2 k v + k^2 (s + settle) alone. Deeper
    // than the settling depth or sinking asks for a push (row < 0).
    constexpr float k = j4RBContact::kDriftRate, settle = j4RBContact::kSettleDepth;
    struct Case {
        float depth, speed;
    } cases[] = {{0, 0}, {settle, 0}, {0.008f, 0}, {settle, -0.1f}, {settle, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        j4RBBody floor, box;
        floor.Active = false;
        floor.ComputeDerived();
        box.Active = true;
        box.Mass = 1;
        box.SetInertiaTensor(Matrix3D::Identity);
        box.Position = {0, 0.5f - c.depth, 0};
        box.ComputeDerived();
        box.SetVelocity({0, c.speed, 0});
        floor.UpdateAccelerations();
        box.UpdateAccelerations();
        j4RBContact contact;
        // The vertex under the box's centre, the floor's top plane at y 0.
        const Vector3D vertex{0, -c.depth, 0};
        contact.Init(floor, box, vertex, {0, 1, 0}, -c.depth);
        float row = 0;
        contact.ComputeAccelerationRows(&row);
        EXPECT_NEAR(row, 2 * k * c.speed + k * k * (settle - c.depth), 1e-4f);
    }
}

TEST(j4RBContact, ImpactsReboundByTheFaceBodysElasticityOrStopDead)
{
    struct Case {
        float elasticity, approach, target;
    };
    for (const Case c : {Case{0.5f, 4, 2}, Case{0.5f, 2, 0}, Case{0.0f, 10, 0}, Case{1.0f, 1.5f, 1.5f}}) {
        SCOPED_TRACE(c.approach);
        j4RBBody floor, ball;
        floor.Elasticity = c.elasticity;
        ball.Elasticity = 0.9f;  // the vertex body's own does not count
        ball.Active = true;
        ball.Mass = 1;
        ball.SetInertiaTensor(Matrix3D::Identity);
        ball.ComputeDerived();
        ball.SetVelocity({0, -c.approach, 0});
        j4RBContact contact;
        contact.Init(floor, ball, {0, 0, 0}, {0, 1, 0});
        EXPECT_FLOAT_EQ(contact.TargetVelocity, c.target);
        float row = 0;
        contact.ComputeVelocityRows(&row);
        EXPECT_FLOAT_EQ(row, -c.approach - c.target);
    }
}

// The debugger lines of the world's stages, one a line.
std::vector<std::string> StageLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Halving", 0) == 0 || line.rfind("timestep", 0) == 0 || line.rfind("Fixing", 0) == 0 ||
            line.rfind("Impact", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

struct World {
    Counted<j4RBtransform> floor = Floor();
    std::vector<Counted<j4RBtransform>> boxes;
    j4RBSimulator simulator;

    void Add(const Vector3D& at, const Vector3D& velocity)
    {
        boxes.push_back(Box(at));
        boxes.back()->Body->SetVelocity(velocity);
        boxes.back()->Body->ConstantForce = {0, -kG, 0};
    }
    void SetUp()
    {
        simulator.AddBody(*floor->Body);
        for (auto& box : boxes) {
            simulator.AddBody(*box->Body);
        }
        simulator.SetUp();
        simulator.CollisionCache().AddGeometry(floor->Geometry.get());
        for (auto& box : boxes) {
            simulator.CollisionCache().AddGeometry(box->Geometry.get());
        }
    }
};

TEST(j4RBSimulatorContacts, PenetrationHalvesTheTrialThenTheNextSubStepTriesTheWholeRest)
{
    testkit::DebugCapture debug;
    // A, 0.018 above the floor at 5 m/s: the whole slice and its half go too
    // deep, a quarter touches. B, 0.06 up, only reaches the floor in the
    // rest of the slice, which is tried whole and then halved.
    World world;
    world.Add({-3, 0.518f, 0}, {0, -5, 0});
    world.Add({3, 0.56f, 0}, {0, -5, 0});
    world.SetUp();
    world.simulator.SetTrace(true);
    world.simulator.Step(0, 1.0f / 60.0f);
    const std::vector<std::string> expected = {
        "Halving the time step", "timestep : 0.008333 ", "Halving the time step", "timestep : 0.004167 ",
        "Impact stage",          "Halving the time step", "timestep : 0.006250 "};
    const std::vector<std::string> lines = StageLines(debug.Text());
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), expected);
}

TEST(j4RBSimulatorContacts, PenetrationAtEveryTrialIsPushedOutOnceTheTrialIsShort)
{
    testkit::DebugCapture debug;
    World world;
    world.Add({0, 0.45f, 0}, {0, 0, 0});  // 0.05 into the floor
    world.SetUp();
    world.simulator.SetTrace(true);
    const float dt = 1.0f / 60.0f;
    world.simulator.Step(0, dt);
    std::vector<std::string> expected;
    for (float h = dt * 0.5f; h * 2 >= j4RBSimulator::kShortestTrial; h *= 0.5f) {
        char line[64];
        std::snprintf(line, sizeof line, "timestep : %f ", static_cast<double>(h));
        expected.push_back("Halving the time step");
        expected.push_back(line);
    }
    expected.push_back("Fixing penetration");
    const std::vector<std::string> lines = StageLines(debug.Text());
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())),
              expected);
    // Pushed out to a contact at most.
    EXPECT_GE(world.boxes[0]->Body->Position.y, 0.5f - j4CollisionCache::kContactDepth - 1e-4f);
}

TEST(j4RBSimulatorContacts, ABoxSettlesOnTheFloorAndABouncingOnesApexesFall)
{
    // Dropped onto an elastic floor: each flight peaks lower than the last.
    {
        World world;
        world.floor->Body->Elasticity = 0.8f;
        world.Add({0, 2.5f, 0}, {0, 0, 0});
        world.SetUp();
        j4RBBody& box = *world.boxes[0]->Body;
        std::vector<float> apexes;
        float previous = box.Velocity.y;
        for (int i = 0; i < 180; ++i) {
            world.simulator.Step(i / 60.0f, 1.0f / 60.0f);
            if (previous > 0 && box.Velocity.y <= 0) {
                apexes.push_back(box.Position.y);
            }
            previous = box.Velocity.y;
        }
        ASSERT_GE(apexes.size(), 2u);
        for (std::size_t i = 1; i < apexes.size(); ++i) {
            EXPECT_LT(apexes[i], apexes[i - 1]) << i;
        }
    }
    // Inelastic: after two seconds it rests, at most a contact deep.
    World world;
    world.Add({0.2f, 1.5f, -0.1f}, {0.5f, 0, 0});
    world.SetUp();
    for (int i = 0; i < 120; ++i) {
        world.simulator.Step(i / 60.0f, 1.0f / 60.0f);
    }
    const j4RBBody& box = *world.boxes[0]->Body;
    EXPECT_LT(std::fabs(box.Velocity.y), 0.05f);
    EXPECT_LT(Vector3D::Length(box.AngularVelocity), 0.05f);
    EXPECT_GE(box.Position.y, 0.5f - j4CollisionCache::kContactDepth - 1e-4f);
    EXPECT_LE(box.Position.y, 0.5f + 1e-4f);
}

}  // namespace
