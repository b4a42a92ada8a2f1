#pragma once
// What the picador reports to the corrida: he is in the ring, he is leaving,
// the pica's level, a pica made (with the near-barrier flag) or missed.
#include <cstdint>

#include "framework/GEvent.h"

enum GPicadorEventId : std::uint32_t {
    PICADOR_SALIDA_DONE = 0x1000000,
    PICADOR_ENTRADA = 0x1000001,
    PICADOR_PICA_LEVEL = 0x1000002,
    PICADOR_PICA_DONE = 0x1000003,
    PICADOR_PICA_MISSED = 0x1000004,
};

class GPicadorBullFightEvent : public GEvent {
public:
    GPicadorBullFightEvent(GSubject* source, std::uint32_t id) : GEvent(source, id) {}

    std::int32_t value = 0;          // pica level, or the bull's push time in ms
    std::uint8_t nearBarrier = 0;    // the pica was placed close to the barrier
    std::uint32_t picaProgress = 0;  // the bull's pica progress, 0 to 100
};
