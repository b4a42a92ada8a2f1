/*
 * Checks how the set-up moves the player's choices between numbered copies of each record. A
 * screen edits copy 1, Commit copies one group into copy 2 and raises that group's changed flag,
 * and RevertChoices uses those flags to restore the defaults for torero, bull and ring while the
 * options stay. The last test follows the other source of values, a loaded configuration whose
 * keys, sound and resolution fill the copies when the set-up is built.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/GImage.h"
#include "game/frontend/GGameSetup.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "testkit/FakePlatform.h"
#include "testkit/TempDir.h"

namespace {

TEST(GameSetup, CommitCopiesTheEditedRecordOfItsGroupOnly)
{
    GGameSetup setup(nullptr);
    setup.toreros[1].name = "Edited";
    // The second player's copies sit three places after the first player's, so index 4 is his
    // edited record and 5 his committed one. The commit in mode 1 must leave index 5 at its
    // default.
    setup.toreros[4].name = "Second";
    setup.bulls[1].quality = 2;
    setup.gameMode = 1;

    setup.Commit(GGameSetup::kToreros);
    EXPECT_EQ(setup.GetToreroName(2), "Edited");
    EXPECT_EQ(setup.GetToreroName(5), "Rura Varrueco") << "player 2 only in a mano a mano";
    EXPECT_EQ(setup.bulls[2].quality, 1) << "another group stays";
    EXPECT_TRUE(setup.toreroChanged);
    EXPECT_FALSE(setup.bullChanged);

    setup.gameMode = 4;
    setup.toreros[1].name = "Again";
    setup.Commit(GGameSetup::kToreros);
    EXPECT_EQ(setup.GetToreroName(2), "Again") << "a second commit overwrites";
    EXPECT_EQ(setup.GetToreroName(5), "Second");

    // Valid groups run from 0 to 3. A number on either side of that range must do nothing, so the
    // flags of groups not yet committed stay down.
    setup.Commit(7);
    setup.Commit(-1);
    EXPECT_FALSE(setup.bullChanged);
    EXPECT_FALSE(setup.optionsChanged);
}

TEST(GameSetup, RevertPutsTheChoicesBackAndKeepsTheOptions)
{
    GGameSetup setup(nullptr);
    auto picture = std::make_shared<GImage>();
    setup.toreros[1].picture = picture;
    setup.toreros[1].nickname = "Chosen";
    setup.bulls[1].skinFile = "T_OTHER.tga";
    setup.bullrings[1].file = "MO_INT_TOKYO.GRF";
    setup.sounds[1].musicVolume = 0.25f;
    for (int group = 0; group < 4; ++group) {
        setup.Commit(group);
    }
    // The three owners are the local pointer, the edited record and the committed record.
    EXPECT_EQ(picture.use_count(), 3) << "edited and committed records share it";

    setup.RevertChoices();
    // All three copies must read as the default again, not just the committed one, or a reopened
    // menu would still show the dropped choice.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(setup.GetToreroSecondName(n), "El Mirlo") << n;
        EXPECT_EQ(setup.GetBullRecordString(n), "T_NEGROZAINO.tga") << n;
        EXPECT_EQ(setup.GetBullRingFile(n), "mo_pri_barcelona.grf") << n;
    }
    EXPECT_EQ(picture.use_count(), 1) << "the menus dropped their shares";
    EXPECT_FLOAT_EQ(setup.sounds[2].musicVolume, 0.25f);
    EXPECT_TRUE(setup.optionsChanged);
    EXPECT_FALSE(setup.toreroChanged || setup.bullChanged || setup.bullringChanged);

    // Without a changed flag, edits stay.
    setup.bulls[1].quality = 0;
    setup.RevertChoices();
    EXPECT_EQ(setup.bulls[1].quality, 0);
}

TEST(GameSetup, OptionsComeFromTheConfiguration)
{
    testkit::TempDir dir;
    testkit::FakeSystem system;
    system.folder = dir.Path().string() + "/";
    GDataPath dataPath(system);
    GGameConfig config(&dataPath);
    config.Load();
    const char* keys[13] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"};
    for (int i = 0; i < 13; ++i) {
        ASSERT_TRUE(config.SetKeyName(i, keys[i])) << i;
    }
    config.SetSound(false, 0.5f, true, 0.25f);

    const struct {
        int index;
        const char* name;
    } kResolutions[] = {{0, "640x480"}, {1, "800x600"}, {2, "1024x768"}, {3, "1200x1024"}, {4, ""}};
    for (const auto& c : kResolutions) {
        config.SetScreenResolution(c.index);
        // Without this skip a refused index would be tested against whatever resolution the
        // configuration kept from the pass before.
        if (config.GetScreenResolution() != c.index) {
            continue;  // the configuration refuses the index itself
        }
        GGameSetup setup(&config);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(setup.GetResolution(n), c.name) << c.index;
        }
    }

    GGameSetup setup(&config);
    // Screen slots 2 and 3 trade places with 4 and 5: slot 2 shows configuration key 4, "E", and
    // slot 4 shows key 2, "C". The other slots keep their number.
    const char* expected[13] = {"A", "B", "E", "F", "C", "D", "G", "H", "I", "J", "K", "L", "M"};
    for (int slot = 0; slot < 13; ++slot) {
        EXPECT_EQ(setup.GetKeyName(2, slot), expected[slot]) << slot;
        EXPECT_EQ(keys[GGameSetup::kKeySlotToConfig[slot]], setup.GetKeyName(0, slot)) << "the same way back";
    }
    EXPECT_EQ(setup.sounds[1].effectsOn, 0);
    EXPECT_FLOAT_EQ(setup.sounds[1].musicVolume, 0.25f);
}

}  // namespace
