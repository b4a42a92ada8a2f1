/*
 * Builds the ranking screen's widgets, ranks the saved players twice and writes one of the two
 * tables into ten fixed rows of text fields. OnScreenReady needs a successful BuildScreen, since
 * it writes into the fields at once; it fills both tables and draws the international one, which
 * matches the initial page_ of 0. Arrow presses reach OnWidgetEvent and go through TurnPage, which
 * redraws from the stored tables without ranking again.
 */
#include "game/frontend/GRankingDirector.h"

#include <string>

#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "game/frontend/GUIWidgets.h"
#include "game/shell/GGameConfig.h"

namespace {

constexpr const char* kDecorationNodes[3] = {"pPlane4", "pPlane5", "pPlane6"};
constexpr const char* kPageLabelNode = "pPlane2";
constexpr const char* kNextNode = "BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY";
constexpr const char* kPreviousNode = "BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY";
constexpr const char* kBackNode = "BTN_BACK\xC7LOAD_001";
// Rows 0-9: names are fields 26-35, ears 16-25, tails 0 and 7-15.
constexpr int kNameFields[10] = {26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
constexpr int kEarsFields[10] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
// The numbers jump from 0 in the first row to 7 in the second, so a tails field can't be computed
// from its row and has to be looked up here.
constexpr int kTailsFields[10] = {0, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::string FieldNode(int number)
{
    return "TXF_LST_GRP_01_SREPLAY_7_" + std::to_string(number);
}

void Pass(GWidget* widget, const GEvent& event)
{
    if (widget) {
        widget->ProcessInput(&event);
    }
}

}  // namespace

GRankingDirector::GRankingDirector(GGameSetup* setup, GUIContext* context) : GScreenDirector(setup, context) {}

GRankingDirector::~GRankingDirector() = default;

bool GRankingDirector::BuildScreen()
{
    GUIWidgetFactory& factory = context_->Factory();
    factory.LoadScreen(kScreen);
    bool ok = true;
    // Once one create call yields null, ok keeps the later ones from running, so the factory error
    // read at the end is still that of the first failure.
    auto make = [&](auto& out, auto&& create) {
        if (ok) {
            out = create();
            ok = out != nullptr;
        }
    };
    for (int i = 0; i < 3; ++i) {
        make(decorations_[static_cast<std::size_t>(i)], [&] { return factory.CreateLabel(kDecorationNodes[i], this, 3); });
    }
    make(pageLabel_, [&] { return factory.CreateLabel(kPageLabelNode, this, 3); });
    make(next_, [&] { return factory.CreateButton(kNextNode, this); });
    make(previous_, [&] { return factory.CreateButton(kPreviousNode, this); });
    for (std::size_t row = 0; row < kRankRows; ++row) {
        make(names_[row], [&] { return factory.CreateTextField(FieldNode(kNameFields[row]).c_str(), this); });
    }
    for (std::size_t row = 0; row < kRankRows; ++row) {
        make(ears_[row], [&] { return factory.CreateTextField(FieldNode(kEarsFields[row]).c_str(), this); });
    }
    for (std::size_t row = 0; row < kRankRows; ++row) {
        make(tails_[row], [&] { return factory.CreateTextField(FieldNode(kTailsFields[row]).c_str(), this); });
    }
    make(back_, [&] { return factory.CreateButton(kBackNode, this); });
    return ok ? true : Fail(factory.GetError());
}

void GRankingDirector::OnScreenReady()
{
    CollectEntries();
    ShowPage(true);
}

std::vector<GUserGameData*> GRankingDirector::GetSavedPlayers() const
{
    // Without a context or configuration the list is empty, and both tables then consist of filler
    // rows.
    return context_ && context_->config ? context_->config->ListUserProfiles() : std::vector<GUserGameData*>{};
}

void GRankingDirector::CollectEntries()
{
    const std::vector<GUserGameData*> players = GetSavedPlayers();
    national_ = RankPlayers(players, kRankNational);
    international_ = RankPlayers(players, kRankInternational);
}

void GRankingDirector::ShowPage(bool international)
{
    const std::vector<GRankEntry>& table = international ? international_ : national_;
    // RankPlayers fills a table up to ten rows, so turning the page overwrites every row and
    // leaves no name of the other table behind. Before CollectEntries has run, the tables are
    // empty and nothing is written.
    for (std::size_t row = 0; row < kRankRows && row < table.size(); ++row) {
        const GRankEntry& entry = table[row];
        names_[row]->RefreshText(entry.name);
        ears_[row]->RefreshText(RankNumberText(entry.ears));
        tails_[row]->RefreshText(RankNumberText(entry.tails));
    }
}

void GRankingDirector::ProcessInput(const GEvent& event)
{
    // The first input events redraw the rows of the page shown.
    if (refreshCountdown_ > 0) {
        // The countdown starts at 10 and drops by one per event of whatever kind, so the eleventh
        // event no longer redraws.
        ShowPage(page_ == 0);
        --refreshCountdown_;
    }
    Pass(pageLabel_.get(), event);
    Pass(next_.get(), event);
    Pass(previous_.get(), event);
    Pass(back_.get(), event);
}

void GRankingDirector::TurnPage(std::int32_t page)
{
    page_ = page;
    pageLabel_->SetState(page_, true);
    ShowPage(page_ == 0);
}

void GRankingDirector::OnWidgetEvent(GWidget* widget)
{
    if (!widget || widget->state != 2) {
        return;
    }
    if (widget == next_.get()) {
        // With two pages both arrows do the same: next wraps from 1 to 0 because 1 + 1 exceeds 1,
        // and previous wraps from 0 to 1 because 0 - 1 is negative.
        TurnPage(page_ + 1 > 1 ? 0 : page_ + 1);
    } else if (widget == previous_.get()) {
        TurnPage(page_ - 1 < 0 ? 1 : page_ - 1);
    } else if (widget == back_.get()) {
        setup_->lastScreen = kScreen;
        SendAction(UIA_LOAD_SCREEN, 1);
    }
}
