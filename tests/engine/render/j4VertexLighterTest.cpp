#include "engine/render/j4VertexLighter.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr float kDegree = 3.14159265358979f / 180.0f;

// A spot light 10 above the origin shining straight down, cone 60 degrees
// (30 each side) and penumbra 20 (the light fades out from 30 to 40 degrees
// off its axis). Vertices lie on the ground with upward normals.
TEST(j4VertexLighter, SpotLightFadesAcrossItsPenumbra)
{
    j4LightRecord spot{};
    spot.kind = LightSpot;
    spot.red = spot.green = spot.blue = 1.0f;
    spot.positionY = 10.0f;
    spot.directionY = -1.0f;
    spot.intensity = 10.0f;
    spot.coneAngle = 60.0f;
    spot.penumbraAngle = 20.0f;

    struct Case {
        float degreesOffAxis;
        float factor;  // of the full light on that vertex
    };
    const Case cases[] = {{0, 1}, {29.9f, 1}, {35, -1}, {40.1f, 0}, {60, 0}};
    for (const Case& c : cases) {
        const float x = 10.0f * std::tan(c.degreesOffAxis * kDegree);
        const Vector3D position{x, 0, 0}, normal{0, 1, 0};
        const uint8_t enable = 1;
        Vector4D out{0, 0, 0, 0.5f};
        j4VertexLighter lighter;
        lighter.light = &spot;
        lighter.vertexCount = 1;
        lighter.positions = &position;
        lighter.normals = &normal;
        lighter.enable = &enable;
        lighter.outColors = &out;
        lighter.Execute();

        const float r = std::sqrt(x * x + 100.0f);
        const float d = 10.0f / r;  // cosine between the normal and the light
        const float full = (10.0f / r) * d;
        if (c.factor >= 0) {
            EXPECT_NEAR(out.x, c.factor * full, 1e-4) << c.degreesOffAxis;
        } else {
            EXPECT_GT(out.x, 0.0f) << c.degreesOffAxis;
            EXPECT_LT(out.x, full) << c.degreesOffAxis;
        }
        EXPECT_EQ(out.w, 0.5f);  // lights leave alpha alone
    }
}

TEST(j4VertexLighter, PointLightOnTheVertexAddsNothing)
{
    j4LightRecord point{};
    point.kind = LightPoint;
    point.red = 1.0f;
    point.intensity = 1.0f;
    const Vector3D position{0, 0, 0}, normal{0, 1, 0};
    const uint8_t enable = 1;
    Vector4D out{0.25f, 0, 0, 1};
    j4VertexLighter lighter;
    lighter.light = &point;
    lighter.vertexCount = 1;
    lighter.positions = &position;
    lighter.normals = &normal;
    lighter.enable = &enable;
    lighter.outColors = &out;
    lighter.Execute();
    EXPECT_EQ(out.x, 0.25f);
}

// A cone of 0 degrees puts the inner boundary on the axis: the vertex straight
// below gets the full light, exactly; a normal turned away gets nothing.
TEST(j4VertexLighter, SpotLightBoundaries)
{
    j4LightRecord spot{};
    spot.kind = LightSpot;
    spot.red = spot.green = spot.blue = 1.0f;
    spot.positionY = 2.0f;
    spot.directionY = -1.0f;
    spot.intensity = 2.0f;
    spot.coneAngle = 0.0f;
    spot.penumbraAngle = 20.0f;

    struct Case {
        Vector3D normal;
        float red;
    };
    const Case cases[] = {{{0, 1, 0}, 1.0f}, {{0, -1, 0}, 0.0f}, {{1, 0, 0}, 0.0f}};
    for (const Case& c : cases) {
        const Vector3D position{0, 0, 0};
        const uint8_t enable = 1;
        Vector4D out{0, 0, 0, 1};
        j4VertexLighter lighter;
        lighter.light = &spot;
        lighter.vertexCount = 1;
        lighter.positions = &position;
        lighter.normals = &c.normal;
        lighter.enable = &enable;
        lighter.outColors = &out;
        lighter.Execute();
        EXPECT_EQ(out.x, c.red) << c.normal.x << ' ' << c.normal.y;  // intensity / r = 1, f = 1, d = 1
    }
}

}  // namespace
