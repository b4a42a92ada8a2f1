/*
 * Runs one of the picador's states at a time and feeds it. Notify turns input actions into calls
 * on the current state, while the bull's codes may first switch the state and then reach it as
 * OnBullEvent. Update drives that same state each frame. The states share one data block, and with
 * no current state both events and updates are dropped.
 */
#include "game/torero/GPicadorAI.h"

#include <cstring>

#include "framework/GInputLogic.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/shell/GJ4Follower.h"
#include "game/torero/GPicadorData.h"

GPicadorAI::GPicadorAI(GPicadorData* data)
    : noMove(data), move(data), cite(data), aim(data), script(data), picking(data), salida(data), entrada(data),
      data_(data) {}

GPicadorAI::~GPicadorAI() = default;

// current_ is set before OnEnter runs, so a state that changes state again from its own OnEnter is
// still left through OnExit. Null leaves him without a state and returns false.
bool GPicadorAI::ChangeState(GPicadorState* state) {
    if (current_ != nullptr) current_->OnExit();
    current_ = state;
    return current_ != nullptr ? current_->OnEnter() : false;
}

void GPicadorAI::ExitCurrent() {
    if (current_ != nullptr) current_->OnExit();
    current_ = nullptr;
}

bool GPicadorAI::Update() {
    if (current_ == nullptr) return false;
    // The request is not cleared here, so OnEnterRing comes again each frame until something else
    // clears it. If it changes the state, the new one gets this frame's Update.
    if (data_->enterRingRequest != 0) current_->OnEnterRing();
    return current_->Update();
}

bool GPicadorAI::ObserveBullEvents() {
    bool result = false;
    for (std::uint32_t id = BULL_PICADOR_CONTACT; id <= BULL_PICADOR_PICA; ++id) result = Observe(id);
    return result;
}

void GPicadorAI::Notify(const GEvent& event) {
    if (current_ == nullptr) return;
    if (event.GetId() == kEventInputAction) {
        OnInput(event);
    } else if (event.GetId() >= BULL_PICADOR_CONTACT && event.GetId() <= BULL_PICADOR_PICA) {
        OnBullCode(event);
    }
}

void GPicadorAI::OnInput(const GEvent& event) {
    const auto* input = dynamic_cast<const GInputLogicEvent*>(&event);
    if (input == nullptr || input->GetRule() == nullptr) return;
    record_.input = input;
    const std::string& name = input->GetActionName();
    record_.action = name;
    if (name == "T_WALK_FORWARD" || name == "T_WALK_BACKWARD" || name == "T_WALK_RIGHT" || name == "T_WALK_LEFT" ||
        name == "T_ROTATE_RIGHT" || name == "T_ROTATE_LEFT") {
        current_->OnMove(record_);
    } else if (name == "T_RUN_FORWARD" || name == "T_RUN_BACKWARD" || name == "T_RUN_RIGHT" ||
               name == "T_RUN_LEFT") {
        // The picador does not run: the action counts as its walk when the
        // input logic has a rule for the walk. The delivered event is left
        // alone; the record carries the walk's name.
        const std::string walk = "T_WALK_" + name.substr(6);
        // Cutting the six characters of "T_RUN_" turns "T_RUN_LEFT" into "T_WALK_LEFT". With no
        // rule for it the record keeps the run's name, and OnMove is called all the same.
        if (auto* logic = dynamic_cast<GInputLogic*>(input->GetSource())) {
            if (!logic->GetRules(walk).empty()) record_.action = walk;
        }
        current_->OnMove(record_);
    } else if (name == "T_CITE_START") {
        if (data_->citeLock == 0 && current_->DoAction(*data_)) current_->OnCiteStart(record_);
    } else if (name == "T_CITE_END") {
        data_->citeLock = 0;
        current_->OnCiteEnd(record_);
    } else if (name == "T_ALIGN_START") {
        if (data_->follower != nullptr) data_->follower->SetAlongLine(!data_->follower->IsAlongLine());
    } else if (name == "T_CHANGE_FOLLOWER") {
        if (data_->follower != nullptr) {
            const std::uint32_t mode = data_->follower->GetMode();
            if (mode == 0 || mode == 1) data_->follower->SetMode(mode == 0 ? 1u : 0u);
        }
    } else if (name == "T_PASE1") {
        current_->OnPase(record_);
    }
}

void GPicadorAI::OnBullCode(const GEvent& event) {
    const auto* code = dynamic_cast<const GBullPicadorEvent*>(&event);
    if (code == nullptr) return;
    const std::uint32_t id = event.GetId();
    if (id == BULL_PICADOR_PICA) {
        if (data_->horseReached != 0) return;
        ChangeState(&picking);
        // Written after the change of state, so the number lands in the result pending once
        // picking has been entered; a negative value such as -3 becomes 0.
        if (data_->pendingResult) data_->pendingResult->picaProgress = static_cast<std::uint32_t>(code->picaProgress < 0 ? 0 : code->picaProgress);
        return;
    }
    // The switch comes before delivery, so aim itself receives the contact that started it. During
    // aim or picking a repeated contact does not restart the state.
    if (id == BULL_PICADOR_CONTACT && current_ != &aim && current_ != &picking) ChangeState(&aim);
    if (id == BULL_PICADOR_STEP_BACK) data_->horseReached = 0;
    record_.bull = code;
    current_->OnBullEvent(record_);
}
