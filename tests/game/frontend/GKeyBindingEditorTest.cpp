// The keys tab's rules: captures accepted or refused against the names the
// rows show, DEFAULT, and the set that always equals the rows' names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/frontend/GGameSetup.h"
#include "game/frontend/GKeyBindingEditor.h"

namespace {

// Places each default by the slot its entry names, so the order of the table does not matter.
GSetupKeys DefaultRecord()
{
    GSetupKeys record;
    for (const auto& key : GKeyBindingEditor::kDefaults) {
        record.names[key.slot] = key.name;
    }
    return record;
}

// Collects what the rows show into a set. Equal names fall together, so a result smaller than 13
// means that two rows share a key.
std::set<std::string> ShownNames(const GKeyBindingEditor& editor)
{
    std::set<std::string> names;
    for (int slot = 0; slot < GKeyBindingEditor::kSlotCount; ++slot) {
        names.insert(editor.Name(slot));
    }
    return names;
}

TEST(KeyBindingEditor, DefaultGivesEverySlotItsConfigurationKeysDefault)
{
    GSetupKeys record = DefaultRecord();
    // The names are spelled out in slot order so that the table, which the other tests use as
    // their reference, is itself checked against fixed text.
    const char* const kSlots[] = {"HOME", "END", "INSERT", "PAGE_UP", "DELETE", "PAGE_DOWN", "ALT_LEFT",
                                  "S",    "A",   "SPACE",  "X",       "D",      "W"};
    for (int slot = 0; slot < 13; ++slot) {
        EXPECT_EQ(record.names[slot], kSlots[slot]) << slot;
    }
}

TEST(KeyBindingEditor, CapturesAreAcceptedOrRefusedAgainstTheNamesTheRowsShow)
{
    // P: press the slot's field; C: the current field now shows the name,
    // and `shown` is what it must show after the check; D: DEFAULT.
    struct Step {
        char op;
        int slot;
        const char* name;
        // Differs from the captured name when the capture is refused. SPACE pressed for slot 0
        // shows HOME again, because slot 9 already holds SPACE.
        const char* shown;
        // The editing state expected after the step. Both an accepted and a refused name end
        // editing, while the name the row already shows leaves it on, so the player can still
        // press another key.
        bool editing;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The longest case shows why names must be freed. Slot 0 takes Q, then DEFAULT gives it HOME
    // back. Slot 5 is now refused HOME and returns to PAGE_DOWN, but may take Q, which no row
    // shows any more.
    const Case kCases[] = {
        {"SPACE into slot 0 while slot 9 holds it",
         {{'P', 0, nullptr, nullptr, true}, {'C', 0, "SPACE", "HOME", false}}},
        {"Q accepted, HOME freed and captured in another slot",
         {{'P', 0, nullptr, nullptr, true},
          {'C', 0, "Q", "Q", false},
          {'P', 4, nullptr, nullptr, true},
          {'C', 4, "HOME", "HOME", false}}},
        {"the same key again keeps editing",
         {{'P', 7, nullptr, nullptr, true}, {'C', 7, "S", "S", true}, {'C', 7, "F5", "F5", false}}},
        {"MOUSE_LEFT by a second click is a name like any other",
         {{'P', 1, nullptr, nullptr, true}, {'C', 1, "MOUSE_LEFT", "MOUSE_LEFT", false}}},
        {"a click outside keeps the text and the editing",
         {{'P', 2, nullptr, nullptr, true}, {'C', 2, "INSERT", "INSERT", true}}},
        {"a name DEFAULT freed can be captured",
         {{'P', 0, nullptr, nullptr, true},
          {'C', 0, "Q", "Q", false},
          {'D', 0, nullptr, nullptr, false},
          {'P', 5, nullptr, nullptr, true},
          {'C', 5, "HOME", "PAGE_DOWN", false},
          {'P', 5, nullptr, nullptr, true},
          {'C', 5, "Q", "Q", false}}},
        {"a field pressed, then DEFAULT: the next pass keeps the last default",
         {{'P', 3, nullptr, nullptr, true},
          {'C', 3, "Q", "Q", false},
          {'P', 3, nullptr, nullptr, true},
          {'D', 0, nullptr, nullptr, false},
          {'C', 12, "W", "W", false}}},
        {"names are exact bytes", {{'P', 8, nullptr, nullptr, true}, {'C', 8, "a", "a", false}}},
    };
    for (const Case& c : kCases) {
        GKeyBindingEditor editor;
        GSetupKeys edited = DefaultRecord();
        editor.Load(edited);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const std::string at = std::string(c.what) + ", step " + std::to_string(i);
            switch (step.op) {
            case 'P':
                editor.Press(step.slot);
                break;
            case 'C':
                // Check works on the current field and takes no slot, so the test stops here if
                // the wrong field is current.
                ASSERT_EQ(editor.Current(), step.slot) << at;
                EXPECT_EQ(editor.Check(step.name), step.shown) << at;
                EXPECT_EQ(editor.Name(step.slot), step.shown) << at;
                break;
            case 'D':
                editor.Default(edited);
                // DEFAULT leaves the last slot current with editing off. A check that follows
                // finds "W" there, its own default, and must change nothing.
                EXPECT_EQ(editor.Current(), 12) << at;
                for (int slot = 0; slot < 13; ++slot) {
                    EXPECT_EQ(editor.Name(slot), DefaultRecord().names[slot]) << at;
                    // DEFAULT writes to the caller's record as well as to the rows, so the two
                    // must agree.
                    EXPECT_EQ(edited.names[slot], DefaultRecord().names[slot]) << at;
                }
                break;
            }
            EXPECT_EQ(editor.IsEditing(), step.editing) << at;
            // The set decides which captures are refused. A freed name left in it would block that
            // key, and a missing one would let two rows take the same key.
            EXPECT_EQ(editor.Bound(), ShownNames(editor)) << at;
            EXPECT_EQ(editor.Bound().size(), 13u) << at << ": two rows show one name";
        }
    }
}

TEST(KeyBindingEditor, LoadFillsTheSetFromTheRecordItShows)
{
    GSetupKeys edited = DefaultRecord();
    edited.names[0] = "Q";  // the edited record, not the committed one
    GKeyBindingEditor editor;
    // Starts an edit before loading, so that the check below shows Load ending it.
    editor.Press(3);
    editor.Load(edited);
    EXPECT_FALSE(editor.IsEditing());
    EXPECT_TRUE(editor.IsBound("Q"));
    EXPECT_FALSE(editor.IsBound("HOME"));
    editor.Press(1);
    EXPECT_EQ(editor.Check("HOME"), "HOME") << "a free key is not refused";
    editor.Press(2);
    EXPECT_EQ(editor.Check("Q"), "INSERT") << "a key another row shows is refused";
    // A slot outside 0 to 12 is ignored and the current field stays where it was.
    editor.Press(99);
    EXPECT_EQ(editor.Current(), 2);
}

}  // namespace
