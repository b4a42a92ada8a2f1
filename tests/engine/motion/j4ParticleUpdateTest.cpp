// The particle shape over time: fixed steps, life, pre-simulation, streak
// tails, time running backwards, springs, goals, and collisions with their
// events.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Field.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/motion/j4ParticleWorkers.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "platform/rand15.h"
#include "testkit/GraphFixture.h"
#include "testkit/ParticleScenes.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// The step a shape takes when its oversampling is left alone. Expected positions are worked out
// from it, so it has to match the shape's own TimeStep.
constexpr float kStep = 1.0f / 60.0f;

// EXPECT_NEAR passes when the difference is at most the tolerance, so a tolerance of 0 asks for
// exact equality.
void ExpectVector(const Vector3D& v, const Vector3D& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

// Tests move shape_ on through SetTime, which evaluates the interval that was already pending and
// only then takes the new time. Results therefore trail the calls by one interval, and the
// expected step counts allow for it.
class ParticleUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RegisterMotionNodeTypes();
        shape_ = NewShape("shape", ParticlePoint);
    }

    Ref<j4ParticleShape> NewShape(const char* name, std::int32_t renderType)
    {
        Ref<j4ParticleShape> shape = MakeNode<j4ParticleShape>(name);
        shape->IsDynamic = true;
        // A life of 100 s outlasts the tests that keep it. AgeArray holds age as a fraction of
        // life, so seconds are that value times 100, a factor several tests write out.
        shape->BaseLifeSpan = 100;
        shape->AllocateArrays(64, renderType, 0);
        shape->SetRandomGenerator(random_);
        return shape;
    }

    // The steps the shape has taken since its particle 0 was age0 old, read
    // off that particle's age (life 100 s).
    int Steps(j4ParticleShape& shape, float age0) const
    {
        // An age of 0.0065 is 0.65 s, or 39 steps. Rounding to the nearest whole number absorbs
        // the error that builds up when small steps are summed.
        return static_cast<int>(std::lround((shape.AgeArray[0] - age0) * 100 / kStep));
    }

    Ref<j4Field> Gravity()
    {
        Ref<j4Field> gravity = MakeNode<j4Field>("gravity");
        gravity->FieldType = FieldGravity;
        gravity->Direction = {0, -1, 0};
        gravity->Magnitude = 9.8f;
        return gravity;
    }

    // A floor at y = 0 with resilience 0.5 and friction 0.2, and a particle
    // just above it flying (1, -2, 0): its next step goes through.
    Ref<j4Mesh> FloorUnderParticle()
    {
        // In one step the particle would fall 2/60, about 0.033, which is more than the 0.01 it
        // has. The bounce keeps 1 - 0.2 of the speed along the floor and turns 0.5 of the fall
        // upwards, so {1, -2, 0} becomes {0.8, 1, 0}.
        Ref<j4Mesh> floor = testkit::NewParticleFloor("floor", 10);
        shape_->AllocateCollisionObjects(1);
        shape_->AddCollisionObject(floor.get(), 0.5f, 0.2f);
        shape_->AddParticle({0, 0.01f, 0}, {1, -2, 0}, 0);
        return floor;
    }

    // Exactly one step: an evaluation due for an interval of one step.
    static void OneStep(j4ParticleShape& shape)
    {
        // Both times are set by hand so that exactly kStep is pending, whatever the shape did
        // before. This makes the call repeatable, and the argument of SetTime is not part of the
        // interval evaluated.
        shape.LastTime = 0;
        shape.CurrentTime = kStep;
        shape.SetTime(kStep);
    }

    void Evaluate(j4ParticleShape& shape, std::initializer_list<float> times)
    {
        for (float t : times) {
            shape.SetTime(t);
        }
    }

    // Handed to every shape from NewShape. Members are destroyed in reverse order, so being
    // declared before shape_ lets it outlast that shape.
    plat::Rand15Generator random_{3};
    Ref<j4ParticleShape> shape_;
};

TEST_F(ParticleUpdate, ExplicitStepsFollowTheBallisticSum)
{
    Ref<j4Field> gravity = Gravity();
    shape_->AddFieldConnection(gravity.get());
    const Vector3D x0{1, 2, 3}, v0{2, 5, -1};
    shape_->AddParticle(x0, v0, 0);
    for (int k = 0; k <= 40; ++k) {
        shape_->SetTime(static_cast<float>(k) * kStep);
    }
    // Forty intervals are asked for and the last one stays pending, which leaves 39. Rounding in
    // the times can shift one step, so the expected position is built from the count actually
    // taken.
    const int n = Steps(*shape_, 0);
    EXPECT_NEAR(n, 39, 1);
    const float h = kStep;
    // Velocity is updated before position, so step k falls k * 9.8 * h * h and n steps add up to
    // n(n+1)/2 of these. For n = 39 that is 780 times 0.00272, about 2.12.
    const float fall = -9.8f * h * h * static_cast<float>(n) * static_cast<float>(n + 1) / 2;
    ExpectVector(shape_->PositionArray[0],
                 {x0.x + n * h * v0.x, x0.y + n * h * v0.y + fall, x0.z + n * h * v0.z}, 1e-3f);
}

TEST_F(ParticleUpdate, ATimeOffsetIsLivedThroughInStepsOfAtMostOneStep)
{
    Ref<j4Field> gravity = Gravity();
    shape_->AddFieldConnection(gravity.get());
    shape_->AddParticle({0, 0, 0}, {0, 0, 0}, 0.1f);  // six steps of 1/60 s
    EXPECT_FLOAT_EQ(shape_->AgeArray[0], 0.1f / 100);
    // 21 is 1 + 2 + ... + 6, the same sum for six steps, a fall of about 0.057.
    EXPECT_NEAR(shape_->PositionArray[0].y, -9.8f * kStep * kStep * 21, 1e-4f);
    shape_->AddParticle({0, 0, 0}, {0, 0, 0}, 0.5f);  // aged 0.5 s, moved one step
    EXPECT_FLOAT_EQ(shape_->AgeArray[1], 0.5f / 100);
    EXPECT_NEAR(shape_->PositionArray[1].y, -9.8f * kStep * kStep, 1e-6f);
}

TEST_F(ParticleUpdate, ALifeOfTwoSecondsLastsAbout120Steps)
{
    shape_->BaseLifeSpan = 2;
    shape_->AddParticle({0, 0, 0}, {0, 0, 0}, 0);
    int k = 0;
    // The bound of 400 ends the loop if the particle never dies; the check below then fails
    // instead of the test hanging.
    while (shape_->Count > 0 && k < 400) {
        shape_->SetTime(static_cast<float>(k++) * kStep);
    }
    // The call at k - 1 took the step that ended the life; calls lag one
    // interval behind.
    EXPECT_NEAR(k - 2, 120, 1);
}

TEST_F(ParticleUpdate, LessThanAStepMovesOnlyStreakTailsAndIsCarried)
{
    Ref<j4ParticleShape> streaks = NewShape("streaks", ParticleStreak);
    // The tail lies TailSize seconds of velocity behind the head.
    streaks->TailSize = 0.5f;
    streaks->AddParticle({1, 1, 1}, {2, 0, 0}, 0);
    streaks->CurrentTime = 0.01f;  // an interval of 0.01 s is due
    // The new velocity shows that the tail is rebuilt from the current one: 1 - 4 * 0.5 puts it at
    // y = -1. The head stays, since 0.01 s is less than a step, and LastTime stays at 0 so that
    // the time counts towards the next one.
    streaks->VelocityArray[0] = {0, 4, 0};
    streaks->SetTime(0.02f);
    ExpectVector(streaks->PositionArray[0], {1, 1, 1}, 0);
    ExpectVector(streaks->PositionArray[1], {1, -1, 1}, 1e-6f);
    EXPECT_FLOAT_EQ(streaks->LastTime, 0.0f);
    EXPECT_FLOAT_EQ(streaks->AgeArray[0], 0.0f);
}

TEST_F(ParticleUpdate, TimeRunningBackRestoresTheLoadedParticlesOrClearsThem)
{
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        Ref<j4ParticleShape> shape = NewShape("saved", ParticlePoint);
        shape->SaveInitialState = save;
        shape->AllocateArrays(8, ParticlePoint, 0);
        shape->AddParticle({1, 2, 3}, {1, 0, 0}, 0);
        shape->AddParticle({4, 5, 6}, {0, 1, 0}, 0);
        testkit::NodeSet written;
        written.Add(shape.get());
        const testkit::TempDir dir;
        // Written before any time passes, so the state in the file is the one that time running
        // back should restore.
        ASSERT_TRUE(testkit::WriteGraphFile(written, dir.File("saved.zna")));
        testkit::NodeSet read;
        ASSERT_TRUE(testkit::ReadGraphFile(read, dir.File("saved.zna")));
        auto* loaded = static_cast<j4ParticleShape*>(read.Find("saved"));
        ASSERT_NE(loaded, nullptr);

        Evaluate(*loaded, {0, 0.5f, 1.0f, 1.5f});
        // A third particle makes the count differ from the saved one, so a restore has to bring
        // back the count as well as the values.
        loaded->AddParticle({0, 0, 0}, {}, 0);
        ASSERT_EQ(loaded->Count, 3);
        // Makes sure that particle 0 has moved; otherwise finding it at x = 1 later would prove
        // nothing.
        ASSERT_NE(loaded->PositionArray[0].x, 1.0f);
        // Evaluations lag one interval behind: the second sees time go back.
        Evaluate(*loaded, {0.2f, 0.3f});
        if (save) {
            ASSERT_EQ(loaded->Count, 2);
            ExpectVector(loaded->PositionArray[0], {1, 2, 3}, 0);
            ExpectVector(loaded->VelocityArray[1], {0, 1, 0}, 0);
            EXPECT_FLOAT_EQ(loaded->AgeArray[1], 0.0f);
        } else {
            EXPECT_EQ(loaded->Count, 0);
        }
    }
}

TEST_F(ParticleUpdate, SpringsPullPartnersAlongTheirLineAndSkipPartnersOnOnePoint)
{
    const Vector3D positions[3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}};
    const Vector3D velocities[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    Vector3D accelerations[3] = {};
    // Spring 0 is stretched from 1 to 2, so it pulls with 3 * (2 - 1) / 1 = 3 on each end; all
    // velocities are 0, so damping adds nothing. Spring 1 joins two particles on one point, where
    // there is no direction to pull along and dividing by the length would give NaN.
    const std::int32_t from[] = {0, 1}, to[] = {1, 2};
    const float rest[] = {1, 1};
    j4SpringWorker springs;
    springs.world = Matrix4D::MakeScale(1, 1, 1);
    springs.positions = positions;
    springs.velocities = velocities;
    springs.accelerations = accelerations;
    springs.particleCount = 3;
    springs.stiffness = 3;
    springs.damping = 0.5f;
    springs.mass = 1;
    springs.point0 = from;
    springs.point1 = to;
    springs.restLengths = rest;
    springs.springCount = 2;
    springs.Execute();
    ExpectVector(accelerations[0], {3, 0, 0}, 0);
    ExpectVector(accelerations[1], {-3, 0, 0}, 0);
    ExpectVector(accelerations[2], {0, 0, 0}, 0);
}

TEST_F(ParticleUpdate, AGoalWeightOfOneLandsTheParticleOnItsVertex)
{
    Ref<j4Mesh> goal = MakeNode<j4Mesh>("goal");
    goal->Allocate(1, 0);
    const Vector3D vertex{3, 4, 5};
    goal->SetVertexPositions(&vertex, 1);
    // The goal is followed in world space: vertex {3, 4, 5} moved by 1 along x gives the expected
    // {4, 4, 5}.
    goal->WorldTransformMatrix = Matrix4D::MakeTranslation(1, 0, 0);
    shape_->AddParticle({0, 0, 0}, {1, 0, 0}, 0);
    shape_->AddParticle({7, 7, 7}, {0, 0, 0}, 0);
    // Entry 1 names a vertex the mesh lacks and particle 1 has no weight.
    const float weights[] = {1};
    const std::uint32_t map[] = {0, 1};
    // A map longer than both the weights and the mesh is accepted; the entries without a partner
    // leave their particle where it is.
    ASSERT_TRUE(shape_->SetGoal(goal.get(), weights, 1, map, 2));
    OneStep(*shape_);
    ExpectVector(shape_->PositionArray[0], {4, 4, 5}, 1e-3f);
    ExpectVector(shape_->PositionArray[1], {7, 7, 7}, 0);
}

TEST_F(ParticleUpdate, ACollisionWithoutEventsReflectsOffTheSurface)
{
    Ref<j4Mesh> floor = FloorUnderParticle();
    OneStep(*shape_);
    ExpectVector(shape_->VelocityArray[0], {0.8f, 1, 0});
    // The particle is put back 0.01 above the point it hit, not at the -0.023 it would have
    // reached below the floor.
    EXPECT_NEAR(shape_->PositionArray[0].y, 0.01f, 1e-5f);
    EXPECT_GT(shape_->PositionArray[0].x, 0.0f);
}

TEST_F(ParticleUpdate, ACollisionReflectsOnceHoweverManyEventsWait)
{
    Ref<j4Mesh> floor = FloorUnderParticle();
    shape_->AllocateCollisionEvents(2);
    for (j4CollisionEvent& event : shape_->CollisionEvents) {
        // Neither event is due, since both wait for collision 5 and this is the first. If each
        // waiting event reflected the particle, the second would turn it back into the floor.
        event.CollisionType = CollisionDie;
        event.ActivateOnEvent = 5;
    }
    testkit::NodeSet none;
    // An empty set is enough, because these events name no target.
    shape_->ResolveConnections(&none);
    OneStep(*shape_);
    EXPECT_EQ(shape_->GetCollisionCount(0), 1);
    ExpectVector(shape_->VelocityArray[0], {0.8f, 1, 0});
}

TEST_F(ParticleUpdate, AnEventActsOnItsCollisionNumberAndTheParticleReflectsBefore)
{
    Ref<j4Mesh> floor = FloorUnderParticle();
    shape_->AllocateCollisionEvents(1);
    shape_->CollisionEvents[0].CollisionType = CollisionDie;
    shape_->CollisionEvents[0].ActivateOnEvent = 3;
    testkit::NodeSet none;
    shape_->ResolveConnections(&none);
    for (int collision = 1; collision <= 3; ++collision) {
        SCOPED_TRACE(collision);
        // Back above the floor, flying down again.
        shape_->PositionArray[0] = {0, 0.01f, 0};
        shape_->VelocityArray[0] = {1, -2, 0};
        OneStep(*shape_);
        EXPECT_EQ(shape_->GetCollisionCount(0), collision);
        // The event acts on the third collision alone: the first two leave the particle alive and
        // flying up, the third ends its life and leaves it flying down.
        EXPECT_EQ(shape_->AgeArray[0] >= 1.0f, collision == 3);
        EXPECT_EQ(shape_->VelocityArray[0].y > 0, collision < 3);
    }
    // A particle that dies keeps its place until the following step, which removes it.
    OneStep(*shape_);
    EXPECT_EQ(shape_->Count, 0);
}

TEST_F(ParticleUpdate, EmitDieSendsParticlesAlongTheBounceAndRemovesTheParticle)
{
    Ref<j4Mesh> floor = FloorUnderParticle();
    Ref<j4ParticleShape> target = NewShape("splash", ParticleSprite);
    // The target does not simulate, so its particles stay as they were emitted and can be compared
    // with their starting values.
    target->IsDynamic = false;
    target->InheritFactor = 1;
    shape_->AllocateCollisionEvents(1);
    j4CollisionEvent& event = shape_->CollisionEvents[0];
    event.CollisionType = CollisionEmitDie;
    event.nParticles = 5;
    event.Spread = 0.2f;
    // The target is given by its ID, so it has to be in the set passed to ResolveConnections
    // before the step that emits.
    event.Target.SetFromID(target->NodeID);
    testkit::NodeSet nodes;
    nodes.Add(target.get());
    shape_->ResolveConnections(&nodes);

    OneStep(*shape_);
    ASSERT_EQ(target->Count, 5);
    // From 0.01 above the hit point, inside the cone of half-angle
    // Spread * pi/2 around the bounce (directions are normalised to within
    // a tenth), at its speed times the target's InheritFactor 1.
    const Vector3D bounce = Vector3D::Normalize({0.8f, 1, 0});
    // Falling 0.01 at speed 2 takes 0.005 s, in which the particle moves 0.005 along x.
    const Vector3D start{0.005f, 0.01f, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Vector3D& v = target->VelocityArray[i];
        const float t = target->AgeArray[i] * 100;  // its time offset
        ExpectVector(target->PositionArray[i], Vector3D::Add(start, Vector3D::Scale(v, t)), 1e-4f);
        // The bounce speed is the length of {0.8, 1, 0}, about 1.28.
        EXPECT_NEAR(Vector3D::Length(v), std::sqrt(0.64f + 1.0f), 0.15f);
        // The half-angle is 0.2 * pi/2, about 0.314 rad or 18 degrees; the factor 1.1 widens it to
        // about 0.346, so the cosine has to be above about 0.94.
        EXPECT_GT(Vector3D::Dot(Vector3D::Normalize(v), bounce), std::cos(0.2f * 1.5707964f * 1.1f));
    }
    EXPECT_GE(shape_->AgeArray[0], 1.0f);
    OneStep(*shape_);
    EXPECT_EQ(shape_->Count, 0);
}

}  // namespace
