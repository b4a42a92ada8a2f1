#pragma once
// Writes each vertex's depth into its colour (1, 1, z / depth scale, 1): the
// occluder pass of the occlusion map draws depth as blue.
#include "engine/core/Vector.h"

class j4DepthColorizer {
public:
    int count = 0;
    const Vector3D* positions = nullptr;
    float depthScale = 1.0f;
    Vector4D* outColors = nullptr;

    void Execute()
    {
        for (int i = 0; i < count; ++i) {
            outColors[i] = {1.0f, 1.0f, positions[i].z / depthScale, 1.0f};
        }
    }
};
