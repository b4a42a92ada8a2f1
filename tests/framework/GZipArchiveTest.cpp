/*
 * Tests reading zip archives through GZipArchive and the GFileCompress entries it hands out.
 * Archives are written by testkit::WriteZip, some then altered byte by byte, and opened from a
 * temporary folder. OpenFile only finds an entry; its data can be read after OpenForReading and
 * until Close. The archive has one read under way at a time, shared by its entries, so opening one
 * entry ends the read of another and closing the archive ends them all.
 */
#include "framework/GZipArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/GFileCompress.h"
#include "testkit/TempDir.h"
#include "testkit/ZipWriter.h"

namespace {

// Makes contents that a test can compute again instead of keeping a copy. The low byte of i * 7
// repeats every 256 bytes; mixing in i >> 5 makes each such block differ from the next.
std::string Pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 7) ^ (i >> 5));
    }
    return s;
}

class GZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = dir_.File("pack.grf");
        // The three entries cover packed and stored data, both separators and mixed case. A failed
        // ASSERT here makes GoogleTest skip the test body.
        ASSERT_TRUE(testkit::WriteZip(path_, {
                                                 {"Graph.znb", Pattern(5000), true, "the graph"},
                                                 {"textures/0000ABCD.tga", Pattern(300), false, ""},
                                                 {"Misc\\Banner.TGA", "banner", true, ""},
                                             }));
        ASSERT_TRUE(zip_.Open(path_.c_str()));
    }

    // Returns the whole entry and leaves it open, so callers can go on to test Close or what
    // another entry's read does to it. It uses EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    std::string ReadAll(GFileCompress& entry)
    {
        std::string data(static_cast<std::size_t>(entry.GetSize()), '\0');
        EXPECT_TRUE(entry.OpenForReading());
        EXPECT_TRUE(entry.Read(data.data(), static_cast<std::uint32_t>(data.size())));
        return data;
    }

    // Members are destroyed in reverse order, so zip_ goes before the folder that holds its file.
    testkit::TempDir dir_;
    std::string path_;
    GZipArchive zip_;
};

TEST_F(GZipArchiveTest, FindsEntriesInAnyCaseWithEitherSeparator)
{
    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"Graph.znb", Pattern(5000)},
        {"GRAPH.ZNB", Pattern(5000)},
        {"TEXTURES\\0000abcd.TGA", Pattern(300)},
        {"textures/0000ABCD.tga", Pattern(300)},
        {"misc/banner.tga", "banner"},
    };
    for (const Case& c : cases) {
        // The caller owns the entry that OpenFile returns and must delete it.
        std::unique_ptr<GFileCompress> entry(zip_.OpenFile(c.name));
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(ReadAll(*entry), c.data) << c.name;
        EXPECT_TRUE(entry->Close());
    }
    // Only a full name matches: neither a name without its extension nor a folder finds anything.
    EXPECT_EQ(zip_.OpenFile("Graph"), nullptr);
    EXPECT_EQ(zip_.OpenFile("textures"), nullptr);
}

TEST_F(GZipArchiveTest, EntryReadsExactlyItsSize)
{
    std::unique_ptr<GFileCompress> entry(zip_.OpenFile("graph.znb"));
    ASSERT_NE(entry, nullptr);
    // The name keeps the spelling stored in the archive, not the one used to look it up.
    EXPECT_STREQ(entry->GetName(), "Graph.znb");
    EXPECT_STREQ(entry->GetComment(), "the graph");
    EXPECT_EQ(entry->GetSize(), 5000);
    std::uint32_t at = 0;
    EXPECT_FALSE(entry->Tell(at));  // not reading yet
    char buf[16];
    EXPECT_FALSE(entry->Read(buf, 1));

    ASSERT_TRUE(entry->OpenForReading());
    std::string data(4990, '\0');
    ASSERT_TRUE(entry->Read(data.data(), 4990));
    ASSERT_TRUE(entry->Tell(at));
    EXPECT_EQ(at, 4990u);
    // The count goes in as the bytes wanted and comes out as the bytes read. With 5000 - 4990 = 10
    // left, a request for 16 returns false but still delivers 10.
    std::uint32_t count = 16;
    EXPECT_FALSE(entry->ReadPartial(buf, count));  // more than remains
    EXPECT_EQ(count, 10u);
    EXPECT_TRUE(entry->Close());
    // Close needs a read under way, so a second one fails.
    EXPECT_FALSE(entry->Close());

    // Reading again starts over.
    EXPECT_EQ(ReadAll(*entry), Pattern(5000));

    EXPECT_FALSE(entry->Seek(0));
    EXPECT_FALSE(entry->Write(buf, 1));
}

TEST_F(GZipArchiveTest, OneEntryReadsAtATime)
{
    std::unique_ptr<GFileCompress> a(zip_.OpenFile("Graph.znb"));
    std::unique_ptr<GFileCompress> b(zip_.OpenFile("misc/banner.tga"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->OpenForReading());
    char head[10];
    ASSERT_TRUE(a->Read(head, 10));
    // Making a third entry does not disturb the read of the first.
    std::unique_ptr<GFileCompress> c(zip_.OpenFile("textures/0000abcd.tga"));
    std::string rest(4990, '\0');
    ASSERT_TRUE(a->Read(rest.data(), 4990));
    EXPECT_EQ(std::string(head, 10) + rest, Pattern(5000));

    // Opening b ends a's read; a can no longer read or close b's stream.
    EXPECT_EQ(ReadAll(*b), "banner");
    EXPECT_FALSE(a->Read(head, 1));
    EXPECT_FALSE(a->Close());
    // That b still closes well shows that the refused calls on a left its stream alone.
    EXPECT_TRUE(b->Close());
}

TEST_F(GZipArchiveTest, EntriesOutlivingTheArchiveFailSafely)
{
    std::unique_ptr<GFileCompress> entry(zip_.OpenFile("Graph.znb"));
    ASSERT_TRUE(entry->OpenForReading());
    // Closing the archive ends the entry's read; the entry object itself remains and must still be
    // deleted.
    EXPECT_TRUE(zip_.Close());
    EXPECT_FALSE(zip_.Close());
    char c;
    EXPECT_FALSE(entry->Read(&c, 1));
    EXPECT_FALSE(entry->OpenForReading());
    EXPECT_EQ(zip_.OpenFile("Graph.znb"), nullptr);
}

TEST(GZipArchive, DamagedEntryFailsWhenClosed)
{
    testkit::TempDir dir;
    const std::string path = dir.File("damaged.grf");
    ASSERT_TRUE(testkit::WriteZip(path, {{"a.bin", std::string(100, 'a'), false, ""}}));
    std::string bytes = testkit::ReadBytes(path);
    // The entry is stored, not packed, so its bytes can be found in the file as they are.
    const std::size_t data = bytes.find(std::string(100, 'a'));
    ASSERT_NE(data, std::string::npos);
    // Replacing a byte in place keeps every size and offset valid; only the checksum no longer
    // agrees.
    bytes[data + 50] = 'b';
    dir.Write("damaged.grf", bytes);

    GZipArchive zip;
    ASSERT_TRUE(zip.Open(path.c_str()));
    std::unique_ptr<GFileCompress> entry(zip.OpenFile("a.bin"));
    ASSERT_TRUE(entry && entry->OpenForReading());
    char buffer[100];
    // The checksum can be judged only after the last byte, so Read succeeds and Close reports the
    // damage. Callers that ignore the result of Close miss it.
    EXPECT_TRUE(entry->Read(buffer, 100));
    EXPECT_FALSE(entry->Close());  // the CRC does not match
}

// Directories and entries larger than the reader's window, read in every
// order: entries far apart, a stored entry read across window edges in
// odd-sized pieces, and an archive comment before which the directory's end
// must be found.
TEST(GZipArchive, LargeArchivesReadBackWhole)
{
    testkit::TempDir dir;
    const std::string path = dir.File("large.grf");
    std::vector<testkit::ZipEntry> entries;
    for (int i = 0; i < 900; ++i) {
        // Sizes run from 0 to 96, and entries with even numbers are packed. Entry 0 is empty,
        // which is why the loop below skips Read for empty data.
        entries.push_back({"Folder\\Entry_" + std::to_string(i) + ".bin", Pattern(static_cast<std::size_t>(i % 97)),
                           i % 2 == 0, ""});
    }
    entries.push_back({"big.bin", Pattern(200000), false, ""});
    entries.push_back({"packed.bin", Pattern(150000), true, ""});
    ASSERT_TRUE(testkit::WriteZip(path, entries));
    // The directory's end gets a comment of five bytes.
    std::string bytes = testkit::ReadBytes(path);
    // A zip's end record closes with a two-byte comment length. These two bytes are replaced by
    // the length 5 and the text; the explicit 7 keeps the zero byte in the string.
    bytes.resize(bytes.size() - 2);
    dir.Write("large.grf", bytes + std::string("\x05\x00tail!", 7));

    GZipArchive zip;
    ASSERT_TRUE(zip.Open(path.c_str()));
    for (int i : {899, 0, 450, 1, 898}) {
        std::unique_ptr<GFileCompress> entry(zip.OpenFile(("folder/entry_" + std::to_string(i) + ".BIN").c_str()));
        ASSERT_TRUE(entry && entry->OpenForReading()) << i;
        std::string data(static_cast<std::size_t>(entry->GetSize()), '\0');
        EXPECT_TRUE(data.empty() || entry->Read(data.data(), static_cast<std::uint32_t>(data.size())));
        EXPECT_TRUE(data == Pattern(static_cast<std::size_t>(i % 97))) << i;
    }
    for (const char* name : {"big.bin", "packed.bin"}) {
        std::unique_ptr<GFileCompress> entry(zip.OpenFile(name));
        ASSERT_TRUE(entry && entry->OpenForReading()) << name;
        std::string data;
        char piece[7777];
        bool whole = true;
        do {
            // Must be set again in each turn, because ReadPartial overwrites it. For 200000 bytes,
            // 25 full pieces leave 5575, so the 26th call returns false and its bytes are still
            // appended.
            std::uint32_t got = sizeof piece;
            whole = entry->ReadPartial(piece, got);
            data.append(piece, got);
        } while (whole);
        EXPECT_TRUE(data == Pattern(std::string(name) == "big.bin" ? 200000 : 150000)) << name << " " << data.size();
    }
}

TEST(GZipArchive, RefusesWhatIsNotAnArchive)
{
    testkit::TempDir dir;
    GZipArchive zip;
    EXPECT_FALSE(zip.Open(dir.File("missing.grf").c_str()));
    // The signature of a local entry at the start is not enough to pass as an archive.
    EXPECT_FALSE(zip.Open(dir.Write("text.grf", "PK\3\4 not really a zip").c_str()));
    EXPECT_EQ(zip.OpenFile("anything"), nullptr);
}

}  // namespace
