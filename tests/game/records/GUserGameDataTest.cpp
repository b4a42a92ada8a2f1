// Profiles and their score files on disk: new names, refused and copied
// files, the two modes, failing saves and names.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/records/GRecordFiles.h"
#include "game/records/GUserGameData.h"
#include "testkit/DebugCapture.h"
#include "testkit/TempDir.h"
#include "tests/game/records/RecordBytes.h"

namespace {

using namespace recordtest;
namespace fs = std::filesystem;

// Makes one step of a save fail: the n-th temporary file opened, the n-th
// write, or the n-th rename (counting from 1; 0 never).
class FailingFiles : public GRecordFiles {
public:
    // Set these before the save that shall fail. The counts behind them run for the object's whole
    // life and are not reset, so one object serves one failing save.
    int failOpen = 0;
    int failWrite = 0;
    int failRename = 0;

    bool OpenTemporary(const std::string& path) override
    {
        // The call is counted before the comparison, so the first is number 1 and a setting of 0
        // never matches. A failing call stops at the comparison and does not reach the real file
        // operation, which leaves the disk as it was.
        return ++opens_ != failOpen && GRecordFiles::OpenTemporary(path);
    }
    bool WriteTemporary(std::span<const std::uint8_t> bytes) override
    {
        return ++writes_ != failWrite && GRecordFiles::WriteTemporary(bytes);
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return ++renames_ != failRename && GRecordFiles::Rename(from, to);
    }

private:
    int opens_ = 0;
    int writes_ = 0;
    int renames_ = 0;
};

class Profiles : public ::testing::Test {
protected:
    std::string Base() const { return dir.Path().string() + "/"; }
    fs::path Score(const std::string& name) const { return dir.Path() / "Score" / name; }
    Bytes Read(const std::string& name) const
    {
        // The bytes are copied into unsigned ones so that they compare directly with files built
        // by Builder.
        const std::string s = testkit::ReadBytes(Score(name).string());
        return Bytes(s.begin(), s.end());
    }
    void Write(const std::string& name, const Bytes& bytes) const { dir.Write("Score/" + name, bytes); }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path() / "Score")) {
            names.push_back(e.path().filename().string());
        }
        // A directory is listed in no fixed order, so the names are sorted before a test compares
        // them. Because the whole folder is listed, a temporary or .bad file left behind also
        // shows up.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A saved profile "Ana" for the other modes with `cards` cards of ring 7.
    void SaveAna(int cards, const char* nickname = "Nick", std::uint32_t step = 3)
    {
        GUserGameData p;
        // The nickname is set before Open because opening a new name writes the profile at once,
        // with the nickname it has then.
        p.SetNickname(nickname);
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(p.Open(Base(), "Ana", false));
        p.SetStep(step);
        for (int i = 0; i < cards; ++i) {
            auto card = CreateScoreCard(7, nullptr);
            // The item id rises with i, so the cards differ from each other and are not copies of
            // one.
            card->GetTercioScore(1)->GetRecords().Add(35 + i, 0x10, 0, 0, 0x81);
            p.GetScoreBook()->AddCard(std::move(card));
        }
        ASSERT_TRUE(p.Save());
    }

    testkit::TempDir dir;
    testkit::DebugCapture debug;
};

TEST_F(Profiles, ANewNameWritesBothFiles)
{
    GUserGameData p;
    p.SetNickname("El Rubio");
    ASSERT_TRUE(p.Open(Base(), "Ana", false));
    EXPECT_EQ(Files(), (std::vector<std::string>{"Ana.UGD", "NS_Ana.STF"}));

    const Bytes score = Read("NS_Ana.STF");
    // A book without cards is stored as the header alone, 266 bytes.
    EXPECT_EQ(score, Sealed(ScoreHeader("Ana")));
    const Bytes profile = Read("Ana.UGD");
    // The two names take 256 bytes each, after 10 bytes of magic, version and checksum. The last
    // two fields are the checksums of the score files: the RT_ one at offset 526, 0 while there is
    // no such file, and the NS_ one at 528. The profile depends on the score file's checksum, so
    // the score file has to be complete first.
    const Bytes expected =
        Sealed(Builder().U32(0xBCCBAA55).U32(257).U16(0).Name("Ana").Name("El Rubio").U32(0).U16(0).U16(
            StoredChecksum(score)).b);
    EXPECT_EQ(profile.size(), 530u);
    EXPECT_EQ(profile, expected);
    EXPECT_EQ(p.GetChecksum(), StoredChecksum(expected));
    EXPECT_EQ(p.GetScoreBook()->GetChecksum(), StoredChecksum(score));

    // Opened again, both files are accepted as they are.
    GUserGameData again;
    ASSERT_TRUE(again.Open(Base(), "Ana", false));
    EXPECT_TRUE(again.Load());
    EXPECT_STREQ(again.GetNickname(), "El Rubio");
    // Opening intact files must not change the profile's bytes.
    EXPECT_EQ(Read("Ana.UGD"), expected);
}

TEST_F(Profiles, ARefusedProfileKeepsTheCardsOfItsScoreFile)
{
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
    };
    // Each damage leaves one thing wrong. The checksum covers the bytes from 10 on, so a changed
    // magic or version still has a matching checksum and must be refused by its own test. The
    // short file and the one with the changed name are sealed again for the same reason: only the
    // length, or only the name Ena in place of Ana, is wrong. The checksum case is left unsealed
    // on purpose.
    const Case cases[] = {
        {"magic", [](Bytes& f) { f[3] = 0; }},
        {"version", [](Bytes& f) { f[4] = 2; }},
        {"checksum", [](Bytes& f) { f[528] ^= 1; }},
        {"short", [](Bytes& f) { f = Sealed(Bytes(f.begin(), f.begin() + 300)); }},
        {"another player's name", [](Bytes& f) { f[10] = 'E'; f = Sealed(f); }},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder, so a .bad file of the case before cannot satisfy
        // the checks.
        fs::remove_all(dir.Path() / "Score");
        SaveAna(2);
        const Bytes scoreBefore = Read("NS_Ana.STF");
        Bytes damaged = Read("Ana.UGD");
        c.damage(damaged);
        Write("Ana.UGD", damaged);

        GUserGameData p;
        p.SetNickname("Other");
        ASSERT_TRUE(p.Open(Base(), "Ana", false)) << c.what;
        EXPECT_EQ(p.GetScoreBook()->Cards().size(), 2u) << c.what;
        // What was stored only in the refused profile is gone: the nickname is the one set before
        // Open, and the step is 0, not the 3 that SaveAna stored.
        EXPECT_STREQ(p.GetNickname(), "Other") << c.what;
        EXPECT_EQ(p.GetStep(), 0u) << c.what;
        EXPECT_EQ(Read("Ana.UGD.bad"), damaged) << c.what;
        EXPECT_EQ(Read("NS_Ana.STF"), scoreBefore) << c.what;  // same cards, same bytes

        GUserGameData again;
        ASSERT_TRUE(again.Open(Base(), "Ana", false));
        // The first Open wrote a new profile that binds the kept score file, so the second one
        // finds nothing to refuse.
        EXPECT_TRUE(again.Load()) << c.what;
        EXPECT_EQ(again.GetScoreBook()->Cards().size(), 2u) << c.what;
    }
}

TEST_F(Profiles, AMissingProfileKeepsTheCardsOfItsScoreFile)
{
    SaveAna(3);
    fs::remove(Score("Ana.UGD"));
    GUserGameData p;
    ASSERT_TRUE(p.Open(Base(), "Ana", false));
    EXPECT_EQ(p.GetScoreBook()->Cards().size(), 3u);
    // The exact list also shows that no .bad file is made when there was no profile to keep.
    EXPECT_EQ(Files(), (std::vector<std::string>{"Ana.UGD", "NS_Ana.STF"}));
    GUserGameData again;
    ASSERT_TRUE(again.Open(Base(), "Ana", false));
    EXPECT_TRUE(again.Load());
}

TEST_F(Profiles, ARefusedScoreFileIsKeptAsBad)
{
    SaveAna(2);
    Bytes damaged = Read("NS_Ana.STF");
    // The header ends at byte 266, so this flips a bit in the part that holds the cards, and the
    // stored checksum no longer matches.
    damaged[270] ^= 1;
    Write("NS_Ana.STF", damaged);

    GUserGameData p;
    ASSERT_TRUE(p.Open(Base(), "Ana", false));
    EXPECT_EQ(p.GetScoreBook()->Cards().size(), 0u);
    EXPECT_STREQ(p.GetNickname(), "Nick");  // the profile itself was fine
    EXPECT_EQ(p.GetStep(), 3u);
    EXPECT_EQ(Read("NS_Ana.STF.bad"), damaged);
    EXPECT_EQ(Read("NS_Ana.STF"), Sealed(ScoreHeader("Ana")));
}

TEST_F(Profiles, AScoreFileCopiedFromAnotherProfileIsRewrittenWithItsCards)
{
    SaveAna(1);
    {
        GUserGameData bob;
        ASSERT_TRUE(bob.Open(Base(), "Bob", false));
        // Bob gets three cards and Ana has one, so the count read later tells whose cards were
        // loaded.
        for (int i = 0; i < 3; ++i) {
            bob.GetScoreBook()->AddCard(CreateScoreCard(1, nullptr));
        }
        ASSERT_TRUE(bob.Save());
    }
    const Bytes copied = Read("NS_Bob.STF");
    // The copy is a whole, correctly sealed file. Only the name in its header says that it belongs
    // to another profile.
    Write("NS_Ana.STF", copied);

    GUserGameData p;
    ASSERT_TRUE(p.Open(Base(), "Ana", false));
    EXPECT_EQ(p.GetScoreBook()->Cards().size(), 3u);
    EXPECT_EQ(p.GetScoreBook()->GetName(), "Ana");
    EXPECT_EQ(Read("NS_Ana.STF.bad"), copied);

    GUserGameData again;
    ASSERT_TRUE(again.Open(Base(), "Ana", false));
    EXPECT_TRUE(again.Load());
    EXPECT_EQ(again.GetScoreBook()->Cards().size(), 3u);
}

TEST_F(Profiles, EachModeKeepsItsOwnScoreFile)
{
    {
        GUserGameData rt;
        ASSERT_TRUE(rt.Open(Base(), "Ana", true));
        rt.GetScoreBook()->AddCard(CreateScoreCard(19, nullptr));
        ASSERT_TRUE(rt.Save());
    }
    // The checksum is taken before the other mode saves, as the value which that save has to carry
    // over unchanged.
    const std::uint16_t rtSum = StoredChecksum(Read("RT_Ana.STF"));
    {
        GUserGameData ns;
        ASSERT_TRUE(ns.Open(Base(), "Ana", false));
        EXPECT_EQ(ns.GetScoreBook()->Cards().size(), 0u);
        // Opening in one mode must also read the other mode's checksum. If it were lost, the next
        // save would write a profile that no longer binds the RT_ file.
        EXPECT_EQ(ns.GetRoadToTriumphChecksum(), rtSum);
        ns.GetScoreBook()->AddCard(CreateScoreCard(2, nullptr));
        ns.GetScoreBook()->AddCard(CreateScoreCard(3, nullptr));
        ASSERT_TRUE(ns.Save());
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"Ana.UGD", "NS_Ana.STF", "RT_Ana.STF"}));
    const Bytes profile = Read("Ana.UGD");
    // The checksums are stored with the low byte first.
    EXPECT_EQ(profile[526] | (profile[527] << 8), rtSum);
    EXPECT_EQ(profile[528] | (profile[529] << 8), StoredChecksum(Read("NS_Ana.STF")));

    GUserGameData rt;
    ASSERT_TRUE(rt.Open(Base(), "Ana", true));
    EXPECT_TRUE(rt.Load());
    EXPECT_EQ(rt.GetScoreBook()->Cards().size(), 1u);
    GUserGameData ns;
    ASSERT_TRUE(ns.Open(Base(), "Ana", false));
    EXPECT_EQ(ns.GetScoreBook()->Cards().size(), 2u);
}

TEST_F(Profiles, AFailedSaveLeavesTheOldFiles)
{
    SaveAna(1);
    const Bytes profile = Read("Ana.UGD");
    const Bytes score = Read("NS_Ana.STF");
    struct Case {
        const char* what;
        int open, write, rename;
    };
    // The numbers follow the order of a save: the score file is the first to be opened, written
    // and renamed, and the profile is the second. A failure of the profile's temporary must
    // therefore still stop the score file from being replaced.
    const Case cases[] = {
        {"score file's temporary", 1, 0, 0},
        {"profile's temporary", 2, 0, 0},
        {"writing the score file", 0, 1, 0},
        {"writing the profile", 0, 2, 0},
        {"renaming the score file", 0, 0, 1},
    };
    for (const Case& c : cases) {
        FailingFiles files;
        GUserGameData p(&files);
        ASSERT_TRUE(p.Open(Base(), "Ana", false));
        p.GetScoreBook()->AddCard(CreateScoreCard(8, nullptr));
        // The failures are armed only after Open. The numbers fit because opening intact files
        // makes no temporary file, write or rename, so the first one counted belongs to Save.
        files.failOpen = c.open;
        files.failWrite = c.write;
        files.failRename = c.rename;
        EXPECT_FALSE(p.Save()) << c.what;
        EXPECT_EQ(Read("Ana.UGD"), profile) << c.what;
        EXPECT_EQ(Read("NS_Ana.STF"), score) << c.what;
        EXPECT_EQ(Files(), (std::vector<std::string>{"Ana.UGD", "NS_Ana.STF"})) << c.what;
    }
}

TEST_F(Profiles, ASaveWhoseProfileCannotBeReplacedLosesNoCard)
{
    SaveAna(1);
    FailingFiles files;
    GUserGameData p(&files);
    ASSERT_TRUE(p.Open(Base(), "Ana", false));
    p.GetScoreBook()->AddCard(CreateScoreCard(8, nullptr));
    // The second rename is the profile's. By then the new score file is in place, with both cards,
    // beside a profile that still holds the old checksum.
    files.failRename = 2;
    EXPECT_FALSE(p.Save());

    // The old profile does not bind the new score file; its cards stay.
    GUserGameData again;
    ASSERT_TRUE(again.Open(Base(), "Ana", false));
    EXPECT_EQ(again.GetScoreBook()->Cards().size(), 2u);
    GUserGameData third;
    ASSERT_TRUE(third.Open(Base(), "Ana", false));
    // The Open before this one wrote a profile that matches the score file, so the pair is
    // accepted again.
    EXPECT_TRUE(third.Load());
    EXPECT_EQ(third.GetScoreBook()->Cards().size(), 2u);
}

TEST_F(Profiles, NamesThatCannotBeFileNamesAreRefused)
{
    // The name of 256 characters would fill the 256-byte field and leave no room for a closing
    // zero. The control character 0x1F is written as a string of its own because a following a
    // would be read as part of the hexadecimal escape.
    const std::string refused[] = {"",    std::string(256, 'a'), "a\\b", "a/b", "..", "a..b",
                                   "\x1F" "a", "a\x7F", "a\nb"};
    for (const std::string& name : refused) {
        GUserGameData p;
        EXPECT_FALSE(p.Open(Base(), name.c_str(), false)) << name;
        EXPECT_FALSE(p.Save()) << name;
    }
    // A refused name must leave no trace, not even the folder that the first accepted name
    // creates.
    EXPECT_FALSE(fs::exists(dir.Path() / "Score"));

    GUserGameData none;
    // A null name is no failure: Open succeeds, but there is no score book, so callers have to
    // test for null.
    EXPECT_TRUE(none.Open(Base(), nullptr, false));
    EXPECT_EQ(none.GetScoreBook(), nullptr);

    // A single dot is allowed while two in a row are not, and so are single-byte accented letters
    // above 0x7F.
    const std::string accepted[] = {"A.B", "Jos\xE9", "El Ni\xF1o", std::string(200, 'x')};
    for (const std::string& name : accepted) {
        GUserGameData p;
        EXPECT_TRUE(p.Open(Base(), name.c_str(), false)) << name;
        EXPECT_TRUE(fs::exists(Score(name + ".UGD"))) << name;
    }
}

TEST_F(Profiles, NamesDifferingInCaseAreOneProfile)
{
    SaveAna(2);
    GUserGameData p;
    ASSERT_TRUE(p.Open(Base(), "ANA", false));
    EXPECT_TRUE(p.Load());
    // The profile keeps the spelling it was stored with, not the one it was opened with, so the
    // save below goes to the same two files and makes no second pair.
    EXPECT_STREQ(p.GetName(), "Ana");
    EXPECT_EQ(p.GetScoreBook()->Cards().size(), 2u);
    p.GetScoreBook()->AddCard(CreateScoreCard(9, nullptr));
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(Files(), (std::vector<std::string>{"Ana.UGD", "NS_Ana.STF"}));
}

// A book saved, reopened, damaged, reopened and saved into a folder that
// refuses it keeps every card.
TEST_F(Profiles, Demonstration)
{
    SaveAna(4);
    {
        GUserGameData p;
        ASSERT_TRUE(p.Open(Base(), "Ana", false));
        ASSERT_EQ(p.GetScoreBook()->Cards().size(), 4u);
        p.GetScoreBook()->AddCard(CreateScoreCard(12, nullptr));
        ASSERT_TRUE(p.Save());
    }
    Bytes profile = Read("Ana.UGD");
    // Byte 300 lies in the nickname field, so the magic, version and player's name stay right and
    // only the checksum gives the damage away.
    profile[300] ^= 0x55;
    Write("Ana.UGD", profile);
    {
        GUserGameData p;
        ASSERT_TRUE(p.Open(Base(), "Ana", false));
        EXPECT_EQ(p.GetScoreBook()->Cards().size(), 5u);
    }
    {
        FailingFiles files;
        // This can be set before Open because the block above already replaced the damaged
        // profile. Opening now renames nothing, and the first rename is the score file's in Save.
        files.failRename = 1;
        GUserGameData p(&files);
        ASSERT_TRUE(p.Open(Base(), "Ana", false));
        p.GetScoreBook()->AddCard(CreateScoreCard(13, nullptr));
        EXPECT_FALSE(p.Save());
    }
    GUserGameData p;
    ASSERT_TRUE(p.Open(Base(), "Ana", false));
    EXPECT_TRUE(p.Load());
    ASSERT_EQ(p.GetScoreBook()->Cards().size(), 5u);
    // Cards keep the order in which they were added: the card of ring 12 is the fifth, and the one
    // of ring 13 was never stored.
    EXPECT_EQ(p.GetScoreBook()->Cards()[4]->GetRing(), 12u);
}

}  // namespace
