/*
 * Drives the bull screen through its buttons and checks that the labels, the director's weight
 * lists, the preview's blend nodes and the committed record agree. In a horn group the level picks
 * which weight the group owns and the slider value is written to that weight, while one build
 * slider feeds two opposed weights. Accept stores the state in the set-up's committed bull, the
 * next opening reads it back, and back leaves the record alone. The last test builds directors
 * directly on altered screens, because it needs their return value and error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/j4BlendMesh.h"
#include "game/frontend/GBullDirector.h"
#include "game/frontend/GUserNameDirector.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "game/records/GPlayerSetup.h"
#include "tests/game/frontend/ChoiceRig.h"

namespace {

using namespace frontendtest;
using G = GBullDirector;

// The cast is unchecked, so the name has to be that of a blend mesh node in the open screen's
// scene.
j4BlendMesh* Blend(ChoiceRig& rig, const char* name)
{
    return static_cast<j4BlendMesh*>(rig.ui->GetContext().Factory().FindNode(name));
}

// The node's weights equal the director's list.
void ExpectNodeMatches(ChoiceRig& rig, G& d)
{
    j4BlendMesh* horns = Blend(rig, "Cuernos_Config_206");
    // The counts must agree before the loop, which uses one index for both arrays. A failed
    // assertion here ends only this helper; the calling test carries on.
    ASSERT_EQ(static_cast<std::size_t>(horns->WeightCount()), d.GetHornWeights().size());
    for (std::size_t i = 0; i < d.GetHornWeights().size(); ++i) {
        EXPECT_FLOAT_EQ(horns->WeightArray[i], d.GetHornWeights()[i]) << i;
    }
    j4BlendMesh* build = Blend(rig, "Complexion_1436");
    // Index 0 is the heavy weight and index 1 the thin one, the order in which BuildWeights
    // returns them.
    ASSERT_EQ(d.GetBuildWeights().size(), 2u);
    EXPECT_FLOAT_EQ(build->WeightArray[0], d.GetBuildWeights()[0]);
    EXPECT_FLOAT_EQ(build->WeightArray[1], d.GetBuildWeights()[1]);
}

// One press moves a horn slider by 0.1875, so eight presses from zero give exactly 1.5, the upper
// limit.
TEST(BullScreen, AHornSliderStepsItsWeightUpToOneAndAHalf)
{
    ChoiceRig rig;
    auto* d = rig.Open<G>(24, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetHornWeights().size(), 11u);
    G::Group& direction = d->groups[G::kDirection];
    Press(direction.sliderUp.get(), 8);
    EXPECT_FLOAT_EQ(d->GetHornWeights()[2], 1.5f);
    // Presses at the limit are absorbed, not stored up: a single press down afterwards gives 1.5 -
    // 0.1875 = 1.3125 at once.
    Press(direction.sliderUp.get(), 2);
    EXPECT_FLOAT_EQ(d->GetHornWeights()[2], 1.5f);
    EXPECT_FLOAT_EQ(direction.slider->GetValue(), 1.5f);
    Press(direction.sliderDown.get());
    EXPECT_FLOAT_EQ(d->GetHornWeights()[2], 1.3125f);
    // The size group drives weight 7 at level 0.
    Press(d->groups[G::kSize].sliderUp.get());
    EXPECT_FLOAT_EQ(d->GetHornWeights()[7], 0.1875f);
    ExpectNodeMatches(rig, *d);
}

// The direction group owns weights 0 to 3, and its levels 0, 1, 2 and 3 drive weights 2, 1, 0 and
// 3. Since only one shape of a group may be active, a level change zeroes the group's weights and
// its slider; a leftover weight would blend two shapes.
TEST(BullScreen, ChangingAShapeClearsItsGroupBeforeTheNewShapeIsStrengthened)
{
    ChoiceRig rig;
    auto* d = rig.Open<G>(24, 1);
    ASSERT_NE(d, nullptr);
    G::Group& direction = d->groups[G::kDirection];
    Press(direction.sliderUp.get(), 2);
    // Gives weight 5, outside the direction group, a value that the clearing below must leave
    // alone.
    Press(d->groups[G::kOpening].sliderUp.get());
    Press(direction.down.get());  // level 0 -> 1, weight 2 -> 1
    EXPECT_EQ(direction.level, 1);
    EXPECT_EQ(direction.label->GetState(), 1);
    EXPECT_FLOAT_EQ(direction.slider->GetValue(), 0.0f);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(d->GetHornWeights()[i], 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(d->GetHornWeights()[5], 0.1875f) << "another group keeps its weight";
    Press(direction.sliderUp.get());
    EXPECT_FLOAT_EQ(d->GetHornWeights()[1], 0.1875f);
    EXPECT_FLOAT_EQ(d->GetHornWeights()[2], 0.0f);
    // Up from level 0 wraps to 3 (weight 3); the others toggle.
    Press(direction.up.get(), 2);
    // The two presses went from level 1 to 0 and then round to 3.
    EXPECT_EQ(direction.level, 3);
    Press(direction.sliderUp.get());
    EXPECT_FLOAT_EQ(d->GetHornWeights()[3], 0.1875f);
    EXPECT_FLOAT_EQ(d->GetHornWeights()[1], 0.0f);
    // Three presses on a group of two levels go 0, 1, 0, 1.
    Press(d->groups[G::kSpecial].down.get(), 3);
    EXPECT_EQ(d->groups[G::kSpecial].level, 1);
    ExpectNodeMatches(rig, *d);
}

// The middle of the slider is the neutral build. Above it heavy is 2 * value - 1, below it thin is
// 1 - 2 * value, and the other weight is zero: 0.25 gives thin 0.5 and heavy 0.
TEST(BullScreen, TheBuildSliderSetsOneOfTheTwoBuildWeights)
{
    struct Case {
        float value;
        float heavy;
        float thin;
    };
    for (const Case& c : {Case{0.0f, 0.0f, 1.0f}, Case{0.25f, 0.0f, 0.5f}, Case{0.5f, 0.0f, 0.0f},
                          Case{1.0f, 1.0f, 0.0f}}) {
        // No expected weight is negative, so an output that BuildWeights failed to write would
        // show up.
        float heavy = -1.0f;
        float thin = -1.0f;
        G::BuildWeights(c.value, heavy, thin);
        EXPECT_FLOAT_EQ(heavy, c.heavy) << c.value;
        EXPECT_FLOAT_EQ(thin, c.thin) << c.value;
    }
    ChoiceRig rig;
    auto* d = rig.Open<G>(24, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->build->GetValue(), 0.5f);
    // A build press moves the slider by 0.125: four presses take it from 0.5 to 0, and eight more
    // take it to 1.
    Press(d->buildLeft.get(), 4);
    EXPECT_FLOAT_EQ(d->GetBuildWeights()[1], 1.0f);
    Press(d->buildRight.get(), 8);
    EXPECT_FLOAT_EQ(d->GetBuildWeights()[0], 1.0f);
    EXPECT_FLOAT_EQ(d->GetBuildWeights()[1], 0.0f);
    ExpectNodeMatches(rig, *d);
}

// There are 29 skins, 0 to 28, so one press down from skin 0 lands on 28. The label and the
// preview use the skin number as their state and must move together.
TEST(BullScreen, SkinsWrapAndNameTheirCoatFiles)
{
    ChoiceRig rig;
    auto* d = rig.Open<G>(24, 1);
    ASSERT_NE(d, nullptr);
    Press(d->skinDown.get());
    EXPECT_EQ(d->GetSkin(), 28);
    EXPECT_EQ(d->skinLabel->GetState(), 28);
    EXPECT_EQ(d->preview->GetState(), 28);
    // Every skin names a coat the fight knows.
    for (int i = 0; i < 29; ++i) {
        // Starting at 28, the first press wraps to 0 and the twenty-ninth returns to 28, so the
        // loop visits each skin once.
        Press(d->skinUp.get());
        EXPECT_EQ(d->skinLabel->GetState(), d->preview->GetState());
        bool known = false;
        for (const GBullCoat& coat : BullCoats()) {
            // The comparison with the coat table is exact, so a copy of the name is put in upper
            // case first; the director's own name keeps its mixed case.
            std::string file = d->GetSkinFile();
            for (char& ch : file) {
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            }
            known = known || file == coat.file;
        }
        EXPECT_TRUE(known) << d->GetSkinFile();
    }
    EXPECT_EQ(d->GetSkin(), 28);
    Press(d->skinUp.get());
    EXPECT_EQ(d->GetSkin(), 0);
    EXPECT_EQ(d->GetSkinFile(), "T_NEGROZAINO.tga");
    // Quality has three states and wraps both ways: down from 0 gives 2, and up from 2 gives 0.
    Press(d->qualityDown.get());
    EXPECT_EQ(d->qualityLabel->GetState(), 2);
    Press(d->qualityUp.get());
    EXPECT_EQ(d->qualityLabel->GetState(), 0);
}

TEST(BullScreen, AcceptCommitsTheBullAndTheScreenReopensOnIt)
{
    ChoiceRig rig;
    GGameSetup& s = rig.GetSetup();
    auto* d = rig.Open<G>(24, 1);
    ASSERT_NE(d, nullptr);
    // Without a skin change the default record's skin stays.
    Press(d->accept.get());
    EXPECT_EQ(s.bulls[GGameSetup::kCommitted].skinFile, "T_NEGROZAINO.tga");
    EXPECT_EQ(rig.log.actions, (std::vector<ActionLog::Sent>{{UIA_LOAD_SCREEN, 19}}));

    d = rig.Open<G>(24, 1);
    ASSERT_NE(d, nullptr);
    Press(d->groups[G::kDirection].down.get(), 2);     // level 2: weight 0
    Press(d->groups[G::kDirection].sliderUp.get(), 3);  // 0.5625
    Press(d->groups[G::kSize].up.get());                // level 1: weight 6
    Press(d->groups[G::kSize].sliderUp.get(), 8);       // 1.5
    Press(d->buildRight.get(), 2);                      // 0.75
    Press(d->skinUp.get(), 3);
    Press(d->qualityUp.get(), 2);
    const std::string skinFile = d->GetSkinFile();
    Press(d->accept.get());
    const GSetupBull& bull = s.bulls[GGameSetup::kCommitted];
    EXPECT_EQ(bull.skinFile, skinFile);
    EXPECT_EQ(bull.skinIndex, 3);
    EXPECT_EQ(bull.quality, 2);
    EXPECT_EQ(bull.directionLevel, 2);
    EXPECT_FLOAT_EQ(bull.directionValue, 0.5625f);
    EXPECT_EQ(bull.sizeLevel, 1);
    EXPECT_FLOAT_EQ(bull.sizeValue, 1.5f);
    EXPECT_FLOAT_EQ(bull.hornWeights[0], 0.5625f);
    EXPECT_FLOAT_EQ(bull.hornWeights[6], 1.5f);
    // The slider at 0.75 gives heavy 2 * 0.75 - 1 = 0.5 and thin 0.
    EXPECT_FLOAT_EQ(bull.complexion[0], 0.5f);
    EXPECT_FLOAT_EQ(bull.complexion[1], 0.0f);

    // A visit left by back stores nothing; the next shows the accepted bull.
    d = rig.Open<G>(24, 1);
    ASSERT_NE(d, nullptr);
    // Shows skin 4 without accepting it, so finding 3 in the record proves that back dropped the
    // choice.
    Press(d->skinUp.get());
    Press(d->back.get());
    EXPECT_EQ(s.bulls[GGameSetup::kCommitted].skinIndex, 3);
    d = rig.Open<G>(24, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetSkin(), 3);
    EXPECT_EQ(d->skinLabel->GetState(), 3);
    EXPECT_EQ(d->preview->GetState(), 3);
    EXPECT_EQ(d->qualityLabel->GetState(), 2);
    EXPECT_FLOAT_EQ(d->build->GetValue(), 0.75f);
    EXPECT_EQ(d->groups[G::kDirection].level, 2);
    EXPECT_EQ(d->groups[G::kDirection].label->GetState(), 2);
    EXPECT_FLOAT_EQ(d->groups[G::kDirection].slider->GetValue(), 0.5625f);
    EXPECT_EQ(d->groups[G::kSize].level, 1);
    EXPECT_FLOAT_EQ(d->GetHornWeights()[0], 0.5625f);
    EXPECT_FLOAT_EQ(d->GetHornWeights()[6], 1.5f);
    ExpectNodeMatches(rig, *d);
    // The restored groups drive their own weights.
    Press(d->groups[G::kSize].sliderDown.get());
    // At level 1 the size group drives weight 6, not the 7 of level 0. The step from 1.5 to 1.3125
    // therefore shows that level and slider value were both restored, not just the label.
    EXPECT_FLOAT_EQ(d->GetHornWeights()[6], 1.3125f);
    // Accept without touching the skin keeps the committed one.
    Press(d->accept.get());
    EXPECT_EQ(s.bulls[GGameSetup::kCommitted].skinFile, skinFile);
}

// Screens whose previews lack their blend nodes refuse to build, naming the
// node, rather than shaping nothing.
TEST(ChoiceScreens, APreviewWithoutItsBlendNodeStopsTheScreen)
{
    testkit::TempDir dir;
    std::vector<gamedata::GuiScreen> screens = {gamedata::FindGuiScreen(7), gamedata::FindGuiScreen(24)};
    // The torero preview loses its first blend node, the bull preview only its second, so the bull
    // screen must check both nodes and name the one that is absent.
    screens[0].previews[0].blendNode.clear();
    screens[1].previews[0].blendNode2.clear();
    ASSERT_TRUE(WriteScreens(dir.Path() / "Data", &screens));
    ChoiceRig rig;
    // The folders have to be switched before BuildScreen runs, or the directors would load the
    // complete shared screens and succeed.
    UseScreens(*rig.ui, dir.Path());
    GGameSetup& setup = rig.GetSetup();
    GUserNameDirector torero(&setup, &rig.ui->GetContext());
    EXPECT_FALSE(torero.BuildScreen());
    EXPECT_EQ(torero.GetError(), "check blend node: Matador1_1144");
    G bull(&setup, &rig.ui->GetContext());
    EXPECT_FALSE(bull.BuildScreen());
    EXPECT_EQ(bull.GetError(), "check blend node: Complexion_1436");
}

}  // namespace
