/*
 * Adds the light of one record to the colour of each enabled vertex, or writes the starting
 * colours when there is no light. Colours build up in outColors from run to run, so the run
 * without a light has to come first. Point and spot lights fade with intensity / distance, while
 * ambient and directional lights use the light colour without either.
 */
#include "engine/render/j4VertexLighter.h"

#include <algorithm>
#include <cmath>

void j4VertexLighter::SetMaterial(float v0, float v1, float v2, float v3, float v4, float v5, float v6, float v7)
{
    const float values[8] = {v0, v1, v2, v3, v4, v5, v6, v7};
    std::copy(values, values + 8, material_);
}

namespace {

// Alpha is left alone, and nothing is clamped, so several lights can add up to more than 1.
void AddScaled(Vector4D& out, float k, const Vector3D& c)
{
    out.x += k * c.x;
    out.y += k * c.y;
    out.z += k * c.z;
}

}  // namespace

void j4VertexLighter::Execute()
{
    if (vertexCount < 1) {
        return;
    }
    if (light == nullptr) {
        for (int i = 0; i < vertexCount; ++i) {
            if (enable[i] == 0) {
                continue;
            }
            if (baseColors != nullptr) {
                outColors[i] = baseColors[i];
            } else {
                // Only red, green and blue are cleared: without base colours, alpha keeps what the
                // caller put there.
                outColors[i].x = outColors[i].y = outColors[i].z = 0.0f;
            }
        }
        return;
    }

    const Vector3D c{light->red * material_[5], light->green * material_[6], light->blue * material_[7]};
    const Vector3D position{light->positionX, light->positionY, light->positionZ};
    const Vector3D direction{light->directionX, light->directionY, light->directionZ};
    const float intensity = light->intensity;

    // Spot cone limits; the record holds the angles in degrees.
    constexpr float kHalfDegree = 3.14159265358979f / 360.0f;
    const float cosIn = std::cos(light->coneAngle * kHalfDegree);
    const float cosOut = std::cos((light->coneAngle + light->penumbraAngle) * kHalfDegree);

    for (int i = 0; i < vertexCount; ++i) {
        if (enable[i] == 0) {
            continue;
        }
        const Vector3D& n = normals[i];
        switch (light->kind) {
        case LightAmbient:
            AddScaled(outColors[i], 1.0f, c);
            break;
        case LightDirectional: {
            // The direction points away from the light, so it is negated to face the source before
            // it meets the normal.
            const float d = Vector3D::Dot(n, Vector3D::Negate(direction));
            if (d > 0.0f) {
                AddScaled(outColors[i], d, c);
            }
            break;
        }
        case LightPoint: {
            Vector3D l = Vector3D::Subtract(position, positions[i]);
            const float r = Vector3D::ApproxLength(l);
            if (!(r > 0.0f)) {
                break;  // a light inside the vertex lights nothing
            }
            l = Vector3D::Scale(l, 1.0f / r);
            const float d = Vector3D::Dot(l, n);
            if (d > 0.0f) {
                AddScaled(outColors[i], d * (intensity / r), c);
            }
            break;
        }
        case LightSpot: {
            Vector3D l = Vector3D::Subtract(position, positions[i]);
            const float r = Vector3D::Length(l);
            if (!(r > 0.0f)) {
                break;
            }
            l = Vector3D::Scale(l, 1.0f / r);
            // Rounding can push the dot product of two unit vectors slightly above 1.
            const float d = std::min(Vector3D::Dot(l, n), 1.0f);
            if (d <= 0.0f) {
                break;
            }
            const float s = -Vector3D::Dot(l, direction);
            if (s > cosOut) {
                // Full light inside the inner cone, then a linear fall to 0 at the outer one: with
                // the limits above, s = 0.8 gives about 0.34. With no penumbra the limits are
                // equal, any s that gets here is at least cosIn, and the division by zero is never
                // reached.
                const float f = s >= cosIn ? 1.0f : (s - cosOut) / (cosIn - cosOut);
                AddScaled(outColors[i], (intensity / r) * f * d, c);
            }
            break;
        }
        default:
            break;
        }
    }
}
