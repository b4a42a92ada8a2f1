#pragma once
// j4AnimationCurve: a keyed float function of one input. Every animated value
// of a scene (a joint angle, a translation, a light intensity, a clip's root
// motion) is a curve whose CurrentValue is connected to the attribute it
// drives. Curves are evaluated as sources of the nodes that read them, and by
// the animation manager's clips.
#include <cstdint>

#include "engine/core/j4Base.h"
#include "engine/core/j4CurveKeys.h"

class j4AnimationCurve : public j4Base {
    J4_NODE_TYPE(j4AnimationCurve, j4TypeAnimationCurve)
    J4_NODE_ATTRIBUTES(j4AnimationCurve)

public:
    j4AnimationCurve() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Pulls the inputs, shifts the times, takes the time as input when
    // UseCurrentTime is set, and evaluates CurrentValue.
    void SetTime(float time) override;
    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // False for a key count the file cannot hold.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Clone is j4Base's: a cloned curve is a plain node (graphs share curves).

    // The curve's value at input.
    virtual float Evaluate(float input);

    // Replaces the keys by n zero keys; the reader fills them afterwards.
    bool SetKeyCount(std::int32_t n) { return Keys.SetKeyCount(n); }

    float InputValue = 0.0f;
    bool UseCurrentTime = true;  // false: InputValue comes from a connection or a script
    float CurrentValue = 0.0f;
    // The keys with their count, arrays, infinity modes and interpolation
    // switch ("nKeys" ... "DoInterpolate").
    j4CurveKeys Keys;

protected:
    ~j4AnimationCurve() override = default;
};
