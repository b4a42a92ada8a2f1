/*
 * Measures how far a tercio has run, as elapsed milliseconds and as a percentage of its length,
 * and limits how long an actor may hold that clock. Advance and JumpTo both take the share from
 * Percent, so a jump and normal running agree exactly. One elapsed time serves all tercios, while
 * lengths and shares are kept for each.
 */
#include "game/corrida/GTercioClock.h"

#include <cmath>
#include <limits>

namespace {
constexpr float kDefaultMinutes[GTercioClock::kTercios + 1] = {0.0f, 5.0f, 4.0f, 7.0f};
// Milliseconds to minutes, as the game has always written it.
constexpr float kMsToMinutes = 1.6666667e-5f;
}  // namespace

GTercioClock::GTercioClock()
{
    Reset();
}

void GTercioClock::Reset()
{
    elapsedMs_ = 0;
    for (int t = 0; t <= kTercios; ++t) {
        minutes_[t] = kDefaultMinutes[t];
        percent_[t] = 0.0f;
    }
}

bool GTercioClock::SetMinutes(int tercio, float minutes)
{
    // Written as a negated comparison so that NaN is refused too. A positive length also keeps
    // Percent from dividing by zero.
    if (!Valid(tercio) || !(minutes > 0.0f) || !std::isfinite(minutes)) {
        return false;
    }
    minutes_[tercio] = minutes;
    return true;
}

float GTercioClock::GetMinutes(int tercio) const
{
    return Valid(tercio) ? minutes_[tercio] : 0.0f;
}

float GTercioClock::GetPercent(int tercio) const
{
    return Valid(tercio) ? percent_[tercio] : 0.0f;
}

float GTercioClock::Percent(std::uint32_t ms, float minutes)
{
    // For example, 150000 ms is 2.5 minutes, which is 50 percent of a 5-minute tercio.
    return static_cast<float>(ms) * kMsToMinutes * 100.0f / minutes;
}

bool GTercioClock::Advance(int tercio, std::uint32_t deltaMs, bool still)
{
    if (!Valid(tercio)) {
        return false;
    }
    if (!still) {
        // The sum stops at the largest value and does not wrap to zero. A still frame adds
        // nothing, but the share is recomputed.
        const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - elapsedMs_;
        elapsedMs_ += deltaMs < room ? deltaMs : room;
    }
    percent_[tercio] = Percent(elapsedMs_, minutes_[tercio]);
    return true;
}

bool GTercioClock::JumpTo(int tercio, float share)
{
    if (!Valid(tercio) || !(share >= 0.0f) || !std::isfinite(share)) {
        return false;
    }
    const float minutes = minutes_[tercio];
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    // Start near the answer and walk to the exact whole millisecond: the
    // single-precision share may stop just below the target at the estimate.
    const double estimate = std::ceil(static_cast<double>(share) * minutes * 600.0);
    // The limit is tested before the cast, which is undefined for a double too large for the type.
    // For 50 percent of 5 minutes the estimate is 50 * 5 * 600 = 150000.
    std::uint32_t ms = estimate >= kMax ? kMax : static_cast<std::uint32_t>(estimate);
    while (ms > 0 && Percent(ms - 1, minutes) >= share) {
        --ms;
    }
    while (ms < kMax && Percent(ms, minutes) < share) {
        ++ms;
    }
    elapsedMs_ = ms;
    percent_[tercio] = Percent(elapsedMs_, minutes);
    return true;
}

bool GClockHold::Update(bool holding, std::uint32_t deltaMs)
{
    if (!holding) {
        ms_ = 0;
        return false;
    }
    // Stopping at the maximum keeps a very long hold from wrapping round and counting again. A
    // hold of 10000 ms still counts; 10001 does not.
    const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - ms_;
    ms_ += deltaMs < room ? deltaMs : room;
    return Holds();
}
