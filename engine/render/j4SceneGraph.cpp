#include "engine/render/j4SceneGraph.h"

#include <cmath>
#include <new>

#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4FrameTimer.h"
#include "engine/render/j4GeneralAttributes.h"
#include "engine/render/j4OcclusionMap.h"
#include "engine/render/j4PVSTree.h"
#include "engine/render/j4ReflectionMesh.h"
#include "engine/render/j4Renderer.h"
#include "platform/debug.h"

namespace {

j4SceneGraph* currentSceneGraph = nullptr;
double sceneClock = 0.0;
// The frame timer of the program: the slot of the newest scene graph.
std::int32_t frameTimer = -1;

Vector3D operator-(const Vector3D& a, const Vector3D& b)
{
    return Vector3D::Subtract(a, b);
}
Vector3D operator+(const Vector3D& a, const Vector3D& b)
{
    return Vector3D::Add(a, b);
}
Vector3D operator*(const Vector3D& v, float s)
{
    return Vector3D::Scale(v, s);
}

// The texture a reference holds, when it is a texture.
j4Texture* TextureOf(const j4NodeRef& ref)
{
    j4Base* node = ref.Get();
    return node && node->IsA(j4TypeTexture) ? static_cast<j4Texture*>(node) : nullptr;
}

}  // namespace

j4Base* j4SceneGraph::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4SceneGraph;
}

j4SceneGraph* j4SceneGraph::Current()
{
    return currentSceneGraph;
}

double j4SceneGraph::SceneClock()
{
    return sceneClock;
}

j4SceneGraph::j4SceneGraph() : occlusionMap_(new j4OcclusionMap(this, kOcclusionMapSize, kOcclusionMapSize, false))
{
    occlusionMap_->SetName("OcclusionMap");
    InitTimerSlots(8);
    timer_ = StartTimer();
    frameTimer = timer_;
}

j4SceneGraph::~j4SceneGraph()
{
    if (currentSceneGraph == this) {
        currentSceneGraph = nullptr;
        SetEvaluatedSceneGraph(nullptr);
    }
    if (frameTimer == timer_) {
        frameTimer = -1;
    }
    ReleaseTimer(timer_);
    FreeTimerSlots();
    // The PVS tree is not released here: the node lists of the graphs that
    // read its sets own it.
    occlusionMap_->Release();
    if (activeCamera_) {
        activeCamera_->Active = false;
        activeCamera_->Release();
    }
}

// ------------------------------------------------------------------- time

void j4SceneGraph::Tick()
{
    sceneClock += LapTimer(frameTimer);
    RestartTimer(frameTimer);
    SetTime(static_cast<float>(sceneClock));
}

void j4SceneGraph::SetTime(float t)
{
    currentSceneGraph = this;
    SetEvaluatedSceneGraph(this);
    if (Paused) {
        return;
    }
    LastTime = previousTime_;
    previousTime_ = t;
    if (!Frozen) {
        float remaining = t - LastTime;
        const float step = MaxTimeStep > 0.0f && remaining > MaxTimeStep ? MaxTimeStep : remaining;
        int steps = 0;
        do {
            CurrentTime += step;
            EvaluateNodes();
            BoundingBoxMin = {1e10f, 1e10f, 1e10f};
            BoundingBoxMax = {-1e10f, -1e10f, -1e10f};
            j4BoundingBox bounds{BoundingBoxMin, BoundingBoxMax};
            UpdateWorldTransform(Matrix4D::Identity, bounds, false);
            Prepare(this);
            remaining -= step;
            ++steps;
        } while (remaining > 0.0f && steps < kMaxStepsPerCall);
        if (remaining < 0.0f) {
            // The last step overshot.
            LastTime += remaining;
        } else if (remaining > 0.0f) {
            // A long pause: the rest is evaluated in the calls that follow.
            previousTime_ = t - remaining;
        }
    }
    Flags &= ~FlagChanged;
}

// ------------------------------------------------------------- visibility

void j4SceneGraph::RunVisibilityPasses(j4Renderer* renderer)
{
    renderer->SetCullMode(CullBackface);
    // The sets decide first, so the occlusion pass tests only what they show.
    if (j4PVSTree* tree = j4PVSTree::Program()) {
        tree->UpdateVisibleSet(this, renderer, pChildListRoot);
    }
    occlusionMap_->Render(renderer, pChildListRoot);
}

void j4SceneGraph::DrawOcclusionDebug(j4Renderer* renderer)
{
    occlusionMap_->DrawDebug(renderer);
}

// ----------------------------------------------------------------- camera

bool j4SceneGraph::SetActiveCamera(j4Camera* camera)
{
    if (camera && camera == activeCamera_) {
        return true;
    }
    if (activeCamera_) {
        activeCamera_->Active = false;
        activeCamera_->Release();
        activeCamera_ = nullptr;
    }
    if (!camera) {
        return false;
    }
    camera->AddRef();
    camera->Active = true;
    activeCamera_ = camera;
    return true;
}

j4HierarchyBase* j4SceneGraph::GetActiveCamera()
{
    return activeCamera_;
}

bool j4SceneGraph::AddReflectionMesh(j4Base* mesh)
{
    if (reflectionCount_ >= kMaxRegistrations) {
        return false;
    }
    reflection_[reflectionCount_++] = mesh;
    // A mirror already registered is taken again: places follow the steps.
    if (mesh && mesh->IsA(j4TypeReflectionMesh)) {
        static_cast<j4ReflectionMesh*>(mesh)->StencilValue = static_cast<std::uint32_t>(reflectionCount_);
    }
    return true;
}

bool j4SceneGraph::AddSpecularEnvironment(j4Base* node)
{
    if (specularCount_ >= kMaxRegistrations) {
        return false;
    }
    specular_[specularCount_++] = node;
    return true;
}

// ---------------------------------------------------------------- sprites

bool j4SceneGraph::AddHotspotSprite(float x, float y, float z, float size, float r, float g, float b, float a)
{
    if (hotspotCount_ >= kMaxSprites) {
        return false;
    }
    hotspotPositions_[hotspotCount_] = {x, y, z};
    hotspotSizes_[hotspotCount_] = size;
    hotspotColors_[hotspotCount_] = {r, g, b, a};
    ++hotspotCount_;
    return true;
}

bool j4SceneGraph::AddGlowSprite(float px, float py, float pz, float dx, float dy, float dz, float size, float r,
                                 float g, float b, float a)
{
    if (glowCount_ >= kMaxSprites || !activeCamera_) {
        return false;
    }
    const Vector3D p{px, py, pz};
    const Vector3D d{dx, dy, dz};
    // The camera's viewing axis in the world (its z axis, without its position).
    const Vector3D axis = Matrix4D::RotateVector(activeCamera_->WorldTransformMatrix, {0, 0, 1});
    const Vector3D side = Vector3D::Normalize(Vector3D::Cross(axis, d));
    Vector3D* triangle = glowTriangles_[glowCount_];
    triangle[0] = p;
    triangle[1] = (p - d) + side * size;
    triangle[2] = (p - d) - side * size;

    Vector4D colour{r, g, b, a};
    const float c = Vector3D::Dot(Vector3D::Normalize(d), Vector3D::Normalize(axis));
    if (c > 0.75f) {
        const float f = 1.0f - 4.0f * (c - 0.75f);
        colour = {r * f, g * f, b * f, a * f};
    } else if (c < -0.75f) {
        // The beam points at the viewer: its source shows as a hot spot.
        const float f = 4.0f * (-c - 0.75f);
        AddHotspotSprite(px, py, pz, f * f * size, f * r, f * g, f * b, f * a);
        const float keep = 1.0f - f;
        colour = {r * keep, g * keep, b * keep, a * keep};
    }
    for (Vector4D& corner : glowColors_[glowCount_]) {
        corner = colour;
    }
    ++glowCount_;
    return true;
}

void j4SceneGraph::DrawLightSprites(j4Renderer* renderer)
{
    if (hotspotCount_ == 0 && glowCount_ == 0) {
        return;
    }
    j4Texture* glow = TextureOf(GlowTexture);
    if (!glow || glow->nAnimationPixelMaps < 1 || !glow->GetPixelMap(0)) {
        return;  // the batches stay queued
    }
    glow->Bind(renderer, 0, 0);
    renderer->SetStageBlend({ArgTextureColor, ArgIteratedDiffuseColor, ArgNone, OpModulate, FactorSrcColor,
                             FactorSrcColor, 1.0f},
                            {ArgTextureAlpha, ArgIteratedDiffuseColor, ArgNone, OpModulate, FactorSrcAlpha,
                             FactorSrcAlpha, 1.0f},
                            0, 0);
    renderer->SetStageConstantColor(1, 1, 1, 1, 0, 0);
    renderer->SetPassFrameBufferBlend(OpAdd, 0);
    renderer->SetStageTexCoordGen(TexGenUseTexCoord0, 0, 0);
    renderer->LoadModelMatrix(&Matrix4D::Identity);
    renderer->ApplyModelView();
    renderer->SetPassCount(1);
    renderer->SetPassStageCount(1, 0);
    renderer->SetDepthTest(DepthBufferW, CompareLequal, false);
    renderer->SetLightingMode(0);

    if (hotspotCount_ > 0) {
        renderer->SetPositions(hotspotPositions_, hotspotCount_);
        renderer->SetSpriteWidths(hotspotSizes_);
        renderer->SetColors(hotspotColors_);
        renderer->DrawSprites(0);
    }
    // Glows need the cone texture; without it they are dropped.
    if (glowCount_ > 0) {
        if (j4Texture* cone = TextureOf(SpotConeTexture)) {
            renderer->SetPassFrameBufferBlend(OpSrcXSrcAlphaPlusDst, 0);
            cone->Bind(renderer, 0, 0);
            renderer->SetPositions(&glowTriangles_[0][0], glowCount_);
            renderer->SetColors(&glowColors_[0][0]);
            renderer->DrawFadeTriangles();
        }
    }
    renderer->SetLightingMode(ModeHardware);
    hotspotCount_ = 0;
    glowCount_ = 0;
    renderer->SetDepthTest(DepthBufferW, CompareLequal, true);
}

// ------------------------------------------------------------------ files

bool j4SceneGraph::ReadGraph(j4GraphReader* reader, std::uint32_t flags)
{
    if (!j4Graph::ReadGraph(reader, flags)) {
        return false;
    }
    j4Base* camera = ActiveCameraName.Text() ? FindNode(NameToID(ActiveCameraName.Text())) : nullptr;
    if (!camera) {
        camera = FindNode(NameToID("perspShape"));
    }
    SetActiveCamera(camera && camera->IsA(j4TypeCamera) ? static_cast<j4Camera*>(camera) : nullptr);

    HotSpotTexture.Assign(FindNode(NameToID("HotSpotTexture")));
    GlowTexture.Assign(FindNode(NameToID("GlowTexture")));
    SpotConeTexture.Assign(FindNode(NameToID("SpotConeTexture")));
    j4Base* general = FindNode(NameToID("GeneralAttributes"));
    GeneralAttributes = general && general->IsA(j4TypeGeneralAttributes) ? static_cast<j4GeneralAttributes*>(general)
                                                                          : nullptr;
    if (GeneralAttributes) {
        if (j4PVSTree* tree = j4PVSTree::Program()) {
            tree->SetActive(GeneralAttributes->PVS);
        }
        occlusionMap_->SetActive(GeneralAttributes->OcclusionMap);
    }

    // Nine values of 4 bytes an entry in the binary form.
    std::int32_t count = 0;
    if (!reader->ReadCount("CROSS_GRAPH_CONNECTIONS", &count, 36)) {
        plat::DebugPrintf("j4SceneGraph %s: bad cross-graph connection count\n",
                          NodeName.Text() ? NodeName.Text() : "");
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        j4CrossGraphConnection entry;
        reader->Read("InputNodeGraph", &entry.InputNodeGraph, 1);
        reader->Read("OutputNodeGraph", &entry.OutputNodeGraph, 1);
        reader->Read("InputNodeID", &entry.InputNodeID, 1);
        reader->Read("OutputNodeID", &entry.OutputNodeID, 1);
        reader->Read("InputAttributeID", &entry.InputAttributeID, 1);
        reader->Read("OutputAttributeID", &entry.OutputAttributeID, 1);
        reader->Read("InputIndex", &entry.InputIndex, 1);
        reader->Read("OutputIndex", &entry.OutputIndex, 1);
        reader->Read("ConversionFactor", &entry.ConversionFactor, 1);
        // A graph reference that names no graph stands for this scene.
        auto graphOf = [this](j4NodeRef& ref) -> j4Graph* {
            j4Base* node = ref.Resolve(this);
            return node && node->IsA(j4TypeGraph) ? static_cast<j4Graph*>(node) : this;
        };
        j4Base* output = graphOf(entry.OutputNodeGraph)->FindNode(entry.OutputNodeID);
        j4Base* input = graphOf(entry.InputNodeGraph)->FindNode(entry.InputNodeID);
        if (output && input) {
            output->Connect(input, entry.InputAttributeID, entry.OutputAttributeID, entry.InputIndex,
                            entry.OutputIndex, entry.ConversionFactor);
        }
    }
    StartTime = 0;
    return true;
}

bool j4SceneGraph::Write(j4GraphWriter* writer)
{
    if (!j4Graph::Write(writer)) {
        return false;
    }
    const auto count = static_cast<std::int32_t>(CrossGraphConnections.size());
    bool ok = writer->Write("CROSS_GRAPH_CONNECTIONS", &count, 1);
    for (const j4CrossGraphConnection& entry : CrossGraphConnections) {
        ok = writer->Write("InputNodeGraph", &entry.InputNodeGraph, 1) && ok;
        ok = writer->Write("OutputNodeGraph", &entry.OutputNodeGraph, 1) && ok;
        ok = writer->Write("InputNodeID", &entry.InputNodeID, 1) && ok;
        ok = writer->Write("OutputNodeID", &entry.OutputNodeID, 1) && ok;
        ok = writer->Write("InputAttributeID", &entry.InputAttributeID, 1) && ok;
        ok = writer->Write("OutputAttributeID", &entry.OutputAttributeID, 1) && ok;
        ok = writer->Write("InputIndex", &entry.InputIndex, 1) && ok;
        ok = writer->Write("OutputIndex", &entry.OutputIndex, 1) && ok;
        ok = writer->Write("ConversionFactor", &entry.ConversionFactor, 1) && ok;
    }
    return ok;
}
