/*
 * Checks the geometry a sprite builder writes for squares, segments and rotated rectangles. Each
 * test fills the builder's input fields, points its outputs at buffers of its own, runs a build
 * method and compares corners that can be worked out by hand. The builder is given raw pointers to
 * the test's locals, so these must outlive the call.
 */
#include "engine/render/j4SpriteBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Four vertices and six indices per sprite. Attach hands out pointers into the vectors and to the
// counts, so an Output must stay in place and keep its size while a builder uses it.
struct Output {
    explicit Output(int sprites) : positions(4 * sprites), uvs(4 * sprites), colors(4 * sprites), indices(6 * sprites)
    {
    }
    void Attach(j4SpriteBuilder& b)
    {
        b.outVertexCount = &vertexCount;
        b.outPositions = positions.data();
        b.outTexCoords = uvs.data();
        b.outColors = colors.data();
        b.outIndices = indices.data();
        b.outIndexCount = &indexCount;
    }
    int32_t vertexCount = -1;
    int32_t indexCount = -1;
    std::vector<Vector3D> positions;
    std::vector<Vector2D> uvs;
    std::vector<Vector4D> colors;
    std::vector<uint16_t> indices;
};

void ExpectCorner(const Vector3D& actual, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

TEST(j4SpriteBuilder, SquaresWithoutABasisLieInTheXYPlane)
{
    const Vector3D centres[2] = {{0, 0, 0}, {5, 0, 0}};
    const Vector4D red{1, 0, 0, 0.5f};
    j4SpriteBuilder b;
    b.count = 2;
    b.positions = centres;
    b.defaultSize = 1.0f;
    b.defaultColor = red;
    Output out(2);
    out.Attach(b);
    b.Execute();

    EXPECT_EQ(out.vertexCount, 8);
    EXPECT_EQ(out.indexCount, 12);
    // The two triangles of a sprite share the edge 1-2; the second sprite repeats the pattern with
    // 4 added, the number of its first vertex.
    EXPECT_EQ(out.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
    // The size is half a side here: centre 5 with size 1 spans x from 4 to 6. Corners run left to
    // right, lower row first.
    ExpectCorner(out.positions[4], 4, -1, 0);
    ExpectCorner(out.positions[5], 6, -1, 0);
    ExpectCorner(out.positions[6], 4, 1, 0);
    ExpectCorner(out.positions[7], 6, 1, 0);
    EXPECT_EQ(out.uvs[7].x, 1.0f);
    EXPECT_EQ(out.uvs[6].y, 1.0f);
    EXPECT_EQ(out.colors[5].x, 1.0f);
    EXPECT_EQ(out.colors[5].w, 0.5f);
}

TEST(j4SpriteBuilder, SquaresFaceTheCameraThroughTheBasis)
{
    // A camera turned to look along x: its right is -z, its up is y.
    const float basis[8] = {0, 0, -1, 0, 0, 1, 0, 0};
    const Vector3D centre{1, 2, 3};
    const float size = 0.5f;
    j4SpriteBuilder b;
    b.count = 1;
    b.positions = &centre;
    b.sizes = &size;
    b.basis = basis;
    Output out(1);
    out.Attach(b);
    b.BuildSquares();
    ExpectCorner(out.positions[0], 1, 1.5f, 3.5f);  // P - s(R + U)
    ExpectCorner(out.positions[3], 1, 2.5f, 2.5f);  // P + s(R + U)
}

TEST(j4SpriteBuilder, LinesSwitchToTheWideRuleOnlyWhenWiderThanLong)
{
    // A segment of length 2 along x.
    const Vector3D ends[2] = {{0, 0, 0}, {2, 0, 0}};
    struct Case {
        float width;
        Vector3D first, last;
    };
    // At width 4 the first and last corners lie on either side of the segment's start, half the
    // length (1) away in x and half the width (2) in y.
    const Case cases[] = {
        {2.0f, {0, -1, 0}, {2, 1, 0}},    // width = length: the band along the segment
        {4.0f, {1, -2, 0}, {-1, 2, 0}},   // wider: the second rule
    };
    for (const Case& c : cases) {
        j4SpriteBuilder b;
        b.count = 1;
        b.positions = ends;
        b.defaultSize = c.width;
        Output out(1);
        out.Attach(b);
        b.BuildLines();
        SCOPED_TRACE(c.width);
        ExpectCorner(out.positions[0], c.first.x, c.first.y, c.first.z);
        ExpectCorner(out.positions[3], c.last.x, c.last.y, c.last.z);
    }
}

TEST(j4SpriteBuilder, RotatedRectanglesTurnAboutTheirCentre)
{
    const Vector3D centre{10, 0, 0};
    j4SpriteBuilder b;
    b.count = 1;
    b.positions = &centre;
    b.defaultSize = 4.0f;    // width
    b.defaultHeight = 2.0f;  // height
    b.defaultAngle = 0.0f;
    Output out(1);
    out.Attach(b);
    b.BuildRotated();
    // Width and height are full extents, unlike the size of a square: 10 - 4/2 = 8 and 0 - 2/2 =
    // -1.
    ExpectCorner(out.positions[0], 8, -1, 0);
    ExpectCorner(out.positions[3], 12, 1, 0);

    // A quarter turn: the width lies along y (the sine table is quantised).
    b.defaultAngle = 1.5707964f;
    b.BuildRotated();
    // The corner offset (-2, -1) has become (-1, 2), so a positive angle turns clockwise with x to
    // the right and y up.
    ExpectCorner(out.positions[0], 9, 2, 0, 1e-3f);
    ExpectCorner(out.positions[3], 11, -2, 0, 1e-3f);
}

TEST(j4SpriteBuilder, CountsOutsideTheIndexRangeBuildNothing)
{
    for (int32_t count : {0, -3, j4SpriteBuilder::MaxSprites + 1}) {
        j4SpriteBuilder b;
        b.count = count;
        // Starts away from zero, so that the zero expected below proves the builder wrote it.
        int32_t vertices = -1;
        int32_t indices = -1;
        b.outVertexCount = &vertices;
        b.outIndexCount = &indices;
        b.BuildSquares();  // the null outputs are never touched
        EXPECT_EQ(vertices, 0) << count;
        EXPECT_EQ(indices, 0) << count;
    }
}

}  // namespace
