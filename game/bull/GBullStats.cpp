/*
 * Models how a bull tires. Update adds up time and turns moving time into fatigue; Derive then
 * computes vigour and, from it, speed, aggression, head carriage, bravery and reach. Create sets
 * just the minimum weight and the generator, so Init has to follow before the traits mean
 * anything.
 */
#include "game/bull/GBullStats.h"

#include <algorithm>
#include <cmath>

#include "platform/debug.h"

namespace {

constexpr float kUpperWeight = 700.0f;
constexpr float kMinWeight[4] = {0.0f, 460.0f, 435.0f, 410.0f};
constexpr float kQualityBase[3] = {0.55f, 0.70f, 0.85f};
constexpr float kSeriesGap = 6.0f;

}  // namespace

std::unique_ptr<GBullStats> GBullStats::Create(int ringCategory, plat::Rand15Generator& random)
{
    if (ringCategory < 0 || ringCategory > 3) {
        plat::DebugPrintf("GBullStats: ring category %d is not 0 to 3\n", ringCategory);
        return nullptr;
    }
    return std::unique_ptr<GBullStats>(new GBullStats(kMinWeight[ringCategory], random));
}

float GBullStats::DrawTrait()
{
    // The factor is 0.15 / 32767, so level 0 gets a quality from 0.55 to 0.70 and level 2 from
    // 0.85 to 1.0.
    return static_cast<float>(random_->Next()) * 4.5777765e-6f;
}

void GBullStats::Init(float weightFraction, int lvl)
{
    level = std::clamp(lvl, 0, 2);
    weight = (kUpperWeight - minWeight) * weightFraction + minWeight;
    quality = kQualityBase[level] + DrawTrait();
    // Each part is truncated separately: quality 0.75 and vigour 0.5 give 99 - 10 - 25 = 64.
    bravery = 99 - static_cast<int>(40.0f * (1.0f - quality)) - static_cast<int>(50.0f * (1.0f - vigour));
    temper = kQualityBase[level] + DrawTrait();
    aggression = temper;
    baseSpeed = 1.0f - 0.25f * (weight - minWeight) / (kUpperWeight - minWeight);
    speedFactor = 0.75f;
    sightDistance = sightBase * vigour;
    attackDistance = attackDistanceBase * vigour;
    earlyPassLimit = static_cast<int>(quality * 3.0f);
}

void GBullStats::Update(float step, bool moving)
{
    totalTime += step;
    lastStep = step;
    if (moving) {
        movingTime += step;
        // Grows ever faster with moving time: 600 s give about 0.46, and the cap of 1 is met near
        // 900 s.
        fatigue = std::min(1.0f, 0.198f * (std::exp(2.0f * 0.001f * movingTime) - 1.0f));
    }
    Derive();
}

void GBullStats::Derive()
{
    // Picas and banderillas can push the base fatigue far enough to drive
    // the vigour, and with it the sight and attack distances, below zero.
    vigour = std::max(0.0f, 1.0f - 0.45f * (fatigue + baseFatigue));
    speedFactor = baseSpeed - 0.15f * (1.0f - vigour);
    aggression = temper * std::exp(vigour - 1.0f);
    // Close to 0 at full vigour, about 12.8 at vigour 0.
    headDrop = 13.45f - 0.67f * std::exp(3.0f * vigour);
    bravery = 99 - static_cast<int>(40.0f * (1.0f - quality)) - static_cast<int>(50.0f * (1.0f - vigour));
    sightDistance = sightBase * vigour;
    attackDistance = attackDistanceBase * vigour;
}

void GBullStats::Reset()
{
    baseFatigue = 0.1f;
    fatigue = 0.0f;
    headDrop = 0.0f;
    picaCount = 0;
    banderillasCount = 0;
    vigour = 1.0f;
    attackDistanceBase = 5.0f;
    totalPasses = 0;
    phase = 0;
    passesInSeries = 0;
    seriesCount = 1;
    totalTime = 0.0f;
    movingTime = 0.0f;
    lastStep = 0.0f;
    speedFactor = baseSpeed;
    aggression = temper;
    bravery = 99 - static_cast<int>(40.0f * (1.0f - quality));
    attackDistance = 5.0f;
    sightDistance = sightBase;
    alert = 0;
    out = 0;
    level = 0;
    mayMove = 1;
}

void GBullStats::CountPass(float t)
{
    if ((phase != 0 || passesInSeries != 0) && t > kSeriesGap) {
        passesInSeries = 1;
        ++seriesCount;
    } else {
        ++passesInSeries;
    }
    ++totalPasses;
}

bool GBullStats::ShouldAbort()
{
    if (aggression > 0.6f) {
        return false;
    }
    // The quotient reaches 998 from a raw draw of 32702 upwards, which is 66 of the 32768 values.
    // A more aggressive bull has returned above without using up a draw.
    const int x = random_->Next() * 1000 / 32767;
    return x >= 998;
}
