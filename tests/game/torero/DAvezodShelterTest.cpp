// The shelters: the walk into a burladero with another occupant, the exits
// left free, the return at the end of a tercio, the banderillas total and
// the olivo.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrasto.h"
#include "testkit/ToreroStage.h"

namespace {

using testkit::ToreroStage;

class Occupant : public GBurladeroNotifier {
public:
    void OnBurladeroNotice(std::int32_t argument, std::int32_t value) override
    {
        notices.push_back({argument, value});
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> notices;
};

// A burladero of three marks at z = 10 from x = -1 to 1, facing +Z; the
// torero just in front of its first end, facing it.
struct ShelterStage : ToreroStage {
    explicit ShelterStage(int phase = 2)
    {
        EXPECT_TRUE(SetTercio(phase));
        burladero = AddBurladero(-1.0f, 10.0f, 3);
        PlaceTorero(-1.0f, 8.5f);
        PlaceBull(0.0f, -10.0f);
    }
    bool Listed() const
    {
        const auto& o = burladero->occupants;
        return std::find(o.begin(), o.end(), torero.GetController()) != o.end();
    }
    // T_JUMP with the shelter offered, then walked in.
    void WalkIn()
    {
        Step(0.0f);
        ASSERT_EQ(Data().shelterResult, 1);
        Send("T_JUMP");
        ASSERT_EQ(State(), &States().autoState);
        ASSERT_TRUE(StepUntilLeft(&States().autoState, 0.05f, 200));
        ASSERT_EQ(State(), &States().burladero);
        ASSERT_TRUE(StepUntilLeft(&States().burladero));
        ASSERT_EQ(State(), &States().behindBurladero);
    }
    // Out by the given side's walk, back to idle.
    void WalkOut(const char* action)
    {
        Send(action);
        ASSERT_NE(States().behindBurladero.GetExit(), 0) << action;
        ASSERT_TRUE(StepUntilLeft(&States().behindBurladero));
        ASSERT_EQ(State(), States().currentIdle);
    }
    GBurladero* burladero = nullptr;
};

TEST(DAvezodShelter, ExitsLeftFreeByTheOtherOccupant)
{
    ShelterStage s;
    struct Case {
        std::int32_t other;
        const char* action;
        std::int32_t exit;
    };
    const Case cases[] = {{0, "T_WALK_RIGHT", 1}, {0, "T_WALK_LEFT", 2}, {1, "T_RUN_RIGHT", 1},
                          {1, "T_WALK_LEFT", 0},  {2, "T_ROTATE_RIGHT", 0}, {2, "T_ROTATE_LEFT", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other << " " << c.action);
        s.Controller().ChangeState(&s.States().behindBurladero);
        s.States().behindBurladero.SetJoined(nullptr, c.other);
        s.Send(c.action);
        EXPECT_EQ(s.States().behindBurladero.GetExit(), c.exit);
        s.Controller().ChangeState(s.States().currentIdle);
    }
}

TEST(DAvezodShelter, WalksInBesideAnotherOccupantAndLeavesItsPlaceOnTheWayOut)
{
    ShelterStage s;
    Occupant other;
    s.burladero->AddOccupant(&other);
    s.WalkIn();
    // He came from the first end (side 0): the other is told 2, and his
    // own way out is the right.
    EXPECT_EQ(s.Data().approachSide, 0);
    ASSERT_EQ(other.notices.size(), 1u);
    EXPECT_EQ(other.notices[0], std::make_pair(0, 2));
    EXPECT_EQ(s.States().behindBurladero.GetOtherSide(), 1);
    EXPECT_TRUE(s.Listed());
    EXPECT_NEAR(s.Data().root->Translate.x, -1.0f, 1e-3f);
    EXPECT_NEAR(s.Data().root->Translate.z, 10.0f, 1e-3f);
    EXPECT_TRUE(s.burladero->IsFull());
    s.WalkOut("T_WALK_RIGHT");
    EXPECT_FALSE(s.Listed());

    // Alone now: in again without counting himself, out by either side.
    s.burladero->RemoveOccupant(&other);
    s.PlaceTorero(-1.0f, 8.5f);
    s.WalkIn();
    EXPECT_EQ(s.States().behindBurladero.GetOtherSide(), 0);
    EXPECT_EQ(other.notices.size(), 1u);
    s.WalkOut("T_WALK_LEFT");
    EXPECT_TRUE(s.burladero->occupants.empty());
}

TEST(DAvezodShelter, ControllerGoingLeavesNoOccupant)
{
    // Gone while still stepping in, and gone from behind the burladero.
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind);
        ShelterStage s;
        s.Step(0.0f);
        s.Send("T_JUMP");
        ASSERT_TRUE(s.StepUntilLeft(&s.States().autoState, 0.05f, 200));
        ASSERT_EQ(s.State(), &s.States().burladero);
        if (behind) {
            ASSERT_TRUE(s.StepUntilLeft(&s.States().burladero));
        }
        ASSERT_TRUE(s.Listed());
        ASSERT_TRUE(s.SetTercio(3));
        EXPECT_TRUE(s.burladero->occupants.empty());
    }
}

TEST(DAvezodShelter, ReturnAtTheEndOfATercio)
{
    {
        SCOPED_TRACE("quick, near the burladero");
        ShelterStage s;
        s.torero.ReturnToIdle(1);
        ASSERT_EQ(s.State(), &s.States().behindBurladero);
        EXPECT_FLOAT_EQ(s.Data().root->Translate.x, 0.0f);  // the path's last mark
        EXPECT_FLOAT_EQ(s.Data().root->Translate.z, 10.0f);
        // Sheltered, nothing sends him elsewhere.
        s.torero.ReturnToIdle(0);
        EXPECT_EQ(s.State(), &s.States().behindBurladero);
    }
    {
        SCOPED_TRACE("walked, near the burladero");
        ShelterStage s;
        s.torero.ReturnToIdle(0);
        ASSERT_EQ(s.State(), &s.States().autoState);
        s.torero.ReturnToIdle(1);  // ignored on the way
        EXPECT_EQ(s.State(), &s.States().autoState);
        ASSERT_TRUE(s.StepUntilLeft(&s.States().autoState, 0.05f, 400));
        EXPECT_EQ(s.State(), &s.States().behindBurladero);
    }
    {
        SCOPED_TRACE("from mid-ring");
        ShelterStage s;
        s.PlaceTorero(3.0f, 0.0f, 1.0f);
        s.torero.ReturnToIdle(0);
        ASSERT_EQ(s.State(), &s.States().behindBurladero);
        EXPECT_FLOAT_EQ(s.Data().root->Translate.x, 0.0f);  // the middle mark
        EXPECT_FLOAT_EQ(s.Data().root->Translate.z, 10.0f);
        EXPECT_FLOAT_EQ(s.Data().root->Rotate.y, 0.0f);
    }
}

TEST(DAvezodShelter, ShelteredReportedFromTheFourthBanderilla)
{
    for (const std::int32_t total : {3, 4}) {
        SCOPED_TRACE(total);
        ShelterStage s(3);
        s.torero.SetBullAttacking(true);
        s.Send("T_PASE1_END", 9);
        ASSERT_EQ(s.State(), &s.States().paseBanderillas);
        s.SendBull(0x400002, 2);
        s.Data().banderillasTotal = total;
        EXPECT_FALSE(s.torero.GetTrasto()->IsVisible());
        EXPECT_EQ(s.Data().paseAllowed, 0);
        s.torero.ReturnToIdle(1);
        ASSERT_EQ(s.State(), &s.States().behindBurladero);
        const auto ids = s.log.Ids();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), TORERO_SHELTERED), total >= 4 ? 1 : 0);
        EXPECT_EQ(s.Data().banderillasPlaced, 0);
        EXPECT_TRUE(s.torero.GetTrasto()->IsVisible());
        EXPECT_EQ(s.Data().walkRecords, &s.Data().records.walkBanderillas);
        EXPECT_EQ(s.Data().runRecords, &s.Data().records.runBanderillas);
        EXPECT_EQ(s.Data().citeAllowed, 1);
        EXPECT_EQ(s.Data().paseAllowed, 1);
    }
}

TEST(DAvezodShelter, OlivoEndsBehindTheNearestBurladero)
{
    ShelterStage s;
    s.PlaceTorero(5.0f, 0.0f);
    s.Data().shelterResult = 2;  // facing the barrera
    s.Send("T_JUMP");
    ASSERT_EQ(s.State(), &s.States().olivo);
    ASSERT_TRUE(s.StepUntilLeft(&s.States().olivo));
    EXPECT_EQ(s.State(), &s.States().behindBurladero);
    EXPECT_FLOAT_EQ(s.Data().root->Translate.x, 0.0f);
    EXPECT_FLOAT_EQ(s.Data().root->Translate.z, 10.0f);
}

}  // namespace

namespace {

// The cloth reloaded while he walks back to the shelter at the end of a
// tercio: the walk's later points play on the new cloth's clips, never on
// the controller the reload freed.
TEST(DAvezodShelter, AClothReloadedDuringTheWalkBackIsTheOneTheWalkDrives)
{
    ShelterStage s;
    s.torero.ReturnToIdle(0);
    ASSERT_EQ(s.State(), &s.States().autoState);
    ASSERT_GT(s.States().autoState.GetPoints().size(), 1u);
    s.Step(0.05f);
    GTrasto* capote = s.Data().tool;
    ASSERT_NE(capote, nullptr);
    ASSERT_TRUE(s.torero.LoadTrastoInto(&s.scene, "CAPOTE", s.capoteGroup, 0));
    ASSERT_NE(capote->GetAnimController(), nullptr);
    ASSERT_TRUE(s.StepUntilLeft(&s.States().autoState, 0.05f, 400));
    EXPECT_EQ(s.State(), &s.States().behindBurladero);
}

TEST(DAvezodShelter, ATercioEndingMidWalkLeavesNoFreedToolBehind)
{
    // The walk held the capote as its second model; the next tercios free it
    // and load their own tools while the walk is still marked as running.
    ShelterStage s;
    s.Step(0.0f);
    ASSERT_EQ(s.Data().shelterResult, 1);
    s.Send("T_JUMP");
    ASSERT_EQ(s.State(), &s.States().autoState);
    s.Step(0.05f);
    ASSERT_TRUE(s.States().autoState.IsRunning());
    for (int phase : {3, 4, 2}) {
        SCOPED_TRACE(phase);
        ASSERT_TRUE(s.SetTercio(phase));
        EXPECT_EQ(s.State(), s.States().currentIdle);
        s.Step(0.05f);
        EXPECT_EQ(s.State(), s.States().currentIdle);
    }
}

}  // namespace
