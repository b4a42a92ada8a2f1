// The bull in its ring under whatever the corrida and the torero do to it:
// the bytes give the generator's seed, then commands (the torero walks, a
// target is selected, the tercio advances, a fixed move is asked for,
// movement is blocked or allowed, slow motion, freeze, reset) each followed
// by some frames. Nothing may crash or hang, and after every frame: no
// non-number on "Bull", "Bull" inside the ring (the hooves may brush the
// boards, a galloping turn by up to kOverrun), BULL_FIGHT_EXIT at most once per Reset, one current state.
//
// Bytes: four seed bytes, then per command an op byte and two argument bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/j4Transform.h"
#include "framework/GObserver.h"
#include "game/bull/GBullAI.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/BullArena.h"

namespace {

// How far past the boards' line "Bull" may go: a gallop's avoiding turn
// (radius 3) started at its look-ahead can carry the root over the line
// before the heading comes round.
constexpr float kOverrun = 2.5f;

class ExitCount : public GObserver {
public:
    ExitCount() { Observe(BULL_FIGHT_EXIT); }
    void Notify(const GEvent&) override { ++exits; }
    int exits = 0;
};

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "bull_run: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteReader in(data, size);
    std::uint32_t seed = 0;
    for (int i = 0; i < 4; ++i) {
        seed = (seed << 8) | in.Byte();
    }
    testkit::BullArena arena(seed | 1u);
    if (!arena.Loaded() || !arena.Complete(0.0f, -15.0f, 0.0f)) {
        return 0;
    }
    GBull& bull = arena.Bull();
    ExitCount exits;
    bull.Activate();
    float tx = 0.0f, tz = -18.0f;
    int commands = 0;
    while (!in.Done() && commands++ < 64) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t a = in.Byte();
        const std::uint8_t b = in.Byte();
        switch (op % 11) {
        case 0:
            tx = std::fmax(-19.0f, std::fmin(19.0f, tx + static_cast<float>(static_cast<std::int8_t>(a)) / 8.0f));
            tz = std::fmax(-19.0f, std::fmin(19.0f, tz + static_cast<float>(static_cast<std::int8_t>(b)) / 8.0f));
            arena.PlaceTorero(tx, tz);
            break;
        case 1: bull.SelectTarget(a % 5); break;
        case 2: bull.AdvanceTercio(); break;
        case 3: bull.RequestFixedMove(); break;
        case 4: bull.DisableMovement(); break;
        case 5: bull.EnableMovement(); break;
        case 6: bull.SetTimeScale(a % 2 == 0 ? 1.0f : 5.0f); break;
        case 7: bull.Freeze(); break;
        case 8: bull.Unfreeze(); break;
        case 9:
            bull.Reset();
            bull.Activate();
            exits.exits = 0;
            break;
        default: break;
        }
        const int frames = 1 + b % 90;
        for (int f = 0; f < frames; ++f) {
            arena.Step();
            const Matrix4D& m = bull.GetNode()->WorldTransformMatrix;
            Check(std::isfinite(m.m[12]) && std::isfinite(m.m[13]) && std::isfinite(m.m[14]), "non-number on Bull");
            if (std::hypot(m.m[12], m.m[14]) >= testkit::BullArena::kRingRadius + kOverrun) {
                std::fprintf(stderr, "bull_run: at (%g, %g) in %s, clip %d, command %d\n", m.m[12], m.m[14],
                             bull.Controller()->current->Name(), bull.Context().currentClip, op % 11);
                Check(false, "Bull left the ring");
            }
            Check(exits.exits <= 1, "BULL_FIGHT_EXIT twice");
            Check(bull.Controller() != nullptr && bull.Controller()->current != nullptr, "no current state");
        }
    }
    return 0;
}
