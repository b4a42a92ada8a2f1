#pragma once
// GRankingDirector: screen 3, the rankings. Every saved player is ranked
// twice, by the trophies of the six international rings and by those of
// the sixteen Spanish ones (tails first, then ears); one table of ten rows
// is shown at a time and either arrow switches tables. BACK returns to the
// main menu.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/frontend/GRankingTable.h"
#include "game/frontend/GScreenDirector.h"

class GUIButton;
class GUILabel;
class GUITextField;
class GUserGameData;

class GRankingDirector : public GScreenDirector {
public:
    static constexpr std::uint16_t kScreen = 3;
    static constexpr std::int32_t kRefreshEvents = 10;

    GRankingDirector(GGameSetup* setup, GUIContext* context);
    ~GRankingDirector() override;

    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;
    void OnScreenReady() override;

    // Fills both tables from the saved players.
    void CollectEntries();
    // Writes the first ten entries of a table into the rows.
    void ShowPage(bool international);
    // The configuration's profiles, rebuilt for the call; they stay its.
    std::vector<GUserGameData*> GetSavedPlayers() const;

    // 0 shows the international table, 1 the national one.
    std::int32_t GetPage() const { return page_; }
    const std::vector<GRankEntry>& International() const { return international_; }
    const std::vector<GRankEntry>& National() const { return national_; }

    GUILabel* PageLabel() const { return pageLabel_.get(); }
    GUIButton* NextButton() const { return next_.get(); }
    GUIButton* PreviousButton() const { return previous_.get(); }
    GUIButton* BackButton() const { return back_.get(); }
    GUITextField* NameField(int row) const { return names_[static_cast<std::size_t>(row)].get(); }
    GUITextField* EarsField(int row) const { return ears_[static_cast<std::size_t>(row)].get(); }
    GUITextField* TailsField(int row) const { return tails_[static_cast<std::size_t>(row)].get(); }

private:
    void TurnPage(std::int32_t page);

    std::vector<GRankEntry> international_;
    std::vector<GRankEntry> national_;
    std::array<std::unique_ptr<GUILabel>, 3> decorations_;
    std::unique_ptr<GUILabel> pageLabel_;
    std::int32_t page_ = 0;
    std::unique_ptr<GUIButton> next_;
    std::unique_ptr<GUIButton> previous_;
    std::array<std::unique_ptr<GUITextField>, kRankRows> names_;
    std::array<std::unique_ptr<GUITextField>, kRankRows> ears_;
    std::array<std::unique_ptr<GUITextField>, kRankRows> tails_;
    std::unique_ptr<GUIButton> back_;
    std::int32_t refreshCountdown_ = kRefreshEvents;
};
