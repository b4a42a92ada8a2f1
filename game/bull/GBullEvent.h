#pragma once
// GBullEvent: the bull's blackboard. Each frame the bull's decision writes a
// bull code into it and sends it to its own controller, whose current state
// reacts and may write the next code; the states and charge strategies read
// the bull's nodes, statistics, targets and collision objects from it. The
// code is the event's id.
#include <cstdint>
#include <vector>

#include "framework/GEvent.h"
#include "game/bull/GBullRecords.h"

class GBullBullFightEvent;
class GBullContext;
class GBullPicadorEvent;
class GBullStats;
class GInterfaceTorero;
class GJ4AnimController;
class GSoundManager;
class GTimer;
class j4HierarchyBase;
class j4Transform;

enum GBullCode : std::uint32_t {
    BULL_STAND = 0x8000001,
    BULL_MOVE = 0x8000002,  // the code after creation and after Reset
    BULL_FIXED_MOVE = 0x8000003,
    BULL_THREATEN = 0x8000004,
    BULL_ATTACK = 0x8000005,
    BULL_CHARGE = 0x8000006,
    BULL_ABORT = 0x8000007,
    BULL_ATTACK_CANCEL = 0x8000008,
    BULL_DIE = 0x8000009,
    BULL_DYING = 0x800000A,
    BULL_DEAD = 0x800000B,  // no state takes it; the bull stops deciding
};

class GBullEvent : public GEvent {
public:
    GBullEvent(GJ4AnimController* controller, GSubject* source, std::uint32_t code)
        : GEvent(source, code), animController(controller)
    {
    }

    std::uint32_t GetCode() const { return GetId(); }
    void SetCode(std::uint32_t code) { GEvent::operator=(GEvent(GetSource(), code)); }

    float timeStep = 0.0f;     // this frame's step times the speed factor, seconds
    float speedFactor = 0.0f;  // the statistics' speed factor
    float headOffset = 0.0f;   // ground distance from "Bull" to "Bull_cabeza"
    float targetDistance = 0.0f;
    GJ4AnimController* animController = nullptr;
    j4Transform* bull = nullptr;       // "Bull"
    j4Transform* neck = nullptr;       // "Rotate_Cuello"
    j4Transform* shoulders = nullptr;  // "Bull_hombros"
    j4Transform* head = nullptr;       // "Bull_cabeza"
    j4Transform* back = nullptr;       // "Bull_espalda01"
    GBullStats* stats = nullptr;
    GInterfaceTorero* torero = nullptr;
    GTimer* timer = nullptr;
    j4Transform* targetBody = nullptr;
    j4Transform* targetLure = nullptr;
    std::uint32_t targetKind = 0;
    j4Transform* toreroNode = nullptr;    // body of the kind-1 target
    j4Transform* horns = nullptr;         // "Cuernos"
    j4Transform* collisionBox = nullptr;  // "Collision_Box"; child 0 is the body's mesh
    std::vector<GBullCollisionRecord>* collisionRecords = nullptr;
    j4HierarchyBase* hornMesh = nullptr;  // child 0 of "Cuernos"
    std::uint32_t reserved = 0;
    j4Transform* banderillasTargetShape = nullptr;
    std::vector<j4Transform*> invalidCollisionShapes;
    GBullFootprint* footprints = nullptr;  // four: BL, BR, FL, FR
    GSoundManager* soundManager = nullptr;
    GBullBullFightEvent* fightEvent = nullptr;
    GBullPicadorEvent* picadorEvent = nullptr;
    std::vector<j4Transform*> banderillasTargets;
    std::vector<j4Transform*> banderillas;
    std::vector<j4Transform*> obstacles;  // the first is the ring
    std::vector<j4Base*> complexion;  // the blend nodes the breathing weighs
    std::vector<j4Transform*> secondChanceBoxes;
    j4Transform* sword = nullptr;  // "Espada"
    std::uint8_t brake = 0;
    std::uint8_t killRequest = 0;
    std::uint8_t fixedMoveRequest = 0;
    GBullContext* context = nullptr;  // the bull's state machine and clip table
};
