/*
 * Turns the shape of a patch edge and its distance from the viewer into a tessellation level;
 * ComputePatchEdgeLevels works on the results of the other two functions.
 */
#include "engine/render/j4BezierPatchLevels.h"

#include <algorithm>

float ComputeEdgeCurvature(const Vector3D& p0, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3)
{
    const float chord = Vector3D::Length(Vector3D::Subtract(p3, p0));
    const float leg = std::max({Vector3D::Length(Vector3D::Subtract(p1, p0)),
                                Vector3D::Length(Vector3D::Subtract(p2, p1)),
                                Vector3D::Length(Vector3D::Subtract(p3, p2))});
    if (!(chord > 1e-6f)) {
        return 0.0f;
    }
    // Legs of 2, 3 and 2 over a chord of 3 give about 2. Walking the edge backwards gives the same
    // value.
    return leg - chord * 0.333333f;
}

float PatchCornerDepth(float eyeZ)
{
    const float d = -eyeZ;
    return d >= 1.0f ? d : 1.0f;
}

void ComputePatchEdgeLevels(const float d[4], const Vector4D& k, float curvatureTolerance,
                            const Vector2D& factor, float levels[4])
{
    // With tolerance 3, curvature 0.2, nearer depth 4 and factor 5 a level is 2.5 + 2.5 = 5. At
    // tolerance 4 the gain is 0 and distance has no effect. The depths must come from
    // PatchCornerDepth, whose minimum of 1 rules out a division by zero.
    const float gain = 4.0f - curvatureTolerance;
    const float raw[4] = {
        gain * k.x * 50.0f / std::min(d[0], d[1]) + 0.5f * factor.x,
        gain * k.y * 50.0f / std::min(d[2], d[3]) + 0.5f * factor.x,
        gain * k.z * 50.0f / std::min(d[0], d[2]) + 0.5f * factor.y,
        gain * k.w * 50.0f / std::min(d[1], d[3]) + 0.5f * factor.y,
    };
    for (int i = 0; i < 4; ++i) {
        const float highest = 3.0f * (i < 2 ? factor.x : factor.y);
        float level = raw[i];
        if (!(level >= 2.0f)) {
            level = 2.0f;  // also a level that is not a number
        } else if (level > highest) {
            level = highest;
        }
        levels[i] = level;
    }
}
