// The generic OpenGL renderer: context, state caches, projection, lights and
// textures. Drawing is in j4GLRendererDraw.cpp.
#include "engine/render/j4GLRenderer.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/FastTrig.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GLHelpers.h"
#include "platform/debug.h"

using plat::gl;

namespace {

// Indexed by the engine's comparison value, whose order differs from OpenGL's: entry 2 is
// GL_LEQUAL and equality comes at 5. Adding the value to GL_NEVER would therefore choose wrong
// functions.
constexpr GLenum kCompare[] = {GL_NEVER, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_ALWAYS};
// GL_INCR and GL_DECR stop at the ends of the stencil range instead of wrapping round.
constexpr GLenum kStencilOp[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};

GLenum CompareToGL(int32_t compare)
{
    // An unknown comparison passes everything, so a bad value shows geometry instead of hiding it.
    return compare >= 0 && compare <= CompareAlways ? kCompare[compare] : GL_ALWAYS;
}

GLenum StencilOpToGL(int32_t op)
{
    // An unknown operation leaves the stencil buffer as it is.
    return op >= 0 && op <= StencilInvert ? kStencilOp[op] : GL_KEEP;
}

GLenum LightName(int32_t light)
{
    // OpenGL guarantees that light names are consecutive. The index is not checked here; the light
    // setters do that through ValidGLLight.
    return static_cast<GLenum>(GL_LIGHT0 + light);
}

// A light of intensity 0 gives no light rather than an infinite attenuation.
bool Dark(float intensity)
{
    // The setters use this answer twice: to turn the light's colours black, and to keep 1 /
    // intensity from dividing by zero.
    return intensity == 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stage-operation tables

GLenum j4GLRenderer::TexEnvModeOf(int32_t op)
{
    // A result of 0 means that the operation has no texture environment mode, and SetTexEnvMode
    // then keeps the mode already set.
    if (op < 0 || op > StageOpLast) {
        return 0;
    }
    if (op == OpAdd) {
        return GL_ADD;
    }
    // Two separate runs of operations modulate, 8 to 10 and 18 to 20. Operation 17 lies between
    // them and falls through to GL_REPLACE.
    if ((op >= OpModulate && op <= OpModulate4x) || (op >= OpPreModulate && op <= OpModulateColorAddAlpha)) {
        return GL_MODULATE;
    }
    if (op >= OpBlendOnIteratedAlpha && op <= OpBlendOnPreviousAlpha) {
        return GL_DECAL;
    }
    // These operations, 28 to 33, differ only in how they combine with the frame buffer, so their
    // effect comes from BlendFactorsOf.
    if (op >= OpSrcPlusDstXSrcAlpha && op <= 33) {
        return 0;
    }
    // Operations 34 and 35 return combine functions, not environment modes. A caller has to filter
    // them out before passing the result on as GL_TEXTURE_ENV_MODE.
    if (op == 34) {
        return GL_ADD_SIGNED;
    }
    if (op == 35) {
        return GL_INTERPOLATE;
    }
    if (op == StageOpLast) {
        return 0;
    }
    return GL_REPLACE;  // 0 to 2, 4 to 7, 17, 21 to 27
}

// OpenGL computes source colour times the first factor plus frame buffer colour times the second.
// With both colours at 0.5, operation 8 gives 0 + 0.5 x 0.5 = 0.25, and operation 9 gives 0.25 +
// 0.25 = 0.5, twice as bright.
void j4GLRenderer::BlendFactorsOf(int32_t op, GLenum& source, GLenum& destination)
{
    struct Factors {
        GLenum source, destination;
    };
    // The size follows StageOpLast. If that constant grew without a new row here, the extra entry
    // would be filled with zeros, which is GL_ZERO for both factors and draws black.
    static constexpr Factors kTable[StageOpLast + 1] = {
        {GL_ONE, GL_ZERO},                            // 0
        {GL_ONE, GL_ZERO},                            // 1 UseArg1: replace
        {GL_ZERO, GL_ONE},                            // 2 UseArg2: keep the frame buffer
        {GL_ONE, GL_ONE},                             // 3 Add
        {GL_ONE, GL_ONE},                             // 4
        {GL_ONE, GL_ONE},                             // 5
        {GL_ZERO, GL_ONE},                            // 6
        {GL_ONE, GL_ONE},                             // 7
        {GL_ZERO, GL_SRC_COLOR},                      // 8 Modulate
        {GL_DST_COLOR, GL_SRC_COLOR},                 // 9 Modulate2x
        {GL_DST_COLOR, GL_SRC_COLOR},                 // 10
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},       // 11
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},       // 12
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},       // 13
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},       // 14
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},       // 15
        {GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},       // 16
        {GL_ZERO, GL_ONE},                            // 17
        {GL_ZERO, GL_SRC_COLOR},                      // 18
        {GL_SRC_ALPHA, GL_ZERO},                      // 19
        {GL_ZERO, GL_SRC_COLOR},                      // 20
        {GL_ZERO, GL_ONE},                            // 21
        {GL_ZERO, GL_ONE},                            // 22
        {GL_ZERO, GL_ONE},                            // 23
        {GL_ZERO, GL_ONE},                            // 24
        {GL_ZERO, GL_ONE},                            // 25
        {GL_ONE, GL_ZERO},                            // 26
        {GL_ONE, GL_ONE},                             // 27
        {GL_ONE, GL_SRC_ALPHA},                       // 28
        {GL_DST_ALPHA, GL_ONE},                       // 29
        {GL_SRC_ALPHA, GL_ONE},                       // 30
        {GL_ZERO, GL_DST_ALPHA},                      // 31
        {GL_ZERO, GL_ZERO},                           // 32
        {GL_DST_COLOR, GL_ZERO},                      // 33
        {GL_ZERO, GL_ZERO},                           // 34
        {GL_ZERO, GL_ZERO},                           // 35
        {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},             // 36
    };
    // An operation outside the table is treated as entry 0, which replaces the frame buffer.
    const Factors f = op >= 0 && op <= StageOpLast ? kTable[op] : kTable[0];
    source = f.source;
    destination = f.destination;
}

// ---------------------------------------------------------------------------
// Construction and the context

j4GLRenderer::j4GLRenderer()
{
    // GLU returns null when memory runs out, so the set-up below and the destructor both test the
    // pointer. The quadric belongs to GLU and not to a context, so it can be made before Init and
    // survives a change of context.
    quadric_ = gluNewQuadric();
    if (quadric_ != nullptr) {
        gluQuadricNormals(quadric_, GLU_SMOOTH);
        gluQuadricTexture(quadric_, GL_TRUE);
    }
    SetScaleValue(1.0f);
}

j4GLRenderer::~j4GLRenderer()
{
    if (quadric_ != nullptr) {
        gluDeleteQuadric(quadric_);
    }
    ReleaseContext();
}

// False before a successful Init or after ReleaseContext; the platform is then not asked at all.
bool j4GLRenderer::MakeContextCurrent()
{
    return context_ != plat::GLContext::None && plat::MakeCurrent(drawable_, context_);
}

// The order is fixed: the drawable gets its pixel format, then the context is created and made
// current, and only then can state be set. deviceContext and windowHandle are pointers to platform
// handles, which are copied out here, so the caller need not keep them alive. The last two
// parameters are not used.
int32_t j4GLRenderer::Init(void* deviceContext, void* windowHandle, int32_t width, int32_t height,
                           int32_t colorBits, int32_t depthBits, int32_t stencilBits, int32_t, bool)
{
    // Tested before ReleaseContext, so a call without a device context leaves a working context in
    // place.
    if (deviceContext == nullptr) {
        return RenderPixelFormatFailed;
    }
    ReleaseContext();  // a second Init starts again
    drawable_ = *static_cast<const plat::GLDrawable*>(deviceContext);
    window_ = windowHandle != nullptr ? *static_cast<const plat::WindowId*>(windowHandle) : plat::WindowId::None;

    plat::GLPixelFormat request;
    // Keeps the low byte of each count: 24 stays 24, while 256 would become 0.
    request.depthBits = depthBits & 0xFF;
    request.stencilBits = stencilBits & 0xFF;
    request.doubleBuffer = true;
    if (colorBits == 16) {
        request.colorBits = 16;
        StoreFrameBufferFormat(TextureRGB565);
    } else if (colorBits == 32) {
        request.colorBits = 32;
        // Destination alpha is requested only at 32 bits and only when the register combiner
        // capability is set, so RendererCapabilities has to be filled in before Init.
        request.alphaBits = (RendererCapabilities & CapRegisterCombiners) != 0 ? 8 : 0;
        StoreFrameBufferFormat(TextureARGB8888);
    } else {
        // Other colour depths fail, and by now the earlier context has been released.
        StoreFrameBufferFormat(TextureUndefined);
        return RenderPixelFormatFailed;
    }
    // pixelFormat_ receives what the platform granted, which can differ from the request. Init
    // later reads its stencil bits and ReadPixels its double-buffer flag.
    if (!plat::SetPixelFormat(drawable_, request) || !plat::DescribePixelFormat(drawable_, pixelFormat_)) {
        plat::DebugOutput("j4GLRenderer::Init: no pixel format\n");
        return RenderPixelFormatFailed;
    }

    context_ = plat::CreateContext(drawable_);
    // If the context was created but cannot be made current, context_ keeps it, and the next Init
    // or the destructor deletes it.
    if (context_ == plat::GLContext::None || !plat::MakeCurrent(drawable_, context_)) {
        return RenderContextFailed;
    }

    // The state the caches assume from here on.
    depthCompare_ = stencilCompare_ = alphaCompare_ = CompareAlways;
    // The caches have to agree with the state of a new context, because a setter that finds its
    // value cached sends nothing. Depth writing starts on, and the depth and alpha tests start
    // off, which the caches express as CompareAlways.
    depthWrite_ = true;
    std::fill(std::begin(stencilOps_), std::end(stencilOps_), 0);
    stencilReference_ = 0;
    // OpenGL itself starts with a mask of all ones. With 0 cached, the first SetStencilTest with
    // another mask is sent; a request for CompareAlways with reference 0 and mask 0 is not, and
    // the default function passes everything anyway.
    stencilMask_ = 0;
    alphaReference_ = 0.0f;
    // These are OpenGL's own default diffuse values, so a first SetMaterial with this very colour
    // has nothing to send.
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    std::copy(diffuse, diffuse + 4, diffuseCache_);
    // No environment mode has the value 0, so the first real mode on a unit is sent.
    std::fill(std::begin(texEnvMode_), std::end(texEnvMode_), 0u);
    std::fill(std::begin(texturingOn_), std::end(texturingOn_), false);
    activeUnit_ = clientUnit_ = 0;
    gl.Disable(GL_TEXTURE_2D);
    lightingOn_ = false;
    gl.Disable(GL_LIGHTING);
    enabledLights_ = 0;  // a new context has every light off
    // Blending is switched on once and left on. Opaque drawing comes from the factors GL_ONE and
    // GL_ZERO, so SetFrameBufferBlend has only factors to change.
    gl.Enable(GL_BLEND);
    blendSource_ = GL_ONE;
    blendDestination_ = GL_ZERO;
    gl.BlendFunc(blendSource_, blendDestination_);
    matrixMode_ = GL_MODELVIEW;
    gl.MatrixMode(GL_MODELVIEW);
    pointSize_ = lineWidth_ = 1.0f;
    cullMode_ = CullNone;
    polygonOffset_ = 0.0f;
    // state_ outlives the context, so bindings remembered from an earlier one must go, or
    // BindTexture would skip binds that the new context needs.
    ForgetBoundTextures();
    std::fill(std::begin(texGen_), std::end(texGen_), TexGenCache::Unknown);
    arraysStale_ = true;
    SetScaleValue(1.0f);

    const std::string version = plat::GLDriverString(GL_VERSION);
    // Compared as text: "1.0" sorts before "1.1", and "1.4.0" or "4.6" after it. An empty string
    // sorts first and fails too.
    if (version.compare("1.1") < 0) {
        plat::DebugPrintf("j4GLRenderer::Init: OpenGL version \"%s\" is below 1.1\n", version.c_str());
        return RenderContextFailed;
    }
    // Comes after the caches are primed, because PostInit calls setters that compare with them.
    if (!PostInit(width, height)) {
        return RenderContextFailed;
    }
    // The stencil test stays enabled from here on. SetStencilTest does not switch it, and
    // CompareAlways makes it pass.
    if (pixelFormat_.stencilBits > 0) {
        gl.Enable(GL_STENCIL_TEST);
    }
    gl.GetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxModelViewDepth_);
    // ValidGLLight checks light numbers against this limit.
    gl.GetIntegerv(GL_MAX_LIGHTS, &maxLights_);
    ForgetCurrentColor();  // the first uncoloured draw sets it
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Multiplied by the fixed front ambient of 0.4 that SetMaterial sends, this gives lit surfaces
    // a base light of 0.4 until SetAmbientLight replaces it.
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, white);

    AllocateWorkBuffers(16384, 32768);
    InitTrigTables();
    return RenderOk;
}

// Needs the context current, since it asks for extensions, creates texture names and sets state.
// Init reports false as a context failure.
bool j4GLRenderer::PostInit(int32_t width, int32_t height)
{
    InitCompiledVertexArrays();
    StoreViewport(0, 0, width, height);
    StoreUnitCount(1);
    SetWireframe(false);
    SetUntextured(false);
    SetFirstPassOnly(false);
    Reset();
    // Normals are brought back to unit length after the model-view matrix, so scaled models are
    // not lit too brightly or too darkly.
    gl.Enable(GL_NORMALIZE);
    // Must come before the Enable: tracking starts at once, and by default the current colour
    // would overwrite the ambient and diffuse material. Tracking emission instead adds the current
    // colour to the lit result and leaves SetMaterial's diffuse colour alone.
    gl.ColorMaterial(GL_FRONT, GL_EMISSION);
    gl.Enable(GL_COLOR_MATERIAL);
    // Reserves the names in one call. The texture methods hand their slot ids straight to OpenGL
    // as texture names.
    gl.GenTextures(MaxTextureSlots, textureNames_);
    uploadCount_ = 1;
    SetFogColor(0.1f, 0.5f, 0.1f, 1.0f);
    SetFog(FogNone, 5.0f, 0.0f, 0.0f, 0.0f);
    return true;
}

plat::GLContext j4GLRenderer::GetContext() { return context_; }

// The context is detached before it is deleted, since a context that is still current may not be
// destroyed at once. One that belongs to somebody else stays current. A second call finds None and
// deletes nothing.
int32_t j4GLRenderer::ReleaseContext()
{
    if (plat::CurrentContext() == context_) {
        plat::MakeCurrent(plat::GLDrawable::None, plat::GLContext::None);
    }
    if (context_ != plat::GLContext::None) {
        plat::DeleteContext(context_);
        context_ = plat::GLContext::None;
    }
    return RenderOk;
}

int32_t j4GLRenderer::BeginFrame()
{
    if (!MakeContextCurrent()) {
        if (plat::CurrentContext() != plat::GLContext::None) {
            // Reads and drops a pending error of whichever context is current. Without one, an
            // OpenGL call has no defined result, hence the test.
            gl.GetError();
        }
        return RenderContextFailed;
    }
    return RenderOk;
}

int32_t j4GLRenderer::EndFrame()
{
    // Pushes the queued commands on without waiting for them to finish. Showing the picture is
    // left to SwapBuffers.
    gl.Flush();
    return RenderOk;
}

int32_t j4GLRenderer::SwapBuffers()
{
    MakeContextCurrent();
    plat::SwapBuffers(drawable_);
    return RenderOk;
}

// ---------------------------------------------------------------------------
// Clearing

int32_t j4GLRenderer::ClearAll(float red, float green, float blue, float alpha, float depth, int32_t stencil)
{
    gl.ClearColor(red, green, blue, alpha);
    gl.ClearDepth(depth);
    gl.ClearStencil(stencil);
    // glClear obeys the scissor rectangle and the write masks: the depth part does nothing while
    // SetDepthTest has writing off, colour follows ApplyColorMask, and stencil bits outside
    // SetStencilWriteMask's mask keep their value. The three single clears below follow the same
    // rules.
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return RenderOk;
}

int32_t j4GLRenderer::ClearColor(float red, float green, float blue, float alpha)
{
    gl.ClearColor(red, green, blue, alpha);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    return RenderOk;
}

int32_t j4GLRenderer::ClearDepth(float depth)
{
    gl.ClearDepth(depth);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    return RenderOk;
}

int32_t j4GLRenderer::ClearStencil(int32_t value)
{
    gl.ClearStencil(value);
    gl.Clear(GL_STENCIL_BUFFER_BIT);
    return RenderOk;
}

// ---------------------------------------------------------------------------
// Tests, culling and fog

int32_t j4GLRenderer::SetDepthTest(int32_t buffer, int32_t compare, bool write)
{
    // The pattern of the cached setters: the Store call records what the engine asked for in
    // state_, while the member caches hold what OpenGL was last told and decide whether anything
    // is sent.
    StoreDepthTest(buffer, compare, write);
    if (compare != depthCompare_) {
        // "Always" switches the test off; leaving it switches the test on.
        if (compare == CompareAlways) {
            // With the test disabled OpenGL writes no depth either, whatever the depth mask says.
            gl.Disable(GL_DEPTH_TEST);
        } else if (depthCompare_ == CompareAlways) {
            gl.Enable(GL_DEPTH_TEST);
        }
        // Going from CompareAlways to less-or-equal enables the test and sets the function; going
        // on from there to less sets only the function.
        gl.DepthFunc(CompareToGL(compare));
        depthCompare_ = compare;
    }
    if (write != depthWrite_) {
        gl.DepthMask(write ? GL_TRUE : GL_FALSE);
        depthWrite_ = write;
    }
    return RenderOk;
}

int32_t j4GLRenderer::SetPolygonOffset(float amount)
{
    StorePolygonOffset(amount);
    if (amount != polygonOffset_) {
        // The same scaled value serves as slope factor and as constant units: an amount of 1000
        // gives 1 and 1.
        gl.PolygonOffset(amount * 0.001f, amount * 0.001f);
        polygonOffset_ = amount;
    }
    return RenderOk;
}

int32_t j4GLRenderer::SetStencilTest(int32_t compare, int32_t failOp, int32_t depthFailOp, int32_t passOp,
                                     int32_t reference, uint32_t mask)
{
    StoreStencilTest(compare, failOp, depthFailOp, passOp, reference, mask);
    // Comparison, reference and mask travel in one OpenGL call, so a change to one of them resends
    // the three.
    if (compare != stencilCompare_ || reference != stencilReference_ || mask != stencilMask_) {
        gl.StencilFunc(CompareToGL(compare), reference, mask);
        stencilCompare_ = compare;
        stencilReference_ = reference;
        stencilMask_ = mask;
    }
    // The cache order is stencil fail, depth fail, pass, the order in which glStencilOp takes its
    // arguments.
    if (failOp != stencilOps_[0] || depthFailOp != stencilOps_[1] || passOp != stencilOps_[2]) {
        gl.StencilOp(StencilOpToGL(failOp), StencilOpToGL(depthFailOp), StencilOpToGL(passOp));
        stencilOps_[0] = failOp;
        stencilOps_[1] = depthFailOp;
        stencilOps_[2] = passOp;
    }
    return RenderOk;
}

int32_t j4GLRenderer::SetStencilWriteMask(uint32_t mask)
{
    StoreStencilWriteMask(mask);
    // Not cached, so a repeated mask is sent again. It also limits which bits the stencil clears
    // can change.
    gl.StencilMask(mask);
    return RenderOk;
}

int32_t j4GLRenderer::SetAlphaTest(int32_t compare, float reference)
{
    StoreAlphaTest(compare, reference);
    // A new reference alone is enough to resend: from greater than 0.5 to greater than 0.25 the
    // test stays enabled and the function is set again.
    if (compare != alphaCompare_ || reference != alphaReference_) {
        if (compare == CompareAlways) {
            gl.Disable(GL_ALPHA_TEST);
        } else if (alphaCompare_ == CompareAlways) {
            gl.Enable(GL_ALPHA_TEST);
        }
        gl.AlphaFunc(CompareToGL(compare), reference);
        alphaCompare_ = compare;
        alphaReference_ = reference;
    }
    return RenderOk;
}

int32_t j4GLRenderer::SetCullMode(int32_t mode)
{
    StoreCullMode(mode);
    int32_t effective = mode;
    // Mirroring reverses the winding of triangles, so the culled side has to be swapped. state_
    // keeps the mode that was asked for and cullMode_ the swapped one. After state_.mirror
    // changes, this must be called again with the same mode for the swap to take effect.
    if (state_.mirror && (mode == CullBackface || mode == CullFrontface)) {
        effective = mode == CullBackface ? CullFrontface : CullBackface;
    }
    if (effective != cullMode_) {
        // CullNone and unknown values both end in the branch that switches culling off.
        if (effective == CullBackface || effective == CullFrontface) {
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(effective == CullBackface ? GL_BACK : GL_FRONT);
        } else {
            gl.Disable(GL_CULL_FACE);
        }
        cullMode_ = effective;
    }
    return RenderOk;
}

int32_t j4GLRenderer::SetFog(int32_t mode, float parameter, float start, float end, float density)
{
    StoreFog(mode, parameter, start, end, density);
    if (mode == FogTable) {
        // Start and end are fractions of half the far distance.
        const float far = std::fabs(state_.projection.farZ);
        gl.Enable(GL_FOG);
        gl.Fogi(GL_FOG_MODE, GL_LINEAR);
        // With farZ at -1000, a start of 0.2 and an end of 0.8 become 100 and 400. The far
        // distance is read at this call, so fog set before a projection change keeps the old
        // distances.
        gl.Fogf(GL_FOG_START, start * far * 0.5f);
        gl.Fogf(GL_FOG_END, end * far * 0.5f);
        gl.Fogf(GL_FOG_DENSITY, density);
    } else if (mode == FogVertex) {
        gl.Enable(GL_FOG);
        // Exponential fog depends on density alone. OpenGL keeps start and end but uses them only
        // in linear mode.
        gl.Fogi(GL_FOG_MODE, GL_EXP);
        gl.Fogf(GL_FOG_START, start);
        gl.Fogf(GL_FOG_END, end);
        gl.Fogf(GL_FOG_DENSITY, density);
    } else {
        gl.Disable(GL_FOG);
    }
    return RenderOk;
}

int32_t j4GLRenderer::SetFogColor(float red, float green, float blue, float alpha)
{
    StoreFogColor(red, green, blue, alpha);
    // Reads the colour back from state_, so the Store call has to come first.
    gl.Fogfv(GL_FOG_COLOR, state_.fogColor);
    return RenderOk;
}

// ---------------------------------------------------------------------------
// Projection, viewport and model-view

void j4GLRenderer::SelectMatrix(GLenum mode)
{
    // Code that calls glMatrixMode directly must put the old mode back, as DrawFadeQuad does, or
    // this cache goes wrong and later loads land on the wrong stack.
    if (mode != matrixMode_) {
        gl.MatrixMode(mode);
        matrixMode_ = mode;
    }
}

int32_t j4GLRenderer::SetPerspective(float fovXDegrees, float fovYDegrees, float nearZ, float farZ)
{
    StorePerspective(fovXDegrees, fovYDegrees, nearZ, farZ);
    SelectMatrix(GL_PROJECTION);
    // Loads the matrix held in state_, so the Store call has to come first.
    gl.LoadMatrixf(state_.projectionMatrix.m);
    SelectMatrix(GL_MODELVIEW);
    return RenderOk;
}

int32_t j4GLRenderer::SetClipDistances(float nearZ, float farZ)
{
    StoreClipDistances(nearZ, farZ);
    const j4Projection& p = state_.projection;
    const double n = std::fabs(nearZ);
    const double f = std::fabs(farZ);
    SelectMatrix(GL_PROJECTION);
    gl.LoadIdentity();
    // The stored sides are measured at distance 1 and scaled to the near plane: a left side of
    // -0.5 with near at 2 becomes -1, which keeps the field of view. glFrustum needs positive
    // distances, hence the absolute values.
    gl.Frustum(p.left * n, p.right * n, p.bottom * n, p.top * n, n, f);
    SelectMatrix(GL_MODELVIEW);
    return RenderOk;
}

int32_t j4GLRenderer::SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    // Has to run before the assignment below, which puts the matrix meant for OpenGL into state_.
    StoreOrtho(left, right, bottom, top, nearZ, farZ);
    // The box lies in front of the viewer: the orthographic layout takes
    // near and far as distances (the stored values stay negative).
    state_.projectionMatrix =
        Matrix4D::Orthographic(left, right, bottom, top, std::fabs(nearZ), std::fabs(farZ));
    SelectMatrix(GL_PROJECTION);
    gl.LoadMatrixf(state_.projectionMatrix.m);
    SelectMatrix(GL_MODELVIEW);
    return RenderOk;
}

int32_t j4GLRenderer::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Makes the context current itself, so it does not depend on an earlier BeginFrame.
    MakeContextCurrent();
    gl.Viewport(x, y, width, height);
    StoreViewport(x, y, width, height);
    return RenderOk;
}

int32_t j4GLRenderer::SetScissor(int32_t x, int32_t y, int32_t width, int32_t height)
{
    MakeContextCurrent();
    gl.Scissor(x, y, width, height);
    // Scissoring stays on after this call and limits clears as well as drawing. The rectangle is
    // also recorded as the viewport in state_, whose size DrawPixels reads.
    gl.Enable(GL_SCISSOR_TEST);
    StoreViewport(x, y, width, height);
    return RenderOk;
}

int32_t j4GLRenderer::ApplyModelView()
{
    // The flag is read but not cleared here, so each call multiplies and loads again for as long
    // as it stays set.
    if (state_.transformDirty) {
        state_.modelViewMatrix = Matrix4D::Multiply(state_.viewMatrix, state_.modelMatrix);
        SelectMatrix(GL_MODELVIEW);
        gl.LoadMatrixf(state_.modelViewMatrix.m);
    }
    return RenderOk;
}

int32_t j4GLRenderer::GetProjectionMatrix(Matrix4D* out)
{
    // Asks the driver, so the answer includes a frustum loaded by SetClipDistances. The context
    // must be current and out must point to a matrix.
    gl.GetFloatv(GL_PROJECTION_MATRIX, out->m);
    return RenderOk;
}

int32_t j4GLRenderer::SetLightingMode(int32_t mode)
{
    // OpenGL lighting is on in ModeHardware and off in the other modes.
    SetLighting(mode == ModeHardware);
    return j4Renderer::SetLightingMode(mode);
}

int32_t j4GLRenderer::SetMaterial(Vector4D ambient, Vector4D color, Vector4D specular, Vector4D incandescence,
                                  float transparency, float reflectivity, float eccentricity, float specularRollOff,
                                  float glowIntensity, float refractionIndex, bool flag0, bool flag1, bool flag2,
                                  bool flag3, bool flag4)
{
    // Of the colours, only the diffuse one reaches OpenGL. The ambient term is this fixed grey
    // whatever the ambient argument holds, and the remaining parameters go to the base class.
    const float frontAmbient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    gl.Materialfv(GL_FRONT, GL_AMBIENT, frontAmbient);
    const float diffuse[4] = {color.x, color.y, color.z, color.w};
    if (!std::equal(diffuse, diffuse + 4, diffuseCache_)) {
        gl.Materialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        std::copy(diffuse, diffuse + 4, diffuseCache_);
    }
    return j4Renderer::SetMaterial(ambient, color, specular, incandescence, transparency, reflectivity, eccentricity,
                                   specularRollOff, glowIntensity, refractionIndex, flag0, flag1, flag2, flag3,
                                   flag4);
}

int32_t j4GLRenderer::EnableClientArrays(bool positions, bool normals, bool colors, bool texCoords)
{
    const struct {
        bool on;
        GLenum array;
    } arrays[] = {{positions, GL_VERTEX_ARRAY},
                  {normals, GL_NORMAL_ARRAY},
                  {colors, GL_COLOR_ARRAY},
                  {texCoords, GL_TEXTURE_COORD_ARRAY}};
    // The four switches are sent without a cache. The one for texture coordinates acts on the unit
    // chosen by SelectClientUnit, so that must be selected first.
    for (const auto& a : arrays) {
        if (a.on) {
            gl.EnableClientState(a.array);
        } else {
            gl.DisableClientState(a.array);
        }
    }
    // An array switched on may point at nothing: the next draw sets it.
    arraysStale_ = true;
    return StoreClientArrays(positions, normals, colors, texCoords);
}

// ---------------------------------------------------------------------------
// Cached switches and per-stage helpers

void j4GLRenderer::SetTexturing(bool on)
{
    // GL_TEXTURE_2D is a switch per texture unit, so the cached value is that of the active unit
    // and SelectUnit has to come first.
    bool& cached = texturingOn_[activeUnit_];
    if (on != cached) {
        if (on) {
            gl.Enable(GL_TEXTURE_2D);
        } else {
            gl.Disable(GL_TEXTURE_2D);
        }
        cached = on;
    }
}

void j4GLRenderer::SelectUnit(int32_t unit)
{
    // Clamped because activeUnit_ indexes the per-unit caches. The extension function is reached
    // only when the unit changes, so drawing that stays on unit 0 does not need it.
    unit = std::clamp(unit, 0, StagesPerPass - 1);
    if (unit != activeUnit_) {
        gl.ActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        activeUnit_ = unit;
    }
}

void j4GLRenderer::SelectClientUnit(int32_t unit)
{
    // Texture coordinate arrays follow this client unit, which OpenGL keeps apart from the active
    // unit that binds and environment modes use. Changing one does not move the other.
    unit = std::clamp(unit, 0, StagesPerPass - 1);
    if (unit != clientUnit_) {
        gl.ClientActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        clientUnit_ = unit;
    }
}

void j4GLRenderer::SetLighting(bool on)
{
    if (on != lightingOn_) {
        if (on) {
            gl.Enable(GL_LIGHTING);
        } else {
            gl.Disable(GL_LIGHTING);
        }
        lightingOn_ = on;
    }
}

void j4GLRenderer::SetCurrentColor(float red, float green, float blue, float alpha)
{
    const float color[4] = {red, green, blue, alpha};
    // Compared exactly, component by component. ForgetCurrentColor must be called when something
    // else may have changed OpenGL's current colour, as a draw with a colour array does.
    if (!std::equal(color, color + 4, currentColor_)) {
        gl.Color4fv(color);
        std::copy(color, color + 4, currentColor_);
    }
}

void j4GLRenderer::ForgetCurrentColor()
{
    // One component is enough, since the comparison in SetCurrentColor needs four equal ones.
    currentColor_[0] = std::numeric_limits<float>::quiet_NaN();  // equal to nothing
}

void j4GLRenderer::ForgetBoundTextures()
{
    for (auto& pass : state_.boundTexture) {
        // Differs from real ids and from the -1 of a failed UploadTexture, so the next bind on a
        // unit reaches OpenGL.
        std::fill(std::begin(pass), std::end(pass), INT32_MIN);
    }
}

void j4GLRenderer::BindTexture(int32_t textureId, int32_t)
{
    // The texture goes to the active unit (every stage of the generic
    // renderer shares unit 0), so the cache is kept per unit.
    int32_t& bound = state_.boundTexture[0][activeUnit_];
    if (bound != textureId) {
        // A negative id, such as the -1 of a failed upload, binds texture 0. The cache keeps the
        // id as given.
        gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(std::max(textureId, 0)));
        bound = textureId;
    }
}

void j4GLRenderer::SetTexEnvMode(const j4StageBlend& color, const j4StageBlend&, int32_t)
{
    // Only the colour operation decides the mode; the alpha stage and the stage number are not
    // used.
    const GLenum mode = TexEnvModeOf(color.op);
    // Operations without an environment mode of their own, and the combine
    // functions (which only the combine extension takes), keep the last mode.
    if (mode == 0 || mode == GL_ADD_SIGNED || mode == GL_INTERPOLATE || mode == texEnvMode_[activeUnit_]) {
        return;
    }
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(mode));
    texEnvMode_[activeUnit_] = mode;
}

void j4GLRenderer::SetFrameBufferBlend(int32_t op)
{
    GLenum source;
    GLenum destination;
    // Relies on blending having been enabled by Init, since only the factors are set here.
    BlendFactorsOf(op, source, destination);
    if (source != blendSource_ || destination != blendDestination_) {
        gl.BlendFunc(source, destination);
        blendSource_ = source;
        blendDestination_ = destination;
    }
}

void j4GLRenderer::SetTexEnvColor(float red, float green, float blue, float alpha, int32_t)
{
    const float color[4] = {red, green, blue, alpha};
    gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
}

void j4GLRenderer::ApplyColorMask(const uint8_t passMask[4])
{
    // A channel is written only if both masks allow it: a state mask of 1, 1, 1, 0 with a pass
    // mask of four ones writes colour and leaves alpha alone.
    auto on = [&](int i) { return state_.colorMask[i] != 0 && passMask[i] != 0 ? GL_TRUE : GL_FALSE; };
    gl.ColorMask(on(0), on(1), on(2), on(3));
}

// Sets the texture matrix and coordinate generation of the active unit, so SelectUnit comes first.
// The matrix mode may be left at GL_TEXTURE, which SelectMatrix remembers for the next user.
void j4GLRenderer::ApplyTexGen(int32_t fn, const Matrix4D& textureMatrix, int32_t)
{
    static constexpr GLenum kCoords[4] = {GL_S, GL_T, GL_R, GL_Q};
    static constexpr GLenum kGen[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    if (fn < 0 || fn > TexGenSpecularLightMap) {
        return;
    }
    // Coordinates come from the vertices here, so generation is off and only the matrix matters.
    // Which of the eight coordinate sets is meant is not decided here.
    if (fn <= TexGenUseTexCoord0 + 7) {
        // Cached: meshes draw pass after pass with the same set-up.
        if (texGen_[activeUnit_] == TexGenCache::MatrixOnly &&
            Matrix4D::Equals(texGenMatrix_[activeUnit_], textureMatrix)) {
            return;
        }
        SelectMatrix(GL_TEXTURE);
        gl.LoadMatrixf(textureMatrix.m);
        for (GLenum gen : kGen) {
            gl.Disable(gen);
        }
        texGen_[activeUnit_] = TexGenCache::MatrixOnly;
        texGenMatrix_[activeUnit_] = textureMatrix;
    } else if (fn == TexGenPerspectiveProjection) {
        SelectMatrix(GL_TEXTURE);
        gl.LoadMatrixf(textureMatrix.m);
        // Eye planes are taken through the model-view current when they are
        // set: with the view matrix, the coordinates are world positions.
        SelectMatrix(GL_MODELVIEW);
        // The model-view matrix is borrowed for the eye planes and must come back, because
        // ApplyModelView reloads it only when the transform is marked dirty.
        gl.PushMatrix();
        gl.LoadMatrixf(state_.viewMatrix.m);
        for (int i = 0; i < 4; ++i) {
            float plane[4] = {0, 0, 0, 0};
            // The four planes form an identity: for i = 1 the plane is 0, 1, 0, 0, and t becomes
            // the world y. The texture matrix then projects these positions.
            plane[i] = 1.0f;
            gl.TexGeni(kCoords[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
            gl.TexGenfv(kCoords[i], GL_EYE_PLANE, plane);
            gl.Enable(kGen[i]);
        }
        gl.PopMatrix();
        // The planes depend on the view matrix, which can change while the texture matrix stays
        // the same, so this set-up is not cached. Unknown also makes the next set-up of another
        // kind run in full.
        texGen_[activeUnit_] = TexGenCache::Unknown;
    } else if (fn == TexGenSphereReflectionMap || fn == TexGenSpecularLightMap) {
        // The texture matrix argument plays no part in sphere mapping, so the cached kind is
        // enough to skip the work.
        if (texGen_[activeUnit_] == TexGenCache::SphereMap) {
            return;
        }
        SelectMatrix(GL_TEXTURE);
        gl.LoadIdentity();
        gl.TexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        gl.TexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        gl.Enable(GL_TEXTURE_GEN_S);
        gl.Enable(GL_TEXTURE_GEN_T);
        // Sphere mapping produces s and t only. A perspective set-up may have left r and q on, and
        // they would disturb the coordinates.
        gl.Disable(GL_TEXTURE_GEN_R);
        gl.Disable(GL_TEXTURE_GEN_Q);
        texGen_[activeUnit_] = TexGenCache::SphereMap;
    }
}

// ---------------------------------------------------------------------------
// Lights

bool j4GLRenderer::ValidGLLight(int32_t light, const char* operation) const
{
    // Two limits apply: what the driver offers, and MaxLights, up to which DisableGLLightsFrom
    // walks the bits of enabledLights_.
    if (light >= 0 && light < maxLights_ && light < MaxLights) {
        return true;
    }
    plat::DebugPrintf("j4GLRenderer::%s: light %d out of range\n", operation, static_cast<int>(light));
    return false;
}

void j4GLRenderer::EnableGLLight(int32_t light)
{
    gl.Enable(LightName(light));
    // The bit mirrors OpenGL's switch, so lights have to be enabled through here for
    // DisableGLLightsFrom to find them. The shift needs an index that ValidGLLight has accepted.
    enabledLights_ |= 1u << light;
}

void j4GLRenderer::DisableGLLightsFrom(int32_t first)
{
    // With lights 0, 1 and 3 on and first at 1, lights 1 and 3 go off and the mask drops from 1011
    // to 0001. Lights whose bit is clear cause no OpenGL call.
    for (int32_t i = std::max(first, 0); i < MaxLights; ++i) {
        if (enabledLights_ & (1u << i)) {
            gl.Disable(LightName(i));
            enabledLights_ &= ~(1u << i);
        }
    }
}

Vector3D j4GLRenderer::ToModelSpacePoint(float x, float y, float z) const
{
    // OpenGL multiplies light positions by the model-view matrix, so the model part is undone
    // beforehand. With a model moved by 10 along x, a light at world x 12 is given as 2, and
    // OpenGL arrives at 12 again. The model matrix must be invertible.
    return Matrix4D::TransformPoint(Matrix4D::Inverse(state_.modelMatrix), {x, y, z});
}

Vector3D j4GLRenderer::ToModelSpaceDirection(float x, float y, float z) const
{
    return Matrix4D::RotateDirection(Matrix4D::Inverse(state_.modelMatrix), {x, y, z});
}

void j4GLRenderer::SetLightAttenuation(GLenum light, float intensity, int32_t falloff)
{
    // OpenGL divides the light by constant + linear x distance + quadratic x distance squared, so
    // a reciprocal carries the intensity. An intensity of 4 at distance 2 gives 4 without
    // fall-off, 1 / (0.25 x 2) = 2 with linear and 1 / (0.25 x 4) = 1 with inverse squared.
    float constant = 0.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    if (Dark(intensity)) {
        constant = 1.0f;  // the colour is black; nothing to attenuate
    } else if (falloff == FalloffNone) {
        constant = 1.0f / intensity;
    } else if (falloff == FalloffLinear || falloff == FalloffInverse) {
        linear = 1.0f / intensity;
    } else {
        // Inverse squared, and the steeper fall-offs, which OpenGL's
        // attenuation cannot follow further.
        quadratic = 1.0f / intensity;
    }
    // The three terms are sent together, zeros included, so that nothing remains of a fall-off the
    // light had before.
    gl.Lightf(light, GL_CONSTANT_ATTENUATION, constant);
    gl.Lightf(light, GL_LINEAR_ATTENUATION, linear);
    gl.Lightf(light, GL_QUADRATIC_ATTENUATION, quadratic);
}

int32_t j4GLRenderer::SetLightIntensity(int32_t light, float intensity)
{
    if (!ValidGLLight(light, "SetLightIntensity")) {
        return RenderRefused;
    }
    gl.Lightf(LightName(light), GL_CONSTANT_ATTENUATION, Dark(intensity) ? 1.0f : 1.0f / intensity);
    return StoreLightIntensity(light, intensity);
}

int32_t j4GLRenderer::SetLightPosition(int32_t light, const float* position4)
{
    if (!ValidGLLight(light, "SetLightPosition")) {
        return RenderRefused;
    }
    // The position is not converted to model space here. OpenGL takes it through whichever
    // model-view matrix is loaded at this moment, so the caller must have the matching one in
    // place. The array holds four floats.
    gl.Lightfv(LightName(light), GL_POSITION, position4);
    return StoreLightPosition(light, position4);
}

int32_t j4GLRenderer::SetAmbientLight(int32_t light, float red, float green, float blue)
{
    const float ambient[4] = {red, green, blue, 1.0f};
    // OpenGL has one global ambient colour, so the last call wins whatever the light number.
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    return j4Renderer::SetAmbientLight(light, red, green, blue);
}

int32_t j4GLRenderer::SetDirectionalLight(int32_t light, float red, float green, float blue, float dx, float dy,
                                          float dz, float intensity)
{
    if (!ValidGLLight(light, "SetDirectionalLight")) {
        return RenderRefused;
    }
    // OpenGL takes the position through the model-view current now: it must
    // be the one the light is given for.
    ApplyModelView();
    const Vector3D d = ToModelSpaceDirection(dx, dy, dz);
    const GLenum name = LightName(light);
    // A w of 0 makes the light directional. OpenGL reads the vector as pointing towards the light,
    // so dx, dy and dz are taken that way round.
    const float position[4] = {d.x, d.y, d.z, 0.0f};
    // At intensity 0 the light stays enabled, and its black colours are what remove it from the
    // picture.
    const float dark = Dark(intensity) ? 0.0f : 1.0f;
    const float diffuse[4] = {red * dark, green * dark, blue * dark, 1.0f};
    const float specular[4] = {dark, dark, dark, 1.0f};
    gl.Lightfv(name, GL_POSITION, position);
    gl.Lightfv(name, GL_DIFFUSE, diffuse);
    gl.Lightfv(name, GL_SPECULAR, specular);
    gl.Lightf(name, GL_CONSTANT_ATTENUATION, Dark(intensity) ? 1.0f : 1.0f / intensity);
    gl.Lightf(name, GL_LINEAR_ATTENUATION, 0.0f);
    gl.Lightf(name, GL_QUADRATIC_ATTENUATION, 0.0f);
    EnableGLLight(light);
    // The base class receives the direction in model space, not the world direction passed in.
    return j4Renderer::SetDirectionalLight(light, red, green, blue, d.x, d.y, d.z, intensity);
}

int32_t j4GLRenderer::SetPointLight(int32_t light, float red, float green, float blue, float px, float py,
                                    float pz, float intensity, int32_t falloff)
{
    if (!ValidGLLight(light, "SetPointLight")) {
        return RenderRefused;
    }
    // Loads the pending model-view matrix before GL_POSITION is sent, as for directional lights.
    ApplyModelView();
    const Vector3D p = ToModelSpacePoint(px, py, pz);
    const GLenum name = LightName(light);
    const float position[4] = {p.x, p.y, p.z, 1.0f};
    const float dark = Dark(intensity) ? 0.0f : 1.0f;
    const float diffuse[4] = {red * dark, green * dark, blue * dark, 1.0f};
    const float specular[4] = {dark, dark, dark, 1.0f};
    const float down[3] = {0.0f, 0.0f, -1.0f};
    SetLightAttenuation(name, intensity, falloff);
    gl.Lightfv(name, GL_SPOT_DIRECTION, down);
    // A cut-off of 180 degrees means no cone. Direction, cut-off and exponent are reset because
    // the same OpenGL light may have been a spot before.
    gl.Lightf(name, GL_SPOT_CUTOFF, 180.0f);
    gl.Lightf(name, GL_SPOT_EXPONENT, 0.0f);
    gl.Lightfv(name, GL_POSITION, position);
    gl.Lightfv(name, GL_DIFFUSE, diffuse);
    gl.Lightfv(name, GL_SPECULAR, specular);
    EnableGLLight(light);
    return j4Renderer::SetPointLight(light, red, green, blue, p.x, p.y, p.z, intensity, falloff);
}

int32_t j4GLRenderer::SetSpotLight(int32_t light, float red, float green, float blue, float px, float py, float pz,
                                   float dx, float dy, float dz, float intensity, int32_t falloff, float coneAngle,
                                   float penumbraAngle, float spotFalloff)
{
    if (!ValidGLLight(light, "SetSpotLight")) {
        return RenderRefused;
    }
    ApplyModelView();
    const Vector3D p = ToModelSpacePoint(px, py, pz);
    const Vector3D d = ToModelSpaceDirection(dx, dy, dz);
    const GLenum name = LightName(light);
    const float position[4] = {p.x, p.y, p.z, 1.0f};
    const float dark = Dark(intensity) ? 0.0f : 1.0f;
    const float diffuse[4] = {red * dark, green * dark, blue * dark, 1.0f};
    const float specular[4] = {dark, dark, dark, 1.0f};
    // OpenGL's spot direction runs from the light outwards, so the vector, which is taken as
    // pointing towards the light, is turned round.
    const float direction[3] = {-d.x, -d.y, -d.z};
    // OpenGL takes cut-offs up to 90 degrees (or exactly 180) and exponents
    // up to 128.
    const float cutoff = std::clamp(coneAngle * 0.5f, 0.0f, 90.0f);
    gl.Lightfv(name, GL_POSITION, position);
    gl.Lightfv(name, GL_DIFFUSE, diffuse);
    gl.Lightfv(name, GL_SPECULAR, specular);
    gl.Lightfv(name, GL_SPOT_DIRECTION, direction);
    // The cone angle is the full opening and OpenGL wants half of it: 60 becomes 30, and anything
    // above 180 stops at 90. The special value of 180 degrees cannot arise, so a spot keeps its
    // cone.
    gl.Lightf(name, GL_SPOT_CUTOFF, cutoff);
    // At exponent 0 the cone is evenly lit; larger values draw the light towards its axis. The
    // penumbra angle goes to the base class alone.
    gl.Lightf(name, GL_SPOT_EXPONENT, std::clamp(spotFalloff, 0.0f, 128.0f));
    SetLightAttenuation(name, intensity, falloff);
    EnableGLLight(light);
    return j4Renderer::SetSpotLight(light, red, green, blue, p.x, p.y, p.z, d.x, d.y, d.z, intensity, falloff,
                                    coneAngle, penumbraAngle, spotFalloff);
}

int32_t j4GLRenderer::RestoreLightCount()
{
    // Reads the saved count before the base class runs, so OpenGL's lights are switched off by the
    // count that is being restored.
    DisableGLLightsFrom(state_.savedLightCount);
    return j4Renderer::RestoreLightCount();
}

int32_t j4GLRenderer::DisableLightsFrom(int32_t first)
{
    // first equal to MaxLights is accepted and switches nothing off in OpenGL.
    if (first < 0 || first > MaxLights) {
        return StoreDisableLightsFrom(first);  // refused there, with its debugger line
    }
    // Every light from first on goes off, those in use and any loaded
    // beyond them (Reset clears the count before it disables the lights).
    DisableGLLightsFrom(first);
    return StoreDisableLightsFrom(first);
}

// ---------------------------------------------------------------------------
// Textures and pixels

void j4GLRenderer::UploadLevels(const void* pixels, int32_t format, int32_t width, int32_t height,
                                int32_t minFilter)
{
    // Fills the texture that is bound at this moment, so the caller binds first. pixels holds the
    // levels one after another, largest first; null reserves the levels without contents.
    GLint internalFormat = GL_RGBA8;
    GLenum pixelFormat = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    int32_t bytesPerPixel = 4;
    if (!TextureFormatToGL(format, &internalFormat, &pixelFormat, &type, &bytesPerPixel)) {
        plat::DebugPrintf("j4GLRenderer: texture format %d cannot be uploaded\n", static_cast<int>(format));
        return;
    }
    // Rows are packed without padding. At OpenGL's default alignment of 4, a row of three RGB888
    // texels, 9 bytes long, would be read as 12.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The filter alone tells how many levels pixels must hold. With a mipmap filter the source has
    // to contain the whole chain, or the loop reads past its end.
    const bool mipmapped = minFilter >= FilterNearestMipmapNearest;
    const bool expand = TexelsNeedExpanding(format);
    std::vector<uint8_t> expanded;
    const auto* data = static_cast<const uint8_t*>(pixels);
    int32_t w = width;
    int32_t h = height;
    for (GLint level = 0;; ++level) {
        const void* levelData = data;
        if (expand && data != nullptr) {
            // The buffer is reused from level to level and is largest at the first one.
            expanded.resize(static_cast<size_t>(w) * static_cast<size_t>(h) *
                            static_cast<size_t>(ExpandedBytesPerPixel(format)));
            ExpandTexels(format, data, w * h, expanded.data());
            levelData = expanded.data();
        }
        gl.TexImage2D(GL_TEXTURE_2D, level, internalFormat, w, h, 0, pixelFormat, type, levelData);
        // The chain goes down to 1 x 1 whatever the size, so that OpenGL
        // finds every level it needs.
        if (!mipmapped || (w == 1 && h == 1)) {
            break;
        }
        // Steps by the stored size, not the expanded one: a 4 x 4 level of ARGB8332 moves on by 32
        // bytes although 64 are uploaded. Null stays null, so the later levels are reserved as
        // well.
        if (data != nullptr) {
            data += static_cast<size_t>(bytesPerPixel) * static_cast<size_t>(w) * static_cast<size_t>(h);
        }
        // Each side halves, rounding down, and stops at 1: 8 x 2, 4 x 1, 2 x 1, 1 x 1. At 4 bytes
        // per texel these start at bytes 0, 64, 80 and 88.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

int32_t j4GLRenderer::UploadTexture(const void* pixels, int32_t format, int32_t width, int32_t height, int32_t,
                                    bool wrapS, bool wrapT, int32_t minFilter, int32_t magFilter)
{
    GLint internalFormat;
    GLenum pixelFormat;
    GLenum type;
    int32_t bytesPerPixel;
    // The format is looked up before a slot is taken, so a refused texture uses none up. The
    // values themselves are fetched again in UploadLevels.
    if (width < 1 || height < 1 || !TextureFormatToGL(format, &internalFormat, &pixelFormat, &type, &bytesPerPixel)) {
        plat::DebugPrintf("j4GLRenderer::UploadTexture: %dx%d texture of format %d refused\n", static_cast<int>(width),
                          static_cast<int>(height), static_cast<int>(format));
        return -1;
    }
    const int32_t id = AllocateTextureSlot();
    if (id < 0) {
        plat::DebugOutput("j4GLRenderer::UploadTexture: every texture slot is in use\n");
        return -1;
    }
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    // The bind above goes past BindTexture, so the cache no longer matches the unit and has to be
    // cleared.
    ForgetBoundTextures();
    UploadLevels(pixels, format, width, height, minFilter);

    static constexpr GLint kMinFilters[] = {GL_NEAREST,
                                            GL_LINEAR,
                                            GL_NEAREST_MIPMAP_NEAREST,
                                            GL_LINEAR_MIPMAP_NEAREST,
                                            GL_NEAREST_MIPMAP_LINEAR,
                                            GL_LINEAR_MIPMAP_LINEAR};
    // The same filter value decided in UploadLevels how many levels exist. The two must agree,
    // because OpenGL does not apply a texture with a mipmap filter and missing levels.
    const GLint minification = minFilter >= 0 && minFilter <= FilterLinearMipmapLinear ? kMinFilters[minFilter]
                                                                                         : GL_LINEAR;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter == FilterNearest ? GL_NEAREST : GL_LINEAR);
    // Clamping stops at the edge texels, as the cards the game was made for
    // clamped.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    ++uploadCount_;
    return id;
}

int32_t j4GLRenderer::ReuploadTexture(int32_t textureId, const void* pixels, int32_t format, int32_t width,
                                      int32_t height, int32_t minFilter)
{
    // Slot 0 is refused, since OpenGL's texture 0 stands for no texture. Whether the slot is in
    // use is not checked here.
    if (textureId < 1 || textureId >= MaxTextureSlots || width < 1 || height < 1) {
        plat::DebugPrintf("j4GLRenderer::ReuploadTexture: texture %d (%dx%d) refused\n", static_cast<int>(textureId),
                          static_cast<int>(width), static_cast<int>(height));
        return RenderRefused;
    }
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureId));
    ForgetBoundTextures();
    // Only the images are replaced. Filters and wrapping stay as UploadTexture set them, so
    // minFilter here controls just the number of levels sent.
    UploadLevels(pixels, format, width, height, minFilter);
    return RenderOk;
}

int32_t j4GLRenderer::UpdateTextureRegion(int32_t textureId, int32_t level, int32_t x, int32_t y, int32_t width,
                                          int32_t height, int32_t format, const void* pixels)
{
    GLint internalFormat = 0;
    GLenum pixelFormat = 0;
    GLenum type = 0;
    int32_t bytes = 0;
    // Formats that need expanding are refused because the pixels go to OpenGL as they are. The
    // region is not compared with the size of the level, which the caller must respect.
    if (textureId < 1 || textureId >= MaxTextureSlots || level < 0 || x < 0 || y < 0 || width < 1 || height < 1 ||
        pixels == nullptr || TexelsNeedExpanding(format) ||
        !TextureFormatToGL(format, &internalFormat, &pixelFormat, &type, &bytes)) {
        plat::DebugPrintf("j4GLRenderer::UpdateTextureRegion: texture %d level %d (%dx%d at %d,%d, format %d) refused\n",
                          static_cast<int>(textureId), static_cast<int>(level), static_cast<int>(width),
                          static_cast<int>(height), static_cast<int>(x), static_cast<int>(y), static_cast<int>(format));
        return RenderRefused;
    }
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureId));
    ForgetBoundTextures();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, pixelFormat, type, pixels);
    return RenderOk;
}

int32_t j4GLRenderer::GetTextureResidency(int32_t textureId)
{
    if (textureId < 1 || textureId >= MaxTextureSlots) {
        return 0;
    }
    const auto name = static_cast<GLuint>(textureId);
    GLboolean resident = GL_FALSE;
    // Returns 2 for a resident texture and 1 for one that is not; 0 above means a bad id. OpenGL
    // answers GL_TRUE without writing the flag when the texture is resident, so the return value
    // has to be looked at as well.
    return gl.AreTexturesResident(1, &name, &resident) == GL_TRUE || resident == GL_TRUE ? 2 : 1;
}

int32_t j4GLRenderer::DrawFadeQuad(int32_t width, int32_t height, float alpha)
{
    if (width < 1 || height < 1) {
        return RenderRefused;
    }
    // Saves the state so that the direct calls below can go past the caches: once it is restored,
    // the cached values are true again. An alpha of 0.25 leaves three quarters of the picture's
    // brightness, and 1 leaves black.
    gl.PushAttrib(GL_ALL_ATTRIB_BITS);
    gl.Viewport(0, 0, width, height);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_ALPHA_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_FOG);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_TEXTURE_2D);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    // The unit square fills the viewport whatever its size in pixels.
    gl.Ortho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Color4f(0.0f, 0.0f, 0.0f, alpha);
    gl.Begin(GL_QUADS);
    gl.Vertex3f(0.0f, 0.0f, 0.0f);
    gl.Vertex3f(1.0f, 0.0f, 0.0f);
    gl.Vertex3f(1.0f, 1.0f, 0.0f);
    gl.Vertex3f(0.0f, 1.0f, 0.0f);
    gl.End();
    // Matrices are not part of the saved attributes, so each stack is popped by hand in its own
    // mode before PopAttrib brings the old mode back.
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.PopAttrib();  // the matrix mode, the current colour and every switch come back
    return RenderOk;
}

int32_t j4GLRenderer::DeleteTexture(int32_t textureId)
{
    // Ids that name no slot, such as the -1 of a failed upload, count as already deleted and are
    // not an error.
    if (textureId < 1 || textureId >= MaxTextureSlots) {
        return RenderOk;
    }
    const auto name = static_cast<GLuint>(textureId);
    gl.DeleteTextures(1, &name);
    ForgetBoundTextures();  // a deleted bound texture leaves its unit with texture 0
    FreeTextureSlot(textureId);
    return RenderOk;
}

int32_t j4GLRenderer::ReadPixels(int32_t buffer, void* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t, int32_t)
{
    // Buffer 0 is the front; 1 and 2 both read the colours of the back buffer.
    if (buffer < 0 || buffer > 2) {
        return RenderUnsupportedBuffer;
    }
    if (pixels == nullptr || width < 1 || height < 1) {
        return RenderOk;
    }
    // A single-buffered pbuffer has one buffer, which OpenGL calls the back.
    gl.ReadBuffer(buffer == 0 && pixelFormat_.doubleBuffer ? GL_FRONT : GL_BACK);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Writes width x height x 4 bytes, bottom row first, as OpenGL orders them. The caller's
    // buffer must be that large.
    gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return RenderOk;
}

int32_t j4GLRenderer::DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels)
{
    if (pixels == nullptr || width < 1 || height < 1) {
        return RenderOk;
    }
    SelectMatrix(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    // One unit is one pixel of the stored viewport, so x and y count from its lower left corner.
    gl.Ortho(0.0, state_.viewport.width, 0.0, state_.viewport.height, -1.0, 1.0);
    SelectMatrix(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    // A start outside the viewport makes the raster position invalid, and OpenGL then ignores the
    // whole drawing, not just the part outside.
    gl.RasterPos2i(x, y);
    // Makes the pixels replace the frame buffer. OpenGL textures such fragments like any others,
    // hence the bind of texture 0. Both changes go through the caches, so the next draw can tell
    // that it must set its own.
    SetFrameBufferBlend(OpUseArg1);
    BindTexture(0, 0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.DrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Each stack is popped in its own mode, and the order leaves GL_MODELVIEW selected.
    SelectMatrix(GL_PROJECTION);
    gl.PopMatrix();
    SelectMatrix(GL_MODELVIEW);
    gl.PopMatrix();
    return RenderOk;
}

const char* j4GLRenderer::GetName() { return "HW OpenGL"; }
