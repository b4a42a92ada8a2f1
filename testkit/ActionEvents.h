#pragma once
// Sends a named action as the input logic's own action event (0x20000), as
// a pase combination of the corrida's tables would fire it: every observer
// of actions gets it. The action gets a rule on a button no device has when
// it has none yet, so that the event carries a rule of its name.
#include <string>

#include "framework/GInputLogic.h"
#include "framework/GSubject.h"

namespace testkit {

inline bool SendAction(GInputLogic& logic, const std::string& action)
{
    if (logic.GetRules(action).empty() &&
        logic.AddRule(action, "NOACTION,FALSE:B(TESTKIT_NO_BUTTON,1)") != kRuleEntered) {
        return false;
    }
    GInputLogicEvent event(&logic, logic.GetRules(action).front());
    return SendEvent(event);
}

}  // namespace testkit
