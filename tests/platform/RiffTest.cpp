#include "platform/riff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "testkit/TempDir.h"
#include "testkit/WaveBuilder.h"

namespace {

using plat::MakeFourCC;
using plat::RiffChunk;
using plat::RiffFind;
using plat::RiffResult;

// RIFF/WAVE with an odd-sized chunk and a LIST before "data".
std::vector<std::uint8_t> SampleFile()
{
    return testkit::WaveBuilder()
        .Pcm(1, 8000, 8)
        .Chunk("odd ", {1, 2, 3})
        .InfoList("abcd")
        .Data({10, 20, 30, 40, 50})
        .Bytes();
}

TEST(RiffReader, DescendsFindsAndAscendsPastPadBytes)
{
    const auto bytes = SampleFile();
    plat::MemoryRiffSource source(bytes);
    plat::RiffReader reader(source);

    RiffChunk riff;
    ASSERT_EQ(reader.Descend(riff, nullptr, RiffFind::Next), RiffResult::Ok);
    EXPECT_EQ(riff.id, plat::kFourCCRiff);
    EXPECT_EQ(riff.formType, MakeFourCC('W', 'A', 'V', 'E'));
    EXPECT_EQ(riff.size, bytes.size() - 8);
    EXPECT_EQ(reader.Tell(), 12u);

    // Walk every chunk in order: ascending must step over each pad byte.
    std::vector<std::uint32_t> ids;
    for (;;) {
        RiffChunk c;
        const RiffResult r = reader.Descend(c, &riff, RiffFind::Next);
        if (r != RiffResult::Ok) {
            EXPECT_EQ(r, RiffResult::ChunkNotFound);
            break;
        }
        ids.push_back(c.id);
        ASSERT_EQ(reader.Ascend(c), RiffResult::Ok);
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{MakeFourCC('f', 'm', 't', ' '), MakeFourCC('o', 'd', 'd', ' '),
                                               plat::kFourCCList, MakeFourCC('d', 'a', 't', 'a')}));

    // Finding by id skips the others; the data is where the chunk says.
    ASSERT_TRUE(reader.Seek(riff.dataOffset + 4));
    RiffChunk data;
    data.id = MakeFourCC('d', 'a', 't', 'a');
    ASSERT_EQ(reader.Descend(data, &riff, RiffFind::Chunk), RiffResult::Ok);
    EXPECT_EQ(data.size, 5u);
    std::uint8_t got[8] = {};
      EXPECT_EQ(reader.Read(got, 8), 6u);  // the five samples and the pad byte
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 5), (std::vector<std::uint8_t>{10, 20, 30, 40, 50}));

    // A LIST is found by its form type; another form type is not there.
    ASSERT_TRUE(reader.Seek(riff.dataOffset + 4));
    RiffChunk list;
    list.formType = MakeFourCC('I', 'N', 'F', 'O');
    ASSERT_EQ(reader.Descend(list, &riff, RiffFind::List), RiffResult::Ok);
    RiffChunk inam;
    ASSERT_EQ(reader.Descend(inam, &list, RiffFind::Next), RiffResult::Ok);
    EXPECT_EQ(inam.id, MakeFourCC('I', 'N', 'A', 'M'));
    EXPECT_EQ(inam.size, 5u);
    ASSERT_TRUE(reader.Seek(riff.dataOffset + 4));
    list.formType = MakeFourCC('a', 'd', 't', 'l');
    EXPECT_EQ(reader.Descend(list, &riff, RiffFind::List), RiffResult::ChunkNotFound);
}

TEST(RiffReader, DamagedFilesFailWithoutReadingPastTheEnd)
{
    auto bytes = SampleFile();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        RiffResult expected;
    };
    std::vector<std::uint8_t> hugeChunk = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E',
                                           'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4,
                                           'd', 'a', 't', 'a', 2, 0, 0, 0, 7, 7};
    const Case cases[] = {
        {"empty file", {}, RiffResult::ChunkNotFound},
        {"header cut short", {'R', 'I', 'F', 'F', 4, 0}, RiffResult::CannotRead},
        {"form type missing", {'R', 'I', 'F', 'F', 2, 0, 0, 0, 'W', 'A'}, RiffResult::CannotRead},
        // A chunk claiming 4 GB must end the search, not wrap around to "data".
        {"chunk size near 4 GB", hugeChunk, RiffResult::ChunkNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::MemoryRiffSource source(c.file);
        plat::RiffReader reader(source);
        RiffChunk riff;
        RiffResult r = reader.Descend(riff, nullptr, RiffFind::Next);
        if (r == RiffResult::Ok) {
            RiffChunk data;
            data.id = MakeFourCC('d', 'a', 't', 'a');
            r = reader.Descend(data, &riff, RiffFind::Chunk);
        }
        EXPECT_EQ(r, c.expected);
    }

    // Ascending out of a chunk that runs past the end fails; a last chunk
    // without its pad byte is still left cleanly.
    bytes.pop_back();  // the data chunk's pad byte
    plat::MemoryRiffSource source(bytes);
    plat::RiffReader reader(source);
    RiffChunk riff;
    ASSERT_EQ(reader.Descend(riff, nullptr, RiffFind::Next), RiffResult::Ok);
    RiffChunk data;
    data.id = MakeFourCC('d', 'a', 't', 'a');
    ASSERT_EQ(reader.Descend(data, &riff, RiffFind::Chunk), RiffResult::Ok);
    EXPECT_EQ(reader.Ascend(data), RiffResult::Ok);
    EXPECT_EQ(reader.Tell(), bytes.size());
    data.size += 2;
    EXPECT_EQ(reader.Ascend(data), RiffResult::CannotSeek);
}

TEST(RiffReader, ReadsFilesThroughTheSystemPathForm)
{
    testkit::TempDir dir;
    const auto bytes = SampleFile();
    std::string path = dir.Write("Sounds/Test.wav", bytes);
    for (char& ch : path) {
        ch = ch == '/' ? '\\' : ch;
    }
    path.replace(path.size() - 15, 15, "SOUNDS\\TEST.WAV");
    auto source = plat::OpenRiffFile(path.c_str());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Size(), bytes.size());
    plat::RiffReader reader(*source);
    RiffChunk riff;
    EXPECT_EQ(reader.Descend(riff, nullptr, RiffFind::Next), RiffResult::Ok);
    EXPECT_FALSE(plat::OpenRiffFile(dir.File("missing.wav").c_str()));
}

}  // namespace
