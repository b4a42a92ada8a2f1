/*
 * Stands in for a real device by keeping a set of held button names next to the device's own
 * button and cursor data. Hold only edits that set, so a button changes state at the next Poll.
 * Move writes the cursor at once and leaves a flag that makes the next Poll report it.
 */
#pragma once
// A scripted input device: tests say which buttons are held and move its
// cursors; each poll applies the held set with the devices' update rule.
#include <set>
#include <string>
#include <vector>

#include "framework/GInputDevice.h"

namespace testkit {

class FakeInputDevice : public GInputDevice {
public:
    FakeInputDevice(std::string name, const std::vector<std::string>& buttons,
                    const std::vector<std::string>& cursors = {})
    {
        name_ = std::move(name);
        for (const std::string& b : buttons) {
            GInputButton button(b);
            data_.AddButton(&button);
        }
        for (const std::string& c : cursors) {
            GInputCursor cursor(c);
            cursor.SetDefaultScale();
            data_.AddCursor(&cursor);
        }
    }

    void Hold(const std::string& button, bool down = true)
    {
        if (down)
            held_.insert(button);
        else
            held_.erase(button);
    }
    void Move(const std::string& cursor, float x, float y)
    {
        // A cursor name not given to the constructor is ignored.
        if (GInputCursor* c = data_.FindCursor(cursor)) {
            c->x = x;
            c->y = y;
            c->moved = true;
            movedSincePoll_ = true;
        }
    }

    bool Poll() override
    {
        ++polls;
        bool report = movedSincePoll_;
        // Cleared here so that one Move is reported by one Poll only.
        movedSincePoll_ = false;
        for (const auto& [name, button] : data_.Buttons()) {
            // While disabled, every button is set as released, but the held set is kept, so a
            // button still held goes down again at the first Poll after enabling.
            if (button->SetPressed(enabled_ && held_.count(name) != 0))
                report = true;
        }
        return report;
    }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }

    int polls = 0;

private:
    std::set<std::string> held_;
    bool movedSincePoll_ = false;
};

}  // namespace testkit
