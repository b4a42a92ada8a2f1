#pragma once
// GBullClipTable: every clip the bull plays, one row per clip id: its name in
// the bull's animation manager, how far and how it moves the bull over one
// play and per second (side along the bull's X axis, forward along its Z
// axis, yaw with positive turning left), whether it loops, how long the fade
// into it lasts, at which fraction of its length it counts as finished,
// whether its motion frame follows the bull's heading while it plays, and
// that frame. States and charges name clips by row only. Each bull holds its
// own table, so the fade times and frames one bull changes stay with it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Vector.h"

struct GBullClipEntry {
    std::string name;
    Vector3D cycleMotion{0.0f, 0.0f, 0.0f};  // side, forward, yaw over one play
    Vector3D motionRate{0.0f, 0.0f, 0.0f};   // side, forward, yaw per second
    std::uint8_t loop = 1;
    float fadeTime = 1.0f;
    float endFraction = 1.0f;
    std::uint8_t followHeading = 0;
    // Rows: the bull's X axis, Y, the bull's Z axis (set when the clip starts
    // or is re-anchored).
    Vector3D frame[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

using GBullClipTable = std::vector<GBullClipEntry>;

// The number of rows (clip ids 0 to 60).
inline constexpr int kBullClipCount = 61;

// Every row of the table, from the constants, over whatever it held.
void BuildBullClipTable(GBullClipTable& table);
