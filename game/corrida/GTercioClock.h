#pragma once
// GTercioClock: the milliseconds spent in the current tercio and the share
// of each tercio's length they make. Tercios are numbered 1 to 3.
#include <cstdint>

class GTercioClock {
public:
    static constexpr int kTercios = 3;

    GTercioClock();

    // Lengths back to 5, 4 and 7 minutes; everything else to zero.
    void Reset();
    // A new tercio starts from zero milliseconds.
    void RestartTercio() { elapsedMs_ = 0; }

    // Lengths in minutes; non-positive or out-of-range numbers are refused.
    bool SetMinutes(int tercio, float minutes);
    float GetMinutes(int tercio) const;

    // Adds the frame's milliseconds (unless still) and recomputes the share
    // of tercio; false for a tercio outside 1..3.
    bool Advance(int tercio, std::uint32_t deltaMs, bool still);
    // Sets the elapsed time to the smallest whole milliseconds whose share,
    // computed as Advance computes it, reaches share percent.
    bool JumpTo(int tercio, float share);

    float GetPercent(int tercio) const;
    std::uint32_t GetElapsedMs() const { return elapsedMs_; }

    // The share of a tercio of the given minutes after ms milliseconds, in
    // single precision.
    static float Percent(std::uint32_t ms, float minutes);

private:
    static bool Valid(int tercio) { return tercio >= 1 && tercio <= kTercios; }

    std::uint32_t elapsedMs_ = 0;
    float minutes_[kTercios + 1] = {};
    float percent_[kTercios + 1] = {};
};

// How long an actor has held the corrida's clock without a break. An actor
// that cannot arrive (a banderillas run that never meets the bull, a rider
// who cannot reach his gate) must not stop the corrida for ever: after
// kLimitMs its hold no longer counts until it has let go once.
class GClockHold {
public:
    static constexpr std::uint32_t kLimitMs = 10000;

    // Adds deltaMs to a hold that goes on, or ends it; true while the hold
    // may still stop the clock.
    bool Update(bool holding, std::uint32_t deltaMs);
    bool Holds() const { return ms_ <= kLimitMs; }
    void Reset() { ms_ = 0; }
    std::uint32_t GetMs() const { return ms_; }

private:
    std::uint32_t ms_ = 0;
};
