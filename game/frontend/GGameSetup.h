#pragma once
// GGameSetup: what the menus edit before a fight or a school visit. Each
// group keeps three records: the default (0), the one a screen edits while
// the player chooses (1) and the committed one (2) that the screen's accept
// button produces. Player 2's toreros follow at an offset of 3.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GGameConfig;
class GImage;

struct GSetupTorero {
    std::string name = "Rura Varrueco";
    std::string nickname = "El Mirlo";
    // The torero's composed texture; shared so that the fight keeps it alive
    // after the menus drop theirs.
    std::shared_ptr<GImage> picture;
    std::vector<float> looks = std::vector<float>(14, 0.0f);
    std::int32_t hair = 0;
    std::int32_t face = 0;
    std::int32_t body = 0;
    std::int32_t suitBase = 0;
    std::int32_t adorning = 0;
};

struct GSetupBull {
    std::vector<float> hornWeights = std::vector<float>(11, 0.0f);
    std::vector<float> complexion = std::vector<float>(2, 0.0f);
    std::string skinFile = "T_NEGROZAINO.tga";
    std::int32_t skinIndex = 0;
    std::int32_t quality = 1;
    // The bull screen's horn direction, size, opening and special choices.
    std::int32_t directionLevel = 0;
    float directionValue = 0.0f;
    std::int32_t sizeLevel = 0;
    float sizeValue = 0.0f;
    std::int32_t openingLevel = 0;
    float openingValue = 0.0f;
    std::int32_t specialLevel = 0;
    float specialValue = 0.0f;
};

struct GSetupBullring {
    std::string file = "mo_pri_barcelona.grf";
    std::int32_t category = 0;
    std::int32_t ringIndex = 0;
    std::int32_t infoState = 0;
};

struct GSetupKeys {
    std::string names[13];
};

struct GSetupVideo {
    // Blood, particles, object shadows, bull-ring shadows, lens flare,
    // footprints, bump maps.
    std::uint8_t flags[7] = {};
    std::string resolution;
};

struct GSetupSound {
    std::uint8_t effectsOn = 1;
    float effectsVolume = 1.0f;
    std::uint8_t musicOn = 1;
    float musicVolume = 1.0f;
};

class GGameSetup {
public:
    static constexpr int kDefault = 0;
    static constexpr int kEdited = 1;
    static constexpr int kCommitted = 2;
    static constexpr int kPlayer2 = 3;

    enum Group : std::int32_t { kToreros = 0, kBull = 1, kBullring = 2, kOptions = 3 };

    // Configuration key number held by each key slot.
    static constexpr int kKeySlotToConfig[13] = {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 10, 11, 12};

    // Without a configuration the options take their defaults.
    explicit GGameSetup(const GGameConfig* config);

    // Copies the edited record of the group onto the committed one; another
    // group number does nothing.
    void Commit(std::int32_t group);
    // Puts the default torero, bull and bull-ring back; the options stay.
    void RevertChoices();

    // The name of a resolution index ("" outside 0..3), and the index of a
    // name (any unknown name gives 0).
    static std::string ResolutionName(std::int32_t index);
    static std::int32_t ResolutionIndex(const std::string& name);

    std::string GetToreroName(int n) const { return toreros.at(n).name; }
    std::string GetToreroSecondName(int n) const { return toreros.at(n).nickname; }
    std::vector<float> GetToreroLooks(int n) const { return toreros.at(n).looks; }
    std::vector<float> GetBullRecordVectorA(int n) const { return bulls.at(n).hornWeights; }
    std::vector<float> GetBullRecordVectorB(int n) const { return bulls.at(n).complexion; }
    std::string GetBullRecordString(int n) const { return bulls.at(n).skinFile; }
    std::string GetBullRingFile(int n) const { return bullrings.at(n).file; }
    std::string GetKeyName(int n, int slot) const { return keys.at(n).names[slot]; }
    std::string GetResolution(int n) const { return videos.at(n).resolution; }

    std::uint8_t toreroChanged = 0;
    std::uint8_t bullChanged = 0;
    std::uint8_t bullringChanged = 0;
    std::uint8_t optionsChanged = 0;
    // 0 school, 1 national corrida, 2 international corrida, 3 career,
    // 4 mano a mano.
    std::int32_t gameMode = 1;
    std::int32_t lastScreen = -1;
    std::vector<GSetupTorero> toreros = std::vector<GSetupTorero>(6);
    std::vector<GSetupBull> bulls = std::vector<GSetupBull>(3);
    std::vector<GSetupBullring> bullrings = std::vector<GSetupBullring>(3);
    std::vector<GSetupKeys> keys = std::vector<GSetupKeys>(3);
    std::vector<GSetupVideo> videos = std::vector<GSetupVideo>(3);
    std::vector<GSetupSound> sounds = std::vector<GSetupSound>(3);
    std::string player1Ears = "0";
    std::string player1Tail = "0";
    bool player1Lap = false;
    std::string player2Ears = "0";
    std::string player2Tail = "0";
    bool player2Lap = false;
};
