#include "engine/render/j4OcclusionMapWorker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kSize = 64;
constexpr std::uint32_t kBackground = 0;

// A pixel drawn by the occluder pass: red and green full, depth in blue.
constexpr std::uint32_t Covered(std::uint32_t depthByte)
{
    return 0xFF000000u | depthByte << 16 | 0xFFFFu;
}

struct Map {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kSize * kSize, kBackground);

    void Fill(std::uint32_t value) { pixels.assign(pixels.size(), value); }
    std::uint32_t& At(int x, int y) { return pixels[y * kSize + x]; }
};

// A perspective with slopes of 1 (90 degrees) and the map's far plane at
// 100: a box x, y in [-1, 1] at z -10 to -12 covers pixels 28 to 34 on both
// axes and its nearest depth 0.1 is byte 25.
j4OcclusionMapWorker Worker(const Map& map, Vector3D boxMin = {-1, -1, -12}, Vector3D boxMax = {1, 1, -10})
{
    j4OcclusionMapWorker w;
    w.pixels = map.pixels.data();
    w.boxMin = boxMin;
    w.boxMax = boxMax;
    w.projection = Matrix4D::Frustum(-1, 1, -1, 1, -1, -100);
    w.width = kSize;
    w.height = kSize;
    w.depthScale = -100;
    return w;
}

TEST(j4OcclusionMapWorker, ProjectsTheBoxToItsRectangleAndNearestDepth)
{
    Map map;
    j4OcclusionMapWorker w = Worker(map);
    bool result = false;
    w.result = &result;
    w.Execute();
    EXPECT_TRUE(result);  // nothing drawn: every pixel is background
    EXPECT_NEAR(w.minX, 28.8f, 1e-4f);
    EXPECT_NEAR(w.maxX, 35.2f, 1e-4f);
    EXPECT_NEAR(w.minY, 28.8f, 1e-4f);
    EXPECT_NEAR(w.maxY, 35.2f, 1e-4f);
    EXPECT_NEAR(w.nearest, 0.10f, 1e-6f);
    EXPECT_NEAR(w.farthest, 0.12f, 1e-6f);
}

TEST(j4OcclusionMapWorker, DecidesByTheCoverAndDepthOfThePixelsUnderTheBox)
{
    struct Case {
        const char* what;
        std::uint32_t fill;
        int holeX, holeY;  // a background pixel, or -1
        Vector3D boxMin, boxMax;
        bool visible;
    } cases[] = {
        {"all covered by nearer geometry", Covered(24), -1, -1, {-1, -1, -12}, {1, 1, -10}, false},
        {"covered at the box's own depth (its own faces)", Covered(25), -1, -1, {-1, -1, -12}, {1, 1, -10}, true},
        {"covered by farther geometry", Covered(26), -1, -1, {-1, -1, -12}, {1, 1, -10}, true},
        {"one uncovered pixel, the last scanned", Covered(0), 34, 34, {-1, -1, -12}, {1, 1, -10}, true},
        {"one uncovered pixel, the first scanned", Covered(0), 28, 28, {-1, -1, -12}, {1, 1, -10}, true},
        {"an uncovered pixel just outside", Covered(0), 35, 35, {-1, -1, -12}, {1, 1, -10}, false},
        {"empty rectangle, left of the map", kBackground, -1, -1, {-30, -1, -12}, {-20, 1, -10}, false},
        {"empty rectangle, below the map", kBackground, -1, -1, {-1, -30, -12}, {1, -20, -10}, false},
        {"beyond the map's far plane", Covered(255), -1, -1, {-1, -1, -300}, {1, 1, -200}, false},
        {"corners behind the eye", Covered(0), -1, -1, {-1, -1, -12}, {1, 1, 1}, true},
        {"a corner on the eye plane", Covered(0), -1, -1, {-1, -1, -12}, {1, 1, 0}, true},
    };
    for (const Case& c : cases) {
        Map map;
        map.Fill(c.fill);
        if (c.holeX >= 0) {
            map.At(c.holeX, c.holeY) = kBackground;
        }
        j4OcclusionMapWorker w = Worker(map, c.boxMin, c.boxMax);
        bool result = !c.visible;
        w.result = &result;
        EXPECT_EQ(w.Test(), c.visible) << c.what;
        EXPECT_EQ(result, c.visible) << c.what;
    }
}

TEST(j4OcclusionMapWorker, RowsCountFromTheBottomAndTheViewportShiftsTheRectangle)
{
    Map map;
    map.Fill(Covered(0));
    // A box in the upper half of the view: rows 40 to 47, counted from the
    // bottom row.
    j4OcclusionMapWorker w = Worker(map, {-1, 3, -12}, {1, 5, -10});
    EXPECT_FALSE(w.Test());
    map.At(32, 44) = kBackground;
    EXPECT_TRUE(w.Test());
    EXPECT_NEAR(w.minY, 40.0f, 1e-4f);

    // The same box with the viewport moved right by 20 pixels now lies over
    // columns 48 to 54, away from the hole.
    w.viewportX = 20;
    EXPECT_FALSE(w.Test());
    map.At(50, 44) = kBackground;
    EXPECT_TRUE(w.Test());
}

}  // namespace
