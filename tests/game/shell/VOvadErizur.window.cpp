#include <gtest/gtest.h>

#include <memory>

#include "framework/GInputLogic.h"
#include "framework/GSubjectRegistry.h"
#include "framework/GWindow.h"
#include "framework/win32/GW32PlatformFactory.h"
#include "game/shell/VOvadErizur.h"
#include "platform/msgqueue.h"
#include "platform/window.h"
#include "testkit/FakePlatform.h"

namespace {

TEST(VOvadErizur, OpensTheGameWindowAndGivesEverythingBack)
{
    plat::ResetMessageQueue();
    GW32PlatformFactory factory;
    testkit::FakeSystem system;
    std::unique_ptr<GApplication> app(CreateGameApplication());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetWindow(), nullptr) << "every service starts null";

    ASSERT_TRUE(app->Init(&factory, &system));
    EXPECT_EQ(app->GetMode(), 2u);
    GWindow* window = app->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetMode(), kWindowModeFullScreen);
    int w = 0, h = 0;
    ASSERT_TRUE(plat::GetClientSize(window->GetHandle(), w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_NE(GSubjectRegistry::Instance().SourceOf(kEventInput), nullptr);
    EXPECT_EQ(GSubjectRegistry::Instance().SourceOf(kEventInputAction), app->GetInputLogic());
    EXPECT_EQ(app->GetInputLogic()->ObservedIds().count(kEventInput), 1u);

    app->Tick();
    EXPECT_TRUE(app->Shutdown());
    EXPECT_EQ(GSubjectRegistry::Instance().SourceOf(kEventInput), nullptr);
    EXPECT_EQ(GSubjectRegistry::Instance().SourceOf(kEventInputAction), nullptr);
    app.reset();
    plat::ResetMessageQueue();
}

TEST(VOvadErizur, FailedStartStillGivesTheServicesBack)
{
    // No window can be made: OnInit fails before anything of the game is up,
    // and the shutdown must not be refused for what never started.
    testkit::Log log;
    testkit::FakeFactory factory(&log);
    testkit::FakeSystem system;
    std::unique_ptr<GApplication> app(CreateGameApplication());
    ASSERT_TRUE(app->Init(&factory, &system)) << "the fake window opens";
    EXPECT_TRUE(app->Shutdown());

    struct FailingFactory : testkit::FakeFactory {
        using FakeFactory::FakeFactory;
        GWindow* CreateWindow() override
        {
            auto* window = static_cast<testkit::FakeWindow*>(FakeFactory::CreateWindow());
            window->createResult = false;
            return window;
        }
    } failing(&log);
    app.reset(CreateGameApplication());
    EXPECT_FALSE(app->Init(&failing, &system));
    log.clear();
    EXPECT_TRUE(app->Shutdown());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "~base time");
}

}  // namespace
