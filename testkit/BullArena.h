#pragma once
// A bull in a ring, headless: the generated bull and its hoof smoke read
// from a data folder written by the data set's bull family, a ring wall of
// radius 20 as the bull's first obstacle, and a torero of a body and a lure
// transform with a box collision object and a FakeTorero behind them. Time
// runs on a FakeClock at 1/60 s a frame through GW32BaseTime; every draw
// comes from the arena's own seeded generator. Set-up follows the corrida's
// order; Step runs one frame: the scene, the world matrices, the bull.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector.h"
#include "framework/GObserver.h"
#include "game/bull/GBull.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "platform/rand15.h"
#include "testkit/FakeClock.h"
#include "testkit/FakeTorero.h"
#include "testkit/TempDir.h"

class GBaseTime;
class GTimer;
class j4Transform;

namespace testkit {

class BullArena {
public:
    static constexpr float kRingRadius = 20.0f;

    // Writes the data and loads the bull; loaded() tells whether it did.
    explicit BullArena(std::uint32_t seed = 1);
    ~BullArena();
    BullArena(const BullArena&) = delete;
    BullArena& operator=(const BullArena&) = delete;

    bool Loaded() const { return loaded_; }
    // The corrida's remaining set-up and the first tercio's start: stats,
    // torero, sound-less manager skipped (bit cleared), clock, timer,
    // obstacle, collision object, target, placement at (x, z) heading yaw
    // (radians), visible. True when the bull's set-up is complete.
    bool Complete(float x = 0.0f, float z = 0.0f, float yaw = 0.0f);
    // One 1/60 s frame.
    void Step();
    // The torero's body (and his lure, 0.8 to his right) on the ground.
    void PlaceTorero(float x, float z);
    // World matrices of the whole scene from the nodes' values.
    void RefreshWorld();

    GBull& Bull() { return *bull_; }
    GJ4Scene& Scene() { return *scene_; }
    FakeTorero& Torero() { return torero_; }
    j4Transform* ToreroBody() { return body_; }
    j4Transform* ToreroLure() { return lure_; }
    j4Transform* Ring() { return ring_; }
    plat::Rand15Generator& Random() { return random_; }
    FakeClock& Clock() { return clock_; }
    const std::string& DataRoot() const { return root_; }

private:
    FakeClock clock_;
    plat::Rand15Generator random_;
    TempDir dir_;
    std::string root_;
    std::unique_ptr<GBaseTime> baseTime_;
    std::unique_ptr<GTimer> timer_;
    std::unique_ptr<GJ4Scene> scene_;
    std::unique_ptr<GBull> bull_;
    FakeTorero torero_;
    j4Transform* ring_ = nullptr;
    j4Transform* body_ = nullptr;
    j4Transform* lure_ = nullptr;
    j4Transform* placement_ = nullptr;
    std::unique_ptr<GJ4ObjBase> ringObject_, bodyObject_, lureObject_;
    bool loaded_ = false;
};

// A node's place on the ground and its heading there (unit length).
Vector3D GroundOf(const j4Transform* node);
Vector3D HeadingOf(const j4Transform* node);

// The bull's fight events (0x400000 to 0x40000B) by id, in order.
class BullFightLog : public GObserver {
public:
    BullFightLog();
    void Notify(const GEvent& event) override { ids.push_back(event.GetId()); }
    int Count(std::uint32_t id) const;
    std::vector<std::uint32_t> ids;
};

}  // namespace testkit
