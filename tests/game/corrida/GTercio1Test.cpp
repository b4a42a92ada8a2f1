#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/GApplication.h"
#include "framework/GInputLogic.h"
#include "game/corrida/GBullFightCommon.h"
#include "game/corrida/GTercio1.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/FakeCorridaActors.h"
#include "testkit/FakePlatform.h"

namespace {

class InputApplication : public GApplicationCommon {
public:
    // The devices are given the address of the log, which is why the log is declared before them:
    // members are built in declaration order.
    InputApplication() : devices(&log) { devices.Init(nullptr); }
    uint32_t GetMode() override { return 2; }
    GPlatformFactory* GetPlatformFactory() override { return nullptr; }
    GSystem* GetSystem() override { return nullptr; }
    GBaseTime* GetBaseTime() override { return nullptr; }
    GTimer* GetTimer() override { return nullptr; }
    GInputDeviceManager* GetInputDeviceManager() override { return &devices; }
    GInputLogic* GetInputLogic() override { return &logic; }
    GSoundManager* GetSoundManager() override { return nullptr; }
    GFontManager* GetFontManager() override { return nullptr; }

    void Hold(bool down)
    {
        // The key state is set and then polled, so the change is already in place when the next
        // frame reads the input.
        devices.keyboard->Hold("RETURN", down);
        devices.Poll();
    }

    testkit::Log log;
    testkit::FakeInputDeviceManager devices;
    GInputLogic logic;
};

class GateBull : public testkit::FakeCorridaBull {
public:
    // Whatever gate is passed, the answer comes from gateAhead: true lets the picador leave at
    // once, false makes him wait for the bull.
    bool SetGate(j4Base*) override
    {
        ++gateRequests;
        return gateAhead;
    }
    bool RegisterTarget(GJ4ObjBase* body, GJ4ObjBase* lure, int kind) override
    {
        // Other kinds of target are accepted but not listed, so the size of the list counts the
        // torero's registrations alone.
        if (kind == kTargetTorero) {
            targets.emplace_back(body, lure);
        }
        return true;
    }
    bool gateAhead = false;
    int gateRequests = 0;
    std::vector<std::pair<GJ4ObjBase*, GJ4ObjBase*>> targets;  // the torero's: body, lure
};

class RidingPicador : public testkit::FakeCorridaPicador {
public:
    // Counters rather than flags, so that a request repeated on a later frame is noticed.
    void StartSalida() override { ++salidas; }
    void RequestEntrada() override { ++entradas; }
    int salidas = 0;
    int entradas = 0;
};

// The corrida as the first tercio reaches it: the stand-in actors and the
// camera modes it is asked for; no ring, display or camera.
class StandInCorrida : public GBullFightCommon {
public:
    GBullRing* GetBullRing() override { return nullptr; }
    GCorridaBull* GetBull() override { return &bull; }
    GCorridaTorero* GetTorero() override { return &torero; }
    GCorridaPicador* GetPicador() override { return &picador; }
    GJ4Follower* GetCameraFollower() override { return nullptr; }
    GLittleUI* GetHud() override { return nullptr; }
    GFootPrints* GetFootPrints() override { return nullptr; }
    GBullBlood* GetBullBlood() override { return nullptr; }
    GFontManager* GetFontManager() override { return nullptr; }
    GPlayerSetup* GetPlayerSetup() override { return nullptr; }
    GIniFile* GetIniFile() override { return nullptr; }
    bool SetCameraMode(int mode, int follow) override
    {
        // Modes are kept in the order requested, because a skipped opening asks for two cameras
        // within one frame.
        cameraModes.emplace_back(mode, follow);
        return true;
    }

    GateBull bull;
    testkit::FakeCorridaTorero torero;
    RidingPicador picador;
    std::vector<std::pair<int, int>> cameraModes;
};

class FirstTercioTest : public ::testing::Test {
protected:
    // The tercio is built from the overlay, the application and the corrida, so it must stay the
    // last member. The models are marked loaded only afterwards, in the body, which is early
    // enough for Start and ConnectActors.
    FirstTercioTest() : tercio(Viewports(), nullptr, nullptr, &app, &corrida, nullptr)
    {
        corrida.bull.model.loaded = true;
        corrida.torero.model.loaded = true;
        corrida.picador.model.loaded = true;
    }
    std::vector<GJ4Viewport*> Viewports()
    {
        // Only the notice slot is filled; the other six stay null. The overlay itself has no
        // scene.
        std::vector<GJ4Viewport*> list(7, nullptr);
        list[GTercio::kNoticeViewport] = &overlay;
        return list;
    }
    // One frame of the tercio as the corrida runs it.
    void Frame(float progress)
    {
        tercio.UpdateSteps(progress);
        tercio.Update();
    }

    GJ4Viewport overlay;
    InputApplication app;
    StandInCorrida corrida;
    GTercio1 tercio;
};

TEST_F(FirstTercioTest, TwoGoodPicasCloseTheTercioOnTheNextFrame)
{
    tercio.Start();
    Frame(40.0f);  // the opening steps, the picador's call at 30 %
    tercio.AddPica(0);
    tercio.AddPica(1);
    // Index 0 counts both picas and index 1 only the good one: after AddPica(0) and AddPica(1)
    // they stand at 2 and 1.
    EXPECT_EQ(tercio.GetPicaCount(0), 2u);
    EXPECT_EQ(tercio.GetPicaCount(1), 1u);
    // Two picas in all are not enough. The entrada is asked for only once the second good one is
    // in, and then on the next frame, at 42 %, long before 95 %.
    Frame(41.0f);
    EXPECT_EQ(corrida.picador.entradas, 0);
    tercio.AddPica(1);
    Frame(42.0f);
    EXPECT_EQ(corrida.picador.entradas, 1);
    EXPECT_TRUE(tercio.IsStepDone(11));
    Frame(95.0f);  // its own threshold finds it done
    EXPECT_EQ(corrida.picador.entradas, 1);
    EXPECT_GT(corrida.torero.model.updates, 0);
    EXPECT_GT(corrida.picador.model.updates, 0);
}

TEST_F(FirstTercioTest, ThePicadorLeavesWhenTheGateIsAheadOrWhenTheBullReachesIt)
{
    for (bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "gate ahead" : "gate behind");
        // Each pass has its own corrida and tercio, since a step once done stays done and the
        // counters have to start at 0.
        StandInCorrida fresh;
        GTercio1 first(Viewports(), nullptr, nullptr, &app, &fresh, nullptr);
        fresh.bull.gateAhead = ahead;
        // 29.5 and 30.5 lie on either side of the 30 % threshold, so the gate request must come
        // from the second call.
        first.UpdateSteps(29.5f);
        EXPECT_EQ(fresh.bull.gateRequests, 0);
        first.UpdateSteps(30.5f);
        EXPECT_EQ(fresh.bull.gateRequests, 1);
        EXPECT_TRUE(first.IsStepDone(9));  // done either way
        EXPECT_EQ(fresh.picador.salidas, ahead ? 1 : 0);
        EXPECT_EQ(first.IsNoticeFadingIn(), ahead);
        if (!ahead) {
            // With the gate behind, the departure and its notice wait for this call; with the gate
            // ahead, both came with the step itself.
            EXPECT_TRUE(first.OnBullAtGate());
            EXPECT_EQ(fresh.picador.salidas, 1);
            EXPECT_TRUE(first.IsNoticeFadingIn());
        }
        // The step is already done, so further progress must not ask for the gate again.
        first.UpdateSteps(31.0f);
        EXPECT_EQ(fresh.bull.gateRequests, 1);
    }
}

TEST_F(FirstTercioTest, AHeldButtonClosesTheWindowAndSetsTheFightCameraOnceOpened)
{
    app.Hold(true);
    Frame(1.2f);  // step 1 only: nothing to skip yet
    EXPECT_TRUE(corrida.cameraModes.empty());
    // The steps run before the update, so the order is {4, 2} from step 2, then {1, 3} from the
    // skip. The skip marks step 7 as done but leaves step 6, the window, for its own time.
    Frame(1.6f);  // step 2 sets the opening camera, the skip the fight camera
    const std::vector<std::pair<int, int>> expected = {{4, 2}, {1, 3}};
    EXPECT_EQ(corrida.cameraModes, expected);
    EXPECT_TRUE(tercio.IsStepDone(7));
    EXPECT_FALSE(tercio.IsStepDone(6));
    Frame(5.2f);  // the window opens and closes at once
    EXPECT_TRUE(tercio.IsStepDone(6));
    EXPECT_TRUE(tercio.IsWindowFading());
    Frame(17.0f);
    // The list still has two entries at 17 %; a third would mean that a camera was set again after
    // the skip.
    EXPECT_EQ(corrida.cameraModes, expected);
}

TEST_F(FirstTercioTest, SetUpFailsWithoutItsActorsOrWindow)
{
    EXPECT_TRUE(tercio.Start());
    EXPECT_EQ(tercio.GetPicaCount(0), 0u);
    EXPECT_TRUE(tercio.ConnectActors());
    // The unloaded picador alone is enough to make ConnectActors fail. For Start, the bull's model
    // is then unloaded as well.
    corrida.picador.model.loaded = false;
    EXPECT_FALSE(tercio.ConnectActors());
    corrida.bull.model.loaded = false;
    EXPECT_FALSE(tercio.Start());
    EXPECT_FALSE(tercio.BindInfoWindow());  // the overlay has no scene
    // Without a corrida each call returns false instead of reaching for an actor. Progress of 50 %
    // is well past the first step, yet that step stays undone.
    GTercio1 alone(Viewports(), nullptr, nullptr, &app, nullptr, nullptr);
    EXPECT_FALSE(alone.Start());
    EXPECT_FALSE(alone.EquipTorero());
    EXPECT_FALSE(alone.ConnectActors());
    EXPECT_FALSE(alone.Update());
    EXPECT_FALSE(alone.UpdateSteps(50.0f));
    EXPECT_FALSE(alone.IsStepDone(1));  // every step refused without a corrida
}

}  // namespace

namespace {

// The bull charges at the cloth the torero holds, not at his body; without a
// cloth his body is all there is to charge at.
TEST_F(FirstTercioTest, TheBullIsSentAtTheClothWhileTheToreroHoldsOne)
{
    // These two objects serve only as addresses to compare.
    GJ4ObjBase body(nullptr);
    GJ4ObjBase cloth(nullptr);
    corrida.torero.mainObject = &body;
    // The cast gives both entries the same type; with a bare nullptr the list's element type could
    // not be deduced.
    for (GJ4ObjBase* locator : {&cloth, static_cast<GJ4ObjBase*>(nullptr)}) {
        corrida.torero.clothLocator = locator;
        // Both passes use the same bull, so the list is emptied to show that each Start registers
        // the torero exactly once.
        corrida.bull.targets.clear();
        tercio.Start();
        ASSERT_EQ(corrida.bull.targets.size(), 1u);
        EXPECT_EQ(corrida.bull.targets[0].first, &body);
        // With no cloth the body stands in both places, as the target and as the lure.
        EXPECT_EQ(corrida.bull.targets[0].second, locator ? locator : &body);
    }
}

}  // namespace
