// The training cart under whatever a lesson does to it: the bytes give the
// pass category, the banner and the mute flag, then commands (the target
// moves, to any value, not-a-number and infinities included; the torero's
// body moves; the cart is launched or reset; an adorno ends; a kill fails)
// each followed by some frames. Nothing may crash or hang, and after every
// frame: no non-number on "Carreton", the drag progress within 0 to 1, and
// at most one 50 between two resets (one placed hit per attempt).
//
// Bytes: category, banner, muted, then per command an op byte and two
// argument bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/j4Transform.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"
#include "game/school/GCarretonParams.h"
#include "testkit/CartArena.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "school_cart: %s\n", what);
        std::abort();
    }
}

bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteReader in(data, size);
    const std::int32_t category = in.Byte() % 6;
    const std::int32_t banner = in.Byte() % 32;
    const bool muted = in.Byte() % 2 != 0;
    testkit::CartArena arena(testkit::CartArena::Source::kMemory);
    if (!arena.Loaded()) {
        return 0;
    }
    GCarreton& cart = arena.Cart();
    arena.Prepare(category, banner, 0.0f, 0.0f);
    cart.SetMuted(muted);
    arena.Target()->SetTranslate({0.0f, 0.9f, 8.0f});
    arena.PlaceBody(1.0f, 8.0f);
    std::size_t attemptStart = 0;
    int commands = 0;
    while (!in.Done() && commands++ < 48) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t b = in.Byte();
        switch (op % 6) {
        case 0: {
            const float x = in.Any() * ((op & 0x80) ? -1.0f : 1.0f);
            const float z = in.Any() * ((op & 0x40) ? -1.0f : 1.0f);
            arena.Target()->SetTranslate({x, 0.9f, z});
            break;
        }
        case 1: arena.PlaceBody(in.Small(), in.Small() * 2.0f); break;
        case 2: cart.SelectTarget(b % 3); break;
        case 3:
            cart.ResetController();
            attemptStart = arena.Log().events.size();
            break;
        case 4: cart.OnAdornoDone(); break;
        default: cart.OnKillFailed(); break;
        }
        const int frames = 1 + b % 60;
        for (int f = 0; f < frames; ++f) {
            arena.Step();
            j4Transform* node = cart.GetNode();
            Check(Finite(node->Translate) && Finite(node->Rotate), "non-number on Carreton");
            const Matrix4D& m = node->WorldTransformMatrix;
            Check(std::isfinite(m.m[12]) && std::isfinite(m.m[13]) && std::isfinite(m.m[14]),
                  "non-number in Carreton's world matrix");
            const float drag = cart.Params().dragProgress;
            Check(drag >= 0.0f && drag <= 1.0f, "drag progress outside 0 to 1");
            int fifties = 0;
            const auto& events = arena.Log().events;
            for (std::size_t i = attemptStart; i < events.size(); ++i) {
                fifties += events[i].first == kEventCartScore && events[i].second == kCartHitScore;
            }
            Check(fifties <= 1, "two placed hits in one attempt");
        }
    }
    return 0;
}
