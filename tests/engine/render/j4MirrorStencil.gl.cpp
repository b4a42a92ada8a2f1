// A mirror marked in the stencil buffer of a headless pixel buffer: what is
// drawn next lands only inside it, and its depth laid back afterwards keeps
// farther geometry out of it.
#include "engine/render/j4MirrorStencil.h"

#include "GLRendererFixture.h"

namespace {

using testkit::PixelNear;
using testkit::ReadPixel;

TEST_F(GLRendererTest, ALaterDrawLandsOnlyInsideTheMirror)
{
    const Vector4D white{1, 1, 1, 1};
    auto mirror = [&] { DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, white); };
    MarkMirrorStencil(&renderer_, 3, mirror);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {0, 0, 0, 255}));  // marking draws no colour

    DrawQuad(-1, -1, 1, 1, {1, 0, 0, 1}, -6.0f);  // the "mirrored scene"
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(4, 4), {0, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(60, 32), {0, 0, 0, 255}));

    renderer_.SetDepthTest(DepthBufferZ, CompareLequal, true);
    RestoreMirrorDepth(&renderer_, mirror);
    DrawQuad(-1, -1, 1, 1, {0, 1, 0, 1}, -7.0f);  // behind the mirror's plane
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(4, 4), {0, 255, 0, 255}));
}

}  // namespace
