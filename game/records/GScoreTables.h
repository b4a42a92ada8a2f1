#pragma once
// The fixed tables of the scoring: the 67 score items (bullrings, breeders,
// bull qualities, pases, pica, banderillas, kill), the 15 class factors and
// the trophy thresholds of the 23 rings; and the timing and distance classes
// the corrida gives a scored pase.
#include <cstdint>
#include <span>

// Flag bits of an item: which class factors apply to it.
inline constexpr std::uint32_t kScoreUsesTiming = 0x10;
inline constexpr std::uint32_t kScoreUsesPlace = 0x20;
inline constexpr std::uint32_t kScoreUsesCount = 0x40;
inline constexpr std::uint32_t kScoreUsesDistance = 0x80;

struct GScoreItem {
    std::uint32_t id;
    std::uint32_t points;
    std::uint32_t flags;
    const char* name;  // Windows-1252
    std::uint32_t icon;  // pase icon of the in-fight display; 0 none
};

struct GScoreFactor {
    std::uint8_t code;
    float factor;
    const char* name;
};

// Thresholds 2 to 5 decide the lap of honour, one ear, two ears and the tail;
// threshold 1 is not consulted.
struct GTrophyRow {
    std::uint32_t ring;
    std::uint32_t threshold[5];
};

// Item ids by group.
inline constexpr std::uint32_t kFirstRingItem = 1;     // 1-6 international, 7-22 national
inline constexpr std::uint32_t kSchoolRingItem = 23;
inline constexpr std::uint32_t kFirstBreederItem = 24;  // 24-31, the breeders table's order
inline constexpr std::uint32_t kFirstQualityItem = 32;  // 32 bad, 33 good, 34 excellent
inline constexpr std::uint32_t kPicaItem = 48;
inline constexpr std::uint32_t kKillItem = 70;

// Class codes.
inline constexpr std::uint8_t kTimingStart = 0x10;
inline constexpr std::uint8_t kTimingMiddle = 0x11;
inline constexpr std::uint8_t kTimingFirstNotice = 0x12;
inline constexpr std::uint8_t kTimingSecondNotice = 0x13;
inline constexpr std::uint8_t kTimingThirdNotice = 0x14;
inline constexpr std::uint8_t kPlaceCloseBarreras = 0x20;
inline constexpr std::uint8_t kPlaceBetweenLines = 0x21;
inline constexpr std::uint8_t kPlaceCentre = 0x22;
inline constexpr std::uint8_t kCountOne = 0x40;
inline constexpr std::uint8_t kCountTwo = 0x41;
inline constexpr std::uint8_t kDistanceNone = 0x80;
inline constexpr std::uint8_t kDistanceNear = 0x81;
inline constexpr std::uint8_t kDistanceNormal = 0x82;
inline constexpr std::uint8_t kDistanceFar = 0x83;
inline constexpr std::uint8_t kDistanceVeryFar = 0x84;

std::span<const GScoreItem> ScoreItems();
std::span<const GScoreFactor> ScoreFactors();
std::span<const GTrophyRow> TrophyRows();

// The row of an item id, null when none has it.
const GScoreItem* FindScoreItem(std::uint32_t id);
// The factor of the first row with that code; 1.0 when no row has it.
float ScoreFactor(std::uint8_t code);
// The first trophy row of the ring, null when none.
const GTrophyRow* FindTrophyRow(std::uint32_t ring);

// The item's name, null when no row has the id.
const char* GetItemName(std::uint32_t id);
// The item's display icon, 0 when no row has the id.
std::uint32_t GetItemIcon(std::uint32_t id);

// The timing class of a pase scored at `progress` percent of tercio 1, 2 or 3.
std::uint8_t TimingClass(double progress, std::uint32_t tercio);
// The distance class of a pase scored at `distance` between torero and bull.
std::uint8_t DistanceClass(float distance);
