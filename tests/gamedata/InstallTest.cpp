// The tool's run over a base folder: same bytes every time, the player's
// configuration and files kept, a failure leaving the old data whole, and
// names the game can find on any file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "gamedata/GameData.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

namespace fs = std::filesystem;

// Every file under root by its relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root)
{
    // A sorted map makes two trees comparable with ==, whatever order the file system lists them
    // in. Paths are relative so that trees under different roots can match. Folders are not
    // recorded, so an empty one makes no difference.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = testkit::ReadBytes(entry.path().string());
        }
    }
    return files;
}

TEST(Install, TwoRunsWriteTheSameBytesAndLeaveNothingElse)
{
    // Two separate bases, so that the second run cannot reuse output of the first and a base path
    // written into a file would show as a difference.
    const testkit::TempDir a, b;
    ASSERT_TRUE(gamedata::MakeGameData(a.Path(), tools::GameDataOptions()).ok);
    ASSERT_TRUE(gamedata::MakeGameData(b.Path(), tools::GameDataOptions()).ok);
    const auto first = Tree(a.Path() / "Data");
    EXPECT_EQ(first, Tree(b.Path() / "Data"));
    // The stamp is part of the compared trees, so its content must not vary from run to run
    // either.
    EXPECT_TRUE(first.count(gamedata::kStampName));
    EXPECT_TRUE(fs::is_directory(a.Path() / "Score"));
    // Only Data and Score: no staging or swap folders stay behind.
    std::set<std::string> top;
    // Looks at the top level alone; the contents of Data were compared above.
    for (const fs::directory_entry& entry : fs::directory_iterator(a.Path())) {
        top.insert(entry.path().filename().string());
    }
    EXPECT_EQ(top, (std::set<std::string>{"Data", "Score"}));
}

TEST(Install, ARunOverOldDataKeepsThePlayersConfigurationAndScores)
{
    const testkit::TempDir base;
    ASSERT_TRUE(gamedata::MakeGameData(base.Path(), tools::GameDataOptions()).ok);
    const std::string mine = "[GENERAL]\r\nSCREENRESOLUTION=2\r\nKEY03=W\r\n\r\n";
    base.Write("Data/RIREZI.CFG", mine);
    // A file that is not part of the set shows whether Data is replaced as a whole or just written
    // over.
    base.Write("Data/Sounds/STALE.WAV", "old");
    base.Write("Score/Ana.UGD", "profile");

    ASSERT_TRUE(gamedata::MakeGameData(base.Path(), tools::GameDataOptions()).ok);
    // Compares the whole file, so a configuration that was merged or written out again in another
    // form fails too.
    EXPECT_EQ(testkit::ReadBytes(base.File("Data/RIREZI.CFG")), mine);
    EXPECT_FALSE(fs::exists(base.Path() / "Data/Sounds/STALE.WAV"));  // the set is made anew
    EXPECT_EQ(testkit::ReadBytes(base.File("Score/Ana.UGD")), "profile");
}

TEST(Install, ASwapCutShortIsUndoneBeforeTheNextRun)
{
    const testkit::TempDir base;
    ASSERT_TRUE(gamedata::MakeGameData(base.Path(), tools::GameDataOptions()).ok);
    const std::string mine = "[GENERAL]\r\nSCREENRESOLUTION=1\r\n\r\n";
    base.Write("Data/RIREZI.CFG", mine);
    // Cut short after the old set stepped aside, and a half-written new one.
    fs::rename(base.Path() / "Data", base.Path() / "Data.old");
    // The base now has no Data, the player's file is in Data.old, and Data.new holds a different
    // configuration. The check for the player's text therefore shows which of the two the next run
    // went back to.
    base.Write("Data.new/RIREZI.CFG", "half");

    ASSERT_TRUE(gamedata::MakeGameData(base.Path(), tools::GameDataOptions()).ok);
    EXPECT_EQ(testkit::ReadBytes(base.File("Data/RIREZI.CFG")), mine);
    EXPECT_FALSE(fs::exists(base.Path() / "Data.old"));
    EXPECT_FALSE(fs::exists(base.Path() / "Data.new"));
}

TEST(Install, AFailedRunLeavesTheOldDataWholeAndNamesFamilyAndFile)
{
    const testkit::TempDir base;
    ASSERT_TRUE(gamedata::MakeGameData(base.Path(), tools::GameDataOptions()).ok);
    // Taken before the failing run, and includes the stamp, so that even a changed stamp would be
    // noticed.
    const auto before = Tree(base.Path() / "Data");

    gamedata::Options noFonts = tools::GameDataOptions();
    noFonts.fontFolder = base.Path() / "no-such-folder";
    const gamedata::Result result = gamedata::MakeGameData(base.Path(), noFonts);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.family, "startup");
    // The file is named in the game's form, with a backslash, on any platform.
    EXPECT_EQ(result.file, "Fonts\\GTF_TIMES.TTF");
    EXPECT_NE(result.Message().find("no-such-folder"), std::string::npos) << result.Message();
    EXPECT_EQ(Tree(base.Path() / "Data"), before);
    // The staging folder must go after a failure as well, not just after a finished run.
    EXPECT_FALSE(fs::exists(base.Path() / "Data.new"));
}

TEST(Install, AFamilyWithoutTheGamesTableFailsNamingIt)
{
    const struct {
        const char* family;
        const char* reason;
    } cases[] = {{"sounds", "no sound table given"}, {"bullring", "no ring table given"}, {"bull", "no bull clip table given"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const testkit::TempDir dir;
        // The options are left out, so the family gets none of the game's tables. Each of these
        // families needs one and has to give its exact reason.
        const gamedata::Result result = gamedata::BuildFamily(*gamedata::FindFamily(c.family), dir.Path());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, c.reason);
    }
}

TEST(Install, NamesAreSingleByteAndUniqueWithoutRegardToCase)
{
    const testkit::TempDir base;
    ASSERT_TRUE(gamedata::BuildAll(base.Path() / "Data", tools::GameDataOptions()).ok);
    std::set<std::string> folded;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base.Path() / "Data")) {
        const std::string name = fs::relative(entry.path(), base.Path() / "Data").string();
        // Windows-1252 bytes: a UTF-8 sequence (a lead byte followed by a
        // continuation byte) means a name was written in the wrong code.
        for (std::size_t i = 0; i + 1 < name.size(); ++i) {
            // Plain char may be signed; without the cast a byte such as C3 would be negative and
            // fail the range test below.
            const auto lead = static_cast<unsigned char>(name[i]);
            const auto next = static_cast<unsigned char>(name[i + 1]);
            // An e with an acute accent is C3 A9 in UTF-8: C3 is in the lead range and A9 & C0 is
            // 80, so the name fails. In Windows-1252 it is E9, and with a plain "a" (61) after it,
            // 61 & C0 is 40 and the name passes.
            EXPECT_FALSE(lead >= 0xC2 && lead <= 0xF4 && (next & 0xC0) == 0x80) << name;
        }
        std::string key = name;
        for (char& c : key) {
            // tolower is undefined for negative values other than EOF, hence the cast to unsigned
            // char first.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // The folded key covers the folders as well as the file name. insert reports false when
        // the key is already there, as for "A.WAV" after "a.wav" in one folder.
        EXPECT_TRUE(folded.insert(key).second) << name << " differs from another name only in case";
    }
}

// A second build over the first rewrites every file: nothing is added to an
// archive left by the first.
TEST(Install, EachFamilyBuildsAloneIntoAnEmptyFolderAndRebuildsItsBytes)
{
    for (const gamedata::Family& family : gamedata::Families()) {
        // A new folder for each family, so that none can lean on files another has written.
        const testkit::TempDir dir;
        const gamedata::Result result = gamedata::BuildFamily(family, dir.Path(), tools::GameDataOptions());
        EXPECT_TRUE(result.ok) << family.name << ": " << result.Message();
        EXPECT_FALSE(fs::is_empty(dir.Path())) << family.name;
        // Compared by address: the lookup must return this very entry, which also fails if two
        // families share a name.
        EXPECT_EQ(gamedata::FindFamily(family.name), &family);

        const auto first = Tree(dir.Path());
        const gamedata::Result again = gamedata::BuildFamily(family, dir.Path(), tools::GameDataOptions());
        EXPECT_TRUE(again.ok) << family.name << ": " << again.Message();
        const auto second = Tree(dir.Path());
        for (const auto& [name, bytes] : first) {
            // Going file by file lets the message name the one that differs. The end check comes
            // first, because a file gone after the second build has no bytes to compare.
            const auto rebuilt = second.find(name);
            EXPECT_TRUE(rebuilt != second.end() && rebuilt->second == bytes)
                << family.name << ": " << name << " differs after a second build";
        }
    }
}

}  // namespace
