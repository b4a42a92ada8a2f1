// The field worker's force laws, one table of settings and points against
// the acceleration worked out by hand.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Field.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// One row of the table: setup changes a freshly made field, and expected is what the worker must
// add for one particle at that point. The name goes into the trace, so a failure tells which row
// it was.
struct FieldCase {
    const char* what;
    std::function<void(j4Field&)> setup;
    Vector3D point;
    Vector3D velocity;
    float mass;
    float step;
    Vector3D expected;
};

TEST(Field, EachLawAddsTheAccelerationOfItsFormula)
{
    RegisterAllNodeTypes();
    RegisterMotionNodeTypes();
    // One radian turns the point (1, 0, 0) about z to (cos 1, sin 1, 0), from which the vortex row
    // takes its expected value.
    const float kVortexCos = std::cos(1.0f), kVortexSin = std::sin(1.0f);
    const FieldCase cases[] = {
        {"uniform 2 along x, A 1, d 1", [](j4Field&) {}, {1, 0, 0}, {}, 1, 1 / 60.f, {1, 0, 0}},
        {"uniform without attenuation is equal everywhere",
         [](j4Field& f) { f.Attenuation = 0; }, {50, 3, 0}, {}, 1, 1 / 60.f, {2, 0, 0}},
        {"uniform past its range with UseMaxDistance",
         [](j4Field& f) { f.UseMaxDistance = true; }, {11, 0, 0}, {}, 1, 1 / 60.f, {0, 0, 0}},
        {"uniform without a direction", [](j4Field& f) { f.Direction = {0, 0, 0}; }, {1, 0, 0}, {}, 1, 1 / 60.f,
         {0, 0, 0}},
        {"gravity scales with the mass, at any distance",
         [](j4Field& f) {
             // The range is not in use here, so the distance of 500 has no effect and only the
             // mass scales the pull: 9.8 * 2 = 19.6.
             f.FieldType = FieldGravity;
             f.Direction = {0, -2, 0};
             f.Magnitude = 9.8f;
         },
         {0, 500, 0}, {}, 2, 1 / 60.f, {0, -19.6f, 0}},
        {"gravity inside its range falls off",
         [](j4Field& f) {
             // Using the range brings the falloff in: magnitude 2 times mass 2, divided by 1 +
             // distance 1, is 2.
             f.FieldType = FieldGravity;
             f.Direction = {0, -1, 0};
             f.UseMaxDistance = true;
         },
         {0, 1, 0}, {}, 2, 1 / 60.f, {0, -2, 0}},
        {"drag, A 0: -2v",
         [](j4Field& f) {
             f.FieldType = FieldDrag;
             f.Attenuation = 0;
         },
         {3, 0, 0}, {1, 2, -3}, 1, 1 / 60.f, {-2, -4, 6}},
        {"drag along its direction only",
         [](j4Field& f) {
             // Only the part of the velocity along the direction is braked: y is 2, which gives
             // -4. The direction is normalized first, so its length of 5 does not strengthen the
             // drag.
             f.FieldType = FieldDrag;
             f.Attenuation = 0;
             f.UseDirection = true;
             f.Direction = {0, 5, 0};
         },
         {3, 0, 0}, {1, 2, -3}, 1, 1 / 60.f, {0, -4, 0}},
        {"radial at half MaxDistance",
         [](j4Field& f) {
             // The offset from the field is used at its full length: 2 * 2 * (1 - 2 / 4) = 2.
             f.FieldType = FieldRadial;
             f.MaxDistance = 4;
             f.UseMaxDistance = true;
         },
         {2, 0, 0}, {}, 1, 1 / 60.f, {2, 0, 0}},
        {"radial blending half of each falloff",
         [](j4Field& f) {
             // Half of the falloff over the range, 2 * 2 * (1 - 2 / 4) = 2, and half of the one by
             // distance, 2 * 2 / (1 + 2) = 4/3, give 1 + 2/3.
             f.FieldType = FieldRadial;
             f.MaxDistance = 4;
             f.UseMaxDistance = true;
             f.Type = 0.5f;
         },
         {2, 0, 0}, {}, 1, 1 / 60.f, {1 + 2.0f / 3.0f, 0, 0}},
        {"radial with MaxDistance 0 at its origin",
         [](j4Field& f) {
             // Distance over range would be 0/0 here, and the result still has to be a plain zero.
             f.FieldType = FieldRadial;
             f.MaxDistance = 0;
             f.UseMaxDistance = true;
         },
         {0, 0, 0}, {}, 1, 1 / 60.f, {0, 0, 0}},
        {"newton, A 0, pulls toward the field",
         [](j4Field& f) {
             // The point lies on the +x side, so a pull toward the field is negative in x. The row
             // after this one has no offset, and so no direction to pull in.
             f.FieldType = FieldNewton;
             f.Attenuation = 0;
         },
         {3, 0, 0}, {}, 1, 1 / 60.f, {0.75f * 2 * -0.667f, 0, 0}},
        {"newton at the field's origin", [](j4Field& f) { f.FieldType = FieldNewton; }, {0, 0, 0}, {}, 1, 1 / 60.f,
         {0, 0, 0}},
        {"air blows toward its wind",
         [](j4Field& f) { f.FieldType = FieldAir; }, {5, 0, 0}, {0, 1, 0}, 1, 1 / 60.f, {1, -0.5f, 0}},
        {"air with Speed above 1 acts as with 1",
         [](j4Field& f) {
             // The wind of 2 along x less the velocity is (2, -1, 0), and half the range of 10
             // leaves half of it: (1, -0.5, 0). Speed is capped at 1, so 7 gives the same as the
             // row before.
             f.FieldType = FieldAir;
             f.Speed = 7;
         },
         {5, 0, 0}, {0, 1, 0}, 1, 1 / 60.f, {1, -0.5f, 0}},
        {"air with Speed 0",
         [](j4Field& f) {
             f.FieldType = FieldAir;
             f.Speed = 0;
         },
         {5, 0, 0}, {0, 1, 0}, 1, 1 / 60.f, {0, 0, 0}},
        {"air past MaxDistance without UseMaxDistance", [](j4Field& f) { f.FieldType = FieldAir; }, {11, 0, 0},
         {}, 1, 1 / 60.f, {0, 0, 0}},
        {"air with MaxDistance 0",
         [](j4Field& f) {
             // Air fades over its range even when UseMaxDistance is off, so a range of zero must
             // give nothing instead of a division by zero.
             f.FieldType = FieldAir;
             f.MaxDistance = 0;
         },
         {0, 0, 0}, {}, 1, 1 / 60.f, {0, 0, 0}},
        {"air spread at its origin",
         [](j4Field& f) {
             // A point at the origin has no direction from the field that could be held against
             // the spread.
             f.FieldType = FieldAir;
             f.UseSpread = true;
         },
         {0, 0, 0}, {}, 1, 1 / 60.f, {0, 0, 0}},
        {"vortex turns about its axis",
         [](j4Field& f) {
             f.FieldType = FieldVortex;
             // The acceleration is the way from the point to its turned place, (cos 1 - 1, sin 1,
             // 0), here over a step of one second.
             f.Magnitude = 500;  // one radian at A 0
             f.Attenuation = 0;
             f.Direction = {0, 0, 1};
         },
         {1, 0, 0}, {}, 1, 1, {kVortexCos - 1, kVortexSin, 0}},
        {"vortex over a zero step",
         [](j4Field& f) {
             // Turning a displacement into an acceleration divides by the step, so a step of zero
             // has to give zero.
             f.FieldType = FieldVortex;
             f.Direction = {0, 0, 1};
         },
         {1, 0, 0}, {}, 1, 0, {0, 0, 0}},
        {"unknown type", [](j4Field& f) { f.FieldType = 9; }, {1, 0, 0}, {1, 1, 1}, 1, 1 / 60.f, {0, 0, 0}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new field for each row, so that no setting carries over from the row before.
        Ref<j4Field> field = MakeNode<j4Field>("field");
        c.setup(*field);
        Vector3D acceleration{0.5f, 0, 0};  // added to, never overwritten
        j4FieldWorker worker;
        worker.field = field.get();
        // The worker takes arrays; a single particle is passed as an array of one by its address.
        worker.positions = &c.point;
        worker.velocities = &c.velocity;
        worker.accelerations = &acceleration;
        worker.count = 1;
        worker.mass = c.mass;
        worker.timeStep = c.step;
        worker.Execute();
        // The starting value of 0.5 is taken off again, which leaves what the field added.
        EXPECT_NEAR(acceleration.x - 0.5f, c.expected.x, 2e-3f);
        EXPECT_NEAR(acceleration.y, c.expected.y, 2e-3f);
        EXPECT_NEAR(acceleration.z, c.expected.z, 2e-3f);
    }
}

TEST(Field, PointsAreMeasuredFromTheFieldInTheCallersFrameAtTheirStride)
{
    Ref<j4Field> field = MakeNode<j4Field>("field");
    field->FieldType = FieldRadial;
    // With the falloff by distance, no attenuation and magnitude 1, the acceleration equals the
    // offset from the field, so the results can be read as positions.
    field->Type = 1;
    field->Attenuation = 0;
    field->Magnitude = 1;
    // The field stands at 11 in the world and the particles' frame at 10, so the field is at 1 in
    // the coordinates the positions use.
    field->WorldTransformMatrix = Matrix4D::MakeTranslation(11, 0, 0);
    const Matrix4D world = Matrix4D::MakeTranslation(10, 0, 0);
    // Heads and tails: only the heads count.
    const Vector3D positions[4] = {{0, 0, 0}, {99, 99, 99}, {1, 2, 0}, {99, 99, 99}};
    const Vector3D velocities[2] = {};
    Vector3D accelerations[2] = {};
    j4FieldWorker worker;
    worker.particleWorld = &world;
    worker.field = field.get();
    worker.positions = positions;
    worker.velocities = velocities;
    worker.accelerations = accelerations;
    worker.count = 2;
    // The stride applies to the positions alone: particle 1 has its head at index 2, but its
    // velocity and acceleration at index 1.
    worker.stride = 2;
    worker.Execute();
    // Execute leaves the field's matrix in the particles' frame in the worker: 11 - 10 = 1.
    EXPECT_FLOAT_EQ(worker.fieldMatrix.m[12], 1.0f);
    // From the field at x = 1, the head at the origin is offset by -1 and the head at (1, 2, 0) by
    // 2 in y alone. Reading a tail would bring in values near 99.
    EXPECT_FLOAT_EQ(accelerations[0].x, -1.0f);
    EXPECT_FLOAT_EQ(accelerations[0].y, 0.0f);
    EXPECT_FLOAT_EQ(accelerations[1].x, 0.0f);
    EXPECT_FLOAT_EQ(accelerations[1].y, 2.0f);
}

}  // namespace
