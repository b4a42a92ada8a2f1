// Key sequences typed into the torero's name field, then the torero
// screen's accept decision: the input split at newlines, an empty line
// ending one input event. A name the screen accepts becomes the player's
// save-file stem, so it must always pass the profile-name check and hold
// no dot.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/GInput.h"
#include "framework/GInputButton.h"
#include "framework/GInputData.h"
#include "fuzz/FuzzSupport.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUserNameDirector.h"
#include "game/records/GUserGameData.h"

namespace {

void Type(GUITextField& field, const std::vector<std::string>& keys)
{
    std::vector<std::unique_ptr<GInputButton>> buttons;
    GInputData data(false);
    for (const std::string& key : keys) {
        auto button = std::make_unique<GInputButton>(key);
        button->value = 1;
        button->changed = true;
        if (data.AddButton(button.get())) {
            buttons.push_back(std::move(button));
        }
    }
    GInputEvent event(nullptr, &data);
    field.state = 2;
    field.ProcessInput(&event);
}

void Decide(const std::string& name)
{
    if (GUserNameDirector::IsAcceptableName(name) &&
        (!GUserGameData::IsValidName(name) || name.find('.') != std::string::npos || name.empty())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    GUITextField field(nullptr, nullptr);
    std::vector<std::string> together;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view key = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (key.empty()) {
            Type(field, together);
            Decide(field.GetText());
            together.clear();
        } else {
            together.emplace_back(key);
        }
    }
    Type(field, together);
    Decide(field.GetText());
    // The typed text is not the only way in: the bytes themselves as a name.
    Decide(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
