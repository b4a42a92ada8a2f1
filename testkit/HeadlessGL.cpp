/*
 * Swaps the process-wide GL back-end for an off-screen one, makes a drawable on it and, for
 * HeadlessContext, a context current on that drawable. The context object holds a surface object,
 * so the surface's destructor does the teardown for both. Nothing is thrown: a step that fails
 * leaves a None handle, so callers must test Ok() before drawing.
 */
#include "testkit/HeadlessGL.h"

#include <cstdlib>

namespace testkit {

HeadlessSurface::HeadlessSurface(int width, int height)
    : previous_(plat::GetGLBackend()), width_(width), height_(height)
{
    plat::SetGLBackend(plat::GLBackend::Headless);
    if (plat::StartGL())
        drawable_ = plat::CreateHeadlessDrawable(width, height);
}

HeadlessSurface::~HeadlessSurface()
{
    // GL goes down before the previous back-end is selected again, so the shutdown reaches the one
    // that was started.
    plat::ShutdownGL();
    plat::SetGLBackend(previous_);
}

HeadlessContext::HeadlessContext(int width, int height) : surface_(width, height)
{
    plat::GLPixelFormat format;
    format.colorBits = 32;
    format.alphaBits = 8;
    format.depthBits = 24;
    format.stencilBits = 8;
    if (!surface_.Ok() || !plat::SetPixelFormat(surface_.Drawable(), format))
        return;
    context_ = plat::CreateContext(surface_.Drawable());
    if (context_ == plat::GLContext::None || !plat::MakeCurrent(surface_.Drawable(), context_)) {
        // Ok() thus promises a current context, not merely a created one.
        context_ = plat::GLContext::None;
        return;
    }
    plat::gl.Disable(GL_DITHER);
    plat::gl.Viewport(0, 0, width, height);
}

HeadlessContext::~HeadlessContext() = default;

Rgba ReadPixel(int x, int y)
{
    // These zeros are the answer when ReadPixels isn't loaded.
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (plat::gl.ReadPixels) {
        plat::gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        plat::gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    }
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

testing::AssertionResult PixelNear(const Rgba& actual, const Rgba& expected, int tolerance)
{
    for (size_t i = 0; i < 4; ++i) {
        // The limit is inclusive: with tolerance 2, 253 passes for 255 and 252 fails.
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return testing::AssertionFailure()
                   << "pixel (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3]
                   << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", "
                   << expected[3] << ") within " << tolerance;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace testkit
