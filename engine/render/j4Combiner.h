#pragma once
// Register-combiner programmes as the shaders build them and the renderers of
// cards with register combiners consume them. The values are those of
// GL_NV_register_combiners, so a renderer hands them to OpenGL unchanged.
//
// A general combiner stage record (j4CombinerStage) holds an RGB half in
// words 0-18 and an alpha half in words 19-37, each laid out as: inputs of
// the variables A, B, C, D (4 words), their mappings (4), their component
// usages (4), the AB, CD and sum outputs, scale, bias, portion, and one word
// whose first three bytes are the AB dot-product, CD dot-product and
// mux-sum flags. A final combiner record (j4FinalCombiner) holds the inputs
// of the variables A to G (7 words), their mappings (7) and usages (7).
#include <cstdint>

#include "engine/render/j4RenderTypes.h"

namespace j4rc {

// Registers.
inline constexpr std::uint32_t Zero = 0;            // GL_ZERO
inline constexpr std::uint32_t Constant0 = 0x852A;  // GL_CONSTANT_COLOR0_NV
inline constexpr std::uint32_t Constant1 = 0x852B;  // GL_CONSTANT_COLOR1_NV
inline constexpr std::uint32_t Primary = 0x852C;    // GL_PRIMARY_COLOR_NV
inline constexpr std::uint32_t Secondary = 0x852D;  // GL_SECONDARY_COLOR_NV
inline constexpr std::uint32_t Spare0 = 0x852E;     // GL_SPARE0_NV
inline constexpr std::uint32_t Spare1 = 0x852F;     // GL_SPARE1_NV
inline constexpr std::uint32_t Discard = 0x8530;    // GL_DISCARD_NV
inline constexpr std::uint32_t ETimesF = 0x8531;    // GL_E_TIMES_F_NV
inline constexpr std::uint32_t Spare0PlusSecondary = 0x8532;  // GL_SPARE0_PLUS_SECONDARY_COLOR_NV
inline constexpr std::uint32_t Texture0 = 0x84C0;   // GL_TEXTURE0_ARB
inline constexpr std::uint32_t Texture1 = 0x84C1;   // GL_TEXTURE1_ARB

// Input mappings.
inline constexpr std::uint32_t UnsignedIdentity = 0x8536;  // GL_UNSIGNED_IDENTITY_NV
inline constexpr std::uint32_t UnsignedInvert = 0x8537;    // GL_UNSIGNED_INVERT_NV
inline constexpr std::uint32_t ExpandNormal = 0x8538;      // GL_EXPAND_NORMAL_NV
inline constexpr std::uint32_t ExpandNegate = 0x8539;      // GL_EXPAND_NEGATE_NV
inline constexpr std::uint32_t HalfBiasNormal = 0x853A;    // GL_HALF_BIAS_NORMAL_NV
inline constexpr std::uint32_t HalfBiasNegate = 0x853B;    // GL_HALF_BIAS_NEGATE_NV
inline constexpr std::uint32_t SignedIdentity = 0x853C;    // GL_SIGNED_IDENTITY_NV
inline constexpr std::uint32_t SignedNegate = 0x853D;      // GL_SIGNED_NEGATE_NV

// Component usages and portions.
inline constexpr std::uint32_t Blue = 0x1905;   // GL_BLUE
inline constexpr std::uint32_t Alpha = 0x1906;  // GL_ALPHA
inline constexpr std::uint32_t RGB = 0x1907;    // GL_RGB

// Output scale and bias.
inline constexpr std::uint32_t None = 0;              // GL_NONE
inline constexpr std::uint32_t ScaleByTwo = 0x853E;   // GL_SCALE_BY_TWO_NV
inline constexpr std::uint32_t ScaleByFour = 0x853F;  // GL_SCALE_BY_FOUR_NV
inline constexpr std::uint32_t ScaleByOneHalf = 0x8540;         // GL_SCALE_BY_ONE_HALF_NV
inline constexpr std::uint32_t BiasByNegativeOneHalf = 0x8541;  // GL_BIAS_BY_NEGATIVE_ONE_HALF_NV

// The variables of a general stage, and the halves of its record.
enum Variable : int { A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6 };
enum Half : int { RGBHalf = 0, AlphaHalf = 19 };

// Word offsets within one half of a general stage record.
inline constexpr int kInput = 0, kMapping = 4, kUsage = 8, kABOutput = 12, kCDOutput = 13, kSumOutput = 14, kScale = 15,
                     kBias = 16, kPortion = 17, kFlags = 18;
// Bytes of the flags word.
inline constexpr std::uint32_t kABDot = 0x1, kCDDot = 0x100, kMux = 0x10000;

// Sets one input variable of a half.
inline void SetInput(j4CombinerStage& stage, Half half, Variable v, std::uint32_t input, std::uint32_t mapping,
                     std::uint32_t usage)
{
    stage.words[half + kInput + v] = input;
    stage.words[half + kMapping + v] = mapping;
    stage.words[half + kUsage + v] = usage;
}

// Sets the outputs of a half (scale and bias none unless given, flags cleared
// unless given). The portion is the half's own.
inline void SetOutput(j4CombinerStage& stage, Half half, std::uint32_t ab, std::uint32_t cd, std::uint32_t sum,
                      std::uint32_t flags = 0, std::uint32_t scale = None)
{
    stage.words[half + kABOutput] = ab;
    stage.words[half + kCDOutput] = cd;
    stage.words[half + kSumOutput] = sum;
    stage.words[half + kScale] = scale;
    stage.words[half + kBias] = None;
    stage.words[half + kPortion] = half == RGBHalf ? RGB : Alpha;
    stage.words[half + kFlags] = flags;
}

inline void SetFinal(j4FinalCombiner& final, Variable v, std::uint32_t input, std::uint32_t mapping,
                     std::uint32_t usage)
{
    final.words[v] = input;
    final.words[7 + v] = mapping;
    final.words[14 + v] = usage;
}

}  // namespace j4rc
