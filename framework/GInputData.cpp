/*
 * Stores button and cursor states in two maps keyed by name, so a button and a cursor may share a
 * name. Whether the maps hold copies or borrowed pointers is fixed at construction; adding and
 * clearing both follow that flag, so a state is deleted here exactly when it was copied here.
 */
#include "framework/GInputData.h"

GInputData::GInputData(bool ownsStates) : ownsStates_(ownsStates) {}

GInputData::~GInputData()
{
    Clear();
}

bool GInputData::AddButton(GInputButton* button)
{
    if (!button || buttons_.count(button->name))
        return false;
    // Reached after the name test, so no copy is made and lost for a taken name.
    buttons_.emplace(button->name, ownsStates_ ? new GInputButton(*button) : button);
    return true;
}

bool GInputData::AddCursor(GInputCursor* cursor)
{
    if (!cursor || cursors_.count(cursor->name))
        return false;
    cursors_.emplace(cursor->name, ownsStates_ ? new GInputCursor(*cursor) : cursor);
    return true;
}

void GInputData::Merge(const GInputData& other)
{
    // Names already present keep their state. A sharing collection takes the bare pointers, so it
    // must be cleared before their owner deletes them.
    for (const auto& [name, button] : other.buttons_)
        AddButton(button);
    for (const auto& [name, cursor] : other.cursors_)
        AddCursor(cursor);
}

std::string GInputData::ToString() const
{
    std::string out;
    for (const auto& [name, button] : buttons_)
        out += "B(" + button->ToString() + ")";
    for (const auto& [name, cursor] : cursors_)
        out += "C(" + cursor->ToString() + ")";
    return out;
}

bool GInputData::AnyButtonActive() const
{
    for (const auto& [name, button] : buttons_) {
        if (button->value != 0)
            return true;
    }
    return false;
}

void GInputData::Reset()
{
    // In a sharing collection this resets the owners' states too, as both sides point at the same
    // objects.
    for (const auto& [name, button] : buttons_)
        button->Reset();
    for (const auto& [name, cursor] : cursors_)
        cursor->Reset();
}

void GInputData::Clear()
{
    if (ownsStates_) {
        for (const auto& [name, button] : buttons_)
            delete button;
        for (const auto& [name, cursor] : cursors_)
            delete cursor;
    }
    buttons_.clear();
    cursors_.clear();
}

GInputButton* GInputData::FindButton(const std::string& name) const
{
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

GInputCursor* GInputData::FindCursor(const std::string& name) const
{
    auto it = cursors_.find(name);
    return it == cursors_.end() ? nullptr : it->second;
}
