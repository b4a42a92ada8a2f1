#pragma once
// The torero's tuning block: the scalar parameters, life and every clip
// record, as the controller and the states read them.
#include <cstddef>
#include <cstdint>

#include "game/torero/DAvezodRecords.h"

class DAvezodParamTable;

struct DAvezodTuning {
    float stabilizeSpeed = 1.0f;  // neck return speed, radians per second
    float burladeroMinDist = 2.0f;
    float burladeroAngle = 0.6f;
    float barreraMinDist = 1.5f;
    float barreraAngle = 0.4f;
    float muerteRadius = 0.5f;
    float muerteAngle = 0.5f;
    float trapoDist = -0.12f;
    std::int32_t lifeDec = 20;  // until the table is applied
    float locatorSpeed = 1.4f;

    std::int32_t life = 100;
    DAvezodRecords records;

    DAvezodTuning() { records.BuildDefaults(); }

    // Applies rows first..last of the table in order (the corrida applies
    // 0 to 140, the school 0 to 136). A number that is not finite is stored
    // as 0.
    void ApplyParams(const DAvezodParamTable& table, std::size_t first, std::size_t last);
    // Takes one catch's loss; life stays within 0..100. Returns the loss.
    std::int32_t LoseLife();
};
