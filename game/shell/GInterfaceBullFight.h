#pragma once
// What the shell's game modes use of the corrida, implemented above the shell
// by GBullFight (and by test stand-ins), and the event it sends.
//
// Score cards: the corrida owns the card it made. A mode that keeps or
// counts the card takes it over with TakeScoreCard; the corrida may go on
// pointing at a counted card (it is the score book's then) until
// SetScoreCard (null) or Release.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/GEvent.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GGameNumbers.h"

class GApplicationCommon;
class GDataPath;
class GGameConfig;
class GIniFile;
class GInterfaceGameUI;
class GJ4Renderer;
class GJ4Viewport;
class GPlayerSetup;
class GWindow;

// Event kEventBullFight: code 1 leave, 2 aborted, 3 finished.
class GBullFightEvent : public GEvent {
public:
    GBullFightEvent(GSubject* source, std::int32_t eventCode) : GEvent(source, kEventBullFight), code(eventCode) {}
    std::int32_t code;
};

class GInterfaceBullFight {
public:
    virtual ~GInterfaceBullFight() = default;

    virtual bool SetGameMode(std::int32_t mode) = 0;
    virtual bool Start(GJ4Renderer* renderer, std::vector<GJ4Viewport*> viewports, GWindow* window,
                       GDataPath* dataPath, GApplicationCommon* application, GInterfaceGameUI* gameUI,
                       GGameConfig* config, GPlayerSetup* player, GIniFile* iniFile) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Update() = 0;
    // Tears the corrida down; deleteAll also drops what is kept between
    // corridas.
    virtual bool Release(bool deleteAll) = 0;
    virtual bool AbortCorrida() = 0;

    virtual GScoreCard* GetScoreCard() = 0;
    // Hands the card's ownership to the caller; null without a card.
    virtual std::unique_ptr<GScoreCard> TakeScoreCard() = 0;
    // Replaces the card pointer; an owned card it replaces is freed.
    virtual bool SetScoreCard(GScoreCard* card) = 0;
    virtual bool MinimumWorkDone() = 0;
    virtual bool WasAborted() = 0;
    virtual bool IsPaused() = 0;
};
