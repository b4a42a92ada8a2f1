#pragma once
// The window on the platform layer: a borderless SDL window with its OpenGL
// context, full screen in mode 2. A few window messages become queued window
// events while something is attached to draw; closing it ends the message
// loop. The system keeps the screen saver off while the window exists.
#include <string>
#include <vector>

#include "framework/GWindow.h"
#include "platform/msgqueue.h"

class GW32Window : public GWindow {
public:
    GW32Window();
    ~GW32Window() override;

    bool Create(GWindow* parent, uint32_t mode, int x, int y, int width, int height, const char* title,
                bool show) override;
    bool Destroy() override;
    uint32_t GetMode() override { return mode_; }
    bool SetMode(uint32_t mode) override
    {
        mode_ = mode;
        return true;
    }
    plat::WindowId GetHandle() override { return handle_; }
    bool SetHandle(plat::WindowId handle) override
    {
        handle_ = handle;
        return true;
    }
    plat::WindowId GetDC() override { return handle_; }
    bool GetTitle(std::string& title) override
    {
        title = title_;
        return true;
    }
    bool SetTitle(const char* title) override
    {
        title_ = title ? title : "";
        return true;
    }
    bool GetPosition(int& x, int& y) override;
    bool SetPosition(int x, int y) override;
    bool GetSize(int& width, int& height) override;
    bool SetSize(int width, int height) override;
    bool ShowCursor(bool show) override;
    bool SetHidden(bool hide) override;
    bool SetMaximized(bool maximize) override;
    bool Minimize(bool minimize) override;
    bool DrawText(int x, int y, const char* text, uint32_t colour) override;

    // The current GL frame buffer over the window's size, rows bottom-up.
    bool CaptureToImage(GImage* image) override;

    intptr_t HandleMessage(plat::WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                           bool& handled);

    const std::string& GetClassName() const { return className_; }

private:
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    uint32_t mode_ = 0;
    std::string className_ = "GW32Window";
    std::string title_ = "Quarvel Application";
    plat::WindowId handle_ = plat::WindowId::None;
};

// The window procedure of every GW32Window.
intptr_t GW32WindowProc(plat::WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);
