#pragma once
// How finely a Bezier mesh tessellates each patch edge: from a stored
// curvature measure of the edge, the depth of its two end corners and the
// mesh's settings. An edge's level depends only on that edge, so two patches
// sharing an edge give it the same level.
#include "engine/core/Vector.h"

// The bulge of an edge's control polygon P0..P3: its longest leg minus a
// third of its chord; 0 for a chord of at most 1e-6 (or not a number). A
// straight edge with evenly spaced control vertices measures 0.
float ComputeEdgeCurvature(const Vector3D& p0, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3);

// The depth a corner counts with: -z of the eye-space point, at least 1.0, so
// that corners at or behind the viewer do not raise the level without bound.
float PatchCornerDepth(float eyeZ);

// The four edge levels (v = 0, v = 1, u = 0, u = 1) of a patch from the
// depths of its corners (control vertices 0, 3, 12, 15), its curvature
// components and the mesh's settings: gain (4 - curvatureTolerance) times
// curvature times 50 over the nearer corner's depth, plus half the
// direction's division factor; below 2.0 gives 2.0, above three times the
// factor gives three times the factor.
void ComputePatchEdgeLevels(const float cornerDepths[4], const Vector4D& curvature, float curvatureTolerance,
                            const Vector2D& divisionsFactor, float levels[4]);
