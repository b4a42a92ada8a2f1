// The torero under whatever the player, the bull and the corrida do to him,
// in every tercio: actions (with hold counts, and turns by cursors of scale
// 0), the bull's reports (cloth touched, banderillas placed, sword in), the
// horn, returns to idle, tercio changes, the bull's place and attack, each
// followed by frames of 0 to 500 ms. Nothing may crash or hang, and after
// every step: one current state while a controller exists; no slow motion
// and nothing frozen while he stands idle; life within 0..100; every begin
// (1) of a banderillas run, its result and the kill closed by its end (0)
// before the next, a tercio change included. The sanitizers watch that no
// call reaches a controller that is gone.
//
// Bytes: per command an op byte and two argument bytes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/GInputCursor.h"
#include "framework/GInputLogic.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/ToreroStage.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "torero_play: %s\n", what);
        std::abort();
    }
}

// Every begin flag of a run, its result and the kill closed before the next.
class Brackets : public GObserver {
public:
    // Once the torero has registered his events.
    bool Start()
    {
        bool all = true;
        for (std::uint32_t id : {0x200003u, 0x200004u, 0x200005u}) all = Observe(id) && all;
        return all;
    }
    void Notify(const GEvent& event) override
    {
        const auto* e = dynamic_cast<const DAvezodBullFightEvent*>(&event);
        Check(e != nullptr, "a torero event of another kind");
        bool& open = open_[event.GetId() - 0x200003u];
        if (e->result == 1) {
            Check(!open, "a begin before the last end");
        } else {
            Check(open, "an end without its begin");
        }
        open = e->result == 1;
    }
    bool AnyOpen() const { return open_[0] || open_[1] || open_[2]; }

private:
    std::array<bool, 3> open_{};
};

constexpr const char* kMoves[] = {"T_WALK_FORWARD", "T_WALK_BACKWARD", "T_WALK_RIGHT", "T_WALK_LEFT",
                                  "T_RUN_FORWARD",  "T_RUN_BACKWARD",  "T_RUN_RIGHT",  "T_RUN_LEFT",
                                  "T_ROTATE_RIGHT", "T_ROTATE_LEFT"};
constexpr const char* kPases[] = {"T_VERONICA_RIGHT", "T_VERONICA_LEFT", "T_LARGA_RIGHT", "T_FAROL_LEFT",
                                  "T_MARIPOSA_RIGHT", "T_GAONERA_LEFT",  "T_QUITE",       "T_DERECHAZO",
                                  "T_NATURAL",        "T_ABANICO_RIGHT", "T_PEDRESINA",   "T_PECHO_LEFT",
                                  "T_VUELTA_RIGHT",   "T_TIRON",         "T_KIKIRIKI",    "T_DOBLON_LEFT"};
constexpr const char* kOthers[] = {"T_JUMP",  "T_CITE_START", "T_CITE_END",       "T_CHANGE",
                                   "T_MATAR", "COGIDA",       "T_CAPOTE_LOCATOR", "T_CITE_BANDERILLAS_NORMAL"};

// A turn by a cursor whose scale is 0.
void CursorTurn(testkit::ToreroStage& stage, bool right, std::uint8_t amount)
{
    const std::vector<GInputRule*> rules = stage.logic.GetRules(right ? "T_ROTATE_RIGHT" : "T_ROTATE_LEFT");
    if (rules.empty() || stage.torero.GetController() == nullptr) return;
    GInputLogicEvent event(&stage.logic, rules.front());
    GInputCursor cursor("MOUSE");
    cursor.x = static_cast<float>(static_cast<std::int8_t>(amount));
    cursor.scale = 0.0f;
    event.GetData().AddCursor(&cursor);
    stage.torero.GetController()->Notify(event);
}

void CheckStep(testkit::ToreroStage& stage)
{
    DUdizazOZ* controller = stage.torero.GetController();
    if (controller == nullptr) return;
    Check(controller->GetState() != nullptr, "no current state");
    const DAvezodData& data = stage.torero.Data();
    Check(data.life >= 0 && data.life <= 100, "life out of 0..100");
    if (controller->GetState() == data.states->currentIdle) {
        Check(data.timeScale == 1.0f, "slow motion while idle");
        Check(data.frozen == 0, "frozen while idle");
        Check(stage.bull.timeScales.empty() || stage.bull.timeScales.back() == 1.0f, "the bull slowed while idle");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (testkit::ToreroStage::DataFolder().empty()) return 0;
    fuzz::ByteReader in(data, size);
    testkit::ToreroStage stage;
    Brackets brackets;
    Check(brackets.Start(), "the torero's events are not registered");
    stage.AddBurladero(-1.0f, 10.0f, 3);
    stage.AddBurladero(8.0f, -6.0f, 2);
    if (!stage.SetTercio(2)) return 0;
    int commands = 0;
    while (!in.Done() && commands++ < 64) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t a = in.Byte();
        const std::uint8_t b = in.Byte();
        switch (op % 12) {
        case 0: {
            // The same tercio again changes nothing; another closes what was open.
            const std::uint32_t before = stage.torero.GetPhase();
            stage.SetTercio(2 + a % 3);
            if (stage.torero.GetPhase() != before) Check(!brackets.AnyOpen(), "a begin left open by a tercio change");
            break;
        }
        case 1: stage.Send(kMoves[a % std::size(kMoves)], b % 4 == 0 ? 0 : b); break;
        case 2: stage.Send(kPases[a % std::size(kPases)]); break;
        case 3: stage.Send("T_PASE1", b); break;
        case 4: stage.Send("T_PASE1_END", b); break;
        case 5: stage.Send(kOthers[a % std::size(kOthers)]); break;
        case 6: {
            static constexpr std::uint32_t kBull[] = {0x40000A, 0x400002, 0x400004, 0x400003, 0x400005};
            stage.SendBull(kBull[a % std::size(kBull)], b % 3);
            break;
        }
        case 7: stage.torero.TakeHit(); break;
        case 8: stage.torero.ReturnToIdle(a & 1); break;
        case 9:
            stage.torero.SetBullAttacking((a & 1) != 0);
            stage.PlaceBull(static_cast<float>(static_cast<std::int8_t>(a)) / 16.0f,
                            static_cast<float>(static_cast<std::int8_t>(b)) / 16.0f, static_cast<float>(b) / 40.0f);
            break;
        case 10: CursorTurn(stage, (a & 1) != 0, b); break;
        default:
            stage.PlaceTorero(static_cast<float>(static_cast<std::int8_t>(a)) / 16.0f,
                              static_cast<float>(static_cast<std::int8_t>(b)) / 12.0f, static_cast<float>(a) / 40.0f);
            break;
        }
        CheckStep(stage);
        const int frames = 1 + b % 24;
        const float dt = static_cast<float>(a % 51) * 0.01f;
        for (int f = 0; f < frames; ++f) {
            stage.Step(dt);
            CheckStep(stage);
        }
    }
    stage.torero.Unload();
    Check(!brackets.AnyOpen(), "a begin left open by the unload");
    return 0;
}
