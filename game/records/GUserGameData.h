#pragma once
// A player's profile: name, nickname, the step reached on the road to
// triumph and one score book. It lives in two files under the base folder's
// "Score\": the profile (name + ".UGD") and the score file of the mode it was
// opened for ("RT_" or "NS_" + name + ".STF"). The profile records the
// checksums of both score files, which binds them to it.
//
// Reading never loses cards that can be read: a file that is refused is kept
// beside itself as name + ".bad", and the cards of a valid score file survive
// a damaged or missing profile. Saving writes both files beside their targets
// first and replaces the score file, then the profile.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/GBase.h"
#include "game/records/GScoreBook.h"

class GRecordFiles;

class GUserGameData : public GBase {
public:
    static constexpr std::uint32_t kMagic = 0xBCCBAA55;
    static constexpr std::uint32_t kVersion = 257;
    static constexpr std::size_t kFileSize = 530;

    explicit GUserGameData(GRecordFiles* files = nullptr);
    ~GUserGameData();
    GUserGameData(const GUserGameData&) = delete;
    GUserGameData& operator=(const GUserGameData&) = delete;

    // A name that can be a file-name stem: 1 to 255 bytes, no "\", "/" or
    // "..", no byte below 0x20 and no 0x7F. Other bytes (Windows-1252) are
    // used unchanged.
    static bool IsValidName(std::string_view name);

    // Keeps the base folder (where "Score\" lives); with a null name nothing
    // else happens. Otherwise (false for a name IsValidName refuses) keeps
    // the name and the mode, empties or creates the book and loads both
    // files; when they cannot be loaded, saves them afresh with what could
    // be read. True whatever that save answers.
    bool Open(std::string_view baseFolder, const char* name, bool roadToTriumph);
    bool Load();
    bool Save();

    const char* GetName() const { return name_.c_str(); }
    const char* GetNickname() const { return nickname_.c_str(); }
    // Keeps at most 255 bytes; false for null.
    bool SetNickname(const char* nickname);
    std::uint32_t GetStep() const { return step_; }
    void SetStep(std::uint32_t step) { step_ = step; }
    bool IsRoadToTriumph() const { return roadToTriumph_; }
    GScoreBook* GetScoreBook() { return book_.get(); }
    const GScoreBook* GetScoreBook() const { return book_.get(); }
    // Frees the book and its cards; true.
    bool FreeScoreBook();

    std::uint16_t GetChecksum() const { return checksum_; }
    std::uint16_t GetRoadToTriumphChecksum() const { return rtChecksum_; }
    std::uint16_t GetOtherModesChecksum() const { return nsChecksum_; }

    // The files' paths: base + "Score\" + name + ".UGD", and the score file
    // of a mode.
    std::string ProfilePath() const;
    std::string ScorePath(bool roadToTriumph) const;

    // The profile file's bytes for the current fields.
    std::vector<std::uint8_t> EncodeProfile() const { return EncodeProfile(rtChecksum_, nsChecksum_); }

private:
    enum class Read { Missing, Refused, Loaded };
    Read ReadProfile();
    std::vector<std::uint8_t> EncodeProfile(std::uint16_t rtChecksum, std::uint16_t nsChecksum) const;
    void SetAside(const std::string& path);
    std::string ScoreFolder() const;

    GRecordFiles& files_;
    std::string base_;
    bool roadToTriumph_ = false;
    std::uint32_t step_ = 0;
    std::unique_ptr<GScoreBook> book_;
    std::uint16_t checksum_ = 0;
    std::string name_;
    std::string nickname_;
    std::uint16_t rtChecksum_ = 0;
    std::uint16_t nsChecksum_ = 0;
};
