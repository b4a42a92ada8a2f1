#include "engine/core/FindKeyInterval.h"

namespace {

int32_t Search(const float* keys, int32_t n, float t)
{
    if (n < 8) {
        if (t <= keys[0]) {
            return 0;
        }
        for (int32_t j = 1; j < n; ++j) {
            if (keys[j] >= t) {
                return j - 1;
            }
        }
        return n - 1;
    }

    // The guess is kept inside the keys whatever t is (outside the keys or NaN).
    const float span = keys[n - 1] - keys[0];
    const float position = span > 0.0f ? (t - keys[0]) / span * static_cast<float>(n - 1) : 0.0f;
    int32_t g = 0;
    if (position >= static_cast<float>(n - 1)) {
        g = n - 1;
    } else if (position > 0.0f) {
        g = static_cast<int32_t>(position);
    }

    if (keys[g] <= t) {
        int32_t j = g + 1;
        while (j < n && keys[j] < t) {
            ++j;
        }
        return j - 1;
    }
    int32_t j = g - 1;
    while (j > 0 && keys[j] > t) {
        --j;
    }
    return j;
}

}  // namespace

int32_t FindKeyInterval(const float* keys, int32_t n, float t)
{
    if (n < 2) {
        return 0;
    }
    // A t beyond the keys (or NaN) would name an interval past either end;
    // the result always names a real interval, so callers never read past
    // the arrays.
    const int32_t i = Search(keys, n, t);
    return i < 0 ? 0 : (i > n - 2 ? n - 2 : i);
}
