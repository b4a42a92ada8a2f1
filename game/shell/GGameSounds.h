#pragma once
// The game's sounds: the 112 registrations under fixed sound ids, and the
// start-up steps that make the sound render, register the table with the
// sound manager and apply the player's volumes. Every other part of the game
// plays a sound by its id only.
//
// A sound id is the category bit << 16 | the index within the category.
// Sound ids are a name space of their own: several equal event ids in value
// without any relation to them.
#include <cstdint>
#include <span>

class GDataPath;
class GPlatformFactory;
class GSoundManager;
class GSoundRender;
class GWindow;

namespace GameSound {

// Categories (the upper 16 bits).
inline constexpr std::int32_t kInterface = 0x10000;
inline constexpr std::int32_t kAudience = 0x20000;
inline constexpr std::int32_t kTorero = 0x80000;
inline constexpr std::int32_t kRing = 0x100000;
inline constexpr std::int32_t kHorse = 0x200000;
inline constexpr std::int32_t kSchool = 0x400000;

// Ids with a fixed user.
inline constexpr std::int32_t kWidget1 = 0x10000;
inline constexpr std::int32_t kWidget2 = 0x10001;
inline constexpr std::int32_t kMenuMusic = 0x10002;
inline constexpr std::int32_t kScreenChange = 0x10003;
inline constexpr std::int32_t kGameOverMusic = 0x10004;
inline constexpr std::int32_t kCogida = 0x8000C;
inline constexpr std::int32_t kHawbell = 0x10000A;
inline constexpr std::int32_t kHorseSnort = 0x200002;
inline constexpr std::int32_t kSchoolBanderillas = 0x400000;
inline constexpr std::int32_t kSchoolCapote = 0x400001;
inline constexpr std::int32_t kSchoolEstoque = 0x400002;
inline constexpr std::int32_t kSchoolMuleta = 0x400003;
inline constexpr std::int32_t kSchoolVara = 0x400004;

// The first id and the length of each run the audience, the torero and the
// band choose within.
struct Run {
    std::int32_t first;
    std::int32_t count;
};
inline constexpr Run kWhisper = {0x20000, 9};
inline constexpr Run kApplauseDown = {0x20009, 5};
inline constexpr Run kApplauseUp = {0x2000E, 6};
inline constexpr Run kShout = {0x20014, 4};
inline constexpr Run kHissing = {0x20018, 6};
inline constexpr Run kWaving = {0x2001E, 5};
inline constexpr Run kGoodPublic = {0x20023, 11};
inline constexpr Run kBadPublic = {0x2002F, 14};
inline constexpr Run kOle = {0x2003D, 15};
inline constexpr Run kCite = {0x80000, 12};
inline constexpr Run kChangeTercio = {0x100000, 2};  // two ids, one file
inline constexpr Run kNotice = {0x100002, 1};
inline constexpr Run kPasoDoble = {0x100003, 7};
inline constexpr Run kHorseCrash = {0x200000, 2};

// Volume classes of the sound manager.
inline constexpr int kEffects = 1;
inline constexpr int kMusic = 2;

}  // namespace GameSound

// One registration: the id and the bare file name in Data\Sounds\.
struct GGameSoundRecord {
    std::int32_t id;
    const char* file;
};

// The 112 registrations in the order they are made.
std::span<const GGameSoundRecord> GameSoundTable();

// The player's sound settings (the configuration's effects and music
// switches and volumes, 0 to 1).
struct GSoundSettings {
    bool fxOn = true;
    float fxVolume = 0.5f;
    bool musicOn = true;
    float musicVolume = 0.5f;
};

// Registers every record of the table without loading it: the path is
// <base>Data\Sounds\<file>. A sound the manager refuses (not ready, id
// taken) is simply missing later. Returns how many were registered.
int RegisterGameSounds(GSoundManager& manager, const GDataPath& dataPath);

// The volume rule: class 1 takes the effects volume when effects are on,
// else 0; class 2 the music volume when music is on, else 0. Nothing without
// settings or a manager. Applied at start-up and whenever the player changes
// the sound options.
void ApplySoundVolumes(GSoundManager* manager, const GSoundSettings* settings);

// The start-up step: makes the sound render through the factory with the
// application's mode value, attaches it to the manager with the window's
// handle and registers the table; then applies the volumes. Without a
// render nothing is registered and the game runs silent. Returns the render
// (the application keeps it and gives it back to the factory), or null.
GSoundRender* LoadGameSounds(GPlatformFactory* factory, int modeValue, GSoundManager* manager, GWindow* window,
                             const GDataPath* dataPath, const GSoundSettings* settings);
