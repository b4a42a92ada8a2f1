/*
 * Turns the text of one script value into a typed variable, and the variable back into text. The
 * constructor lets KindOfText judge the text by its first characters, then converts from that kind
 * to the one asked for and fills the matching value field. ToString prints the field that Kind
 * selects, so Kind decides which field has a meaning.
 */
#include "engine/core/j4MELVariable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The integer part of a number, kept inside the range of an int.
std::int32_t IntegerPart(double value)
{
    // NaN is the one value unequal to itself. It gives 0, because casting it to an int is
    // undefined.
    if (!(value == value)) {
        return 0;
    }
    // A cast of a value outside the int range is undefined as well, so 3000000000 becomes
    // 2147483647.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// The text after the opening quote up to the next double quote.
std::string StringText(const char* text)
{
    const char* start = text + 1;
    const char* end = std::strchr(start, '"');
    // Without a closing quote the rest of the text is taken.
    return end ? std::string(start, end) : std::string(start);
}

Vector3D ReadVector(const char* text)
{
    // Components that sscanf does not reach stay 0: "<<1,2>>" gives (1, 2, 0).
    Vector3D v{0.0f, 0.0f, 0.0f};
    std::sscanf(text, "<<%f,%f,%f>>", &v.x, &v.y, &v.z);
    return v;
}

float Length(const Vector3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

std::string Format(const char* format, double value)
{
    // That is 309 digits, the point and six decimals, 316 characters in all.
    char buffer[400];  // "%f" of the largest double
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::int32_t j4MELVariable::KindOfText(const char* text)
{
    if (!text || !*text) {
        return KindNone;
    }
    if (text[0] == '"') {
        return KindString;
    }
    if (text[0] == '<' && text[1] == '<') {
        return std::strchr(text, ';') ? KindVectorList : KindVector;
    }
    // The point alone separates the two kinds, so "1e5" counts as an int, with the value 100000.
    if ((text[0] >= '0' && text[0] <= '9') || text[0] == '.') {
        return std::strchr(text, '.') ? KindFloat : KindInt;
    }
    return KindNone;
}

j4MELVariable::j4MELVariable(const char* text, std::int32_t kind)
{
    if (!text || !*text) {
        Kind = kind;
        return;
    }
    const std::int32_t own = KindOfText(text);
    // Kind stays KindNone here even when the caller asked for a kind.
    if (own == KindNone) {
        return;
    }
    Kind = kind != KindNone ? kind : own;
    if (own == KindVectorList) {
        return;  // holds no value
    }

    const bool number = own == KindInt || own == KindFloat;
    const double value = number ? std::strtod(text, nullptr) : 0.0;
    switch (Kind) {
    case KindInt:
        if (number) {
            IntValue = IntegerPart(value);
        } else if (own == KindString) {
            // A string that does not begin with a number leaves the value at 0, and "12 apples"
            // gives 12.
            std::sscanf(StringText(text).c_str(), "%d", &IntValue);
        } else {
            // A vector turns into a number by its length: "<<3,4,0>>" gives 5.
            IntValue = IntegerPart(Length(ReadVector(text)));
        }
        break;
    case KindFloat:
        if (number) {
            FloatValue = static_cast<float>(value);
            // A number also leaves its integer part: "2.75" sets FloatValue 2.75 and IntValue 2.
            // The string and vector cases leave IntValue at 0.
            IntValue = IntegerPart(value);
        } else if (own == KindString) {
            std::sscanf(StringText(text).c_str(), "%f", &FloatValue);
        } else {
            FloatValue = Length(ReadVector(text));
        }
        break;
    case KindString:
        if (own == KindInt) {
            // An int is printed without decimals, "7" as "7", while "7.5" becomes "7.500000"
            // below.
            StringValue.Assign(std::to_string(IntegerPart(value)).c_str());
        } else if (own == KindFloat) {
            StringValue.Assign(Format("%f", value).c_str());
        } else if (own == KindString) {
            StringValue.Assign(StringText(text).c_str());
        } else {
            const Vector3D v = ReadVector(text);
            char buffer[160];
            std::snprintf(buffer, sizeof buffer, "%f %f %f", v.x, v.y, v.z);
            StringValue.Assign(buffer);
        }
        break;
    case KindVector:
        if (own == KindVector) {
            VectorValue = ReadVector(text);
        } else {
            // A number, or a string holding one to three numbers.
            const std::string source = own == KindString ? StringText(text) : std::string(text);
            Vector3D v{0.0f, 0.0f, 0.0f};
            // Fewer than three numbers are not filled up with zeros. The first one goes to every
            // component, so "1 2" gives (1, 1, 1).
            if (std::sscanf(source.c_str(), " %f %f %f", &v.x, &v.y, &v.z) == 3) {
                VectorValue = v;
            } else {
                const float n = static_cast<float>(std::strtod(source.c_str(), nullptr));
                VectorValue = {n, n, n};
            }
        }
        break;
    default: break;
    }
}

std::string j4MELVariable::ToString() const
{
    char buffer[160];
    switch (Kind) {
    case KindInt: std::snprintf(buffer, sizeof buffer, "%d", IntValue); return buffer;
    case KindFloat: std::snprintf(buffer, sizeof buffer, "%f", FloatValue); return buffer;
    // A std::string cannot be made from a null pointer, so a null text becomes an empty one.
    case KindString: return StringValue.Text() ? StringValue.Text() : "";
    case KindVector:
        std::snprintf(buffer, sizeof buffer, "%f %f %f", VectorValue.x, VectorValue.y, VectorValue.z);
        return buffer;
    default: return std::string();
    }
}
