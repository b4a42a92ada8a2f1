// Movies played into a real window: placement, frames on the clock, the
// notification path, blocking playback, skipping and the quit message.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "framework/GInput.h"
#include "framework/GInputDeviceManager.h"
#include "framework/win32/GW32DX8Video.h"
#include "framework/win32/GW32Window.h"
#include "platform/clock.h"
#include "platform/msgqueue.h"
#include "platform/window.h"
#include "testkit/AviBytes.h"
#include "testkit/FakeClock.h"
#include "testkit/FakeInputDevice.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 240;
// Colours are 0xRRGGBB without alpha, the form in which Shown packs a pixel, so the two compare
// directly.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0x000000;

// A keyboard with one key, behind the input event.
class Keyboard : public GInputDeviceManager {
public:
    Keyboard() : keys("KEYBOARD", {"ESCAPE"}) {}
    // The body runs before the members are destroyed, so the event is unregistered while input and
    // keys both still exist.
    ~Keyboard() override { input.UnregisterInputEvent(); }
    bool Init(GWindow*) override
    {
        // The device is added only if the event was registered; a failure of either makes Init
        // fail and stops SetUp.
        initialised_ = input.RegisterInputEvent() && input.AddDevice(&keys);
        return initialised_;
    }
    bool Poll() override { return input.Update(); }
    GInput* GetInput() override { return &input; }

    GInput input;
    testkit::FakeInputDevice keys;
};

class Video : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::ResetMessageQueue();
        ASSERT_TRUE(window.Create(nullptr, 0, 0, 0, kWindowWidth, kWindowHeight, "video", true));
        // The window's GL context must be current on this thread, or the glReadPixels in Shown
        // would have nothing to read from.
        ASSERT_TRUE(plat::MakeCurrent(window.GetHandle()));
        ASSERT_TRUE(keyboard.Init(&window));
        testkit::AviSpec spec;
        spec.width = 64;
        spec.height = 32;
        // Each frame is one plain colour, so a single pixel tells which frame is on screen.
        spec.frameColours = {kRed, kGreen, kBlue};
        spec.pcm = testkit::PcmRamp(3 * 1764);
        movie = dir.Write("Data/Videos/Intro.AVI", testkit::BuildAvi(spec));
    }
    void TearDown() override
    {
        window.Destroy();
        // Resetting after Destroy also drops messages left over from the window, so the next test
        // starts with an empty queue.
        plat::ResetMessageQueue();
    }

    // The colour shown at a window pixel (x, y from the top left), read from
    // the frame just presented (Mesa keeps it in the back buffer after the
    // swap; Xvfb gives no front buffer to read).
    uint32_t Shown(int x, int y)
    {
        glReadBuffer(GL_BACK);
        uint8_t rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL counts rows from the bottom while callers count from the top, so y is flipped: y = 0
        // reads row 239.
        glReadPixels(x, kWindowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return uint32_t{rgba[0]} << 16 | uint32_t{rgba[1]} << 8 | rgba[2];
    }
    // Takes the waiting window messages as the main loop would.
    void Pump()
    {
        plat::Message message;
        while (plat::PeekMessage(message, true)) {
            plat::DispatchMessage(message);
        }
    }

    testkit::TempDir dir;
    std::string movie;
    GW32Window window;
    Keyboard keyboard;
    testkit::FakeClock clock;
};

TEST_F(Video, OpenFailsOnMissingAndUndecodableFilesAndUndoesItself)
{
    // One path does not exist and the other has only the start of an AVI header. After either
    // failure the window must hold no renderable and the player no subscription or observed id,
    // and Play must refuse.
    for (const std::string& path : {dir.File("Data/Videos/None.AVI"), dir.Write("Data/Videos/Bad.AVI", "RIFF....AVI ")}) {
        GW32DX8Video video;
        EXPECT_FALSE(video.Open(path.c_str(), &window, &keyboard));
        EXPECT_TRUE(window.GetRenderables().empty());
        EXPECT_TRUE(video.QueuedSubscriptions().empty());
        EXPECT_TRUE(video.ObservedIds().empty());
        EXPECT_FALSE(video.Play(kVideoCentred));
    }
}

TEST_F(Video, NonBlockingPlaybackFollowsTheClockInItsRectangleAndClosesItself)
{
    GW32DX8Video video;
    ASSERT_TRUE(video.Open(movie.c_str(), &window, &keyboard));
    EXPECT_EQ(video.GetState(), GW32DX8Video::kOpen);
    ASSERT_TRUE(video.Play(kVideoCentred));
    EXPECT_FALSE(video.Play(kVideoCentred)) << "already playing";
    int x = 0, y = 0, w = 0, h = 0;
    video.GetPlacement(x, y, w, h);
    EXPECT_EQ(x, (kWindowWidth - 64) / 2);
    EXPECT_EQ(y, (kWindowHeight - 32) / 2);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);

    const uint32_t expected[] = {kRed, kGreen, kBlue};
    // The fake clock stands still inside the inner loop, so the same frame stays due until the
    // decoder has delivered it; 2000 passes bound the wait. The 40 ms step at the end makes the
    // next colour due.
    for (uint32_t colour : expected) {
        // The decoder runs ahead on its own thread; give it the moment it needs.
        for (int i = 0; i < 2000 && Shown(x + 1, y + 1) != colour; ++i) {
            window.RenderAttached();
        }
        // With the movie at (128, 104) and 64 × 32 in size, the probes (129, 105) and (190, 134)
        // lie just inside opposite corners, while (126, 105) and (129, 137) lie just outside and
        // must stay black.
        EXPECT_EQ(Shown(x + 1, y + 1), colour);
        EXPECT_EQ(Shown(x + w - 2, y + h - 2), colour);
        EXPECT_EQ(Shown(x - 2, y + 1), kBlack);
        EXPECT_EQ(Shown(x + 1, y + h + 1), kBlack);
        clock.Advance(40);
    }
    // The end travels as a window message and a queued event to the next frame.
    for (int i = 0; i < 2000 && video.GetState() != GW32DX8Video::kClosed; ++i) {
        window.RenderAttached();
        // Rendering alone is not enough here: the end message has to be dispatched before a later
        // frame can close the player.
        Pump();
    }
    EXPECT_EQ(video.GetState(), GW32DX8Video::kClosed);
    EXPECT_TRUE(window.GetRenderables().empty());
    // Close answers false because the player has already closed itself.
    EXPECT_FALSE(video.Close());
}

TEST_F(Video, WithoutCentringTheMovieFillsTheWindow)
{
    GW32DX8Video video;
    ASSERT_TRUE(video.Open(movie.c_str(), &window, &keyboard));
    ASSERT_TRUE(video.Play(0));
    // Without kVideoCentred the 64 × 32 picture is stretched, so the window's opposite corners (0,
    // 0) and (319, 239) both show the first frame.
    window.RenderAttached();
    EXPECT_EQ(Shown(0, 0), kRed);
    EXPECT_EQ(Shown(kWindowWidth - 1, kWindowHeight - 1), kRed);
    EXPECT_TRUE(video.Close());
}

TEST_F(Video, StopRewindsAndPlayStartsFromTheBeginning)
{
    GW32DX8Video video;
    ASSERT_TRUE(video.Open(movie.c_str(), &window, &keyboard));
    ASSERT_TRUE(video.Play(kVideoCentred));
    EXPECT_TRUE(video.Pause());
    EXPECT_EQ(video.GetState(), GW32DX8Video::kPaused);
    EXPECT_TRUE(video.Play(kVideoCentred));
    // At 40 ms a frame, 90 ms falls in the third frame, which runs from 80 to 120 ms, so blue is
    // due.
    clock.Advance(90);
    for (int i = 0; i < 2000 && Shown(160, 120) != kBlue; ++i) {
        window.RenderAttached();
    }
    ASSERT_EQ(Shown(160, 120), kBlue);
    EXPECT_TRUE(video.Stop());
    EXPECT_EQ(video.GetState(), GW32DX8Video::kStopped);
    EXPECT_TRUE(video.Stop()) << "not playing: nothing changes";
    // Nothing plays now, yet the stopped player still draws; red instead of blue proves that Stop
    // went back to the first frame.
    window.RenderAttached();
    EXPECT_EQ(Shown(160, 120), kRed);
    EXPECT_TRUE(video.Play(kVideoCentred));
    window.RenderAttached();
    EXPECT_EQ(Shown(160, 120), kRed);
    EXPECT_TRUE(video.Close());
}

TEST_F(Video, BlockingPlaybackRunsToTheEndAndCloses)
{
    // A clock that moves 5 ms at every reading: the loop needs no real time.
    uint32_t now = 1000;
    // SetTickSource hands back the source it replaces, which is kept so that it can be restored
    // below.
    plat::TickSource previous = plat::SetTickSource([&] { return now += 5; });
    GW32DX8Video video;
    ASSERT_TRUE(video.Open(movie.c_str(), &window, &keyboard));
    EXPECT_TRUE(video.Play(kVideoCentred | kVideoBlocking | kVideoSkippable));
    // The lambda refers to the local now, so the earlier source is put back while that variable
    // still exists.
    plat::SetTickSource(std::move(previous));
    EXPECT_EQ(video.GetState(), GW32DX8Video::kClosed);
    EXPECT_TRUE(window.GetRenderables().empty());
    EXPECT_EQ(Shown(160, 120), kBlue);  // the last picture stays on screen
    EXPECT_FALSE(video.Close()) << "the player closed itself";
    // The skippable loop asks the keyboard as it runs, so a movie of three frames needs at least
    // three polls.
    EXPECT_GE(keyboard.keys.polls, 3);
}

TEST_F(Video, AHeldKeySkipsABlockingMovieAtOnce)
{
    // The clock stands still: only the key can end this movie.
    keyboard.keys.Hold("ESCAPE");
    GW32DX8Video video;
    ASSERT_TRUE(video.Open(movie.c_str(), &window, &keyboard));
    EXPECT_TRUE(video.Play(kVideoCentred | kVideoBlocking | kVideoSkippable));
    EXPECT_EQ(video.GetState(), GW32DX8Video::kClosed);
    // The key is already down at the first poll, so exactly one is made. Play still returns true,
    // because a skipped movie is not a failure.
    EXPECT_EQ(keyboard.keys.polls, 1);
}

TEST_F(Video, TheQuitMessageEndsABlockingMovieAndIsPostedAgain)
{
    GW32DX8Video video;
    ASSERT_TRUE(video.Open(movie.c_str(), &window, &keyboard));
    plat::PostQuitMessage(7);
    // Neither the skip flag nor a moving clock is at work here, so the quit message alone can end
    // the loop.
    EXPECT_TRUE(video.Play(kVideoCentred | kVideoBlocking));
    EXPECT_EQ(video.GetState(), GW32DX8Video::kClosed);
    plat::Message message;
    // The blocking loop takes the quit message off the queue, so it must post it again for the
    // main loop to see, with the exit code 7 still in wParam.
    ASSERT_TRUE(plat::PeekMessage(message, true));
    EXPECT_EQ(message.message, plat::WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(Video, DestroyingAnOpenPlayerLeavesTheWindow)
{
    {
        GW32DX8Video video;
        ASSERT_TRUE(video.Open(movie.c_str(), &window, &keyboard));
        ASSERT_TRUE(video.Play(kVideoCentred));
        EXPECT_EQ(window.GetRenderables().size(), 1u);
    }
    EXPECT_TRUE(window.GetRenderables().empty());
    // Rendering once more would reach the destroyed player if its destructor had left it in the
    // window's list.
    window.RenderAttached();
}

}  // namespace
