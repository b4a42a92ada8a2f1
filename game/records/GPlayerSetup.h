#pragma once
// One player's corrida set-up: the bullring, bull and torero model files, the
// torero's name, nickname, looks and face picture, and the bull's name,
// breeder, weight, coat, complexion and horn weights and quality. The menus
// fill it, the corrida builds the fight from it, and it opens and saves the
// player's profile. Made with the defaults of RIREZI.INI and a random bull.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/GBase.h"
#include "platform/rand15.h"

class GImage;
class GRecordFiles;
class GUserGameData;

struct GBullCoat {
    const char* file;  // texture file, upper case
    const char* name;  // display name, Windows-1252
};

// The built-in tables: 30 coats, 8 breeders (score items 24 to 31 in the
// same order), 306 bull names.
std::span<const GBullCoat> BullCoats();
std::span<const char* const> Breeders();
std::span<const char* const> BullNames();

class GPlayerSetup : public GBase {
public:
    static constexpr std::size_t kHornWeights = 9;
    static constexpr std::size_t kComplexionWeights = 1;
    static constexpr std::int32_t kRoadToTriumph = 2;

    // `baseFolder` holds "Data\" and "Score\". Draws from `rand` in every
    // RandomBull and never reseeds it.
    explicit GPlayerSetup(std::string_view baseFolder, plat::Rand15Generator& rand = plat::ProgramRand15(),
                          GRecordFiles* files = nullptr);
    ~GPlayerSetup();
    GPlayerSetup(const GPlayerSetup&) = delete;
    GPlayerSetup& operator=(const GPlayerSetup&) = delete;

    // Frees the profile and clears the texts, the picture and the numbers;
    // the lists, the game mode and the base folder stay.
    void Reset();
    // DEF_BULLRING, DEF_BULL, DEF_TORERO and DEF_BULLSKIN of [GENERAL] in
    // Data\RIREZI.INI (each defaulted), the default torero, then RandomBull.
    bool LoadDefaults();
    // Name, breeder, coat, weight (550 to 630 kg) and quality of a random
    // bull; 9 horn weights and 1 complexion weight.
    bool RandomBull();

    // Creates the profile when there is none, gives it the nickname and opens
    // it for the game mode (road to triumph for mode 2). False only when no
    // profile can be made.
    bool OpenUserData();
    // Saves the profile; false without one.
    bool SaveUserData();

    GUserGameData* GetUserData() { return userData_.get(); }
    std::int32_t GetGameMode() const { return gameMode_; }
    std::int32_t GetPlayerCount() const { return playerCount_; }
    const char* GetBullRingFile() const { return bullRingFile_.c_str(); }
    const char* GetBullFile() const { return bullFile_.c_str(); }
    const char* GetToreroFile() const { return toreroFile_.c_str(); }
    const char* GetToreroName() const { return toreroName_.c_str(); }
    const char* GetNickname() const { return nickname_.c_str(); }
    std::shared_ptr<GImage> GetToreroImage() const { return toreroImage_; }
    std::vector<float> GetToreroLooks() const { return looks_; }
    std::int32_t GetBreederIndex() const { return breederIndex_; }
    const char* GetBreeder() const { return breeder_.c_str(); }
    const char* GetBullName() const { return bullName_.c_str(); }
    std::int32_t GetBullWeight() const { return bullWeight_; }
    // Looks the coat up by the skin file (upper-casing it) first.
    const char* GetCoatName();
    const char* GetBullSkin() const { return bullSkin_.c_str(); }
    std::vector<float> GetBullComplexion() const { return complexion_; }
    std::vector<float> GetBullHornWeights() const { return hornWeights_; }
    std::int32_t GetBullQuality() const { return quality_; }

    // Texts keep at most 255 bytes.
    bool SetGameMode(std::int32_t mode);
    bool SetPlayerCount(std::int32_t count);
    bool SetBullRingFile(std::string_view file);
    bool SetBullFile(std::string_view file);
    bool SetToreroFile(std::string_view file);
    bool SetToreroName(std::string_view name);
    bool SetNickname(std::string_view nickname);
    bool SetToreroImage(std::shared_ptr<GImage> image);
    bool SetToreroLooks(const std::vector<float>& looks);
    // Also points breederIndex at the breeders table's row of that name.
    bool SetBreeder(std::string_view breeder);
    bool SetBullName(std::string_view name);
    bool SetBullWeight(std::int32_t kilograms);
    bool SetBullSkin(std::string_view file);
    bool SetBullComplexion(const std::vector<float>& weights);
    bool SetBullHornWeights(const std::vector<float>& weights);
    bool SetBullQuality(std::int32_t quality);

private:
    void LookUpCoat();

    std::string base_;
    plat::Rand15Generator& rand_;
    GRecordFiles* files_;
    std::unique_ptr<GUserGameData> userData_;
    std::int32_t gameMode_ = 0;
    std::int32_t playerCount_ = 0;
    std::string bullRingFile_;
    std::string bullFile_;
    std::string toreroFile_;
    std::string toreroName_;
    std::string nickname_;
    std::shared_ptr<GImage> toreroImage_;
    std::vector<float> looks_;
    std::int32_t breederIndex_ = 0;
    std::string breeder_;
    std::string bullName_;
    std::int32_t bullWeight_ = 0;
    std::string coatName_;
    std::string bullSkin_;
    std::vector<float> complexion_;
    std::vector<float> hornWeights_;
    std::int32_t quality_ = 0;
};
