#pragma once
// Numbers in RIREZI.INI: the longest leading part of the text that forms a
// decimal number (optional blanks and sign, digits with an optional decimal
// point, an optional exponent) is read in the C locale; the rest is ignored,
// so "1.0f" reads 1.0. A text without such a part, or whose number is out of
// the result's range, reads 0. No hexadecimal, infinity or NaN.
#include <cstdint>
#include <string_view>

float DecimalFloat(std::string_view text);
// Digits only after the optional blanks and sign ("16.9" reads 16).
std::int32_t DecimalInt(std::string_view text);
