#pragma once
// The keys of an animation curve and their evaluation: a piecewise cubic
// Hermite spline through (time, value) keys with an in and an out slope per
// key, stepped keys, and five ways of extending the curve before its first
// and after its last key. The curve node holds one of these; it keeps the
// segment of its last evaluation so that slowly advancing inputs cost neither
// a search nor new coefficients.
#include <cstdint>

// How a curve continues before its first key (pre) and after its last (post).
enum j4InfinityWrap : uint32_t {
    InfinityConstant = 0,
    InfinityLinear = 1,
    InfinityCycle = 2,
    InfinityCycleOffset = 3,
    InfinityOscillate = 4,
};
inline constexpr const char* InfinityWrapNames[] = {"Constant", "Linear", "Cycle", "CycleOffset", "Oscillate", nullptr};

// An out slope of this value marks a stepped key: the curve holds the key's
// value until the next key.
inline constexpr float SteppedKeySlope = 3.4028235e38f;

class j4CurveKeys {
public:
    j4CurveKeys() = default;
    ~j4CurveKeys();
    j4CurveKeys(const j4CurveKeys&) = delete;
    j4CurveKeys& operator=(const j4CurveKeys&) = delete;

    // Replaces the four arrays by n zeros each. False (and nothing changed)
    // for a negative count or when memory runs out.
    bool SetKeyCount(int32_t n);

    // The key count as the node's "nKeys" attribute holds it. Evaluation never
    // reads past the arrays SetKeyCount made, whatever is written here.
    int32_t& KeyCount() { return count_; }
    int32_t KeyCount() const { return count_; }
    // The four arrays: null when SetKeyCount made none.
    float* Times() { return times_; }
    float* Values() { return values_; }
    float* InSlopes() { return inSlopes_; }
    float* OutSlopes() { return outSlopes_; }
    const float* Times() const { return times_; }
    const float* Values() const { return values_; }
    const float* InSlopes() const { return inSlopes_; }
    const float* OutSlopes() const { return outSlopes_; }
    // Where the array pointers live, for the node's array attributes.
    float** TimesSlot() { return &times_; }
    float** ValuesSlot() { return &values_; }
    float** InSlopesSlot() { return &inSlopes_; }
    float** OutSlopesSlot() { return &outSlopes_; }

    uint32_t preInfinity = InfinityConstant;
    uint32_t postInfinity = InfinityConstant;
    bool interpolate = true;  // false: every key holds until the next

    // The curve's value at x.
    float Evaluate(float x);
    // Forgets the cached segment; needed after the keys were written.
    void InvalidateCache() { segment_ = -1; }
    // The keys that exist both by count and in the arrays.
    int32_t UsableCount() const;

private:
    float Cubic(float x) const;

    void Free();

    float* times_ = nullptr;
    float* values_ = nullptr;
    float* inSlopes_ = nullptr;
    float* outSlopes_ = nullptr;
    int32_t count_ = 0;
    int32_t allocated_ = 0;

    // The segment of the last interpolated evaluation, its key count and its
    // coefficients ((a d + b) d + c) d + e with d = x - T[segment].
    int32_t segment_ = -1;
    int32_t segmentCount_ = 0;
    float a_ = 0, b_ = 0, c_ = 0, e_ = 0;
};
