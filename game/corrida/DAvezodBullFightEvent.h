#pragma once
// What the torero reports to the corrida and the school: a pase scored or
// not, the progress of a banderillas run, the begin (flag 1) and end (flag 0)
// of a run or of the kill, the torero sheltering and a cogida's end.
#include <cstdint>

#include "framework/GEvent.h"

enum DAvezodEventId : std::uint32_t {
    TORERO_PASE_SCORED = 0x200000,
    TORERO_PASE_UNSCORED = 0x200001,
    TORERO_PROGRESS = 0x200002,
    TORERO_BANDERILLAS_RUN = 0x200003,
    TORERO_KILL_RESULT = 0x200004,
    TORERO_BANDERILLAS_RESULT = 0x200005,
    TORERO_SHELTERED = 0x200006,
    TORERO_COGIDA_END = 0x200007,
};

class DAvezodBullFightEvent : public GEvent {
public:
    DAvezodBullFightEvent(GSubject* source, std::uint32_t id) : GEvent(source, id) {}

    std::int32_t pase = 0;          // score item id of the pase; the kill is 70
    float distance = 0.0f;          // torero to bull when the pase was judged
    float progress = 0.0f;          // percent, TORERO_PROGRESS
    std::int32_t banderillas = 0;   // pairs placed by this run, 0 to 2
    std::uint8_t result = 0;        // 1 a run or the kill begins, 0 it ends
};
