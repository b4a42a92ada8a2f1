/*
 * Keeps a percentage of black that Step draws as a quad over the window and then moves by a fixed
 * amount per frame. Start sets the first level, Step ends the fade at its limit, and RunToEnd
 * drives the window's own frames until that happens. Init must supply the window and renderer, or
 * the level moves without a picture.
 */
#include "game/shell/GJ4Fader.h"

#include <algorithm>

#include "engine/render/j4Renderer.h"
#include "framework/GWindow.h"
#include "platform/debug.h"

void GJ4Fader::Init(GWindow* w, j4Renderer* renderer)
{
    active = false;
    mode = 0;
    level = 0;
    window = w;
    renderer_ = renderer;
}

void GJ4Fader::Clear()
{
    active = false;
    mode = 0;
    level = 0;
    step = 0;
    window = nullptr;
    renderer_ = nullptr;
}

bool GJ4Fader::Start(std::int32_t newMode, std::int32_t newStep)
{
    if (active) {
        return false;
    }
    // Modes other than 1 and 2 become active too, but Step neither draws nor moves them.
    active = true;
    if (newMode == kFadeFromBlack) {
        level = 100;
    } else if (newMode == 0 || newMode == kFadeToBlack) {
        level = 0;
    }
    mode = newMode;
    SetStep(newStep);
    return true;
}

bool GJ4Fader::SetStep(std::int32_t newStep)
{
    step = std::clamp(newStep, 1, 100);
    return step == newStep;
}

void GJ4Fader::End()
{
    active = false;
    mode = 0;
    level = 0;
    step = 1;
}

bool GJ4Fader::Step()
{
    if (!active) {
        return false;
    }
    if (mode == kFadeToBlack) {
        // Drawn before the level moves, so the starting level is shown. With step 30 a fade to
        // black draws 0, 30, 60 and 90, then reaches 120 and ends.
        Draw(level);
        level += step;
        if (level >= 100) {
            End();
        }
    } else if (mode == kFadeFromBlack) {
        Draw(level);
        level -= step;
        if (level < 1) {
            End();
        }
    }
    return true;
}

bool GJ4Fader::RunToEnd()
{
    if (!active) {
        return true;
    }
    if (window == nullptr) {
        return false;
    }
    // A fade ends after at most ceil(100 / step) + 1 frames; when the window
    // does not run this fader (the renderer is detached) it would never end.
    const std::int32_t frames = (100 + std::max(step, 1) - 1) / std::max(step, 1) + 1;
    for (std::int32_t i = 0; i < frames && active; ++i) {
        window->RenderAttached();
    }
    if (active) {
        plat::DebugPrintf("GJ4Fader::RunToEnd: the window's frames did not run the fade\n");
        return false;
    }
    return true;
}

std::int32_t GJ4Fader::GetRemaining() const
{
    if (!active) {
        return 0;
    }
    if (mode == kFadeToBlack) {
        return 100 - level;
    }
    if (mode == kFadeFromBlack) {
        return level;
    }
    return 0;
}

void GJ4Fader::Draw(std::int32_t atLevel)
{
    if (window == nullptr || renderer_ == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    window->GetSize(width, height);
    // Turns percent into a fraction: level 75 becomes 0.75.
    renderer_->DrawFadeQuad(width, height, static_cast<float>(atLevel) * 0.01f);
}
