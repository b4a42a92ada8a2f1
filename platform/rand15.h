#pragma once
// The one random generator of the system: the classic linear congruential
// generator with a 15-bit result (x = x * 214013 + 2531011, (x >> 16) & 0x7FFF).
// Seeded with 1 until SeedRand15 is called. Main thread only.
#include <cstdint>

namespace plat {

inline constexpr int kRand15Max = 0x7FFF;

void SeedRand15(uint32_t seed);
int Rand15();

}  // namespace plat
