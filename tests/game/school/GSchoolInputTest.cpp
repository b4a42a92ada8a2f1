/*
 * Checks how the school fills a GInputLogic: SetupInput lays down the general rules from the
 * configuration, then RegisterPaseCombos adds or removes the key sequences of one banner's lesson.
 * The order matters, since combos are refused on a logic whose setup failed. Most checks compare
 * the number of sequences before and after, so leftovers and doubles show up as a wrong count.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/GInputLogic.h"
#include "game/school/GEscuelaParams.h"
#include "game/school/GSchoolInput.h"
#include "game/shell/GGameConfig.h"

namespace {

int CountRules(const GInputLogic& logic, const std::string& action)
{
    return static_cast<int>(logic.GetRules(action).size());
}

TEST(SchoolInput, EveryLessonsCombosParseAfterSetup)
{
    GGameConfig config(nullptr);
    for (int banner = 0; banner <= 31; ++banner) {
        // A new logic for each banner keeps one lesson's sequences out of the next one's counts.
        // Banner 30 has no combos, yet registering it must still succeed.
        GInputLogic logic;
        ASSERT_TRUE(SetupInput(logic, &config));
        const std::size_t before = logic.Sequences().size();
        EXPECT_TRUE(RegisterPaseCombos(logic, banner, true)) << BannerName(banner);
        EXPECT_EQ(logic.Sequences().size(), before + PaseCombos(banner).size()) << banner;
        EXPECT_EQ(CountRules(logic, "T_JUMP") > 0, banner == 11) << banner;
        EXPECT_TRUE(RegisterPaseCombos(logic, banner, false));
        EXPECT_EQ(logic.Sequences().size(), before) << banner;
    }
    EXPECT_TRUE(PaseCombos(30).empty());
    EXPECT_TRUE(PaseCombos(-1).empty());

    std::set<std::string> veronica;
    for (const GPaseCombo& c : PaseCombos(PaseNameToBanner("Ver\xF3nica"))) veronica.insert(c.action);
    EXPECT_EQ(veronica, (std::set<std::string>{"T_VERONICA_RIGHT", "T_VERONICA_LEFT", "T_VUELTA_RIGHT",
                                               "T_VUELTA_LEFT"}));
    EXPECT_EQ(PaseCombos(11).size(), 2u);
}

TEST(SchoolInput, SetupStartsCleanAndNeedsAConfiguration)
{
    GGameConfig config(nullptr);
    GInputLogic logic;
    ASSERT_TRUE(SetupInput(logic, &config));
    const std::size_t rules = logic.Rules().size();
    ASSERT_TRUE(SetupInput(logic, &config));
    // Setup replaces what was there: if it added to the old rules, the second call would double
    // this count.
    EXPECT_EQ(logic.Rules().size(), rules);
    EXPECT_EQ(CountRules(logic, "BF_EXIT"), 1);
    EXPECT_EQ(CountRules(logic, "HELP"), 1);

    GInputLogic bare;
    EXPECT_FALSE(SetupInput(bare, nullptr));
    // The exit rule is present although setup returned false, so it can't depend on the
    // configuration.
    EXPECT_EQ(CountRules(bare, "BF_EXIT"), 1);   // leaving still works
    EXPECT_FALSE(RegisterPaseCombos(bare, 13, true));
}

TEST(SchoolInput, RegisteringTwiceThenRemovingLeavesNoSequence)
{
    GGameConfig config(nullptr);
    GInputLogic logic;
    ASSERT_TRUE(SetupInput(logic, &config));
    const std::size_t before = logic.Sequences().size();
    ASSERT_TRUE(RegisterPaseCombos(logic, 13, true));   // Resume
    ASSERT_TRUE(RegisterPaseCombos(logic, 13, true));   // practice ready
    // Registering again replaces the lesson's four sequences, giving before + 4 and not before +
    // 8. A single removal is then enough to get back to the starting count.
    EXPECT_EQ(logic.Sequences().size(), before + 4);
    ASSERT_TRUE(RegisterPaseCombos(logic, 13, false));
    EXPECT_EQ(logic.Sequences().size(), before);
    EXPECT_EQ(CountRules(logic, "T_VERONICA_RIGHT"), 0);
}

} // namespace
