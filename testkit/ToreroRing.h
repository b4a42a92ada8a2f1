#pragma once
// The generated ring for demonstrations of the torero on the real data: a
// temporary data folder with the camera, the ring (its burladeros and
// barrera), the torero and his cloths, loaded into a scene; his keys through
// the fake input back-end, the real devices and his own bindings; and the
// 60 Hz frame clock.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "framework/GInputLogic.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/corrida/GBurladero.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/DAvezod.h"
#include "testkit/FakeClock.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/FakePlatform.h"
#include "testkit/TempDir.h"

class GBaseTime;
class j4Graph;

namespace testkit {

class ToreroRing {
public:
    // Writes the data for the ring and loads the camera, the ring and the
    // groups of the torero, his capote and his muleta.
    testing::AssertionResult Load(const char* ring);
    // Loads the torero into the scene on the clock, with his clips, the
    // barrera (also an obstacle) and the burladeros.
    testing::AssertionResult Enter(DAvezod& torero, GBaseTime* clock);
    // The tercio and its tool from the generated files (the banderillas
    // are in his own group), then his controller observes input.
    testing::AssertionResult StartTercio(DAvezod& torero, int tercio);
    // Local matrices from the nodes' values, then the world pass.
    void Refresh();

    TempDir dir;
    GJ4Scene scene;
    j4Graph* group = nullptr;
    j4Graph* capoteGroup = nullptr;
    j4Graph* muletaGroup = nullptr;
    GBurladeroList burladeros;
    std::unique_ptr<GJ4ObjBase> barrier;
};

// A window with a fixed handle, which the keyboard needs. Its log is a base
// so that it outlives the window's own destructor, which writes to it.
struct KeyboardWindowLog {
    Log log;
};
class KeyboardWindow : private KeyboardWindowLog, public FakeWindow {
public:
    explicit KeyboardWindow(plat::WindowId handle) : FakeWindow(&log), handle_(handle) {}
    plat::WindowId GetHandle() override { return handle_; }

private:
    plat::WindowId handle_;
};

// The player's keys: the fake input back-end read by the real devices on a
// window, and the input logic with the torero's default bindings.
class ToreroKeys {
public:
    explicit ToreroKeys(plat::WindowId handle) : window(handle) {}
    // The devices on the window, the logic listening with its action
    // event, the bindings built.
    testing::AssertionResult Listen();
    // Holds the keys of held among the torero's thirteen and the extra ones,
    // lets go of the others, and polls the devices.
    void Hold(const std::set<std::string>& held, std::initializer_list<const char*> extra = {});

    FakeInputBackend keys;
    KeyboardWindow window;
    GW32InputDeviceManager devices;
    GInputLogic logic;
    GGameConfig config{nullptr};
};

// The frames of 1/60 s on the fake platform clock: 16, 16 and 17 ms.
class SixtyHertz {
public:
    void Next()
    {
        ms_ += (++frames_ % 3 == 0) ? 17 : 16;
        clock_.Set(ms_);
    }

private:
    FakeClock clock_{1000};
    std::uint32_t ms_ = 1000;
    int frames_ = 0;
};

}  // namespace testkit
