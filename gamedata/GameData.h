#pragma once
// The game's data set, made in code: one builder per asset family, all in
// one list. Each family seeds the one random generator with its own constant
// before it draws, so a family's bytes never depend on the others; nothing
// time- or address-dependent reaches the files, and every run of a build
// writes the same bytes.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/GameTables.h"

namespace gamedata {

struct Options {
    // Where the DejaVu fonts are copied from (fonts-dejavu-core).
    std::filesystem::path fontFolder = "/usr/share/fonts/truetype/dejavu";
    // The game's tables; a family whose table is empty fails.
    GameTables tables;
};

// Where a family writes: the "Data" folder being built. Paths are given in
// the game's own form ("Sounds\SN_OLE_01.WAV") and become real paths under
// the root; folders are made on the way. The first failure is kept with the
// file it concerns.
class DataSink {
public:
    DataSink(std::filesystem::path root, const Options& options) : root_(std::move(root)), options_(options) {}

    const Options& GetOptions() const { return options_; }
    const std::filesystem::path& Root() const { return root_; }
    // The real path of a data file, its folder made; empty (and a failure
    // kept) when the folder cannot be made.
    std::string Prepare(std::string_view file);
    bool WriteBytes(std::string_view file, const std::vector<std::uint8_t>& bytes);
    bool WriteText(std::string_view file, std::string_view text);
    bool CopyFile(const std::filesystem::path& source, std::string_view file);
    // Keeps the first failure (file and reason) and returns false.
    bool Fail(std::string_view file, std::string_view reason);

    bool Failed() const { return !failedFile_.empty(); }
    const std::string& FailedFile() const { return failedFile_; }
    const std::string& Reason() const { return reason_; }

private:
    std::filesystem::path root_;
    const Options& options_;
    std::string failedFile_;
    std::string reason_;
};

struct Family {
    const char* name;
    std::uint32_t seed;  // seeds the generator before the family draws
    bool (*build)(DataSink& sink);
};

// Every family, in the order the tool builds them.
std::span<const Family> Families();
// The family of that name, or null.
const Family* FindFamily(std::string_view name);

struct Result {
    bool ok = true;
    std::string family;  // the family that failed
    std::string file;    // the file it failed on (game form)
    std::string reason;
    // "family: file: reason", or empty.
    std::string Message() const;
};

// Builds one family into dataRoot (the "Data" folder).
Result BuildFamily(const Family& family, const std::filesystem::path& dataRoot, const Options& options = {});
// Builds every family into dataRoot, stopping at the first failure.
Result BuildAll(const std::filesystem::path& dataRoot, const Options& options = {});

// The tool's work over the base folder: writes base/Data.new, carries the
// player's Data/RIREZI.CFG over, writes the stamp Data.new/.generated last,
// then puts Data.new in place of Data; makes base/Score when missing (its
// content is never touched). A failure leaves the old Data whole.
Result MakeGameData(const std::filesystem::path& base, const Options& options = {});

// The name of the stamp file written last into Data.
inline constexpr const char* kStampName = ".generated";

}  // namespace gamedata
