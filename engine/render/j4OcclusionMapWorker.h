#pragma once
// j4OcclusionMapWorker: tests one view-space box against the occlusion map's
// read-back pixels. A pixel is covered when near geometry was drawn into it
// (red and green full: low 16 bits 0xFFFF) and its blue byte holds that
// geometry's depth, 0 at the eye to 255 at the shortened far plane. The box
// is visible when some pixel of its screen rectangle is uncovered or holds
// geometry at or behind the box's nearest point.
#include <cstdint>

#include "engine/core/Matrix.h"
#include "engine/core/Vector.h"
#include "engine/render/j4Worker.h"

class j4OcclusionMapWorker : public j4Worker {
public:
    // Inputs. pixels holds width * height values, rows from the bottom.
    const std::uint32_t* pixels = nullptr;
    Vector3D boxMin{0, 0, 0};
    Vector3D boxMax{0, 0, 0};
    Matrix4D projection = Matrix4D::Identity;
    std::int32_t viewportX = 0, viewportY = 0, width = 0, height = 0;
    // View-space z of the far plane (negative): depth = z / depthScale.
    float depthScale = -1.0f;
    // Receives the answer when given.
    bool* result = nullptr;

    // Outputs of the last test: the clamped screen rectangle and depth range.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    float nearest = 0, farthest = 0;

    // Test() through the worker interface.
    void Execute() override { Test(); }
    // True when the box may be seen. A box reaching to or behind the eye
    // plane is visible (it cannot be projected, and it surrounds the camera
    // or passes beside it); an empty rectangle is hidden.
    bool Test();
};
