#pragma once
// Axis-aligned bounding boxes and bounding spheres.
#include <cstdint>

#include "engine/core/Matrix.h"

// Out-code bits of a point against a box: which faces it lies beyond.
enum : uint32_t {
    OutBelowMinX = 1,
    OutAboveMaxX = 2,
    OutBelowMinY = 4,
    OutAboveMaxY = 8,
    OutBelowMinZ = 16,
    OutAboveMaxZ = 32,
};

// Six floats: the minimum corner, then the maximum corner. Its corners are
// numbered 0 (min, min, min), 1 (max x), 2 (max y), 3 (max z), 4 (max x, y),
// 5 (max x, z), 6 (max y, z), 7 (max, max, max).
struct j4BoundingBox {
    Vector3D min;
    Vector3D max;

    // min <= p <= max on every axis: a point on a face is inside.
    static bool ContainsPoint(const Vector3D& p, const j4BoundingBox& box)
    {
        return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y &&
               p.z >= box.min.z && p.z <= box.max.z;
    }
    // The faces p lies strictly beyond (a point on a face has no bit for it).
    static uint32_t OutCode(const Vector3D& p, const j4BoundingBox& box)
    {
        return (p.x < box.min.x ? OutBelowMinX : 0u) | (p.x > box.max.x ? OutAboveMaxX : 0u) |
               (p.y < box.min.y ? OutBelowMinY : 0u) | (p.y > box.max.y ? OutAboveMaxY : 0u) |
               (p.z < box.min.z ? OutBelowMinZ : 0u) | (p.z > box.max.z ? OutAboveMaxZ : 0u);
    }
    // Touching boxes overlap.
    static bool Overlaps(const j4BoundingBox& a, const j4BoundingBox& b);
    // The eight corners, numbered as above, each through TransformPoint.
    static void GetTransformedCorners(const j4BoundingBox& box, const Matrix4D& m, Vector3D out[8]);
    // The axis-aligned box around the eight transformed corners.
    static j4BoundingBox Transform(const Matrix4D& m, const j4BoundingBox& box);
    // Grows box in place to include the second box; returns a copy of it.
    static j4BoundingBox Merge(j4BoundingBox& box, float minx, float miny, float minz, float maxx, float maxy,
                               float maxz);
    // Grows box in place to include p.
    static void AddPoint(j4BoundingBox& box, const Vector3D& p);
};

struct j4BoundingSphere {
    Vector3D centre;
    float radius;
};

// The centre through the matrix; the radius scaled by the (approximate) length
// of a unit diagonal through the matrix, which avoids a square root.
j4BoundingSphere TransformBoundingSphere(const Matrix4D& m, const j4BoundingSphere& sphere);
