/*
 * Replaces the platform layer with objects that do no real work but leave a trace. FakeFactory
 * passes its log pointer to the windows, clocks, timers, input managers and font managers it
 * makes, and those write to it again when destroyed, so the log must outlive them all. Sound
 * renders write nothing to it. FakeSystem is separate and keeps its own records of message boxes,
 * started programs and quit requests. Tests steer the fakes through public fields, such as the
 * creation to fail or the window sizes to refuse.
 */
#pragma once
// Fakes of the platform objects that the application and the program entry
// use. Every fake writes what happens to it into one shared log, so a test
// can check the order of creation, frames and destruction.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/GApplication.h"
#include "framework/GBaseTime.h"
#include "framework/GFontManager.h"
#include "framework/GInputDeviceManager.h"
#include "framework/GPlatformFactory.h"
#include "framework/GSoundRender.h"
#include "framework/GSystem.h"
#include "framework/GTimer.h"
#include "framework/GVideo.h"
#include "framework/GWindow.h"
#include "framework/win32/GW32FontManager.h"
#include "platform/msgqueue.h"
#include "testkit/FakeInputDevice.h"

namespace testkit {

using Log = std::vector<std::string>;

// A clock that stands still until a test changes its milliseconds. The name given at construction
// is what the destructor logs after a "~", which tells the base time from the clocks made out of
// it.
class FakeBaseTime : public GBaseTime {
public:
    FakeBaseTime(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    ~FakeBaseTime() override { log_->push_back("~" + name_); }
    GBaseTime* CreateClock() override
    {
        log_->push_back("clock");
        // The new clock starts at 0 and does not follow this one; the caller receives it as a raw
        // pointer.
        return new FakeBaseTime(log_, "clock");
    }
    uint32_t GetMilliseconds() override { return ms; }
    uint32_t ms = 0;

private:
    Log* log_;
    std::string name_;
};

// Never fires: the functor given to CreateTimer is dropped, and each Start answers the same id, 1.
class FakeTimer : public GTimer {
public:
    explicit FakeTimer(Log* log) : log_(log) {}
    ~FakeTimer() override { log_->push_back("~timer"); }
    GTimer* CreateTimer(const GFunctor&) override { return new FakeTimer(log_); }
    uint32_t Start(uint32_t) override { return 1; }
    void Stop(uint32_t) override {}

private:
    Log* log_;
};

class FakeWindow : public GWindow {
public:
    explicit FakeWindow(Log* log) : log_(log) {}
    ~FakeWindow() override { log_->push_back("~window"); }
    bool Create(GWindow*, uint32_t mode, int, int, int width, int height, const char*, bool) override
    {
        log_->push_back("create window");
        // Mode and size are stored even when createResult makes the call answer false.
        mode_ = mode;
        width_ = width;
        height_ = height;
        return createResult;
    }
    bool Destroy() override { return true; }
    uint32_t GetMode() override { return mode_; }
    bool SetMode(uint32_t mode) override
    {
        mode_ = mode;
        return true;
    }
    // No native handle exists, and SetHandle accepts one without storing it.
    plat::WindowId GetHandle() override { return plat::WindowId::None; }
    bool SetHandle(plat::WindowId) override { return true; }
    bool GetTitle(std::string& title) override
    {
        title = "";
        return true;
    }
    bool SetTitle(const char*) override { return true; }
    bool GetPosition(int& x, int& y) override
    {
        x = y = 0;
        return true;
    }
    bool SetPosition(int, int) override { return true; }
    bool GetSize(int& width, int& height) override
    {
        width = width_;
        height = height_;
        return true;
    }
    // A size the test listed as refused changes nothing and answers false.
    bool SetSize(int width, int height) override
    {
        // Recorded before the refusal check, so refused requests are listed too.
        sizes.push_back({width, height});
        for (const auto& refused : refusedSizes) {
            if (refused.first == width && refused.second == height)
                return false;
        }
        width_ = width;
        height_ = height;
        return true;
    }
    bool ShowCursor(bool show) override
    {
        cursorShown = show;
        return true;
    }
    bool Minimize(bool minimize) override
    {
        log_->push_back(minimize ? "minimize" : "restore");
        return true;
    }
    // The device context: what the game renderer is started on (a GL
    // surface of the headless back-end, or any non-null id for a renderer
    // that draws nothing).
    plat::WindowId GetDC() override { return dc; }
    bool SetHidden(bool) override { return false; }
    bool SetMaximized(bool) override { return false; }
    bool DrawText(int, int, const char*, uint32_t) override { return true; }

    bool createResult = true;
    plat::WindowId dc = plat::WindowId::None;
    bool cursorShown = true;
    std::vector<std::pair<int, int>> sizes;         // every size asked for
    std::vector<std::pair<int, int>> refusedSizes;  // sizes SetSize refuses

private:
    Log* log_;
    uint32_t mode_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// Runs the real manager's polling over one scripted keyboard, and logs polls and activity changes
// so that their place among the other events can be checked.
class FakeInputDeviceManager : public GInputDeviceManager {
public:
    explicit FakeInputDeviceManager(Log* log) : log_(log) {}
    ~FakeInputDeviceManager() override { log_->push_back("~input devices"); }
    // A keyboard with the keys the menus answer, held by the test through
    // `keyboard`.
    bool Init(GWindow*) override
    {
        // If the input event cannot be registered, no keyboard is added and Init answers false.
        initialised_ = InputSource().RegisterEvent(kEventInput);
        if (initialised_) {
            auto device = std::make_unique<FakeInputDevice>("KEYBOARD", std::vector<std::string>{"RETURN", "ESCAPE"});
            // The raw pointer is taken before the move, which leaves the local empty; from then on
            // the manager owns the device.
            keyboard = device.get();
            AddDevice(std::move(device));
        }
        return initialised_;
    }
    bool Poll() override
    {
        log_->push_back("poll");
        // Without a keyboard, before Init or after ReleaseDevices, the poll is still logged but
        // does not reach the base class.
        return keyboard ? GInputDeviceManager::Poll() : false;
    }
    bool ReleaseDevices() override
    {
        // Cleared first, so the pointer is not left pointing at a released device.
        keyboard = nullptr;
        return GInputDeviceManager::ReleaseDevices();
    }

    FakeInputDevice* keyboard = nullptr;
    void SetActive(bool active) override
    {
        log_->push_back(active ? "active" : "inactive");
        GInputDeviceManager::SetActive(active);
    }

private:
    Log* log_;
};

class FakeFontManager : public GW32FontManager {
public:
    explicit FakeFontManager(Log* log) : log_(log) {}
    ~FakeFontManager() override { log_->push_back("~font manager"); }

private:
    Log* log_;
};

// A render that plays nothing: every creation fails.
class FakeSoundRender : public GSoundRender {
public:
    bool CreateListener() override { return true; }
    bool Init(plat::WindowId) override { return true; }
    void Shutdown() override {}
    void SetMasterVolume(float) override {}
    float GetMasterVolume() override { return 1.0f; }
    std::unique_ptr<GSoundBuffer> PlayOneShot(GSoundData&, const char*, float, bool) override { return nullptr; }
    GSoundListener* GetListener() override { return nullptr; }
    std::unique_ptr<GSoundSource> CreateSource(GSoundData&) override { return nullptr; }
    // Like the other creations, answers an empty pointer, so callers run their path for a sound
    // that could not be made.
    std::unique_ptr<GSoundBuffer> CreateSound(const char*, std::uint32_t, bool, GSoundData&) override
    {
        return nullptr;
    }
};

// Creates the fakes; a create named in failAt returns null instead.
class FakeFactory : public GPlatformFactory {
public:
    explicit FakeFactory(Log* log) : log_(log) {}

    GWindow* CreateWindow() override
    {
        FakeWindow* window = Make<FakeWindow>("window");
        // Make answers null when failAt is "window".
        if (window)
            window->dc = windowDc;
        return window;
    }
    bool DestroyWindow(GWindow* window) override { return Destroy(window); }
    GVideo* CreateVideo() override { return nullptr; }
    bool DestroyVideo(GVideo* video) override { return Destroy(video); }
    GBaseTime* CreateBaseTime() override
    {
        // Written out instead of using Make, because FakeBaseTime also takes a name; the failAt
        // check and the log entry follow the same pattern.
        if (failAt == "base time")
            return nullptr;
        log_->push_back("base time");
        return new FakeBaseTime(log_, "base time");
    }
    bool DestroyBaseTime(GBaseTime* clock) override { return Destroy(clock); }
    GTimer* CreateTimer() override { return Make<FakeTimer>("timer"); }
    bool DestroyTimer(GTimer* timer) override { return Destroy(timer); }
    GInputDeviceManager* CreateInputDeviceManager() override
    {
        return Make<FakeInputDeviceManager>("input devices");
    }
    bool DestroyInputDeviceManager(GInputDeviceManager* manager) override { return Destroy(manager); }
    // Kind 2 alone yields a render. This creation neither looks at failAt nor writes to the log.
    GSoundRender* CreateSoundRender(int kind) override { return kind == 2 ? new FakeSoundRender() : nullptr; }
    bool DestroySoundRender(GSoundRender* render) override { return Destroy(render); }
    GFontManager* CreateFontManager() override { return Make<FakeFontManager>("font manager"); }
    bool DestroyFontManager(GFontManager* manager) override { return Destroy(manager); }

    // Compared whole with the name a creation logs: "window", "base time", "timer", "input
    // devices" or "font manager".
    std::string failAt;
    // The device context the windows made get.
    plat::WindowId windowDc = plat::WindowId::None;

private:
    template <class T>
    T* Make(const char* name)
    {
        // A refused creation leaves no log entry, so the log lists only objects that were really
        // made.
        if (failAt == name)
            return nullptr;
        log_->push_back(name);
        return new T(log_);
    }
    // Deletes through the interface pointer, which runs the fake's own destructor and so writes
    // its "~" entry. Null is answered with false.
    template <class T>
    bool Destroy(T* object)
    {
        if (!object)
            return false;
        delete object;
        return true;
    }
    Log* log_;
};

// Records boxes and answers memory figures chosen by the test.
class FakeSystem : public GSystem {
public:
    // Keeps the string ids rather than text, since LoadLocalizedString gives the same text for
    // every id.
    struct Box {
        int icon;
        uint32_t captionId;
        uint32_t textId;
    };

    uint32_t GetOSKind() override { return kOSWindowsNT; }
    int32_t GetTotalPhysicalMemory() override { return physicalBytes; }
    int32_t GetAvailableVirtualMemory() override { return virtualBytes; }
    // The working folder (with a trailing "/"), or null when none is set.
    char* GetCurrentDirectory(char* buffer) override
    {
        // The strict limit leaves room for the terminating zero: a folder of kSystemBufferSize - 1
        // characters just fits, a longer one answers null. The caller's buffer must hold
        // kSystemBufferSize characters.
        if (folder.empty() || folder.size() >= kSystemBufferSize)
            return nullptr;
        std::copy(folder.begin(), folder.end(), buffer);
        buffer[folder.size()] = '\0';
        return buffer;
    }
    GDateTime& GetDateTime() override { return dateTime_; }
    bool GetFileDate(const char*, uint32_t&) override { return false; }
    uint32_t GetUserLanguage() override { return kLanguageSpanish; }
    bool LoadLocalizedString(uint32_t, uint32_t, std::string& out) override
    {
        out = "text";
        return true;
    }
    bool ShowMessageBox(int, const char*, const char*, GWindow*) override { return true; }
    bool ShowError(int icon, uint32_t captionId, uint32_t textId) override
    {
        boxes.push_back({icon, captionId, textId});
        return true;
    }
    bool RunProgram(const char* program, const char* arguments, bool wait) override
    {
        // Null arguments are stored as empty strings, because a std::string must not be built from
        // a null pointer.
        programs.push_back({program ? program : "", arguments ? arguments : "", wait});
        return true;
    }
    // Counts, and with postQuit posts the quit message as the real one does.
    void Quit() override
    {
        ++quits;
        // Off by default, so a test can count quit requests without leaving a quit message in the
        // queue for later code to find.
        if (postQuit)
            plat::PostQuitMessage(0);
    }

    struct Program {
        std::string program;
        std::string arguments;
        bool wait;
    };

    std::string folder;
    bool postQuit = false;
    int quits = 0;
    std::vector<Program> programs;
    // 256 << 20 is 268435456 bytes, or 256 MiB. The field is a signed 32-bit number, so figures
    // must stay below 2 GiB.
    int32_t physicalBytes = 256 << 20;
    int32_t virtualBytes = 256 << 20;
    std::vector<Box> boxes;

private:
    GDateTime dateTime_;
};

}  // namespace testkit
