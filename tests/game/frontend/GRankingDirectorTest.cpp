// The rankings on the generated screen 3 with saved players: rows, pages,
// the arrows, the first events' redrawing and BACK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/GGameSetup.h"
#include "game/frontend/GRankingDirector.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgets.h"
#include "tests/game/frontend/FrontendRig.h"
#include "tests/game/frontend/RankingProfiles.h"
#include "tests/game/frontend/ScreenDriver.h"

namespace {

using frontendtest::Rig;
using frontendtest::SaveProfile;
using frontendtest::Trophy;
using screentest::ActionRecorder;
using screentest::Driver;

// The down arrow steps forward and the up arrow back. With two pages both lead to the other one.
constexpr const char* kNext = "BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY";
constexpr const char* kPrevious = "BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY";

// Texts rather than numbers, so the comparisons cover the padding as well.
struct Row {
    std::string name, ears, tails;
};

// Reads the ten rows the screen has; a longer table shows just its head here.
std::vector<Row> Shown(const GRankingDirector& d)
{
    std::vector<Row> rows;
    for (int row = 0; row < 10; ++row) {
        rows.push_back({d.NameField(row)->GetText(), d.EarsField(row)->GetText(), d.TailsField(row)->GetText()});
    }
    return rows;
}

// The players are saved before the screen opens, so that the ranking can find their profiles. The
// driver is declared after the rig, whose interface it is bound to.
struct RankingScreen {
    // Saves the players, then opens screen 3.
    explicit RankingScreen(const std::vector<std::pair<std::string, std::vector<Trophy>>>& players)
    {
        for (const auto& [name, trophies] : players) {
            // The trailing slash is added here because SaveProfile is given the folder as a plain
            // string prefix.
            SaveProfile(rig.dir.Path().string() + "/", name, trophies);
        }
        EXPECT_TRUE(rig.ui->SetScreen(3));
        director = dynamic_cast<GRankingDirector*>(rig.ui->GetDirector());
        EXPECT_NE(director, nullptr);
    }
    Rig rig;
    GRankingDirector* director = nullptr;
    Driver input{*rig.ui, 3};
};

TEST(RankingScreen, RowsForNoneThreeAndTwelvePlayers)
{
    {
        RankingScreen screen({});
        for (const Row& row : Shown(*screen.director)) {
            EXPECT_EQ(row.name, "...");
            EXPECT_EQ(row.ears, "     0");
            EXPECT_EQ(row.tails, "     0");
        }
    }
    {
        // International rings only: Cruz's tail, Blas's ears, Ana none.
        RankingScreen screen({{"Ana", {{7, 2, false}}}, {"Blas", {{1, 1, false}, {6, 2, false}}}, {"Cruz", {{3, 0, true}}}});
        // Cruz's tail counts as two ears and a tail, and Blas has 1 + 2 = 3 ears. Cruz still
        // leads, because tails are compared before ears.
        const std::vector<Row> rows = Shown(*screen.director);
        EXPECT_EQ(rows[0].name, "Cruz");
        EXPECT_EQ(rows[0].ears, "     2");
        EXPECT_EQ(rows[0].tails, "     1");
        EXPECT_EQ(rows[1].name, "Blas");
        EXPECT_EQ(rows[1].ears, "     3");
        EXPECT_EQ(rows[2].name, "Ana");
        EXPECT_EQ(rows[2].ears, "     0") << "national ears stay off this page";
        for (int row = 3; row < 10; ++row) {
            EXPECT_EQ(rows[static_cast<std::size_t>(row)].name, "...") << row;
        }
    }
    {
        std::vector<std::pair<std::string, std::vector<Trophy>>> players;
        for (int i = 0; i < 12; ++i) {
            // Player i gets i trophies of one ear each in ring 1, so the ear totals run from 0 to
            // 11 without a tie and the order is certain.
            players.push_back({"P" + std::to_string(i), std::vector<Trophy>(static_cast<std::size_t>(i), {1, 1, false})});
        }
        RankingScreen screen(players);
        const std::vector<Row> rows = Shown(*screen.director);
        for (int row = 0; row < 10; ++row) {
            // Row 0 shows P11 and row 9 shows P2. P1 and P0 find no row, yet they stay in the
            // table, as the size below shows.
            EXPECT_EQ(rows[static_cast<std::size_t>(row)].name, "P" + std::to_string(11 - row)) << row;
        }
        EXPECT_EQ(screen.director->International().size(), 12u);
    }
}

TEST(RankingScreen, EitherArrowSwitchesTablesAndTheRefreshKeepsThePage)
{
    // Ana has ears in a national ring alone and Blas in an international one alone, so the name in
    // the first row tells which table is shown.
    RankingScreen screen({{"Ana", {{7, 2, false}}}, {"Blas", {{1, 1, false}}}});
    GRankingDirector& d = *screen.director;
    struct Step {
        const char* arrow;
        int page;
        const char* first;
    };
    // Both arrows wrap: next from page 1 gives 0, and previous from page 0 gives 1.
    const Step kSteps[] = {{kNext, 1, "Ana"}, {kNext, 0, "Blas"}, {kPrevious, 1, "Ana"}, {kPrevious, 0, "Blas"},
                           {kPrevious, 1, "Ana"}};
    for (const Step& step : kSteps) {
        screen.input.Click(step.arrow);
        EXPECT_EQ(d.GetPage(), step.page);
        EXPECT_EQ(d.PageLabel()->GetState(), step.page);
        EXPECT_EQ(d.NameField(0)->GetText(), step.first);
    }
    // Fifteen events so far: the redrawing is over. A fresh screen redraws
    // the page shown for its first ten events.
    RankingScreen again({{"Ana", {{7, 2, false}}}, {"Blas", {{1, 1, false}}}});
    again.input.Click(kNext);  // three events
    ASSERT_EQ(again.director->GetPage(), 1);
    // The click used up events 0 to 2, so counting goes on at 3. Events 3 to 9 still redraw the
    // page; 10 and 11 find the redrawing over.
    for (int event = 3; event < 12; ++event) {
        // Overwrites the field itself, so a redraw shows by bringing Ana back, and the absence of
        // one by leaving the word in place.
        again.director->NameField(0)->GetText() = "stale";
        again.input.MoveAway();
        EXPECT_EQ(again.director->NameField(0)->GetText(), event < 10 ? "Ana" : "stale") << event;
    }
}

TEST(RankingScreen, BackReturnsToTheMainMenu)
{
    RankingScreen screen({});
    // Created after the screen has opened, so it holds the actions of the click alone.
    ActionRecorder actions;
    screen.input.Click("BTN_BACK\xC7LOAD_001");
    ASSERT_EQ(actions.Actions(), std::vector<std::int32_t>{UIA_LOAD_SCREEN});
    EXPECT_EQ(actions.actions[0].param, 1);
    EXPECT_EQ(screen.rig.ui->GetSetup()->lastScreen, 3);
}

}  // namespace
