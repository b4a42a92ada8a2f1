#pragma once
// GBullStats: the bull's body and character. Its weight comes from the ring's
// category and its complexion; quality and temper are drawn once per bull;
// fatigue grows with the time it has spent moving and, with the picas and
// banderillas it has taken, wears its vigour down, from which its speed,
// aggression, bravery, head carriage and reach follow each frame. It also
// keeps the bull's tercio phase and its pass counters. The decision, states
// and charges read and write the fields directly.
#include <cstdint>
#include <memory>

#include "platform/rand15.h"

class GBullStats {
public:
    // Null, with a debugger line, for a ring category outside 0 to 3.
    static std::unique_ptr<GBullStats> Create(int ringCategory,
                                              plat::Rand15Generator& random = plat::ProgramRand15());

    // Weight from the fraction (0 the lightest of the ring, 1 700 kg); the
    // traits are drawn; level is clamped to 0 to 2.
    void Init(float weightFraction, int level);
    // One deciding frame of step seconds; moving adds to the moving time.
    void Update(float step, bool moving);
    // A fresh bull of the same weight and character.
    void Reset();
    // A pass at t seconds since the previous one: more than 6 s apart (past
    // the very first pass of the capote phase) starts a new series.
    void CountPass(float t);
    // The random abort of an attack: never for a bull more aggressive than
    // 0.6, else about 3 draws in 1001.
    bool ShouldAbort();

    float weight = 0.0f;  // kg
    float minWeight = 0.0f;
    float sightBase = 30.0f;
    float fieldOfView = 180.0f;  // degrees, the whole cone
    float quality = 0.0f;
    float temper = 0.0f;
    float baseFatigue = 0.1f;
    float fatigue = 0.0f;
    float aggression = 0.0f;
    float headDrop = 0.0f;
    std::int32_t picaCount = 0;
    std::int32_t banderillasCount = 0;
    float speedFactor = 0.0f;
    float vigour = 1.0f;
    float baseSpeed = 0.0f;
    float attackDistanceBase = 4.0f;
    std::int32_t phase = 0;  // 0 capote and picador, 1 banderillas, 2 muleta and kill
    std::int32_t totalPasses = 0;
    std::int32_t seriesCount = 1;
    std::int32_t passesInSeries = 0;
    std::int32_t earlyPassLimit = 0;
    float totalTime = 0.0f;
    float movingTime = 0.0f;
    float lastStep = 0.0f;
    std::uint8_t alert = 0;
    std::uint8_t out = 0;
    std::uint8_t mayMove = 1;
    std::int32_t level = 0;
    float sightDistance = 0.0f;
    float attackDistance = 0.0f;
    std::int32_t bravery = 0;  // percent

private:
    GBullStats(float minWeightKg, plat::Rand15Generator& random) : minWeight(minWeightKg), random_(&random) {}
    // r * 0.15 / 32767.
    float DrawTrait();
    void Derive();

    plat::Rand15Generator* random_;
};
