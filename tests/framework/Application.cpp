/*
 * Runs an application on fake platform services that write what happens to them into one log, then
 * compares whole logs, so that order counts as much as content. Init makes the services and calls
 * OnInit, Tick passes on queued events and polls the devices before it updates and draws, and
 * Shutdown asks OnShutdown before it destroys anything. Each test owns its log, which must outlive
 * the application and the fakes that point to it. Clearing it between steps limits a comparison to
 * one step.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "framework/GApplication.h"
#include "framework/GInputLogic.h"
#include "framework/GWindow.h"
#include "framework/RoundUpToPowerOfTwo.h"
#include "testkit/FakePlatform.h"

namespace {

using testkit::Log;

// Logs each hook as it is called. The public results let a test make a hook fail, also between two
// calls on the same application.
class TestApp : public GApplication {
public:
    explicit TestApp(Log* log) : log_(log) {}
    bool OnInit() override
    {
        log_->push_back("OnInit");
        return initResult;
    }
    bool OnUpdate() override
    {
        log_->push_back("OnUpdate");
        return updateResult;
    }
    bool OnPostRender() override
    {
        log_->push_back("OnPostRender");
        return false;
    }
    bool OnShutdown() override
    {
        log_->push_back("OnShutdown");
        return shutdownResult;
    }
    bool initResult = true;
    bool updateResult = true;
    bool shutdownResult = true;

private:
    Log* log_;
};

struct Drawer : GWindowAble {
    Drawer(Log* log, std::string name) : log(log), name(std::move(name)) {}
    void Render() override { log->push_back(name); }
    Log* log;
    std::string name;
};

// The two clocks log the same word, so only their place tells them apart: the first is the input
// logic's, the second the font manager's. The failure cases count their steps along this list.
const Log kCreation = {"base time", "timer", "input devices", "clock", "window", "font manager", "clock"};

TEST(Application, ServicesAreMadeInOrderAndGivenBackInReverse)
{
    Log log;
    testkit::FakeFactory factory(&log);
    testkit::FakeSystem system;
    TestApp app(&log);
    ASSERT_TRUE(app.Init(&factory, &system));

    Log expected = kCreation;
    expected.push_back("OnInit");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(app.GetPlatformFactory(), &factory);
    EXPECT_EQ(app.GetSystem(), &system);
    EXPECT_NE(app.GetWindow(), nullptr);
    EXPECT_NE(app.GetFontManager()->GetClock(), app.GetBaseTime()) << "the font manager has a clock of its own";
    EXPECT_EQ(app.GetFontManager()->GetWindow(), app.GetWindow());
    EXPECT_NE(app.GetInputLogic()->GetClock(), nullptr);
    EXPECT_EQ(app.GetMode(), 0u);
    app.SetMode(2);
    EXPECT_EQ(app.GetMode(), 2u);

    log.clear();
    // The window goes first, although the font manager and its clock were made after it.
    EXPECT_TRUE(app.Shutdown());
    // The input logic's clock goes with the input logic.
    EXPECT_EQ(log, (Log{"OnShutdown", "~window", "~clock", "~font manager", "~clock", "~input devices", "~timer",
                        "~base time"}));
    log.clear();
    EXPECT_TRUE(app.Shutdown()) << "a second shutdown gives nothing back twice";
    // The hook runs again on the second shutdown, so it must bear being called more than once.
    EXPECT_EQ(log, Log{"OnShutdown"});
}

struct FailureCase {
    const char* failAt;
    size_t made;  // creation log entries before the failure
    Log destroyed;
};

// GoogleTest finds this by its name and uses it to print the parameter in messages, instead of the
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.failAt;
}

class ApplicationInitFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ApplicationInitFailure, ShutdownGivesBackWhatWasMade)
{
    const FailureCase& c = GetParam();
    Log log;
    testkit::FakeFactory factory(&log);
    factory.failAt = c.failAt;
    testkit::FakeSystem system;
    TestApp app(&log);
    // No service is made under this name, so for that case the failure has to come from the hook.
    app.initResult = std::string(c.failAt) != "OnInit";

    EXPECT_FALSE(app.Init(&factory, &system));
    // The failing step leaves no entry. For the window, made is 4: base time, timer, input devices
    // and clock.
    Log expected(kCreation.begin(), kCreation.begin() + static_cast<long>(c.made));
    if (!app.initResult)
        expected.push_back("OnInit");
    EXPECT_EQ(log, expected);

    log.clear();
    // The failed Init has destroyed nothing, as the log above shows; what it made stays until this
    // call.
    EXPECT_TRUE(app.Shutdown());
    Log destroyed = {"OnShutdown"};
    destroyed.insert(destroyed.end(), c.destroyed.begin(), c.destroyed.end());
    EXPECT_EQ(log, destroyed);
}

// What is left to give back once the input logic and its clock exist but no window does.
const Log kAfterLogic = {"~clock", "~input devices", "~timer", "~base time"};

INSTANTIATE_TEST_SUITE_P(
    EachStep, ApplicationInitFailure,
    ::testing::Values(FailureCase{"base time", 0, {}}, FailureCase{"timer", 1, {"~base time"}},
                      FailureCase{"input devices", 2, {"~timer", "~base time"}},
                      FailureCase{"window", 4, kAfterLogic},
                      FailureCase{"font manager", 5,
                                  {"~window", "~clock", "~input devices", "~timer", "~base time"}},
                      FailureCase{"OnInit", 7,
                                  {"~window", "~clock", "~font manager", "~clock", "~input devices", "~timer",
                                   "~base time"}}),
    [](const auto& info) {
        // Names of parameterised tests may hold only letters, digits and underscores, so "input
        // devices" becomes "input_devices".
        std::string name = info.param.failAt;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(Application, OneTickInOrder)
{
    Log log;
    testkit::FakeFactory factory(&log);
    testkit::FakeSystem system;
    TestApp app(&log);
    ASSERT_TRUE(app.Init(&factory, &system));
    Drawer own(&log, "draw own");
    Drawer childs(&log, "draw child");
    GWindow* window = app.GetWindow();
    testkit::FakeWindow child(&log);
    ASSERT_TRUE(window->AttachRenderable(&own));
    ASSERT_TRUE(child.AttachRenderable(&childs));
    ASSERT_TRUE(window->AddChildWindow(&child));

    // Deactivation, then activation: both reach the devices, in order.
    ASSERT_TRUE(PostQueuedEvent(new GWindowEvent(window, kEventWindowActivate, 0), false));
    ASSERT_TRUE(PostQueuedEvent(new GWindowEvent(window, kEventWindowActivate, 1), false));
    log.clear();
    app.Tick();
    // Queued events reach the devices before the poll, and the poll comes before OnUpdate, so the
    // update works with this tick's input. A window draws its own renderables before those of its
    // children.
    EXPECT_EQ(log, (Log{"inactive", "active", "poll", "OnUpdate", "draw own", "draw child", "OnPostRender"}));

    // OnUpdate false: events and devices still, no drawing.
    app.updateResult = false;
    ASSERT_TRUE(PostQueuedEvent(new GWindowEvent(window, kEventWindowActivate, 0), false));
    log.clear();
    app.Tick();
    // A false result leaves out OnPostRender as well as the drawing.
    EXPECT_EQ(log, (Log{"inactive", "poll", "OnUpdate"}));

    // The child is a local of this test and not one of the application's services, so it is
    // detached before the parent window is destroyed.
    window->RemoveChildWindow(&child);
    app.Shutdown();
}

TEST(Application, ShutdownDestroysNothingWhenTheGameRefuses)
{
    Log log;
    testkit::FakeFactory factory(&log);
    testkit::FakeSystem system;
    TestApp app(&log);
    ASSERT_TRUE(app.Init(&factory, &system));
    app.shutdownResult = false;
    log.clear();
    EXPECT_FALSE(app.Shutdown());
    EXPECT_EQ(log, Log{"OnShutdown"});
    EXPECT_NE(app.GetWindow(), nullptr);

    // True tells that there was a sound manager to delete, so the refused shutdown had kept it;
    // the second call finds none.
    EXPECT_TRUE(app.DeleteSoundManager());
    EXPECT_FALSE(app.DeleteSoundManager());
    app.shutdownResult = true;
    EXPECT_TRUE(app.Shutdown());
}

TEST(Application, TickWithoutDevicesOrWindow)
{
    Log log;
    testkit::FakeFactory factory(&log);
    // Init stops with just the base time and the timer made, which leaves Tick without devices and
    // without a window.
    factory.failAt = "input devices";
    testkit::FakeSystem system;
    TestApp app(&log);
    ASSERT_FALSE(app.Init(&factory, &system));
    log.clear();
    app.Tick();
    EXPECT_EQ(log, (Log{"OnUpdate", "OnPostRender"})) << "no fetch, no poll, no window; post-render still runs";
    app.Shutdown();
}

TEST(RoundUpToPowerOfTwo, Values)
{
    // Powers of two stay as they are. Above 0x80000000 the next power does not fit in 32 bits and
    // the result is 0, the same as for an input of 0, so a caller cannot tell the two apart by the
    // result.
    const uint32_t cases[][2] = {{0, 0},           {1, 1},           {2, 2},          {3, 4},
                                 {5, 8},           {255, 256},       {256, 256},      {257, 512},
                                 {0x40000001u, 0x80000000u},          {0x80000000u, 0x80000000u},
                                 {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundUpToPowerOfTwo(c[0]), c[1]) << c[0];
}

}  // namespace
