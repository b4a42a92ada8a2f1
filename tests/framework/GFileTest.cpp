/*
 * Runs GFile against real files in a temporary folder: positions and sizes, opening and creating,
 * reading by line, and deleting. An open file keeps its length, which bounds Seek and follows
 * Create, WriteString and SetSize. A closed file, or one whose Open failed, has size 0 and refuses
 * reads and writes.
 */
#include "framework/GFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/TempDir.h"

namespace {

TEST(GFile, SeekStopsAtTheCachedLength)
{
    testkit::TempDir dir;
    GFile f;
    ASSERT_TRUE(f.Open(dir.Write("a.bin", "12345").c_str(), true));
    EXPECT_EQ(f.GetSize(), 5);
    // A value no position here can have, so the check below proves that Tell wrote its result.
    std::uint32_t at = 99;
    EXPECT_TRUE(f.Seek(-1));
    ASSERT_TRUE(f.Tell(at));
    EXPECT_EQ(at, 5u);
    EXPECT_TRUE(f.Seek(2));
    EXPECT_FALSE(f.Seek(6));
    EXPECT_FALSE(f.Seek(-2));
    ASSERT_TRUE(f.Tell(at));
    EXPECT_EQ(at, 2u);  // the refused seeks did not move

    char buf[8] = {};
    // Holds the room in the buffer on entry and the bytes delivered on return. Three bytes remain
    // after position 2 of 5, so asking for 8 gives 3 and false.
    std::uint32_t count = 8;
    EXPECT_FALSE(f.ReadPartial(buf, count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::string(buf, 3), "345");
}

TEST(GFile, OpenCreateAndClosedState)
{
    testkit::TempDir dir;
    const std::string missing = dir.File("missing.bin");
    GFile f;
    EXPECT_FALSE(f.Open(missing.c_str(), false));
    EXPECT_FALSE(f.Exists(missing.c_str()));  // not created
    EXPECT_TRUE(f.Exists(dir.Path().c_str()));
    EXPECT_FALSE(f.Open(dir.Path().c_str(), true));  // a folder is no file
    EXPECT_STREQ(f.GetName(), "");
    EXPECT_EQ(f.GetSize(), 0);
    char c;
    EXPECT_FALSE(f.Read(&c, 1));
    EXPECT_FALSE(f.Write(&c, 1));

    const std::string full = dir.Write("full.bin", "old content");
    ASSERT_TRUE(f.Create(full.c_str()));
    EXPECT_EQ(f.GetSize(), 0);  // emptied
    EXPECT_STREQ(f.GetName(), full.c_str());
    ASSERT_TRUE(f.WriteString("abcdef"));
    EXPECT_EQ(f.GetSize(), 6);
    ASSERT_TRUE(f.SetSize(3));
    EXPECT_EQ(f.GetSize(), 3);
    ASSERT_TRUE(f.SetSize(10));
    EXPECT_EQ(f.GetSize(), 10);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(f.GetSize(), 0);
    // "abcdef" was cut to "abc" and then grown by seven zero bytes. The explicit length 10 is
    // needed because a plain literal would end at the first zero.
    EXPECT_EQ(testkit::ReadBytes(full), std::string("abc\0\0\0\0\0\0\0", 10));

    // Opening through the system's own path form, in any letter case.
    std::string windowsForm = full;
    for (char& ch : windowsForm) {
        ch = ch == '/' ? '\\' : ch;
    }
    windowsForm.replace(windowsForm.size() - 8, 8, "FULL.BIN");
    EXPECT_TRUE(f.Open(windowsForm.c_str(), true));
    EXPECT_EQ(f.GetSize(), 10);
}

std::vector<std::string> ReadLines(const std::string& path)
{
    GFile f;
    std::vector<std::string> lines;
    if (!f.Open(path.c_str(), true)) {
        return lines;
    }
    std::string line;
    while (f.ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

// Whatever ends a line in the file, it comes back ending in \r\n, even a last line with no end.
// The limit is 255 characters before the line end. At exactly 255 the \r\n must still be taken as
// a pair, or a stray \n would appear as an empty line before "Y".
TEST(GFile, ReadLineConsumesExactlyOneLineEnd)
{
    using Lines = std::vector<std::string>;
    struct Case {
        std::string content;
        Lines lines;
    };
    const Case cases[] = {
        {"AB\r\nCD", {"AB\r\n", "CD\r\n"}},
        {"AB\nCD\n", {"AB\r\n", "CD\r\n"}},
        {"AB\rCD\r", {"AB\r\n", "CD\r\n"}},
        {"AB\n\nCD", {"AB\r\n", "\r\n", "CD\r\n"}},
        {"AB\r\n\r\nCD\r\n", {"AB\r\n", "\r\n", "CD\r\n"}},
        {"", {}},
        {std::string(255, 'x') + "\r\nY", {std::string(255, 'x') + "\r\n", "Y\r\n"}},
        {std::string(255, 'x'), {std::string(255, 'x') + "\r\n"}},
        // Too long: refused, the reading stops there.
        {"A\n" + std::string(256, 'x') + "\nB", {"A\r\n"}},
    };
    testkit::TempDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(ReadLines(dir.Write("lines.txt", c.content)), c.lines) << c.content.substr(0, 20);
    }
}

TEST(GFile, DeleteWipesThenRemoves)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("secret.bin", std::string(2500, 'S'));
    GFile other;
    ASSERT_TRUE(other.Open(path.c_str(), true));  // an open reader sees the wipe

    GFile f;
    EXPECT_TRUE(f.Delete(path.c_str(), true));
    EXPECT_FALSE(f.Exists(path.c_str()));
    // Filled with 'x' so that the zeros can only come from the read. The reader was opened before
    // the deletion and still reaches the contents after the name is gone.
    std::string after(2500, 'x');
    ASSERT_TRUE(other.Read(after.data(), 2500));
    EXPECT_EQ(after, std::string(2500, '\0'));
    EXPECT_FALSE(f.Delete(path.c_str(), false));
}

}  // namespace
