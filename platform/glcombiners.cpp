/*
 * Translates a register-combiner state into the text of an ARB fragment program, and builds a key
 * that identifies that text. TranslateCombiners declares the registers as program temporaries,
 * loads textures, colours and fog into them, emits the general combiners in order and ends with
 * the final combiner, so values pass from stage to stage in those temporaries. The key and the
 * text find the units and the fog they depend on through the same helper functions; anything new
 * that alters the text must also go into the key. The predicates at the end say which enums each
 * slot accepts. Nothing here calls GL or keeps state between calls.
 */
#include "platform/glcombiners.h"

#include <cstdio>

namespace plat {

namespace {

// For colour slots only: the alpha slots in the constructor spell out their own zero, with
// GL_ALPHA as usage.
constexpr CombinerInput kZero{GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB};

// The upper bound matters to callers, which use r - GL_TEXTURE0_ARB as a shift count and as the
// number in a register name.
bool IsTextureRegister(GLenum r)
{
    return r >= GL_TEXTURE0_ARB && r < GL_TEXTURE0_ARB + CombinerState::kTextureUnits;
}

// The program's name of a register. Texture registers are temporaries
// t0 to t3 loaded from the units; the primary and secondary colours are
// copied into temporaries because combiners may write them.
std::string RegisterName(GLenum r)
{
    // These names must match the PARAM and TEMP declarations that TranslateCombiners writes, or
    // the program will not assemble.
    switch (r) {
    case GL_CONSTANT_COLOR0_NV:
        return "c0";
    case GL_CONSTANT_COLOR1_NV:
        return "c1";
    case GL_FOG:
        return "fog";
    case GL_PRIMARY_COLOR_NV:
        return "pri";
    case GL_SECONDARY_COLOR_NV:
        return "sec";
    case GL_SPARE0_NV:
        return "s0";
    case GL_SPARE1_NV:
        return "s1";
    // ef and s0s get their values only after the last general combiner, so they hold nothing
    // useful before that.
    case GL_E_TIMES_F_NV:
        return "ef";
    case GL_SPARE0_PLUS_SECONDARY_COLOR_NV:
        return "s0s";
    default:
        if (IsTextureRegister(r))
            return std::string(1, 't').append(std::to_string(r - GL_TEXTURE0_ARB));
        // GL_ZERO and any unknown enum end here. The name is a program constant, so it can be read
        // but not written.
        return "zero";
    }
}

// The swizzle that gives a component usage: the colour, or one component
// replicated.
const char* Swizzle(GLenum usage)
{
    // GL_RGB needs no swizzle, as the write mask already pairs the components. GL_BLUE lets an
    // alpha slot read a colour component: "MAX vA.w, pri.zzzz, zero" puts blue into w.
    return usage == GL_ALPHA ? ".wwww" : usage == GL_BLUE ? ".zzzz" : "";
}

// dst.mask = mapping(component usage of the register).
void EmitInput(std::string& out, const char* dst, const char* mask, const CombinerInput& in)
{
    // Most mappings take two instructions: the first puts the clamped source into dst, the second
    // reads dst back. The mask keeps both away from the other components, because the colour and
    // alpha inputs share one temporary.
    const std::string d = std::string(dst) + mask;
    const std::string src = RegisterName(in.input) + Swizzle(in.usage);
    switch (in.mapping) {
    // Clamps to [0, 1] and then inverts: 0.3 gives 0.7, and -0.5 gives 1.
    case GL_UNSIGNED_INVERT_NV:
        out += "MOV_SAT " + d + ", " + src + ";\nSUB " + d + ", one, " + dst + ";\n";
        break;
    // Stretches [0, 1] to [-1, 1], as for a normal stored in a texture: 0.75 gives 0.5, and 0 or
    // less gives -1.
    case GL_EXPAND_NORMAL_NV:
        out += "MAX " + d + ", " + src + ", zero;\nMAD " + d + ", " + dst + ", two, minusOne;\n";
        break;
    // The same stretch with the sign turned: 0.75 gives -0.5.
    case GL_EXPAND_NEGATE_NV:
        out += "MAX " + d + ", " + src + ", zero;\nMAD " + d + ", " + dst + ", minusTwo, one;\n";
        break;
    // 0.75 gives 0.25, and 0 or less gives -0.5; the negated form below gives -0.25 and 0.5.
    case GL_HALF_BIAS_NORMAL_NV:
        out += "MAX " + d + ", " + src + ", zero;\nSUB " + d + ", " + dst + ", half;\n";
        break;
    case GL_HALF_BIAS_NEGATE_NV:
        out += "MAX " + d + ", " + src + ", zero;\nSUB " + d + ", half, " + dst + ";\n";
        break;
    // The two signed mappings skip the clamp, so negative register values survive.
    case GL_SIGNED_IDENTITY_NV:
        out += "MOV " + d + ", " + src + ";\n";
        break;
    case GL_SIGNED_NEGATE_NV:
        out += "MOV " + d + ", -" + src + ";\n";
        break;
    // Only the lower end is clamped here; a value written by a general combiner is already at most
    // one.
    default:  // GL_UNSIGNED_IDENTITY_NV
        out += "MAX " + d + ", " + src + ", zero;\n";
        break;
    }
}

// GL_NONE falls to the default and leaves the value unscaled.
float ScaleOf(GLenum scale)
{
    switch (scale) {
    case GL_SCALE_BY_TWO_NV:
        return 2.0f;
    case GL_SCALE_BY_FOUR_NV:
        return 4.0f;
    case GL_SCALE_BY_ONE_HALF_NV:
        return 0.5f;
    default:
        return 1.0f;
    }
}

float BiasOf(GLenum bias)
{
    return bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV ? -0.5f : 0.0f;
}

// A program constant "{r, r, r, a}".
std::string Constant(float rgb, float alpha)
{
    char text[64];
    // The buffer is large enough for any finite float: "%.6g" gives at most 12 characters, as in
    // "-1.23457e-05", so four of them with separators, braces and the terminator take 57.
    std::snprintf(text, sizeof text, "{%.6g, %.6g, %.6g, %.6g}", static_cast<double>(rgb), static_cast<double>(rgb),
                  static_cast<double>(rgb), static_cast<double>(alpha));
    return text;
}

// One portion's products and sum into ab, cd and sum, under mask.
void EmitPortion(std::string& out, const CombinerPortion& p, const char* mask, bool rgb)
{
    // The dot product flags count for the colour portion only. DP3 leaves one number in dot.x, and
    // the MOV spreads it over all the components in the mask.
    const std::string m = mask;
    if (rgb && p.abDotProduct)
        out += "DP3 dot.x, vA, vB;\nMOV ab" + m + ", dot.x;\n";
    else
        out += "MUL ab" + m + ", vA, vB;\n";
    if (rgb && p.cdDotProduct)
        out += "DP3 dot.x, vC, vD;\nMOV cd" + m + ", dot.x;\n";
    else
        out += "MUL cd" + m + ", vC, vD;\n";
    // CMP takes ab when dot.y is negative, else cd. A spare 0 alpha of 0.25 gives -0.25 and picks
    // AB; exactly 0.5 gives 0 and picks CD.
    if (p.muxSum)  // spare 0's alpha, as it was before this combiner: below one half picks AB
        out += "SUB dot.y, s0.w, half.w;\nCMP sum" + m + ", dot.y, ab, cd;\n";
    else
        out += "ADD sum" + m + ", ab, cd;\n";
}

void EmitWrite(std::string& out, GLenum output, const char* mask, const char* value)
{
    // GL_DISCARD_NV needs its own test because IsCombinerOutput accepts it. Without it,
    // RegisterName would return "zero" and the program would try to write to a constant.
    if (output == GL_DISCARD_NV || !IsCombinerOutput(output))
        return;
    out += "MOV " + RegisterName(output) + mask + ", " + value + ";\n";
}

void EmitGeneralCombiner(std::string& out, const GeneralCombiner& c, int index)
{
    out += "# general combiner " + std::to_string(index) + "\n";
    static const char* const kVariables[4] = {"vA", "vB", "vC", "vD"};
    // Colour and alpha inputs fill different components of the same four temporaries, so both
    // portions can be computed before any register changes.
    for (int v = 0; v < 4; ++v) {
        EmitInput(out, kVariables[v], ".xyz", c.rgb.variables[v]);
        EmitInput(out, kVariables[v], ".w", c.alpha.variables[v]);
    }
    EmitPortion(out, c.rgb, ".xyz", true);
    EmitPortion(out, c.alpha, ".w", false);

    // Outputs are (value + bias) * scale, clamped to [-1, 1].
    const float sr = ScaleOf(c.rgb.scale);
    const float sa = ScaleOf(c.alpha.scale);
    // Multiplying the bias by the scale beforehand lets one MAD do both steps: (v - 0.5) * 2
    // becomes v * 2 - 1, so 0.75 gives 0.5.
    const float br = BiasOf(c.rgb.bias) * sr;
    const float ba = BiasOf(c.alpha.bias) * sa;
    const bool identity = sr == 1.0f && sa == 1.0f && br == 0.0f && ba == 0.0f;
    const std::string scale = Constant(sr, sa);
    const std::string bias = Constant(br, ba);
    // Each pass handles all four components at once, with the colour factors in xyz and the alpha
    // factors in w. Discarded results are processed too; EmitWrite drops them later.
    for (const char* r : {"ab", "cd", "sum"}) {
        const std::string name = r;
        if (!identity)
            out += "MAD " + name + ", " + name + ", " + scale + ", " + bias + ";\n";
        // The clamp runs even when the MAD is left out, since a sum or a dot product can leave the
        // range by itself: 0.8 + 0.7 is cut to 1.
        out += "MAX " + name + ", " + name + ", minusOne;\nMIN " + name + ", " + name + ", one;\n";
    }
    // Every input was read above; the writes come last.
    EmitWrite(out, c.rgb.abOutput, ".xyz", "ab");
    // Moves run in order, so if two outputs of a portion name the same register the later one
    // stays. Colour and alpha may share a register because their masks do not overlap.
    EmitWrite(out, c.rgb.cdOutput, ".xyz", "cd");
    EmitWrite(out, c.rgb.sumOutput, ".xyz", "sum");
    EmitWrite(out, c.alpha.abOutput, ".w", "ab");
    EmitWrite(out, c.alpha.cdOutput, ".w", "cd");
    EmitWrite(out, c.alpha.sumOutput, ".w", "sum");
}

// The final combiner takes its inputs clamped to [0, 1].
void EmitFinalInput(std::string& out, const char* dst, const char* mask, const CombinerInput& in)
{
    // Any mapping other than the invert is treated as a plain clamp: -0.25 gives 0 here, and 1
    // when inverted.
    const std::string d = std::string(dst) + mask;
    const std::string src = RegisterName(in.input) + Swizzle(in.usage);
    if (in.mapping == GL_UNSIGNED_INVERT_NV)
        out += "MOV_SAT " + d + ", " + src + ";\nSUB " + d + ", one, " + dst + ";\n";
    else
        out += "MOV_SAT " + d + ", " + src + ";\n";
}

// Calls f with the register of every input that takes part, repeats included. Combiners from
// generalCount on are skipped, so settings left in them have no effect on the result; the final
// combiner's inputs are always visited.
template <class F>
void ForEachInputInUse(const CombinerState& state, F f)
{
    for (int i = 0; i < state.generalCount; ++i) {
        for (const CombinerInput& in : state.general[i].rgb.variables)
            f(in.input);
        for (const CombinerInput& in : state.general[i].alpha.variables)
            f(in.input);
    }
    for (const CombinerInput& in : state.final)
        f(in.input);
}

// The final combiner is absent because it has no selectable output: its result goes straight to
// the fragment colour.
template <class F>
void ForEachOutputInUse(const CombinerState& state, F f)
{
    for (int i = 0; i < state.generalCount; ++i) {
        for (const CombinerPortion* p : {&state.general[i].rgb, &state.general[i].alpha}) {
            f(p->abOutput);
            f(p->cdOutput);
            f(p->sumOutput);
        }
    }
}

uint32_t Word(bool b)
{
    return b ? 1u : 0u;
}

}  // namespace

CombinerState::CombinerState()
{
    // All stages get defaults, not just the active ones, so that raising generalCount later
    // exposes a usable stage: primary colour times texture, written to spare 0.
    for (int i = 0; i < kMaxGeneralCombiners; ++i) {
        // Stage i uses texture i and wraps round when there are more stages than units. With four
        // units, stage 5 would use texture 1.
        const GLenum texture = GL_TEXTURE0_ARB + static_cast<GLenum>(i % kTextureUnits);
        CombinerPortion& rgb = general[i].rgb;
        rgb.variables[0] = {GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
        rgb.variables[1] = {texture, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
        rgb.variables[2] = kZero;
        rgb.variables[3] = kZero;
        CombinerPortion& alpha = general[i].alpha;
        alpha.variables[0] = {GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
        alpha.variables[1] = {texture, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
        alpha.variables[2] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
        alpha.variables[3] = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
        for (CombinerPortion* p : {&rgb, &alpha}) {
            p->abOutput = GL_SPARE0_NV;
            p->cdOutput = GL_DISCARD_NV;
            p->sumOutput = GL_DISCARD_NV;
            p->scale = GL_NONE;
            p->bias = GL_NONE;
            p->abDotProduct = p->cdDotProduct = p->muxSum = false;
        }
    }
    // These defaults blend from the fog colour to spare 0 plus secondary colour by the fog factor,
    // and take alpha from spare 0. The slots are A to G in order, so 4 and 5 are the E and F
    // factors and 6 is alpha.
    final[0] = {GL_FOG, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
    final[1] = {GL_SPARE0_PLUS_SECONDARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
    final[2] = {GL_FOG, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
    final[3] = kZero;
    final[4] = kZero;
    final[5] = kZero;
    final[6] = {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
}

// Looks at what the combiners read, not at whether fog is enabled. The environment decides that
// later.
bool CombinerStateReadsFog(const CombinerState& state)
{
    bool fog = false;
    ForEachInputInUse(state, [&](GLenum r) { fog = fog || r == GL_FOG; });
    return fog;
}

unsigned CombinerTextureUnits(const CombinerState& state)
{
    // Unit 0 is always included, because the program starts spare 0's alpha from t0.w even when no
    // combiner names texture 0. A state that names only texture 2 gives binary 101, which is 5.
    unsigned units = 1u;
    auto note = [&](GLenum r) {
        if (IsTextureRegister(r))
            units |= 1u << (r - GL_TEXTURE0_ARB);
    };
    ForEachInputInUse(state, note);
    // Written registers count as well: a texture register used only as an output still needs its
    // TEMP declaration.
    ForEachOutputInUse(state, note);
    return units;
}

// Equal keys mean equal program text. The constant colours and the fog colour, density and range
// are left out on purpose: the program reads them from GL state when it runs, so changing them
// needs no new program.
std::vector<uint32_t> CombinerProgramKey(const CombinerState& state, const CombinerEnvironment& environment)
{
    std::vector<uint32_t> key;
    // With four units, 8 covers the two leading words, the units and the two fog words. Each
    // combiner adds 40, two portions of 4 * 3 + 8 words, and the seven final inputs add 21. Two
    // combiners make 109.
    key.reserve(8 + 40 * static_cast<size_t>(state.generalCount) + 21);
    key.push_back(static_cast<uint32_t>(state.generalCount));
    key.push_back(Word(state.colorSumClamp));
    auto input = [&](const CombinerInput& in) {
        key.push_back(in.input);
        key.push_back(in.mapping);
        key.push_back(in.usage);
    };
    for (int i = 0; i < state.generalCount; ++i) {
        for (const CombinerPortion* p : {&state.general[i].rgb, &state.general[i].alpha}) {
            for (const CombinerInput& in : p->variables)
                input(in);
            key.insert(key.end(), {p->abOutput, p->cdOutput, p->sumOutput, p->scale, p->bias, Word(p->abDotProduct),
                                   Word(p->cdDotProduct), Word(p->muxSum)});
        }
    }
    for (const CombinerInput& in : state.final)
        input(in);
    const unsigned units = CombinerTextureUnits(state);
    // A unit the program does not use is entered as 0, so binding something else there does not
    // produce another key for the same text.
    for (int u = 0; u < CombinerState::kTextureUnits; ++u)
        key.push_back((units & (1u << u)) != 0 ? static_cast<uint32_t>(environment.units[u]) : 0u);
    // The length may vary without ambiguity, because the inputs already in the key settle whether
    // the fog words follow. The mode is blanked when fog is off, as the text then ignores it.
    if (CombinerStateReadsFog(state)) {
        key.push_back(Word(environment.fogEnabled));
        key.push_back(environment.fogEnabled ? environment.fogMode : 0u);
    }
    return key;
}

std::string TranslateCombiners(const CombinerState& state, const CombinerEnvironment& environment)
{
    std::string out;
    out.reserve(4096);
    // The "!!ARBfp1.0" header has to be the very start of the string. c0 and c1 are bound to
    // environment parameters 0 and 1, which must hold the combiner constant colours when drawing.
    out += "!!ARBfp1.0\n"
           "PARAM c0 = program.env[0];\n"
           "PARAM c1 = program.env[1];\n"
           "PARAM zero = {0, 0, 0, 0};\n"
           "PARAM one = {1, 1, 1, 1};\n"
           "PARAM minusOne = {-1, -1, -1, -1};\n"
           "PARAM two = {2, 2, 2, 2};\n"
           "PARAM minusTwo = {-2, -2, -2, -2};\n"
           "PARAM half = {0.5, 0.5, 0.5, 0.5};\n"
           "TEMP pri, sec, s0, s1, fog, vA, vB, vC, vD, ab, cd, sum, dot, ef, s0s, col;\n";

    // Texture registers: what each named unit's enabled target gives.
    const unsigned units = CombinerTextureUnits(state);
    for (int u = 0; u < CombinerState::kTextureUnits; ++u) {
        if ((units & (1u << u)) == 0)
            continue;
        const std::string t = std::string(1, 't').append(std::to_string(u));
        const std::string n = std::to_string(u);
        out += "TEMP " + t + ";\n";
        switch (environment.units[u]) {
        case TextureTarget::Texture2D:
            // As fixed-function 2D texturing: s/q, t/q.
            out += "TXP " + t + ", fragment.texcoord[" + n + "], texture[" + n + "], 2D;\n";
            break;
        // A cube map is looked up by direction, so its coordinate is not divided by q.
        case TextureTarget::CubeMap:
            out += "TEX " + t + ", fragment.texcoord[" + n + "], texture[" + n + "], CUBE;\n";
            break;
        // A unit that is named but has neither target reads as zero in all components, alpha
        // included.
        default:
            out += "MOV " + t + ", zero;\n";
            break;
        }
    }
    // Temporaries have no defined value at the start, so the spares are set here. This must follow
    // the texture loads, since spare 0's alpha comes from t0.
    out += "MOV pri, fragment.color.primary;\n"
           "MOV sec, fragment.color.secondary;\n"
           "MOV s0, zero;\n"
           "MOV s0.w, t0.w;\n"
           "MOV s1, zero;\n";
    if (CombinerStateReadsFog(state)) {
        // The fog colour, and the fog factor in alpha (1: no fog).
        out += "MOV fog, state.fog.color;\n";
        // Fog that is off gives a factor of 1 and not 0, so the default final combiner passes the
        // fragment colour through unchanged.
        if (!environment.fogEnabled) {
            out += "MOV fog.w, one.w;\n";
        } else if (environment.fogMode == GL_LINEAR) {
            // params.z is the fog end and params.w is 1 / (end - start). With start 50 and end
            // 100, a coordinate of 75 gives 25 * 0.02 = 0.5.
            out += "SUB dot.x, state.fog.params.z, fragment.fogcoord.x;\n"
                   "MUL_SAT fog.w, dot.x, state.fog.params.w;\n";
        } else {
            // e^-x = 2^(-x log2 e); GL_EXP2 squares x first.
            out += "MUL dot.x, state.fog.params.x, fragment.fogcoord.x;\n";
            // The square covers density times coordinate together. For density 0.5 and coordinate
            // 4, x is 2: GL_EXP gives e^-2, about 0.135, and GL_EXP2 gives e^-4, about 0.018.
            if (environment.fogMode == GL_EXP2)
                out += "MUL dot.x, dot.x, dot.x;\n";
            out += "MUL dot.x, dot.x, -1.442695;\n"
                   "EX2_SAT fog.w, dot.x;\n";
        }
    }

    for (int i = 0; i < state.generalCount; ++i)
        EmitGeneralCombiner(out, state.general[i], i);

    out += "# final combiner\n";
    // E and F borrow vA and vB, so their product must be stored in ef before the loop below loads
    // A to D into the same temporaries. That loop may itself read ef and s0s, which is the other
    // reason they come first.
    EmitFinalInput(out, "vA", ".xyz", state.final[4]);
    EmitFinalInput(out, "vB", ".xyz", state.final[5]);
    out += "MUL ef.xyz, vA, vB;\nMOV ef.w, zero.w;\n";
    out += state.colorSumClamp ? "ADD_SAT s0s.xyz, s0, sec;\n" : "ADD s0s.xyz, s0, sec;\n";
    out += "MOV s0s.w, zero.w;\n";
    static const char* const kVariables[4] = {"vA", "vB", "vC", "vD"};
    for (int v = 0; v < 4; ++v)
        EmitFinalInput(out, kVariables[v], ".xyz", state.final[v]);
    // Alpha goes directly into col.w; the colour instructions that follow write only xyz and leave
    // it alone.
    EmitFinalInput(out, "col", ".w", state.final[6]);
    // LRP computes A * B + (1 - A) * C, then D is added. With A 0.25, B 0.8 and C 0.4 this is 0.2
    // + 0.3 = 0.5; a D of 0.7 would make 1.2, which is cut to 1.
    out += "LRP col.xyz, vA, vB, vC;\n"
           "ADD_SAT col.xyz, col, vD;\n"
           "MOV result.color, col;\n"
           "END\n";
    return out;
}

// Leaves out E times F and the spare 0 plus secondary sum, which are computed only after the
// general combiners.
bool IsGeneralCombinerInput(GLenum input)
{
    switch (input) {
    case GL_ZERO:
    case GL_CONSTANT_COLOR0_NV:
    case GL_CONSTANT_COLOR1_NV:
    case GL_FOG:
    case GL_PRIMARY_COLOR_NV:
    case GL_SECONDARY_COLOR_NV:
    case GL_SPARE0_NV:
    case GL_SPARE1_NV:
        return true;
    default:
        return IsTextureRegister(input);
    }
}

// variable counts the slots from A as 0. E and F cannot read the product, as it is made from them,
// and alpha (6) is refused both special inputs as well.
bool IsFinalCombinerInput(GLenum input, int variable)
{
    if (input == GL_E_TIMES_F_NV || input == GL_SPARE0_PLUS_SECONDARY_COLOR_NV)
        return variable >= 0 && variable < 4;  // A to D only
    return IsGeneralCombinerInput(input);
}

// The constant colours, fog and zero are readable but are no valid destination.
bool IsCombinerOutput(GLenum output)
{
    switch (output) {
    case GL_DISCARD_NV:
    case GL_PRIMARY_COLOR_NV:
    case GL_SECONDARY_COLOR_NV:
    case GL_SPARE0_NV:
    case GL_SPARE1_NV:
        return true;
    default:
        return IsTextureRegister(output);
    }
}

bool IsGeneralCombinerMapping(GLenum mapping)
{
    // Relies on the eight mapping enums having consecutive values, from unsigned identity to
    // signed negate.
    return mapping >= GL_UNSIGNED_IDENTITY_NV && mapping <= GL_SIGNED_NEGATE_NV;
}

// Matches the two cases EmitFinalInput tells apart; the signed mappings make no sense for inputs
// held to [0, 1].
bool IsFinalCombinerMapping(GLenum mapping)
{
    return mapping == GL_UNSIGNED_IDENTITY_NV || mapping == GL_UNSIGNED_INVERT_NV;
}

bool IsCombinerScale(GLenum scale)
{
    // GL_NONE stands for a factor of one; ScaleOf would also turn an unlisted enum into one, so a
    // bad value has to be caught here.
    return scale == GL_NONE || scale == GL_SCALE_BY_TWO_NV || scale == GL_SCALE_BY_FOUR_NV ||
           scale == GL_SCALE_BY_ONE_HALF_NV;
}

bool IsCombinerBias(GLenum bias)
{
    // Minus one half is the only bias besides none, and BiasOf gives 0 for anything else.
    return bias == GL_NONE || bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV;
}

}  // namespace plat
