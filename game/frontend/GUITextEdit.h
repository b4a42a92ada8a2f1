#pragma once
// GUITextEdit: the editing of a text field's one line by key names of the
// device layer. The caret is the index of the character just before the
// insertion point, from -1 (before the first) to length - 1. Typing stops
// at 16 bytes; caret keys and BACK_SPACE still work on a full field.
// "Caret at start" tells a caret before the first character (reached with
// LEFT or HOME, or by erasing the first character) from one that follows
// the first character, for BACK_SPACE.
#include <cstdint>
#include <string>
#include <string_view>

class GInputData;

class GUITextEdit {
public:
    static constexpr std::size_t kMaxLength = 16;

    // One key that went down.
    void PressKey(std::string_view name);
    // The keys of one raw input event: shift keys going down or up change
    // the shift state; the others that went down are typed in the device's
    // order.
    void ApplyInput(const GInputData& data);

    // Key capture: the first button that went down in the event, but the
    // left mouse button, becomes the whole text. True when one did.
    bool CaptureKey(const GInputData& data);

    const std::string& GetText() const { return text_; }
    // Replaces the text and puts the caret at its end.
    void SetText(std::string text);
    std::int32_t GetCaret() const { return caret_; }
    // Puts the caret at index, held within -1..length - 1.
    void SetCaret(std::int32_t index);
    bool IsShiftHeld() const { return shift_; }
    bool IsCapsLockOn() const { return capsLock_; }
    bool IsCaretAtStart() const { return caretAtStart_; }
    void SetShiftHeld(bool held) { shift_ = held; }

private:
    void Insert(char c);
    void BackSpace();

    std::string text_;
    std::int32_t caret_ = -1;
    bool capsLock_ = false;
    bool shift_ = false;
    bool caretAtStart_ = false;
};
