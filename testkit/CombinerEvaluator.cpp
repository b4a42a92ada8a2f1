/*
 * Computes on the CPU the colour a register-combiner programme gives one fragment. The registers
 * are filled from the inputs, each general stage reads them, works out its products and sums and
 * writes them back, and the final combiner turns what is left into one clamped colour. The
 * registers are the only state passed between stages, so stages must be given in the order they
 * run.
 */
#include "testkit/CombinerEvaluator.h"

#include <algorithm>

#include "engine/render/j4Combiner.h"

namespace testkit {

namespace {

using namespace j4rc;

struct Registers {
    Rgba zero, primary, secondary, texture0, texture1, constant0, constant1, spare0, spare1;

    // Names without a case, Zero among them, get the zero register. The stage writers skip Zero
    // and Discard so that it keeps reading as 0.
    Rgba* Find(std::uint32_t name)
    {
        switch (name) {
        case Primary: return &primary;
        case Secondary: return &secondary;
        case Texture0: return &texture0;
        case Texture1: return &texture1;
        case Constant0: return &constant0;
        case Constant1: return &constant1;
        case Spare0: return &spare0;
        case Spare1: return &spare1;
        default: return &zero;
        }
    }
};

// The two signed mappings let negatives through; the others cut them to 0 first, and only
// UnsignedInvert also caps at 1. ExpandNormal takes 0.75 to 0.5 and 0 to -1.
float Map(float x, std::uint32_t mapping)
{
    switch (mapping) {
    case UnsignedInvert: return 1.0f - std::clamp(x, 0.0f, 1.0f);
    case ExpandNormal: return 2.0f * std::max(x, 0.0f) - 1.0f;
    case ExpandNegate: return -2.0f * std::max(x, 0.0f) + 1.0f;
    case HalfBiasNormal: return std::max(x, 0.0f) - 0.5f;
    case HalfBiasNegate: return -std::max(x, 0.0f) + 0.5f;
    case SignedIdentity: return x;
    case SignedNegate: return -x;
    default: return std::max(x, 0.0f);  // unsigned identity
    }
}

struct Vec3 {
    float x, y, z;
};

// One input variable of the RGB portion.
Vec3 RGBInput(Registers& reg, const j4CombinerStage& stage, Variable v)
{
    // A variable's register, mapping and usage sit at the same offset v from three bases within
    // the half.
    const Rgba& r = *reg.Find(stage.words[RGBHalf + kInput + v]);
    const std::uint32_t mapping = stage.words[RGBHalf + kMapping + v];
    switch (stage.words[RGBHalf + kUsage + v]) {
    case Alpha: return {Map(r.a, mapping), Map(r.a, mapping), Map(r.a, mapping)};
    case Blue: return {Map(r.b, mapping), Map(r.b, mapping), Map(r.b, mapping)};
    default: return {Map(r.r, mapping), Map(r.g, mapping), Map(r.b, mapping)};
    }
}

float AlphaInput(Registers& reg, const j4CombinerStage& stage, Variable v)
{
    const Rgba& r = *reg.Find(stage.words[AlphaHalf + kInput + v]);
    const std::uint32_t mapping = stage.words[AlphaHalf + kMapping + v];
    // A usage other than Blue reads alpha, since this half handles one scalar per variable.
    return Map(stage.words[AlphaHalf + kUsage + v] == Blue ? r.b : r.a, mapping);
}

// An output: (x + bias) * scale, clamped to [-1, 1].
float Out(float x, std::uint32_t scale, std::uint32_t bias)
{
    // Bias is added before scaling: 0.75 with a bias of -0.5 and a scale of two gives 0.5.
    const float s = scale == ScaleByTwo ? 2.0f : scale == ScaleByFour ? 4.0f : scale == ScaleByOneHalf ? 0.5f : 1.0f;
    const float b = bias == BiasByNegativeOneHalf ? -0.5f : 0.0f;
    return std::clamp((x + b) * s, -1.0f, 1.0f);
}

}  // namespace

// Maps -1, 0 and 1 to 0, 0.5 and 1, which ExpandNormal undoes. Components outside that range are
// not clamped.
Rgba EncodeVector(float x, float y, float z, float a)
{
    return {0.5f + 0.5f * x, 0.5f + 0.5f * y, 0.5f + 0.5f * z, a};
}

Rgba EvaluateCombiners(const j4CombinerStage* stages, int count, const j4FinalCombiner& final,
                       const CombinerInputs& inputs)
{
    Registers reg;
    reg.primary = inputs.primary;
    reg.secondary = inputs.secondary;
    reg.texture0 = inputs.texture0;
    reg.texture1 = inputs.texture1;
    reg.constant0 = inputs.constant0;
    reg.constant1 = inputs.constant1;
    // A mux in the first stage thus selects on texture 0's alpha.
    reg.spare0.a = inputs.texture0.a;

    for (int i = 0; i < count; ++i) {
        const j4CombinerStage& s = stages[i];
        // RGB portion.
        const Vec3 a = RGBInput(reg, s, A), b = RGBInput(reg, s, B), c = RGBInput(reg, s, C), d = RGBInput(reg, s, D);
        const std::uint32_t flags = s.words[RGBHalf + kFlags];
        Vec3 ab{a.x * b.x, a.y * b.y, a.z * b.z};
        Vec3 cd{c.x * d.x, c.y * d.y, c.z * d.z};
        // The dot product is copied to all three channels, so the code below can treat it like a
        // componentwise product.
        if (flags & kABDot) {
            const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
            ab = {dot, dot, dot};
        }
        if (flags & kCDDot) {
            const float dot = c.x * d.x + c.y * d.y + c.z * d.z;
            cd = {dot, dot, dot};
        }
        const bool mux = (flags & kMux) != 0;
        // Read before this stage writes anything and shared by both halves, so a stage that writes
        // spare 0's alpha affects only later muxes. Exactly 0.5 picks CD.
        const bool pickCD = reg.spare0.a >= 0.5f;
        const Vec3 sum = mux ? (pickCD ? cd : ab) : Vec3{ab.x + cd.x, ab.y + cd.y, ab.z + cd.z};
        // Alpha portion, from the same registers.
        const float aa = AlphaInput(reg, s, A), ba = AlphaInput(reg, s, B), ca = AlphaInput(reg, s, C),
                    da = AlphaInput(reg, s, D);
        const std::uint32_t alphaFlags = s.words[AlphaHalf + kFlags];
        const float aba = aa * ba, cda = ca * da;
        const float suma = (alphaFlags & kMux) ? (pickCD ? cda : aba) : aba + cda;

        const std::uint32_t scale = s.words[RGBHalf + kScale];
        const std::uint32_t bias = s.words[RGBHalf + kBias];
        auto writeRGB = [&](std::uint32_t target, const Vec3& v) {
            if (target != Discard && target != Zero) {
                Rgba& r = *reg.Find(target);
                r.r = Out(v.x, scale, bias);
                r.g = Out(v.y, scale, bias);
                r.b = Out(v.z, scale, bias);
            }
        };
        const std::uint32_t alphaScale = s.words[AlphaHalf + kScale];
        const std::uint32_t alphaBias = s.words[AlphaHalf + kBias];
        auto writeAlpha = [&](std::uint32_t target, float v) {
            if (target != Discard && target != Zero) {
                reg.Find(target)->a = Out(v, alphaScale, alphaBias);
            }
        };
        // Both halves have read their inputs by now, so no output can feed its own stage. Where
        // two outputs name one register, the later write wins: AB, then CD, then the sum.
        writeRGB(s.words[RGBHalf + kABOutput], ab);
        writeRGB(s.words[RGBHalf + kCDOutput], cd);
        writeRGB(s.words[RGBHalf + kSumOutput], sum);
        writeAlpha(s.words[AlphaHalf + kABOutput], aba);
        writeAlpha(s.words[AlphaHalf + kCDOutput], cda);
        writeAlpha(s.words[AlphaHalf + kSumOutput], suma);
    }

    // The final combiner: A*B + (1-A)*C + D, alpha G; E*F is a register of its own.
    // Spare 0 plus the secondary colour, clamped: a register of its own too.
    const Rgba spare0Plus{std::clamp(reg.spare0.r + reg.secondary.r, 0.0f, 1.0f),
                          std::clamp(reg.spare0.g + reg.secondary.g, 0.0f, 1.0f),
                          std::clamp(reg.spare0.b + reg.secondary.b, 0.0f, 1.0f), 0};
    // ef is null while E and F are being read, as their product does not exist yet; ETimesF and
    // Spare0PlusSecondary then go to Find and read as zero.
    auto finalInput = [&](Variable v, const Rgba* ef) -> Vec3 {
        const std::uint32_t name = final.words[v];
        const Rgba& r = name == ETimesF && ef ? *ef : name == Spare0PlusSecondary && ef ? spare0Plus : *reg.Find(name);
        // The final words hold seven names, then seven mappings, then seven usages, each indexed
        // by variable.
        const std::uint32_t mapping = final.words[7 + v];
        auto m = [&](float x) {
            return mapping == UnsignedInvert ? 1.0f - std::clamp(x, 0.0f, 1.0f) : std::clamp(x, 0.0f, 1.0f);
        };
        switch (final.words[14 + v]) {
        case Alpha: return {m(r.a), m(r.a), m(r.a)};
        case Blue: return {m(r.b), m(r.b), m(r.b)};
        default: return {m(r.r), m(r.g), m(r.b)};
        }
    };
    const Vec3 e = finalInput(E, nullptr), f = finalInput(F, nullptr);
    const Rgba ef{e.x * f.x, e.y * f.y, e.z * f.z, 0};
    const Vec3 a = finalInput(A, &ef), b = finalInput(B, &ef), c = finalInput(C, &ef), d = finalInput(D, &ef);
    const Vec3 g = finalInput(G, &ef);
    // Clamping waits until D is added: A 0.5, B 1, C 1 and D 0.5 sum to 1.5 and give 1.
    auto mix = [](float av, float bv, float cv, float dv) {
        return std::clamp(av * bv + (1 - av) * cv + dv, 0.0f, 1.0f);
    };
    // Alpha takes G's x alone; with Alpha or Blue usage its three components are equal.
    return {mix(a.x, b.x, c.x, d.x), mix(a.y, b.y, c.y, d.y), mix(a.z, b.z, c.z, d.z), g.x};
}

}  // namespace testkit
