/*
 * Steps through the bullring screen's categories and rings and checks that the visible list, the
 * information labels and the committed ring file stay in line. Left and right change the category
 * within the set the game mode allows, up and down change the ring within the category's list, and
 * both wrap. The ring's file name is built from the category and a texture name, then stored by
 * accept and used to find the ring again on reopening. ExpectShown holds the display rules that
 * the navigation tests share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "game/frontend/GBullRingsDirector.h"
#include "game/records/GBullRingNames.h"
#include "tests/game/frontend/ChoiceRig.h"

namespace {

using namespace frontendtest;

// Ring files are built in mixed case while the ring table is in upper case, so names pass through
// here before they are compared. The unsigned char parameter matters because toupper is undefined
// for negative values other than EOF.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Exactly one of the four lists may be visible, and its state is the ring's index within the
// category. The information labels count through all categories in one run, so the category's
// first index is added: ring 4 of category 2 shows 13 + 4 = 17.
void ExpectShown(GBullRingsDirector& d, int category, int ring)
{
    EXPECT_EQ(d.GetCategory(), category);
    EXPECT_EQ(d.categoryLabel->GetState(), category);
    EXPECT_EQ(d.GetCurrentList(), d.lists[category].get());
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(d.lists[c]->IsVisible(), c == category) << "list " << c;
    }
    EXPECT_EQ(d.GetCurrentList()->GetState(), ring);
    for (const auto& label : d.info) {
        EXPECT_EQ(label->GetState(), GBullRingsDirector::kFirstInfo[category] + ring);
    }
}

// Mode 1 cycles through categories 1 to 3 and never offers 0, mode 2 alternates between 0 and 1,
// and the others use all four. Each press sequence ends on the opening category, so the left
// presses start from a known place.
TEST(BullRings, EachGameModeOpensAndCyclesItsOwnCategories)
{
    struct Case {
        int mode;
        int opening;
        std::vector<int> right;  // categories after each right press
        std::vector<int> left;   // then after each left press
    };
    const Case kCases[] = {
        {1, 1, {2, 3, 1}, {3, 2, 1}},
        {2, 0, {1, 0}, {1, 0}},
        {0, 0, {1, 2, 3, 0}, {3, 2, 1, 0}},
        {3, 0, {1, 2, 3, 0}, {3, 2, 1, 0}},
        {4, 0, {1, 2, 3, 0}, {3, 2, 1, 0}},
    };
    ChoiceRig rig;
    for (const Case& c : kCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        auto* d = rig.Open<GBullRingsDirector>(20, c.mode);
        ASSERT_NE(d, nullptr);
        ExpectShown(*d, c.opening, 0);
        Press(d->up.get());  // a category change starts at its first ring
        for (int category : c.right) {
            Press(d->right.get());
            ExpectShown(*d, category, 0);
        }
        for (int category : c.left) {
            Press(d->left.get());
            ExpectShown(*d, category, 0);
        }
    }
}

TEST(BullRings, UpAndDownWrapAroundTheCategorysList)
{
    ChoiceRig rig;
    auto* d = rig.Open<GBullRingsDirector>(20, 1);
    ASSERT_NE(d, nullptr);
    // Category 1 has seven rings, so six presses reach the last, index 6, and the next wraps to 0.
    Press(d->up.get(), 6);
    ExpectShown(*d, 1, 6);
    Press(d->up.get());
    ExpectShown(*d, 1, 0);
    Press(d->right.get());
    Press(d->down.get());
    ExpectShown(*d, 2, 4);  // information index 17
    Press(d->up.get());
    ExpectShown(*d, 2, 0);
    // Browsing alone must send no action; only leaving the screen does.
    EXPECT_TRUE(rig.log.actions.empty());
}

TEST(BullRings, AcceptCommitsTheShownRingsFileAndReopensOnIt)
{
    ChoiceRig rig;
    GGameSetup& s = rig.GetSetup();
    // Untouched, and after a full turn of the list: the default ring.
    for (int ups : {0, 6}) {
        auto* d = rig.Open<GBullRingsDirector>(20, 0);
        ASSERT_NE(d, nullptr);
        // Category 0 holds six rings, so six presses come back to ring 0 and must store the same
        // file as no press at all.
        Press(d->up.get(), ups);
        Press(d->accept.get());
        EXPECT_EQ(s.bullrings[GGameSetup::kCommitted].file, "MO_int_peru.grf");
        EXPECT_EQ(s.bullrings[GGameSetup::kCommitted].category, 0);
        EXPECT_EQ(s.bullrings[GGameSetup::kCommitted].ringIndex, 0);
        EXPECT_EQ(rig.log.actions, (std::vector<ActionLog::Sent>{{UIA_LOAD_SCREEN, 19}}));
        EXPECT_EQ(s.lastScreen, 20);
        s.RevertChoices();
    }
    // Valencia, the sixth first-class ring.
    auto* d = rig.Open<GBullRingsDirector>(20, 1);
    ASSERT_NE(d, nullptr);
    Press(d->up.get(), 5);
    Press(d->accept.get());
    EXPECT_EQ(Upper(s.bullrings[GGameSetup::kCommitted].file), std::string(kRingValencia));
    // The first information index of category 1 is 6, and Valencia is ring 5: 6 + 5 = 11.
    EXPECT_EQ(s.bullrings[GGameSetup::kCommitted].infoState, 11);
    EXPECT_TRUE(s.bullringChanged);

    // Back changes nothing; reopening shows the committed ring.
    d = rig.Open<GBullRingsDirector>(20, 1);
    ASSERT_NE(d, nullptr);
    ExpectShown(*d, 1, 5);
    // Moves to another category before back, so a category stored too early would be noticed as
    // well as a ring.
    Press(d->right.get());
    Press(d->back.get());
    EXPECT_EQ(Upper(s.bullrings[GGameSetup::kCommitted].file), std::string(kRingValencia));
    d = rig.Open<GBullRingsDirector>(20, 1);
    ASSERT_NE(d, nullptr);
    ExpectShown(*d, 1, 5);
}

// Mode 0 is used because it reaches all four categories.
TEST(BullRings, EveryListStateOfTheSceneNamesARingOfTheTable)
{
    ChoiceRig rig;
    auto* d = rig.Open<GBullRingsDirector>(20, 0);
    ASSERT_NE(d, nullptr);
    std::vector<std::string> offered;
    for (int category = 0; category < 4; ++category) {
        // The count comes from the list's own model. Pressing up that many times visits each ring
        // once and ends at ring 0, ready for the change of category.
        const int states = d->GetCurrentList()->GetModel()->GetStateCount();
        for (int ring = 0; ring < states; ++ring) {
            const std::string file = Upper(d->BuildRingFileName());
            EXPECT_NE(std::find(kBullRingNames.begin(), kBullRingNames.end(), file), kBullRingNames.end()) << file;
            offered.push_back(file);
            Press(d->up.get());
        }
        Press(d->right.get());
    }
    std::sort(offered.begin(), offered.end());
    // After sorting, equal names are neighbours, and unique returns the end only if it found none.
    // The total of 21 is 6 + 7 + 5 + 3 rings.
    EXPECT_EQ(std::unique(offered.begin(), offered.end()), offered.end()) << "a ring offered twice";
    EXPECT_EQ(offered.size(), 21u);
}

// The first two characters of the texture name are dropped whatever they are, and the rest is the
// stem: R_bilbao in category 1 gives MO_pri_ + bilbao + .grf. The name default is a special case
// that stands for the category's first ring.
TEST(BullRings, ATextureNameGivesItsRingFile)
{
    struct Case {
        int category;
        const char* texture;
        const char* file;
    };
    const Case kCases[] = {
        {0, "default", "MO_int_peru.grf"},     {1, "default", "MO_pri_barcelona.grf"},
        {2, "default", "MO_sec_caceres.grf"},  {3, "default", "MO_ter_ronda.grf"},
        {1, "R_bilbao", "MO_pri_bilbao.grf"},  {3, "xxmudela", "MO_ter_mudela.grf"},
        // Too short to hold a stem: the category's first ring.
        {2, "R_", "MO_sec_caceres.grf"},       {0, "", "MO_int_peru.grf"},
        {1, "R", "MO_pri_barcelona.grf"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(GBullRingsDirector::RingFileName(c.category, c.texture), c.file) << c.texture;
    }
}

}  // namespace
