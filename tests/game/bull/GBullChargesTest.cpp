// The charge strategies, each run from a bull placed at the start of its
// charge: the steps it plays, the events it sends and the code it ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "game/bull/GBullCharges.h"
#include "game/bull/GBullContext.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/shell/GJ4AnimController.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4DeformerNode.h"
#include "engine/render/j4Mesh.h"
#include "game/shell/GJ4ObjBase.h"
#include "tests/game/bull/BullScene.h"

namespace {

using bulltest::BullScene;
using bulltest::FightLog;
using bulltest::kPi;

// A complete bull at (x, z) heading yaw, its torero (body and lure) at
// (tx, tz), the blackboard aimed at him.
struct Charge {
    Charge(float x, float z, float yaw, float tx, float tz)
    {
        ok = s.Complete(x, z, yaw);
        s.Place(s.body, tx, tz);
        s.Place(s.lure, tx, tz);
        s.Refresh();
        s.bull->Frame();
        GBullEvent& e = event();
        e.timeStep = 1.0f / 60.0f;
        e.targetBody = s.body;
        e.targetLure = s.lure;
        e.toreroNode = s.body;
        e.targetKind = 1;
    }
    GBullEvent& event() { return *s.bull->Blackboard(); }
    GBullContext& context() { return s.bull->Context(); }
    GFSMBullActions& actions() { return *context().charge; }

    void Begin(GBullChargeImp& imp, int clip = 7)
    {
        imp.currentClip = imp.clipAtEntry = imp.previousClip = clip;
        imp.Begin(event(), actions());
        s.Refresh();
    }
    // Runs frames until the charge is over (true) or the frame limit.
    bool RunFor(GBullChargeImp& imp, int frames, const std::function<void(int)>& each = {})
    {
        for (int f = 0; f < frames; ++f) {
            if (each) {
                each(f);
            }
            const bool over = imp.Run(event(), actions());
            // The manager's evaluation, as the scene runs it every frame.
            time += event().timeStep;
            event().animController->GetManager()->SetTime(time);
            s.Refresh();
            if (over) {
                return true;
            }
        }
        return false;
    }
    BullScene s;
    bool ok = false;
    float time = 0.0f;
};

TEST(GBullCharges, TheChargeStateRegistersTheStrategiesByClassName)
{
    Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
    ASSERT_TRUE(c.ok);
    for (const char* name : kBullChargeClassNames) {
        EXPECT_NE(GBullChargeFactory::Instance().Create(name), nullptr) << name;
    }
    EXPECT_EQ(GBullChargeFactory::Instance().Create("GBullChargeNone"), nullptr);
}

TEST(GBullCharges, CapoteLureSwungPastSeventyDegreesEndsTheApproachAndJumpsOut)
{
    // The bull heads +z toward the torero 8 ahead; the lure is swung to its
    // side at once, so the approach ends on the first frame.
    Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
    ASSERT_TRUE(c.ok);
    GBullChargeCapoteImp imp;
    c.Begin(imp);
    EXPECT_EQ(imp.steps.size(), 3u);
    EXPECT_TRUE(imp.steps[0] == 36 || imp.steps[0] == 37);
    EXPECT_EQ(imp.bodyCheck, 1);
    EXPECT_FLOAT_EQ(imp.hornLookAhead, 4.5f);
    c.s.Place(c.s.lure, 6.0f, 0.5f);
    c.s.Refresh();
    EXPECT_FALSE(c.RunFor(imp, 1));
    EXPECT_EQ(imp.approach, 0);
    EXPECT_EQ(imp.stepIndex, 1u);
    EXPECT_TRUE(imp.steps[1] == 31 || imp.steps[1] == 32);
    // A lure kept ahead leaves the approach on.
    Charge d(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
    GBullChargeCapoteImp ahead;
    d.Begin(ahead);
    EXPECT_FALSE(d.RunFor(ahead, 1));
    EXPECT_EQ(ahead.approach, 1);
    EXPECT_EQ(ahead.stepIndex, 0u);
}

TEST(GBullCharges, CapoteEndsByTheRepeatRollInTheFirstTercio)
{
    // An eager bull of top quality always rolls another pass: a sharp turn
    // and Attack; a dull one moves on.
    struct Case {
        float trait;
        std::uint32_t code;
        bool turned;
    };
    for (const Case& k : {Case{1.0f, BULL_ATTACK, true}, Case{0.0f, BULL_MOVE, false}}) {
        Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
        ASSERT_TRUE(c.ok);
        c.s.bull->Stats()->aggression = k.trait;
        c.s.bull->Stats()->quality = k.trait;
        c.s.bull->Stats()->phase = 0;
        GBullChargeCapoteImp imp;
        c.Begin(imp);
        ASSERT_TRUE(c.RunFor(imp, 60 * 30)) << k.trait << " stuck at step " << imp.stepIndex << ", clip " << imp.currentClip;
        EXPECT_EQ(c.event().GetCode(), k.code) << k.trait;
        EXPECT_EQ(imp.secondTurn != 0, k.turned) << k.trait;
        if (k.turned) {
            EXPECT_TRUE(imp.steps.back() == 21 || imp.steps.back() == 22);
        }
    }
}

TEST(GBullCharges, BrakingCapoteZeroesTheJumpFadeForLaterUses)
{
    Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
    ASSERT_TRUE(c.ok);
    GBullChargeCapoteStrongImp imp;
    c.Begin(imp);
    EXPECT_EQ(imp.steps[0], 33);
    ASSERT_TRUE(c.RunFor(imp, 60 * 30));
    const int jump = imp.steps[1];
    ASSERT_TRUE(jump == 29 || jump == 30);
    EXPECT_FLOAT_EQ(c.context().clipTable[static_cast<std::size_t>(jump)].fadeTime, 0.0f);
}

TEST(GBullCharges, BoardsChargeNeverTestsTheBodyAndSwitchesCategoryTenBackOn)
{
    struct Case {
        std::uint8_t brake;
        int phase;
        std::size_t steps;
        std::uint32_t code;
    };
    for (const Case& k : {Case{0, 0, 3, BULL_MOVE}, Case{1, 1, 2, BULL_STAND}}) {
        Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
        ASSERT_TRUE(c.ok);
        c.event().brake = k.brake;
        c.s.bull->Stats()->phase = k.phase;
        FightLog log;
        GBullChargeBoardsImp imp;
        c.Begin(imp);
        EXPECT_EQ(imp.steps.size(), k.steps);
        EXPECT_EQ(imp.bodyCheck, 0);
        // The torero stands on the bull's horns: still no contact.
        c.s.Place(c.s.body, 0.0f, 1.0f);
        c.s.Refresh();
        ASSERT_TRUE(c.RunFor(imp, 60 * 30));
        EXPECT_EQ(c.event().GetCode(), k.code);
        EXPECT_EQ(log.Count(BULL_FIGHT_CONTACT), 0);
        for (const GBullCollisionRecord& record : *c.event().collisionRecords) {
            for (const auto& object : record.objects) {
                EXPECT_EQ(object.enabled, record.category == 10 ? 1 : 0) << record.category;
            }
        }
    }
}

TEST(GBullCharges, MuletaFromRestPlaysFourStepsWithTheCycleFadedInAtOnce)
{
    struct Case {
        int entryClip;
        std::size_t steps;
        int first;
        float fade;
    };
    for (const Case& k : {Case{0, 4, 45, 0.0f}, Case{7, 3, 46, 0.5f}}) {
        Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
        ASSERT_TRUE(c.ok);
        GBullChargeMuletaImp imp;
        c.Begin(imp, k.entryClip);
        EXPECT_EQ(imp.steps.size(), k.steps) << k.entryClip;
        EXPECT_EQ(imp.steps[0], k.first) << k.entryClip;
        EXPECT_FLOAT_EQ(c.context().clipTable[46].fadeTime, k.fade) << k.entryClip;
        EXPECT_EQ(imp.secondChance, 0);
        ASSERT_TRUE(c.RunFor(imp, 60 * 30)) << k.entryClip << " stuck at step " << imp.stepIndex << ", clip " << imp.currentClip;
        EXPECT_EQ(c.event().GetCode(), BULL_STAND) << k.entryClip;
        EXPECT_EQ(imp.stepIndex, k.steps) << k.entryClip;
    }
}

TEST(GBullCharges, DeathFromTheSideOrAfterThreeSecondsAttacksAgainWithTheBodyAsLure)
{
    struct Case {
        const char* what;
        float torYaw;  // the torero's heading
        float tx, tz;
        int frames;  // at most, to the end
    };
    // Facing: the torero 3 ahead looking back at the bull, the lure kept
    // out of reach, so the wait runs out after 3 s.
    for (const Case& k : {Case{"side", 0.0f, 0.0f, 3.0f, 2}, Case{"timeout", kPi, 0.0f, 3.0f, 60 * 4}}) {
        Charge c(0.0f, 0.0f, 0.0f, k.tx, k.tz);
        ASSERT_TRUE(c.ok);
        c.s.bull->Stats()->speedFactor = 1.0f;
        c.s.Place(c.s.body, k.tx, k.tz, k.torYaw);
        c.s.Place(c.s.lure, 10.0f, 10.0f);
        c.s.Refresh();
        c.event().killRequest = 1;
        FightLog log;
        GBullChargeDeathImp imp;
        c.Begin(imp);
        EXPECT_EQ(c.event().killRequest, 0);
        int frames = 0;
        const bool over = c.RunFor(imp, k.frames, [&](int) { ++frames; });
        ASSERT_TRUE(over) << k.what;
        EXPECT_EQ(c.event().GetCode(), BULL_ATTACK) << k.what;
        EXPECT_EQ(c.event().targetLure, c.s.body) << k.what;
        EXPECT_EQ(imp.redo, 1) << k.what;
        EXPECT_EQ(log.Count(BULL_FIGHT_SWORD_IN) + log.Count(BULL_FIGHT_SWORD_MISSED), 0) << k.what;
        if (std::string(k.what) == "timeout") {
            EXPECT_GE(frames, 180);
        }
    }
}

}  // namespace

namespace {

// Two scripted sticks and where they stand: crossing the top of the bull's
// target shape, or far off.
struct Sticks {
    explicit Sticks(Charge& c) : c(c)
    {
        a = c.s.Transform("Stick_A");
        b = c.s.Transform("Stick_B");
        c.event().banderillasTargets = {a, b};
    }
    // From the shape's centre, dx aside along x, up through its top face.
    void Over(j4Transform* stick, float dx)
    {
        const Matrix4D& m = c.event().banderillasTargetShape->WorldTransformMatrix;
        stick->SetTranslate({m.m[12] + dx, m.m[13], m.m[14]});
    }
    void Far(j4Transform* stick) { stick->SetTranslate({15.0f, 0.0f, -15.0f}); }
    int Shown() const
    {
        int n = 0;
        for (j4Transform* node : c.event().banderillas) {
            n += node->Visible != 0 ? 1 : 0;
        }
        return n;
    }
    Charge& c;
    j4Transform* a = nullptr;
    j4Transform* b = nullptr;
};

TEST(GBullCharges, BanderillasPlacement)
{
    struct Case {
        const char* what;
        bool overA, overB;
        int already;  // banderillas hanging before the pass
        int events;   // 0x400002 sent
        int parameter;
        int shown;
        int count;
    };
    for (const Case& k : {Case{"both", true, true, 0, 1, 2, 2, 2}, Case{"one", false, true, 0, 1, 1, 1, 1},
                          Case{"none near", false, false, 0, 0, 0, 0, 0}, Case{"cap of five", true, true, 4, 1, 2, 0, 4}}) {
        Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
        ASSERT_TRUE(c.ok);
        c.s.bull->Stats()->phase = 1;
        c.s.bull->Stats()->banderillasCount = k.already;
        ASSERT_NE(c.event().banderillasTargetShape, nullptr);
        ASSERT_EQ(c.event().banderillas.size(), 10u);
        Sticks sticks(c);
        FightLog log;
        GBullChargeBanderillasImp imp;
        c.Begin(imp);
        k.overA ? sticks.Over(sticks.a, -0.05f) : sticks.Far(sticks.a);
        k.overB ? sticks.Over(sticks.b, 0.05f) : sticks.Far(sticks.b);
        c.s.Refresh();
        EXPECT_FALSE(c.RunFor(imp, 1)) << k.what;
        EXPECT_EQ(log.Count(BULL_FIGHT_BANDERILLAS_PLACED), k.events) << k.what;
        EXPECT_EQ(c.event().fightEvent->parameter, k.parameter) << k.what;
        EXPECT_EQ(sticks.Shown(), k.shown) << k.what;
        EXPECT_EQ(c.s.bull->Stats()->banderillasCount, k.count) << k.what;
        if (k.events == 1) {
            // The placement ends the pass on the next frame.
            EXPECT_FALSE(c.RunFor(imp, 1)) << k.what;
            EXPECT_EQ(log.Count(BULL_FIGHT_BANDERILLAS_PLACED), 1) << k.what << ": reported once";
            EXPECT_EQ(imp.stepIndex, 1u) << k.what;
            EXPECT_TRUE(imp.steps[1] == 29 || imp.steps[1] == 30) << k.what;
            EXPECT_FLOAT_EQ(c.context().clipTable[static_cast<std::size_t>(imp.steps[1])].fadeTime, 0.5f);
        }
        EXPECT_EQ(log.Count(BULL_FIGHT_BANDERILLAS_FAILED), 0) << k.what;
    }
}

}  // namespace

namespace {

// Stands in for the picador: records the codes and answers each with a strength.
class Picador : public GObserver {
public:
    explicit Picador(float strength) : strength(strength)
    {
        for (std::uint32_t id = 0x800000; id <= 0x800005; ++id) {
            Observe(id);
        }
    }
    void Notify(const GEvent& event) override
    {
        codes.push_back(event.GetId());
        static_cast<const GBullPicadorEvent&>(event).SetPicaStrength(strength);
    }
    float strength;
    std::vector<std::uint32_t> codes;
};

TEST(GBullCharges, PicadorWithoutContactHearsNothingUntilThePushClipByStrength)
{
    struct Case {
        float strength;
        int clip;
        std::uint32_t code;
    };
    for (const Case& k : {Case{0.4f, 52, 0x800001}, Case{0.7f, 53, 0x800002}, Case{0.1f, 54, 0x800003}}) {
        Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
        ASSERT_TRUE(c.ok);
        ASSERT_NE(c.event().picadorEvent, nullptr);
        c.event().targetKind = 2;
        Picador picador(k.strength);
        GBullChargePicadorImp imp;
        c.Begin(imp);
        // The strength the picador writes before the first step ends.
        c.event().picadorEvent->SetPicaStrength(k.strength);
        EXPECT_EQ(imp.steps[0], 51);
        c.RunFor(imp, 60 * 10, [&](int) {
            if (imp.stepIndex == 0) {
                EXPECT_TRUE(picador.codes.empty()) << k.strength;
            }
        });
        ASSERT_GE(imp.steps.size(), 2u) << k.strength;
        EXPECT_EQ(imp.steps[1], k.clip) << k.strength;
        ASSERT_FALSE(picador.codes.empty()) << k.strength;
        EXPECT_EQ(picador.codes.front(), k.code) << k.strength;
        EXPECT_EQ(imp.picaProgress, 0);
    }
}

}  // namespace

namespace {

TEST(GBullCharges, DeathSwordTouchOrIn)
{
    // Bull and torero face each other 3 apart; the lure is within reach at
    // once, so the bull plays the thrust while the sword comes in.
    struct Case {
        bool in;
        std::uint32_t event, code;
    };
    for (const Case& k : {Case{false, BULL_FIGHT_SWORD_MISSED, BULL_STAND}, Case{true, BULL_FIGHT_SWORD_IN, BULL_DYING}}) {
        Charge c(0.0f, 0.0f, 0.0f, 0.0f, 3.0f);
        ASSERT_TRUE(c.ok);
        c.s.bull->Stats()->speedFactor = 1.0f;
        c.s.Place(c.s.body, 0.0f, 3.0f, kPi);
        c.s.Place(c.s.lure, 0.0f, c.event().headOffset + 0.1f);
        j4Transform* sword = c.s.Transform("Sword");
        c.event().collisionRecords->push_back({70, {{sword, 1}}});
        c.s.Refresh();
        FightLog log;
        GBullChargeDeathImp imp;
        c.Begin(imp);
        const bool over = c.RunFor(imp, 60 * 10, [&](int) {
            const Matrix4D& m = c.event().banderillasTargetShape->WorldTransformMatrix;
            const float back = imp.swordNear != 0 && k.in ? 0.4f : 1.1f;
            sword->SetTranslate({m.m[12], m.m[13], m.m[14] - back});
            c.s.Refresh();
        });
        ASSERT_TRUE(over) << k.in;
        EXPECT_EQ(imp.swordNear, 1) << k.in;
        EXPECT_EQ(imp.swordIn != 0, k.in);
        EXPECT_EQ(c.event().GetCode(), k.code) << k.in;
        EXPECT_EQ(log.Count(k.event), 1) << k.in;
        EXPECT_EQ(log.Count(BULL_FIGHT_SWORD_IN) + log.Count(BULL_FIGHT_SWORD_MISSED), 1) << k.in;
        if (k.in) {
            EXPECT_NE(c.event().sword->Visible, 0) << "the sword stays in the bull";
        }
    }
}

}  // namespace

namespace {

TEST(GBullCharges, CapoteHornHitAtTheBoardsBrakesAndEndsByWhereTheToreroStands)
{
    // The bull gallops at the boards 4 ahead (ring radius 20), the lure by
    // them: the horns brake it (11). With the torero still ahead within 22.5
    // degrees it takes him (contact, fixed move); aside it stands, even with
    // a repeat roll that would have sent it on.
    struct Case {
        const char* what;
        float tx, tz;
        std::uint32_t code;
        int contacts;
    };
    for (const Case& k : {Case{"ahead", 0.0f, 19.6f, BULL_FIXED_MOVE, 1}, Case{"aside", 7.0f, 15.0f, BULL_STAND, 0}}) {
        Charge c(0.0f, 16.0f, 0.0f, k.tx, k.tz);
        ASSERT_TRUE(c.ok);
        GBullStats& stats = *c.s.bull->Stats();
        stats.out = 1;
        stats.phase = 0;
        stats.aggression = stats.quality = 1.0f;
        c.s.Place(c.s.lure, 0.0f, 19.5f);
        c.s.Refresh();
        FightLog log;
        GBullChargeCapoteImp imp;
        c.Begin(imp);
        ASSERT_TRUE(c.RunFor(imp, 60 * 10)) << k.what;
        EXPECT_EQ(imp.hornsHit, 1) << k.what;
        EXPECT_NE(std::find(imp.steps.begin(), imp.steps.end(), 11), imp.steps.end()) << k.what;
        EXPECT_EQ(c.event().GetCode(), k.code) << k.what;
        EXPECT_EQ(log.Count(BULL_FIGHT_CONTACT), k.contacts) << k.what;
        EXPECT_EQ(imp.secondTurn, 0) << k.what;
    }
}

// A skin that moves every position of a mesh by a fixed offset: a cloth
// whose resting shape lies far away and whose deformed shape (in world
// space, as skinned vertices are) is where the test puts it.
class ShiftDeformer : public j4DeformerNode {
public:
    explicit ShiftDeformer(Vector3D offset) : offset(offset) { ChangeFlags = 0x203; }
    const std::uint8_t* GetTypeSignature() const override { return NodeTypeSignature(j4TypeClusterMesh); }
    void Deform() override
    {
        for (std::uint32_t j = 0; j < VerticesAmount; ++j) {
            Positions[1][j] = {Positions[0][j].x + offset.x, Positions[0][j].y + offset.y, Positions[0][j].z + offset.z};
        }
        SwapPositionBuffers();
    }
    bool HasBounds() override { return true; }
    void GetBounds(float box[6]) override
    {
        for (int i = 0; i < 6; ++i) {
            box[i] = i < 3 ? -100.0f : 100.0f;
        }
    }
    Vector3D offset;
};

TEST(GBullCharges, CapoteClothOnTheFlankIsReportedOncePerCharge)
{
    // A capote (category 80) whose cloth, once deformed, hangs across the
    // bull's right flank box for the whole charge; at rest it lies far
    // below the ring, so the body test never sees it.
    for (bool deformed : {true, false}) {
        Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
        ASSERT_TRUE(c.ok);
        j4Transform* capote = c.s.Transform("Capote_Cloth");
        auto* mesh = new j4Mesh;
        mesh->BindAttributeTable();
        mesh->SetName("Capote_ClothShape");
        mesh->Allocate(4, 1);
        const Vector3D quad[4] = {{0, -50.5f, -1}, {0, -49.5f, -1}, {0, -50.5f, 1}, {0, -49.5f, 1}};
        mesh->SetVertexPositions(quad, 4);
        mesh->ComputeBounds();
        const std::uint32_t triangles[6] = {0, 1, 2, 1, 3, 2};
        mesh->SetIndexListCount(1);
        mesh->AllocateIndexList(6, 0);
        mesh->SetIndexList(triangles, 0, 6);
        c.s.scene.graph->AddNode(mesh);
        mesh->Release();
        auto* cloth = new j4DeformedMesh;
        cloth->BindAttributeTable();
        cloth->SetName("Capote_ClothDeformed");
        cloth->OriginalMesh.Assign(mesh);
        c.s.scene.graph->AddNode(cloth);
        capote->AppendChild(cloth);
        cloth->Release();
        // Across the first flank box, 0.6 to the bull's side.
        const Matrix4D& box = c.event().secondChanceBoxes[0]->WorldTransformMatrix;
        auto* shift = new ShiftDeformer({box.m[12], box.m[13] + 50.0f, box.m[14]});
        shift->BindAttributeTable();
        if (deformed) {
            cloth->AddDeformer(shift);
        }
        c.s.Refresh();
        GJ4ObjBase capoteObject(capote);
        ASSERT_TRUE(c.s.bull->AddCollisionObject(&capoteObject, 80));
        FightLog log;
        GBullChargeCapoteImp imp;
        c.Begin(imp);
        c.RunFor(imp, 60 * 3);
        EXPECT_EQ(log.Count(BULL_FIGHT_CLOTH_CONTACT), deformed ? 1 : 0);
        EXPECT_EQ(log.Count(BULL_FIGHT_CONTACT), 0) << "the cloth's rest shape is far off";
        EXPECT_EQ(imp.clothTouched, deformed ? 1 : 0);
        // The cloth's arrays are back on its rest shape after the test.
        EXPECT_FLOAT_EQ(mesh->Positions[0].y, -50.5f);
        shift->Release();
    }
}

TEST(GBullCharges, BanderillasOnAnInvalidShapeOnlyFailWithNothingPlaced)
{
    Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
    ASSERT_TRUE(c.ok);
    c.s.bull->Stats()->phase = 1;
    ASSERT_FALSE(c.event().invalidCollisionShapes.empty());
    Sticks sticks(c);
    FightLog log;
    GBullChargeBanderillasImp imp;
    c.Begin(imp);
    // Stick B rises into the first invalid shape's box from under it; A is far.
    const Matrix4D& m = c.event().invalidCollisionShapes[0]->WorldTransformMatrix;
    sticks.b->SetTranslate({m.m[12], m.m[13] + 0.5f, m.m[14]});
    sticks.Far(sticks.a);
    c.s.Refresh();
    EXPECT_FALSE(c.RunFor(imp, 1));
    EXPECT_EQ(log.Count(BULL_FIGHT_BANDERILLAS_FAILED), 1);
    EXPECT_EQ(c.event().fightEvent->parameter, 0);
    EXPECT_EQ(log.Count(BULL_FIGHT_BANDERILLAS_PLACED), 0);
    EXPECT_EQ(sticks.Shown(), 0);
    EXPECT_EQ(c.s.bull->Stats()->banderillasCount, 0);
    EXPECT_EQ(imp.placementCheck, 0) << "tested no more in this pass";
}

}  // namespace

namespace {

// A box mesh from low to high under a new transform of the scene.
j4Transform* BoxNode(BullScene& s, const char* name, Vector3D low, Vector3D high)
{
    j4Transform* node = s.Transform(name);
    auto* mesh = new j4Mesh;
    mesh->BindAttributeTable();
    mesh->SetName((std::string(name) + "Shape").c_str());
    mesh->Allocate(8, 1);
    Vector3D corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = {(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
    }
    mesh->SetVertexPositions(corners, 8);
    mesh->ComputeBounds();
    const std::uint32_t t[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(36, 0);
    mesh->SetIndexList(t, 0, 36);
    s.scene.graph->AddNode(mesh);
    node->AppendChild(mesh);
    mesh->Release();
    return node;
}

Vector3D WorldPosition(const j4Transform* node)
{
    const Matrix4D& m = node->WorldTransformMatrix;
    return {m.m[12], m.m[13], m.m[14]};
}

TEST(GBullCharges, PicadorSequenceByStrength)
{
    // From frame 5 on the horse (category 20) stays on the horns and the
    // lance (40) in the target shape, 0.1 under its middle. Pushing (0.4) or
    // holding (0.7) lasts until four seconds of contact; a weak push (0.1,
    // or none a number can tell) has the bull lift at once; either way it
    // steps back and the charge ends with a fixed move.
    struct Case {
        float strength;
        std::uint32_t push;
        bool timeLimit;
    };
    const float nan = std::nanf("");
    for (const Case& k : {Case{0.4f, BULL_PICADOR_PUSH, true}, Case{0.7f, BULL_PICADOR_HOLD, true},
                          Case{0.1f, BULL_PICADOR_LIFT, false}, Case{nan, BULL_PICADOR_LIFT, false}}) {
        Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
        ASSERT_TRUE(c.ok);
        j4Transform* horse = BoxNode(c.s, "Picador_Collision_Narrow", {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f});
        j4Transform* lance = BoxNode(c.s, "Puya", {-0.02f, 0.0f, -0.02f}, {0.02f, 0.6f, 0.02f});
        horse->SetTranslate({0.0f, -20.0f, 0.0f});
        lance->SetTranslate({0.0f, -20.0f, 0.0f});
        GJ4ObjBase horseObject(horse), lanceObject(lance);
        c.s.bull->AddCollisionObject(&horseObject, 20);
        c.s.bull->AddCollisionObject(&lanceObject, 40);
        c.event().targetKind = 2;
        Picador picador(k.strength);
        std::vector<std::vector<std::uint32_t>> frames;
        GBullChargePicadorImp imp;
        c.Begin(imp);
        int firstPush = -1;
        const bool over = c.RunFor(imp, 60 * 12, [&](int f) {
            frames.push_back(picador.codes);
            picador.codes.clear();
            if (firstPush < 0 && imp.stepIndex > 0) {
                firstPush = f;
            }
            if (f >= 5) {
                horse->SetTranslate(WorldPosition(c.event().horns));
                const Vector3D shape = WorldPosition(c.event().banderillasTargetShape);
                lance->SetTranslate({shape.x, shape.y - 0.45f, shape.z});
                c.s.Refresh();
            }
        });
        frames.push_back(picador.codes);
        ASSERT_TRUE(over) << k.strength;
        EXPECT_EQ(c.event().GetCode(), BULL_FIXED_MOVE) << k.strength;
        ASSERT_GT(firstPush, 6) << k.strength;
        // frames[f] holds what frame f - 1 sent.
        std::vector<std::uint32_t> sequence;
        int picas = 0;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            for (std::uint32_t code : frames[f]) {
                if (code == BULL_PICADOR_PICA) {
                    ++picas;
                } else if (sequence.empty() || sequence.back() != code) {
                    sequence.push_back(code);
                }
            }
            if (f <= 5) {
                EXPECT_TRUE(frames[f].empty()) << k.strength << ": nothing before the contact, frame " << f;
            } else if (static_cast<int>(f) < firstPush) {
                EXPECT_EQ(std::count(frames[f].begin(), frames[f].end(), BULL_PICADOR_CONTACT), 1)
                    << k.strength << ": the contact every frame up to the first push, frame " << f;
            }
        }
        EXPECT_EQ(picas, 1) << k.strength;
        EXPECT_EQ(sequence, (std::vector<std::uint32_t>{BULL_PICADOR_CONTACT, k.push, BULL_PICADOR_STEP_BACK}))
            << k.strength;
        EXPECT_EQ(imp.timeOver != 0, k.timeLimit) << k.strength;
        if (k.timeLimit) {
            EXPECT_GE(imp.contactTimer, 4.0f) << k.strength;
        }
        EXPECT_EQ(c.s.bull->Stats()->picaCount, 1) << k.strength;
        EXPECT_NEAR(c.s.bull->Stats()->baseFatigue, 0.25f, 1e-5f) << k.strength;
    }
}

TEST(GBullCharges, PicaProgressByTheLancesDepth)
{
    // A flat target through its own origin; the lance tip rises into it dx
    // from the origin (or, pointing down, touches without its segment
    // meeting the target).
    struct Case {
        const char* what;
        float dx;
        bool down;
        int progress;
    };
    for (const Case& k : {Case{"at the origin", 0.0f, false, 100}, Case{"half way", 0.15f, false, 50},
                          Case{"0.3 out", 0.3f, false, 0}, Case{"further", 0.45f, false, 0},
                          Case{"segment misses", 0.15f, true, 0}}) {
        Charge c(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
        ASSERT_TRUE(c.ok);
        const Vector3D origin = WorldPosition(c.event().banderillasTargetShape);
        j4Transform* target = BoxNode(c.s, "Pica_Target", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f});
        target->SetTranslate(origin);
        j4Transform* lance = BoxNode(c.s, "Puya", {-0.02f, -0.3f, -0.02f}, {0.02f, 0.3f, 0.02f});
        lance->SetTranslate({origin.x + k.dx, origin.y - 0.2f, origin.z});
        lance->SetRotate({k.down ? kPi : 0.0f, 0.0f, 0.0f});
        c.s.Refresh();
        c.event().banderillasTargetShape = target;
        GJ4ObjBase lanceObject(lance);
        c.s.bull->AddCollisionObject(&lanceObject, 40);
        c.event().targetKind = 2;
        Picador picador(0.4f);
        std::vector<int> progress;
        std::vector<Vector3D> points;
        GBullChargePicadorImp imp;
        c.Begin(imp);
        c.RunFor(imp, 1);
        EXPECT_EQ(picador.codes, (std::vector<std::uint32_t>{BULL_PICADOR_PICA})) << k.what;
        EXPECT_NEAR(imp.picaProgress, k.progress, 1) << k.what;
        const Vector3D point = c.event().picadorEvent->contactPoint;
        const float expectedX = k.down ? origin.x : origin.x + k.dx;
        EXPECT_NEAR(point.x, expectedX, 1e-3f) << k.what;
        EXPECT_NEAR(point.y, origin.y, 1e-3f) << k.what;
        EXPECT_NEAR(point.z, origin.z, 1e-3f) << k.what;
    }
}

}  // namespace
