/*
 * Runs the whole application once on the real platform layer, with fakes for the system services
 * and the game parts: it builds the start-up data, initialises, checks the window and services,
 * ticks to the menus and shuts down.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/GInputLogic.h"
#include "framework/GSubjectRegistry.h"
#include "framework/GWindow.h"
#include "framework/win32/GW32PlatformFactory.h"
#include "gamedata/GameData.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/VOvadErizur.h"
#include "platform/msgqueue.h"
#include "platform/window.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

TEST(VOvadErizur, OpensTheGameWindowOnTheRealPlatformAndGivesEverythingBack)
{
    plat::ResetMessageQueue();
    testkit::TempDir dir;
    ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily("startup"), dir.Path() / "Data", tools::GameDataOptions()).ok);
    GW32PlatformFactory factory;
    testkit::FakeSystem system;
    system.folder = dir.Path().string() + "/";
    testkit::FakeGameParts parts;
    // Declared after the factory, system and parts, so it is destroyed before them even when an
    // ASSERT leaves the test early.
    std::unique_ptr<VOvadErizur> app(CreateGameApplication(parts.Parts()));
    ASSERT_NE(app, nullptr);
    app->SetFramePacing({}, {});
    EXPECT_EQ(app->GetWindow(), nullptr) << "every service starts null";

    ASSERT_TRUE(app->Init(&factory, &system));
    EXPECT_EQ(app->GetMode(), 2u);
    GWindow* window = app->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetMode(), kWindowModeFullScreen);
    int w = 0, h = 0;
    // Asked of the platform by handle, so the real client area is measured.
    ASSERT_TRUE(plat::GetClientSize(window->GetHandle(), w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(GSubjectRegistry::Instance().SourceOf(kEventInputAction), app->GetInputLogic());
    ASSERT_NE(app->GetGameRenderer(), nullptr);

    app->Tick();  // the intro, which has no video
    app->Tick();  // the menus
    EXPECT_EQ(app->GetState(), FS_MENU);
    EXPECT_TRUE(app->Shutdown());
    // The registry is shared by the whole process: a source left on the input event would make a
    // later Init fail.
    EXPECT_EQ(GSubjectRegistry::Instance().SourceOf(kEventInput), nullptr);
    EXPECT_EQ(GSubjectRegistry::Instance().SourceOf(kEventInputAction), nullptr);
    // Destroyed before the reset, so messages posted on the way out are cleared too.
    app.reset();
    plat::ResetMessageQueue();
}

}  // namespace
