#pragma once
// The score card of one corrida or one school course: the ring, the date it
// was made, the ring's trophy thresholds, the general records (ring, breeder,
// bull quality) and the records of the three tercios. Its total decides the
// trophies.
#include <array>
#include <cstdint>
#include <memory>

#include "framework/GBase.h"
#include "game/records/GScoreRecord.h"
#include "game/records/GScoreTables.h"

class GDateTime;
class GRecordReader;
class GRecordWriter;

class GScoreCard : public GBase {
public:
    // Looks the ring's trophy row up; without one the card stays empty (ring
    // 0, no date, no thresholds, no records). With one: the ring, the date
    // when given, the tercios numbered 1 to 3 and the general ring record.
    explicit GScoreCard(std::uint32_t ring = 0, const GDateTime* date = nullptr);

    GScoreRecordList& GetGeneralRecords() { return general_; }
    const GScoreRecordList& GetGeneralRecords() const { return general_; }
    // The tercio score numbered n, null when none is.
    GTercioScore* GetTercioScore(std::uint32_t n);
    const GTercioScore* GetTercioScore(std::uint32_t n) const;

    // The item of the first general record; 0 for a card without general
    // records (it then passes only the book's filter 0).
    std::uint32_t GetRing() const;
    // The ring field (the file's ring id).
    std::uint32_t GetRingField() const { return ring_; }
    const GTrophyRow* GetThresholds() const { return thresholds_; }

    std::int32_t Total() const;
    bool EarnsLap() const;
    int Ears() const;
    bool EarnsTail() const;

    std::uint8_t Day() const { return day_; }
    std::uint8_t Month() const { return month_; }
    std::uint32_t Year() const { return year_; }
    std::uint8_t Hour() const { return hour_; }
    std::uint8_t Minute() const { return minute_; }
    std::uint8_t Second() const { return second_; }

    // File form: ring, day, month, year, hour, minute, second, the general
    // list, then each tercio's number and list. Read fails for a ring
    // without a trophy row and at any short read.
    bool Read(GRecordReader& in);
    void Write(GRecordWriter& out) const;
    std::size_t FileSize() const;

private:
    std::uint32_t ring_ = 0;
    std::uint8_t day_ = 0;
    std::uint8_t month_ = 0;
    std::uint32_t year_ = 0;
    std::uint8_t hour_ = 0;
    std::uint8_t minute_ = 0;
    std::uint8_t second_ = 0;
    const GTrophyRow* thresholds_ = nullptr;
    GScoreRecordList general_;
    std::array<GTercioScore, 3> tercios_;
};

// A card for a ring that has a trophy row; null otherwise.
std::unique_ptr<GScoreCard> CreateScoreCard(std::uint32_t ring, const GDateTime* date);
// Frees the card; false for null.
bool DeleteScoreCard(std::unique_ptr<GScoreCard> card);
