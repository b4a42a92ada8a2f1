#pragma once
// A named collection of button and cursor states. An owning collection
// stores copies and deletes them; a sharing one only points at states that
// others own (the merged data of the input object, the matched input of an
// action event).
#include <map>
#include <string>

#include "framework/GBase.h"
#include "framework/GInputButton.h"
#include "framework/GInputCursor.h"

class GInputData : public GBase {
public:
    using ButtonMap = std::map<std::string, GInputButton*>;
    using CursorMap = std::map<std::string, GInputCursor*>;

    explicit GInputData(bool ownsStates);
    virtual ~GInputData();
    GInputData(const GInputData&) = delete;
    GInputData& operator=(const GInputData&) = delete;

    // Enters the state (a copy of it when owning) under its name; false,
    // and nothing changes, when the name is taken.
    bool AddButton(GInputButton* button);
    bool AddCursor(GInputCursor* cursor);
    // Adds every button, then every cursor, of the other in name order.
    void Merge(const GInputData& other);

    // "B(...)" for each button, then "C(...)" for each cursor, in name order.
    virtual std::string ToString() const;

    bool AnyButtonActive() const;
    // GInputButton::Reset and GInputCursor::Reset of every state.
    void Reset();
    // Forgets every entry (deleting them when owning).
    void Clear();

    GInputButton* FindButton(const std::string& name) const;
    GInputCursor* FindCursor(const std::string& name) const;
    const ButtonMap& Buttons() const { return buttons_; }
    const CursorMap& Cursors() const { return cursors_; }
    bool OwnsStates() const { return ownsStates_; }

private:
    ButtonMap buttons_;
    CursorMap cursors_;
    bool ownsStates_;
};
