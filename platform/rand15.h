#pragma once
// The one random generator of the system: the classic linear congruential
// generator with a 15-bit result (x = x * 214013 + 2531011, (x >> 16) & 0x7FFF).
// A class that draws takes a generator by reference, the program-wide one by
// default, so that a test can seed its own. The program-wide generator is
// seeded with 1 until SeedRand15 is called. Main thread only.
#include <cstdint>

namespace plat {

inline constexpr int kRand15Max = 0x7FFF;

class Rand15Generator {
public:
    explicit Rand15Generator(uint32_t seed = 1) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    int Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_;
};

// The program-wide generator behind Rand15 and SeedRand15.
Rand15Generator& ProgramRand15();

void SeedRand15(uint32_t seed);
int Rand15();

}  // namespace plat
