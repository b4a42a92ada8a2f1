#pragma once
// What the bull tells the picador's controller during a pica: the horns
// reached the horse, which push step it takes, that it steps back, and the
// first lance hit. The bull keeps one event object and resends it; the
// picador writes his pica strength into the event he receives, and the bull
// reads it back to choose its push.
#include <cstdint>

#include "engine/core/Vector.h"
#include "framework/GEvent.h"

enum GBullPicadorEventId : std::uint32_t {
    BULL_PICADOR_CONTACT = 0x800000,
    BULL_PICADOR_PUSH = 0x800001,  // also the picador's initial code
    BULL_PICADOR_HOLD = 0x800002,
    BULL_PICADOR_LIFT = 0x800003,
    BULL_PICADOR_STEP_BACK = 0x800004,  // the charge then ends
    BULL_PICADOR_PICA = 0x800005,       // first lance hit of the charge, sent once
};

class GBullPicadorEvent : public GEvent {
public:
    explicit GBullPicadorEvent(GSubject* source, std::uint32_t id = 0) : GEvent(source, id) {}

    void SetId(std::uint32_t id) { GEvent::operator=(GEvent(GetSource(), id)); }

    // Events are delivered as const; the pica strength is the one value a
    // receiver hands back, so it may be written through a received event.
    void SetPicaStrength(float strength) const { picaStrength_ = strength; }
    float GetPicaStrength() const { return picaStrength_; }

    // The bull's head movement since the previous frame (x and z 0 while it
    // no longer touches the horse).
    Vector3D push{0.0f, 0.0f, 0.0f};
    // Where the horns met the horse, in world space.
    Vector3D contactPoint{0.0f, 0.0f, 0.0f};
    float pushTime = 0.0f;          // seconds the bull has pushed
    std::int32_t picaProgress = 0;  // 0 to 100

private:
    mutable float picaStrength_ = 0.0f;  // the picador's last pica level, 0 to 1
};
