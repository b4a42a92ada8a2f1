/*
 * Translates the engine's texture formats into OpenGL upload parameters, widens the two formats
 * OpenGL cannot read as stored, and picks the functions behind the vertex-array locks. Describe is
 * the one table of formats, and TextureFormatToGL copies a matching row to the caller. For a
 * format that TexelsNeedExpanding accepts, an uploader sizes its buffer with
 * ExpandedBytesPerPixel, fills it with ExpandTexels and uploads that instead. The two lock
 * pointers are shared global state, set by InitCompiledVertexArrays, which asks about the current
 * context and so has to run after one is made current.
 */
#include "engine/render/j4GLHelpers.h"

#include "engine/render/j4RenderTypes.h"
#include "platform/gl.h"

namespace {

// The bytes field measures the texel as stored, which for the two expanded formats is less than
// what goes to OpenGL: 1 against 2, and 2 against 4.
struct GLFormat {
    GLint internalFormat;
    GLenum pixelFormat;
    GLenum type;
    int32_t bytes;
};

// Writes out only when the format has a row, so on false the caller's structure still holds
// whatever it held before.
bool Describe(int32_t format, GLFormat& out)
{
    switch (format) {
    case TexturePalette8:
        out = {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1};
        return true;
    case TextureAlpha8:
        out = {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, 1};
        return true;
    case TextureIntensity8:
        out = {GL_INTENSITY8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1};
        return true;
    case TextureRGB332:
        out = {GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, 1};
        return true;
    case TextureYIQ442:
        // No YIQ in OpenGL: the Y nibble leads the byte, so the byte reads
        // as its luminance.
        out = {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1};
        return true;
    case TextureAlphaIntensity44:
        out = {GL_LUMINANCE4_ALPHA4, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 1};  // expanded to 88
        return true;
    case TextureRGB565:
        out = {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
        return true;
    case TextureBGR565:
        out = {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV, 2};
        return true;
    case TextureARGB1555:
        // The _REV types put the first component in the lowest bits: with GL_BGRA, blue takes bits
        // 0 to 4 and alpha bit 15.
        out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
        return true;
    case TextureABGR1555:
        out = {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
        return true;
    case TextureARGB4444:
        out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
        return true;
    case TextureABGR4444:
        out = {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
        return true;
    case TextureARGB8332:
        out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 2};  // expanded to RGBA bytes
        return true;
    case TextureAYIQ8422:
        // Luminance from the YIQ byte, alpha from the high byte.
        out = {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2};
        return true;
    case TextureAlphaPalette88:
    case TextureAlphaIntensity88:
        out = {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2};
        return true;
    case TextureRGB888:
        out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3};
        return true;
    case TextureARGB8888:
        out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
        return true;
    case TextureABGR8888:
    case TextureRGBA8888:
    case TextureBGRA8888:
        out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
        return true;
    default:
        return false;
    }
}

void NoLock(GLint, GLsizei) {}
void NoUnlock() {}
// Through the table at call time, so that a wrapped table sees the calls.
void DriverLock(GLint first, GLsizei count) { plat::gl.LockArraysEXT(first, count); }
void DriverUnlock() { plat::gl.UnlockArraysEXT(); }

}  // namespace

// Both pointers start at the empty functions, so a draw before InitCompiledVertexArrays has
// something to call.
void (*LockArrays)(GLint, GLsizei) = NoLock;
void (*UnlockArrays)() = NoUnlock;

bool TextureFormatToGL(int32_t format, GLint* internalFormat, GLenum* pixelFormat, GLenum* componentType,
                       int32_t* bytesPerPixel)
{
    // Left unset until Describe succeeds, which is why the outputs are copied only after the test.
    GLFormat f;
    if (!Describe(format, f)) {
        return false;
    }
    *internalFormat = f.internalFormat;
    *pixelFormat = f.pixelFormat;
    *componentType = f.type;
    *bytesPerPixel = f.bytes;
    return true;
}

bool TexelsNeedExpanding(int32_t format)
{
    return format == TextureAlphaIntensity44 || format == TextureARGB8332;
}

int32_t ExpandedBytesPerPixel(int32_t format)
{
    // Returns 0 for a format that uploads as stored. The formats named here must stay the same as
    // those in TexelsNeedExpanding and ExpandTexels.
    return format == TextureAlphaIntensity44 ? 2 : format == TextureARGB8332 ? 4 : 0;
}

// The output is larger than the input, so the two buffers must not overlap. Other formats write
// nothing.
void ExpandTexels(int32_t format, const uint8_t* in, int32_t count, uint8_t* out)
{
    // Scales an n-bit field to 0..255 by repeating its bits.
    auto widen = [](unsigned value, unsigned bits) {
        unsigned result = 0;
        // For 3 bits the shifts are 5, 2 and -1: the value 5 gives 160 | 20 | 2 = 182, and 7 gives
        // 255.
        for (int shift = 8 - static_cast<int>(bits); shift > -static_cast<int>(bits); shift -= static_cast<int>(bits))
            result |= shift >= 0 ? value << shift : value >> -shift;
        return static_cast<uint8_t>(result & 0xFF);
    };
    if (format == TextureAlphaIntensity44) {
        for (int32_t i = 0; i < count; ++i) {
            out[2 * i] = widen(in[i] & 0x0F, 4);      // intensity: low nibble
            out[2 * i + 1] = widen(in[i] >> 4, 4);    // alpha: high nibble
        }
    } else if (format == TextureARGB8332) {
        for (int32_t i = 0; i < count; ++i) {
            const unsigned rgb = in[2 * i];  // red 3, green 3, blue 2 bits from the top
            // A colour byte of 0xE1 becomes red 255, green 0 and blue 85.
            out[4 * i] = widen(rgb >> 5, 3);
            out[4 * i + 1] = widen((rgb >> 2) & 0x7, 3);
            out[4 * i + 2] = widen(rgb & 0x3, 2);
            out[4 * i + 3] = in[2 * i + 1];
        }
    }
}

bool IsGLExtensionSupported(const char* name)
{
    return name != nullptr && plat::CurrentContextHasExtension(name);
}

void InitCompiledVertexArrays()
{
    if (IsGLExtensionSupported("GL_EXT_compiled_vertex_array")) {
        LockArrays = DriverLock;
        UnlockArrays = DriverUnlock;
    } else {
        // Set again here so that a later context without the extension drops the driver functions
        // chosen for an earlier one.
        LockArrays = NoLock;
        UnlockArrays = NoUnlock;
    }
}
