/*
 * Plays a movie in a window, either in a blocking loop inside Play or frame by frame through
 * Render. Open registers the player with the window and the event system, and Close undoes that
 * and frees the movie. Without blocking, Render posts a window message when the movie has events
 * waiting; it comes back as a queued video event, and a later Render reads the movie's events and
 * closes the player at the end. In blocking mode Play watches the completion code and the skip
 * flag itself.
 */
#include "framework/win32/GW32DX8Video.h"

#include "framework/GInput.h"
#include "framework/GInputDeviceManager.h"
#include "platform/debug.h"
#include "platform/msgqueue.h"
#include "platform/window.h"

namespace {

// Our windows have neither border nor caption.
constexpr int kBorderWidth = 0;
constexpr int kBorderHeight = 0;
constexpr int kCaptionHeight = 0;

constexpr uint32_t kWaitMs = 10;

// A user abort and a playback error end the movie just as normal completion does.
bool Ends(int32_t code)
{
    return code == plat::EC_COMPLETE || code == plat::EC_USERABORT || code == plat::EC_ERRORABORT;
}

}  // namespace

GW32DX8Video::~GW32DX8Video()
{
    if (state_ != kNew && state_ != kClosed) {
        Close();
    }
}

// Takes back the registrations made in Open. It serves both a failed Open and Close, and leaves
// window_ set.
void GW32DX8Video::Withdraw()
{
    if (window_ != nullptr) {
        window_->DetachRenderable(this);
        StopObservingQueued(kEventWindowVideo, window_);
    }
    StopObserving(kEventInput);
}

// Allowed on a new or closed player, so one object can show several movies in turn. On failure the
// state is left as it was, and Open may be tried again.
bool GW32DX8Video::Open(const char* path, GWindow* window, GInputDeviceManager* inputManager)
{
    if (state_ != kNew && state_ != kClosed) {
        return false;
    }
    window_ = window;
    inputManager_ = inputManager;
    if (!ObserveQueued(kEventWindowVideo, window) || !Observe(kEventInput)) {
        Withdraw();
        return false;
    }
    fileName_ = path != nullptr ? path : "";
    if (window_ != nullptr) {
        window_->AttachRenderable(this);
    }
    movie_ = plat::MediaPlayer::Open(fileName_);
    if (!movie_) {
        Withdraw();
        return false;
    }
    skipRequested_ = false;
    notified_ = false;
    ended_ = false;
    state_ = kOpen;
    return true;
}

// Runs only when Play is called, so a window resized during the movie keeps the old rectangle
// until the next Play.
void GW32DX8Video::Place()
{
    int windowWidth = 0, windowHeight = 0;
    window_->GetSize(windowWidth, windowHeight);
    if ((playFlags_ & kVideoCentred) != 0) {
        // A 320x240 movie in a 640x480 window lands at 160, 120. A movie wider than the window
        // gets a negative left edge and is cut on both sides.
        left_ = (windowWidth - videoWidth_) / 2 - kBorderWidth;
        top_ = (windowHeight - videoHeight_ - kCaptionHeight) / 2 - kBorderHeight;
        width_ = videoWidth_;
        height_ = videoHeight_;
    } else {
        // The movie fills the window's client area.
        left_ = 0;
        top_ = 0;
        width_ = windowWidth;
        height_ = windowHeight;
    }
}

// Also resumes a stopped or paused movie. With kVideoBlocking it returns only after the movie has
// been closed, so another Play needs a new Open.
bool GW32DX8Video::Play(uint32_t flags)
{
    if (!movie_ || state_ == kPlaying || state_ == kClosed || window_ == nullptr) {
        return false;
    }
    playFlags_ = flags;
    videoWidth_ = movie_->Width();
    videoHeight_ = movie_->Height();
    Place();
    movie_->Run();
    state_ = kPlaying;
    if ((flags & kVideoBlocking) == 0) {
        return true;
    }

    for (;;) {
        // Cleared each round, so only input that arrives during this round counts. Poll near the
        // end of the round lets Notify set it just before it is tested.
        skipRequested_ = false;
        int32_t code = 0;
        // The short wait also paces the loop, which otherwise would spin at full speed between
        // frames.
        movie_->WaitForCompletion(kWaitMs, code);
        if (!skipRequested_) {
            plat::Message message;
            if (plat::PeekMessage(message, true)) {
                if (message.message == plat::WM_QUIT) {
                    // The program is closing: end the movie and leave the
                    // quit message to the main loop.
                    plat::PostQuitMessage(static_cast<int>(message.wParam));
                    break;
                }
                plat::TranslateMessage(message);
                plat::DispatchMessage(message);
            }
        }
        // A handler run by DispatchMessage may have called Stop, Pause or Close, and after Close
        // there is no movie left to draw.
        if (state_ != kPlaying || window_ == nullptr) {
            break;  // closed or stopped from inside the loop
        }
        window_->RenderAttached();
        if ((flags & kVideoSkippable) != 0 && inputManager_ != nullptr) {
            inputManager_->Poll();
        }
        if (Ends(code) || skipRequested_) {
            break;
        }
    }
    Close();
    return true;
}

// Acts only on a playing movie; a paused one stays paused. The movie is kept, and Render goes on
// drawing it.
bool GW32DX8Video::Stop()
{
    if (state_ == kPlaying) {
        movie_->Stop();
        state_ = kStopped;
    }
    return true;
}

bool GW32DX8Video::Pause()
{
    if (state_ == kPlaying) {
        movie_->Pause();
        state_ = kPaused;
    }
    return true;
}

bool GW32DX8Video::Close()
{
    if (state_ == kClosed) {
        return false;
    }
    if (movie_) {
        // OpenGL objects can be freed only with their context current, so this comes before the
        // movie is destroyed. If the context cannot be made current, that step is left out.
        if (window_ != nullptr && plat::MakeCurrent(window_->GetDC())) {
            movie_->ReleaseGL();
        }
        movie_.reset();
    }
    Withdraw();
    state_ = kClosed;
    return true;
}

void GW32DX8Video::Notify(const GEvent& event)
{
    if (event.GetId() != kEventInput || (playFlags_ & kVideoSkippable) == 0) {
        return;
    }
    if (const auto* input = dynamic_cast<const GInputEvent*>(&event); input != nullptr && input->GetData()) {
        // Assigned rather than accumulated: a later input event with no active button takes the
        // request back. While it is set, Render returns without drawing.
        skipRequested_ = input->GetData()->AnyButtonActive();
    }
}

bool GW32DX8Video::HandleMovieEvents()
{
    // The message that led here has arrived, so Render may post another one for later events.
    notified_ = false;
    int32_t code = 0;
    while (!ended_ && movie_ && movie_->GetEvent(code)) {
        if (Ends(code)) {
            ended_ = true;
            return true;
        }
    }
    return false;
}

void GW32DX8Video::Render()
{
    if (skipRequested_) {
        return;
    }
    GFetchedEventList fetched;
    FetchQueuedEvents(fetched);
    bool closeNow = false;
    // The whole list is walked even once the end is known, because the receiver marked last must
    // delete the event. Closing waits until after the loop for the same reason.
    for (const GFetchedEvent& entry : fetched) {
        if (entry.event->GetId() == kEventWindowVideo && !closeNow && state_ != kClosed) {
            closeNow = HandleMovieEvents();
        }
        if (entry.last) {
            delete entry.event;
        }
    }
    if (closeNow) {
        Close();
        return;
    }
    if (state_ == kStopped || state_ == kPaused || state_ == kPlaying) {
        Show();
        // Without a blocking loop the window carries the movie's news to the
        // next frame, as the system's notification did.
        if ((playFlags_ & kVideoBlocking) == 0 && !notified_ && !ended_ && movie_->EventWaiting()) {
            // If posting fails, notified_ stays false and the next frame tries again; while it is
            // true, no second message is queued.
            notified_ = plat::PostMessage(window_->GetHandle(), kNotifyMessage, 0, 0);
        }
    }
}

void GW32DX8Video::Show()
{
    const plat::WindowId surface = window_->GetDC();
    if (surface == plat::WindowId::None || !plat::MakeCurrent(surface)) {
        return;
    }
    int windowWidth = 0, windowHeight = 0;
    window_->GetSize(windowWidth, windowHeight);
    // Buffers are swapped only when Draw reports success, so otherwise the previous frame stays on
    // screen.
    if (movie_->Draw(left_, top_, width_, height_, windowWidth, windowHeight)) {
        plat::SwapBuffers(surface);
    }
}
