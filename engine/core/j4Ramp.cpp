/*
 * Evaluates keyed curves of floats or colours over a parameter from 0 to 1, and reads and writes
 * them as sections of a graph stream. Both node classes share EvaluateRamp, which prefers a
 * sampled table and otherwise finds and blends the keys around t. AllocateKeys replaces the owned
 * key arrays, Resample builds the table from them, and Read drops the table once new keys are in.
 * The ramped records map a linked ramp's result onto their own range. Their Resolve may sample the
 * linked ramp, so the two sampling globals have to be set before it runs.
 */
#include "engine/core/j4Ramp.h"

#include <cmath>
#include <new>

#include "engine/core/FindKeyInterval.h"
#include "engine/core/j4GraphStream.h"
#include "platform/debug.h"

// The order has to match the interpolation constants from RampNone to RampSpike, because Read
// stores the enum value straight into Interpolation.
const char* const j4RampInterpolationNames[] = {
    "None", "Linear", "ExponentialUp", "ExponentialDown", "Smooth", "Bump", "Spike", nullptr,
};

// Consulted when ramped records resolve: the float record tests the flag, the colour record tests
// the count for non-zero.
std::uint32_t RampSampleFlag = 0;
std::uint32_t RampSampleCount = 0;

namespace {

// Lies far beyond the 0 to 1 range of t. While all keys still hold it, evaluation stops at the
// first key and returns its initial value of 1.
constexpr float kUnsetKeyTime = 2147483648.0f;

// Reduces a key value to one number, so that Bump and Spike can tell rising intervals from falling
// ones. A colour counts by the sum of its channels, which gives all three the same easing.
float Sum(float v)
{
    return v;
}

float Sum(const Vector3D& c)
{
    return c.x + c.y + c.z;
}

float Mix(float a, float b, float u)
{
    // This form returns exactly a at u = 0 and exactly b at u = 1 for finite values.
    return a * (1.0f - u) + b * u;
}

Vector3D Mix(const Vector3D& a, const Vector3D& b, float u)
{
    return {Mix(a.x, b.x, u), Mix(a.y, b.y, u), Mix(a.z, b.z, u)};
}

// Brings t into 0 to 1: below 0 it wraps from above (-0.25 gives 0.75, -1
// gives 1), above 1 it keeps its fraction (2 gives 0).
float WrapParameter(float t)
{
    // Infinities and NaN must not reach the conversions to an integer index in EvaluateRamp, where
    // the result would be undefined.
    if (!std::isfinite(t)) {
        return 0.0f;
    }
    if (t < 0.0f) {
        return t - std::trunc(t) + 1.0f;
    }
    // Exactly 1 passes unchanged, so the end of the ramp can be reached instead of wrapping to its
    // start.
    if (t > 1.0f) {
        return t - std::trunc(t);
    }
    return t;
}

// The evaluation both ramps share; Value is float or Vector3D.
template <typename Value>
Value EvaluateRamp(std::int32_t interpolation, std::int32_t count, const float* times, const Value* values,
                   std::int32_t sampleCount, const Value* samples, float t)
{
    // A sampled table overrides keys and interpolation, and is read without blending. With 4
    // samples, t = 0.5 picks index 2, while t = 1 computes index 4, which the clamp brings back to
    // 3.
    if (sampleCount > 0) {
        t = WrapParameter(t);
        const auto index = static_cast<std::int32_t>(static_cast<float>(sampleCount) * t);
        return samples[index < sampleCount - 1 ? index : sampleCount - 1];
    }
    // With no usable keys the result is a value-initialised Value, 0 for a float; the tests below
    // read times[0] and need at least one key.
    if (count < 1) {
        return Value{};
    }
    t = WrapParameter(t);
    if (interpolation == RampSampled) {
        // A table without times: the keys are the samples.
        const auto index = static_cast<std::int32_t>(static_cast<float>(count) * t);
        return values[index < count - 1 ? index : count - 1];
    }
    // Outside the keyed range the end values hold. These two tests also settle a ramp of one key,
    // so the search below always has two or more and can use i + 1.
    if (t <= times[0]) {
        return values[0];
    }
    if (t >= times[count - 1]) {
        return values[count - 1];
    }
    const std::int32_t i = FindKeyInterval(times, count, t);
    // Stepped: the value of the interval's first key holds until the next key.
    if (interpolation == RampNone) {
        return values[i];
    }
    const float span = times[i + 1] - times[i];
    // Keys at one time (or out of order) leave the interval's first value.
    float u = span > 0.0f ? (t - times[i]) / span : 0.0f;
    const float first = Sum(values[i]);
    const float second = Sum(values[i + 1]);
    // Both curves keep 0 and 1 fixed: up starts slowly (0.5 gives 0.25), down ends slowly (0.5
    // gives 0.75).
    const auto up = [](float x) { return x * x; };
    const auto down = [](float x) { return 1.0f - (1.0f - x) * (1.0f - x); };
    switch (interpolation) {
    case RampExponentialUp: u = up(u); break;
    case RampExponentialDown: u = down(u); break;
    case RampSmooth: u = u * u * (3.0f - 2.0f * u); break;
    // Bump levels off towards the higher key and leaves it slowly, which rounds the peaks; Spike
    // does the reverse and sharpens them. Halfway from 0 up to 1, Bump gives 0.75 and Spike 0.25.
    // Equal sums take the down curve in both.
    case RampBump: u = first > second ? up(u) : down(u); break;
    case RampSpike: u = first < second ? up(u) : down(u); break;
    // Linear and unknown kinds keep u as it is.
    default: break;
    }
    return Mix(values[i], values[i + 1], u);
}

// Samples taken at t = 0, step, 2 step ... (step accumulated in single
// precision, as the tables always were).
template <typename Value, typename Sample>
std::unique_ptr<Value[]> SampleRamp(std::int32_t count, Sample sample)
{
    // Running out of memory returns null rather than throwing, and the callers then keep the table
    // they had. They also make sure that count is at least 1.
    std::unique_ptr<Value[]> table(new (std::nothrow) Value[static_cast<std::size_t>(count)]);
    if (!table) {
        return nullptr;
    }
    // Dividing by count - 1 spreads the samples over both ends: five give a step of 0.25 and t =
    // 0, 0.25, 0.5, 0.75 and 1. A single sample avoids the division by zero and is taken at t = 0.
    const float step = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
    float t = 0.0f;
    for (std::int32_t k = 0; k < count; ++k) {
        table[k] = sample(t);
        t += step;
    }
    return table;
}

// nKeys is also exposed as an attribute, apart from the arrays, so it is limited to what
// AllocateKeys really made: 10 keys over 4 allocated count as 4, and a negative number as 0.
std::int32_t Usable(std::int32_t count, std::int32_t allocated)
{
    return count <= 0 ? 0 : (count < allocated ? count : allocated);
}

const char* NameOf(const j4Base& node)
{
    // Printing a null pointer with %s is undefined, hence the substitute.
    return node.NodeName.Text() ? node.NodeName.Text() : "(unnamed)";
}

// The interpolation as graph files name it; a sampled ramp (which keeps its
// keys) and an unknown kind write their keys as linear.
std::uint32_t FileInterpolation(std::int32_t interpolation)
{
    return interpolation >= RampNone && interpolation <= RampSpike ? static_cast<std::uint32_t>(interpolation)
                                                                    : std::uint32_t{RampLinear};
}

}  // namespace

// ------------------------------------------------------------------- j4Ramp

j4Base* j4Ramp::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Ramp;
}

j4Ramp::~j4Ramp()
{
    // The node owns its key arrays, so whatever is stored in these pointers must come from new[].
    // The sample table frees itself.
    delete[] KeyTimeArray;
    delete[] KeyValueArray;
}

void j4Ramp::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    // Despite its name, this attribute is the interpolation kind, not an evaluated result.
    table.Add("CurrentValue", AttributeLong, &AttributeField<&j4Ramp::Interpolation>);
    table.Add("nKeys", AttributeLong, &AttributeField<&j4Ramp::nKeys>);
    table.Add("KeyTimeArray", AttributeFloatPointer, &AttributeField<&j4Ramp::KeyTimeArray>, 9);
    table.Add("KeyValueArray", AttributeFloatPointer, &AttributeField<&j4Ramp::KeyValueArray>, 9);
}

// Replaces the keys without copying the old ones. Both new arrays must exist before the old are
// deleted, so a failure leaves the ramp as it was. Zero keys is a valid request. An existing
// sample table stays in force until Read or Resample changes it.
bool j4Ramp::AllocateKeys(std::int32_t n)
{
    if (n < 0) {
        return false;
    }
    std::unique_ptr<float[]> times(new (std::nothrow) float[static_cast<std::size_t>(n)]);
    std::unique_ptr<float[]> values(new (std::nothrow) float[static_cast<std::size_t>(n)]);
    if (!times || !values) {
        return false;
    }
    for (std::int32_t k = 0; k < n; ++k) {
        times[k] = kUnsetKeyTime;
        values[k] = 1.0f;
    }
    delete[] KeyTimeArray;
    delete[] KeyValueArray;
    KeyTimeArray = times.release();
    KeyValueArray = values.release();
    // Set together, so that Usable accepts every new key.
    nKeys = allocated_ = n;
    return true;
}

float j4Ramp::Evaluate(float t) const
{
    return EvaluateRamp(Interpolation, Usable(nKeys, allocated_), KeyTimeArray, KeyValueArray, sampleCount_,
                        samples_.get(), t);
}

void j4Ramp::Resample(std::int32_t count)
{
    // A count below 1 keeps the present table; it does not clear it.
    if (count < 1) {
        return;
    }
    // Always from the keys, so sampling again gives the same table.
    const std::int32_t keys = Usable(nKeys, allocated_);
    // Passing no samples forces evaluation from the keys even when a table already exists.
    auto table = SampleRamp<float>(count, [&](float t) {
        return EvaluateRamp<float>(Interpolation, keys, KeyTimeArray, KeyValueArray, 0, nullptr, t);
    });
    if (table) {
        samples_ = std::move(table);
        sampleCount_ = count;
    }
}

bool j4Ramp::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("RAMP");
    // Preset so that Interpolation gets a defined value even if ReadEnum stores nothing.
    std::uint32_t interpolation = RampNone;
    reader->ReadEnum("Interpolation", &interpolation, j4RampInterpolationNames, 1);
    Interpolation = static_cast<std::int32_t>(interpolation);
    std::int32_t n = 0;
    // A key takes two floats in the binary form.
    if (!reader->ReadCount("NumberKeys", &n, 2 * sizeof(float)) || !AllocateKeys(n)) {
        // The section is closed on this path too. The previous keys and samples remain, but
        // Interpolation has already been replaced.
        plat::DebugPrintf("j4Ramp: %s has no readable key count\n", NameOf(*this));
        reader->EndSection();
        return false;
    }
    reader->Read("KeyTime", KeyTimeArray, n);
    reader->Read("KeyValue", KeyValueArray, n);
    reader->EndSection();
    // The old table was taken from the previous keys, and Evaluate would go on preferring it to
    // the new ones.
    samples_.reset();
    sampleCount_ = 0;
    return true;
}

// Saves the keys and never the sampled table. Each call stands before "&& ok", so later writes and
// EndSection still run after a failure; with the operands swapped they would be skipped.
bool j4Ramp::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    // The same clamped count goes into the file and bounds both array writes, so the arrays are
    // never read past their allocation.
    const std::int32_t n = Usable(nKeys, allocated_);
    const std::uint32_t interpolation = FileInterpolation(Interpolation);
    ok = writer->BeginSection("RAMP") && ok;
    ok = writer->WriteEnum("Interpolation", &interpolation, j4RampInterpolationNames, 1) && ok;
    ok = writer->Write("NumberKeys", &n, 1) && ok;
    ok = writer->Write("KeyTime", KeyTimeArray, n) && ok;
    ok = writer->Write("KeyValue", KeyValueArray, n) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4Ramp::Clone(j4Base*)
{
    return nullptr;
}

// -------------------------------------------------------------- j4ColorRamp

j4Base* j4ColorRamp::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4ColorRamp;
}

j4ColorRamp::~j4ColorRamp()
{
    delete[] KeyTimeArray;
    delete[] KeyColorArray;
}

void j4ColorRamp::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("CurrentValue", AttributeLong, &AttributeField<&j4ColorRamp::Interpolation>);
    table.Add("nKeys", AttributeLong, &AttributeField<&j4ColorRamp::nKeys>);
    table.Add("KeyTimeArray", AttributeFloatPointer, &AttributeField<&j4ColorRamp::KeyTimeArray>, 9);
    table.Add("KeyColorArray", AttributeVector3DPointer, &AttributeField<&j4ColorRamp::KeyColorArray>, 9);
}

// Works as j4Ramp::AllocateKeys does, with white as the initial colour: the old arrays go only
// after both new ones exist.
bool j4ColorRamp::AllocateKeys(std::int32_t n)
{
    if (n < 0) {
        return false;
    }
    std::unique_ptr<float[]> times(new (std::nothrow) float[static_cast<std::size_t>(n)]);
    std::unique_ptr<Vector3D[]> colors(new (std::nothrow) Vector3D[static_cast<std::size_t>(n)]);
    if (!times || !colors) {
        return false;
    }
    for (std::int32_t k = 0; k < n; ++k) {
        times[k] = kUnsetKeyTime;
        colors[k] = {1.0f, 1.0f, 1.0f};
    }
    delete[] KeyTimeArray;
    delete[] KeyColorArray;
    KeyTimeArray = times.release();
    KeyColorArray = colors.release();
    nKeys = allocated_ = n;
    return true;
}

void j4ColorRamp::Evaluate(Vector3D* color, float t) const
{
    *color = EvaluateRamp(Interpolation, Usable(nKeys, allocated_), KeyTimeArray, KeyColorArray, sampleCount_,
                          samples_.get(), t);
}

// Scale and bias go into the table alone and the keys stay unchanged, so repeated calls do not
// compound. With scale 2 and bias -1, a channel of 0.75 is stored as 0.5.
void j4ColorRamp::Resample(std::int32_t count, float scale, float bias)
{
    if (count < 1) {
        return;
    }
    const std::int32_t keys = Usable(nKeys, allocated_);
    auto table = SampleRamp<Vector3D>(count, [&](float t) {
        const Vector3D c =
            EvaluateRamp<Vector3D>(Interpolation, keys, KeyTimeArray, KeyColorArray, 0, nullptr, t);
        return Vector3D{scale * c.x + bias, scale * c.y + bias, scale * c.z + bias};
    });
    if (table) {
        samples_ = std::move(table);
        sampleCount_ = count;
    }
}

bool j4ColorRamp::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("COLOR_RAMP");
    std::uint32_t interpolation = RampNone;
    reader->ReadEnum("Interpolation", &interpolation, j4RampInterpolationNames, 1);
    Interpolation = static_cast<std::int32_t>(interpolation);
    std::int32_t n = 0;
    // A key takes four floats in the binary form.
    if (!reader->ReadCount("NumberKeys", &n, 4 * sizeof(float)) || !AllocateKeys(n)) {
        plat::DebugPrintf("j4ColorRamp: %s has no readable key count\n", NameOf(*this));
        reader->EndSection();
        return false;
    }
    reader->Read("KeyTime", KeyTimeArray, n);
    // n counts whole colours here, three floats each; with the key time that makes the four floats
    // per key used to check the count.
    reader->Read("KeyColor", KeyColorArray, n);
    reader->EndSection();
    // Once the table is gone, Evaluate works from the keys just read until the ramp is sampled
    // again.
    samples_.reset();
    sampleCount_ = 0;
    return true;
}

bool j4ColorRamp::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    // Limits the count and both arrays to the allocated keys, as in j4Ramp::Write.
    const std::int32_t n = Usable(nKeys, allocated_);
    const std::uint32_t interpolation = FileInterpolation(Interpolation);
    ok = writer->BeginSection("COLOR_RAMP") && ok;
    ok = writer->WriteEnum("Interpolation", &interpolation, j4RampInterpolationNames, 1) && ok;
    ok = writer->Write("NumberKeys", &n, 1) && ok;
    ok = writer->Write("KeyTime", KeyTimeArray, n) && ok;
    ok = writer->Write("KeyColor", KeyColorArray, n) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4ColorRamp::Clone(j4Base*)
{
    return nullptr;
}

// ------------------------------------------------------------ ramped values

const j4Ramp* j4RampedFloat::GetRamp() const
{
    j4Base* node = Ramp.Get();
    // The exact type test is what makes the cast valid; a link to any other kind of node counts as
    // having no ramp.
    return node && node->IsExactType(j4TypeRamp) ? static_cast<const j4Ramp*>(node) : nullptr;
}

float j4RampedFloat::Evaluate(float t) const
{
    const j4Ramp* ramp = GetRamp();
    // The ramp's value is a fraction of the range: Min 2, Max 6 and a ramp value of 0.25 give 3.
    // Values outside 0 to 1 go beyond the range, and without a ramp the result is constantly Min.
    return ramp ? Min + (Max - Min) * ramp->Evaluate(t) : Min;
}

void j4RampedFloat::Resolve(j4NodeLookup* graph)
{
    // The link has to be resolved before GetRamp looks through it. Sampling changes the ramp node
    // itself, so every record linked to that node then reads the table.
    Ramp.Resolve(graph);
    if (const j4Ramp* ramp = GetRamp(); ramp && RampSampleFlag != 0) {
        const_cast<j4Ramp*>(ramp)->Resample(static_cast<std::int32_t>(RampSampleCount));
    }
}

const j4ColorRamp* j4RampedColor::GetRamp() const
{
    j4Base* node = Ramp.Get();
    return node && node->IsExactType(j4TypeColorRamp) ? static_cast<const j4ColorRamp*>(node) : nullptr;
}

void j4RampedColor::Evaluate(Vector3D* color, float t) const
{
    const j4ColorRamp* ramp = GetRamp();
    // Without a ramp the three numbers are the channels of a fixed colour. With one, First and
    // Second become the ends of a range shared by all channels and Third is not used.
    if (!ramp) {
        *color = {First, Second, Third};
        return;
    }
    Vector3D c;
    // Each channel moves separately between the ends: First 0.2, Second 0.6 and a channel of 0.5
    // give 0.4.
    ramp->Evaluate(&c, t);
    *color = {First + (Second - First) * c.x, First + (Second - First) * c.y, First + (Second - First) * c.z};
}

void j4RampedColor::Resolve(j4NodeLookup* graph)
{
    Ramp.Resolve(graph);
    if (const j4ColorRamp* ramp = GetRamp(); ramp && RampSampleCount != 0) {
        // Scale 1 and bias 0 store the ramp's own colours unaltered.
        const_cast<j4ColorRamp*>(ramp)->Resample(static_cast<std::int32_t>(RampSampleCount), 1.0f, 0.0f);
    }
}

// All three fields go under the same name, so only their order tells them apart; it must stay the
// same as in WriteRampedFloat. Every read is attempted even after one has failed.
bool ReadRampedFloat(j4GraphReader* reader, const char* name, j4RampedFloat* record)
{
    bool ok = reader->Read(name, &record->Min, 1);
    ok = reader->Read(name, &record->Max, 1) && ok;
    ok = reader->Read(name, &record->Ramp, 1) && ok;
    return ok;
}

bool WriteRampedFloat(j4GraphWriter* writer, const char* name, const j4RampedFloat* record)
{
    bool ok = writer->Write(name, &record->Min, 1);
    ok = writer->Write(name, &record->Max, 1) && ok;
    ok = writer->Write(name, &record->Ramp, 1) && ok;
    return ok;
}

// Follows the same scheme with three numbers before the link, in the order WriteRampedColor uses.
bool ReadRampedColor(j4GraphReader* reader, const char* name, j4RampedColor* record)
{
    bool ok = reader->Read(name, &record->First, 1);
    ok = reader->Read(name, &record->Second, 1) && ok;
    ok = reader->Read(name, &record->Third, 1) && ok;
    ok = reader->Read(name, &record->Ramp, 1) && ok;
    return ok;
}

// Third is written even when a ramp is linked, so the record always has four entries.
bool WriteRampedColor(j4GraphWriter* writer, const char* name, const j4RampedColor* record)
{
    bool ok = writer->Write(name, &record->First, 1);
    ok = writer->Write(name, &record->Second, 1) && ok;
    ok = writer->Write(name, &record->Third, 1) && ok;
    ok = writer->Write(name, &record->Ramp, 1) && ok;
    return ok;
}
