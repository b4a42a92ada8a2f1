/*
 * One macro list, PLAT_GL_FUNCTIONS, is the single source for everything declared here. Each use
 * passes it a small macro as X, which turns every row into a struct member or into a "+1" for the
 * count, so the table and its count stay in step when a row is added or moved. Callers go through
 * the shared object, as in plat::gl.Clear(mask), and that is an indirect call through whatever
 * pointer the entry holds at that moment. Filling the table therefore has to come before the first
 * call, and replacing an entry redirects all later calls made through it.
 */
#pragma once
// The OpenGL entry points the engine calls, as one table of function
// pointers looked up from the driver of the current context (the engine never
// links the OpenGL library itself). Going through a table lets a test wrap
// the entries, for example to count how many calls reach the driver.
//
// The GL types and constants come from the system's <GL/gl.h>.
#include <GL/gl.h>
#include <GL/glext.h>

// X(return type, name without the "gl" prefix, parameter list). The entries
// after the OpenGL 1.1 block exist only when their extension is in the
// extension string: check the extension word, never the pointer. Where the
// driver lacks an NVIDIA extension the engine was written for, platform/gl
// supplies it (see gl.h): the entries then lead to our emulation, which also
// wraps a few OpenGL 1.1 entries (enables, draws, texture units).
#define PLAT_GL_FUNCTIONS(X)                                                                          \
    X(void, AlphaFunc, (GLenum func, GLclampf ref))                                                  \
    X(GLboolean, AreTexturesResident, (GLsizei n, const GLuint* textures, GLboolean* residences))   \
    X(void, Begin, (GLenum mode))                                                                    \
    X(void, BindTexture, (GLenum target, GLuint texture))                                            \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor))                                             \
    X(void, Clear, (GLbitfield mask))                                                                \
    X(void, ClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha))               \
    X(void, ClearDepth, (GLclampd depth))                                                            \
    X(void, ClearStencil, (GLint s))                                                                 \
    X(void, Color4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                      \
    X(void, Color4fv, (const GLfloat* v))                                                            \
    X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))            \
    X(void, ColorMaterial, (GLenum face, GLenum mode))                                               \
    X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))            \
    X(void, CullFace, (GLenum mode))                                                                 \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures))                                     \
    X(void, DepthFunc, (GLenum func))                                                                \
    X(void, DepthMask, (GLboolean flag))                                                             \
    X(void, Disable, (GLenum cap))                                                                   \
    X(void, DisableClientState, (GLenum array))                                                      \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                                   \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))            \
    X(void, DrawPixels, (GLsizei width, GLsizei height, GLenum format, GLenum type, const void* data)) \
    X(void, Enable, (GLenum cap))                                                                    \
    X(void, EnableClientState, (GLenum array))                                                       \
    X(void, End, ())                                                                                 \
    X(void, Finish, ())                                                                              \
    X(void, Flush, ())                                                                               \
    X(void, Fogf, (GLenum pname, GLfloat param))                                                     \
    X(void, Fogfv, (GLenum pname, const GLfloat* params))                                            \
    X(void, Fogi, (GLenum pname, GLint param))                                                       \
    X(void, FrontFace, (GLenum mode))                                                                \
    X(void, Frustum, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,  \
                      GLdouble zFar))                                                                \
    X(void, GenTextures, (GLsizei n, GLuint * textures))                                             \
    X(GLenum, GetError, ())                                                                          \
    X(void, GetFloatv, (GLenum pname, GLfloat * params))                                             \
    X(void, GetIntegerv, (GLenum pname, GLint * params))                                             \
    X(const GLubyte*, GetString, (GLenum name))                                                      \
    X(void, GetTexEnvfv, (GLenum target, GLenum pname, GLfloat * params))                            \
    X(void, GetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* pixels))     \
    X(void, GetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint * params))      \
    X(void, Hint, (GLenum target, GLenum mode))                                                      \
    X(GLboolean, IsEnabled, (GLenum cap))                                                            \
    X(void, LightModelfv, (GLenum pname, const GLfloat* params))                                     \
    X(void, Lightf, (GLenum light, GLenum pname, GLfloat param))                                     \
    X(void, Lightfv, (GLenum light, GLenum pname, const GLfloat* params))                            \
    X(void, LineWidth, (GLfloat width))                                                              \
    X(void, LoadIdentity, ())                                                                        \
    X(void, LoadMatrixf, (const GLfloat* m))                                                         \
    X(void, Materialfv, (GLenum face, GLenum pname, const GLfloat* params))                          \
    X(void, MatrixMode, (GLenum mode))                                                               \
    X(void, MultMatrixf, (const GLfloat* m))                                                         \
    X(void, Normal3f, (GLfloat nx, GLfloat ny, GLfloat nz))                                          \
    X(void, NormalPointer, (GLenum type, GLsizei stride, const void* pointer))                       \
    X(void, Ortho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,    \
                    GLdouble zFar))                                                                  \
    X(void, PixelStorei, (GLenum pname, GLint param))                                                \
    X(void, PointSize, (GLfloat size))                                                               \
    X(void, PolygonMode, (GLenum face, GLenum mode))                                                 \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units))                                          \
    X(void, PopAttrib, ())                                                                           \
    X(void, PopMatrix, ())                                                                           \
    X(void, PushAttrib, (GLbitfield mask))                                                           \
    X(void, PushMatrix, ())                                                                          \
    X(void, RasterPos2i, (GLint x, GLint y))                                                         \
    X(void, ReadBuffer, (GLenum mode))                                                               \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, \
                         void* pixels))                                                              \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height))                              \
    X(void, ShadeModel, (GLenum mode))                                                               \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask))                                      \
    X(void, StencilMask, (GLuint mask))                                                              \
    X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                                    \
    X(void, TexCoord2f, (GLfloat s, GLfloat t))                                                      \
    X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))         \
    X(void, TexEnvf, (GLenum target, GLenum pname, GLfloat param))                                   \
    X(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat* params))                          \
    X(void, TexEnvi, (GLenum target, GLenum pname, GLint param))                                     \
    X(void, TexGenfv, (GLenum coord, GLenum pname, const GLfloat* params))                           \
    X(void, TexGeni, (GLenum coord, GLenum pname, GLint param))                                      \
    X(void, TexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width,            \
                         GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)) \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param))                               \
    X(void, TexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, \
                            GLsizei height, GLenum format, GLenum type, const void* pixels))         \
    X(void, Translatef, (GLfloat x, GLfloat y, GLfloat z))                                           \
    X(void, Vertex3f, (GLfloat x, GLfloat y, GLfloat z))                                             \
    X(void, Vertex3fv, (const GLfloat* v))                                                           \
    X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))           \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height))                             \
    /* GL_ARB_multitexture */                                                                        \
    X(void, ActiveTextureARB, (GLenum texture))                                                      \
    X(void, ClientActiveTextureARB, (GLenum texture))                                                \
    /* GL_EXT_compiled_vertex_array */                                                               \
    X(void, LockArraysEXT, (GLint first, GLsizei count))                                             \
    X(void, UnlockArraysEXT, ())                                                                     \
    /* GL_ARB_texture_compression */                                                                 \
    X(void, CompressedTexImage2DARB, (GLenum target, GLint level, GLenum internalformat, GLsizei width, \
                                      GLsizei height, GLint border, GLsizei imageSize, const void* data)) \
    X(void, GetCompressedTexImageARB, (GLenum target, GLint level, void* img))                       \
    /* GL_ARB_fragment_program (what the register-combiner emulation draws with) */                  \
    X(void, ProgramStringARB, (GLenum target, GLenum format, GLsizei len, const void* string))       \
    X(void, BindProgramARB, (GLenum target, GLuint program))                                         \
    X(void, DeleteProgramsARB, (GLsizei n, const GLuint* programs))                                  \
    X(void, GenProgramsARB, (GLsizei n, GLuint * programs))                                          \
    X(void, ProgramEnvParameter4fvARB, (GLenum target, GLuint index, const GLfloat* params))         \
    /* GL_ARB_sync (what the fence emulation waits with) */                                          \
    X(GLsync, FenceSync, (GLenum condition, GLbitfield flags))                                       \
    X(void, DeleteSync, (GLsync sync))                                                               \
    X(GLenum, ClientWaitSync, (GLsync sync, GLbitfield flags, GLuint64 timeout))                     \
    /* GL_NV_register_combiners: the driver's, or ours over GL_ARB_fragment_program */               \
    X(void, CombinerParameterfvNV, (GLenum pname, const GLfloat* params))                            \
    X(void, CombinerParameterfNV, (GLenum pname, GLfloat param))                                     \
    X(void, CombinerParameterivNV, (GLenum pname, const GLint* params))                              \
    X(void, CombinerParameteriNV, (GLenum pname, GLint param))                                       \
    X(void, CombinerInputNV, (GLenum stage, GLenum portion, GLenum variable, GLenum input,           \
                              GLenum mapping, GLenum componentUsage))                                \
    X(void, CombinerOutputNV, (GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput,       \
                               GLenum sumOutput, GLenum scale, GLenum bias, GLboolean abDotProduct,  \
                               GLboolean cdDotProduct, GLboolean muxSum))                            \
    X(void, FinalCombinerInputNV, (GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage)) \
    /* GL_NV_vertex_array_range: always ours, over ordinary memory */                                \
    X(void, VertexArrayRangeNV, (GLsizei length, const void* pointer))                               \
    X(void, FlushVertexArrayRangeNV, ())                                                             \
    /* GL_NV_fence: the driver's, or ours over GL_ARB_sync */                                        \
    X(void, GenFencesNV, (GLsizei n, GLuint * fences))                                               \
    X(void, DeleteFencesNV, (GLsizei n, const GLuint* fences))                                       \
    X(void, SetFenceNV, (GLuint fence, GLenum condition))                                            \
    X(GLboolean, TestFenceNV, (GLuint fence))                                                        \
    X(void, FinishFenceNV, (GLuint fence))

namespace plat {

// The struct has no hand-written members: to add an entry point, add a row to PLAT_GL_FUNCTIONS. A
// row has exactly three macro arguments. The parameter list is kept in its own parentheses so that
// its commas do not split it into more, and a return type must not contain a bare comma for the
// same reason. Notes between rows have to be block comments, because the backslashes join the
// whole list into one line and a line comment would swallow all the rows after it. Moving a row
// changes the position of its member and of those after it.
struct GLApi {
// GLAPIENTRY is the calling convention of the GL library and has to be part of the pointer type.
// On 32-bit Windows it differs from the compiler's default, and a call with the wrong convention
// would leave the stack unbalanced. The null initializer gives every GLApi object, including a
// local one made by a test, a defined start in which an unfilled entry compares equal to nullptr.
// The macro ends in its own semicolon, since the rows have no separator between them.
#define PLAT_GL_MEMBER(ret, name, params) ret(GLAPIENTRY* name) params = nullptr;
    // The first row, for example, becomes "void(GLAPIENTRY* AlphaFunc)(GLenum func, GLclampf ref)
    // = nullptr;". The members carry no "gl" prefix, so the call reads gl.AlphaFunc(func, ref),
    // and the compiler checks the arguments against the row. A wrong type in a row would compile
    // here just as well and only show as bad arguments at run time, so copy the signature from the
    // GL headers exactly. The semicolons come from the member macro, which is why none follows
    // this line.
    PLAT_GL_FUNCTIONS(PLAT_GL_MEMBER)
#undef PLAT_GL_MEMBER
};

// The table of the current context's driver. It is filled when a context
// is first made current through platform/gl.h; until then every entry is
// null. Main thread only, like every GL call.
extern GLApi gl;

// The number of entries and their names ("glClear"), in table order.
inline constexpr int kGLFunctionCount = 0
#define PLAT_GL_COUNT(ret, name, params) +1
    PLAT_GL_FUNCTIONS(PLAT_GL_COUNT)
#undef PLAT_GL_COUNT
    ;
// Indexes follow the rows of the list from zero, so 0 stands for "glAlphaFunc", 5 for "glClear",
// and the last one is kGLFunctionCount - 1. The count is a constant expression, 0 followed by one
// "+1" for each row, and can therefore size an array at compile time. Because an index is only a
// position, it shifts when a row is inserted before it: look names up afresh and do not store the
// numbers.
const char* GLFunctionName(int index);

}  // namespace plat
