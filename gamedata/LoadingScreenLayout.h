#pragma once
// Where the loading screen's pieces lie on the GUI plane (z = 0, x 0 to 8,
// y -6 to 0, which the GUI camera frames exactly) and their colours, shared
// by the builder and the tests that look at the drawn screen.
#include <array>

namespace gamedata {

struct LoadingScreenLayout {
    struct Rect {
        float x0, y0, x1, y1;
    };
    using Colour = std::array<int, 3>;  // red, green, blue

    static constexpr float kCameraDistance = 10.0f;
    static constexpr Rect kBar1 = {1.0f, -4.6f, 7.0f, -4.0f};   // the progress bar
    static constexpr Rect kBar2 = {1.0f, -5.0f, 7.0f, -4.8f};   // the two running bars
    static constexpr Rect kBar3 = {1.0f, -3.8f, 7.0f, -3.6f};
    static constexpr Rect kCaption = {2.5f, -3.2f, 5.5f, -2.4f};
    static constexpr Colour kBarEmpty = {40, 40, 64};
    static constexpr Colour kBarFull = {224, 176, 32};
    static constexpr Colour kRunnerColour = {176, 32, 32};
    static constexpr Colour kCaptionPanel = {40, 40, 40};
    static constexpr Colour kCaptionInk = {232, 224, 200};
    static constexpr int kBarTextureWidth = 64;
    static constexpr int kBarTextureHeight = 4;
    static constexpr int kCaptionTextureWidth = 128;
    static constexpr int kCaptionTextureHeight = 32;
};

}  // namespace gamedata
