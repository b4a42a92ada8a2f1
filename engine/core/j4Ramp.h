#pragma once
// Ramps map a parameter t (normally a particle's relative age, 0 to 1) to a
// value through keys and an interpolation kind: j4Ramp to a float,
// j4ColorRamp to a colour. j4RampedFloat and j4RampedColor are small records
// inside other nodes that hold a value and an optional ramp; once their
// graph is read they may turn the ramp into an evenly sampled table.
//
// A sampled ramp keeps its keys: the table serves evaluation only, so the
// ramp writes the keys it was read with.
#include <cstdint>
#include <memory>

#include "engine/core/Vector.h"
#include "engine/core/j4Base.h"

// Interpolation kinds; graph files use the names of the first seven.
enum j4RampInterpolation : std::int32_t {
    RampNone = 0,
    RampLinear = 1,
    RampExponentialUp = 2,
    RampExponentialDown = 3,
    RampSmooth = 4,
    RampBump = 5,
    RampSpike = 6,
    RampSampled = 7,  // evenly spaced values without key times
};
extern const char* const j4RampInterpolationNames[];

// Program-wide sampling settings, 0 until the game sets both to 32 when it
// builds a scene: ramped floats sample their ramp when the flag is set,
// ramped colours when the count is.
extern std::uint32_t RampSampleFlag;
extern std::uint32_t RampSampleCount;

class j4Ramp : public j4Base {
    J4_NODE_TYPE(j4Ramp, j4TypeRamp)
    J4_NODE_ATTRIBUTES(j4Ramp)

public:
    j4Ramp() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Section "RAMP"; false for a key count the file cannot hold.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Ramps are not cloned: null.
    j4Base* Clone(j4Base* target) override;

    // The value at t; t outside 0 to 1 wraps into it. 0 without keys.
    float Evaluate(float t) const;
    // Replaces the keys by n keys at time 2^31 with value 1. False (no
    // keys) for a negative n or when memory runs out.
    bool AllocateKeys(std::int32_t n);
    // Evaluation from now on reads count samples of the ramp taken evenly
    // from t = 0 to t = 1 (a count below 1 changes nothing).
    void Resample(std::int32_t count);
    bool IsSampled() const { return sampleCount_ > 0; }

    std::int32_t Interpolation = RampNone;
    std::int32_t nKeys = 0;
    float* KeyTimeArray = nullptr;
    float* KeyValueArray = nullptr;

protected:
    ~j4Ramp() override;

private:
    std::int32_t allocated_ = 0;  // keys the arrays hold, whatever nKeys says
    std::unique_ptr<float[]> samples_;
    std::int32_t sampleCount_ = 0;
};

class j4ColorRamp : public j4Base {
    J4_NODE_TYPE(j4ColorRamp, j4TypeColorRamp)
    J4_NODE_ATTRIBUTES(j4ColorRamp)

public:
    j4ColorRamp() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Section "COLOR_RAMP"; false for a key count the file cannot hold.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    j4Base* Clone(j4Base* target) override;

    // The colour at t; t outside 0 to 1 wraps into it. Black without keys.
    void Evaluate(Vector3D* color, float t) const;
    // Replaces the keys by n white keys at time 2^31.
    bool AllocateKeys(std::int32_t n);
    // Evaluation from now on reads count samples of scale * colour + bias
    // taken evenly from t = 0 to t = 1.
    void Resample(std::int32_t count, float scale, float bias);
    bool IsSampled() const { return sampleCount_ > 0; }

    std::int32_t Interpolation = RampNone;
    std::int32_t nKeys = 0;
    float* KeyTimeArray = nullptr;
    Vector3D* KeyColorArray = nullptr;

protected:
    ~j4ColorRamp() override;

private:
    std::int32_t allocated_ = 0;
    std::unique_ptr<Vector3D[]> samples_;
    std::int32_t sampleCount_ = 0;
};

// A float between Min and Max that follows a ramp, or Min without one.
struct j4RampedFloat {
    float Min = 0.0f;
    float Max = 0.0f;
    j4NodeRef Ramp;

    // Min + (Max - Min) * the ramp's value at t, or Min.
    float Evaluate(float t) const;
    // Resolves the ramp; samples it when RampSampleFlag is set.
    void Resolve(j4NodeLookup* graph);
    // The ramp, when the reference holds one.
    const j4Ramp* GetRamp() const;
};

// A colour: without a ramp (First, Second, Third) is the colour; with one,
// the ramp's colour mapped from 0..1 into First..Second.
struct j4RampedColor {
    float First = 0.0f;
    float Second = 0.0f;
    float Third = 0.0f;
    j4NodeRef Ramp;

    void Evaluate(Vector3D* color, float t) const;
    // Resolves the ramp; samples it when RampSampleCount is set.
    void Resolve(j4NodeLookup* graph);
    const j4ColorRamp* GetRamp() const;
};

// Three values under one name: Min, Max and the ramp reference. True only
// when all three were read.
bool ReadRampedFloat(j4GraphReader* reader, const char* name, j4RampedFloat* record);
bool WriteRampedFloat(j4GraphWriter* writer, const char* name, const j4RampedFloat* record);
// Four values under one name: First, Second, Third and the ramp reference.
bool ReadRampedColor(j4GraphReader* reader, const char* name, j4RampedColor* record);
bool WriteRampedColor(j4GraphWriter* writer, const char* name, const j4RampedColor* record);
