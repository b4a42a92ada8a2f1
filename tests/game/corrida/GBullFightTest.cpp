// The corrida controller on the rig: the generated ring, display, overlay
// and ceremonies, the stand-in actors and the real input logic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "framework/GImage.h"
#include "framework/GInputLogic.h"
#include "framework/GInputRule.h"
#include "framework/GObserver.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBullFight.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCorridaRules.h"
#include "game/corrida/GLittleUI.h"
#include "game/corrida/GPicadorBullFightEvent.h"
#include "game/corrida/GTercio1.h"
#include "game/corrida/GTercioLate.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/CorridaRig.h"

namespace {

using namespace corrida;
using testkit::CorridaRig;

class CodeRecorder : public GObserver {
public:
    CodeRecorder() { Observe(kEventBullFight); }
    void Notify(const GEvent& event) override
    {
        if (event.GetId() == kEventBullFight) {
            codes.push_back(static_cast<const GBullFightEvent&>(event).code);
        }
    }
    std::vector<std::int32_t> codes;
};

// A rig with short tercios (0.6 s each); without ceremonies each ceremony
// state ends on its second frame.
CorridaRig::Options Quick(int cheat, bool testMode = false, bool ceremonies = false)
{
    CorridaRig::Options options;
    char ini[256];
    std::snprintf(ini, sizeof ini,
                  "[GENERAL]\nCHEATCODELEVEL=%d\nTIME_TERCIO1=0.01\nTIME_TERCIO2=0.01\nTIME_TERCIO3=0.01\nTESTMODE=%d\n",
                  cheat, testMode ? 1 : 0);
    options.ini = ini;
    options.ceremonies = ceremonies;
    return options;
}

// What the stand-ins do on the 5th frame of each tercio.
struct Script {
    int goodPicas = 2;
    int banderillaRuns = 2;  // each places two
    bool kill = true;
};

// Runs frames, acting the script; stops at frame n or when stop says so.
// Returns the states entered, in order.
template <class Stop>
std::vector<std::int32_t> Play(CorridaRig& rig, const Script& script, int n, Stop stop)
{
    std::vector<std::int32_t> states;
    int inState = 0;
    for (int i = 0; i < n && !stop(); ++i) {
        rig.Frame();
        const std::int32_t state = rig.fight->GetState();
        if (states.empty() || states.back() != state) {
            states.push_back(state);
            inState = 0;
        }
        if (++inState != 5) {
            continue;
        }
        if (state == kStateTercio1) {
            for (int p = 0; p < script.goodPicas; ++p) {
                rig.Picador()->Send(PICADOR_PICA_DONE, 50, 1);
            }
        } else if (state == kStateTercio2) {
            for (int r = 0; r < script.banderillaRuns; ++r) {
                rig.Torero()->Send(TORERO_PASE_SCORED, 52, 0.0f, 0.0f, 2);
            }
        } else if (state == kStateTercio3 && script.kill) {
            rig.Torero()->Send(TORERO_PASE_SCORED, 70, 0.5f);
            rig.Bull()->Send(BULL_FIGHT_DEAD);
        }
    }
    return states;
}

std::vector<std::int32_t> PlayToEnd(CorridaRig& rig, const Script& script = {}, int n = 4000)
{
    return Play(rig, script, n,
                [&] { return rig.fight->GetState() == kStateEnd && rig.fight->GetPendingEvent() == 0; });
}

bool HasAction(const GInputLogic& logic, const char* name)
{
    for (const GInputRule* rule : logic.Rules()) {
        if (rule->name == name) {
            return true;
        }
    }
    for (const GInputSequence* sequence : logic.Sequences()) {
        if (sequence->name == name) {
            return true;
        }
    }
    return false;
}

// Frames until the corrida is in state with nothing pending.
bool Reach(CorridaRig& rig, std::int32_t state, const Script& script = {})
{
    Play(rig, script, 2000,
         [&] { return rig.fight->GetState() == state && rig.fight->GetPendingEvent() == 0; });
    return rig.fight->GetState() == state;
}

j4Texture* HudTexture(CorridaRig& rig, const char* shape)
{
    auto* mesh = static_cast<j4Mesh*>(rig.ViewportAt(3)->scene->FindNode(shape));
    return static_cast<j4Texture*>(mesh->GetShader(0)->TextureMaps.begin()->second.Texture.Get());
}

// --- Without a corrida ---

// The checks that abort a corrida run every frame; the game mode hears of it
// once.
TEST(BullFight, AbortingTellsTheGameModeOnce)
{
    GBullFight fight;
    CodeRecorder recorder;
    EXPECT_FALSE(fight.WasAborted());
    EXPECT_TRUE(fight.AbortCorrida());
    EXPECT_TRUE(fight.AbortCorrida());
    EXPECT_TRUE(fight.WasAborted());
    EXPECT_EQ(recorder.codes, (std::vector<std::int32_t>{BFE_ABORTED}));
    EXPECT_FALSE(fight.MinimumWorkDone());  // no tercios
    EXPECT_EQ(fight.GetBullRing(), nullptr);
    EXPECT_FALSE(fight.SetCameraMode(1, 3));  // no follower
}

// --- Settings ---

TEST(BullFight, SettingsComeFromRireziIni)
{
    struct Case {
        const char* ini;
        int cheat;
        float minutes2;
        bool testMode;
    };
    const Case cases[] = {
        {"[GENERAL]\nTIME_TERCIO2=2.5\nTESTMODE=0\n", 0, 2.5f, false},
        {"[GENERAL]\nCHEATCODELEVEL=4\nTESTMODE=7\n", 4, 4.0f, true},
        {"[GENERAL]\nTIME_TERCIO2=-1\nTIME_TERCIO3=x\n", 0, 4.0f, false},
        {"", 0, 4.0f, false},
        // Leading blanks and a sign, as the C library reads decimals.
        {"[GENERAL]\nCHEATCODELEVEL=+4\nTIME_TERCIO2= +2\nTESTMODE= +1\n", 4, 2.0f, true},
    };
    for (const Case& c : cases) {
        CorridaRig::Options options;
        options.ini = c.ini;
        CorridaRig rig(options);
        ASSERT_TRUE(rig.Start()) << c.ini;
        EXPECT_EQ(rig.fight->GetCheatLevel(), c.cheat) << c.ini;
        EXPECT_FLOAT_EQ(rig.fight->GetClock().GetMinutes(2), c.minutes2) << c.ini;
        EXPECT_FLOAT_EQ(rig.fight->GetClock().GetMinutes(3), 7.0f) << c.ini;
        EXPECT_EQ(rig.fight->IsTestMode(), c.testMode) << c.ini;
        // The cheat level alone makes the work done once the tercios exist.
        EXPECT_EQ(rig.fight->MinimumWorkDone(), c.cheat >= 4) << c.ini;
    }
}

// Every texture line of the report ends with its residency: a texture the
// renderer never made is not registered; one it made is resident only when
// the renderer says so.
TEST(BullFight, TheTextureListTellsEachTexturesResidency)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    auto residencies = [&] {
        rig.quiet.Clear();
        rig.fight->DumpTextureList();
        std::vector<std::string> found;
        std::size_t at = 0;
        const std::string& text = rig.quiet.Text();
        while ((at = text.find("Texture ", at)) != std::string::npos) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            const std::size_t bytes = line.find(" Bytes ");
            EXPECT_NE(bytes, std::string::npos) << line;
            found.push_back(bytes == std::string::npos ? "" : line.substr(bytes + 7));
            at = end;
        }
        return found;
    };
    ASSERT_TRUE(Reach(rig, kStateTercio1, Script{0, 0, false}));
    rig.Frame();
    // What the renderer says of the textures it made: resident (2) or not.
    const std::pair<int, const char*> cases[] = {{2, "RESIDENT"}, {1, "NOT RESIDENT"}};
    for (const auto& [said, word] : cases) {
        rig.engine.residency = said;
        const std::vector<std::string> lines = residencies();
        ASSERT_FALSE(lines.empty()) << rig.quiet.Text();
        EXPECT_NE(std::find(lines.begin(), lines.end(), word), lines.end()) << word;
        for (const std::string& residency : lines) {
            EXPECT_TRUE(residency == word || residency == "NOT REGISTERED") << residency;
        }
    }
}

// "BF_EXIT" does nothing while a ceremony runs.
TEST(BullFight, LeavingIsRefusedDuringACeremony)
{
    CorridaRig rig(Quick(4, true, true));
    CodeRecorder codes;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(Reach(rig, kStateTercio1, Script{0, 0, false}));
    rig.Press("V");  // to the lap of honour
    ASSERT_EQ(rig.fight->GetState(), kStateLap);
    ASSERT_TRUE(rig.fight->IsInCeremony());
    rig.Press("ESCAPE");
    EXPECT_TRUE(codes.codes.empty());
}

// --- Routes ---

// The card decides what follows the third tercio; two ears go through the
// trophies to the exit on shoulders. Each corrida ends once.
TEST(BullFight, TheCardChoosesTheRouteAfterTheThirdTercio)
{
    struct Case {
        bool card;
        std::int32_t above;  // the total is made just above this
        std::vector<std::int32_t> route;
    };
    const Case cases[] = {
        {false, 0, {kStateMules, kStateEnd}},
        {true, 0, {kStateMules, kStateEnd}},
        {true, 2000, {kStateLap, kStateEnd}},
        {true, 2300, {kStateTrophies, kStateEnd}},
        {true, 3000, {kStateTrophies, kStateShoulders, kStateEnd}},
    };
    for (const Case& c : cases) {
        CorridaRig::Options options = Quick(0, false, true);
        options.withCard = c.card;
        CorridaRig rig(options);
        CodeRecorder codes;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(Reach(rig, kStateTercio3));
        if (GScoreCard* card = rig.fight->GetScoreCard(); card && c.above > 0) {
            while (card->Total() <= c.above) {
                card->GetTercioScore(3)->GetRecords().Add(36, 0, 0, 0, 0);  // 100 points
            }
        }
        std::vector<std::int32_t> states = PlayToEnd(rig);
        std::vector<std::int32_t> expected = {kStateTercio3};
        expected.insert(expected.end(), c.route.begin(), c.route.end());
        EXPECT_EQ(states, expected) << c.above;
        for (int i = 0; i < 10; ++i) {
            rig.Frame();
        }
        EXPECT_EQ(codes.codes, (std::vector<std::int32_t>{BFE_FINISHED})) << c.above;
        EXPECT_FALSE(rig.fight->IsInCeremony());
        EXPECT_TRUE(rig.fight->MinimumWorkDone());
    }
}

// --- Cheat levels ---

// Each fault aborts once just below the level that forgives it; from that
// level on the corrida goes on.
TEST(BullFight, FaultsAbortOnceBelowTheirCheatLevel)
{
    struct Case {
        const char* fault;
        int level;
        Script script;
        bool noLife;
        std::int32_t reached;  // where the corrida goes on to
    };
    const Case cases[] = {
        {"life 0", 0, {}, true, 0},
        {"life 0", 1, {}, true, kStateTercio2},
        {"picas", 1, {1, 2, true}, false, 0},
        {"picas", 2, {1, 2, true}, false, kStateTercio2},
        {"banderillas", 2, {2, 1, true}, false, 0},
        {"banderillas", 3, {2, 1, true}, false, kStateTercio3},
        {"kill", 3, {2, 2, false}, false, 0},
        {"kill", 4, {2, 2, false}, false, kStateEnd},
    };
    for (const Case& c : cases) {
        CorridaRig rig(Quick(c.level));
        CodeRecorder codes;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(Reach(rig, kStateTercio1));
        if (c.noLife) {
            rig.Torero()->life = 0;
        }
        const std::int32_t goal = c.reached ? c.reached : kStateEnd;
        Play(rig, c.script, 600, [&] { return rig.fight->GetState() == goal || rig.fight->WasAborted(); });
        // The check that aborted keeps running.
        for (int i = 0; i < 30; ++i) {
            rig.Frame();
        }
        if (c.reached == 0) {
            EXPECT_EQ(codes.codes, (std::vector<std::int32_t>{BFE_ABORTED})) << c.fault << " " << c.level;
            EXPECT_TRUE(rig.fight->WasAborted());
            EXPECT_FALSE(rig.fight->MinimumWorkDone()) << c.fault;
        } else {
            EXPECT_FALSE(rig.fight->WasAborted()) << c.fault << " " << c.level;
            EXPECT_GE(rig.fight->GetState(), c.reached) << c.fault << " " << c.level;
        }
    }
}

// --- The tercio clock ---

TEST(BullFight, TheClockStandsStillDuringARunAKillAndAPause)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    const GTercioClock& clock = rig.fight->GetClock();
    auto stillFor = [&](int frames) {
        const std::uint32_t before = clock.GetElapsedMs();
        for (int i = 0; i < frames; ++i) {
            rig.Frame();
        }
        return clock.GetElapsedMs() == before;
    };
    ASSERT_TRUE(Reach(rig, kStateTercio2, Script{0, 0, false}));
    rig.Torero()->Send(TORERO_BANDERILLAS_RESULT, 0, 0, 0, 0, 1);
    EXPECT_TRUE(stillFor(100));
    rig.Torero()->Send(TORERO_BANDERILLAS_RESULT, 0, 0, 0, 0, 0);
    EXPECT_FALSE(stillFor(1));

    ASSERT_TRUE(Reach(rig, kStateTercio3, Script{0, 0, false}));
    rig.Torero()->Send(TORERO_KILL_RESULT, 0, 0, 0, 0, 1);
    EXPECT_TRUE(stillFor(100));
    rig.Torero()->Send(TORERO_KILL_RESULT, 0, 0, 0, 0, 0);
    // The paused time does not count once resumed.
    rig.fight->Pause();
    rig.now += 20000;
    rig.Frame();
    EXPECT_TRUE(rig.fight->Resume());
    const std::uint32_t before = clock.GetElapsedMs();
    rig.Frame();
    EXPECT_LT(clock.GetElapsedMs() - before, 20u);
}

// While the torero holds the tercio, a clock at 100 % does not end it; the
// first frame after the hold ends does.
TEST(BullFight, AHeldTercioEndsOnTheFrameAfterTheHoldClears)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(Reach(rig, kStateTercio1, Script{0, 0, false}));
    rig.Torero()->holdingTercio = true;
    for (int i = 0; i < 80; ++i) {
        rig.Frame();
    }
    EXPECT_GE(rig.fight->GetClock().GetPercent(1), 100.0f);
    EXPECT_EQ(rig.fight->GetState(), kStateTercio1);
    EXPECT_EQ(rig.fight->GetPendingEvent(), 0);
    // Nothing advances while the torero is not loaded.
    rig.Torero()->holdingTercio = false;
    rig.Torero()->model.loaded = false;
    EXPECT_FALSE(rig.Frame());
    EXPECT_EQ(rig.fight->GetPendingEvent(), 0);
    rig.Torero()->model.loaded = true;
    rig.Frame();
    EXPECT_EQ(rig.fight->GetPendingEvent(), kStateTercio2 - 1);
    rig.Frame();
    EXPECT_EQ(rig.fight->GetState(), kStateTercio2);
}

// The events that jump the clock reach their share exactly, so the tercio
// does end; the picador's ride out holds it at 98 % until he has gone.
TEST(BullFight, ClockJumpsReachTheirShare)
{
    struct Case {
        const char* what;
        std::int32_t tercio;
        float share;
    };
    const Case cases[] = {{"sheltered", 2, 100.0f}, {"dead", 1, 100.0f}, {"picador out", 1, 98.0f},
                          {"try to do 2", 2, 80.0f}};
    for (const Case& c : cases) {
        // The tercio under test lasts 4.3 minutes, the others 0.6 s.
        CorridaRig::Options options = Quick(4, true);
        const std::string key = "TIME_TERCIO" + std::to_string(c.tercio) + "=0.01";
        options.ini.replace(options.ini.find(key), key.size(), "TIME_TERCIO" + std::to_string(c.tercio) + "=4.3");
        CorridaRig rig(options);
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(Reach(rig, kStateTercio1 + c.tercio - 1, Script{0, 0, false})) << c.what;
        const std::string what = c.what;
        if (what == "sheltered") {
            rig.Torero()->Send(TORERO_SHELTERED);
        } else if (what == "dead") {
            rig.Bull()->Send(BULL_FIGHT_DEAD);
        } else if (what == "picador out") {
            rig.Picador()->Send(PICADOR_ENTRADA);
        } else {
            // A banderillas run keeps the clock still over the key's frames.
            rig.Torero()->Send(TORERO_BANDERILLAS_RESULT, 0, 0, 0, 0, 1);
            rig.Press("T");
        }
        const float percent = rig.fight->GetClock().GetPercent(c.tercio);
        const std::uint32_t ms = rig.fight->GetClock().GetElapsedMs();
        const float minutes = rig.fight->GetClock().GetMinutes(c.tercio);
        EXPECT_GE(GTercioClock::Percent(ms, minutes), c.share) << c.what;
        EXPECT_LT(GTercioClock::Percent(ms - 1, minutes), c.share) << c.what;
        (void)percent;
        if (c.share == 100.0f) {
            rig.Frame();
            EXPECT_EQ(rig.fight->GetPendingEvent(), kStateTercio1 + c.tercio - 1) << c.what;
        }
    }
}

// An actor that cannot arrive (a run that never meets the bull, a kill that
// never ends, a rider who cannot reach his gate, a pase that plays on) holds
// the tercio for at most ten seconds at a time, then the tercio ends.
TEST(BullFight, NoActorHoldsTheTercioForEver)
{
    struct Case {
        const char* what;
        std::int32_t tercio;
    };
    const Case cases[] = {{"banderillas run", 2}, {"kill", 3}, {"picador riding out", 1}, {"pase playing", 1}};
    constexpr int kHeldFrames = 9 * 60 + 30;  // 9.5 s
    for (const Case& c : cases) {
        CorridaRig::Options options = Quick(4);
        if (std::string(c.what) == "picador riding out") {
            // 2 % of it (1.2 s) is more than a frame: the ride out holds the
            // clock at 98 % frame after frame.
            const std::string key = "TIME_TERCIO1=0.01";
            options.ini.replace(options.ini.find(key), key.size(), "TIME_TERCIO1=1");
        }
        CorridaRig rig(options);
        ASSERT_TRUE(rig.Start());
        const std::int32_t state = kStateTercio1 + c.tercio - 1;
        ASSERT_TRUE(Reach(rig, state, Script{2, 2, false})) << c.what;
        const std::string what = c.what;
        const auto act = [&] {
            if (what == "banderillas run") {
                rig.Torero()->Send(TORERO_BANDERILLAS_RESULT, 0, 0, 0, 0, 1);
            } else if (what == "kill") {
                rig.Torero()->Send(TORERO_KILL_RESULT, 0, 0, 0, 0, 1);
            } else if (what == "picador riding out") {
                rig.Picador()->Send(PICADOR_ENTRADA);  // every frame, as he does
            } else {
                rig.Torero()->holdingTercio = true;
            }
        };
        const auto ended = [&] { return rig.fight->GetState() != state || rig.fight->GetPendingEvent() != 0; };
        int frames = 0;
        for (; frames < 20 * 60 && !ended(); ++frames) {
            act();
            rig.Frame();
        }
        EXPECT_GT(frames, kHeldFrames) << c.what << ": the hold was not kept";
        EXPECT_LT(frames, 12 * 60) << c.what << ": the hold did not end";
        if (c.tercio == 1) {
            rig.Torero()->holdingTercio = false;
            rig.Picador()->calls.clear();
            rig.RunUntilState(kStateTercio2, 600);
            ASSERT_EQ(rig.fight->GetState(), kStateTercio2) << c.what;
            const auto& calls = rig.Picador()->calls;
            EXPECT_NE(std::find(calls.begin(), calls.end(), "Hide"), calls.end()) << c.what << ": the picador stayed";
        }
    }
}

// A first tercio that ends on its clock while the picador holds the
// player's keys (a cheat level lets it end without two picas) hands them
// back to the torero: in the second tercio he is the one the keys move.
TEST(BullFight, TheTorerosKeysComeBackWhenTheFirstTercioEndsWithThePicadorIn)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(Reach(rig, kStateTercio1, Script{2, 2, false}));
    // The picador took the keys after the fight camera's first turn.
    for (int frame = 0; frame < 600 && rig.fight->GetClock().GetPercent(1) < 50.0f; ++frame) {
        rig.Frame();
    }
    ASSERT_EQ(rig.fight->GetState(), kStateTercio1);
    ASSERT_TRUE(rig.fight->SetCameraMode(2, 3));
    ASSERT_EQ(rig.fight->GetControlledActor(), 2);
    rig.RunUntilState(kStateTercio2, 600);
    ASSERT_EQ(rig.fight->GetState(), kStateTercio2);
    EXPECT_EQ(rig.fight->GetControlledActor(), 1);
}

// --- Events ---

// A scored pase puts its icon and its name, written into the name's texture,
// on the in-fight display; an unscored one shows nothing.
TEST(BullFight, TheDisplayShowsTheNameOfAPaseJustScored)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(Reach(rig, kStateTercio1, Script{0, 0, false}));
    GLittleUI* hud = rig.fight->GetHud();
    ASSERT_NE(hud, nullptr);
    rig.fonts.SetWindow(&rig.window);  // texts are drawn for the window, as in the game
    rig.Torero()->Send(TORERO_PASE_UNSCORED, 36);
    EXPECT_FALSE(hud->IsIconShown());

    rig.Torero()->Send(TORERO_PASE_SCORED, 36, 1.5f);  // the Belmontina, icon 2
    EXPECT_TRUE(hud->IsIconShown());
    EXPECT_TRUE(hud->IsPartVisible(GLittleUI::kPartIcon));
    EXPECT_TRUE(hud->IsPartVisible(GLittleUI::kPartIconName));
    const GImage* name = hud->IconNameImage();
    ASSERT_NE(name, nullptr);
    ASSERT_GT(name->GetWidth(), 0);
    ASSERT_NE(name->GetPixels(), nullptr);
    // White glyphs on the dark paper: some texel is bright.
    bool ink = false;
    const std::uint8_t* p = name->GetPixels();
    for (std::int32_t i = 0; i < name->GetWidth() * name->GetHeight() && !ink; ++i) {
        ink = p[i * 4] > 0xC0 && p[i * 4 + 1] > 0xC0 && p[i * 4 + 2] > 0xC0;
    }
    EXPECT_TRUE(ink) << "the pase's name is not drawn";
}

// The torero's, the bull's and the picador's events in each tercio: the
// card's records, the tercios' counters, the camera and the gates.
TEST(BullFight, TheActorsEventsScoreAndCountInEachTercio)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(Reach(rig, kStateTercio1, Script{0, 0, false}));
    GScoreCard* card = rig.fight->GetScoreCard();
    ASSERT_NE(card, nullptr);
    auto records = [&](std::uint32_t t) { return card->GetTercioScore(t)->GetRecords().Records(); };

    // First tercio: a scored pase with its classes, picas near and far.
    rig.Torero()->Send(TORERO_PASE_SCORED, 36, 1.5f);
    rig.Torero()->Send(TORERO_PASE_SCORED, 0, 1.5f);  // no pase: nothing
    rig.Picador()->Send(PICADOR_PICA_DONE, 50, 1);
    rig.Picador()->Send(PICADOR_PICA_DONE, 50, 0);
    rig.Picador()->Send(PICADOR_PICA_MISSED);
    ASSERT_EQ(records(1).size(), 3u);
    EXPECT_EQ(records(1)[0].item, 36u);
    EXPECT_EQ(records(1)[0].distance, kDistanceNormal);
    EXPECT_EQ(records(1)[1].place, kPlaceCloseBarreras);
    EXPECT_EQ(records(1)[2].place, kPlaceBetweenLines);
    EXPECT_EQ(rig.fight->GetTercio1()->GetPicaCount(1), 2u);
    EXPECT_EQ(rig.fight->GetTercio1()->GetPicaCount(0), 3u);
    // The bull out, the gate opened for it, the fixed move, the picador in.
    rig.Bull()->Send(BULL_FIGHT_EXIT);
    EXPECT_TRUE(rig.fight->IsBullOut());
    rig.Picador()->Send(PICADOR_SALIDA_DONE);
    EXPECT_EQ(rig.Bull()->calls.back(), "RequestFixedMove");
    rig.fight->GetCameraFollower()->SetAlongLine(true);
    rig.Bull()->Send(BULL_FIGHT_FIXED_MOVE);
    EXPECT_EQ(rig.Torero()->calls.back(), "ReturnToIdle 0");
    EXPECT_EQ(rig.fight->GetControlledActor(), 2);
    // The picador's camera stands behind his horse, off the bull's line.
    EXPECT_FALSE(rig.fight->GetCameraFollower()->IsAlongLine());
    // The picador reports his ride out every frame; the camera turns to the
    // torero on the first report only, back on the line from the bull.
    rig.Picador()->Send(PICADOR_ENTRADA);
    EXPECT_EQ(rig.fight->GetControlledActor(), 1);
    EXPECT_TRUE(rig.fight->GetCameraFollower()->IsAlongLine());
    ASSERT_TRUE(rig.fight->SetCameraMode(2, 3));
    rig.Picador()->Send(PICADOR_ENTRADA);
    EXPECT_EQ(rig.fight->GetControlledActor(), 2);
    // A contact hurts only while exposed.
    rig.Bull()->Send(BULL_FIGHT_CONTACT);
    rig.Torero()->exposed = true;
    rig.Bull()->Send(BULL_FIGHT_CONTACT);
    EXPECT_EQ(std::count(rig.Torero()->calls.begin(), rig.Torero()->calls.end(), "TakeHit"), 1);
    EXPECT_FALSE(rig.Torero()->exposed);

    // Second tercio: banderillas with their count classes; every run counts.
    ASSERT_TRUE(Reach(rig, kStateTercio2, Script{0, 0, false}));
    rig.Torero()->Send(TORERO_PASE_SCORED, 52, 0.0f, 0.0f, 2);
    rig.Torero()->Send(TORERO_PASE_SCORED, 53, 0.0f, 0.0f, 1);
    rig.Torero()->Send(TORERO_PASE_SCORED, 0, 0.0f, 0.0f, 1);
    rig.Torero()->Send(TORERO_PASE_UNSCORED, 52);
    ASSERT_EQ(records(2).size(), 2u);
    EXPECT_EQ(records(2)[0].count, kCountTwo);
    EXPECT_EQ(records(2)[1].count, kCountOne);
    EXPECT_EQ(rig.fight->GetTercio2()->GetBanderillasCount(1), 4u);
    EXPECT_EQ(rig.fight->GetTercio2()->GetBanderillasCount(0), 8u);

    // Third tercio: every pase scores and counts for the band; the sword
    // thrust first records the kill; a missed thrust counts as failed.
    ASSERT_TRUE(Reach(rig, kStateTercio3, Script{0, 0, false}));
    rig.Torero()->Send(TORERO_PASE_UNSCORED, 70);
    rig.Torero()->Send(TORERO_PASE_SCORED, 72, 0.01f);
    rig.Torero()->Send(TORERO_PASE_SCORED, 70, 0.5f);
    EXPECT_EQ(rig.fight->GetTercio3()->GetFailedKills(), 1u);
    EXPECT_TRUE(rig.fight->GetTercio3()->IsKilled());
    ASSERT_EQ(records(3).size(), 2u);
    EXPECT_EQ(records(3)[0].distance, kDistanceNone);
    EXPECT_EQ(records(3)[1].item, 70u);
    // Before the third tercio the kill does not count.
    EXPECT_TRUE(records(1).size() == 3u);
}

// A scored pase takes the timing class of its moment in the current tercio:
// start, middle, then the notices: one near the end of the first two
// tercios, the three avisos in the third.
TEST(BullFight, ScoredPasesTakeTheTimingClassOfTheirMoment)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    struct Mark {
        float percent;
        std::uint8_t timing;
    };
    struct Tercio {
        std::int32_t state;
        std::uint32_t number;
        std::int32_t pase;
        std::vector<Mark> marks;
    } tercios[] = {
        {kStateTercio1, 1, 36, {{20.0f, kTimingStart}, {60.0f, kTimingMiddle}, {97.0f, kTimingFirstNotice}}},
        {kStateTercio3,
         3,
         72,
         {{20.0f, kTimingStart},
          {60.0f, kTimingMiddle},
          {75.0f, kTimingFirstNotice},
          {85.0f, kTimingSecondNotice},
          {95.0f, kTimingThirdNotice}}},
    };
    for (const Tercio& t : tercios) {
        ASSERT_TRUE(Reach(rig, t.state, Script{0, 0, false}));
        GScoreCard* card = rig.fight->GetScoreCard();
        ASSERT_NE(card, nullptr);
        for (const Mark& mark : t.marks) {
            SCOPED_TRACE(mark.percent);
            // A tercio of 0.6 s: 6 ms a point; the frame adds the last 3.
            const float now = rig.fight->GetClock().GetPercent(static_cast<int>(t.number));
            ASSERT_LT(now, mark.percent - 3.0f);
            rig.now += static_cast<std::uint32_t>((mark.percent - 3.0f - now) * 6.0f);
            rig.Frame();
            ASSERT_NEAR(rig.fight->GetClock().GetPercent(static_cast<int>(t.number)), mark.percent, 1.0f);
            rig.Torero()->Send(TORERO_PASE_SCORED, t.pase, 1.5f);
            const auto& records = card->GetTercioScore(t.number)->GetRecords().Records();
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records.back().timing, mark.timing);
        }
    }
}

// Input actions: "BF_" anywhere in the name goes to the corrida; "T_" and
// "P_" go to the actor under control in the tercios only; nothing passes
// while the torero's input is locked or a ceremony runs.
TEST(BullFight, ActionsReachTheCorridaOrTheActorUnderControl)
{
    CorridaRig rig(Quick(4));
    CodeRecorder codes;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(Reach(rig, kStateTercio1, Script{0, 0, false}));
    auto bind = [&](const char* action, const char* key) {
        ASSERT_EQ(rig.logic.AddRule(action, std::string("NOACTION,FALSE:B(") + key + ",1,TRUE)"), 0);
    };
    bind("T_BF_TEST", "F11");  // the corrida's, though it starts like the torero's
    bind("T_TEST", "F2");
    bind("P_TEST", "F4");
    ASSERT_TRUE(rig.fight->SetCameraMode(1, 3));
    rig.Press("F11");
    rig.Press("F2");
    rig.Press("F4");
    EXPECT_EQ(rig.Torero()->model.actions, (std::vector<std::string>{"T_TEST"}));
    EXPECT_TRUE(rig.Picador()->model.actions.empty());
    ASSERT_TRUE(rig.fight->SetCameraMode(2, 3));
    rig.Press("F2");
    rig.Press("F4");
    EXPECT_EQ(rig.Picador()->model.actions, (std::vector<std::string>{"T_TEST", "P_TEST"}));
    rig.Torero()->inputLocked = true;
    rig.Press("F4");
    rig.Press("ESCAPE");
    EXPECT_EQ(rig.Picador()->model.actions.size(), 2u);
    EXPECT_TRUE(codes.codes.empty());
    rig.Torero()->inputLocked = false;
    rig.Press("ESCAPE");
    EXPECT_EQ(codes.codes, (std::vector<std::int32_t>{BFE_LEAVE}));

    // Outside the tercios only the corrida's and the ring's actions act.
    ASSERT_TRUE(rig.fight->SetCameraMode(1, 3));
    PlayToEnd(rig, Script{0, 0, false});
    ASSERT_EQ(rig.fight->GetState(), kStateEnd);
    bind("T_TEST2", "F2");
    rig.Press("F2");
    EXPECT_EQ(rig.Torero()->model.actions, (std::vector<std::string>{"T_TEST"}));
}

// The debug keys and every pase of the three tercios are accepted by the
// real input logic; the test keys act only in test mode.
TEST(BullFight, DebugKeysActInTestModeOnly)
{
    for (bool testMode : {false, true}) {
        CorridaRig rig(Quick(4, testMode));
        CodeRecorder codes;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(Reach(rig, kStateTercio1, Script{0, 0, false}));
        for (const GComboRow& row : GBullFight::kDebugKeys) {
            EXPECT_TRUE(HasAction(rig.logic, row.name)) << row.name;
        }
        for (const GComboRow& row : GTercio1::kCombos) {
            EXPECT_TRUE(HasAction(rig.logic, row.name)) << row.name;
        }
        EXPECT_EQ(rig.fight->IsTestMode(), testMode);
        GScoreCard* card = rig.fight->GetScoreCard();
        rig.Press("K");  // BF_TRY_TO_DO: a random pase of the first tercio
        const auto& tried = card->GetTercioScore(1)->GetRecords().Records();
        ASSERT_EQ(tried.size(), testMode ? 1u : 0u);
        if (testMode) {
            EXPECT_GE(tried[0].item, 35u);
            EXPECT_LE(tried[0].item, 47u);
        }
        // The bull's view only once the bull is out.
        rig.Press("F9");
        EXPECT_NE(rig.fight->GetControlledActor(), 3);
        rig.Bull()->Send(BULL_FIGHT_EXIT);
        rig.Press("F9");
        EXPECT_EQ(rig.fight->GetControlledActor(), 3);
        EXPECT_FALSE(rig.fight->GetCameraFollower()->IsAlongLine());
        // The locked bull camera, then "BF_OBJ" back to the torero.
        ASSERT_TRUE(rig.fight->SetCameraMode(4, 2));
        rig.Press("F3");
        EXPECT_EQ(rig.fight->GetControlledActor(), 1);
        rig.Press("ESCAPE");
        EXPECT_EQ(codes.codes, (std::vector<std::int32_t>{BFE_LEAVE}));
        // The jump to the mules, in test mode only.
        rig.keys.SetButton("N", true);
        rig.Frame();
        rig.keys.SetButton("N", false);
        EXPECT_EQ(rig.fight->GetState(), testMode ? kStateMules : kStateTercio1);

        // Late tercios' pases.
        GTercio2* second = rig.fight->GetTercio2();
        GTercio3* third = rig.fight->GetTercio3();
        EXPECT_TRUE(second->DefineCombos());
        EXPECT_TRUE(third->DefineCombos());
    }
}

// --- Pause, actors, display ---

TEST(BullFight, PausedTheCorridaIgnoresEventsAndOneResumeResumes)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(Reach(rig, kStateTercio1, Script{0, 0, false}));
    EXPECT_TRUE(rig.fight->Pause());
    EXPECT_TRUE(rig.fight->Pause());
    EXPECT_TRUE(rig.fight->IsPaused());
    EXPECT_TRUE(rig.fight->IsFrozen());
    EXPECT_EQ(std::count(rig.Torero()->calls.begin(), rig.Torero()->calls.end(), "Freeze"), 1);
    EXPECT_TRUE(rig.logic.Rules().empty());
    rig.Picador()->Send(PICADOR_PICA_DONE, 50, 1);
    EXPECT_EQ(rig.fight->GetTercio1()->GetPicaCount(0), 0u);
    EXPECT_TRUE(rig.fight->GetScoreCard()->GetTercioScore(1)->GetRecords().Empty());

    EXPECT_TRUE(rig.fight->Resume());
    EXPECT_FALSE(rig.fight->IsPaused());
    EXPECT_FALSE(rig.fight->IsFrozen());
    EXPECT_EQ(std::count(rig.Torero()->calls.begin(), rig.Torero()->calls.end(), "Unfreeze"), 1);
    EXPECT_FALSE(rig.logic.GetRules("BF_EXIT").empty());
    rig.Picador()->Send(PICADOR_PICA_DONE, 50, 1);
    EXPECT_EQ(rig.fight->GetTercio1()->GetPicaCount(0), 1u);
}

TEST(BullFight, ShowActorsSelectsRowsWhollyInsideTheMask)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    GJ4Scene* scene = rig.ViewportAt(kViewportGame)->scene;
    auto visible = [&](const char* node, const char* group) {
        auto* found = static_cast<j4HierarchyBase*>(scene->FindGroupMember(node, group));
        return found && found->Visible != 0;
    };
    ASSERT_TRUE(rig.fight->ShowActors(0xFFFF, false));
    EXPECT_FALSE(visible("Torero688", "PEON1"));
    ASSERT_TRUE(rig.fight->ShowActors(0x103, true));
    EXPECT_TRUE(visible("Torero688", "PEON1"));
    EXPECT_TRUE(visible("Esclavina", "PEON1"));
    EXPECT_TRUE(visible("Montera1", "PEON1"));
    EXPECT_FALSE(visible("Torero688", "PEON2"));
    // The torero's body, cape collar and hat; not his sword or banderillas.
    ASSERT_TRUE(rig.fight->ShowActors(0x8018, true));
    EXPECT_TRUE(visible("Matador_Surface", "RIREZI"));
    EXPECT_TRUE(visible("Esclavina", "RIREZI"));
    EXPECT_TRUE(visible("Montera1", "RIREZI"));
    EXPECT_FALSE(visible("Espada", "RIREZI"));
    EXPECT_FALSE(visible("Banderilla_Right", "RIREZI"));
    ASSERT_TRUE(rig.fight->ShowActors(0x2001, true));
    EXPECT_TRUE(visible("Oreja1", "ALGUACIL"));
    EXPECT_FALSE(visible("Oreja2", "ALGUACIL"));
}

// The trophy bars follow the card's total at the ring's thresholds and are
// left alone while the total stands.
TEST(BullFight, TrophyBarsFollowTheTotal)
{
    CorridaRig rig(Quick(4));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(Reach(rig, kStateTercio1, Script{0, 0, false}));
    GScoreCard* card = rig.fight->GetScoreCard();
    j4Texture* ear = HudTexture(rig, "HEAR_RShape");
    j4Texture* second = HudTexture(rig, "HEAR_LShape");
    while (card->Total() < 2300 + 100) {
        card->GetTercioScore(1)->GetRecords().Add(36, 0, 0, 0, 0);
    }
    rig.Frame();
    const std::int32_t total = card->Total();
    EXPECT_FLOAT_EQ(ear->UVOffset.x, 1.0f);
    EXPECT_FLOAT_EQ(second->UVOffset.x, static_cast<float>(total * 100 / 3000) * 0.01f);
    // Moved by hand, the bar stays while the total does.
    second->UVOffset.x = 0.25f;
    rig.Frame();
    EXPECT_FLOAT_EQ(second->UVOffset.x, 0.25f);
    card->GetTercioScore(1)->GetRecords().Add(36, 0, 0, 0, 0);
    rig.Frame();
    EXPECT_FLOAT_EQ(second->UVOffset.x, static_cast<float>((total + 100) * 100 / 3000) * 0.01f);
}

// A release between corridas keeps the ring object, the ceremonies and the
// tercios; the next corrida starts again from the paseillo.
TEST(BullFight, ASecondCorridaFollowsARelease)
{
    CorridaRig rig(Quick(0));
    CodeRecorder codes;
    ASSERT_TRUE(rig.Start());
    PlayToEnd(rig);
    ASSERT_EQ(rig.fight->GetState(), kStateEnd);
    GTercio1* first = rig.fight->GetTercio1();
    ASSERT_TRUE(rig.fight->Release(false));
    EXPECT_EQ(rig.fight->GetTorero(), nullptr);
    EXPECT_EQ(rig.fight->GetTercio1(), first);
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(PlayToEnd(rig),
              (std::vector<std::int32_t>{kStatePaseillo, kStateTercio1, kStateTercio2, kStateTercio3, kStateMules,
                                         kStateEnd}));
    EXPECT_EQ(codes.codes, (std::vector<std::int32_t>{BFE_FINISHED, BFE_FINISHED}));
}

}  // namespace
