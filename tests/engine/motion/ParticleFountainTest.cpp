// Particles in whole graphs, read from text and binary files and run
// headless: a fountain whose drops bounce off a floor and splash on their
// second landing, and a cloth sheet drawn by a soft-body mesh.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4SoftBodyMesh.h"
#include "platform/rand15.h"
#include "testkit/MotionRig.h"
#include "testkit/ParticleScenes.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;

template <class T>
T* Find(j4Graph& graph, const char* name)
{
    return static_cast<T*>(graph.FindNode(NameToID(name)));
}

// The particles born since `before` particles were: serials run from 0 and
// none of these shapes lives long enough to wrap them.
int BornSince(const j4ParticleShape& shape, int before)
{
    int born = 0;
    for (int i = 0; i < shape.Count; ++i) {
        born += shape.GetSerials()[i] >= before;
    }
    return born;
}

// What a fountain run shows, frame by frame, to compare two runs.
struct FountainRun {
    std::vector<int> drops, splashes;
};

FountainRun RunFountain(j4Graph& graph)
{
    auto* emitter = Find<j4Emitter>(graph, "fountainEmitter");
    auto* drops = Find<j4ParticleShape>(graph, "fountainDrops");
    auto* splash = Find<j4ParticleShape>(graph, "fountainSplash");
    EXPECT_TRUE(emitter && drops && splash);
    if (!emitter || !drops || !splash) {
        return {};
    }
    plat::SeedRand15(2024);
    FountainRun run;
    int emitted = 0, splashed = 0, landings = 0;
    for (int frame = 0; frame <= 180; ++frame) {
        SCOPED_TRACE(frame);
        testkit::EvaluateFrame(graph, static_cast<float>(frame) / 60.0f);

        // Emission follows the rate over the time emitted so far.
        emitted += BornSince(*drops, emitted);
        const float due = emitter->Rate * emitter->LastTime;
        EXPECT_LE(static_cast<float>(emitted), due + 1e-3f);
        EXPECT_GT(static_cast<float>(emitted), due - 1 - 1e-3f);

        // Living drops stand above the floor and have landed at most once;
        // the dying ones have just landed a second time.
        int alive = 0;
        for (int i = 0; i < drops->Count; ++i) {
            if (drops->AgeArray[i] < 1.0f) {
                ++alive;
                EXPECT_GE(drops->PositionArray[i].y, 0.0f) << i;
                EXPECT_LT(drops->GetCollisionCount(i), 2) << i;
            } else {
                EXPECT_EQ(drops->GetCollisionCount(i), 2) << i;
            }
        }
        // Every splash came from a drop's second landing, four each.
        splashed += BornSince(*splash, splashed);
        landings = emitted - alive;
        EXPECT_EQ(splashed, 4 * landings);
        run.drops.push_back(drops->Count);
        run.splashes.push_back(splash->Count);
    }
    EXPECT_GT(emitted, 280);
    EXPECT_GT(landings, 20);

    // One draw of each shape: the drops as points, the splashes as sprites.
    testkit::RecordingRenderer renderer;
    renderer.SetPassMask(2);
    renderer.ClearCalls();
    graph.Render(&renderer, 0, 2);
    EXPECT_EQ(renderer.Count("DrawPoints"), 1u);
    EXPECT_EQ(renderer.Count("DrawSprites"), 1u);
    std::vector<double> counts;
    for (const testkit::RenderCall& c : renderer.CallsOf("SetPositions")) {
        counts.push_back(c.args[1]);
    }
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_NE(std::find(counts.begin(), counts.end(), drops->Count), counts.end());
    EXPECT_NE(std::find(counts.begin(), counts.end(), splash->Count), counts.end());
    return run;
}

TEST(ParticleScenes, TheFountainRunsTheSameFromTextAndBinaryFiles)
{
    const testkit::TempDir dir;
    Counted<j4Graph> built = testkit::BuildFountain();
    std::vector<FountainRun> runs;
    for (const char* name : {"fountain.zna", "fountain.znb"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        ASSERT_TRUE(testkit::SaveGraph(*built, path));
        Counted<j4Graph> loaded = testkit::LoadGraph(path);
        ASSERT_TRUE(loaded);
        runs.push_back(RunFountain(*loaded));
    }
    EXPECT_EQ(runs[0].drops, runs[1].drops);
    EXPECT_EQ(runs[0].splashes, runs[1].splashes);
}

TEST(ParticleScenes, TheSoftBodyMeshFollowsTheClothParticles)
{
    Counted<j4Graph> graph = testkit::BuildClothSheet();
    auto* cloth = Find<j4ParticleShape>(*graph, "cloth");
    auto* mesh = Find<j4SoftBodyMesh>(*graph, "clothMesh");
    ASSERT_TRUE(cloth && mesh);
    ASSERT_EQ(cloth->Count, 16);
    for (int frame = 0; frame <= 90; ++frame) {
        SCOPED_TRACE(frame);
        testkit::EvaluateFrame(*graph, static_cast<float>(frame) / 60.0f);
        for (int v = 0; v < mesh->NumberVertices; ++v) {
            const Vector3D& head = cloth->PositionArray[mesh->IndexMap[static_cast<std::size_t>(v)]];
            ASSERT_EQ(mesh->Positions[v].x, head.x) << v;
            ASSERT_EQ(mesh->Positions[v].y, head.y) << v;
            ASSERT_EQ(mesh->Positions[v].z, head.z) << v;
        }
    }
    // The pinned row stays on its anchor; the free edge has swung down.
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(cloth->PositionArray[c].y, 2.0f, 1e-3f);
        EXPECT_LT(cloth->PositionArray[12 + c].y, 1.9f);
        EXPECT_GT(cloth->PositionArray[12 + c].y, 0.2f);
    }

    // The sheet, its springs and its goal read back from either form.
    const testkit::TempDir dir;
    for (const char* name : {"cloth.zna", "cloth.znb"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(testkit::SaveGraph(*graph, dir.File(name)));
        Counted<j4Graph> loaded = testkit::LoadGraph(dir.File(name));
        ASSERT_TRUE(loaded);
        auto* loadedCloth = Find<j4ParticleShape>(*loaded, "cloth");
        auto* loadedMesh = Find<j4SoftBodyMesh>(*loaded, "clothMesh");
        ASSERT_TRUE(loadedCloth && loadedMesh);
        EXPECT_EQ(loadedMesh->ParticleShape.Get(), loadedCloth);
        EXPECT_EQ(loadedCloth->Count, 16);
        EXPECT_EQ(loadedCloth->nSprings, 24);
        EXPECT_EQ(loadedCloth->GoalMesh.Get(), Find<j4Mesh>(*loaded, "clothAnchor"));
        EXPECT_EQ(loadedCloth->IndexMap, cloth->IndexMap);
        EXPECT_EQ(loadedCloth->PositionArray[13].z, cloth->PositionArray[13].z);
    }
}

}  // namespace
