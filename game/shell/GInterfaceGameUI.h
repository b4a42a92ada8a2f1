#pragma once
// What the application and the game modes use of the menus, implemented
// above the shell by GGameUI, and the request event the menus send. The
// implementation is the registered source of kEventGameUI.
#include <cstdint>
#include <string>

#include "framework/GEvent.h"
#include "game/shell/GGameNumbers.h"

class GPlayerSetup;
class GScoreCard;

// Event kEventGameUI: a request of the menus (GUIRequest).
class GUIEvent : public GEvent {
public:
    GUIEvent(GSubject* source, std::int32_t requestNumber) : GEvent(source, kEventGameUI), request(requestNumber) {}
    std::string GetText() const { return passName; }

    std::int32_t request;
    std::int32_t mode = 0;
    // The application writes the effective index back before the send
    // returns.
    mutable std::int32_t resolution = 0;
    bool effectsOn = false;
    float effectsVolume = 0.0f;
    bool musicOn = false;
    float musicVolume = 0.0f;
    std::int32_t passValue = 0;
    std::string passName;
};

class GInterfaceGameUI {
public:
    virtual ~GInterfaceGameUI() = default;

    virtual bool SetLearnCategory(std::int32_t category) = 0;
    // A null card counts as no result.
    virtual bool SetManoAManoResult(GScoreCard* player1, GScoreCard* player2) = 0;
    virtual bool SetPlayerSetups(GPlayerSetup* player1, GPlayerSetup* player2) = 0;
    virtual bool SetScreen(std::uint16_t screen) = 0;
    virtual bool Update() = 0;
};
