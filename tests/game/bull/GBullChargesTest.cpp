// The charge strategies, each run from a bull placed at the start of its
// charge: the steps it plays, the events it sends and the code it ends with.
#include <gtest/gtest.h>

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
