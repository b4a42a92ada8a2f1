/*
 * Checks that ResolvePath turns a path with backslashes and any letter case into the real spelling
 * on disk. Each test builds its files in a temporary folder and clears the listing cache before
 * its first lookup.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "testkit/TempDir.h"

namespace {

// The existing part of a path takes the spelling found on disk, up to the first component that is
// missing.
TEST(ResolvePath, MatchesEveryComponentWithoutRegardToCase)
{
    testkit::TempDir dir;
    dir.Write("Data/Sounds/SN_Ole_01.wav", "x");
    const std::string root = dir.Path().string();
    plat::ClearPathCache();

    struct Case {
        std::string given;
        std::string expected;
    };
    const Case cases[] = {
        {root + "\\DATA\\sounds\\sn_ole_01.WAV", root + "/Data/Sounds/SN_Ole_01.wav"},
        {root + "/Data/Sounds/SN_Ole_01.wav", root + "/Data/Sounds/SN_Ole_01.wav"},
        // Missing components keep their spelling, so the path can be created.
        {root + "\\data\\NEW\\File.ini", root + "/Data/NEW/File.ini"},
        {root + "\\data\\sounds\\missing.wav", root + "/Data/Sounds/missing.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::ResolvePath(c.given), c.expected) << c.given;
    }
}

TEST(ResolvePath, SeesEntriesMadeOrRenamedAfterTheListingWasCached)
{
    testkit::TempDir dir;
    const std::string root = dir.Path().string();
    dir.Write("Old.txt", "x");
    plat::ClearPathCache();
    // This first lookup fills the cache with the folder's listing, which the following steps make
    // out of date.
    EXPECT_EQ(plat::ResolvePath(root + "\\OLD.TXT"), root + "/Old.txt");

    dir.Write("Fresh.txt", "y");
    EXPECT_EQ(plat::ResolvePath(root + "\\fresh.TXT"), root + "/Fresh.txt");

    // Only the letter case changes, so the cached name still matches the request although no such
    // file exists any more.
    std::filesystem::rename(dir.Path() / "Old.txt", dir.Path() / "oLD.txt");
    EXPECT_EQ(plat::ResolvePath(root + "\\OLD.TXT"), root + "/oLD.txt");
}

}  // namespace
