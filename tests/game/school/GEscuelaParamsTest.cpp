/*
 * Checks the school's lookup tables, scoring rules, score card, event registration and
 * presentation helpers without running a lesson. The table tests go from names, score items and
 * catalogue rows to banner or category numbers, with 31 as the answer for no banner. The scoring
 * tests set lessonCounter first, because both IsPassed and RecordScore work on the row it points
 * at. The presentation tests lend bare nodes, a sound manager or a data path to a GEscuelaParams,
 * and also leave them out to check the refusal. The body texture test first builds a school pack
 * in a temporary folder and then loads from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "game/records/GScoreCard.h"
#include "game/school/GEscuela.h"
#include "game/school/GEscuelaParams.h"

namespace {

TEST(PaseTables, EveryBannerNameMapsBackAndOthersGiveNone)
{
    std::set<int> seen;
    for (int banner = 0; banner < kBannerCount; ++banner) {
        const std::string_view name = BannerName(banner);
        ASSERT_FALSE(name.empty()) << banner;
        EXPECT_EQ(PaseNameToBanner(name), banner) << name;
        seen.insert(banner);
    }
    // The set collects the loop index, so its size pins kBannerCount itself at 31, while the two
    // checks in the loop cover the names.
    EXPECT_EQ(seen.size(), 31u);

    struct Case {
        const char* name;
        int banner;
    };
    // Names are single-byte text matched whole: "Larga" gives 7 although "Larga Cordobesa" (8)
    // starts with it, and a missing accent, a two-byte accent, a lower-case initial or a trailing
    // space gives 31. The literal "Tel\xE9" "fono" is split because the f would otherwise be read
    // as another digit of the hex escape.
    const Case cases[] = {
        {"Larga Cordobesa", 8}, {"Larga", 7},       {"Dobl\xF3n de pecho", 19}, {"Dobl\xF3n", 18},
        {"Ver\xF3nica", 13},    {"Kikirik\xED", 20}, {"Tel\xE9" "fono", 25},     {"Picar", 30},
        {"", 31},               {"Veronica", 31},   {"Ver\xC3\xB3nica", 31},    {"larga", 31},
        {"Larga ", 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaseNameToBanner(c.name), c.banner) << c.name;
    }
    EXPECT_TRUE(BannerName(31).empty());
    EXPECT_TRUE(BannerName(-1).empty());
}

TEST(PaseTables, ScoreItemsToBanners)
{
    struct Case {
        std::uint32_t item;
        int banner;
    };
    // Several items may share a banner, as 52, 53 and 54 share 0. The gaps count too: 49 to 51 lie
    // between valid items yet give 31, as do 34 and 71 just outside the range and the largest
    // unsigned value.
    const Case cases[] = {
        {35, 13}, {36, 1},  {41, 8},  {42, 7},  {48, 30}, {49, 31}, {50, 31}, {51, 31},
        {52, 0},  {53, 0},  {54, 0},  {55, 29}, {56, 25}, {63, 19}, {68, 20}, {70, 14},
        {34, 31}, {71, 31}, {0, 31},  {0xFFFFFFFFu, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActionToPaseIndex(c.item), c.banner) << c.item;
    }
    // Every banner but the adornos is reached by some item.
    std::set<int> reached;
    for (std::uint32_t item = 0; item < 100; ++item) {
        reached.insert(ActionToPaseIndex(item));
    }
    EXPECT_EQ(reached.size(), 32u);
}

TEST(PaseTables, LessonRowsNameRealBanners)
{
    for (const GLessonRow& row : kLessonTable) {
        EXPECT_LT(row.banner, 31u);
        EXPECT_LT(row.category, 5u);
        // Adorno banners are kept out of the lesson table, so a row naming one of them fails here
        // even though its number is below 31.
        EXPECT_FALSE(GEscuelaParams::IsAdornoBanner(static_cast<std::int32_t>(row.banner)));
    }
    EXPECT_EQ(PaseNameToBanner("Ver\xF3nica"), static_cast<int>(kLessonTable[0].banner));
    EXPECT_EQ(PaseNameToBanner("Matar"), static_cast<int>(kLessonTable[16].banner));
}

// The learning screen's rows and the school's categories convert both ways;
// the school reports its lesson's row.
TEST(PaseTables, CatalogueRowsAndSchoolCategories)
{
    struct Case {
        std::int32_t row;
        std::int32_t category;
    };
    const Case cases[] = {{0, SC_CAPOTE}, {1, SC_PICADOR}, {2, SC_BANDERILLAS}, {3, SC_MULETA}, {4, SC_KILL}};
    GEscuela school;
    for (const Case& c : cases) {
        EXPECT_EQ(SchoolPassOfRow(c.row), c.category) << c.row;
        EXPECT_EQ(CatalogueRowOfSchoolPass(c.category), c.row) << c.category;
        // The one school object is reused, so GetLearnCategory has to convert the category that is
        // set at the moment of the call.
        school.Params().passCategory = c.category;
        EXPECT_EQ(school.GetLearnCategory(), c.row) << c.category;
    }
    // Values that match no category fall back to row 0, which is also the row of SC_CAPOTE, so a
    // caller can't tell the two apart from the result.
    EXPECT_EQ(CatalogueRowOfSchoolPass(SC_NONE), 0);
    EXPECT_EQ(CatalogueRowOfSchoolPass(-1), 0);
    EXPECT_EQ(SchoolPassOfRow(5), 0);
}

TEST(Scoring, ScoreFromDistance)
{
    struct Case {
        float distance;
        std::int32_t score;
    };
    // The values fit a straight fall from 100 at 0.5 to 0 at 6 with the fraction dropped: 1.0
    // gives 100 - 0.5 / 5.5 * 100 = 90.9, so 90. A finite negative distance gets the full 100, but
    // minus infinity gets 0 like the other non-finite inputs, so a plain "below 0.5" test would
    // not be enough.
    const Case cases[] = {
        {-1.0f, 100}, {0.0f, 100}, {0.49f, 100}, {0.5f, 99}, {1.0f, 90}, {3.0f, 54},
        {3.25f, 49},  {6.0f, 0},   {6.01f, 0},   {1e30f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GEscuelaParams::ScoreFromDistance(c.distance), c.score) << c.distance;
    }
}

TEST(Scoring, IsPassedFollowsTheLessonAtTheCounter)
{
    struct Case {
        std::int32_t row;
        std::int32_t score;
        bool passed;
    };
    // The pass mark depends on the row: row 5 passes with a score of 1, while rows 6, 7 and 16
    // need 49. A counter outside the table, such as 17 or -1, fails even with 100.
    const Case cases[] = {
        {0, 0, false},  {0, 1, true},   {5, 1, true},   {6, 48, false}, {6, 49, true},
        {7, 49, true},  {16, 48, false}, {16, 100, true}, {17, 100, false}, {-1, 100, false},
    };
    GEscuelaParams params;
    for (const Case& c : cases) {
        params.lessonCounter = c.row;
        EXPECT_EQ(params.IsPassed(c.score), c.passed) << c.row << " " << c.score;
    }
}

TEST(Scoring, AchievedScoresSurviveReset)
{
    GEscuelaParams params;
    params.lessonCounter = 6;
    // The score is stored under the current counter, here row 6. Reset puts the counter back to 0,
    // so the score is read back by naming its row.
    params.RecordScore(73);
    params.lessonCounter = 17;
    params.RecordScore(5);   // past the table: ignored
    params.Reset();
    EXPECT_EQ(params.AchievedScore(6), 73);
    EXPECT_EQ(params.lessonCounter, 0);
    EXPECT_EQ(params.passCategory, SC_NONE);
    EXPECT_EQ(params.bannerIndex, kBannerNone);
    EXPECT_TRUE(params.helpOn);

    GEscuelaParams other;   // two schools never share their scores
    EXPECT_EQ(other.AchievedScore(6), 0);
}

TEST(Scoring, AdornoBanners)
{
    // The loop runs past both ends of the banner range, so -1, 31 and 32 must answer false rather
    // than index anything.
    for (int banner = -1; banner <= 32; ++banner) {
        const bool adorno = banner == 15 || banner == 25 || banner == 26 || banner == 29;
        EXPECT_EQ(GEscuelaParams::IsAdornoBanner(banner), adorno) << banner;
    }
    EXPECT_TRUE(GEscuelaParams::IsAdornoBanner(PaseNameToBanner("Tel\xE9" "fono")));
    EXPECT_TRUE(GEscuelaParams::IsAdornoBanner(PaseNameToBanner("Vuelta")));
}

// Compares one tercio's items in order, so a card with the right items in another sequence fails.
// The records must carry no marks yet. The function returns void because ASSERT_NE leaves it with
// a plain return when the tercio is missing.
void ExpectItems(const GScoreCard& card, std::uint32_t tercio, std::vector<std::uint32_t> items)
{
    const GTercioScore* t = card.GetTercioScore(tercio);
    ASSERT_NE(t, nullptr);
    std::vector<std::uint32_t> got;
    for (const GScoreRecord& r : t->GetRecords().Records()) {
        got.push_back(r.item);
        EXPECT_EQ(r.timing + r.place + r.count + r.distance, 0);
    }
    EXPECT_EQ(got, items) << "tercio " << tercio;
}

TEST(SchoolCard, EachCallMakesAFreshCardOfSeventeen)
{
    GEscuela school;
    std::unique_ptr<GScoreCard> first = school.GetScoreCard();
    std::unique_ptr<GScoreCard> second = school.GetScoreCard();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both cards are alive here, so different addresses prove that the school built two objects
    // and handed each over to its caller.
    EXPECT_NE(first.get(), second.get());
    for (const GScoreCard* card : {first.get(), second.get()}) {
        EXPECT_EQ(card->GetRing(), 23u);
        EXPECT_EQ(card->Year(), 0u);
        // The three tercios hold 7, 1 and 9 items, which make up the seventeen.
        ExpectItems(*card, 1, {35, 37, 40, 38, 36, 42, 48});
        ExpectItems(*card, 2, {53});
        ExpectItems(*card, 3, {62, 63, 57, 58, 65, 66, 60, 67, 70});
    }
}

// The school is the one source of both its event ids while registered:
// another subject is refused them, and takes them once the school withdrew.
TEST(SchoolEvents, RegisterAndWithdraw)
{
    GEscuelaParams params;
    GSubject other;
    EXPECT_TRUE(params.RegisterEvents());
    EXPECT_TRUE(params.EventsRegistered());
    // Nothing in the test links the two subjects, yet one blocks the other, so ownership of an
    // event id is shared across the program. That is why both must give their ids back before the
    // test ends.
    EXPECT_FALSE(other.RegisterEvent(kEventEscuela));
    EXPECT_FALSE(other.RegisterEvent(kEventEscuela + 1));
    EXPECT_TRUE(params.UnregisterEvents());
    EXPECT_FALSE(params.EventsRegistered());
    EXPECT_TRUE(other.RegisterEvent(kEventEscuela));
    EXPECT_TRUE(other.RegisterEvent(kEventEscuela + 1));
    EXPECT_FALSE(params.RegisterEvents()) << "the ids have another source now";
    // Both ids have to be released before the school can take them again, as its registration
    // covers the pair.
    other.UnregisterEvent(kEventEscuela);
    other.UnregisterEvent(kEventEscuela + 1);
    EXPECT_TRUE(params.RegisterEvents());   // again after withdrawing
    params.UnregisterEvents();
}

} // namespace

#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "framework/GSoundManager.h"
#include "testkit/GraphFixture.h"

namespace {

TEST(SchoolPresentation, MeterBlinksEveryCallAfterATenthOfASecondUntilHidden)
{
    RegisterAllNodeTypes();
    testkit::Ref<j4Transform> meter = testkit::MakeNode<j4Transform>("POWER");
    GEscuelaParams params;
    // The params get a plain pointer while the Ref keeps the node alive, so the Ref has to outlive
    // the calls below.
    params.meterNode = meter.get();
    params.frameTime = 0.04f;
    params.meterBlinking = true;
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        params.UpdateScoreBlink();
        seen.push_back(meter->Visible);
    }
    // 0.04, 0.08, 0.12 accumulate; from then on every call flips.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 0, 1, 0}));
    params.HideScore();
    // A further update after hiding shows that HideScore also ended the blinking; otherwise this
    // call would flip the meter back on.
    params.UpdateScoreBlink();
    EXPECT_EQ(meter->Visible, 0);
    EXPECT_FALSE(params.meterBlinking);
}

TEST(SchoolPresentation, BannerFollowsTheHelpFlag)
{
    RegisterAllNodeTypes();
    testkit::Ref<j4Transform> banner = testkit::MakeNode<j4Transform>("Banner_Pase");
    GEscuelaParams params;
    params.bannerNode = banner.get();
    params.SetBannerVisible(false);   // help is on: hiding does not take
    EXPECT_TRUE(params.IsBannerShown());
    // ToggleHelp changes the flag and applies it to the banner at once, with no SetBannerVisible
    // call in between.
    params.ToggleHelp();
    EXPECT_FALSE(params.IsBannerShown());
    params.SetBannerVisible(true);    // help is off: showing does not take
    EXPECT_FALSE(params.IsBannerShown());
    params.ToggleHelp();
    EXPECT_TRUE(params.IsBannerShown());

    GEscuelaParams bare;   // no banner node: nothing to show, no crash
    bare.ToggleHelp();
    EXPECT_FALSE(bare.IsBannerShown());
}

TEST(SchoolPresentation, VoicesRefuseWithoutAManagerOrAVoice)
{
    GEscuelaParams params;
    EXPECT_FALSE(params.PlayIntro(SC_CAPOTE));
    GSoundManager manager;   // nothing registered: the voice cannot load
    params.sound = &manager;
    // -1 and 5 are outside the five categories and 1 is inside them, so the loop covers both the
    // range check and a voice that fails to load.
    for (const std::int32_t category : {-1, 5, 1}) {
        EXPECT_FALSE(params.PlayIntro(category)) << category;
    }
    // A failed load must leave no mark, or a later call would take the voice for loaded.
    EXPECT_EQ(params.introsLoaded, 0u);
}

} // namespace

#include "engine/core/j4Texture.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GJ4Texture.h"
#include "gamedata/GameData.h"
#include "gamedata/SchoolGraph.h"
#include "testkit/FakePlatform.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

TEST(SchoolPresentation, BodyTexturesComeFromTheSchoolPack)
{
    testkit::TempDir dir;
    ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily("school"), dir.Path() / "Data", tools::GameDataOptions()).ok);
    testkit::FakeSystem system;
    system.folder = dir.Path().string() + "/";
    GDataPath paths(system);
    GEscuelaParams params;
    params.dataPath = &paths;

    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> colour;
    };
    // One name is in lower case and the other in capitals, and both must find their entry in the
    // pack.
    for (const Case& c : {Case{"t_alumno.tga", gamedata::kPupilColour}, Case{"T_MAESTRO.TGA", gamedata::kTeacherColour}}) {
        testkit::Ref<GJ4Texture> texture(params.LoadSchoolTexture(c.name));
        ASSERT_NE(texture.get(), nullptr);
        ASSERT_NE(texture->PixelMapArray, nullptr) << c.name;
        ASSERT_NE(texture->PixelMapArray[0], nullptr) << c.name;
        EXPECT_EQ(texture->Width, 64);
        const std::uint8_t* texel = texture->PixelMapArray[0];   // blue, green, red, alpha
        // The stored order is blue, green, red, alpha, so indices 2, 1, 0, 3 turn the first texel
        // into the red, green, blue, alpha order of the expected colour.
        EXPECT_EQ((std::array<std::uint8_t, 4>{texel[2], texel[1], texel[0], texel[3]}), c.colour) << c.name;
    }
    // A missing entry, or no data folder: an empty texture, never null.
    testkit::Ref<GJ4Texture> missing(params.LoadSchoolTexture("t_nadie.tga"));
    ASSERT_NE(missing.get(), nullptr);
    // After a failed lookup either form of emptiness is accepted: no level array, or an array
    // whose first level is null. Without a data path, below, there must be no array at all.
    EXPECT_TRUE(missing->PixelMapArray == nullptr || missing->PixelMapArray[0] == nullptr);
    GEscuelaParams bare;
    testkit::Ref<GJ4Texture> none(bare.LoadSchoolTexture("t_alumno.tga"));
    ASSERT_NE(none.get(), nullptr);
    EXPECT_EQ(none->PixelMapArray, nullptr);
}

} // namespace
