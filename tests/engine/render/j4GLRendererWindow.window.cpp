// The program's path: the device's hidden probe window and the renderer on a
// real window (SDL and the display's OpenGL).
#include <gtest/gtest.h>

#include "engine/render/j4GLDevice.h"
#include "engine/render/j4RendererFactory.h"
#include "platform/gl.h"
#include "platform/msgqueue.h"
#include "platform/window.h"
#include "testkit/MessageBoxRecorder.h"

namespace {

intptr_t Proc(plat::WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

TEST(GLOnAWindow, DetectTheCardThenClearTheGameWindow)
{
    plat::SetGLBackend(plat::GLBackend::Window);
    testkit::MessageBoxRecorder boxes;
    RendererCapabilities = 0;

    std::string cardClass;
    std::unique_ptr<j4Renderer> renderer;
    {
        // The device lives only in this block, so its probe is gone before the renderer sets up on
        // the game window. The driver strings have to be passed on inside it; the check after the
        // block shows that the renderer still has them.
        j4GLDevice device;
        ASSERT_TRUE(device.Init(0, cardClass));
        renderer = CreateRenderer(cardClass.c_str());
        ASSERT_NE(renderer, nullptr) << cardClass;
        renderer->SetDriverStrings(device.Vendor().c_str(), device.RendererName().c_str());
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FALSE(renderer->DriverRenderer().empty());

    plat::WindowParams params;
    params.width = 64;
    params.height = 48;
    params.proc = Proc;
    const plat::WindowId window = plat::CreateWindow(params);
    ASSERT_NE(window, plat::WindowId::None);
    plat::GLDrawable drawable = plat::GetWindowDrawable(window);
    plat::WindowId handle = window;
    ASSERT_EQ(renderer->Init(&drawable, &handle, 64, 48, 32, 24, 8, 1, false), RenderOk);
    ASSERT_EQ(renderer->BeginFrame(), RenderOk);
    renderer->SetViewport(0, 0, 64, 48);
    renderer->ClearAll(0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0);
    uint8_t pixel[4] = {};
    // Read before SwapBuffers, after which the back buffer's contents are undefined. Pixel (32,
    // 24) lies in the middle of the 64 x 48 window; green 0.5 is 127.5 of 255, hence 128 with a
    // tolerance of 2.
    ASSERT_EQ(renderer->ReadPixels(1, pixel, 32, 24, 1, 1, 0, 0), RenderOk);
    EXPECT_NEAR(pixel[0], 0, 2);
    EXPECT_NEAR(pixel[1], 128, 2);
    EXPECT_NEAR(pixel[2], 255, 2);
    renderer->EndFrame();
    renderer->SwapBuffers();
    // Teardown runs from the inside out: context, renderer, GL layer, and the window last because
    // the drawable came from it.
    renderer->ReleaseContext();
    renderer.reset();
    plat::ShutdownGL();
    plat::DestroyWindow(window);
    RendererCapabilities = 0;
}

}  // namespace
