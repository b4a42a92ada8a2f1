#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/GApplication.h"
#include "framework/GImage.h"
#include "framework/GInputLogic.h"
#include "framework/GObserver.h"
#include "game/corrida/GTercio.h"
#include "game/corrida/GTercio1.h"
#include "game/corrida/GTercioClock.h"
#include "game/corrida/GTercioLate.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/FakeInputDevice.h"
#include "testkit/FakePlatform.h"
#include "testkit/TempDir.h"
#include "gamedata/GameData.h"
#include "game/shell/GDataPath.h"
#include "CorridaFixture.h"
#include "tools/tables/GameDataOptions.h"

namespace {

// An application that only gives input: a device manager with a keyboard
// the test holds keys on, and an input logic.
class InputApplication : public GApplicationCommon {
public:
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
        devices.keyboard->Hold("RETURN", down);
        devices.Poll();
    }

    testkit::Log log;
    testkit::FakeInputDeviceManager devices;
    GInputLogic logic;
};

// A tercio that records its steps and skips; ids in `refuse` answer false.
class ScriptedTercio : public GTercio {
public:
    ScriptedTercio(std::vector<GJ4Viewport*> viewports, GApplicationCommon* application)
        : GTercio(std::move(viewports), nullptr, nullptr, application, nullptr, nullptr)
    {
    }
    bool InitHook1() override { return true; }
    bool Start() override { return true; }
    bool EquipTorero() override { return true; }
    bool BindInfoWindow() override { return true; }
    bool InitHook2() override { return true; }
    bool DefineCombos() override { return true; }
    bool Update() override { return true; }
    bool ReleaseHook1() override { return true; }
    bool ReleaseHook2() override { return true; }
    bool StopActorEvents() override { return true; }
    bool ReleaseHook3() override { return true; }
    bool ReleaseHook4() override { return true; }
    bool ExecuteStep(GTercioStep* step, float progress) override
    {
        fired.emplace_back(step->id, progress);
        return step->id != refuse;
    }
    bool SkipSteps(float) override
    {
        ++skips;
        return true;
    }

    std::vector<std::pair<std::uint32_t, float>> fired;
    std::uint32_t refuse = 0;
    int skips = 0;
};

std::vector<GJ4Viewport*> Viewports(GJ4Viewport& overlay)
{
    std::vector<GJ4Viewport*> list(7, nullptr);
    list[GTercio::kNoticeViewport] = &overlay;
    return list;
}

// --- Clock ---

TEST(TercioClock, StandsStillWhenToldAndMeasuresTheShareOfEachLength)
{
    GTercioClock clock;
    EXPECT_FLOAT_EQ(clock.GetMinutes(1), 5.0f);
    EXPECT_FLOAT_EQ(clock.GetMinutes(2), 4.0f);
    EXPECT_FLOAT_EQ(clock.GetMinutes(3), 7.0f);
    ASSERT_TRUE(clock.Advance(2, 24000, false));  // 0.4 of 4 minutes
    EXPECT_NEAR(clock.GetPercent(2), 10.0f, 1e-3f);
    ASSERT_TRUE(clock.Advance(2, 60000, true));  // a run, a kill or a pause
    EXPECT_EQ(clock.GetElapsedMs(), 24000u);
    EXPECT_NEAR(clock.GetPercent(2), 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(clock.GetPercent(1), 0.0f);

    EXPECT_FALSE(clock.Advance(0, 10, false));
    EXPECT_FALSE(clock.Advance(4, 10, false));
    EXPECT_FALSE(clock.SetMinutes(1, 0.0f));
    EXPECT_FALSE(clock.SetMinutes(4, 1.0f));
    EXPECT_FLOAT_EQ(clock.GetMinutes(1), 5.0f);

    clock.RestartTercio();
    clock.Advance(3, 0, false);
    EXPECT_FLOAT_EQ(clock.GetPercent(3), 0.0f);
}

// A jump lands on the first whole millisecond whose share, computed as the
// running clock computes it, reaches the target: the tercio does end.
TEST(TercioClock, JumpsReachTheirShareAtTheSmallestMillisecond)
{
    for (float minutes : {0.05f, 0.1f, 0.3f, 1.0f, 4.0f, 5.0f, 7.0f, 13.7f}) {
        for (float share : {100.0f, 98.0f, 80.0f}) {
            GTercioClock clock;
            ASSERT_TRUE(clock.SetMinutes(1, minutes));
            clock.Advance(1, 1234, false);
            ASSERT_TRUE(clock.JumpTo(1, share));
            const std::uint32_t ms = clock.GetElapsedMs();
            EXPECT_GE(clock.GetPercent(1), share) << minutes << " min, " << share << " %";
            EXPECT_LT(GTercioClock::Percent(ms - 1, minutes), share) << minutes << " min, " << share << " %";
            // Still after the jump, the share stays reached.
            clock.Advance(1, 100, true);
            EXPECT_GE(clock.GetPercent(1), share);
        }
    }
}

// --- Timetable ---

TEST(TercioSteps, FireOnceStrictlyAboveTheirThresholdAndRetryWhenRefused)
{
    GJ4Viewport overlay;
    InputApplication app;
    ScriptedTercio tercio(Viewports(overlay), &app);
    tercio.AddStep(1, 0.0f);
    tercio.AddStep(2, 5.0f);
    tercio.AddStep(3, 5.0f);
    tercio.refuse = 3;

    EXPECT_FALSE(tercio.UpdateSteps(0.0f));
    EXPECT_TRUE(tercio.fired.empty());
    tercio.UpdateSteps(0.01f);
    tercio.UpdateSteps(5.0f);  // equal: not yet
    ASSERT_EQ(tercio.fired.size(), 1u);
    EXPECT_EQ(tercio.fired[0].first, 1u);
    tercio.UpdateSteps(5.5f);
    tercio.UpdateSteps(6.0f);
    const std::vector<std::pair<std::uint32_t, float>> expected = {{1, 0.01f}, {2, 5.5f}, {3, 5.5f}, {3, 6.0f}};
    EXPECT_EQ(tercio.fired, expected);
    EXPECT_TRUE(tercio.IsStepDone(2));
    EXPECT_FALSE(tercio.IsStepDone(3));
    EXPECT_TRUE(tercio.IsStepDone(42));  // not in the timetable
    EXPECT_EQ(tercio.skips, 0);
}

TEST(TercioSteps, RunStepExecutesEveryPendingRecordOfTheId)
{
    GJ4Viewport overlay;
    ScriptedTercio tercio(Viewports(overlay), nullptr);
    // An empty timetable answers false to everything and does nothing.
    EXPECT_FALSE(tercio.IsStepDone(1));
    EXPECT_FALSE(tercio.RunStep(1));
    EXPECT_FALSE(tercio.UpdateSteps(50.0f));
    EXPECT_TRUE(tercio.fired.empty());

    tercio.AddStep(7, 30.0f);
    tercio.AddStep(8, 40.0f);
    tercio.AddStep(7, 94.0f);
    float threshold = -1.0f;
    EXPECT_TRUE(tercio.RunStep(7, &threshold));
    EXPECT_FLOAT_EQ(threshold, 94.0f);
    ASSERT_EQ(tercio.fired.size(), 2u);
    EXPECT_EQ(tercio.fired[0], std::make_pair(7u, 0.0f));
    EXPECT_EQ(tercio.fired[1], std::make_pair(7u, 0.0f));
    EXPECT_TRUE(tercio.RunStep(7));  // already done: nothing runs
    tercio.UpdateSteps(95.0f);       // their thresholds find them done
    ASSERT_EQ(tercio.fired.size(), 3u);
    EXPECT_EQ(tercio.fired[2].first, 8u);

    tercio.ClearSteps();
    EXPECT_FALSE(tercio.IsStepDone(7));
}

TEST(TercioSteps, AHeldButtonSkipsOncePerRecordEveryFrame)
{
    GJ4Viewport overlay;
    InputApplication app;
    ScriptedTercio tercio(Viewports(overlay), &app);
    tercio.AddStep(1, 10.0f);
    tercio.AddStep(2, 20.0f);
    tercio.AddStep(3, 30.0f);
    tercio.UpdateSteps(1.0f);
    EXPECT_EQ(tercio.skips, 0);
    app.Hold(true);
    tercio.UpdateSteps(2.0f);
    tercio.UpdateSteps(3.0f);
    EXPECT_EQ(tercio.skips, 6);
    app.Hold(false);
    tercio.UpdateSteps(4.0f);
    EXPECT_EQ(tercio.skips, 6);
}

// --- Notice ---

TEST(TercioNotice, FadesTakeTwentyFramesAndAFadeOutHidesTheOverlay)
{
    GJ4Viewport overlay;
    overlay.SetVisible(false);
    overlay.SetDepthTestFlag(true);
    ScriptedTercio tercio(Viewports(overlay), nullptr);
    EXPECT_FLOAT_EQ(tercio.GetNoticeAlpha(), 1.0f);

    tercio.ShowNotice(1);
    EXPECT_FLOAT_EQ(tercio.GetNoticeAlpha(), 0.0f);
    int frames = 0;
    while (tercio.IsNoticeFading() && frames < 100) {
        EXPECT_TRUE(tercio.UpdateNotice());
        ++frames;
        EXPECT_TRUE(overlay.visible);
    }
    EXPECT_EQ(frames, 20);
    EXPECT_FLOAT_EQ(tercio.GetNoticeAlpha(), 1.0f);
    EXPECT_FALSE(overlay.depthTest);
    EXPECT_FALSE(overlay.clearBackground);

    // Shown in full, a new fade in starts from nothing again.
    tercio.ShowNotice(1);
    EXPECT_FLOAT_EQ(tercio.GetNoticeAlpha(), 0.0f);

    tercio.ShowNotice(0);
    frames = 0;
    while (tercio.IsNoticeFading() && frames < 100) {
        tercio.UpdateNotice();
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_FLOAT_EQ(tercio.GetNoticeAlpha(), 0.0f);
    EXPECT_FALSE(overlay.visible);
}

TEST(TercioNotice, InitFailsWithoutTheNoticeNodes)
{
    GJ4Viewport overlay;  // no scene
    ScriptedTercio tercio(Viewports(overlay), nullptr);
    EXPECT_FALSE(tercio.Init(1, 0));
    ScriptedTercio noOverlay({}, nullptr);
    EXPECT_FALSE(noOverlay.Init(1, 0));
}

// The notices come from the generated archive; a tercio without an entry,
// or a data folder without the archive, runs with an empty notice.
TEST(TercioNotice, LoadsEachTerciosPictureAndToleratesAMissingOne)
{
    testkit::TempDir dir;
    ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily("tercionotices"), dir.Path() / "Data", tools::GameDataOptions()).ok);
    corridatest::DirectorySystem system(dir.Path().string());
    GDataPath paths(system);
    GJ4Viewport overlay;
    class Plain : public ScriptedTercio {
    public:
        Plain(std::vector<GJ4Viewport*> viewports, GDataPath* paths) : ScriptedTercio(std::move(viewports), nullptr)
        {
            dataPath_ = paths;
            noticeImage_ = std::make_unique<GImage>();
        }
    } tercio(Viewports(overlay), &paths);
    for (std::uint32_t n : {1u, 3u}) {
        EXPECT_TRUE(tercio.LoadNotice(n)) << n;
        ASSERT_NE(tercio.GetNoticeImage()->GetPixels(), nullptr) << n;
        EXPECT_EQ(tercio.GetNoticeImage()->GetWidth(), 256) << n;
    }
    EXPECT_TRUE(tercio.LoadNotice(4));
    EXPECT_NE(tercio.GetNoticeImage()->GetPixels(), nullptr);  // the last picture stays

    testkit::TempDir empty;
    corridatest::DirectorySystem nowhere(empty.Path().string());
    GDataPath noData(nowhere);
    Plain bare(Viewports(overlay), &noData);
    EXPECT_TRUE(bare.LoadNotice(1));
    EXPECT_EQ(bare.GetNoticeImage()->GetPixels(), nullptr);
}

// --- Combos ---

// A clock the test moves by hand; the input logic owns it.
class StepClock : public GBaseTime {
public:
    explicit StepClock(std::uint32_t* now) : now_(now) {}
    GBaseTime* CreateClock() override { return new StepClock(now_); }
    uint32_t GetMilliseconds() override { return *now_; }

private:
    std::uint32_t* now_;
};

// The player's default keys pressed one after another through the real
// input logic: each held for two polls (the cite fires on the second) and
// let go on the next, 100 ms apart. Reports the combinations the last
// press fired, in order (the keys' own actions left out).
class ComboKeys : public GObserver {
public:
    explicit ComboKeys(GInputLogic& logic) : logic_(logic)
    {
        logic_.SetClock(new StepClock(&now_));
        logic_.RegisterActionEvent();
        Observe(kEventInputAction);
    }
    ~ComboKeys() override
    {
        StopObserving(kEventInputAction);
        logic_.UnregisterActionEvent();
    }
    void Notify(const GEvent& event) override
    {
        const std::string& name = static_cast<const GInputLogicEvent&>(event).GetActionName();
        if (kOwn.count(name) == 0) {
            fired_.push_back(name);
        }
    }
    std::vector<std::string> Press(const std::vector<const char*>& keys)
    {
        std::vector<std::string> last;
        for (const char* key : keys) {
            fired_.clear();
            for (int poll = 0; poll < 2; ++poll) {
                now_ += 100;
                Poll(key);
            }
            last = fired_;
            now_ += 100;
            Poll(nullptr);
        }
        now_ += 5000;  // every sequence runs out
        Poll(nullptr);
        return last;
    }

private:
    void Poll(const char* held)
    {
        for (const std::string& key : kKeys) {
            device_.Hold(key, held != nullptr && key == held);
        }
        device_.Poll();
        logic_.OnInput(device_.GetData());
    }

    // What the keys fire by themselves.
    inline static const std::set<std::string> kOwn = {
        "T_WALK_FORWARD", "T_WALK_BACKWARD", "T_ROTATE_RIGHT", "T_ROTATE_LEFT", "T_WALK_RIGHT",
        "T_WALK_LEFT",    "T_RUN_FORWARD",   "T_RUN_BACKWARD", "T_RUN_RIGHT",   "T_RUN_LEFT",
        "T_MOVE_NECK_START", "T_MOVE_NECK", "T_MOVE_NECK_END", "T_CITE_START", "T_CITE_END",
        "T_PASE1",        "T_PASE1_END",     "T_JUMP",         "T_CHANGE",      "T_ALIGN_START",
        "T_ALIGN_END"};
    // The thirteen default keys of the torero.
    inline static const std::vector<std::string> kKeys = {"HOME", "END",   "DELETE", "PAGE_DOWN", "INSERT",
                                                          "PAGE_UP", "ALT_LEFT", "S", "A", "SPACE", "X", "D", "W"};
    GInputLogic& logic_;
    std::uint32_t now_ = 1000;
    testkit::FakeInputDevice device_{"KEYBOARD", kKeys, {"MOUSE", "JOYSTICK", "PSXPAD_LEFT"}};
    std::vector<std::string> fired_;
};

// Each tercio's pases fire from the player's keys once bound over them
// (HOME forward, END back, DELETE left, PAGE_DOWN right, SPACE cite, D
// pase). One sequence completes in each poll, the first in the tercio's
// table, so a held key fires rows that share an ending in table order; a
// sequence of one side never fires the other side's pase.
TEST(TercioCombos, EachTerciosPasesFireFromThePlayersKeys)
{
    struct Case {
        int tercio;
        std::vector<const char*> keys;
        std::vector<std::string> fired;
    } cases[] = {
        {1, {"PAGE_DOWN", "D"}, {"T_MARIPOSA_RIGHT", "T_VERONICA_RIGHT"}},
        {1, {"PAGE_DOWN", "END", "D"}, {"T_GAONERA_RIGHT", "T_BELMONTINA_RIGHT"}},
        {1, {"HOME", "DELETE", "END", "D"}, {"T_LARGA_CORDOBESA_LEFT", "T_GAONERA_LEFT"}},
        {1, {"DELETE", "PAGE_DOWN", "DELETE", "D"}, {"T_FAROL_LEFT", "T_MARIPOSA_LEFT"}},
        {1, {"PAGE_DOWN", "D", "D"}, {"T_CAPOTAZO_RIGHT"}},
        {1, {"HOME", "D"}, {"T_QUITE"}},
        {2, {"SPACE"}, {"T_CITE_BANDERILLAS_NORMAL"}},
        {2, {"PAGE_DOWN", "SPACE"}, {"T_CITE_BANDERILLAS_FOOT_RIGHT"}},
        {2, {"DELETE", "SPACE", "SPACE"}, {"T_CITE_BANDERILLAS_JUMP_LEFT"}},
        {3, {"HOME", "D"}, {"T_MATAR"}},
        {3, {"PAGE_DOWN", "D"}, {"T_DERECHAZO", "T_DOBLON_RIGHT"}},
        {3, {"HOME", "DELETE", "HOME", "D"}, {"T_TESTUD_LEFT", "T_MATAR"}},
        {3, {"HOME", "PAGE_DOWN", "END", "D"}, {"T_TELEFONO_RIGHT", "T_VUELTA_RIGHT"}},
        {3, {"DELETE", "END", "DELETE", "D"}, {"T_DESPRECIO", "T_NATURAL"}},
    };
    for (const Case& c : cases) {
        std::string keys;
        for (const char* key : c.keys) {
            keys += std::string(key) + " ";
        }
        SCOPED_TRACE(::testing::Message() << "tercio " << c.tercio << ": " << keys);
        InputApplication app;
        GGameConfig config(nullptr);
        std::unique_ptr<GTercio> tercio;
        if (c.tercio == 1) {
            tercio = std::make_unique<GTercio1>(std::vector<GJ4Viewport*>{}, nullptr, nullptr, &app, nullptr, &config);
        } else if (c.tercio == 2) {
            tercio = std::make_unique<GTercio2>(std::vector<GJ4Viewport*>{}, nullptr, nullptr, &app, nullptr, &config);
        } else {
            tercio = std::make_unique<GTercio3>(std::vector<GJ4Viewport*>{}, nullptr, nullptr, &app, nullptr, &config);
        }
        ASSERT_TRUE(tercio->BindPlayerKeys());
        ASSERT_TRUE(tercio->DefineCombos());
        ComboKeys combos(app.logic);
        EXPECT_EQ(combos.Press(c.keys), c.fired);
    }
}

// A refused rule stops the list; a tercio without configuration binds no
// keys.
TEST(TercioCombos, ARefusedRuleStopsTheList)
{
    InputApplication app;
    GTercio2 unconfigured({}, nullptr, nullptr, &app, nullptr, nullptr);
    EXPECT_FALSE(unconfigured.BindPlayerKeys());
    const GComboRow rows[] = {{"A_OK", "NOACTION,FALSE:B(ESCAPE,1,TRUE)"}, {"A_BAD", "EXCLUSIVE,NO_SUCH:1000"},
                              {"A_LATER", "NOACTION,FALSE:B(RETURN,1,TRUE)"}};
    EXPECT_TRUE(unconfigured.RegisterCombos(rows, 0));
    EXPECT_FALSE(unconfigured.RegisterCombos(rows, 3));
    EXPECT_FALSE(app.logic.GetRules("A_OK").empty());
    EXPECT_TRUE(app.logic.GetRules("A_LATER").empty());
}

// --- Counters of the late tercios ---

TEST(TercioCounters, BanderillasCountTwoPerRunAndThePlacedOnes)
{
    GTercio2 second({}, nullptr, nullptr, nullptr, nullptr, nullptr);
    second.Start();
    for (std::uint32_t placed : {2u, 0u, 1u}) {
        second.AddBanderillas(placed);
    }
    EXPECT_EQ(second.GetBanderillasCount(0), 6u);
    EXPECT_EQ(second.GetBanderillasCount(1), 3u);
    second.SetRunInProgress(1);
    EXPECT_EQ(second.IsRunInProgress(), 1);
    second.Start();  // a later corrida starts from nothing
    EXPECT_EQ(second.GetBanderillasCount(0), 0u);
    EXPECT_EQ(second.IsRunInProgress(), 0);
}

// Without a corrida no aviso can be given, yet every step counts as done.
TEST(TercioCounters, LateTimetablesRunEveryStepWithoutACorrida)
{
    GJ4Viewport overlay;
    GTercio2 second(Viewports(overlay), nullptr, nullptr, nullptr, nullptr, nullptr);
    GTercio3 third(Viewports(overlay), nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(second.GetSteps().size(), 5u);
    EXPECT_EQ(third.GetSteps().size(), 9u);
    second.UpdateSteps(0.5f);
    EXPECT_TRUE(second.IsNoticeFadingIn());
    second.UpdateSteps(101.0f);
    third.UpdateSteps(101.0f);
    for (std::uint32_t id = 1; id <= 9; ++id) {
        EXPECT_TRUE(third.IsStepDone(id)) << id;
        if (id <= 5) {
            EXPECT_TRUE(second.IsStepDone(id)) << id;
        }
    }
    EXPECT_FALSE(second.EquipTorero());  // no torero
    EXPECT_FALSE(third.EquipTorero());
    EXPECT_FALSE(second.Update());
}

}  // namespace
