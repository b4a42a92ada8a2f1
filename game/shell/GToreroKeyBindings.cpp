// The torero's input rules: cursor rules, keyboard rules on the configured
// keys, pad button rules, registered in that order.
#include <cstdio>
#include <string>

#include "framework/GInputLogic.h"
#include "game/shell/GGameConfig.h"

namespace {

// One rule to register: key is the index GetKeyName takes, action and rule are the two arguments
// of AddRule. The cursor and pad passes do not read key, so changing it in their rows has no
// effect on what is registered.
struct BindingRow {
    int key;
    const char* action;
    const char* rule;
};

constexpr BindingRow kCursorRows[] = {
    {0, "T_WALK_FORWARD", "NOACTION,FALSE:C(MOUSE,0,-0.001)"},
    {1, "T_WALK_BACKWARD", "NOACTION,FALSE:C(MOUSE,0,0.001)"},
    {3, "T_ROTATE_RIGHT", "NOACTION,FALSE:C(MOUSE,0.001)"},
    {2, "T_ROTATE_LEFT", "NOACTION,FALSE:C(MOUSE,-0.001)"},
    {0, "T_WALK_FORWARD", "NOACTION,FALSE:C(JOYSTICK,0,-0.00001)"},
    {1, "T_WALK_BACKWARD", "NOACTION,FALSE:C(JOYSTICK,0,0.00001)"},
    {3, "T_ROTATE_RIGHT", "NOACTION,FALSE:C(JOYSTICK,0.00001)"},
    {2, "T_ROTATE_LEFT", "NOACTION,FALSE:C(JOYSTICK,-0.00001)"},
    {0, "T_WALK_FORWARD", "NOACTION,FALSE:C(PSXPAD_LEFT,0,-0.5)"},
    {1, "T_WALK_BACKWARD", "NOACTION,FALSE:C(PSXPAD_LEFT,0,0.5)"},
    {3, "T_ROTATE_RIGHT", "NOACTION,FALSE:C(PSXPAD_LEFT,0.5)"},
    {2, "T_ROTATE_LEFT", "NOACTION,FALSE:C(PSXPAD_LEFT,-0.5)"},
};

// "%s" stands for the configured key of the row.
constexpr BindingRow kKeyboardRows[] = {
    {0, "T_WALK_FORWARD", "NOACTION,FALSE:B(%s,1)"},
    {1, "T_WALK_BACKWARD", "NOACTION,FALSE:B(%s,1)"},
    {3, "T_ROTATE_RIGHT", "NOACTION,FALSE:B(%s,1)"},
    {2, "T_ROTATE_LEFT", "NOACTION,FALSE:B(%s,1)"},
    {5, "T_WALK_RIGHT", "NOACTION,FALSE:B(%s,1)"},
    {4, "T_WALK_LEFT", "NOACTION,FALSE:B(%s,1)"},
    {6, "T_RUN_FORWARD", "T_WALK_FORWARD,TRUE:B(%s,1)"},
    {6, "T_RUN_BACKWARD", "T_WALK_BACKWARD,TRUE:B(%s,1)"},
    {6, "T_RUN_RIGHT", "T_WALK_RIGHT,TRUE:B(%s,1)"},
    {6, "T_RUN_LEFT", "T_WALK_LEFT,TRUE:B(%s,1)"},
    {8, "T_MOVE_NECK_START", "NOACTION,FALSE:B(%s,1,TRUE)"},
    {8, "T_MOVE_NECK", "NOACTION,FALSE:B(%s,1,FALSE)"},
    {8, "T_MOVE_NECK_END", "NOACTION,FALSE:B(%s,0,TRUE)"},
    {8, "T_MOVE_NECK", "T_ROTATE_RIGHT,TRUE:B(%s,1,FALSE)"},
    {8, "T_MOVE_NECK", "T_ROTATE_LEFT,TRUE:B(%s,1,FALSE)"},
    {8, "T_MOVE_NECK", "T_WALK_FORWARD,TRUE:B(%s,1,FALSE)"},
    {8, "T_MOVE_NECK", "T_WALK_BACKWARD,TRUE:B(%s,1,FALSE)"},
    {9, "T_CITE_START", "NOACTION,FALSE:B(%s,1,FALSE)"},
    {9, "T_CITE_END", "NOACTION,FALSE:B(%s,0,TRUE)"},
    {11, "T_PASE1", "NOACTION,FALSE:B(%s,1)"},
    {11, "T_PASE1_END", "NOACTION,FALSE:B(%s,0,TRUE)"},
    {7, "T_JUMP", "NOACTION,FALSE:B(%s,1,TRUE)"},
    {10, "T_CHANGE", "NOACTION,FALSE:B(%s,1,TRUE)"},
    {12, "T_ALIGN_START", "NOACTION,FALSE:B(%s,1,TRUE)"},
    {12, "T_ALIGN_END", "NOACTION,FALSE:B(%s,0,TRUE)"},
};

// The buttons are written into the rules, so the configured keys do not alter them. Keys 7, 8, 10
// and 12 have no row here, which leaves T_JUMP, T_CHANGE and the neck and align actions to the
// keyboard table. The four run rows share one button and differ in the walk action they name
// first.
constexpr BindingRow kPadRows[] = {
    {0, "T_WALK_FORWARD", "NOACTION,FALSE:B(PSXPAD_UP,1)"},
    {1, "T_WALK_BACKWARD", "NOACTION,FALSE:B(PSXPAD_DOWN,1)"},
    {3, "T_ROTATE_RIGHT", "NOACTION,FALSE:B(PSXPAD_RIGHT,1)"},
    {2, "T_ROTATE_LEFT", "NOACTION,FALSE:B(PSXPAD_LEFT,1)"},
    {5, "T_WALK_RIGHT", "NOACTION,FALSE:B(PSXPAD_FRU,1)"},
    {4, "T_WALK_LEFT", "NOACTION,FALSE:B(PSXPAD_FLU,1)"},
    {6, "T_RUN_FORWARD", "T_WALK_FORWARD,TRUE:B(PSXPAD_TRIANGLE,1)"},
    {6, "T_RUN_BACKWARD", "T_WALK_BACKWARD,TRUE:B(PSXPAD_TRIANGLE,1)"},
    {6, "T_RUN_RIGHT", "T_WALK_RIGHT,TRUE:B(PSXPAD_TRIANGLE,1)"},
    {6, "T_RUN_LEFT", "T_WALK_LEFT,TRUE:B(PSXPAD_TRIANGLE,1)"},
    {9, "T_CITE_START", "NOACTION,FALSE:B(PSXPAD_CROSS,1,FALSE)"},
    {9, "T_CITE_END", "NOACTION,FALSE:B(PSXPAD_CROSS,0,TRUE)"},
    {11, "T_PASE1", "NOACTION,FALSE:B(PSXPAD_CIRCLE,1)"},
    {11, "T_PASE1_END", "NOACTION,FALSE:B(PSXPAD_CIRCLE,0,TRUE)"},
};

}  // namespace

// Registers the tables one after another and stops at the first rule that AddRule does not accept.
// Rules entered before that point stay in logic, since nothing here takes them back, so false can
// mean a partial set.
bool GGameConfig::BuildToreroKeyBindings(GInputLogic* logic) const
{
    if (!logic) {
        return false;
    }
    for (const BindingRow& row : kCursorRows) {
        if (logic->AddRule(row.action, row.rule) != kRuleEntered) {
            return false;
        }
    }
    // Key names are read during this pass, so a key changed in the config later reaches the input
    // logic only when the rules are built again.
    for (const BindingRow& row : kKeyboardRows) {
        // Key names are checked when set, so the rule cannot be broken by
        // them; the template holds one "%s".
        std::string rule(row.rule);
        // The two characters of "%s" give way to the key's name: with a key named W, "B(%s,1)"
        // becomes "B(W,1)". Without "%s" in the template, find would return npos and replace would
        // throw std::out_of_range, so a new keyboard row must hold it.
        rule.replace(rule.find("%s"), 2, GetKeyName(row.key));
        if (logic->AddRule(row.action, rule) != kRuleEntered) {
            return false;
        }
    }
    for (const BindingRow& row : kPadRows) {
        if (logic->AddRule(row.action, row.rule) != kRuleEntered) {
            return false;
        }
    }
    return true;
}
