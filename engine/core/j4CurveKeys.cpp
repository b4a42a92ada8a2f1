/*
 * Stores curve keys in four parallel arrays and evaluates the spline through them. Evaluate first
 * tries the segment cached by an earlier call; otherwise it extends or folds an outside input into
 * the key range, finds its segment and computes new coefficients for Cubic. The cache notices a
 * changed usable count by itself, but changed keys need InvalidateCache. Key times are expected in
 * ascending order.
 */
#include "engine/core/j4CurveKeys.h"

#include <cmath>
#include <memory>
#include <new>

#include "engine/core/FindKeyInterval.h"

j4CurveKeys::~j4CurveKeys()
{
    Free();
}

void j4CurveKeys::Free()
{
    delete[] times_;
    delete[] values_;
    delete[] inSlopes_;
    delete[] outSlopes_;
    times_ = values_ = inSlopes_ = outSlopes_ = nullptr;
}

bool j4CurveKeys::SetKeyCount(int32_t n)
{
    if (n < 0) {
        return false;
    }
    // All four arrays are made before the old ones are freed, so a failure part way leaves the
    // keys as they were.
    std::unique_ptr<float[]> arrays[4];
    for (auto& a : arrays) {
        a.reset(new (std::nothrow) float[static_cast<std::size_t>(n)]());
        if (!a) {
            return false;
        }
    }
    Free();
    times_ = arrays[0].release();
    values_ = arrays[1].release();
    inSlopes_ = arrays[2].release();
    outSlopes_ = arrays[3].release();
    count_ = allocated_ = n;
    segment_ = -1;
    return true;
}

int32_t j4CurveKeys::UsableCount() const
{
    if (count_ <= 0) {
        return 0;
    }
    // The count can be written from outside through KeyCount, so the smaller of it and the
    // allocated size is used: a count of 10 over 4 allocated keys gives 4.
    return count_ < allocated_ ? count_ : allocated_;
}

float j4CurveKeys::Cubic(float x) const
{
    const float d = x - times_[segment_];
    return ((a_ * d + b_) * d + c_) * d + e_;
}

float j4CurveKeys::Evaluate(float x)
{
    const int32_t n = UsableCount();
    if (n != segmentCount_) {
        // The cached segment belongs to another set of keys once the usable count differs.
        segment_ = -1;
        segmentCount_ = n;
    }
    if (n == 0) {
        return 0.0f;
    }
    const float* T = times_;
    const float* V = values_;
    const float* In = inSlopes_;
    const float* Out = outSlopes_;

    if (n == 1 && (x == T[0] || (x < T[0] && preInfinity == InfinityLinear) ||
                   (x > T[0] && postInfinity == InfinityLinear))) {
        return V[0];
    }

    // Inside the segment of the last evaluation: no search, no coefficients.
    if (segment_ >= 0 && segment_ <= n - 2 && T[segment_] <= x && x <= T[segment_ + 1]) {
        // At a key the stored value is returned as it is, free of the cubic's rounding.
        if (x == T[segment_]) {
            return V[segment_];
        }
        if (x == T[segment_ + 1]) {
            return V[segment_ + 1];
        }
        if (!interpolate) {
            return V[segment_];
        }
        return Cubic(x);
    }

    const float first = T[0];
    const float last = T[n - 1];
    const float range = last - first;
    const float delta = V[n - 1] - V[0];
    float offset = 0.0f;

    if (x < first) {
        switch (preInfinity) {
        case InfinityLinear:
            return V[0] - (first - x) * In[0];
        case InfinityCycle:
        case InfinityCycleOffset:
        case InfinityOscillate: {
            if (!(range > 0.0f)) {
                return V[0];  // nothing to cycle through
            }
            float k = (x - first) / range;
            // The quotient is truncated towards zero, so 1 is taken off first to number the
            // repeats before the first key -1, -2 and so on. With keys from 0 to 10, x = -3 gives
            // k = -1 and m = -3: a cycle reads at 7, an oscillation, k being odd, at 3.
            if (k < 0.0f) {
                k -= 1.0f;
            }
            k = std::trunc(k);
            const float m = std::fmod(x - first, range);
            if (preInfinity == InfinityCycleOffset) {
                // Each repeat shifts the curve by its total rise; k is negative here, so the shift
                // runs backwards.
                offset = k * delta;
            }
            if (preInfinity == InfinityOscillate && std::fmod(k, 2.0f) != 0.0f) {
                x = first - m;
            } else {
                x = m + last;
            }
            break;
        }
        default:
            return V[0];
        }
    }

    if (x > last) {
        switch (postInfinity) {
        case InfinityLinear:
            return V[n - 1] + (x - last) * Out[n - 1];
        case InfinityCycle:
        case InfinityCycleOffset:
        case InfinityOscillate: {
            if (!(range > 0.0f)) {
                return V[0];
            }
            // With keys from 0 to 10, x = 13 gives k = 1 and m = 3: a cycle reads at 3, an
            // oscillation at 7. In the even repeat at x = 23 both read at 3.
            const float k = std::trunc((x - first) / range);
            const float m = std::fmod(x - first, range);
            if (postInfinity == InfinityCycleOffset) {
                offset = k * delta;
            }
            if (postInfinity == InfinityOscillate && std::fmod(k, 2.0f) != 0.0f) {
                x = last - m;
            } else {
                x = first + m;
            }
            break;
        }
        default:
            return V[n - 1];
        }
    }

    if (n == 1) {
        return V[0] + offset;
    }
    // No segment starts at the last key, so the one ending there is taken and i + 1 stays within
    // the arrays.
    const int32_t i = x == last ? n - 2 : FindKeyInterval(T, n, x);
    if (Out[i] == SteppedKeySlope || !interpolate) {
        return V[i] + offset;
    }

    const float h = T[i + 1] - T[i];
    if (!(h > 0.0f)) {
        return V[i] + offset;  // two keys at one time: no segment between them
    }
    const float dv = V[i + 1] - V[i];
    const float s0 = h * Out[i];
    const float s1 = h * In[i + 1];
    // Cached only past the stepped and zero-length exits, so the coefficients belong to a real
    // cubic. The offset stays out of them because it depends on the repeat, not on the segment.
    segment_ = i;
    // Hermite form in powers of d, with slopes scaled by h. For h = 2, values 0 and 4 and flat
    // slopes, a = -1 and b = 3, so d = 1 gives 2, the midpoint.
    a_ = (s0 + s1 - 2.0f * dv) / (h * h * h);
    b_ = (3.0f * dv - 2.0f * s0 - s1) / (h * h);
    c_ = Out[i];
    e_ = V[i];
    return Cubic(x) + offset;
}
