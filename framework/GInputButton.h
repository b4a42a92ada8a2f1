#pragma once
// One named on/off state: a key, a mouse or joystick button, a pad button.
// The same record is a button clause of a binding rule, which is why it has
// fields that devices never set (ignoreChanged, extra1, extra2).
#include <cstdint>
#include <string>

#include "framework/GBase.h"

class GInputButton : public GBase {
public:
    GInputButton() = default;
    explicit GInputButton(std::string buttonName) : name(std::move(buttonName)) {}
    virtual ~GInputButton() = default;

    // "name,value,changed,heldPolls,releases,extra1,extra2": the field list
    // of a button clause, e.g. "ESCAPE,1,TRUE,1,0,0.000000,0.000000".
    virtual std::string ToString() const;

    // Every field but the name back to 0.
    void Reset();

    // One poll's reading (down only counts while the device is enabled).
    // Returns whether the poll has something to report: the button is down
    // or has just changed.
    bool SetPressed(bool down);

    std::string name;
    int32_t value = 0;           // devices: 1 pressed, 0 released
    bool ignoreChanged = false;  // clause only: it gave fewer than three fields
    bool changed = false;        // the last update changed the value
    uint32_t heldPolls = 0;      // polls held, 1 on the pressing poll; kept after release
    uint32_t releases = 0;       // polls on which it was released since the last reset
    float extra1 = 0.0f;         // clause only; printed, never tested
    float extra2 = 0.0f;
};
