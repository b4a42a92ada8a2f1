#pragma once
// j4GLRenderer: the renderer of the "Generic" card class and the base of the
// card-specific renderers. It draws through OpenGL 1.1 with one texture unit:
// every primitive is drawn once per render pass of the texture-stage table,
// a pass's frame-buffer operation emulated with blending. A cache of the
// OpenGL state it last set makes repeated settings cost nothing; the caches
// hold only while nobody else changes OpenGL state in its context.
//
// Init takes the drawable (plat::GLDrawable) and the window (plat::WindowId)
// by address in place of a device context and a window handle; the window
// may be WindowId::None for a headless drawable. Main thread only.
#include <cstdint>

#include "engine/render/j4BezierTessellator.h"
#include "engine/render/j4Renderer.h"
#include "engine/render/j4SpriteBuilder.h"
#include "engine/render/j4TexCoordGenerator.h"
#include "platform/gl.h"

struct GLUquadric;

class j4GLRenderer : public j4Renderer {
public:
    j4GLRenderer();
    // Releases the context if ReleaseContext was not called.
    ~j4GLRenderer() override;

    int32_t Init(void* deviceContext, void* windowHandle, int32_t width, int32_t height, int32_t colorBits,
                 int32_t depthBits, int32_t stencilBits, int32_t reserved, bool fullScreen) override;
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
    int32_t SetCullMode(int32_t mode) override;
    int32_t SetFog(int32_t mode, float parameter, float start, float end, float density) override;
    int32_t SetFogColor(float red, float green, float blue, float alpha) override;

    int32_t SetPerspective(float fovXDegrees, float fovYDegrees, float nearZ, float farZ) override;
    int32_t SetClipDistances(float nearZ, float farZ) override;
    int32_t SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ) override;
    int32_t SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t SetScissor(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t ApplyModelView() override;
    int32_t GetProjectionMatrix(Matrix4D* out) override;
    int32_t SetLightingMode(int32_t mode) override;
    int32_t SetMaterial(Vector4D ambient, Vector4D color, Vector4D specular, Vector4D incandescence,
                        float transparency, float reflectivity, float eccentricity, float specularRollOff,
                        float glowIntensity, float refractionIndex, bool flag0, bool flag1, bool flag2, bool flag3,
                        bool flag4) override;
    int32_t EnableClientArrays(bool positions, bool normals, bool colors, bool texCoords) override;

    int32_t DrawIndexedMesh(int32_t primitive) override;
    int32_t DrawTriangleStrips() override;
    // Tessellated on the processor by this renderer's own tessellator, drawn as strips.
    int32_t DrawBezierPatches(const Vector3D* controlPoints, float e0, float e1, float e2, float e3, float uOrigin,
                              float vOrigin, float uRange, float vRange) override;
    int32_t DrawFadeTriangles() override;
    int32_t DrawPoints(float size) override;
    int32_t DrawLines(float width) override;
    int32_t DrawSprites(int32_t kind) override;
    int32_t DrawSpheres(bool lighting) override;
    int32_t DrawPointList(int32_t copies, float radius, const uint16_t* seeds, float size) override;
    int32_t DrawLineList(int32_t copies, float radius, const uint16_t* seeds, float width) override;
    int32_t DrawTexturedQuad(const Vector3D* corner0, const Vector3D* corner1, const Vector3D* corner2,
                             const Vector3D* corner3, const float* color3) override;

    int32_t RestoreLightCount() override;
    int32_t DisableLightsFrom(int32_t first) override;
    int32_t SetAmbientLight(int32_t light, float red, float green, float blue) override;
    int32_t SetDirectionalLight(int32_t light, float red, float green, float blue, float dx, float dy, float dz,
                                float intensity) override;
    int32_t SetPointLight(int32_t light, float red, float green, float blue, float px, float py, float pz,
                          float intensity, int32_t falloff) override;
    int32_t SetSpotLight(int32_t light, float red, float green, float blue, float px, float py, float pz, float dx,
                         float dy, float dz, float intensity, int32_t falloff, float coneAngle, float penumbraAngle,
                         float spotFalloff) override;

    // The id (1 to 1023), or -1 when no texture slot is free (OpenGL is not
    // touched then). Levels follow level 0 in pixels while the minification
    // filter is a mipmapped one, down to 1 x 1.
    int32_t UploadTexture(const void* pixels, int32_t format, int32_t width, int32_t height, int32_t ignored,
                          bool wrapS, bool wrapT, int32_t minFilter, int32_t magFilter) override;
    int32_t ReuploadTexture(int32_t textureId, const void* pixels, int32_t format, int32_t width, int32_t height,
                            int32_t minFilter) override;
    int32_t DeleteTexture(int32_t textureId) override;
    // Reads RGBA bytes (4 per pixel) of buffer 0 (front) or 1 and 2 (back).
    int32_t ReadPixels(int32_t buffer, void* pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t ignored1, int32_t ignored2) override;
    int32_t DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const void* pixels) override;
    const char* GetName() override;
    int32_t ApplyVertexArrays() override;
    // glTexSubImage2D with the formats TextureFormatToGL gives; formats that
    // need expanding are refused.
    int32_t UpdateTextureRegion(int32_t textureId, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t format, const void* pixels) override;
    // glAreTexturesResident.
    int32_t GetTextureResidency(int32_t textureId) override;
    // Saves every attribute and both matrices, draws, restores them.
    int32_t DrawFadeQuad(int32_t width, int32_t height, float alpha) override;

    // 135-137.
    virtual bool PostInit(int32_t width, int32_t height);
    virtual plat::GLContext GetContext();
    virtual int32_t Reserved137() { return 0; }

    // Texture binding per texture unit, cached.
    void BindTexture(int32_t textureId, int32_t stage);
    // The texture-environment mode of the colour record's operation, cached.
    void SetTexEnvMode(const j4StageBlend& color, const j4StageBlend& alpha, int32_t stage);
    // The blend function of a pass's frame-buffer operation, cached.
    void SetFrameBufferBlend(int32_t op);
    void SetTexEnvColor(float red, float green, float blue, float alpha, int32_t stage);
    // The global colour write mask AND the pass's.
    void ApplyColorMask(const uint8_t passMask[4]);
    void ApplyTexGen(int32_t fn, const Matrix4D& textureMatrix, int32_t textureId);

    // The stage-operation tables: the texture-environment mode (0: none;
    // the combine functions GL_ADD_SIGNED and GL_INTERPOLATE for 34 and 35)
    // and the blend factors of each operation 0 to 36.
    static GLenum TexEnvModeOf(int32_t op);
    static void BlendFactorsOf(int32_t op, GLenum& source, GLenum& destination);

protected:
    // Cached switches.
    void SetTexturing(bool on);
    void SetLighting(bool on);
    void SelectMatrix(GLenum mode);
    // The colour of vertices without a colour array, cached.
    void SetCurrentColor(float red, float green, float blue, float alpha);
    void ForgetCurrentColor();
    bool MakeContextCurrent();
    // Forgets which textures are bound, after anything that bound one
    // around the cache.
    void ForgetBoundTextures();
    // Selects the active texture unit (texture state) and the client unit
    // (texture-coordinate array), cached; only for contexts with
    // GL_ARB_multitexture.
    void SelectUnit(int32_t unit);
    void SelectClientUnit(int32_t unit);
    // The texture coordinates a stage takes in the pass loop: the work
    // buffer for EmbossBumpOffset, an input set for UseTexCoord0-7, the
    // default coordinates for None; set is false for the generated kinds,
    // whose array stays as it was.
    const Vector2D* StageTexCoords(const j4TextureStage& stage, bool& set) const;
    // Sprites: fills the work buffers through the sprite builder and points
    // the vertex and colour arrays at them; false when nothing is to be drawn
    // (result then holds the draw's return value).
    bool BuildSprites(int32_t kind, int32_t& indexCount, int32_t& result);

    // What every array draw does before its passes: vertex preparation and,
    // when the arrays to draw changed (or another draw pointed OpenGL at
    // other arrays), ApplyVertexArrays.
    void PrepareAndApplyArrays();
    // What every pass draw does first: the polygon mode, the pass count the
    // drawing flags allow and the arrays; for the occlusion pass also
    // eye-space positions and no dithering (its colours carry depths).
    // Returns the number of passes to draw.
    int32_t BeginPassDraw();
    // Undoes the occlusion pass's state of BeginPassDraw.
    void EndPassDraw();
    // The pass's frame-buffer blend, colour mask and (unless keepLighting)
    // lighting: what every path's pass loop sets before its stages.
    void ApplyPassState(int32_t pass, bool keepLighting = false);
    // One pass's draw of the current index array between LockArrays and
    // UnlockArrays: its strip pairs (caller names the draw in debugger
    // lines) or its primitives of mode.
    void DrawCurrentIndices(bool strips, GLenum mode, const char* caller);
    // Draws the strips of the current index array: pairs {first vertex,
    // vertex count} up to one with count 0, never beyond the index array or
    // the vertices (a strip beyond them is skipped with a debugger line
    // naming caller).
    void DrawStripPairs(const char* caller);
    // One pass of the pass loop up to its drawing: blend, colour mask,
    // lighting (unless keepLighting) and the stages. texCoords, when given,
    // feeds every stage instead of the stage's own set.
    void SetUpPass(int32_t pass, bool keepLighting, const Vector2D* texCoords);
    // Refuses (with a debugger line) a draw that needs more vertices or
    // indices than the work buffers hold.
    bool FitsWorkBuffers(const char* operation, int64_t vertices, int64_t indices);
    int32_t PassCountToDraw() const;
    void DrawPointsOrLines(bool lines, float size, int32_t copies, float radius, const uint16_t* seeds);
    void SetLightAttenuation(GLenum light, float intensity, int32_t falloff);
    // The model-space position and direction of a light given in world space.
    Vector3D ToModelSpacePoint(float x, float y, float z) const;
    Vector3D ToModelSpaceDirection(float x, float y, float z) const;
    bool ValidGLLight(int32_t light, const char* operation) const;
    void EnableGLLight(int32_t light);
    // Disables every OpenGL light from first on that this renderer enabled.
    void DisableGLLightsFrom(int32_t first);
    void UploadLevels(const void* pixels, int32_t format, int32_t width, int32_t height, int32_t minFilter);

    plat::GLContext context_ = plat::GLContext::None;
    plat::GLDrawable drawable_ = plat::GLDrawable::None;
    plat::WindowId window_ = plat::WindowId::None;
    plat::GLPixelFormat pixelFormat_;

    float currentColor_[4] = {0, 0, 0, 1};
    float diffuseCache_[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    GLenum blendSource_ = GL_ONE;
    GLenum blendDestination_ = GL_ZERO;
    // Per texture unit: the generic renderer only ever uses unit 0; the
    // two-unit renderers select units through SelectUnit.
    bool texturingOn_[StagesPerPass] = {};
    bool lightingOn_ = false;
    float pointSize_ = 1.0f;
    float lineWidth_ = 1.0f;
    GLenum texEnvMode_[StagesPerPass] = {};
    GLint maxModelViewDepth_ = 0;
    GLint maxLights_ = 0;
    // The OpenGL lights this renderer has enabled (bit i: light i). Loading
    // a light does not count it as in use, so the lights in use alone do
    // not say which ones are on: a light left on would light every later
    // draw, in this frame and the next.
    uint32_t enabledLights_ = 0;
    GLuint textureNames_[MaxTextureSlots] = {};  // generated once; ids are slot numbers
    int32_t uploadCount_ = 1;
    GLUquadric* quadric_ = nullptr;

    // Caches of the state setters.
    int32_t depthCompare_ = CompareAlways;
    bool depthWrite_ = true;
    float polygonOffset_ = 0.0f;
    int32_t stencilCompare_ = CompareAlways;
    int32_t stencilReference_ = 0;
    uint32_t stencilMask_ = 0;
    int32_t stencilOps_[3] = {0, 0, 0};
    int32_t alphaCompare_ = CompareAlways;
    float alphaReference_ = 0.0f;
    int32_t cullMode_ = CullNone;
    GLenum matrixMode_ = GL_MODELVIEW;
    // What ApplyTexGen last left in the texture unit: a texture matrix with
    // generation off, or sphere mapping (the eye-plane set-up is not cached).
    enum class TexGenCache { Unknown, MatrixOnly, SphereMap };
    TexGenCache texGen_[StagesPerPass] = {TexGenCache::Unknown, TexGenCache::Unknown};
    Matrix4D texGenMatrix_[StagesPerPass] = {Matrix4D::Identity, Matrix4D::Identity};
    // The texture unit (active and client) the unit caches refer to.
    int32_t activeUnit_ = 0;
    int32_t clientUnit_ = 0;
    // The OpenGL arrays point elsewhere than the prepared ones (a sprite,
    // fade-triangle or jittered draw used the work buffers, or a draw
    // switched an array off).
    bool arraysStale_ = true;

    j4SpriteBuilder spriteBuilder_;
    j4BezierTessellator bezier_;
    j4TexCoordGenerator texCoordGenerator_;  // made with the renderer; no draw runs it
};
