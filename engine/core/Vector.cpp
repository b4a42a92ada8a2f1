/*
 * Batch normalisation and the construction of a plane from three points.
 */
#include "engine/core/Vector.h"

void Vector3D::NormalizeArray(const Vector3D* in, Vector3D* out, int count)
{
    for (int i = 0; i < count; ++i) {
        out[i] = Normalize(in[i]);
    }
}

void Vector4D::SetPlane(const Vector3D& p0, const Vector3D& p1, const Vector3D& p2)
{
    const Vector3D n = Vector3D::Cross(Vector3D::Subtract(p1, p0), Vector3D::Subtract(p2, p0));
    const float d = -Vector3D::Dot(n, p0);
    const float length = Vector3D::Length(n);
    if (length > 0.0f) {
        // One factor scales the normal and d together, so the plane stays put and PlaneDistance
        // gives true distances.
        const float inv = 1.0f / length;
        *this = {n.x * inv, n.y * inv, n.z * inv, d * inv};
    } else {
        *this = {n.x, n.y, n.z, d};
    }
}
