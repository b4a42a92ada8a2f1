/*
 * Records the renderer's state in one structure, state_, and prepares vertex data from it, while
 * the drawing itself is left to a concrete renderer. Setters store values or the caller's array
 * pointers and raise dirty flags; PrepareVertices reads the transform and lighting flags, redoes
 * the work that is due and leaves the results in the draw fields. Vertex arrays are not copied
 * when they are set, so they must stay alive until the draws that use them are done. The Store
 * methods near the end record what the concrete renderer's own operations set, and Reset uses the
 * setters to return to defaults.
 */
#include "engine/render/j4Renderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/render/j4DepthColorizer.h"
#include "engine/render/j4TextureCache.h"
#include "platform/debug.h"

namespace {

constexpr float kHalfDegree = 3.14159265358979f / 360.0f;  // degrees to radians, halved

// Reset gives this pair to each stage. Both select their first argument, the interpolated vertex
// colour and alpha, so a stage left at its defaults needs no texture.
const j4StageBlend kDefaultColorBlend{ArgIteratedDiffuseColor, ArgNone, ArgNone, OpUseArg1, FactorSrcColor,
                                      FactorSrcColor, 1.0f};
const j4StageBlend kDefaultAlphaBlend{ArgIteratedAlpha, ArgNone, ArgNone, OpUseArg1, FactorSrcAlpha, FactorSrcAlpha,
                                      1.0f};

// The box of DrawBox: corners by bit (1 = x max, 2 = y max, 4 = z max), twelve
// outward triangles.
constexpr uint32_t kBoxIndices[36] = {
    0, 2, 3, 0, 3, 1,  // z min
    4, 5, 7, 4, 7, 6,  // z max
    0, 4, 6, 0, 6, 2,  // x min
    1, 3, 7, 1, 7, 5,  // x max
    0, 1, 5, 0, 5, 4,  // y min
    2, 6, 7, 2, 7, 3,  // y max
};

// Null comes back for a count below 1 as well as for lack of memory, so the caller has to look at
// the count to tell the two apart. Elements of the integer types start uninitialised.
template <typename T>
std::unique_ptr<T[]> AllocateArray(int32_t count)
{
    if (count < 1) {
        return nullptr;
    }
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<std::size_t>(count)]);
}

}  // namespace

j4Renderer::j4Renderer() : state_{}, textureSlots_(MaxTextureSlots, 0)
{
    // Slot 0 is taken for good because 0 never names a texture; FreeTextureSlot does not give it
    // back either.
    textureSlots_[0] = 1;
    state_.passMask = 0xFFFFFFFFu;
    std::fill(std::begin(state_.colorMask), std::end(state_.colorMask), uint8_t{1});
    // Matrices start as identities rather than zeros, so that a renderer used
    // before its first Reset still transforms sensibly.
    state_.modelMatrix = state_.viewMatrix = state_.modelViewMatrix = Matrix4D::Identity;
    state_.projectionMatrix = state_.cameraMatrix = Matrix4D::Identity;
    for (int i = 0; i < ModelStackSize; ++i) {
        state_.modelStack[i] = state_.secondStack[i] = Matrix4D::Identity;
    }
    for (auto& pass : state_.passes) {
        for (auto& stage : pass.stages) {
            stage.textureId = -1;
            stage.textureMatrix = Matrix4D::Identity;
        }
    }
}

j4Renderer::~j4Renderer()
{
    // The textures this renderer made go with it: texture nodes see their
    // handles expire, and the cache forgets the ids it was given.
    lifetime_.reset();
    j4TextureCache::Instance().ForgetRenderer(this);
}

// ---------------------------------------------------------------------------
// Recorded state

int32_t j4Renderer::SetPassColorMask(bool red, bool green, bool blue, bool alpha, int32_t pass)
{
    // An index out of range is reported by Pass and changes nothing, a pattern shared by the
    // per-pass and per-stage setters below.
    j4RenderPass* p = Pass(pass, "SetPassColorMask");
    if (p == nullptr) {
        return RenderRefused;
    }
    p->colorMask[0] = red;
    p->colorMask[1] = green;
    p->colorMask[2] = blue;
    p->colorMask[3] = alpha;
    return RenderOk;
}

int32_t j4Renderer::SetColorMask(bool red, bool green, bool blue, bool alpha)
{
    state_.colorMask[0] = red;
    state_.colorMask[1] = green;
    state_.colorMask[2] = blue;
    state_.colorMask[3] = alpha;
    return RenderOk;
}

int32_t j4Renderer::SetFogParameter(float value)
{
    state_.fogParameter = value;
    return RenderOk;
}

int32_t j4Renderer::SetFogTexture(const j4Texture* texture)
{
    state_.fogTexture = texture;
    return RenderOk;
}

// Needs room for six floats. Bottom comes before right here, unlike in the arguments of
// StoreOrtho, and the two distances come out with the negative sign that the Store methods give
// them.
int32_t j4Renderer::GetFrustum(float* out)
{
    const j4Projection& p = state_.projection;
    out[0] = p.left;
    out[1] = p.bottom;
    out[2] = p.right;
    out[3] = p.top;
    out[4] = p.nearZ;
    out[5] = p.farZ;
    return RenderOk;
}

// Derived from the view matrix on each call, not read from the stored cameraMatrix.
int32_t j4Renderer::GetCameraMatrix(Matrix4D* out)
{
    *out = Matrix4D::Inverse(state_.viewMatrix);
    return RenderOk;
}

int32_t j4Renderer::GetViewMatrix(Matrix4D* out)
{
    *out = state_.viewMatrix;
    return RenderOk;
}

int32_t j4Renderer::GetClipDistances(float* nearZ, float* farZ)
{
    *nearZ = state_.projection.nearZ;
    *farZ = state_.projection.farZ;
    return RenderOk;
}

int32_t j4Renderer::GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    *x = state_.viewport.x;
    *y = state_.viewport.y;
    *width = state_.viewport.width;
    *height = state_.viewport.height;
    return RenderOk;
}

int32_t j4Renderer::LoadModelMatrix(const Matrix4D* matrix)
{
    // A loaded matrix is not a stack level: the depth stays 0 and the next push overwrites slot 0.
    // After loading A, pushing B and popping, the current matrix is the identity, so a caller that
    // still needs A must load it again.
    state_.modelMatrix = state_.modelStack[0] = *matrix;
    state_.modelDepth = 0;
    state_.transformDirty = true;
    return RenderOk;
}

int32_t j4Renderer::PushModelMatrix(const Matrix4D* matrix)
{
    state_.transformDirty = true;
    // Fifteen pushes fit, one fewer than ModelStackSize. The sixteenth is refused and leaves the
    // current matrix alone, so a refused push must not be paired with a pop.
    if (state_.modelDepth >= ModelStackSize - 1) {
        return RenderRefused;
    }
    // The matrix is stored as given, not multiplied with the one below it, so callers push
    // complete model matrices.
    state_.modelStack[state_.modelDepth] = *matrix;
    ++state_.modelDepth;
    state_.modelMatrix = *matrix;
    return RenderOk;
}

int32_t j4Renderer::PopModelMatrix()
{
    if (state_.modelDepth > 0) {
        --state_.modelDepth;
    }
    // The current matrix sits in slot depth - 1: after pushing A and B the depth is 2, and a pop
    // makes it 1 and restores A from slot 0. A pop on an empty stack also gives the identity.
    state_.modelMatrix = state_.modelDepth < 1 ? Matrix4D::Identity : state_.modelStack[state_.modelDepth - 1];
    state_.transformDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetCameraMatrix(const Matrix4D* cameraWorld)
{
    state_.cameraMatrix = *cameraWorld;
    // The argument places the camera in the world; its inverse carries world points into the
    // camera's space.
    state_.viewMatrix = Matrix4D::Inverse(*cameraWorld);
    state_.transformDirty = true;
    return RenderOk;
}

// Builds the product at once, dirty or not, and leaves transformDirty as it is, because prepared
// vertices may still have to be redone with the new matrix.
int32_t j4Renderer::ApplyModelView()
{
    state_.modelViewMatrix = Matrix4D::Multiply(state_.viewMatrix, state_.modelMatrix);
    return RenderOk;
}

int32_t j4Renderer::GetModelViewMatrix(Matrix4D* out)
{
    RefreshModelView();
    *out = state_.modelViewMatrix;
    return RenderOk;
}

// Does not clear transformDirty: the flag also stands for the prepared vertices, and
// PrepareVertices clears it once those are done.
void j4Renderer::RefreshModelView()
{
    if (state_.transformDirty) {
        state_.modelViewMatrix = Matrix4D::Multiply(state_.viewMatrix, state_.modelMatrix);
    }
}

int32_t j4Renderer::SetRenderMask(uint32_t mask)
{
    state_.renderMask = mask;
    return RenderOk;
}

uint32_t j4Renderer::GetRenderMask() { return state_.renderMask; }

int32_t j4Renderer::SetTransformMode(int32_t mode)
{
    // The mode is not checked here. PrepareVertices acts on 0, ModeSoftware and ModeHardware, and
    // with another value it leaves the draw positions, normals and indices as they were.
    state_.transformMode = mode;
    state_.transformDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetMode45(int32_t value)
{
    state_.mode45 = value;
    state_.transformDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetMode46(int32_t value)
{
    state_.mode46 = value;
    return RenderOk;
}

int32_t j4Renderer::SetLightingMode(int32_t mode)
{
    state_.lightingMode = mode;
    state_.lightingDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetTexGenMode(int32_t mode)
{
    state_.texGenMode = mode;
    state_.texCoordDirty = true;
    return RenderOk;
}

int32_t j4Renderer::GetUnitCount() { return state_.unitCount; }

// ---------------------------------------------------------------------------
// Texture-stage table

j4RenderPass* j4Renderer::Pass(int32_t pass, const char* operation)
{
    // The result points into state_ and so stays valid as long as the renderer; operation serves
    // only to name the calling method in the debug line.
    if (pass < 0 || pass >= MaxPasses) {
        plat::DebugPrintf("j4Renderer::%s: pass %d out of range\n", operation, static_cast<int>(pass));
        return nullptr;
    }
    return &state_.passes[pass];
}

j4TextureStage* j4Renderer::Stage(int32_t pass, int32_t stage, const char* operation)
{
    if (pass < 0 || pass >= MaxPasses || stage < 0 || stage >= StagesPerPass) {
        plat::DebugPrintf("j4Renderer::%s: pass %d stage %d out of range\n", operation, static_cast<int>(pass),
                          static_cast<int>(stage));
        return nullptr;
    }
    return &state_.passes[pass].stages[stage];
}

int32_t j4Renderer::SetStageTexture(int32_t textureId, int32_t pass, int32_t stage)
{
    j4TextureStage* s = Stage(pass, stage, "SetStageTexture");
    if (s == nullptr) {
        return RenderRefused;
    }
    s->textureId = textureId;
    return RenderOk;
}

int32_t j4Renderer::SetStageBlend(j4StageBlend color, j4StageBlend alpha, int32_t pass, int32_t stage)
{
    j4TextureStage* s = Stage(pass, stage, "SetStageBlend");
    if (s == nullptr) {
        return RenderRefused;
    }
    s->color = color;
    s->alpha = alpha;
    return RenderOk;
}

int32_t j4Renderer::SetStageTexCoordGen(int32_t fn, int32_t pass, int32_t stage)
{
    j4TextureStage* s = Stage(pass, stage, "SetStageTexCoordGen");
    if (s == nullptr) {
        return RenderRefused;
    }
    s->texCoordGen = fn;
    return RenderOk;
}

int32_t j4Renderer::SetStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage)
{
    j4TextureStage* s = Stage(pass, stage, "SetStageTextureMatrix");
    if (s == nullptr) {
        return RenderRefused;
    }
    s->textureMatrix = *matrix;
    return RenderOk;
}

int32_t j4Renderer::PreMultiplyStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage)
{
    j4TextureStage* s = Stage(pass, stage, "PreMultiplyStageTextureMatrix");
    if (s == nullptr) {
        return RenderRefused;
    }
    // With a stage matrix S and an argument M this stores M * S, while
    // PostMultiplyStageTextureMatrix stores S * M. Matrix products do not commute, so the two are
    // not interchangeable.
    s->textureMatrix = Matrix4D::Multiply(*matrix, s->textureMatrix);
    return RenderOk;
}

int32_t j4Renderer::PostMultiplyStageTextureMatrix(const Matrix4D* matrix, int32_t pass, int32_t stage)
{
    j4TextureStage* s = Stage(pass, stage, "PostMultiplyStageTextureMatrix");
    if (s == nullptr) {
        return RenderRefused;
    }
    s->textureMatrix = Matrix4D::Multiply(s->textureMatrix, *matrix);
    return RenderOk;
}

int32_t j4Renderer::SetPassFrameBufferBlend(int32_t op, int32_t pass)
{
    j4RenderPass* p = Pass(pass, "SetPassFrameBufferBlend");
    if (p == nullptr) {
        return RenderRefused;
    }
    p->frameBufferBlend = op;
    return RenderOk;
}

int32_t j4Renderer::SetStageConstantColor(float red, float green, float blue, float alpha, int32_t pass,
                                          int32_t stage)
{
    j4TextureStage* s = Stage(pass, stage, "SetStageConstantColor");
    if (s == nullptr) {
        return RenderRefused;
    }
    s->constantColor[0] = red;
    s->constantColor[1] = green;
    s->constantColor[2] = blue;
    s->constantColor[3] = alpha;
    return RenderOk;
}

int32_t j4Renderer::SetPassFog(bool flag, int32_t pass)
{
    j4RenderPass* p = Pass(pass, "SetPassFog");
    if (p == nullptr) {
        return RenderRefused;
    }
    p->fog = flag;
    return RenderOk;
}

int32_t j4Renderer::SetPassLighting(bool flag, int32_t pass)
{
    j4RenderPass* p = Pass(pass, "SetPassLighting");
    if (p == nullptr) {
        return RenderRefused;
    }
    p->lighting = flag;
    return RenderOk;
}

int32_t j4Renderer::SetPassStageCount(int32_t count, int32_t pass)
{
    j4RenderPass* p = Pass(pass, "SetPassStageCount");
    if (p == nullptr) {
        return RenderRefused;
    }
    // Counts of 0, 1 and 2 are accepted; a refused count leaves the earlier one in place.
    if (count < 0 || count > StagesPerPass) {
        plat::DebugPrintf("j4Renderer::SetPassStageCount: %d stages refused\n", static_cast<int>(count));
        return RenderRefused;
    }
    p->stageCount = count;
    return RenderOk;
}

int32_t j4Renderer::SetPassCount(int32_t count)
{
    // A count, not an index, so MaxPasses itself is allowed.
    if (count < 0 || count > MaxPasses) {
        plat::DebugPrintf("j4Renderer::SetPassCount: %d passes refused\n", static_cast<int>(count));
        return RenderRefused;
    }
    state_.passCount = count;
    return RenderOk;
}

int32_t j4Renderer::SetMaterial(Vector4D ambient, Vector4D color, Vector4D specular, Vector4D incandescence,
                                float transparency, float reflectivity, float eccentricity, float specularRollOff,
                                float glowIntensity, float refractionIndex, bool flag0, bool flag1, bool flag2,
                                bool flag3, bool flag4)
{
    // The software lighter is given the ambient and main colours and the transparency; the other
    // values are recorded without being used by the vertex preparation here.
    j4Material& m = state_.material;
    m.ambient = ambient;
    m.color = color;
    m.specular = specular;
    m.incandescence = incandescence;
    m.transparency = transparency;
    m.reflectivity = reflectivity;
    m.eccentricity = eccentricity;
    m.specularRollOff = specularRollOff;
    m.glowIntensity = glowIntensity;
    m.refractionIndex = refractionIndex;
    m.flags[0] = flag0;
    m.flags[1] = flag1;
    m.flags[2] = flag2;
    m.flags[3] = flag3;
    m.flags[4] = flag4;
    return RenderOk;
}

void j4Renderer::SetWireframe(bool flag) { state_.wireframe = flag; }
void j4Renderer::SetUntextured(bool flag) { state_.untextured = flag; }
void j4Renderer::SetFirstPassOnly(bool flag) { state_.firstPassOnly = flag; }

// ---------------------------------------------------------------------------
// Vertex and sprite input

int32_t j4Renderer::SetPositions(const Vector3D* positions, int32_t count)
{
    state_.positions = positions;
    // A null array forces the count to 0, so later steps can rely on the count alone and do not
    // read through a null pointer. A negative count becomes 0 as well.
    state_.vertexCount = positions != nullptr && count > 0 ? count : 0;
    state_.transformDirty = state_.lightingDirty = state_.texCoordDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetNormals(const Vector3D* normals)
{
    // The array needs at least vertexCount elements, because TransformInSoftware reads one normal
    // for each position.
    state_.normals = normals;
    state_.transformDirty = state_.lightingDirty = state_.texCoordDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetTangents(const Vector3D* tangentU, const Vector3D* tangentV)
{
    state_.tangentU = tangentU;
    state_.tangentV = tangentV;
    return RenderOk;
}

int32_t j4Renderer::SetColors(const Vector4D* colors)
{
    state_.colors = colors;
    // Only lighting is flagged, since that is where PrepareVertices takes up the colours: as base
    // colours for the software lighter, or passed straight on to the draw fields.
    state_.lightingDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetDefaultTexCoords(const Vector2D* texCoords)
{
    state_.defaultTexCoords = texCoords;
    state_.lightingDirty = state_.texCoordDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetTexCoords(const Vector2D* texCoords, int32_t set)
{
    if (set < 0 || set >= TexCoordSets) {
        plat::DebugPrintf("j4Renderer::SetTexCoords: set %d out of range\n", static_cast<int>(set));
        return RenderRefused;
    }
    // Set 0 is the one that PrepareVertices hands to the first stage of each pass.
    state_.texCoords[set] = texCoords;
    state_.texCoordDirty = true;
    return RenderOk;
}

namespace {

// Shared by the setters of sprite sizes and angles; texCoordDirty is not touched.
void MarkSpriteChange(j4RendererState& s) { s.transformDirty = s.lightingDirty = true; }

}  // namespace

int32_t j4Renderer::SetSpriteWidths(const float* widths)
{
    state_.spriteWidths = widths;
    MarkSpriteChange(state_);
    return RenderOk;
}

int32_t j4Renderer::SetSpriteHeights(const float* heights)
{
    state_.spriteHeights = heights;
    MarkSpriteChange(state_);
    return RenderOk;
}

int32_t j4Renderer::SetSpriteSizeArrays(const float* widths, const float* heights)
{
    state_.spriteWidths = widths;
    state_.spriteHeights = heights;
    MarkSpriteChange(state_);
    return RenderOk;
}

int32_t j4Renderer::SetSpriteSize(float width, float height)
{
    state_.spriteWidths = state_.spriteHeights = nullptr;
    state_.spriteWidth = width;
    state_.spriteHeight = height;
    MarkSpriteChange(state_);
    return RenderOk;
}

int32_t j4Renderer::SetSpriteWidth(float width)
{
    // Drops the height array along with the width array, so a caller with a height for each sprite
    // must set those again afterwards. SetSpriteHeight, in contrast, keeps the width array.
    state_.spriteWidths = state_.spriteHeights = nullptr;
    state_.spriteWidth = width;
    MarkSpriteChange(state_);
    return RenderOk;
}

int32_t j4Renderer::SetSpriteHeight(float height)
{
    state_.spriteHeights = nullptr;
    state_.spriteHeight = height;
    MarkSpriteChange(state_);
    return RenderOk;
}

int32_t j4Renderer::SetSpriteAngles(const float* angles)
{
    state_.spriteAngles = angles;
    MarkSpriteChange(state_);
    return RenderOk;
}

int32_t j4Renderer::SetSpriteAngle(float angle)
{
    state_.spriteAngles = nullptr;
    state_.spriteAngle = angle;
    MarkSpriteChange(state_);
    return RenderOk;
}

int32_t j4Renderer::SetTexCoordArrayCount(int32_t count)
{
    state_.texCoordArrayCount = count;
    state_.texCoordDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetIndices(const uint32_t* indices, int32_t count)
{
    state_.indices = indices;
    state_.indexCount = indices != nullptr && count > 0 ? count : 0;
    // Indices are not transformed, but PrepareVertices copies their pointer and count to the draw
    // fields in its transform branch. Without this flag a new index array would not reach the next
    // draw.
    state_.transformDirty = true;
    return RenderOk;
}

// ---------------------------------------------------------------------------
// Lights

int32_t j4Renderer::RestoreLightCount()
{
    // Undoes a temporary change of the count. StoreDisableLightsFrom lowers only lightCount and
    // leaves the records as they are, so raising the count again brings the same lights back.
    state_.lightCount = state_.savedLightCount;
    state_.lightingDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetSavedLightCount(int32_t count)
{
    // MaxLights is a valid count although the light indices end one below it, at 7.
    if (count < 0 || count > MaxLights) {
        plat::DebugPrintf("j4Renderer::SetSavedLightCount: %d lights refused\n", static_cast<int>(count));
        return RenderRefused;
    }
    state_.savedLightCount = count;
    state_.lightingDirty = true;
    return RenderOk;
}

int32_t j4Renderer::GetLightCount() { return state_.lightCount; }
int32_t j4Renderer::GetSavedLightCount() { return state_.savedLightCount; }

namespace {

// True for a light index of the table; a debugger line otherwise.
bool CheckLight(const char* operation, int32_t light)
{
    if (light >= 0 && light < MaxLights) {
        return true;
    }
    plat::DebugPrintf("j4Renderer::%s: light %d out of range\n", operation, static_cast<int>(light));
    return false;
}

}  // namespace

// Replaces the whole record, so nothing remains of the light that held the slot before; fields the
// caller does not name take their defaults. The light count is not raised: with a count of 2, a
// light stored at index 5 is not used by the software lighter until the count is at least 6.
int32_t j4Renderer::StoreLight(const char* operation, int32_t light, const j4LightRecord& record)
{
    if (!CheckLight(operation, light)) {
        return RenderRefused;
    }
    state_.lights[light] = record;
    state_.lightingDirty = true;
    return RenderOk;
}

int32_t j4Renderer::SetAmbientLight(int32_t light, float red, float green, float blue)
{
    return StoreLight("SetAmbientLight", light, {.kind = LightAmbient, .red = red, .green = green, .blue = blue});
}

int32_t j4Renderer::SetDirectionalLight(int32_t light, float red, float green, float blue, float dx, float dy,
                                        float dz, float intensity)
{
    return StoreLight("SetDirectionalLight", light,
                      {.kind = LightDirectional, .red = red, .green = green, .blue = blue, .directionX = dx,
                       .directionY = dy, .directionZ = dz, .intensity = intensity});
}

int32_t j4Renderer::SetPointLight(int32_t light, float red, float green, float blue, float px, float py, float pz,
                                  float intensity, int32_t falloff)
{
    return StoreLight("SetPointLight", light,
                      {.kind = LightPoint, .red = red, .green = green, .blue = blue, .positionX = px, .positionY = py,
                       .positionZ = pz, .intensity = intensity, .falloff = falloff});
}

int32_t j4Renderer::SetSpotLight(int32_t light, float red, float green, float blue, float px, float py, float pz,
                                 float dx, float dy, float dz, float intensity, int32_t falloff, float coneAngle,
                                 float penumbraAngle, float spotFalloff)
{
    // Initialised by position, so the arguments must follow the member order of j4LightRecord
    // exactly. Swapping two float members there would still compile and mix up the values here,
    // whereas the named initialisers above would be rejected by the compiler.
    return StoreLight("SetSpotLight", light,
                      {LightSpot, red, green, blue, px, py, pz, dx, dy, dz, intensity, falloff, coneAngle,
                       penumbraAngle, spotFalloff});
}

// ---------------------------------------------------------------------------
// Pixels, masks and the operations only some renderers give a meaning

int32_t j4Renderer::DrawPixels(int32_t, int32_t, int32_t, int32_t, const void*) { return RenderOk; }

int32_t j4Renderer::SetPassMask(uint32_t mask)
{
    state_.passMask = mask;
    return RenderOk;
}

uint32_t j4Renderer::GetPassMask() { return state_.passMask; }

int32_t j4Renderer::SetScaleValue(float value)
{
    state_.scaleValue = value;
    return RenderOk;
}

float j4Renderer::GetScaleValue() { return state_.scaleValue; }

// These combiner defaults report success and record nothing, so a renderer without combiners needs
// no override and its callers need no test.
int32_t j4Renderer::SetPassCombinerCount(int32_t, int32_t) { return RenderOk; }
int32_t j4Renderer::SetPassCombinerStage(int32_t, int32_t, const j4CombinerStage*) { return RenderOk; }
int32_t j4Renderer::SetPassFinalCombiner(int32_t, const j4FinalCombiner*) { return RenderOk; }
int32_t j4Renderer::SetPassCombinerConstant0(int32_t, const float*) { return RenderOk; }
int32_t j4Renderer::SetPassCombinerConstant1(int32_t, const float*) { return RenderOk; }

int32_t j4Renderer::DrawTexturedQuad(const Vector3D*, const Vector3D*, const Vector3D*, const Vector3D*,
                                     const float*)
{
    return RenderOk;
}

// A result of 0 means that no texture was made, since texture ids start at 1.
int32_t j4Renderer::CreateNormalizationCubeMap(int32_t) { return 0; }
int32_t j4Renderer::UploadNormalMap(const uint8_t*, int32_t, int32_t, float) { return 0; }
const char* j4Renderer::GetName() { return "None"; }

int32_t j4Renderer::UpdateTextureRegion(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*)
{
    // Refused rather than quietly accepted like the combiner calls, so a caller can tell that the
    // image was not changed.
    return RenderRefused;
}

int32_t j4Renderer::GetTextureResidency(int32_t) { return 0; }
int32_t j4Renderer::DrawFadeQuad(int32_t, int32_t, float) { return RenderRefused; }

// ---------------------------------------------------------------------------
// Reset and the work buffers

int32_t j4Renderer::Reset()
{
    // Clears words 1 to 5, as the end of the range is exclusive; word 0 keeps its value.
    std::fill(state_.infoWords + 1, state_.infoWords + 6, 0u);

    // The defaults go through the setters instead of being assigned to state_, so a concrete
    // renderer can apply them as well as record them.
    SetDepthTest(DepthBufferW, CompareLequal, true);
    SetPolygonOffset(0.0f);
    SetStencilTest(CompareAlways, StencilZero, StencilZero, StencilZero, 0, 0xFFFFFFFFu);
    SetAlphaTest(CompareAlways, 0.0f);
    SetCullMode(CullNone);
    SetFog(FogNone, 0.0f, 1.0f, 1.0f, 1.0f);
    SetFogColor(1.0f, 1.0f, 1.0f, 1.0f);
    SetPerspective(60.0f, 60.0f, 1.0f, 10000.0f);
    LoadModelMatrix(&Matrix4D::Identity);
    SetCameraMatrix(&Matrix4D::Identity);
    // A reset has no size of its own to give, so the present rectangle is simply set again.
    const j4Viewport v = state_.viewport;
    SetViewport(v.x, v.y, v.width, v.height);

    state_.modelDepth = 0;
    // LoadModelMatrix wrote slot 0 only; this brings the remaining levels and the second stack
    // back to the identity.
    for (int i = 0; i < ModelStackSize; ++i) {
        state_.modelStack[i] = state_.secondStack[i] = Matrix4D::Identity;
    }

    SetTransformMode(ModeHardware);
    SetMode45(ModeHardware);
    SetMode46(ModeHardware);
    SetLightingMode(ModeHardware);
    SetTexGenMode(ModeHardware);

    EnableClientArrays(true, true, true, true);
    SetPositions(nullptr, 0);
    SetNormals(nullptr);
    SetTangents(nullptr, nullptr);
    SetColors(nullptr);
    SetDefaultTexCoords(nullptr);
    SetIndices(nullptr, 0);

    state_.resetValues[0] = 128;
    state_.resetValues[1] = 0;
    state_.lightCount = 0;
    std::fill(std::begin(state_.lights), std::end(state_.lights), j4LightRecord{});
    // Emptied until the next PrepareVertices, which fills both fields again because transformDirty
    // is raised below.
    state_.drawIndices = nullptr;
    state_.drawIndexCount = 0;

    for (int p = 0; p < MaxPasses; ++p) {
        j4RenderPass& pass = state_.passes[p];
        for (int s = 0; s < StagesPerPass; ++s) {
            j4TextureStage& stage = pass.stages[s];
            stage.textureId = -1;
            state_.boundTexture[p][s] = -1;
            state_.drawTexCoords[p][s] = nullptr;
            stage.color = kDefaultColorBlend;
            stage.alpha = kDefaultAlphaBlend;
            stage.texCoordGen = TexGenNone;
            stage.textureMatrix = Matrix4D::Identity;
            stage.constantColor[0] = stage.constantColor[1] = stage.constantColor[2] = 0.0f;
            stage.constantColor[3] = 1.0f;
        }
        std::fill(std::begin(pass.colorMask), std::end(pass.colorMask), uint8_t{1});
        pass.fog = false;
        pass.lighting = false;
        pass.frameBufferBlend = OpUseArg1;
    }

    // Only the first pass is active after a reset. All eight were cleared above, so a larger count
    // set later does not bring back old textures or blends.
    state_.passCount = 1;
    DisableLightsFrom(0);
    SetSavedLightCount(0);
    std::fill(std::begin(state_.texCoords), std::end(state_.texCoords), nullptr);
    state_.texCoordArrayCount = 0;
    state_.renderMask = 0;
    // Raised after everything else, so the next PrepareVertices builds its results from the reset
    // values whatever the setters did to the flags.
    state_.transformDirty = state_.lightingDirty = state_.texCoordDirty = true;
    state_.occluder = false;
    state_.passOverride = false;
    return RenderOk;
}

// The assignments free the former buffers, so their contents are lost, along with the meaning of
// any draw field that pointed into them. A caller should therefore size the buffers before
// preparing vertices, not between preparation and drawing.
int32_t j4Renderer::AllocateWorkBuffers(int32_t vertexCapacity, int32_t indexCapacity)
{
    workPositions_ = AllocateArray<Vector3D>(vertexCapacity);
    workNormals_ = AllocateArray<Vector3D>(vertexCapacity);
    workColors_ = AllocateArray<Vector4D>(vertexCapacity);
    workValues_ = AllocateArray<uint32_t>(vertexCapacity);
    workFlags_ = AllocateArray<uint8_t>(vertexCapacity);
    workIndices_ = AllocateArray<uint32_t>(indexCapacity);
    workTexCoords_ = AllocateArray<Vector2D>(vertexCapacity);

    const bool verticesOk = workPositions_ && workNormals_ && workColors_ && workValues_ && workFlags_ &&
                            workTexCoords_;
    // The vertex buffers count as one set: if a single one is missing, the capacity becomes 0, and
    // the software steps then turn away any non-empty vertex array instead of writing through a
    // null pointer.
    workVertexCapacity_ = verticesOk ? vertexCapacity : 0;
    workIndexCapacity_ = workIndices_ ? indexCapacity : 0;
    // Null is a failure only where memory was asked for: a request for 100 vertices and 0 indices
    // succeeds without an index buffer.
    if ((vertexCapacity > 0 && !verticesOk) || (indexCapacity > 0 && !workIndices_)) {
        plat::DebugPrintf("j4Renderer::AllocateWorkBuffers: no memory for %d vertices, %d indices\n",
                          static_cast<int>(vertexCapacity), static_cast<int>(indexCapacity));
        return RenderRefused;
    }
    return RenderOk;
}

// ---------------------------------------------------------------------------
// Vertex preparation

bool j4Renderer::TransformInSoftware()
{
    // Carries positions and normals into eye space, into the work buffers. Projection is not done
    // here, because LightInSoftware needs the eye-space positions and projects them afterwards.
    const int32_t n = state_.vertexCount;
    if (n > workVertexCapacity_) {
        plat::DebugPrintf("j4Renderer::PrepareVertices: %d vertices exceed the work buffers (%d)\n",
                          static_cast<int>(n), static_cast<int>(workVertexCapacity_));
        return false;
    }
    if (n > 0) {
        vertexTransformer_.input = state_.positions;
        vertexTransformer_.count = n;
        vertexTransformer_.matrix = &state_.modelViewMatrix;
        vertexTransformer_.output = workPositions_.get();
        vertexTransformer_.TransformPoints();
        if (state_.normals != nullptr) {
            pointTransformer_.input = state_.normals;
            pointTransformer_.count = n;
            pointTransformer_.matrix = &state_.modelViewMatrix;
            pointTransformer_.output = workNormals_.get();
            pointTransformer_.Execute();
            // A scale in the model-view matrix changes the length of the normals: under a uniform
            // scale of 2 a unit normal comes out with length 2. They are brought back to unit
            // length in place.
            Vector3D::NormalizeArray(workNormals_.get(), workNormals_.get(), n);
        }
        // LightInSoftware hands these flags to the lighter as its enable array.
        std::fill(workFlags_.get(), workFlags_.get() + n, uint8_t{1});
    }
    return true;
}

// Fills workColors_ with one run of the lighter without a light and one more for each active
// light, then projects the positions if the transform also runs in software. When there are no
// vertices, too many for the buffers or no positions, the caller's own colours are used instead.
void j4Renderer::LightInSoftware()
{
    const int32_t n = state_.drawVertexCount;
    if (n == 0) {
        state_.drawColors = state_.colors;
        return;
    }
    if (n > workVertexCapacity_ || state_.drawPositions == nullptr) {
        plat::DebugPrintf("j4Renderer::PrepareVertices: %d vertices cannot be lit in the work buffers (%d)\n",
                          static_cast<int>(n), static_cast<int>(workVertexCapacity_));
        state_.drawColors = state_.colors;
        return;
    }
    // With a software transform TransformInSoftware has already set the flags.
    if (state_.transformMode != ModeSoftware) {
        // The hardware transforms; every vertex is lit.
        std::fill(workFlags_.get(), workFlags_.get() + n, uint8_t{1});
    }
    const j4Material& m = state_.material;
    j4VertexLighter& lighter = vertexLighter_;
    lighter.SetMaterial(m.ambient.x, m.ambient.y, m.ambient.z, m.ambient.w, m.transparency, m.color.x, m.color.y,
                        m.color.z);
    lighter.vertexCount = n;
    lighter.positions = state_.drawPositions;
    lighter.normals = state_.drawNormals;
    lighter.baseColors = state_.colors;
    lighter.enable = workFlags_.get();
    lighter.outColors = workColors_.get();
    // The lighter object is kept between calls and may still point at the last light used, so it
    // is cleared for this first run, which is made even when there are no lights.
    lighter.light = nullptr;
    lighter.Execute();
    // Without normals the runs for the single lights are left out, and the colours of the first
    // run stand.
    if (state_.drawNormals != nullptr) {
        for (int i = 0; i < state_.lightCount && i < MaxLights; ++i) {
            lighter.light = &state_.lights[i];
            lighter.Execute();
        }
    }

    // This has to come last: the lighter reads workPositions_ through drawPositions, and the
    // projection writes its result over the same buffer.
    if (state_.transformMode == ModeSoftware) {
        const j4Viewport& v = state_.viewport;
        vertexTransformer_.input = workPositions_.get();
        vertexTransformer_.count = n;
        vertexTransformer_.matrix = &state_.projectionMatrix;
        // Half the size, since normalised device coordinates span 2 units, from -1 to 1: a
        // viewport of 640 by 480 gives the scales 320 and 240.
        vertexTransformer_.scaleX = 0.5f * static_cast<float>(v.width);
        vertexTransformer_.scaleY = 0.5f * static_cast<float>(v.height);
        vertexTransformer_.offsetX = static_cast<float>(v.x);
        vertexTransformer_.offsetY = static_cast<float>(v.y);
        vertexTransformer_.output = workPositions_.get();
        vertexTransformer_.ProjectToViewport();
    }
    state_.drawColors = workColors_.get();
}

// Replaces the vertex colours by ones computed from depth. It makes its own eye-space copy of the
// caller's positions, whatever the transform mode, and points the draw fields at that copy.
void j4Renderer::ColorDepthForOccluder()
{
    const int32_t n = state_.vertexCount;
    if (n > workVertexCapacity_) {
        plat::DebugPrintf("j4Renderer::PrepareVertices: %d occluder vertices exceed the work buffers (%d)\n",
                          static_cast<int>(n), static_cast<int>(workVertexCapacity_));
        // With a count of 0 the oversized mesh is left out, rather than drawn with the previous
        // draw's vertices.
        state_.drawVertexCount = 0;
        return;
    }
    Matrix4D modelView;
    GetModelViewMatrix(&modelView);
    Matrix4D::TransformPoints(modelView, state_.positions, workPositions_.get(), n);
    j4DepthColorizer colorizer;
    colorizer.count = n;
    colorizer.positions = workPositions_.get();
    // StorePerspective and StoreOrtho keep farZ negative, 10000 as -10000, and the colorizer
    // receives it with that sign.
    colorizer.depthScale = state_.projection.farZ;
    colorizer.outColors = workColors_.get();
    colorizer.Execute();
    state_.drawPositions = workPositions_.get();
    state_.drawVertexCount = n;
    state_.drawColors = workColors_.get();
}

// Turns the recorded input into the draw fields in a fixed order: transform, lighting, occluder
// colours, texture coordinates. Lighting reads the positions and normals that the transform step
// chose, so the two cannot change places. The result is true when vertices or colours were redone,
// and false when only the texture coordinate pointers were assigned again.
bool j4Renderer::PrepareVertices()
{
    bool changed = false;
    if (state_.transformDirty) {
        // Has to run before transformDirty is cleared further down, since it does nothing once the
        // flag is off.
        RefreshModelView();
        switch (state_.transformMode) {
        // Mode 0 is treated like the hardware mode: the caller's arrays are passed on without a
        // copy.
        case 0:
        case ModeHardware:
            state_.drawPositions = state_.positions;
            state_.drawNormals = state_.normals;
            state_.drawVertexCount = state_.vertexCount;
            break;
        case ModeSoftware:
            if (TransformInSoftware()) {
                state_.drawPositions = workPositions_.get();
                state_.drawNormals = state_.normals != nullptr ? workNormals_.get() : nullptr;
                state_.drawVertexCount = state_.vertexCount;
            } else {
                // A failed transform leaves an empty draw, so neither the previous mesh nor
                // untransformed positions are taken for the result.
                state_.drawPositions = nullptr;
                state_.drawNormals = nullptr;
                state_.drawVertexCount = 0;
            }
            // Eye-space positions changed: relight and project them again.
            state_.lightingDirty = true;
            break;
        default:
            break;
        }
        // Covers the same modes as the cases above. For another value the indices stay as they
        // were, in step with the positions the switch left alone.
        if (state_.transformMode >= 0 && state_.transformMode <= ModeHardware) {
            state_.drawIndices = state_.indices;
            state_.drawIndexCount = state_.indexCount;
        }
        state_.transformDirty = false;
        changed = true;
    }

    // An occluder skips lighting but leaves lightingDirty set, so lighting that is due is done at
    // the first call after the occluder flag is off.
    if (!state_.occluder && state_.lightingDirty) {
        if (state_.lightingMode == ModeSoftware) {
            LightInSoftware();
        } else {
            // The caller's colours pass through unchanged when lighting does not run on the
            // processor.
            state_.drawColors = state_.colors;
        }
        state_.lightingDirty = false;
        changed = true;
    }

    // Done on every call, dirty or not, and after the steps above, because it overrides the
    // positions and colours they have chosen.
    if (state_.occluder) {
        ColorDepthForOccluder();
        changed = true;
    }

    // Only the first stage of each pass is filled, always from set 0; the entry of the second
    // stage is not touched.
    for (int p = 0; p < MaxPasses; ++p) {
        state_.drawTexCoords[p][0] = state_.texCoords[0];
    }
    state_.texCoordDirty = false;
    return changed;
}

// ---------------------------------------------------------------------------
// DrawBox

int32_t j4Renderer::DrawBox(const Vector3D* minimum, const Vector3D* maximum, const Matrix4D* matrix)
{
    // Draws a white box, depth-tested but without depth writes, under the given matrix. A box that
    // is flat or inverted on an axis, or has a corner beyond 1000 units, is skipped and still
    // reports RenderOk. Apart from the pushed matrix nothing is put back: the cull mode, depth
    // test, pass count, first stage and vertex arrays stay as set here, so the caller sets its own
    // again before its next draw.
    const float lo[3] = {minimum->x, minimum->y, minimum->z};
    const float hi[3] = {maximum->x, maximum->y, maximum->z};
    for (int axis = 0; axis < 3; ++axis) {
        // Written so that a NaN corner also draws nothing.
        if (!(lo[axis] < hi[axis]) || !(lo[axis] >= -1000.0f && lo[axis] <= 1000.0f) ||
            !(hi[axis] >= -1000.0f && hi[axis] <= 1000.0f)) {
            return RenderOk;
        }
    }

    const float n = 0.57735026f;  // 1 / sqrt(3)
    for (int c = 0; c < 8; ++c) {
        // The bits of c pick minimum or maximum for each axis: c = 5, binary 101, is the corner
        // with x max, y min and z max, which is the numbering kBoxIndices relies on.
        boxPositions_[c] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
        // Each normal points diagonally out of its corner; three components of 0.57735 give a
        // length of 1, as 3 * 0.3333 = 1.
        boxNormals_[c] = {(c & 1) ? n : -n, (c & 2) ? n : -n, (c & 4) ? n : -n};
        boxColors_[c] = Vector4D::One;
    }

    const j4StageBlend color{ArgConstantColor, ArgNone, ArgNone, OpUseArg1, FactorSrcColor, FactorSrcColor, 1.0f};
    const j4StageBlend alpha{ArgConstantAlpha, ArgNone, ArgNone, OpUseArg1, FactorSrcAlpha, FactorSrcAlpha, 1.0f};
    SetStageBlend(color, alpha, 0, 0);
    SetStageConstantColor(1.0f, 1.0f, 1.0f, 1.0f, 0, 0);
    SetPassFrameBufferBlend(OpAdd, 0);
    SetStageTexCoordGen(TexGenUseTexCoord0, 0, 0);
    SetPassCount(1);
    SetPassStageCount(1, 0);
    SetCullMode(CullNone);
    // A full stack would otherwise make the pop below remove the caller's matrix.
    const bool pushed = PushModelMatrix(matrix) == RenderOk;
    ApplyModelView();
    // The arrays are members rather than locals because state_ keeps pointing at them after this
    // method returns.
    SetPositions(boxPositions_, 8);
    SetNormals(boxNormals_);
    SetColors(boxColors_);
    SetIndices(kBoxIndices, 36);
    SetDepthTest(DepthBufferW, CompareLequal, false);
    DrawIndexedMesh(PrimitiveTriangleList);
    if (pushed) {
        PopModelMatrix();
    }
    return RenderOk;
}

// ---------------------------------------------------------------------------
// Driver strings and texture slots

void j4Renderer::SetDriverStrings(const char* vendor, const char* renderer)
{
    vendor_ = vendor != nullptr ? vendor : "";
    rendererName_ = renderer != nullptr ? renderer : "";
}

int32_t j4Renderer::AllocateTextureSlot()
{
    // The lowest free slot wins: with 1 to 3 taken and 2 given back, the next call returns 2. When
    // all are taken the result is -1, which callers must check before using it as an index.
    for (int32_t i = 0; i < MaxTextureSlots; ++i) {
        if (textureSlots_[i] != 1) {
            textureSlots_[i] = 1;
            return i;
        }
    }
    return -1;
}

void j4Renderer::FreeTextureSlot(int32_t index)
{
    // Indices out of range are ignored, so the -1 of a failed allocation may be passed in.
    if (index > 0 && index < MaxTextureSlots) {
        textureSlots_[index] = 0;
    }
}

// ---------------------------------------------------------------------------
// Recording halves of the concrete renderer's operations

int32_t j4Renderer::StoreDepthTest(int32_t buffer, int32_t compare, bool write)
{
    // Like the other Store methods, this one only records; the enumeration values are not checked
    // here.
    state_.depthBuffer = buffer;
    state_.depthCompare = compare;
    state_.depthWrite = write;
    return RenderOk;
}

int32_t j4Renderer::StorePolygonOffset(float amount)
{
    state_.polygonOffset = amount;
    return RenderOk;
}

int32_t j4Renderer::StoreStencilTest(int32_t compare, int32_t failOp, int32_t depthFailOp, int32_t passOp,
                                     int32_t reference, uint32_t mask)
{
    state_.stencilCompare = compare;
    state_.stencilFail = failOp;
    state_.stencilDepthFail = depthFailOp;
    state_.stencilPass = passOp;
    state_.stencilReference = reference;
    state_.stencilMask = mask;
    return RenderOk;
}

int32_t j4Renderer::StoreStencilWriteMask(uint32_t mask)
{
    state_.stencilWriteMask = mask;
    return RenderOk;
}

int32_t j4Renderer::StoreLightIntensity(int32_t light, float intensity)
{
    if (!CheckLight("SetLightIntensity", light)) {
        return RenderRefused;
    }
    // Changes this one field and keeps the rest of the record, unlike StoreLight.
    state_.lights[light].intensity = intensity;
    state_.lightingDirty = true;
    return RenderOk;
}

int32_t j4Renderer::StoreLightPosition(int32_t light, const float* position4)
{
    if (!CheckLight("SetLightPosition", light)) {
        return RenderRefused;
    }
    j4LightRecord& l = state_.lights[light];
    // Only the first three floats are read; the fourth is ignored.
    l.positionX = position4[0];
    l.positionY = position4[1];
    l.positionZ = position4[2];
    state_.lightingDirty = true;
    return RenderOk;
}

int32_t j4Renderer::StoreAlphaTest(int32_t compare, float reference)
{
    state_.alphaCompare = compare;
    state_.alphaReference = reference;
    return RenderOk;
}

int32_t j4Renderer::StoreCullMode(int32_t mode)
{
    state_.cullMode = mode;
    return RenderOk;
}

int32_t j4Renderer::StoreFog(int32_t mode, float parameter, float start, float end, float density)
{
    state_.fogMode = mode;
    // The same field is written by SetFogParameter, so the later of the two calls counts.
    state_.fogParameter = parameter;
    state_.fogStart = start;
    state_.fogEnd = end;
    state_.fogDensity = density;
    return RenderOk;
}

int32_t j4Renderer::StoreFogColor(float red, float green, float blue, float alpha)
{
    state_.fogColor[0] = red;
    state_.fogColor[1] = green;
    state_.fogColor[2] = blue;
    state_.fogColor[3] = alpha;
    return RenderOk;
}

// The angles are full fields of view in degrees. The extents are tangents of the half angles and
// do not depend on nearZ: 60 degrees gives right = tan(30) = 0.577 and left = -0.577, and 90
// degrees gives 1 and -1. The angles must stay below 180 degrees, where the tangent of the half
// angle has no finite value.
int32_t j4Renderer::StorePerspective(float fovXDegrees, float fovYDegrees, float nearZ, float farZ)
{
    j4Projection& p = state_.projection;
    p.fovX = fovXDegrees;
    p.fovY = fovYDegrees;
    // The ratio of the angles, not of the extents: 90 by 45 degrees gives 2, while the extents 1
    // and 0.414 stand at about 2.41. The vertical angle must not be 0.
    p.aspect = fovXDegrees / fovYDegrees;
    p.right = std::tan(fovXDegrees * kHalfDegree);
    p.left = -p.right;
    p.top = std::tan(fovYDegrees * kHalfDegree);
    p.bottom = -p.top;
    // The sign the caller uses does not matter: 1 and -1 are both stored as -1.
    p.nearZ = -std::fabs(nearZ);
    p.farZ = -std::fabs(farZ);
    state_.projectionMatrix = Matrix4D::Frustum(p.left, p.right, p.bottom, p.top, p.nearZ, p.farZ);
    state_.transformDirty = true;
    return RenderOk;
}

int32_t j4Renderer::StoreClipDistances(float nearZ, float farZ)
{
    // Records the distances only. The projection matrix is built in StorePerspective and
    // StoreOrtho, which take distances of their own.
    state_.projection.nearZ = -std::fabs(nearZ);
    state_.projection.farZ = -std::fabs(farZ);
    return RenderOk;
}

int32_t j4Renderer::StoreOrtho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    j4Projection& p = state_.projection;
    // A parallel projection has no viewing angle, so zeros and an aspect of 1 replace what an
    // earlier perspective left.
    p.fovX = p.fovY = 0.0f;
    p.aspect = 1.0f;
    p.left = left;
    p.right = right;
    p.bottom = bottom;
    p.top = top;
    p.nearZ = -std::fabs(nearZ);
    p.farZ = -std::fabs(farZ);
    state_.projectionMatrix = Matrix4D::Orthographic(left, right, bottom, top, p.nearZ, p.farZ);
    state_.transformDirty = true;
    return RenderOk;
}

int32_t j4Renderer::StoreViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    state_.viewport = {x, y, width, height};
    return RenderOk;
}

int32_t j4Renderer::StoreClientArrays(bool positions, bool normals, bool colors, bool texCoords)
{
    state_.clientPositions = positions;
    state_.clientNormals = normals;
    state_.clientColors = colors;
    state_.clientTexCoords = texCoords;
    return RenderOk;
}

// The argument becomes the new light count, so it can raise the count as well as lower it: with 2
// lights active, 5 makes the first five active. MaxLights is accepted and keeps all eight, and 0
// turns all of them off. The light records are not cleared.
int32_t j4Renderer::StoreDisableLightsFrom(int32_t first)
{
    if (first < 0 || first > MaxLights) {
        plat::DebugPrintf("j4Renderer::DisableLightsFrom: light %d out of range\n", static_cast<int>(first));
        return RenderRefused;
    }
    state_.lightCount = first;
    state_.lightingDirty = true;
    return RenderOk;
}
