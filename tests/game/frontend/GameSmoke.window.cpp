// The program as a player starts it, on the real back-ends under a virtual
// display: the real system object, platform factory and program host, the
// game's real parts, the generated data set in the working folder. The main
// menu draws, its pixels are read from the window, and the real mouse (moved
// and clicked by xdotool) quits through the exit question and the credits.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/GProgramEntry.h"
#include "framework/GWindow.h"
#include "framework/win32/GW32PlatformFactory.h"
#include "framework/win32/GW32ProgramHost.h"
#include "framework/win32/GW32System.h"
#include "game/actors/GCorridaActors.h"
#include "game/corrida/GBullFight.h"
#include "game/frontend/GGameUI.h"
#include "game/school/GEscuela.h"
#include "game/shell/VOvadErizur.h"
#include "gamedata/GameData.h"
#include "gamedata/GuiScreens.h"
#include "platform/audio.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/msgqueue.h"
#include "platform/window.h"
#include "testkit/MessageBoxRecorder.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kTickLimit = 1200;  // twenty seconds of menu frames

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

// The centre of a widget in window pixels; the game's window sits at (0,0).
std::string PointOf(int screen, const std::string& name)
{
    for (const gamedata::GuiWidget& widget : gamedata::FindGuiScreen(screen).widgets) {
        if (widget.name == name) {
            const int x = static_cast<int>((widget.rect.x0 + widget.rect.x1) / 2 / 8 * kWidth);
            const int y = static_cast<int>(-(widget.rect.y0 + widget.rect.y1) / 2 / 6 * kHeight);
            return std::to_string(x) + " " + std::to_string(y);
        }
    }
    ADD_FAILURE() << "no widget " << name;
    return "0 0";
}

// What the smoke run saw.
struct Seen {
    int menuFrames = 0;
    bool pixelsRead = false;
    std::size_t colours = 0;
    bool allBlack = true;
    std::vector<int> screens;
    int clicks = 0;
};
Seen g_seen;

// The real game UI with a player at the mouse.
class SmokeUI : public GInterfaceGameUI {
public:
    SmokeUI(std::unique_ptr<GInterfaceGameUI> real, GApplication* application)
        : real_(std::move(real)), application_(application)
    {
    }
    bool SetLearnCategory(std::int32_t category) override { return real_->SetLearnCategory(category); }
    bool SetManoAManoResult(GScoreCard* a, GScoreCard* b) override { return real_->SetManoAManoResult(a, b); }
    bool SetPlayerSetups(GPlayerSetup* a, GPlayerSetup* b) override { return real_->SetPlayerSetups(a, b); }
    bool SetScreen(std::uint16_t screen) override
    {
        if (g_seen.screens.empty() || g_seen.screens.back() != screen)
            g_seen.screens.push_back(screen);
        return real_->SetScreen(screen);
    }
    bool Update() override
    {
        Play();
        return real_->Update();
    }

private:
    GGameUI& Real() { return static_cast<GGameUI&>(*real_); }

    // Reads what the last frame put on the window: Mesa swaps a window on a
    // software X display by copying, so the back buffer still holds it.
    void ReadPixels()
    {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        plat::gl.ReadBuffer(GL_BACK);
        plat::gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        plat::gl.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const std::uint32_t rgb = pixels[i] | (pixels[i + 1] << 8) | (pixels[i + 2] << 16);
            g_seen.allBlack = g_seen.allBlack && rgb == 0;
            colours.insert(rgb);
        }
        g_seen.colours = colours.size();
        g_seen.pixelsRead = true;
    }

    // Moves the pointer onto a widget, presses it a few frames later, and
    // again after a while should the screen stay.
    static void Click(int screen, const std::string& widget, int frame)
    {
        frame = (frame - 1) % 60;
        if (frame == 0)
            Xdotool("mousemove " + PointOf(screen, widget));
        else if (frame == 10)
            Xdotool("mousedown 1");  // held over a few frames: the devices poll
        else if (frame == 20) {
            Xdotool("mouseup 1");
            ++g_seen.clicks;
        }
    }

    void Play()
    {
        // A run that does not get out fails instead of hanging.
        if (++ticks_ == kTickLimit) {
            ADD_FAILURE() << "the smoke run did not quit";
            plat::PostQuitMessage(3);
        }
        GGameUI& ui = Real();
        const int screen = ui.GetScreen();
        if (screen != screen_) {
            screen_ = screen;
            frame_ = 0;
            if (screen != 0 && (g_seen.screens.empty() || g_seen.screens.back() != screen))
                g_seen.screens.push_back(screen);
        }
        if (!ui.IsReady() || ui.GetDirector() == nullptr)
            return;
        ++frame_;
        if (screen == 1) {
            if (!focused_) {
                // The devices are read, and the pointer's clicks taken, while
                // the window has the focus.
                GWindow* window = application_ ? application_->GetWindow() : nullptr;
                if (window)
                    plat::SetFocus(window->GetHandle());
                focused_ = SDL_GetKeyboardFocus() != nullptr;
                frame_ = 0;
                return;
            }
            ++g_seen.menuFrames;
            if (frame_ == 30)
                ReadPixels();
            else if (frame_ > 30)
                Click(1, "BTN_GRP_01_EXIT\xC7" "LOAD_006", frame_ - 30);
        } else if (screen == 6) {
            Click(6, "BTN_GRP_01_YES\xC7" "EXITAPP", frame_);
        }
    }

    std::unique_ptr<GInterfaceGameUI> real_;
    GApplication* application_;
    bool focused_ = false;
    int screen_ = -1;
    int frame_ = 0;
    int ticks_ = 0;
};

GApplication* MakeSmokeGame()
{
    GGameParts parts;
    parts.makeBullFight = &MakeRealBullFight;
    parts.makeEscuela = &MakeEscuela;
    parts.makeGameUI = [](GJ4Viewport* v, GDataPath* d, GApplicationCommon* a, GGameConfig* c) {
        return std::unique_ptr<GInterfaceGameUI>(
            std::make_unique<SmokeUI>(MakeGameUI(v, d, a, c), dynamic_cast<GApplication*>(a)));
    };
    return CreateGameApplication(std::move(parts));
}

// Runs in the temporary folder and comes back.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST(GameSmoke, TheMenuDrawsOnTheRealWindowAndTheMouseQuitsWithSuccess)
{
    testkit::TempDir dir;
    ASSERT_TRUE(gamedata::MakeGameData(dir.Path(), tools::GameDataOptions()).ok);
    testkit::MessageBoxRecorder boxes;
    plat::ResetMessageQueue();
    plat::InputBackend previousInput = plat::SetInputBackend(nullptr);  // SDL
    plat::SelectAudioOutput(plat::AudioOutput::Device);
    g_seen = {};
    int exitCode = -1;
    {
        WorkingFolder folder(dir.Path());
        GW32System system;
        GW32PlatformFactory factory;
        GW32ProgramHost host;
        exitCode = RunProgramEntry(system, factory, host, &MakeSmokeGame);
    }
    plat::ShutdownVideo();
    plat::SetInputBackend(std::move(previousInput));
    plat::ResetMessageQueue();

    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(g_seen.menuFrames, 30);
    ASSERT_TRUE(g_seen.pixelsRead);
    EXPECT_FALSE(g_seen.allBlack);
    // The generated menu is flat: its background, its buttons and their
    // frames at the least.
    EXPECT_GE(g_seen.colours, 3u) << "the menu's scene has several colours";
    ASSERT_GE(g_seen.screens.size(), 3u);
    EXPECT_EQ(g_seen.screens.front(), 1);
    EXPECT_EQ(std::vector<int>(g_seen.screens.end() - 2, g_seen.screens.end()), (std::vector<int>{6, 28}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
