#pragma once
// GEscuelaAI: the school's lesson state machine. It owns the nine lesson
// states (a banner state that waits for a lesson, the fade between scenes,
// the teacher's two demonstrations and five practice states), hands the
// player's actions, the torero's pase events and the cart's attempt events
// to the current state or scores the attempt itself, and sequences the
// lessons: in career mode a passed lesson moves on to the next row of the
// lesson table. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/GObserver.h"
#include "framework/GSubject.h"

class GEscuelaParams;
class GInputLogicEvent;
class GJ4AnimController;
class j4Transform;

// The events every lesson state may receive; defaults do nothing.
class GEscuelaEvents {
public:
    virtual ~GEscuelaEvents() = default;
    virtual void OnEvent(std::int32_t) {}
    // The player asked to leave.
    virtual void OnExit() {}
    virtual void OnScore(std::int32_t) {}
    virtual void OnAttemptOver() {}
};

class GEscuelaActions {};

class GEscuelaState : public GEscuelaEvents, public GEscuelaActions {
public:
    explicit GEscuelaState(GEscuelaParams& params) : params_(params) {}
    virtual bool Enter() { return true; }
    virtual bool Exit() { return true; }
    virtual bool Update() { return true; }
    virtual bool OnInput(const GInputLogicEvent&, int) { return true; }
    virtual void SetNext(GEscuelaState*) {}
    virtual void SetCompletion(std::function<void()>) {}

protected:
    GEscuelaParams& params_;
};

// The practice states share their update and their scoring.
class GEscuelaStatePractice : public GEscuelaState {
public:
    using GEscuelaState::GEscuelaState;
    void OnExit() override;
    void OnScore(std::int32_t score) override;
    void OnAttemptOver() override;
    bool Update() override;
    bool OnInput(const GInputLogicEvent& event, int argument) override;
};

class GEscuelaStateBanderillas : public GEscuelaStatePractice {
public:
    using GEscuelaStatePractice::GEscuelaStatePractice;
    bool Enter() override;
    bool Exit() override;
};

class GEscuelaStateCapote : public GEscuelaStatePractice {
public:
    using GEscuelaStatePractice::GEscuelaStatePractice;
    bool Enter() override;
    bool OnInput(const GInputLogicEvent& event, int argument) override;
};

class GEscuelaStateMuerte : public GEscuelaStatePractice {
public:
    using GEscuelaStatePractice::GEscuelaStatePractice;
    bool Enter() override;
    bool Exit() override;
};

class GEscuelaStateMuleta : public GEscuelaStatePractice {
public:
    using GEscuelaStatePractice::GEscuelaStatePractice;
    bool Enter() override;
    bool OnInput(const GInputLogicEvent& event, int argument) override;
};

class GEscuelaStatePicador : public GEscuelaStatePractice, public GSubject {
public:
    using GEscuelaStatePractice::GEscuelaStatePractice;
    bool Enter() override;
    bool Update() override;
    bool OnInput(const GInputLogicEvent& event, int argument) override;

private:
    bool launched_ = false;
};

// The picador's demonstration: his pica against the cart.
class GEscuelaStateScript : public GEscuelaState, public GSubject {
public:
    using GEscuelaState::GEscuelaState;
    void OnExit() override;
    bool Enter() override;
    bool Exit() override;
    bool Update() override;

private:
    bool citeEnded_ = false;
    bool citeSent_ = false;
    float timer_ = 0.0f;
    std::size_t pathPos_ = 0;
};

// Waits for a lesson under the banner; after 3 s the player left.
class GEscuelaStateUI : public GEscuelaState {
public:
    using GEscuelaState::GEscuelaState;
    bool Enter() override;
    bool Update() override;

private:
    float remaining_ = 0.0f;
};

// Darkens the screen, runs its completion in the dark, brightens and enters
// the next state (none: the player leaves).
class GEscuelaStateTransition : public GEscuelaState {
public:
    using GEscuelaState::GEscuelaState;
    bool Enter() override;
    bool Update() override;
    void SetNext(GEscuelaState* state) override;
    void SetCompletion(std::function<void()> completion) override { completion_ = std::move(completion); }
    std::int32_t Stage() const { return stage_; }

private:
    GEscuelaState* next_ = nullptr;
    std::function<void()> completion_;
    std::int32_t stage_ = 1;
    bool actorsPending_ = false;
    float accumulator_ = 0.0f;
    std::int32_t savedStep_ = 0;
};

// One step of a teacher's script: a clip, and a value above 0 meaning "do
// not wait for the cart" (wait phase) or "launch the cart at this fraction
// of the clip" (other phases).
struct GScriptStep {
    std::string clip;
    float value = 0.0f;
};

// The teacher's demonstration of a torero pase.
class GEscuelaStateToreroScript : public GEscuelaState {
public:
    using GEscuelaState::GEscuelaState;
    void OnExit() override { EndDemonstration(); }
    bool Enter() override;
    bool Exit() override;
    bool Update() override;
    // Fills the four phases' scripts for the banner and places teacher and
    // cart.
    void BuildScripts();
    const std::vector<GScriptStep>& Script(int phase) const { return scripts_[phase & 3]; }
    std::int32_t Phase() const { return phase_; }

private:
    bool NextStep();
    bool NextPhase();
    void EndDemonstration();
    void PlaceScriptTarget(bool minusX);
    void TurnTeacher();
    void LaunchCart();

    std::string clip_;
    float value_ = 0.0f;
    std::vector<GScriptStep>* current_ = nullptr;
    std::vector<GScriptStep> scripts_[4];
    GJ4AnimController* anim_ = nullptr;
    std::int32_t phase_ = 0;
    std::size_t step_ = 0;
    std::size_t pathPos_ = 0;
    bool ended_ = false;
};

class GEscuelaAI : public GObserver {
public:
    explicit GEscuelaAI(GEscuelaParams& params);
    ~GEscuelaAI() override;

    void Notify(const GEvent& event) override;
    bool Update();

    void ChangeState(GEscuelaState* state);
    GEscuelaState* Current() const { return current_; }

    bool ObserveInput();
    bool ObserveToreroEvents();
    bool ObserveCartEvents();
    void StopObservingInput();
    void StopObservindAvezodEvents();
    void StopObservingCartEvents();
    bool IsObservingInput() const { return observingInput_; }

    bool AdvanceLesson(std::int32_t score);
    void RestartLessons();
    void StartSelectedLesson();

    // The school's input rules (cleared first) and the lesson's combos.
    bool SetupInput();
    bool RegisterPaseCombos(bool add);

    // The practice state of a pass category; the banner state for others.
    GEscuelaState* PracticeState(std::int32_t category);

    GEscuelaStateBanderillas banderillas;
    GEscuelaStateCapote capote;
    GEscuelaStateMuerte muerte;
    GEscuelaStateMuleta muleta;
    GEscuelaStatePicador picador;
    GEscuelaStateScript script;
    GEscuelaStateUI ui;
    GEscuelaStateTransition transition;
    GEscuelaStateToreroScript toreroScript;

private:
    GEscuelaState* current_ = nullptr;
    GEscuelaParams& params_;
    bool observingInput_ = false;
    bool observingTorero_ = false;
    bool observingCart_ = false;
};
