/*
 * Turns input states into named action events according to bindings given as text. AddRule parses
 * a binding into a rule or, when it begins with a mode word, into a sequence; the actions it
 * refers to must have been entered before. An input event runs through the rules in entry order,
 * sequences then advance on what fired, and the action events are sent last. Receivers may remove
 * bindings during that delivery, so evaluating_ and discarded_ put off the deletion of rules until
 * the outermost evaluation ends.
 */
#include "framework/GInputLogic.h"

#include <algorithm>
#include <map>

#include "framework/GInput.h"
#include "framework/GInputNumbers.h"

namespace {

constexpr size_t kClauseFields = 7;

// Empty fields are kept because positions carry meaning: A,,B gives three fields, and empty text
// gives one empty field. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// Fields are positional; an empty one keeps its default, a non-empty one
// past the seventh fails the clause.
bool AddButtonClause(const std::vector<std::string_view>& fields, GInputRule& rule)
{
    GInputButton clause;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        if (field.empty())
            continue;
        // Later fields override what the value implied: ESCAPE,1 gives value 1, changed true and
        // heldPolls 1, while ESCAPE,1,FALSE,5 ends with changed false and heldPolls 5.
        switch (i + 1) {
        case 1:
            clause.name = std::string(field);
            break;
        case 2:
            // As a device would have set it, pressing from released.
            clause.value = ginput::ReadInt(field);
            clause.changed = clause.value != 0;
            if (clause.value != 0)
                clause.heldPolls = 1;
            break;
        case 3:
            clause.changed = field == "TRUE";
            break;
        case 4:
            clause.heldPolls = static_cast<uint32_t>(ginput::ReadInt(field));
            break;
        case 5:
            clause.releases = static_cast<uint32_t>(ginput::ReadInt(field));
            break;
        case 6:
            clause.extra1 = ginput::ReadFloat(field);
            break;
        case 7:
            clause.extra2 = ginput::ReadFloat(field);
            break;
        default:
            return false;
        }
    }
    if (fields.size() < 3)
        clause.ignoreChanged = true;
    // The clause is a local, so the rule's collection has to store a copy. A second clause of the
    // same name is refused there without failing the rule.
    rule.clauses.AddButton(&clause);
    return true;
}

bool AddCursorClause(const std::vector<std::string_view>& fields, GInputRule& rule)
{
    GInputCursor clause;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string_view field = fields[i];
        if (field.empty())
            continue;
        // Must come before the axes are indexed: the seventh field has i = 6 and uses axes[5], the
        // last one; a higher i would run past the array.
        if (i >= kClauseFields)
            return false;
        if (i == 0) {
            clause.name = std::string(field);
            clause.SetDefaultScale();
            continue;
        }
        float* axes[] = {&clause.x, &clause.y, &clause.z, &clause.rawX, &clause.rawY, &clause.rawZ};
        *axes[i - 1] = ginput::ReadFloat(field);
    }
    rule.clauses.AddCursor(&clause);
    return true;
}

bool ModeOf(std::string_view word, int32_t& mode)
{
    // Words are matched letter for letter, SIMULTANEUS included. Another word leaves mode alone,
    // and AddRule then reads it as the name of a previous action.
    if (word == "EXCLUSIVE")
        mode = kSequenceExclusive;
    else if (word == "NON_EXCLUSIVE")
        mode = kSequenceNonExclusive;
    else if (word == "SIMULTANEUS")
        mode = kSequenceSimultaneous;
    else
        return false;
    return true;
}

}  // namespace

GInputLogic::~GInputLogic()
{
    for (GInputRule* rule : rules_)
        delete rule;
    for (GInputSequence* sequence : sequences_)
        delete sequence;
    delete clock_;
}

int GInputLogic::AddRule(const std::string& action, std::string_view text)
{
    const size_t comma = text.find(',');
    int32_t mode = kSequenceExclusive;
    if (comma != std::string_view::npos && ModeOf(text.substr(0, comma), mode))
        return AddSequence(action, mode, text.substr(comma + 1));

    // Until release() below the rule belongs to this function, so an early return frees it and
    // leaves the stored bindings as they were.
    auto rule = std::make_unique<GInputRule>();
    rule->name = action;
    if (comma == std::string_view::npos)
        return kRuleNoPreviousAction;
    const std::string_view previous = text.substr(0, comma);
    if (previous != "NOACTION") {
        // Captures the rules the action has now; rules added to it later do not count as previous
        // ones for this rule.
        rule->previousRules = GetRules(std::string(previous));
        if (rule->previousRules.empty())
            return kRuleNoPreviousAction;
        rule->requiresPrevious = true;
    }

    std::string_view rest = text.substr(comma + 1);
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return kRuleNoColon;
    rule->consume = rest.substr(0, colon) == "TRUE";
    if (rule->consume && rule->previousRules.empty())
        return kRuleConsumeWithoutPrevious;

    rest = rest.substr(colon + 1);
    for (;;) {
        const size_t open = rest.find('(');
        if (open == std::string_view::npos)
            break;
        // The kind is all the text before the bracket, and one other than B or C is skipped
        // without an error. Clauses must therefore follow each other directly: a comma between
        // them would make the second kind ,B.
        const std::string_view kind = rest.substr(0, open);
        const size_t close = rest.find(')', open + 1);
        if (close == std::string_view::npos)
            return kRuleBadClause;
        const auto fields = SplitFields(rest.substr(open + 1, close - open - 1));
        if (kind == "B" && !AddButtonClause(fields, *rule))
            return kRuleBadClause;
        if (kind == "C" && !AddCursorClause(fields, *rule))
            return kRuleBadClause;
        rest = rest.substr(close + 1);
    }

    actions_.insert(action);
    rules_.push_back(rule.release());
    return kRuleEntered;
}

int GInputLogic::AddSequence(const std::string& action, int32_t mode, std::string_view steps)
{
    auto sequence = std::make_unique<GInputSequence>();
    sequence->name = action;
    sequence->mode = mode;
    for (std::string_view step : SplitFields(steps)) {
        const size_t colon = step.rfind(':');
        const std::string stepAction(step.substr(0, colon));
        const float limit = colon == std::string_view::npos ? 0.0f : ginput::ReadFloat(step.substr(colon + 1));
        // Steps name actions that have rules, so the name of a sequence alone does not qualify. A
        // step that fails this test also drops the sequences entered before.
        if (GetRules(stepAction).empty()) {
            ClearSequences();
            return kRuleBadSequence;
        }
        sequence->AddStep(stepAction, limit);
    }
    sequences_.push_back(sequence.release());
    return kRuleEntered;
}

std::vector<GInputRule*> GInputLogic::GetRules(const std::string& action) const
{
    std::vector<GInputRule*> found;
    for (GInputRule* rule : rules_) {
        if (rule->name == action)
            found.push_back(rule);
    }
    return found;
}

bool GInputLogic::RemoveAction(const std::string& name)
{
    // A copy: callers may pass the name of a rule this deletes.
    const std::string action = name;
    std::vector<GInputRule*> removed;
    // Stable, because rules are evaluated in entry order and the remaining ones must keep theirs.
    auto kept = std::stable_partition(rules_.begin(), rules_.end(),
                                      [&](GInputRule* rule) { return rule->name != action; });
    removed.assign(kept, rules_.end());
    rules_.erase(kept, rules_.end());
    // Rules that followed the removed ones must not keep pointing at them.
    for (GInputRule* rule : rules_) {
        // A rule whose list becomes empty keeps requiresPrevious, so OnInput finds nothing to
        // count and the rule stays silent instead of firing without its condition.
        auto& previous = rule->previousRules;
        previous.erase(std::remove_if(previous.begin(), previous.end(),
                                      [&](GInputRule* p) {
                                          return std::find(removed.begin(), removed.end(), p) != removed.end();
                                      }),
                       previous.end());
    }
    for (GInputRule* rule : removed)
        Discard(rule);

    bool any = actions_.erase(action) > 0;
    auto sequence = std::find_if(sequences_.begin(), sequences_.end(),
                                 [&](GInputSequence* s) { return s->name == action; });
    if (sequence != sequences_.end()) {
        Discard(*sequence);
        sequences_.erase(sequence);
        any = true;
    }
    return any;
}

bool GInputLogic::Clear()
{
    const bool hadRules = !rules_.empty();
    for (GInputRule* rule : rules_)
        Discard(rule);
    rules_.clear();
    actions_.clear();
    ClearSequences();
    return hadRules;
}

void GInputLogic::ClearSequences()
{
    for (GInputSequence* sequence : sequences_)
        Discard(sequence);
    sequences_.clear();
}

void GInputLogic::Discard(GInputRule* rule)
{
    // During an evaluation the fired events still point at rules, so deletion waits for the end of
    // OnInput.
    if (evaluating_ > 0)
        discarded_.emplace_back(rule);
    else
        delete rule;
}

void GInputLogic::SetClock(GBaseTime* clock)
{
    // The clock is owned here, so passing the current one again must stop at this test; otherwise
    // it would be deleted and then used.
    if (clock == clock_)
        return;
    delete clock_;
    clock_ = clock;
    if (clock_)
        clock_->Reset();
}

void GInputLogic::Notify(const GEvent& event)
{
    if (event.GetId() != kEventInput)
        return;
    // The id alone does not prove the class; an event of another type gives null and is ignored.
    const auto* input = dynamic_cast<const GInputEvent*>(&event);
    if (input && input->GetData())
        OnInput(*input->GetData());
}

void GInputLogic::OnInput(const GInputData& live)
{
    ++evaluating_;
    std::vector<std::unique_ptr<GInputLogicEvent>> fired;
    for (GInputRule* rule : rules_) {
        auto event = std::make_unique<GInputLogicEvent>(this, rule);
        if (!rule->Matches(live, event->GetData()))
            continue;
        if (rule->requiresPrevious) {
            bool counted = false;
            for (GInputRule* previous : rule->previousRules) {
                if (!previous->matched)
                    continue;
                // The matched flag is enough, even when the earlier event is gone. Say A, B and C
                // match, B and C both follow A, and B consumes: B takes over A's data and erases
                // A's event, then C still fires but finds no data of A to merge.
                counted = true;
                auto earlier = std::find_if(fired.begin(), fired.end(),
                                            [&](const auto& e) { return e->GetRule() == previous; });
                if (earlier == fired.end())
                    continue;
                // Merged before the erase, which destroys the earlier event and its collection. On
                // a shared name the state this event already holds stays.
                event->GetData().Merge((*earlier)->GetData());
                if (rule->consume)
                    fired.erase(earlier);
            }
            if (!counted)
                continue;
        }
        fired.push_back(std::move(event));
    }

    if (!fired.empty()) {
        // Read only when something fired, so a step's time spans every
        // input event since the last evaluation that fired anything.
        const float elapsed = clock_ ? static_cast<float>(clock_->GetElapsed()) : 0.0f;
        for (GInputSequence* sequence : sequences_) {
            // The first sequence whose Advance returns true adds its event behind those of the
            // rules. The loop ends there, so the sequences after it do not advance on this input.
            if (sequence->Advance(fired, elapsed)) {
                fired.push_back(std::make_unique<GInputLogicEvent>(this, sequence));
                break;
            }
        }
    }

    // Receivers may rebuild the bindings while they handle an action: the
    // rules these events point at live until the last one is delivered.
    for (const auto& event : fired)
        SendEvent(*event);
    fired.clear();
    // Evaluations can nest when a receiver causes new input: the inner one going from 2 to 1 frees
    // nothing while the outer still delivers. The events are cleared first because they point at
    // the discarded rules.
    if (--evaluating_ == 0)
        discarded_.clear();
}

bool GInputLogic::RegisterActionName(const std::string& name, int32_t number)
{
    // Allocated on first use and never deleted, so the map also serves calls made during static
    // initialisation or at program exit. The first number given to a name stays; a repeat returns
    // false.
    static auto* numbers = new std::map<std::string, int32_t>();
    return numbers->emplace(name, number).second;
}
