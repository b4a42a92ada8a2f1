#pragma once
// The renderer of the "TNT" card class: two texture units with
// texture-environment combine. Until its own drawing path is in place it
// draws as the generic renderer does.
#include "engine/render/j4GLRenderer.h"

class j4TNTRenderer : public j4GLRenderer {
public:
    const char* GetName() override { return "TwinTexels"; }
};
