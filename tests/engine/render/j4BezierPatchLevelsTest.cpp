// Bezier mesh edge levels and edge curvature.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/j4BezierPatchLevels.h"

namespace {

// The expected values follow one sum at tolerance 3: half the factor plus 50 * curvature / depth,
// with the depth of the edge's nearer corner. Curvature 0.1 at depth 10 adds 0.5 to 2.5. Edges 0
// and 1 take corners 0-1 and 2-3 and factor x; edges 2 and 3 take corners 0-2 and 1-3 and factor
// y. In the last case edge 1 has nearest depth 8, so 0.2 adds 1.25 to 1.
TEST(BezierPatchLevels, LevelsFollowCurvatureAndDepth)
{
    struct Case {
        const char* name;
        float depths[4];
        Vector4D curvature;
        float tolerance;
        Vector2D factor;
        float levels[4];
    };
    const Case cases[] = {
        {"no gain: the base level whatever the curvature", {10, 10, 10, 10}, {5, 0.1f, 100, 0}, 4.0f, {5, 5},
         {2.5f, 2.5f, 2.5f, 2.5f}},
        {"gain 1, curvature 0.1, nearer corner at 10", {10, 20, 30, 30}, {0.1f, 0, 0, 0}, 3.0f, {5, 5},
         {3.0f, 2.5f, 2.5f, 2.5f}},
        {"a corner nearer than 1 counts as 1", {PatchCornerDepth(-0.5f), 20, 30, 30}, {0.1f, 0, 0, 0}, 3.0f, {5, 5},
         {7.5f, 2.5f, 2.5f, 2.5f}},
        {"large curvature stops at three times the factor", {1, 1, 1, 1}, {50, 50, 50, 50}, 3.0f, {5, 4},
         {15, 15, 12, 12}},
        {"below 2 becomes 2", {1, 1, 1, 1}, {1, 1, 1, NAN}, 10.0f, {5, 5}, {2, 2, 2, 2}},
        {"each edge takes its own corners", {2, 4, 8, 16}, {0.2f, 0.2f, 0.2f, 0.2f}, 3.0f, {2, 6},
         {1 + 5.0f, 1 + 1.25f, 3 + 5.0f, 3 + 2.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float levels[4];
        ComputePatchEdgeLevels(c.depths, c.curvature, c.tolerance, c.factor, levels);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(levels[i], c.levels[i], 1e-5f) << "edge " << i;
    }
    EXPECT_EQ(PatchCornerDepth(3.0f), 1.0f) << "behind the viewer";
    EXPECT_EQ(PatchCornerDepth(NAN), 1.0f);
    // Negative z lies ahead of the viewer, so the depth is the sign-flipped z: -12 gives 12, while
    // 3 would give -3 and is held at 1.
    EXPECT_EQ(PatchCornerDepth(-12.0f), 12.0f);
}

TEST(BezierPatchLevels, EdgeCurvatureMeasuresTheBulge)
{
    // Straight and evenly spaced: about 0 (a third taken as 0.333333).
    EXPECT_NEAR(ComputeEdgeCurvature({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}), 0.0f, 1e-5f);
    // A square bump: legs of 1 over a chord of 1.
    EXPECT_NEAR(ComputeEdgeCurvature({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}), 0.666667f, 1e-5f);
    // A closed edge has no chord to measure against.
    EXPECT_EQ(ComputeEdgeCurvature({1, 1, 1}, {3, 0, 0}, {0, 3, 0}, {1, 1, 1}), 0.0f);
    // A not-a-number point must give exactly 0; a NaN result would fail here, since it compares
    // unequal to everything.
    EXPECT_EQ(ComputeEdgeCurvature({NAN, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}), 0.0f);
}

}  // namespace
