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
