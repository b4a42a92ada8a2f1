#pragma once
// The picador's data block: the nodes and objects of horse and rider, his
// clip records and the working values the controller, the states and the
// picador actions share.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Vector.h"
#include "game/corrida/GPicadorBullFightEvent.h"
#include "game/shell/GJ4CollisionSet.h"
#include "game/shell/GJ4ObjBase.h"

class GBaseTime;
class GBullRing;
class GInterfaceBull;
class GJ4AnimController;
class GJ4Follower;
class GJ4ObjBase;
class GPicadorAI;
class GSoundManager;
class GSubject;
class j4Camera;
class j4Graph;
class j4HierarchyBase;
class GJ4ShadowSceneGraph;
class j4Transform;
namespace plat {
class Rand15Generator;
}

// {clip name, a, b, c, d}: a walk is {step, top speed}, a turn {rate,
// analog slot, forward speed, sideways speed}, a cite {lowest angle, highest
// angle, completion fraction}, a limit {lowest, highest}.
struct GPicadorClipRecord {
    std::string name;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

struct GPicadorData {
    enum Walk { kWalkRight, kWalkLeft, kWalkForward, kWalkBackward };
    enum Turn { kTurnRight, kTurnLeft };
    enum Cite { kCiteFront, kCiteSide };
    enum Limit { kPitchLimits, kYawLimits };

    GPicadorData() { Reset(); }
    // Clears what Load binds (only when not loaded) and restores the tuning.
    void Reset();

    std::uint8_t loaded = 0;
    GPicadorAI* controller = nullptr;  // owned by the model

    j4Transform* mainNode = nullptr;
    j4Transform* riderNode = nullptr;
    j4Transform* aimPitchNode = nullptr;
    j4Transform* aimYawNode = nullptr;
    j4Transform* aimNode = nullptr;
    j4Transform* lanceNode = nullptr;
    j4Transform* lanceTargetNode = nullptr;
    j4HierarchyBase* barrierNode = nullptr;
    j4Transform* cameraRefNode = nullptr;
    j4HierarchyBase* horseMesh = nullptr;
    j4HierarchyBase* riderMesh = nullptr;
    GJ4ObjBase* mainObject = nullptr;
    GJ4ObjBase* riderObject = nullptr;
    GJ4ObjBase* wideCollision = nullptr;
    GJ4ObjBase* narrowCollision = nullptr;
    GJ4ObjBase* riderSurface = nullptr;
    GJ4ObjBase* horseSurface = nullptr;
    GJ4ObjBase* lanceTip = nullptr;
    GJ4ObjBase* hat = nullptr;
    GJ4ObjBase* leftStirrup = nullptr;
    GJ4ObjBase* rightStirrup = nullptr;
    GJ4AnimController* horseClips = nullptr;
    GJ4AnimController* riderClips = nullptr;
    GJ4CollisionSet movementSet;
    GJ4CollisionSet lanceSet;

    float forwardSpeed = 0.0f;
    std::uint8_t movementLocked = 0;
    std::uint8_t citeLock = 0;
    float bullAngle = 0.0f;
    float lanceReach = 7.0f;
    j4HierarchyBase* lodGroup = nullptr;
    GJ4ShadowSceneGraph* shadowGraph = nullptr;
    std::string idleClip;
    std::array<GPicadorClipRecord, 4> walks;
    std::array<GPicadorClipRecord, 2> turns;
    std::array<GPicadorClipRecord, 2> cites;
    std::array<GPicadorClipRecord, 2> limits;

    GInterfaceBull* bull = nullptr;
    GBullRing* bullRing = nullptr;
    j4Transform* bullNode = nullptr;
    GJ4Follower* follower = nullptr;
    GSoundManager* sounds = nullptr;
    plat::Rand15Generator* random = nullptr;  // null: the program's generator
    GBaseTime* clock = nullptr;
    float frameStep = 0.0f;  // seconds

    std::uint32_t lastBullCode = 0x800001;
    int bullZone = 1;
    std::uint8_t reactionTimeoutActive = 0;
    float reactionTimeout = 0.0f;
    j4Transform* exitNode = nullptr;
    j4Transform* homeNode = nullptr;
    GSubject* events = nullptr;  // owned by the model
    std::array<j4Transform*, 4> legs{};
    std::uint8_t horseReached = 0;
    std::uint8_t enterRingRequest = 0;
    float aimPitchTotal = 0.0f;
    float aimYawTotal = 0.0f;
    std::uint8_t nearBarrier = 0;
    std::unique_ptr<GPicadorBullFightEvent> pendingResult;
    float timeScale = 1.0f;
    j4HierarchyBase* rootNode = nullptr;
    int lanceTipMode = 1;
    j4Camera* cameraNode = nullptr;
    std::uint8_t cameraWidened = 0;
    std::array<Vector3D, 3> savedAimRotations{};
    std::uint8_t bullClose = 0;

    // The clip last started on the horse (the manager keeps no "is playing"
    // query for a name).
    std::string horseClip;
    // The lance target's hits, kept so that aiming allocates nothing a frame.
    GJ4HitList lanceHits;
};
