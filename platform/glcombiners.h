#pragma once
// Register-combiner state as GL_NV_register_combiners defines it, and its
// translation into an ARB fragment program. Nothing here calls OpenGL: the
// emulated entries of platform/gl record into a CombinerState, and at draw
// time the program text made here is compiled (once per distinct key).
//
// The arithmetic, in short: registers hold signed values in [-1, 1]; each
// general combiner reads four variables A to D per portion (RGB or alpha)
// through an input mapping, forms A·B (or A.B), C·D (or C.D) and their sum
// (or a mux on spare 0's alpha), scales and biases the three and writes them
// to registers after all its inputs were read; the final combiner makes
// A·B + (1 - A)·C + D for the colour and G for the alpha.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/glapi.h"

namespace plat {

struct CombinerInput {
    GLenum input;
    GLenum mapping;
    GLenum usage;  // GL_RGB, GL_ALPHA or GL_BLUE

    bool operator==(const CombinerInput&) const = default;
};

struct CombinerPortion {
    CombinerInput variables[4];  // A, B, C, D
    GLenum abOutput;
    GLenum cdOutput;
    GLenum sumOutput;
    GLenum scale;  // GL_NONE or a GL_SCALE_BY_* value
    GLenum bias;   // GL_NONE or GL_BIAS_BY_NEGATIVE_ONE_HALF_NV
    bool abDotProduct;
    bool cdDotProduct;
    bool muxSum;
};

struct GeneralCombiner {
    CombinerPortion rgb;
    CombinerPortion alpha;
};

struct CombinerState {
    static constexpr int kMaxGeneralCombiners = 8;
    static constexpr int kTextureUnits = 4;  // TEXTURE0_ARB to TEXTURE3_ARB

    // The initial state of GL_NV_register_combiners: each general combiner
    // puts primary colour times its own unit's texture into spare 0; the
    // final combiner blends spare 0 plus the secondary colour with the fog.
    CombinerState();

    GeneralCombiner general[kMaxGeneralCombiners];
    CombinerInput final[7];  // A to G
    int generalCount = 1;
    bool colorSumClamp = true;
    float constant0[4] = {0, 0, 0, 0};
    float constant1[4] = {0, 0, 0, 0};
};

enum class TextureTarget : uint8_t { None, Texture2D, CubeMap };

// What the program also depends on: the target each texture unit has
// enabled (a cube map wins over a 2D texture, as in fixed-function
// texturing), and the fog set-up when the state reads GL_FOG.
struct CombinerEnvironment {
    TextureTarget units[CombinerState::kTextureUnits] = {};
    bool fogEnabled = false;
    GLenum fogMode = GL_EXP;
};

// Whether an input of the state in use reads the fog register.
bool CombinerStateReadsFog(const CombinerState& state);
// The texture units whose registers the state in use names, one bit each;
// unit 0 always, since spare 0's alpha starts as texture 0's.
unsigned CombinerTextureUnits(const CombinerState& state);

// Everything that changes the program text, as words: equal keys give the
// same program. Units the state does not name and the fog when it is not
// read leave the key alone.
std::vector<uint32_t> CombinerProgramKey(const CombinerState& state, const CombinerEnvironment& environment);

// The "!!ARBfp1.0" text. Constant colours 0 and 1 are read from the
// program environment parameters 0 and 1.
std::string TranslateCombiners(const CombinerState& state, const CombinerEnvironment& environment);

// Argument checks of the combiner entries.
bool IsGeneralCombinerInput(GLenum input);
bool IsFinalCombinerInput(GLenum input, int variable);  // variable 0 (A) to 6 (G)
bool IsCombinerOutput(GLenum output);
bool IsGeneralCombinerMapping(GLenum mapping);
bool IsFinalCombinerMapping(GLenum mapping);
bool IsCombinerScale(GLenum scale);
bool IsCombinerBias(GLenum bias);

}  // namespace plat
