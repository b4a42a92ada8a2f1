/*
 * Saves graphs and clips, either as a plain graph file or packed with their side files into an
 * archive. For an archive, a Stage folder beside the target collects what the graph writer and the
 * texture nodes put out, and Pack copies it in entry by entry once the writer is gone.
 * AddClipToArchive needs no stage and streams into its entry. The two functions that take a
 * DataSink get their path from it, save, and clear the graph whether or not the save worked.
 */
#include "gamedata/GraphArchive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/core/j4BinaryGraphStream.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4ZipFile.h"
#include "engine/motion/j4Clip.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/GameData.h"
#include "platform/debug.h"

namespace gamedata {

namespace {

namespace fs = std::filesystem;

// ASCII case is ignored, so "Bull.GRF" counts as an archive too.
bool IsArchive(const std::string& path)
{
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension == ".grf";
}

// A folder beside the archive that the graph's files are written into before
// they are packed; texture nodes write their pixel maps into its "textures"
// folder while it lives. Removed with everything in it at the end.
class Stage {
public:
    explicit Stage(const fs::path& archive) : path_(archive.string() + ".stage"), previous_(GetTextureFolder())
    {
        std::error_code error;
        // Leftovers of an interrupted run go first, or Pack would put them into the archive.
        fs::remove_all(path_, error);
        // create_directories returns true for a folder it made, so ok_ is also false when an old
        // stage could not be removed and "textures" is still there.
        ok_ = fs::create_directories(path_ / "textures", error);
        SetTextureFolder((path_ / "textures").string().c_str());
    }
    ~Stage()
    {
        // The texture folder is a setting that outlives this object, so it is put back before the
        // folder it points to is deleted.
        SetTextureFolder(previous_.c_str());
        std::error_code error;
        fs::remove_all(path_, error);
    }
    // A copy would delete the folder and reset the texture folder a second time.
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    bool Ok() const { return ok_; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    std::string previous_;
    bool ok_ = false;
};

// The regular files under folder (all levels), sorted by name so that the
// archive's entries come in the same order on every run.
std::vector<fs::path> FilesUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    // A missing folder gives an empty list, so a graph that wrote no "CLIPS" folder packs without
    // an error.
    if (!fs::is_directory(folder, error)) {
        return files;
    }
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

bool AddFile(j4ZipArchive& zip, const fs::path& file, const std::string& entryName)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators leave the stream's flags alone, so this catches a file that could not
    // be opened; an empty file passes and becomes an empty entry.
    if (!in.good() && !in.eof()) {
        return false;
    }
    std::unique_ptr<j4ZipEntry> entry(zip.NewEntry(entryName.c_str()));
    if (!entry || !entry->OpenForWrite()) {
        return false;
    }
    const bool wrote = bytes.empty() || entry->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // CloseEntry stands first so that the entry is closed even after a failed write.
    return entry->CloseEntry() && wrote;
}

// Packs what the stage holds into the archive (made anew when `fresh`, else
// added to): the graph entry first, then the pixel maps, then the files
// written apart (flattened into "CLIPS\").
bool Pack(const Stage& stage, const std::string& archive, const std::string& graphEntry, bool fresh)
{
    std::error_code error;
    if (fresh) {
        fs::remove(archive, error);
    }
    j4ZipArchive zip;
    if (!zip.Create(archive.c_str())) {
        return false;
    }
    bool ok = AddFile(zip, stage.Path() / graphEntry, graphEntry);
    for (const fs::path& file : FilesUnder(stage.Path() / "textures")) {
        // After the first failure ok short-circuits and the remaining files are skipped.
        ok = ok && AddFile(zip, file, "textures\\" + file.filename().string());
    }
    for (const fs::path& file : FilesUnder(stage.Path() / "CLIPS")) {
        ok = ok && AddFile(zip, file, "CLIPS\\" + file.filename().string());
    }
    // Close runs whatever ok says. On failure a new archive is deleted below, while one that was
    // added to stays.
    ok = zip.Close() && ok;
    if (!ok) {
        plat::DebugPrintf("gamedata: archive %s could not be written\n", archive.c_str());
        if (fresh) {
            fs::remove(archive, error);
        }
    }
    return ok;
}

// "data/Bull.grf" gives "Bull.znb".
std::string GraphEntryOf(const std::string& archive)
{
    return fs::path(archive).stem().string() + ".znb";
}

}  // namespace

bool SaveGraph(j4Graph& graph, const std::string& path)
{
    if (IsArchive(path)) {
        // The stage comes before the writer, whose file lies in the stage's folder.
        const Stage stage(path);
        const std::string entry = GraphEntryOf(path);
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter((stage.Path() / entry).string().c_str(), 0));
        if (!stage.Ok() || !writer) {
            return false;
        }
        const bool wrote = graph.Write(writer.get());
        writer.reset();  // completes the file
        return Pack(stage, path, entry, false) && wrote;
    }
    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
    if (!writer) {
        return false;
    }
    const bool wrote = graph.Write(writer.get());
    writer.reset();
    return wrote;
}

bool WriteSceneArchive(j4SceneGraph& scene, const std::string& path, const char* curvesNode)
{
    const Stage stage(path);
    const std::string entry = GraphEntryOf(path);
    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter((stage.Path() / entry).string().c_str(), 0));
    if (!stage.Ok() || !writer) {
        return false;
    }
    const bool wrote = scene.WriteWithClips(stage.Path().string().c_str(), entry.c_str(), true, writer.get(),
                                            curvesNode);
    writer.reset();
    // Packed as fresh, unlike in SaveGraph: the entries of an older archive at this path are
    // dropped.
    return Pack(stage, path, entry, true) && wrote;
}

bool AddClipToArchive(j4Clip& clip, const std::string& archive, const std::string& entry)
{
    auto* file = new j4ZipEntryFile;
    if (!file->Open(archive.c_str(), entry.c_str(), j4ZipEntryFile::ModeWrite)) {
        file->Release();
        return false;
    }
    j4BinaryGraphWriter writer(file);
    // Gives up this function's reference; the writer goes on using the file and so must hold its
    // own.
    file->Release();
    bool ok = clip.Write(&writer);
    for (std::int32_t k = 0; k < clip.CurveCount(); ++k) {
        if (j4Base* curve = clip.AnimationCurveArray[k].Get()) {
            // Write stands before ok, so one failed curve does not keep the others from being
            // written.
            ok = curve->Write(&writer) && ok;
        }
    }
    return writer.Close() && ok;
}

bool SaveGraphFile(DataSink& sink, std::string_view file, j4Graph& graph)
{
    const std::string path = sink.Prepare(file);
    std::error_code error;
    fs::remove(path, error);  // SaveGraph adds to an archive that is there
    const bool ok = !path.empty() && SaveGraph(graph, path);
    graph.Clear();
    return ok || sink.Fail(file, "cannot write the graph archive");
}

bool WriteSceneFile(DataSink& sink, std::string_view file, j4SceneGraph& scene, const char* curvesNode)
{
    const std::string path = sink.Prepare(file);
    // No removal is needed here, since Pack deletes the old archive itself when fresh.
    const bool ok = !path.empty() && WriteSceneArchive(scene, path, curvesNode);
    scene.Clear();
    return ok || sink.Fail(file, "cannot write the graph archive");
}

}  // namespace gamedata
