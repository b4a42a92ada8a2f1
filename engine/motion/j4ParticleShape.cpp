// The particle shape's data: its attributes, its file section, its set-up
// operations, copying and references. The update is in j4ParticleUpdate.cpp,
// the drawing in j4ParticleDraw.cpp.
#include "engine/motion/j4ParticleShape.h"

#include <algorithm>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/motion/j4Emitter.h"
#include "platform/debug.h"
#include "platform/rand15.h"

namespace {

// Keeps the particles' data in vectors that the shape owns, and shows them to the renderer, the
// attribute table and the streams through public pointers. AllocateArrays sizes the per-particle
// vectors from one capacity and render type, and PointArrays then refreshes the pointers, so the
// two stay in step. Loading follows that path: it takes the settings, makes the arrays, fills the
// live entries, then rebuilds tails and bounds. ResolveConnections afterwards looks up linked
// nodes and makes the emitters of collision events. Write gives the fields in the order in which
// ReadSection takes them.
const char* NameOf(const j4Base& node)
{
    return node.NodeName.Text() ? node.NodeName.Text() : "";
}

// An empty vector gives nullptr, since data() may return something else for it. That null is the
// sign that an array is absent: Render tests ColorArray or WidthArray and falls back to the ramps.
template <typename T>
T* DataOrNull(std::vector<T>& v)
{
    return v.empty() ? nullptr : v.data();
}

// These four let the attribute table reach a float inside a ramp, one level below the shape's own
// fields. The cast checks nothing, so they must be called only with a particle shape.
void* ColorR(j4Base& node) { return &static_cast<j4ParticleShape&>(node).pColorRamp.First; }
void* ColorG(j4Base& node) { return &static_cast<j4ParticleShape&>(node).pColorRamp.Second; }
void* ColorB(j4Base& node) { return &static_cast<j4ParticleShape&>(node).pColorRamp.Third; }
void* ColorA(j4Base& node) { return &static_cast<j4ParticleShape&>(node).pTransparencyRamp.Min; }
// Looks up the first element on each call, because AllocateCollisionObjects may move the vector.
// The result is nullptr while there are no slots.
void* FirstCollisionObject(j4Base& node)
{
    return DataOrNull(static_cast<j4ParticleShape&>(node).CollisionObjects);
}
void* FirstFieldConnection(j4Base& node) { return &static_cast<j4ParticleShape&>(node).FieldConnections[0]; }

// Reads count values under name into every stride-th entry of out.
template <typename T>
bool ReadStrided(j4GraphReader* reader, const char* name, T* out, std::int32_t count, std::int32_t stride)
{
    // A count of zero still issues a read, because WriteStrided writes the name with no values and
    // the reader has to pass it.
    if (count <= 0) {
        return reader->Read(name, out, 0);
    }
    if (stride == 1) {
        return reader->Read(name, out, count);
    }
    // The file holds the values packed. For 3 particles with stride 2, values 0, 1 and 2 go to
    // entries 0, 2 and 4, and the tails at 1, 3 and 5 are left as they were.
    std::vector<T> heads(static_cast<std::size_t>(count));
    const bool ok = reader->Read(name, heads.data(), count);
    for (std::int32_t i = 0; i < count; ++i) {
        out[static_cast<std::size_t>(i) * stride] = heads[static_cast<std::size_t>(i)];
    }
    return ok;
}

// The reverse of ReadStrided: it packs entry 0 and each stride-th one after it into a temporary
// vector, so that tails do not reach the file. A null array is written as an empty one, whatever
// the count.
template <typename T>
bool WriteStrided(j4GraphWriter* writer, const char* name, const T* in, std::int32_t count, std::int32_t stride)
{
    if (count <= 0 || in == nullptr) {
        return writer->Write(name, in, 0);
    }
    if (stride == 1) {
        return writer->Write(name, in, count);
    }
    std::vector<T> heads(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        heads[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(i) * stride];
    }
    return writer->Write(name, heads.data(), count);
}

}  // namespace

// The random source is the program's shared generator, held by address. Clone passes on the same
// one, so copies draw from a common sequence.
j4ParticleShape::j4ParticleShape() : random_(&plat::ProgramRand15())
{
    RenderMask = 2;
}

j4ParticleShape::~j4ParticleShape() = default;

j4Base* j4ParticleShape::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4ParticleShape;
}

void j4ParticleShape::InitAttributeTable(j4AttributeTable& table)
{
    j4Shape::InitAttributeTable(table);
    // These are positions in the table, counted from 0, of the attribute that holds an array's
    // length. They fit a base that adds 20 entries: MaxCount is the 33rd added here, so 20 + 32 =
    // 52, and nMaxCollisionObjects is the 14th, so 20 + 13 = 33. Adding, removing or moving an
    // entry ahead of them shifts the positions, and these constants must follow.
    constexpr std::uint32_t kMaxCountAttribute = 52;
    constexpr std::uint32_t kMaxObjectsAttribute = 33;
    constexpr std::uint32_t kFieldCountAttribute = 56;
    constexpr std::uint32_t kSpringCountAttribute = 58;
    using S = j4ParticleShape;
    table.Add("PositionArray", AttributeVector3DPointer, &AttributeField<&S::PositionArray>, kMaxCountAttribute);
    table.Add("VelocityArray", AttributeVector3DPointer, &AttributeField<&S::VelocityArray>, kMaxCountAttribute);
    table.Add("ColorArray", AttributeVector4DPointer, &AttributeField<&S::ColorArray>, kMaxCountAttribute);
    table.Add("WidthArray", AttributeFloatPointer, &AttributeField<&S::WidthArray>, kMaxCountAttribute);
    table.Add("HeightArray", AttributeFloatPointer, &AttributeField<&S::HeightArray>, kMaxCountAttribute);
    table.Add("TwistArray", AttributeFloatPointer, &AttributeField<&S::TwistArray>, kMaxCountAttribute);
    table.Add("AgeArray", AttributeFloatPointer, &AttributeField<&S::AgeArray>, kMaxCountAttribute);
    table.Add("AgeRateArray", AttributeFloatPointer, &AttributeField<&S::AgeRateArray>, kMaxCountAttribute);
    table.Add("BaseLifeSpan", AttributeFloat, &AttributeField<&S::BaseLifeSpan>);
    table.Add("Randomness", AttributeFloat, &AttributeField<&S::Randomness>);
    table.Add("Mass", AttributeFloat, &AttributeField<&S::Mass>);
    table.Add("IsDynamic", AttributeBool, &AttributeField<&S::IsDynamic>);
    table.Add("nCollisionObjects", AttributeLong, &AttributeField<&S::nCollisionObjects>);
    table.Add("nMaxCollisionObjects", AttributeLong, &AttributeField<&S::nMaxCollisionObjects>);
    table.Add("pCollisionObject", AttributeBaseNodePointer, &FirstCollisionObject, kMaxObjectsAttribute);
    table.Add("pCollisionResilience", AttributeFloatPointer, &AttributeField<&S::pCollisionResilience>,
              kMaxObjectsAttribute);
    table.Add("pCollisionFriction", AttributeFloatPointer, &AttributeField<&S::pCollisionFriction>,
              kMaxObjectsAttribute);
    table.Add("DynamicsWeight", AttributeFloat, &AttributeField<&S::DynamicsWeight>);
    table.Add("Conserve", AttributeFloat, &AttributeField<&S::Conserve>);
    table.Add("RenderType", AttributeLong, &AttributeField<&S::RenderType>);
    table.Add("pShader", AttributeBaseNodePointer, &AttributeField<&S::pShader>);
    table.Add("LevelOfDetail", AttributeFloat, &AttributeField<&S::LevelOfDetail>);
    table.Add("ColorAccum", AttributeBool, &AttributeField<&S::ColorAccum>);
    table.Add("UseLighting", AttributeBool, &AttributeField<&S::UseLighting>);
    table.Add("EmissionInWorld", AttributeBool, &AttributeField<&S::EmissionInWorld>);
    table.Add("InheritFactor", AttributeFloat, &AttributeField<&S::InheritFactor>);
    table.Add("LineWidth", AttributeFloat, &AttributeField<&S::LineWidth>);
    table.Add("TailFade", AttributeFloat, &AttributeField<&S::TailFade>);
    table.Add("TailSize", AttributeFloat, &AttributeField<&S::TailSize>);
    table.Add("MultiCount", AttributeLong, &AttributeField<&S::MultiCount>);
    table.Add("MultiRadius", AttributeFloat, &AttributeField<&S::MultiRadius>);
    // Writing to these two changes the fields alone; nothing is reallocated. LiveCount brings back
    // a Count that is out of range, and capacity_ keeps the true size whatever MaxCount says.
    table.Add("Count", AttributeLong, &AttributeField<&S::Count>);
    table.Add("MaxCount", AttributeLong, &AttributeField<&S::MaxCount>);
    table.Add("IsFull", AttributeBool, &AttributeField<&S::IsFull>);
    table.Add("pEmitter", AttributeBaseNodePointer, &AttributeField<&S::pEmitter>);
    table.Add("pGoalMesh", AttributeBaseNodePointer, &AttributeField<&S::GoalMesh>);
    table.Add("nFieldConnections", AttributeLong, &AttributeField<&S::nFieldConnections>);
    table.Add("pFieldConnection", AttributeBaseNodePointer, &FirstFieldConnection, kFieldCountAttribute);
    table.Add("nSprings", AttributeLong, &AttributeField<&S::nSprings>);
    table.Add("SpringPoint0Array", AttributeLongPointer, &AttributeField<&S::SpringPoint0Array>,
              kSpringCountAttribute);
    table.Add("SpringPoint1Array", AttributeLongPointer, &AttributeField<&S::SpringPoint1Array>,
              kSpringCountAttribute);
    table.Add("SpringRestLengthArray", AttributeFloatPointer, &AttributeField<&S::SpringRestLengthArray>,
              kSpringCountAttribute);
    table.Add("SpringStiffness", AttributeFloat, &AttributeField<&S::SpringStiffness>);
    table.Add("SpringDamping", AttributeFloat, &AttributeField<&S::SpringDamping>);
    table.Add("SaveInitialState", AttributeBool, &AttributeField<&S::SaveInitialState>);
    table.Add("SolverOversampling", AttributeLong, &AttributeField<&S::SolverOversampling>);
    table.Add("ColorR", AttributeFloat, &ColorR);
    table.Add("ColorG", AttributeFloat, &ColorG);
    table.Add("ColorB", AttributeFloat, &ColorB);
    table.Add("ColorA", AttributeFloat, &ColorA);
}

// Streak types keep two entries per particle in the position and colour arrays: particle i has its
// head at 2i and its tail at 2i + 1. Velocities, ages and sizes keep one entry whatever the type.
std::int32_t j4ParticleShape::StrideOf(std::int32_t renderType)
{
    return renderType == ParticleStreak || renderType == ParticleMultiStreak || renderType == ParticleStreakSprite
               ? 2
               : 1;
}

// Count is a public attribute, so it is checked before it bounds a loop, and the corrected value
// is written back. With a capacity of 100, a Count of 120 becomes 100 and -3 becomes 0.
std::int32_t j4ParticleShape::LiveCount()
{
    if (Count < 0 || Count > capacity_) {
        Count = std::clamp(Count, 0, capacity_);
    }
    return Count;
}

// The pointers borrow from the vectors and own nothing. This must run after anything that resizes,
// clears or replaces one of them, or a pointer may be left on freed memory. An absent array comes
// out as nullptr.
void j4ParticleShape::PointArrays()
{
    PositionArray = DataOrNull(positions_);
    VelocityArray = DataOrNull(velocities_);
    AccelerationArray = DataOrNull(accelerations_);
    ColorArray = DataOrNull(colors_);
    WidthArray = DataOrNull(widths_);
    HeightArray = DataOrNull(heights_);
    TwistArray = DataOrNull(twists_);
    AgeArray = DataOrNull(ages_);
    AgeRateArray = DataOrNull(ageRates_);
    pCollisionResilience = DataOrNull(resilience_);
    pCollisionFriction = DataOrNull(friction_);
    SpringPoint0Array = DataOrNull(springPoint0_);
    SpringPoint1Array = DataOrNull(springPoint1_);
    SpringRestLengthArray = DataOrNull(springRestLengths_);
}

// Sets the shape up for maxCount particles and discards what the arrays held. perParticle says
// which of colour, width, height and twist get an array of their own; without one, drawing uses
// the ramps. The ramps and TailFade must be set beforehand, as the starting values come from them.
// Count is not set here, only cut down if it exceeds the new capacity.
bool j4ParticleShape::AllocateArrays(std::int32_t maxCount, std::int32_t renderType, std::uint32_t perParticle)
{
    if (maxCount < 0 || maxCount > kMaxParticles || renderType < ParticlePoint || renderType > ParticleNone) {
        plat::DebugPrintf("j4ParticleShape %s: no arrays for %d particles of render type %d\n", NameOf(*this),
                          maxCount, renderType);
        // A refused request still leaves a consistent, empty shape. The second call has a count of
        // 0 and a render type brought into range, so it cannot end up here again. A type above
        // ParticleNone becomes ParticleNone.
        maxCount = 0;
        renderType = std::clamp(renderType, static_cast<std::int32_t>(ParticlePoint),
                                static_cast<std::int32_t>(ParticleNone));
        AllocateArrays(0, renderType, perParticle);
        return false;
    }
    PerParticle = perParticle;
    RenderType = renderType;
    MaxCount = maxCount;
    // capacity_ and arrayStride_ record what was really allocated. MaxCount and RenderType can be
    // changed from outside later, so bounds and indexing rely on these two instead.
    capacity_ = maxCount;
    arrayStride_ = StrideOf(renderType);
    const auto n = static_cast<std::size_t>(maxCount);
    const auto m = static_cast<std::size_t>(arrayStride_);

    Vector3D c0;
    pColorRamp.Evaluate(&c0, 0.0f);
    const float a0 = pTransparencyRamp.Evaluate(0.0f);
    positions_.assign(n * m, Vector3D::Zero);
    // A plain streak gets colours even without the flag, which gives its tails an alpha of their
    // own. Tail alpha is head alpha times TailFade: 0.8 with a TailFade of 0.5 gives 0.4.
    if ((perParticle & PerParticleColor) || renderType == ParticleStreak) {
        colors_.assign(n * m, Vector4D{c0.x, c0.y, c0.z, a0});
        if (m == 2) {
            for (std::size_t i = 0; i < n; ++i) {
                colors_[i * 2 + 1].w = a0 * TailFade;
            }
        }
    } else {
        colors_.clear();
    }
    // Clearing matters as much as filling: an array left over from an earlier set-up would become
    // a non-null pointer in PointArrays, and Render would use it in place of the ramp.
    auto perParticleValue = [n](std::vector<float>& v, bool present, float value) {
        if (present) {
            v.assign(n, value);
        } else {
            v.clear();
        }
    };
    perParticleValue(widths_, perParticle & PerParticleWidth, pWidthRamp.Evaluate(0.0f));
    perParticleValue(heights_, perParticle & PerParticleHeight, pHeightRamp.Evaluate(0.0f));
    perParticleValue(twists_, perParticle & PerParticleTwist, pTwistRamp.Evaluate(0.0f));
    velocities_.assign(n, Vector3D::Zero);
    accelerations_.assign(n, Vector3D::Zero);
    ages_.assign(n, 0.0f);
    ageRates_.assign(n, 0.0f);
    // Serials start as the slot number, held in 16 bits, so they are distinct only up to a
    // capacity of 65536.
    serials_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        serials_[i] = static_cast<std::uint16_t>(i);
    }
    // A non-empty vector means that some event needs collision counts, as ResolveConnections
    // decided. Only then is it resized to the new capacity and set to zero.
    if (!collisionCounts_.empty()) {
        collisionCounts_.assign(n, 0);
    }
    if (SaveInitialState) {
        initialPositions_.assign(n * m, Vector3D::Zero);
        initialVelocities_.assign(n, Vector3D::Zero);
        initialAges_.assign(n, 0.0f);
    }
    hits_.clear();
    segmentStarts_.clear();
    segmentEnds_.clear();
    // ComputeBounds reads through PositionArray, so the pointers have to be refreshed first.
    PointArrays();
    ComputeBounds();
    return true;
}

// Replaces the list with n events in their default state; a negative n gives an empty list.
// ResolveConnections later gives them their emitters.
void j4ParticleShape::AllocateCollisionEvents(std::int32_t n)
{
    CollisionEvents.clear();
    CollisionEvents.resize(static_cast<std::size_t>(std::max(n, 0)));
}

// Makes n empty slots and forgets the objects that were there, so it has to come before
// AddCollisionObject and before the count is set. n is brought to between 0 and
// kMaxCollisionObjects.
void j4ParticleShape::AllocateCollisionObjects(std::int32_t n)
{
    n = std::clamp(n, 0, kMaxCollisionObjects);
    nMaxCollisionObjects = n;
    nCollisionObjects = 0;
    CollisionObjects.clear();
    CollisionObjects.resize(static_cast<std::size_t>(n));
    resilience_.assign(static_cast<std::size_t>(n), 0.0f);
    friction_.assign(static_cast<std::size_t>(n), 0.0f);
    PointArrays();
}

// Fills the next free slot, using the same index in all three arrays. After
// AllocateCollisionObjects(2), two calls succeed and a third returns false; with no slots made,
// the first already does.
bool j4ParticleShape::AddCollisionObject(j4Base* node, float resilience, float friction)
{
    nCollisionObjects = std::clamp(nCollisionObjects, 0, nMaxCollisionObjects);
    if (nCollisionObjects >= nMaxCollisionObjects) {
        return false;
    }
    const auto slot = static_cast<std::size_t>(nCollisionObjects++);
    CollisionObjects[slot].Assign(node);
    resilience_[slot] = resilience;
    friction_[slot] = friction;
    return true;
}

// The connections are a fixed array in the shape, so a full list refuses the field and stays as it
// was. A negative count is refused as well, since it would index before the array.
bool j4ParticleShape::AddFieldConnection(j4Base* field)
{
    if (nFieldConnections < 0 || nFieldConnections >= kMaxFieldConnections) {
        return false;
    }
    FieldConnections[nFieldConnections++].Assign(field);
    return true;
}

// Springs are taken all or none: one index outside 0 to Count - 1 leaves the shape with no springs
// and returns false. The old springs are gone in either case. An n of 0 with null arrays is a
// valid way to remove them, which Clone uses. Particles must be live before their springs are set.
bool j4ParticleShape::SetSprings(const std::int32_t* point0, const std::int32_t* point1, const float* restLengths,
                                 std::int32_t n)
{
    springPoint0_.clear();
    springPoint1_.clear();
    springRestLengths_.clear();
    nSprings = 0;
    bool fits = n >= 0 && (n == 0 || (point0 && point1 && restLengths));
    for (std::int32_t s = 0; fits && s < n; ++s) {
        fits = point0[s] >= 0 && point0[s] < Count && point1[s] >= 0 && point1[s] < Count;
    }
    if (fits && n > 0) {
        springPoint0_.assign(point0, point0 + n);
        springPoint1_.assign(point1, point1 + n);
        springRestLengths_.assign(restLengths, restLengths + n);
        nSprings = n;
    }
    PointArrays();
    return fits;
}

// Replaces the goal, and on bad input leaves the shape without one. Each index must name a live
// particle: with a Count of 5, index 4 passes and 5 is refused, and with no particles no index
// passes.
bool j4ParticleShape::SetGoal(j4Base* mesh, const float* weights, std::int32_t weightCount,
                              const std::uint32_t* indexMap, std::int32_t indexCount)
{
    GoalWeights.clear();
    IndexMap.clear();
    HasGoal = false;
    GoalMesh.Release();
    // The null tests come before any_of, so the search runs only over an array that was given or
    // over an empty range.
    if (weightCount < 0 || indexCount < 0 || (weightCount > 0 && !weights) || (indexCount > 0 && !indexMap) ||
        std::any_of(indexMap, indexMap + indexCount,
                    [this](std::uint32_t i) { return i >= static_cast<std::uint32_t>(std::max(Count, 0)); })) {
        return false;
    }
    GoalMesh.Assign(mesh);
    GoalWeights.assign(weights, weights + weightCount);
    IndexMap.assign(indexMap, indexMap + indexCount);
    HasGoal = true;
    return true;
}

// Measures positions only; particle size is not added. The sphere is the one around the box:
// corners (0, 0, 0) and (2, 4, 4) give a centre of (1, 2, 2) and a radius of 6 / 2 = 3.
void j4ParticleShape::ComputeBounds()
{
    // The box starts inside out, so that the first point sets both corners. With no live particles
    // it stays that way.
    j4BoundingBox box{{2147483648.0f, 2147483648.0f, 2147483648.0f}, {-2147483648.0f, -2147483648.0f, -2147483648.0f}};
    const std::int32_t live = LiveCount();
    for (std::int32_t i = 0; i < live; ++i) {
        // The stride picks out the heads of streaks; their tails do not widen the box.
        j4BoundingBox::AddPoint(box, PositionArray[static_cast<std::size_t>(i) * arrayStride_]);
    }
    BoundingBoxMin = box.min;
    BoundingBoxMax = box.max;
    BoundingSphereCentroid = Vector3D::Scale(Vector3D::Add(box.min, box.max), 0.5f);
    BoundingSphereRadius = Vector3D::Length(Vector3D::Subtract(box.max, box.min)) * 0.5f;
}

bool j4ParticleShape::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    return DrawBaseAttributesText(x, y, device);
}

// ------------------------------------------------------------------- files

bool j4ParticleShape::Read(j4GraphReader* reader)
{
    if (!j4Shape::Read(reader)) {
        return false;
    }
    reader->BeginSection("PARTICLE_SHAPE_ATTRIBUTES");
    // The result is kept until the section is closed, so EndSection runs after a refusal too.
    const bool read = ReadSection(reader);
    reader->EndSection();
    if (!read) {
        return false;
    }
    if (SaveInitialState) {
        SaveInitialStateNow();
    }
    // Files keep the heads of streaks; the tails follow from them.
    RebuildTails(true);
    ComputeBounds();
    return true;
}

// Takes the fields in the order in which Write gives them, so a field added to one must go in the
// same place in the other. Counts that size the arrays are checked before they are used, and a bad
// one ends the load with a message and false. Settings come before AllocateArrays, which uses
// them; per-particle data comes after it.
bool j4ParticleShape::ReadSection(j4GraphReader* reader)
{
    auto refuse = [this](const char* what, std::int64_t value) {
        plat::DebugPrintf("j4ParticleShape %s: %s (%lld)\n", NameOf(*this), what, static_cast<long long>(value));
        return false;
    };

    std::uint32_t renderType = static_cast<std::uint32_t>(RenderType);
    if (reader->ReadEnum("RenderType", &renderType, ParticleRenderTypeNames, 1)) {
        if (renderType > ParticleNone) {
            return refuse("unknown render type", renderType);
        }
        RenderType = static_cast<std::int32_t>(renderType);
    }
    reader->Read("BaseLifeSpan", &BaseLifeSpan, 1);
    reader->Read("Randomness", &Randomness, 1);
    reader->Read("Mass", &Mass, 1);
    reader->Read("IsDynamic", &IsDynamic, 1);
    reader->ReadFlags("PerParticle", &PerParticle, PerParticleNames, 1);
    // Bits other than these four have no array here and are dropped, so they are not written back
    // either.
    PerParticle &= PerParticleColor | PerParticleWidth | PerParticleHeight | PerParticleTwist;

    // An event takes 17 bytes in the binary form.
    std::int32_t events = 0;
    if (!reader->ReadCount("nCollisionEvents", &events, 17)) {
        return refuse("bad collision event count", events);
    }
    AllocateCollisionEvents(events);
    for (j4CollisionEvent& event : CollisionEvents) {
        std::uint32_t type = 0;
        reader->ReadEnum("CollisionType", &type, CollisionEventTypeNames, 1);
        if (type > CollisionEmitDie) {
            return refuse("unknown collision event type", type);
        }
        event.CollisionType = static_cast<std::int32_t>(type);
        reader->Read("nParticles", &event.nParticles, 1);
        reader->Read("Spread", &event.Spread, 1);
        reader->Read("ActivateOnEvent", &event.ActivateOnEvent, 1);
        reader->Read("Target", &event.Target, 1);
    }

    std::int32_t maxObjects = 0;
    if (!reader->ReadCount("nMaxCollisionObjects", &maxObjects, 0) || maxObjects > kMaxCollisionObjects) {
        return refuse("bad collision object capacity", maxObjects);
    }
    AllocateCollisionObjects(maxObjects);
    std::int32_t objects = 0;
    if (!reader->ReadCount("nCollisionObjects", &objects, 12) || objects > maxObjects) {
        return refuse("more collision objects than room for them", objects);
    }
    // Set after the allocation, which puts it to 0.
    nCollisionObjects = objects;
    reader->Read("pCollisionObject", DataOrNull(CollisionObjects), objects);
    reader->Read("pCollisionResilience", pCollisionResilience, objects);
    reader->Read("pCollisionFriction", pCollisionFriction, objects);

    reader->Read("DynamicsWeight", &DynamicsWeight, 1);
    reader->Read("Conserve", &Conserve, 1);
    reader->Read("pShader", &pShader, 1);
    reader->Read("LevelOfDetail", &LevelOfDetail, 1);
    reader->Read("ColorAccum", &ColorAccum, 1);
    reader->Read("UseLighting", &UseLighting, 1);
    reader->Read("EmissionInWorld", &EmissionInWorld, 1);
    reader->Read("InheritFactor", &InheritFactor, 1);
    reader->Read("LineWidth", &LineWidth, 1);
    reader->Read("TailFade", &TailFade, 1);
    reader->Read("TailSize", &TailSize, 1);
    reader->Read("MultiCount", &MultiCount, 1);
    reader->Read("MultiRadius", &MultiRadius, 1);
    // A live particle takes at least its position, velocity, acceleration,
    // age and age rate: 44 bytes.
    std::int32_t count = 0;
    if (!reader->ReadCount("Count", &count, 44)) {
        return refuse("bad particle count", count);
    }
    std::int32_t maxCount = 0;
    if (!reader->ReadCount("MaxCount", &maxCount, 0) || maxCount > kMaxParticles) {
        return refuse("bad particle capacity", maxCount);
    }
    if (count > maxCount) {
        return refuse("more particles than the capacity", count);
    }
    reader->Read("SaveInitialState", &SaveInitialState, 1);
    ReadRampedColor(reader, "pColorRamp", &pColorRamp);
    ReadRampedFloat(reader, "pTransparencyRamp", &pTransparencyRamp);
    ReadRampedFloat(reader, "pWidthRamp", &pWidthRamp);
    ReadRampedFloat(reader, "pHeightRamp", &pHeightRamp);
    ReadRampedFloat(reader, "pTwistRamp", &pTwistRamp);

    // The render type, the array flags, the ramps, TailFade and SaveInitialState all shape the
    // arrays, which is why they are read above.
    if (!AllocateArrays(maxCount, RenderType, PerParticle)) {
        return false;
    }
    Count = count;
    const std::int32_t m = arrayStride_;
    // Only the heads are filled here. The tail positions stay zero until Read calls RebuildTails.
    ReadStrided(reader, "Positions", PositionArray, count, m);
    // A plain streak has a ColorArray even without the flag. The count of 0 then keeps the
    // starting colours from AllocateArrays.
    ReadStrided(reader, "Colors", ColorArray, (PerParticle & PerParticleColor) ? count : 0, m);
    reader->Read("Velocitys", VelocityArray, count);
    reader->Read("Accelerations", AccelerationArray, count);
    reader->Read("Widths", WidthArray, (PerParticle & PerParticleWidth) ? count : 0);
    reader->Read("Heights", HeightArray, (PerParticle & PerParticleHeight) ? count : 0);
    reader->Read("Twists", TwistArray, (PerParticle & PerParticleTwist) ? count : 0);
    reader->Read("Ages", AgeArray, count);
    reader->Read("AgeRates", AgeRateArray, count);
    reader->Read("pEmitter", &pEmitter, 1);

    std::int32_t fields = 0;
    if (!reader->ReadCount("FieldConnections", &fields, 4)) {
        return refuse("bad field connection count", fields);
    }
    // All the links are read into a temporary list, even those past the limit, because the next
    // field follows them in the stream. Only then is the list cut down to what the fixed array can
    // hold.
    std::vector<j4NodeRef> connections(static_cast<std::size_t>(fields));
    reader->Read(nullptr, DataOrNull(connections), fields);
    if (fields > kMaxFieldConnections) {
        plat::DebugPrintf("j4ParticleShape %s: %d field connections, the first %d kept\n", NameOf(*this), fields,
                          kMaxFieldConnections);
    }
    nFieldConnections = std::min(fields, kMaxFieldConnections);
    for (std::int32_t i = 0; i < kMaxFieldConnections; ++i) {
        if (i < nFieldConnections) {
            FieldConnections[i].CopyFrom(connections[static_cast<std::size_t>(i)]);
        } else {
            FieldConnections[i].Release();
        }
    }

    std::int32_t springs = 0;
    if (!reader->ReadCount("nSprings", &springs, 12)) {
        return refuse("bad spring count", springs);
    }
    springPoint0_.assign(static_cast<std::size_t>(springs), 0);
    springPoint1_.assign(static_cast<std::size_t>(springs), 0);
    springRestLengths_.assign(static_cast<std::size_t>(springs), 0.0f);
    nSprings = springs;
    // The assignments may have moved the vectors, and the reads below go through the pointers.
    PointArrays();
    reader->Read("SpringPoint0", SpringPoint0Array, springs);
    reader->Read("SpringPoint1", SpringPoint1Array, springs);
    reader->Read("SpringRestLengths", SpringRestLengthArray, springs);
    for (std::int32_t s = 0; s < springs; ++s) {
        if (springPoint0_[static_cast<std::size_t>(s)] < 0 || springPoint0_[static_cast<std::size_t>(s)] >= count ||
            springPoint1_[static_cast<std::size_t>(s)] < 0 || springPoint1_[static_cast<std::size_t>(s)] >= count) {
            return refuse("a spring names no live particle", s);
        }
    }
    reader->Read("SpringDamping", &SpringDamping, 1);
    reader->Read("SpringStiffness", &SpringStiffness, 1);
    reader->Read("SolverOversampling", &SolverOversampling, 1);
    // A value of 3 gives a step of 1/72 and 4 gives 1/96. At 2 or less, TimeStep keeps the value
    // it had.
    if (SolverOversampling > 2) {
        TimeStep = 1.0f / (24.0f * static_cast<float>(SolverOversampling));
    }

    // The old goal goes first, so a file without one leaves none behind.
    HasGoal = false;
    GoalMesh.Release();
    GoalWeights.clear();
    IndexMap.clear();
    reader->Read("HasGoal", &HasGoal, 1);
    if (HasGoal) {
        reader->Read("GoalMesh", &GoalMesh, 1);
        std::int32_t weights = 0;
        if (!reader->ReadCount("NumberWeights", &weights, 4)) {
            return refuse("bad goal weight count", weights);
        }
        GoalWeights.assign(static_cast<std::size_t>(weights), 0.0f);
        reader->Read("GoalWeights", DataOrNull(GoalWeights), weights);
        std::int32_t entries = 0;
        if (!reader->ReadCount("NumberIndexMapEntries", &entries, 4)) {
            return refuse("bad goal index map size", entries);
        }
        IndexMap.assign(static_cast<std::size_t>(entries), 0);
        reader->Read("IndexMap", DataOrNull(IndexMap), entries);
        for (std::uint32_t i : IndexMap) {
            if (i >= static_cast<std::uint32_t>(count)) {
                return refuse("a goal index names no live particle", i);
            }
        }
    }
    return true;
}

// Each line puts the call before "&& ok", so a failure is remembered but the later fields and
// EndSection are still written. With ok in front, the first failure would skip all the rest.
bool j4ParticleShape::Write(j4GraphWriter* writer)
{
    const std::int32_t live = LiveCount();
    const std::int32_t m = arrayStride_;
    bool ok = j4Shape::Write(writer);
    ok = writer->BeginSection("PARTICLE_SHAPE_ATTRIBUTES") && ok;
    const auto renderType = static_cast<std::uint32_t>(RenderType);
    ok = writer->WriteEnum("RenderType", &renderType, ParticleRenderTypeNames, 1) && ok;
    ok = writer->Write("BaseLifeSpan", &BaseLifeSpan, 1) && ok;
    ok = writer->Write("Randomness", &Randomness, 1) && ok;
    ok = writer->Write("Mass", &Mass, 1) && ok;
    ok = writer->Write("IsDynamic", &IsDynamic, 1) && ok;
    ok = writer->WriteFlags("PerParticle", &PerParticle, PerParticleNames, 1) && ok;
    const auto events = static_cast<std::uint32_t>(CollisionEvents.size());
    ok = writer->Write("nCollisionEvents", &events, 1) && ok;
    for (const j4CollisionEvent& event : CollisionEvents) {
        const auto type = static_cast<std::uint32_t>(event.CollisionType);
        ok = writer->WriteEnum("CollisionType", &type, CollisionEventTypeNames, 1) && ok;
        ok = writer->Write("nParticles", &event.nParticles, 1) && ok;
        ok = writer->Write("Spread", &event.Spread, 1) && ok;
        ok = writer->Write("ActivateOnEvent", &event.ActivateOnEvent, 1) && ok;
        ok = writer->Write("Target", &event.Target, 1) && ok;
    }
    // Clamped into a local, so that saving does not alter the shape's own count.
    const std::int32_t objects = std::clamp(nCollisionObjects, 0, nMaxCollisionObjects);
    const auto maxObjects = static_cast<std::uint32_t>(nMaxCollisionObjects);
    const auto usedObjects = static_cast<std::uint32_t>(objects);
    ok = writer->Write("nMaxCollisionObjects", &maxObjects, 1) && ok;
    ok = writer->Write("nCollisionObjects", &usedObjects, 1) && ok;
    ok = writer->Write("pCollisionObject", DataOrNull(CollisionObjects), objects) && ok;
    ok = writer->Write("pCollisionResilience", pCollisionResilience, objects) && ok;
    ok = writer->Write("pCollisionFriction", pCollisionFriction, objects) && ok;
    ok = writer->Write("DynamicsWeight", &DynamicsWeight, 1) && ok;
    ok = writer->Write("Conserve", &Conserve, 1) && ok;
    ok = writer->Write("pShader", &pShader, 1) && ok;
    ok = writer->Write("LevelOfDetail", &LevelOfDetail, 1) && ok;
    ok = writer->Write("ColorAccum", &ColorAccum, 1) && ok;
    ok = writer->Write("UseLighting", &UseLighting, 1) && ok;
    ok = writer->Write("EmissionInWorld", &EmissionInWorld, 1) && ok;
    ok = writer->Write("InheritFactor", &InheritFactor, 1) && ok;
    ok = writer->Write("LineWidth", &LineWidth, 1) && ok;
    ok = writer->Write("TailFade", &TailFade, 1) && ok;
    ok = writer->Write("TailSize", &TailSize, 1) && ok;
    const auto multiCount = static_cast<std::uint32_t>(MultiCount);
    ok = writer->Write("MultiCount", &multiCount, 1) && ok;
    ok = writer->Write("MultiRadius", &MultiRadius, 1) && ok;
    const auto count = static_cast<std::uint32_t>(live);
    // The real capacity goes out rather than MaxCount, which may have been altered. It is never
    // less than the live count, as ReadSection demands.
    const auto maxCount = static_cast<std::uint32_t>(capacity_);
    ok = writer->Write("Count", &count, 1) && ok;
    ok = writer->Write("MaxCount", &maxCount, 1) && ok;
    ok = writer->Write("SaveInitialState", &SaveInitialState, 1) && ok;
    ok = WriteRampedColor(writer, "pColorRamp", &pColorRamp) && ok;
    ok = WriteRampedFloat(writer, "pTransparencyRamp", &pTransparencyRamp) && ok;
    ok = WriteRampedFloat(writer, "pWidthRamp", &pWidthRamp) && ok;
    ok = WriteRampedFloat(writer, "pHeightRamp", &pHeightRamp) && ok;
    ok = WriteRampedFloat(writer, "pTwistRamp", &pTwistRamp) && ok;
    ok = WriteStrided(writer, "Positions", PositionArray, live, m) && ok;
    // Without the flag the name is written with no values. A plain streak's colours are thus left
    // out, and loading makes them again from the ramps.
    ok = WriteStrided(writer, "Colors", ColorArray, (PerParticle & PerParticleColor) ? live : 0, m) && ok;
    ok = writer->Write("Velocitys", VelocityArray, live) && ok;
    ok = writer->Write("Accelerations", AccelerationArray, live) && ok;
    ok = writer->Write("Widths", WidthArray, (PerParticle & PerParticleWidth) ? live : 0) && ok;
    ok = writer->Write("Heights", HeightArray, (PerParticle & PerParticleHeight) ? live : 0) && ok;
    ok = writer->Write("Twists", TwistArray, (PerParticle & PerParticleTwist) ? live : 0) && ok;
    ok = writer->Write("Ages", AgeArray, live) && ok;
    ok = writer->Write("AgeRates", AgeRateArray, live) && ok;
    ok = writer->Write("pEmitter", &pEmitter, 1) && ok;
    const std::int32_t fields = std::clamp(nFieldConnections, 0, kMaxFieldConnections);
    const auto fieldCount = static_cast<std::uint32_t>(fields);
    ok = writer->Write("FieldConnections", &fieldCount, 1) && ok;
    ok = writer->Write(nullptr, FieldConnections, fields) && ok;
    const auto springs = static_cast<std::uint32_t>(nSprings);
    ok = writer->Write("nSprings", &springs, 1) && ok;
    ok = writer->Write("SpringPoint0", SpringPoint0Array, nSprings) && ok;
    ok = writer->Write("SpringPoint1", SpringPoint1Array, nSprings) && ok;
    ok = writer->Write("SpringRestLengths", SpringRestLengthArray, nSprings) && ok;
    ok = writer->Write("SpringDamping", &SpringDamping, 1) && ok;
    ok = writer->Write("SpringStiffness", &SpringStiffness, 1) && ok;
    const auto oversampling = static_cast<std::uint32_t>(SolverOversampling);
    ok = writer->Write("SolverOversampling", &oversampling, 1) && ok;
    ok = writer->Write("HasGoal", &HasGoal, 1) && ok;
    // The goal's fields follow only when HasGoal is set, and ReadSection uses that flag to know
    // whether to expect them.
    if (HasGoal) {
        ok = writer->Write("GoalMesh", &GoalMesh, 1) && ok;
        const auto weights = static_cast<std::uint32_t>(GoalWeights.size());
        ok = writer->Write("NumberWeights", &weights, 1) && ok;
        ok = writer->Write("GoalWeights", DataOrNull(GoalWeights), static_cast<int>(weights)) && ok;
        const auto entries = static_cast<std::uint32_t>(IndexMap.size());
        ok = writer->Write("NumberIndexMapEntries", &entries, 1) && ok;
        ok = writer->Write("IndexMap", DataOrNull(IndexMap), static_cast<int>(entries)) && ok;
    }
    ok = writer->EndSection() && ok;
    return ok;
}

// Copies the live part of the arrays into the initial ones. Streak positions include the tails, so
// 10 live particles with a stride of 2 save 20 positions but 10 velocities and 10 ages.
void j4ParticleShape::SaveInitialStateNow()
{
    const std::int32_t live = LiveCount();
    const auto m = static_cast<std::size_t>(arrayStride_);
    initialPositions_.assign(positions_.begin(), positions_.begin() + static_cast<std::ptrdiff_t>(live * m));
    initialVelocities_.assign(velocities_.begin(), velocities_.begin() + live);
    initialAges_.assign(ages_.begin(), ages_.begin() + live);
    initialCount_ = live;
}

// ------------------------------------------------------------- references

void j4ParticleShape::ResolveConnections(j4NodeLookup* graph)
{
    j4Shape::ResolveConnections(graph);
    pShader.Resolve(graph);
    pColorRamp.Resolve(graph);
    pTransparencyRamp.Resolve(graph);
    pWidthRamp.Resolve(graph);
    pHeightRamp.Resolve(graph);
    pTwistRamp.Resolve(graph);
    if (HasGoal) {
        GoalMesh.Resolve(graph);
    }
    for (j4NodeRef& field : FieldConnections) {
        field.Resolve(graph);
    }
    for (j4NodeRef& object : CollisionObjects) {
        object.Resolve(graph);
    }
    for (j4CollisionEvent& event : CollisionEvents) {
        // The first event whose ActivateOnEvent is 0 or more makes the counts. One vector, with an
        // entry for each particle of the capacity, serves all the events.
        if (event.ActivateOnEvent >= 0 && collisionCounts_.empty()) {
            collisionCounts_.assign(static_cast<std::size_t>(capacity_), 0);
        }
        // This can run more than once, so an earlier emitter lets go of its own nodes before the
        // event drops it. Without that, a shape that targets itself could be kept alive by its own
        // emitter.
        if (auto* old = static_cast<j4Emitter*>(event.Emitter.Get())) {
            old->ReleaseReferences();
        }
        event.Emitter.Release();
        j4Base* target = event.Target.Resolve(graph);
        if (target && target->IsA(j4TypeParticleShape)) {
            auto* emitter = new j4Emitter;
            emitter->BindAttributeTable();
            emitter->pParticleShape.Assign(target);
            emitter->Type = 0.5f;
            emitter->Spread = event.Spread;
            event.Emitter.Assign(emitter);
            // Assign has taken the event's own reference, so this gives up the one that came with
            // new. The event is then what keeps the emitter alive.
            emitter->Release();
        }
    }
}

// Breaks the links to other nodes, so that shapes, fields and emitters that refer to each other in
// a ring can be freed. The particles and the ramps' constant values stay.
void j4ParticleShape::ReleaseReferences()
{
    j4Shape::ReleaseReferences();
    pShader.Release();
    pColorRamp.Ramp.Release();
    pTransparencyRamp.Ramp.Release();
    pWidthRamp.Ramp.Release();
    pHeightRamp.Ramp.Release();
    pTwistRamp.Ramp.Release();
    GoalMesh.Release();
    pEmitter.Release();
    for (j4NodeRef& field : FieldConnections) {
        field.Release();
    }
    for (j4NodeRef& object : CollisionObjects) {
        object.Release();
    }
    for (j4CollisionEvent& event : CollisionEvents) {
        if (auto* emitter = static_cast<j4Emitter*>(event.Emitter.Get())) {
            emitter->ReleaseReferences();
        }
        event.Emitter.Release();
        event.Target.Release();
    }
}

// Copies into target, which must be a j4ParticleShape or derived from it, or into a new shape when
// target is null. The arrays are copied in full, so neither shape sees later changes to the
// other's particles.
j4Base* j4ParticleShape::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4ParticleShape*>(target) : new j4ParticleShape;
    j4Shape::Clone(copy);
    copy->PerParticle = PerParticle;
    copy->BaseLifeSpan = BaseLifeSpan;
    copy->Randomness = Randomness;
    copy->Mass = Mass;
    copy->IsDynamic = IsDynamic;
    copy->DynamicsWeight = DynamicsWeight;
    copy->Conserve = Conserve;
    copy->RenderType = RenderType;
    copy->pShader.CopyFrom(pShader);
    copy->LevelOfDetail = LevelOfDetail;
    copy->ColorAccum = ColorAccum;
    copy->UseLighting = UseLighting;
    copy->EmissionInWorld = EmissionInWorld;
    copy->InheritFactor = InheritFactor;
    copy->LineWidth = LineWidth;
    copy->TailFade = TailFade;
    copy->TailSize = TailSize;
    copy->MultiCount = MultiCount;
    copy->MultiRadius = MultiRadius;
    copy->Count = LiveCount();
    copy->MaxCount = MaxCount;
    copy->IsFull = IsFull;
    copy->pEmitter.CopyFrom(pEmitter);
    copy->nFieldConnections = nFieldConnections;
    for (int i = 0; i < kMaxFieldConnections; ++i) {
        copy->FieldConnections[i].CopyFrom(FieldConnections[i]);
    }
    copy->SaveInitialState = SaveInitialState;
    copy->SolverOversampling = SolverOversampling;
    copy->pColorRamp = pColorRamp;
    copy->pTransparencyRamp = pTransparencyRamp;
    copy->pWidthRamp = pWidthRamp;
    copy->pHeightRamp = pHeightRamp;
    copy->pTwistRamp = pTwistRamp;
    copy->TimeStep = TimeStep;
    copy->random_ = random_;
    copy->capacity_ = capacity_;
    copy->arrayStride_ = arrayStride_;
    copy->positions_ = positions_;
    copy->velocities_ = velocities_;
    copy->accelerations_ = accelerations_;
    copy->colors_ = colors_;
    copy->widths_ = widths_;
    copy->heights_ = heights_;
    copy->twists_ = twists_;
    copy->ages_ = ages_;
    copy->ageRates_ = ageRates_;
    copy->serials_ = serials_;
    copy->serialCounter_ = serialCounter_;
    copy->initialPositions_ = initialPositions_;
    copy->initialVelocities_ = initialVelocities_;
    copy->initialAges_ = initialAges_;
    copy->initialCount_ = initialCount_;
    // No collision events, objects, springs or goal.
    copy->CollisionEvents.clear();
    // An empty vector also turns collision counting off in the copy, matching its empty event
    // list.
    copy->collisionCounts_.clear();
    copy->AllocateCollisionObjects(0);
    copy->SetSprings(nullptr, nullptr, nullptr, 0);
    copy->HasGoal = false;
    copy->GoalMesh.Release();
    copy->GoalWeights.clear();
    copy->IndexMap.clear();
    // Comes last, when no vector will change again: the public pointers have to lead to the copy's
    // own vectors, not to this shape's.
    copy->PointArrays();
    return copy;
}
