// The choice screens in the running game on the headless back-ends: the
// real application and game UI on the generated screens and look packs, a
// stand-in corrida, the mouse and keys through the fake input devices. The
// player names his torero "Ana" by typing, changes hair and face (the
// preview's texture shows the composed picture), picks a second-class ring
// and shapes the bull; the fight's player set-up receives all of it. Then
// two players set up a mano a mano, fight it and see who won.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Texture.h"
#include "framework/GApplication.h"
#include "framework/GImage.h"
#include "framework/GInputLogic.h"
#include "game/frontend/GGameUI.h"
#include "game/frontend/GMano2ManoDirector.h"
#include "game/frontend/GSmallDirectors.h"
#include "game/frontend/GUserNameDirector.h"
#include "game/records/GPlayerSetup.h"
#include "gamedata/LookPacks.h"
#include "platform/gl.h"
#include "platform/input_fake.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/HeadlessGL.h"
#include "testkit/MenuProgram.h"
#include "testkit/ProgramParts.h"
#include "testkit/UIPlayer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The limit is counted in calls of the script callback and, in the mano a mano, also in updates of
// one fight. Both places compare with ==, so reaching it asks for a quit at that count and not
// again on later frames.
constexpr int kFrameLimit = 3000;

using Ui = testkit::UIScript<testkit::ScriptedGameUI>;

// The colour of a look layered over another as the picture blends them.
std::array<int, 3> Over(gamedata::LookRgba top, gamedata::LookRgba under)
{
    // The factor is 1/255, so alpha 255 shows the top colour almost alone and alpha 0 only the one
    // under it. With top 200, under 100 and alpha 128, a is about 0.502 and the mix is 100.4 +
    // 49.8 = 150.2.
    const float a = static_cast<float>(top.a) * 0.003921569f;
    auto mix = [&](std::uint8_t s, std::uint8_t u) {
        // The cast cuts the fraction off instead of rounding, so a composed pixel can differ by a
        // step or so from this value. Near leaves room for that.
        return static_cast<int>(static_cast<float>(s) * a + static_cast<float>(u) * (1.0f - a));
    };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

// Compares red, green and blue with a tolerance of 2 each and leaves alpha out. The pointer must
// have at least three readable bytes; the failure message prints both colours in full, whichever
// channel was off.
testing::AssertionResult Near(const std::uint8_t* p, std::array<int, 3> rgb)
{
    for (int k = 0; k < 3; ++k) {
        if (std::abs(p[k] - rgb[k]) > 2) {
            return testing::AssertionFailure() << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                                               << ") against (" << rgb[0] << ", " << rgb[1] << ", " << rgb[2] << ")";
        }
    }
    return testing::AssertionSuccess();
}

// The script clicks its way through the screens, the fight's start hook copies the player's set-up
// into atStart, and the checks after Run read that copy. Only the preview is checked while the
// program runs, because its texture belongs to an open screen.
TEST(FrontendChoicesDemonstration, TheToreroRingAndBullChosenReachTheFight)
{
    testkit::MenuProgram program(kWidth, kHeight);
    ASSERT_TRUE(program.surface.Ok());
    ASSERT_TRUE(program.Build({"startup", "loading", "guiscreens", "lookpacks"}));
    testkit::RealPartsFactory factory(&program.platformLog, {.clock = false, .sound = false});

    // What the fight's player set-up holds when it starts; the fight is
    // then aborted.
    testkit::FakeGameParts& parts = program.parts;
    // The members are filled by position in onStart, so their order must match the getters there.
    // Several share a type (three strings, three float vectors), so a swapped pair would still
    // compile. The shared pointer keeps the picture alive until the checks after the run.
    struct AtStart {
        std::string name;
        std::vector<float> looks;
        std::shared_ptr<GImage> picture;
        std::string ring;
        std::string skin;
        std::vector<float> horns;
        std::vector<float> build;
    } atStart;
    int fights = 0;
    parts.setUpFight = [&](testkit::FakeBullFight& fight) {
        fight.onStart = [&](GJ4Renderer*, std::vector<GJ4Viewport*>&, GWindow*, GDataPath*, GApplicationCommon*) {
            // Without a player atStart keeps its empty values, so the checks after the run fail
            // instead of the start hook reading through null.
            if (GPlayerSetup* p = fight.lastPlayer) {
                atStart = {p->GetToreroName(),   p->GetToreroLooks(), p->GetToreroImage(),
                           p->GetBullRingFile(), p->GetBullSkin(),    p->GetBullHornWeights(),
                           p->GetBullComplexion()};
            }
            return true;
        };
        fight.onUpdate = [&](testkit::FakeBullFight& f) {
            // The abort comes on the first update whose counter is above 3, normally the fourth.
            // The fights counter then shuts the branch, so later updates do not abort again, and a
            // final value of 1 proves that a fight really ran.
            if (fights == 0 && f.updates > 3) {
                ++fights;
                f.AbortCorrida();
            }
        };
    };

    // Index 1 for hair and face matches the script's single click on each of their arrows on
    // screen 7. Suit and adorning are never clicked, so their expected colour uses index 0.
    const auto head = Over(gamedata::LookColour(gamedata::LookPack::Hair, 1),
                           gamedata::LookColour(gamedata::LookPack::Face, 1));
    const auto suit = Over(gamedata::LookColour(gamedata::LookPack::Adorning, 0),
                           gamedata::LookColour(gamedata::LookPack::Suit, 0));
    // A failed ASSERT inside the check lambda leaves only that lambda, and the script goes on.
    // This flag is set on the lambda's last line, so it shows after the run that every check
    // before it was reached.
    bool previewChecked = false;
    // The literals are split after the escape because a hex escape takes in every hex digit that
    // follows. L is not one, but in the skin button's name below the B after \xE1 would be
    // swallowed without the split.
    const std::string ok = "BTN_OK\xC7" "LOAD_002";
    const std::string exitButton = "BTN_GRP_01_EXIT\xC7" "LOAD_006";
    Ui::Player player(&program.input, {}, kWidth, kHeight);
    player.steps = {
        Ui::On(1, {Ui::ClickOn(1, "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002")}),
        Ui::On(2, {Ui::ClickOn(2, "BTN_GRP_01_NATIONAL\xC7" "LOAD_007")}),
        Ui::On(7,
               {Ui::ClickOn(7, "TXF_GRP_04_USERNAME"), Ui::Press({plat::dik::LSHIFT, plat::dik::A}),
                Ui::Press({plat::dik::N}), Ui::Press({plat::dik::A}), Ui::ClickOn(7, "BTN_GRP_01_RHAIR"),
                Ui::ClickOn(7, "BTN_GRP_02_RFACE"),
                Ui::Check([&](testkit::ScriptedGameUI& ui) {
                    auto* d = dynamic_cast<GUserNameDirector*>(ui.Real().GetDirector());
                    ASSERT_NE(d, nullptr);
                    EXPECT_EQ(d->nameField->GetText(), "Ana");
                    j4Texture* texture = d->PreviewTexture();
                    ASSERT_NE(texture, nullptr);
                    ASSERT_NE(texture->PixelMapHandleArray, nullptr);
                    // Both sizes must be asserted before the read: GetTexImage writes the whole
                    // level, and the buffer holds exactly 256 x 256 texels of four bytes.
                    ASSERT_EQ(texture->Width, 256);
                    ASSERT_EQ(texture->Height, 256);
                    std::vector<std::uint8_t> texels(256 * 256 * 4);
                    plat::gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture->PixelMapHandleArray[0]));
                    // Alignment 1 packs the rows without padding, whatever was set before. The
                    // offsets below, (row * 256 + column) * 4, rely on that.
                    plat::gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
                    plat::gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
                    // The face layer (hair over face) on the first 100 rows, the
                    // suit under its adorning below.
                    EXPECT_TRUE(Near(&texels[(10 * 256 + 128) * 4], head));
                    // Rows 99 and 100 pin the border between the two layers: byte 101388 must
                    // still be head and byte 102412, one row of 1024 bytes further, already suit.
                    // A layer one row too tall or too short fails here.
                    EXPECT_TRUE(Near(&texels[(99 * 256 + 3) * 4], head));
                    EXPECT_TRUE(Near(&texels[(100 * 256 + 3) * 4], suit));
                    EXPECT_TRUE(Near(&texels[(250 * 256 + 200) * 4], suit));
                    previewChecked = true;
                }),
                Ui::ClickOn(7, ok)}),
        Ui::On(19, {Ui::ClickOn(19, "BTN_GRP_01_BULLRING\xC7" "LOAD_020")}),
        Ui::On(20, {Ui::ClickOn(20, "BTN_RIGHT"),
                    Ui::ClickOn(20, "BTN_GRP_01_UPARROW\xC7" "SCROLLUP_LST_GRP_01_SREPLAY"), Ui::ClickOn(20, ok)}),
        Ui::On(19, {Ui::ClickOn(19, "BTN_GRP_01_BULL\xC7" "LOAD_024")}),
        Ui::On(24, {Ui::ClickOn(24, "BTN_GRP_02_UP2\xC7" "SLIDEUP_SLD_GRP_02_DIR"),
                    Ui::ClickOn(24, "BTN_GRP_02_UP2\xC7" "SLIDEUP_SLD_GRP_02_DIR"), Ui::ClickOn(24, "BTN_GRP_10_RIGHT"),
                    Ui::ClickOn(24, "BTN_GRP_10_RIGHT"),
                    Ui::ClickOn(24, "BTN_GRP_11_UP11\xC7" "SWPTEX_LBL_GRP_11_SKIN_UP\xE1" "BLL_GRP_09_BULL_UP"),
                    Ui::ClickOn(24, ok)}),
        Ui::On(19, {Ui::ClickOn(19, "BTN_LOAD\xC7" "LOAD_002")}),
        Ui::On(25, {Ui::ClickOn(25, "BTN_BACK\xC7" "LOAD_001")}),
        Ui::On(1, {Ui::ClickOn(1, exitButton)}),
        Ui::On(6, {Ui::ClickOn(6, "BTN_GRP_01_YES\xC7" "EXITAPP")}),
    };
    // A script that stalls ends the program instead of hanging the test.
    int frames = 0;
    auto script = [&](testkit::ScriptedGameUI& ui) {
        // The player still gets its turn on this frame. After a stall the run ends early, Done
        // answers false and the message names the step where the script stopped.
        if (++frames == kFrameLimit) {
            program.system.Quit();
        }
        player(ui);
    };
    EXPECT_EQ(program.Run(factory, script), 0);

    EXPECT_TRUE(player.Done()) << "the script stopped at " << player.Stopped();
    // Screen 19 is the hub: it comes up before the ring, between ring and bull, and once more
    // before the fight. A missed or extra screen change therefore shows up in this list.
    EXPECT_EQ(player.begun,
              (std::vector<std::string>{"1", "2", "7", "19", "20", "19", "24", "19", "25", "1", "6"}));
    EXPECT_TRUE(previewChecked);
    EXPECT_EQ(fights, 1);
    EXPECT_EQ(atStart.name, "Ana");
    // The vectors are compared whole, so this also proves that there are 14 weights and that the
    // two clicks left the other twelve at zero.
    std::vector<float> looks(14, 0.0f);
    looks[8] = 1.0f;  // hair 1
    looks[2] = 1.0f;  // face 1
    EXPECT_EQ(atStart.looks, looks);
    ASSERT_NE(atStart.picture, nullptr);
    ASSERT_EQ(atStart.picture->GetWidth(), 256);
    // The same layout is checked in the picture handed to the fight: row 20 lies in the head part,
    // row 200 in the suit part. This ties the fight's image to what the preview showed.
    EXPECT_TRUE(Near(atStart.picture->GetPixels() + (20 * 256 + 20) * 4, head));
    EXPECT_TRUE(Near(atStart.picture->GetPixels() + (200 * 256 + 20) * 4, suit));
    EXPECT_EQ(atStart.ring, "MO_sec_cadiz.grf");
    EXPECT_EQ(atStart.skin, "T_ALBARDADO_S.tga");
    // The size is asserted first so that a shorter list fails here instead of being read past its
    // end.
    ASSERT_EQ(atStart.horns.size(), 11u);
    EXPECT_FLOAT_EQ(atStart.horns[2], 0.375f);
    EXPECT_EQ(atStart.build, (std::vector<float>{0.5f, 0.0f}));
    EXPECT_EQ(program.system.quits, 1);
    EXPECT_TRUE(program.system.boxes.empty());
}

// Both players use the same screens in turn, so the steps hold screen 7 twice in a row. The fights
// are told apart by the order in which they start, and the result screen is compared with the card
// totals set there.
TEST(FrontendChoicesDemonstration, AManoAManoSetsUpBothPlayersAndEndsOnTheResult)
{
    testkit::MenuProgram program(kWidth, kHeight);
    ASSERT_TRUE(program.surface.Ok());
    ASSERT_TRUE(program.Build({"startup", "loading", "guiscreens", "lookpacks"}));
    testkit::RealPartsFactory factory(&program.platformLog, {.clock = false, .sound = false});

    // Player 1 earns nothing, player 2 everything the ring gives.
    testkit::FakeGameParts& parts = program.parts;
    std::vector<std::string> fighters;
    int startedAt = 0;
    parts.setUpFight = [&](testkit::FakeBullFight& fight) {
        fight.onStart = [&](GJ4Renderer*, std::vector<GJ4Viewport*>&, GWindow*, GDataPath*, GApplicationCommon*) {
            fighters.push_back(fight.lastPlayer ? fight.lastPlayer->GetToreroName() : "");
            // The name was pushed just above, so the size is 1 in the first fight, which gets 0,
            // and 2 in the second, which gets 100000. Swapping the two lines would give both
            // fights the wrong total.
            fight.cardTotal = fighters.size() == 1 ? 0 : 100000;
            // Updates are counted from this mark, so the test need not know whether the counter
            // restarts with each fight. A start at 4 finishes at 8.
            startedAt = fight.updates;
            return true;
        };
        fight.onUpdate = [&](testkit::FakeBullFight& f) {
            // Equality sends the finish once per start. If the fight is still being updated
            // kFrameLimit updates after its start, the other branch ends the program.
            if (f.updates == startedAt + 4) {
                f.Send(BFE_FINISHED);
            } else if (f.updates == startedAt + kFrameLimit) {
                program.system.Quit();
            }
        };
    };

    const std::string ok = "BTN_OK\xC7" "LOAD_002";
    const std::string back = "BTN_BACK\xC7" "LOAD_001";
    // Filled by the check on screen 29 and compared after the run; if that screen never opens it
    // stays empty and the comparison fails.
    std::string result;
    // The name screen of each player in turn; the second cannot go back.
    auto nameScreen = [](std::string name, int indicator) -> Ui::Look {
        // Name and indicator are captured by value because the closure runs later, inside Run,
        // when the parameters of nameScreen are long gone.
        return [name, indicator](testkit::ScriptedGameUI& ui) {
            auto* d = dynamic_cast<GUserNameDirector*>(ui.Real().GetDirector());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->nameField->GetText(), name);
            EXPECT_EQ(d->playerIndicator->GetState(), indicator);
            if (indicator == 1) {
                EXPECT_FALSE(d->back->IsVisible());
            }
        };
    };
    Ui::Player player(&program.input, {}, kWidth, kHeight);
    player.steps = {
        Ui::On(1, {Ui::ClickOn(1, "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002")}),
        Ui::On(2, {Ui::ClickOn(2, "_BTN_GRP_01_INTERNATIONAL\xC7" "LOAD008")}),
        Ui::On(7, {Ui::Check(nameScreen("Rirezi 1", 0)), Ui::ClickOn(7, "BTN_GRP_02_RFACE"), Ui::ClickOn(7, ok)}),
        Ui::On(7, {Ui::Check(nameScreen("Rirezi 2", 1)), Ui::ClickOn(7, ok)}),
        Ui::On(19,
               {Ui::Check([](testkit::ScriptedGameUI& ui) {
                    auto* d = dynamic_cast<GCfgSceneDirector*>(ui.Real().GetDirector());
                    ASSERT_NE(d, nullptr);
                    EXPECT_FALSE(d->back->IsVisible()) << "no way back in a mano a mano";
                }),
                Ui::ClickOn(19, "BTN_LOAD\xC7" "LOAD_002")}),
        Ui::On(30, {Ui::ClickOn(30, ok)}),
        Ui::On(29,
               {Ui::Check([&](testkit::ScriptedGameUI& ui) {
                    auto* d = dynamic_cast<GMano2ManoDirector*>(ui.Real().GetDirector());
                    ASSERT_NE(d, nullptr);
                    result = d->result->GetText();
                    EXPECT_EQ(d->name1->GetText(), "Rirezi 1");
                    // These values follow from the card totals: 0 gives the first player no ears
                    // and no lap, 100000 gives the second two ears, a tail and a lap.
                    EXPECT_EQ(d->ears1->GetText(), "0");
                    EXPECT_EQ(d->ears2->GetText(), "2");
                    EXPECT_EQ(d->tail2->GetText(), "1");
                    EXPECT_FALSE(d->lap1->IsVisible());
                    EXPECT_TRUE(d->lap2->IsVisible());
                }),
                Ui::ClickOn(29, ok)}),
        Ui::On(2, {Ui::ClickOn(2, back)}),
        Ui::On(1, {Ui::ClickOn(1, "BTN_GRP_01_EXIT\xC7" "LOAD_006")}),
        Ui::On(6, {Ui::ClickOn(6, "BTN_GRP_01_YES\xC7" "EXITAPP")}),
    };
    // A script that stalls ends the program instead of hanging the test.
    int frames = 0;
    auto script = [&](testkit::ScriptedGameUI& ui) {
        if (++frames == kFrameLimit) {
            program.system.Quit();
        }
        player(ui);
    };
    EXPECT_EQ(program.Run(factory, script), 0);

    EXPECT_TRUE(player.Done()) << "the script stopped at " << player.Stopped();
    // Screen 19 stands here once although 7 stands twice: each player names his own torero, but
    // the two share one visit to the set-up screen.
    EXPECT_EQ(player.begun, (std::vector<std::string>{"1", "2", "7", "7", "19", "30", "29", "2", "1", "6"}));
    // Each fight starts with its own player's set-up.
    EXPECT_EQ(fighters, (std::vector<std::string>{"Rirezi 1", "Rirezi 2"}));
    EXPECT_EQ(result, "Rirezi 2");
    ASSERT_NE(program.requests, nullptr);
    const std::vector<std::int32_t> numbers = program.requests->Numbers();
    // Counts the start requests themselves, apart from the start hook that fills fighters, so a
    // request sent twice for one fight would be noticed.
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), UIR_START_FIGHT), 2);
    EXPECT_EQ(program.system.quits, 1);
    EXPECT_TRUE(program.system.boxes.empty());
}

}  // namespace
