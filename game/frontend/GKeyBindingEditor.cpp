/*
 * Keeps the key names of the editing fields unique: Press remembers a field's name, Check accepts
 * or reverts the captured one, and Refill rebuilds the lookup set after a change.
 */
#include "game/frontend/GKeyBindingEditor.h"

#include "game/frontend/GGameSetup.h"

// Each slot from 0 to 12 must appear once, with a name of its own. The last row makes slot 12
// current after Default.
const std::array<GKeyBindingEditor::DefaultKey, GKeyBindingEditor::kSlotCount> GKeyBindingEditor::kDefaults = {{
    {"HOME", 0},
    {"END", 1},
    {"PAGE_DOWN", 5},
    {"DELETE", 4},
    {"PAGE_UP", 3},
    {"INSERT", 2},
    {"ALT_LEFT", 6},
    {"A", 8},
    {"SPACE", 9},
    {"D", 11},
    {"S", 7},
    {"X", 10},
    {"W", 12},
}};

void GKeyBindingEditor::Load(const GSetupKeys& record)
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        names_[static_cast<std::size_t>(slot)] = record.names[slot];
    }
    editing_ = false;
    Refill();
}

void GKeyBindingEditor::Press(int slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    current_ = slot;
    saved_ = names_[static_cast<std::size_t>(slot)];
    editing_ = true;
}

// Pressing the row that shows S and capturing D, which another row holds, brings S back. Capturing
// Q is accepted and frees S.
const std::string& GKeyBindingEditor::Check(const std::string& shown)
{
    std::string& name = names_[static_cast<std::size_t>(current_)];
    if (!editing_ || shown == saved_) {
        return name;
    }
    editing_ = false;
    // The current row shows the saved name, so a bound name that differs
    // from it is another row's.
    if (bound_.count(shown) != 0) {
        name = saved_;
        return name;
    }
    name = shown;
    Refill();
    return name;
}

void GKeyBindingEditor::Default(GSetupKeys& edited)
{
    for (const DefaultKey& key : kDefaults) {
        names_[static_cast<std::size_t>(key.slot)] = key.name;
        edited.names[key.slot] = key.name;
        current_ = key.slot;
    }
    editing_ = false;
    Refill();
}

// Rebuilt whole, because erasing one old name could free a name that a second row still shows.
void GKeyBindingEditor::Refill()
{
    bound_.clear();
    for (const std::string& name : names_) {
        bound_.insert(name);
    }
}
