#pragma once
// GBullContext: what the bull's state machine shares between its states and
// charges: the nine state objects, the controller driving them, the event
// last handed to a state, the current and previous clip ids and the clip
// table. Each bull owns one, so two bulls (or two tests) never see each
// other's machine; the blackboard points to it.
#include <memory>

#include "game/bull/GBullClipTable.h"
#include "platform/rand15.h"

class GBullAI;
class GBullEvent;
class GFSMBullGenericState;
class GFSMBullInitial;
class GFSMBullStanding;
class GFSMBullThreating;
class GFSMBullAttack;
class GFSMBullMoving;
class GFSMBullFixedMove;
class GFSMBullAborting;
class GFSMBullDying;
class GFSMBullCharge;

class GBullContext {
public:
    explicit GBullContext(plat::Rand15Generator& random = plat::ProgramRand15());
    ~GBullContext();
    GBullContext(const GBullContext&) = delete;
    GBullContext& operator=(const GBullContext&) = delete;

    // rand() of the shared 15-bit generator.
    int Rand() { return random->Next(); }
    // rand() / 32767.
    float Unit() { return static_cast<float>(random->Next()) / 32767.0f; }
    // rand() * n / 32767, the choice among n (n itself on the top draw).
    int Choice(int n) { return random->Next() * n / 32767; }

    GBullAI* ai = nullptr;
    GBullEvent* event = nullptr;
    int currentClip = 0;
    int previousClip = 0;
    GBullClipTable clipTable;
    plat::Rand15Generator* random;

    std::unique_ptr<GFSMBullInitial> initial;
    std::unique_ptr<GFSMBullStanding> standing;
    std::unique_ptr<GFSMBullThreating> threating;
    std::unique_ptr<GFSMBullAttack> attack;
    std::unique_ptr<GFSMBullMoving> moving;
    std::unique_ptr<GFSMBullFixedMove> fixedMove;
    std::unique_ptr<GFSMBullAborting> aborting;
    std::unique_ptr<GFSMBullDying> dying;
    std::unique_ptr<GFSMBullCharge> charge;
};

// The switch: OnExit of the current state of the context's controller (when
// there is one), then the new state's OnEnter with the controller's
// animation controller and the stored event.
bool ChangeBullState(GBullContext& context, GFSMBullGenericState* state);
