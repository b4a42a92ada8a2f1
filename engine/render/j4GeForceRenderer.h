#pragma once
// The renderer of the "GeForce" card class: register combiners and driver
// vertex memory. Until its own drawing path is in place it draws as the
// generic renderer does.
#include "engine/render/j4GLRenderer.h"

class j4GeForceRenderer : public j4GLRenderer {
public:
    const char* GetName() override { return "GeForce"; }
};
