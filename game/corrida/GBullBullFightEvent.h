#pragma once
// What the bull tells the corrida and the torero's controllers: it left the
// pen, touched the torero or his cloth, took banderillas or the sword, broke
// off, died, took its fixed move, reached the gate. The bull keeps one event
// object and resends it: a sender that sets only the id sends the parameter
// and position the previous sender left.
#include <cstdint>

#include "engine/core/Vector.h"
#include "framework/GEvent.h"

enum GBullFightEventId : std::uint32_t {
    BULL_FIGHT_EXIT = 0x400000,
    BULL_FIGHT_CONTACT = 0x400001,
    BULL_FIGHT_BANDERILLAS_PLACED = 0x400002,  // parameter: sticks placed, 1 or 2
    BULL_FIGHT_BANDERILLAS_FAILED = 0x400003,  // parameter 0
    BULL_FIGHT_SWORD_IN = 0x400004,
    BULL_FIGHT_SWORD_MISSED = 0x400005,
    BULL_FIGHT_ABORT = 0x400006,
    BULL_FIGHT_RESERVED = 0x400007,  // registered, never sent
    BULL_FIGHT_DEAD = 0x400008,
    BULL_FIGHT_FIXED_MOVE = 0x400009,
    BULL_FIGHT_CLOTH_CONTACT = 0x40000A,
    BULL_FIGHT_AT_GATE = 0x40000B,
};

class GBullBullFightEvent : public GEvent {
public:
    explicit GBullBullFightEvent(GSubject* source, std::uint32_t id = 0) : GEvent(source, id) {}

    // The reused object takes the next id; the payload stays as it is.
    void SetId(std::uint32_t id) { GEvent::operator=(GEvent(GetSource(), id)); }

    std::int32_t parameter = 0;
    // Written only by the aborting bull's contact test (its side plus its
    // forward axis).
    Vector3D position{0.0f, 0.0f, 0.0f};
};
