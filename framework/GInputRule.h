#pragma once
// The bindings of the input logic. A rule tests button and cursor clauses
// against the live input, optionally only while the rules of a previous
// action match too; a sequence fires when its steps' actions fire in order,
// each within its time limit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/GInputData.h"

class GInputLogicEvent;

class GInputRule {
public:
    GInputRule() = default;
    virtual ~GInputRule() = default;
    GInputRule(const GInputRule&) = delete;
    GInputRule& operator=(const GInputRule&) = delete;

    // Sets matched: every button clause finds a live button of its name with
    // the same value and, where the clause asks, the same changed flag and
    // at least its heldPolls and releases; every cursor clause a live cursor
    // in range. The live states that matched join out. A rule without
    // clauses always matches.
    bool Matches(const GInputData& live, GInputData& out);

    // Only x and y are tested. x: 0 passes, above 0 passes when live.x >= it,
    // below 0 when live.x <= it. y: the same, but above 0 needs live.y > it.
    static bool CursorInRange(const GInputCursor& clause, const GInputCursor& live);

    uint32_t reserved = 0;
    std::string name = "NOACTION";           // the action name
    std::vector<GInputRule*> previousRules;  // the previous action's rules (not owned)
    // The rule was entered with a previous action: it fires only while one
    // of previousRules matches, and never once they have all been removed.
    bool requiresPrevious = false;
    GInputData clauses{true};
    bool consume = false;  // withdraw the previous action's event when this fires
    bool matched = false;  // the clauses matched in the last evaluation
};

struct GInputSequenceStep {
    std::string action;
    float limit = 0.0f;    // milliseconds
    float elapsed = 0.0f;  // milliseconds spent on this step so far
};

enum GInputSequenceMode : int32_t {
    kSequenceExclusive = 0,     // any other action in between breaks the sequence
    kSequenceNonExclusive = 1,  // other actions in between do not matter
    kSequenceSimultaneous = 2,  // every step's action in one evaluation
};

class GInputSequence : public GInputRule {
public:
    GInputSequence() = default;

    void AddStep(const std::string& action, float limit);
    // One evaluation in which the events of fired fired, elapsedMs after the
    // previous evaluation in which anything fired. True when the sequence
    // completes (SIMULTANEUS: when every step's action fired).
    bool Advance(const std::vector<std::unique_ptr<GInputLogicEvent>>& fired, float elapsedMs);

    std::vector<GInputSequenceStep> steps;
    size_t currentStep = 0;
    size_t previousStep = 0;
    int32_t mode = kSequenceExclusive;
    bool restart = true;  // the next advance starts over
};
