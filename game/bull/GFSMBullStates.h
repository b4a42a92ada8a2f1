#pragma once
// The bull's state machine: the events interface whose handlers do nothing
// by default, the abstract state, and the nine states. Each code the bull's
// decision writes reaches one handler of the current state (GBullAI); the
// state runs its frame there or switches with ChangeBullState. The states
// live in the bull's GBullContext and keep their working fields between
// frames.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/bull/GBullContext.h"
#include "game/bull/GFSMBullActions.h"

class GEvent;
class GBullEvent;
class GBullChargeImp;
class GJ4AnimController;

class GFSMBullEvents {
public:
    virtual void OnMove(const GEvent&) {}
    virtual void OnFixedMove(const GEvent&) {}
    virtual void OnStand(const GEvent&) {}
    virtual void OnThreaten(const GEvent&) {}
    virtual void OnAttack(const GEvent&) {}
    virtual void OnAttackCancel(const GEvent&) {}
    virtual void OnAbort(const GEvent&) {}
    virtual void OnCharge(const GEvent&) {}
    virtual void OnDie(const GEvent&) {}
    virtual void OnDying(const GEvent&) {}
    virtual ~GFSMBullEvents() = default;
};

class GFSMBullGenericState : public GFSMBullEvents, public GFSMBullActions {
public:
    explicit GFSMBullGenericState(GBullContext& context, const char* name) : context_(context), name_(name) {}
    virtual bool OnEnter(GJ4AnimController*, GEvent*) { return true; }
    virtual void OnExit() {}
    const char* Name() const { return name_; }

protected:
    // The event as the blackboard, or null (the handler then does nothing).
    static GBullEvent* AsBull(const GEvent& event);
    static GBullEvent* AsBull(GEvent* event) { return event != nullptr ? AsBull(*event) : nullptr; }
    // Stores the event as the context's current one and switches.
    void SwitchTo(const GEvent& event, GFSMBullGenericState* state);
    // The kill charge: the blackboard asks for the kill, the bull switches
    // to the charge and the code becomes BULL_CHARGE.
    void ChargeToKill(const GEvent& event);
    // Sends the fight event with that id through the blackboard's object.
    static void SendFight(GBullEvent& event, std::uint32_t id);
    // Takes the blackboard's fixed-move request: true when there was one
    // (BULL_FIGHT_FIXED_MOVE went out and the code is BULL_FIXED_MOVE).
    static bool TakeFixedMoveRequest(GBullEvent& event);
    // Clip helpers on the blackboard's controller and this bull's table.
    void Switch(GBullEvent& event, int newClip, int oldClip);
    bool AdvanceOnceClip(GBullEvent& event, int clip, int previous, float endFraction = 1.0f);
    bool AdvanceRepeatedClip(GBullEvent& event, int clip, int previous, int& repetitions, float steering = 0.0f);
    void RootMotion(GBullEvent& event, int clip, int previous, float extraYaw = 0.0f);
    // The fade back to "Bull_Neutro" at the end of a threat or an abort.
    static void BackToNeutral(GBullEvent& event);
    // Rate 0 for the four smoke emitters.
    static void StopDust(GBullEvent& event);
    const GBullClipEntry& Row(int clip) const;

    GBullContext& context_;

private:
    const char* name_;
};

class GFSMBullInitial : public GFSMBullGenericState {
public:
    explicit GFSMBullInitial(GBullContext& c) : GFSMBullGenericState(c, "Initial") {}
    void OnMove(const GEvent& e) override;
    void OnStand(const GEvent& e) override;
    bool OnEnter(GJ4AnimController* controller, GEvent* event) override;
};

class GFSMBullThreating : public GFSMBullGenericState {
public:
    explicit GFSMBullThreating(GBullContext& c) : GFSMBullGenericState(c, "Threating") {}
    void OnThreaten(const GEvent& e) override;
    bool OnEnter(GJ4AnimController* controller, GEvent* event) override;

private:
    int clip_ = 40;
    int cameFrom_ = 0;
};

class GFSMBullAborting : public GFSMBullGenericState {
public:
    explicit GFSMBullAborting(GBullContext& c) : GFSMBullGenericState(c, "Aborting") {}
    void OnAbort(const GEvent& e) override;
    bool OnEnter(GJ4AnimController* controller, GEvent* event) override;

private:
    int clip_ = 41;
    int cameFrom_ = 0;
    bool contact_ = false;
};

class GFSMBullFixedMove : public GFSMBullGenericState {
public:
    explicit GFSMBullFixedMove(GBullContext& c) : GFSMBullGenericState(c, "FixedMove") {}
    void OnFixedMove(const GEvent& e) override;
    void OnStand(const GEvent& e) override;
    bool OnEnter(GJ4AnimController* controller, GEvent* event) override;
    void OnExit() override { plan_.clear(); }

    const std::vector<int>& Plan() const { return plan_; }
    Vector3D Destination() const { return destination_; }

private:
    std::vector<int> plan_;
    std::size_t step_ = 0;
    bool stepStart_ = false, turning_ = false, done_ = false;
    Vector3D destination_{0, 0, 0};
    float planDistance_ = 0.0f;
    int atEntry_ = 0;
    int repetitions_ = -1;
};

class GFSMBullDying : public GFSMBullGenericState {
public:
    explicit GFSMBullDying(GBullContext& c) : GFSMBullGenericState(c, "Dying") {}
    void OnDying(const GEvent& e) override;
    bool OnEnter(GJ4AnimController* controller, GEvent* event) override;
    void OnExit() override { list_.clear(); }

private:
    std::vector<int> list_;
    std::size_t step_ = 0;
    bool stepStart_ = false;
    int repetitions_ = 3;
    int atEntry_ = 0;
};

class GFSMBullStanding : public GFSMBullGenericState {
public:
    explicit GFSMBullStanding(GBullContext& c) : GFSMBullGenericState(c, "Standing") {}
    void OnMove(const GEvent& e) override;
    void OnFixedMove(const GEvent& e) override;
    void OnStand(const GEvent& e) override;
    void OnThreaten(const GEvent& e) override;
    void OnAttack(const GEvent& e) override;
    void OnCharge(const GEvent& e) override;
    void OnDie(const GEvent& e) override;
    bool OnEnter(GJ4AnimController* controller, GEvent* event) override;
    void OnExit() override;

    // What the last choice picked, for tests and tools.
    int ChosenClip() const { return chosen_; }
    int Repetitions() const { return repetitions_; }
    float IdleTimeout() const { return idleTimeout_; }
    float ViewConeCosine() const { return viewCone_; }
    // The choice of the next idle behaviour.
    void ChooseIdle(GBullEvent& event, bool contact);

private:
    j4Transform* Watched(GBullEvent& event) const;
    void Behaviour(GBullEvent& event);
    void Breathe(GBullEvent& event);

    float idleTimer_ = 0, idleTimeout_ = 0, viewCone_ = 0;
    int chosen_ = 0, cameFrom_ = 0;
    bool pending_ = false;
    int repetitions_ = 0;
    bool turning_ = false, stepping_ = false, pawing_ = false, smoke_ = false, finished_ = false;
    int footprint_ = 2;
    float neckYawAtTurn_ = 0, turnTime_ = 0;
    float breath_ = 0;
    bool breathDown_ = false;
    float breathSpan_ = 1, breathDepth_ = 0.5f;
};

class GFSMBullMoving : public GFSMBullGenericState {
public:
    explicit GFSMBullMoving(GBullContext& c) : GFSMBullGenericState(c, "Moving") {}
    void OnMove(const GEvent& e) override;
    void OnFixedMove(const GEvent& e) override;
    void OnStand(const GEvent& e) override;
    void OnAttack(const GEvent& e) override;
    void OnDie(const GEvent& e) override;
    bool OnEnter(GJ4AnimController* controller, GEvent* event) override;
    void OnExit() override { steps_.clear(); }

    struct Step {
        int clip = 0;
        int turn = 0;
        int repetitions = 0;
        int counter = 0;
        std::uint8_t avoiding = 0;
    };
    const std::vector<Step>& Steps() const { return steps_; }
    std::size_t Budget() const { return budget_; }
    bool IsExitRun() const { return exitRun_; }
    // The candidates for a new step (before the left/right choice of pairs
    // is resolved they are given as the clip for the current side).
    std::vector<int> Candidates(std::size_t index, const Step* before, bool exitRun, float angleToCentre) const;

private:
    Step RandomStep(GBullEvent& event);
    Step ExitStep(GBullEvent& event);
    // An avoiding turn when an obstacle is ahead; with replacePending it
    // takes the place of a step that has not started.
    bool Avoid(GBullEvent& event, bool replacePending);
    int PreviousClipOf(std::size_t index) const;

    std::vector<Step> steps_;
    std::size_t step_ = 0;
    std::size_t budget_ = 0;
    bool done_ = false, exitRun_ = false, stepStart_ = false, handled_ = false, nearEnd_ = false;
    float exitLength_ = 0;
    Vector3D exitStart_{0, 0, 0};
    int atEntry_ = 0;
};

class GFSMBullAttack : public GFSMBullGenericState {
public:
    explicit GFSMBullAttack(GBullContext& c) : GFSMBullGenericState(c, "Attack") {}
    void OnAttack(const GEvent& e) override;
    void OnAttackCancel(const GEvent& e) override;
    void OnAbort(const GEvent& e) override;
    void OnCharge(const GEvent& e) override;
    bool OnEnter(GJ4AnimController* controller, GEvent* event) override;
    void OnExit() override;

    const std::vector<int>& Plan() const { return plan_; }
    int Mode() const { return mode_; }
    bool PlanValid() const { return valid_; }
    // The charge-start test; writes the blackboard's brake flag.
    bool ShouldStartCharge(GBullEvent& event);

private:
    bool TurnPlan(GBullEvent& event, int side);
    // The turning-circle test of the planned radius (always true in place).
    bool OutsideCircle(GBullEvent& event, int side) const;
    void StraightPlan(GBullEvent& event);
    bool ApproachStep(GBullEvent& event);
    int BeforeStep() const;

    std::vector<int> plan_;
    std::size_t step_ = 0;
    int repetitions_ = 0;
    int mode_ = 0;
    bool turning_ = false, stepStart_ = false, valid_ = true, chargeCheck_ = false;
    float radius_ = 0, storedAngle_ = 0;
    int atEntry_ = 0;
    std::uint8_t touchdown_[4] = {0, 0, 0, 0};
};

class GFSMBullCharge : public GFSMBullGenericState {
public:
    explicit GFSMBullCharge(GBullContext& c);
    ~GFSMBullCharge() override;
    void OnMove(const GEvent& e) override;
    void OnFixedMove(const GEvent& e) override;
    void OnStand(const GEvent& e) override;
    void OnAttack(const GEvent& e) override;
    void OnCharge(const GEvent& e) override;
    void OnDie(const GEvent& e) override;
    bool OnEnter(GJ4AnimController* controller, GEvent* event) override;
    void OnExit() override;

    // Kind index (0-6) to the strategy's class name.
    const std::vector<std::string>& KindNames() const { return kinds_; }
    GBullChargeImp* Strategy() const { return strategy_.get(); }

private:
    std::vector<std::string> kinds_;
    std::unique_ptr<GBullChargeImp> strategy_;
    std::uint8_t touchdown_[4] = {0, 0, 0, 0};
};
