/*
 * Scores single records and stores lists of them. Points looks the item up in the score table and
 * scales its base points by the factors that the row's flags select. Read and Write move a list as
 * a 32-bit count followed by 8 bytes for each record, low byte first, so the two must change
 * together.
 */
#include "game/records/GScoreRecord.h"

#include <cmath>

#include "game/records/GRecordBytes.h"
#include "game/records/GScoreTables.h"

std::int32_t GScoreRecord::Points() const
{
    const GScoreItem* row = item ? FindScoreItem(item) : nullptr;
    if (!row) {
        return 0;
    }
    const std::uint8_t classes[4] = {timing, place, count, distance};
    const std::uint32_t uses[4] = {kScoreUsesTiming, kScoreUsesPlace, kScoreUsesCount, kScoreUsesDistance};
    // Each step multiplies in double precision by the single-precision
    // factor: 100 x 0.7f is 69.99999880..., so 69, where a float product
    // would round up to exactly 70.
    std::int32_t p = static_cast<std::int32_t>(row->points);
    // The result is cut to a whole number after each factor, so the steps cannot be merged: 50
    // points with two factors of 0.7 give 34, then 23, while one cut at the end would give 24.
    for (int i = 0; i < 4; ++i) {
        if (row->flags & uses[i]) {
            const double f = static_cast<double>(ScoreFactor(classes[i]));
            p = static_cast<std::int32_t>(std::trunc(static_cast<double>(p) * f));
        }
    }
    return p;
}

GScoreRecord& GScoreRecordList::Add(std::uint32_t item, std::uint8_t timing, std::uint8_t place, std::uint8_t count,
                                    std::uint8_t distance)
{
    // The returned reference holds only until the list next grows, which may move the records.
    return records_.emplace_back(GScoreRecord{item, timing, place, count, distance});
}

bool GScoreRecordList::Clear()
{
    if (records_.empty()) {
        return false;
    }
    records_.clear();
    return true;
}

bool GScoreRecordList::Read(GRecordReader& in)
{
    std::uint32_t n = 0;
    if (!in.U32(n)) {
        return false;
    }
    // Only the records that are really there are made, however large the
    // count: a short list ends the reading.
    const std::size_t whole = in.Left() / 8;
    // With a count of 1000 and 20 bytes left, whole is 2, so two records are read and the last 4
    // bytes are skipped below.
    const std::size_t present = n < whole ? n : whole;
    const std::uint8_t* p = in.Take(present * 8);
    records_.reserve(records_.size() + present);
    for (std::size_t i = 0; i < present; ++i, p += 8) {
        const std::uint32_t item = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        records_.push_back(GScoreRecord{item, p[4], p[5], p[6], p[7]});
    }
    if (present < n) {
        // Moves the reader to the end, so nothing after a short list is taken for data; the
        // records already read stay in the list.
        in.Take(in.Left());
        return false;
    }
    return true;
}

void GScoreRecordList::Write(GRecordWriter& out) const
{
    // The loop below fills 4 + 8 x n bytes through this pointer, 28 for three records, so FileSize
    // must return exactly that. Nothing else may be written to out meanwhile, as growth could move
    // the buffer.
    std::uint8_t* p = out.Take(FileSize());
    const auto put32 = [](std::uint8_t* at, std::uint32_t v) {
        at[0] = static_cast<std::uint8_t>(v);
        at[1] = static_cast<std::uint8_t>(v >> 8);
        at[2] = static_cast<std::uint8_t>(v >> 16);
        at[3] = static_cast<std::uint8_t>(v >> 24);
    };
    put32(p, static_cast<std::uint32_t>(records_.size()));
    p += 4;
    for (const GScoreRecord& r : records_) {
        put32(p, r.item);
        p[4] = r.timing;
        p[5] = r.place;
        p[6] = r.count;
        p[7] = r.distance;
        p += 8;
    }
}
