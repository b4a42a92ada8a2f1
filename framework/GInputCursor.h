#pragma once
// One named two- or three-axis state: the mouse, the joystick's stick, a pad
// stick. The same record is a cursor clause of a binding rule.
#include <string>

#include "framework/GBase.h"

class GInputCursor : public GBase {
public:
    GInputCursor() = default;
    explicit GInputCursor(std::string cursorName) : name(std::move(cursorName)) {}
    virtual ~GInputCursor() = default;

    // "name,x,y,z,rawX,rawY,rawZ", each number like "%f": the field list of
    // a cursor clause.
    virtual std::string ToString() const;

    // The scale that goes with the name: "JOYSTICK" 30, "PSXPAD_LEFT" and
    // "PSXPAD_RIGHT" 20, any other name 1.
    void SetDefaultScale();
    // Every axis to 0, moved cleared, the default scale.
    void Reset();

    float x = 0.0f;  // scaled motion or position
    float y = 0.0f;
    float z = 0.0f;
    float rawX = 0.0f;  // unscaled reading (the mouse: its desktop position)
    float rawY = 0.0f;
    float rawZ = 0.0f;
    float scale = 1.0f;  // travels with the state; readers divide by it
    bool moved = false;
    std::string name;
};
