#pragma once
// GEscuelaParams: the school's shared data. For now the lesson table, the pase
// banner tables, scoring and the school's score card; the actors, the loader
// and the presentation nodes join it with the school controller.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/GSubject.h"
#include "game/shell/GGameNumbers.h"

class GScoreCard;
class GSoundManager;
class j4HierarchyBase;

// Banner numbers: 0 to 30 name a pase; 31 is none.
inline constexpr std::int32_t kBannerCount = 31;
inline constexpr std::int32_t kBannerNone = 31;
inline constexpr std::int32_t kLessonCount = 17;

struct GLessonRow {
    std::uint32_t category;
    std::uint32_t banner;
    std::int32_t threshold;
};

// The 17 lessons in career order.
extern const std::array<GLessonRow, kLessonCount> kLessonTable;

// Index of the first banner name equal to the bytes given (names are
// Windows-1252); 31 for any other name.
int PaseNameToBanner(std::string_view name);
// Banner of a pase score item; 31 for items that have none.
int ActionToPaseIndex(std::uint32_t item);
// The banner's pase name, empty for 31 and out-of-range numbers.
std::string_view BannerName(std::int32_t banner);

class GEscuelaParams : public GSubject {
public:
    GEscuelaParams();
    ~GEscuelaParams() override;

    void Reset();

    // Registers or withdraws the school events 0x4000000 and 0x4000001.
    bool RegisterEvents();
    bool UnregisterEvents();
    bool EventsRegistered() const { return eventsRegistered_; }

    // The lesson row at the lesson counter; false when every lesson is done.
    bool IsPassed(std::int32_t score) const;
    void RecordScore(std::int32_t score);
    std::int32_t AchievedScore(std::int32_t row) const;

    // 100 within 0.5, 0 beyond 6.0, linear between (truncated toward zero);
    // a distance that is not a number scores 0.
    static std::int32_t ScoreFromDistance(float distance);
    // The pases that end without a scored pase event.
    static bool IsAdornoBanner(std::int32_t banner);

    // A new card (ring item 23, no date) with the school's 17 records; null
    // when the card cannot be made.
    std::unique_ptr<GScoreCard> BuildScoreCard() const;

    // Plays the introduction voice of a pass category (sound id 0x400000 +
    // category), loading it streamed on first use and stopping any other
    // introduction still playing. False without a sound manager, for a
    // category without a voice, or when the voice cannot load.
    bool PlayIntro(std::int32_t category);
    // Unloads every introduction that was loaded.
    void UnloadIntros();

    // The pase banner's visibility follows the help flag: showing or hiding
    // it only takes when the flag agrees.
    bool SetBannerVisible(bool visible);
    bool IsBannerShown() const;
    void ToggleHelp();
    // The score meter's blinking: after 0.1 s shown, every call flips it.
    void UpdateScoreBlink();
    void HideScore();

    GSoundManager* sound = nullptr;          // not owned
    j4HierarchyBase* bannerNode = nullptr;   // "Banner_Pase"
    j4HierarchyBase* meterNode = nullptr;    // "POWER"
    bool meterBlinking = false;
    float blinkTime = 0.0f;

    std::int32_t passCategory = SC_NONE;
    std::int32_t bannerIndex = kBannerNone;
    std::int32_t schoolState = 0;
    bool careerMode = false;
    std::int32_t lessonCounter = 0;
    std::int32_t attemptScore = 0;
    float frameTime = 0.0f;
    std::uint32_t introsLoaded = 0;
    bool helpOn = true;
    bool toreroShadowsOn = true;

private:
    bool eventsRegistered_ = false;
    // Kept across Reset: a lesson's best remains for the program's run.
    std::array<std::int32_t, kLessonCount> achieved_{};
};
