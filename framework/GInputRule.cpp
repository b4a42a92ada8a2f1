/*
 * Decides whether bindings fire. A rule compares its clauses with the live input and collects the
 * live states that satisfied them, while a sequence is advanced with the action events already
 * fired and keeps its step, elapsed times and restart flag between calls.
 */
#include "framework/GInputRule.h"

#include "framework/GInputLogic.h"

// Stops at the first clause that fails, so on false out can already hold the states of earlier
// clauses.
bool GInputRule::Matches(const GInputData& live, GInputData& out)
{
    matched = true;
    for (const auto& [buttonName, clause] : clauses.Buttons()) {
        GInputButton* state = live.FindButton(buttonName);
        matched = state && state->value == clause->value &&
                  (clause->ignoreChanged || state->changed == clause->changed) &&
                  (clause->heldPolls == 0 || state->heldPolls >= clause->heldPolls) &&
                  (clause->releases == 0 || state->releases >= clause->releases);
        if (!matched)
            return false;
        out.AddButton(state);
    }
    for (const auto& [cursorName, clause] : clauses.Cursors()) {
        GInputCursor* state = live.FindCursor(cursorName);
        matched = state && CursorInRange(*clause, *state);
        if (!matched)
            return false;
        out.AddCursor(state);
    }
    return true;
}

bool GInputRule::CursorInRange(const GInputCursor& clause, const GInputCursor& live)
{
    // The sign of a clause picks the direction: x = -0.5 passes live.x -0.7 and fails -0.3.
    const bool xPasses = clause.x == 0.0f || (clause.x > 0.0f ? live.x >= clause.x : live.x <= clause.x);
    const bool yPasses = clause.y == 0.0f || (clause.y > 0.0f ? live.y > clause.y : live.y <= clause.y);
    return xPasses && yPasses;
}

void GInputSequence::AddStep(const std::string& action, float limit)
{
    steps.push_back({action, limit, 0.0f});
}

bool GInputSequence::Advance(const std::vector<std::unique_ptr<GInputLogicEvent>>& fired, float elapsedMs)
{
    if (steps.empty())
        return false;
    // A finished or broken sequence is reset only here, which also brings currentStep back in
    // range after the last step.
    if (restart) {
        restart = false;
        currentStep = previousStep = 0;
        for (GInputSequenceStep& step : steps)
            step.elapsed = 0.0f;
    }
    GInputSequenceStep& current = steps[currentStep];
    current.elapsed += elapsedMs;
    // With a limit of 1000, gaps of 600 and 500 add up to 1100: the sequence breaks and this
    // call's events are not looked at.
    if (current.elapsed > current.limit) {
        restart = true;
        return false;
    }

    if (mode == kSequenceSimultaneous) {
        for (const GInputSequenceStep& step : steps) {
            bool present = false;
            for (const auto& event : fired)
                present = present || event->GetActionName() == step.action;
            if (!present)
                return false;
        }
        return true;
    }

    // At most one step is taken per call. In A,B with A taken, another A is tolerated, but C sets
    // restart in exclusive mode.
    bool stepMatched = false;
    for (const auto& event : fired) {
        const std::string& action = event->GetActionName();
        if (action == steps[currentStep].action) {
            previousStep = currentStep;
            ++currentStep;
            stepMatched = true;
            break;
        }
        // Exclusive: anything but the step just taken breaks the sequence
        // (it starts over at the next advance unless it completes now).
        if (mode == kSequenceExclusive && action != steps[previousStep].action)
            restart = true;
    }
    if (stepMatched && currentStep >= steps.size()) {
        restart = true;
        return true;
    }
    return false;
}
