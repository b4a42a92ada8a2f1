// Placing the banderillas: the height of the gauge, slow motion and the
// begin/end reports of an attacked run, the placed pair with its camera
// sweep round the frozen scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/j4ClipBase.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshCollision.h"
#include "engine/render/j4SceneGraph.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/shell/GJ4AnimController.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "gamedata/BullGraph.h"
#include "testkit/ToreroStage.h"
#include "tools/tables/GameDataOptions.h"

namespace {

using testkit::ToreroStage;

TEST(DAvezodBanderillas, HoldGivesTheHeight)
{
    struct Case {
        std::int32_t hold, height;
    };
    for (const Case c : {Case{8, 0}, Case{9, 1}, Case{16, 1}, Case{17, 2}, Case{40, 2}, Case{0, 0}}) {
        EXPECT_EQ(DAvezodStatePaseBanderillas::HeightClass(c.hold, 25), c.height) << c.hold;
    }
    // No gauge at all: everything is low, nothing divides by it.
    EXPECT_EQ(DAvezodStatePaseBanderillas::HeightClass(5, 0), 0);
}

struct RunStage : ToreroStage {
    RunStage()
    {
        EXPECT_TRUE(SetTercio(3));
        PlaceTorero(0.0f, 0.0f);
        PlaceBull(2.0f, 4.0f);
        Step(0.0f);
    }
    DAvezodStatePaseBanderillas& Run() { return States().paseBanderillas; }
    // Releases T_PASE1 after the given hold polls.
    void Release(std::uint32_t hold, bool attacking)
    {
        torero.SetBullAttacking(attacking);
        Send("T_PASE1_END", hold);
    }
};

TEST(DAvezodBanderillas, OnlyAnAttackingBullSlowsTheRunAndIsReported)
{
    for (const bool attacking : {false, true}) {
        SCOPED_TRACE(attacking);
        RunStage s;
        s.Data().forwardSpeed = 0.1f;
        s.Release(17, attacking);
        ASSERT_EQ(s.State(), &s.Run());
        EXPECT_EQ(s.Data().banderillasHeight, 2);
        EXPECT_EQ(s.Run().GetClip(), s.Data().bullInFront ? "Banderillas_Right_High" : "Banderillas_Left_High");
        EXPECT_FLOAT_EQ(s.Data().timeScale, attacking ? 5.0f : 1.0f);
        const std::vector<std::uint32_t> begin = {TORERO_BANDERILLAS_RUN, TORERO_BANDERILLAS_RESULT};
        EXPECT_EQ(s.log.Ids(), attacking ? begin : std::vector<std::uint32_t>{});
        ASSERT_TRUE(s.StepUntilLeft(&s.Run()));
        EXPECT_EQ(s.State(), &s.States().noMove2);
        // He keeps his speed into the state he came from.
        EXPECT_FLOAT_EQ(s.Data().forwardSpeed, 0.1f);
        EXPECT_FLOAT_EQ(s.Data().timeScale, 1.0f);
        ASSERT_FALSE(s.bull.timeScales.empty());
        EXPECT_FLOAT_EQ(s.bull.timeScales.back(), 1.0f);
        // Missed: one unscored high pair, then the run's end.
        std::vector<std::uint32_t> ids = attacking ? begin : std::vector<std::uint32_t>{};
        ids.push_back(TORERO_PASE_UNSCORED);
        if (attacking) ids.insert(ids.end(), begin.begin(), begin.end());
        ASSERT_EQ(s.log.Ids(), ids);
        for (const auto& e : s.log.events) {
            if (e.id == TORERO_PASE_UNSCORED) {
                EXPECT_EQ(e.pase, 54);
            }
        }
        if (attacking) {
            EXPECT_EQ(s.log.events[0].result, 1);
            EXPECT_EQ(s.log.events[1].result, 1);
            EXPECT_EQ(s.log.events[3].result, 0);
            EXPECT_EQ(s.log.events[4].result, 0);
        }
    }
}

TEST(DAvezodBanderillas, PlacedPairSweepsTheCameraOnceRoundTheFrozenScene)
{
    RunStage s;
    s.Release(9, true);
    ASSERT_EQ(s.State(), &s.Run());
    s.follower.SetAlongLine(true);
    s.follower.SetDirection(Vector3D{0.0f, 0.5f, 0.0f});
    s.SendBull(0x400002, 2);
    ASSERT_GE(s.log.events.size(), 3u);
    const auto& scored = s.log.events[2];
    EXPECT_EQ(scored.id, TORERO_PASE_SCORED);
    EXPECT_EQ(scored.pase, 53);
    EXPECT_EQ(scored.banderillas, 2);
    EXPECT_NEAR(scored.distance, std::sqrt(20.0f), 1e-4f);
    EXPECT_EQ(s.Data().banderillasTotal, 2);
    EXPECT_FALSE(s.follower.IsAlongLine());

    float widest = 0.0f;
    int frames = 0;
    while (s.Run().IsSweeping() && frames < 200) {
        s.Step(0.02f);
        ++frames;
        if (s.Run().IsSweeping()) {
            EXPECT_EQ(s.Data().frozen, 1);
            widest = std::max(widest, s.follower.GetDirection().y - 0.5f);
        }
    }
    EXPECT_GT(widest + 0.1f + 1e-4f, 6.2831855f);
    EXPECT_LE(widest, 6.2831855f + 1e-4f);
    EXPECT_EQ(s.Data().frozen, 0);
    EXPECT_EQ(s.bull.unfrozen, 1);
    EXPECT_GE(s.bull.frozen, 1);
    EXPECT_FLOAT_EQ(s.follower.GetDirection().y, 0.5f);
    EXPECT_TRUE(s.follower.IsAlongLine());
    // The placed pair is not reported missed when the clip ends.
    ASSERT_TRUE(s.StepUntilLeft(&s.Run()));
    const std::vector<std::uint32_t> ids = {TORERO_BANDERILLAS_RUN, TORERO_BANDERILLAS_RESULT, TORERO_PASE_SCORED,
                                            TORERO_BANDERILLAS_RUN, TORERO_BANDERILLAS_RESULT};
    EXPECT_EQ(s.log.Ids(), ids);
}

TEST(DAvezodBanderillas, CaughtMidSweepNothingStaysFrozen)
{
    RunStage s;
    s.Release(9, true);
    s.follower.SetAlongLine(true);
    s.SendBull(0x400002, 1);
    s.Step(0.02f);
    ASSERT_EQ(s.Data().frozen, 1);
    s.torero.TakeHit();
    EXPECT_EQ(s.State(), &s.States().cogida);
    EXPECT_EQ(s.Data().frozen, 0);
    EXPECT_EQ(s.bull.unfrozen, 1);
    EXPECT_FLOAT_EQ(s.Data().timeScale, 1.0f);
    EXPECT_FALSE(s.Run().IsSweeping());
    EXPECT_EQ(s.log.events.back().id, TORERO_BANDERILLAS_RESULT);
    EXPECT_EQ(s.log.events.back().result, 0);
}

TEST(DAvezodBanderillas, ProgressIsAShareOfTheGaugeAtMostFull)
{
    RunStage s;
    for (const std::uint32_t hold : {5u, 25u, 60u}) s.Send("T_PASE1", hold);
    ASSERT_EQ(s.log.Ids(), std::vector<std::uint32_t>(3, TORERO_PROGRESS));
    EXPECT_FLOAT_EQ(s.log.events[0].progress, 20.0f);
    EXPECT_FLOAT_EQ(s.log.events[1].progress, 100.0f);
    EXPECT_FLOAT_EQ(s.log.events[2].progress, 100.0f);
    // Nothing while no pase is allowed (a pair placed, not yet sheltered).
    s.Data().paseAllowed = 0;
    s.Send("T_PASE1", 5);
    EXPECT_EQ(s.log.events.size(), 3u);
}

// Local matrices from the nodes' values, then the world pass.
void Refresh(j4Graph& graph)
{
    graph.Visit(
        [](j4HierarchyBase* node, void*) {
            if (node->IsA(j4TypeTransform)) static_cast<j4Transform*>(node)->UpdateLocalMatrix();
            return true;
        },
        nullptr);
    j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    graph.UpdateWorldTransform(Matrix4D::Identity, box, true);
}

// The part of a banderilla the bull's charge tests: 0.4 up the node's y axis
// from its point.
bool StickHits(j4Mesh* mesh, const j4Transform* stick, float margin)
{
    const Matrix4D& m = stick->WorldTransformMatrix;
    const Vector3D start{m.m[12], m.m[13], m.m[14]};
    const Vector3D end = start + Vector3D{m.m[4], m.m[5], m.m[6]} * 0.4f;
    return SegmentHitsMesh(mesh, start, end, nullptr, margin);
}

// The generated data's placing clips, held at their height, put both sticks
// into the target shape of the generated bull as it crosses the torero's
// front at arm's length (its spine 1.1 ahead of him), from either side: the
// charge takes the pair at the first moment a stick meets the withers (the
// other with a margin of 0.1), so both points must come in together.
TEST(DAvezodBanderillas, ThePlacingPoseReachesTheWithersOfACrossingBull)
{
    ToreroStage s;
    ASSERT_TRUE(s.SetTercio(3));
    s.PlaceTorero(0.0f, 0.0f);
    j4AnimationManager* manager = s.torero.GetAnimController()->GetManager();
    ASSERT_NE(manager, nullptr);
    j4Transform* arms[2] = {dynamic_cast<j4Transform*>(s.group->FindNode(NameToID("Brazo_Der"))),
                            dynamic_cast<j4Transform*>(s.group->FindNode(NameToID("Brazo_Izq")))};
    ASSERT_TRUE(arms[0] != nullptr && arms[1] != nullptr);
    j4Transform* sticks[2] = {s.Data().banderillaRight, s.Data().banderillaLeft};
    ASSERT_TRUE(sticks[0] != nullptr && sticks[1] != nullptr);

    gamedata::Ref<j4SceneGraph> bull = gamedata::MakeBullGraph(tools::GameTables().bullClips);
    auto* body = dynamic_cast<j4Transform*>(bull->FindNode(NameToID("Bull")));
    auto* shape = dynamic_cast<j4HierarchyBase*>(bull->FindNode(NameToID("Banderillas_TargetShape")));
    ASSERT_TRUE(body != nullptr && shape != nullptr && shape->GetChildCount() > 0);
    auto* target = dynamic_cast<j4Mesh*>(shape->GetChild(0));
    ASSERT_NE(target, nullptr);

    for (const char* name : {"Banderillas_Right_Low", "Banderillas_Right_Medium", "Banderillas_Right_High",
                             "Banderillas_Left_Low", "Banderillas_Left_Medium", "Banderillas_Left_High"}) {
        SCOPED_TRACE(name);
        j4ClipBase* clip = manager->GetClip(manager->FindClip(name));
        ASSERT_NE(clip, nullptr);
        // Both arms as the clip holds them, 0.6 of the way through.
        clip->Evaluate(clip->StartTime + 0.6f * (clip->EndTime - clip->StartTime));
        // The manager's outputs: each arm's turn about x, then about y, then
        // each stick's turn about z.
        Vector3D turn[2] = {}, stickTurn[2] = {};
        for (std::int32_t k = 0; k < clip->CurveCount(); ++k) {
            const std::uint32_t output = clip->CharacterMapArray[k];
            ASSERT_LT(output, 6u);
            (output < 2 ? turn[output].x : output < 4 ? turn[output - 2].y : stickTurn[output - 4].z) =
                clip->OutputArray[k];
        }
        for (int arm = 0; arm < 2; ++arm) {
            arms[arm]->SetRotate(turn[arm]);
            sticks[arm]->SetRotate(stickTurn[arm]);
        }
        Refresh(*s.group);
        for (const float from : {-2.0f, 2.0f}) {
            SCOPED_TRACE(from < 0.0f ? "from his left" : "from his right");
            int first = -1;
            bool pair = false;
            for (int step = 0; step <= 200 && first < 0; ++step) {
                // Steps of 0.02 off the grid of the bull's own measures.
                const float x = from - from * 0.01f * static_cast<float>(step) + 0.0037f;
                body->SetTranslate(Vector3D{x, 0.0f, 1.1f});
                body->SetRotate(Vector3D{0.0f, from < 0.0f ? 1.5707964f : -1.5707964f, 0.0f});
                Refresh(*bull);
                for (int i = 0; i < 2 && first < 0; ++i) {
                    if (StickHits(target, sticks[i], 0.0f)) {
                        first = i;
                        pair = StickHits(target, sticks[1 - i], 0.1f);
                    }
                }
            }
            EXPECT_GE(first, 0) << "no stick meets the withers";
            EXPECT_TRUE(pair) << "only one stick goes in";
        }
    }
}

}  // namespace
