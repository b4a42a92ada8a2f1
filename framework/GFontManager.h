#pragma once
// The font manager interface. The application hands it the window and a
// clock of its own right after the factory made it; the fonts come with the
// font layer.
class GWindow;
class GBaseTime;

class GFontManager {
public:
    GFontManager() = default;
    virtual ~GFontManager() = default;
    GFontManager(const GFontManager&) = delete;
    GFontManager& operator=(const GFontManager&) = delete;

    void SetWindow(GWindow* window) { window_ = window; }
    GWindow* GetWindow() const { return window_; }
    // Not owned: the application gives the clock back to the factory.
    void SetClock(GBaseTime* clock) { clock_ = clock; }
    GBaseTime* GetClock() const { return clock_; }

private:
    GWindow* window_ = nullptr;
    GBaseTime* clock_ = nullptr;
};
