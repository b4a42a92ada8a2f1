// The options, rankings and pass catalogue in the running game on the
// headless back-ends: the program entry runs the real application with the
// real game UI on the generated screens; the mouse and keys come through
// the fake input devices. The player turns the effects off, a video switch,
// binds Q and tries SPACE on the keys tab, OKs, looks at the rankings of
// three saved players, then the test opens the pass catalogue as the
// school's pause would, learns a muleta pass, leaves, and quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/j4Texture.h"
#include "framework/GIniFile.h"
#include "framework/GSoundManager.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GGameUI.h"
#include "game/frontend/GLearnDirector.h"
#include "game/frontend/GOptionsDirector.h"
#include "game/frontend/GRankingDirector.h"
#include "game/frontend/GUITextField.h"
#include "gamedata/GuiScreens.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/HeadlessGL.h"
#include "testkit/MenuProgram.h"
#include "testkit/ProgramParts.h"
#include "testkit/UIPlayer.h"
#include "tests/game/frontend/RankingProfiles.h"

namespace {

// The surface, the player's clicks and the pixel looks all take this one size. They have to agree,
// because a widget's place is turned into a pixel of that surface.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Pixels of a field's texture in the text colour (white on orange).
int BrightPixels(const GUITextField& field)
{
    // Only state 0's texture is read, so a text drawn for another state is not counted here.
    const j4Texture* texture = field.GetModel()->GetStateTexture(0);
    // The tests run from left to right, so each pointer is known to be set before it is followed.
    // The -1 keeps "cannot be read" apart from 0, "read, but no bright pixel"; a caller asking for
    // more than 0 rejects both.
    if (!texture || !texture->PixelMapArray || !texture->PixelMapArray[0] || texture->BytesPerPixel != 4) {
        return -1;
    }
    int bright = 0;
    const std::uint8_t* p = texture->PixelMapArray[0];
    // Each step moves four bytes, which is why other pixel sizes are turned away above. The rows
    // are taken as packed without padding, and the fourth byte is ignored.
    for (int i = 0; i < texture->Width * texture->Height; ++i, p += 4) {
        // All three channels must pass 200: white at 255, 255, 255 counts, while orange fails on
        // its low blue.
        bright += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
    }
    return bright;
}

using Ui = testkit::UIScript<GGameUI>;

// The player's steps rest a frame on their screen: a key is pressed, then
// left a frame to be taken; a look comes on its own.
Ui::Op Key(std::uint8_t code) { return Ui::Idle(1) + Ui::Press({code}) + Ui::Idle(1); }
Ui::Op Look(Ui::Look check) { return Ui::Idle(1) + Ui::Check(std::move(check)); }

TEST(OptionsRankingLearnDemonstration, OptionsRankingsAndThePassCatalogueInTheGame)
{
    testkit::MenuProgram program(kWidth, kHeight);
    ASSERT_TRUE(program.surface.Ok());
    ASSERT_TRUE(program.Build({"startup", "sounds", "loading", "guiscreens"}));
    // File names are appended to this directly, as in base + "Data/RIREZI.CFG", so it has to end
    // with a separator.
    const std::string base = program.system.folder;
    // The profiles are saved before the program runs, in the order Ana, Blas, Cruz. Neither
    // expected ranking page has that order, so a plain listing of the saved players would not
    // pass.
    frontendtest::SaveProfile(base, "Ana", {{7, 2, false}, {2, 1, false}});
    frontendtest::SaveProfile(base, "Blas", {{1, 2, true}});
    frontendtest::SaveProfile(base, "Cruz", {{8, 1, false}, {9, 0, true}});
    testkit::RealPartsFactory factory(&program.platformLog, {.clock = false});

    // The expected colour comes from the generator's own label colour, so the pixel checks follow
    // a change of that palette.
    const gamedata::GuiRgb label = gamedata::GuiStateColour(gamedata::GuiKind::Label, 0);
    const testkit::Rgba markColour{label.r, label.g, label.b, 255};
    testkit::Rgba markBefore{};
    testkit::Rgba markAfter{};
    bool voicePlayed = false;
    std::vector<std::string> ranked;
    // The director is asked for anew in each step, since the script moves through several screens.
    auto director = [](GGameUI& ui) { return ui.GetDirector(); };
    Ui::Player player(&program.input, {}, kWidth, kHeight);
    // The lambdas hold the locals above by reference and run inside Run below, so those locals
    // must outlive it. Some names are split after \xC7 because a hex escape takes every hex digit
    // that follows: unsplit, the E of EXITAPP would become part of it.
    player.steps = {
        Ui::On(1, {Ui::ClickOn(1, "BTN_GRP_01_OPTIONS\xC7" "LOAD_008")}),
        Ui::On(8, {Look([&](GGameUI&) { markBefore = testkit::WidgetPixel(8, "|pPlane20", kWidth, kHeight); })}),
        Ui::On(8, {Ui::ClickOn(8, "AUDIO|pPlane21")}),
        Ui::On(8, {Look([&](GGameUI&) { markAfter = testkit::WidgetPixel(8, "|pPlane20", kWidth, kHeight); })}),
        Ui::On(8, {Ui::ClickOn(8, "pPlane24")}),
        Ui::On(8, {Ui::ClickOn(8, "CUADRADO_pPlane23").Then([](GGameUI& ui) {
                   // OK has not been clicked yet, so the switch is looked for in the edited set.
                   EXPECT_EQ(ui.GetSetup()->videos[GGameSetup::kEdited].flags[4], 0) << "lens flare off";
               })}),
        Ui::On(8, {Ui::ClickOn(8, "pPlane23")}),
        Ui::On(8, {Ui::ClickOn(8, "TXF_LST_GRP_01_SREPLAY_7_0")}),
        Ui::On(8, {Key(plat::dik::Q)}),
        Ui::On(8, {Ui::ClickOn(8, "TXF_LST_GRP_01_SREPLAY_7_7")}),
        Ui::On(8, {Key(plat::dik::SPACE).Then([&](GGameUI& ui) {
                   auto* options = dynamic_cast<GOptionsDirector*>(director(ui));
                   // A failed ASSERT returns from this lambda only; it guards the dereferences
                   // below but does not end the test.
                   ASSERT_NE(options, nullptr);
                   EXPECT_EQ(options->KeyField(0)->GetText(), "Q");
                   EXPECT_GT(BrightPixels(*options->KeyField(0)), 0) << "the name is drawn into the field";
                   // A key held by another slot is not taken twice. SPACE belongs to slot 9, so
                   // slot 1 keeps END, and the saved file is checked for the same pair.
                   EXPECT_EQ(options->KeyField(1)->GetText(), "END") << "SPACE is slot 9's";
               })}),
        Ui::On(8, {Ui::ClickOn(8, "BTN_OK\xC7" "LOAD_002")}),
        Ui::On(1, {Ui::ClickOn(1, "BTN_GRP_01_RANKING\xC7" "LOAD_003")}),
        Ui::On(3, {Look([&](GGameUI& ui) {
                   auto* ranking = dynamic_cast<GRankingDirector*>(director(ui));
                   ASSERT_NE(ranking, nullptr);
                   for (int row = 0; row < 4; ++row) {
                       // Both pages append to the same list: entries 0 to 3 are the first page, 4
                       // to 7 the second. With three players the fourth row reads "...".
                       ranked.push_back(ranking->NameField(row)->GetText());
                   }
               })}),
        Ui::On(3, {Ui::ClickOn(3, "BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY").Then([&](GGameUI& ui) {
                   auto* ranking = dynamic_cast<GRankingDirector*>(director(ui));
                   ASSERT_NE(ranking, nullptr);
                   EXPECT_EQ(ranking->GetPage(), 1);
                   for (int row = 0; row < 4; ++row) {
                       ranked.push_back(ranking->NameField(row)->GetText());
                   }
               })}),
        Ui::On(3, {Ui::ClickOn(3, "BTN_BACK\xC7LOAD_001")}),
        // The school's pause, as the flow opens it.
        Ui::On(1, {Look([](GGameUI& ui) {
                   // The category is chosen before the screen opens; the rows and the muleta pass
                   // checked later depend on it.
                   ui.SetLearnCategory(3);
                   ASSERT_TRUE(ui.SetScreen(18));
               })}),
        Ui::On(18, {Look([&](GGameUI& ui) {
                    auto* learn = dynamic_cast<GLearnDirector*>(director(ui));
                    ASSERT_NE(learn, nullptr);
                    EXPECT_EQ(learn->Row(0)->GetText(), "Vuelta");
                    // The accented letter is the single byte F3, so a UTF-8 literal would not
                    // compare equal.
                    EXPECT_EQ(learn->Row(14)->GetText(), "Tir\xF3n");
                    voicePlayed = ui.GetContext().soundManager->IsPlaying(0x400003);
                })}),
        Ui::On(18, {Ui::ClickOn(18, "TXF_LST_GRP_01_SREPLAY_7_2")}),
        // Back from the lesson, the pause shows the catalogue again.
        Ui::On(18, {Look([](GGameUI& ui) { ASSERT_TRUE(ui.SetScreen(18)); })}),
        Ui::On(18, {Ui::ClickOn(18, "pPlane10")}),
        Ui::On(1, {Ui::ClickOn(1, "BTN_GRP_01_EXIT\xC7" "LOAD_006")}),
        Ui::On(6, {Ui::ClickOn(6, "BTN_GRP_01_YES\xC7" "EXITAPP")}),
    };
    EXPECT_EQ(program.Run(factory, [&](testkit::ScriptedGameUI& ui) { player(ui.Real()); }), 0);

    // This has to hold for the later results to mean anything: had the script stopped early,
    // markAfter would still be zeroed and could pass as "mark gone".
    EXPECT_TRUE(player.Done()) << "the script stopped at " << player.Stopped();
    EXPECT_TRUE(testkit::PixelNear(markBefore, markColour)) << "the effects mark shows";
    EXPECT_FALSE(testkit::PixelNear(markAfter, markColour)) << "and is gone with the effects";
    EXPECT_EQ(ranked, (std::vector<std::string>{"Blas", "Ana", "Cruz", "...", "Cruz", "Ana", "Blas", "..."}));
    EXPECT_TRUE(voicePlayed) << "the muleta's voice";

    ASSERT_NE(program.requests, nullptr);
    const std::vector<std::int32_t> numbers = program.requests->Numbers();
    // The whole list is compared, so order and count matter: the visit to the options yields one
    // request, and the key binding adds none of its own.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{UIR_APPLY_SOUND, UIR_LEARN_PASS, UIR_LEAVE_FIGHT, UIR_EXIT_APP}));
    for (const GUIEvent& e : program.requests->sent) {
        if (e.request == UIR_APPLY_SOUND) {
            EXPECT_FALSE(e.effectsOn);
        } else if (e.request == UIR_LEARN_PASS) {
            EXPECT_EQ(e.passValue, SC_MULETA);
            EXPECT_EQ(e.passName, "Derechazo");
        }
    }

    // Read after the run has ended, so the bindings must have reached the disk.
    GIniFile cfg((base + "Data/RIREZI.CFG").c_str(), true);
    const char* const kKeys[13] = {"Q", "END", "DELETE", "PAGE_DOWN", "INSERT", "PAGE_UP", "ALT_LEFT",
                                   "S", "A",   "SPACE",  "X",         "D",      "W"};
    for (int key = 0; key < 13; ++key) {
        // The number is padded to two digits: slot 9 gives KEY09, slot 10 gives KEY10.
        const std::string name = std::string(key < 10 ? "KEY0" : "KEY") + std::to_string(key);
        std::string value;
        EXPECT_TRUE(cfg.GetValue("GENERAL", name, value)) << name;
        EXPECT_EQ(value, kKeys[key]) << name;
    }
    EXPECT_EQ(program.system.quits, 1);
    EXPECT_TRUE(program.system.boxes.empty());
}

}  // namespace
