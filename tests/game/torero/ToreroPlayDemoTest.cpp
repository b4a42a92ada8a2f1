// Demonstration on the generated data: the torero fights a stand-in bull in
// the generated ring through the three tercios. The player's keys go through
// the fake input back-end, the devices and the torero's bindings; the pases
// come as action events, as the corrida's combinations fire them; the bull's
// place, heading, attack and reports are scripted. He gives capote pases
// (one close, one too far), loses the capote to the bull, gives a
// portagayola on his knees, shelters and comes out; places two pairs of
// banderillas with the camera sweeping round; gives muleta pases with an
// adorno and kills; is caught and ends behind a burladero. Checked: the
// whole stream of his events, in order, with their payloads.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/j4Transform.h"
#include "framework/GInputLogic.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBurladero.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "testkit/ActionEvents.h"
#include "testkit/FakeBull.h"
#include "testkit/GraphFixture.h"
#include "testkit/ToreroRing.h"
#include "testkit/ToreroStage.h"

namespace {

constexpr plat::WindowId kWindow{7};
constexpr const char* kRing = "MO_TER_RONDA.GRF";

// The bull's side of the fight events.
class BullVoice : public GSubject {
public:
    BullVoice()
    {
        for (std::uint32_t id : {0x400002u, 0x400003u, 0x400004u, 0x400005u, 0x40000Au}) RegisterEvent(id);
    }
    void Say(std::uint32_t id, std::int32_t parameter = 0)
    {
        GBullBullFightEvent event(this, id);
        event.parameter = parameter;
        SendEvent(event);
    }
};

class ToreroPlayDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ring.Load(kRing));

        bull.node = bullNode.get();
        bull.shoulders = bullNode.get();
        ASSERT_TRUE(ring.Enter(torero, &clock));
        torero.SetBull(&bull, bull.node, bull.shoulders);
        torero.SetCameraFollower(&follower);
        ASSERT_TRUE(log.ObserveAll());

        ASSERT_TRUE(input.Listen());
        Refresh();
    }
    void TearDown() override
    {
        logic.StopListeningToInput();
        torero.Unload();
    }

    void StartTercio(int tercio)
    {
        ASSERT_TRUE(ring.StartTercio(torero, tercio));
        ASSERT_TRUE(torero.ObserveBullEvents());
    }
    void Refresh() { ring.Refresh(); }
    // One 1/60 s frame with these keys held.
    void Frame(const std::set<std::string>& held = {})
    {
        input.Hold(held);
        frameClock.Next();
        if (attacking) torero.SetBullAttacking(true);  // the charging bull says so each frame
        torero.Update();
        Refresh();
    }
    // Frames until the state is left (or n frames).
    void Leave(const DAvezodGenericState* from, int n = 2000)
    {
        for (int i = 0; i < n && state() == from; ++i) Frame();
        ASSERT_NE(state(), from);
    }
    void Until(const DAvezodGenericState* to, int n = 2000)
    {
        for (int i = 0; i < n && state() != to; ++i) Frame();
        ASSERT_EQ(state(), to);
    }
    DAvezodGenericState* state() { return torero.GetController()->GetState(); }
    DAvezodStates& states() { return *torero.Data().states; }
    void Place(float x, float z, float yaw = 0.0f)
    {
        torero.Data().root->SetTranslate(Vector3D{x, 0.0f, z});
        torero.Data().root->SetRotate(Vector3D{0.0f, yaw, 0.0f});
        Refresh();
    }
    void BullAt(float x, float z, float yaw = 3.1415927f)
    {
        bullNode->SetTranslate(Vector3D{x, 0.0f, z});
        bullNode->SetRotate(Vector3D{0.0f, yaw, 0.0f});
    }
    void Action(const char* name) { ASSERT_TRUE(testkit::SendAction(logic, name)); }
    // In front of the end of a burladero, facing it, with its shelter on
    // offer.
    void BeforeABurladero()
    {
        for (std::size_t b = 0; b < burladeros.Size(); ++b) {
            for (j4Transform* end : {burladeros.At(b)->marks.front(), burladeros.At(b)->marks.back()}) {
                const Vector3D at = GetNodePosition(end);
                Place(at.x, at.z - 1.2f);
                Frame();
                if (torero.Data().shelterResult == 1) return;
            }
        }
        FAIL() << "no burladero offered";
    }
    // T_JUMP there, walked in, out by the free side.
    void ShelterAndExit(bool expectSheltered = false)
    {
        BeforeABurladero();
        const std::size_t before = log.events.size();
        Frame({"S"});
        ASSERT_EQ(state(), &states().autoState);
        Until(&states().behindBurladero);
        EXPECT_EQ(log.events.size() - before, expectSheltered ? 1u : 0u);
        Frame({"PAGE_UP"});
        ASSERT_NE(states().behindBurladero.GetExit(), 0);
        Until(states().currentIdle);
    }
    // Runs at the bull holding the pase key, lets go, and the bull takes
    // the pair.
    void BanderillasRun()
    {
        Place(0.0f, 0.0f);
        BullAt(1.0f, 8.0f);
        attacking = true;
        for (int i = 0; i < 17; ++i) Frame({"HOME", "ALT_LEFT", "D"});
        Frame({"HOME", "ALT_LEFT"});
        ASSERT_EQ(state(), &states().paseBanderillas);
        EXPECT_FLOAT_EQ(torero.Data().timeScale, 5.0f);
        Frames(10);
        bullVoice.Say(0x400002, 2);
        EXPECT_TRUE(states().paseBanderillas.IsSweeping());
        int sweep = 0;
        while (states().paseBanderillas.IsSweeping() && sweep < 200) {
            Frame();
            ++sweep;
        }
        EXPECT_EQ(sweep, 63);  // 0.1 a frame, once round
        EXPECT_EQ(torero.Data().frozen, 0);
        Leave(&states().paseBanderillas);
        attacking = false;
        EXPECT_FLOAT_EQ(torero.Data().timeScale, 1.0f);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }

    testkit::ToreroRing ring;
    GBurladeroList& burladeros = ring.burladeros;
    testkit::SixtyHertz frameClock;
    bool attacking = false;
    GW32BaseTime clock;
    testkit::Ref<j4Transform> bullNode = testkit::MakeNode<j4Transform>("Toro");
    testkit::FakeBull bull;
    BullVoice bullVoice;
    GJ4Follower follower;
    testkit::ToreroEventLog log;
    DAvezod torero;
    testkit::ToreroKeys input{kWindow};
    GInputLogic& logic = input.logic;
};

TEST_F(ToreroPlayDemo, AFightThroughTheThreeTercios)
{
    // --- capote -------------------------------------------------------
    StartTercio(2);
    Place(0.0f, 0.0f);
    BullAt(0.0f, 3.0f);
    attacking = true;
    Frame();
    Action("T_VERONICA_RIGHT");
    ASSERT_EQ(state(), &states().paseCapote);
    Leave(&states().paseCapote);
    BullAt(0.0f, 8.0f);  // too far to count
    Action("T_VERONICA_LEFT");
    Leave(&states().paseCapote);
    // The bull takes the capote.
    BullAt(0.0f, 2.0f);
    Action("T_LARGA_RIGHT");
    Frames(5);
    bullVoice.Say(0x40000A);
    ASSERT_EQ(state(), &states().execClip);
    EXPECT_EQ(states().execClip.GetClip(), "Desarme_Right");
    Leave(&states().execClip);
    // On his knees for the portagayola, then up again.
    Frame({"S"});
    ASSERT_EQ(state(), &states().knees);
    for (int i = 0; i < 300 && torero.Data().neutralClip != "Arrodillado"; ++i) Frame();
    Action("T_VERONICA_RIGHT");
    ASSERT_TRUE(states().knees.IsPasePlaying());
    Until(states().currentIdle);
    attacking = false;
    ShelterAndExit();

    // --- banderillas --------------------------------------------------
    StartTercio(3);
    BanderillasRun();
    EXPECT_EQ(torero.Data().paseAllowed, 0);  // no second pair before the shelter
    ShelterAndExit();
    BanderillasRun();
    ShelterAndExit(true);

    // --- muleta and the kill ------------------------------------------
    StartTercio(4);
    Place(0.0f, 0.0f);
    BullAt(0.0f, 3.0f);
    attacking = true;
    Frame();
    Action("T_DERECHAZO");
    ASSERT_EQ(state(), &states().paseMuleta);
    Leave(&states().paseMuleta);
    attacking = false;
    BullAt(0.0f, -2.0f);  // behind him: the back class
    Frame();
    Action("T_ABANICO_RIGHT");
    ASSERT_EQ(state(), &states().paseMuleta);
    Leave(&states().paseMuleta);
    // The muleta to the left hand, the bull at his left side.
    Frame({"X"});
    Until(states().currentIdle);
    BullAt(3.0f, 0.0f, 1.5707964f);
    Frame();
    Action("T_MATAR");
    ASSERT_EQ(state(), &states().muerte);
    for (int i = 0; i < 400 && states().muerte.GetPhase() == DAvezodStateMuerte::kSquaring; ++i) Frame();
    Frame({"D"});
    Frame();
    ASSERT_EQ(states().muerte.GetPhase(), DAvezodStateMuerte::kStarting);
    for (int i = 0; i < 400 && states().muerte.GetPhase() == DAvezodStateMuerte::kStarting; ++i) Frame();
    Frame({"D"});
    Frame();
    ASSERT_EQ(states().muerte.GetPhase(), DAvezodStateMuerte::kKilling);
    EXPECT_EQ(bull.targets.back(), 4);
    bullVoice.Say(0x400004);
    Leave(&states().muerte);

    // --- caught -------------------------------------------------------
    BullAt(0.0f, 1.0f);
    torero.TakeHit();
    ASSERT_EQ(state(), &states().cogida);
    Until(&states().behindBurladero);

    // The whole stream.
    struct Expected {
        std::uint32_t id;
        std::int32_t pase;
        float distance;  // negative: not checked
        std::int32_t banderillas;
        std::uint8_t result;
    };
    std::vector<Expected> expected = {
        {TORERO_PASE_SCORED, 35, 3.0f, 0, 0},   {TORERO_PASE_UNSCORED, 35, 0.0f, 0, 0},
        {TORERO_PASE_SCORED, 44, 0.0f, 0, 0},
    };
    for (int pair = 0; pair < 2; ++pair) {
        for (int i = 0; i < 17; ++i) expected.push_back({TORERO_PROGRESS, 0, 0.0f, 0, 0});
        expected.push_back({TORERO_BANDERILLAS_RUN, 0, 0.0f, 0, 1});
        expected.push_back({TORERO_BANDERILLAS_RESULT, 0, 0.0f, 0, 1});
        expected.push_back({TORERO_PASE_SCORED, 54, -1.0f, 2, 0});
        expected.push_back({TORERO_BANDERILLAS_RUN, 0, 0.0f, 0, 0});
        expected.push_back({TORERO_BANDERILLAS_RESULT, 0, 0.0f, 0, 0});
    }
    expected.push_back({TORERO_SHELTERED, 0, 0.0f, 0, 0});
    expected.push_back({TORERO_PASE_SCORED, 57, 3.0f, 0, 0});
    expected.push_back({TORERO_PASE_SCORED, 64, 2.0f, 0, 0});
    expected.push_back({TORERO_PASE_UNSCORED, 64, 0.0f, 0, 0});
    expected.push_back({TORERO_KILL_RESULT, 0, 0.0f, 0, 1});
    expected.push_back({TORERO_PASE_SCORED, 70, -1.0f, 0, 0});
    expected.push_back({TORERO_KILL_RESULT, 0, 0.0f, 0, 0});
    expected.push_back({TORERO_COGIDA_END, 0, 0.0f, 0, 0});

    ASSERT_EQ(log.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& got = log.events[i];
        const Expected& want = expected[i];
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.pase, want.pase);
        if (want.distance >= 0.0f) {
            EXPECT_NEAR(got.distance, want.distance, 1e-3f);
        }
        EXPECT_EQ(got.banderillas, want.banderillas);
        EXPECT_EQ(got.result, want.result);
    }
    // The gauge filled to 17 of 25 polls.
    EXPECT_FLOAT_EQ(log.events[3 + 16].progress, 68.0f);
}

}  // namespace
