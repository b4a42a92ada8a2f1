// The particle shape over time: adding and removing particles, the update in
// fixed steps (ageing, ramps, fields, springs, goal, integration), collisions
// with their events, streak tails, and time running backwards.
#include <algorithm>
#include <cmath>

#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4Field.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/motion/j4ParticleWorkers.h"
#include "engine/render/j4Mesh.h"
#include "platform/rand15.h"

namespace {

using V = Vector3D;

constexpr float kHalfBoxRange = 2147483648.0f;  // 2^31

// The box starts inside out, with its minimum at 2^31 and its maximum at -2^31, so the first point
// put into it becomes both corners. Starting from zeros would keep the origin inside the bounds of
// particles far away from it.
j4BoundingBox EmptyParticleBox()
{
    return {{kHalfBoxRange, kHalfBoxRange, kHalfBoxRange}, {-kHalfBoxRange, -kHalfBoxRange, -kHalfBoxRange}};
}

// A particle leaving a surface stands this far off it.
constexpr float kSurfaceOffset = 0.01f;

}  // namespace

// Writes slot n only and expects the arrays to be allocated. On streak types it sets the head
// colour and leaves the tail entry alone; AddParticle and RebuildTails derive the tail from the
// head, so they must run after this.
void j4ParticleShape::ApplyRamps(std::int32_t n, float age)
{
    const auto i = static_cast<std::size_t>(n);
    // Both tests are needed: the Streak type has a colour array even without ppColor, and its
    // colours must not be overwritten by the ramp then.
    if ((PerParticle & PerParticleColor) && ColorArray) {
        Vector3D c;
        pColorRamp.Evaluate(&c, age);
        ColorArray[i * arrayStride_] = {c.x, c.y, c.z, pTransparencyRamp.Evaluate(age)};
    }
    if (WidthArray) {
        WidthArray[i] = pWidthRamp.Evaluate(age);
    }
    if (HeightArray) {
        HeightArray[i] = pHeightRamp.Evaluate(age);
    }
    if (TwistArray) {
        TwistArray[i] = pTwistRamp.Evaluate(age);
    }
}

// Runs the connected fields over the slots first to first + count - 1. SetTime passes the whole
// live set, AddParticle just the new particle. Both clear the accelerations beforehand, since this
// method does not.
void j4ParticleShape::RunFields(std::int32_t first, std::int32_t count, float step)
{
    j4FieldWorker worker;
    worker.particleWorld = &WorldTransformMatrix;
    // Positions advance by the stride and the other arrays by one. With first = 3 on a streak
    // type, positions start at entry 6 while velocities and accelerations start at entry 3.
    worker.positions = PositionArray + static_cast<std::size_t>(first) * arrayStride_;
    worker.velocities = VelocityArray + first;
    worker.accelerations = AccelerationArray + first;
    worker.count = count;
    worker.stride = arrayStride_;
    worker.mass = Mass;
    worker.timeStep = step;
    // nFieldConnections is a public setting, so it is held to the size of the fixed array before
    // it is used as a loop bound.
    const std::int32_t fields = std::clamp(nFieldConnections, 0, kMaxFieldConnections);
    for (std::int32_t f = 0; f < fields; ++f) {
        j4Base* node = FieldConnections[f].Get();
        if (node && node->IsA(j4TypeField)) {
            worker.field = static_cast<j4Field*>(node);
            worker.Execute();
        }
    }
}

// Builds the particle in the first slot past the live ones and raises Count at the end. A full
// shape returns before the random draw, so a refused particle does not advance the generator.
bool j4ParticleShape::AddParticle(const Vector3D& position, const Vector3D& velocity, float timeOffset)
{
    const std::int32_t n = LiveCount();
    if (n >= capacity_) {
        return false;
    }
    // The masked draw runs from 0 to 2047, which shifts the life span by -Randomness up to just
    // under +Randomness. With BaseLifeSpan 4, Randomness 1 and a masked draw of 512, the shift is
    // -512 / 1024 = -0.5 and the life is 3.5 seconds.
    const float life =
        BaseLifeSpan + static_cast<float>((random_->Next() & 0x7ff) - 1024) * Randomness / 1024.0f;
    // Written as a negated comparison so that a NaN on either side also ends here, before the
    // division by life.
    if (!(timeOffset < life)) {
        return true;  // it would be dead already
    }
    const auto i = static_cast<std::size_t>(n);
    const std::size_t head = i * arrayStride_;
    AgeRateArray[i] = 1.0f / life;
    // The arrays hold local values, so world-space input goes through the inverse of the shape's
    // matrix. The velocity is only turned, because a translation has no meaning for a direction.
    if (EmissionInWorld) {
        const Matrix4D inverse = Matrix4D::Inverse(WorldTransformMatrix);
        PositionArray[head] = Matrix4D::TransformPoint(inverse, position);
        VelocityArray[i] = Matrix4D::RotateDirection(inverse, velocity);
    } else {
        PositionArray[head] = position;
        VelocityArray[i] = velocity;
    }
    // The serial is 16 bits wide and returns to 0 after 65535, so it tells neighbouring births
    // apart but is not a unique key over a long run.
    serials_[i] = serialCounter_++;
    if (!collisionCounts_.empty()) {
        // The slot may have belonged to a dead particle, whose collision count would otherwise
        // pass to the new one and upset ActivateOnEvent.
        collisionCounts_[i] = 0;
    }
    // Age is a fraction of the life span: an offset of 1 second into a life of 4 starts at 0.25.
    // The ramps below read this value, so it has to be set first.
    AgeArray[i] = timeOffset * AgeRateArray[i];
    ApplyRamps(n, AgeArray[i]);

    // The particle was born timeOffset ago: move it through that time, at
    // most a quarter second of it.
    float remaining = timeOffset > 0.25f ? TimeStep : timeOffset;
    j4ParticleIntegrator integrator;
    // With TimeStep 0.02 and an offset of 0.05 the steps are 0.02, 0.02 and 0.01. The test on
    // TimeStep keeps the loop finite: with a zero step, remaining would never shrink.
    while (remaining > 0.0f && TimeStep > 0.0f) {
        const float h = std::min(TimeStep, remaining);
        AccelerationArray[i] = V::Zero;
        RunFields(n, 1, h);
        integrator.count = 1;
        integrator.inputPositions = integrator.outputPositions = PositionArray + head;
        integrator.velocities = VelocityArray + i;
        integrator.accelerations = AccelerationArray + i;
        integrator.timeStep = h;
        integrator.Execute();
        remaining -= h;
    }
    j4BoundingBox box{BoundingBoxMin, BoundingBoxMax};
    j4BoundingBox::AddPoint(box, PositionArray[head]);
    BoundingBoxMin = box.min;
    BoundingBoxMax = box.max;

    // Every streak kind gets its tail at once, so none is drawn from the
    // origin until the next step.
    if (arrayStride_ == 2) {
        if ((PerParticle & PerParticleColor) && ColorArray) {
            ColorArray[head + 1] = ColorArray[head];
            ColorArray[head + 1].w *= TailFade;
        }
        PositionArray[head + 1] = V::Subtract(PositionArray[head], V::Scale(VelocityArray[i], TailSize));
    }
    Count = n + 1;
    return true;
}

// Fills the gap with the last live particle, so removal costs the same at any index but changes
// which particle slot i holds. A caller walking the array must look at slot i again. An index
// outside the live range is ignored.
void j4ParticleShape::RemoveParticle(std::int32_t i)
{
    const std::int32_t live = LiveCount();
    if (i < 0 || i >= live) {
        return;
    }
    const std::int32_t last = live - 1;
    Count = last;
    if (i == last) {
        return;
    }
    const auto to = static_cast<std::size_t>(i);
    const auto from = static_cast<std::size_t>(last);
    // The acceleration is not moved along: SetTime, which removes particles while ageing, clears
    // it when it visits slot i again.
    VelocityArray[to] = VelocityArray[from];
    AgeArray[to] = AgeArray[from];
    AgeRateArray[to] = AgeRateArray[from];
    if (!collisionCounts_.empty()) {
        collisionCounts_[to] = collisionCounts_[from];
    }
    if (WidthArray) {
        WidthArray[to] = WidthArray[from];
    }
    if (HeightArray) {
        HeightArray[to] = HeightArray[from];
    }
    if (TwistArray) {
        TwistArray[to] = TwistArray[from];
    }
    // The serial travels with the particle, so a multi pattern chosen by serial stays the same
    // after the move to another slot.
    serials_[to] = serials_[from];
    for (std::int32_t k = 0; k < arrayStride_; ++k) {
        PositionArray[to * arrayStride_ + k] = PositionArray[from * arrayStride_ + k];
        if ((PerParticle & PerParticleColor) && ColorArray) {
            ColorArray[to * arrayStride_ + k] = ColorArray[from * arrayStride_ + k];
        }
    }
}

void j4ParticleShape::RestoreInitialState()
{
    // The saved set can be larger than the arrays are now, so no more than capacity_ particles are
    // copied back.
    const std::int32_t restored = std::min(initialCount_, capacity_);
    const auto m = static_cast<std::size_t>(arrayStride_);
    const auto n = static_cast<std::size_t>(restored);
    // All three saved arrays must cover the set, or the shape is emptied instead of partly
    // restored. Ten streak particles need 20 positions, 10 velocities and 10 ages.
    if (initialPositions_.size() >= n * m && initialVelocities_.size() >= n && initialAges_.size() >= n) {
        std::copy_n(initialPositions_.begin(), n * m, positions_.begin());
        std::copy_n(initialVelocities_.begin(), n, velocities_.begin());
        std::copy_n(initialAges_.begin(), n, ages_.begin());
        Count = restored;
    } else {
        Count = 0;
    }
}

// Derives each tail from its head, so it must follow any change to heads, velocities or head
// colours. With the head at (0, 5, 0), velocity (0, 10, 0) and TailSize 0.1, the tail lands at (0,
// 4, 0). Passing false refreshes the colours and leaves the tail positions as they are.
void j4ParticleShape::RebuildTails(bool positions)
{
    if (arrayStride_ != 2) {
        return;
    }
    const std::int32_t live = LiveCount();
    for (std::int32_t p = 0; p < live; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (positions) {
            PositionArray[i * 2 + 1] = V::Subtract(PositionArray[i * 2], V::Scale(VelocityArray[i], TailSize));
        }
        if ((PerParticle & PerParticleColor) && ColorArray) {
            ColorArray[i * 2 + 1] = ColorArray[i * 2];
            ColorArray[i * 2 + 1].w *= TailFade;
        }
    }
}

void j4ParticleShape::SetTime(float time)
{
    if (PullInputs(time)) {
        Flags |= FlagChanged;
    }
    float dt = CurrentTime - LastTime;
    LastTime = CurrentTime;
    CurrentTime = time;

    std::int32_t live = LiveCount();
    // A static set of particles that never ages.
    if (!IsDynamic && live > 0 && AgeRateArray[0] == 0.0f) {
        return;
    }
    if (dt < 0.0f) {
        if (SaveInitialState) {
            RestoreInitialState();
        } else {
            Count = 0;
            // Serials start from 0 again, so particles emitted on the replay are numbered as in a
            // fresh run.
            serialCounter_ = 0;
        }
        return;
    }
    if (live == 0) {
        return;
    }
    const float step = TimeStep;
    // A zero, negative or NaN step would leave dt at or above step for ever in the loop below.
    if (!(step > 0.0f)) {
        return;
    }
    if (dt > 0.25f) {
        dt = step;  // a long pause is not caught up
    }
    const bool rampsPerParticle = ColorArray || WidthArray || HeightArray || TwistArray;
    while (dt >= step) {
        for (std::int32_t i = 0; i < Count;) {
            const auto k = static_cast<std::size_t>(i);
            AccelerationArray[k] = V::Zero;
            // Adding rate times step keeps age a fraction of life: with a 4 second life and a step
            // of 0.02, each step adds 0.005. Particles that a collision event set to age 1 are
            // also removed by the test below, one step later.
            AgeArray[k] += AgeRateArray[k] * step;
            if (AgeArray[k] >= 1.0f) {
                RemoveParticle(i);  // slot i now holds the former last particle
                continue;
            }
            if (rampsPerParticle) {
                ApplyRamps(i, AgeArray[k]);
            }
            ++i;
        }
        live = Count;
        if (IsDynamic) {
            j4BoundingBox box = EmptyParticleBox();
            RunFields(0, live, step);
            // nSprings is public and may be negative or larger than the arrays, so it is raised to
            // 0 and then limited to the number of stored springs.
            const auto springCount =
                static_cast<std::int32_t>(std::min<std::size_t>(std::max(nSprings, 0), springPoint0_.size()));
            if (springCount > 0) {
                j4SpringWorker springs;
                springs.world = WorldTransformMatrix;
                springs.positions = PositionArray;
                springs.stride = arrayStride_;
                springs.velocities = VelocityArray;
                springs.accelerations = AccelerationArray;
                springs.particleCount = live;
                springs.mass = Mass;
                springs.stiffness = SpringStiffness;
                springs.damping = SpringDamping;
                springs.point0 = SpringPoint0Array;
                springs.point1 = SpringPoint1Array;
                springs.restLengths = SpringRestLengthArray;
                springs.springCount = springCount;
                springs.Execute();
            }
            if (HasGoal) {
                j4Base* node = GoalMesh.Get();
                if (node && node->IsA(j4TypeMesh)) {
                    auto* mesh = static_cast<j4Mesh*>(node);
                    j4GoalWorker goal;
                    goal.world = WorldTransformMatrix;
                    goal.positions = PositionArray;
                    goal.stride = arrayStride_;
                    goal.velocities = VelocityArray;
                    goal.accelerations = AccelerationArray;
                    goal.goalWorld = mesh->WorldTransformMatrix;
                    goal.goalVertices = mesh->Positions;
                    // A mesh without positions is passed on with a vertex count of 0, so the count
                    // never promises vertices behind a null pointer.
                    goal.goalVertexCount = mesh->Positions ? mesh->NumberVertices : 0;
                    goal.indexMap = IndexMap.data();
                    goal.indexMapCount = static_cast<std::int32_t>(IndexMap.size());
                    goal.weights = GoalWeights.data();
                    goal.weightCount = static_cast<std::int32_t>(GoalWeights.size());
                    goal.particleCount = live;
                    goal.mass = Mass;
                    goal.timeStep = step;
                    goal.Execute();
                }
            }
            // Integration comes after the fields, springs and goal, because those workers are
            // given the accelerations and velocities that it turns into movement.
            j4ParticleIntegrator integrator;
            integrator.count = live;
            integrator.inputPositions = integrator.outputPositions = PositionArray;
            integrator.stride = arrayStride_;
            integrator.velocities = VelocityArray;
            integrator.accelerations = AccelerationArray;
            integrator.timeStep = step;
            integrator.bounds = &box;
            integrator.Execute();
            // The box was gathered from local positions. UpdateWorldTransform passes it on
            // unchanged, so it has to be stored in world space, and the sphere is derived from
            // that same box.
            box = j4BoundingBox::Transform(WorldTransformMatrix, box);
            BoundingBoxMin = box.min;
            BoundingBoxMax = box.max;
            BoundingSphereCentroid = V::Scale(V::Add(box.min, box.max), 0.5f);
            BoundingSphereRadius = V::Length(V::Subtract(box.max, box.min)) * 0.5f;
        }
        dt -= step;
        // Collisions follow integration because Collide tests the path of the step just taken.
        if (nCollisionObjects > 0) {
            Collide(step);
        }
    }
    // The remainder counts again next time.
    LastTime -= dt;

    if (arrayStride_ == 2) {
        // Once after all steps is enough, since only the final heads and velocities are drawn. A
        // shape that is not dynamic keeps its tail positions and just gets its tail colours
        // renewed.
        RebuildTails(IsDynamic);
    }
}

// ----------------------------------------------------------------- collisions

void j4ParticleShape::Collide(float step)
{
    const std::int32_t live = LiveCount();
    if (live == 0) {
        return;
    }
    // The three workspace arrays are sized together, so checking one is enough. They are kept
    // between calls and grow only when the capacity does.
    if (hits_.size() < static_cast<std::size_t>(capacity_)) {
        hits_.assign(static_cast<std::size_t>(capacity_), j4SegmentResult{});
        segmentStarts_.assign(static_cast<std::size_t>(capacity_), V::Zero);
        segmentEnds_.assign(static_cast<std::size_t>(capacity_), V::Zero);
    }
    const Matrix4D& W = WorldTransformMatrix;
    for (std::int32_t p = 0; p < live; ++p) {
        const auto i = static_cast<std::size_t>(p);
        const V& head = PositionArray[i * arrayStride_];
        // The start is worked back from the current velocity instead of being remembered. A head
        // at (0, -0.1, 0) with velocity (0, -6, 0) and a step of 1/60 gives a start at (0, 0, 0).
        segmentStarts_[i] = Matrix4D::TransformPoint(W, V::Subtract(head, V::Scale(VelocityArray[i], step)));
        segmentEnds_[i] = Matrix4D::TransformPoint(W, head);
        j4SegmentResult& hit = hits_[i];
        // The records are reused, so an old hit must be cleared or it would be answered again in
        // this step.
        hit.hit = 0;
        hit.positionIndex = static_cast<std::int32_t>(i * arrayStride_);
        hit.particleIndex = p;
    }
    bool any = false;
    const std::int32_t objects = std::clamp(nCollisionObjects, 0, nMaxCollisionObjects);
    for (std::int32_t c = 0; c < objects; ++c) {
        j4Base* node = CollisionObjects[static_cast<std::size_t>(c)].Get();
        if (node && node->IsA(j4TypeHierarchyBase)) {
            // The call stands to the left of the || so that it runs for every object. The other
            // way round, the first hit would stop the remaining objects from being tested.
            any = static_cast<j4HierarchyBase*>(node)->IntersectTriangles(
                      segmentStarts_.data(), segmentEnds_.data(), live, hits_.data(), static_cast<std::uint32_t>(c)) ||
                  any;
        }
    }
    if (any) {
        ProcessCollisions(live, step);
    }
}

// Answers each hit by reflecting the particle or running the collision events in list order.
// Particles emitted into this same shape are appended past the tested range, so they are not
// handled in this pass.
void j4ParticleShape::ProcessCollisions(std::int32_t tested, float step)
{
    tested = std::min({tested, LiveCount(), static_cast<std::int32_t>(hits_.size())});
    const std::int32_t objects = std::clamp(nCollisionObjects, 0, nMaxCollisionObjects);
    for (std::int32_t r = 0; r < tested; ++r) {
        const j4SegmentResult hit = hits_[static_cast<std::size_t>(r)];
        // The object index selects the resilience and friction below, so a hit naming an object
        // outside the used range is skipped.
        if (!hit.hit || hit.objectIndex >= static_cast<std::uint32_t>(objects)) {
            continue;
        }
        const std::int32_t p = hit.particleIndex;
        const std::int32_t j = hit.positionIndex;
        const float e = pCollisionResilience[hit.objectIndex];
        const float mu = pCollisionFriction[hit.objectIndex];
        if (!collisionCounts_.empty()) {
            // Counted before the events look at it, so a particle's first collision is number 1.
            ++collisionCounts_[static_cast<std::size_t>(p)];
        }
        if (CollisionEvents.empty()) {
            ReflectParticle(j, p, e, mu, hit);
            continue;
        }
        // However many events ask for it, a collision reflects the particle
        // once.
        bool reflected = false;
        // A second reflection would not be harmless: the velocity already points away from the
        // surface by then, and ReflectedVelocity would remove its normal part, leaving the
        // particle sliding.
        auto reflect = [&] {
            if (!reflected) {
                ReflectParticle(j, p, e, mu, hit);
                reflected = true;
            }
        };
        const std::int32_t count = GetCollisionCount(p);
        for (j4CollisionEvent& event : CollisionEvents) {
            // With ActivateOnEvent 3, collisions 1 and 2 reflect and the third runs the event. If
            // no counts are kept, count is 0 and an event with a positive number just reflects.
            if (event.ActivateOnEvent > 0 && event.ActivateOnEvent != count) {
                reflect();
                continue;
            }
            switch (event.CollisionType) {
            case CollisionDie:
                // Death is marked through the age and carried out by the next ageing pass.
                // Removing here would move the last particle into slot p while later hit records
                // still refer to particles by slot.
                AgeArray[p] = 1.0f;
                break;
            case CollisionReflect:
                reflect();
                break;
            case CollisionSplit:
                // The split must come before the age is set to 1, because the pieces take over the
                // particle's age and would otherwise be dead at birth.
                SplitParticle(event, p, e, mu, hit, step);
                AgeArray[p] = 1.0f;
                break;
            case CollisionEmit:
                EmitFromParticle(event, p, e, mu, hit, step);
                break;
            case CollisionEmitDie:
                EmitFromParticle(event, p, e, mu, hit, step);
                AgeArray[p] = 1.0f;
                break;
            default:
                break;
            }
        }
    }
}

// Splits the world velocity into a part along the normal and a part along the surface. Resilience
// scales and reverses the first, friction reduces the second. With normal (0, 1, 0), velocity (2,
// -4, 0), resilience 0.5 and friction 0.25, along is -4, k is 2 and the result is (1.5, 2, 0).
Vector3D j4ParticleShape::ReflectedVelocity(std::int32_t p, float resilience, float friction,
                                            const j4SegmentResult& hit) const
{
    const V v = Matrix4D::RotateDirection(WorldTransformMatrix, VelocityArray[p]);
    const V& n = hit.normal;
    const float along = V::Dot(v, n);
    const V normalPart = V::Scale(n, along);
    const float k = std::max(0.0f, -along * resilience);  // leaving the surface keeps no normal speed
    return V::Add(V::Scale(n, k), V::Scale(V::Subtract(v, normalPart), 1.0f - friction));
}

void j4ParticleShape::ReflectParticle(std::int32_t j, std::int32_t p, float resilience, float friction,
                                      const j4SegmentResult& hit)
{
    const V v = ReflectedVelocity(p, resilience, friction, hit);
    const Matrix4D inverse = Matrix4D::Inverse(WorldTransformMatrix);
    VelocityArray[p] = Matrix4D::TransformDirection(inverse, v);
    // Only the head is placed, at the hit point plus the offset along the normal, so the next
    // segment does not start on the surface itself. A streak's tail follows when SetTime rebuilds
    // the tails.
    PositionArray[j] = Matrix4D::TransformPoint(inverse, V::Add(hit.hitPoint, V::Scale(hit.normal, kSurfaceOffset)));
}

// Sets up the event's own emitter at the hit point for this one collision, then lets it emit into
// the target shape. The particle itself is not changed. Without an emitter or a target shape
// nothing happens.
void j4ParticleShape::EmitFromParticle(j4CollisionEvent& event, std::int32_t p, float resilience, float friction,
                                       const j4SegmentResult& hit, float step)
{
    auto* emitter = static_cast<j4Emitter*>(event.Emitter.Get());
    j4ParticleShape* target = emitter ? emitter->GetParticleShape() : nullptr;
    if (target == nullptr) {
        return;
    }
    const V v = ReflectedVelocity(p, resilience, friction, hit);
    const V point = V::Add(hit.hitPoint, V::Scale(hit.normal, kSurfaceOffset));
    emitter->Direction = v;
    // The target's InheritFactor decides how much of the rebound speed the new particles get: a
    // rebound of 5 units per second with a factor of 0.5 gives a speed of 2.5.
    emitter->Speed = V::Length(V::Scale(v, target->InheritFactor));
    emitter->WorldTransformMatrix = Matrix4D::MakeTranslation(point.x, point.y, point.z);
    // Handing over this shape's generator keeps the emission's draws in the same random sequence
    // as the shape's own.
    emitter->SetRandomGenerator(*random_);
    // The limit is applied while the count is still unsigned, so a huge value cannot turn negative
    // in the cast below.
    const std::uint32_t wanted = std::min<std::uint32_t>(event.nParticles, kMaxParticles);
    emitter->EmitDirectional(static_cast<std::int32_t>(wanted), step, V::Zero);
}

void j4ParticleShape::SplitParticle(j4CollisionEvent& event, std::int32_t p, float resilience, float friction,
                                    const j4SegmentResult& hit, float step)
{
    auto* emitter = static_cast<j4Emitter*>(event.Emitter.Get());
    j4ParticleShape* target = emitter ? emitter->GetParticleShape() : nullptr;
    if (target == nullptr) {
        return;
    }
    // AddParticle appends, so after the emission the new pieces are exactly the slots from before
    // up to Count. This also holds when the target is this shape.
    const std::int32_t before = target->LiveCount();
    const float age = AgeArray[p];
    EmitFromParticle(event, p, resilience, friction, hit, step);
    // The pieces are as old as the particle they came from.
    for (std::int32_t i = before; i < target->Count; ++i) {
        // Added rather than assigned, to keep the age a piece already has from its time offset: a
        // parent at 0.4 and a piece born at 0.01 give 0.41. A sum of 1 or more is removed at the
        // target's next ageing pass.
        target->AgeArray[i] += age;
    }
}
