#pragma once
// The smallest power of two not below the value; the value itself when it
// is one; 0 for 0 and for values above 2^31 (no such power fits).
#include <bit>
#include <cstdint>

constexpr uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    if (value == 0 || value > (uint32_t{1} << 31))
        return 0;
    return std::bit_ceil(value);
}
