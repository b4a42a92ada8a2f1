// The game shell's per-frame motion work: root motion of 64 active clips
// through the animation controller against evaluating the same six curves
// per clip directly (the curves' time update and the vector sums); the same
// frame with every "CRV_" file missing (nothing may be opened again); and
// collision-set queries over 200 obstacles against a plain loop of the same
// nodes' segment and object tests.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4CollisionSet.h"
#include "testkit/ClipFixture.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"
#include "testkit/WalkerFixture.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

constexpr int kClips = 64;
constexpr int kObstacles = 200;
constexpr float kFrame = 1.0f / 60.0f;

// A graph whose manager plays kClips two-second clips, all active, and the
// folder of their "CRV_" files (none when missing).
struct ClipRig {
    explicit ClipRig(bool withCurves)
    {
        // The node types are registered before any node is made or any curve file is read.
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RegisterMotionNodeTypes();
        graph = NewNode<j4Graph>();
        node = testkit::AddNode(*graph, NewNode<j4Transform>("Walker"));
        manager = testkit::AddNode(*graph, NewNode<j4AnimationManager>("Hero"));
        // The counts are set before ResetArrays, because the loop below fills ClipArray up to
        // index kClips - 1 and the output arrays are written at index 0.
        manager->NumberClips = kClips;
        manager->NumberOutputs = 1;
        manager->ResetArrays();
        const std::string step = testkit::WalkerStepCurveBytes();
        for (int i = 0; i < kClips; ++i) {
            const std::string name = "Clip" + std::to_string(i);
            // A straight line: value 0 at time 0, value 2 at time 2, slope 1 at both ends.
            Counted<j4AnimationCurve> swing =
                testkit::NewCurve((name + "_swing").c_str(), {{0, 0, 1, 1}, {2, 2, 1, 1}});
            testkit::ClipSettings settings;
            settings.end = 2.0f;
            settings.loop = true;
            Counted<j4Clip> clip = testkit::NewClip(name.c_str(), {{swing.get(), 0}}, settings);
            // The local Counted handles go away at the end of each pass, so the graph has to hold
            // the clip and its curve from here on.
            graph->AddNode(clip.get());
            graph->AddNode(swing.get());
            // Only the ID made from the name is stored here; it can be resolved once every clip is
            // in the graph.
            manager->Clips->ClipArray[i].SetFromID(NameToID(name.c_str()));
            if (withCurves) {
                dir.Write("CRV_" + name + ".znb", step);
            }
        }
        manager->ConnectedNodeIDs[0] = node->NodeID;
        manager->Clips->ConnectedAttrArray[0] = testkit::kRotateY;
        // Comes after the clips are in the graph and the output names its target node, since it
        // turns those IDs into connections.
        manager->ResolveConnections(graph.get());
        controller = std::make_unique<GJ4AnimController>(manager, node);
        // The folder must be set before the first ApplyRootMotion, which is the call that looks
        // for the curve files.
        controller->SetClipDirectory(dir.Path().string().c_str());
        for (int i = 0; i < kClips; ++i) {
            manager->ActivateClip(i, false, false);
        }
    }
    ~ClipRig()
    {
        // The controller was given raw pointers to the manager and the node, so it goes before the
        // graph that holds them is cleared.
        controller.reset();
        graph->Clear();
    }
    // Every clip a frame further, wrapping at its end.
    void Advance()
    {
        for (int i = 0; i < kClips; ++i) {
            j4ClipBase* clip = manager->GetClip(i);
            // Clip i runs i percent faster than clip 0: clip 0 moves about 0.0167 s a frame and
            // clip 63 about 0.0272 s. The clips therefore drift apart and are read at different
            // times.
            float t = clip->EvalTime + kFrame * (1.0f + 0.01f * static_cast<float>(i));
            // One subtraction is enough, since a step is far shorter than the two-second clip. A
            // time of 2.01 becomes 0.01, while exactly 2 is kept.
            if (t > clip->EndTime) {
                t -= clip->EndTime;
            }
            // The time is kept in the clip and in the manager's array, and both are written so
            // that they agree whichever one is read.
            clip->EvalTime = manager->ClipTime[i] = t;
        }
    }

    testkit::TempDir dir;
    Counted<j4Graph> graph;
    j4Transform* node = nullptr;
    j4AnimationManager* manager = nullptr;
    std::unique_ptr<GJ4AnimController> controller;
};

void ControllerRootMotion(benchmark::State& state)
{
    ClipRig rig(true);
    rig.controller->ApplyRootMotion(nullptr, false);  // reads the curve files once
    for (auto _ : state) {
        rig.Advance();
        rig.controller->ApplyRootMotion(nullptr, false);
        benchmark::DoNotOptimize(rig.node->Translate);
    }
}
BENCHMARK(ControllerRootMotion);

void ControllerRootMotionMissing(benchmark::State& state)
{
    // Built without curve files. The loop does not call Advance either, so the clip times stay as
    // activation left them and only the controller's call is timed.
    ClipRig rig(false);
    rig.controller->ApplyRootMotion(nullptr, false);  // looks for each file once
    for (auto _ : state) {
        rig.controller->ApplyRootMotion(nullptr, false);
        benchmark::DoNotOptimize(rig.node->Translate);
    }
}
BENCHMARK(ControllerRootMotionMissing);

// The same six curves per clip evaluated by hand: each curve's time update,
// then the sums that place the node.
void DirectCurves(benchmark::State& state)
{
    // Only the rig's clip times and its node are used here; the controller is never called, so the
    // missing files do not matter.
    ClipRig rig(false);
    // The order is side, height, forward, then rotation about x, y and z. The loop below relies on
    // it: value k of clip i is in curves[i * 6 + k].
    const float values[6] = {testkit::kStepSide, 0, testkit::kStepForward, 0, testkit::kStepTurn, 0};
    std::vector<Counted<j4AnimationCurve>> curves;
    for (int i = 0; i < kClips * 6; ++i) {
        // A slope of v / 2 over two seconds makes a straight line from 0 to v, so at time 1 the
        // curve gives v / 2.
        const float v = values[i % 6], slope = v / 2.0f;
        curves.push_back(testkit::NewCurve("c", {{0, 0, slope, slope}, {2, v, slope, slope}}));
    }
    const Vector3D side{1, 0, 0}, forward{0, 0, 1};
    for (auto _ : state) {
        rig.Advance();
        for (int i = 0; i < kClips; ++i) {
            const float t = rig.manager->GetClip(i)->EvalTime;
            Vector3D translation{0, 0, 0}, rotation{0, 0, 0};
            for (int k = 0; k < 6; ++k) {
                // SetTime evaluates the curve and leaves the result in CurrentValue, so all six
                // calls must come before the sums that read it.
                curves[i * 6 + k]->SetTime(t);
            }
            translation = translation + side * curves[i * 6]->CurrentValue;
            // Height is assigned and not added. Both axes have y = 0, so neither the sum before
            // nor the one after changes it.
            translation.y = curves[i * 6 + 1]->CurrentValue;
            translation = translation + forward * curves[i * 6 + 2]->CurrentValue;
            rotation = {curves[i * 6 + 3]->CurrentValue, curves[i * 6 + 4]->CurrentValue,
                        curves[i * 6 + 5]->CurrentValue};
            // Written once per clip, so a frame costs 64 pairs of writes and the node ends up with
            // the last clip's placement.
            rig.node->SetTranslate(translation);
            rig.node->SetRotate(rotation);
        }
        benchmark::DoNotOptimize(rig.node->Translate);
    }
}
BENCHMARK(DirectCurves);

// kObstacles small panes and a mover, each a transform over a mesh, placed
// and with their world boxes computed.
struct ObstacleRig {
    ObstacleRig()
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        graph = NewNode<j4Graph>();
        // The <= makes one node more than kObstacles; the last one becomes the mover.
        for (int i = 0; i <= kObstacles; ++i) {
            j4Transform* t = testkit::AddNode(*graph, NewNode<j4Transform>(("o" + std::to_string(i)).c_str()));
            j4Mesh* mesh = testkit::AddNode(*graph, NewNode<j4Mesh>(("m" + std::to_string(i)).c_str()));
            mesh->Allocate(4, 0);
            // An upright square one unit wide and high in the plane z = 0, split below into two
            // triangles along the diagonal from corner 0 to corner 2.
            const Vector3D p[4] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 0}};
            mesh->SetVertexPositions(p, 4);
            const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
            // The list must exist and have room for six indices before list 0 can be filled.
            mesh->SetIndexListCount(1);
            mesh->AllocateIndexList(6, 0);
            mesh->SetIndexList(indices, 0, 6);
            mesh->ComputeBounds();
            t->AppendChild(mesh);
            graph->AppendChild(t);
            // Twenty panes to a row, 1.5 apart both ways, over x from -15 to 13.5 and z from 0 to
            // 13.5. Pane 47 is column 7 of row 2, at x = -4.5 and z = 3.
            t->SetTranslate({static_cast<float>(i % 20) * 1.5f - 15.0f, 0, static_cast<float>(i / 20) * 1.5f});
            nodes.push_back(t);
        }
        mover = nodes.back();
        // Taken out of nodes so that the mover is never tested as an obstacle against itself; it
        // stays in the graph.
        nodes.pop_back();
        // Puts the mover in row 2 over x from -0.3 to 0.7. That overlaps pane 50, centred at x =
        // 0, and falls short of pane 51, which starts at x = 1.
        mover->SetTranslate({0.2f, 0, 3.0f});
        // An empty box with its minimum above its maximum, so that the first real point or box
        // merged into it replaces both corners.
        j4BoundingBox bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        graph->EvaluateNodes();
        // Must follow every SetTranslate above, since the world boxes are computed from those
        // positions and are not refreshed in the loops.
        graph->UpdateWorldTransform(Matrix4D::Identity, bounds, true);
        for (j4Transform* t : nodes) {
            // The set is given raw pointers. Each object has its own allocation, so the pointers
            // stay valid when the vector grows.
            objects.push_back(std::make_unique<GJ4ObjBase>(t));
            set.AddObstacle(objects.back().get());
        }
        owner = std::make_unique<GJ4ObjBase>(mover);
        set.SetOwner(owner.get());
    }
    ~ObstacleRig() { graph->Clear(); }

    Counted<j4Graph> graph;
    std::vector<j4Transform*> nodes;
    j4Transform* mover = nullptr;
    std::vector<std::unique_ptr<GJ4ObjBase>> objects;
    std::unique_ptr<GJ4ObjBase> owner;
    GJ4CollisionSet set;
};

// Runs along x past both ends of the rows, at half a pane's height. It is parallel to the panes
// and 0.1 in front of row 2 at z = 3, so it crosses no pane's plane.
const Vector3D kFrom{-20, 0.5f, 2.9f}, kTo{20, 0.5f, 2.9f};

void CollisionSetQueries(benchmark::State& state)
{
    ObstacleRig rig;
    GJ4HitList hits;
    for (auto _ : state) {
        rig.set.IntersectSegment(kFrom, kTo, hits);
        benchmark::DoNotOptimize(hits.Size());
        // Emptied between the two queries so that each size counts one query's hits alone.
        hits.Clear();
        rig.set.TestOwner(hits);
        benchmark::DoNotOptimize(hits.Size());
        hits.Clear();
    }
}
BENCHMARK(CollisionSetQueries);

void PlainNodeQueries(benchmark::State& state)
{
    ObstacleRig rig;
    std::vector<j4HitRecord> segmentHits;
    std::vector<j4ContactRecord> contacts;
    j4ContactRecord table[256];
    for (auto _ : state) {
        // clear keeps the vector's capacity, so later passes need no new allocation for as many
        // hits.
        segmentHits.clear();
        for (j4Transform* t : rig.nodes) {
            j4HitRecord record{};
            if (t->IntersectSegment(kFrom.x, kFrom.y, kFrom.z, kTo.x, kTo.y, kTo.z, &record)) {
                segmentHits.push_back(record);
            }
        }
        benchmark::DoNotOptimize(segmentHits.size());
        contacts.clear();
        for (j4Transform* t : rig.nodes) {
            for (j4ContactRecord& entry : table) {
                // The table is reused for every node, so marks from the node before are wiped
                // first.
                entry.hit = 0;
            }
            int fill = 256;
            if (t->CollideBox(rig.mover, table, &fill, false)) {
                // CollideBox fills the table from the end and lowers fill to the last slot it
                // used. With fill at 254 the contacts are entries 255 and 254.
                for (int i = 255; i >= fill; --i) {
                    contacts.push_back(table[i]);
                }
            }
        }
        benchmark::DoNotOptimize(contacts.size());
    }
}
BENCHMARK(PlainNodeQueries);

}  // namespace

int main(int argc, char** argv)
{
    // ControllerRootMotion serves twice: measured against the direct curves, then as the reference
    // for the run with missing files.
    return bench::RunWithRatios(argc, argv,
                                {{"root motion of 64 clips, controller / direct curves", "ControllerRootMotion",
                                  "DirectCurves"},
                                 {"root motion with every CRV_ file missing / with the files",
                                  "ControllerRootMotionMissing", "ControllerRootMotion"},
                                 {"collision-set queries over 200 obstacles / plain node loop",
                                  "CollisionSetQueries", "PlainNodeQueries"}});
}
