#pragma once
// GGameConfig: the player's options (screen resolution, the thirteen keys of
// the torero's controls, sound, seven feature switches), read from and
// written to Data\RIREZI.CFG in the C locale, the list of the players'
// profiles in "Score\" and the torero's input bindings.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GDataPath;
class GIniFile;
class GInputLogic;
class GUserGameData;

class GGameConfig {
public:
    static constexpr int kKeyCount = 13;
    static constexpr std::size_t kKeyNameMax = 31;
    static constexpr int kResolutionCount = 4;

    explicit GGameConfig(GDataPath* dataPath);
    ~GGameConfig();
    GGameConfig(const GGameConfig&) = delete;
    GGameConfig& operator=(const GGameConfig&) = delete;

    // Reads RIREZI.CFG; missing keys take the file's defaults, a missing
    // file gives them all. Bad values are mended (see the .cpp). True.
    bool Load();
    // Writes RIREZI.CFG, keeping the file's other sections and keys; false
    // without a data path or when the file is not there afterwards.
    bool Save();

    // Null for an index outside 0..12.
    const char* GetKeyName(int index) const;
    // False (the key keeps its name, with a debugger line) for an index
    // outside 0..12 and for a name that is not a usable key: empty, over 31
    // characters, holding "," "(" ")" ":" or a control character, or naming
    // no button of the keyboard, the mouse, a joystick or the pad.
    bool SetKeyName(int index, std::string_view name);
    static bool IsUsableKeyName(std::string_view name);

    bool IsBloodOn() const { return blood_; }
    bool AreParticlesOn() const { return particles_; }
    bool AreObjectShadowsOn() const { return objectShadows_; }
    bool AreBullringShadowsOn() const { return bullringShadows_; }
    bool IsLensFlareOn() const { return lensFlare_; }
    bool AreFootprintsOn() const { return footprints_; }
    bool AreBumpMapsOn() const { return bumpMaps_; }
    bool IsFxSoundOn() const { return fxOn_; }
    float GetFxVolume() const { return fxVolume_; }
    bool IsMusicOn() const { return musicOn_; }
    float GetMusicVolume() const { return musicVolume_; }
    std::int32_t GetScreenResolution() const { return resolution_; }

    bool SetGraphicsFeatures(bool particles, bool objectShadows, bool bullringShadows, bool bumpMaps);
    bool SetGameFeatures(bool blood, bool lensFlare, bool footprints);
    // Volumes are clamped to [0, 1]; one that is not finite becomes 0.
    bool SetSound(bool fxOn, float fxVolume, bool musicOn, float musicVolume);
    // An index outside 0..3 is refused (false) and changes nothing.
    bool SetScreenResolution(std::int32_t index);

    // Rebuilds the profile list from base + "Score\*.UGD" (any case) and
    // returns it; the records stay owned by the configuration.
    std::vector<GUserGameData*> ListUserProfiles();
    // Deletes name.UGD, RT_name.STF and NS_name.STF in "Score\"; missing
    // files are ignored. False for a name that cannot be a file name.
    bool DeleteUserProfile(std::string_view name);

    // Registers the torero's 51 rules with the configured keys; false for a
    // null logic or at the first rule the logic refuses.
    bool BuildToreroKeyBindings(GInputLogic* logic) const;

    std::string ConfigPath() const;

private:
    void Write(GIniFile& file) const;

    GDataPath* dataPath_;
    std::array<std::array<char, kKeyNameMax + 1>, kKeyCount> keys_{};
    bool blood_ = true;
    bool particles_ = true;
    bool objectShadows_ = true;
    bool bullringShadows_ = true;
    bool lensFlare_ = true;
    bool footprints_ = true;
    bool bumpMaps_ = false;
    bool fxOn_ = true;
    float fxVolume_ = 0.7f;
    bool musicOn_ = true;
    float musicVolume_ = 0.7f;
    std::int32_t resolution_ = 0;
    std::vector<std::unique_ptr<GUserGameData>> profiles_;
};
