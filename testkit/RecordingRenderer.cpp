/*
 * A renderer that puts nothing on a screen: it logs each operation by name with its arguments as
 * numbers, so that tests can check what the engine asked for. An override records itself first and
 * then either stores the state through the base's Store functions or runs the base's own version,
 * so later queries still get meaningful answers. Because the entry is made before the work, an
 * operation stands in the log ahead of any virtual calls it sets off. CallsOf, Count, Ops, Last
 * and Log read the shared list calls_ without changing it.
 */
#include "testkit/RecordingRenderer.h"

#include <cstdio>
#include <type_traits>

#include "engine/core/j4PixelMap.h"

namespace testkit {

namespace {

using Args = std::vector<double>;

// Takes bools, enums and numbers. A 32-bit integer or a float fits a double exactly, but a float
// keeps its own rounding: 0.1f is stored as about 0.100000001, so a test should compare it with
// 0.1f and not with 0.1.
template <typename T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
void Put(Args& a, T v)
{
    a.push_back(static_cast<double>(v));
}
void PutFloats(Args& a, const float* values, int n)
{
    for (int i = 0; i < n; ++i) {
        a.push_back(values[i]);
    }
}
// Logs the 16 elements, or nothing at all for a null matrix. The arguments after it then move up:
// SetStageTextureMatrix has its pass at index 16 with a matrix and at index 0 without one.
void Put(Args& a, const Matrix4D* m)
{
    if (m != nullptr) {
        PutFloats(a, m->m, 16);
    }
}
// Reads the components through the address of x, which needs them to lie one after another as
// floats; the same holds for Vector4D.
void Put(Args& a, const Vector3D& v) { PutFloats(a, &v.x, 3); }
void Put(Args& a, const Vector4D& v) { PutFloats(a, &v.x, 4); }
// Adds seven numbers: the three args, op, the two operands and then scale. Code that indexes into
// the log depends on this order.
void Put(Args& a, const j4StageBlend& b)
{
    const int32_t words[6] = {b.arg1, b.arg2, b.arg3, b.op, b.operand1, b.operand2};
    for (const int32_t w : words) {
        a.push_back(w);
    }
    a.push_back(b.scale);
}
// Other pointers are logged only as 1 for given or 0 for null. Addresses change from run to run
// and would make logs impossible to compare.
template <typename T>
void Put(Args& a, const T* p)
{
    a.push_back(p != nullptr ? 1.0 : 0.0);
}
// The exact match for pointers to non-const data. A non-const Matrix4D* would also land here and
// be logged as one flag instead of 16 elements, so pass matrices as const.
template <typename T>
void Put(Args& a, T* p)
{
    a.push_back(p != nullptr ? 1.0 : 0.0);
}

}  // namespace

// Turns each argument into numbers with the Put overload for its type. The overloads have to stay
// above this template: they sit in an unnamed namespace, where argument-dependent lookup would not
// find later ones for plain numbers or engine types.
template <typename... A>
void RecordingRenderer::Record(const char* op, const A&... args)
{
    RenderCall call{op, {}};
    (Put(call.args, args), ...);
    calls_.push_back(std::move(call));
}

// Brings the renderer to a usable state at 32 colour bits, then empties the log, so a test sees
// only its own calls. Init is virtual, but during construction the call reaches this class's
// version.
RecordingRenderer::RecordingRenderer(int width, int height)
{
    Init(nullptr, nullptr, width, height, 32, 24, 8, 1, false);
    calls_.clear();
}

// Returns copies, oldest first, which stay valid while more calls are recorded. The name must
// match exactly; an unknown one gives an empty list.
std::vector<RenderCall> RecordingRenderer::CallsOf(std::string_view op) const
{
    std::vector<RenderCall> out;
    for (const RenderCall& c : calls_) {
        if (c.op == op) {
            out.push_back(c);
        }
    }
    return out;
}

// Counts without copying any arguments; a name that was never logged gives 0.
std::size_t RecordingRenderer::Count(std::string_view op) const
{
    std::size_t n = 0;
    for (const RenderCall& c : calls_) {
        n += c.op == op ? 1 : 0;
    }
    return n;
}

// Gives the names alone, in call order, for tests that check a sequence. Nested operations and
// queries are in it too.
std::vector<std::string> RecordingRenderer::Ops() const
{
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const RenderCall& c : calls_) {
        out.push_back(c.op);
    }
    return out;
}

// Searches from the newest entry back and returns null when the operation was not logged. The
// pointer leads into calls_, so use it before the next call on the renderer, since even a getter
// adds an entry.
const RenderCall* RecordingRenderer::Last(std::string_view op) const
{
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (it->op == op) {
            return &*it;
        }
    }
    return nullptr;
}

// Writes one line for each call, such as "SetViewport(0, 0, 64, 48)" or "EndFrame()". The %g
// format keeps six significant digits, so close values can look alike here while their entries in
// args differ.
std::string RecordingRenderer::Log() const
{
    std::string text;
    // The longest piece is a separator of 2 characters and a %g number of about 13, which fits
    // with room to spare.
    char number[32];
    for (const RenderCall& c : calls_) {
        text += c.op;
        text += '(';
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            std::snprintf(number, sizeof number, "%s%g", i == 0 ? "" : ", ", c.args[i]);
            text += number;
        }
        text += ")\n";
    }
    return text;
}

// The common step of the draws that use the vertex arrays. Both calls are virtual and therefore
// logged, so a successful draw shows PrepareVertices and later ApplyVertexArrays after its own
// entry; when preparation returns false, the second one is missing.
void RecordingRenderer::Prepare()
{
    if (PrepareVertices()) {
        ApplyVertexArrays();
    }
}

// ---------------------------------------------------------------------------
// The operations a real renderer implements: logged, and stored as the base's
// state model describes.

int32_t RecordingRenderer::Init(void* deviceContext, void* windowHandle, int32_t width, int32_t height,
                                int32_t colorBits, int32_t depthBits, int32_t stencilBits, int32_t reserved,
                                bool fullScreen)
{
    Record("Init", deviceContext, windowHandle, width, height, colorBits, depthBits, stencilBits, reserved,
           fullScreen);
    // Only 16 and 32 colour bits are accepted. Any other depth leaves an undefined frame-buffer
    // format and returns before the viewport, the switches or the work buffers are touched.
    if (colorBits != 16 && colorBits != 32) {
        StoreFrameBufferFormat(TextureUndefined);
        return RenderPixelFormatFailed;
    }
    StoreFrameBufferFormat(colorBits == 16 ? TextureRGB565 : TextureARGB8888);
    StoreViewport(0, 0, width, height);
    StoreUnitCount(1);
    // From here on the overrides of this class are called, so an Init made by a test is followed
    // in the log by SetWireframe, SetUntextured, SetFirstPassOnly, Reset, SetScaleValue and
    // AllocateWorkBuffers.
    SetWireframe(false);
    SetUntextured(false);
    SetFirstPassOnly(false);
    Reset();
    SetScaleValue(1.0f);
    AllocateWorkBuffers(16384, 32768);
    return RenderOk;
}

// Reading the state through this operation leaves an entry; code in this class that wants no entry
// uses State() instead.
const j4RendererState* RecordingRenderer::GetInfoBlock()
{
    Record("GetInfoBlock");
    return j4Renderer::GetInfoBlock();
}

int32_t RecordingRenderer::ReleaseContext()
{
    Record("ReleaseContext");
    return RenderOk;
}

// Frames are not tracked: BeginFrame, EndFrame and SwapBuffers succeed in any order, and a test
// checks their pairing from the log.
int32_t RecordingRenderer::BeginFrame()
{
    Record("BeginFrame");
    return RenderOk;
}

int32_t RecordingRenderer::EndFrame()
{
    Record("EndFrame");
    return RenderOk;
}

int32_t RecordingRenderer::SwapBuffers()
{
    Record("SwapBuffers");
    return RenderOk;
}

// No picture exists to be cleared, so the values live only in the log; the same goes for the three
// single clears below.
int32_t RecordingRenderer::ClearAll(float red, float green, float blue, float alpha, float depth, int32_t stencil)
{
    Record("ClearAll", red, green, blue, alpha, depth, stencil);
    return RenderOk;
}

int32_t RecordingRenderer::ClearColor(float red, float green, float blue, float alpha)
{
    Record("ClearColor", red, green, blue, alpha);
    return RenderOk;
}

int32_t RecordingRenderer::ClearDepth(float depth)
{
    Record("ClearDepth", depth);
    return RenderOk;
}

int32_t RecordingRenderer::ClearStencil(int32_t value)
{
    Record("ClearStencil", value);
    return RenderOk;
}

// Like the other setters of this group, it returns what the Store function returns, so a result
// the base gives for bad arguments reaches the caller. The entry is made whatever that result is.
int32_t RecordingRenderer::SetDepthTest(int32_t buffer, int32_t compare, bool write)
{
    Record("SetDepthTest", buffer, compare, write);
    return StoreDepthTest(buffer, compare, write);
}

int32_t RecordingRenderer::SetPolygonOffset(float amount)
{
    Record("SetPolygonOffset", amount);
    return StorePolygonOffset(amount);
}

int32_t RecordingRenderer::SetStencilTest(int32_t compare, int32_t failOp, int32_t depthFailOp, int32_t passOp,
                                          int32_t reference, uint32_t mask)
{
    Record("SetStencilTest", compare, failOp, depthFailOp, passOp, reference, mask);
    return StoreStencilTest(compare, failOp, depthFailOp, passOp, reference, mask);
}

int32_t RecordingRenderer::SetStencilWriteMask(uint32_t mask)
{
    Record("SetStencilWriteMask", mask);
    return StoreStencilWriteMask(mask);
}

int32_t RecordingRenderer::SetLightIntensity(int32_t light, float intensity)
{
    Record("SetLightIntensity", light, intensity);
    return StoreLightIntensity(light, intensity);
}

// The log shows only whether position4 was given, as 1 or 0; its values go to the base's state
// alone.
int32_t RecordingRenderer::SetLightPosition(int32_t light, const float* position4)
{
    Record("SetLightPosition", light, position4);
    return StoreLightPosition(light, position4);
}

int32_t RecordingRenderer::SetAlphaTest(int32_t compare, float reference)
{
    Record("SetAlphaTest", compare, reference);
    return StoreAlphaTest(compare, reference);
}

int32_t RecordingRenderer::SetCullMode(int32_t mode)
{
    Record("SetCullMode", mode);
    return StoreCullMode(mode);
}

int32_t RecordingRenderer::SetFog(int32_t mode, float parameter, float start, float end, float density)
{
    Record("SetFog", mode, parameter, start, end, density);
    return StoreFog(mode, parameter, start, end, density);
}

int32_t RecordingRenderer::SetFogColor(float red, float green, float blue, float alpha)
{
    Record("SetFogColor", red, green, blue, alpha);
    return StoreFogColor(red, green, blue, alpha);
}

// Logs the angles and distances as given, not the matrix made from them. To check the matrix, call
// GetProjectionMatrix afterwards.
int32_t RecordingRenderer::SetPerspective(float fovXDegrees, float fovYDegrees, float nearZ, float farZ)
{
    Record("SetPerspective", fovXDegrees, fovYDegrees, nearZ, farZ);
    return StorePerspective(fovXDegrees, fovYDegrees, nearZ, farZ);
}

int32_t RecordingRenderer::SetClipDistances(float nearZ, float farZ)
{
    Record("SetClipDistances", nearZ, farZ);
    return StoreClipDistances(nearZ, farZ);
}

int32_t RecordingRenderer::SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    Record("SetOrtho", left, right, bottom, top, nearZ, farZ);
    return StoreOrtho(left, right, bottom, top, nearZ, farZ);
}

int32_t RecordingRenderer::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Record("SetViewport", x, y, width, height);
    return StoreViewport(x, y, width, height);
}

int32_t RecordingRenderer::SetScissor(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Record("SetScissor", x, y, width, height);
    return StoreViewport(x, y, width, height);
}

// Copies the matrix out of the base's state, so it reflects the last projection stored there. out
// must not be null, and it is left out of the log, as are the output pointers of the other
// getters.
int32_t RecordingRenderer::GetProjectionMatrix(Matrix4D* out)
{
    Record("GetProjectionMatrix");
    *out = State().projectionMatrix;
    return RenderOk;
}

int32_t RecordingRenderer::EnableClientArrays(bool positions, bool normals, bool colors, bool texCoords)
{
    Record("EnableClientArrays", positions, normals, colors, texCoords);
    return StoreClientArrays(positions, normals, colors, texCoords);
}

// The index and vertex data come from the arrays set earlier, so the entry holds just the
// primitive. Prepare follows, and its outcome does not change the result.
int32_t RecordingRenderer::DrawIndexedMesh(int32_t primitive)
{
    Record("DrawIndexedMesh", primitive);
    Prepare();
    return RenderOk;
}

int32_t RecordingRenderer::DrawTriangleStrips()
{
    Record("DrawTriangleStrips");
    Prepare();
    return RenderOk;
}

// Takes its control points as an argument and does not call Prepare, so no vertex preparation
// follows it in the log. controlPoints is logged as a flag, which puts e0 at index 1.
int32_t RecordingRenderer::DrawBezierPatches(const Vector3D* controlPoints, float e0, float e1, float e2, float e3,
                                             float uOrigin, float vOrigin, float uRange, float vRange)
{
    Record("DrawBezierPatches", controlPoints, e0, e1, e2, e3, uOrigin, vOrigin, uRange, vRange);
    return RenderOk;
}

int32_t RecordingRenderer::DrawFadeTriangles()
{
    Record("DrawFadeTriangles");
    return RenderOk;
}

// Goes through Prepare, as DrawLines and DrawSpheres do; DrawSprites, DrawPointList and
// DrawLineList only log.
int32_t RecordingRenderer::DrawPoints(float size)
{
    Record("DrawPoints", size);
    Prepare();
    return RenderOk;
}

int32_t RecordingRenderer::DrawLines(float width)
{
    Record("DrawLines", width);
    Prepare();
    return RenderOk;
}

int32_t RecordingRenderer::DrawSprites(int32_t kind)
{
    Record("DrawSprites", kind);
    return RenderOk;
}

int32_t RecordingRenderer::DrawSpheres(bool lighting)
{
    Record("DrawSpheres", lighting);
    Prepare();
    return RenderOk;
}

// seeds is logged as a flag, so two calls with different seeds but otherwise equal arguments look
// the same.
int32_t RecordingRenderer::DrawPointList(int32_t copies, float radius, const uint16_t* seeds, float size)
{
    Record("DrawPointList", copies, radius, seeds, size);
    return RenderOk;
}

int32_t RecordingRenderer::DrawLineList(int32_t copies, float radius, const uint16_t* seeds, float width)
{
    Record("DrawLineList", copies, radius, seeds, width);
    return RenderOk;
}

int32_t RecordingRenderer::DisableLightsFrom(int32_t first)
{
    Record("DisableLightsFrom", first);
    return StoreDisableLightsFrom(first);
}

// Returns the new texture's id, not a status code. The pixels are logged as a flag and not kept,
// so only size, format and sampling settings can be checked later.
int32_t RecordingRenderer::UploadTexture(const void* pixels, int32_t format, int32_t width, int32_t height,
                                         int32_t ignored, bool wrapS, bool wrapT, int32_t minFilter,
                                         int32_t magFilter)
{
    Record("UploadTexture", pixels, format, width, height, ignored, wrapS, wrapT, minFilter, magFilter);
    return AllocateTextureSlot();
}

// Keeps the id and its slot as they are and does not check that the id was ever handed out.
int32_t RecordingRenderer::ReuploadTexture(int32_t textureId, const void* pixels, int32_t format, int32_t width,
                                           int32_t height, int32_t minFilter)
{
    Record("ReuploadTexture", textureId, pixels, format, width, height, minFilter);
    return RenderOk;
}

// Gives the slot back to the base that AllocateTextureSlot took it from. The result is RenderOk
// whatever the id.
int32_t RecordingRenderer::DeleteTexture(int32_t textureId)
{
    Record("DeleteTexture", textureId);
    FreeTextureSlot(textureId);
    return RenderOk;
}

// Accepts the buffers 0, 1 and 2 and refuses others, such as 3. The memory at pixels is never
// written, so a caller finds there what it held before.
int32_t RecordingRenderer::ReadPixels(int32_t buffer, void* pixels, int32_t x, int32_t y, int32_t width,
                                      int32_t height, int32_t ignored1, int32_t ignored2)
{
    Record("ReadPixels", buffer, pixels, x, y, width, height, ignored1, ignored2);
    return buffer >= 0 && buffer <= 2 ? RenderOk : RenderUnsupportedBuffer;
}

// Nothing has to be bound here; the entry itself is the sign that preparation succeeded.
int32_t RecordingRenderer::ApplyVertexArrays()
{
    Record("ApplyVertexArrays");
    return RenderOk;
}

// ---------------------------------------------------------------------------
// The operations the base implements: logged, then the base's behaviour.

int32_t RecordingRenderer::SetPassColorMask(bool red, bool green, bool blue, bool alpha, int32_t pass)
{
    Record("SetPassColorMask", red, green, blue, alpha, pass);
    // The base's name in front is needed: a plain call would come back to this override and
    // recurse without end. The same holds for the calls below.
    return j4Renderer::SetPassColorMask(red, green, blue, alpha, pass);
}

int32_t RecordingRenderer::SetColorMask(bool red, bool green, bool blue, bool alpha)
{
    Record("SetColorMask", red, green, blue, alpha);
    return j4Renderer::SetColorMask(red, green, blue, alpha);
}

int32_t RecordingRenderer::SetFogParameter(float value)
{
    Record("SetFogParameter", value);
    return j4Renderer::SetFogParameter(value);
}

int32_t RecordingRenderer::GetFrustum(float* out)
{
    Record("GetFrustum");
    return j4Renderer::GetFrustum(out);
}

int32_t RecordingRenderer::GetCameraMatrix(Matrix4D* out)
{
    Record("GetCameraMatrix");
    return j4Renderer::GetCameraMatrix(out);
}

int32_t RecordingRenderer::GetViewMatrix(Matrix4D* out)
{
    Record("GetViewMatrix");
    return j4Renderer::GetViewMatrix(out);
}

int32_t RecordingRenderer::GetClipDistances(float* nearZ, float* farZ)
{
    Record("GetClipDistances");
    return j4Renderer::GetClipDistances(nearZ, farZ);
}

int32_t RecordingRenderer::GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    Record("GetViewport");
    return j4Renderer::GetViewport(x, y, width, height);
}

// A matrix is logged by value, all 16 elements, so later changes to the caller's matrix do not
// alter the entry.
int32_t RecordingRenderer::LoadModelMatrix(const Matrix4D* matrix)
{
    Record("LoadModelMatrix", matrix);
    return j4Renderer::LoadModelMatrix(matrix);
}

int32_t RecordingRenderer::PushModelMatrix(const Matrix4D* matrix)
{
    Record("PushModelMatrix", matrix);
    return j4Renderer::PushModelMatrix(matrix);
}

// Pushes and pops are both logged, so a test can compare Count("PushModelMatrix") with
// Count("PopModelMatrix") to see that they balance.
int32_t RecordingRenderer::PopModelMatrix()
{
    Record("PopModelMatrix");
    return j4Renderer::PopModelMatrix();
}

int32_t RecordingRenderer::SetCameraMatrix(const Matrix4D* cameraWorld)
{
    Record("SetCameraMatrix", cameraWorld);
    return j4Renderer::SetCameraMatrix(cameraWorld);
}

int32_t RecordingRenderer::ApplyModelView()
{
    Record("ApplyModelView");
    return j4Renderer::ApplyModelView();
}

int32_t RecordingRenderer::GetModelViewMatrix(Matrix4D* out)
{
    Record("GetModelViewMatrix");
    return j4Renderer::GetModelViewMatrix(out);
}

int32_t RecordingRenderer::SetRenderMask(uint32_t mask)
{
    Record("SetRenderMask", mask);
    return j4Renderer::SetRenderMask(mask);
}

// Queries are logged like setters. A test that compares the whole of Ops() has to expect them, and
// its own queries add entries as well.
uint32_t RecordingRenderer::GetRenderMask()
{
    Record("GetRenderMask");
    return j4Renderer::GetRenderMask();
}

int32_t RecordingRenderer::SetTransformMode(int32_t mode)
{
    Record("SetTransformMode", mode);
    return j4Renderer::SetTransformMode(mode);
}

int32_t RecordingRenderer::SetMode45(int32_t value)
{
    Record("SetMode45", value);
    return j4Renderer::SetMode45(value);
}

int32_t RecordingRenderer::SetMode46(int32_t value)
{
    Record("SetMode46", value);
    return j4Renderer::SetMode46(value);
}

int32_t RecordingRenderer::SetLightingMode(int32_t mode)
{
    Record("SetLightingMode", mode);
    return j4Renderer::SetLightingMode(mode);
}

int32_t RecordingRenderer::SetTexGenMode(int32_t mode)
{
    Record("SetTexGenMode", mode);
    return j4Renderer::SetTexGenMode(mode);
}

int32_t RecordingRenderer::GetUnitCount()
{
    Record("GetUnitCount");
    return j4Renderer::GetUnitCount();
}

// The id, the pass and the stage are logged in that order. Most stage setters here put the value
// first and the pass and stage last.
int32_t RecordingRenderer::SetStageTexture(int32_t textureId, int32_t pass, int32_t stage)
{
    Record("SetStageTexture", textureId, pass, stage);
    return j4Renderer::SetStageTexture(textureId, pass, stage);
}

// Each blend takes seven numbers: colour at indices 0 to 6, alpha at 7 to 13, then the pass at 14
// and the stage at 15.
int32_t RecordingRenderer::SetStageBlend(j4StageBlend color, j4StageBlend alpha, int32_t pass, int32_t stage)
{
    Record("SetStageBlend", color, alpha, pass, stage);
    return j4Renderer::SetStageBlend(color, alpha, pass, stage);
}

int32_t RecordingRenderer::SetStageTexCoordGen(int32_t fn, int32_t pass, int32_t stage)
{
    Record("SetStageTexCoordGen", fn, pass, stage);
    return j4Renderer::SetStageTexCoordGen(fn, pass, stage);
}

int32_t RecordingRenderer::SetStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage)
{
    Record("SetStageTextureMatrix", matrix, pass, stage);
    return j4Renderer::SetStageTextureMatrix(matrix, pass, stage);
}

int32_t RecordingRenderer::PreMultiplyStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage)
{
    Record("PreMultiplyStageTextureMatrix", matrix, pass, stage);
    return j4Renderer::PreMultiplyStageTextureMatrix(matrix, pass, stage);
}

int32_t RecordingRenderer::PostMultiplyStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage)
{
    Record("PostMultiplyStageTextureMatrix", matrix, pass, stage);
    return j4Renderer::PostMultiplyStageTextureMatrix(matrix, pass, stage);
}

int32_t RecordingRenderer::SetPassFrameBufferBlend(int32_t op, int32_t pass)
{
    Record("SetPassFrameBufferBlend", op, pass);
    return j4Renderer::SetPassFrameBufferBlend(op, pass);
}

// The colour comes as four separate floats and is logged in full, unlike the colours passed by
// pointer to the combiner setters further down.
int32_t RecordingRenderer::SetStageConstantColor(float red, float green, float blue, float alpha, int32_t pass,
                                                 int32_t stage)
{
    Record("SetStageConstantColor", red, green, blue, alpha, pass, stage);
    return j4Renderer::SetStageConstantColor(red, green, blue, alpha, pass, stage);
}

int32_t RecordingRenderer::SetPassFog(bool flag, int32_t pass)
{
    Record("SetPassFog", flag, pass);
    return j4Renderer::SetPassFog(flag, pass);
}

int32_t RecordingRenderer::SetPassLighting(bool flag, int32_t pass)
{
    Record("SetPassLighting", flag, pass);
    return j4Renderer::SetPassLighting(flag, pass);
}

// The count comes before the pass here, while SetPassCombinerCount takes the pass first; check the
// order when reading args.
int32_t RecordingRenderer::SetPassStageCount(int32_t count, int32_t pass)
{
    Record("SetPassStageCount", count, pass);
    return j4Renderer::SetPassStageCount(count, pass);
}

int32_t RecordingRenderer::SetPassCount(int32_t count)
{
    Record("SetPassCount", count);
    return j4Renderer::SetPassCount(count);
}

// Makes 27 numbers: four colours of 4 at indices 0 to 15, transparency to refractionIndex at 16 to
// 21, and the five flags at 22 to 26. Incandescence, for example, starts at index 12.
int32_t RecordingRenderer::SetMaterial(Vector4D ambient, Vector4D color, Vector4D specular, Vector4D incandescence,
                                       float transparency, float reflectivity, float eccentricity,
                                       float specularRollOff, float glowIntensity, float refractionIndex, bool flag0,
                                       bool flag1, bool flag2, bool flag3, bool flag4)
{
    Record("SetMaterial", ambient, color, specular, incandescence, transparency, reflectivity, eccentricity,
           specularRollOff, glowIntensity, refractionIndex, flag0, flag1, flag2, flag3, flag4);
    return j4Renderer::SetMaterial(ambient, color, specular, incandescence, transparency, reflectivity, eccentricity,
                                   specularRollOff, glowIntensity, refractionIndex, flag0, flag1, flag2, flag3,
                                   flag4);
}

// Returns nothing, as do the two switches after it. Init turns all three off, which is why they
// show up behind an Init entry.
void RecordingRenderer::SetWireframe(bool flag)
{
    Record("SetWireframe", flag);
    j4Renderer::SetWireframe(flag);
}

void RecordingRenderer::SetUntextured(bool flag)
{
    Record("SetUntextured", flag);
    j4Renderer::SetUntextured(flag);
}

void RecordingRenderer::SetFirstPassOnly(bool flag)
{
    Record("SetFirstPassOnly", flag);
    j4Renderer::SetFirstPassOnly(flag);
}

// Only the presence of the array and the count are logged. To check coordinates, a test has to
// look at the array or at the base's state, not at the log.
int32_t RecordingRenderer::SetPositions(const Vector3D* positions, int32_t count)
{
    Record("SetPositions", positions, count);
    return j4Renderer::SetPositions(positions, count);
}

int32_t RecordingRenderer::SetNormals(const Vector3D* normals)
{
    Record("SetNormals", normals);
    return j4Renderer::SetNormals(normals);
}

// Leaves two flags, so a call that gives only one of the two arrays can be told apart: (1, 0)
// means tangentU alone.
int32_t RecordingRenderer::SetTangents(const Vector3D* tangentU, const Vector3D* tangentV)
{
    Record("SetTangents", tangentU, tangentV);
    return j4Renderer::SetTangents(tangentU, tangentV);
}

int32_t RecordingRenderer::SetColors(const Vector4D* colors)
{
    Record("SetColors", colors);
    return j4Renderer::SetColors(colors);
}

int32_t RecordingRenderer::SetDefaultTexCoords(const Vector2D* texCoords)
{
    Record("SetDefaultTexCoords", texCoords);
    return j4Renderer::SetDefaultTexCoords(texCoords);
}

// The set number is at index 1, behind the flag for the array; SetDefaultTexCoords has no set and
// logs the flag alone.
int32_t RecordingRenderer::SetTexCoords(const Vector2D* texCoords, int32_t set)
{
    Record("SetTexCoords", texCoords, set);
    return j4Renderer::SetTexCoords(texCoords, set);
}

int32_t RecordingRenderer::SetSpriteWidths(const float* widths)
{
    Record("SetSpriteWidths", widths);
    return j4Renderer::SetSpriteWidths(widths);
}

int32_t RecordingRenderer::SetSpriteHeights(const float* heights)
{
    Record("SetSpriteHeights", heights);
    return j4Renderer::SetSpriteHeights(heights);
}

// Takes one array for each dimension and logs two flags, while SetSpriteSize logs the two sizes
// themselves.
int32_t RecordingRenderer::SetSpriteSizeArrays(const float* widths, const float* heights)
{
    Record("SetSpriteSizeArrays", widths, heights);
    return j4Renderer::SetSpriteSizeArrays(widths, heights);
}

int32_t RecordingRenderer::SetSpriteSize(float width, float height)
{
    Record("SetSpriteSize", width, height);
    return j4Renderer::SetSpriteSize(width, height);
}

int32_t RecordingRenderer::SetSpriteWidth(float width)
{
    Record("SetSpriteWidth", width);
    return j4Renderer::SetSpriteWidth(width);
}

int32_t RecordingRenderer::SetSpriteHeight(float height)
{
    Record("SetSpriteHeight", height);
    return j4Renderer::SetSpriteHeight(height);
}

int32_t RecordingRenderer::SetSpriteAngles(const float* angles)
{
    Record("SetSpriteAngles", angles);
    return j4Renderer::SetSpriteAngles(angles);
}

int32_t RecordingRenderer::SetSpriteAngle(float angle)
{
    Record("SetSpriteAngle", angle);
    return j4Renderer::SetSpriteAngle(angle);
}

int32_t RecordingRenderer::SetTexCoordArrayCount(int32_t count)
{
    Record("SetTexCoordArrayCount", count);
    return j4Renderer::SetTexCoordArrayCount(count);
}

// The indices are not copied into the log, just the flag and the count.
int32_t RecordingRenderer::SetIndices(const uint32_t* indices, int32_t count)
{
    Record("SetIndices", indices, count);
    return j4Renderer::SetIndices(indices, count);
}

int32_t RecordingRenderer::RestoreLightCount()
{
    Record("RestoreLightCount");
    return j4Renderer::RestoreLightCount();
}

int32_t RecordingRenderer::Reserved94()
{
    Record("Reserved94");
    return j4Renderer::Reserved94();
}

int32_t RecordingRenderer::Reserved95()
{
    Record("Reserved95");
    return j4Renderer::Reserved95();
}

// The count in the entry is the one asked for; use GetSavedLightCount to see what the base holds
// afterwards.
int32_t RecordingRenderer::SetSavedLightCount(int32_t count)
{
    Record("SetSavedLightCount", count);
    return j4Renderer::SetSavedLightCount(count);
}

int32_t RecordingRenderer::GetLightCount()
{
    Record("GetLightCount");
    return j4Renderer::GetLightCount();
}

int32_t RecordingRenderer::GetSavedLightCount()
{
    Record("GetSavedLightCount");
    return j4Renderer::GetSavedLightCount();
}

int32_t RecordingRenderer::SetAmbientLight(int32_t light, float red, float green, float blue)
{
    Record("SetAmbientLight", light, red, green, blue);
    return j4Renderer::SetAmbientLight(light, red, green, blue);
}

// Indices 4 to 6 hold the direction and 7 the intensity. SetPointLight has the same layout with a
// position at 4 to 6 and adds the falloff at 8.
int32_t RecordingRenderer::SetDirectionalLight(int32_t light, float red, float green, float blue, float dx, float dy,
                                               float dz, float intensity)
{
    Record("SetDirectionalLight", light, red, green, blue, dx, dy, dz, intensity);
    return j4Renderer::SetDirectionalLight(light, red, green, blue, dx, dy, dz, intensity);
}

int32_t RecordingRenderer::SetPointLight(int32_t light, float red, float green, float blue, float px, float py,
                                         float pz, float intensity, int32_t falloff)
{
    Record("SetPointLight", light, red, green, blue, px, py, pz, intensity, falloff);
    return j4Renderer::SetPointLight(light, red, green, blue, px, py, pz, intensity, falloff);
}

// Makes 15 numbers: the light, its colour at 1 to 3, position at 4 to 6, direction at 7 to 9,
// intensity at 10, falloff at 11, and the cone, penumbra and spot falloff at 12 to 14.
int32_t RecordingRenderer::SetSpotLight(int32_t light, float red, float green, float blue, float px, float py,
                                        float pz, float dx, float dy, float dz, float intensity, int32_t falloff,
                                        float coneAngle, float penumbraAngle, float spotFalloff)
{
    Record("SetSpotLight", light, red, green, blue, px, py, pz, dx, dy, dz, intensity, falloff, coneAngle,
           penumbraAngle, spotFalloff);
    return j4Renderer::SetSpotLight(light, red, green, blue, px, py, pz, dx, dy, dz, intensity, falloff, coneAngle,
                                    penumbraAngle, spotFalloff);
}

int32_t RecordingRenderer::DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels)
{
    Record("DrawPixels", x, y, width, height, pixels);
    return j4Renderer::DrawPixels(x, y, width, height, pixels);
}

// Clears nothing in the log: earlier entries stay, and Reset adds its own. Init calls it after the
// format, the viewport and the unit count are stored.
int32_t RecordingRenderer::Reset()
{
    Record("Reset");
    return j4Renderer::Reset();
}

int32_t RecordingRenderer::AllocateWorkBuffers(int32_t vertexCapacity, int32_t indexCapacity)
{
    Record("AllocateWorkBuffers", vertexCapacity, indexCapacity);
    return j4Renderer::AllocateWorkBuffers(vertexCapacity, indexCapacity);
}

int32_t RecordingRenderer::SetPassMask(uint32_t mask)
{
    Record("SetPassMask", mask);
    return j4Renderer::SetPassMask(mask);
}

uint32_t RecordingRenderer::GetPassMask()
{
    Record("GetPassMask");
    return j4Renderer::GetPassMask();
}

// Both corners are dereferenced for the log before the base runs, so neither may be null. The
// matrix may be null as far as logging goes: the entry has 22 numbers with it and 6 without.
int32_t RecordingRenderer::DrawBox(const Vector3D* minimum, const Vector3D* maximum, const Matrix4D* matrix)
{
    Record("DrawBox", *minimum, *maximum, matrix);
    return j4Renderer::DrawBox(minimum, maximum, matrix);
}

int32_t RecordingRenderer::SetScaleValue(float value)
{
    Record("SetScaleValue", value);
    return j4Renderer::SetScaleValue(value);
}

float RecordingRenderer::GetScaleValue()
{
    Record("GetScaleValue");
    return j4Renderer::GetScaleValue();
}

int32_t RecordingRenderer::SetPassCombinerCount(int32_t pass, int32_t count)
{
    Record("SetPassCombinerCount", pass, count);
    return j4Renderer::SetPassCombinerCount(pass, count);
}

// The record's contents are not logged, only whether there was one; the pass and the index come
// first.
int32_t RecordingRenderer::SetPassCombinerStage(int32_t pass, int32_t index, const j4CombinerStage* record)
{
    Record("SetPassCombinerStage", pass, index, record);
    return j4Renderer::SetPassCombinerStage(pass, index, record);
}

int32_t RecordingRenderer::SetPassFinalCombiner(int32_t pass, const j4FinalCombiner* record)
{
    Record("SetPassFinalCombiner", pass, record);
    return j4Renderer::SetPassFinalCombiner(pass, record);
}

// color4 becomes a flag, so two calls with different colours leave equal entries.
// SetPassCombinerConstant1 behaves the same way.
int32_t RecordingRenderer::SetPassCombinerConstant0(int32_t pass, const float* color4)
{
    Record("SetPassCombinerConstant0", pass, color4);
    return j4Renderer::SetPassCombinerConstant0(pass, color4);
}

int32_t RecordingRenderer::SetPassCombinerConstant1(int32_t pass, const float* color4)
{
    Record("SetPassCombinerConstant1", pass, color4);
    return j4Renderer::SetPassCombinerConstant1(pass, color4);
}

// Logs the four corners as 12 numbers and the colour as 3 more, at indices 12 to 14. All five
// pointers are read here first, so none may be null, and color3 needs at least three floats.
int32_t RecordingRenderer::DrawTexturedQuad(const Vector3D* corner0, const Vector3D* corner1, const Vector3D* corner2,
                                            const Vector3D* corner3, const float* color3)
{
    Record("DrawTexturedQuad", *corner0, *corner1, *corner2, *corner3, color3[0], color3[1], color3[2]);
    return j4Renderer::DrawTexturedQuad(corner0, corner1, corner2, corner3, color3);
}

int32_t RecordingRenderer::CreateNormalizationCubeMap(int32_t edge)
{
    Record("CreateNormalizationCubeMap", edge);
    return j4Renderer::CreateNormalizationCubeMap(edge);
}

int32_t RecordingRenderer::UploadNormalMap(const uint8_t* heights, int32_t width, int32_t height, float bumpDepth)
{
    Record("UploadNormalMap", heights, width, height, bumpDepth);
    return j4Renderer::UploadNormalMap(heights, width, height, bumpDepth);
}

// Answers with its own name instead of the base's. The text is a literal, so the pointer stays
// valid.
const char* RecordingRenderer::GetName()
{
    Record("GetName");
    return "Recording";
}

// The result decides in Prepare whether ApplyVertexArrays follows, so it has to be passed on
// unchanged.
bool RecordingRenderer::PrepareVertices()
{
    Record("PrepareVertices");
    return j4Renderer::PrepareVertices();
}

int32_t RecordingRenderer::UpdateTextureRegion(int32_t textureId, int32_t level, int32_t x, int32_t y, int32_t width,
                                               int32_t height, int32_t format, const void* pixels)
{
    Record("UpdateTextureRegion", textureId, level, x, y, width, height, format, pixels);
    // Refused calls are in the log already and leave LastRegionPixels with the bytes of the last
    // accepted one. The level and the position are not checked.
    if (textureId < 1 || width < 1 || height < 1 || pixels == nullptr) {
        return RenderRefused;
    }
    const int32_t bytes = PixelFormatBytes(format);
    const auto* first = static_cast<const std::uint8_t*>(pixels);
    // Keeps a copy of the texels, since the log holds just a flag for them. A 2 x 3 region at 4
    // bytes per texel copies 24 bytes, so pixels has to hold the rows without gaps. The sizes are
    // widened before multiplying, so the product does not overflow 32 bits.
    LastRegionPixels.assign(first, first + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                               static_cast<std::size_t>(bytes));
    return RenderOk;
}

// Answers with the member residency for any id from 1 up, whether or not it was handed out, and
// with 0 for lower ones.
int32_t RecordingRenderer::GetTextureResidency(int32_t textureId)
{
    Record("GetTextureResidency", textureId);
    return textureId >= 1 ? residency : 0;
}

// The size and the opacity come as arguments, so no arrays are prepared and no PrepareVertices
// entry follows.
int32_t RecordingRenderer::DrawFadeQuad(int32_t width, int32_t height, float alpha)
{
    Record("DrawFadeQuad", width, height, alpha);
    return RenderOk;
}

}  // namespace testkit
