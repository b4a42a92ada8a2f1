/*
 * Takes GW32Window through its life on an X display: creation, event posting, closing, cursor
 * steps, reading back a cleared frame and parent-child links. Messages reach the window in two
 * ways: SendMessage delivers at once, while SDL events wait until the fixture's pump takes and
 * dispatches them. The message queue outlives a single test, so the fixture resets it before and
 * after each one. Posted window events are gathered by a queued observer and compared in order.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "framework/GImage.h"
#include "framework/GObserver.h"
#include "framework/win32/GW32Window.h"
#include "platform/gl.h"
#include "platform/msgqueue.h"
#include "platform/window.h"

namespace {

// Notify is empty because the test registers with ObserveQueued and collects the events through
// Take.
struct Reader : GObserver {
    void Notify(const GEvent&) override {}
    // Fetches and frees everything queued; returns the events' flags by id.
    std::vector<std::pair<uint32_t, uint32_t>> Take()
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        GFetchedEventList list;
        FetchQueuedEvents(list);
        for (auto& f : list) {
            auto* event = static_cast<GWindowEvent*>(f.event);
            out.emplace_back(event->GetId(), event->GetFlag());
            // Only the entry marked last frees the event. Id and flag are copied out first, as the
            // pointer is dead afterwards.
            if (f.last)
                delete f.event;
        }
        return out;
    }
};

struct NullDrawer : GWindowAble {
    void Render() override {}
};

class Window : public ::testing::Test {
protected:
    void SetUp() override { plat::ResetMessageQueue(); }
    void TearDown() override { plat::ResetMessageQueue(); }

    // Takes every waiting message; dispatches all but the quit message,
    // and tells whether the quit message came.
    bool PumpUntilEmpty()
    {
        // The loop goes on after the quit message, so nothing behind it is left for the next step
        // of a test.
        bool quit = false;
        plat::Message m;
        while (plat::PeekMessage(m, true)) {
            if (m.message == plat::WM_QUIT)
                quit = true;
            else
                plat::DispatchMessage(m);
        }
        return quit;
    }
};

TEST_F(Window, WindowedAndFullScreenCreation)
{
    struct Case {
        uint32_t mode;
        int width, height;
    };
    // Xvfb's screen is 1280x1024: 640x480 has no display mode of its own and
    // becomes a borderless window of that size.
    const Case cases[] = {{0, 320, 240}, {2, 640, 480}, {2, 1280, 1024}};
    for (const Case& c : cases) {
        GW32Window window;
        ASSERT_TRUE(window.Create(nullptr, c.mode, 0, 0, c.width, c.height, "title", true)) << c.width;
        ASSERT_NE(window.GetHandle(), plat::WindowId::None);
        EXPECT_EQ(window.GetMode(), c.mode);
        int w = 0, h = 0;
        ASSERT_TRUE(plat::GetClientSize(window.GetHandle(), w, h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_TRUE(plat::HasGLContext(window.GetHandle()));
        EXPECT_TRUE(plat::IsWindowVisible(window.GetHandle()));
        std::string title;
        window.GetTitle(title);
        EXPECT_EQ(title, "Quarvel Application") << "the title argument is not used";
        EXPECT_FALSE(window.Create(nullptr, c.mode, 0, 0, c.width, c.height, "again", true)) << "already open";

        // SetHidden returns whether the window was visible before the call, not whether the call
        // worked: hiding the visible window gives true, showing the hidden one gives false.
        EXPECT_TRUE(window.SetHidden(true)) << "was visible";
        EXPECT_FALSE(window.SetHidden(false)) << "was hidden";
        EXPECT_TRUE(window.SetSize(c.width, c.height));

        // Kept so that the platform can still be asked about the old window after Destroy.
        const plat::WindowId handle = window.GetHandle();
        EXPECT_TRUE(window.Destroy());
        EXPECT_FALSE(plat::IsWindow(handle));
        EXPECT_FALSE(window.Destroy());
        EXPECT_FALSE(window.SetHidden(true));
        // Taking the quit message here also keeps it out of the next case, which has to produce
        // its own.
        EXPECT_TRUE(PumpUntilEmpty()) << "destroying the window posts the quit message";
    }
}

TEST_F(Window, EventsArePostedOnlyWhileARenderableIsAttached)
{
    GW32Window window;
    ASSERT_TRUE(window.Create(nullptr, 0, 0, 0, 200, 100, "", true));
    // Clears what creation left in the queue before the reader starts observing.
    PumpUntilEmpty();
    Reader reader;
    for (uint32_t id : {kEventWindowResize, kEventWindowActivate, kEventWindowMouseMove, kEventWindowVideo})
        ASSERT_TRUE(reader.ObserveQueued(id, &window));
    const plat::WindowId handle = window.GetHandle();

    plat::SendMessage(handle, plat::WM_ACTIVATE, plat::WA_ACTIVE, 0);
    plat::SendMessage(handle, plat::WM_SIZE, 0, 0);
    EXPECT_TRUE(reader.Take().empty()) << "nothing attached: no events, not even activation";

    NullDrawer drawer;
    ASSERT_TRUE(window.AttachRenderable(&drawer));
    EXPECT_FALSE(window.AttachRenderable(&drawer));
    plat::SendMessage(handle, plat::WM_ACTIVATE, plat::WA_CLICKACTIVE, 0);
    plat::SendMessage(handle, plat::WM_ACTIVATE, plat::WA_INACTIVE, 0);
    plat::SendMessage(handle, plat::WM_SIZE, 0, plat::MakeLParam(10, 10));
    plat::SendMessage(handle, plat::WM_MOUSEMOVE, 0, 0);
    plat::SendMessage(handle, plat::WM_USER + 10, 0, 0);
    plat::SendMessage(handle, plat::WM_USER + 11, 0, 0);
    using E = std::pair<uint32_t, uint32_t>;
    // Six messages give five events: of WM_USER + 10 and WM_USER + 11, one yields
    // kEventWindowVideo and the other nothing the reader observes. Activation by click carries
    // flag 1, just like the plain focus gain below; deactivation carries 0.
    EXPECT_EQ(reader.Take(), (std::vector<E>{{kEventWindowActivate, 1}, {kEventWindowActivate, 0},
                                             {kEventWindowResize, 0}, {kEventWindowMouseMove, 0},
                                             {kEventWindowVideo, 0}}));

    // SDL's own events arrive through the queue as window messages.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    // SDL addresses windows by its own ids, so the platform handle has to be translated.
    event.window.windowID = plat::SdlWindowIdOf(handle);
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
    PumpUntilEmpty();
    EXPECT_EQ(reader.Take(), (std::vector<E>{{kEventWindowActivate, 1}}));

    ASSERT_TRUE(window.DetachRenderable(&drawer));
    EXPECT_FALSE(window.DetachRenderable(&drawer));
    plat::SendMessage(handle, plat::WM_ACTIVATE, plat::WA_ACTIVE, 0);
    EXPECT_TRUE(reader.Take().empty());

    // The screen saver command is swallowed before the window sees it.
    EXPECT_EQ(plat::SendMessage(handle, plat::WM_SYSCOMMAND, plat::SC_SCREENSAVE, 0), 0);
    EXPECT_TRUE(plat::IsWindow(handle));
}

TEST_F(Window, ClosingTheWindowEndsTheLoop)
{
    GW32Window window;
    ASSERT_TRUE(window.Create(nullptr, 0, 0, 0, 100, 100, "", true));
    PumpUntilEmpty();
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = plat::SdlWindowIdOf(window.GetHandle());
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
    EXPECT_TRUE(PumpUntilEmpty());
    EXPECT_FALSE(plat::IsWindow(window.GetHandle()));
    // The platform window is already gone, yet this first Destroy succeeds because the object
    // still had something to let go. In the creation test a second Destroy returns false.
    EXPECT_TRUE(window.Destroy()) << "a window the user closed is still let go";
}

TEST_F(Window, CursorCounterSteps)
{
    GW32Window window;
    // The counter may start anywhere, so it is brought to -3 from either side: the first loop
    // lowers it, the second raises it.
    while (plat::CursorCounter() > -3)
        plat::ShowCursor(false);
    while (plat::CursorCounter() < -3)
        plat::ShowCursor(true);

    struct Step {
        bool show;
        int after;
    };
    // From -3 showing takes three calls and ends at 0; showing again makes
    // one call; hiding from 1 takes two; hiding again one.
    const Step steps[] = {{true, 0}, {true, 1}, {false, -1}, {false, -2}};
    // One rule gives all the expected values: ShowCursor steps at least once and goes on until the
    // counter is 0 or more for showing, below 0 for hiding. Hiding from 1 therefore passes 0 and
    // stops at -1.
    for (const Step& s : steps) {
        EXPECT_TRUE(window.ShowCursor(s.show));
        EXPECT_EQ(plat::CursorCounter(), s.after);
    }
    // The steps end at -2; this brings the counter back to 0, so later tests do not inherit a
    // hidden cursor.
    while (plat::CursorCounter() < 0)
        plat::ShowCursor(true);
}

TEST_F(Window, CapturesTheClearedColour)
{
    plat::SetGLBackend(plat::GLBackend::Window);
    ASSERT_TRUE(plat::StartGL());
    GW32Window window;
    ASSERT_TRUE(window.Create(nullptr, 0, 0, 0, 64, 32, "", true));
    // The renderer's way to a window's GL: its drawable and a context.
    const plat::GLDrawable drawable = plat::GetWindowDrawable(window.GetHandle());
    ASSERT_NE(drawable, plat::GLDrawable::None);
    // The format has to be set before the context is created, since a context takes its format
    // from the drawable.
    ASSERT_TRUE(plat::SetPixelFormat(drawable, plat::GLPixelFormat{32, 8, 24, 8, true}));
    const plat::GLContext context = plat::CreateContext(drawable);
    ASSERT_TRUE(plat::MakeCurrent(drawable, context));
    plat::gl.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    plat::gl.Clear(GL_COLOR_BUFFER_BIT);

    GImage image;
    EXPECT_FALSE(window.CaptureToImage(nullptr));
    ASSERT_TRUE(window.CaptureToImage(&image));
    ASSERT_EQ(image.GetWidth(), 64);
    ASSERT_EQ(image.GetHeight(), 32);
    // The clear colour in bytes, red first: 0.25 * 255 = 63.75 gives 64, 0.5 gives 128, 0.75 gives
    // 191 and 1.0 gives 255. The tolerance of 2 leaves room for the driver's rounding.
    const int expected[4] = {64, 128, 191, 255};
    for (size_t i = 0; i < 64u * 32u * 4u; ++i)
        ASSERT_LE(std::abs(image.GetPixels()[i] - expected[i % 4]), 2) << "byte " << i;
    // The context goes before the drawable it was created on.
    plat::DeleteContext(context);
    plat::ReleaseDrawable(drawable);
}

TEST_F(Window, ChildWindowsJoinAndLeaveTheirParent)
{
    GW32Window parent;
    ASSERT_TRUE(parent.Create(nullptr, 0, 0, 0, 200, 200, "", true));
    {
        // The inner scope destroys the child while its parent is still alive, so the parent's list
        // can be checked afterwards.
        GW32Window child;
        ASSERT_TRUE(child.Create(&parent, 0, 10, 10, 50, 50, "", true));
        EXPECT_EQ(child.GetParent(), &parent);
        ASSERT_EQ(parent.GetChildWindows().size(), 1u);
        EXPECT_EQ(parent.GetChildWindows()[0], &child);
    }
    EXPECT_TRUE(parent.GetChildWindows().empty()) << "a destroyed child leaves the list";
    PumpUntilEmpty();
}

}  // namespace
