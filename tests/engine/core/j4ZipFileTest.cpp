/*
 * Exercises writing and reading named entries of an archive through j4ZipEntryFile, with the
 * archives kept in a temporary directory. WriteEntry and ReadEntry each open a fresh entry and
 * release it through EntryRef, so data passes from a write to a later read only by way of the
 * archive. The first test covers several entries in one archive and how their names are matched;
 * the second covers the states, positions and refusals of one entry.
 */
#include "engine/core/j4ZipFile.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/TempDir.h"

namespace {

// Owns one reference and gives it back with Release, not delete. A copy would release the same
// entry twice, so it is used only as a local.
struct EntryRef {
    j4ZipEntryFile* file = new j4ZipEntryFile;
    ~EntryRef() { file->Release(); }
    j4ZipEntryFile* operator->() { return file; }
};

bool WriteEntry(const std::string& archive, const char* name, const std::string& data)
{
    EntryRef e;
    return e->Open(archive.c_str(), name, j4ZipEntryFile::ModeWrite) &&
           e->Write(data.data(), data.size()) == data.size() && e->Close();
}

std::string ReadEntry(const std::string& archive, const char* name)
{
    EntryRef e;
    if (!e->Open(archive.c_str(), name, j4ZipEntryFile::ModeRead)) {
        return "<missing>";
    }
    // Nothing has been read yet, so Remaining is the length of the whole entry and one Read must
    // fill the buffer exactly.
    std::string data(e->Remaining(), '\0');
    if (e->Read(data.data(), data.size()) != data.size()) {
        return "<short>";
    }
    return data;
}

TEST(j4ZipEntryFileTest, RepeatedWritesAccumulateEntriesFoundInAnyCase)
{
    testkit::TempDir dir;
    const std::string archive = dir.File("dt_gui.grf");
    const std::string graph(5000, 'g');
    ASSERT_TRUE(WriteEntry(archive, "dt_gui.znb", graph));
    ASSERT_TRUE(WriteEntry(archive, "textures\\00A1B2C3.tga", "pixels"));

    EXPECT_EQ(ReadEntry(archive, "dt_gui.znb"), graph);
    EXPECT_EQ(ReadEntry(archive, "DT_GUI.ZNB"), graph);
    EXPECT_EQ(ReadEntry(archive, "textures\\00A1B2C3.tga"), "pixels");
    EXPECT_EQ(ReadEntry(archive, "TEXTURES/00a1b2c3.TGA"), "pixels");
    EXPECT_EQ(ReadEntry(archive, "textures\\00000000.tga"), "<missing>");
}

TEST(j4ZipEntryFileTest, StatesPositionsAndTheOperationsAnEntryRefuses)
{
    testkit::TempDir dir;
    const std::string archive = dir.File("a.grf");
    {
        EntryRef w;
        ASSERT_TRUE(w->Open(archive.c_str(), "a.znb", j4ZipEntryFile::ModeWrite));
        EXPECT_EQ(w->GetState(), j4FileStream::StateWriting);
        EXPECT_EQ(w->Write("abcd", 4), 4u);
        // The position stays 0 although four bytes were accepted, and a writing entry refuses even
        // a seek to the start.
        EXPECT_EQ(w->Tell(), 0);
        EXPECT_FALSE(w->Seek(0, j4FileStream::FromStart));
    }  // released: closed, archive written

    EntryRef r;
    ASSERT_TRUE(r->Open(archive.c_str(), "a.znb", j4ZipEntryFile::ModeRead));
    EXPECT_EQ(r->GetState(), j4FileStream::StateReading);
    char buffer[8] = {};
    EXPECT_EQ(r->Read(buffer, 3), 3u);
    EXPECT_EQ(r->Tell(), 3);
    EXPECT_EQ(r->Remaining(), 1u);
    // Three of the four bytes are gone, so a request for two delivers nothing, not the one left,
    // and moves the entry to StateEnd.
    EXPECT_EQ(r->Read(buffer, 2), 0u);  // all or nothing
    EXPECT_EQ(r->GetState(), j4FileStream::StateEnd);
    EXPECT_FALSE(r->Seek(0, j4FileStream::FromStart));
    EXPECT_EQ(r->Write("x", 1), 0u);
    EXPECT_TRUE(r->Close());
    EXPECT_EQ(r->GetState(), j4FileStream::StateClosed);

    // The closed object is opened again here: first on an archive that does not exist, then with
    // mode 7 on one that does.
    EXPECT_FALSE(r->Open(dir.File("none.grf").c_str(), "a.znb", j4ZipEntryFile::ModeRead));
    EXPECT_FALSE(r->Open(archive.c_str(), "a.znb", 7));
}

}  // namespace
