// Data paths from the current directory: the trailing separator, the folders,
// and the empty base that builds nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/shell/GDataPath.h"
#include "testkit/FakePlatform.h"

namespace {

// Answers the current directory with a text chosen by the test, or with null to stand for a query
// that fails. Only the pointer is kept, so the text must outlive the object; the string literals
// used here do.
class DirectorySystem : public testkit::FakeSystem {
public:
    explicit DirectorySystem(const char* directory) : directory_(directory) {}
    char* GetCurrentDirectory(char* buffer) override
    {
        if (!directory_) {
            return nullptr;
        }
        std::strncpy(buffer, directory_, kSystemBufferSize - 1);
        // strncpy writes no terminator when the text fills the whole count, so the last byte is
        // set by hand.
        buffer[kSystemBufferSize - 1] = '\0';
        return buffer;
    }

private:
    const char* directory_;
};

TEST(GDataPath, BuildsPathsUnderTheBaseFolder)
{
    DirectorySystem system("C:\\Games\\Rirezi");
    const GDataPath paths(system);
    // The directory comes without a separator at its end, and the base gains exactly one.
    EXPECT_EQ(paths.GetBase(), "C:\\Games\\Rirezi\\");
    // The array is filled completely before the loop compares anything, so the nine results exist
    // side by side.
    const struct {
        std::string made, expected;
    } cases[] = {
        {paths.MakeDataPath(), "C:\\Games\\Rirezi\\Data\\"},
        {paths.MakeDataPath("Scripts\\"), "C:\\Games\\Rirezi\\Data\\Scripts\\"},
        {paths.GetVideosPath("Intro.AVI"), "C:\\Games\\Rirezi\\Data\\Videos\\Intro.AVI"},
        {paths.GetTorerosPath(), "C:\\Games\\Rirezi\\Data\\Toreros\\"},
        {paths.GetBullsPath("b.grf"), "C:\\Games\\Rirezi\\Data\\Bulls\\b.grf"},
        {paths.GetBullRingsPath("r.grf"), "C:\\Games\\Rirezi\\Data\\BullRings\\r.grf"},
        {paths.GetInterfacePath("i.grf"), "C:\\Games\\Rirezi\\Data\\Interface\\i.grf"},
        {paths.GetMiscPath("m"), "C:\\Games\\Rirezi\\Data\\Misc\\m"},
        {paths.GetTrastosPath("t"), "C:\\Games\\Rirezi\\Data\\Trastos\\t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.made, c.expected);
    }
    // Each call builds its own text: an earlier result stays as it was.
    const std::string first = paths.GetMiscPath("a");
    const std::string second = paths.GetMiscPath("b");
    EXPECT_EQ(first, "C:\\Games\\Rirezi\\Data\\Misc\\a");
    EXPECT_EQ(second, "C:\\Games\\Rirezi\\Data\\Misc\\b");
}

TEST(GDataPath, KeepsAnExistingSeparatorAndBuildsNothingWithoutABase)
{
    // A forward slash counts as a separator too: "/home/player/" gets no backslash added, yet the
    // folder after it still ends in one, giving "/home/player/Data\". A failed query and an empty
    // directory both lead to an empty base.
    const struct {
        const char* directory;
        std::string base, data;
    } cases[] = {
        {"C:\\Games\\", "C:\\Games\\", "C:\\Games\\Data\\"},
        {"/home/player/", "/home/player/", "/home/player/Data\\"},
        {nullptr, "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        DirectorySystem system(c.directory);
        const GDataPath paths(system);
        EXPECT_EQ(paths.GetBase(), c.base);
        EXPECT_EQ(paths.MakeDataPath(), c.data);
        // Without a base even a given folder or file name yields empty text. A relative
        // "Data\Scripts\" would silently point to wherever the process happens to run.
        if (c.base.empty()) {
            EXPECT_EQ(paths.MakeDataPath("Scripts\\"), "");
            EXPECT_EQ(paths.GetVideosPath("Intro.AVI"), "");
        }
    }
}

}  // namespace
