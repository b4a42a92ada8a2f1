// Key sequences through the text field's editing: names are the input split
// at newlines. The caret stays in [-1, length - 1] and the text within 16
// bytes whatever arrives.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "game/frontend/GUITextEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    GUITextEdit edit;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        edit.PressKey(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto length = static_cast<std::int32_t>(edit.GetText().size());
        if (length > 16 || edit.GetCaret() < -1 || edit.GetCaret() > length - 1) {
            std::abort();
        }
    }
    return 0;
}
