/*
 * The three fakes write to one GameLog through a raw pointer, so the order of calls across them
 * can be read from a single list. FakeGameParts owns that log and supplies the makers: the code
 * under test calls them and owns the fakes, while the test reaches the same objects through raw
 * pointers to set answers and send events. The log must therefore outlive the fakes, and the
 * pointers are good only while the fakes' owner keeps them.
 */
#pragma once
// Stand-ins for the corrida, the school and the menus, the parts that sit
// above the shell, so that the application, its flow and the game modes run
// in tests. Each logs its calls into a shared log ("fight start", "ui screen
// 5"...), answers what the test sets, and sends its events when told.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/GSubject.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GGameParts.h"

namespace testkit {

// Adds general records of fixed-point items (300 and 5 points) until the
// card's total reaches total; a remainder below 5 stays short.
inline void FillCard(GScoreCard& card, std::int32_t total)
{
    // The sum is tested before a record is added, so the total never passes the target. An empty
    // card with target 612 takes two 300s and two 5s and stops at 610. Both loops end only because
    // an added record raises Total().
    while (card.Total() + 300 <= total)
        card.GetGeneralRecords().Add(23, 0, 0, 0, 0);
    while (card.Total() + 5 <= total)
        card.GetGeneralRecords().Add(24, 0, 0, 0, 0);
}

using GameLog = std::vector<std::string>;

// Holds two views of the score card: owned_ is the card this fake must free, card_ is the one
// GetScoreCard() answers. They differ once the card has been taken or an outside card has been
// set.
class FakeBullFight : public GSubject, public GInterfaceBullFight {
public:
    explicit FakeBullFight(GameLog* log) : log_(log) { RegisterEvent(kEventBullFight); }

    bool SetGameMode(std::int32_t mode) override
    {
        gameMode = mode;
        return true;
    }
    // Logs the call, stores the arguments and clears the flags first, so a test can inspect them
    // even when the start then throws or fails. The outcomes are tried in order: throwOnStart,
    // then onStart returning false, then startResult. A card is made only when the start succeeds
    // and cardTotal is not negative.
    bool Start(GJ4Renderer* renderer, std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
               GApplicationCommon* application, GInterfaceGameUI* gameUI, GGameConfig*, GPlayerSetup* player,
               GIniFile*) override
    {
        Log("fight start");
        ++starts;
        lastPlayer = player;
        lastUI = gameUI;
        lastViewports = viewports;
        aborted = false;
        paused = false;
        if (throwOnStart)
            throw std::runtime_error("CreateThread failed");
        // The hook gets the local viewports by reference; lastViewports was copied earlier and
        // does not show changes the hook makes.
        if (onStart && !onStart(renderer, viewports, window, dataPath, application))
            return false;
        if (startResult && cardTotal >= 0)
            MakeCard();
        return startResult;
    }
    bool Pause() override
    {
        Log("fight pause");
        paused = true;
        return true;
    }
    bool Resume() override
    {
        Log("fight resume");
        paused = false;
        return true;
    }
    bool Update() override
    {
        ++updates;
        // The hook receives the fake itself, so a test can call Send() or change answers from
        // inside an update.
        if (onUpdate)
            onUpdate(*this);
        return true;
    }
    bool Release(bool deleteAll) override
    {
        // deleteAll changes only the logged text; the state is reset the same way for both values.
        Log(deleteAll ? "fight release all" : "fight release");
        owned_.reset();
        // card_ may point at a card set from outside. That one is only forgotten here, not
        // deleted.
        card_ = nullptr;
        aborted = false;
        paused = false;
        return true;
    }
    bool AbortCorrida() override
    {
        Log("fight abort");
        // Set before the event goes out, so a listener that asks WasAborted() while handling it
        // gets true.
        aborted = true;
        Send(BFE_ABORTED);
        return true;
    }
    GScoreCard* GetScoreCard() override { return card_; }
    // Hands ownership to the caller, and a second call returns null. card_ is left as it was, so
    // GetScoreCard() still answers the same card, which is valid only while its new owner keeps
    // it.
    std::unique_ptr<GScoreCard> TakeScoreCard() override { return std::move(owned_); }
    bool SetScoreCard(GScoreCard* card) override
    {
        // The given card is borrowed. Passing the card already owned keeps it; passing another
        // one, or null, frees the owned card first.
        if (owned_ && owned_.get() != card)
            owned_.reset();
        card_ = card;
        return true;
    }
    bool MinimumWorkDone() override { return minimumWork; }
    bool WasAborted() override { return aborted; }
    bool IsPaused() override { return paused; }

    void Send(std::int32_t code)
    {
        GBullFightEvent event(this, code);
        SendEvent(event);
    }
    // A card of the test ring 1 whose total is cardTotal (one record).
    void MakeCard()
    {
        owned_ = CreateScoreCard(1, nullptr);
        if (owned_)
            FillCard(*owned_, cardTotal);
        // Assigning owned_ above freed the card of an earlier start, so card_ must be pointed at
        // the new one. It becomes null when no card could be created.
        card_ = owned_.get();
    }

    bool startResult = true;
    // The throw comes after the log line, so "fight start" is logged even for a start that throws.
    bool throwOnStart = false;
    bool minimumWork = true;
    bool aborted = false;
    bool paused = false;
    // Below 0: no card is made at the start.
    std::int32_t cardTotal = -1;
    std::int32_t gameMode = -1;
    int starts = 0;
    int updates = 0;
    GPlayerSetup* lastPlayer = nullptr;
    GInterfaceGameUI* lastUI = nullptr;
    std::vector<GJ4Viewport*> lastViewports;
    std::function<bool(GJ4Renderer*, std::vector<GJ4Viewport*>&, GWindow*, GDataPath*, GApplicationCommon*)> onStart;
    std::function<void(FakeBullFight&)> onUpdate;

private:
    void Log(const std::string& line)
    {
        if (log_)
            log_->push_back(line);
    }
    // Borrowed; with null the fake works but logs nothing.
    GameLog* log_;
    std::unique_ptr<GScoreCard> owned_;
    GScoreCard* card_ = nullptr;
};

class FakeEscuela : public GSubject, public GInterfaceEscuela {
public:
    explicit FakeEscuela(GameLog* log) : log_(log) { RegisterEvent(kEventEscuela); }

    bool Start(GJ4Renderer*, std::vector<GJ4Viewport*>, GWindow*, GDataPath*, GApplicationCommon*,
               GInterfaceGameUI* gameUI, GGameConfig*, GPlayerSetup*, GIniFile*) override
    {
        Log("school start");
        lastUI = gameUI;
        return startResult;
    }
    bool Stop() override
    {
        Log("school stop");
        return true;
    }
    bool Pause() override
    {
        Log("school pause");
        return true;
    }
    bool Resume() override
    {
        Log("school resume");
        return true;
    }
    bool Update() override
    {
        ++updates;
        return true;
    }
    bool SelectLesson(std::int32_t category, const char* pase) override
    {
        // A null pase is logged as empty text: category 2 gives "school lesson 2 " with the space
        // at the end.
        Log("school lesson " + std::to_string(category) + " " + (pase ? pase : ""));
        return true;
    }
    bool SetCareerMode(bool career) override
    {
        careerMode = career;
        Log(career ? "school career" : "school free");
        return true;
    }
    bool IsFinished() override { return finished; }
    std::int32_t GetLearnCategory() override { return learnCategory; }
    // Makes a new card on each call and gives it to the caller, so two calls return separate cards
    // with the same total. A negative cardTotal means there is no card.
    std::unique_ptr<GScoreCard> GetScoreCard() override
    {
        if (cardTotal < 0)
            return nullptr;
        auto card = CreateScoreCard(1, nullptr);
        if (card)
            FillCard(*card, cardTotal);
        return card;
    }
    void Send(std::int32_t code)
    {
        GEscuelaGameEvent event(this, code);
        SendEvent(event);
    }

    bool startResult = true;
    bool finished = false;
    bool careerMode = false;
    std::int32_t learnCategory = 0;
    std::int32_t cardTotal = -1;
    int updates = 0;
    GInterfaceGameUI* lastUI = nullptr;

private:
    void Log(const std::string& line)
    {
        if (log_)
            log_->push_back(line);
    }
    GameLog* log_;
};

class FakeGameUI : public GSubject, public GInterfaceGameUI {
public:
    explicit FakeGameUI(GameLog* log) : log_(log) { RegisterEvent(kEventGameUI); }

    bool SetLearnCategory(std::int32_t category) override
    {
        learnCategory = category;
        return true;
    }
    bool SetManoAManoResult(GScoreCard* player1, GScoreCard* player2) override
    {
        // Only the pointers are kept; they can be read only while the caller's cards live.
        results[0] = player1;
        results[1] = player2;
        Log("ui results");
        return true;
    }
    bool SetPlayerSetups(GPlayerSetup* player1, GPlayerSetup* player2) override
    {
        players[0] = player1;
        players[1] = player2;
        return true;
    }
    bool SetScreen(std::uint16_t number) override
    {
        screen = number;
        // screen holds the latest number, screens the whole history with repeats.
        screens.push_back(number);
        Log("ui screen " + std::to_string(number));
        return true;
    }
    bool Update() override
    {
        ++updates;
        if (onUpdate)
            onUpdate(*this);
        return true;
    }
    // Sends a request as the menus do; returns the event after the send.
    GUIEvent Send(std::int32_t request, std::int32_t mode = 0)
    {
        GUIEvent event(this, request);
        event.mode = mode;
        SendEvent(event);
        return event;
    }
    // The :: is needed: without it the name would find this member again and the call would
    // recurse without end.
    bool SendEvent(const GUIEvent& event) { return ::SendEvent(event); }

    std::uint16_t screen = 0;
    std::vector<std::uint16_t> screens;
    std::int32_t learnCategory = -1;
    GPlayerSetup* players[2] = {nullptr, nullptr};
    GScoreCard* results[2] = {nullptr, nullptr};
    int updates = 0;
    std::function<void(FakeGameUI&)> onUpdate;

private:
    void Log(const std::string& line)
    {
        if (log_)
            log_->push_back(line);
    }
    GameLog* log_;
};

// Makers that hand out the fakes and keep a pointer to each for the test.
struct FakeGameParts {
    GameLog log;
    FakeBullFight* fight = nullptr;
    FakeEscuela* school = nullptr;
    FakeGameUI* ui = nullptr;
    std::function<void(FakeBullFight&)> setUpFight;

    // The makers capture this, so the struct must stay at its address and outlive the returned
    // parts. If a maker runs twice, its pointer here moves to the newer fake.
    GGameParts Parts()
    {
        GGameParts parts;
        parts.makeBullFight = [this] {
            auto made = std::make_unique<FakeBullFight>(&log);
            // Taken before the return below moves made away and leaves it null.
            fight = made.get();
            // Runs before the fight is handed over, so its answers are in place before the first
            // call.
            if (setUpFight)
                setUpFight(*made);
            return std::unique_ptr<GInterfaceBullFight>(std::move(made));
        };
        parts.makeEscuela = [this] {
            auto made = std::make_unique<FakeEscuela>(&log);
            school = made.get();
            return std::unique_ptr<GInterfaceEscuela>(std::move(made));
        };
        parts.makeGameUI = [this](GJ4Viewport*, GDataPath*, GApplicationCommon*, GGameConfig*) {
            auto made = std::make_unique<FakeGameUI>(&log);
            ui = made.get();
            return std::unique_ptr<GInterfaceGameUI>(std::move(made));
        };
        return parts;
    }
};

}  // namespace testkit
