#pragma once
// An OpenGL renderer (the generic one unless another is named) on a 64 x 64
// headless pixel buffer, looking down -z through an orthographic box of
// -1..1 (x and y) and 0..10 (depth), and the flat quad the pixel tests draw.
#include <gtest/gtest.h>

#include "engine/render/j4GLRenderer.h"
#include "testkit/HeadlessGL.h"

template <class Renderer>
class RendererTestOf : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        ASSERT_TRUE(surface_.Ok());
        plat::GLDrawable drawable = surface_.Drawable();
        plat::WindowId window = plat::WindowId::None;
        ASSERT_EQ(renderer_.Init(&drawable, &window, kSize, kSize, 32, 24, 8, 1, false), RenderOk);
        plat::gl.Disable(GL_DITHER);
        renderer_.SetOrtho(-1, 1, -1, 1, 0, 10);
        renderer_.ClearAll(0, 0, 0, 1, 1, 0);
    }

    // A quad from (x0, y0) to (x1, y1) at depth z, in one colour (or in the
    // colours given), facing +z, with texture coordinates 0..1.
    void DrawQuad(float x0, float y0, float x1, float y1, const Vector4D& color, float z = -5.0f,
                  int32_t primitive = PrimitiveTriangleList)
    {
        positions_[0] = {x0, y0, z};
        positions_[1] = {x1, y0, z};
        positions_[2] = {x0, y1, z};
        positions_[3] = {x1, y1, z};
        for (Vector4D& c : colors_)
            c = color;
        renderer_.SetPositions(positions_, 4);
        renderer_.SetNormals(normals_);
        renderer_.SetColors(colors_);
        renderer_.SetTexCoords(uvs_, 0);
        renderer_.SetIndices(indices_, 6);
        renderer_.ApplyModelView();
        renderer_.DrawIndexedMesh(primitive);
    }

    static testkit::Rgba Bytes(float r, float g, float b, float a = 1.0f)
    {
        auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
        return {byte(r), byte(g), byte(b), byte(a)};
    }

    testkit::HeadlessSurface surface_{kSize, kSize};
    Renderer renderer_;
    Vector3D positions_[4] = {};
    Vector3D normals_[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    Vector4D colors_[4] = {};
    Vector2D uvs_[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    uint32_t indices_[6] = {0, 1, 2, 2, 1, 3};
};

class GLRendererTest : public RendererTestOf<j4GLRenderer> {};
