/*
 * Turns the key names of input events into edits of one line of text. ApplyInput first settles the
 * shift state, then passes each key that went down to PressKey, which moves the caret, erases, or
 * maps the name to one byte for Insert. The text, the caret and caretAtStart_ must change
 * together, because BackSpace reads all three to choose what to erase. CaptureKey takes another
 * path and stores a key's name as the text.
 */
#include "game/frontend/GUITextEdit.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "framework/GInputButton.h"
#include "framework/GInputData.h"

namespace {

// Keys that leave text and caret alone. DELETE is among them, so BACK_SPACE is the one key that
// erases.
constexpr std::string_view kIgnored[] = {
    "DELETE",       "INSERT",       "MOUSE_LEFT",     "MOUSE_RIGHT",    "ALT_LEFT",      "ALT_RIGHT",
    "RETURN",       "CONTROL_LEFT", "CONTROL_RIGHT",  "MENU",           "LWIN",          "RWIN",
    "PAGE_UP",      "PAGE_DOWN",    "TAB",            "INTRO",          "ARROWS",        "UP",
    "DOWN",         "ESCAPE",       "F1",             "F2",             "F3",            "F4",
    "F5",           "F6",           "F7",             "F8",             "F9",            "F10",
    "F11",          "F12",          "PRINTSCREEN",    "SCROLL_LOCK",    "PAUSE",         "MOUSE_MIDDLE",
    "JOYSTICK",     "PSXPAD_UP",    "PSXPAD_DOWN",    "PSXPAD_RIGHT",   "PSXPAD_LEFT",   "PSXPAD_SQUARE",
    "PSXPAD_TRIANGLE", "PSXPAD_CIRCLE", "PSXPAD_CROSS", "PSXPAD_FRU",   "PSXPAD_FRD",    "PSXPAD_FLU",
    "PSXPAD_FLD",   "NUMLOCK",
};

struct KeyChar {
    std::string_view name;
    char c;
};

// Shift and caps lock do not affect these characters, because PressKey finds them here before it
// reaches the case step.
constexpr KeyChar kChars[] = {
    {"OPEN_BRANCH", '{'}, {"CLOSE_BRANCH", '}'}, {"BACK_QUOTE", '\xA1'}, {"OPEN_BRACKET", '['},
    {"CLOSE_BRACKET", ']'}, {"QUOTE", '\''},     {"NUMPAD0", '0'},       {"NUMPAD1", '1'},
    {"NUMPAD2", '2'},     {"NUMPAD3", '3'},      {"NUMPAD4", '4'},       {"NUMPAD5", '5'},
    {"NUMPAD6", '6'},     {"NUMPAD7", '7'},      {"NUMPAD8", '8'},       {"NUMPAD9", '9'},
    {"MULTIPLY", '*'},    {"ADD", '+'},          {"SUBTRACT", '-'},      {"DECIMAL", '.'},
    {"DIVIDE", '/'},      {"SLASH", '\\'},       {"SPACE", ' '},         {"COMMA", ','},
    {"MINUS", '-'},       {"POINT", '.'},
};

bool IsShiftKey(std::string_view name)
{
    return name == "SHIFT_LEFT" || name == "SHIFT_RIGHT";
}

}  // namespace

// Insert alone applies kMaxLength: a longer text set here can be moved through and erased, but not
// extended. An empty text puts the caret at -1. caretAtStart_ is left as it was.
void GUITextEdit::SetText(std::string text)
{
    text_ = std::move(text);
    caret_ = static_cast<std::int32_t>(text_.size()) - 1;
}

void GUITextEdit::SetCaret(std::int32_t index)
{
    // For an empty text both bounds are -1, so the clamp stays valid.
    caret_ = std::clamp(index, -1, static_cast<std::int32_t>(text_.size()) - 1);
    // A caret after a character is not at the start, however it got there.
    caretAtStart_ = caretAtStart_ && caret_ == -1;
}

void GUITextEdit::Insert(char c)
{
    if (text_.size() >= kMaxLength) {
        return;
    }
    // The new byte goes just after the caret's character: in "ac" with caret 0, 'b' is inserted at
    // index 1 and the caret becomes 1.
    text_.insert(text_.begin() + (caret_ + 1), c);
    ++caret_;
    // A character typed at the start stands before the caret now.
    caretAtStart_ = false;
}

// Erases the character the caret follows. From "abc" with caret 2, three calls give "ab" with
// caret 1, "a" with caret 0, then "" with caret -1 and caretAtStart_ set. With "bc" and the caret
// at the start, neither branch applies and the text stays.
void GUITextEdit::BackSpace()
{
    const std::int32_t last = static_cast<std::int32_t>(text_.size()) - 1;
    if ((caret_ == -1 || caret_ == 0) && !caretAtStart_) {
        // The caret follows the first character.
        if (!text_.empty()) {
            text_.erase(0, 1);
        }
        // Marks that nothing stands before the caret now, so another BACK_SPACE leaves the
        // remaining text alone.
        caretAtStart_ = true;
    } else if (caret_ >= 1 || (caret_ == 0 && last == 0)) {
        text_.erase(static_cast<std::size_t>(caret_), 1);
    }
    caret_ = std::max(caret_ - 1, -1);
    if (caret_ == 0) {
        caretAtStart_ = false;
    }
}

void GUITextEdit::PressKey(std::string_view name)
{
    const std::int32_t last = static_cast<std::int32_t>(text_.size()) - 1;
    if (name == "CAPS_LOCK") {
        capsLock_ = !capsLock_;
        return;
    }
    if (name == "LEFT") {
        caret_ = std::max(caret_ - 1, -1);
        caretAtStart_ = caretAtStart_ || caret_ == -1;
        return;
    }
    if (name == "RIGHT") {
        caretAtStart_ = false;
        // In an empty text last is -1, which keeps the caret from moving to 0.
        caret_ = std::min(caret_ + 1, last);
        return;
    }
    if (name == "HOME") {
        // The caret stands before the first character, as after LEFT: a
        // BACK_SPACE there must not take the character after it.
        caret_ = -1;
        caretAtStart_ = true;
        return;
    }
    if (name == "END") {
        SetCaret(last);
        return;
    }
    if (name == "BACK_SPACE") {
        BackSpace();
        return;
    }
    // Shift types nothing here; its state is kept by ApplyInput, which sees the release as well.
    if (IsShiftKey(name) || std::find(std::begin(kIgnored), std::end(kIgnored), name) != std::end(kIgnored)) {
        return;
    }
    for (const KeyChar& key : kChars) {
        if (key.name == name) {
            Insert(key.c);
            return;
        }
    }
    // A key named by one character types it; longer names that no table
    // maps (joysticks, pads) would overrun the field and are not typed.
    if (name.size() != 1) {
        return;
    }
    const unsigned char c = static_cast<unsigned char>(name[0]);
    // Either one gives capitals; shift does not cancel caps lock.
    const bool upper = shift_ || capsLock_;
    char typed;
    // This upper and lower case pair lies above 0x7F, where the case functions below are not used,
    // so it is converted by hand. Other bytes from 0x80 up are typed unchanged.
    if (c == 0xD1 || c == 0xF1) {
        typed = upper ? '\xD1' : '\xF1';
    } else {
        typed = static_cast<char>(c < 0x80 ? (upper ? std::toupper(c) : std::tolower(c)) : c);
    }
    Insert(typed);
}

void GUITextEdit::ApplyInput(const GInputData& data)
{
    // Typing waits until the whole event is read, so a shift change applies to its letters even
    // when it is listed after them.
    std::vector<std::string_view> pressed;
    for (const auto& [name, button] : data.Buttons()) {
        if (!button || !button->changed) {
            continue;
        }
        if (IsShiftKey(name)) {
            shift_ = button->value != 0;
        } else if (button->value != 0) {
            pressed.push_back(name);
        }
    }
    for (std::string_view name : pressed) {
        PressKey(name);
    }
}

bool GUITextEdit::CaptureKey(const GInputData& data)
{
    for (const auto& [name, button] : data.Buttons()) {
        // The ignored-key table does not count here: F1 or SHIFT_LEFT is captured by name.
        // GUITextField handles the left button itself, from its click action.
        if (button && button->changed && button->value != 0 && name != "MOUSE_LEFT") {
            SetText(name);
            return true;
        }
    }
    return false;
}
