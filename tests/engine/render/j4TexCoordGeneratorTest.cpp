#include "engine/render/j4TexCoordGenerator.h"

#include <gtest/gtest.h>

#include "engine/render/j4RenderTypes.h"

namespace {

constexpr Vector2D kUntouched{-7.0f, -7.0f};

// Generates for two vertices: vertex 0 is left alone (first-vertex number 0),
// vertex 1 gets the coordinates under test.
Vector2D GenerateSecond(j4TexCoordGenerator& g, const Vector3D& position, const Vector3D& normal)
{
    const Vector3D positions[2] = {{0, 0, -1}, position};
    const Vector3D normals[2] = {{0, 0, 1}, normal};
    Vector2D out[2] = {kUntouched, kUntouched};
    g.vertexCount = 2;
    g.positions = positions;
    g.normals = normals;
    g.output = out;
    g.Generate();
    EXPECT_EQ(out[0].x, kUntouched.x) << "vertex 0 is never generated with first-vertex number 0";
    return out[1];
}

TEST(j4TexCoordGenerator, MappingsByKind)
{
    Matrix4D halfPlusOffset = Matrix4D::Identity;
    halfPlusOffset.m[0] = halfPlusOffset.m[5] = 0.5f;
    halfPlusOffset.m[12] = 0.25f;
    halfPlusOffset.m[13] = 0.5f;

    struct Case {
        const char* name;
        int32_t kind;
        Matrix4D matrix;
        bool skipMatrix;
        Vector3D position, normal;
        Vector2D expected;
    };
    const Case cases[] = {
        {"MatrixPos", TexGenMatrixPos, halfPlusOffset, false, {2, 4, 7}, {0, 1, 0}, {1.25f, 2.5f}},
        {"MatrixNorm", TexGenMatrixNorm, halfPlusOffset, false, {2, 4, 7}, {0, 1, 0}, {0.25f, 1.0f}},
        // Straight along +x: a quarter round the cylinder, halfway up.
        {"CylindricalNorm", TexGenCylindricalNorm, Matrix4D::Identity, false, {0, 0, 0}, {1, 0, 0}, {0.75f, 0.5f}},
        {"SphericalNorm mapped", TexGenSphericalNorm, halfPlusOffset, false, {0, 0, 0}, {1, 0, 0},
         {0.625f, 0.75f}},
        {"SphericalNorm unmapped", TexGenSphericalNorm, halfPlusOffset, true, {0, 0, 0}, {1, 0, 0}, {0.75f, 0.5f}},
        // Eye direction from vertex 0 at (0, 0, -1): E = (0, 0, 0.95); the
        // reflection off normal (0.6, 0, 0.8) is (-0.912, 0, -0.266).
        {"SphereReflectionMap", TexGenSphereReflectionMap, Matrix4D::Identity, false, {0, 0, 0}, {0.6f, 0, 0.8f},
         {0.044f, 0.5f}},
        {"CubeReflectionMap", TexGenCubeReflectionMap, Matrix4D::Identity, false, {0, 0, 0}, {0.6f, 0, 0.8f},
         {0.266f, 0.0f}},
    };
    for (const Case& c : cases) {
        j4TexCoordGenerator g;
        g.kind = c.kind;
        g.textureMatrix = c.matrix;
        g.skipMatrix = c.skipMatrix;
        const Vector2D uv = GenerateSecond(g, c.position, c.normal);
        EXPECT_NEAR(uv.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(uv.y, c.expected.y, 1e-5f) << c.name;
    }
}

TEST(j4TexCoordGenerator, MatrixTexCoordSetsAreMappedEvenWhenTheMatrixIsSkipped)
{
    const Vector2D set1[2] = {{0, 0}, {1, 2}};
    const Vector2D* sources[8] = {nullptr, set1};
    j4TexCoordGenerator g;
    g.kind = TexGenMatrixTexCoord0 + 1;
    g.sources = sources;
    g.textureMatrix.m[12] = 10.0f;
    g.skipMatrix = true;
    const Vector2D uv = GenerateSecond(g, {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(uv.x, 11.0f);
    EXPECT_EQ(uv.y, 2.0f);

    g.kind = TexGenMatrixTexCoord0;  // set 0 is missing: nothing is written
    EXPECT_EQ(GenerateSecond(g, {0, 0, 0}, {0, 0, 1}).x, kUntouched.x);
}

TEST(j4TexCoordGenerator, EmbossOffsetFollowsTheLightAlongTheTangents)
{
    const Vector3D positions[2] = {{0, 0, 0}, {0, 0, 0}};
    const Vector2D base[2] = {{0.5f, 0.5f}, {0.5f, 0.5f}};
    const Vector2D* sources[8] = {base};
    // Vertex 1's tangents lie in the XY plane; a light straight above (+z)
    // is perpendicular to both and shifts nothing. Vertex 0 is skipped.
    const Vector3D tangentU[2] = {{1, 0, 0}, {1, 0, 0}};
    const Vector3D tangentV[2] = {{0, 1, 0}, {0, 1, 0}};
    const Vector3D overhead{0, 0, 5};
    Vector2D out[2] = {kUntouched, kUntouched};
    j4TexCoordGenerator g;
    g.kind = TexGenEmbossBumpOffset;
    g.vertexCount = 2;
    g.positions = positions;
    g.sources = sources;
    g.tangentU = tangentU;
    g.tangentV = tangentV;
    g.lightPosition = &overhead;
    g.output = out;
    g.Generate();
    EXPECT_EQ(out[0].x, kUntouched.x);
    EXPECT_FLOAT_EQ(out[1].x, 0.5f);
    EXPECT_FLOAT_EQ(out[1].y, 0.5f);

    // A light out along +x shifts u by a full 1/32.
    const Vector3D aside{5, 0, 0};
    g.lightPosition = &aside;
    g.Generate();
    EXPECT_FLOAT_EQ(out[1].x, 0.5f + 0.03125f);
    EXPECT_FLOAT_EQ(out[1].y, 0.5f);

    // Without tangents the source set is copied through.
    g.tangentU = nullptr;
    out[0] = kUntouched;
    g.Generate();
    EXPECT_EQ(out[0].x, 0.5f);
}

}  // namespace
