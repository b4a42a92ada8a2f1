// The bull model: its node contract, set-up steps, targets and collision
// records, the frame's time step, the per-frame decision and the ring tests.
#include <gtest/gtest.h>

#include "tests/game/bull/BullScene.h"

namespace {

using bulltest::BullScene;
using bulltest::FightLog;
constexpr float kPi = bulltest::kPi;

TEST(GBull, NodeContractStopsAtTheFirstGroupWithAMissingNode)
{
    {
        BullScene whole;
        ASSERT_TRUE(whole.loaded) << whole.bull->LoadError();
        // Binding, events, controller and blackboard are done; the corrida's
        // seven steps remain.
        EXPECT_EQ(whole.bull->SetupMask(), 0x1fe0u);
        EXPECT_FALSE(whole.bull->IsLoaded());
    }
    struct Case {
        const char* missing;
        const char* message;
    } cases[] = {
        {"Bull_cabeza", "Node not found"},
        {"Footprint_FR", "Node not found"},
        {"Bull_Character", "Node not found"},
        {"Complexion_16", "Blend Shapes not found"},
        {"Cuernos_Config_206", "Blend Shapes not found"},
        {"Banderilla_10", "Banderillas not found"},
        {"Espada", "Banderillas not found"},
        {"NoCollisionShape2", "Invalid Collision Shapes not found"},
        {"PorsinocollisionShape6", "Second-chance collisions boxes not found"},
    };
    for (const Case& c : cases) {
        BullScene s(c.missing);
        EXPECT_FALSE(s.loaded) << c.missing;
        EXPECT_EQ(s.bull->LoadError(), c.message) << c.missing;
        EXPECT_EQ(s.bull->SetupMask(), GBull::kSetupMask) << c.missing;
        EXPECT_EQ(s.bull->GetNode(), nullptr) << c.missing;
    }
}

TEST(GBull, SetUpTargetsCollisionsAndWeights)
{
    BullScene s;
    ASSERT_TRUE(s.loaded);
    GBull& b = *s.bull;
    EXPECT_FALSE(b.Frame()) << "no frame while the set-up is pending";
    EXPECT_NE(b.GetFootprintNode(3), nullptr);
    EXPECT_EQ(b.GetFootprintNode(4), nullptr);
    EXPECT_EQ(b.GetFootprintNode(-1), nullptr);
    ASSERT_TRUE(s.Complete());
    EXPECT_EQ(b.GetFootprintNode(0), nullptr) << "only while the set-up is pending";

    // Targets: kind 1 with the same lure is refused, another lure replaces.
    GJ4ObjBase other(s.placement);
    EXPECT_FALSE(b.RegisterTarget(s.bodyObject.get(), s.lureObject.get(), 1));
    EXPECT_TRUE(b.RegisterTarget(s.bodyObject.get(), &other, 1));
    EXPECT_EQ(b.Targets().at(1).lure, s.placement);
    // Kind 3 twice: the second is 4; a third is refused.
    EXPECT_TRUE(b.RegisterTarget(s.bodyObject.get(), &other, 3));
    EXPECT_TRUE(b.RegisterTarget(s.bodyObject.get(), &other, 3));
    EXPECT_EQ(b.Targets().count(4), 1u);
    EXPECT_FALSE(b.RegisterTarget(s.bodyObject.get(), &other, 3));
    EXPECT_FALSE(b.RegisterTarget(nullptr, &other, 2));

    // Collision records: 10 and 30 start enabled, the rest not; a second
    // object of a category joins its record.
    for (int category : {30, 20, 80, 10}) {
        EXPECT_TRUE(b.AddCollisionObject(&other, category));
    }
    EXPECT_FALSE(b.AddCollisionObject(nullptr, 10));
    ASSERT_EQ(b.CollisionRecords().size(), 4u);
    EXPECT_EQ(b.CollisionRecords()[0].objects.size(), 2u);
    for (const GBullCollisionRecord& r : b.CollisionRecords()) {
        const bool enabled = r.category == 10 || r.category == 30;
        EXPECT_EQ(r.objects.back().enabled, enabled ? 1 : 0) << r.category;
    }

    // Selecting the kill picks the torero and raises the kill flag.
    b.SelectTarget(2);
    b.SelectTarget(4);
    EXPECT_EQ(b.CurrentTargetKind(), 1);
    EXPECT_EQ(b.PreviousTargetKind(), 2);
    EXPECT_TRUE(b.KillFlag());

    // Weights: the complexion pair sets the fraction; a longer horn list
    // than the blend's 11 weights is refused.
    struct Fraction {
        std::vector<float> weights;
        float expected;
    } fractions[] = {
        {{1.0f, 0.0f}, 1.0f},
        {{0.2f, 0.6f}, 0.3f},
        {{std::numeric_limits<float>::quiet_NaN(), 0.0f}, 0.5f},
        {{4.0f, 0.0f}, 1.0f},
        {{0.1f, 0.1f, 0.1f}, 0.5f},  // not a pair: unchanged from the last
    };
    float last = 0.5f;
    for (const Fraction& f : fractions) {
        b.ApplyComplexion(f.weights);
        const float expected = f.weights.size() == 2 ? f.expected : last;
        EXPECT_NEAR(b.WeightFraction(), expected, 1e-6f);
        last = b.WeightFraction();
    }
    b.ApplyHornWeights(std::vector<float>(11, 0.25f));
    b.ApplyHornWeights(std::vector<float>(12, 0.75f));
    auto* horns = static_cast<j4BlendMesh*>(s.graphs[0]->FindNode(NameToID("Cuernos_Config_206")));
    EXPECT_FLOAT_EQ(horns->WeightArray[10], 0.25f);
}

TEST(GBull, FramesWarmUpMeasureTheHeadAndScaleTheStep)
{
    BullScene s;
    ASSERT_TRUE(s.loaded);
    ASSERT_TRUE(s.Complete());
    GBull& b = *s.bull;
    for (int i = 0; i < 6; ++i) {
        s.clock.Advance(16);
        EXPECT_TRUE(b.Frame());
    }
    EXPECT_NEAR(b.HeadOffset(), 1.4f, 1e-3f);
    EXPECT_EQ(b.Blackboard()->GetCode(), BULL_MOVE) << "an inactive bull never decides";

    b.Activate();
    struct Case {
        float scale;
        std::uint32_t ms;
        float step;
    } cases[] = {{1.0f, 200, 0.084f}, {5.0f, 200, 0.04f}, {1.0f, 16, 0.016f}};
    for (const Case& c : cases) {
        b.SetTimeScale(c.scale);
        s.clock.Advance(c.ms);
        b.Frame();
        EXPECT_NEAR(b.Blackboard()->timeStep, c.step * b.Stats()->speedFactor, 1e-5f) << c.scale << " " << c.ms;
    }
}

TEST(GBull, GateWatchSendsAtGateOncePerSetGate)
{
    // Bull at the ring's centre facing +z.
    {
        BullScene closed;
        ASSERT_TRUE(closed.Complete());
        EXPECT_TRUE(closed.bull->IsGateAhead());
        EXPECT_TRUE(closed.bull->SetGate(nullptr));
        EXPECT_FALSE(closed.bull->IsGateWatchArmed());
    }
    BullScene open(nullptr, true);
    ASSERT_TRUE(open.Complete());
    EXPECT_FALSE(open.bull->IsGateAhead()) << "the opening lies straight ahead";
    EXPECT_FALSE(open.bull->SetGate(nullptr));
    EXPECT_TRUE(open.bull->IsGateWatchArmed());

    FightLog log;
    GBull& b = *open.bull;
    b.Activate();
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            open.clock.Advance(16);
            b.Frame();
            open.Refresh();
        }
    };
    frames(6);
    EXPECT_EQ(log.Count(BULL_FIGHT_AT_GATE), 0);
    // Off to the side of the opening, every segment meets the wall.
    open.Place(b.GetNode(), 6.0f, 0.0f, 0.0f);
    open.Refresh();
    ASSERT_TRUE(b.IsGateAhead());
    frames(30);
    EXPECT_EQ(log.Count(BULL_FIGHT_AT_GATE), 1);
    EXPECT_FALSE(b.IsGateWatchArmed());

    // With no boards the test is false.
    open.ring->RemoveChild(open.wall);
    EXPECT_FALSE(b.IsGateAhead());
}

}  // namespace
