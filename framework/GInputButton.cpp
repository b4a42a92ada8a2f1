/*
 * Tracks one button from poll to poll, resets it and prints it as clause text.
 */
#include "framework/GInputButton.h"

#include "framework/GInputNumbers.h"

std::string GInputButton::ToString() const
{
    std::string out = name;
    out += ',';
    out += std::to_string(value);
    out += changed ? ",TRUE," : ",FALSE,";
    out += std::to_string(heldPolls);
    out += ',';
    out += std::to_string(releases);
    out += ',';
    ginput::AppendFixed(out, extra1);
    out += ',';
    ginput::AppendFixed(out, extra2);
    return out;
}

void GInputButton::Reset()
{
    value = 0;
    ignoreChanged = false;
    changed = false;
    heldPolls = 0;
    releases = 0;
    extra1 = 0.0f;
    extra2 = 0.0f;
}

bool GInputButton::SetPressed(bool down)
{
    const int32_t newValue = down ? 1 : 0;
    // Compared before value is overwritten. From released, the readings down, down, up give
    // heldPolls 1, 2, 2 and releases 0, 0, 1; the releasing poll still returns true, a further up
    // returns false.
    changed = newValue != value;
    value = newValue;
    if (newValue == 1)
        heldPolls = changed ? 1 : heldPolls + 1;
    else if (changed)
        ++releases;
    return newValue == 1 || changed;
}
