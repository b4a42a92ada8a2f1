/*
 * Builds the data set by running the families of one fixed table, each through a DataSink that
 * maps game paths to real ones and remembers the first failure. BuildFamily registers the node
 * types, seeds the generator and turns the sink's state into a Result; BuildAll repeats this in
 * table order until one fails. MakeGameData builds into a folder beside the live one and swaps the
 * two by renaming, so the live data stays in use until the new set is complete. File system calls
 * report through error codes, which are turned into messages or, for mere clean-up, passed over.
 */
#include "gamedata/GameData.h"

#include <array>
#include <fstream>
#include <system_error>

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "gamedata/Families.h"
#include "platform/rand15.h"

namespace gamedata {

namespace fs = std::filesystem;

namespace {

// The families in build order. The seeds are arbitrary but fixed: changing
// one changes that family's bytes only.
constexpr std::array kFamilies = {
    Family{"startup", 0x5101, &BuildStartupFiles},
    Family{"sounds", 0x5106, &BuildSounds},
    Family{"loading", 0x5104, &BuildLoadingScreens},
    Family{"camera", 0x6102, &BuildCameraGraph},
    Family{"flare", 0x5117, &BuildLensFlare},
    Family{"help", 0x5102, &BuildHelp},
    Family{"bullring", 0x6113, &BuildBullrings},
    Family{"people", 0x6114, &BuildPeople},
    Family{"ceremonies", 0x6116, &BuildCeremonies},
    Family{"littleui", 0x6117, &BuildLittleUI},
    Family{"iconpases", 0x6171, &BuildIconPases},
    Family{"bullblood", 0x6118, &BuildBullBlood},
    Family{"torero", 0x7101, &BuildTorero},
    Family{"cloths", 0x7117, &BuildCloths},
    Family{"bull", 0x8101, &BuildBull},
    Family{"tercionotices", 0x6106, &BuildTercioNotices},
    Family{"school", 0x9102, &BuildSchool},
    Family{"picador", 0x7119, &BuildPicador},
    Family{"corridaoverlay", 0x6101, &BuildCorridaOverlay},
    Family{"peons", 0x6103, &BuildPeons},
    Family{"guiscreens", 0xA104, &BuildGuiScreens},
    Family{"lookpacks", 0xA114, &BuildLookPacks},
    Family{"bullskins", 0x6122, &BuildBullSkins},
    Family{"videos", 0x5107, &BuildVideos},
};

// Turns each backslash into a slash, so "Sounds\SN_OLE_01.WAV" becomes root/Sounds/SN_OLE_01.WAV.
// The name has to be relative: joining an absolute path would drop the root.
fs::path RealPath(const fs::path& root, std::string_view file)
{
    std::string relative(file);
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    return root / relative;
}

}  // namespace

std::string DataSink::Prepare(std::string_view file)
{
    const fs::path path = RealPath(root_, file);
    std::error_code error;
    // The return value is no use as a test, since it is also false when the folder already exists;
    // only the error code tells a failure.
    fs::create_directories(path.parent_path(), error);
    if (error) {
        Fail(file, "cannot make the folder " + path.parent_path().string() + ": " + error.message());
        return {};
    }
    return path.string();
}

bool DataSink::WriteBytes(std::string_view file, const std::vector<std::uint8_t>& bytes)
{
    return WriteText(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool DataSink::WriteText(std::string_view file, std::string_view text)
{
    const std::string path = Prepare(file);
    if (path.empty()) {
        return false;
    }
    // An open that fails needs no check of its own: it sets the stream's fail bit, the write then
    // does nothing, and the test at the end reports it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so it must come before good() for a late write error, such as a
    // full disk, to be seen.
    out.close();
    return out.good() || Fail(file, "cannot write " + path);
}

bool DataSink::CopyFile(const fs::path& source, std::string_view file)
{
    std::error_code error;
    // Checked before Prepare, so a missing source makes no folder in the data set.
    if (!fs::is_regular_file(source, error)) {
        return Fail(file, "missing source " + source.string());
    }
    const std::string path = Prepare(file);
    if (path.empty()) {
        return false;
    }
    fs::copy_file(source, path, fs::copy_options::overwrite_existing, error);
    return !error || Fail(file, "cannot copy " + source.string() + ": " + error.message());
}

bool DataSink::Fail(std::string_view file, std::string_view reason)
{
    // A non-empty failedFile_ is what marks the sink as failed, hence the "?" for a failure
    // without a file name. Later failures are dropped, as they often follow from the first.
    if (failedFile_.empty()) {
        failedFile_ = file.empty() ? std::string("?") : std::string(file);
        reason_ = reason;
    }
    return false;
}

std::span<const Family> Families()
{
    return kFamilies;
}

const Family* FindFamily(std::string_view name)
{
    for (const Family& family : kFamilies) {
        if (name == family.name) {
            return &family;
        }
    }
    return nullptr;
}

// The conditional covers the whole joined string, so a successful result gives an empty message
// whatever the other fields hold.
std::string Result::Message() const
{
    return ok ? std::string() : family + ": " + file + ": " + reason;
}

Result BuildFamily(const Family& family, const fs::path& dataRoot, const Options& options)
{
    // Nodes write their type signatures, which exist only once the types are
    // registered: without this the graphs would not read back.
    RegisterMotionNodeTypes();
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    DataSink sink(dataRoot, options);
    // Seeding comes right before the build, so the family's draws start from the same state
    // whether it is built alone or after others.
    plat::SeedRand15(family.seed);
    Result result;
    // The sink is asked as well, so a family that returns true although one of its writes failed
    // still counts as failed. One that returns false without telling the sink is reported as "?"
    // and "failed".
    if (!family.build(sink) || sink.Failed()) {
        result.ok = false;
        result.family = family.name;
        result.file = sink.Failed() ? sink.FailedFile() : "?";
        result.reason = sink.Failed() ? sink.Reason() : "failed";
    }
    return result;
}

Result BuildAll(const fs::path& dataRoot, const Options& options)
{
    // Files of the families already built stay in dataRoot after a failure; MakeGameData removes
    // its whole fresh folder in that case.
    for (const Family& family : kFamilies) {
        Result result = BuildFamily(family, dataRoot, options);
        if (!result.ok) {
            return result;
        }
    }
    return {};
}

Result MakeGameData(const fs::path& base, const Options& options)
{
    const fs::path data = base / "Data";
    const fs::path fresh = base / "Data.new";
    const fs::path old = base / "Data.old";
    auto failure = [](std::string family, std::string file, std::string reason) {
        Result r;
        r.ok = false;
        r.family = std::move(family);
        r.file = std::move(file);
        r.reason = std::move(reason);
        return r;
    };
    std::error_code error;
    // A swap that was cut short between its two renames left the player's
    // data set aside: it comes back before anything else.
    if (!fs::exists(data, error) && fs::is_directory(old, error)) {
        fs::rename(old, data, error);
    }
    fs::remove_all(fresh, error);
    fs::remove_all(old, error);
    // Errors from the clean-up are dropped; whether the fresh folder can be made is what counts.
    error.clear();
    fs::create_directories(fresh, error);
    if (error) {
        return failure("install", fresh.string(), error.message());
    }

    Result result = BuildAll(fresh, options);
    // Done after the build, so the player's file wins over one of the same name that a family may
    // have written. On a first install there is none, and the step is passed over.
    if (result.ok) {
        // The player's settings survive a new data set.
        const fs::path config = data / "RIREZI.CFG";
        if (fs::is_regular_file(config, error)) {
            fs::copy_file(config, fresh / "RIREZI.CFG", fs::copy_options::overwrite_existing, error);
            if (error) {
                result = failure("install", "RIREZI.CFG", "cannot carry the player's file over: " + error.message());
            }
        }
    }
    // The stamp comes after all other files, so a folder that holds it had its build and the
    // settings copy finished. It lists the families and no time, which keeps the bytes the same on
    // each run.
    if (result.ok) {
        std::string stamp = "Data set made by make_game_data:";
        for (const Family& family : kFamilies) {
            stamp += ' ';
            stamp += family.name;
        }
        stamp += '\n';
        std::ofstream out(fresh / kStampName, std::ios::binary | std::ios::trunc);
        out << stamp;
        out.close();
        if (!out.good()) {
            result = failure("install", kStampName, "cannot write the stamp");
        }
    }
    // Nothing has touched the live folder since the build began, so dropping the fresh one is all
    // the undoing needed.
    if (!result.ok) {
        fs::remove_all(fresh, error);
        return result;
    }

    // Swap: the old set steps aside, the new one takes its name, the old one
    // goes. Should the second rename fail the old set comes back.
    const bool hadData = fs::exists(data, error);
    // On a first install there is nothing to set aside, and nothing to bring back should the next
    // rename fail.
    if (hadData) {
        fs::rename(data, old, error);
        if (error) {
            // The message is made before remove_all, which overwrites the error code it reads.
            const Result r = failure("install", data.string(), "cannot move the old data aside: " + error.message());
            fs::remove_all(fresh, error);
            return r;
        }
    }
    fs::rename(fresh, data, error);
    if (error) {
        // Here too the message is taken first, since both calls below reuse the error code.
        const Result r = failure("install", data.string(), "cannot put the new data in place: " + error.message());
        if (hadData) {
            fs::rename(old, data, error);
        }
        fs::remove_all(fresh, error);
        return r;
    }
    // A failure to delete is not reported: the new set is already in place, and the next run
    // removes what is left.
    fs::remove_all(old, error);

    // A folder that already exists is no error here, and its content is left alone.
    fs::create_directories(base / "Score", error);
    if (error) {
        return failure("install", (base / "Score").string(), error.message());
    }
    return {};
}

}  // namespace gamedata
