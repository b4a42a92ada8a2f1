// The keys tab's rules under any sequence of key-field presses, captured
// names and DEFAULT: no two rows ever show one name, and the bound set is
// always the rows' names.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GKeyBindingEditor.h"

namespace {

// Runs one key binding editor through a sequence of steps read from the input. Each byte picks the
// operation by op % 3 and its argument by op / 3, so 40 captures entry 13, "Q". The editor's state
// carries over between steps, and Verify checks it after each.
constexpr const char* kNames[] = {"HOME", "END",   "INSERT", "PAGE_UP", "DELETE", "PAGE_DOWN", "ALT_LEFT", "S",
                                  "A",    "SPACE", "X",      "D",       "W",      "Q",         "MOUSE_LEFT",
                                  "F5",   "home",  "NUMPAD0", ""};

void Verify(const GKeyBindingEditor& editor)
{
    std::set<std::string> shown;
    for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
        // Two empty names also count as a duplicate here.
        if (!shown.insert(editor.Name(slot)).second) {
            std::abort();
        }
    }
    if (shown != editor.Bound()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteReader in(data, size);
    GSetupKeys edited;
    GKeyBindingEditor editor;
    editor.Default(edited);
    Verify(editor);
    while (!in.Done()) {
        const std::uint8_t op = in.Byte();
        switch (op % 3) {
        case 0:
            // Byte 39 gives Press(13), the first value past the slots.
            editor.Press(static_cast<int>(op / 3) % 16);  // 13..15 are no slot
            break;
        case 1: {
            const std::string shown = kNames[(op / 3) % std::size(kNames)];
            // A capture may come with no press before it; either way the returned name must be
            // what the current row shows.
            const std::string kept = editor.Check(shown);
            if (kept != editor.Name(editor.Current())) {
                std::abort();
            }
            break;
        }
        default:
            editor.Default(edited);
            for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
                // DEFAULT must fill the caller's keys to match the rows and end any edit in
                // progress.
                if (edited.names[slot] != editor.Name(slot) || editor.IsEditing()) {
                    std::abort();
                }
            }
            break;
        }
        Verify(editor);
    }
    return 0;
}
