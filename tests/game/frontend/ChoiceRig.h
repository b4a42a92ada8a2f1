#pragma once
// What the choice screens' tests share: a game UI on the generated screens
// that opens a screen and hands over its director, the actions the
// directors send, and a press of a widget as its director sees it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/GInput.h"
#include "framework/GInputButton.h"
#include "framework/GInputData.h"

#include "framework/GObserver.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "tests/game/frontend/FrontendRig.h"

namespace frontendtest {

// Every action a director sends, with its param, in order. The event is
// the director's: listen again for each new one.
class ActionLog : public GObserver {
public:
    void Listen() { Observe(kEventGUIAction); }
    void Notify(const GEvent& event) override
    {
        if (const auto* action = dynamic_cast<const GUIActionEvent*>(&event)) {
            actions.push_back({action->action, action->param});
        }
    }
    struct Sent {
        std::int32_t action;
        std::uint16_t param;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> actions;
};

inline void PrintTo(const ActionLog::Sent& s, std::ostream* os)
{
    *os << "{" << s.action << ", " << s.param << "}";
}

// A pressed widget (state 2) tells its director.
inline void Press(GWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    widget->SetState(2, false);
    widget->NotifyObserver();
}

inline void Press(GWidget* widget, int times)
{
    for (int i = 0; i < times; ++i) {
        Press(widget);
    }
}

// One raw input event with keys going down (1) or up (0).
class KeyEvent {
public:
    explicit KeyEvent(std::vector<std::pair<std::string, int>> keys)
    {
        for (auto& [name, value] : keys) {
            buttons_.push_back(std::make_unique<GInputButton>(name));
            buttons_.back()->value = value;
            buttons_.back()->changed = true;
            data_.AddButton(buttons_.back().get());
        }
    }
    const GEvent& Event() const { return event_; }

private:
    std::vector<std::unique_ptr<GInputButton>> buttons_;
    GInputData data_{false};
    GInputEvent event_{nullptr, &data_};
};

struct ChoiceRig : Rig {
    // Opens the screen in the game mode; its director, or null.
    template <class D>
    D* Open(std::uint16_t screen, std::int32_t gameMode)
    {
        GetSetup().gameMode = gameMode;
        if (!ui->SetScreen(screen)) {
            ADD_FAILURE() << "screen " << screen << " does not open";
            return nullptr;
        }
        log.actions.clear();
        log.Listen();
        return dynamic_cast<D*>(ui->GetDirector());
    }
    GGameSetup& GetSetup() { return *ui->GetSetup(); }

    ActionLog log;
};

}  // namespace frontendtest
