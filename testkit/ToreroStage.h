#pragma once
// The generated torero on a small stage for the tests of his states: loaded
// with his cloths from a data folder the builders write once per program, a
// FakeBull with a body and shoulders node, a camera follower, burladeros
// built from marks in code, an input logic whose actions reach his
// controller, and a log of every torero event.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/GInputButton.h"
#include "framework/GInputLogic.h"
#include "framework/GObserver.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/corrida/GBurladero.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "testkit/FakeBull.h"
#include "testkit/FakeClock.h"
#include "testkit/GraphFixture.h"

class j4Graph;
class j4Transform;

namespace testkit {

// One torero event as it was sent.
struct ToreroEventRecord {
    std::uint32_t id = 0;
    std::int32_t pase = 0;
    float distance = 0.0f;
    float progress = 0.0f;
    std::int32_t banderillas = 0;
    std::uint8_t result = 0;
};

// Observes the eight torero events once the torero is loaded.
class ToreroEventLog : public GObserver {
public:
    bool ObserveAll();
    void Notify(const GEvent& event) override;
    // The ids in order.
    std::vector<std::uint32_t> Ids() const;
    std::vector<ToreroEventRecord> events;
};

class ToreroStage {
public:
    // The folder the builders wrote (the torero, the cloths and the camera).
    static const std::string& DataFolder();

    ToreroStage();
    ~ToreroStage();
    ToreroStage(const ToreroStage&) = delete;
    ToreroStage& operator=(const ToreroStage&) = delete;

    // Switches the tercio and loads its tool (capote, banderillas, muleta);
    // the current tercio again changes nothing.
    bool SetTercio(int phase);
    // Delivers the action to the controller as the input logic would, with
    // hold polls on its matched input when given.
    void Send(const char* action, std::uint32_t holdPolls = 0);
    // Delivers a bull event to the controller; payload the first word.
    void SendBull(std::uint32_t id, std::int32_t payload = 0);
    // One controller update of dt seconds: the frame step is set directly and
    // the clock moves on by as much (the shelter walks read it).
    void Step(float dt);
    // Steps in frames of dt until the state changes or frames run out;
    // true when it changed.
    bool StepUntilLeft(const DAvezodGenericState* state, float dt = 0.05f, int frames = 400);
    // The unscaled length of one of the torero's clips.
    float ClipLength(const char* clip);
    // Puts the bull at (x, z) heading along yaw.
    void PlaceBull(float x, float z, float yaw = 3.1415927f);
    // Puts the torero at (x, z) heading along yaw.
    void PlaceTorero(float x, float z, float yaw = 0.0f);
    // Adds a burladero of marks along x at depth z, facing +z, each with a
    // marker child; the list is handed to the torero.
    GBurladero* AddBurladero(float x0, float z, int marks);

    DUdizazOZ& Controller() { return *torero.GetController(); }
    DAvezodData& Data() { return torero.Data(); }
    DAvezodStates& States() { return *torero.Data().states; }
    const DAvezodGenericState* State() { return torero.GetController()->GetState(); }

    FakeClock fakeClock{1000};
    GW32BaseTime clock;
    GJ4Scene scene;
    j4Graph* group = nullptr;
    j4Graph* capoteGroup = nullptr;
    j4Graph* muletaGroup = nullptr;
    GInputLogic logic;
    FakeBull bull;
    Ref<j4Transform> bullNode;
    Ref<j4Transform> bullShoulders;
    GJ4Follower follower;
    GBurladeroList burladeros;
    ToreroEventLog log;
    DAvezod torero;

private:
    GInputRule* RuleFor(const char* action);
    std::vector<Ref<j4Transform>> marks_;
};

}  // namespace testkit
