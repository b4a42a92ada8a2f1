/*
 * Exercises the platform GL layer on off-screen surfaces: clears and pixel read-back, driver
 * strings and extension lookup, the rules for pixel formats and contexts, the probe drawable, and
 * the counter that wraps entries of the GL function table. Tests that issue GL calls build a ready
 * context first and assert it is Ok, while the pixel format test starts from a bare surface and
 * takes the steps itself: format, then context, then MakeCurrent.
 */
#include <gtest/gtest.h>

#include "platform/gl.h"
#include "testkit/GLCallCounter.h"
#include "testkit/HeadlessGL.h"

namespace {

using plat::gl;
using testkit::PixelNear;
using testkit::ReadPixel;

TEST(HeadlessGL, ClearsAPbufferAndReadsThePixelBack)
{
    testkit::HeadlessContext context(64, 64);
    ASSERT_TRUE(context.Ok());
    gl.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // 0.25 * 255 = 63.75, 0.5 * 255 = 127.5, 0.75 * 255 = 191.25
    EXPECT_TRUE(PixelNear(ReadPixel(0, 0), {64, 128, 191, 255}));
    // The corner opposite the first one in a 64 by 64 surface, so a clear that reached only part
    // of it would show here.
    EXPECT_TRUE(PixelNear(ReadPixel(63, 63), {64, 128, 191, 255}));
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(HeadlessGL, DriverStringsAndExtensionWordsOfTheCurrentContext)
{
    testkit::HeadlessContext context;
    ASSERT_TRUE(context.Ok());
    EXPECT_FALSE(plat::GLDriverString(GL_VENDOR).empty());
    EXPECT_FALSE(plat::GLDriverString(GL_RENDERER).empty());
    // This compares text, not numbers: "1.4" and "4.5" pass because they sort after "1.1", while
    // "1.0" or an empty string would fail.
    EXPECT_GE(plat::GLDriverString(GL_VERSION).compare("1.1"), 0);
    // Mesa offers both; a made-up name is not there, although the lookup
    // still answers with a function for it.
    EXPECT_TRUE(plat::CurrentContextHasExtension("GL_ARB_multitexture"));
    EXPECT_TRUE(plat::CurrentContextHasExtension("GL_EXT_compiled_vertex_array"));
    // The name is a prefix of GL_ARB_multitexture, so a plain substring search would wrongly find
    // it.
    EXPECT_FALSE(plat::CurrentContextHasExtension("GL_ARB_multi"));
    EXPECT_NE(plat::LookupGLFunction("glLockArraysEXT"), nullptr);

    // With no context current, the strings come back empty and an extension found a moment ago is
    // gone: the answers follow the current context.
    plat::MakeCurrent(plat::GLDrawable::None, plat::GLContext::None);
    EXPECT_EQ(plat::CurrentContext(), plat::GLContext::None);
    EXPECT_EQ(plat::GLDriverString(GL_VENDOR), "");
    EXPECT_FALSE(plat::CurrentContextHasExtension("GL_ARB_multitexture"));
}

TEST(HeadlessGL, PixelFormatsAreSetOnceAndContextsNeedOne)
{
    testkit::HeadlessSurface surface(32, 16);
    ASSERT_TRUE(surface.Ok());
    // No pixel format has been set yet, so creation is refused with None.
    EXPECT_EQ(plat::CreateContext(surface.Drawable()), plat::GLContext::None);

    plat::GLPixelFormat request;
    request.colorBits = 16;
    request.depthBits = 16;
    ASSERT_TRUE(plat::SetPixelFormat(surface.Drawable(), request));
    // Even an identical second request is refused; the first one fixes the drawable's format.
    EXPECT_FALSE(plat::SetPixelFormat(surface.Drawable(), request));
    plat::GLPixelFormat chosen;
    ASSERT_TRUE(plat::DescribePixelFormat(surface.Drawable(), chosen));
    EXPECT_EQ(chosen.colorBits, 16);
    EXPECT_EQ(chosen.alphaBits, 0);
    EXPECT_EQ(chosen.depthBits, 16);
    // The request leaves doubleBuffer at its default, yet a window given that same default reports
    // true.
    EXPECT_FALSE(chosen.doubleBuffer);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(plat::GetDrawableSize(surface.Drawable(), width, height));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);

    const plat::GLContext context = plat::CreateContext(surface.Drawable());
    ASSERT_NE(context, plat::GLContext::None);
    EXPECT_EQ(plat::CurrentContext(), plat::GLContext::None);  // creating does not make it current
    ASSERT_TRUE(plat::MakeCurrent(surface.Drawable(), context));
    EXPECT_EQ(plat::CurrentContext(), context);
    // Deleting the current context also leaves none current, and the stale handle can't be made
    // current again below.
    EXPECT_TRUE(plat::DeleteContext(context));
    EXPECT_EQ(plat::CurrentContext(), plat::GLContext::None);
    EXPECT_FALSE(plat::MakeCurrent(surface.Drawable(), context));
}

TEST(HeadlessGL, TheProbeIsASmallPbufferWithTheHeadlessBackEnd)
{
    testkit::HeadlessSurface surface;
    const plat::GLDrawable probe = plat::CreateProbeDrawable();
    ASSERT_NE(probe, plat::GLDrawable::None);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(plat::GetDrawableSize(probe, width, height));
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 50);
    EXPECT_EQ(plat::GetWindowDrawable(plat::WindowId::None), plat::GLDrawable::None);
    EXPECT_TRUE(plat::ReleaseDrawable(probe));
    // A second release of the same handle reports false.
    EXPECT_FALSE(plat::ReleaseDrawable(probe));
}

TEST(GLCallCounter, CountsWhatReachesTheDriverAndRestoresTheTable)
{
    testkit::HeadlessContext context;
    ASSERT_TRUE(context.Ok());
    // Taken before the counter exists, so the comparison at the end shows that its destructor put
    // the table entry back.
    const auto original = gl.Enable;
    {
        testkit::GLCallCounter counter;
        gl.Enable(GL_BLEND);
        gl.Enable(GL_DEPTH_TEST);
        gl.ClearColor(0, 0, 0, 0);
        EXPECT_EQ(counter.Count("glEnable"), 2);
        EXPECT_EQ(counter.Count("glClearColor"), 1);
        EXPECT_EQ(counter.Count("glDisable"), 0);
        EXPECT_EQ(counter.Total(), 3);
        // Asked only after the total of 2 + 1 = 3 is checked, since a query through the same table
        // could add to it.
        EXPECT_TRUE(gl.IsEnabled(GL_BLEND));  // the wrapped call reached the driver
        counter.Reset();
        EXPECT_EQ(counter.Total(), 0);
    }
    EXPECT_EQ(gl.Enable, original);
}

}  // namespace
