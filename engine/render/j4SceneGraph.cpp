/*
 * Advances a scene through time, collects what is drawn with it and reads and writes its files.
 * Tick adds the measured frame time to a clock shared by the scene graphs and passes the sum to
 * SetTime, which makes this graph current and evaluates it in bounded steps. Callers queue light
 * sprites during a frame; DrawLightSprites draws them and empties the queues. ReadGraph picks the
 * camera and links nodes across graphs once the base has loaded. WriteWithClips moves motion
 * curves and clips to files of their own, then writes what is left; a curve or clip leaves the
 * graph only when its file is complete.
 */
#include "engine/render/j4SceneGraph.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4GraphFileList.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4FrameTimer.h"
#include "engine/render/j4GeneralAttributes.h"
#include "engine/render/j4OcclusionMap.h"
#include "engine/render/j4PVSTree.h"
#include "engine/render/j4ReflectionMesh.h"
#include "engine/render/j4Renderer.h"
#include "platform/debug.h"
#include "platform/fileio.h"

namespace {

// Atomic: the background loader makes (and on failure frees) scene graphs on
// its worker while the main thread advances the loading screen's.
std::atomic<j4SceneGraph*> currentSceneGraph{nullptr};
double sceneClock = 0.0;  // main thread only
// The frame timer of the program: the slot of the newest scene graph.
std::atomic<std::int32_t> frameTimer{-1};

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
    // The newest scene graph's timer takes over: Tick reads frameTimer, not timer_, so an older
    // graph that is ticked measures with this slot too.
    frameTimer = timer_;
}

j4SceneGraph::~j4SceneGraph()
{
    // A failed exchange writes the value it found into its first argument, so both exchanges work
    // on local copies and timer_ stays intact for ReleaseTimer. Each clears its shared slot only
    // while the slot still names this graph; if a newer scene graph has published its timer,
    // destroying this one leaves that timer in place.
    j4SceneGraph* self = this;
    if (currentSceneGraph.compare_exchange_strong(self, nullptr)) {
        SetEvaluatedSceneGraph(nullptr);
    }
    std::int32_t timer = timer_;
    frameTimer.compare_exchange_strong(timer, -1);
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
    const std::int32_t timer = frameTimer.load();
    // The sum is a double so that short frame times still count after a long run; a float sum
    // would round them more and more coarsely. It is narrowed only on the way into SetTime.
    sceneClock += LapTimer(timer);
    RestartTimer(timer);
    SetTime(static_cast<float>(sceneClock));
}

void j4SceneGraph::SetTime(float t)
{
    currentSceneGraph = this;
    SetEvaluatedSceneGraph(this);
    // Paused leaves before the times move, so the first call afterwards sees the whole paused span
    // as elapsed. Frozen, tested below, still moves LastTime and previousTime_, so frozen time is
    // dropped. A paused graph becomes the current one all the same.
    if (Paused) {
        return;
    }
    LastTime = previousTime_;
    previousTime_ = t;
    if (!Frozen) {
        const float elapsed = t - LastTime;
        // What the last step of the previous call overshot is paid back
        // first, so that the graph time keeps to the times given however the
        // frames fall against the step. A time that went back is followed.
        float remaining = elapsed >= 0.0f ? elapsed - ahead_ : elapsed;
        ahead_ = 0.0f;
        // The step stays the same for the whole call, so the last one can pass t. With MaxTimeStep
        // 0.03 and 0.10 elapsed, four steps add 0.12, remaining ends at -0.02 and ahead_ becomes
        // 0.02. If the next frame brings 0.03, it takes one step of 0.01, and both sums stand at
        // 0.13. A MaxTimeStep of zero or less takes the whole span in one step.
        float step = MaxTimeStep > 0.0f && remaining > MaxTimeStep ? MaxTimeStep : remaining;
        // With 0.02 ahead and a frame of 0.01, remaining is -0.01 and the step becomes 0. The loop
        // body still runs once, so the nodes are evaluated and prepared for this frame, and 0.01
        // stays owed in ahead_.
        if (elapsed >= 0.0f && step < 0.0f) {
            step = 0.0f;  // a frame shorter than the overshot: the graph time holds
        }
        int steps = 0;
        do {
            CurrentTime += step;
            EvaluateNodes();
            // The box starts inverted, minimum above maximum, so that the first bounds merged into
            // it replace both corners. It is reset for each step, or the box would keep growing
            // over places the scene has left.
            BoundingBoxMin = {1e10f, 1e10f, 1e10f};
            BoundingBoxMax = {-1e10f, -1e10f, -1e10f};
            j4BoundingBox bounds{BoundingBoxMin, BoundingBoxMax};
            UpdateWorldTransform(Matrix4D::Identity, bounds, false);
            Prepare(this);
            remaining -= step;
            ++steps;
        } while (remaining > 0.0f && steps < kMaxStepsPerCall);
        // A remainder above zero means that the step limit ended the loop. With 0.30 left,
        // previousTime_ becomes t - 0.30, so the next call finds that span in its elapsed time
        // again.
        if (remaining < 0.0f) {
            // The last step overshot.
            LastTime += remaining;
            if (elapsed >= 0.0f) {
                ahead_ = -remaining;
            }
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
    // Without this early return, setting the same camera again would release it before taking the
    // new reference, which could destroy it when this graph holds the last one.
    if (camera && camera == activeCamera_) {
        return true;
    }
    if (activeCamera_) {
        activeCamera_->Active = false;
        activeCamera_->Release();
        activeCamera_ = nullptr;
    }
    // Null is a valid request: it leaves the scene with no active camera, and false reports that.
    // ReadGraph uses this when it finds no camera node.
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
        // The count has already been raised, so the values run from 1: the first registration
        // gives 1, the third gives 3. A node of another type also takes a place, so one between
        // two mirrors leaves a gap in their values.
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
    // Position, size and colour share one index across three arrays, because DrawLightSprites
    // hands each array to the renderer as it stands. A refused sprite changes none of them.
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
    // The side vector is perpendicular to both the viewing axis and d, which turns the flat
    // triangle towards the camera. Its tip lies at p and its base is centred on p - d, so it is as
    // long as d and 2 * size wide at the base.
    const Vector3D side = Vector3D::Normalize(Vector3D::Cross(axis, d));
    Vector3D* triangle = glowTriangles_[glowCount_];
    triangle[0] = p;
    triangle[1] = (p - d) + side * size;
    triangle[2] = (p - d) - side * size;

    Vector4D colour{r, g, b, a};
    const float c = Vector3D::Dot(Vector3D::Normalize(d), Vector3D::Normalize(axis));
    // Seen nearly end on, the flat triangle no longer passes for a beam, so it fades out as d
    // lines up with the axis. On this side c = 0.75 gives f = 1, 0.875 gives 0.5 and 1 gives 0. On
    // the other side c = -0.875 gives f = 0.5: a hot spot of a quarter of the size takes half the
    // colour and the triangle keeps the other half. Both start at the full triangle colour at
    // 0.75, so nothing jumps at the limits.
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
    // GlowTexture gates both batches, even the glows, which are drawn with the cone texture. While
    // it is missing the counts stay as they are, so the Add methods refuse new sprites once the
    // arrays are full.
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
    // The sprites are tested against the scene's depth but do not write their own, so overlapping
    // sprites do not cut each other off and all of them add to the picture.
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
            // The count passed is that of triangles, not of corners: two glows pass 2, with six
            // positions behind the pointer.
            renderer->SetPositions(&glowTriangles_[0][0], glowCount_);
            renderer->SetColors(&glowColors_[0][0]);
            renderer->DrawFadeTriangles();
        }
    }
    // Lighting and depth writing go back to fixed values, not to those found on entry; the blend,
    // stage and matrix settings stay as this method left them. The counts are cleared only after
    // the draws, which read the member arrays.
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
    // The fallback applies only when the named node is missing. A named node that is found but is
    // no camera does not lead to perspShape; it leaves the scene without an active camera.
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
    // Without a GeneralAttributes node the switches of the visibility tree and the occlusion map
    // keep their present values. The tree belongs to the whole program, so a scene that has the
    // node sets the switch for other scenes too.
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
        // Connections run from output to input. An end that cannot be found drops just this
        // connection and the load goes on, so a graph named here has to be loaded before this
        // scene.
        if (output && input) {
            output->Connect(input, entry.InputAttributeID, entry.OutputAttributeID, entry.InputIndex,
                            entry.OutputIndex, entry.ConversionFactor);
        }
    }
    // This overrides any start time that the base has read from the file.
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
        // The write stands before ok in each expression, so a failed field does not stop the later
        // ones from being written. The names and their order match the reads in ReadGraph; change
        // both together.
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

// ------------------------------------------------ writing a character apart

namespace {

// The channels of a root-motion curve file, in the order they are written;
// a curve belongs to the first whose word its name contains.
constexpr const char* kMotionChannels[6] = {"translateX", "translateY", "translateZ",
                                            "rotateX",    "rotateY",    "rotateZ"};

const char* TextOf(const j4String& s)
{
    // Callers build string views and strings from the result and search it with strstr, none of
    // which accepts a null pointer.
    return s.Text() ? s.Text() : "";
}

// A name that becomes part of a file name: not empty, no separators, no
// "..", no control characters.
bool IsSafeFileName(std::string_view name)
{
    if (name.empty() || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (const char c : name) {
        // The cast matters where char is signed: bytes from 128 up would be negative there, count
        // as below 32 and make accented names fail.
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32) {
            return false;
        }
    }
    return true;
}

// folder with a separator after it; no folder is the current one.
std::string FolderPrefix(const char* folder)
{
    std::string prefix = folder ? folder : "";
    // An empty prefix stays empty, since a lone separator would point at the root of the drive
    // instead of the current folder.
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') {
        prefix += '\\';
    }
    return prefix;
}

// Finishes and destroys a writer; false when the file is not complete (the
// writers then keep the file that was there before).
bool CloseWriter(j4GraphWriter* writer)
{
    // OpenGraphWriter makes only file-backed writers.
    auto* file = dynamic_cast<j4FileGraphWriter*>(writer);
    // The result of Close has to be taken before the delete. The writer is destroyed on failure
    // too, so callers must not touch it afterwards.
    const bool ok = !file || file->Close();
    delete writer;
    return ok;
}

// The hierarchy children of node, held while the graph changes.
std::vector<j4NodeRef> ChildrenOf(j4Base* node)
{
    std::vector<j4NodeRef> children;
    if (node && node->IsA(j4TypeHierarchyBase)) {
        for (j4NodeListEntry* e = static_cast<j4HierarchyBase*>(node)->pChildListRoot; e; e = e->next) {
            if (e->node.Get()) {
                children.emplace_back(e->node.Get());
            }
        }
    }
    return children;
}

}  // namespace

bool j4SceneGraph::WriteMotionCurveFile(j4Base* node, const char* path)
{
    if (!node || !path) {
        return false;
    }
    if (node->GetConnectionCount() != 6) {
        plat::DebugPrintf("j4SceneGraph: %s holds %d motion curves, not six\n", TextOf(node->NodeName),
                          static_cast<int>(node->GetConnectionCount()));
        return false;
    }
    j4AnimationCurve* curves[6] = {};
    for (std::int32_t i = 0; i < 6; ++i) {
        const j4Connection* connection = node->GetConnection(i);
        j4Base* source = connection ? connection->Source.Get() : nullptr;
        if (!source || !source->IsA(j4TypeAnimationCurve)) {
            plat::DebugPrintf("j4SceneGraph: a motion curve of %s is missing or no curve\n", TextOf(node->NodeName));
            return false;
        }
        const char* name = TextOf(source->NodeName);
        int channel = 0;
        // A name such as hero_rotateX stops at channel 3, so the curves land in channel order
        // however they are connected.
        while (channel < 6 && !std::strstr(name, kMotionChannels[channel])) {
            ++channel;
        }
        // Every channel exactly once, or the file would miss one.
        if (channel == 6 || curves[channel]) {
            plat::DebugPrintf("j4SceneGraph: the motion curves of %s do not name the six channels once each\n",
                              TextOf(node->NodeName));
            return false;
        }
        // Six sources, each in a different slot, fill all six slots, so the code below needs no
        // null tests. All checks come before the file is opened, so a refused node leaves an
        // existing file untouched.
        curves[channel] = static_cast<j4AnimationCurve*>(source);
    }

    j4GraphWriter* writer = OpenGraphWriter(path, 0);
    if (!writer) {
        plat::DebugPrintf("j4SceneGraph: cannot write the motion curve file %s\n", path);
        return false;
    }
    RecordGraphFile(GraphFileCurves, path);
    bool ok = true;
    for (j4AnimationCurve* curve : curves) {
        curve->Keys.InvalidateCache();
        ok = curve->Write(writer) && ok;
    }
    // CloseWriter comes first in the condition so that it also runs, and frees the writer, when a
    // curve has failed to write.
    if (!CloseWriter(writer) || !ok) {
        plat::DebugPrintf("j4SceneGraph: the motion curve file %s was not written\n", path);
        return false;
    }

    // Written: the curves now live in their file only.
    const j4NodeRef hold[7] = {j4NodeRef(node),      j4NodeRef(curves[0]), j4NodeRef(curves[1]), j4NodeRef(curves[2]),
                               j4NodeRef(curves[3]), j4NodeRef(curves[4]), j4NodeRef(curves[5])};
    // The list head is fetched anew each time because Disconnect changes the list. The references
    // in hold keep the node and its curves alive through this and the removals below, where the
    // last other reference may go.
    while (j4Connection* connection = node->GetConnections()) {
        node->Disconnect(connection);
    }
    // The nodes leave the current graph, which need not be this one, so the caller has to set it
    // first, as WriteMotionCurves does. With no current graph the file is written and the node
    // disconnected, but nothing is removed.
    if (j4Graph* graph = GetCurrentGraph()) {
        for (j4AnimationCurve* curve : curves) {
            graph->RemoveNode(curve, nullptr);
        }
        graph->RemoveNode(node, nullptr);
    }
    return true;
}

bool j4SceneGraph::WriteMotionCurves(const char* nodeName, const char* folder, bool binary)
{
    j4Base* named = nodeName ? FindNode(NameToID(nodeName)) : nullptr;
    if (!named) {
        return false;
    }
    const std::vector<j4NodeRef> children = ChildrenOf(named);
    // A node without children has nothing to write and counts as success; false means that the
    // node was not found or that no file was written.
    if (children.empty()) {
        return true;
    }
    // The curve files take their nodes out of the current graph.
    j4Graph* outer = GetCurrentGraph();
    SetCurrentGraph(this);
    const std::string prefix = FolderPrefix(folder);
    bool any = false;
    for (const j4NodeRef& ref : children) {
        j4Base* child = ref.Get();
        const std::string_view name = TextOf(child->NodeName);
        // Hero_Curves gives Hero and the file CRV_Hero.znb or CRV_Hero.zna. Without the suffix
        // find returns npos, and substr then keeps the whole name.
        const std::string_view base = name.substr(0, name.find("_Curves"));
        if (!IsSafeFileName(base)) {
            plat::DebugPrintf("j4SceneGraph: no motion curve file for the node \"%.64s\"\n",
                              std::string(name).c_str());
            continue;
        }
        const std::string path = prefix + "CRV_" + std::string(base) + (binary ? ".znb" : ".zna");
        // The call stands before any, so that an earlier success does not skip the remaining
        // children.
        any = WriteMotionCurveFile(child, path.c_str()) || any;
    }
    if (any) {
        RemoveNode(named, nullptr);
    }
    SetCurrentGraph(outer);
    return any;
}

bool j4SceneGraph::WriteWithClips(const char* folder, const char* fileName, bool binary, j4GraphWriter* writer,
                                  const char* curvesNodeName)
{
    const std::string_view file = fileName ? fileName : "";
    // The base ends at the first dot: both hero.zna and hero.v2.zna give hero, and their clips
    // share the folder CLIPS\hero.
    const std::string_view base = file.substr(0, file.find('.'));
    if (!writer) {
        return false;
    }
    if (!IsSafeFileName(base)) {
        // The caller's file still gets the whole graph: nothing is lost.
        plat::DebugPrintf("j4SceneGraph: cannot write a character apart as \"%.64s\"\n", std::string(file).c_str());
        Write(writer);
        return false;
    }
    const std::string clips = FolderPrefix(folder) + "CLIPS";
    const std::string dir = clips + "\\" + std::string(base);
    if (!plat::CreateFolder(clips.c_str()) || !plat::CreateFolder(dir.c_str())) {
        // The files below then fail to open and their nodes stay in the graph.
        plat::DebugPrintf("j4SceneGraph: cannot create the folder %s\n", dir.c_str());
    }
    const std::string prefix = dir + "\\";
    const char* extension = binary ? ".znb" : ".zna";

    if (curvesNodeName) {
        WriteMotionCurves(curvesNodeName, prefix.c_str(), binary);
    }

    // Managers are no special nodes: they are looked for in the node list.
    std::vector<j4NodeRef> managers;
    // The managers are gathered before any clip is written, because RemoveNode changes the node
    // list that this loop walks.
    for (j4NodeListEntry* e = NodeList; e; e = e->next) {
        if (j4Base* node = e->node.Get(); node && node->IsExactType(j4TypeAnimationManager)) {
            managers.emplace_back(node);
        }
    }
    for (const j4NodeRef& ref : managers) {
        auto* manager = static_cast<j4AnimationManager*>(ref.Get());
        for (std::int32_t i = manager->NumberClips - 1; i >= 0; --i) {
            j4ClipBase* clip = manager->GetClip(i);
            if (!clip) {
                continue;
            }
            const char* managerName = TextOf(manager->NodeName);
            const char* clipName = TextOf(clip->NodeName);
            if (!IsSafeFileName(managerName) || !IsSafeFileName(clipName)) {
                plat::DebugPrintf("j4SceneGraph: no clip file for manager \"%.64s\" and clip \"%.64s\"\n",
                                  managerName, clipName);
                continue;
            }
            const std::string path = prefix + "CLP_" + managerName + "_" + clipName + extension;
            j4GraphWriter* clipWriter = OpenGraphWriter(path.c_str(), 0);
            if (!clipWriter) {
                plat::DebugPrintf("j4SceneGraph: cannot write the clip file %s\n", path.c_str());
                continue;
            }
            RecordGraphFile(GraphFileClip, path.c_str());
            bool ok = clip->Write(clipWriter);
            // The clip file holds the clip first and then its curves from the last to the first. A
            // curve that fails does not stop the others, but it makes the whole file count as not
            // written.
            for (std::int32_t k = clip->CurveCount() - 1; k >= 0; --k) {
                if (j4Base* curve = clip->AnimationCurveArray[k].Get()) {
                    ok = curve->Write(clipWriter) && ok;
                }
            }
            if (!CloseWriter(clipWriter) || !ok) {
                plat::DebugPrintf("j4SceneGraph: the clip file %s was not written\n", path.c_str());
                continue;
            }
            // Written: the clip and its curves now live in their file only
            // (the manager's entry still holds the clip).
            RemoveNode(clip, nullptr);
            // The clip has already left the graph, but the manager's reference keeps it alive, so
            // its curve array can still be read here.
            for (std::int32_t k = clip->CurveCount() - 1; k >= 0; --k) {
                if (j4Base* curve = clip->AnimationCurveArray[k].Get()) {
                    RemoveNode(curve, nullptr);
                }
            }
        }
    }
    // This comes last so that the main file holds just the nodes that were not moved out,
    // including clips whose own file failed. Such a failure therefore does not make the result
    // false, which reports the main file alone. The writer stays the caller's to close.
    return Write(writer);
}
