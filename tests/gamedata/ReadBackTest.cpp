// Every file of the data set reads back with the game's own reader, whatever
// family wrote it: a file of a kind no reader here knows fails the test, so
// every family added later is covered too.
#include <gtest/gtest.h>

#include <minizip/unzip.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4ZipFile.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "framework/GFileCompress.h"
#include "framework/GIniFile.h"
#include "framework/GImageList.h"
#include "framework/GScriptFile.h"
#include "framework/GSoundData.h"
#include "framework/GWaveFile.h"
#include "testkit/TempDir.h"
#include "framework/GZipArchive.h"
#include "platform/fonts.h"
#include "platform/media.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "tests/gamedata/GameDataFixture.h"

namespace {

namespace fs = std::filesystem;

// Lets names be compared without regard to case. The lambda takes an unsigned char because
// std::toupper is undefined for negative values, which a plain char can hold.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The entry names of a zip archive, in stored order.
std::vector<std::string> EntryNames(const std::string& path)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen64(path.c_str());
    // A file that does not open as a zip gives the same empty list as an archive without entries,
    // and ReadsAsImagePack fails on both.
    if (!zip) {
        return names;
    }
    // Any result other than UNZ_OK ends the walk, the end of the list as well as an error.
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) {
            names.emplace_back(name);
        }
    }
    unzClose(zip);
    return names;
}

// Serves loose graph files and archives alike, since no entry name is passed to the reader. The
// node types must be registered before it is called, as the test does at its start.
testing::AssertionResult ReadsAsGraph(const std::string& path)
{
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    if (!reader) {
        return testing::AssertionFailure() << "no graph reader opens it";
    }
    testkit::Ref<j4Graph> graph = testkit::MakeNode<j4Graph>();
    if (!graph->ReadGraph(reader.get(), 0)) {
        return testing::AssertionFailure() << "the graph does not read";
    }
    graph->Clear();
    return testing::AssertionSuccess();
}

// A clip or root-motion file inside the archive: node records only.
testing::AssertionResult ReadsAsRecords(const std::string& archive, const std::string& entry)
{
    // Here the second argument names the entry to read inside the archive.
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(archive.c_str(), entry.c_str()));
    if (!reader) {
        return testing::AssertionFailure() << "cannot open " << entry;
    }
    int records = 0;
    char type[256] = {};
    // Each record begins with this section and its type name. The loop stops as soon as either is
    // missing, which is how it finds the end of the entry.
    while (reader->BeginSection("BASE_ATTRIBUTES") && reader->ReadText("NodeType", type, sizeof type)) {
        // The type name selects the function that makes the node, and Read then goes on with the
        // rest of the record from the same reader. A type that was never registered ends the check
        // here.
        const j4NodeFactory factory = FindNodeFactory(type);
        if (!factory) {
            return testing::AssertionFailure() << entry << ": unknown node type " << type;
        }
        testkit::Ref<j4Base> node(factory(0));
        node->BindAttributeTable();
        if (!node->Read(reader.get())) {
            return testing::AssertionFailure() << entry << ": a " << type << " does not read";
        }
        ++records;
    }
    // An entry that does not even begin with a record leaves the loop at once, and without this
    // count it would pass.
    if (records == 0) {
        return testing::AssertionFailure() << entry << " holds no record";
    }
    return testing::AssertionSuccess();
}

// The map stays null when the entry does not open, so a single check at the end covers a failed
// open and a failed decode.
testing::AssertionResult ReadsAsTga(const std::string& archive, const std::string& entry)
{
    // The file object is given back through Release and not by delete, so it is held by a plain
    // pointer and released on the one path all cases share.
    auto* file = new j4ZipEntryFile;
    std::uint8_t* map = nullptr;
    std::int32_t format = 0, bytes = 0, width = 0, height = 0;
    std::uint8_t* palette = nullptr;
    if (file->Open(archive.c_str(), entry.c_str(), j4ZipEntryFile::ModeRead)) {
        map = ReadTgaPixelMap(file, &format, &bytes, &width, &height, &palette);
    }
    file->Release();
    // Decided before the maps are freed, because the pointer's value may not be used afterwards.
    const bool ok = map && width > 0 && height > 0;
    FreePixelMap(map);
    FreePixelMap(palette);
    return ok ? testing::AssertionSuccess() : testing::AssertionFailure() << entry << " is no TGA pixel map";
}

testing::AssertionResult ReadsAsGif(const std::string& archive, const std::string& entry)
{
    GZipArchive zip;
    if (!zip.Open(archive.c_str())) {
        return testing::AssertionFailure() << "cannot open " << archive;
    }
    // Declared after the archive, so the entry is destroyed before the archive it came from.
    std::unique_ptr<GFileCompress> file(zip.OpenFile(entry.c_str()));
    GImageList frames;
    // The order matters: the entry must exist, then open, before the decoder may read from it.
    const bool read = file && file->OpenForReading() && frames.LoadGif(file.get());
    // Comes before the check of the result, so frames already in the list when a load fails are
    // deleted too.
    frames.DeleteAll();  // the list does not own its frames
    if (!read) {
        return testing::AssertionFailure() << entry << " is no GIF";
    }
    return testing::AssertionSuccess();
}

// A pack of images (the lens flare's sprites, frame packs): every entry a
// TGA or GIF the game reads.
testing::AssertionResult ReadsAsImagePack(const std::string& path)
{
    const std::vector<std::string> entries = EntryNames(path);
    // Without this check the loop would have nothing to test and an empty pack would pass.
    if (entries.empty()) {
        return testing::AssertionFailure() << "an empty archive";
    }
    for (const std::string& entry : entries) {
        const std::string extension = Upper(fs::path(entry).extension().string());
        // The extension alone chooses the reader, in either case of letters. The first entry that
        // fails ends the check, and its message becomes the result for the whole pack.
        testing::AssertionResult read = extension == ".TGA"   ? ReadsAsTga(path, entry)
                                        : extension == ".GIF" ? ReadsAsGif(path, entry)
                                                              : testing::AssertionFailure() << "no image " << entry;
        if (!read) {
            return read;
        }
    }
    return testing::AssertionSuccess();
}

// Tells the two kinds of archive apart by content: one that holds an entry with its own name and
// the extension .znb is a graph archive, any other an image pack. MO_GUI#026.GRF, for example,
// counts as a graph archive if it holds MO_GUI#026.znb.
testing::AssertionResult ReadsAsArchive(const std::string& path)
{
    const std::string stem = Upper(fs::path(path).stem().string() + ".znb");
    const std::vector<std::string> names = EntryNames(path);
    // Both sides are in upper case, so the entry is found however its name is written.
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return Upper(n) == stem; })) {
        return ReadsAsImagePack(path);
    }
    // The graph is read first, as a whole; the loop below then goes through the other entries one
    // by one.
    if (testing::AssertionResult graph = ReadsAsGraph(path); !graph) {
        return graph;
    }
    const std::string graphEntry = fs::path(path).stem().string() + ".znb";
    bool sawGraph = false;
    for (const std::string& entry : EntryNames(path)) {
        const std::string upper = Upper(entry);
        const std::string extension = Upper(fs::path(entry).extension().string());
        testing::AssertionResult read = testing::AssertionSuccess();
        // Already read above, so here the entry is only noted. The branches run from this exact
        // name to prefixes and extensions, and the first match decides.
        if (upper == Upper(graphEntry)) {
            sawGraph = true;
        } else if (upper.rfind("TEXTURES\\", 0) == 0 && extension == ".TGA") {
            read = ReadsAsTga(path, entry);
        } else if (extension == ".GIF") {
            read = ReadsAsGif(path, entry);
        } else if (extension == ".TGA") {
            read = ReadsAsTga(path, entry);
        } else if (upper.rfind("CLIPS\\CLP_", 0) == 0 || upper.rfind("CLIPS\\CRV_", 0) == 0) {
            // A search with rfind from position 0 matches only at the start of the name. The
            // entries use backslashes as separators, so the prefixes do too.
            read = ReadsAsRecords(path, entry);
        } else {
            // An entry of a new kind lands here and fails until a branch is added for it.
            read = testing::AssertionFailure() << "no reader for the entry " << entry;
        }
        if (!read) {
            return read;
        }
    }
    return sawGraph ? testing::AssertionSuccess() : testing::AssertionFailure() << "no entry " << graphEntry;
}

// Loads the sound with the game's class, then holds it to one format. At 22 050 samples of two
// bytes, one second takes 44 100 bytes.
testing::AssertionResult ReadsAsWave(const std::string& path)
{
    GWaveFile wave;
    GSoundData data;
    if (!wave.Load(path.c_str(), false, data)) {
        return testing::AssertionFailure() << "no WAVE the game plays";
    }
    if (wave.Format().samplesPerSec != 22050 || wave.Format().channels != 1 || wave.Format().bitsPerSample != 16 ||
        wave.DataSize() == 0) {
        return testing::AssertionFailure() << "not 22 050 Hz 16-bit mono, or empty";
    }
    return testing::AssertionSuccess();
}

// There is no separate check for opening: a file that yields no such section fails, whatever the
// cause.
testing::AssertionResult ReadsAsIni(const std::string& path)
{
    GIniFile ini(path.c_str(), true);
    return ini.FindSection("GENERAL") ? testing::AssertionSuccess()
                                      : testing::AssertionFailure() << "no [GENERAL] section";
}

// Asks for the first entry only, so this shows that the script has a command, not that all its
// lines parse.
testing::AssertionResult ReadsAsScript(const std::string& path)
{
    GScriptFile script(path.c_str());
    std::string key, value;
    return script.NextEntry(key, value) ? testing::AssertionSuccess()
                                        : testing::AssertionFailure() << "no command";
}

testing::AssertionResult ReadsAsFont(const std::string& path)
{
    // The result is the number of faces added. A font that was added is removed again, so it does
    // not stay registered for the tests that follow.
    const int faces = plat::AddFontResource(path);
    if (faces > 0) {
        plat::RemoveFontResource(path);
    }
    return faces > 0 ? testing::AssertionSuccess() : testing::AssertionFailure() << "no TrueType face";
}

// The game's videos fill its 640 x 480 window, with their music.
testing::AssertionResult ReadsAsMovie(const std::string& path)
{
    const std::unique_ptr<plat::MediaPlayer> movie = plat::MediaPlayer::Open(path);
    if (!movie) {
        return testing::AssertionFailure() << "no movie the player opens";
    }
    // Only the properties are asked for; playback is not started, so a long video does not slow
    // the test down.
    if (movie->Width() != 640 || movie->Height() != 480 || !movie->HasAudio() || movie->DurationMs() < 2000) {
        return testing::AssertionFailure() << "not 640 x 480 with sound for two seconds or more";
    }
    return testing::AssertionSuccess();
}

using gamedata_test::WholeDataSet;
using ReadBack = WholeDataSet;

TEST_F(ReadBack, EveryFileReadsWithTheGamesReader)
{
    // Graph and clip files name their node types, and the lookup finds only registered ones, so
    // all three calls must come before the first file.
    RegisterMotionNodeTypes();
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    // Collects the debug output written during the walk, so that the message for a failed file can
    // show it.
    testkit::DebugCapture quiet;
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Data())) {
        // The walk visits folders as well; they are neither read nor counted.
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string path = entry.path().string();
        const std::string extension = Upper(entry.path().extension().string());
        // Starts as a failure, so an extension without a branch below stays one.
        testing::AssertionResult read = testing::AssertionFailure() << "no reader for this kind of file";
        if (extension == ".GRF") {
            read = ReadsAsArchive(path);
        } else if (extension == ".ZNB" || extension == ".ZNA") {
            read = ReadsAsGraph(path);
        } else if (extension == ".WAV") {
            read = ReadsAsWave(path);
        } else if (extension == ".CFG" || extension == ".INI") {
            read = ReadsAsIni(path);
        } else if (extension == ".SCP") {
            read = ReadsAsScript(path);
        } else if (extension == ".TTF") {
            read = ReadsAsFont(path);
        } else if (extension == ".AVI") {
            read = ReadsAsMovie(path);
        } else if (extension == ".HTML") {
            // The help opens in the desktop's browser; the game reads nothing of it.
            const std::string page = testkit::ReadBytes(path);
            // The page must begin with exactly these characters; a space in front or other letter
            // case fails.
            read = page.rfind("<!DOCTYPE html>", 0) == 0 ? testing::AssertionSuccess()
                                                         : testing::AssertionFailure() << "not an HTML page";
        }
        // EXPECT lets the walk go on, so one run lists all the files that do not read.
        EXPECT_TRUE(read) << fs::relative(entry.path(), Data()).string() << "\n" << quiet.Text();
        ++files;
    }
    // Demands at least 112 files. A walk over an empty folder would otherwise check nothing and
    // pass.
    EXPECT_GT(files, 111);
}

}  // namespace
