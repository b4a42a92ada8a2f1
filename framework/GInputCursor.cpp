/*
 * Prints, resets and scales one cursor state.
 */
#include "framework/GInputCursor.h"

#include "framework/GInputNumbers.h"

std::string GInputCursor::ToString() const
{
    std::string out = name;
    for (float v : {x, y, z, rawX, rawY, rawZ}) {
        out += ',';
        ginput::AppendFixed(out, v);
    }
    return out;
}

void GInputCursor::SetDefaultScale()
{
    // Set first so that a name outside the list ends with 1 instead of keeping an earlier scale.
    scale = 1.0f;
    if (name == "JOYSTICK")
        scale = 30.0f;
    else if (name == "PSXPAD_RIGHT" || name == "PSXPAD_LEFT")
        scale = 20.0f;
}

void GInputCursor::Reset()
{
    x = y = z = 0.0f;
    rawX = rawY = rawZ = 0.0f;
    moved = false;
    SetDefaultScale();
}
