// The shared input handling and return to idle of the torero's controllers,
// against a recording state made current.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Transform.h"
#include "framework/GInputButton.h"
#include "framework/GInputLogic.h"
#include "framework/GSubject.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/GBanderillas.h"
#include "game/shell/GJ4Follower.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodData.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrapo.h"
#include "testkit/GraphFixture.h"

namespace {

// Records every call with the action the state was given.
class RecordingState : public DAvezodGenericState {
public:
    // One entry per call, in order. Comparing the whole list therefore also proves that no other
    // recorded handler ran.
    std::vector<std::string> calls;
    void OnMove(DAvezodStateRecord& r) override { calls.push_back("move " + r.action); }
    void OnJump(DAvezodStateRecord& r) override { calls.push_back("jump " + r.action); }
    void OnChange(DAvezodStateRecord&) override { calls.push_back("change"); }
    void OnCogida(DAvezodStateRecord&) override { calls.push_back("cogida"); }
    // The side comes first, then the index: a left pase 11 reads "pase 1 11". Left is 1 and right
    // is 0 throughout the expected lists.
    void OnPase(DAvezodStateRecord& r) override { calls.push_back(Format("pase", r.side, r.pase)); }
    void OnCiteStart(DAvezodStateRecord& r) override { calls.push_back(Format("cite", r.side, r.kind)); }
    void OnCiteEnd(DAvezodStateRecord&) override { calls.push_back("citeEnd"); }
    void OnPaseEnd(DAvezodStateRecord&) override { calls.push_back("paseEnd"); }
    void OnMatar(DAvezodStateRecord&) override { calls.push_back("matar"); }
    // The side is written as a fixed 0, so the contact tests depend on the pase index alone.
    void OnBullContact(DAvezodStateRecord& r) override { calls.push_back(Format("contact", 0, r.pase)); }
    void OnBullEvent(DAvezodStateRecord&) override { calls.push_back("bull"); }
    static std::string Format(const char* what, std::uint32_t a, std::uint32_t b)
    {
        return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b);
    }
    void OnIdle(DAvezodStateRecord& r) override { calls.push_back("idle " + std::to_string(r.idleFlag)); }
    // Enter and exit are recorded too, so a test can tell a real re-entry of the state from a mere
    // OnIdle call.
    bool OnEnter(DAvezodStateRecord&) override
    {
        calls.push_back("enter");
        return true;
    }
    bool OnExit(DAvezodStateRecord&) override
    {
        calls.push_back("exit");
        return true;
    }
};

// Sees the event after the controller did.
class LaterObserver : public GObserver {
public:
    std::vector<std::string> seen;
    void Notify(const GEvent& event) override
    {
        // The cast holds because Send, the one place that calls this observer, passes it input
        // logic events.
        seen.push_back(static_cast<const GInputLogicEvent&>(event).GetActionName());
    }
};

// Holds what a controller works on. The controllers are given states by reference and data by
// pointer, and the tests create them as locals, so they are gone before these members are.
struct ControllerFixture : ::testing::Test {
    DAvezodStates states;
    DAvezodData data;
    RecordingState idle;
    GInputLogic logic;
    GJ4Follower follower;

    ControllerFixture()
    {
        // Must be in place before a controller is built, since the controller takes its first
        // state from here. With the recording state as idle, the handler calls end up in
        // idle.calls.
        states.currentIdle = &idle;
        data.states = &states;
        data.phase = 2;
        data.follower = &follower;
        for (const char* name : {"T_WALK_FORWARD", "T_WALK_BACKWARD", "T_WALK_LEFT", "T_ROTATE_RIGHT", "T_ROTATE_LEFT", "T_RUN_FORWARD", "T_MOVE_NECK_START",
                                 "T_MOVE_NECK", "T_MOVE_NECK_END", "T_JUMP", "T_CHANGE_FOLLOWER", "COGIDA",
                                 "T_ALIGN_START", "T_CAPOTE_LOCATOR", "UNLOAD_ALL_CLIPS", "T_CHANGE"}) {
            EXPECT_EQ(logic.AddRule(name, "NOACTION,FALSE:B(A,1)"), kRuleEntered) << name;
        }
        // A second rule for the same action, reached with index 1 in Send. It ties the neck
        // movement to the right turn, while the rule at index 0 names no action and so gives no
        // direction.
        EXPECT_EQ(logic.AddRule("T_MOVE_NECK", "T_ROTATE_RIGHT,TRUE:B(C,1,FALSE)"), kRuleEntered);
        // The run names the walk it is based on. The disabled run needs this link to find the
        // action it falls back to.
        EXPECT_EQ(logic.AddRule("T_RUN_LEFT", "T_WALK_LEFT,TRUE:B(B,1)"), kRuleEntered);
    }

    // Delivers the action as the input logic would: controller first.
    void Send(DUdizazOZ& controller, const std::string& action, GObserver* later = nullptr, std::size_t rule = 0)
    {
        GInputLogicEvent event(&logic, logic.GetRules(action).at(rule));
        controller.Notify(event);
        if (later != nullptr) later->Notify(event);
    }
};

// Construction makes idle current without recording an enter, which is why other tests can compare
// idle.calls without clearing it first.
TEST_F(ControllerFixture, ConstructionStartsIdle)
{
    DUdizazOZ1 controller(states, &data);
    EXPECT_EQ(controller.GetState(), &idle);
}

// From T_MOVE_NECK_START to T_MOVE_NECK_END the direction input belongs to the neck. The walk sent
// in between is dropped, not kept for later: the final list holds a single move, the one sent
// after the end.
TEST_F(ControllerFixture, NeckMovementBlocksWalking)
{
    DUdizazOZ1 controller(states, &data);
    Send(controller, "T_MOVE_NECK_START");
    Send(controller, "T_WALK_FORWARD");
    Send(controller, "T_MOVE_NECK");  // no cursor and no direction: nothing moves
    EXPECT_EQ(data.neckYaw, 0.0f);
    Send(controller, "T_MOVE_NECK", nullptr, 1);  // held with the right turn
    // One event turns the neck by 0.02, from 0 to 0.02.
    EXPECT_FLOAT_EQ(data.neckYaw, 0.02f);
    EXPECT_TRUE(idle.calls.empty());
    EXPECT_TRUE(controller.IsNeckMoving());
    Send(controller, "T_MOVE_NECK_END");
    EXPECT_FALSE(controller.IsNeckMoving());
    EXPECT_EQ(data.neckReturning, 1);
    Send(controller, "T_WALK_FORWARD");
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"move T_WALK_FORWARD"}));
}

// With running disabled the controller puts the walk action and its rule into its own record. It
// must not rewrite the event, because observers after it still expect the run that was pressed.
TEST_F(ControllerFixture, DisabledRunReachesTheStateAsTheWalkAndLeavesTheEventAlone)
{
    DUdizazOZ1 controller(states, &data);
    LaterObserver later;
    Send(controller, "T_RUN_LEFT", &later);
    data.runningDisabled = 1;
    Send(controller, "T_RUN_LEFT", &later);
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"move T_RUN_LEFT", "move T_WALK_LEFT"}));
    EXPECT_EQ(controller.GetRecord().rule, logic.GetRules("T_WALK_LEFT").front());
    EXPECT_EQ(later.seen, (std::vector<std::string>{"T_RUN_LEFT", "T_RUN_LEFT"}));
}

TEST_F(ControllerFixture, FollowerTogglesAndCogida)
{
    DUdizazOZ2 controller(states, &data);
    struct Case {
        std::uint32_t before, afterOne, afterTwo;
    };
    // Modes 0 and 1 swap with each press, so two presses lead back to the start. Mode 3 is not
    // part of the toggle and stays.
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{3, 3, 3}}) {
        follower.SetMode(c.before);
        Send(controller, "T_CHANGE_FOLLOWER");
        EXPECT_EQ(follower.GetMode(), c.afterOne) << c.before;
        Send(controller, "T_CHANGE_FOLLOWER");
        EXPECT_EQ(follower.GetMode(), c.afterTwo) << c.before;
    }
    Send(controller, "T_ALIGN_START");
    EXPECT_TRUE(follower.IsAlongLine());
    Send(controller, "COGIDA");
    // Neither the locator nor the clip unloading has anything to act on here.
    Send(controller, "T_CAPOTE_LOCATOR");
    Send(controller, "UNLOAD_ALL_CLIPS");
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"cogida"}));
}

// With the capote changed, one press of the jump gives two state calls, first the change and then
// the jump. In the school the change is left out.
TEST_F(ControllerFixture, JumpWithTheCapoteChangedBringsItBackThenJumps)
{
    DUdizazOZ1 controller(states, &data);
    GCapote capote;
    data.tool = &capote;
    Send(controller, "T_JUMP");
    // The recording state only notes OnChange and doesn't toggle anything, so the capote is still
    // changed at the third jump. That makes inSchool the sole reason why no change is called
    // there.
    capote.ToggleChanged();
    Send(controller, "T_JUMP");
    data.inSchool = 1;  // the school has no changed capote to bring back
    Send(controller, "T_JUMP");
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"jump T_JUMP", "change", "jump T_JUMP", "jump T_JUMP"}));
    // The capote is a local and goes before the fixture's data, so the pointer is taken back
    // first.
    data.tool = nullptr;
}

TEST_F(ControllerFixture, ReturnToIdleClearsSpeedsExceptWhenCaught)
{
    DUdizazOZ3 controller(states, &data);
    data.forwardSpeed = 2.0f;
    data.turnSpeed = 1.0f;
    // Idle is already the current state, and still it is left and entered again before OnIdle gets
    // the flag.
    controller.ReturnToIdle(1);
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"exit", "enter", "idle 1"}));
    EXPECT_EQ(data.forwardSpeed, 0.0f);
    EXPECT_EQ(data.turnSpeed, 0.0f);

    // A caught torero has to stay caught: from this state ReturnToIdle does nothing, and the speed
    // set below survives it. The list is cleared because changing the state has itself called
    // idle.
    controller.ChangeState(&states.cogida);
    idle.calls.clear();
    data.forwardSpeed = 2.0f;
    controller.ReturnToIdle(0);
    EXPECT_EQ(controller.GetState(), &states.cogida);
    EXPECT_EQ(data.forwardSpeed, 2.0f);
    EXPECT_TRUE(idle.calls.empty());
}

// One pase or cite action on the controller of a phase, with the capote or
// muleta changed or not, a muleta class and the bull's side.
struct TercioCase {
    int phase;
    bool changed;
    // Takes the values of DAvezodActions::MuletaClassForAngle and matters in the phase 4 cases.
    std::int32_t muletaClass;
    bool bullInFront;
    const char* action;
    const char* expected;  // the state call, "" for none
};

// Runs each action through the controller of its phase and checks the side and index that reach
// the state. An action may depend on the phase, on the cloth being changed and on the muleta
// class. T_QUITE and the normal banderillas cite have no side in their name and take it from
// bullInFront, in opposite ways: with the bull in front the quite gives 1 and the cite 0.
TEST_F(ControllerFixture, TercioActionsBecomeStateEvents)
{
    const TercioCase cases[] = {
        {2, false, 0, false, "T_VERONICA_LEFT", "pase 1 0"},
        {2, true, 0, false, "T_VERONICA_LEFT", ""},
        {2, false, 0, false, "T_MARIPOSA_LEFT", ""},
        {2, true, 0, false, "T_MARIPOSA_LEFT", "pase 1 11"},
        {2, true, 0, false, "T_GAONERA_RIGHT", "pase 0 4"},
        {2, false, 0, false, "T_CAPOTAZO_RIGHT", "pase 0 10"},
        {2, false, 0, false, "T_QUITE", "pase 0 12"},
        {2, false, 0, true, "T_QUITE", "pase 1 12"},
        {2, false, 0, false, "T_CITE_START", "cite 0 0"},
        {2, false, 0, false, "T_CHANGE", "change"},
        {3, false, 0, false, "T_CITE_BANDERILLAS_NORMAL", "cite 1 0"},
        {3, false, 0, true, "T_CITE_BANDERILLAS_NORMAL", "cite 0 0"},
        {3, false, 0, false, "T_CITE_BANDERILLAS_JUMP_LEFT", "cite 1 2"},
        {3, false, 0, false, "T_CITE_BANDERILLAS_FOOT_RIGHT", "cite 0 1"},
        {4, false, 0, false, "T_DERECHAZO", "pase 0 2"},
        {4, true, 0, false, "T_NATURAL", "pase 1 2"},
        {4, false, 0, false, "T_TIRON", "pase 0 5"},
        {4, true, 0, false, "T_TIRON", ""},
        {4, false, 1, false, "T_DERECHAZO", ""},
        {4, false, 1, false, "T_DOBLON_LEFT", "pase 1 1"},
        {4, false, 2, false, "T_KIKIRIKI", "pase 1 5"},
        {4, false, 2, false, "T_MATAR", ""},  // muleta in the right hand
        {4, false, 0, false, "T_CITE_END", "citeEnd"},
    };
    for (const TercioCase& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " phase " + std::to_string(c.phase));
        // A capote serves in phase 4 as well, since these cases need nothing from the cloth but
        // its changed flag.
        GCapote cloth;
        if (c.changed) cloth.ToggleChanged();
        data.tool = &cloth;
        data.phase = static_cast<std::uint32_t>(c.phase);
        // Reset for each case so that nothing a previous action did to the flags can make the next
        // one be refused.
        data.citeAllowed = data.paseAllowed = 1;
        data.citeInProgress = data.paseInProgress = 0;
        data.bullInFront = c.bullInFront;
        data.muletaClass = c.muletaClass;
        // Some actions occur more than once, and adding the same rule again is accepted. Send
        // takes index 0, so the extra copies make no difference.
        EXPECT_EQ(logic.AddRule(c.action, "NOACTION,FALSE:B(D,1)"), kRuleEntered);
        std::unique_ptr<DUdizazOZ> controller;
        if (c.phase == 2) controller = std::make_unique<DUdizazOZ1>(states, &data);
        if (c.phase == 3) controller = std::make_unique<DUdizazOZ2>(states, &data);
        if (c.phase == 4) controller = std::make_unique<DUdizazOZ3>(states, &data);
        idle.calls.clear();
        Send(*controller, c.action);
        // An empty expectation becomes an empty list, so a refused action must cause no state call
        // whatsoever.
        const std::vector<std::string> expected =
            *c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{};
        EXPECT_EQ(idle.calls, expected);
        data.tool = nullptr;
    }
}

TEST_F(ControllerFixture, KneelingTakesOnlyThePortagayolaAndTheKillNeedsTheBullAside)
{
    // On his knees the veronica keys start the portagayola (index 9); the
    // knees state is not a recording one, so the record tells.
    for (const char* action : {"T_VERONICA_LEFT", "T_BELMONTINA_RIGHT"}) {
        EXPECT_EQ(logic.AddRule(action, "NOACTION,FALSE:B(D,1)"), kRuleEntered);
    }
    DUdizazOZ1 capote(states, &data);
    data.citeAllowed = data.paseAllowed = 1;
    capote.ChangeState(&states.knees);
    // 99 is a marker that neither action would write. If it is still there after the belmontina,
    // the controller refused it before filling in the record.
    capote.GetRecord().pase = 99;
    Send(capote, "T_BELMONTINA_RIGHT");
    EXPECT_EQ(capote.GetRecord().pase, 99u);
    Send(capote, "T_VERONICA_LEFT");
    EXPECT_EQ(capote.GetRecord().pase, 9u);
    EXPECT_EQ(capote.GetRecord().side, 1u);

    // T_MATAR: muleta in the left hand, back class, the bull off his side.
    testkit::Ref<j4Transform> root = testkit::MakeNode<j4Transform>("Matador");
    testkit::Ref<j4Transform> bull = testkit::MakeNode<j4Transform>("Toro");
    data.root = root.get();
    data.bullNode = bull.get();
    EXPECT_EQ(logic.AddRule("T_MATAR", "NOACTION,FALSE:B(D,1)"), kRuleEntered);
    DUdizazOZ3 muleta(states, &data);
    GMuleta cloth;
    cloth.ToggleChanged();
    data.tool = &cloth;
    // The loop value gives the position (3, 0, 0) and then (0, 0, 3): the same distance from the
    // root at the origin, so the direction alone decides whether the kill is let through.
    for (const float x : {3.0f, 0.0f}) {  // to his side, then straight ahead
        bull->SetTranslate(Vector3D{x, 0.0f, 3.0f - x});
        // Set again for each position, so both start from the back class whatever the last action
        // left behind.
        data.muletaClass = 2;
        idle.calls.clear();
        Send(muleta, "T_MATAR");
        EXPECT_EQ(idle.calls, x != 0.0f ? std::vector<std::string>{"matar"} : std::vector<std::string>{}) << x;
    }
    data.tool = nullptr;
    data.root = data.bullNode = nullptr;
}

// Shows two separate reasons to refuse. The cite is allowed in general but one is already running;
// for the pase the permission itself is missing.
TEST_F(ControllerFixture, BusyCitesAndPasesAreRefused)
{
    DUdizazOZ2 banderillas(states, &data);
    data.citeAllowed = 1;
    data.citeInProgress = 1;
    EXPECT_EQ(logic.AddRule("T_CITE_BANDERILLAS_NORMAL", "NOACTION,FALSE:B(D,1)"), kRuleEntered);
    Send(banderillas, "T_CITE_BANDERILLAS_NORMAL");
    EXPECT_TRUE(idle.calls.empty());

    DUdizazOZ1 capote(states, &data);
    data.paseAllowed = 0;
    EXPECT_EQ(logic.AddRule("T_VERONICA_RIGHT", "NOACTION,FALSE:B(D,1)"), kRuleEntered);
    Send(capote, "T_VERONICA_RIGHT");
    EXPECT_TRUE(idle.calls.empty());
}

// Keeps every score the torero reports.
class ScoreRecorder : public GObserver {
public:
    std::vector<DAvezodBullFightEvent> scores;
    // Stores a copy, since the event need not live longer than this call. The cast relies on the
    // recorder observing TORERO_PASE_SCORED and no other id.
    void Notify(const GEvent& event) override { scores.push_back(static_cast<const DAvezodBullFightEvent&>(event)); }
};

// Follows reports from the bull through three controllers that share one data object. Part of what
// they cause goes to the current state, part goes into data, and the scores leave through
// data.source, where the recorder picks them up. The recorder's list grows over the whole test, so
// the indexes 0 to 2 depend on the order of the steps.
TEST_F(ControllerFixture, BullReports)
{
    GSubject torero;
    // The id must be registered before the recorder observes it, as Observe needs an existing
    // source.
    ASSERT_TRUE(torero.RegisterEvent(TORERO_PASE_SCORED));
    data.source = &torero;
    ScoreRecorder recorder;
    ASSERT_TRUE(recorder.Observe(TORERO_PASE_SCORED));
    testkit::Ref<j4Transform> root = testkit::MakeNode<j4Transform>("Matador");
    testkit::Ref<j4Transform> bullNode = testkit::MakeNode<j4Transform>("Toro");
    // With the root at the origin the distance is the square root of 9 + 16, which is the 5
    // expected in the scores.
    bullNode->SetTranslate(Vector3D{3.0f, 0.0f, 4.0f});
    data.root = root.get();
    data.bullNode = bullNode.get();

    DUdizazOZ1 capote(states, &data);
    GSubject bull;
    // This id reaches the state as a contact with pase index 13. No score comes from it: the first
    // one recorded below is that of the banderillas.
    capote.Notify(GEvent(&bull, 0x40000A));
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"contact 0 13"}));

    // Banderillas placed: the pair leaves his hands, he walks and runs
    // without them, no cite or pase until he shelters, and the placing
    // height scores with the sticks the bull counted.
    DUdizazOZ2 banderillas(states, &data);
    // Overrides SetVisible to keep the last request, so the test sees the pair being hidden
    // without having a graph for it.
    struct Pair : GBanderillas {
        int shown = 1;
        void SetVisible(bool visible) override { shown = visible ? 1 : 0; }
    } pair;
    data.tool = &pair;
    idle.calls.clear();
    data.citeAllowed = data.paseAllowed = 1;
    data.banderillasHeight = 2;
    GBullBullFightEvent placed(&bull, 0x400002);
    // Two sticks per report. The event is sent twice to show that the total adds up, 2 + 2 = 4,
    // while banderillasPlaced stays a plain flag of 1.
    placed.parameter = 2;
    banderillas.Notify(placed);
    banderillas.Notify(placed);
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"bull", "bull"}));
    EXPECT_EQ(pair.shown, 0);
    EXPECT_EQ(data.citeAllowed, 0);
    EXPECT_EQ(data.paseAllowed, 0);
    EXPECT_EQ(data.banderillasPlaced, 1);
    EXPECT_EQ(data.banderillasTotal, 4);
    EXPECT_EQ(data.walkRecords, &data.records.walkBanderillasAlone);
    EXPECT_EQ(data.runRecords, &data.records.runBanderillasAlone);
    ASSERT_EQ(recorder.scores.size(), 2u);
    // A placing height of 2 scores as pase 54.
    EXPECT_EQ(recorder.scores[0].pase, 54);
    EXPECT_FLOAT_EQ(recorder.scores[0].distance, 5.0f);
    EXPECT_EQ(recorder.scores[0].banderillas, 2);
    data.tool = nullptr;

    // The sword went in: it leaves his hand and the kill scores 70.
    DUdizazOZ3 muleta(states, &data);
    testkit::Ref<j4Transform> sword = testkit::MakeNode<j4Transform>("Espada");
    GJ4ObjBase swordObject(sword.get());
    // The controller hides the sword through this object, and the node's Visible flag shows the
    // result.
    data.swordObject = &swordObject;
    idle.calls.clear();
    muleta.Notify(GBullBullFightEvent(&bull, 0x400004));
    EXPECT_EQ(sword->Visible, 0);
    ASSERT_EQ(recorder.scores.size(), 3u);
    EXPECT_EQ(recorder.scores[2].pase, 70);
    EXPECT_FLOAT_EQ(recorder.scores[2].distance, 5.0f);
    // A missed kill and missed banderillas are observed and ignored.
    muleta.Notify(GBullBullFightEvent(&bull, 0x400005));
    banderillas.Notify(GBullBullFightEvent(&bull, 0x400003));
    EXPECT_EQ(recorder.scores.size(), 3u);
    EXPECT_TRUE(idle.calls.empty());
    // The pointers refer to locals of this test and are cleared before those go out of scope.
    data.swordObject = nullptr;
    data.root = data.bullNode = nullptr;
}

// The gauge is the share of runGaugeLength for which the button has been held, in percent. With a
// length of 25, 1 poll gives 4, 8 give 32 and 25 give 100; 40 would give 160 and is held at 100. A
// length of 0 reports 100 at once.
TEST_F(ControllerFixture, BanderillasRunReportsTheGaugeWhileAPaseIsAllowed)
{
    GSubject torero;
    ASSERT_TRUE(torero.RegisterEvent(TORERO_PROGRESS));
    data.source = &torero;
    data.runGaugeLength = 25;
    struct Progress : GObserver {
        std::vector<float> seen;
        void Notify(const GEvent& e) override { seen.push_back(static_cast<const DAvezodBullFightEvent&>(e).progress); }
    } progress;
    ASSERT_TRUE(progress.Observe(TORERO_PROGRESS));
    ASSERT_EQ(logic.AddRule("T_PASE1", "NOACTION,FALSE:B(D,1)"), kRuleEntered);
    DUdizazOZ2 controller(states, &data);
    // Makes an event as if the button had been down for the given number of polls. The event gets
    // a pointer to the local button, so the controller has to be notified before the lambda
    // returns.
    const auto press = [&](std::uint32_t held) {
        GInputButton button("D");
        button.value = 1;
        button.heldPolls = held;
        GInputLogicEvent event(&logic, logic.GetRules("T_PASE1").front());
        event.GetData().AddButton(&button);
        controller.Notify(event);
    };
    data.paseAllowed = 0;
    // Sent while no pase is allowed. It would have reported 20, and the list at the end must not
    // contain that value.
    press(5);
    data.paseAllowed = 1;
    for (const std::uint32_t held : {1u, 8u, 25u, 40u}) press(held);
    data.runGaugeLength = 0;  // no gauge: full at once
    press(1);
    EXPECT_EQ(progress.seen, (std::vector<float>{4.0f, 32.0f, 100.0f, 100.0f, 100.0f}));
    data.source = nullptr;
}

// The capote phase's move and idle states on a bare root node, with speeds
// that add up exactly.
struct MoveFixture : ControllerFixture {
    testkit::Ref<j4Transform> rootRef = testkit::MakeNode<j4Transform>("Matador");
    // Bound to rootRef, which therefore has to be declared before it.
    j4Transform& root = *rootRef;
    MoveFixture()
    {
        data.root = &root;
        data.frameStep = 1.0f / 60.0f;
        // The base constructor has already made the recording state idle. These lines put the real
        // states in its place, so the tests below see actual movement instead of recorded calls.
        states.currentMove = &states.move1;
        states.currentIdle = &states.noMove1;
        for (std::size_t d = 0; d < 4; ++d) {
            // The first number is the speed gained per step and the second the top speed. The walk
            // and run values are sums of powers of two, which floats add without rounding, so
            // tests may compare speeds with EXPECT_EQ. The index in the clip name tells which
            // direction's record was picked.
            data.records.walkCapote[d].Set("Walk" + std::to_string(d), 0.125f, 0.5f, 0);
            data.records.runCapote[d].Set("Run" + std::to_string(d), 0.25f, 1.0f, 0);
        }
        // Index 0 is the right turn and index 1 the left one.
        data.records.turn[0].Set("TurnR", 0.01f, 0.05f, 0);
        data.records.turn[1].Set("TurnL", 0.01f, 0.05f, 0);
        // These point at whole sets of records. A change of capote or muleta redirects the
        // pointers and leaves the records alone.
        data.walkRecords = &data.records.walkCapote;
        data.runRecords = &data.records.runCapote;
        data.turnRecords = &data.records.turn;
        data.neutralClip = "Neutral";
    }
};

// Both walks arrive in the same frame, with no Update between them. The second is ignored and
// doesn't cancel the first: the mask holds forward alone and the speed is one step of 0.125. The
// root has moved too, so the movement is applied on the event itself.
TEST_F(MoveFixture, FirstOfOppositeDirectionsWins)
{
    DUdizazOZ1 controller(states, &data);
    Send(controller, "T_WALK_FORWARD");
    Send(controller, "T_WALK_BACKWARD");
    EXPECT_EQ(controller.GetState(), &states.move1);
    EXPECT_EQ(states.move1.GetMask(), DAvezodStateMove::kWalkForward);
    EXPECT_FLOAT_EQ(data.forwardSpeed, 0.125f);
    EXPECT_GT(root.Translate.z, 0.0f);
}

TEST_F(MoveFixture, TurningAlonePlaysTheSideWalk)
{
    DUdizazOZ1 controller(states, &data);
    Send(controller, "T_ROTATE_RIGHT");
    EXPECT_EQ(states.move1.FrameClip(data), "Walk0");
    EXPECT_NE(root.Rotate.y, 0.0f);
    // Ends the frame. Without it the left turn would meet the right turn of the same frame and
    // lose as the later of two opposites.
    controller.Update();
    Send(controller, "T_ROTATE_LEFT");
    EXPECT_EQ(states.move1.FrameClip(data), "Walk1");
    // Sent in the same frame as the left turn, and the forward walk decides the clip: Walk2
    // replaces the side walk Walk1.
    Send(controller, "T_WALK_FORWARD");
    EXPECT_EQ(states.move1.FrameClip(data), "Walk2");
}

TEST_F(MoveFixture, BrakesAfterARunToExactlyZeroThenStands)
{
    DUdizazOZ1 controller(states, &data);
    // The speed climbs by 0.25 a frame to 1.0 in the fourth, and the fifth shows that it stops at
    // the top speed.
    for (int frame = 0; frame < 5; ++frame) {
        Send(controller, "T_RUN_FORWARD");
        controller.Update();
    }
    EXPECT_EQ(data.forwardSpeed, 1.0f);
    EXPECT_EQ(data.running, 1);
    // An Update without a move event brakes. Above the walk's top speed of 0.5 the run's step of
    // 0.25 is taken off, from there down the walk's step of 0.125. He stays in the move state as
    // long as speed is left.
    for (float expected : {0.75f, 0.5f, 0.375f, 0.25f, 0.125f}) {
        controller.Update();
        EXPECT_EQ(data.forwardSpeed, expected);
        EXPECT_EQ(controller.GetState(), &states.move1);
    }
    // The last 0.125 is used up here, and reaching 0 is what sends him back to idle and clears the
    // running flag.
    controller.Update();
    EXPECT_EQ(data.forwardSpeed, 0.0f);
    EXPECT_EQ(controller.GetState(), &states.noMove1);
    EXPECT_EQ(data.running, 0);
}

TEST_F(MoveFixture, CapoteChangeSwapsRecordsAndReturns)
{
    DUdizazOZ1 controller(states, &data);
    GCapote capote;
    data.tool = &capote;
    Send(controller, "T_CHANGE");
    EXPECT_EQ(controller.GetState(), &states.execClip);
    EXPECT_EQ(states.execClip.GetClip(), "Capote_Backward");
    EXPECT_TRUE(capote.IsChanged());
    EXPECT_EQ(data.runningDisabled, 1);
    EXPECT_EQ(data.walkRecords, &data.records.walkCapoteChanged);
    // The neutral names lie in one array, the pair for the normal capote first. Moving the pointer
    // on by 2 selects the pair for the changed one, and the bull's side still picks 0 or 1 within
    // it.
    EXPECT_EQ(data.neutralNames, data.records.capoteNeutral.data() + 2);
    controller.Update();  // no clip to play: the change is over at once
    EXPECT_EQ(controller.GetState(), &states.noMove1);
    // The same action works as a toggle: a second press plays the opposite clip and restores both
    // the records and the running.
    Send(controller, "T_CHANGE");
    EXPECT_EQ(states.execClip.GetClip(), "Capote_Forward");
    EXPECT_EQ(data.runningDisabled, 0);
    EXPECT_EQ(data.walkRecords, &data.records.walkCapote);
    data.tool = nullptr;
}

TEST_F(MoveFixture, StandingCapoteNeutralFollowsTheBullsSide)
{
    DUdizazOZ1 controller(states, &data);
    data.neutralNames = data.records.capoteNeutral.data();
    testkit::Ref<j4Transform> bull = testkit::MakeNode<j4Transform>("Toro");
    data.bullNode = bull.get();
    for (const float x : {-3.0f, 3.0f}) {
        bull->SetTranslate(Vector3D{x, 0.0f, 1.0f});
        controller.Update();
        // The expected name uses bullInFront as it stands after Update, so the clip has to agree
        // with the side stored in the data.
        EXPECT_EQ(data.neutralClip, data.records.capoteNeutral[data.bullInFront ? 1 : 0]) << x;
    }
    // If the two names were equal, the check in the loop would pass with the wrong index as well.
    EXPECT_NE(data.records.capoteNeutral[0], data.records.capoteNeutral[1]);
}

TEST_F(MoveFixture, MuletaChangeSwapsHandsRecordsAndReturns)
{
    // Replaces the capote states set by the fixture. This has to happen before the controller is
    // built, because it starts in currentIdle.
    states.currentMove = &states.move3;
    states.currentIdle = &states.noMove3;
    data.phase = 4;
    DUdizazOZ3 controller(states, &data);
    GMuleta muleta;
    data.tool = &muleta;
    Send(controller, "T_CHANGE");
    EXPECT_EQ(states.execClip.GetClip(), "Cambiar_Muleta_Right_Left");
    EXPECT_TRUE(muleta.IsChanged());
    // An unchanged muleta is in the right hand and a changed one in the left. Walk and run records
    // have to change together, or he would run with the clips of the other hand.
    EXPECT_EQ(data.walkRecords, &data.records.walkMuletaLeft);
    EXPECT_EQ(data.runRecords, &data.records.runMuletaLeft);
    controller.Update();
    EXPECT_EQ(controller.GetState(), &states.noMove3);
    Send(controller, "T_CHANGE");
    EXPECT_EQ(states.execClip.GetClip(), "Cambiar_Muleta_Left_Right");
    EXPECT_EQ(data.walkRecords, &data.records.walkMuletaRight);
    EXPECT_EQ(data.runRecords, &data.records.runMuletaRight);
    data.tool = nullptr;
}

// Which cite clip each phase's idle state starts.
TEST_F(MoveFixture, EachPhaseCitesItsClip)
{
    struct Case {
        int phase;
        bool changed, bullInFront;
        std::int32_t muletaClass;
        bool bullClose;  // near and facing him: the crossed cite
        const char* action;
        const char* clip;
    };
    // In phase 2 the bull's side picks the clip until the capote is changed; then it is the back
    // cite even with the bull in front. In phase 3 the normal cite goes by the bull's side, the
    // foot and jump cites by their own names. In phase 4 the class gives front, side or pecho and
    // the hand gives the ending, unless the bull is close, which turns it into the crossed cite.
    const Case cases[] = {
        {2, false, false, 0, false, "T_CITE_START", "Cite_Capote_Right"},
        {2, false, true, 0, false, "T_CITE_START", "Cite_Capote_Left"},
        {2, true, true, 0, false, "T_CITE_START", "Cite_Capote_Back"},
        {3, false, true, 0, false, "T_CITE_BANDERILLAS_NORMAL", "Cite_Banderillas_Right"},
        {3, false, false, 0, false, "T_CITE_BANDERILLAS_NORMAL", "Cite_Banderillas_Left"},
        {3, false, false, 0, false, "T_CITE_BANDERILLAS_FOOT_RIGHT", "Cite_Banderillas_Pie_Right"},
        {3, false, false, 0, false, "T_CITE_BANDERILLAS_JUMP_LEFT", "Cite_Banderillas_Salto_Left"},
        {4, false, false, 0, false, "T_CITE_START", "Cite_Front_Right"},
        {4, false, false, 2, false, "T_CITE_START", "Cite_Pecho_Right"},
        {4, true, false, 1, false, "T_CITE_START", "Cite_Side_Left"},
        {4, false, false, 0, true, "T_CITE_START", "Cruzar_Cite_Right"},
        {4, true, false, 0, true, "T_CITE_START", "Cruzar_Cite_Left"},
    };
    testkit::Ref<j4Transform> bull = testkit::MakeNode<j4Transform>("Toro");
    // Half a turn makes the bull look back at the torero from further along z. This holds for all
    // cases, so the distance of 2 or 10 is what separates the crossed cite from the others.
    bull->SetRotate(Vector3D{0.0f, 3.14159265f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.clip);
        GCapote capote;
        GMuleta muleta;
        GTrapo* cloth = c.phase == 4 ? static_cast<GTrapo*>(&muleta) : &capote;
        if (c.changed) cloth->ToggleChanged();
        data.tool = c.phase == 3 ? nullptr : cloth;
        data.phase = static_cast<std::uint32_t>(c.phase);
        data.citeAllowed = 1;
        // The previous case has left this at 1, and a cite in progress would have the next one
        // refused.
        data.citeInProgress = 0;
        bull->SetTranslate(Vector3D{0.0f, 0.0f, c.bullClose ? 2.0f : 10.0f});
        data.bullNode = bull.get();
        std::unique_ptr<DUdizazOZ> controller;
        if (c.phase == 2) {
            // Set before the controller is built, so that it starts in the idle state of its own
            // phase.
            states.currentIdle = &states.noMove1;
            controller = std::make_unique<DUdizazOZ1>(states, &data);
        } else if (c.phase == 3) {
            states.currentIdle = &states.noMove2;
            controller = std::make_unique<DUdizazOZ2>(states, &data);
            EXPECT_EQ(logic.AddRule(c.action, "NOACTION,FALSE:B(D,1)"), kRuleEntered);
        } else {
            states.currentIdle = &states.noMove3;
            controller = std::make_unique<DUdizazOZ3>(states, &data);
        }
        if (c.phase != 3) {
            EXPECT_EQ(logic.AddRule("T_CITE_START", "NOACTION,FALSE:B(D,1)"), kRuleEntered);
        }
        // Set directly before the action, with no Update in between that could work the values out
        // afresh from the bull's position.
        data.bullInFront = c.bullInFront;
        data.muletaClass = c.muletaClass;
        Send(*controller, c.action);
        EXPECT_EQ(controller->GetState(), &states.cite);
        EXPECT_EQ(states.cite.GetClip(), c.clip);
        EXPECT_EQ(data.citeInProgress, 1);
        // The cite state is shared by all cases, so it is left properly while the cloth and the
        // bull it may refer to still exist.
        controller->ExitState();
        data.tool = nullptr;
        data.bullNode = nullptr;
    }
}

TEST(DAvezodActions, MuletaClassByHand)
{
    using A = DAvezodActions;
    struct Case {
        float a;
        bool left;
        std::int32_t expected;
    };
    // The two hands mirror each other. For the right hand the front class ends near plus and minus
    // a quarter of pi; beyond that positive angles are side up to 1.91 and back from 1.92, while
    // -1.0 is back at once. For the left hand the signs are swapped: -0.79 and -1.91 are side, 1.0
    // is back.
    const Case cases[] = {{-0.7853981f, false, A::kFront}, {0.7853982f, false, A::kSide}, {1.91f, false, A::kSide},
                          {1.92f, false, A::kBack},        {-1.0f, false, A::kBack},     {-0.79f, true, A::kSide},
                          {-1.91f, true, A::kSide},        {-1.92f, true, A::kBack},     {1.0f, true, A::kBack},
                          {0.0f, true, A::kFront}};
    for (const Case& c : cases) EXPECT_EQ(A::MuletaClassForAngle(c.a, c.left), c.expected) << c.a << " " << c.left;
}

TEST(DAvezodActions, NeckMovesWithinItsLimits)
{
    DAvezodData data;
    data.neckYaw = 0.49f;
    // A step that would cross the limit is dropped and not cut short: 0.49 + 0.02 = 0.51 is too
    // far, so the yaw stays at 0.49. The step back to 0.47 is accepted.
    DAvezodActions::MoveNeck(data, nullptr, "T_ROTATE_RIGHT", true);
    EXPECT_FLOAT_EQ(data.neckYaw, 0.49f);
    DAvezodActions::MoveNeck(data, nullptr, "T_ROTATE_LEFT", true);
    EXPECT_FLOAT_EQ(data.neckYaw, 0.47f);
    data.neckPitch = 0.29f;
    // The pitch has its own, smaller limit: 0.29 + 0.02 = 0.31 is refused, while 0.27 is fine.
    DAvezodActions::MoveNeck(data, nullptr, "T_WALK_FORWARD", true);
    EXPECT_FLOAT_EQ(data.neckPitch, 0.29f);
    DAvezodActions::MoveNeck(data, nullptr, "T_WALK_BACKWARD", false);
    EXPECT_FLOAT_EQ(data.neckPitch, 0.27f);
    EXPECT_EQ(data.neckReturning, 1);
    // Puts the neck straight in one go, unlike the gradual return in Update, and so has to end a
    // pending return as well.
    DAvezodActions::ResetNeck(data);
    EXPECT_EQ(data.neckYaw, 0.0f);
    EXPECT_EQ(data.neckReturning, 0);
}

}  // namespace
