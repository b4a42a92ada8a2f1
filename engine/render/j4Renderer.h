#pragma once
// j4Renderer: the engine's abstract renderer. Every node that draws sets
// render state and draws through this interface. The base keeps a complete
// copy of the render state: setters record their arguments and mark what
// changed, and a concrete renderer turns the recorded state into device calls
// when it draws. The base also owns the model matrix stack, the light table,
// the texture-stage table, the software vertex path with its work buffers and
// the texture slot table.
//
// Operations return 0 (RenderOk) or a small j4RenderResult code. Arrays handed
// to the renderer stay the caller's and must live until the draw that uses
// them. Every operation runs on the thread that owns the rendering context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/Vector.h"
#include "engine/render/j4RenderTypes.h"
#include "engine/render/j4VertexLighter.h"
#include "engine/render/j4VertexTransformer.h"

class j4Texture;

// The projection as last set: fields of view in degrees, aspect (horizontal
// over vertical), the window at unit distance (or the box of an orthographic
// projection), near and far stored as minus their absolute value.
struct j4Projection {
    float fovX, fovY, aspect;
    float left, right, bottom, top;
    float nearZ, farZ;
};

struct j4Viewport {
    int32_t x, y, width, height;
};

struct j4TextureStage {
    int32_t textureId;  // -1 or 0: none
    j4StageBlend color;
    j4StageBlend alpha;
    int32_t texCoordGen;  // j4TexCoordGenFn
    Matrix4D textureMatrix;
    float constantColor[4];
};

struct j4RenderPass {
    j4TextureStage stages[StagesPerPass];
    int32_t frameBufferBlend;  // j4StageOp, 0 to StageOpLast
    uint8_t colorMask[4];
    bool fog;
    bool lighting;
    int32_t stageCount;
};

struct j4Material {
    Vector4D ambient, color, specular, incandescence;
    float transparency, reflectivity, eccentricity, specularRollOff, glowIntensity, refractionIndex;
    uint8_t flags[5];
};

// The renderer's state, as GetInfoBlock hands it out. It opens with six words
// whose meaning nothing in the engine uses (Reset clears the last five); the
// occlusion test reads the view and projection matrices, the viewport and the
// far value through it.
struct j4RendererState {
    uint32_t infoWords[6];

    bool bumpMapping;   // set by the game each frame; meshes read it
    bool occluder;      // occluder pass: depth colours, shaders do not apply
    bool passOverride;  // shaders do not apply
    bool mirror;        // cull modes 1 and 2 exchanged

    int32_t frameBufferFormat;  // j4TextureFormat of the colour buffer
    bool wireframe, untextured, firstPassOnly;

    int32_t depthBuffer, depthCompare;
    bool depthWrite;
    float polygonOffset;
    int32_t stencilCompare, stencilFail, stencilDepthFail, stencilPass;
    int32_t stencilReference;
    uint32_t stencilMask, stencilWriteMask;
    int32_t alphaCompare;
    float alphaReference;
    int32_t cullMode;
    int32_t fogMode;
    float fogParameter, fogStart, fogEnd, fogDensity;
    float fogColor[4];
    const j4Texture* fogTexture;  // the scene's fog ramp, not owned

    j4Viewport viewport;
    j4Projection projection;

    Matrix4D modelMatrix;
    Matrix4D viewMatrix;
    Matrix4D modelViewMatrix;  // view * model, cached
    Matrix4D projectionMatrix;
    Matrix4D cameraMatrix;  // the camera's world matrix; the view matrix is its inverse
    Matrix4D modelStack[ModelStackSize];
    int32_t modelDepth;
    Matrix4D secondStack[ModelStackSize];

    int32_t transformMode, mode45, mode46, lightingMode, texGenMode;
    bool clientPositions, clientNormals, clientColors, clientTexCoords;

    int32_t vertexCount;
    const Vector3D* positions;
    const Vector3D* normals;
    const Vector3D* tangentU;
    const Vector3D* tangentV;
    const Vector4D* colors;
    const Vector2D* defaultTexCoords;
    const Vector2D* texCoords[TexCoordSets];

    const float* spriteWidths;
    const float* spriteHeights;
    const float* spriteAngles;
    float spriteWidth, spriteHeight, spriteAngle;
    int32_t texCoordArrayCount;
    const uint32_t* indices;
    int32_t indexCount;

    j4LightRecord lights[MaxLights];
    int32_t lightCount;
    int32_t savedLightCount;

    bool transformDirty, lightingDirty, texCoordDirty;
    // What PrepareVertices decided to draw.
    int32_t drawVertexCount;
    const Vector3D* drawPositions;
    const Vector3D* drawNormals;
    const Vector4D* drawColors;
    const Vector2D* drawTexCoords[MaxPasses][StagesPerPass];
    const uint32_t* drawIndices;
    int32_t drawIndexCount;

    j4RenderPass passes[MaxPasses];
    int32_t passCount;
    int32_t boundTexture[MaxPasses][StagesPerPass];  // per-unit cache of the concrete renderer

    uint8_t colorMask[4];
    j4Material material;
    uint32_t renderMask;  // 0: no restriction
    uint32_t passMask;
    float scaleValue;
    int32_t unitCount;
    int32_t resetValues[2];  // set by Reset; nothing reads them
};

class j4Renderer {
public:
    j4Renderer();
    j4Renderer(const j4Renderer&) = delete;
    j4Renderer& operator=(const j4Renderer&) = delete;

    // 0
    virtual ~j4Renderer();

    // A handle that expires when the renderer is destroyed. Whatever keeps
    // renderer textures beyond a frame (texture nodes) holds this rather
    // than a bare pointer, so it never calls a renderer that is gone.
    std::weak_ptr<j4Renderer> Lifetime() const { return lifetime_; }
    // 1: 0 ready, 3 context or version failure, 5 pixel-format failure.
    virtual int32_t Init(void* deviceContext, void* windowHandle, int32_t width, int32_t height, int32_t colorBits,
                         int32_t depthBits, int32_t stencilBits, int32_t reserved, bool fullScreen) = 0;
    // 2
    virtual const j4RendererState* GetInfoBlock() { return &state_; }
    // 3-7
    virtual int32_t ReleaseContext() = 0;
    virtual int32_t BeginFrame() = 0;  // 0, or 3 when the context cannot be made current
    virtual int32_t EndFrame() = 0;
    virtual int32_t Reserved6() { return 0; }
    virtual int32_t SwapBuffers() = 0;
    // 8-11
    virtual int32_t ClearAll(float red, float green, float blue, float alpha, float depth, int32_t stencil) = 0;
    virtual int32_t ClearColor(float red, float green, float blue, float alpha) = 0;
    virtual int32_t ClearDepth(float depth) = 0;
    virtual int32_t ClearStencil(int32_t value) = 0;
    // 12-18
    virtual int32_t SetDepthTest(int32_t buffer, int32_t compare, bool write) = 0;
    virtual int32_t SetPolygonOffset(float amount) = 0;
    virtual int32_t SetStencilTest(int32_t compare, int32_t failOp, int32_t depthFailOp, int32_t passOp,
                                   int32_t reference, uint32_t mask) = 0;
    virtual int32_t SetStencilWriteMask(uint32_t mask) = 0;
    virtual int32_t SetLightIntensity(int32_t light, float intensity) = 0;
    virtual int32_t SetLightPosition(int32_t light, const float* position4) = 0;
    virtual int32_t SetAlphaTest(int32_t compare, float reference) = 0;
    // 19-24
    virtual int32_t SetPassColorMask(bool red, bool green, bool blue, bool alpha, int32_t pass);
    virtual int32_t SetColorMask(bool red, bool green, bool blue, bool alpha);
    virtual int32_t SetCullMode(int32_t mode) = 0;
    virtual int32_t SetFog(int32_t mode, float parameter, float start, float end, float density) = 0;
    virtual int32_t SetFogColor(float red, float green, float blue, float alpha) = 0;
    virtual int32_t SetFogParameter(float value);
    // The texture of the scene's fog (a ramp in the fog colour), kept for
    // the renderers that fog through a texture; null for none.
    virtual int32_t SetFogTexture(const j4Texture* texture);
    // 25-34
    virtual int32_t GetFrustum(float* leftBottomRightTopNearFar);
    virtual int32_t GetCameraMatrix(Matrix4D* out);
    virtual int32_t GetViewMatrix(Matrix4D* out);
    virtual int32_t SetPerspective(float fovXDegrees, float fovYDegrees, float nearZ, float farZ) = 0;
    virtual int32_t GetClipDistances(float* nearZ, float* farZ);
    virtual int32_t SetClipDistances(float nearZ, float farZ) = 0;
    virtual int32_t SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ) = 0;
    virtual int32_t SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual int32_t SetScissor(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual int32_t GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
    // 35-41: the model matrix stack and the view.
    virtual int32_t LoadModelMatrix(const Matrix4D* matrix);
    // Replaces the current matrix (no product: callers pass world matrices).
    // 1 when the stack is full.
    virtual int32_t PushModelMatrix(const Matrix4D* matrix);
    virtual int32_t PopModelMatrix();
    virtual int32_t SetCameraMatrix(const Matrix4D* cameraWorld);
    virtual int32_t ApplyModelView();
    virtual int32_t GetModelViewMatrix(Matrix4D* out);
    virtual int32_t GetProjectionMatrix(Matrix4D* out) = 0;
    // 42-49
    virtual int32_t SetRenderMask(uint32_t mask);
    virtual uint32_t GetRenderMask();
    virtual int32_t SetTransformMode(int32_t mode);
    virtual int32_t SetMode45(int32_t value);
    virtual int32_t SetMode46(int32_t value);
    virtual int32_t SetLightingMode(int32_t mode);
    virtual int32_t SetTexGenMode(int32_t mode);
    virtual int32_t GetUnitCount();
    // 50-61: the texture-stage table. A pass or stage out of range is refused.
    virtual int32_t SetStageTexture(int32_t textureId, int32_t pass, int32_t stage);
    virtual int32_t SetStageBlend(j4StageBlend color, j4StageBlend alpha, int32_t pass, int32_t stage);
    virtual int32_t SetStageTexCoordGen(int32_t fn, int32_t pass, int32_t stage);
    virtual int32_t SetStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage);
    virtual int32_t PreMultiplyStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage);
    virtual int32_t PostMultiplyStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage);
    virtual int32_t SetPassFrameBufferBlend(int32_t op, int32_t pass);
    virtual int32_t SetStageConstantColor(float red, float green, float blue, float alpha, int32_t pass,
                                          int32_t stage);
    virtual int32_t SetPassFog(bool flag, int32_t pass);
    virtual int32_t SetPassLighting(bool flag, int32_t pass);
    virtual int32_t SetPassStageCount(int32_t count, int32_t pass);
    virtual int32_t SetPassCount(int32_t count);
    // 62-65
    virtual int32_t SetMaterial(Vector4D ambient, Vector4D color, Vector4D specular, Vector4D incandescence,
                                float transparency, float reflectivity, float eccentricity, float specularRollOff,
                                float glowIntensity, float refractionIndex, bool flag0, bool flag1, bool flag2,
                                bool flag3, bool flag4);
    virtual void SetWireframe(bool flag);
    virtual void SetUntextured(bool flag);
    virtual void SetFirstPassOnly(bool flag);
    // 66-82: vertex and sprite input.
    virtual int32_t EnableClientArrays(bool positions, bool normals, bool colors, bool texCoords) = 0;
    virtual int32_t SetPositions(const Vector3D* positions, int32_t count);
    virtual int32_t SetNormals(const Vector3D* normals);
    virtual int32_t SetTangents(const Vector3D* tangentU, const Vector3D* tangentV);
    virtual int32_t SetColors(const Vector4D* colors);
    virtual int32_t SetDefaultTexCoords(const Vector2D* texCoords);
    virtual int32_t SetTexCoords(const Vector2D* texCoords, int32_t set);
    virtual int32_t SetSpriteWidths(const float* widths);
    virtual int32_t SetSpriteHeights(const float* heights);
    virtual int32_t SetSpriteSizeArrays(const float* widths, const float* heights);
    virtual int32_t SetSpriteSize(float width, float height);
    // Also clears the heights array.
    virtual int32_t SetSpriteWidth(float width);
    virtual int32_t SetSpriteHeight(float height);
    virtual int32_t SetSpriteAngles(const float* angles);
    virtual int32_t SetSpriteAngle(float angle);
    virtual int32_t SetTexCoordArrayCount(int32_t count);
    virtual int32_t SetIndices(const uint32_t* indices, int32_t count);
    // 83-92: drawing.
    virtual int32_t DrawIndexedMesh(int32_t primitive) = 0;
    virtual int32_t DrawTriangleStrips() = 0;
    virtual int32_t DrawBezierPatches(const Vector3D* controlPoints, float e0, float e1, float e2, float e3,
                                      float uOrigin, float vOrigin, float uRange, float vRange) = 0;
    virtual int32_t DrawFadeTriangles() = 0;
    virtual int32_t DrawPoints(float size) = 0;
    virtual int32_t DrawLines(float width) = 0;
    virtual int32_t DrawSprites(int32_t kind) = 0;
    virtual int32_t DrawSpheres(bool lighting) = 0;
    virtual int32_t DrawPointList(int32_t copies, float radius, const uint16_t* seeds, float size) = 0;
    virtual int32_t DrawLineList(int32_t copies, float radius, const uint16_t* seeds, float width) = 0;
    // 93-103: lights. A light index outside 0-7 is refused with 1.
    virtual int32_t RestoreLightCount();
    virtual int32_t Reserved94() { return 0; }
    virtual int32_t Reserved95() { return 0; }
    virtual int32_t DisableLightsFrom(int32_t first) = 0;
    virtual int32_t SetSavedLightCount(int32_t count);
    virtual int32_t GetLightCount();
    virtual int32_t GetSavedLightCount();
    virtual int32_t SetAmbientLight(int32_t light, float red, float green, float blue);
    virtual int32_t SetDirectionalLight(int32_t light, float red, float green, float blue, float dx, float dy,
                                        float dz, float intensity);
    virtual int32_t SetPointLight(int32_t light, float red, float green, float blue, float px, float py, float pz,
                                  float intensity, int32_t falloff);
    // Cone and penumbra angles in degrees.
    virtual int32_t SetSpotLight(int32_t light, float red, float green, float blue, float px, float py, float pz,
                                 float dx, float dy, float dz, float intensity, int32_t falloff, float coneAngle,
                                 float penumbraAngle, float spotFalloff);
    // 104-115: textures and pixels.
    virtual int32_t UploadTexture(const void* pixels, int32_t format, int32_t width, int32_t height, int32_t ignored,
                                  bool wrapS, bool wrapT, int32_t minFilter, int32_t magFilter) = 0;
    virtual int32_t ReuploadTexture(int32_t textureId, const void* pixels, int32_t format, int32_t width,
                                    int32_t height, int32_t minFilter) = 0;
    virtual int32_t DeleteTexture(int32_t textureId) = 0;
    virtual int32_t Reserved107(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Reserved108(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    // 0, or 8 for a buffer the renderer cannot read.
    virtual int32_t ReadPixels(int32_t buffer, void* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t ignored1, int32_t ignored2) = 0;
    virtual int32_t Reserved110(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Reserved111(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels);
    virtual int32_t Reserved113(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Reserved114() { return 0; }
    virtual int32_t Reserved115(int32_t, int32_t) { return 0; }
    // 116-123
    virtual int32_t Reset();
    virtual int32_t AllocateWorkBuffers(int32_t vertexCapacity, int32_t indexCapacity);
    virtual int32_t SetPassMask(uint32_t mask);
    virtual uint32_t GetPassMask();
    // A solid white box; nothing for an empty, inverted or out-of-range box.
    virtual int32_t DrawBox(const Vector3D* minimum, const Vector3D* maximum, const Matrix4D* matrix);
    virtual int32_t SetScaleValue(float value);
    virtual float GetScaleValue();
    // 123-127: register combiners, for the cards that have them.
    virtual int32_t SetPassCombinerCount(int32_t pass, int32_t count);
    virtual int32_t SetPassCombinerStage(int32_t pass, int32_t index, const j4CombinerStage* record);
    virtual int32_t SetPassFinalCombiner(int32_t pass, const j4FinalCombiner* record);
    virtual int32_t SetPassCombinerConstant0(int32_t pass, const float* color4);
    virtual int32_t SetPassCombinerConstant1(int32_t pass, const float* color4);
    // 128-134
    virtual int32_t DrawTexturedQuad(const Vector3D* corner0, const Vector3D* corner1, const Vector3D* corner2,
                                     const Vector3D* corner3, const float* color3);
    virtual int32_t CreateNormalizationCubeMap(int32_t edge);
    virtual int32_t UploadNormalMap(const uint8_t* heights, int32_t width, int32_t height, float bumpDepth);
    virtual const char* GetName();
    virtual int32_t Reserved132() { return 0; }
    // The game's own texture and screen operations.
    // Replaces the width x height rectangle at (x, y) of mip level `level` of
    // texture textureId by pixels (rows packed, first row at y) laid out as
    // format (a j4TextureFormat). Refused (1) for an id, level, size or
    // format the renderer cannot take; the base refuses everything.
    virtual int32_t UpdateTextureRegion(int32_t textureId, int32_t level, int32_t x, int32_t y, int32_t width,
                                        int32_t height, int32_t format, const void* pixels);
    // 2 when the texture sits in video memory, 1 when it exists elsewhere,
    // 0 for an id that names no texture (the base: 0).
    virtual int32_t GetTextureResidency(int32_t textureId);
    // A black quad over the whole width x height window at alpha (0 to 1),
    // blended over the frame; every state it changes is put back.
    virtual int32_t DrawFadeQuad(int32_t width, int32_t height, float alpha);
    // Runs the software vertex path where the modes ask for it and decides
    // what the next draw reads; true when those arrays changed, and the draw
    // then calls ApplyVertexArrays.
    virtual bool PrepareVertices();
    virtual int32_t ApplyVertexArrays() = 0;

    // Copies the device's vendor and renderer texts.
    void SetDriverStrings(const char* vendor, const char* renderer);
    const std::string& DriverVendor() const { return vendor_; }
    const std::string& DriverRenderer() const { return rendererName_; }

    // The first free slot (marked used), or -1 when all are used. Slot 0 is
    // never handed out, so texture ids run from 1.
    int32_t AllocateTextureSlot();
    // Frees a slot above 0; slot 0 and indices out of range change nothing.
    void FreeTextureSlot(int32_t index);

    // Switches that the game and the occlusion map set directly.
    void SetBumpMapping(bool on) { state_.bumpMapping = on; }
    bool GetBumpMapping() const { return state_.bumpMapping; }
    void SetOccluder(bool on) { state_.occluder = on; }
    bool IsOccluder() const { return state_.occluder; }
    void SetPassOverride(bool on) { state_.passOverride = on; }
    bool IsPassOverride() const { return state_.passOverride; }
    void SetMirror(bool on) { state_.mirror = on; }
    bool IsMirror() const { return state_.mirror; }

    const j4RendererState& State() const { return state_; }
    int32_t WorkVertexCapacity() const { return workVertexCapacity_; }
    int32_t WorkIndexCapacity() const { return workIndexCapacity_; }

protected:
    // Recording halves of the operations the concrete renderer implements:
    // each stores its arguments as the base's state model describes, so every
    // renderer keeps the same copy of the state. A refused argument returns 1
    // and stores nothing.
    int32_t StoreDepthTest(int32_t buffer, int32_t compare, bool write);
    int32_t StorePolygonOffset(float amount);
    int32_t StoreStencilTest(int32_t compare, int32_t failOp, int32_t depthFailOp, int32_t passOp, int32_t reference,
                             uint32_t mask);
    int32_t StoreStencilWriteMask(uint32_t mask);
    int32_t StoreLightIntensity(int32_t light, float intensity);
    int32_t StoreLightPosition(int32_t light, const float* position4);
    int32_t StoreAlphaTest(int32_t compare, float reference);
    int32_t StoreCullMode(int32_t mode);
    int32_t StoreFog(int32_t mode, float parameter, float start, float end, float density);
    int32_t StoreFogColor(float red, float green, float blue, float alpha);
    // The projection description and matrix of a symmetric perspective.
    int32_t StorePerspective(float fovXDegrees, float fovYDegrees, float nearZ, float farZ);
    // Near and far only; the projection matrix is left as it is.
    int32_t StoreClipDistances(float nearZ, float farZ);
    int32_t StoreOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);
    int32_t StoreViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t StoreClientArrays(bool positions, bool normals, bool colors, bool texCoords);
    // Lights in use = first; lighting dirty.
    int32_t StoreDisableLightsFrom(int32_t first);
    void StoreFrameBufferFormat(int32_t format) { state_.frameBufferFormat = format; }
    void StoreUnitCount(int32_t count) { state_.unitCount = count; }

    static bool ValidLight(int32_t light) { return light >= 0 && light < MaxLights; }
    // A pass and stage of the table, or null (with a debugger line) when out of range.
    j4TextureStage* Stage(int32_t pass, int32_t stage, const char* operation);
    j4RenderPass* Pass(int32_t pass, const char* operation);

    // The software path's buffers (null until AllocateWorkBuffers).
    Vector3D* WorkPositions() { return workPositions_.get(); }
    Vector3D* WorkNormals() { return workNormals_.get(); }
    Vector4D* WorkColors() { return workColors_.get(); }
    Vector2D* WorkTexCoords() { return workTexCoords_.get(); }
    uint32_t* WorkValues() { return workValues_.get(); }
    uint8_t* WorkFlags() { return workFlags_.get(); }
    uint32_t* WorkIndices() { return workIndices_.get(); }

    j4RendererState state_;

    j4VertexTransformer vertexTransformer_;
    j4PointTransformer pointTransformer_;
    j4VertexLighter vertexLighter_;

private:
    // Stores one light of the light table (refused, with a debugger line
    // naming operation, for an index outside it).
    int32_t StoreLight(const char* operation, int32_t light, const j4LightRecord& record);
    // Refreshes the cached model-view when transform is dirty.
    void RefreshModelView();
    // The software transform into the work buffers; false when they are too small.
    bool TransformInSoftware();
    void LightInSoftware();
    void ColorDepthForOccluder();

    std::vector<uint8_t> textureSlots_;

    std::unique_ptr<Vector3D[]> workPositions_;
    std::unique_ptr<Vector3D[]> workNormals_;
    std::unique_ptr<Vector4D[]> workColors_;
    std::unique_ptr<Vector2D[]> workTexCoords_;
    std::unique_ptr<uint32_t[]> workValues_;
    std::unique_ptr<uint8_t[]> workFlags_;
    std::unique_ptr<uint32_t[]> workIndices_;
    int32_t workVertexCapacity_ = 0;
    int32_t workIndexCapacity_ = 0;

    // DrawBox's geometry lives here so that the state never points at a
    // finished call's locals.
    Vector3D boxPositions_[8];
    Vector3D boxNormals_[8];
    Vector4D boxColors_[8];

    std::string vendor_;
    std::string rendererName_;

    // Owns nothing (its deleter does nothing): it exists only to hand out
    // the weak handles of Lifetime, which expire when it is reset.
    std::shared_ptr<j4Renderer> lifetime_{this, [](j4Renderer*) {}};
};
