/*
 * Runs the second and third acts on a shared base that updates the actors and the notice. Start
 * clears the act's counters and points the bull at the torero, EquipTorero hands him the tool of
 * the act, and ExecuteStep answers the timetable with notices, band and president. The corrida
 * reports banderillas and kill attempts through small setters; of these, only the killed flag
 * changes what the steps do.
 */
#include "game/corrida/GTercioLate.h"

#include "game/corrida/GBullFightCommon.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/corrida/GPresident.h"
#include "game/shell/GJ4Viewport.h"

namespace {

// Lets the step code work without a corrida: the null it returns is accepted by Signal and tested
// by the other users.
GBullRing* Ring(GBullFightCommon* corrida)
{
    return corrida ? corrida->GetBullRing() : nullptr;
}

// The president's shawl after the band stops: the change-of-tercio signal
// and the avisos.
void Signal(GBullRing* ring)
{
    // A null ring is a normal case, not only a guard: GTercio3 passes one after the kill to keep
    // the president quiet.
    if (ring == nullptr) {
        return;
    }
    if (GOrchestra* band = ring->GetOrchestra()) {
        band->Reset();
    }
    ring->RequestPresident(2, true);
}

}  // namespace

bool GTercioLate::Update()
{
    if (corrida_ == nullptr) {
        return false;
    }
    // The first tercio passes true here; these two pass false, which leaves the picador out of the
    // update.
    UpdateActors(false);
    UpdateNotice();
    return true;
}

bool GTercioLate::StopActorEvents()
{
    GCorridaTorero* torero = corrida_ ? corrida_->GetTorero() : nullptr;
    // With no torero there is nothing to stop, so the answer is true. GTercio3 overrides this
    // method and leaves the torero's observing alone.
    return torero == nullptr || torero->StopObservingBullEvents();
}

// Second tercio.

const GComboRow GTercio2::kCombos[kComboCount] = {
    {"T_CITE_BANDERILLAS_JUMP_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_CITE_START:1000,T_CITE_END:1000,T_CITE_START:1000"},
    {"T_CITE_BANDERILLAS_JUMP_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_CITE_START:1000,T_CITE_END:1000,T_CITE_START:1000"},
    {"T_CITE_BANDERILLAS_FOOT_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_CITE_START:1000"},
    {"T_CITE_BANDERILLAS_FOOT_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_CITE_START:1000"},
    {"T_CITE_BANDERILLAS_NORMAL", "EXCLUSIVE,T_CITE_START:1000"},
};

GTercio2::GTercio2(std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
                   GApplicationCommon* application, GBullFightCommon* corrida, GGameConfig* config)
    : GTercioLate(std::move(viewports), window, dataPath, application, corrida, config)
{
    // Five values for the five ids in ExecuteStep, which must be kept in step with them.
    AddSteps({0.0f, 5.0f, 94.0f, 95.0f, 99.0f});
}

bool GTercio2::Start()
{
    // The counters are cleared even when an actor is missing, and Start still returns true then.
    // The bull is moved on to its next tercio only if both he and the torero are there.
    taken_ = 0;
    placed_ = 0;
    runInProgress_ = 0;
    GCorridaTorero* torero = corrida_ ? corrida_->GetTorero() : nullptr;
    GCorridaBull* bull = corrida_ ? corrida_->GetBull() : nullptr;
    if (torero && bull) {
        bull->RegisterTarget(torero->GetMainObject(), LureOf(*torero), GCorridaBull::kTargetTorero);
        bull->SetBanderillasTargets(torero->GetTrasto());
        bull->AdvanceTercio();
    }
    return true;
}

bool GTercio2::EquipTorero()
{
    GCorridaTorero* torero = corrida_ ? corrida_->GetTorero() : nullptr;
    if (torero == nullptr) {
        return false;
    }
    torero->SetTercio(GCorridaTorero::kBanderillas);
    GJ4Viewport* scene = Viewport(kSceneViewport);
    // Failing to load the tool fails the whole setup, though the torero has already been switched
    // to the new tercio by then.
    if (!torero->LoadTrasto(scene ? scene->scene : nullptr, "RIREZI", 0)) {
        return false;
    }
    torero->ObserveBullEvents();
    torero->ReturnToIdle(1);
    return true;
}

bool GTercio2::DefineCombos()
{
    // The table and kComboCount must agree, as the count is passed on without looking at the rows.
    return RegisterCombos(kCombos, kComboCount);
}

bool GTercio2::ExecuteStep(GTercioStep* step, float)
{
    // Only a missing step is refused. Without a corrida or ring the matching cases do nothing and
    // the step still counts as carried out, unlike in GTercio1, which returns false when there is
    // no corrida.
    if (step == nullptr) {
        return false;
    }
    GBullRing* ring = Ring(corrida_);
    switch (step->id) {
    case 1:
        ShowNotice(1);
        break;
    case 2:
        ShowNotice(0);
        break;
    // The president's signal comes at 94 and the band follows in the next step at 95, so the
    // band's reset inside Signal does not cut off the new request.
    case 3:
        Signal(ring);
        break;
    case 4:
        if (ring) {
            ring->RequestOrchestra(2, true);
        }
        break;
    case 5:
        if (GCorridaTorero* torero = corrida_ ? corrida_->GetTorero() : nullptr) {
            torero->ReturnToIdle(0);
        }
        break;
    default:
        break;
    }
    return true;
}

void GTercio2::AddBanderillas(std::uint32_t placed)
{
    // Taken goes up by two however many were placed. Runs that place 2, 1 and 0 leave 6 taken and
    // 3 placed.
    taken_ += 2;
    placed_ += placed;
}

// Third tercio.

const GComboRow GTercio3::kCombos[kComboCount] = {
    {"T_TESTUD_LEFT", "EXCLUSIVE,T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_WALK_FORWARD:1000,T_PASE1:1000"},
    {"T_TELEFONO_RIGHT", "EXCLUSIVE,T_WALK_FORWARD:1000,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_TELEFONO_LEFT", "EXCLUSIVE,T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_DESPRECIO", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_VUELTA_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_VUELTA_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_DERECHAZO", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_NATURAL", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_TIRON", "EXCLUSIVE,T_WALK_FORWARD:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_MATAR", "EXCLUSIVE,T_WALK_FORWARD:1000,T_PASE1:1000"},
    {"T_PEDRESINA", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_DOBLON_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_DOBLON_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_TRINCHERAZO", "EXCLUSIVE,T_WALK_FORWARD:1000,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_KIKIRIKI", "EXCLUSIVE,T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_MOLINETE_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_MOLINETE_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_ABANICO_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_ABANICO_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_PECHO_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_PECHO_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_DOBLON_PECHO_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_DOBLON_PECHO_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_PASE1:1000"},
};

GTercio3::GTercio3(std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
                   GApplicationCommon* application, GBullFightCommon* corrida, GGameConfig* config)
    : GTercioLate(std::move(viewports), window, dataPath, application, corrida, config)
{
    // After the two notice steps come three pairs, 69 and 70, 79 and 80, 89 and 90: a signal
    // first, then the band. The ninth value has no case of its own in ExecuteStep.
    AddSteps({0.0f, 5.0f, 69.0f, 70.0f, 79.0f, 80.0f, 89.0f, 90.0f, 99.0f});
}

bool GTercio3::Start()
{
    // The killed flag must be cleared here, or a tercio started again after a kill would run with
    // its signals and music switched off.
    failedKills_ = 0;
    killed_ = 0;
    killInProgress_ = 0;
    GCorridaTorero* torero = corrida_ ? corrida_->GetTorero() : nullptr;
    GCorridaBull* bull = corrida_ ? corrida_->GetBull() : nullptr;
    if (torero && bull) {
        bull->RegisterTarget(torero->GetMainObject(), LureOf(*torero), GCorridaBull::kTargetTorero);
        bull->AdvanceTercio();
    }
    return true;
}

bool GTercio3::EquipTorero()
{
    GCorridaTorero* torero = corrida_ ? corrida_->GetTorero() : nullptr;
    // A missing torero is the only thing that makes this setup fail. The clips are set, the events
    // observed and the idle pose taken whether or not the tool was loaded.
    if (torero == nullptr) {
        return false;
    }
    torero->SetTercio(GCorridaTorero::kMuleta);
    GJ4Viewport* scene = Viewport(kSceneViewport);
    // A muleta that cannot be loaded does not stop the tercio.
    torero->LoadTrasto(scene ? scene->scene : nullptr, "MULETA", 0);
    SetTrastoClips(*torero, "Trastos\\MO_Muleta_01.GRF");
    torero->ObserveBullEvents();
    torero->ReturnToIdle(1);
    return true;
}

bool GTercio3::DefineCombos()
{
    return RegisterCombos(kCombos, kComboCount);
}

bool GTercio3::ExecuteStep(GTercioStep* step, float)
{
    if (step == nullptr) {
        return false;
    }
    // Once the bull is killed the ring is treated as absent, which silences the avisos and the
    // band in steps 3 to 8 with a single test. Steps 1 and 2 do not use the ring, so the notice is
    // still shown and taken down.
    GBullRing* ring = killed_ ? nullptr : Ring(corrida_);
    switch (step->id) {
    case 1:
        ShowNotice(1);
        break;
    case 2:
        ShowNotice(0);
        break;
    case 3:
    case 5:
    case 7:
        Signal(ring);
        break;
    // These steps ask the orchestra for 4, where the other tercios ask for 2.
    case 4:
    case 6:
    case 8:
        if (ring) {
            ring->RequestOrchestra(4, true);
        }
        break;
    default:
        break;
    }
    return true;
}
