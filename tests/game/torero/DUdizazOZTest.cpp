// The shared input handling and return to idle of the torero's controllers,
// against a recording state made current.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GInputLogic.h"
#include "game/shell/GJ4Follower.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodData.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"

namespace {

// Records every call with the action the state was given.
class RecordingState : public DAvezodGenericState {
public:
    std::vector<std::string> calls;
    void OnMove(DAvezodStateRecord& r) override { calls.push_back("move " + r.action); }
    void OnJump(DAvezodStateRecord& r) override { calls.push_back("jump " + r.action); }
    void OnChange(DAvezodStateRecord&) override { calls.push_back("change"); }
    void OnCogida(DAvezodStateRecord&) override { calls.push_back("cogida"); }
    void OnIdle(DAvezodStateRecord& r) override { calls.push_back("idle " + std::to_string(r.idleFlag)); }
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
        seen.push_back(static_cast<const GInputLogicEvent&>(event).GetActionName());
    }
};

struct ControllerFixture : ::testing::Test {
    DAvezodStates states;
    DAvezodData data;
    RecordingState idle;
    GInputLogic logic;
    GJ4Follower follower;

    ControllerFixture()
    {
        states.currentIdle = &idle;
        data.states = &states;
        data.phase = 2;
        data.follower = &follower;
        for (const char* name : {"T_WALK_FORWARD", "T_WALK_LEFT", "T_ROTATE_RIGHT", "T_MOVE_NECK_START",
                                 "T_MOVE_NECK", "T_MOVE_NECK_END", "T_JUMP", "T_CHANGE_FOLLOWER", "COGIDA",
                                 "T_ALIGN_START", "T_CAPOTE_LOCATOR", "UNLOAD_ALL_CLIPS"}) {
            EXPECT_EQ(logic.AddRule(name, "NOACTION,FALSE:B(A,1)"), kRuleEntered) << name;
        }
        EXPECT_EQ(logic.AddRule("T_MOVE_NECK", "T_ROTATE_RIGHT,TRUE:B(C,1,FALSE)"), kRuleEntered);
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

TEST_F(ControllerFixture, ConstructionNamesTheCurrentControllerAndStartsIdle)
{
    {
        DUdizazOZ1 controller(states, &data);
        EXPECT_EQ(DUdizazOZ::Current(), &controller);
        EXPECT_EQ(controller.GetState(), &idle);
    }
    EXPECT_EQ(DUdizazOZ::Current(), nullptr);
}

TEST_F(ControllerFixture, NeckMovementBlocksWalking)
{
    DUdizazOZ1 controller(states, &data);
    Send(controller, "T_MOVE_NECK_START");
    Send(controller, "T_WALK_FORWARD");
    Send(controller, "T_MOVE_NECK");  // no cursor and no direction: nothing moves
    EXPECT_EQ(data.neckYaw, 0.0f);
    Send(controller, "T_MOVE_NECK", nullptr, 1);  // held with the right turn
    EXPECT_FLOAT_EQ(data.neckYaw, 0.02f);
    EXPECT_TRUE(idle.calls.empty());
    EXPECT_TRUE(controller.IsNeckMoving());
    Send(controller, "T_MOVE_NECK_END");
    EXPECT_FALSE(controller.IsNeckMoving());
    EXPECT_EQ(data.neckReturning, 1);
    Send(controller, "T_WALK_FORWARD");
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"move T_WALK_FORWARD"}));
}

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

TEST_F(ControllerFixture, ReturnToIdleClearsSpeedsExceptWhenCaught)
{
    DUdizazOZ3 controller(states, &data);
    data.forwardSpeed = 2.0f;
    data.turnSpeed = 1.0f;
    controller.ReturnToIdle(1);
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"exit", "enter", "idle 1"}));
    EXPECT_EQ(data.forwardSpeed, 0.0f);
    EXPECT_EQ(data.turnSpeed, 0.0f);

    controller.ChangeState(&states.cogida);
    idle.calls.clear();
    data.forwardSpeed = 2.0f;
    controller.ReturnToIdle(0);
    EXPECT_EQ(controller.GetState(), &states.cogida);
    EXPECT_EQ(data.forwardSpeed, 2.0f);
    EXPECT_TRUE(idle.calls.empty());
}

TEST(DAvezodNeck, MovesWithinItsLimits)
{
    DAvezodData data;
    data.neckYaw = 0.49f;
    DAvezodNeck::Move(data, nullptr, "T_ROTATE_RIGHT", true);
    EXPECT_FLOAT_EQ(data.neckYaw, 0.49f);
    DAvezodNeck::Move(data, nullptr, "T_ROTATE_LEFT", true);
    EXPECT_FLOAT_EQ(data.neckYaw, 0.47f);
    data.neckPitch = 0.29f;
    DAvezodNeck::Move(data, nullptr, "T_WALK_FORWARD", true);
    EXPECT_FLOAT_EQ(data.neckPitch, 0.29f);
    DAvezodNeck::Move(data, nullptr, "T_WALK_BACKWARD", false);
    EXPECT_FLOAT_EQ(data.neckPitch, 0.27f);
    EXPECT_EQ(data.neckReturning, 1);
    DAvezodNeck::Reset(data);
    EXPECT_EQ(data.neckYaw, 0.0f);
    EXPECT_EQ(data.neckReturning, 0);
}

}  // namespace
