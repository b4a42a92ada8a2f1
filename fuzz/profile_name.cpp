// Profile names from any bytes: a name the check accepts reaches the files
// only inside the "Score" folder; one it refuses reaches no file at all.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/records/GRecordFiles.h"
#include "game/records/GUserGameData.h"

namespace {

const std::string kBase = "/nowhere/base/";

// Touches nothing; checks every path it is given.
class Guard : public GRecordFiles {
public:
    bool Exists(const std::string& path) override { return Check(path); }
    bool ReadAll(const std::string& path, std::vector<std::uint8_t>&) override { return Check(path); }
    bool CreateFolder(const std::string& path) override
    {
        if (path != kBase + "Score") {
            std::abort();
        }
        used = true;
        return false;
    }
    bool OpenTemporary(const std::string& path) override { return Check(path); }
    bool WriteTemporary(std::span<const std::uint8_t>) override { return false; }
    bool CloseTemporary() override { return false; }
    bool Rename(const std::string& from, const std::string& to) override { return Check(from) && Check(to); }
    bool Remove(const std::string& path) override { return Check(path); }
    bool used = false;

private:
    bool Check(const std::string& path)
    {
        used = true;
        const std::string folder = kBase + "Score\\";
        if (path.compare(0, folder.size(), folder) != 0) {
            std::abort();
        }
        const std::string rest = path.substr(folder.size());
        // One file name inside the folder (a name "." makes "..UGD", still
        // a file of its own there).
        if (rest.empty() || rest.find('\\') != std::string::npos || rest.find('/') != std::string::npos ||
            rest == "." || rest == "..") {
            std::abort();
        }
        return false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    Guard files;
    GUserGameData profile(&files);
    const bool opened = profile.Open(kBase, name.c_str(), size > 0 && (data[0] & 1));
    const bool valid = GUserGameData::IsValidName(name.c_str());
    if (opened != valid || files.used != valid) {
        std::abort();
    }
    return 0;
}
