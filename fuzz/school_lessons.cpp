// The loaded school under whatever the player, the torero and the cart send
// it: the bytes become input actions, pase events (distances of any kind,
// not-a-number included), cart events, pauses, resumes, lesson choices (any
// name, any category), career switches and frames. Nothing may crash or
// hang, and after every command: one current state of the nine, the school
// state 0 to 3, the lesson counter 0 to 17, the attempt score 0 to 100.
//
// Bytes: per command an op byte and two argument bytes. The school is
// started once and kept for every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/GInputRule.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/school/GCarreton.h"
#include "game/school/GCarretonParams.h"
#include "game/torero/DAvezod.h"
#include "testkit/SchoolArena.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "school_lessons: %s\n", what);
        std::abort();
    }
}

testkit::SchoolArena* Arena()
{
    static std::unique_ptr<testkit::SchoolArena> arena = [] {
        auto a = std::make_unique<testkit::SchoolArena>();
        if (!a->ready || !a->Start()) a.reset();
        return a;
    }();
    return arena.get();
}

constexpr const char* kActions[] = {"BF_EXIT", "HELP", "T_CITE_START", "T_CITE_END", "T_PASE1", "T_PASE1_END",
                                    "T_VERONICA_RIGHT", "T_WALK_FORWARD", "T_ROTATE_RIGHT", "T_DERECHAZO",
                                    "T_MATAR", "T_CITE_BANDERILLAS_NORMAL", "NOACTION"};
constexpr const char* kPases[] = {"Ver\xF3nica", "Navarra", "Matar", "Picar", "Clavar", "Derechazo", "Abaniqueo",
                                  "Kikirik\xED", "Tel\xE9" "fono", "Portagayola", "", "Nada"};

void CheckInvariants(GEscuelaParams& p)
{
    GEscuelaAI& ai = *p.ai;
    const GEscuelaState* states[] = {&ai.banderillas, &ai.capote, &ai.muerte, &ai.muleta, &ai.picador,
                                     &ai.script, &ai.ui, &ai.transition, &ai.toreroScript};
    bool known = false;
    for (const GEscuelaState* s : states) known = known || ai.Current() == s;
    Check(known, "the current state is one of the nine");
    Check(p.schoolState >= 0 && p.schoolState <= 3, "school state 0 to 3");
    Check(p.lessonCounter >= 0 && p.lessonCounter <= kLessonCount, "lesson counter 0 to 17");
    Check(p.attemptScore >= 0 && p.attemptScore <= 100, "attempt score 0 to 100");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testkit::SchoolArena* arena = Arena();
    if (!arena) {
        return 0;
    }
    GEscuelaParams& p = arena->P();
    GEscuelaAI& ai = arena->AI();
    fuzz::ByteReader in(data, size);
    int commands = 0;
    while (!in.Done() && commands++ < 64) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t a = in.Byte();
        const std::uint8_t b = in.Byte();
        switch (op % 9) {
        case 0: {
            GInputRule rule;
            rule.name = kActions[a % std::size(kActions)];
            GInputLogicEvent event(&arena->logic, &rule);
            ai.Notify(event);
            break;
        }
        case 1: {
            DAvezodBullFightEvent event(p.torero.get(), TORERO_PASE_SCORED);
            event.pase = a;
            event.distance = fuzz::ByteReader(&b, 1).Any();
            ai.Notify(event);
            break;
        }
        case 2: {
            DAvezodBullFightEvent event(p.torero.get(), a % 2 ? TORERO_PASE_UNSCORED : TORERO_KILL_RESULT);
            event.result = b % 2;
            ai.Notify(event);
            break;
        }
        case 3: {
            const std::uint32_t id = kEventCartScore + a % 3;
            GCarretonEvent event(&p.cart->Params(), id, static_cast<std::int8_t>(b));
            ai.Notify(event);
            break;
        }
        case 4:
            arena->school.Pause();
            break;
        case 5:
            arena->school.Resume();
            break;
        case 6: {
            // Any category; a known name, or the bytes as a name.
            const std::int32_t category = static_cast<std::int8_t>(a) % 8;
            std::string name = b < 200 ? kPases[b % std::size(kPases)] : std::string(1, static_cast<char>(b));
            arena->school.SelectLesson(category, name.c_str());
            break;
        }
        case 7:
            arena->school.SetCareerMode(a % 2 != 0);
            break;
        default:
            for (int i = 0; i < 1 + a % 40; ++i) arena->Frame();
            break;
        }
        CheckInvariants(p);
    }
    // The next input starts from the banner state, running.
    arena->school.Resume();
    p.careerMode = false;
    ai.ChangeState(&ai.ui);
    CheckInvariants(p);
    return 0;
}
