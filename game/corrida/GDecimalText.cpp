/*
 * Turns the leading part of a text into a number. Both parsers let TakeSign cut blanks and sign
 * off their own view of the text, then measure the characters that belong to the number and
 * convert only those. Failure has no signal of its own: it yields 0, just like a written zero.
 */
#include "game/corrida/GDecimalText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips the blanks and the sign; returns whether the number is negative.
bool TakeSign(std::string_view& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    // Only one sign is taken: "--5" leaves "-5", where the callers find no digit and return 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    text.remove_prefix(i);
    return negative;
}

}  // namespace

float DecimalFloat(std::string_view text)
{
    const bool negative = TakeSign(text);
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0.0f;
    }
    // An exponent counts only with at least one digit.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // j looks ahead while i stays at the end of the mantissa: "2e+" leaves i at 1 and reads 2,
        // "2e+1" moves it to 4 and reads 20.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + i, value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + i || !std::isfinite(value)) {
        return 0.0f;
    }
    return negative ? -value : value;
}

std::int32_t DecimalInt(std::string_view text)
{
    const bool negative = TakeSign(text);
    std::size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    std::int64_t value = 0;
    for (std::size_t k = 0; k < i; ++k) {
        value = value * 10 + (text[k] - '0');
        // Tested at each digit so that a long run cannot overflow 64 bits. One past the maximum is
        // let through because -2147483648 is valid; the range check after the sign turns a
        // positive 2147483648 into 0.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
            return 0;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}
