// The corrida's reactions to the events of its actors, its ring and the
// input actions; its debug keys and its camera modes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Renderer.h"
#include "framework/GApplication.h"
#include "framework/GInputLogic.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GBullBlood.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBullFight.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCorridaRules.h"
#include "game/corrida/GLittleUI.h"
#include "game/corrida/GPicadorBullFightEvent.h"
#include "game/corrida/GPresident.h"
#include "game/corrida/GTercio1.h"
#include "game/corrida/GTercioLate.h"
#include "game/records/GScoreCard.h"
#include "game/records/GScoreTables.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4CustomElements.h"
#include "game/shell/GJ4Fader.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"

namespace {

using namespace corrida;

// The slot number goes to ShowViewport, and DumpTextureList counts the same slots from 0 to 7.
constexpr int kViewportHud = 3;

// The actions OnDebugKey knows, by index; the ones above "BF_TV_ALIGN" act
// only in test mode.
constexpr const char* kDebugActions[] = {
    "BF_EXIT",           "BF_OBJ",
    "BF_TV1",            "BF_TV2",
    "BF_TV3",            "BF_TV4",
    "BF_BULL",           "BF_TV_ALIGN",
    "BF_CAPTURE_SCREEN", "BF_TRY_TO_DO",
    "BF_TRY_TO_DO2",     "BF_SCR_PASEILLO",
    "BF_SCR_VUELTARUEDO", "BF_SCR_ENTREGAPREMIOS",
    "BF_SCR_SALIDAMULILLAS", "BF_SCR_SALIDAHOMBROS",
    "BF_TEXTURE_LIST",
};
// Also the result of a failed search in OnDebugKey: an unknown name ends at this index, beyond the
// last entry, and so matches no case of its switch.
constexpr int kDebugActionCount = static_cast<int>(std::size(kDebugActions));
constexpr int kLastPlayerAction = 7;  // "BF_TV_ALIGN"
// Indices 11 to 15 must stay together and in the order of kJumps in OnDebugKey, which is read at
// index - 11. Moving a row of kDebugActions means moving these constants, the case labels and
// kJumps with it.
constexpr int kFirstCeremonyJump = 11;
constexpr int kLastCeremonyJump = 15;

// True wherever the part stands in the name, not only at its start, so the order of the tests in
// RouteAction decides where a name with two matching parts goes.
bool Contains(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

// Null when there is no card or the card has no score for the tercio; callers then skip the record
// and carry on with the rest of the event.
GScoreRecordList* TercioRecords(GScoreCard* card, std::int32_t tercio)
{
    GTercioScore* score = card ? card->GetTercioScore(static_cast<std::uint32_t>(tercio)) : nullptr;
    return score ? &score->GetRecords() : nullptr;
}

}  // namespace

// Adjacent literals are joined at compile time, so the key must be a literal too: "F3" becomes
// "NOACTION,FALSE:B(F3,1,TRUE)".
#define BF_KEY(action, key) {action, "NOACTION,FALSE:B(" key ",1,TRUE)"}
// The part before the underscore decides who gets the action: RouteAction sends "BF_" names to
// OnDebugKey and "BR_" names to the ring. OnDebugKey compares the whole name, so a "BF_" spelling
// must agree with kDebugActions letter for letter.
const GComboRow GBullFight::kDebugKeys[GBullFight::kDebugKeyCount] = {
    BF_KEY("BF_OBJ", "F3"),
    BF_KEY("BF_TV1", "F5"),
    BF_KEY("BF_TV2", "F6"),
    BF_KEY("BF_TV3", "F7"),
    BF_KEY("BF_TV4", "F8"),
    BF_KEY("BF_BULL", "F9"),
    BF_KEY("BF_CAPTURE_SCREEN", "ADD"),
    BF_KEY("BF_HELP", "F1"),
    BF_KEY("BF_EXIT", "ESCAPE"),
    BF_KEY("BF_TRY_TO_DO", "K"),
    BF_KEY("BF_TRY_TO_DO2", "T"),
    BF_KEY("BF_SCR_PASEILLO", "C"),
    BF_KEY("BF_SCR_VUELTARUEDO", "V"),
    BF_KEY("BF_SCR_ENTREGAPREMIOS", "B"),
    BF_KEY("BF_SCR_SALIDAMULILLAS", "N"),
    BF_KEY("BF_SCR_SALIDAHOMBROS", "M"),
    BF_KEY("BR__AUDIENCE_WHISPER", "1"),
    BF_KEY("BR__AUDIENCE_APPLAUSEDOWN", "2"),
    BF_KEY("BR__AUDIENCE_APPLAUSEUP", "3"),
    BF_KEY("BR__AUDIENCE_HISSING", "4"),
    BF_KEY("BR__AUDIENCE_WAVING", "5"),
    BF_KEY("BR__TORILERO_CHANGE", "6"),
    BF_KEY("BR__CABALLO_CHANGE", "8"),
    BF_KEY("BR__SHOWSHAWL", "9"),
    BF_KEY("BR__REVERENCE", "0"),
    BF_KEY("BR__ORCHESTRAPLAY", "7"),
    BF_KEY("BR__CHANGEVIEWPORT", "F10"),
    BF_KEY("BF_TEXTURE_LIST", "F12"),
};
#undef BF_KEY

// Works once, by the bloodShown_ latch, so each wound may call it. The latch stays open while the
// option is off, so a later wound still shows blood if the option has been turned on by then.
void GBullFight::ShowBlood()
{
    if (blood_ && config_ && config_->IsBloodOn() && !bloodShown_) {
        blood_->ShowBlood(true);
        bloodShown_ = true;
    }
}

// The share is in percent of the current tercio: 100 puts its clock at the end, 98 just before it.
void GBullFight::JumpClock(float share)
{
    clock_.JumpTo(currentTercio_, share);
}

// Turns an event into calls on the score card, the tercio, the audience, the display and the
// clock. The casts are unchecked: each relies on the event id belonging to that event class, so a
// new case must cast to the class that sends its id.
void GBullFight::Notify(const GEvent& event)
{
    // Events that come during a pause are dropped, not kept for later; this includes input
    // actions, as they arrive here too.
    if (paused_) {
        return;
    }
    const std::int32_t t = currentTercio_;
    GAudience* audience = ring_ ? ring_->GetAudience() : nullptr;
    switch (event.GetId()) {
    case TORERO_PASE_SCORED: {
        const auto& pase = static_cast<const DAvezodBullFightEvent&>(event);
        if (t == 1) {
            ScorePase(pase.pase, pase.distance);
        } else if (t == 2) {
            // Pase 0 writes no record, but the banderillas below are still reported to the tercio.
            if (pase.pase != 0) {
                if (GScoreRecordList* records = TercioRecords(card_, 2)) {
                    // Only 1 and 2 have a count class: two banderillas give kCountTwo, while 0 or
                    // 3 are recorded with 0.
                    const std::uint8_t count = pase.banderillas == 1   ? kCountOne
                                               : pase.banderillas == 2 ? kCountTwo
                                                                       : 0;
                    records->Add(static_cast<std::uint32_t>(pase.pase), 0, 0, count, 0);
                }
            }
            if (tercio2_) {
                // Negative counts become 0 first; cast straight to unsigned, -1 would turn into
                // 4294967295.
                tercio2_->AddBanderillas(static_cast<std::uint32_t>(pase.banderillas < 0 ? 0 : pase.banderillas));
            }
            ShowBlood();
        } else if (t == 3) {
            // The kill is a pase as well: after the tercio is told of it, it goes through
            // ScorePase below like the others and gets its timing and distance class.
            if (pase.pase == static_cast<std::int32_t>(kKillItem)) {
                if (tercio3_) {
                    tercio3_->SetKilled(1);
                }
                ShowBlood();
                if (audience) {
                    audience->SetReaction(5, 80);
                }
            }
            ScorePase(pase.pase, pase.distance);
            ++scoredPaseCounter_;
        }
        if (audience) {
            audience->RequestOle();
        }
        // About one scored pase in five moves the public. The number is drawn before the audience
        // is tested, so the random sequence advances the same way with or without one.
        if (random_.Next() % 5 == 0 && audience) {
            audience->RequestPublic(1);
        }
        break;
    }
    case TORERO_PASE_UNSCORED: {
        const auto& pase = static_cast<const DAvezodBullFightEvent&>(event);
        // A failed attempt leaves no record on the card, but the tercio must hear of it: as a run
        // with 0 banderillas in the second, as a failed kill in the third.
        if (t == 2 && tercio2_) {
            tercio2_->AddBanderillas(0);
        } else if (t == 3 && pase.pase == static_cast<std::int32_t>(kKillItem) && tercio3_) {
            tercio3_->AddFailedKill();
        }
        if (random_.Next() % 5 == 0 && audience) {
            audience->RequestPublic(-1);
        }
        break;
    }
    case TORERO_PROGRESS:
        if (hud_) {
            // The inner cast drops the fraction, so the display gets whole steps: 42.9 is shown as
            // 42.
            hud_->ShowPower(true, static_cast<float>(
                                      static_cast<int>(static_cast<const DAvezodBullFightEvent&>(event).progress)));
        }
        break;
    case TORERO_KILL_RESULT:
        if (tercio3_) {
            const std::uint8_t running = static_cast<const DAvezodBullFightEvent&>(event).result;
            // Both the start and the end of the attempt come through here. Only a non-zero result,
            // the start, marks the kill as begun and resets president and orchestra; the end
            // leaves killBegun_ set.
            tercio3_->SetKillInProgress(running);
            if (running) {
                killBegun_ = true;
                if (ring_ && ring_->GetPresident()) {
                    ring_->GetPresident()->Reset();
                }
                if (ring_ && ring_->GetOrchestra()) {
                    ring_->GetOrchestra()->Reset();
                }
            }
        }
        break;
    case TORERO_BANDERILLAS_RESULT:
        if (tercio2_) {
            tercio2_->SetRunInProgress(static_cast<const DAvezodBullFightEvent&>(event).result);
        }
        break;
    case TORERO_SHELTERED:
        if (t == 2) {
            // Once he is sheltered the second tercio has nothing to wait for, so its clock goes to
            // the end.
            JumpClock(100.0f);
        }
        break;
    case BULL_FIGHT_EXIT:
        if (tercio_ && t == 1) {
            if (ring_) {
                ring_->AnimateGate(1, false);
            }
            // Opens the way for camera mode 3, which SetCameraMode refuses until the bull is out.
            bullOut_ = true;
        }
        break;
    case BULL_FIGHT_CONTACT:
        // One exposure costs one hit: the flag is cleared after the hit, so further contacts do
        // nothing until he is exposed again.
        if (torero_ && torero_->IsExposed()) {
            torero_->TakeHit();
            if (audience) {
                audience->SetReaction(6, 90);
            }
            torero_->ClearExposed();
        }
        break;
    case BULL_FIGHT_SWORD_MISSED:
    case BULL_FIGHT_ABORT:
        if (audience) {
            audience->SetReaction(7, 95);
        }
        break;
    case BULL_FIGHT_DEAD:
        // The display and the inset go before the fade, the game view only after it. Without a
        // fader the game view stays on.
        JumpClock(100.0f);
        ShowViewport(kViewportHud, false);
        ShowViewport(kViewportInset, false);
        if (GJ4Fader* fader = renderer_ ? renderer_->GetFader() : nullptr) {
            fader->Start(1, 1);
            fader->RunToEnd();
            ShowViewport(kViewportHud, false);
            ShowViewport(kViewportGame, false);
        }
        break;
    case BULL_FIGHT_FIXED_MOVE:
        if (t == 1) {
            // This also hands the controls to the picador, since SetCameraMode sets
            // controlledActor_ to the mode; the torero is sent to idle because he gets no more
            // input.
            SetCameraMode(2, 3);
            if (torero_) {
                torero_->ReturnToIdle(0);
            }
            if (tercio1_) {
                tercio1_->SetPicadorGate(0);
            }
        }
        break;
    case BULL_FIGHT_AT_GATE:
        if (t == 1 && tercio1_) {
            tercio1_->OnBullAtGate();
        }
        break;
    case PICADOR_SALIDA_DONE:
        if (t == 1 && bull_) {
            bull_->RequestFixedMove();
        }
        break;
    case PICADOR_ENTRADA:
        if (t == 1) {
            // Sent every frame of his ride out: the camera turns once; the
            // clock is held at 98 % until he has gone, or for as long as an
            // actor may hold it, should he never reach the gate.
            if (!picadorGone_) {
                // Mode 1 gives the controls back to the torero along with the camera. The flag
                // keeps the later frames from restarting the camera transition.
                SetCameraMode(1, 3);
                picadorGone_ = true;
            }
            if (picadorHold_.Holds()) {
                JumpClock(98.0f);
            }
        }
        break;
    case PICADOR_PICA_LEVEL:
        if (hud_) {
            hud_->ShowPower(true, static_cast<float>(static_cast<const GPicadorBullFightEvent&>(event).value));
        }
        break;
    case PICADOR_PICA_DONE: {
        const auto& pica = static_cast<const GPicadorBullFightEvent&>(event);
        // Written directly rather than through ScorePase: a pica is recorded by its place, with no
        // timing or distance class, and shows no icon.
        if (GScoreRecordList* records = TercioRecords(card_, t)) {
            records->Add(kPicaItem, 0, pica.nearBarrier ? kPlaceCloseBarreras : kPlaceBetweenLines, 0, 0);
        }
        ShowBlood();
        if (tercio1_) {
            tercio1_->AddPica(1);
        }
        break;
    }
    case PICADOR_PICA_MISSED:
        if (tercio1_) {
            // A miss is still reported, as 0, and differs from a hit in leaving no record and no
            // blood.
            tercio1_->AddPica(0);
        }
        if (audience) {
            audience->RequestPublic(-1);
        }
        break;
    case kEventBullRing:
        if (tercio_ && t == 1 && bull_ && static_cast<const GBullRingBullFightEvent&>(event).GetCode() == 0x101) {
            bull_->Activate();
        }
        break;
    case kEventInputAction:
        RouteAction(static_cast<const GInputLogicEvent&>(event));
        break;
    default:
        break;
    }
}

void GBullFight::RouteAction(const GInputLogicEvent& event)
{
    // These tests stand before all routing, so a ceremony or a locked torero also silences the
    // debug and ring keys.
    if (inCeremony_ || event.GetRule() == nullptr || (torero_ && torero_->IsInputLocked())) {
        return;
    }
    const std::string& name = event.GetActionName();
    // Debug and ring names are taken out first and return at once, so one that also contains "T_"
    // or "P_" cannot reach an actor.
    if (Contains(name, "BF_")) {
        OnDebugKey(event, 0);
        return;
    }
    if (Contains(name, "BR_")) {
        if (ring_) {
            ring_->OnAction(event, 0);
        }
        return;
    }
    // Only the actors' actions depend on the state; the debug and ring actions above pass in any
    // state.
    const std::int32_t state = machine_->GetState();
    if (state < kStateTercio1 || state > kStateTercio3) {
        return;
    }
    // controlledActor_ holds the last camera mode that was set. Modes 3 and 4 match neither
    // branch, so nobody is steered while the camera is on the bull.
    if (controlledActor_ == 1 && Contains(name, "T_")) {
        if (torero_) {
            torero_->Model().OnAction(event, 0);
        }
    } else if (controlledActor_ == 2 && (Contains(name, "P_") || Contains(name, "T_"))) {
        // The picador takes "T_" names too, so the torero's actions work for him as well.
        if (picador_) {
            picador_->Model().OnAction(event, 0);
        }
    }
}

// Records a pase with its timing and distance class, then shows its name and icon. False means
// only that the pase was 0; a missing card or display still gives true.
bool GBullFight::ScorePase(std::int32_t pase, float distance)
{
    if (pase == 0) {
        return false;
    }
    const std::int32_t t = currentTercio_;
    // The class comes from the clock as it stands now, so a pase must be scored before its event
    // jumps the clock.
    const std::uint8_t timing = TimingClass(clock_.GetPercent(t), static_cast<std::uint32_t>(t));
    if (GScoreRecordList* records = TercioRecords(card_, t)) {
        records->Add(static_cast<std::uint32_t>(pase), timing, 0, 0, DistanceClass(distance));
    }
    const std::uint32_t icon = GetItemIcon(static_cast<std::uint32_t>(pase));
    // A pase without an icon leaves the name and icon of the previous one as they were.
    if (hud_ && icon != 0) {
        hud_->SetPaseName(GetItemName(static_cast<std::uint32_t>(pase)));
        hud_->SetPaseIcon(static_cast<std::int32_t>(icon));
        hud_->ShowPaseIcon(true);
    }
    return true;
}

// Rebuilds the whole key table in order: clear, register the debug rows, bind the player's keys,
// define the combos. The clearing comes first because a failure further on does not bring the old
// combos back.
bool GBullFight::DefineDebugKeys()
{
    if (tercio_ == nullptr) {
        return false;
    }
    if (GInputLogic* logic = application_ ? application_->GetInputLogic() : nullptr) {
        logic->Clear();
    }
    if (!tercio_->RegisterCombos(kDebugKeys, kDebugKeyCount) || !tercio_->BindPlayerKeys()) {
        return false;
    }
    return tercio_->DefineCombos();
}

// Returns true in every case, also for names it ignores.
bool GBullFight::OnDebugKey(const GInputLogicEvent& event, int)
{
    if (event.GetRule() == nullptr) {
        return true;
    }
    const std::string& name = event.GetActionName();
    int index = 0;
    while (index < kDebugActionCount && name != kDebugActions[index]) {
        ++index;
    }
    // Outside test mode only indices 0 to 7 pass: "BF_CAPTURE_SCREEN", at 8, stops here, and so
    // does an unknown name at 17.
    if (!testMode_ && index > kLastPlayerAction) {
        return true;
    }
    // The fade is run before the switch sets pendingEvent_, so the picture has been faded by the
    // time the jump is requested.
    if (index >= kFirstCeremonyJump && index <= kLastCeremonyJump) {
        if (GJ4Fader* fader = renderer_ ? renderer_->GetFader() : nullptr) {
            fader->Start(1, 4);
            fader->RunToEnd();
        }
    }
    switch (index) {
    case 0:
        if (!inCeremony_) {
            SendCode(BFE_LEAVE);
        }
        break;
    case 1:
        // Goes back to the torero or the picador, whichever was followed last, since mode 3 leaves
        // lastCameraMode_ alone and mode 4 sets it to 1.
        SetCameraMode(lastCameraMode_, 3);
        break;
    case 2:
    case 3:
    case 4:
    case 5: {
        // Indices 2 to 5 become ring cameras 0 to 3, so "BF_TV3" at 4 takes camera 2. The follower
        // is set directly, not through SetCameraMode, so the player keeps control of his actor.
        GJ4ObjBase* place = ring_ ? ring_->GetCamera(index - 2) : nullptr;
        if (follower_ && place && place->GetNode()) {
            follower_->SetMode(2);
            follower_->SetLocked(true);
            follower_->SetGoal(place->GetNode()->Translate, true);
        }
        break;
    }
    case 6:
        SetCameraMode(3, 3);
        break;
    case 8:
        CaptureScreen(window_);
        break;
    case 9: {
        const int r = random_.Next();
        const std::int32_t t = currentTercio_;
        // Picks an item from the range of the tercio: 35 to 47, 52 to 54 or 69 to 83. A draw of 27
        // gives 36 in the first, 52 in the second and 81 in the third.
        const std::int32_t pase = t == 1 ? 35 + r % 13 : t == 2 ? 52 + r % 3 : 69 + r % 15;
        ScorePase(pase, 0.0f);
        break;
    }
    case 10:
        JumpClock(80.0f);
        break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
        // The first entry is its state itself, the others are the number just below their
        // ceremony's state, so the order of the state constants matters. Index 13 reads entry 2,
        // kStateTrophies - 1.
        constexpr std::int32_t kJumps[] = {kStateStart, kStateLap - 1, kStateTrophies - 1, kStateMules - 1,
                                           kStateShoulders - 1};
        pendingEvent_ = kJumps[index - kFirstCeremonyJump];
        break;
    }
    case 16:
        DumpTextureList();
        break;
    default:
        break;
    }
    return true;
}

// Sets the follower up for an actor and makes the mode the controlled actor. On false, for want of
// a camera, an actor or a bull in the ring, the controls and lastCameraMode_ stay as they were. An
// unlisted mode changes no follow settings but still becomes controlledActor_.
bool GBullFight::SetCameraMode(int mode, int followMode)
{
    GJ4Follower* camera = follower_.get();
    if (camera == nullptr) {
        return false;
    }
    // Must run before a mode saves the flag again. Going from mode 2 to 3 with the flag first
    // true, this puts true back and mode 3 saves true; without it mode 3 would save the false set
    // by mode 2, and the true would be lost.
    if (alongLineRestore_) {
        camera->SetAlongLine(savedAlongLine_);
        alongLineRestore_ = false;
    }
    auto nodeOf = [](GJ4ObjBase* object) { return object ? object->GetNode() : nullptr; };
    j4Transform* bullNode = bull_ ? bull_->GetNode() : nullptr;
    // Writes every follow setting at once, so that nothing of the previous mode remains; captures
    // by reference, so it is for use within this call only.
    const auto follow = [&](bool locked, j4Transform* followed, const Vector3D& offset, float speed, float turn,
                            float probe, j4Transform* target, j4Transform* aim) {
        camera->SetMode(static_cast<std::uint32_t>(followMode));
        camera->SetLocked(locked);
        camera->SecondActor = followed;
        camera->SetOffset(offset);
        camera->MoveSpeed = speed;
        camera->TurnSpeed = turn;
        camera->SetProbeDistance(probe);
        camera->Target = target;
        camera->Aim = aim;
    };
    switch (mode) {
    case 1:
    case 2:
        if (mode == 1 && !torero_) {
            return false;
        }
        if (mode == 2 && !picador_) {
            return false;
        }
        camera->ResetTransition();
        if (mode == 1) {
            // The bull is the second actor, so the view keeps both in relation; the camera targets
            // the torero's body but aims at his neck.
            follow(false, bullNode, Vector3D{0.0f, 1.8f, -5.0f}, 8.0f, 1.0f, 5.5f, nodeOf(torero_->GetMainObject()),
                   nodeOf(torero_->GetNeckObject()));
        } else {
            follow(false, bullNode, Vector3D{0.0f, 1.0f, -5.0f}, 8.0f, 1.0f, 4.0f, nodeOf(picador_->GetMainObject()),
                   picador_->GetStaticCameraRef());
            // Behind the horse, not on the line from the bull through him:
            // there the horse stands between the camera and the bull it
            // waits for. The line comes back with the next camera mode.
            savedAlongLine_ = camera->IsAlongLine();
            alongLineRestore_ = true;
            camera->SetAlongLine(false);
        }
        lastCameraMode_ = mode;
        camera->SetSideFlags();
        // An avoidance still under way from the previous view is dropped, so that the new one
        // starts without it.
        if (camera->GetAvoidState() != GJ4Follower::kFree) {
            camera->ClearModeBits(1);
        }
        break;
    case 3: {
        if (!bull_ || !bullOut_) {
            return false;
        }
        j4Transform* view = bull_->GetCameraNode();
        // One node serves as followed, target and aim, with almost no offset, so the camera rides
        // on the bull and looks from him.
        follow(false, view, Vector3D{0.0f, 0.0f, -0.1f}, 10.0f, 5.0f, 5.5f, view, view);
        savedAlongLine_ = camera->IsAlongLine();
        alongLineRestore_ = true;
        camera->SetAlongLine(false);
        camera->ResetTransition();
        break;
    }
    case 4: {
        if (!bull_) {
            return false;
        }
        camera->ResetTransition();
        follow(true, bullNode, Vector3D{0.0f, 1.0f, -5.0f}, 8.0f, 1.0f, 5.5f, bullNode, bullNode);
        // Mode 4 is not one to return to: "BF_OBJ" after it leads to the torero.
        lastCameraMode_ = 1;
        camera->StartAimTransition();
        // The goal is a place at the ring while the aim stays on the bull. Without that place no
        // goal is set, and the mode still counts as taken.
        GJ4ObjBase* place = ring_ ? ring_->GetCamera(6) : nullptr;
        if (place && place->GetNode()) {
            camera->SetGoal(place->GetNode()->Translate, true);
        }
        break;
    }
    default:
        break;
    }
    controlledActor_ = mode;
    return true;
}

namespace {

// The graph files' textures are plain texture nodes, so the residency is
// asked the way GJ4Texture::GetResidency asks it: no renderer texture yet
// means the texture was never registered with the renderer.
const char* ResidencyText(j4Texture& texture)
{
    // Only the first pixel map is looked at, here and below, so an animated texture is judged by
    // its first picture.
    if (texture.PixelMapHandleArray == nullptr || texture.nAnimationPixelMaps < 1 ||
        texture.PixelMapHandleArray[0] < 1) {
        return "NOT REGISTERED";
    }
    // The texture holds the renderer weakly; the lock keeps it alive for the query, and a renderer
    // already gone counts as not registered.
    const std::shared_ptr<j4Renderer> renderer = texture.Renderer.lock();
    if (!renderer) {
        return "NOT REGISTERED";
    }
    return renderer->GetTextureResidency(texture.PixelMapHandleArray[0]) == 2 ? "RESIDENT" : "NOT RESIDENT";
}

}  // namespace

// Lists the textures of each visible, loaded viewport scene except the inset, with size and
// residency. A texture used by two scenes is counted in both, so the total can exceed what is
// really held.
void GBullFight::DumpTextureList()
{
    std::string report;
    std::size_t totalBytes = 0;
    int totalCount = 0;
    for (int index = 0; index < 8; ++index) {
        GJ4Viewport* viewport = Viewport(index);
        if (index == kViewportInset || viewport == nullptr || !viewport->IsVisible() || viewport->scene == nullptr ||
            !viewport->scene->IsLoaded()) {
            continue;
        }
        // Slots without a heading of their own still get their count and their textures listed.
        const char* heading = index == 0   ? "--- Viewport Scene LOADER        ------------"
                              : index == 2 ? "--- Viewport Scene GAME\t        ------------"
                              : index == 3 ? "--- Viewport Scene LITTLE IU     ------------"
                              : index == 6 ? "--- Viewport Scene BANNERMANAGER ------------"
                              : index == 7 ? "--- Viewport Scene INTERFACE\t    ------------"
                                           : nullptr;
        // New for each viewport, so the count printed below is that of one scene and not a running
        // sum.
        GJ4CustomElements<j4Texture> textures;
        viewport->scene->ForEachGraph(&textures);
        char line[256];
        if (heading) {
            report += heading;
            report += '\n';
        }
        std::snprintf(line, sizeof line, "(%04d) Texture(s)\n", static_cast<int>(textures.Found().size()));
        report += line;
        for (j4Texture* texture : textures.Found()) {
            std::size_t bytes = 0;
            int w = texture->Width;
            int h = texture->Height;
            const int b = texture->BytesPerPixel;
            // The size is reckoned with all its smaller levels: 4 x 2 at 4 bytes gives 32, then 8
            // for 2 x 1 and 4 for 1 x 1, and with the last byte 45. A texture with a side under 2
            // counts as 0.
            if (w >= 2 && h >= 2 && b > 0) {
                bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(b);
                while (w > 1 || h > 1) {
                    // A side that has reached 1 stays there while the other goes on halving; at 0
                    // it would wipe out the size of the remaining levels.
                    w = w > 1 ? w / 2 : 1;
                    h = h > 1 ? h / 2 : 1;
                    bytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(b);
                }
                bytes += 1;
            }
            // snprintf stops at the size of the line, so an overlong name is cut and takes the
            // rest of the line, newline included, with it.
            std::snprintf(line, sizeof line, "Texture %13s %03dx%03dx%02d %08d Bytes %s\n",
                          texture->NodeName.Text() ? texture->NodeName.Text() : "", texture->Width, texture->Height, b,
                          static_cast<int>(bytes), ResidencyText(*texture));
            report += line;
            totalBytes += bytes;
            ++totalCount;
        }
    }
    char totals[128];
    // The space after \xBA is needed: a hex digit right behind it would be read as part of the
    // escape. The kilobytes are rounded down, so 2047 bytes print as 1k.
    std::snprintf(totals, sizeof totals, "N\xBA of textures load : %d \nSize total of memory: %dk\n", totalCount,
                  static_cast<int>(totalBytes / 1024));
    report += totals;
    // The report goes in as an argument, not as the format, because a percent sign in a texture
    // name would otherwise be taken for a conversion.
    plat::DebugPrintf("%s", report.c_str());
}
