#pragma once
// GKeyBindingEditor: the keys tab's rules for the thirteen torero keys. It
// keeps the names the thirteen fields show and the set of those names, so
// that a captured name another row already shows is refused and the field
// gets its previous name back. The set always equals the fields' names: it
// is filled from a key record and refilled after every accepted capture and
// after DEFAULT. Names are compared as exact bytes.
#include <array>
#include <cstdint>
#include <set>
#include <string>

struct GSetupKeys;

class GKeyBindingEditor {
public:
    static constexpr int kSlotCount = 13;

    struct DefaultKey {
        const char* name;
        int slot;
    };
    // What DEFAULT writes, in the order it writes it: every slot gets the
    // default of its configuration key.
    static const std::array<DefaultKey, kSlotCount> kDefaults;

    // The fields show the record's names; nothing is being edited.
    void Load(const GSetupKeys& record);

    // A key field was pressed: it becomes the current one and its name the
    // saved one, and editing starts. A slot outside 0..12 is ignored.
    void Press(int slot);

    // After the fields saw an input event: `shown` is the current field's
    // text. While editing, a changed text is accepted when no row shows it
    // and refused otherwise; either ends the editing. Returns the text the
    // current field must show (the saved name when refused).
    const std::string& Check(const std::string& shown);

    // Puts the defaults into the fields and into `edited`, slot by slot in
    // table order; the last slot written becomes the current one. Editing
    // ends and the set holds the defaults.
    void Default(GSetupKeys& edited);

    const std::string& Name(int slot) const { return names_.at(static_cast<std::size_t>(slot)); }
    const std::set<std::string>& Bound() const { return bound_; }
    bool IsBound(const std::string& name) const { return bound_.count(name) != 0; }
    int Current() const { return current_; }
    const std::string& Saved() const { return saved_; }
    bool IsEditing() const { return editing_; }

private:
    void Refill();

    std::array<std::string, kSlotCount> names_;
    std::set<std::string> bound_;
    int current_ = 0;
    std::string saved_;
    bool editing_ = false;
};
