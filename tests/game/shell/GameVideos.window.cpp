// The generated intro on the real video path: played to its end at start, a
// key press ends it, and a missing or damaged file is skipped for the menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "framework/win32/GW32PlatformFactory.h"
#include "gamedata/GameData.h"
#include "game/shell/VOvadErizur.h"
#include "platform/clock.h"
#include "platform/msgqueue.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

constexpr uint32_t kIntroMs = 4000;  // the generated intro's length

class GameVideos : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<testkit::TempDir>();
        for (const char* family : {"startup", "videos"}) {
            ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily(family), dir_->Path() / "Data",
                                              tools::GameDataOptions())
                            .ok);
        }
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override
    {
        plat::ResetMessageQueue();
        // Every reading of the clock moves it 1 ms: playback needs no real time.
        previousTicks_ = plat::SetTickSource([this] { return now_ += 1; });
        system_.folder = dir_->Path().string() + "/";
    }
    void TearDown() override
    {
        if (app_) {
            app_->Shutdown();
            app_.reset();
        }
        plat::SetTickSource(std::move(previousTicks_));
        plat::ResetMessageQueue();
    }

    // Starts the game and runs its first frame, the intro's; the clock's
    // milliseconds the intro took.
    uint32_t RunIntro()
    {
        app_.reset(CreateGameApplication(parts_.Parts()));
        app_->SetFramePacing({}, {});
        EXPECT_TRUE(app_->Init(&factory_, &system_));
        const uint32_t start = now_;
        app_->Tick();
        EXPECT_EQ(app_->GetState(), FS_INTRO);
        return now_ - start;
    }
    void ExpectMenusNext()
    {
        app_->Tick();
        EXPECT_EQ(app_->GetState(), FS_MENU);
    }
    static std::filesystem::path Intro() { return dir_->Path() / "Data" / "Videos" / "Intro.AVI"; }

    static inline std::unique_ptr<testkit::TempDir> dir_;
    testkit::FakeInputBackend input_;
    uint32_t now_ = 1000;
    plat::TickSource previousTicks_;
    GW32PlatformFactory factory_;
    testkit::FakeSystem system_;
    testkit::FakeGameParts parts_;
    std::unique_ptr<VOvadErizur> app_;
};

TEST_F(GameVideos, TheIntroPlaysToItsEndThenTheMenusOpen)
{
    EXPECT_GE(RunIntro(), kIntroMs);
    ExpectMenusNext();
}

TEST_F(GameVideos, AKeyPressEndsTheIntro)
{
    input_.SetButton("SPACE", true);
    EXPECT_LT(RunIntro(), kIntroMs / 4);
    input_.SetButton("SPACE", false);
    ExpectMenusNext();
}

TEST_F(GameVideos, AMissingOrDamagedIntroIsSkipped)
{
    const std::string good = testkit::ReadBytes(Intro().string());
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file
    };
    const Case cases[] = {
        {"missing", ""},
        {"not a movie", "RIFF\x10\0\0\0AVI LIST garbage"},
        {"cut short", good.substr(0, good.size() / 3)},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Intro());
        if (!c.bytes.empty()) {
            dir_->Write("Data/Videos/Intro.AVI", c.bytes);
        }
        testkit::DebugCapture debug;
        EXPECT_LT(RunIntro(), kIntroMs * 2) << c.what;
        if (c.bytes.empty()) {  // named as the file system names it
            EXPECT_TRUE(debug.Contains("No video \"" + Intro().string() + "\"; skipped")) << debug.Text();
        }
        ExpectMenusNext();
        app_->Shutdown();
        app_.reset();
        plat::ResetMessageQueue();
    }
    dir_->Write("Data/Videos/Intro.AVI", good);
}

}  // namespace
