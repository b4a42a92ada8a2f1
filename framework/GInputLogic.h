#pragma once
// The input logic: turns each input event into named actions. Every action
// name is bound to rules and timed sequences given as binding texts; for
// every input event all rules are evaluated in order, then the sequences,
// and one action event (kEventInputAction) is sent per action that fired.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/GBaseTime.h"
#include "framework/GEvent.h"
#include "framework/GInputData.h"
#include "framework/GInputRule.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"

// One fired action: the rule or sequence that fired (its name is the action
// name) and the live states that satisfied it, with those of the previous
// action's event it took over; empty for a sequence.
class GInputLogicEvent : public GEvent {
public:
    GInputLogicEvent(GSubject* source, GInputRule* rule) : GEvent(source, kEventInputAction), rule_(rule) {}

    GInputRule* GetRule() const { return rule_; }
    // Receivers may re-point an action at another rule (a walk for a run).
    void SetRule(GInputRule* rule) { rule_ = rule; }
    const std::string& GetActionName() const { return rule_->name; }
    GInputData& GetData() { return data_; }
    const GInputData& GetData() const { return data_; }

private:
    GInputRule* rule_;
    GInputData data_{false};
};

// Result codes of GInputLogic::AddRule.
enum GInputRuleResult : int {
    kRuleEntered = 0,
    kRuleNoPreviousAction = 2,  // no ",", or the previous action has no rule
    kRuleNoColon = 3,           // no ":" after the previous action
    kRuleConsumeWithoutPrevious = 4,
    kRuleBadClause = 6,        // a clause without ")", or with a field after the seventh
    kRuleBadSequence = 7,      // a step is empty or names an action without rules
};

class GInputLogic : public GSubject, public GObserver {
public:
    GInputLogic() = default;
    ~GInputLogic() override;

    // Parses a rule ("NOACTION,FALSE:B(ESCAPE,1,TRUE)") or, when the text
    // starts with "EXCLUSIVE,", "NON_EXCLUSIVE," or "SIMULTANEUS,", a timed
    // sequence ("EXCLUSIVE,T_WALK_FORWARD:1000,T_PASE1:1000"), and binds it
    // to the action. Returns a GInputRuleResult; a rejected rule leaves the
    // logic unchanged, a rejected sequence discards every sequence.
    int AddRule(const std::string& action, std::string_view text);
    // Every rule bound to the action, in rule order.
    std::vector<GInputRule*> GetRules(const std::string& action) const;
    // Removes every rule of the action and its first sequence; true when
    // anything was removed. Rules that named the action as their previous
    // action no longer fire.
    bool RemoveAction(const std::string& action);
    // Removes every rule and sequence; true when there was a rule.
    bool Clear();
    void ClearSequences();

    // Takes the clock (the logic owns it from then on) and resets it.
    void SetClock(GBaseTime* clock);
    GBaseTime* GetClock() const { return clock_; }

    bool ListenToInput() { return Observe(kEventInput); }
    bool StopListeningToInput() { return StopObserving(kEventInput); }
    bool RegisterActionEvent() { return RegisterEvent(kEventInputAction); }
    bool UnregisterActionEvent() { return UnregisterEvent(kEventInputAction); }

    // Passes the input event's data to OnInput.
    void Notify(const GEvent& event) override;
    // One evaluation of every rule and sequence against the live input.
    void OnInput(const GInputData& live);

    // A process-wide table of action numbers that other components may
    // keep; false when the name is already entered.
    static bool RegisterActionName(const std::string& name, int32_t number);

    const std::vector<GInputRule*>& Rules() const { return rules_; }
    const std::vector<GInputSequence*>& Sequences() const { return sequences_; }

private:
    int AddSequence(const std::string& action, int32_t mode, std::string_view steps);
    // Deletes at once, or after the evaluation when one is delivering
    // events that point at the rule.
    void Discard(GInputRule* rule);

    std::vector<GInputRule*> rules_;      // owned, in entry order
    std::multiset<std::string> actions_;  // one entry per rule: its action name
    std::vector<GInputSequence*> sequences_;
    GBaseTime* clock_ = nullptr;
    int evaluating_ = 0;  // depth of OnInput calls under way
    std::vector<std::unique_ptr<GInputRule>> discarded_;
};
