// The generic renderer draws Bezier patches through its tessellator: a flat
// patch covers its square without holes at any mix of edge levels.
#include <array>

#include "GLRendererFixture.h"

namespace {

using testkit::ReadPixel;

TEST_F(GLRendererTest, BezierPatchCoversItsSquareWithoutHoles)
{
    std::array<Vector3D, 16> patch;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            patch[4 * r + c] = {-0.5f + c / 3.0f, -0.5f + r / 3.0f, -5.0f};
    const float levels[][4] = {{4, 4, 4, 4}, {2, 9, 3, 31}, {0, 100, 7, 2}};
    for (const auto& e : levels) {
        SCOPED_TRACE(testing::Message() << e[0] << " " << e[1] << " " << e[2] << " " << e[3]);
        renderer_.ClearAll(0, 0, 0, 1, 1, 0);
        renderer_.SetCullMode(0);
        renderer_.ApplyModelView();
        EXPECT_EQ(renderer_.DrawBezierPatches(patch.data(), e[0], e[1], e[2], e[3], 0, 0, 1, 1), RenderOk);
        // The square spans pixels 16..47; look inside it, off its border.
        int holes = 0;
        for (int y = 18; y < 46; ++y)
            for (int x = 18; x < 46; ++x)
                holes += ReadPixel(x, y)[0] == 0 ? 1 : 0;
        EXPECT_EQ(holes, 0);
        EXPECT_EQ(ReadPixel(5, 5)[0], 0) << "outside: the clear colour";
    }
    EXPECT_EQ(plat::gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
