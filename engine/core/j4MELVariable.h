#pragma once
// A script variable: an int, a float, a string or a vector, made from the
// text of a value and the kind a declaration asks for.
#include <cstdint>
#include <string>

#include "engine/core/Vector.h"
#include "engine/core/j4String.h"

class j4MELVariable {
public:
    enum Kind : std::int32_t {
        KindNone = 0,
        KindInt = 1,
        KindFloat = 2,
        KindString = 3,
        KindVector = 4,
        KindVectorList = 5,
    };

    j4MELVariable() = default;
    // The value of text converted to kind (KindNone: the text's own kind).
    // A text that is no value (a word, a sign, anything but a number, a
    // double-quoted string or a "<<x,y,z>>" vector) gives kind 0 whatever
    // was asked; a null or empty text gives an empty variable of kind.
    j4MELVariable(const char* text, std::int32_t kind);
    virtual ~j4MELVariable() = default;

    // The kind a text holds by its first characters.
    static std::int32_t KindOfText(const char* text);

    // "%d", "%f", the text, or "%f %f %f"; empty for kind 0 and vector lists.
    std::string ToString() const;

    std::int32_t Kind = KindNone;
    std::int32_t IntValue = 0;
    float FloatValue = 0.0f;
    j4String StringValue;
    Vector3D VectorValue{0.0f, 0.0f, 0.0f};
};
