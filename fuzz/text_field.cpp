// Key sequences through the text field: names are the input split at
// newlines, an empty line ending one input event (keys of one event go down
// together). Each key goes through the editor alone, and each event through
// a focused field. The caret stays in [-1, length - 1] and the text within
// 16 bytes whatever arrives.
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
#include "game/frontend/GUITextEdit.h"
#include "game/frontend/GUITextField.h"

namespace {

void Check(const std::string& text, std::int32_t caret)
{
    const auto length = static_cast<std::int32_t>(text.size());
    if (length > 16 || caret < -1 || caret > length - 1) {
        std::abort();
    }
}

// One input event with the keys down (a repeated name counts once).
void PressTogether(GUITextField& field, const std::vector<std::string>& keys)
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
    field.state = 1;
    field.ProcessInput(&event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    GUITextEdit edit;
    GUITextField field(nullptr, nullptr);
    std::vector<std::string> together;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view key = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        edit.PressKey(key);
        Check(edit.GetText(), edit.GetCaret());
        if (key.empty()) {
            PressTogether(field, together);
            Check(field.GetText(), field.GetCaret());
            together.clear();
        } else {
            together.emplace_back(key);
        }
    }
    PressTogether(field, together);
    Check(field.GetText(), field.GetCaret());
    return 0;
}
