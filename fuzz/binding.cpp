// The input logic's binding texts (rules and timed sequences) parsed from any
// bytes, then evaluated against a little live input, with an action removed
// and the bindings cleared at the end. One binding per line, "ACTION=TEXT";
// a line without "=" binds to "A".
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/GInputLogic.h"
#include "fuzz/FuzzSupport.h"

namespace {

class FuzzClock : public GBaseTime {
public:
    GBaseTime* CreateClock() override { return new FuzzClock(); }
    uint32_t GetMilliseconds() override { return now += 400; }
    uint32_t now = 1;
};

void AddState(GInputData& live, const char* button)
{
    GInputButton b(button);
    live.AddButton(&b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GInputLogic logic;
    logic.SetClock(new FuzzClock());
    logic.RegisterActionEvent();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            logic.AddRule("A", line);
        else
            logic.AddRule(std::string(line.substr(0, equals)), line.substr(equals + 1));
        start = end + 1;
    }

    GInputData live(true);
    for (const char* name : {"A", "B", "ESCAPE", "MOUSE_LEFT", "PSXPAD_CIRCLE"})
        AddState(live, name);
    for (const char* name : {"MOUSE", "JOYSTICK"}) {
        GInputCursor c(name);
        live.AddCursor(&c);
    }
    // Press, hold, release and press again, moving the cursors.
    const bool pattern[] = {true, true, false, true, false};
    for (int poll = 0; poll < 5; ++poll) {
        int i = 0;
        for (const auto& [name, button] : live.Buttons())
            button->SetPressed(pattern[(poll + i++) % 5]);
        for (const auto& [name, cursor] : live.Cursors()) {
            cursor->x = 0.25f * static_cast<float>(poll - 2);
            cursor->y = -cursor->x;
        }
        logic.OnInput(live);
    }
    if (!logic.Rules().empty())
        logic.RemoveAction(logic.Rules().front()->name);
    logic.OnInput(live);
    logic.Clear();
    logic.OnInput(live);
    return 0;
}
