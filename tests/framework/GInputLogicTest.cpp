/*
 * Checks how binding texts become rules and sequences, and which actions these fire over a run of
 * polls. A rule tests clauses against the polled buttons and cursors and may depend on another
 * action; a sequence waits for a series of actions within time limits. The fixture's Poll advances
 * a hand-moved clock, sets and polls the fake pad, hands its data to the logic and returns the
 * recorded action names in firing order. The action event has to be registered before any action
 * is delivered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/GInputLogic.h"
#include "testkit/FakeInputDevice.h"

namespace {

// A clock the test moves by hand; the logic owns it, the test keeps a pointer.
class StepClock : public GBaseTime {
public:
    GBaseTime* CreateClock() override { return new StepClock(); }
    uint32_t GetMilliseconds() override { return now; }
    uint32_t now = 1000;
};

// Records the action names of each evaluation; an optional hook runs on
// every action it receives.
struct ActionRecorder : GObserver {
    void Notify(const GEvent& event) override
    {
        const auto& action = static_cast<const GInputLogicEvent&>(event);
        names.push_back(action.GetActionName());
        data.push_back(action.GetData().ToString());
        // Runs after the name and data are stored, so a hook that changes the bindings cannot lose
        // the record of the current action.
        if (hook)
            hook(action);
    }
    // Joins the names fired since the last call with single blanks, giving an empty string when
    // nothing fired.
    std::string Take()
    {
        std::string joined;
        for (const std::string& n : names)
            joined += (joined.empty() ? "" : " ") + n;
        names.clear();
        // The standard leaves a moved-from vector in an unspecified state, so the clear after it
        // is what makes data empty.
        lastData = std::move(data);
        data.clear();
        return joined;
    }
    std::vector<std::string> names;
    std::vector<std::string> data;
    std::vector<std::string> lastData;  // data of the evaluation Take reported
    std::function<void(const GInputLogicEvent&)> hook;
};

class InputLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = new StepClock();
        logic.SetClock(clock);
        ASSERT_TRUE(logic.RegisterActionEvent());
        ASSERT_TRUE(recorder.Observe(kEventInputAction));
    }

    // A failed ASSERT leaves only this helper and the calling test runs on, so the message names
    // the refused text.
    void Bind(const std::string& action, const std::string& text) { ASSERT_EQ(logic.AddRule(action, text), 0) << text; }

    // One poll of the pad with these buttons held, then one evaluation;
    // returns the actions fired, in order.
    std::string Poll(std::set<std::string> held, uint32_t ms = 0)
    {
        clock->now += ms;
        // Every listed button is set on each call, so one missing from held is released. A name in
        // held that is not in buttons has no effect.
        for (const std::string& b : buttons)
            pad.Hold(b, held.count(b) != 0);
        pad.Poll();
        logic.OnInput(pad.GetData());
        return recorder.Take();
    }

    // Must stay declared before pad, whose initializer reads it; members are initialized in
    // declaration order.
    std::vector<std::string> buttons = {"ESCAPE", "PSXPAD_CIRCLE", "PSXPAD_TRIANGLE", "UP", "W", "P", "X"};
    testkit::FakeInputDevice pad{"PAD", buttons, {"MOUSE", "JOYSTICK"}};
    GInputLogic logic;
    StepClock* clock = nullptr;
    ActionRecorder recorder;
};

TEST_F(InputLogicTest, ParsesBindingTextsIntoResultCodesAndClauses)
{
    struct Case {
        const char* text;
        int code;
        const char* clauses;  // the rule's clauses when entered
    };
    // Bound first because a text below names it as previous action; an unbound name gives code 2,
    // as T_UNKNOWN shows.
    Bind("T_WALK_FORWARD", "NOACTION,FALSE:B(UP,1)");
    // Omitted fields take defaults: changed reads TRUE, and held polls are 1 for value 1 and 0 for
    // value 0. Numbers are read from the front of a field: x7 gives 0 and 4e1z gives 40. Code 2
    // means no usable first part, 3 no colon after the flag, 4 NOACTION combined with TRUE, 6 a
    // clause left open or with too many fields.
    const Case cases[] = {
        {"NOACTION,FALSE:B(ESCAPE,1,TRUE)", 0, "B(ESCAPE,1,TRUE,1,0,0.000000,0.000000)"},
        {"NOACTION,FALSE:B(PSXPAD_CIRCLE,1)", 0, "B(PSXPAD_CIRCLE,1,TRUE,1,0,0.000000,0.000000)"},
        {"NOACTION,FALSE:B(PSXPAD_CIRCLE,0,TRUE)", 0, "B(PSXPAD_CIRCLE,0,TRUE,0,0,0.000000,0.000000)"},
        {"NOACTION,FALSE:C(JOYSTICK,0,-0.00001)", 0,
         "C(JOYSTICK,0.000000,-0.000010,0.000000,0.000000,0.000000,0.000000)"},
        {"NOACTION,FALSE:B(MOUSE_LEFT,1,TRUE)C(MOUSE)", 0,
         "B(MOUSE_LEFT,1,TRUE,1,0,0.000000,0.000000)"
         "C(MOUSE,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000)"},
        {"T_WALK_FORWARD,TRUE:B(PSXPAD_TRIANGLE,1)", 0, "B(PSXPAD_TRIANGLE,1,TRUE,1,0,0.000000,0.000000)"},
        // Every field, empty ones keeping their defaults, a trailing empty eighth.
        {"NOACTION,FALSE:B(A,2,,5,3,1.5,-2,)", 0, "B(A,2,TRUE,5,3,1.500000,-2.000000)"},
        {"NOACTION,FALSE:B(A,x7,TRUE,,, 4e1z)", 0, "B(A,0,TRUE,0,0,40.000000,0.000000)"},
        // A second clause of one name is dropped; other kinds are skipped,
        // a blank before "(" too; text after the last clause is ignored.
        {"NOACTION,FALSE:B(A,1)B(A,0)X(Q,1) B(Z,1)C(MOUSE,1)tail", 0,
         "B(A,1,TRUE,1,0,0.000000,0.000000)C(MOUSE,1.000000,0.000000,0.000000,0.000000,0.000000,0.000000)"},
        {"NOACTION,FALSE:", 0, ""},
        {"NOACTION,ANYTHING:B(A,1)", 0, "B(A,1,TRUE,1,0,0.000000,0.000000)"},
        {"", 2, nullptr},
        {"NOACTION", 2, nullptr},
        {"EXCLUSIVE", 2, nullptr},
        {"T_UNKNOWN,FALSE:B(A,1)", 2, nullptr},
        {"NOACTION,FALSE", 3, nullptr},
        {"NOACTION,FALSE;B(A,1)", 3, nullptr},
        {"NOACTION,TRUE:B(A,1)", 4, nullptr},
        {"NOACTION,FALSE:B(ESCAPE,1,TRUE", 6, nullptr},
        {"NOACTION,FALSE:B(A,1)C(MOUSE", 6, nullptr},
        {"NOACTION,FALSE:B(A,1,TRUE,1,0,0,0,9)", 6, nullptr},
        {"NOACTION,FALSE:C(MOUSE,1,2,3,4,5,6,7)", 6, nullptr},
        {"NOACTION,FALSE:X(A,1,2,3,4,5,6,7,8)", 0, ""},
    };
    for (const Case& c : cases) {
        const size_t before = logic.Rules().size();
        EXPECT_EQ(logic.AddRule("ACT", c.text), c.code) << c.text;
        if (c.code == 0) {
            ASSERT_EQ(logic.Rules().size(), before + 1) << c.text;
            EXPECT_EQ(logic.Rules().back()->clauses.ToString(), c.clauses) << c.text;
            EXPECT_EQ(logic.Rules().back()->name, "ACT");
        } else {
            EXPECT_EQ(logic.Rules().size(), before) << c.text;
        }
    }
    EXPECT_EQ(logic.GetRules("ACT").size(), 12u);
}

TEST_F(InputLogicTest, CursorClauseScaleAndFewFieldsIgnoreChanged)
{
    Bind("A", "NOACTION,FALSE:B(ESCAPE,1)C(JOYSTICK,0,-0.00001)C(PSXPAD_LEFT)C(OTHER)");
    const GInputData& clauses = logic.Rules()[0]->clauses;
    // Set because the clause stops after the value. The printed form shows TRUE for an omitted and
    // a written TRUE alike, so only this flag tells them apart.
    EXPECT_TRUE(clauses.FindButton("ESCAPE")->ignoreChanged);
    EXPECT_EQ(clauses.FindCursor("JOYSTICK")->scale, 30.0f);
    EXPECT_EQ(clauses.FindCursor("PSXPAD_LEFT")->scale, 20.0f);
    EXPECT_EQ(clauses.FindCursor("OTHER")->scale, 1.0f);
    Bind("B", "NOACTION,FALSE:B(ESCAPE,1,FALSE)");
    EXPECT_FALSE(logic.Rules()[1]->clauses.FindButton("ESCAPE")->ignoreChanged);
}

TEST_F(InputLogicTest, PressHeldAndReleaseRulesFireOnTheRightPolls)
{
    Bind("PRESS", "NOACTION,FALSE:B(ESCAPE,1,TRUE)");
    Bind("HELD", "NOACTION,FALSE:B(PSXPAD_CIRCLE,1)");
    Bind("RELEASED", "NOACTION,FALSE:B(PSXPAD_CIRCLE,0,TRUE)");
    Bind("LONG", "NOACTION,FALSE:B(X,1,FALSE,3)");
    Bind("SECOND_TAP", "NOACTION,FALSE:B(P,1,TRUE,,1)");

    EXPECT_EQ(Poll({}), "");
    EXPECT_EQ(Poll({"ESCAPE"}), "PRESS");
    EXPECT_EQ(Poll({"ESCAPE"}), "");
    EXPECT_EQ(Poll({"ESCAPE", "PSXPAD_CIRCLE"}), "HELD");
    EXPECT_EQ(Poll({"PSXPAD_CIRCLE"}), "HELD");
    // The value is 0 and has just changed; on the next poll it is still 0 but unchanged, so
    // RELEASED fires once.
    EXPECT_EQ(Poll({}), "RELEASED");
    EXPECT_EQ(Poll({}), "");
    EXPECT_EQ(Poll({"X"}), "");
    EXPECT_EQ(Poll({"X"}), "");
    // Third poll with X down: heldPolls reaches the 3 of the clause. The next poll has 4 and still
    // fires, so the number is a minimum and not an exact match.
    EXPECT_EQ(Poll({"X"}), "LONG");
    EXPECT_EQ(Poll({"X"}), "LONG");
    EXPECT_EQ(Poll({"P"}), "");  // needs one earlier release
    EXPECT_EQ(Poll({}), "");
    EXPECT_EQ(Poll({"P"}), "SECOND_TAP");
}

TEST_F(InputLogicTest, PreviousActionConsumedOrMerged)
{
    Bind("T_WALK_FORWARD", "NOACTION,FALSE:B(UP,1)");
    // The flag after the previous action's name decides whether that action is withdrawn (TRUE) or
    // stays fired beside the new one (FALSE).
    Bind("T_RUN", "T_WALK_FORWARD,TRUE:B(PSXPAD_TRIANGLE,1)");
    Bind("T_LOOK", "T_WALK_FORWARD,FALSE:B(PSXPAD_CIRCLE,1)");

    EXPECT_EQ(Poll({"PSXPAD_TRIANGLE", "PSXPAD_CIRCLE"}), "");  // no walk, neither fires
    EXPECT_EQ(Poll({"UP"}), "T_WALK_FORWARD");
    // Consume withdraws the walk; the later non-consuming rule finds it gone.
    EXPECT_EQ(Poll({"UP", "PSXPAD_TRIANGLE", "PSXPAD_CIRCLE"}), "T_RUN T_LOOK");

    EXPECT_EQ(Poll({"UP", "PSXPAD_CIRCLE"}), "T_WALK_FORWARD T_LOOK");
    // The second carries its own input and the walk's, which it merged.
    ASSERT_EQ(recorder.lastData.size(), 2u);
    EXPECT_EQ(recorder.lastData[0], "B(UP,1,FALSE,3,0,0.000000,0.000000)");
    // The circle was down on the first poll, up on the second and down on the two since: 2 held
    // polls and 1 release.
    EXPECT_EQ(recorder.lastData[1],
              "B(PSXPAD_CIRCLE,1,FALSE,2,1,0.000000,0.000000)B(UP,1,FALSE,3,0,0.000000,0.000000)");
}

TEST_F(InputLogicTest, RulesWithoutClausesAndCursorRules)
{
    Bind("ALWAYS", "NOACTION,FALSE:");
    // Zero limits test nothing, so it is enough that the cursor exists in the polled data.
    Bind("MOUSE_THERE", "NOACTION,FALSE:C(MOUSE)");
    // A resting y of 0 lies above -0.00001 and fails; the -0.5 set below lies under it and passes,
    // so any real push in that direction fires the rule.
    Bind("FORWARD", "NOACTION,FALSE:C(JOYSTICK,0,-0.00001)");
    Bind("NO_SUCH_CURSOR", "NOACTION,FALSE:C(PSXPAD_LEFT)");
    EXPECT_EQ(Poll({}), "ALWAYS MOUSE_THERE");
    pad.Move("JOYSTICK", 0, -0.5f);
    EXPECT_EQ(Poll({}), "ALWAYS MOUSE_THERE FORWARD");
}

// The clause's x and y are limits whose sign gives the direction: a positive one wants a live
// value above it, a negative one a value at or below it, and 0 leaves the axis untested. A value
// equal to a positive limit passes for x but not for y.
TEST(GInputRule, CursorInRangeTestsOnlyXAndY)
{
    struct Case {
        float cx, cy, lx, ly;
        bool passes;
    };
    const Case cases[] = {
        {0, 0, 123, -5, true},
        {0.5f, 0, 0.5f, 0, true},     // x: at the limit passes
        {0.5f, 0, 0.49f, 0, false},
        {-0.5f, 0, -0.5f, 0, true},
        {-0.5f, 0, -0.4f, 0, false},
        {0, 0.5f, 0, 0.5f, false},    // y above 0: strictly greater
        {0, 0.5f, 0, 0.51f, true},
        {0, -0.5f, 0, -0.5f, true},
        {0, -0.5f, 0, -0.49f, false},
        {0.5f, 0.5f, 0.6f, 0.4f, false},  // both must pass
    };
    for (const Case& c : cases) {
        GInputCursor clause("C");
        clause.x = c.cx;
        clause.y = c.cy;
        clause.z = 99;  // never tested
        GInputCursor live("C");
        live.x = c.lx;
        live.y = c.ly;
        EXPECT_EQ(GInputRule::CursorInRange(clause, live), c.passes) << c.cx << "," << c.cy << " " << c.lx << "," << c.ly;
    }
}

TEST_F(InputLogicTest, ExclusiveSequenceFiresInOrderWithinItsLimits)
{
    Bind("T_WALK_FORWARD", "NOACTION,FALSE:B(W,1,TRUE)");
    Bind("T_PASE1", "NOACTION,FALSE:B(P,1,TRUE)");
    Bind("OTHER", "NOACTION,FALSE:B(X,1,TRUE)");
    Bind("T_VERONICA", "EXCLUSIVE,T_WALK_FORWARD:1000,T_PASE1:1000");

    EXPECT_EQ(Poll({"W"}), "T_WALK_FORWARD");
    EXPECT_EQ(Poll({}, 600), "");  // nothing fired: the clock is not read
    // 600 and 300 ms both count towards the second step: 900 is within its 1000, so the sequence
    // completes.
    EXPECT_EQ(Poll({"P"}, 300), "T_PASE1 T_VERONICA");

    // Another action in between breaks it.
    EXPECT_EQ(Poll({"W"}, 100), "T_WALK_FORWARD");
    EXPECT_EQ(Poll({"X"}, 100), "OTHER");
    EXPECT_EQ(Poll({"P"}, 100), "T_PASE1");

    // Repeating the step just taken does not break it.
    EXPECT_EQ(Poll({"W"}, 100), "T_WALK_FORWARD");
    EXPECT_EQ(Poll({}, 100), "");
    EXPECT_EQ(Poll({"W"}, 100), "T_WALK_FORWARD");
    EXPECT_EQ(Poll({"P"}, 100), "T_PASE1 T_VERONICA");

    // Too slow: 1000 ms spent on the second step, then it starts over.
    EXPECT_EQ(Poll({"W"}, 100), "T_WALK_FORWARD");
    EXPECT_EQ(Poll({"P"}, 1001), "T_PASE1");
    EXPECT_EQ(Poll({"W"}, 100), "T_WALK_FORWARD");
    EXPECT_EQ(Poll({"P"}, 1000), "T_PASE1 T_VERONICA");  // exactly the limit passes
}

TEST_F(InputLogicTest, NonExclusiveSequenceIgnoresOtherActions)
{
    Bind("T_WALK_FORWARD", "NOACTION,FALSE:B(W,1,TRUE)");
    Bind("T_PASE1", "NOACTION,FALSE:B(P,1,TRUE)");
    Bind("OTHER", "NOACTION,FALSE:B(X,1,TRUE)");
    Bind("T_VERONICA", "NON_EXCLUSIVE,T_WALK_FORWARD:1000,T_PASE1:1000");

    EXPECT_EQ(Poll({"W"}), "T_WALK_FORWARD");
    EXPECT_EQ(Poll({"X"}, 100), "OTHER");
    EXPECT_EQ(Poll({"P"}, 100), "T_PASE1 T_VERONICA");
    EXPECT_EQ(Poll({"P"}, 100), "");  // held: no new press
    EXPECT_EQ(Poll({}, 100), "");
    EXPECT_EQ(Poll({"P"}, 100), "T_PASE1");  // starts over at the walk
}

TEST_F(InputLogicTest, SimultaneousSequenceNeedsEveryStepInOneEvaluation)
{
    // These clauses have no changed field, so both actions fire on every poll while the buttons
    // are down, which lets them meet in one evaluation.
    Bind("T_WALK_FORWARD", "NOACTION,FALSE:B(W,1)");
    Bind("T_PASE1", "NOACTION,FALSE:B(P,1)");
    Bind("T_BOTH", "SIMULTANEUS,T_WALK_FORWARD:500,T_PASE1:500");

    EXPECT_EQ(Poll({"W"}), "T_WALK_FORWARD");
    EXPECT_EQ(Poll({"W", "P"}, 100), "T_WALK_FORWARD T_PASE1 T_BOTH");
    EXPECT_EQ(Poll({"W", "P"}, 100), "T_WALK_FORWARD T_PASE1 T_BOTH");
    // The first step's time keeps growing: past its limit that advance
    // fails and restarts the count.
    EXPECT_EQ(Poll({"W", "P"}, 301), "T_WALK_FORWARD T_PASE1");
    // The 100, 100 and 301 ms before add up to 501, one over the limit of 500. After the restart
    // 400 ms fits again.
    EXPECT_EQ(Poll({"W", "P"}, 400), "T_WALK_FORWARD T_PASE1 T_BOTH");
}

TEST_F(InputLogicTest, OnlyOneSequenceFiresPerEvaluation)
{
    Bind("A", "NOACTION,FALSE:B(W,1,TRUE)");
    Bind("FIRST", "SIMULTANEUS,A:1000");
    Bind("SECOND", "SIMULTANEUS,A:1000");
    // A completes both sequences at once, but the one bound first wins and SECOND stays silent.
    EXPECT_EQ(Poll({"W"}), "A FIRST");
    ASSERT_TRUE(logic.RemoveAction("FIRST"));
    EXPECT_EQ(Poll({}), "");
    EXPECT_EQ(Poll({"W"}), "A SECOND");
}

TEST_F(InputLogicTest, ABadSequenceDiscardsEverySequence)
{
    Bind("A", "NOACTION,FALSE:B(W,1,TRUE)");
    Bind("B", "NOACTION,FALSE:B(P,1,TRUE)");
    Bind("SEQ", "EXCLUSIVE,A:1000,B:1000");
    Bind("STEPS_WITHOUT_LIMIT", "NON_EXCLUSIVE,A,B");
    EXPECT_EQ(logic.Sequences().back()->steps[0].limit, 0.0f);
    for (const char* bad : {"EXCLUSIVE,A:1000,T_NONE:1000", "EXCLUSIVE,", "NON_EXCLUSIVE,A:10,,B:10",
                            "SIMULTANEUS,:10"}) {
        // Bound anew on each pass, because every failure empties the list and the next check would
        // otherwise have nothing to discard.
        Bind("SEQ", "EXCLUSIVE,A:1000,B:1000");
        EXPECT_EQ(logic.AddRule("BAD", bad), 7) << bad;
        EXPECT_TRUE(logic.Sequences().empty()) << bad;
    }
    EXPECT_EQ(logic.Rules().size(), 2u);
    EXPECT_EQ(Poll({"W"}), "A");
    EXPECT_EQ(Poll({"P"}, 10), "B");
}

TEST_F(InputLogicTest, RemoveActionAndClear)
{
    Bind("T_WALK_FORWARD", "NOACTION,FALSE:B(UP,1)");
    Bind("T_WALK_FORWARD", "NOACTION,FALSE:B(W,1)");
    Bind("T_RUN", "T_WALK_FORWARD,FALSE:B(PSXPAD_TRIANGLE,1)");
    // The same name serves for two rules and a sequence. GetRules counts only the rules, while
    // RemoveAction takes all three.
    Bind("T_WALK_FORWARD", "SIMULTANEUS,T_RUN:100");
    EXPECT_EQ(logic.GetRules("T_WALK_FORWARD").size(), 2u);

    EXPECT_TRUE(logic.RemoveAction("T_WALK_FORWARD"));
    EXPECT_TRUE(logic.GetRules("T_WALK_FORWARD").empty());
    EXPECT_TRUE(logic.Sequences().empty());
    EXPECT_FALSE(logic.RemoveAction("T_WALK_FORWARD"));
    // The dependent rule no longer fires, and points at nothing freed.
    EXPECT_EQ(Poll({"UP", "PSXPAD_TRIANGLE"}), "");

    // Given the name of a rule it deletes.
    Bind("T_TURN", "NOACTION,FALSE:B(X,1)");
    Bind("T_TURN", "NOACTION,FALSE:B(P,1)");
    // The argument can refer into the first rule deleted while the second T_TURN still has to be
    // matched, so the name must not be read from a rule after its deletion.
    EXPECT_TRUE(logic.RemoveAction(logic.GetRules("T_TURN")[0]->name));
    EXPECT_TRUE(logic.GetRules("T_TURN").empty());

    EXPECT_TRUE(logic.Clear());
    EXPECT_FALSE(logic.Clear());
    EXPECT_EQ(logic.AddRule("T_RUN", "T_WALK_FORWARD,FALSE:B(UP,1)"), 2);
}

TEST_F(InputLogicTest, BindingsRebuiltWhileAnActionIsDelivered)
{
    Bind("PAUSE", "NOACTION,FALSE:B(ESCAPE,1,TRUE)");
    Bind("AFTER", "NOACTION,FALSE:B(ESCAPE,1,TRUE)");
    Bind("SEQ", "SIMULTANEUS,PAUSE:100");
    recorder.hook = [&](const GInputLogicEvent& event) {
        if (event.GetActionName() == "PAUSE") {
            logic.Clear();
            logic.AddRule("RESUME", "NOACTION,FALSE:B(ESCAPE,1,TRUE)");
        }
    };
    // The events of this evaluation still reach their receivers intact.
    EXPECT_EQ(Poll({"ESCAPE"}), "PAUSE AFTER SEQ");
    recorder.hook = nullptr;
    // RESUME needs a fresh press, so ESCAPE is released first. It did not fire in the evaluation
    // that created it.
    EXPECT_EQ(Poll({}), "");
    EXPECT_EQ(Poll({"ESCAPE"}), "RESUME");
}

TEST_F(InputLogicTest, ActionEventsNeedTheRegistration)
{
    Bind("PRESS", "NOACTION,FALSE:B(ESCAPE,1,TRUE)");
    // Without the registration the press below reaches no receiver, although the rule is still
    // bound.
    ASSERT_TRUE(logic.UnregisterActionEvent());
    EXPECT_EQ(Poll({"ESCAPE"}), "");
    EXPECT_FALSE(logic.UnregisterActionEvent());
}

}  // namespace
