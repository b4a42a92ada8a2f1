// The torero's three controllers under random per-frame scripts: the bytes
// pick the tercio, then per frame the time step (0 to 500 ms) and up to three
// actions (movement, neck, cite, cloth change, jump, banderillas cites, pase
// key), each with or without a cursor term (scale 0 among them) and a hold
// count. After every frame: exactly one current state; the root's place and
// turn finite; the walk and run speeds within the tops of the records; the
// neck within its limits.
//
// Bytes: phase, then per frame a time byte and an action count, then per
// action an action byte, a cursor byte and a hold byte.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "engine/core/j4Transform.h"
#include "framework/GInputButton.h"
#include "framework/GInputCursor.h"
#include "framework/GInputLogic.h"
#include "framework/win32/GW32BaseTime.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DUdizazOZ.h"
#include "testkit/FakeBull.h"
#include "testkit/FakeClock.h"
#include "testkit/GraphFixture.h"

namespace {

constexpr const char* kActions[] = {
    "T_WALK_FORWARD", "T_WALK_BACKWARD", "T_WALK_RIGHT", "T_WALK_LEFT", "T_RUN_FORWARD", "T_RUN_BACKWARD",
    "T_RUN_RIGHT", "T_RUN_LEFT", "T_ROTATE_RIGHT", "T_ROTATE_LEFT", "T_MOVE_NECK_START", "T_MOVE_NECK",
    "T_MOVE_NECK_END", "T_CITE_START", "T_CITE_END", "T_CHANGE", "T_JUMP", "T_CITE_BANDERILLAS_NORMAL",
    "T_CITE_BANDERILLAS_FOOT_RIGHT", "T_CITE_BANDERILLAS_JUMP_LEFT", "T_PASE1", "T_PASE1_END"};

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "torero_frames: %s\n", what);
        std::abort();
    }
}

bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The highest top speed of any walk or run record.
float TopSpeed(const DAvezodRecords& r)
{
    float top = 0.0f;
    for (const DAvezodRecords::Four* four :
         {&r.walkCapote, &r.walkCapoteChanged, &r.walkBanderillas, &r.walkBanderillasAlone, &r.walkMuletaRight,
          &r.walkMuletaLeft, &r.runCapote, &r.runBanderillas, &r.runBanderillasAlone, &r.runMuletaRight,
          &r.runMuletaLeft}) {
        for (const DAvezodClip& clip : *four) top = std::max(top, std::fabs(clip.f2));
    }
    return top;
}

GInputLogic& Logic()
{
    static GInputLogic* logic = [] {
        auto* made = new GInputLogic;
        for (const char* action : kActions) made->AddRule(action, "NOACTION,FALSE:B(D,1)");
        // The neck steered by a held turn.
        made->AddRule("T_MOVE_NECK", "T_ROTATE_RIGHT,TRUE:B(A,1,FALSE)");
        made->AddRule("T_MOVE_NECK", "T_WALK_FORWARD,TRUE:B(A,1,FALSE)");
        return made;
    }();
    return *logic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteReader in(data, size);
    testkit::FakeClock fake(1000);
    GW32BaseTime clock;
    testkit::Ref<j4Transform> root = testkit::MakeNode<j4Transform>("Matador");
    testkit::Ref<j4Transform> bullNode = testkit::MakeNode<j4Transform>("Toro");
    bullNode->SetTranslate(Vector3D{3.0f, 0.0f, 4.0f});
    testkit::FakeBull bull;
    DAvezod torero;
    torero.Data().root = root.get();
    torero.SetClock(&clock);
    torero.SetBull(&bull, bullNode.get(), bullNode.get());
    const int phase = 2 + in.Byte() % 3;
    Check(torero.SetTercio(phase), "tercio refused");
    DUdizazOZ* controller = torero.GetController();
    Check(controller != nullptr, "no controller");
    DAvezodData& d = torero.Data();
    const float top = TopSpeed(d.records) + 1e-4f;

    GInputLogic& logic = Logic();
    std::uint32_t ms = 1000;
    int frames = 0;
    while (!in.Done() && frames++ < 400) {
        ms += std::min(500u, in.Byte() * 2u);
        const int count = in.Byte() % 4;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t which = in.Byte();
            const std::uint8_t cursorByte = in.Byte();
            const std::uint8_t hold = in.Byte();
            const auto rules = logic.GetRules(kActions[which % std::size(kActions)]);
            GInputLogicEvent event(&logic, rules[(which / std::size(kActions)) % rules.size()]);
            GInputButton button("D");
            button.value = 1;
            button.heldPolls = hold;
            event.GetData().AddButton(&button);
            GInputCursor cursor("MOUSE");
            if (cursorByte != 0) {
                cursor.x = static_cast<float>(static_cast<std::int8_t>(cursorByte)) / 64.0f;
                cursor.y = static_cast<float>(static_cast<std::int8_t>(cursorByte ^ 0x5A)) / 64.0f;
                cursor.scale = cursorByte & 1 ? 0.0f : static_cast<float>(cursorByte % 7 + 1);
                event.GetData().AddCursor(&cursor);
            }
            controller->Notify(event);
        }
        fake.Set(ms);
        torero.Update();

        Check(controller->GetState() != nullptr, "no current state");
        Check(Finite(root->Translate) && Finite(root->Rotate), "root not finite");
        Check(std::isfinite(d.turnSpeed), "turn speed not finite");
        Check(std::fabs(d.forwardSpeed) <= top && std::fabs(d.lateralSpeed) <= top, "speed beyond the tops");
        Check(d.neckYaw > -DAvezodActions::kNeckYawLimit && d.neckYaw < DAvezodActions::kNeckYawLimit,
              "neck yaw beyond its limits");
        Check(d.neckPitch > DAvezodActions::kNeckPitchLow && d.neckPitch < DAvezodActions::kNeckPitchHigh,
              "neck pitch beyond its limits");
    }
    torero.Unload();
    return 0;
}
