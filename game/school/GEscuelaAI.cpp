/*
 * Drives the school's lessons from the per-frame Update and from events reaching Notify, both of
 * which act on the one current state. Notify turns player actions, torero results and cart results
 * into calls on that state and keeps the attempt's score in the shared GEscuelaParams. Practice
 * states aim the cart on entry, then pass frames and input to the torero or the picador. The
 * transition state sits between scenes: it is entered first, then given its next state, and hands
 * over while the picture is brightening. A passed career lesson sets up the next table row and
 * starts its demonstration.
 */
#include "game/school/GEscuelaAI.h"

#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Transform.h"
#include "framework/GInputLogic.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/school/GCarreton.h"
#include "game/school/GCarretonParams.h"
#include "game/school/GEscuelaParams.h"
#include "game/school/GSchoolInput.h"
#include "game/shell/GJ4Fader.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Renderer.h"
#include "game/torero/DAvezod.h"
#include "game/torero/GPicador.h"
#include "game/torero/GTrapo.h"
#include "game/torero/GTrasto.h"
#include "platform/debug.h"

namespace {

// Observe and StopObserving both walk these lists, so an id added here is subscribed and dropped
// together.
constexpr std::uint32_t kEventTorero[] = {TORERO_PASE_SCORED, TORERO_KILL_RESULT, TORERO_PASE_UNSCORED};
constexpr std::uint32_t kEventCart[] = {kEventCartScore, kEventCartUnused, kEventCartAttemptOver};
constexpr std::uint32_t kPicadorPush = 0x800004;
// Parks the banner state's countdown once it has fired. A running countdown is replaced as soon as
// it reaches 0 or less, so it does not drift down to this value.
constexpr float kMarker = -10000.0f;
constexpr float kFramePace = 0.05f;

GJ4Fader* Fader(GEscuelaParams& p)
{
    return p.renderer ? p.renderer->GetFader() : nullptr;
}

}  // namespace

// ------------------------------------------------------------ the machine

GEscuelaAI::GEscuelaAI(GEscuelaParams& params)
    : banderillas(params),
      capote(params),
      muerte(params),
      muleta(params),
      picador(params),
      script(params),
      ui(params),
      transition(params),
      toreroScript(params),
      params_(params)
{
}

GEscuelaAI::~GEscuelaAI() = default;

// The old state's Exit runs before current_ changes, so what it restores is in place before the
// new state's Enter. Passing the current state exits and re-enters it; passing null leaves the
// machine idle. The results of Enter and Exit are ignored.
void GEscuelaAI::ChangeState(GEscuelaState* state)
{
    if (current_) {
        current_->Exit();
    }
    current_ = state;
    if (current_) {
        current_->Enter();
    }
}

bool GEscuelaAI::ObserveInput()
{
    observingInput_ = Observe(kEventInputAction);
    return observingInput_;
}

// Observe stands left of &&, so each id is tried even after an earlier one failed. The flag is set
// even on a partial failure, so that StopObservindAvezodEvents still drops the ids that did
// succeed.
bool GEscuelaAI::ObserveToreroEvents()
{
    bool ok = true;
    for (std::uint32_t id : kEventTorero) ok = Observe(id) && ok;
    observingTorero_ = true;
    return ok;
}

bool GEscuelaAI::ObserveCartEvents()
{
    bool ok = true;
    for (std::uint32_t id : kEventCart) ok = Observe(id) && ok;
    observingCart_ = true;
    return ok;
}

// The flag makes a repeated call harmless: only the first one after a successful ObserveInput
// reaches StopObserving.
void GEscuelaAI::StopObservingInput()
{
    if (observingInput_) {
        StopObserving(kEventInputAction);
        observingInput_ = false;
    }
}

void GEscuelaAI::StopObservindAvezodEvents()
{
    if (observingTorero_) {
        for (std::uint32_t id : kEventTorero) StopObserving(id);
        observingTorero_ = false;
    }
}

void GEscuelaAI::StopObservingCartEvents()
{
    if (observingCart_) {
        for (std::uint32_t id : kEventCart) StopObserving(id);
        observingCart_ = false;
    }
}

// The follower moves after the state, so it works from this frame's positions. While schoolState
// is 1, neither runs: that frame only drops the input subscription and moves schoolState to 3 or
// 2, so the branch is not taken again until something sets 1.
bool GEscuelaAI::Update()
{
    if (params_.schoolState != 1) {
        const bool result = current_ ? current_->Update() : true;
        if (params_.follower) {
            params_.follower->Update();
        }
        return result;
    }
    StopObservingInput();
    params_.schoolState = params_.IsBannerShown() ? 3 : 2;
    return true;
}

void GEscuelaAI::Notify(const GEvent& event)
{
    GEscuelaParams& p = params_;
    switch (event.GetId()) {
    case kEventInputAction: {
        const auto& action = static_cast<const GInputLogicEvent&>(event);
        // An action without a rule is dropped before its name is looked at.
        if (!action.GetRule()) return;
        const std::string& name = action.GetActionName();
        if (name == "BF_EXIT") {
            if (current_) current_->OnExit();
        } else if (name == "HELP") {
            p.ToggleHelp();
        } else if (current_) {
            current_->OnInput(action, 0);
        }
        return;
    }
    case TORERO_PASE_SCORED: {
        const auto& pase = static_cast<const DAvezodBullFightEvent&>(event);
        // No lesson (banner 31) matches no pase, whatever its item.
        if (p.bannerIndex == kBannerNone || p.bannerIndex != ActionToPaseIndex(static_cast<std::uint32_t>(pase.pase))) {
            return;
        }
        const std::int32_t score = GEscuelaParams::ScoreFromDistance(pase.distance * 0.8f);
        // The best pase of the attempt counts, and only while the cart is clean: scores of 40 and
        // then 25 leave 40. With no cart the score is taken as it is.
        if (!p.cart || p.cart->IsClean()) {
            p.attemptScore = std::max(p.attemptScore, score);
        }
        // Banner 20 reports its score at once; other banners wait for the cart's score event.
        if (p.bannerIndex == 20 && current_) {
            current_->OnScore(p.attemptScore);
        }
        return;
    }
    case TORERO_PASE_UNSCORED:
        if (GEscuelaParams::IsAdornoBanner(p.bannerIndex) && p.cart) {
            p.cart->OnAdornoDone();
        }
        return;
    // Only result 0 in a kill lesson is passed on to the cart; other results need nothing here.
    case TORERO_KILL_RESULT: {
        const auto& kill = static_cast<const DAvezodBullFightEvent&>(event);
        if (kill.result == 0 && p.passCategory == SC_KILL && p.cart) {
            p.cart->OnKillFailed();
        }
        return;
    }
    case kEventCartScore: {
        const auto& cart = static_cast<const GCarretonEvent&>(event);
        p.bannerTime = 0.0f;
        // A cart value below 1 means the torero's own score stands; otherwise the cart's value
        // replaces it, capped at 100. With attemptScore 60, a value of 0 gives 60, 45 gives 45 and
        // 130 gives 100.
        const std::int32_t score = cart.value < 1 ? p.attemptScore : std::min(cart.value, 100);
        p.attemptScore = score;
        if (current_) current_->OnScore(score);
        // Kill lessons are settled right here. In career mode a pass moves to the next lesson and
        // a miss ends the attempt; outside career mode the score is only shown.
        if (p.passCategory == SC_KILL) {
            if (p.careerMode && p.IsPassed(score)) {
                p.RecordScore(score);
                if (p.lessonCounter >= kLessonCount - 1) {
                    p.lessonCounter = kLessonCount;
                    p.FinishSchool();
                } else {
                    ++p.lessonCounter;
                    // The combos are removed by bannerIndex, so this must come before
                    // SetLessonFromTable picks the next lesson.
                    RegisterPaseCombos(false);
                    p.SetLessonFromTable();
                    p.AimFollower();
                    p.SetupTorero();
                    if (p.cart) p.cart->ResetController();
                    p.StartDemonstration();
                }
            } else if (p.careerMode && current_) {
                current_->OnAttemptOver();
            }
        }
        return;
    }
    case kEventCartAttemptOver:
        // The state is told first, while attemptScore still holds the attempt's result; clearing
        // it afterwards lets the next attempt start from 0.
        if (current_) current_->OnAttemptOver();
        p.attemptScore = 0;
        return;
    default:
        return;
    }
}

// Returns false and changes nothing outside career mode or when the score is no pass. Returns true
// both when the next lesson starts and when the last one ends the school.
bool GEscuelaAI::AdvanceLesson(std::int32_t score)
{
    GEscuelaParams& p = params_;
    if (!p.careerMode || !p.IsPassed(score)) {
        return false;
    }
    p.RecordScore(score);
    // Rows count from 0, so kLessonCount - 1 is the last one. Passing it sets the counter to
    // kLessonCount, one past the table, and no further row is read.
    if (p.lessonCounter >= kLessonCount - 1) {
        p.lessonCounter = kLessonCount;
        p.FinishSchool();
        return true;
    }
    ++p.lessonCounter;
    RegisterPaseCombos(false);
    p.SetLessonFromTable();
    p.AimFollower();
    p.SetupTorero();
    if (p.cart) p.cart->ResetController();
    p.StartDemonstration();
    return true;
}

void GEscuelaAI::RestartLessons()
{
    GEscuelaParams& p = params_;
    if (!p.careerMode) {
        return;
    }
    p.lessonCounter = 0;
    p.SetLessonFromTable();
    p.AimFollower();
    p.SetupTorero();
    if (p.cart) p.cart->ResetController();
    p.StartDemonstration();
}

// Works with the lesson already held in the params and reads no table row, so unlike
// RestartLessons it also runs outside career mode.
void GEscuelaAI::StartSelectedLesson()
{
    GEscuelaParams& p = params_;
    p.AimFollower();
    p.SetupTorero();
    if (p.cart) p.cart->ResetController();
    p.StartDemonstration();
}

bool GEscuelaAI::SetupInput()
{
    if (!params_.input) {
        return false;
    }
    // The :: is needed: without it the name would find this member, which takes no arguments, and
    // not the free function.
    return ::SetupInput(*params_.input, params_.config);
}

bool GEscuelaAI::RegisterPaseCombos(bool add)
{
    if (!params_.input) {
        return false;
    }
    return ::RegisterPaseCombos(*params_.input, params_.bannerIndex, add);
}

// The returned pointer refers to a member of this machine: it stays valid as long as the machine
// does and must not be deleted.
GEscuelaState* GEscuelaAI::PracticeState(std::int32_t category)
{
    switch (category) {
    case SC_BANDERILLAS: return &banderillas;
    case SC_CAPOTE: return &capote;
    case SC_KILL: return &muerte;
    case SC_MULETA: return &muleta;
    case SC_PICADOR: return &picador;
    default: return &ui;
    }
}

// ------------------------------------------------------- practice states

void GEscuelaStatePractice::OnExit()
{
    params_.Leave();
}

void GEscuelaStatePractice::OnScore(std::int32_t score)
{
    params_.ShowScore(score);
}

void GEscuelaStatePractice::OnAttemptOver()
{
    params_.EndAttempt();
}

// The torero moves before the cart, so the cart reacts to his position of the same frame.
bool GEscuelaStatePractice::Update()
{
    if (params_.torero) params_.torero->Update();
    if (params_.cart) params_.cart->Update();
    params_.UpdateScoreBlink();
    return true;
}

bool GEscuelaStatePractice::OnInput(const GInputLogicEvent& event, int argument)
{
    return params_.torero ? params_.torero->OnAction(event, argument) : true;
}

namespace {

// The cart's lesson: its target, category and banner.
void AimCart(GEscuelaParams& p, j4Transform* target, std::int32_t category)
{
    if (!p.cart) return;
    p.cart->SetTarget(target);
    p.cart->SetCategory(category);
    p.cart->SetBanner(p.bannerIndex);
}

j4Transform* ToreroRoot(GEscuelaParams& p)
{
    return p.torero ? p.torero->Data().root : nullptr;
}

// Falls back step by step: the locator of the torero's GTrapo, else the torero's root when he
// holds another tool or none, else null without a torero.
j4Transform* ToolLocator(GEscuelaParams& p)
{
    auto* trapo = p.torero ? dynamic_cast<GTrapo*>(p.torero->GetTrasto()) : nullptr;
    GJ4ObjBase* locator = trapo ? trapo->GetLocator() : nullptr;
    return locator ? locator->GetNode() : ToreroRoot(p);
}

}  // namespace

bool GEscuelaStateBanderillas::Enter()
{
    params_.PlacePupil();
    AimCart(params_, ToreroRoot(params_), SC_BANDERILLAS);
    // The cart turns ten times slower here than the 0.5 that Exit puts back. The other practice
    // states set no rate of their own, so they depend on that Exit.
    if (params_.cart) params_.cart->SetTurnRate(0.05f);
    return true;
}

bool GEscuelaStateBanderillas::Exit()
{
    if (params_.cart) params_.cart->SetTurnRate(0.5f);
    return true;
}

bool GEscuelaStateCapote::Enter()
{
    params_.PlacePupil();
    AimCart(params_, ToolLocator(params_), SC_CAPOTE);
    if (params_.cart) params_.cart->FaceTarget();
    return true;
}

bool GEscuelaStateCapote::OnInput(const GInputLogicEvent& event, int argument)
{
    // For banner 11 the cite also switches the cart's target; the action still goes on to the
    // torero below.
    if (event.GetActionName() == "T_CITE_START" && params_.bannerIndex == 11 && params_.cart) {
        params_.cart->SelectTarget(1);
    }
    return GEscuelaStatePractice::OnInput(event, argument);
}

// Only the cart is told capote. passCategory is left alone, so Notify still handles the events as
// a kill lesson.
bool GEscuelaStateMuerte::Enter()
{
    params_.PlacePupil();
    // The cart runs the kill's practice as a capote lesson (category 1).
    AimCart(params_, ToolLocator(params_), SC_CAPOTE);
    if (params_.cart && params_.cart->Params().killHelpNode) {
        params_.cart->Params().killHelpNode->Visible = 1;
    }
    return true;
}

bool GEscuelaStateMuerte::Exit()
{
    if (params_.cart && params_.cart->Params().killHelpNode) {
        params_.cart->Params().killHelpNode->Visible = 0;
    }
    return true;
}

bool GEscuelaStateMuleta::Enter()
{
    params_.PlacePupil();
    AimCart(params_, ToolLocator(params_), SC_MULETA);
    if (params_.cart) params_.cart->FaceTarget();
    return true;
}

bool GEscuelaStateMuleta::OnInput(const GInputLogicEvent& event, int argument)
{
    const std::string& name = event.GetActionName();
    // Both cite actions are swallowed, so the torero does not see them in a muleta lesson.
    if (name == "T_CITE_START" || name == "T_CITE_END") {
        return true;
    }
    return GEscuelaStatePractice::OnInput(event, argument);
}

bool GEscuelaStatePicador::Enter()
{
    GJ4ObjBase* main = params_.picador ? params_.picador->GetMainObject() : nullptr;
    AimCart(params_, main ? main->GetNode() : nullptr, SC_PICADOR);
    // Forgets a run cut short by an earlier exit, which would otherwise push the picador on the
    // first update.
    launched_ = false;
    return true;
}

bool GEscuelaStatePicador::Update()
{
    if (params_.picador) params_.picador->Update();
    if (params_.cart) params_.cart->Update();
    params_.UpdateScoreBlink();
    if (!params_.cart) return true;
    // Detects the end of a cart run: launched_ turns true on the first update that sees the cart
    // launched, and the first later update that sees it stopped pushes the picador once.
    if (launched_ && !params_.cart->IsLaunched()) {
        params_.PushPicador();
        launched_ = false;
    } else if (!launched_) {
        launched_ = params_.cart->IsLaunched();
    }
    return true;
}

bool GEscuelaStatePicador::OnInput(const GInputLogicEvent& event, int argument)
{
    return params_.picador ? params_.picador->OnAction(event, argument) : true;
}

// ------------------------------------------------------------ banner state

bool GEscuelaStateUI::Enter()
{
    params_.HideActors();
    if (params_.helpOn) {
        params_.SetBannerVisible(true);
        params_.ShowBannerViewport(true);
        params_.LoadBanner();
    } else {
        params_.SetBannerVisible(false);
        params_.ShowBannerViewport(true);
    }
    remaining_ = 3.0f;
    return true;
}

bool GEscuelaStateUI::Update()
{
    // The exact comparison works because the marker is assigned, not computed. With frames of 0.5
    // s the six first updates bring 3.0 down to 0, the seventh calls Leave, and later ones stop
    // here.
    if (remaining_ == kMarker) {
        return true;
    }
    if (remaining_ <= 0.0f) {
        remaining_ = kMarker;
        params_.Leave();
    } else {
        remaining_ -= params_.frameTime;
    }
    return true;
}

// -------------------------------------------------------------- transition

bool GEscuelaStateTransition::Enter()
{
    // Entering clears next_, so SetNext has to follow ChangeState; a completion is not cleared and
    // may be set before or after.
    next_ = nullptr;
    accumulator_ = 0.0f;
    savedStep_ = 0;
    stage_ = 1;
    actorsPending_ = true;
    if (params_.meterNode && params_.meterNode->Visible) {
        params_.HideScore();
    }
    if (GJ4Fader* fader = Fader(params_)) {
        fader->Start(GJ4Fader::kFadeToBlack, 2);
    }
    stage_ = 2;
    return true;
}

void GEscuelaStateTransition::SetNext(GEscuelaState* state)
{
    next_ = state;
    if (!state) {
        params_.Leave();
    }
}

bool GEscuelaStateTransition::Update()
{
    GEscuelaParams& p = params_;
    GJ4Fader* fader = Fader(p);
    // Read before the fader is touched, so the thresholds below use the value from the start of
    // the frame. Without a fader it is 0: the first update does all the dark work and the second
    // enters the next state.
    const std::int32_t remaining = fader ? fader->GetRemaining() : 0;
    // The fader steps once per drawn frame; at high frame rates its step
    // is held back so that a fade lasts about as long as at 20 frames a
    // second.
    if (fader) {
        // With frames of 0.02 s the sum runs 0.02, 0.04, 0.06: the step is 0 for two frames and
        // restored on the third, then held again.
        if (p.frameTime < kFramePace) {
            if (savedStep_ == 0) {
                savedStep_ = fader->step;
                fader->step = 0;
            }
            accumulator_ += p.frameTime;
            if (accumulator_ >= kFramePace) {
                accumulator_ = 0.0f;
                fader->step = savedStep_;
                savedStep_ = 0;
            }
        } else if (savedStep_ != 0) {
            // A slow frame gives a held step back at once, or the fade would stay stopped.
            fader->step = savedStep_;
            savedStep_ = 0;
        }
    }
    if (remaining < 50 && actorsPending_) {
        p.HideActors();
        if (p.torero) p.torero->Unfreeze();
        actorsPending_ = false;
    }
    // While darkening, the actors run only below 45, after they were hidden at 50; while
    // brightening they run in each update.
    if ((remaining < 45 && stage_ != -1) || stage_ == -1) {
        if (p.passCategory == SC_PICADOR) {
            if (p.picador) p.picador->Update();
        } else if (p.passCategory != SC_NONE && p.torero) {
            p.torero->Update();
            if (GTrasto* tool = p.torero->GetTrasto(); tool && tool->IsLoaded()) tool->Update();
        }
    }
    if (remaining < 10 && stage_ != -1) {
        if (fader) fader->SetStep(1);
        if (completion_) {
            // Moved out and cleared before the call, so it runs once although several frames may
            // be below 10, and a completion set during the call is kept.
            std::function<void()> completion = std::move(completion_);
            completion_ = nullptr;
            completion();
        }
    }
    // Stage 2 waits until the fader has finished darkening, then starts the brightening; stage -1
    // marks that second half.
    if (stage_ != -1) {
        if (fader && fader->IsActive()) {
            return true;
        }
        if (fader) fader->Start(GJ4Fader::kFadeFromBlack, 1);
        stage_ = -1;
        return true;
    }
    // The next state enters early in the brightening, so the lesson is already running while the
    // picture returns. Clearing savedStep_ keeps an old held step from overwriting the new one.
    if (remaining < 90) {
        if (fader) {
            fader->SetStep(2);
            savedStep_ = 0;
        }
        GEscuelaState* next = next_;
        // Cleared before the change of state, so that a value set for a later transition is not
        // lost.
        next_ = nullptr;
        if (next && p.ai) {
            p.ai->ChangeState(next);
        } else {
            p.Leave();
        }
    }
    return true;
}
