/*
 * Runs arrays of points or directions through one matrix, with an optional perspective division
 * and viewport mapping. A count below 1 does nothing.
 */
#include "engine/render/j4VertexTransformer.h"

void j4VertexTransformer::TransformPoints()
{
    if (count < 1) {
        return;
    }
    Matrix4D::TransformPoints(*matrix, input, output, count);
}

namespace {

// (x / w, y / w, 1 / w) of m * (p, 1).
Vector3D Project(const float* m, const Vector3D& p)
{
    const float w = 1.0f / (m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
    return {(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) * w, (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) * w, w};
}

}  // namespace

void j4VertexTransformer::ProjectPoints()
{
    for (int i = 0; i < count; ++i) {
        output[i] = Project(matrix->m, input[i]);
    }
}

void j4VertexTransformer::ProjectToViewport()
{
    for (int i = 0; i < count; ++i) {
        const Vector3D p = Project(matrix->m, input[i]);
        // The scales are half the viewport size: with scaleX 320 and offsetX 0, x from -1 to 1
        // lands on 0 to 640. Y = 1 maps to offsetY, the top edge.
        output[i] = {(p.x + 1.0f) * scaleX + offsetX, (1.0f - p.y) * scaleY + offsetY, p.z};
    }
}

void j4PointTransformer::Execute()
{
    for (int i = 0; i < count; ++i) {
        output[i] = Matrix4D::TransformDirection(*matrix, input[i]);
    }
}
