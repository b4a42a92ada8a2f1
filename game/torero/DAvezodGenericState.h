#pragma once
// The torero's state interface. Each state is one object of its own class,
// owned by the torero's DAvezodStates; the current controller holds the
// current one and calls its event operations with its state event record.
#include <cstdint>
#include <string>

#include "game/torero/DAvezodActions.h"

class GEvent;
class GInputRule;
class DUdizazOZ;
struct DAvezodData;

// What every state operation receives.
struct DAvezodStateRecord {
    const GEvent* event = nullptr;
    // The action as this torero reads it: a run taken as a walk names the
    // walk (rule and name) while the delivered event stays as it was.
    std::string action;
    const GInputRule* rule = nullptr;
    DAvezodData* data = nullptr;
    DUdizazOZ* controller = nullptr;  // the controller calling, for ChangeState
    std::uint32_t side = 0;           // 0 right, 1 left
    std::uint32_t pase = 0;           // 13: the bull touching the capote
    std::uint32_t kind = 0;           // banderillas cite: 0 normal, 1 foot, 2 jump
    std::uint32_t noticeValue = 0;
    std::uint32_t noticeArgument = 0;
    std::uint8_t idleFlag = 0;
};

class DAvezodEvents {
public:
    virtual ~DAvezodEvents() = default;
    virtual void OnMove(DAvezodStateRecord&) {}
    virtual void OnPase(DAvezodStateRecord&) {}
    virtual void OnPaseEnd(DAvezodStateRecord&) {}
    virtual void OnCiteStart(DAvezodStateRecord&) {}
    virtual void OnCiteEnd(DAvezodStateRecord&) {}
    virtual void OnJump(DAvezodStateRecord&) {}
    virtual void OnChange(DAvezodStateRecord&) {}
    virtual void OnCogida(DAvezodStateRecord&) {}
    // No state reacts to a burladero notice.
    virtual void OnBurladeroNotice(DAvezodStateRecord&) {}
    virtual void OnMatar(DAvezodStateRecord&) {}
    virtual void OnIdle(DAvezodStateRecord&) {}
    virtual void OnBullEvent(DAvezodStateRecord&) {}
    virtual void OnBullContact(DAvezodStateRecord&) {}
};

// The shared actions of torero and picador.
class GGameGlobalActions {};

class DAvezodGenericState : public DAvezodEvents, public DAvezodActions, public GGameGlobalActions {
public:
    virtual bool OnEnter(DAvezodStateRecord&) { return true; }
    virtual bool Update(DAvezodStateRecord&) { return true; }
    virtual bool OnExit(DAvezodStateRecord&) { return true; }
    virtual std::string GetName() const { return "Rirezi Generic State"; }
    virtual std::uint8_t SetFlag(std::uint8_t flag) { return flag_ = flag; }
    virtual std::uint8_t GetFlag() const { return flag_; }

protected:
    std::uint8_t flag_ = 1;
};
