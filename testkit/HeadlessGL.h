#pragma once
// The headless GL back-end for tests: EGL pbuffers on Mesa's llvmpipe, no
// display needed (label gl). Each object selects the headless back-end while
// it lives and shuts GL down when it goes, so every test starts clean.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gl.h"

namespace testkit {

// A pixel buffer without a pixel format: what a renderer's Init is given in
// place of a window's device context.
class HeadlessSurface {
public:
    explicit HeadlessSurface(int width = 64, int height = 64);
    ~HeadlessSurface();
    HeadlessSurface(const HeadlessSurface&) = delete;
    HeadlessSurface& operator=(const HeadlessSurface&) = delete;

    bool Ok() const { return drawable_ != plat::GLDrawable::None; }
    plat::GLDrawable Drawable() const { return drawable_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    plat::GLBackend previous_;
    plat::GLDrawable drawable_ = plat::GLDrawable::None;
    int width_;
    int height_;
};

// A pixel buffer (RGBA8, depth 24, stencil 8) with a context current on it,
// dithering off so that flat colours read back exactly.
class HeadlessContext {
public:
    explicit HeadlessContext(int width = 64, int height = 64);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    bool Ok() const { return context_ != plat::GLContext::None; }
    plat::GLDrawable Drawable() const { return surface_.Drawable(); }
    plat::GLContext Context() const { return context_; }

private:
    HeadlessSurface surface_;
    plat::GLContext context_ = plat::GLContext::None;
};

using Rgba = std::array<int, 4>;

// The RGBA bytes of one pixel of the current context's read buffer
// (x, y from the bottom left, as OpenGL counts).
Rgba ReadPixel(int x, int y);

// Whether every channel is within tolerance of the expected value.
testing::AssertionResult PixelNear(const Rgba& actual, const Rgba& expected, int tolerance = 2);

}  // namespace testkit
