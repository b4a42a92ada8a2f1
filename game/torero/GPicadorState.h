#pragma once
// The picador's state interface: actions plus the controller's event
// handlers. The record carries the event that reached the controller.
#include <string>

#include "game/torero/GPicadorActions.h"

class GBullPicadorEvent;
class GInputLogicEvent;

struct GPicadorRecord {
    const GInputLogicEvent* input = nullptr;
    const GBullPicadorEvent* bull = nullptr;
    // The input's action name; a run action arrives as its walk action.
    std::string action;
};

class GPicadorEvents {
public:
    virtual ~GPicadorEvents() = default;
    virtual void OnMove(GPicadorRecord&) {}
    virtual void OnCiteStart(GPicadorRecord&) {}
    virtual void OnCiteEnd(GPicadorRecord&) {}
    virtual void OnBullEvent(GPicadorRecord&) {}
    virtual void OnPase(GPicadorRecord&) {}
    virtual void OnEnterRing() {}
};

class GPicadorState : public GPicadorActions, public GPicadorEvents {
public:
    explicit GPicadorState(GPicadorData* data) : data_(data) {}
    virtual bool OnEnter() { return true; }
    virtual bool Update() { return true; }
    virtual bool OnExit() { return true; }
    virtual const char* GetName() const = 0;

protected:
    GPicadorData* data_;
};
