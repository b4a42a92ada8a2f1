/*
 * Checks the GL layer's window back end on real windows: drawing through a created context,
 * switching between it and the context the window itself owns, and the probe drawable. Each test
 * selects the back end, starts GL, then goes from drawable to pixel format to context to
 * MakeCurrent, and ends with ShutdownGL. Windows a test created itself are destroyed by it after
 * that shutdown.
 */
#include <gtest/gtest.h>

#include "platform/gl.h"
#include "platform/msgqueue.h"
#include "platform/window.h"
#include "testkit/HeadlessGL.h"

namespace {

using plat::gl;

// Gives every message the default handling, since the tests look at GL and window state and not at
// messages.
intptr_t Proc(plat::WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

// The program's back-end: a context of its own on the game's window.
TEST(WindowGL, AContextOnAWindowDrawsIntoIt)
{
    plat::SetGLBackend(plat::GLBackend::Window);
    ASSERT_TRUE(plat::StartGL());
    plat::WindowParams params;
    params.width = 64;
    params.height = 48;
    params.proc = Proc;
    const plat::WindowId window = plat::CreateWindow(params);
    ASSERT_NE(window, plat::WindowId::None);

    const plat::GLDrawable drawable = plat::GetWindowDrawable(window);
    ASSERT_NE(drawable, plat::GLDrawable::None);
    plat::GLPixelFormat request;
    request.alphaBits = 8;
    request.depthBits = 24;
    request.stencilBits = 8;
    ASSERT_TRUE(plat::SetPixelFormat(drawable, request));
    plat::GLPixelFormat chosen;
    ASSERT_TRUE(plat::DescribePixelFormat(drawable, chosen));
    EXPECT_EQ(chosen.stencilBits, 8);
    EXPECT_TRUE(chosen.doubleBuffer);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(plat::GetDrawableSize(drawable, width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

    const plat::GLContext context = plat::CreateContext(drawable);
    ASSERT_NE(context, plat::GLContext::None);
    ASSERT_TRUE(plat::MakeCurrent(drawable, context));
    // Dithering is on by default in GL and could shift the blue value, as 0.5 * 255 = 127.5 falls
    // between two steps.
    gl.Disable(GL_DITHER);
    gl.ClearColor(1.0f, 0.0f, 0.5f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The format is double buffered and the clear went to the back buffer, so the pixel is read
    // from there. It has to happen before SwapBuffers, after which the back buffer's contents are
    // undefined.
    gl.ReadBuffer(GL_BACK);
    EXPECT_TRUE(testkit::PixelNear(testkit::ReadPixel(10, 10), {255, 0, 128, 255}));
    EXPECT_TRUE(plat::SwapBuffers(drawable));

    plat::ShutdownGL();  // releases the drawable, not the window
    EXPECT_TRUE(plat::IsWindow(window));
    plat::DestroyWindow(window);
}

// The movie player draws through the window's own context. The renderer's
// next MakeCurrent must bring its own context back, or its draws land in the
// window's context, whose state (lighting, colour material) it never set.
TEST(WindowGL, MakeCurrentReturnsAfterTheWindowsOwnContextWasMadeCurrent)
{
    plat::SetGLBackend(plat::GLBackend::Window);
    ASSERT_TRUE(plat::StartGL());
    plat::WindowParams params;
    params.width = 32;
    params.height = 32;
    params.proc = Proc;
    const plat::WindowId window = plat::CreateWindow(params);
    ASSERT_NE(window, plat::WindowId::None);
    // The window has a context of its own before CreateContext is called; the switch below depends
    // on it.
    ASSERT_TRUE(plat::HasGLContext(window));
    const plat::GLDrawable drawable = plat::GetWindowDrawable(window);
    ASSERT_TRUE(plat::SetPixelFormat(drawable, plat::GLPixelFormat{}));
    const plat::GLContext context = plat::CreateContext(drawable);
    ASSERT_TRUE(plat::MakeCurrent(drawable, context));
    // Colour material starts disabled in a new GL context, so this one flag tells the two contexts
    // apart.
    gl.Enable(GL_COLOR_MATERIAL);  // state only the renderer's context has

    // The overload that takes a window selects the window's own context.
    ASSERT_TRUE(plat::MakeCurrent(window));
    EXPECT_FALSE(gl.IsEnabled(GL_COLOR_MATERIAL));  // the window's context

    // These are the same arguments as in the earlier two-argument call. A layer that skipped the
    // switch because they matched its last drawable and context would stay on the window's context
    // and fail the next check.
    ASSERT_TRUE(plat::MakeCurrent(drawable, context));
    EXPECT_TRUE(gl.IsEnabled(GL_COLOR_MATERIAL));

    plat::ShutdownGL();
    plat::DestroyWindow(window);
}

TEST(WindowGL, TheProbeIsAHiddenWindowThatGoesWithItsDrawable)
{
    plat::SetGLBackend(plat::GLBackend::Window);
    ASSERT_TRUE(plat::StartGL());
    const plat::GLDrawable probe = plat::CreateProbeDrawable();
    ASSERT_NE(probe, plat::GLDrawable::None);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(plat::GetDrawableSize(probe, width, height));
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 50);
    plat::GLPixelFormat request;
    ASSERT_TRUE(plat::SetPixelFormat(probe, request));
    const plat::GLContext context = plat::CreateContext(probe);
    ASSERT_TRUE(plat::MakeCurrent(probe, context));
    // Needs the context made current above, because without one the driver strings are empty.
    EXPECT_FALSE(plat::GLDriverString(GL_EXTENSIONS).empty());
    // The probe's context is still current here, so releasing the drawable also has to leave no
    // context current.
    EXPECT_TRUE(plat::ReleaseDrawable(probe));
    EXPECT_EQ(plat::CurrentContext(), plat::GLContext::None);
    plat::ShutdownGL();
}

}  // namespace
