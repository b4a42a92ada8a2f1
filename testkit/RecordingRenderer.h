/*
 * Test code hands this renderer to drawing code as a j4Renderer, so the virtual calls of that code
 * land in the overrides here. Record turns an operation's name and arguments into one RenderCall
 * in a shared log, and draws go through Prepare first. The test then inspects the log through the
 * query methods at the top of the class. Log and renderer state are separate: clearing the log
 * after set-up leaves the state in place, so a test can check just the calls that follow.
 */
#pragma once
// A j4Renderer that draws nothing and logs every operation with its
// arguments, so that drawing code can be tested without OpenGL. It keeps the
// base's state model exactly as a real renderer does (the abstract operations
// store their arguments through the base's Store helpers, draws run the
// vertex preparation), so tests can read both the call log and the state.
//
// Arguments are logged as numbers: integers, floats and flags as they are,
// matrices as their 16 elements, colours and vectors passed by value as their
// components, stage blend records as their 7 words, and any other pointer as
// 1 (given) or 0 (null).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/j4Renderer.h"

namespace testkit {

// One logged operation. The arguments are flattened into a single list without names or types, so
// a test finds a value by its index, which shifts whenever an earlier argument takes up several
// numbers.
struct RenderCall {
    std::string op;
    // A double holds every int32_t, uint32_t and float exactly, so nothing is rounded on the way
    // in. A float argument still keeps its float precision: 0.1f does not equal the literal 0.1
    // here, while 0.5f equals 0.5.
    std::vector<double> args;
};

class RecordingRenderer : public j4Renderer {
public:
    // Starts like a renderer after Init with this size: viewport (0, 0, width,
    // height), one texture unit, Reset, work buffers of 16384 vertices and
    // 32768 indices, 32-bit colour. The log starts empty.
    explicit RecordingRenderer(int width = 640, int height = 480);

    // Gives the live log, not a snapshot. It keeps growing as operations arrive, and growth can
    // move the elements, so don't hold a reference to one entry across further renderer calls.
    const std::vector<RenderCall>& Calls() const { return calls_; }
    // Returns copies, so the result stays valid after more operations or after ClearCalls, unlike
    // a reference taken from Calls.
    std::vector<RenderCall> CallsOf(std::string_view op) const;
    std::size_t Count(std::string_view op) const;
    // The names of the logged operations in order, optionally only those in ops.
    std::vector<std::string> Ops() const;
    // The last call of op, or null.
    const RenderCall* Last(std::string_view op) const;
    // Empties the log only. The renderer state, residency and LastRegionPixels stay as they were,
    // so bytes seen in LastRegionPixels afterwards may come from an update before the clear.
    void ClearCalls() { calls_.clear(); }
    // One "Op(a, b, ...)" line per call, for failure messages.
    std::string Log() const;

    // The constructor already leaves the renderer as if this had run, so a test needs it only when
    // the code under test calls it. The two handles show up in the log as 1 or 0.
    int32_t Init(void* deviceContext, void* windowHandle, int32_t width, int32_t height, int32_t colorBits,
                 int32_t depthBits, int32_t stencilBits, int32_t reserved, bool fullScreen) override;
    const j4RendererState* GetInfoBlock() override;
    int32_t ReleaseContext() override;
    int32_t BeginFrame() override;
    int32_t EndFrame() override;
    int32_t SwapBuffers() override;
    int32_t ClearAll(float red, float green, float blue, float alpha, float depth, int32_t stencil) override;
    int32_t ClearColor(float red, float green, float blue, float alpha) override;
    int32_t ClearDepth(float depth) override;
    int32_t ClearStencil(int32_t value) override;
    int32_t SetDepthTest(int32_t buffer, int32_t compare, bool write) override;
    int32_t SetPolygonOffset(float amount) override;
    int32_t SetStencilTest(int32_t compare, int32_t failOp, int32_t depthFailOp, int32_t passOp, int32_t reference,
                           uint32_t mask) override;
    int32_t SetStencilWriteMask(uint32_t mask) override;
    int32_t SetLightIntensity(int32_t light, float intensity) override;
    int32_t SetLightPosition(int32_t light, const float* position4) override;
    int32_t SetAlphaTest(int32_t compare, float reference) override;
    int32_t SetPassColorMask(bool red, bool green, bool blue, bool alpha, int32_t pass) override;
    int32_t SetColorMask(bool red, bool green, bool blue, bool alpha) override;
    int32_t SetCullMode(int32_t mode) override;
    int32_t SetFog(int32_t mode, float parameter, float start, float end, float density) override;
    int32_t SetFogColor(float red, float green, float blue, float alpha) override;
    int32_t SetFogParameter(float value) override;
    // The parameter name gives the order of the six floats: left, bottom, right, top, near, far.
    // SetOrtho takes left, right, bottom, top instead, so the two can't be compared index by
    // index.
    int32_t GetFrustum(float* leftBottomRightTopNearFar) override;
    int32_t GetCameraMatrix(Matrix4D* out) override;
    int32_t GetViewMatrix(Matrix4D* out) override;
    int32_t SetPerspective(float fovXDegrees, float fovYDegrees, float nearZ, float farZ) override;
    int32_t GetClipDistances(float* nearZ, float* farZ) override;
    int32_t SetClipDistances(float nearZ, float farZ) override;
    int32_t SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ) override;
    int32_t SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t SetScissor(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    int32_t LoadModelMatrix(const Matrix4D* matrix) override;
    int32_t PushModelMatrix(const Matrix4D* matrix) override;
    int32_t PopModelMatrix() override;
    int32_t SetCameraMatrix(const Matrix4D* cameraWorld) override;
    int32_t ApplyModelView() override;
    int32_t GetModelViewMatrix(Matrix4D* out) override;
    int32_t GetProjectionMatrix(Matrix4D* out) override;
    int32_t SetRenderMask(uint32_t mask) override;
    uint32_t GetRenderMask() override;
    int32_t SetTransformMode(int32_t mode) override;
    int32_t SetMode45(int32_t value) override;
    int32_t SetMode46(int32_t value) override;
    int32_t SetLightingMode(int32_t mode) override;
    int32_t SetTexGenMode(int32_t mode) override;
    int32_t GetUnitCount() override;
    // The stage setters take their value first, then pass, then stage. All three are int32_t here,
    // so swapped arguments compile silently and show only as swapped numbers in the log.
    int32_t SetStageTexture(int32_t textureId, int32_t pass, int32_t stage) override;
    // Each record takes 7 numbers in the log: color is at indices 0 to 6, alpha at 7 to 13, pass
    // at 14 and stage at 15.
    int32_t SetStageBlend(j4StageBlend color, j4StageBlend alpha, int32_t pass, int32_t stage) override;
    int32_t SetStageTexCoordGen(int32_t fn, int32_t pass, int32_t stage) override;
    // A given matrix fills indices 0 to 15, which puts pass at 16 and stage at 17.
    int32_t SetStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage) override;
    int32_t PreMultiplyStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage) override;
    int32_t PostMultiplyStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage) override;
    int32_t SetPassFrameBufferBlend(int32_t op, int32_t pass) override;
    int32_t SetStageConstantColor(float red, float green, float blue, float alpha, int32_t pass,
                                  int32_t stage) override;
    int32_t SetPassFog(bool flag, int32_t pass) override;
    int32_t SetPassLighting(bool flag, int32_t pass) override;
    int32_t SetPassStageCount(int32_t count, int32_t pass) override;
    int32_t SetPassCount(int32_t count) override;
    // The four vectors take 4 numbers each and fill indices 0 to 15. The six floats follow at 16
    // to 21 and the flags at 22 to 26, so flag0 is args[22] of 27.
    int32_t SetMaterial(Vector4D ambient, Vector4D color, Vector4D specular, Vector4D incandescence,
                        float transparency, float reflectivity, float eccentricity, float specularRollOff,
                        float glowIntensity, float refractionIndex, bool flag0, bool flag1, bool flag2, bool flag3,
                        bool flag4) override;
    void SetWireframe(bool flag) override;
    void SetUntextured(bool flag) override;
    void SetFirstPassOnly(bool flag) override;
    int32_t EnableClientArrays(bool positions, bool normals, bool colors, bool texCoords) override;
    // The log shows whether an array was given and the count, not the vertices. SetNormals and
    // SetColors take no count of their own, so the caller must keep their lengths in step with the
    // positions.
    int32_t SetPositions(const Vector3D* positions, int32_t count) override;
    int32_t SetNormals(const Vector3D* normals) override;
    int32_t SetTangents(const Vector3D* tangentU, const Vector3D* tangentV) override;
    int32_t SetColors(const Vector4D* colors) override;
    int32_t SetDefaultTexCoords(const Vector2D* texCoords) override;
    int32_t SetTexCoords(const Vector2D* texCoords, int32_t set) override;
    int32_t SetSpriteWidths(const float* widths) override;
    int32_t SetSpriteHeights(const float* heights) override;
    int32_t SetSpriteSizeArrays(const float* widths, const float* heights) override;
    int32_t SetSpriteSize(float width, float height) override;
    int32_t SetSpriteWidth(float width) override;
    int32_t SetSpriteHeight(float height) override;
    int32_t SetSpriteAngles(const float* angles) override;
    int32_t SetSpriteAngle(float angle) override;
    int32_t SetTexCoordArrayCount(int32_t count) override;
    int32_t SetIndices(const uint32_t* indices, int32_t count) override;
    // Takes no geometry: a draw works on the arrays and indices set before it, so the order of
    // those calls matters.
    int32_t DrawIndexedMesh(int32_t primitive) override;
    int32_t DrawTriangleStrips() override;
    int32_t DrawBezierPatches(const Vector3D* controlPoints, float e0, float e1, float e2, float e3, float uOrigin,
                              float vOrigin, float uRange, float vRange) override;
    int32_t DrawFadeTriangles() override;
    int32_t DrawPoints(float size) override;
    int32_t DrawLines(float width) override;
    int32_t DrawSprites(int32_t kind) override;
    int32_t DrawSpheres(bool lighting) override;
    int32_t DrawPointList(int32_t copies, float radius, const uint16_t* seeds, float size) override;
    int32_t DrawLineList(int32_t copies, float radius, const uint16_t* seeds, float width) override;
    int32_t RestoreLightCount() override;
    int32_t Reserved94() override;
    int32_t Reserved95() override;
    int32_t DisableLightsFrom(int32_t first) override;
    int32_t SetSavedLightCount(int32_t count) override;
    int32_t GetLightCount() override;
    int32_t GetSavedLightCount() override;
    int32_t SetAmbientLight(int32_t light, float red, float green, float blue) override;
    // The direction sits at indices 4 to 6, where SetPointLight has its position. SetSpotLight has
    // the position at 4 to 6 and the direction at 7 to 9, which moves intensity from index 7 to
    // 10.
    int32_t SetDirectionalLight(int32_t light, float red, float green, float blue, float dx, float dy, float dz,
                                float intensity) override;
    int32_t SetPointLight(int32_t light, float red, float green, float blue, float px, float py, float pz,
                          float intensity, int32_t falloff) override;
    int32_t SetSpotLight(int32_t light, float red, float green, float blue, float px, float py, float pz, float dx,
                         float dy, float dz, float intensity, int32_t falloff, float coneAngle, float penumbraAngle,
                         float spotFalloff) override;
    int32_t UploadTexture(const void* pixels, int32_t format, int32_t width, int32_t height, int32_t ignored,
                          bool wrapS, bool wrapT, int32_t minFilter, int32_t magFilter) override;
    int32_t ReuploadTexture(int32_t textureId, const void* pixels, int32_t format, int32_t width, int32_t height,
                            int32_t minFilter) override;
    int32_t DeleteTexture(int32_t textureId) override;
    int32_t ReadPixels(int32_t buffer, void* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t ignored1, int32_t ignored2) override;
    int32_t DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels) override;
    // The constructor's own reset leaves no trace, since the log starts empty. A Reset found there
    // was therefore called afterwards.
    int32_t Reset() override;
    int32_t AllocateWorkBuffers(int32_t vertexCapacity, int32_t indexCapacity) override;
    int32_t SetPassMask(uint32_t mask) override;
    uint32_t GetPassMask() override;
    // The corners are logged as 1 or 0, not as coordinates, while a given matrix is written out at
    // indices 2 to 17.
    int32_t DrawBox(const Vector3D* minimum, const Vector3D* maximum, const Matrix4D* matrix) override;
    int32_t SetScaleValue(float value) override;
    float GetScaleValue() override;
    // The combiner setters take the pass first, the reverse of the stage setters, where it follows
    // the value.
    int32_t SetPassCombinerCount(int32_t pass, int32_t count) override;
    int32_t SetPassCombinerStage(int32_t pass, int32_t index, const j4CombinerStage* record) override;
    int32_t SetPassFinalCombiner(int32_t pass, const j4FinalCombiner* record) override;
    // The colour comes as a plain float pointer, so it is logged as 1 or 0, unlike the separate
    // floats of SetStageConstantColor.
    int32_t SetPassCombinerConstant0(int32_t pass, const float* color4) override;
    int32_t SetPassCombinerConstant1(int32_t pass, const float* color4) override;
    int32_t DrawTexturedQuad(const Vector3D* corner0, const Vector3D* corner1, const Vector3D* corner2,
                             const Vector3D* corner3, const float* color3) override;
    int32_t CreateNormalizationCubeMap(int32_t edge) override;
    int32_t UploadNormalMap(const uint8_t* heights, int32_t width, int32_t height, float bumpDepth) override;
    const char* GetName() override;
    bool PrepareVertices() override;
    int32_t ApplyVertexArrays() override;
    // Logs the id, level, rectangle, format and given pixels; a test reads
    // the bytes of the last update in LastRegionPixels.
    int32_t UpdateTextureRegion(int32_t textureId, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t format, const void* pixels) override;
    // Logs the id; residency for ids from 1, else 0.
    int32_t GetTextureResidency(int32_t textureId) override;
    int32_t DrawFadeQuad(int32_t width, int32_t height, float alpha) override;

    // What GetTextureResidency answers for real ids. A test may change it at any time: with the
    // default, id 5 gives 2 and id 0 gives 0.
    int32_t residency = 2;
    std::vector<std::uint8_t> LastRegionPixels;

private:
    // Taking the arguments with their own types lets a matrix pointer be told from other pointers,
    // which the logging rules need. Casting an argument before passing it can therefore change how
    // it is logged.
    template <typename... Args>
    void Record(const char* op, const Args&... args);
    // What a draw does before it draws: prepare the vertices and apply them.
    void Prepare();

    std::vector<RenderCall> calls_;
};

}  // namespace testkit
