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
    for (std::uint32_t i = 0; i < n; ++i) {
        GScoreRecord r;
        if (!in.U32(r.item) || !in.U8(r.timing) || !in.U8(r.place) || !in.U8(r.count) || !in.U8(r.distance)) {
            return false;
        }
        records_.push_back(r);
    }
    return true;
}

void GScoreRecordList::Write(GRecordWriter& out) const
{
    out.U32(static_cast<std::uint32_t>(records_.size()));
    for (const GScoreRecord& r : records_) {
        out.U32(r.item);
        out.U8(r.timing);
        out.U8(r.place);
        out.U8(r.count);
        out.U8(r.distance);
    }
}
