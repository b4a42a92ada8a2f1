/*
 * Checks the result screen of a fight between two players. The test writes names and trophies into
 * the set-up, opens the screen, and reads the winner and the copied values from its text fields.
 * The second test follows the way out, where both buttons record the screen before asking for the
 * next one.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/GMano2ManoDirector.h"
#include "tests/game/frontend/ChoiceRig.h"

namespace {

using namespace frontendtest;

// Trophies are compared first and the lap counts only when they are equal. With one ear each and
// no tails, the lap gives the result to Ana, and if that is equal as well the text is "empate".
TEST(ManoResult, NamesTheBetterPlayerAndShowsTheLapsEarned)
{
    struct Case {
        const char* ears1;
        const char* tail1;
        bool lap1;
        const char* ears2;
        const char* tail2;
        bool lap2;
        const char* result;
    };
    const Case kCases[] = {
        {"2", "0", false, "1", "1", false, "Bea"},     // the tail outweighs an ear
        {"1", "0", true, "1", "0", false, "Ana"},      // equal trophies: the lap decides
        {"2", "1", true, "2", "1", true, "empate"},    // equal in everything
        {"0", "0", false, "0", "0", false, "empate"},  // neither had a card
        {"3", "0", false, "10", "0", false, "Bea"},    // numbers, not texts, compared
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.ears1) + "/" + c.tail1 + " vs " + c.ears2 + "/" + c.tail2);
        ChoiceRig rig;
        GGameSetup& s = rig.GetSetup();
        s.toreros[GGameSetup::kCommitted].name = "Ana";
        // The second player's committed name lies a fixed offset after the first player's.
        s.toreros[GGameSetup::kCommitted + GGameSetup::kPlayer2].name = "Bea";
        s.player1Ears = c.ears1;
        s.player1Tail = c.tail1;
        s.player1Lap = c.lap1;
        s.player2Ears = c.ears2;
        s.player2Tail = c.tail2;
        s.player2Lap = c.lap2;
        // Opened only after the set-up is complete, because the screen takes its texts from there
        // when it opens.
        auto* d = rig.Open<GMano2ManoDirector>(29, 4);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->result->GetText(), c.result);
        EXPECT_EQ(d->name1->GetText(), "Ana");
        EXPECT_EQ(d->name2->GetText(), "Bea");
        EXPECT_EQ(d->ears2->GetText(), c.ears2);
        EXPECT_EQ(d->tail1->GetText(), c.tail1);
        // Each lap picture follows its own player's flag, whoever won, so a draw can show both.
        EXPECT_EQ(d->lap1->IsVisible(), c.lap1);
        EXPECT_EQ(d->lap2->IsVisible(), c.lap2);
    }
}

TEST(ManoResult, OkGoesToTheGameModesAndBackToTheMainMenu)
{
    ChoiceRig rig;
    using A = ActionLog::Sent;
    for (const auto& [ok, screen] : {std::pair{true, 2}, std::pair{false, 1}}) {
        auto* d = rig.Open<GMano2ManoDirector>(29, 4);
        ASSERT_NE(d, nullptr);
        // Cleared on each pass, so that finding 29 below proves this press wrote it and not the
        // one before.
        rig.GetSetup().lastScreen = -1;
        d->back->SetState(1, false);  // hovering alone does nothing
        // Reports the hover to the screen before the real press. The log must then hold exactly
        // one action, so a hover that sent something would fail the comparison.
        d->back->NotifyObserver();
        Press(ok ? d->ok.get() : d->back.get());
        EXPECT_EQ(rig.log.actions, (std::vector<A>{{UIA_LOAD_SCREEN, static_cast<std::uint16_t>(screen)}}));
        EXPECT_EQ(rig.GetSetup().lastScreen, 29);
    }
}

}  // namespace
