#pragma once
// A whole-program run for the menus' demonstrations: the real program entry,
// application and game UI on the generated screens, with the stand-in
// corrida and school of FakeGameParts, on the headless back-ends (a GL
// surface, the null audio sink, the fake input back-end, the fake clock moved
// by the frame pacing, the recording system in a temporary base folder).
// The test's script runs before each game UI frame; the screens asked of the
// game UI and the requests it sends are kept.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "framework/GObserver.h"
#include "game/shell/GInterfaceGameUI.h"
#include "testkit/FakeClock.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/HeadlessGL.h"
#include "testkit/NullAudio.h"
#include "testkit/TempDir.h"
#include "testkit/UIPlayer.h"

namespace testkit {

// Every request the game UI sends to the application, as sent.
class UIRequests : public GObserver {
public:
    UIRequests() { Observe(kEventGameUI); }
    void Notify(const GEvent& event) override;
    std::vector<std::int32_t> Numbers() const;
    std::vector<std::int32_t> Modes() const;

    std::vector<GUIEvent> sent;
};

class MenuProgram {
public:
    MenuProgram(int width, int height);
    ~MenuProgram();
    MenuProgram(const MenuProgram&) = delete;
    MenuProgram& operator=(const MenuProgram&) = delete;

    // Builds the data families into the base folder's Data.
    testing::AssertionResult Build(std::initializer_list<const char*> families);
    // The program entry's run with the test's platform factory (its window
    // takes the surface); the program's exit code.
    int Run(FakeFactory& factory, std::function<void(ScriptedGameUI&)> script);

    FakeClock clock;
    NullAudio audio;
    HeadlessSurface surface;
    FakeInputBackend input;
    TempDir dir;
    Log platformLog;
    FakeSystem system;  // its folder is the base folder, with a trailing "/"
    FakeGameParts parts;
    std::vector<std::uint16_t> screens;   // asked of the game UI
    std::unique_ptr<UIRequests> requests;  // made with the game UI

private:
    static GApplication* MakeGame();

    std::function<void(ScriptedGameUI&)> script_;
};

}  // namespace testkit
