#pragma once
// GJ4Fader: darkens the whole window to black (mode 1) or brightens it back
// from black (mode 2) over a number of frames. The game renderer calls Step
// once per frame after the frame is drawn; the level is the percentage of
// black and moves by the step each frame.
#include <cstdint>

#include "framework/GBase.h"

class GWindow;
class j4Renderer;

class GJ4Fader : public GBase {
public:
    static constexpr std::int32_t kFadeToBlack = 1;
    static constexpr std::int32_t kFadeFromBlack = 2;

    // Not active, mode 0, level 0; the window and the renderer that draws
    // the quad are stored (neither owned).
    void Init(GWindow* window, j4Renderer* renderer);
    // Every field 0, no window.
    void Clear();
    // False during a fade. Level 100 for mode 2, 0 for modes 0 and 1 (others
    // keep it); the step is clamped to 1..100.
    bool Start(std::int32_t mode, std::int32_t step);
    // Draws the quad at the level and moves the level; the fade ends at 100
    // (mode 1) or below 1 (mode 2). False when not active.
    bool Step();
    // Renders the window's attached objects (and so this fader's step) until
    // the fade ends. True at once when idle; false without a window, or
    // when the fade did not end within the frames it needs (nothing drew).
    bool RunToEnd();
    // What is left of the fade in percent: 100 - level in mode 1, the level
    // in mode 2, 0 otherwise or when idle.
    std::int32_t GetRemaining() const;
    // Stores the step clamped to 1..100; true when no clamping was needed.
    bool SetStep(std::int32_t step);

    bool IsActive() const { return active; }

    bool active = false;
    std::int32_t mode = 0;
    std::int32_t level = 0;
    std::int32_t step = 1;
    GWindow* window = nullptr;

private:
    void Draw(std::int32_t atLevel);
    void End();

    j4Renderer* renderer_ = nullptr;
};
