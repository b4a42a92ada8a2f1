#pragma once
// What a screen director asks of GGameUI (event kEventGUIAction, the
// director as source). A sender fills only the fields of its action.
#include <cstdint>
#include <string>

#include <utility>

#include "framework/GEvent.h"

inline constexpr std::uint32_t kEventGUIAction = 0x80001;

enum GUIAction : std::int32_t {
    UIA_START_FIGHT = 0,
    UIA_RESUME_FIGHT = 1,
    UIA_SHOW_HELP = 2,
    UIA_LEAVE_FIGHT = 3,
    UIA_EXIT_APP = 4,
    UIA_RESTART_FIGHT = 5,
    UIA_RETURN = 6,
    UIA_LOAD_SCREEN = 7,
    UIA_RESET_SETUP = 8,
    UIA_LEARN_PASS = 9,
    UIA_SET_RESOLUTION = 10,
    UIA_APPLY_SOUND = 11,
    UIA_APPLY_SETTINGS = 12,
};

class GUIActionEvent : public GEvent {
public:
    GUIActionEvent(GSubject* source, std::int32_t actionNumber) : GEvent(source, kEventGUIAction), action(actionNumber)
    {
    }

    std::int32_t action;
    std::uint16_t param = 0;
    std::int32_t value = 0;
    std::string text;
    std::int32_t extra = 0;
};
