/*
 * Drives the text field's editing logic key name by key name, and checks how a node's name turns
 * into file, shader and texture names. The editing tests feed one object in three ways: single key
 * names through PressKey, whole input events through ApplyInput, and capture of a key's name
 * through CaptureKey. Text, caret and shift state carry over from one call to the next, so the
 * order of the keys is part of each expected result. The naming tests are plain input and output
 * pairs that need no scene.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "framework/GInputButton.h"
#include "framework/GInputData.h"
#include "game/frontend/GUINames.h"
#include "game/frontend/GUITextEdit.h"

namespace {

TEST(GUITextEdit, KeySequencesGiveTextAndCaret)
{
    struct Case {
        const char* what;
        const char* start;  // set with the caret at its end
        std::initializer_list<const char*> keys;
        const char* text;
        // The caret is the index of the character it stands after, so -1 is before the first
        // character and length - 1 is at the end. Typing puts the new character at caret + 1: "ac"
        // with LEFT has caret 0, so B lands at index 1 and gives "abc" with caret 1.
        int caret;
    };
    // CAPS_LOCK toggles, so a second press brings lower case back. A field takes at most 16
    // characters: the full rows start with 16 (caret 15), where typing is ignored, but erasing one
    // makes room for the next key.
    const Case kCases[] = {
        {"lower case by default", "", {"A", "B"}, "ab", 1},
        {"caps lock", "", {"CAPS_LOCK", "A", "CAPS_LOCK", "B"}, "Ab", 1},
        {"mapped characters", "", {"SPACE", "NUMPAD7", "OPEN_BRACKET", "POINT", "BACK_QUOTE"}, " 7[.\xA1", 4},
        {"enye folds both ways", "", {"\xD1", "CAPS_LOCK", "\xF1"}, "\xF1\xD1", 1},
        {"insert after the caret", "ac", {"LEFT", "B"}, "abc", 1},
        {"home inserts first", "bc", {"HOME", "A"}, "abc", 0},
        {"end after home", "abc", {"HOME", "END", "D"}, "abcd", 3},
        {"left stops at the start", "ab", {"LEFT", "LEFT", "LEFT", "LEFT"}, "ab", -1},
        {"right stops at the end", "ab", {"HOME", "RIGHT", "RIGHT", "RIGHT"}, "ab", 1},
        {"back space deletes before the caret", "abc", {"BACK_SPACE"}, "ab", 1},
        {"back space in the middle", "abc", {"LEFT", "BACK_SPACE"}, "ac", 0},
        // BACK_SPACE at the caret's edges: the caret before the first
        // character (after LEFT or HOME) erases nothing; one after it erases
        // that character.
        {"back space at the start by left", "abc", {"LEFT", "LEFT", "LEFT", "BACK_SPACE"}, "abc", -1},
        {"back space at the start by home", "abc", {"HOME", "BACK_SPACE", "BACK_SPACE"}, "abc", -1},
        {"back space after the first character", "abc", {"HOME", "RIGHT", "BACK_SPACE"}, "bc", -1},
        {"back space erases a character typed at the start", "bc", {"HOME", "A", "BACK_SPACE"}, "bc", -1},
        {"back space after end then left", "abc", {"HOME", "END", "LEFT", "LEFT", "BACK_SPACE"}, "bc", -1},
        {"back space on the only character", "a", {"BACK_SPACE", "BACK_SPACE"}, "", -1},
        {"back space before the only character", "a", {"LEFT", "BACK_SPACE"}, "a", -1},
        {"back space on an empty field", "", {"BACK_SPACE", "A"}, "a", 0},
        {"every character can go", "ab", {"BACK_SPACE", "BACK_SPACE", "BACK_SPACE", "X", "BACK_SPACE"}, "", -1},
        {"ignored keys", "a", {"F5", "RETURN", "DELETE", "ESCAPE", "TAB", "SHIFT_LEFT"}, "a", 0},
        {"unmapped long names are not typed", "a", {"JOYSTICK0", "WHATEVER"}, "a", 0},
        {"full field types nothing", "abcdefghijklmnop", {"Q", "SPACE"}, "abcdefghijklmnop", 15},
        {"full field still edits", "abcdefghijklmnop", {"HOME", "RIGHT", "BACK_SPACE", "Z"}, "zbcdefghijklmnop", 0},
    };
    for (const Case& c : kCases) {
        // A new field for each row keeps caps lock and the caret from leaking into the next one.
        GUITextEdit edit;
        edit.SetText(c.start);
        for (const char* key : c.keys) {
            edit.PressKey(key);
        }
        EXPECT_EQ(edit.GetText(), c.text) << c.what;
        EXPECT_EQ(edit.GetCaret(), c.caret) << c.what;
    }
}

TEST(GUITextEdit, ShiftFollowsItsKeysInOneInputEvent)
{
    GUITextEdit edit;
    GInputData data(true);
    // Puts a button into the event or updates the one already there, so a name never occurs twice
    // and the buttons keep their order between events.
    auto set = [&](const char* name, int value, bool changed) {
        GInputButton button(name);
        button.value = value;
        button.changed = changed;
        if (GInputButton* held = data.FindButton(name)) {
            held->value = value;
            held->changed = changed;
        } else {
            data.AddButton(&button);
        }
    };
    set("SHIFT_LEFT", 1, true);
    set("K", 1, true);
    // Shift goes down in the same event as K and already applies to it, hence the capital.
    edit.ApplyInput(data);
    EXPECT_EQ(edit.GetText(), "K");
    set("K", 1, false);  // held, not pressed again
    edit.ApplyInput(data);
    EXPECT_EQ(edit.GetText(), "K");
    set("SHIFT_LEFT", 0, true);
    set("K", 1, true);
    // Shift's release and the new press of K arrive together, and the release counts first: "k" is
    // added, not "K".
    edit.ApplyInput(data);
    EXPECT_EQ(edit.GetText(), "Kk");
    EXPECT_FALSE(edit.IsShiftHeld());
}

TEST(GUITextEdit, KeyCaptureTakesTheWholeKeyNameButNotTheLeftMouseButton)
{
    GUITextEdit edit;
    edit.SetText("SPACE");
    GInputData data(true);
    GInputButton mouse("MOUSE_LEFT");
    mouse.value = 1;
    mouse.changed = true;
    data.AddButton(&mouse);
    // The refused button stays in the data, so the second capture below also has to pass over it.
    EXPECT_FALSE(edit.CaptureKey(data));
    EXPECT_EQ(edit.GetText(), "SPACE");

    GInputButton held("A");
    held.value = 1;  // held from before: not pressed in this event
    data.AddButton(&held);
    GInputButton f5("F5");
    f5.value = 1;
    f5.changed = true;
    data.AddButton(&f5);
    EXPECT_TRUE(edit.CaptureKey(data));
    EXPECT_EQ(edit.GetText(), "F5");
    // Capture replaces the old text and leaves the caret at the end: "F5" has two characters, so
    // the caret is 1.
    EXPECT_EQ(edit.GetCaret(), 1);
}

TEST(GUINames, ScreenFilesShadersAndStateTextures)
{
    EXPECT_EQ(ScreenFileName(2), "MO_GUI#002.grf");
    EXPECT_EQ(ScreenFileName(24), "MO_GUI#024.grf");
    EXPECT_EQ(ScreenFileName(124), "MO_GUI#124.grf");
    // The shader's name is the part before \xC7 with "_S1" added; a name without \xC7 is used
    // whole.
    EXPECT_EQ(ShaderNameOfNode("BTN_LOAD\xC7LOAD_002"), "BTN_LOAD_S1");
    EXPECT_EQ(ShaderNameOfNode("LBL_PLAIN"), "LBL_PLAIN_S1");

    struct Case {
        std::string shader;
        std::vector<std::string> names;
    };
    // The first \xC7 starts the list and \xED separates its entries; a later \xC7 belongs to an
    // entry. No \xC7 gives no names, but an \xC7 with nothing after it gives one empty name, and a
    // trailing \xED adds an empty one too. Literals are split before letters such as A, B or C
    // because a C++ hex escape would take them as further digits.
    const Case kCases[] = {
        {"BTN_S1", {}},
        {"BTN_S1\xC7", {""}},
        {"BTN_S1\xC7" "ONE", {"ONE"}},
        {"BTN_S1\xC7" "ONE\xED" "TWO", {"ONE", "TWO"}},
        {"BTN_S1\xC7\xED\xED" "C", {"", "", "C"}},
        {"BTN_S1\xC7" "A\xC7" "B\xED", {"A\xC7" "B", ""}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(StateTextureNames(c.shader), c.names) << c.shader;
    }
}

}  // namespace
