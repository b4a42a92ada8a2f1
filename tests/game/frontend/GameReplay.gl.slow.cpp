// Replays of the whole game: the real program entry and loop, the real game
// parts (menus, corrida, school) on the headless back-ends, in a temporary
// base folder holding the generated set. Everything a run depends on is the
// replay's own: the frame clock moves 1000/60 ms once per application tick
// and seeds the generator through the program's start-up seeding, the date
// is the headless system's, input comes only from the fake devices, and the
// null audio sink gives up one tick of samples (735 stereo frames) per tick.
// A script clicks widgets where the generated screens place them and types
// keys; the replay records the flow states, screens, corrida states, the
// menus' requests, the corrida's event codes and error boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Transform.h"
#include "framework/GIniFile.h"
#include "framework/GObserver.h"
#include "framework/GProgramEntry.h"
#include "framework/win32/GW32BaseTime.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/actors/GCorridaActors.h"
#include "game/bull/GBull.h"
#include "game/bull/GBullEvent.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullFight.h"
#include "game/corrida/GBurladero.h"
#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaPicador.h"
#include "game/corrida/GCorridaRules.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/corrida/GPicadorBullFightEvent.h"
#include "game/corrida/GTercio1.h"
#include "game/corrida/GTercioLate.h"
#include "game/frontend/GGameUI.h"
#include "game/records/GBullRingNames.h"
#include "game/records/GScoreCard.h"
#include "game/records/GUserGameData.h"
#include "game/school/GEscuela.h"
#include "game/shell/GGameNumbers.h"
#include "game/shell/GInterfaceBullFight.h"
#include "game/shell/GInterfaceGameUI.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "game/shell/VOvadErizur.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GPicador.h"
#include "game/torero/GTrapo.h"
#include "gamedata/GameData.h"
#include "platform/input_fake.h"
#include "platform/msgqueue.h"
#include "testkit/FakeClock.h"
#include "testkit/FakePlatform.h"
#include "testkit/HeadlessGL.h"
#include "testkit/NullAudio.h"
#include "testkit/ProgramParts.h"
#include "testkit/TempDir.h"
#include "testkit/UIPlayer.h"
#include "tools/tables/GameDataOptions.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::uint32_t kStartMs = 5000;
constexpr std::size_t kTickFrames = 735;  // 44,100 / 60
constexpr int kTickLimit = 20000;         // a replay that runs away fails (unless a case allows more)

// A card's records, list by list: the general list, then each tercio's.
std::vector<std::vector<std::uint32_t>> RecordsOf(const GScoreCard& card)
{
    std::vector<std::vector<std::uint32_t>> lists;
    auto add = [&lists](const GScoreRecordList& list) {
        std::vector<std::uint32_t>& out = lists.emplace_back();
        for (const GScoreRecord& r : list.Records()) {
            for (std::uint32_t field : {r.item, std::uint32_t{r.timing}, std::uint32_t{r.place},
                                        std::uint32_t{r.count}, std::uint32_t{r.distance}})
                out.push_back(field);
        }
    };
    add(card.GetGeneralRecords());
    for (std::uint32_t t = 1; t <= 3; ++t)
        add(card.GetTercioScore(t)->GetRecords());
    return lists;
}

// What a run left behind: its trace, its exit code and the players' files.
struct Replayed {
    int exitCode = -1;
    int ticks = 0;
    std::vector<std::string> trace;
    std::map<std::string, std::vector<char>> saved;
    // The records of the corrida's card when it finished.
    std::vector<std::vector<std::uint32_t>> finishedCard;

    // The trace's lines of one kind ("screen", "flow"...), values only.
    std::vector<int> Of(const std::string& kind) const
    {
        std::vector<int> out;
        for (const std::string& line : trace) {
            const std::size_t at = line.find(' ');
            if (line.compare(at + 1, kind.size() + 1, kind + " ") == 0)
                out.push_back(std::stoi(line.substr(at + kind.size() + 2)));
        }
        return out;
    }
    // The last n values of a kind (fewer when there are fewer).
    std::vector<int> Last(const std::string& kind, std::size_t n) const
    {
        const std::vector<int> all = Of(kind);
        return std::vector<int>(all.end() - static_cast<long>(std::min(n, all.size())), all.end());
    }
    // The values of a kind traced while the corrida was in one state.
    std::vector<int> During(const std::string& kind, int corridaState) const
    {
        std::vector<int> out;
        int state = -1;
        for (const std::string& line : trace) {
            const std::size_t at = line.find(' ');
            const auto value = [&](const std::string& k) { return std::stoi(line.substr(at + k.size() + 2)); };
            if (line.compare(at + 1, 8, "corrida ") == 0)
                state = value("corrida");
            else if (state == corridaState && line.compare(at + 1, kind.size() + 1, kind + " ") == 0)
                out.push_back(value(kind));
        }
        return out;
    }
    bool Has(const std::string& kind) const
    {
        return std::any_of(trace.begin(), trace.end(),
                           [&](const std::string& l) { return l.find(" " + kind) != std::string::npos; });
    }
};

// The menus' requests and the corrida's event codes, as they are sent.
class EventTrace : public GObserver {
public:
    EventTrace(Replayed* run, const int* tick) : run_(run), tick_(tick) { ObserveNew(); }
    // An id can be observed only while a source has it registered (the
    // actors' ids come and go with the corrida): called every tick, and
    // observing an id twice changes nothing.
    void ObserveNew()
    {
        for (std::uint32_t id : kIds)
            Observe(id);
    }
    ~EventTrace() override
    {
        for (std::uint32_t id : kIds)
            StopObserving(id);
    }
    void Notify(const GEvent& event) override
    {
        if (const auto* request = dynamic_cast<const GUIEvent*>(&event))
            Add("request " + std::to_string(request->request));
        else if (const auto* fight = dynamic_cast<const GBullFightEvent*>(&event)) {
            Add("code " + std::to_string(fight->code));
            auto* corrida = dynamic_cast<GBullFight*>(event.GetSource());
            if (fight->code == BFE_FINISHED && corrida && corrida->GetScoreCard())
                run_->finishedCard = RecordsOf(*corrida->GetScoreCard());
        }
        else if (const auto* torero = dynamic_cast<const DAvezodBullFightEvent*>(&event))
            Add(ToreroLine(*torero));
        else if (const auto* picador = dynamic_cast<const GPicadorBullFightEvent*>(&event))
            Add(PicadorLine(*picador));
    }

private:
    // The torero's and the picador's reports of what the fighter achieved.
    static constexpr std::uint32_t kIds[] = {kEventGameUI,         kEventBullFight,   TORERO_PASE_SCORED,
                                             TORERO_PASE_UNSCORED, TORERO_KILL_RESULT, TORERO_BANDERILLAS_RESULT,
                                             TORERO_SHELTERED,     PICADOR_SALIDA_DONE, PICADOR_ENTRADA,
                                             PICADOR_PICA_DONE,    PICADOR_PICA_MISSED};
    static std::string ToreroLine(const DAvezodBullFightEvent& e)
    {
        switch (e.GetId()) {
        case TORERO_PASE_SCORED: return "pase " + std::to_string(e.pase);
        case TORERO_PASE_UNSCORED: return "unscored " + std::to_string(e.pase);
        case TORERO_KILL_RESULT: return "kill " + std::to_string(e.result);
        case TORERO_BANDERILLAS_RESULT: return "run " + std::to_string(e.result);
        default: return "sheltered 1";
        }
    }
    static std::string PicadorLine(const GPicadorBullFightEvent& e)
    {
        switch (e.GetId()) {
        case PICADOR_SALIDA_DONE: return "picador 0";
        case PICADOR_ENTRADA: return "picador 1";
        case PICADOR_PICA_DONE: return "pica 1";
        default: return "pica 0";
        }
    }
    void Add(const std::string& what) { run_->trace.push_back(std::to_string(*tick_) + " " + what); }
    Replayed* run_;
    const int* tick_;
};

// The application with the replay's tick: the clock steps, a tick of sound
// is pulled, the script plays, then the game's own frame.
class ReplayGame : public VOvadErizur {
public:
    ReplayGame(GGameParts parts, testkit::FakeClock* clock, Replayed* run)
        : VOvadErizur(std::move(parts)), clock_(clock), run_(run)
    {
    }
    bool OnUpdate() override
    {
        ++tick;
        const std::uint32_t due = kStartMs + static_cast<std::uint32_t>(tick * 1000LL / 60);
        clock_->Advance(due - clock_->Now());
        testkit::NullAudio::Pull(kTickFrames);
        if (!events_)
            events_ = std::make_unique<EventTrace>(run_, &tick);
        events_->ObserveNew();
        if (script)
            script(*this);
        const bool result = VOvadErizur::OnUpdate();
        Note("flow", GetState(), flow_);
        NoteScreen();
        if (auto* fight = dynamic_cast<GBullFight*>(GetBullFight()))
            Note("corrida", fight->GetState(), corrida_);
        run_->ticks = tick;
        if (tick >= tickLimit) {
            ADD_FAILURE() << "the replay ran away at " << run_->trace.back();
            plat::PostQuitMessage(2);
            script = nullptr;
        }
        return result;
    }
    bool OnShutdown() override
    {
        NoteScreen();  // the credits come up as the program quits
        events_.reset();
        return VOvadErizur::OnShutdown();
    }
    // The real game UI, reachable for the script.
    testkit::ScriptedGameUI* UI() const { return static_cast<testkit::ScriptedGameUI*>(GetGameUI()); }

    int tick = 0;
    int tickLimit = kTickLimit;
    std::function<void(ReplayGame&)> script;

private:
    // The screens the flow sets and those the menus switch to themselves.
    void NoteScreen()
    {
        testkit::ScriptedGameUI* ui = UI();
        if (!ui)
            return;
        if (!ui->onSetScreen)
            ui->onSetScreen = [this](std::uint16_t screen) { Note("screen", screen, screen_); };
        if (ui->Real().GetScreen() != 0)
            Note("screen", ui->Real().GetScreen(), screen_);
    }
    void Note(const char* kind, std::int32_t value, std::int32_t& last)
    {
        if (value != last)
            run_->trace.push_back(std::to_string(tick) + " " + kind + " " + std::to_string(value));
        last = value;
    }

    testkit::FakeClock* clock_;
    Replayed* run_;
    std::unique_ptr<EventTrace> events_;
    std::int32_t flow_ = -1;
    std::int32_t corrida_ = -1;
    std::int32_t screen_ = -1;
};

// The error boxes go into the trace.
class ReplaySystem : public testkit::FakeSystem {
public:
    bool ShowMessageBox(int icon, const char*, const char* text, GWindow*) override
    {
        run->trace.push_back(std::to_string(run->ticks) + " box " + std::to_string(icon) + " " + (text ? text : ""));
        return true;
    }
    bool ShowError(int icon, uint32_t captionId, uint32_t textId) override
    {
        run->trace.push_back(std::to_string(run->ticks) + " box " + std::to_string(icon) + " " +
                             std::to_string(captionId) + " " + std::to_string(textId));
        return testkit::FakeSystem::ShowError(icon, captionId, textId);
    }
    Replayed* run = nullptr;
};

// The program entry makes the application through a plain function.
struct Making {
    testkit::FakeClock* clock = nullptr;
    Replayed* run = nullptr;
    std::function<void(ReplayGame&)> script;
    int tickLimit = kTickLimit;
};
Making g_making;

GApplication* MakeReplayGame()
{
    GGameParts parts;
    parts.makeBullFight = &MakeRealBullFight;
    parts.makeEscuela = &MakeEscuela;
    parts.makeGameUI = [](GJ4Viewport* v, GDataPath* d, GApplicationCommon* a, GGameConfig* c) {
        return std::unique_ptr<GInterfaceGameUI>(std::make_unique<testkit::ScriptedGameUI>(MakeGameUI(v, d, a, c)));
    };
    auto* game = new ReplayGame(std::move(parts), g_making.clock, g_making.run);
    // Frames are not paced: the replay's clock moves only with its ticks.
    game->SetFramePacing({}, {});
    game->SetSeedClock([] { return plat::TickCount() / 1000; });
    game->script = g_making.script;
    game->tickLimit = g_making.tickLimit;
    return game;
}

// ----------------------------------------------------------------- the script

using Ui = testkit::UIScript<ReplayGame>;
using Step = Ui::Step;
using Player = Ui::Player;
constexpr auto ClickOn = &Ui::ClickOn;
constexpr auto Press = &Ui::Press;

// The menus show a screen, outside a game.
Ui::Moment OnScreen(int screen)
{
    return [screen](ReplayGame& game) {
        testkit::ScriptedGameUI* ui = game.UI();
        return game.GetState() != FS_START_GAME && ui && testkit::ScreenUp(ui->Real(), screen);
    };
}

// The corrida has been in one of its states for a few ticks.
Ui::Moment InCorridaState(std::int32_t state, int ticks)
{
    return [state, ticks, since = -1](ReplayGame& game) mutable {
        auto* fight = dynamic_cast<GBullFight*>(game.GetBullFight());
        if (game.GetState() != FS_START_GAME || !fight || fight->GetState() != state) {
            since = -1;
            return false;
        }
        if (since < 0)
            since = game.tick;
        return game.tick - since >= ticks;
    };
}

// A game (corrida or school) has run for a few ticks.
Ui::Moment Playing(int ticks)
{
    return [ticks, since = -1](ReplayGame& game) mutable {
        if (game.GetState() != FS_START_GAME) {
            since = -1;
            return false;
        }
        if (since < 0)
            since = game.tick;
        return game.tick - since >= ticks;
    };
}

// A small scripted fighter. Each tercio it reads where the torero, the bull
// and the picador stand, and what the bull is doing, and presses the default
// keys as a player would (HOME walks, with ALT_LEFT runs, DELETE and
// PAGE_DOWN turn, SPACE cites, D passes): it turns to the bull (holding the
// turn key until it faces it) and runs or
// walks up to it and cites it from a few metres (with the banderillas from
// further off), holding SPACE past the cite's call-off point. With the
// capote it begins a pase as soon as the bull sets off at it within 12 m
// (PAGE_DOWN then D, held until the pase is over), so that the cloth is
// out to the side when the bull arrives; with the banderillas it drops what it was
// doing when the bull sets off, runs across the bull's line (ALT_LEFT and
// PAGE_UP) with D held and lets go as the bull comes in;
// with the muleta, whose cite does not call the bull, it walks up to it and
// gives pases (PAGE_DOWN then D), then goes in for the kill: the muleta into
// the left hand (X), the bull at his left side, HOME then D, and D again to
// start the approach and to go in. When a walk did not move him he
// side-steps.
// While the picador is in the ring the same keys drive him: he turns the
// horse to the bull, cites it, aims the lance at its withers and pushes the
// lance.
// With shelters, after each pair of banderillas he walks to the nearest
// burladero and, once the mark before it blinks, jumps in (S) for a new pair;
// the side steps that free a walled-in torero bring him out again.
class Fighter {
public:
    explicit Fighter(plat::FakeInput* input, bool shelters = false) : input_(input), shelters_(shelters) {}

    void operator()(ReplayGame& game)
    {
        auto* fight = dynamic_cast<GBullFight*>(game.GetBullFight());
        const std::int32_t state = fight && game.GetState() == FS_START_GAME ? fight->GetState() : 0;
        if (state < corrida::kStateTercio1 || state > corrida::kStateTercio3 || fight->IsPaused() ||
            !fight->GetBull() || !fight->GetTorero()) {
            Release();
            return;
        }
        const Vector3D bull = Of(fight->GetBull()->GetCollisionObject());
        auto* animal = dynamic_cast<GBull*>(fight->GetBull());
        const std::uint32_t code = animal && animal->Blackboard() ? animal->Blackboard()->GetCode() : 0;
        const bool runsAtHim = code == BULL_ATTACK || code == BULL_CHARGE;
        // The bull comes at his capote: he begins the pase early, for the
        // cloth to get out to its side before the bull arrives.
        const bool capoteTime = state == corrida::kStateTercio1 && fight->GetControlledActor() == 1 && runsAtHim &&
                                Distance(Position(fight->GetTorero()->GetMainObject()->GetNode()), bull) < kPassFrom;
        // When the bull sets off at him (for the capote, or for the
        // banderillas run) he drops whatever he was doing, once, to meet it.
        const bool comes = capoteTime || (state == corrida::kStateTercio2 && runsAtHim);
        if (comes && !meeting_) {
            Release();
            rest_ = 0;
        }
        meeting_ = comes;
        // A capote pase over, he lets go of D to turn to the bull again.
        if (capotePase_ != 0) {
            auto* torero = dynamic_cast<DAvezod*>(fight->GetTorero());
            const bool inPase = torero && torero->GetController() &&
                                torero->GetController()->GetState() == &torero->Data().states->paseCapote;
            if (inPase)
                capotePase_ = 2;
            else if (capotePase_ == 2) {
                Release();
                capotePase_ = 0;
            }
        }
        if (Playing())
            return;
        if (rest_ > 0) {
            --rest_;
            return;
        }
        if (fight->GetControlledActor() == 2 && fight->GetPicador()) {
            Picador(*fight, bull, game.tick);
            return;
        }
        if (fight->GetControlledActor() != 1)
            return;
        j4Transform* torero = fight->GetTorero()->GetMainObject()->GetNode();
        const Vector3D here = Position(torero);
        const float toBull = Distance(here, bull);
        const float angle = AngleTo(torero, bull);
        const bool banderillas = state == corrida::kStateTercio2, muleta = state == corrida::kStateTercio3;
        // The muleta's cite does not call the bull: he walks up to it and
        // gives the pase close.
        const float citeFrom = banderillas ? 15.0f : muleta ? 0.0f : 10.0f;
        const float paseWithin = muleta ? 4.0f : 6.0f;
        auto* matador = dynamic_cast<DAvezod*>(fight->GetTorero());
        const bool killing = muleta && matador && matador->GetController() &&
                             matador->GetController()->GetState() == &matador->Data().states->muerte;
        const auto* cloth = dynamic_cast<const GTrapo*>(fight->GetTorero()->GetTrasto());
        const bool leftHand = cloth && cloth->IsChanged();
        // Two pases given, or the tercio running out: he goes in for the kill.
        const bool goKill = muleta && (muletaPases_ >= 2 || fight->GetClock().GetPercent(3) > 85.0f);
        // He holds a turn key until he faces the bull (or, with the bull
        // coming, faces it enough for a pase).
        if (turnKey_ != 0) {
            const bool swept = (turnKey_ == kTurnRight) != (angle > 0.0f);
            if (std::fabs(angle) > 0.2f && !swept && !(capoteTime && std::fabs(angle) <= 0.6f))
                return;
            Hold({});
            turnKey_ = 0;
        }
        const bool stuck = walked_ && Distance(here, walkedFrom_) < 0.15f;
        walked_ = false;
        if (shelters_ && banderillas && matador && matador->Data().banderillasPlaced && holding_.empty() && !stuck) {
            DAvezodData& data = matador->Data();
            if (data.shelterResult == DAvezodActions::kShelterBurladero) {
                Queue({{{plat::dik::S}, 4}}, 60);
                return;
            }
            GBurladero* shelter = data.burladeros ? data.burladeros->FindNearest(here) : nullptr;
            if (j4Transform* mark = shelter ? shelter->NearestMark(here) : nullptr) {
                const float turn = AngleTo(torero, Position(mark));
                if (std::fabs(turn) > 0.3f) {
                    Queue({{{turn > 0 ? kTurnRight : kTurnLeft}, 4}}, 0);
                } else {
                    Queue({{{plat::dik::HOME}, 20}}, 0);
                    walked_ = true;
                    walkedFrom_ = here;
                }
                return;
            }
        }
        if (!holding_.empty() && !(banderillas && runsAtHim)) {
            Hold({});
        } else if (stuck) {
            // Walled in (behind a burladero, against the boards): side steps
            // (PAGE_UP) out.
            Queue({{{plat::dik::PRIOR}, 120}}, 0);
        } else if (banderillas && runsAtHim) {
            // The bull runs at him: he faces it, then runs across its line
            // holding D and lets go as it comes in; he keeps running while he
            // places the pair, and the bull passes at arm's length. He runs
            // to the side of the bull's heading he already stands on, away
            // from where the bull goes (INSERT steps left, PAGE_UP right).
            if (!holding_.empty()) {
                if (toBull < 4.5f) {
                    Hold({});
                    rest_ = 150;
                }
            } else if (toBull < 9.0f) {
                Hold({AwayFromTheBullsLine(torero, animal ? animal->GetNode() : nullptr), plat::dik::LMENU,
                      plat::dik::D});
            } else if (std::fabs(angle) > 0.35f) {
                Queue({{{angle > 0 ? kTurnRight : kTurnLeft}, 4}}, 0);
            }
        } else if (killing) {
            // In the kill D squares him up, starts the approach and, on the
            // kill point, goes in with the sword.
            Queue({{{plat::dik::D}, 10}}, 70);
        } else if (goKill && animal) {
            // The kill: the muleta into the left hand (X); he walks to where
            // the kill's start will carry him onto the kill point (4.33 ahead
            // of the bull, 0.122 rad to its right), with the bull at his
            // left side, then HOME and D square him up.
            const Vector3D start = KillStart(animal->GetNode());
            const float away = Distance(here, start);
            const float toStart = AngleTo(torero, start);
            if (!leftHand)
                Queue({{{plat::dik::X}, 4}}, 60);
            else if (away > 0.3f && std::fabs(toStart) > 0.3f)
                Queue({{{toStart > 0 ? kTurnRight : kTurnLeft}, 2}}, 0);
            else if (away > 0.3f)
                Queue({{{plat::dik::HOME}, away > 1.5f ? 20 : 6}}, 2);
            else if (angle > -1.45f)
                Queue({{{kTurnRight}, 2}}, 0);
            else if (angle < -1.7f)
                Queue({{{kTurnLeft}, 2}}, 0);
            else
                Queue({{{plat::dik::HOME}, 4}, {{plat::dik::D}, 10}}, 30);
        } else if ((capoteTime && std::fabs(angle) <= 0.6f) ||
                   (muleta && toBull < paseWithin && std::fabs(angle) <= 0.35f)) {
            // D is held past the pase's commit point (a release before it
            // cuts the pase short): a muleta pase's for 140 ticks, a capote
            // pase's until the pase is over (at most three and a half
            // seconds), when he lets go to turn to the bull again.
            Queue({{{plat::dik::NEXT}, 4}, {{plat::dik::D}, muleta ? 140 : 250}}, 0);
            if (muleta)
                ++muletaPases_;
            else
                capotePase_ = 1;
        } else if (std::fabs(angle) > 0.35f) {
            turnKey_ = angle > 0 ? kTurnRight : kTurnLeft;
            Hold({turnKey_});
        } else if (toBull > std::max(citeFrom, paseWithin - 1.0f)) {
            // Far off he runs (ALT_LEFT with the walk), nearer he walks.
            if (toBull > (muleta ? paseWithin + 1.5f : citeFrom + 6.0f))
                Queue({{{plat::dik::HOME, plat::dik::LMENU}, 40}}, 0);
            else
                Queue({{{plat::dik::HOME}, toBull < paseWithin + 3.0f ? 20 : 40}}, 0);
            walked_ = true;
            walkedFrom_ = here;
        } else if (!runsAtHim) {
            // The cite runs its course only when SPACE is held past its
            // call-off point; then he waits for the bull to come.
            Queue({{{plat::dik::SPACE}, 70}}, 60);
        }
    }

private:
    struct Keys {
        std::vector<std::uint8_t> keys;
        int ticks;  // held down this long, then up for a tick
    };

    // The picador: while the lance's target marker shows he aims it, a tap
    // at a time, at the bull's withers: the turn keys swing the lance until
    // its point lies on the line from the rider to the withers, the walk keys
    // tilt it until the point is at their height (HOME lowers it). Once the
    // bull has taken the lance he pushes it with D. Otherwise he turns the
    // horse so that the bull comes on his right, ahead, and cites it.
    void Picador(GBullFight& fight, const Vector3D& bull, int tick)
    {
        auto* picador = dynamic_cast<GPicador*>(fight.GetPicador());
        auto* real = dynamic_cast<GBull*>(fight.GetBull());
        j4Transform* marker = picador ? picador->Data().lanceTargetNode : nullptr;
        j4Transform* withers = real && real->Blackboard() ? real->Blackboard()->banderillasTargetShape : nullptr;
        if (!marker || !withers || !picador->GetPuya() || !picador->GetRiderObject())
            return;
        j4Transform* horse = picador->GetMainObject()->GetNode();
        if (!marker->Visible)
            aimingSince_ = -1;
        else if (aimingSince_ < 0)
            aimingSince_ = tick;
        if (marker->Visible && tick - aimingSince_ > kBullAwaited && Distance(Position(horse), bull) > 8.0f) {
            // The bull did not take the call (it was walking off, or looking
            // away): he stops aiming, to cite again.
            Queue({{{plat::dik::SPACE}, 2}}, 30);
            aimingSince_ = -1;
            return;
        }
        if (marker->Visible) {
            const Vector3D tip = picador->GetPuya()->GetWorldPosition();
            const Vector3D rider = picador->GetRiderObject()->GetWorldPosition();
            const Vector3D aim = Position(withers);
            const float ax = tip.x - rider.x, az = tip.z - rider.z;
            const float bx = aim.x - rider.x, bz = aim.z - rider.z;
            const float swing = std::atan2(ax * bz - az * bx, ax * bx + az * bz);  // positive: to the right
            if (std::fabs(swing) > 0.05f)
                Queue({{{swing > 0 ? kTurnRight : kTurnLeft}, 1}}, 1);
            else if (std::fabs(tip.y - aim.y) > 0.15f)
                Queue({{{tip.y > aim.y ? plat::dik::HOME : plat::dik::END}, 1}}, 1);
            return;
        }
        if (Distance(Position(horse), bull) < 6.0f) {
            Queue({{{plat::dik::D}, 10}}, 10);
            return;
        }
        const float off = AngleTo(horse, bull) - 0.55f;
        if (std::fabs(off) > 0.3f)
            Queue({{{off > 0 ? kTurnRight : kTurnLeft}, 4}}, 2);
        else
            Queue({{{plat::dik::SPACE}, 20}}, 60);
    }
    static constexpr std::uint8_t kTurnRight = plat::dik::NEXT;
    static constexpr std::uint8_t kTurnLeft = plat::dik::DEL;
    static constexpr float kPassFrom = 12.0f;  // metres: the cloth needs time to go out
    static constexpr int kBullAwaited = 240;   // ticks an aiming picador waits for the bull

    // The side-step that takes the torero further from the bull's heading
    // line, on the side of it he stands on. A node's X axis is its left.
    static std::uint8_t AwayFromTheBullsLine(j4Transform* torero, j4Transform* bull)
    {
        if (!bull)
            return plat::dik::PRIOR;
        const Matrix4D& b = bull->WorldTransformMatrix;
        const Matrix4D& t = torero->WorldTransformMatrix;
        const float leftX = b.m[10], leftZ = -b.m[8];  // the bull's left on the ground
        const float dx = t.m[12] - b.m[12], dz = t.m[14] - b.m[14];
        const float side = dx * leftX + dz * leftZ >= 0.0f ? 1.0f : -1.0f;
        const float along = side * (leftX * t.m[0] + leftZ * t.m[2]);
        return along > 0.0f ? plat::dik::INSERT : plat::dik::PRIOR;
    }
    // Where the torero starts the kill: the kill's approach ends 4.33 ahead
    // of the bull, 0.122 rad to its right, and its start carries him 0.6
    // forward and 0.5 to his left (facing the bull) onto that point.
    static Vector3D KillStart(j4Transform* bull)
    {
        const Matrix4D& b = bull->WorldTransformMatrix;
        const float length = std::hypot(b.m[8], b.m[10]);
        const float fx = length > 0.0f ? b.m[8] / length : 0.0f, fz = length > 0.0f ? b.m[10] / length : 1.0f;
        const float c = std::cos(-0.122f), s = std::sin(-0.122f);
        const float dx = fx * c + fz * s, dz = fz * c - fx * s;
        const Vector3D point{b.m[12] + dx * 4.33f, 0.0f, b.m[14] + dz * 4.33f};
        // Facing the bull from there: forward -d, left (forward.z, -forward.x).
        const float forwardX = -dx, forwardZ = -dz, leftX = forwardZ, leftZ = -forwardX;
        return {point.x - 0.6f * forwardX - 0.5f * leftX, 0.0f, point.z - 0.6f * forwardZ - 0.5f * leftZ};
    }
    static Vector3D Position(j4Transform* node)
    {
        const Matrix4D& m = node->WorldTransformMatrix;
        return {m.m[12], m.m[13], m.m[14]};
    }
    static Vector3D Of(GJ4ObjBase* object) { return object ? object->GetWorldPosition() : Vector3D{}; }
    // The signed angle on the ground from a node's heading (its z axis) to a
    // point; positive is a turn to the right.
    static float AngleTo(j4Transform* node, const Vector3D& to)
    {
        const Matrix4D& m = node->WorldTransformMatrix;
        const float fx = m.m[8], fz = m.m[10];
        const float tx = to.x - m.m[12], tz = to.z - m.m[14];
        return std::atan2(fx * tz - fz * tx, fx * tx + fz * tz);
    }
    static float Distance(const Vector3D& a, const Vector3D& b) { return std::hypot(a.x - b.x, a.z - b.z); }

    void Queue(std::vector<Keys> keys, int rest)
    {
        queue_.assign(keys.begin(), keys.end());
        held_ = 0;
        rest_ = rest;
    }
    // Plays the queued keys; false when there are none.
    bool Playing()
    {
        if (queue_.empty())
            return false;
        const Keys& front = queue_.front();
        const bool down = held_ < front.ticks;
        for (std::uint8_t key : front.keys)
            input_->SetKey(key, down);
        if (down) {
            ++held_;
        } else {
            queue_.pop_front();
            held_ = 0;
        }
        return true;
    }
    // Holds these keys down from now on, and lets go of the others it held.
    void Hold(std::vector<std::uint8_t> keys)
    {
        for (std::uint8_t key : holding_)
            input_->SetKey(key, false);
        holding_ = std::move(keys);
        for (std::uint8_t key : holding_)
            input_->SetKey(key, true);
    }
    void Release()
    {
        Hold({});
        turnKey_ = 0;
        for (const Keys& k : queue_)
            for (std::uint8_t key : k.keys)
                input_->SetKey(key, false);
        queue_.clear();
        held_ = 0;
        walked_ = false;  // a walk cut short says nothing of a wall
    }

    plat::FakeInput* input_;
    bool shelters_;
    std::deque<Keys> queue_;
    int held_ = 0;
    int rest_ = 0;
    std::vector<std::uint8_t> holding_;  // keys kept down across ticks
    int muletaPases_ = 0;
    std::uint8_t turnKey_ = 0;  // the turn key held until he faces the bull
    int capotePase_ = 0;        // 1 a capote pase asked for, 2 under way
    bool walked_ = false;  // the last keys walked the torero from walkedFrom_
    bool meeting_ = false;  // the bull is coming and he has turned to it
    int aimingSince_ = -1;  // the tick the picador's lance marker showed
    Vector3D walkedFrom_;
};

const std::string kOk = "BTN_OK\xC7" "LOAD_002";

Step NameAna()
{
    return {"name: Ana",
            OnScreen(7),
            {ClickOn(7, "TXF_GRP_04_USERNAME"), Press({plat::dik::LSHIFT, plat::dik::A}), Press({plat::dik::N}),
             Press({plat::dik::A}), ClickOn(7, kOk)}};
}

// The road from the main menu to a national corrida for "Ana".
std::vector<Step> ToANationalCorrida()
{
    return {
        {"main menu: play", OnScreen(1), {ClickOn(1, "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002")}},
        {"modes: national", OnScreen(2), {ClickOn(2, "BTN_GRP_01_NATIONAL\xC7" "LOAD_007")}},
        NameAna(),
        {"set-up: start", OnScreen(19), {ClickOn(19, "BTN_LOAD\xC7" "LOAD_002")}},
    };
}

// From the main menu out of the program.
std::vector<Step> Quit()
{
    return {
        {"main menu: exit", OnScreen(1), {ClickOn(1, "BTN_GRP_01_EXIT\xC7" "LOAD_006")}},
        {"exit: yes", OnScreen(6), {ClickOn(6, "BTN_GRP_01_YES\xC7" "EXITAPP")}},
    };
}

struct Case {
    std::string cheatLevel = "0";
    std::string tercioMinutes = "0.25";  // empty: the data's own lengths
    int tickLimit = kTickLimit;
    std::vector<Step> steps;
    bool fights = false;    // the scripted fighter plays the tercios
    bool shelters = false;  // ... and takes new pairs of banderillas at a burladero
    // Looks at the game after each tick's script.
    std::function<void(ReplayGame&)> watch;
    // Reads what the run left in its base folder, before the folder goes.
    std::function<void(const std::string& folder)> afterRun;
};

// One whole run of the program in a fresh base folder.
Replayed Replay(const Case& c)
{
    Replayed run;
    testkit::FakeClock clock(kStartMs);
    testkit::NullAudio audio;
    testkit::HeadlessSurface surface(kWidth, kHeight);
    EXPECT_TRUE(surface.Ok());
    plat::FakeInput input;
    input.Install();
    plat::ResetMessageQueue();
    testkit::TempDir dir;
    EXPECT_TRUE(gamedata::MakeGameData(dir.Path(), tools::GameDataOptions()).ok);
    {
        GIniFile ini((dir.Path() / "Data" / "RIREZI.INI").string().c_str(), false);
        for (const char* key : {"TIME_TERCIO1", "TIME_TERCIO2", "TIME_TERCIO3"})
            if (!c.tercioMinutes.empty())
                ini.SetValue("GENERAL", key, c.tercioMinutes);
        ini.SetValue("GENERAL", "CHEATCODELEVEL", c.cheatLevel);
        EXPECT_TRUE(ini.ParseOrWrite(GIniFile::kWrite));
    }

    testkit::Log platformLog;
    testkit::RealPartsFactory factory(&platformLog);
    factory.windowDc = static_cast<plat::WindowId>(static_cast<std::uint32_t>(surface.Drawable()));
    ReplaySystem system;
    system.folder = dir.Path().string() + "/";
    system.postQuit = true;
    system.run = &run;

    Player player(&input, c.steps, kWidth, kHeight);
    Fighter fighter(&input, c.shelters);
    g_making = {&clock, &run,
                [&](ReplayGame& game) {
                    player(game);
                    if (c.fights)
                        fighter(game);
                    if (c.watch)
                        c.watch(game);
                },
                c.tickLimit};
    testkit::ProbingHost host;
    run.exitCode = RunProgramEntry(system, factory, host, &MakeReplayGame);
    g_making = {};
    plat::ResetMessageQueue();
    EXPECT_EQ(player.step, player.steps.size()) << "the script stopped at: " << player.Stopped();

    if (c.afterRun)
        c.afterRun(system.folder);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "Score")) {
        std::ifstream file(entry.path(), std::ios::binary);
        run.saved[entry.path().filename().string()] =
            std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return run;
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The menus' road into a corrida and out of it through the pause menu,
// twice: the same trace tick for tick and the same saved bytes. The name
// has a space, typed while Return and Escape are pressed too; on the pause
// menu Escape, Return and SPACE change nothing: the menus take the mouse.
TEST(GameReplay, TheMenusRoadIntoACorridaAndOutThroughThePauseMenuRepeatsExactly)
{
    namespace dik = plat::dik;
    Case c;
    c.steps = Join({{{"main menu: play", OnScreen(1), {ClickOn(1, "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002")}},
                     {"modes: national", OnScreen(2), {ClickOn(2, "BTN_GRP_01_NATIONAL\xC7" "LOAD_007")}},
                     {"name: Ana Maria",
                      OnScreen(7),
                      {ClickOn(7, "TXF_GRP_04_USERNAME"), Press({dik::LSHIFT, dik::A}), Press({dik::N}),
                       Press({dik::A}), Press({dik::RETURN}), Press({dik::SPACE}), Press({dik::ESCAPE}),
                       Press({dik::LSHIFT, dik::M}), Press({dik::A}), Press({dik::R}), Press({dik::I}),
                       Press({dik::A}), ClickOn(7, kOk)}},
                     {"set-up: start", OnScreen(19), {ClickOn(19, "BTN_LOAD\xC7" "LOAD_002")}},
                     {"paseillo: skip", InCorridaState(corrida::kStatePaseillo, 20), {Press({dik::RETURN})}},
                     {"corrida: pause", InCorridaState(corrida::kStateTercio1, 30), {Press({dik::ESCAPE})}},
                     {"pause: keys",
                      OnScreen(5),
                      {Press({dik::ESCAPE}), Ui::Idle(3), Press({dik::RETURN}), Ui::Idle(3), Press({dik::SPACE}),
                       Ui::Idle(3)}},
                     {"pause: leave", OnScreen(5), {ClickOn(5, "BTN_GRP_EXIT")}}},
                    Quit()});
    const Replayed first = Replay(c);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_FALSE(first.Has("box")) << testing::PrintToString(first.trace);
    EXPECT_EQ(first.Of("screen"), (std::vector<int>{1, 2, 7, 19, 5, 1, 6, 28})) << testing::PrintToString(first.trace);
    const std::vector<int> flow = first.Of("flow");
    EXPECT_TRUE(std::find(flow.begin(), flow.end(), FS_START_GAME) != flow.end());
    EXPECT_EQ(first.Of("code"), (std::vector<int>{BFE_LEAVE}));
    EXPECT_TRUE(first.saved.count("Ana Maria.UGD")) << "the player's profile is saved";

    const Replayed second = Replay(c);
    EXPECT_EQ(second.trace, first.trace);
    EXPECT_EQ(second.saved, first.saved);
}

// The full corrida with cheat level 4: the fighter plays the three tercios
// with the default keys, the corrida ends with its ceremonies whatever it
// achieved, the card is counted into the profile, and the program goes back
// to the menu. Twice: the same trace tick for tick and the same saved bytes.
TEST(GameReplay, AFullCorridaFoughtWithTheDefaultKeysRepeatsExactly)
{
    Case c;
    c.cheatLevel = "4";
    // Half a minute a tercio: the picador rides in before the first ends,
    // and the bull has time to come in each.
    c.tercioMinutes = "0.5";
    c.fights = true;
    c.steps = Join({ToANationalCorrida(),
                    {{"paseillo: skip", InCorridaState(corrida::kStatePaseillo, 20), {Press({plat::dik::RETURN})}}},
                    Quit()});
    std::vector<std::vector<std::vector<std::uint32_t>>> cards;  // per run: the cards read back
    std::vector<std::uint32_t> rings;
    c.afterRun = [&](const std::string& folder) {
        GUserGameData profile;
        EXPECT_TRUE(profile.Open(folder, "Ana", false));
        ASSERT_NE(profile.GetScoreBook(), nullptr);
        for (const auto& card : profile.GetScoreBook()->Cards()) {
            cards.push_back(RecordsOf(*card));
            rings.push_back(card->GetRing());
        }
    };
    const Replayed first = Replay(c);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_FALSE(first.Has("box")) << testing::PrintToString(first.trace);
    const std::vector<int> states = first.Of("corrida");
    ASSERT_GE(states.size(), 7u) << testing::PrintToString(first.trace);
    EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 5),
              (std::vector<int>{corrida::kStateStart, corrida::kStatePaseillo, corrida::kStateTercio1,
                                corrida::kStateTercio2, corrida::kStateTercio3}));
    EXPECT_TRUE(states[5] == corrida::kStateLap || states[5] == corrida::kStateTrophies ||
                states[5] == corrida::kStateMules)
        << states[5];
    EXPECT_EQ(states.back(), corrida::kStateEnd);
    // The bull charges in the later tercios too: the banderillas run starts
    // with the bull coming at him and a pair goes in, and a muleta pase is
    // scored.
    const std::vector<int> runs = first.During("run", corrida::kStateTercio2);
    EXPECT_NE(std::find(runs.begin(), runs.end(), 1), runs.end()) << testing::PrintToString(first.trace);
    EXPECT_FALSE(first.During("pase", corrida::kStateTercio2).empty()) << testing::PrintToString(first.trace);
    EXPECT_FALSE(first.During("pase", corrida::kStateTercio3).empty()) << testing::PrintToString(first.trace);
    EXPECT_EQ(first.Of("code"), (std::vector<int>{BFE_FINISHED}));
    EXPECT_EQ(first.Last("screen", 3), (std::vector<int>{1, 6, 28})) << testing::PrintToString(first.trace);
    // The fighter's capote brought the bull past him and the pase scored.
    EXPECT_FALSE(first.During("pase", corrida::kStateTercio1).empty()) << testing::PrintToString(first.trace);
    // The profile and the national score file hold the one card, the
    // Barcelona ring's, with the records the corrida scored.
    EXPECT_TRUE(first.saved.count("Ana.UGD"));
    EXPECT_TRUE(first.saved.count("NS_Ana.STF"));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(rings[0], IdentifyBullRing(kRingBarcelona));
    EXPECT_EQ(cards[0], first.finishedCard);
    ASSERT_EQ(first.finishedCard.size(), 4u);
    EXPECT_FALSE(first.finishedCard[1].empty()) << "the first tercio's pases are on the card";

    const Replayed second = Replay(c);
    EXPECT_EQ(second.trace, first.trace);
    EXPECT_EQ(second.saved, first.saved);
}

// The picador never cites: the first tercio ends without two good picas,
// the corrida is stopped, the game-over screen leads back to the menu and
// the profile is saved without a card.
TEST(GameReplay, NoPicasStopsTheCorridaAfterTheFirstTercio)
{
    Case c;
    std::size_t cards = 99;
    bool profileRead = false;
    c.steps = Join({ToANationalCorrida(),
                    {{"paseillo: skip", InCorridaState(corrida::kStatePaseillo, 20), {Press({plat::dik::RETURN})}},
                     {"game over: back", OnScreen(25), {ClickOn(25, "BTN_BACK\xC7" "LOAD_001")}}},
                    Quit()});
    c.afterRun = [&](const std::string& folder) {
        GUserGameData profile;
        profileRead = profile.Open(folder, "Ana", false);
        cards = profile.GetScoreBook() ? profile.GetScoreBook()->Cards().size() : 0;
    };
    const Replayed run = Replay(c);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.Has("box")) << testing::PrintToString(run.trace);
    EXPECT_EQ(run.Of("code"), (std::vector<int>{BFE_ABORTED})) << testing::PrintToString(run.trace);
    const std::vector<int> states = run.Of("corrida");
    EXPECT_TRUE(std::find(states.begin(), states.end(), corrida::kStateTercio1) != states.end());
    EXPECT_TRUE(std::find(states.begin(), states.end(), corrida::kStateTercio3) == states.end())
        << testing::PrintToString(run.trace);
    EXPECT_EQ(run.Last("screen", 4), (std::vector<int>{25, 1, 6, 28}))
        << testing::PrintToString(run.trace);
    EXPECT_TRUE(profileRead);
    EXPECT_EQ(cards, 0u);
}

// The school from the game modes: its loader runs, the pass banner times out
// to the pass catalogue, whose leave goes back to the menu. The career from
// the name screen: no video, its school step starts, Escape until its pause
// screen, whose exit goes back to the menu.
TEST(GameReplay, TheSchoolAndTheCareerStartAndComeBackToTheMenu)
{
    const std::string play = "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002";
    Case c;
    c.steps = Join({{{"main menu: play", OnScreen(1), {ClickOn(1, play)}},
                     {"modes: school", OnScreen(2), {ClickOn(2, "_BTN_GRP_01_BULLFIGHTING\xC7" "LOAD007")}},
                     {"catalogue: leave", OnScreen(18), {ClickOn(18, "pPlane10")}},
                     {"main menu: play", OnScreen(1), {ClickOn(1, play)}},
                     {"modes: career", OnScreen(2), {ClickOn(2, "_BTN_GRP_01_ROADTO\xC7" "LOAD007")}},
                     NameAna(),
                     {"career: escape", Playing(60), {Press({plat::dik::ESCAPE})}, OnScreen(4)},
                     {"pause: leave", OnScreen(4), {ClickOn(4, "BTN_GRP_EXIT")}}},
                    Quit()});
    const Replayed run = Replay(c);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.Has("box")) << testing::PrintToString(run.trace);
    const std::vector<int> screens = run.Of("screen");
    EXPECT_EQ(std::count(screens.begin(), screens.end(), 18), 1) << testing::PrintToString(run.trace);
    EXPECT_EQ(run.Last("screen", 4), (std::vector<int>{4, 1, 6, 28}))
        << testing::PrintToString(run.trace);
    const std::vector<int> flow = run.Of("flow");
    EXPECT_EQ(std::count(flow.begin(), flow.end(), FS_START_GAME), 2) << "the school and the career's step";
}


// What a player at the default camera sees of the fight, and how the
// corrida's clock runs. Each tick of a tercio (not paused) the torero and
// the bull, and the picador while he is in the ring, are projected through
// the game view's camera: in view means in front of it and inside its field.
// A tick whose tercio clock did not move while the tercio ran is a held tick.
class FightWatch {
public:
    void operator()(ReplayGame& game)
    {
        auto* fight = dynamic_cast<GBullFight*>(game.GetBullFight());
        const std::int32_t state = fight && game.GetState() == FS_START_GAME ? fight->GetState() : 0;
        const bool fighting = state >= corrida::kStateTercio1 && state <= corrida::kStateTercio3 && !fight->IsPaused();
        if (fight && fight->GetTercio1())
            goodPicas = fight->GetTercio1()->GetPicaCount(1);
        if (fight && fight->GetTercio2())
            banderillas = fight->GetTercio2()->GetBanderillasCount(1);
        if (fight && fight->GetTercio3())
            killed = killed || fight->GetTercio3()->IsKilled() != 0;
        if (!fighting) {
            held_ = 0;
            lastState_ = state;
            return;
        }
        const std::uint32_t elapsed = fight->GetClock().GetElapsedMs();
        held_ = state == lastState_ && elapsed == lastElapsed_ ? held_ + 1 : 0;
        longestHold = std::max(longestHold, held_);
        lastElapsed_ = elapsed;
        lastState_ = state;

        const j4Camera* camera = ViewCamera(game);
        if (!camera || !fight->GetTorero() || !fight->GetBull())
            return;
        const bool bull = InView(*camera, fight->GetBull()->GetCollisionObject()->GetWorldPosition());
        if (fight->GetControlledActor() == 2 && fight->GetPicador() && fight->GetPicador()->GetMainObject()) {
            ++picadorTicks;
            const Vector3D horse = fight->GetPicador()->GetMainObject()->GetWorldPosition();
            picadorInView += InView(*camera, {horse.x, horse.y + 1.5f, horse.z}) && bull ? 1 : 0;
            return;
        }
        ++toreroTicks;
        const Matrix4D& m = fight->GetTorero()->GetMainObject()->GetNode()->WorldTransformMatrix;
        toreroInView += InView(*camera, {m.m[12], m.m[13] + 1.0f, m.m[14]}) && bull ? 1 : 0;
    }

    int toreroTicks = 0;
    int toreroInView = 0;  // ticks with the torero and the bull in view
    int picadorTicks = 0;
    int picadorInView = 0;  // ticks with the picador and the bull in view
    int longestHold = 0;    // ticks
    std::uint32_t goodPicas = 0;
    std::uint32_t banderillas = 0;
    bool killed = false;

private:
    static const j4Camera* ViewCamera(ReplayGame& game)
    {
        GJ4Viewport* view = game.GetViewport(kViewportGame);
        if (!view)
            return nullptr;
        if (view->GetCamera())
            return view->GetCamera();
        j4HierarchyBase* active = view->scene && view->scene->graph ? view->scene->graph->GetActiveCamera() : nullptr;
        return active && active->IsA(j4TypeCamera) ? static_cast<const j4Camera*>(active) : nullptr;
    }
    static bool InView(const j4Camera& camera, const Vector3D& p)
    {
        const Matrix4D& m = camera.pParent ? camera.pParent->WorldTransformMatrix : camera.WorldTransformMatrix;
        const Vector3D d{p.x - m.m[12], p.y - m.m[13], p.z - m.m[14]};
        const auto along = [&d](const float* axis) {
            const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
            return length > 0.0f ? (d.x * axis[0] + d.y * axis[1] + d.z * axis[2]) / length : 0.0f;
        };
        const float ahead = -along(&m.m[8]);  // a camera looks down its -Z
        if (ahead <= camera.ZNear)
            return false;
        const float across = std::tan(camera.HorizontalFOV * 0.5f * 0.01745329252f);
        const float up = across / std::max(camera.AspectRatio, 0.01f);
        return std::fabs(along(&m.m[0])) <= across * ahead && std::fabs(along(&m.m[4])) <= up * ahead;
    }

    int held_ = 0;
    std::uint32_t lastElapsed_ = 0;
    std::int32_t lastState_ = -1;
};

// A whole corrida at the default settings (tercios of five, four and seven
// minutes, cheat level 0): the fighter presses only the default keys, takes
// two good picas, scores a pase in each tercio, shelters for new pairs until
// four banderillas are in and kills; the corrida ends
// through its ceremonies and the card is saved and read back. The corrida
// never holds a tercio's clock for more than ten seconds at a time, and with
// the default camera the torero and the bull are in view on at least nine
// fight ticks in ten.
TEST(GameReplay, AWholeCorridaAtTheDefaultSettingsEndsInTheKill)
{
    Case c;
    c.fights = true;
    c.shelters = true;
    c.tercioMinutes = "";
    c.tickLimit = 40000;
    c.steps = Join({ToANationalCorrida(),
                    {{"paseillo: skip", InCorridaState(corrida::kStatePaseillo, 20), {Press({plat::dik::RETURN})}}},
                    Quit()});
    FightWatch watch;
    c.watch = [&watch](ReplayGame& game) { watch(game); };
    std::vector<std::vector<std::vector<std::uint32_t>>> cards;
    c.afterRun = [&](const std::string& folder) {
        GUserGameData profile;
        EXPECT_TRUE(profile.Open(folder, "Ana", false));
        ASSERT_NE(profile.GetScoreBook(), nullptr);
        for (const auto& card : profile.GetScoreBook()->Cards())
            cards.push_back(RecordsOf(*card));
    };
    const Replayed run = Replay(c);
    const std::string trace = testing::PrintToString(run.trace);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.Has("box")) << trace;

    EXPECT_GE(watch.goodPicas, 2u) << trace;
    for (int tercio : {corrida::kStateTercio1, corrida::kStateTercio2, corrida::kStateTercio3})
        EXPECT_FALSE(run.During("pase", tercio).empty()) << "no pase scored in corrida state " << tercio << trace;
    EXPECT_GE(watch.banderillas, 4u) << trace;
    const std::vector<int> kills = run.During("kill", corrida::kStateTercio3);
    EXPECT_FALSE(kills.empty()) << trace;
    EXPECT_TRUE(watch.killed) << "the bull is dead" << trace;

    EXPECT_EQ(run.Of("code"), (std::vector<int>{BFE_FINISHED})) << trace;
    const std::vector<int> states = run.Of("corrida");
    ASSERT_GE(states.size(), 7u) << trace;
    EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 5),
              (std::vector<int>{corrida::kStateStart, corrida::kStatePaseillo, corrida::kStateTercio1,
                                corrida::kStateTercio2, corrida::kStateTercio3}));
    EXPECT_EQ(states.back(), corrida::kStateEnd);
    ASSERT_EQ(cards.size(), 1u) << "the card is counted into the profile";
    EXPECT_EQ(cards[0], run.finishedCard);
    EXPECT_TRUE(run.saved.count("NS_Ana.STF"));

    EXPECT_LE(watch.longestHold, 600) << "a tercio's clock was held " << watch.longestHold << " ticks at a time";

    ASSERT_GT(watch.toreroTicks, 0);
    const double share = 100.0 * watch.toreroInView / watch.toreroTicks;
    const double picadorShare = watch.picadorTicks ? 100.0 * watch.picadorInView / watch.picadorTicks : 100.0;
    EXPECT_GE(share, 90.0) << "the torero and the bull were in view on " << share << " % of " << watch.toreroTicks
                           << " fight ticks (the picador and the bull on " << picadorShare << " % of "
                           << watch.picadorTicks << ")";
}

}  // namespace
