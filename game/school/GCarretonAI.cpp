/*
 * Runs the training cart through an attempt, one state at a time. GCarretonAI::Update calls the
 * current state, which senses and steers through the shared GCarretonParams and calls ChangeState
 * when its part is over. The full path is NoMove, OnLaunch, Run, Embestida, Wait; a horn hit or an
 * obstacle can cut it short. Wait picks no next state itself and keeps reporting the end until
 * another one is set. ChangeState acts at once, so code after it in an Update still runs for the
 * state just left.
 */
#include "game/school/GCarretonAI.h"

#include <cmath>

#include "game/corrida/GInterfaceTorero.h"
#include "game/school/GCarretonParams.h"

namespace {

// About 25 degrees: a standing cart ignores a smaller error, so it does not twitch after a target
// that shifts a little.
constexpr float kTurnStartAngle = 0.43f;
constexpr float kRunTime = 3.0f;
constexpr float kSlowSpeed = 2.576f;
constexpr float kFastSpeed = 5.152f;
constexpr float kTravelBudget = 3.0f;
constexpr float kEndReportBudget = 1.5f;
constexpr std::int32_t kKikirikiBanner = 20;

void SetBullAttacking(GCarretonParams& p)
{
    if (p.torero) {
        p.torero->SetBullAttacking(true);
    }
}

} // namespace

// --- NoMove ---------------------------------------------------------------

void GCarretonStateNoMove::OnKillFailed()
{
    ai_.ChangeState(&ai_.wait);
}

void GCarretonStateNoMove::OnAdornoDone()
{
    params_.ReportHit();
    ai_.ChangeState(&ai_.wait);
}

bool GCarretonStateNoMove::Enter()
{
    if (params_.category != 4 && params_.category != 5) {
        SetBullAttacking(params_);
    }
    params_.PlayClip("Neutro");
    clip_ = "Neutro";
    params_.hitReported = false;
    params_.launched = false;
    hitSeen_ = false;
    turningLeft_ = true;
    turning_ = false;
    return true;
}

bool GCarretonStateNoMove::Update()
{
    if (params_.CheckPlacedHit()) {
        params_.ReportHit();
        ai_.ChangeState(&ai_.wait);
        // Keeps the horns test below from also hurting the torero in the frame that scored a
        // placed hit.
        hitSeen_ = true;
    }
    if (params_.HornsHitTarget() && !params_.muted && !hitSeen_) {
        params_.OnHorned();
    }
    if (ai_.GetState() != this) {
        return true;   // a hit ended the attempt
    }
    if (turning_) {
        // A zero must not reach TurnTowardsTarget as the fixed angle, since it would then measure
        // the target afresh. The last step is clamped to what is left, so the remainder ends at 0.
        if (remainingTurn_ > 0.0f) {
            float turned = 0.0f;
            params_.TurnTowardsTarget(params_.turnRate, turningLeft_ ? -remainingTurn_ : remainingTurn_, &turned);
            remainingTurn_ -= std::fabs(turned);
        } else {
            params_.PlayClip("Neutro");
            clip_ = "Neutro";
            turning_ = false;
        }
        return true;
    }
    const float angle = params_.AngleToTarget();
    if (params_.runOver || std::fabs(angle) < kTurnStartAngle) {
        return true;
    }
    clip_ = angle < 0.0f ? "Giro_Izq" : "Giro_Der";
    params_.PlayClip(clip_.c_str());
    params_.StartClip("Neutro");
    // With the target at -0.6, a turn rate of 0.5 and a 0.02 s frame, this step turns -0.01 and
    // leaves 0.59. The total is fixed here, so a target that moves meanwhile is not followed until
    // the turn ends.
    float first = 0.0f;
    params_.TurnTowardsTarget(params_.turnRate, 0.0f, &first);
    turning_ = true;
    // The first step counts toward the turn, so the cart stops facing the
    // target instead of one step past it.
    remainingTurn_ = std::fabs(angle) - std::fabs(first);
    turningLeft_ = clip_ == "Giro_Izq";
    return true;
}

bool GCarretonStateNoMove::Exit()
{
    // Set on every way out, not just a launch; it is cleared when Wait runs out or NoMove is
    // entered again.
    params_.launched = true;
    return true;
}

void GCarretonStateNoMove::OnLaunch()
{
    ai_.ChangeState(&ai_.run);
}

// --- Run ------------------------------------------------------------------

bool GCarretonStateRun::Enter()
{
    timer_ = kRunTime;
    params_.runOver = false;
    params_.spoiled = false;
    if (params_.category != 4) {
        SetBullAttacking(params_);
    }
    params_.PlayClip("Medio");
    params_.ResetDrag();
    return true;
}

bool GCarretonStateRun::Update()
{
    if (params_.CheckPlacedHit()) {
        params_.ReportHit();
    }
    if (params_.HitsObstacle() && params_.AdvanceClip("Medio")) {
        params_.runOver = true;
        ai_.ChangeState(&ai_.wait);
        return true;
    }
    // Contact holds the cart: it neither turns nor moves. timer_ counts only such frames and is
    // not refilled when contact breaks, so 3 s of contact in total end the run.
    if (params_.HornsHitTarget()) {
        if (params_.category != 0) {
            params_.spoiled = true;
        }
        if (timer_ <= 0.0f) {
            params_.runOver = true;
            ai_.ChangeState(&ai_.wait);
        } else {
            timer_ -= params_.frameTime;
        }
        return true;
    }
    params_.TurnTowardsTarget(params_.turnRate, 0.0f, nullptr);
    // The table covers categories 0 to 4. Category 5 falls back to 5.0, as does a negative one,
    // which the cast turns into a huge index.
    const std::size_t c = static_cast<std::size_t>(params_.category);
    const float charge = c < params_.chargeDistance.size() ? params_.chargeDistance[c] : 5.0f;
    if (params_.DistanceToTarget() <= charge) {
        ai_.ChangeState(&ai_.embestida);
    }
    params_.MoveForward(kSlowSpeed);
    return true;
}

// --- Embestida --------------------------------------------------------------

bool GCarretonStateEmbestida::Enter()
{
    committed_ = false;
    budget_ = kTravelBudget;
    speed_ = (params_.category == 0 || params_.category == 3) ? kSlowSpeed : kFastSpeed;
    clip_ = params_.category == 0 ? "Medio" : "Abajo";
    params_.PlayClip(clip_.c_str());
    hitSent_ = false;
    return true;
}

bool GCarretonStateEmbestida::Update()
{
    bool hit = false;
    if (params_.CheckPlacedHit()) {
        params_.ReportHit();
        hitSent_ = true;
    }
    const bool horns = params_.HornsHitTarget();
    // A placed tool wins over the horns: once hitSent_ is set, contact no longer calls OnHorned
    // during this charge. OnHorned can switch to Wait, hence the state check before the cart is
    // touched again.
    if (horns && !params_.muted && !hitSent_) {
        params_.OnHorned();
        if (ai_.GetState() != this) {
            return true;
        }
    }
    if (params_.HitsObstacle() && params_.AdvanceClip(clip_.c_str())) {
        params_.runOver = true;
        ai_.ChangeState(&ai_.wait);
        return true;
    }
    if (horns) {
        committed_ = true;
        hit = true;
        if (params_.category != 0) {
            params_.spoiled = true;
        }
        if (params_.AdvanceClip(clip_.c_str())) {
            params_.runOver = true;
            ai_.ChangeState(&ai_.wait);
            return true;
        }
    }
    // Only a positive angle past the limit commits: the cart passes the
    // torero on that side.
    const bool passing =
        params_.AngleToTarget() > params_.angleLimit || params_.DistanceToTarget() < params_.closeDistance;
    if (passing) {
        speed_ = kSlowSpeed;
    }
    if (!committed_) {
        if (passing) {
            committed_ = true;
            clip_ = params_.category == 0 ? "Medio" : "Arriba";
            params_.PlayClip(clip_.c_str());
        } else {
            params_.TurnTowardsTarget(params_.turnRate, 0.0f, nullptr);
        }
    }
    if (committed_) {
        // At 2.576 the budget of 3.0 lasts about 1.16 s, and ReportEnd is called in each frame
        // from about 0.58 s on. Afterwards the charge ends with the clip, or at once on contact;
        // hit is tested first because the horns branch has already advanced the clip this frame.
        if (budget_ < kEndReportBudget) {
            params_.ReportEnd();
        }
        if (budget_ > 0.0f) {
            budget_ -= params_.frameTime * speed_;
        } else if (hit || params_.AdvanceClip(clip_.c_str())) {
            params_.runOver = true;
            ai_.ChangeState(&ai_.wait);
            return true;
        }
    }
    if (!hit) {
        params_.MoveForward(speed_);
    }
    return true;
}

// --- Wait -------------------------------------------------------------------

bool GCarretonStateWait::Enter()
{
    // OnHorned sets waitTime to 0.95 before coming here, giving 0.95 s, or 1.95 s with banner 20;
    // otherwise the pause is 3 or 4 s. Exit restores the 3 s.
    timer_ = params_.waitTime + (params_.banner == kKikirikiBanner ? 1.0f : 0.0f);
    params_.PlayClip("Neutro");
    return true;
}

bool GCarretonStateWait::Update()
{
    if (timer_ <= 0.0f) {
        params_.ReportAttemptOver();
        params_.launched = false;
    } else {
        timer_ -= params_.frameTime;
    }
    return true;
}

bool GCarretonStateWait::Exit()
{
    params_.waitTime = 3.0f;
    return true;
}

// --- Controller -------------------------------------------------------------

GCarretonAI::GCarretonAI(GCarretonParams& params)
    : noMove(params, *this), run(params, *this), embestida(params, *this), wait(params, *this)
{
}

GCarretonAI::~GCarretonAI() = default;

// Exit runs while current_ still names the old state, and current_ is switched before Enter, so
// Enter may call GetState. Passing the current state restarts it; null leaves the controller idle.
void GCarretonAI::ChangeState(GCarretonState* state)
{
    if (current_) {
        current_->Exit();
    }
    current_ = state;
    if (current_) {
        current_->Enter();
    }
}

bool GCarretonAI::Update()
{
    return current_ ? current_->Update() : false;
}
