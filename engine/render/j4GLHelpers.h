#pragma once
// OpenGL helpers shared by the renderers and by the game's texture code:
// texture formats as OpenGL sees them, extension checks, and the
// compiled-vertex-array locks.
#include <cstdint>

#include "platform/glapi.h"

// The OpenGL description of a texture format (j4TextureFormat): internal
// format, pixel format and component type for uploads, and the bytes each
// stored texel takes. Each stored layout maps to the OpenGL format that reads
// it as it is: "RGB888" and "ARGB8888" texels (stored blue, green, red(,
// alpha)) go up as BGR and BGRA, the 16-bit formats as their packed types.
// "AlphaIntensity44" and "ARGB8332" have no packed OpenGL type: uploads
// expand them (see ExpandTexels), and the pixel format and type returned
// describe the expanded texels. "Palette8" goes up as luminance (nothing sets
// a palette). False, outputs unchanged, for format 0 and unknown formats.
bool TextureFormatToGL(int32_t format, GLint* internalFormat, GLenum* pixelFormat, GLenum* componentType,
                       int32_t* bytesPerPixel);

// Whether a texture format's texels must be expanded before upload, and the
// expansion of count texels into out (2 bytes per texel for
// "AlphaIntensity44", 4 for "ARGB8332").
bool TexelsNeedExpanding(int32_t format);
int32_t ExpandedBytesPerPixel(int32_t format);
void ExpandTexels(int32_t format, const uint8_t* in, int32_t count, uint8_t* out);

// Whether name is a whole word of the current context's extension string.
bool IsGLExtensionSupported(const char* name);

// Chooses what LockArrays and UnlockArrays do: the driver's
// glLockArraysEXT / glUnlockArraysEXT when the context offers
// "GL_EXT_compiled_vertex_array", nothing otherwise. Drawing code may always
// call them.
void InitCompiledVertexArrays();
extern void (*LockArrays)(GLint first, GLsizei count);
extern void (*UnlockArrays)();
