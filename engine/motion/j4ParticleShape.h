#pragma once
// j4ParticleShape: a particle system placed in the scene graph as a shape.
// It keeps fixed-capacity arrays with one entry per live particle
// (positions, velocities, accelerations, ages, colours, sizes) and the
// settings that drive them: life span, mass, ramps over age, connected
// fields, springs, a goal mesh, collision objects with their events, and how
// the particles are drawn. Emitters add particles (AddParticle); the shape's
// own evaluation ages, moves and collides them in fixed time steps and
// removes the dead (SetTime); Render draws them.
//
// Streak render types keep two positions per particle, the head and a tail
// (Stride 2); every other type keeps one. Entries 0 to Count - 1 are live,
// in no particular order.
#include <cstdint>
#include <vector>

#include "engine/core/Intersect.h"
#include "engine/core/j4Ramp.h"
#include "engine/render/j4Shape.h"

namespace plat {
class Rand15Generator;
}
class j4Emitter;

enum j4ParticleRenderType : std::int32_t {
    ParticlePoint = 0,
    ParticleMultiPoint = 1,
    ParticleStreak = 2,
    ParticleMultiStreak = 3,
    ParticleSprite = 4,
    ParticleSphere = 5,
    ParticleStreakSprite = 6,
    ParticleNone = 7,
};
inline constexpr const char* ParticleRenderTypeNames[] = {
    "Point", "Multi-point", "Streak", "Multi-streak", "Sprite", "Sphere", "StreakSprite", "None", nullptr};

// Which values each particle carries (PerParticle).
enum : std::uint32_t { PerParticleColor = 1u, PerParticleWidth = 2u, PerParticleHeight = 4u, PerParticleTwist = 8u };
inline constexpr const char* PerParticleNames[] = {"ppColor", "ppWidth", "ppHeight", "ppTwist", nullptr};

enum j4CollisionEventType : std::int32_t {
    CollisionNone = 0,
    CollisionDie = 1,
    CollisionReflect = 2,
    CollisionSplit = 3,
    CollisionEmit = 4,
    CollisionEmitDie = 5,
};
inline constexpr const char* CollisionEventTypeNames[] = {"None",  "Die",  "Reflect", "Split",
                                                          "Emit",  "EmitDie", nullptr};

// What a particle's collision does.
struct j4CollisionEvent {
    std::int32_t CollisionType = CollisionNone;  // j4CollisionEventType
    std::uint32_t nParticles = 0;                // emitted by Split, Emit, EmitDie
    // Above 0: the event acts only on the particle's collision of that
    // number, and the particle reflects on the others. 0 or below: on every
    // collision.
    std::int8_t ActivateOnEvent = -1;
    float Spread = 0.0f;  // of the emission cone
    j4NodeRef Target;     // the j4ParticleShape receiving the emission
    j4NodeRef Emitter;    // the event's own emitter, made when Target resolves
};

class j4ParticleShape : public j4Shape {
    J4_NODE_TYPE(j4ParticleShape, j4TypeParticleShape)
    J4_NODE_ATTRIBUTES(j4ParticleShape)

public:
    // Readers refuse larger capacities.
    static constexpr std::int32_t kMaxParticles = 1048576;
    static constexpr std::int32_t kMaxFieldConnections = 8;
    static constexpr std::int32_t kMaxCollisionObjects = 65536;

    j4ParticleShape();

    static j4Base* CreateNode(std::uint32_t flags);

    // Ages, moves and collides the particles in whole time steps up to the
    // elapsed time, carrying the remainder; time running backwards restores
    // the saved state (or clears the particles).
    void SetTime(float time) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The shape's sections, then "PARTICLE_SHAPE_ATTRIBUTES". Counts and
    // indices are checked against the file and each other; a file that does
    // not describe a particle set fails the read.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Resolves the shader, ramps, goal mesh, fields and collision objects,
    // then gives each collision event with a target its own emitter.
    void ResolveConnections(j4NodeLookup* graph) override;
    void ReleaseReferences() override;
    // The live particles and the settings; collision events and objects,
    // springs and goal data are not copied.
    j4Base* Clone(j4Base* target) override;
    // World matrix = the parent's; the box as it stands joins the
    // accumulator.
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;
    void Render(j4Renderer* renderer, int pass, int cull) override;

    // ------------------------------------------------------------ set-up
    // Arrays for maxCount particles of the render type with these values,
    // every slot set to the ramps' values at age 0. False (no particles)
    // for a capacity outside 0 to kMaxParticles or an unknown type.
    bool AllocateArrays(std::int32_t maxCount, std::int32_t renderType, std::uint32_t perParticle);
    // n events with ActivateOnEvent -1, no target and no emitter.
    void AllocateCollisionEvents(std::int32_t n);
    // Room for n collision objects, none used yet.
    void AllocateCollisionObjects(std::int32_t n);
    // Box and sphere around the live heads (local frame).
    void ComputeBounds();
    // Uses the next free collision object slot; false when none is left.
    bool AddCollisionObject(j4Base* node, float resilience, float friction);
    // Connects a field; false past kMaxFieldConnections.
    bool AddFieldConnection(j4Base* field);
    // Replaces the springs; false (no springs) when an index names no live
    // particle.
    bool SetSprings(const std::int32_t* point0, const std::int32_t* point1, const float* restLengths,
                    std::int32_t n);
    // Goal attraction toward the mesh's vertices; false when an index names
    // no live particle.
    bool SetGoal(j4Base* mesh, const float* weights, std::int32_t weightCount, const std::uint32_t* indexMap,
                 std::int32_t indexCount);

    // ------------------------------------------------------------ update
    // Adds a particle (position, velocity, time offset into its life); false
    // when the shape is full. A particle already past its life is not added
    // (true).
    bool AddParticle(const Vector3D& position, const Vector3D& velocity, float timeOffset);
    void RemoveParticle(std::int32_t i);
    void Collide(float step);
    void ProcessCollisions(std::int32_t tested, float step);

    // The generator every draw comes from (the program-wide one unless set);
    // the collision events' emitters draw from it too.
    void SetRandomGenerator(plat::Rand15Generator& generator) { random_ = &generator; }
    plat::Rand15Generator& RandomGenerator() const { return *random_; }

    // Positions (and colours) per particle in the arrays: 2 for the streak
    // types, else 1.
    std::int32_t Stride() const { return arrayStride_; }
    // The particles the arrays hold room for.
    std::int32_t Capacity() const { return capacity_; }
    static std::int32_t StrideOf(std::int32_t renderType);
    std::int32_t GetCollisionCount(std::int32_t i) const
    {
        return collisionCounts_.empty() ? 0 : collisionCounts_[static_cast<std::size_t>(i)];
    }
    // Each particle's running serial number (drawing keeps a particle's
    // multi pattern by it).
    const std::uint16_t* GetSerials() const { return serials_.empty() ? nullptr : serials_.data(); }

    // ------------------------------------------------------------ arrays
    // Null until AllocateArrays. Positions and colours hold Stride entries a
    // particle (head first), the others one.
    Vector3D* PositionArray = nullptr;
    Vector3D* VelocityArray = nullptr;
    Vector3D* AccelerationArray = nullptr;
    Vector4D* ColorArray = nullptr;  // with ppColor or the Streak type
    float* WidthArray = nullptr;     // with ppWidth
    float* HeightArray = nullptr;    // with ppHeight
    float* TwistArray = nullptr;     // with ppTwist
    float* AgeArray = nullptr;       // 0 at birth, dead at 1
    float* AgeRateArray = nullptr;   // 1 / life span

    // ------------------------------------------------------------ settings
    std::uint32_t PerParticle = 0;
    float BaseLifeSpan = 2147483648.0f;  // seconds: in effect endless
    float Randomness = 0.0f;             // amplitude of the life-span change
    float Mass = 1.0f;
    bool IsDynamic = false;  // off: particles age but do not move

    std::vector<j4CollisionEvent> CollisionEvents;
    std::int32_t nCollisionObjects = 0;
    std::int32_t nMaxCollisionObjects = 0;
    std::vector<j4NodeRef> CollisionObjects;
    float* pCollisionResilience = nullptr;
    float* pCollisionFriction = nullptr;

    float DynamicsWeight = 0.0f;  // stored only
    float Conserve = 0.0f;        // stored only
    std::int32_t RenderType = ParticlePoint;
    j4NodeRef pShader;
    float LevelOfDetail = 0.0f;  // stored only
    bool ColorAccum = false;     // additive blending
    bool UseLighting = false;
    bool EmissionInWorld = false;  // emitted positions and velocities are in world space
    float InheritFactor = 0.0f;    // share of the emitter's velocity given to new particles
    float LineWidth = 0.0f;        // point size or line width
    float TailFade = 0.0f;         // alpha factor of a streak's tail
    float TailSize = 0.0f;         // streak length in seconds of velocity
    std::int32_t MultiCount = 10;
    float MultiRadius = 0.3f;
    std::int32_t Count = 0;  // live particles
    std::int32_t MaxCount = 4096;
    bool IsFull = false;  // stored only
    j4NodeRef pEmitter;   // stored only
    std::int32_t nFieldConnections = 0;
    j4NodeRef FieldConnections[kMaxFieldConnections];
    bool SaveInitialState = false;
    std::int32_t SolverOversampling = 1;
    bool HasGoal = false;
    j4NodeRef GoalMesh;
    std::vector<float> GoalWeights;
    std::vector<std::uint32_t> IndexMap;
    std::int32_t nSprings = 0;
    std::int32_t* SpringPoint0Array = nullptr;
    std::int32_t* SpringPoint1Array = nullptr;
    float* SpringRestLengthArray = nullptr;
    float SpringStiffness = 0.0f;
    float SpringDamping = 0.0f;
    j4RampedColor pColorRamp{1.0f, 1.0f, 1.0f, {}};
    j4RampedFloat pTransparencyRamp{1.0f, 1.0f, {}};
    j4RampedFloat pWidthRamp{0.125f, 1.0f, {}};
    j4RampedFloat pHeightRamp{0.125f, 1.0f, {}};
    j4RampedFloat pTwistRamp{1.0f, 1.0f, {}};
    float TimeStep = 1.0f / 60.0f;

protected:
    ~j4ParticleShape() override;

private:
    bool ReadSection(j4GraphReader* reader);
    // The ramps' values at age into particle n's colour and sizes.
    void ApplyRamps(std::int32_t n, float age);
    void RebuildTails(bool positions);
    void RestoreInitialState();
    void SaveInitialStateNow();
    void PointArrays();
    void ReflectParticle(std::int32_t j, std::int32_t p, float resilience, float friction,
                         const j4SegmentResult& hit);
    void SplitParticle(j4CollisionEvent& event, std::int32_t p, float resilience, float friction,
                       const j4SegmentResult& hit, float step);
    void EmitFromParticle(j4CollisionEvent& event, std::int32_t p, float resilience, float friction,
                          const j4SegmentResult& hit, float step);
    // The velocity a particle leaves a surface with (world space).
    Vector3D ReflectedVelocity(std::int32_t p, float resilience, float friction, const j4SegmentResult& hit) const;
    void RunFields(std::int32_t first, std::int32_t count, float step);

    // Count kept within the arrays (attributes and callers may set it).
    std::int32_t LiveCount();

    plat::Rand15Generator* random_;
    std::int32_t capacity_ = 0;
    std::int32_t arrayStride_ = 1;

    std::vector<Vector3D> positions_, velocities_, accelerations_;
    std::vector<Vector4D> colors_;
    std::vector<float> widths_, heights_, twists_, ages_, ageRates_;
    std::vector<std::uint16_t> serials_;
    std::vector<std::uint8_t> collisionCounts_;
    std::uint16_t serialCounter_ = 0;

    std::vector<float> resilience_, friction_;
    std::vector<std::int32_t> springPoint0_, springPoint1_;
    std::vector<float> springRestLengths_;

    // The state saved at load time.
    std::vector<Vector3D> initialPositions_, initialVelocities_;
    std::vector<float> initialAges_;
    std::int32_t initialCount_ = 0;

    // Collision workspace.
    std::vector<j4SegmentResult> hits_;
    std::vector<Vector3D> segmentStarts_, segmentEnds_;
};
