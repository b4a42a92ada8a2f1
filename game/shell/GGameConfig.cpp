/*
 * Holds the player's options in memory and carries them to and from the configuration file,
 * mending or refusing bad values on the way in. Load presets its rows with defaults, lets the file
 * replace them, and passes key names and volumes through the same checks the setters use. Write
 * puts the fields back under the same section and key names, so the two must change together. The
 * profile functions work apart from the options, on the files in the score folder, and share only
 * the data path with them.
 */
#include "game/shell/GGameConfig.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "framework/GIniFile.h"
#include "framework/GInputLogic.h"
#include "framework/GInputNumbers.h"
#include "framework/win32/GW32DXInputJoystick.h"
#include "framework/win32/GW32DXInputMouse.h"
#include "framework/win32/GW32InputPsxPad.h"
#include "framework/win32/GW32KeyTable.h"
#include "game/records/GRecordFiles.h"
#include "game/records/GUserGameData.h"
#include "game/shell/GDataPath.h"
#include "platform/debug.h"
#include "platform/paths.h"

namespace {

constexpr const char* kDefaultKeys[GGameConfig::kKeyCount] = {
    "HOME", "END", "DELETE", "PAGE_DOWN", "INSERT", "PAGE_UP", "ALT_LEFT", "S", "A", "SPACE", "X", "D", "W",
};

constexpr const char* kFeatureKeys[7] = {
    "BLOOD", "PARTICLES", "SHADOWOBJ", "SHADOWBULLRING", "LENSFLARE", "FOOTPRINTS", "BUMPMAPS",
};

// The finite test comes first because clamping alone would turn positive infinity into full volume
// instead of 0. Finite values are clamped: 1.7 gives 1 and -0.2 gives 0.
float MendVolume(float volume)
{
    if (!std::isfinite(volume)) {
        return 0.0f;
    }
    return std::fmin(std::fmax(volume, 0.0f), 1.0f);
}

// "%d,%f" in the C locale: on = (integer != 0); a missing or unreadable
// volume reads 0.
void ReadSound(std::string_view text, bool& on, float& volume)
{
    on = ginput::ReadInt(text) != 0;
    const std::size_t comma = text.find(',');
    // The volume starts one past the comma: "1,0.5" gives on and 0.5, while a bare "1" gives on
    // with volume 0.
    volume = comma == std::string_view::npos ? 0.0f : MendVolume(ginput::ReadFloat(text.substr(comma + 1)));
}

// The inverse of ReadSound: the switch, a comma, then the volume, with no space between them.
std::string SoundText(bool on, float volume)
{
    std::string text = on ? "1," : "0,";
    ginput::AppendFixed(text, volume);
    return text;
}

// snprintf cuts a text too long for the row's fixed arrays and still terminates it.
void SetRow(GIniRow& row, const char* key, const char* value)
{
    std::snprintf(row.key, sizeof row.key, "%s", key);
    std::snprintf(row.value, sizeof row.value, "%s", value);
}

// Gives KEY00 to KEY12 for the thirteen keys. Load and Write both take the name from here, so the
// padding to two digits is part of the file's format.
std::string KeyKey(int index)
{
    char name[8];
    std::snprintf(name, sizeof name, "%s%02d", "KEY", index);
    return name;
}

// The profiles' files as listing sees them: read, never written. Listing
// opens every profile, and an open that cannot load a file would otherwise
// write fresh files (or set a refused one aside) for a player who only
// stands in a list: a career player would gain an empty score file of the
// other modes and appear in their rankings.
class ListingFiles : public GRecordFiles {
public:
    bool CreateFolder(const std::string&) override { return false; }
    bool OpenTemporary(const std::string&) override { return false; }
    bool WriteTemporary(std::span<const std::uint8_t>) override { return false; }
    bool CloseTemporary() override { return false; }
    bool Rename(const std::string&, const std::string&) override { return false; }
    bool Remove(const std::string&) override { return false; }
};

// The profiles are handed a pointer to this object, so it is a function static that lives on after
// the listing call has returned.
GRecordFiles& ReadOnlyFiles()
{
    static ListingFiles files;  // no state of its own
    return files;
}

}  // namespace

// Every key has a usable name from the start, so a refused or absent entry in the file leaves
// something valid behind.
GGameConfig::GGameConfig(GDataPath* dataPath) : dataPath_(dataPath)
{
    for (int i = 0; i < kKeyCount; ++i) {
        std::snprintf(keys_[i].data(), keys_[i].size(), "%s", kDefaultKeys[i]);
    }
}

// Defined here, where GUserGameData is a complete type; the header only declares it, and
// destroying the unique_ptr list needs the full class.
GGameConfig::~GGameConfig() = default;

std::string GGameConfig::ConfigPath() const
{
    return dataPath_ ? dataPath_->MakeDataPath("RIREZI.CFG") : std::string();
}

bool GGameConfig::Load()
{
    const std::string path = ConfigPath();
    // Without a path nothing is read and the fields keep the values they have. On a new object
    // that means volumes of 0.7 and bump maps off, whereas the defaults for a file without these
    // entries are 0.5 and on.
    if (path.empty()) {
        return true;
    }
    GIniFile file(path.c_str(), true);

    GIniRow general[3];
    SetRow(general[0], "SCREENRESOLUTION", "0");
    SetRow(general[1], "FXSOUND", "1,0.5");
    SetRow(general[2], "MUSICSOUND", "1,0.5");
    file.ReadSection("GENERAL", general);

    const std::int32_t resolution = ginput::ReadInt(general[0].value);
    // The value later serves as an index below kResolutionCount, so one out of range falls back to
    // 0 here, while SetScreenResolution refuses it and keeps the old one.
    if (resolution < 0 || resolution >= kResolutionCount) {
        plat::DebugPrintf("GGameConfig: screen resolution %d is not one of 0 to 3; 0 is used\n", resolution);
        resolution_ = 0;
    } else {
        resolution_ = resolution;
    }
    ReadSound(general[1].value, fxOn_, fxVolume_);
    ReadSound(general[2].value, musicOn_, musicVolume_);

    for (int i = 0; i < kKeyCount; ++i) {
        std::string value;
        // An absent key keeps its current name, and so does one whose value SetKeyName refuses;
        // one bad entry does not stop the rest from loading.
        if (file.GetValue("GENERAL", KeyKey(i), value)) {
            SetKeyName(i, value);
        }
    }

    GIniRow features[7];
    for (int i = 0; i < 7; ++i) {
        SetRow(features[i], kFeatureKeys[i], "1");
    }
    file.ReadSection("FEATURES", features);
    // The order must match kFeatureKeys entry by entry, here and in Write, or a switch would be
    // stored under another one's name.
    bool* flags[7] = {&blood_, &particles_, &objectShadows_, &bullringShadows_, &lensFlare_, &footprints_, &bumpMaps_};
    for (int i = 0; i < 7; ++i) {
        *flags[i] = ginput::ReadInt(features[i].value) != 0;
    }
    return true;
}

bool GGameConfig::Save()
{
    const std::string path = ConfigPath();
    if (path.empty()) {
        return false;
    }
    {
        // The inner block ends the file object's life before the check below looks for the file on
        // disk.
        GIniFile file(path.c_str(), false);
        Write(file);
    }
    // The file is written when it closes; a folder that cannot take it must
    // not read as a saved configuration.
    struct stat st {};
    if (stat(plat::ResolvePath(path).c_str(), &st) != 0) {
        plat::DebugPrintf("GGameConfig: %s could not be written\n", path.c_str());
        return false;
    }
    return true;
}

void GGameConfig::Write(GIniFile& file) const
{
    file.SetValue("GENERAL", "SCREENRESOLUTION", std::to_string(resolution_));
    for (int i = 0; i < kKeyCount; ++i) {
        file.SetValue("GENERAL", KeyKey(i), keys_[i].data());
    }
    file.SetValue("GENERAL", "FXSOUND", SoundText(fxOn_, fxVolume_));
    file.SetValue("GENERAL", "MUSICSOUND", SoundText(musicOn_, musicVolume_));
    const bool flags[7] = {blood_, particles_, objectShadows_, bullringShadows_, lensFlare_, footprints_, bumpMaps_};
    for (int i = 0; i < 7; ++i) {
        file.SetValue("FEATURES", kFeatureKeys[i], flags[i] ? "1" : "0");
    }
}

const char* GGameConfig::GetKeyName(int index) const
{
    if (index < 0 || index >= kKeyCount) {
        return nullptr;
    }
    return keys_[index].data();
}

bool GGameConfig::IsUsableKeyName(std::string_view name)
{
    if (name.empty() || name.size() > kKeyNameMax) {
        return false;
    }
    // Read as unsigned, so that bytes above 0x7F do not turn negative and fall under the control
    // character test.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == ',' || c == '(' || c == ')' || c == ':') {
            return false;
        }
    }
    // Table entries with code 0 are passed over, so their names do not count as keys. The
    // comparison is exact, including upper and lower case.
    for (const GW32KeyName& key : kW32KeyTable) {
        if (key.code != 0 && name == key.name) {
            return true;
        }
    }
    // The options screen captures any device button, not only keys.
    return GW32DXInputMouse::IsButtonName(name) || GW32DXInputJoystick::IsButtonName(name) ||
           GW32InputPsxPad::IsButtonName(name);
}

bool GGameConfig::SetKeyName(int index, std::string_view name)
{
    if (index < 0 || index >= kKeyCount) {
        plat::DebugPrintf("GGameConfig: there is no key %d\n", index);
        return false;
    }
    if (!IsUsableKeyName(name)) {
        // A string_view need not be terminated, so the name is copied, at most 40 characters of
        // it, before it goes to a "%s".
        plat::DebugPrintf("GGameConfig: \"%.40s\" is no key name; KEY%02d stays %s\n",
                          std::string(name.substr(0, 40)).c_str(), index, keys_[index].data());
        return false;
    }
    // The check above limits the name to kKeyNameMax characters, 31, so the name and its
    // terminator fit the array of 32.
    std::memcpy(keys_[index].data(), name.data(), name.size());
    keys_[index][name.size()] = '\0';
    return true;
}

bool GGameConfig::SetGraphicsFeatures(bool particles, bool objectShadows, bool bullringShadows, bool bumpMaps)
{
    particles_ = particles;
    objectShadows_ = objectShadows;
    bullringShadows_ = bullringShadows;
    bumpMaps_ = bumpMaps;
    return true;
}

bool GGameConfig::SetGameFeatures(bool blood, bool lensFlare, bool footprints)
{
    blood_ = blood;
    lensFlare_ = lensFlare;
    footprints_ = footprints;
    return true;
}

bool GGameConfig::SetSound(bool fxOn, float fxVolume, bool musicOn, float musicVolume)
{
    fxOn_ = fxOn;
    fxVolume_ = MendVolume(fxVolume);
    musicOn_ = musicOn;
    musicVolume_ = MendVolume(musicVolume);
    return true;
}

bool GGameConfig::SetScreenResolution(std::int32_t index)
{
    if (index < 0 || index >= kResolutionCount) {
        return false;
    }
    resolution_ = index;
    return true;
}

std::vector<GUserGameData*> GGameConfig::ListUserProfiles()
{
    // Destroys the records of the previous call, so pointers from an earlier list must not be used
    // after this.
    profiles_.clear();
    std::vector<GUserGameData*> list;
    if (!dataPath_ || dataPath_->GetBase().empty()) {
        return list;
    }
    const std::string& base = dataPath_->GetBase();
    for (const std::string& file : plat::ListFiles(base + "Score", ".UGD")) {
        // The name ends at the first dot: "P1.UGD" gives "P1".
        const std::string name = file.substr(0, file.find('.'));
        auto profile = std::make_unique<GUserGameData>(&ReadOnlyFiles());
        if (profile->Open(base, name.c_str(), false)) {
            // The raw pointer is taken before the move empties profile. The record itself stays
            // where it is on the heap, so the pointer holds even when profiles_ grows.
            list.push_back(profile.get());
            profiles_.push_back(std::move(profile));
        }
    }
    return list;
}

bool GGameConfig::DeleteUserProfile(std::string_view name)
{
    // The name becomes part of the paths removed below, so it is checked before any of them is
    // built.
    if (!GUserGameData::IsValidName(name)) {
        plat::DebugPrintf("GGameConfig: \"%.64s\" is no profile name\n", std::string(name.substr(0, 64)).c_str());
        return false;
    }
    if (!dataPath_ || dataPath_->GetBase().empty()) {
        return false;
    }
    const std::string folder = dataPath_->GetBase() + "Score\\";
    const std::string stem(name);
    for (const std::string& file : {stem + ".UGD", "RT_" + stem + ".STF", "NS_" + stem + ".STF"}) {
        // The result is ignored, so the function returns true even when none of the three files
        // was there.
        std::remove(plat::ResolvePath(folder + file).c_str());
    }
    return true;
}
