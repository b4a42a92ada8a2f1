/*
 * Builds a small walker scene in code, saves it with its clips and motion curves in the form the
 * extension asks for, and loads such a scene again. Build is the common source for writing: it
 * makes the nodes, the animation manager and the clips, and keeps the clips beside the scene
 * because they go to separate files or entries. WriteWalkerFixture has the curves written first,
 * then the graph, then the clips, and returns false if a part fails. LoadWalkerScene reads a graph
 * into a fresh scene.
 */
#include "testkit/WalkerFixture.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4ZipFile.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/ClipFixture.h"
#include "testkit/TempDir.h"

namespace testkit {

namespace {

// The transform attributes the six motion channels drive, in channel order.
constexpr std::uint32_t kChannelAttributes[6] = {15, 16, 17, 19, 20, 21};
// Index k here and in kChannelAttributes means the same channel.
constexpr const char* kChannelWords[6] = {"translateX", "translateY", "translateZ", "rotateX", "rotateY", "rotateZ"};
constexpr int kBarrierSides = 24;
constexpr float kBarrierHeight = 2.0f;
constexpr const char* kClipNames[3] = {"Walk", "Turn", "Step"};

// Build and LoadWalkerScene both start with this, so either may come first in a program.
void RegisterTypes()
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RegisterMotionNodeTypes();
}

// A curve from 0 at time 0 to value at time end, straight.
Counted<j4AnimationCurve> Line(const std::string& name, float end, float value)
{
    // Both tangents of both keys take this slope, which makes the curve straight: 0.3 over 1 s
    // gives 0.3. end must not be 0.
    const float slope = value / end;
    return NewCurve(name.c_str(), {{0.0f, 0.0f, slope, slope}, {end, value, slope, slope}});
}

// The node "<clip>_Curves" under motion with its six channel curves.
void AddMotionCurves(j4SceneGraph& scene, j4Transform* motion, const char* clip, float end, const float values[6])
{
    const std::string base = clip;
    j4Transform* node = AddNode(scene, NewNode<j4Transform>((base + "_Curves").c_str()));
    motion->AppendChild(node);
    // A channel with value 0 still gets a curve, a flat one, so all six attributes are connected.
    // Names read like Walk_translateZ.
    for (int k = 0; k < 6; ++k) {
        j4AnimationCurve* curve = AddNode(scene, Line(base + "_" + kChannelWords[k], end, values[k]));
        node->Connect(curve, kCurveCurrentValue, kChannelAttributes[k], 0, 0, 1.0f);
    }
}

j4Transform* AddTransform(j4SceneGraph& scene, j4HierarchyBase* parent, const char* name, const Vector3D& at,
                          float heading = 0.0f)
{
    j4Transform* node = AddNode(scene, NewNode<j4Transform>(name));
    node->SetTranslate(at);
    node->SetRotate({0.0f, heading, 0.0f});
    parent->AppendChild(node);
    return node;
}

void AddBarrier(j4SceneGraph& scene)
{
    j4Transform* barrier = AddTransform(scene, &scene, "Barrier", {0, 0, 0});
    j4Mesh* mesh = AddNode(scene, NewNode<j4Mesh>("BarrierShape"));
    barrier->AppendChild(mesh);
    const int n = kBarrierSides;
    mesh->PrimitiveType = PrimitiveTriangleList;
    // Two vertices per corner, 48 in all: corner i has its bottom at 2i and its top at 2i + 1.
    mesh->Allocate(2 * n, 0);
    std::vector<Vector3D> points;
    for (int i = 0; i < n; ++i) {
        // The sides are flat, so between corners the wall comes nearer than kBarrierRadius: at a
        // side's middle it is about 0.991 of it from the centre.
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float x = kBarrierRadius * std::cos(angle), z = kBarrierRadius * std::sin(angle);
        points.push_back({x, 0.0f, z});
        points.push_back({x, kBarrierHeight, z});
    }
    mesh->SetVertexPositions(points.data(), 2 * n);
    // Each side, seen from the ring's centre, is wound to face it.
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t a = 2 * i, d = 2 * i + 1;
        // The modulo closes the ring: side 23 runs from vertices 46 and 47 to 0 and 1.
        const std::uint32_t b = 2 * ((i + 1) % n), c = b + 1;
        indices.insert(indices.end(), {a, b, d, b, c, d});
    }
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(static_cast<std::int32_t>(indices.size()), 0);
    mesh->SetIndexList(indices.data(), 0, static_cast<std::int32_t>(indices.size()));
    mesh->ComputeBounds();
}

// The clips and their curves are not added to the scene as nodes, so these references keep them
// alive until they are written.
struct Built {
    Counted<j4SceneGraph> scene;
    std::vector<Counted<j4Clip>> clips;
    std::vector<Counted<j4AnimationCurve>> clipCurves;
};

Built Build()
{
    RegisterTypes();
    Built built;
    built.scene = NewNode<j4SceneGraph>();
    j4SceneGraph& scene = *built.scene;

    j4Transform* walker = AddTransform(scene, &scene, "Walker", {0, 0, 0});
    j4Transform* hip = AddTransform(scene, walker, "WalkerHip", {0, 1, 0});
    auto* manager = AddNode(scene, NewNode<j4AnimationManager>("WalkerManager"));
    // The counts are set before ResetArrays, and the entries are filled only after it.
    manager->NumberClips = 3;
    manager->NumberOutputs = 1;
    manager->ResetArrays();
    manager->ConnectedNodeIDs[0] = hip->NodeID;
    manager->Clips->ConnectedAttrArray[0] = kRotateY;

    // The clips swing the hip; they live in their own files.
    const float ends[3] = {1.0f, 1.0f, kStepLength};
    for (int i = 0; i < 3; ++i) {
        Counted<j4AnimationCurve> swing = Line(std::string(kClipNames[i]) + "_swing", ends[i], 0.3f);
        ClipSettings settings;
        settings.end = ends[i];
        // Only Walk loops; Turn and Step do not.
        settings.loop = i == 0;
        built.clips.push_back(NewClip(kClipNames[i], {{swing.get(), 0}}, settings));
        built.clipCurves.push_back(swing);
        // The entry holds the clip, as a character's manager does when it is
        // written apart: the file names the clip (the text form writes names),
        // and the clip itself goes to its own file.
        manager->Clips->ClipArray[i].Assign(built.clips.back().get());
    }

    j4Transform* motion = AddTransform(scene, &scene, "WalkerMotion", {0, 0, 0});
    // Values are totals at the curve's end, so Walk's length of one second lets its per-second
    // speed stand unchanged. Index 2 is forward along z, 0 sideways along x and 4 the turn about
    // y.
    const float walk[6] = {0, 0, kWalkForwardPerSecond, 0, 0, 0};
    const float step[6] = {kStepSide, 0, kStepForward, 0, kStepTurn, 0};
    AddMotionCurves(scene, motion, "Walk", 1.0f, walk);
    AddMotionCurves(scene, motion, "Step", kStepLength, step);

    j4Transform* path = AddTransform(scene, &scene, "WalkerPath", {0, 0, 0});
    for (const WalkerMark& mark : kWalkerMarks) {
        AddTransform(scene, path, mark.name, mark.position, mark.heading);
    }
    AddBarrier(scene);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Corner" + std::to_string(i);
        AddTransform(scene, &scene, name.c_str(), kWalkerCorners[i]);
    }
    AddTransform(scene, &scene, "CameraRig", {0, 1.8f, -5});
    // Comes after the last node is added, so that the lists cover the whole scene.
    scene.RebuildLists();
    return built;
}

bool AddBytesToArchive(const std::string& archive, const std::string& entry, const std::string& bytes)
{
    auto* file = new j4ZipEntryFile;
    // A failed open or a short write skips the rest, but Release still runs and drops the
    // reference made by new.
    const bool ok = file->Open(archive.c_str(), entry.c_str(), j4ZipEntryFile::ModeWrite) &&
                    file->Write(bytes.data(), bytes.size()) == bytes.size() && file->Close();
    file->Release();
    return ok;
}

}  // namespace

bool WriteWalkerFixture(const std::string& folder, const std::string& extension, WalkerFiles& files)
{
    Built built = Build();
    const std::string prefix = folder + "/";
    files.scene = prefix + "Walker" + extension;
    files.clipDirectory = files.scene;

    if (extension == ".grf") {
        // The curves go through a folder of their own, then into the archive.
        const TempDir apart;
        const std::string curves = apart.Path().string();
        bool ok = built.scene->WriteMotionCurves("WalkerMotion", curves.c_str(), true);
        SetCurrentGraph(nullptr);
        // The graph is saved before the clips and curves are added, as they go into the same
        // archive. The call stands left of ok so that it still runs after an earlier failure.
        ok = SaveGraph(*built.scene, files.scene) && ok;
        for (Counted<j4Clip>& clip : built.clips) {
            const std::string entry = std::string("CLIPS\\CLP_WalkerManager_") + clip->NodeName.Text() + ".znb";
            ok = AddClipToArchive(*clip, files.scene, entry) && ok;
        }
        // Turn has no motion curves in Build. An empty read counts as a failure, so a missing
        // curve is not stored as an empty entry.
        for (const char* name : {"Walk", "Step"}) {
            const std::string bytes = ReadBytes(apart.File(std::string("CRV_") + name + ".znb"));
            ok = !bytes.empty() && AddBytesToArchive(files.scene, std::string("CLIPS\\CRV_") + name + ".znb", bytes) &&
                 ok;
        }
        return ok;
    }
    // From here on the parts are loose files: .zna asks for the text form, another extension for
    // the binary one.
    const bool text = extension == ".zna";
    bool ok = built.scene->WriteMotionCurves("WalkerMotion", folder.c_str(), !text);
    SetCurrentGraph(nullptr);
    ok = SaveGraph(*built.scene, files.scene) && ok;
    for (Counted<j4Clip>& clip : built.clips) {
        ok = WriteClipFile(*clip, prefix + "CLP_WalkerManager_" + clip->NodeName.Text() + extension) && ok;
    }
    return ok;
}

Counted<j4SceneGraph> LoadWalkerScene(const std::string& path)
{
    RegisterTypes();
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    if (!reader) {
        return {};
    }
    Counted<j4SceneGraph> scene = NewNode<j4SceneGraph>();
    const bool read = scene->ReadGraph(reader.get(), 0);
    // Cleared before the result is checked, so a failed read does not leave the dropped scene
    // current.
    SetCurrentGraph(nullptr);
    if (!read) {
        return {};
    }
    scene->RebuildLists();
    return scene;
}

std::string WalkerStepCurveBytes()
{
    Built built = Build();
    const TempDir dir;
    const std::string folder = dir.Path().string();
    built.scene->WriteMotionCurves("WalkerMotion", folder.c_str(), true);
    SetCurrentGraph(nullptr);
    // The bytes are copied out while the temporary folder is still in scope.
    return ReadBytes(dir.File("CRV_Step.znb"));
}

}  // namespace testkit
