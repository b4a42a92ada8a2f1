/*
 * Runs the program entry for a menu test and records what the game UI does. Run stores the script
 * and calls the entry, which makes the application through MakeGame; there the real game UI is
 * wrapped so that the script and the recorders hook in. MakeGame and its lambdas capture nothing
 * and find their object through g_running, which is set for the length of Run, so two runs must
 * not overlap. Data a script needs has to be built before Run.
 */
#include "testkit/MenuProgram.h"

#include "framework/GProgramEntry.h"
#include "game/frontend/GGameUI.h"
#include "game/shell/VOvadErizur.h"
#include "gamedata/GameData.h"
#include "platform/clock.h"
#include "platform/msgqueue.h"
#include "testkit/ProgramParts.h"
#include "tools/tables/GameDataOptions.h"

namespace testkit {

namespace {
// The program entry makes the application through a plain function.
MenuProgram* g_running = nullptr;
}  // namespace

void UIRequests::Notify(const GEvent& event)
{
    // Events of other types are passed over; a request is copied, so it outlasts the event.
    if (const auto* request = dynamic_cast<const GUIEvent*>(&event))
        sent.push_back(*request);
}

std::vector<std::int32_t> UIRequests::Numbers() const
{
    std::vector<std::int32_t> out;
    for (const GUIEvent& e : sent)
        out.push_back(e.request);
    return out;
}

std::vector<std::int32_t> UIRequests::Modes() const
{
    std::vector<std::int32_t> out;
    for (const GUIEvent& e : sent)
        out.push_back(e.mode);
    return out;
}

MenuProgram::MenuProgram(int width, int height) : surface(width, height)
{
    // The queue is shared by the process, so messages left by an earlier test are dropped here and
    // this one's in the destructor.
    plat::ResetMessageQueue();
    system.folder = dir.Path().string() + "/";
    system.postQuit = true;
}

MenuProgram::~MenuProgram()
{
    requests.reset();
    plat::ResetMessageQueue();
}

testing::AssertionResult MenuProgram::Build(std::initializer_list<const char*> families)
{
    for (const char* family : families) {
        if (!gamedata::BuildFamily(*gamedata::FindFamily(family), dir.Path() / "Data", tools::GameDataOptions()).ok)
            return testing::AssertionFailure() << "the family " << family << " was not built";
    }
    return testing::AssertionSuccess();
}

int MenuProgram::Run(FakeFactory& factory, std::function<void(ScriptedGameUI&)> script)
{
    // The drawable's handle travels as a window id, which is how the program's window comes to
    // draw on the surface.
    factory.windowDc = static_cast<plat::WindowId>(static_cast<std::uint32_t>(surface.Drawable()));
    script_ = std::move(script);
    screens.clear();
    ProbingHost host;
    g_running = this;
    const int code = RunProgramEntry(system, factory, host, &MakeGame);
    g_running = nullptr;
    script_ = nullptr;
    return code;
}

GApplication* MenuProgram::MakeGame()
{
    GGameParts parts = g_running->parts.Parts();
    parts.makeGameUI = [](GJ4Viewport* v, GDataPath* d, GApplicationCommon* a, GGameConfig* c) {
        auto ui = std::make_unique<ScriptedGameUI>(MakeGameUI(v, d, a, c));
        // Replaced when a game UI is made, not when Run ends, so the requests can still be read
        // after the run.
        g_running->requests = std::make_unique<UIRequests>();
        ui->beforeUpdate = g_running->script_;
        ui->onSetScreen = [](std::uint16_t screen) { g_running->screens.push_back(screen); };
        return std::unique_ptr<GInterfaceGameUI>(std::move(ui));
    };
    VOvadErizur* game = CreateGameApplication(std::move(parts));
    game->SetFramePacing([] { return static_cast<std::int64_t>(plat::PerformanceCounter() / 10); },
                         [](std::int64_t micros) {
                             // Waiting moves the fake clock instead of sleeping. It rounds up, so
                             // 16667 advances it by 17 and a wait of 1 by 1; rounding down would
                             // let short waits pass without any time going by.
                             g_running->clock.Advance(static_cast<std::uint32_t>((micros + 999) / 1000));
                         });
    return game;
}

}  // namespace testkit
