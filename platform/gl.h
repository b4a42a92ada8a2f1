#pragma once
// OpenGL contexts: what WGL and the device contexts of windows were to the
// engine. A drawable is something a context draws into (a window, a
// headless pixel buffer); its pixel format is chosen once; contexts are
// created for a drawable and made current on it. Two back-ends:
//  - Window (the program's): SDL2 windows and their GL contexts;
//  - Headless (tests): EGL on Mesa's surfaceless platform, drawing into
//    pbuffers on the llvmpipe rasteriser; no X server needed.
// The probe drawable stands in for the engine's hidden probe window: a
// hidden 50x50 window, or a 50x50 pbuffer with the headless back-end.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/glapi.h"
#include "platform/msgqueue.h"

namespace plat {

enum class GLBackend { Window, Headless };
// Chooses the back-end for drawables and contexts made from now on (the
// program keeps Window; tests take Headless through testkit).
void SetGLBackend(GLBackend backend);
GLBackend GetGLBackend();

// Starts what the back-end needs (SDL video, or the EGL display). False
// when it cannot start (a debugger line says why).
bool StartGL();

enum class GLDrawable : uint32_t { None = 0 };
enum class GLContext : uint32_t { None = 0 };

// Window back-end: the drawable of an open window with a GL surface
// (None for an unknown window, or with the headless back-end). Releasing it
// leaves the window open.
GLDrawable GetWindowDrawable(WindowId window);
// Headless back-end: a pixel buffer of that size, which gets its storage
// when its pixel format is set. None with the window back-end.
GLDrawable CreateHeadlessDrawable(int width, int height);
// A hidden 50x50 window at (1,1), or a 50x50 pixel buffer. Releasing it
// destroys the window.
GLDrawable CreateProbeDrawable();
// Forgets the drawable and frees what it owns (its pbuffer or probe window).
// A context still current on it is released first.
bool ReleaseDrawable(GLDrawable drawable);

struct GLPixelFormat {
    int colorBits = 32;  // red + green + blue (+ alpha): 16 gives 5-6-5, 32 gives 8-8-8(-8)
    int alphaBits = 0;
    int depthBits = 16;
    int stencilBits = 0;
    bool doubleBuffer = true;
};
// Sets the drawable's pixel format to the closest the back-end offers: the
// colour layout as asked, and alpha, depth and stencil at least as asked
// where it can. A window's format is fixed when it opens (RGBA8, depth 24,
// stencil 8, double-buffered); a request it cannot meet fails. Only once per
// drawable, like SetPixelFormat: a second call fails.
bool SetPixelFormat(GLDrawable drawable, const GLPixelFormat& request);
// The format actually set (false before SetPixelFormat). A pbuffer is
// single-buffered: it reports doubleBuffer false.
bool DescribePixelFormat(GLDrawable drawable, GLPixelFormat& out);
// The drawable's size in pixels.
bool GetDrawableSize(GLDrawable drawable, int& width, int& height);

// A compatibility-profile context for the drawable (which needs its pixel
// format). None on failure.
GLContext CreateContext(GLDrawable drawable);
// Makes the context current on the drawable; (None, None) makes no context
// current. Fills plat::gl the first time a context of a back-end is current.
bool MakeCurrent(GLDrawable drawable, GLContext context);
GLContext CurrentContext();
// Deletes the context; a current context is released first.
bool DeleteContext(GLContext context);
// Shows the drawable's back buffer (nothing to do for a pbuffer).
bool SwapBuffers(GLDrawable drawable);

// An entry point of the current context's driver by name ("glLockArraysEXT"),
// or null. On Linux the lookup answers with a stub for any name, so whether
// an extension exists is decided by its extension word, never by this.
void* LookupGLFunction(const char* name);

// Reads width x height RGBA bytes from (0,0) of the frame buffer the
// current context draws into, rows bottom-up as OpenGL returns them, into
// rgba (width * height * 4 bytes). False without a current context or for
// an empty size.
bool ReadFrameBuffer(int width, int height, uint8_t* rgba);

// GL_VENDOR, GL_RENDERER, GL_VERSION or GL_EXTENSIONS of the current
// context; "" when there is none. The extension list also names the
// extensions this layer supplies for the context (below).
std::string GLDriverString(GLenum which);

// Extensions supplied where the driver lacks them. The engine was written for
// cards with NVIDIA's register combiners, vertex array range and fences;
// each context gets them from here when the translation is possible:
//  - GL_NV_register_combiners, when the driver offers GL_ARB_fragment_program:
//    the combiner entries record their state and, at each draw while
//    GL_REGISTER_COMBINERS_NV is enabled, the recorded state (with the
//    texture target each unit has enabled) becomes a fragment program,
//    translated once and cached per context. A texture unit with no texture
//    enabled reads as (0, 0, 0, 0);
//  - GL_NV_vertex_array_range, always: the range is recorded and the arrays
//    stay ordinary memory, read by the driver as any client array;
//  - GL_NV_fence, when the driver offers GL_ARB_sync: one sync object per
//    fence name.
// A driver that has the extension itself keeps it: its entries are used.
// Entry arguments our emulation does not know are ignored with a debugger
// line. The names of the supplied extensions for the current context:
std::string GLSuppliedExtensions();

// wglAllocateMemoryNV / wglFreeMemoryNV: memory for a vertex array range.
// Ordinary memory (64-byte aligned) whatever the frequencies and priority;
// null for a size of 0 or less or when memory runs out.
void* AllocateMemoryNV(GLsizei size, GLfloat readFrequency, GLfloat writeFrequency, GLfloat priority);
void FreeMemoryNV(void* pointer);

// The number of combiner programmes translated for the current context
// (each distinct combiner set-up is translated once).
size_t CombinerProgramCount();

// Whether name is one whole space-separated word of the list ("GL_EXT_foo"
// is not satisfied by "GL_EXT_foo_bar"). An empty name is never found.
bool HasExtensionWord(std::string_view extensionList, std::string_view name);
// The same test against the current context's extension string.
bool CurrentContextHasExtension(std::string_view name);

// Releases every context and drawable (program exit, or a test that wants
// a clean slate). The EGL display stays up for the life of the process.
void ShutdownGL();

}  // namespace plat
