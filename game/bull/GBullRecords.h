#pragma once
// The bull's small records: a charge target (the body it perceives and the
// lure it follows), the objects of one collision category, and a hoof's
// footprint with the smoke emitter that raises its dust.
#include <cstdint>
#include <vector>

class j4Base;
class j4HierarchyBase;
class j4Transform;

// Target kinds (keys of the bull's target table).
enum GBullTargetKind : int {
    BULL_TARGET_TORERO = 1,
    BULL_TARGET_PICADOR = 2,
    BULL_TARGET_EXTRA = 3,  // stored as 4 once a kind of 3 or more exists
    BULL_TARGET_KILL = 4,   // selects the torero with the kill flag
};

// Collision categories of the objects the horns and body test.
enum GBullCollisionCategory : std::uint32_t {
    BULL_COLLISION_TORERO = 10,
    BULL_COLLISION_PICADOR = 20,
    BULL_COLLISION_30 = 30,
    BULL_COLLISION_PUYA = 40,
    BULL_COLLISION_50 = 50,
    BULL_COLLISION_60 = 60,
    BULL_COLLISION_SWORD = 70,
    BULL_COLLISION_CLOTH = 80,
};

struct GBullTarget {
    j4Transform* body = nullptr;
    j4Transform* lure = nullptr;
    std::uint8_t enabled = 0;
};

struct GBullCollisionRecord {
    struct Object {
        j4HierarchyBase* node = nullptr;
        std::uint8_t enabled = 0;
    };
    std::uint32_t category = 0;
    std::vector<Object> objects;
};

// A hoof: its footprint node and the smoke that rises under it. The emitter
// is the working child of the foot's smoke group; a child that is not an
// emitter gives that foot no dust.
struct GBullFootprint {
    j4Base* emitter = nullptr;
    float savedRate = 0.0f;
    float savedSpeed = 0.0f;
    j4Transform* footprint = nullptr;
    j4HierarchyBase* smokeGroup = nullptr;
    std::uint8_t sceneShadowFlag = 0;
};
