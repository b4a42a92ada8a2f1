#pragma once
// The training cart, headless: the generated cart (read from a data folder
// written by the data set's school family, or built in memory) as the group
// "CARRETON" of a scene whose main graph holds a scripted target ("Target")
// and a torero's body ("Torero", a box collision mesh the horns can catch)
// with a FakeTorero behind it. Time runs on manual clocks at 1/60 s a frame
// (16, 17, 17 ms); Step runs one frame: the scene, the world matrices, the
// cart. The log records the cart's events 0x4000002 (with their value) and
// 0x4000004 in order.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/GObserver.h"
#include "game/school/GCarreton.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "testkit/FakeTorero.h"
#include "testkit/TempDir.h"

class GBanderillas;
class j4Graph;
class j4Mesh;
class j4Transform;

namespace testkit {

// The cart's events in order: (id, value); 0x4000004 carries 0.
class CartLog : public GObserver {
public:
    void Notify(const GEvent& event) override;
    bool Watch();
    int Count(std::uint32_t id, std::int32_t value) const;
    std::vector<std::pair<std::uint32_t, std::int32_t>> events;
};

class CartArena {
public:
    enum class Source { kFiles, kMemory };

    explicit CartArena(Source source = Source::kFiles);
    ~CartArena();
    CartArena(const CartArena&) = delete;
    CartArena& operator=(const CartArena&) = delete;

    bool Loaded() const { return loaded_; }
    // One 1/60 s frame.
    void Step();
    // Frames until the attempt is reported over (the first 0x4000004); -1
    // past the limit.
    int RunUntilOver(int limit = 3000);
    // World matrices of the whole scene from the nodes' values.
    void RefreshWorld();
    // The lesson's set-up of one attempt: category, banner, target, the cart
    // at (x, z) facing +z, reset to its standing state.
    void Prepare(std::int32_t category, std::int32_t banner, float x = 0.0f, float z = 0.0f);
    // The torero's body at (x, z); with catchable false the horns cannot
    // catch it.
    void PlaceBody(float x, float z, bool catchable = true);

    // The generated torero (files only): its group "RIREZI" read into the
    // scene and its banderillas loaded on it, each given a stick mesh 0.6
    // long hanging from its node (the data set's banderillas carry no mesh).
    // Null when it cannot be loaded.
    GBanderillas* LoadBanderillas();
    j4Graph* ToreroGroup() const { return toreroGroup_; }

    GCarreton& Cart() { return *cart_; }
    GJ4Scene& Scene() { return *scene_; }
    FakeTorero& Torero() { return torero_; }
    CartLog& Log() { return log_; }
    j4Transform* Target() { return target_; }
    j4Transform* Body() { return body_; }
    const std::string& DataRoot() const { return root_; }

private:
    std::uint32_t now_ = 1000;
    std::uint32_t frames_ = 0;
    TempDir dir_;
    std::string root_;
    std::unique_ptr<GJ4Scene> scene_;
    std::unique_ptr<GCarreton> cart_;
    std::unique_ptr<GBanderillas> banderillas_;
    FakeTorero torero_;
    CartLog log_;
    j4Transform* target_ = nullptr;
    j4Transform* body_ = nullptr;
    j4Graph* toreroGroup_ = nullptr;
    std::unique_ptr<GJ4ObjBase> bodyObject_;
    bool bodyCatchable_ = false;
    bool loaded_ = false;
};

}  // namespace testkit
