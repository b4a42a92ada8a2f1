// The generic renderer's OpenGL state: what Init leaves, and what the state
// caches let through to the driver.
#include "GLRendererFixture.h"
#include "engine/render/j4GLHelpers.h"
#include "testkit/DebugCapture.h"
#include "testkit/GLCallCounter.h"

namespace {

using plat::gl;

// For single-value queries only: glGetIntegerv writes as many integers as the name has values, so
// GL_VIEWPORT with its four needs an array. A refused query leaves the result at 0.
GLint Integer(GLenum what)
{
    GLint value = 0;
    gl.GetIntegerv(what, &value);
    return value;
}

TEST_F(GLRendererTest, InitLeavesOpenGLAsTheCachesAssume)
{
    EXPECT_STREQ(renderer_.GetName(), "HW OpenGL");
    EXPECT_EQ(renderer_.GetUnitCount(), 1);
    EXPECT_EQ(renderer_.State().frameBufferFormat, TextureARGB8888);
    EXPECT_NE(renderer_.GetContext(), plat::GLContext::None);
    EXPECT_TRUE(gl.IsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_TRUE(gl.IsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ZERO);
    EXPECT_TRUE(gl.IsEnabled(GL_STENCIL_TEST));  // the buffer has stencil bits
    EXPECT_FALSE(gl.IsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(gl.IsEnabled(GL_FOG));
    EXPECT_FALSE(gl.IsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(gl.IsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(gl.IsEnabled(GL_LIGHTING));  // lighting mode 2 after Reset
    EXPECT_TRUE(gl.IsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(gl.IsEnabled(GL_COLOR_MATERIAL));
    GLint viewport[4] = {};
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 64);
    float nearZ = 0;
    float farZ = 0;
    renderer_.SetPerspective(60, 60, 1, 10000);
    // The distances come back as signed eye-space z, and the eye looks down -z: near 1 becomes -1
    // and far 10000 becomes -10000.
    renderer_.GetClipDistances(&nearZ, &farZ);
    EXPECT_EQ(nearZ, -1.0f);
    EXPECT_EQ(farZ, -10000.0f);
    Matrix4D projection;
    renderer_.GetProjectionMatrix(&projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection.m[i], renderer_.State().projectionMatrix.m[i], 1e-5f) << i;
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GLRendererInit, OnlySixteenAndThirtyTwoBitColourHaveAPixelFormat)
{
    // Declared before the renderer, so it is destroyed after it.
    testkit::HeadlessSurface surface;
    plat::GLDrawable drawable = surface.Drawable();
    j4GLRenderer renderer;
    // 24-bit colour is refused although the drawable is valid, and a null drawable is refused even
    // at 32 bits. Neither failure spoils the object: the same renderer then initialises at 16
    // bits.
    EXPECT_EQ(renderer.Init(&drawable, nullptr, 64, 64, 24, 24, 8, 1, false), RenderPixelFormatFailed);
    EXPECT_EQ(renderer.State().frameBufferFormat, TextureUndefined);
    EXPECT_EQ(renderer.Init(nullptr, nullptr, 64, 64, 32, 24, 8, 1, false), RenderPixelFormatFailed);
    EXPECT_EQ(renderer.Init(&drawable, nullptr, 64, 64, 16, 16, 0, 1, false), RenderOk);
    EXPECT_EQ(renderer.State().frameBufferFormat, TextureRGB565);
    EXPECT_FALSE(plat::gl.IsEnabled(GL_STENCIL_TEST));  // no stencil bits
}

TEST_F(GLRendererTest, RepeatedStateReachesOpenGLOnce)
{
    testkit::GLCallCounter counter;
    // "Always" switches the depth test off, "Lequal" on again; the repeat
    // is free.
    renderer_.SetDepthTest(DepthBufferW, CompareAlways, true);
    EXPECT_EQ(counter.Count("glDisable"), 1);
    EXPECT_FALSE(gl.IsEnabled(GL_DEPTH_TEST));
    renderer_.SetDepthTest(DepthBufferW, CompareLequal, true);
    EXPECT_EQ(counter.Count("glEnable"), 1);
    EXPECT_TRUE(gl.IsEnabled(GL_DEPTH_TEST));
    counter.Reset();

    struct Step {
        const char* what;
        std::function<void()> call;
        const char* entry;
        int first;  // calls of entry the first time
    };
    // The order of the rows matters, as each starts from the state its predecessors left. Lequal
    // was set just above, so "depth test" expects 0 calls; "stencil operations" repeats the call
    // of the row before it and also expects 0. A new or moved row can change the first counts of
    // those after it.
    const Step steps[] = {
        {"depth test", [&] { renderer_.SetDepthTest(DepthBufferW, CompareLequal, true); }, "glDepthFunc", 0},
        {"depth writes", [&] { renderer_.SetDepthTest(DepthBufferW, CompareLequal, false); }, "glDepthMask", 1},
        {"polygon offset", [&] { renderer_.SetPolygonOffset(1000); }, "glPolygonOffset", 1},
        {"stencil function", [&] { renderer_.SetStencilTest(CompareEqual, 0, 0, 2, 1, 0xFF); }, "glStencilFunc", 1},
        {"stencil operations", [&] { renderer_.SetStencilTest(CompareEqual, 0, 0, 2, 1, 0xFF); }, "glStencilOp", 0},
        {"alpha test", [&] { renderer_.SetAlphaTest(CompareGreater, 0.5f); }, "glAlphaFunc", 1},
        {"cull mode", [&] { renderer_.SetCullMode(CullBackface); }, "glCullFace", 1},
        {"lighting", [&] { renderer_.SetLightingMode(ModeSoftware); }, "glDisable", 1},
        {"material colour", [&] {
             renderer_.SetMaterial({}, {1, 0, 0, 1}, {}, {}, 0, 0, 0, 0, 0, 0, false, false, false, false, false);
         }, "glMaterialfv", 2},  // the ambient is set every time, the diffuse once
    };
    for (const Step& step : steps) {
        counter.Reset();
        step.call();
        EXPECT_EQ(counter.Count(step.entry), step.first) << step.what;
        counter.Reset();
        step.call();
        // The ambient colour bypasses the cache, so this row drops from 2 calls to 1 while the
        // others must drop to 0.
        const int again = std::string(step.what) == "material colour" ? 1 : 0;
        EXPECT_EQ(counter.Count(step.entry), again) << step.what << " repeated";
    }
    GLfloat offset = 0;
    gl.GetFloatv(GL_POLYGON_OFFSET_UNITS, &offset);
    EXPECT_FLOAT_EQ(offset, 1.0f);  // 1000 / 1000
}

TEST_F(GLRendererTest, ASecondIdenticalDrawSetsNoState)
{
    const uint8_t texel[4] = {10, 20, 30, 255};
    const int32_t id =
        renderer_.UploadTexture(texel, TextureARGB8888, 1, 1, 0, false, false, FilterNearest, FilterNearest);
    renderer_.SetPassStageCount(1, 0);
    renderer_.SetStageTexture(id, 0, 0);
    renderer_.SetStageTexCoordGen(TexGenUseTexCoord0, 0, 0);
    renderer_.SetPassFrameBufferBlend(OpBlendOnIteratedAlpha, 0);
    // This draw pays for the set-up and leaves its arrays in place. The counter is made after it,
    // and DrawIndexedMesh takes no vertex data of its own, so only the cost of repeating the draw
    // is counted.
    DrawQuad(-1, -1, 1, 1, {1, 1, 1, 1});

    testkit::GLCallCounter counter;
    renderer_.DrawIndexedMesh(PrimitiveTriangleList);
    // Shows that the draw did happen; the zeros below would also pass if DrawIndexedMesh returned
    // early.
    EXPECT_EQ(counter.Count("glDrawElements"), 1);
    for (const char* entry : {"glBlendFunc", "glBindTexture", "glTexEnvi", "glEnable", "glDisable",
                              "glVertexPointer", "glColorPointer", "glLoadMatrixf"})
        EXPECT_EQ(counter.Count(entry), 0) << entry;
}

TEST_F(GLRendererTest, MirroringSwapsTheCulledFaces)
{
    // A reflection reverses the winding of triangles on screen, so culling back faces then means
    // culling what OpenGL takes for front faces.
    renderer_.SetMirror(true);
    renderer_.SetCullMode(CullBackface);
    EXPECT_TRUE(gl.IsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(renderer_.State().cullMode, CullBackface);  // the state keeps what was asked
    renderer_.SetMirror(false);
    // The asked mode equals the one State() already holds, yet OpenGL has to go from GL_FRONT to
    // GL_BACK. Comparing the asked mode alone would not show that there is work to do.
    renderer_.SetCullMode(CullBackface);
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_BACK);
    renderer_.SetCullMode(CullNone);
    EXPECT_FALSE(gl.IsEnabled(GL_CULL_FACE));
}

TEST_F(GLRendererTest, WireframeLeavesOnePass)
{
    renderer_.SetPassCount(3);
    renderer_.SetWireframe(true);
    DrawQuad(-1, -1, 1, 1, {1, 0, 0, 1});
    renderer_.SetWireframe(false);
    // Both checks run after SetWireframe(false) with no draw in between: the pass count does not
    // go back to 3, and the polygon mode still reads GL_LINE.
    EXPECT_EQ(renderer_.State().passCount, 1);
    GLint modes[2] = {};
    gl.GetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
}

TEST_F(GLRendererTest, TextureSlotsAndJitteredListsStayWithinTheirLimits)
{
    testkit::GLCallCounter counter;
    const uint16_t seeds[1] = {7};
    const Vector3D point{0, 0, -5};
    renderer_.SetPositions(&point, 1);
    renderer_.DrawPointList(0, 0.1f, seeds, 1.0f);
    EXPECT_EQ(counter.Count("glDrawArrays"), 0);
    renderer_.DrawPointList(3, 0.1f, seeds, 1.0f);
    EXPECT_EQ(counter.Count("glDrawArrays"), 1);
    {
        testkit::DebugCapture debug;
        // One point over the capacity drops the whole list rather than cutting it to fit: the draw
        // count stays at 1.
        renderer_.DrawPointList(renderer_.WorkVertexCapacity() + 1, 0.1f, seeds, 1.0f);
        EXPECT_EQ(counter.Count("glDrawArrays"), 1);
        EXPECT_TRUE(debug.Contains("exceed the work buffers"));
    }

    // Ids run from 1 to 1023; with none free the upload touches nothing.
    const uint8_t texel[4] = {};
    int32_t last = 0;
    // The renderer holds no textures yet, so MaxTextureSlots - 1 uploads take every id and the
    // last one gets the highest.
    for (int i = 0; i < MaxTextureSlots - 1; ++i)
        last = renderer_.UploadTexture(texel, TextureARGB8888, 1, 1, 0, false, false, FilterNearest, FilterNearest);
    EXPECT_EQ(last, MaxTextureSlots - 1);
    counter.Reset();
    EXPECT_EQ(renderer_.UploadTexture(texel, TextureARGB8888, 1, 1, 0, false, false, FilterNearest, FilterNearest),
              -1);
    // The free slot is looked for before any OpenGL call, so a refused upload creates no texture
    // name and changes no binding.
    EXPECT_EQ(counter.Total(), 0);
    renderer_.DeleteTexture(0);
    EXPECT_EQ(counter.Total(), 0);
    // Id 5 is now the only free slot, so the next upload must get it back.
    renderer_.DeleteTexture(5);
    EXPECT_EQ(renderer_.UploadTexture(texel, TextureARGB8888, 1, 1, 0, false, false, FilterNearest, FilterNearest),
              5);
}

}  // namespace
