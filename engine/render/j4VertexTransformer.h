#pragma once
// Transforms and projects point arrays for the renderer's software vertex path.
#include "engine/core/Matrix.h"
#include "engine/core/Vector.h"
#include "engine/render/j4Worker.h"

class j4VertexTransformer : public j4Worker {
public:
    const Vector3D* input = nullptr;
    int count = 0;
    const Matrix4D* matrix = nullptr;
    // The viewport mapping of ProjectToViewport.
    float scaleX = 0.5f, scaleY = 0.5f, offsetX = 0.0f, offsetY = 0.0f;
    Vector3D* output = nullptr;

    // TransformPoints.
    void Execute() override { TransformPoints(); }
    // out = matrix * (x, y, z, 1), without the division by w.
    void TransformPoints();
    // out = (x / w, y / w, 1 / w) of matrix * (x, y, z, 1).
    void ProjectPoints();
    // ProjectPoints, then x and y mapped into the viewport (y grows downwards);
    // the third value stays 1 / w.
    void ProjectToViewport();
};

// Rotates vectors by the upper 3x3 of a matrix (no translation): normals and
// directions.
class j4PointTransformer : public j4Worker {
public:
    const Vector3D* input = nullptr;
    int count = 0;
    const Matrix4D* matrix = nullptr;
    Vector3D* output = nullptr;

    void Execute() override;
};
