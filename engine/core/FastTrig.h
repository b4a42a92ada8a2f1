#pragma once
// Table sine and cosine. Every Euler-angle rotation in the engine reads its
// sines and cosines here, so rotations are quantised to 65535 steps per turn.
//
// Entry i holds the value at i * 2pi/65535 (not 2pi/65536), so entry 65535 is
// the value at exactly 2pi. The tables are filled by static initialisation
// ahead of every other static initialiser, so they are ready for any code that
// runs before main.
#include <cstdint>

extern float SinTable[65536];
extern float CosTable[65536];

// Fills both tables. Already done at start-up; calling it again is harmless.
void InitTrigTables();

// The table entry of an angle in radians: the product angle * 65535/2pi
// truncated toward zero to a 32-bit integer, masked to 16 bits, so negative
// angles wrap to the end of the table. A product outside the 32-bit range
// (or NaN) reads entry 0, as the x86 conversion the tables were made for did.
inline uint32_t TrigTableIndex(float angle)
{
    const double t = static_cast<double>(angle) * 10430.21919553;
    const int32_t i = (t > -2147483649.0 && t < 2147483648.0) ? static_cast<int32_t>(t) : INT32_MIN;
    return static_cast<uint32_t>(i) & 0xFFFFu;
}

inline float FastSin(float angle) { return SinTable[TrigTableIndex(angle)]; }
inline float FastCos(float angle) { return CosTable[TrigTableIndex(angle)]; }
