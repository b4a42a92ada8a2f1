#pragma once
// The movie player on the platform's media playback (FFmpeg decoding,
// pictures drawn with OpenGL into the window). It stands over the window as
// the system's video overlay did: each frame it draws the due picture into
// its rectangle and presents it.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/GVideo.h"
#include "platform/media.h"

class GW32DX8Video : public GVideo {
public:
    enum State : uint32_t { kNew = 0, kOpen = 1, kStopped = 2, kPaused = 3, kPlaying = 4, kClosed = 5 };
    // The window message by which the movie tells the window that it has
    // news; the window turns it into its queued video event.
    static constexpr uint32_t kNotifyMessage = 0x40A;  // WM_USER + 10

    GW32DX8Video() = default;
    // Closes a player that is still open, so that the window keeps no
    // pointer to it.
    ~GW32DX8Video() override;

    void Render() override;
    void Notify(const GEvent& event) override;
    bool Open(const char* path, GWindow* window, GInputDeviceManager* inputManager) override;
    bool Play(uint32_t flags) override;
    bool Stop() override;
    bool Pause() override;
    bool Close() override;

    uint32_t GetState() const { return state_; }
    int GetVideoWidth() const { return videoWidth_; }
    int GetVideoHeight() const { return videoHeight_; }
    // Where the movie is drawn, in window pixels from the top left.
    void GetPlacement(int& x, int& y, int& width, int& height) const
    {
        x = left_;
        y = top_;
        width = width_;
        height = height_;
    }

private:
    void Place();
    // Draws the due picture and presents the frame.
    void Show();
    // Reads the movie's events; true when one of them ended it.
    bool HandleMovieEvents();
    void Withdraw();

    bool skipRequested_ = false;
    GInputDeviceManager* inputManager_ = nullptr;
    uint32_t state_ = kNew;
    std::string fileName_;
    uint32_t playFlags_ = 0;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    GWindow* window_ = nullptr;
    std::unique_ptr<plat::MediaPlayer> movie_;
    bool notified_ = false;  // a notification message is on its way
    bool ended_ = false;     // the movie reported its end: no further events are read
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
};
