/*
 * Starts, pauses, updates and finishes a single corrida, a two-player mano a mano or a school
 * lesson on objects the modes only borrow. GMC_START goes through the shared base helpers, which
 * pass on the stored renderer, viewports and settings and undo a start that fails or throws.
 * GMC_FINISH takes the score card and the paused and aborted answers out of the corrida before
 * releasing it; the single corrida books the card in the profile, while the mano a mano keeps it
 * as a result. A false answer to GMC_FINISH means that another turn follows.
 */
#include "game/shell/GGameModes.h"

#include "game/records/GPlayerSetup.h"
#include "game/records/GScoreCard.h"
#include "game/records/GUserGameData.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GInterfaceBullFight.h"
#include "game/shell/GInterfaceEscuela.h"
#include "platform/debug.h"

#include <exception>

// ---- GGameMode -------------------------------------------------------------

std::unique_ptr<GPlayerSetup> GGameMode::NewPlayer()
{
    // The base folder is handed over just here, so SetDataPath must come before Create; with no
    // data path the set-up is built on an empty string.
    auto player = std::make_unique<GPlayerSetup>(dataPath_ ? dataPath_->GetBase() : std::string());
    player->SetGameMode(kind_);
    return player;
}

bool GGameMode::StartCorrida(GPlayerSetup* player)
{
    if (!bullFight_ || !player) {
        return false;
    }
    player->SetGameMode(kind_);
    if (!player->OpenUserData()) {
        return false;
    }
    leftFromPause_ = false;
    aborted_ = false;
    // The corrida gets the same mode id as the set-up, and gets it before Start runs.
    bullFight_->SetGameMode(kind_);
    return StartCorridaRun(player);
}

bool GGameMode::StartCorridaRun(GPlayerSetup* player)
{
    bool started = false;
    try {
        started = bullFight_->Start(renderer_, viewports_, window_, dataPath_, application_, gameUI_, config_, player,
                                    iniFile_);
    } catch (const std::exception& e) {
        // The loader throws when it cannot start its thread.
        plat::DebugPrintf("The corrida did not start: %s\n", e.what());
    }
    // An exception leaves started false, so a throwing start and a refused one share this
    // clean-up.
    if (!started) {
        bullFight_->Release(true);
    }
    return started;
}

// Unlike StartCorrida, this neither opens the profile nor checks the player, which is passed on
// even when null. The career calls it too, after opening the profile itself.
bool GGameMode::StartSchool(GPlayerSetup* player)
{
    if (!school_) {
        return false;
    }
    bool started = false;
    try {
        started = school_->Start(renderer_, viewports_, window_, dataPath_, application_, gameUI_, config_, player,
                                 iniFile_);
    } catch (const std::exception& e) {
        plat::DebugPrintf("The school did not start: %s\n", e.what());
    }
    if (!started) {
        school_->Stop();
    }
    return started;
}

bool GGameMode::CountCard(GPlayerSetup* player, std::unique_ptr<GScoreCard> card)
{
    // Each link may be missing: no player, no opened profile or no book all end in the same
    // refusal.
    GUserGameData* profile = player ? player->GetUserData() : nullptr;
    GScoreBook* book = profile ? profile->GetScoreBook() : nullptr;
    if (!book) {
        DeleteScoreCard(std::move(card));
        return false;
    }
    return book->AddCard(std::move(card));
}

bool GGameMode::PauseOrResume(std::int32_t code, bool inSchool)
{
    // Any code other than GMC_PAUSE resumes, so callers must pass only the two codes.
    const bool pause = code == GMC_PAUSE;
    if (inSchool && school_) {
        if (pause) {
            school_->Pause();
        } else {
            school_->Resume();
        }
    } else if (!inSchool && bullFight_) {
        if (pause) {
            bullFight_->Pause();
        } else {
            bullFight_->Resume();
        }
    }
    return true;
}

// ---- GGameInterNational ------------------------------------------------------

GGameInterNational::GGameInterNational() : GGameMode(GM_INTERNATIONAL) {}
GGameInterNational::~GGameInterNational() = default;

bool GGameInterNational::Create()
{
    player_ = NewPlayer();
    return player_ != nullptr;
}

bool GGameInterNational::SetPlayer(GPlayerSetup* player, std::int32_t)
{
    // The mode takes ownership and deletes the set-up it held. Null leaves it without a player,
    // and the next GMC_START then fails. The false answer does not mean that the set-up was
    // refused.
    player_.reset(player);
    return false;
}

bool GGameInterNational::Command(std::int32_t code)
{
    switch (code) {
    case GMC_START:
        return StartCorrida(player_.get());
    case GMC_RESUME:
    case GMC_PAUSE:
        return PauseOrResume(code, false);
    case GMC_FINISH:
        if (bullFight_) {
            if (player_ && bullFight_->GetScoreCard()) {
                if (bullFight_->MinimumWorkDone()) {
                    // The book owns the card; the corrida keeps pointing at
                    // it until its release.
                    CountCard(player_.get(), bullFight_->TakeScoreCard());
                } else {
                    DeleteScoreCard(bullFight_->TakeScoreCard());
                    // The corrida would otherwise still point at the deleted card when it is
                    // released.
                    bullFight_->SetScoreCard(nullptr);
                }
                // The profile is saved whether the card was counted or dropped.
                player_->SaveUserData();
            }
            // Both answers are copied before the release, so that WasAborted and WasLeftFromPause
            // can still be asked afterwards.
            aborted_ = bullFight_->WasAborted();
            leftFromPause_ = bullFight_->IsPaused();
            bullFight_->Release(false);
        }
        return true;
    default:
        return true;
    }
}

bool GGameInterNational::Update()
{
    if (bullFight_) {
        bullFight_->Update();
    }
    return false;
}

bool GGameInterNational::Release()
{
    player_.reset();
    return true;
}

// ---- GGameOne2One ------------------------------------------------------------

GGameOne2One::GGameOne2One() : GGameMode(GM_ONE2ONE) {}
GGameOne2One::~GGameOne2One() = default;

bool GGameOne2One::Create()
{
    for (int i = 0; i < 2; ++i) {
        players_[i] = NewPlayer();
        if (!players_[i]) {
            return false;
        }
        // The set-ups get 1 and 2, matching the numbers GetPlayer takes.
        players_[i]->SetPlayerCount(i + 1);
    }
    return true;
}

GPlayerSetup* GGameOne2One::GetPlayer(std::int32_t number)
{
    return (number == 1 || number == 2) ? players_[number - 1].get() : nullptr;
}

bool GGameOne2One::SetPlayer(GPlayerSetup* player, std::int32_t number)
{
    if (number == 1 || number == 2) {
        players_[number - 1].reset(player);
    }
    return false;
}

GScoreCard* GGameOne2One::GetPlayerResult(std::int32_t number)
{
    return (number == 1 || number == 2) ? results_[number - 1].get() : nullptr;
}

bool GGameOne2One::Command(std::int32_t code)
{
    switch (code) {
    case GMC_START:
        if (!bullFight_) {
            return false;
        }
        // Only the first player's start clears the results: the second start must keep the first
        // player's card, and both cards stay readable until the next match begins.
        if (current_ == 0) {
            results_[0].reset();
            results_[1].reset();
        }
        return StartCorrida(players_[current_].get());
    case GMC_RESUME:
    case GMC_PAUSE:
        return PauseOrResume(code, false);
    case GMC_FINISH: {
        if (!bullFight_) {
            return true;
        }
        if (bullFight_->GetScoreCard()) {
            std::unique_ptr<GScoreCard> card = bullFight_->TakeScoreCard();
            if (bullFight_->MinimumWorkDone()) {
                // The card is kept for GetPlayerResult and is not added to the player's score
                // book. A turn without the minimum work leaves its result null.
                results_[current_] = std::move(card);
            } else {
                DeleteScoreCard(std::move(card));
            }
            bullFight_->SetScoreCard(nullptr);
        }
        aborted_ = bullFight_->WasAborted();
        leftFromPause_ = bullFight_->IsPaused();
        // An abort outranks a pause. With the pause flag cleared, an aborted first turn still
        // passes to the second player instead of ending the match.
        if (aborted_) {
            leftFromPause_ = false;
        }
        bullFight_->Release(false);
        ++current_;
        // After the first turn current_ goes from 0 to 1 and false asks for the second player's
        // start. After the second it goes from 1 to 2, is set back to 0 and true ends the match.
        // Leaving the first turn from the pause also goes back to 0, so the second player never
        // starts.
        if (current_ == 1) {
            if (!leftFromPause_) {
                return false;
            }
            current_ = 0;
            return true;
        }
        current_ = 0;
        return true;
    }
    default:
        return true;
    }
}

bool GGameOne2One::Update()
{
    if (bullFight_) {
        bullFight_->Update();
    }
    return true;
}

bool GGameOne2One::Release()
{
    players_[0].reset();
    players_[1].reset();
    results_[0].reset();
    results_[1].reset();
    return true;
}

// ---- GGameSchool ---------------------------------------------------------------

GGameSchool::GGameSchool() : GGameMode(GM_SCHOOL) {}
GGameSchool::~GGameSchool() = default;

bool GGameSchool::Create()
{
    player_ = NewPlayer();
    return player_ != nullptr;
}

bool GGameSchool::SetPlayer(GPlayerSetup* player, std::int32_t)
{
    player_.reset(player);
    return false;
}

bool GGameSchool::SetOption(std::int32_t value, const char* text)
{
    // The choice goes straight to the school and is not kept here, so SetSchool must come first;
    // without a school it is dropped, though the answer is still true.
    if (school_) {
        school_->SelectLesson(value, text);
    }
    return true;
}

bool GGameSchool::Command(std::int32_t code)
{
    switch (code) {
    case GMC_START:
        return StartSchool(player_.get());
    case GMC_RESUME:
    case GMC_PAUSE:
        return PauseOrResume(code, true);
    case GMC_FINISH:
        if (school_) {
            school_->Stop();
        }
        return true;
    default:
        return true;
    }
}

bool GGameSchool::Update()
{
    if (school_) {
        school_->Update();
    }
    return false;
}

bool GGameSchool::Release()
{
    player_.reset();
    return true;
}
