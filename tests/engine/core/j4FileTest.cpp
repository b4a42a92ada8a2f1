/*
 * Tests a file stream that reads with a read-ahead and replaces files on closing. Each test works
 * in its own temporary folder and checks position, bytes remaining and state after the calls that
 * change them. Reading covers seeks, short reads and chunk sizes that straddle the read-ahead;
 * writing covers when the new contents become visible; the last test covers opens that fail.
 */
#include "engine/core/j4File.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "testkit/DebugCapture.h"
#include "testkit/TempDir.h"

namespace {

// Holds the reference that comes with the new file and releases it at the end of the scope, also
// when an ASSERT leaves the test early. It must not be copied: both copies would release the same
// file.
struct FileRef {
    j4File* file = new j4File;
    ~FileRef() { file->Release(); }
    j4File* operator->() { return file; }
};

TEST(j4FileTest, SeeksFromEachOriginAndReportsTheEnd)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("data.bin", std::string("0123456789"));
    FileRef f;
    ASSERT_TRUE(f->Open(path.c_str(), j4File::ModeRead));
    EXPECT_EQ(f->GetState(), j4FileStream::StateReading);
    EXPECT_EQ(f->Remaining(), 10u);

    char c = 0;
    EXPECT_TRUE(f->Seek(4, j4FileStream::FromStart));
    EXPECT_EQ(f->Read(&c, 1), 1u);
    EXPECT_EQ(c, '4');
    // The one-byte read moved the position from 4 to 5, so two more give 7.
    EXPECT_TRUE(f->Seek(2, j4FileStream::FromCurrent));
    EXPECT_EQ(f->Tell(), 7);
    EXPECT_TRUE(f->Seek(-1, j4FileStream::FromEnd));
    EXPECT_EQ(f->Read(&c, 1), 1u);
    EXPECT_EQ(c, '9');
    EXPECT_EQ(f->Remaining(), 0u);
    EXPECT_TRUE(f->Seek(0, j4FileStream::FromEnd));
    EXPECT_EQ(f->Tell(), 10);

    char buffer[4];
    // The end state comes from a read that gets less than it asked for.
    EXPECT_EQ(f->Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(f->GetState(), j4FileStream::StateEnd);
    EXPECT_FALSE(f->Seek(0, 3));
    EXPECT_TRUE(f->Close());
    EXPECT_EQ(f->GetState(), j4FileStream::StateClosed);
}

TEST(j4FileTest, ReadsOfEverySizeAcrossTheReadAheadGiveTheFileInOrder)
{
    // Longer than two read-aheads, with no two neighbouring bytes alike.
    std::string bytes(150000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Neighbours differ by 7 or 8 modulo 256. The i / 251 term stops the pattern from
        // repeating every 256 bytes: a block misplaced by 65536 bytes would be off by 5 or 6 and
        // be noticed.
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    testkit::TempDir dir;
    const std::string path = dir.Write("long.bin", bytes);
    FileRef f;
    ASSERT_TRUE(f->Open(path.c_str(), j4File::ModeRead));
    std::string got;
    // The first six reads take 139640 bytes, so the seventh asks for 65536 and gets the last
    // 10360. That is the one short read, and the one that must report the end state.
    std::size_t sizes[] = {1, 3, 4096, 65533, 70000, 7, 65536};
    std::vector<char> chunk(70000);
    for (std::size_t i = 0; got.size() < bytes.size(); ++i) {
        const std::size_t want = sizes[i % std::size(sizes)];
        const std::size_t read = f->Read(chunk.data(), want);
        got.append(chunk.data(), read);
        ASSERT_EQ(f->Tell(), static_cast<std::int64_t>(got.size()));
        ASSERT_EQ(f->Remaining(), bytes.size() - got.size());
        ASSERT_EQ(f->GetState(), read == want ? j4FileStream::StateReading : j4FileStream::StateEnd);
    }
    EXPECT_TRUE(got == bytes);

    // Seeking back inside what was read ahead and far outside it.
    for (const std::int64_t at : {149990, 3, 65536, 100000}) {
        ASSERT_TRUE(f->Seek(at, j4FileStream::FromStart));
        // The loop above left the stream in the end state; a successful seek puts it back to
        // reading.
        EXPECT_EQ(f->GetState(), j4FileStream::StateReading);
        char two[2];
        ASSERT_EQ(f->Read(two, 2), 2u);
        EXPECT_EQ(std::string(two, 2), bytes.substr(static_cast<std::size_t>(at), 2)) << at;
        EXPECT_TRUE(f->Seek(-1, j4FileStream::FromCurrent));
        EXPECT_EQ(f->Tell(), at + 1);
        ASSERT_EQ(f->Read(two, 1), 1u);
        EXPECT_EQ(two[0], bytes[static_cast<std::size_t>(at) + 1]);
    }
    EXPECT_FALSE(f->Seek(-1, j4FileStream::FromStart));
}

TEST(j4FileTest, AWrittenFileReplacesTheOldOneOnlyWhenClosed)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("graph.znb", std::string("old"));
    {
        FileRef f;
        ASSERT_TRUE(f->Open(path.c_str(), j4File::ModeWrite));
        EXPECT_EQ(f->GetState(), j4FileStream::StateWriting);
        EXPECT_EQ(f->Write("new!", 4), 4u);
        // Until Close, the path still shows the old contents.
        EXPECT_EQ(testkit::ReadBytes(path), "old");
        EXPECT_TRUE(f->Close());
    }
    EXPECT_EQ(testkit::ReadBytes(path), "new!");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(j4FileTest, MissingFileOrFolderFailsToOpen)
{
    testkit::TempDir dir;
    testkit::DebugCapture debug;
    FileRef f;
    EXPECT_FALSE(f->Open(dir.File("missing.znb").c_str(), j4File::ModeRead));
    // Opening for writing does not create missing folders.
    EXPECT_FALSE(f->Open(dir.File("no/such/folder/x.znb").c_str(), j4File::ModeWrite));
    EXPECT_EQ(f->GetState(), j4FileStream::StateClosed);
    EXPECT_EQ(f->Read(nullptr, 0), 0u);
}

}  // namespace
