#pragma once
// One scored event (an item of the item table and its four class bytes), the
// list that owns a card's records, and the records of one tercio.
#include <cstdint>
#include <vector>

#include "framework/GBase.h"

class GRecordReader;
class GRecordWriter;

struct GScoreRecord {
    std::uint32_t item = 0;
    std::uint8_t timing = 0;
    std::uint8_t place = 0;
    std::uint8_t count = 0;
    std::uint8_t distance = 0;

    // The item's points times the factor of each class the item uses, each
    // product truncated toward zero; 0 for item 0 and unknown items.
    std::int32_t Points() const;
};

class GScoreRecordList : public GBase {
public:
    // Appends a record; the reference is valid until the next Add or Clear.
    GScoreRecord& Add(std::uint32_t item, std::uint8_t timing, std::uint8_t place, std::uint8_t count,
                      std::uint8_t distance);
    // False when the list was already empty.
    bool Clear();

    const std::vector<GScoreRecord>& Records() const { return records_; }
    std::size_t Size() const { return records_.size(); }
    bool Empty() const { return records_.empty(); }

    // File form: a 32-bit count, then 8 bytes per record. Reading appends
    // records one by one and fails at the first short read, so a count never
    // sizes anything.
    bool Read(GRecordReader& in);
    void Write(GRecordWriter& out) const;
    std::size_t FileSize() const { return 4 + 8 * records_.size(); }

private:
    std::vector<GScoreRecord> records_;
};

class GTercioScore : public GBase {
public:
    explicit GTercioScore(std::uint32_t tercio = 0) : tercio_(tercio) {}

    std::uint32_t GetTercio() const { return tercio_; }
    void SetTercio(std::uint32_t tercio) { tercio_ = tercio; }
    GScoreRecordList& GetRecords() { return records_; }
    const GScoreRecordList& GetRecords() const { return records_; }

private:
    std::uint32_t tercio_;
    GScoreRecordList records_;
};
