#pragma once
// The key search shared by animation curves and ramps.
#include <cstdint>

// The interval i of ascending key times with keys[i] <= t <= keys[i + 1], for
// a t the caller has already brought within the first and last keys. Fewer
// than 8 keys are scanned from the start; from 8 keys on the search starts
// from a guess interpolated between the first and last key. At a time equal
// to an inner key either neighbouring interval may come back. The result is
// always an interval of the keys (0 to n - 2), even for a t outside them or
// NaN; 0 when n < 2.
int32_t FindKeyInterval(const float* keys, int32_t n, float t);
