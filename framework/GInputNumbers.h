#pragma once
// Numbers in the input texts: state dumps print floats like "%f" and binding
// texts read numbers the way atoi and atof do (leading blanks, a sign, the
// longest number that reads; 0 when none does), always in the C locale.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace ginput {

inline void AppendFixed(std::string& out, float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec == std::errc())
        out.append(buffer, result.ptr);
    else
        out += "0.000000";  // beyond 64 characters: only a float near its limit
}

inline std::string_view SkipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    return text.substr(i);
}

// atoi, but saturating instead of overflowing.
inline int32_t ReadInt(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > int64_t{INT32_MAX} + 1)
            value = int64_t{INT32_MAX} + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// atof for decimal text (exponents, "inf" and "nan" included).
inline float ReadFloat(std::string_view text)
{
    text = SkipBlanks(text);
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow gives an infinity of the right sign; underflow 0.
        const bool negative = !text.empty() && text[0] == '-';
        size_t e = text.find_first_of("eE");
        const bool huge = e != std::string_view::npos && ReadInt(text.substr(e + 1)) > 0;
        return huge ? (negative ? -HUGE_VALF : HUGE_VALF) : 0.0f;
    }
    return result.ec == std::errc() ? value : 0.0f;
}

}  // namespace ginput
