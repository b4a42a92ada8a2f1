// The player set-up: defaults from RIREZI.INI, the random bull, coats and
// breeders, and the profile it opens.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "framework/GImage.h"
#include "game/records/GBullRingNames.h"
#include "game/records/GPlayerSetup.h"
#include "game/records/GUserGameData.h"
#include "testkit/TempDir.h"

namespace {

// Gives each test an empty temporary folder and a generator started from seed 7. The set-ups made
// within one test share that generator, so each continues the sequence where the last one stopped.
class PlayerSetup : public ::testing::Test {
protected:
    std::string Base() const { return dir.Path().string() + "/"; }
    testkit::TempDir dir;
    plat::Rand15Generator rand{7};
};

// With an empty folder the built-in names apply, and constructing the set-up leaves no Data folder
// behind.
TEST_F(PlayerSetup, DefaultsWithoutRireziIni)
{
    GPlayerSetup setup(Base(), rand);
    EXPECT_STREQ(setup.GetBullRingFile(), "MO_PRI_BARCELONA.GRF");
    EXPECT_STREQ(setup.GetBullFile(), "MO_BULL_01.GRF");
    EXPECT_STREQ(setup.GetToreroFile(), "MO_TORERO_01.GRF");
    EXPECT_STREQ(setup.GetToreroName(), "Rode Varrueco");
    EXPECT_STREQ(setup.GetNickname(), "El Mirlo");
    EXPECT_EQ(setup.GetPlayerCount(), 0);
    EXPECT_EQ(setup.GetUserData(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Data"));  // nothing created
}

// Key names are matched without regard to case, as def_bullring shows. Only the [General] section
// counts: DEF_BULL stands under [RIREZI], so the bull file keeps its built-in default.
TEST_F(PlayerSetup, DefaultsFromRireziIni)
{
    dir.Write("Data/RIREZI.INI", "[General]\r\ndef_bullring=MO_TER_RONDA.GRF\r\nDEF_TORERO=T2.GRF\r\n"
                                 "DEF_BULLSKIN=t_sardo_s.tga\r\n[RIREZI]\r\nDEF_BULL=no.grf\r\n");
    // The bytes are kept to show that reading the defaults does not rewrite the file.
    const std::string before = testkit::ReadBytes(dir.File("Data/RIREZI.INI"));
    GPlayerSetup setup(Base(), rand);
    EXPECT_STREQ(setup.GetBullRingFile(), "MO_TER_RONDA.GRF");
    EXPECT_STREQ(setup.GetBullFile(), "MO_BULL_01.GRF");
    EXPECT_STREQ(setup.GetToreroFile(), "T2.GRF");
    EXPECT_EQ(testkit::ReadBytes(dir.File("Data/RIREZI.INI")), before);
}

// A second generator with the same seed repeats the draws, so the constructor must draw name,
// breeder, coat, weight and quality in just this order. One draw added, dropped or swapped would
// shift the values after it.
TEST_F(PlayerSetup, RandomBullDrawsInOrderAndStaysInRange)
{
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        rand.Seed(seed);
        plat::Rand15Generator expected(seed);
        GPlayerSetup setup(Base(), rand);
        const int nameRow = expected.Next() % 306;
        const int breeder = expected.Next() % 8;
        const int coat = expected.Next() % 30;
        // The remainder is 0 to 80, so the weight runs from 550 to 630, both ends included.
        const int weight = expected.Next() % 81 + 550;
        const int quality = expected.Next() % 3;
        EXPECT_STREQ(setup.GetBullName(), BullNames()[nameRow]);
        EXPECT_GT(std::strlen(setup.GetBullName()), 0u);
        EXPECT_EQ(setup.GetBreederIndex(), breeder);
        EXPECT_STREQ(setup.GetBreeder(), Breeders()[setup.GetBreederIndex()]);
        EXPECT_STREQ(setup.GetBullSkin(), BullCoats()[coat].file);
        EXPECT_EQ(setup.GetBullWeight(), weight);
        EXPECT_GE(setup.GetBullWeight(), 550);
        EXPECT_LE(setup.GetBullWeight(), 630);
        EXPECT_EQ(setup.GetBullQuality(), quality);
        EXPECT_EQ(setup.GetBullHornWeights().size(), 9u);
        EXPECT_EQ(setup.GetBullComplexion().size(), 1u);
    }
    // Resizing keeps the values there are.
    GPlayerSetup setup(Base(), rand);
    // Twelve weights are cut to the nine the bull needs and keep their 0.5; the single complexion
    // value already fits and stays. The random draw thus sets the sizes of these lists but does
    // not overwrite their values.
    setup.SetBullHornWeights(std::vector<float>(12, 0.5f));
    setup.SetBullComplexion({0.25f});
    setup.RandomBull();
    EXPECT_EQ(setup.GetBullHornWeights(), std::vector<float>(9, 0.5f));
    EXPECT_EQ(setup.GetBullComplexion(), std::vector<float>{0.25f});
}

TEST_F(PlayerSetup, CoatsAreLookedUpByTheirFile)
{
    GPlayerSetup setup(Base(), rand);
    struct Case {
        const char* skin;
        const char* upper;
        const char* coat;
    };
    // The text is stored in capitals and looked up without regard to case. All cases run on one
    // set-up, so the two without a row come after "sardo" and still show its coat.
    const Case cases[] = {
        {"T_CHORRVER01_S.TGA", "T_CHORRVER01_S.TGA", "Mulato"},
        {"t_castanyo_s.tga", "T_CASTANYO_S.TGA", "Casta\xF1o"},
        {"sardo", "SARDO", "Sardo"},
        {"T_UNKNOWN.TGA", "T_UNKNOWN.TGA", "Sardo"},  // no row: the name stays
        {"", "", "Sardo"},
    };
    for (const Case& c : cases) {
        setup.SetBullSkin(c.skin);
        EXPECT_STREQ(setup.GetCoatName(), c.coat) << c.skin;
        EXPECT_STREQ(setup.GetBullSkin(), c.upper) << c.skin;
    }
}

TEST_F(PlayerSetup, SettersCutTextsAndFollowTheBreeder)
{
    GPlayerSetup setup(Base(), rand);
    setup.SetBreeder("Moreno Tiscar");
    EXPECT_EQ(setup.GetBreederIndex(), 6);
    setup.SetBreeder("Nobody");  // not in the table: the row stays
    EXPECT_EQ(setup.GetBreederIndex(), 6);
    // After an unknown breeder the text and the row no longer agree: the name is new, the index
    // still that of Moreno Tiscar.
    EXPECT_STREQ(setup.GetBreeder(), "Nobody");

    setup.SetToreroName(std::string(300, 'n'));
    // 300 characters are cut to 255.
    EXPECT_EQ(std::strlen(setup.GetToreroName()), 255u);

    auto picture = std::make_shared<GImage>();
    setup.SetToreroImage(picture);
    setup.SetToreroLooks(std::vector<float>(14, 0.5f));
    EXPECT_EQ(setup.GetToreroImage(), picture);
    EXPECT_EQ(setup.GetToreroLooks()[13], 0.5f);
    // Reset lets go of the picture and empties the bull's name, but leaves the length of the looks
    // list alone.
    setup.Reset();
    EXPECT_EQ(setup.GetToreroImage(), nullptr);
    EXPECT_EQ(setup.GetToreroLooks().size(), 14u);  // lists stay
    EXPECT_STREQ(setup.GetBullName(), "");
}

TEST_F(PlayerSetup, OpensAndSavesTheProfileOfItsMode)
{
    GPlayerSetup setup(Base(), rand);
    // Without an open profile there is nothing to save, and the call reports false.
    EXPECT_FALSE(setup.SaveUserData());
    setup.SetToreroName("Ana");
    setup.SetNickname("La Rubia");
    // Name, nickname and mode are set before opening because the profile is made from them: the
    // mode gives the RT_ prefix and the name the rest of RT_Ana.STF.
    setup.SetGameMode(GPlayerSetup::kRoadToTriumph);
    ASSERT_TRUE(setup.OpenUserData());
    ASSERT_NE(setup.GetUserData(), nullptr);
    EXPECT_TRUE(setup.GetUserData()->IsRoadToTriumph());
    setup.GetUserData()->GetScoreBook()->AddCard(CreateScoreCard(4, nullptr));
    EXPECT_TRUE(setup.SaveUserData());
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Score" / "RT_Ana.STF"));
    // Drops the profile as well, so saving fails again; the file already written is still there to
    // be read below.
    setup.Reset();
    EXPECT_EQ(setup.GetUserData(), nullptr);
    EXPECT_FALSE(setup.SaveUserData());

    GUserGameData again;
    // The last argument selects the road to triumph, matching the mode the profile was saved in.
    ASSERT_TRUE(again.Open(Base(), "Ana", true));
    EXPECT_STREQ(again.GetNickname(), "La Rubia");
    EXPECT_EQ(again.GetScoreBook()->Cards().size(), 1u);

    // A name that cannot be a file still leaves a profile to play with.
    GPlayerSetup other(Base(), rand);
    // The slash would act as a folder separator. Opening succeeds all the same, and only saving
    // reports the failure.
    other.SetToreroName("a/b");
    EXPECT_TRUE(other.OpenUserData());
    EXPECT_FALSE(other.SaveUserData());
}

TEST(BullRingNames, RingIdsFromFileNames)
{
    struct Case {
        const char* file;
        std::uint32_t id;
    };
    // Folder and extension are cut off, then the rest is searched for inside the ring names
    // without regard to case, and the highest matching id wins. The empty texts need their own
    // answer of 0, since an empty string is contained in every name and would otherwise give 22.
    const Case cases[] = {
        {"MO_INT_NIMES.GRF", 1},
        {"mo_pri_madrid.grf", 7},
        {"C:\\games\\Data\\BullRings\\mo_pri_madrid.grf", 7},
        {"Data/BullRings/MO_TER_PORTATIL.GRF", 22},
        {"MO_SEC_CADIZ", 16},
        {"MO_PRI_SANSEBASTIAN.zna", 13},
        {"MO_INT", 6},   // in every international name: the highest id
        {"MO_", 22},
        {"GRF", 22},     // without a dot the whole name is looked for
        {"x.GRF", 6},    // ... with one, only the stem
        {"MO_PRI_MADRID2.GRF", 0},
        {"", 0},
        {".GRF", 0},
        {"Data\\", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdentifyBullRing(c.file), c.id) << c.file;
    }
    // Every menu name identifies a ring, each a different one.
    std::set<std::uint32_t> ids;
    for (std::string_view name : kBullRingNames) {
        ids.insert(IdentifyBullRing(name));
    }
    // Two names leading to the same ring would make the set smaller than 22, and a name that was
    // not found would put 0 into it.
    EXPECT_EQ(ids.size(), 22u);
    EXPECT_EQ(ids.count(0), 0u);
}

}  // namespace
