// Emission: the interval arithmetic (whole steps, carried fractions, dropped
// pauses), the three kinds, emission points and surfaces.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4CollisionMesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "platform/rand15.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// The emitter works in steps of a sixtieth of a second, and the tests state their times as
// multiples of it.
constexpr float kStep = 1.0f / 60.0f;

// A particle takes Stride() entries of the position array with its head first, so the index is
// scaled by the stride.
Vector3D Head(const j4ParticleShape& shape, int i)
{
    return shape.PositionArray[static_cast<std::size_t>(i) * shape.Stride()];
}

// |a x b| against |a| |b|: 0 for parallel vectors.
float Sine(const Vector3D& a, const Vector3D& b)
{
    // Opposite vectors give 0 as well, so callers that care about the sense also check a sign.
    // Both vectors need a length: a zero one gives 0/0, and a comparison with that result fails.
    return Vector3D::Length(Vector3D::Cross(a, b)) / (Vector3D::Length(a) * Vector3D::Length(b));
}

// Sets up a point particle shape with room for 256 particles and an emitter that feeds it. A test
// sets the emitter's fields, passes times through Run, and reads the particles from the shape's
// arrays. Both nodes draw from the one generator, whose fixed seed makes the results repeatable.
class Emitters : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RegisterMotionNodeTypes();
        shape_ = MakeNode<j4ParticleShape>("shape");
        // Ages are stored as fractions of this life, so the tests multiply or divide by 10 to get
        // from one to the other.
        shape_->BaseLifeSpan = 10.0f;
        shape_->AllocateArrays(256, ParticlePoint, 0);
        shape_->SetRandomGenerator(random_);
        emitter_ = MakeNode<j4Emitter>("emitter");
        emitter_->pParticleShape.Assign(shape_.get());
        emitter_->SetRandomGenerator(random_);
    }

    // Evaluations at times t0, t1, ...: the interval between the first two
    // is emitted by the third.
    void Run(std::initializer_list<float> times)
    {
        for (float t : times) {
            emitter_->SetTime(t);
        }
    }

    plat::Rand15Generator random_{7};
    Ref<j4ParticleShape> shape_;
    Ref<j4Emitter> emitter_;
};

TEST_F(Emitters, WholeStepsOfTheIntervalEmitAtEvenOffsetsAndTheRestCarries)
{
    emitter_->Rate = 100;
    // Without speed the particles stay where they were born, and only their ages tell when.
    emitter_->Speed = 0;
    // The interval of 2.5 steps counts as two whole ones. At a rate of 100 that is 100 * 2 / 60 =
    // 3.33 particles: three are emitted and a third of one is carried.
    Run({0, 2.5f * kStep, 3 * kStep});
    ASSERT_EQ(shape_->Count, 3);
    // Offsets 0, T/3 and 2T/3 of T = 2 steps, seen in the ages (life 10 s).
    const float T = 2 * kStep;
    std::vector<float> ages(shape_->AgeArray, shape_->AgeArray + 3);
    // Sorted because the order in which the births are stored does not matter here, only their
    // even spacing.
    std::sort(ages.begin(), ages.end());
    EXPECT_FLOAT_EQ(ages[0], 0.0f);
    EXPECT_NEAR(ages[1], T / 3 / 10, 1e-6f);
    EXPECT_NEAR(ages[2], 2 * T / 3 / 10, 1e-6f);
    EXPECT_NEAR(emitter_->GetCarry(), 1.0f / 3.0f, 1e-4f);
    // The half step not emitted counts again next time.
    EXPECT_NEAR(emitter_->LastTime, 2 * kStep, 1e-6f);
}

TEST_F(Emitters, OneStepEmitsNothingAndAPauseOfLifeSpanIsDropped)
{
    // At this rate a single step would be worth 16 particles, so a count of zero comes from the
    // length of the interval and not from a low rate.
    emitter_->Rate = 1000;
    Run({0, kStep, 2 * kStep});
    EXPECT_EQ(shape_->Count, 0);
    EXPECT_FLOAT_EQ(emitter_->LastTime, 0.0f);  // the step counts again

    // Running the setup again replaces the shape and the emitter with new ones. The generator goes
    // on from where it was.
    SetUp();
    emitter_->Rate = 1000;
    emitter_->LifeSpan = 1.5f;
    Run({0, 2, 3});  // 0 .. 2 is longer than the life span
    EXPECT_EQ(shape_->Count, 0);
    // LastTime moves past the dropped interval, so the pause is not made up for later. In the
    // one-step case above it stayed behind instead.
    EXPECT_FLOAT_EQ(emitter_->LastTime, 2.0f);
    Run({3.5f});  // 2 .. 3 is emitted
    EXPECT_GT(shape_->Count, 0);
}

TEST_F(Emitters, TypeIsUsedTruncated)
{
    // 0.5 acts as 0, the directional kind, and 1.5 as 1, which emits but not along Direction. 3
    // and -1 are no kind that emits from a bare emitter.
    struct Case {
        float type;
        bool emits;
        bool alongDirection;
    } cases[] = {{0.5f, true, true}, {1.5f, true, false}, {3.0f, false, false}, {-1.5f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SetUp();
        emitter_->Type = c.type;
        emitter_->Spread = 0;
        emitter_->Direction = {0, 3, 0};
        // About 60 particles in the tenth of a second, too many for the undirected kind to send
        // them all along y by chance.
        emitter_->Rate = 600;
        Run({0, 0.1f, 0.2f});
        EXPECT_EQ(shape_->Count > 0, c.emits);
        // Starts out false for an empty shape, so that the kinds that emit nothing do not count as
        // directed.
        bool allAlong = shape_->Count > 0;
        for (int i = 0; i < shape_->Count; ++i) {
            allAlong = allAlong && Sine(shape_->VelocityArray[i], {0, 1, 0}) < 1e-3f && shape_->VelocityArray[i].y > 0;
        }
        EXPECT_EQ(allAlong, c.alongDirection);
    }
}

TEST_F(Emitters, EveryParticleOfATurnedScaledEmitterStartsOnItsLineOfFlight)
{
    const Vector3D origin{1, 2, 3};
    for (float type : {0.5f, 1.5f}) {
        SCOPED_TRACE(type);
        SetUp();
        emitter_->Type = type;
        emitter_->Spread = 0.5f;
        // Particles start between 1 and 2 units out, not at the emitter itself, which gives each a
        // line from the origin to compare with its velocity.
        emitter_->MinDistance = 1;
        emitter_->MaxDistance = 2;
        emitter_->Speed = 3;
        emitter_->Rate = 600;
        // The three scales differ, so the matrix bends directions. Start point and velocity must
        // go through it alike, or the two would no longer be parallel.
        emitter_->WorldTransformMatrix = Matrix4D::ComposeTRS(origin.x, origin.y, origin.z, 2, 3, 4, 0.3f, 0.7f, 1.1f, 0);
        Run({0, 0.1f, 0.2f});
        ASSERT_GT(shape_->Count, 20);
        for (int i = 0; i < shape_->Count; ++i) {
            const Vector3D out = Vector3D::Subtract(Head(*shape_, i), origin);
            EXPECT_LT(Sine(out, shape_->VelocityArray[i]), 1e-4f) << i;
            // The sine cannot tell outward from inward flight; the dot product can.
            EXPECT_GT(Vector3D::Dot(out, shape_->VelocityArray[i]), 0.0f) << i;
        }
    }
}

TEST_F(Emitters, SpreadZeroShootsAlongTheWorldDirection)
{
    emitter_->Type = 0.5f;
    emitter_->Spread = 0;
    emitter_->Direction = {1, 0, 0};
    emitter_->Rate = 300;
    emitter_->WorldTransformMatrix = Matrix4D::ComposeTRS(0, 0, 0, 1, 1, 1, 0, 0, 1.5707964f, 0);  // x turns to y
    Run({0, 0.1f, 0.2f});
    ASSERT_GT(shape_->Count, 0);
    for (int i = 0; i < shape_->Count; ++i) {
        EXPECT_LT(Sine(shape_->VelocityArray[i], {0, 1, 0}), 1e-3f) << i;
        EXPECT_GT(shape_->VelocityArray[i].y, 0.0f) << i;
    }
}

TEST_F(Emitters, AFullShapeStopsTheEmission)
{
    // Replaces the fixture's arrays with room for five. The rate would yield about 600 particles,
    // and those that find no room are not added.
    shape_->AllocateArrays(5, ParticlePoint, 0);
    emitter_->Rate = 6000;
    Run({0, 0.1f, 0.2f});
    EXPECT_EQ(shape_->Count, 5);
}

TEST_F(Emitters, EveryEmissionPointEmitsKParticles)
{
    Ref<j4CollisionMesh> mesh = MakeNode<j4CollisionMesh>("points");
    mesh->VertexArray = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->WorldTransformMatrix = Matrix4D::MakeTranslation(10, 0, 0);
    emitter_->pEmissionObject.Assign(mesh.get());
    emitter_->Type = 0.5f;
    emitter_->Speed = 0;
    // 75 * 2 / 60 = 2.5, so the whole part of 2 goes to each of the three points, six in all.
    emitter_->Rate = 75;  // 2 particles for 2 steps
    Run({0, 2.5f * kStep, 3 * kStep});
    ASSERT_EQ(shape_->Count, 6);
    for (int i = 0; i < 6; ++i) {
        const Vector3D& p = Head(*shape_, i);
        // Each point emits its two particles before the next one starts, so particles 0 and 1
        // belong to vertex 0, 2 and 3 to vertex 1.
        const Vector3D& expected = mesh->VertexArray[static_cast<std::size_t>(i / 2)];
        EXPECT_FLOAT_EQ(p.x, expected.x + 10) << i;
        EXPECT_FLOAT_EQ(p.y, expected.y) << i;
    }
}

TEST_F(Emitters, AShapeEmittingFromItsOwnParticlesUsesTheCountAtTheStart)
{
    shape_->AddParticle({0, 0, 0}, {}, 0);
    shape_->AddParticle({5, 0, 0}, {}, 0);
    emitter_->pEmissionObject.Assign(shape_.get());
    emitter_->Rate = 45;  // 1 particle for 2 steps
    // The extra millisecond keeps rounding from turning the interval into one step. 45 * 2 / 60 =
    // 1.5 gives one particle for each of the two present at the start, so four. Were the count
    // read again in the loop, the new particles would emit as well.
    Run({0, 2 * kStep + 0.001f, 3 * kStep});
    EXPECT_EQ(shape_->Count, 4);
    emitter_->pEmissionObject.Release();
}

TEST_F(Emitters, SurfaceEmissionPicksFacesByAreaAndRebuildsForANewSurface)
{
    // A unit triangle at z = 0 facing +z, and one without area.
    const Vector3D vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    // The face without area comes first. A particle from it would sit at (5, 5, 5), outside the
    // bounds checked below, and its normal would send it along x.
    const std::uint32_t indices[] = {3, 3, 3, 0, 1, 2};
    const Vector3D normals[] = {{1, 0, 0}, {0, 0, 1}};
    j4EmissionSurface surface{vertices, 4, indices, normals, 2};
    emitter_->Speed = 2;
    emitter_->EmitFromSurface(surface, 50, 2 * kStep);
    ASSERT_EQ(shape_->Count, 50);
    for (int i = 0; i < shape_->Count; ++i) {
        const Vector3D& p = Head(*shape_, i);
        EXPECT_GE(p.x, -1e-6f);
        EXPECT_GE(p.y, -1e-6f);
        EXPECT_LE(p.x + p.y, 1 + 1e-5f);
        // Births are spread over the interval and each particle has already travelled for its age:
        // one that is 0.02 s old at speed 2 sits at z = 0.04.
        EXPECT_NEAR(p.z, shape_->VelocityArray[i].z * shape_->AgeArray[i] * 10, 1e-4f);  // moved since its birth
        EXPECT_FLOAT_EQ(shape_->VelocityArray[i].z, 2);
    }

    // The same emitter on another surface uses that surface's faces.
    const Vector3D raised[] = {{0, 0, 7}, {1, 0, 7}, {0, 1, 7}, {5, 5, 5}};
    // Only the vertex pointer changes; the struct, the indices and the face count stay the same.
    // Face data kept from the first call must therefore not be reused.
    surface.vertices = raised;
    shape_->Count = 0;
    // An interval of zero leaves no ages to travel through, so the particles lie exactly on the
    // raised triangle.
    emitter_->EmitFromSurface(surface, 10, 0);
    ASSERT_EQ(shape_->Count, 10);
    for (int i = 0; i < shape_->Count; ++i) {
        EXPECT_FLOAT_EQ(Head(*shape_, i).z, 7);
    }

    // Faces without area give nothing to emit from.
    const std::uint32_t flat[] = {3, 3, 3, 0, 0, 1};
    surface.indices = flat;
    shape_->Count = 0;
    emitter_->EmitFromSurface(surface, 10, 0);
    EXPECT_EQ(shape_->Count, 0);
}

}  // namespace
