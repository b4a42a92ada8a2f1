/*
 * Builds a corrida's card, adds up its records and compares the total with the ring's thresholds
 * to award lap, ears and tail. The trophy row found in the constructor or in Read is what makes a
 * card usable: without it the total is 0 and no trophy is earned. Read and Write follow the same
 * field order, and FileSize must agree with them because the book reserves its buffer from it.
 */
#include "game/records/GScoreCard.h"

#include "framework/GDateTime.h"
#include "game/records/GRecordBytes.h"

GScoreCard::GScoreCard(std::uint32_t ring, const GDateTime* date)
{
    thresholds_ = FindTrophyRow(ring);
    if (!thresholds_) {
        return;
    }
    ring_ = thresholds_->ring;
    if (date) {
        day_ = static_cast<std::uint8_t>(date->day);
        month_ = static_cast<std::uint8_t>(date->month);
        year_ = date->year;
        hour_ = static_cast<std::uint8_t>(date->hour);
        minute_ = static_cast<std::uint8_t>(date->minute);
        second_ = static_cast<std::uint8_t>(date->second);
    }
    for (std::uint32_t i = 0; i < tercios_.size(); ++i) {
        tercios_[i].SetTercio(i + 1);
    }
    // The ring record has to come first, since GetRing takes the front record's item. Ring 0 adds
    // none, so a default card starts with an empty general list, as Read needs.
    if (ring_ != 0) {
        general_.Add(ring_, 0, 0, 0, 0);
    }
}

GTercioScore* GScoreCard::GetTercioScore(std::uint32_t n)
{
    for (GTercioScore& t : tercios_) {
        // Number 0 finds nothing, even if a tercio carries it; among tercios with the same number
        // the first wins.
        if (t.GetTercio() == n && n != 0) {
            return &t;
        }
    }
    return nullptr;
}

const GTercioScore* GScoreCard::GetTercioScore(std::uint32_t n) const
{
    // Casting const away is sound here because the other overload changes nothing in the card.
    return const_cast<GScoreCard*>(this)->GetTercioScore(n);
}

std::uint32_t GScoreCard::GetRing() const
{
    return general_.Empty() ? 0 : general_.Records().front().item;
}

std::int32_t GScoreCard::Total() const
{
    if (!thresholds_) {
        return 0;
    }
    // Summed in 64 bits so that many large records cannot overflow before the limit below is
    // applied.
    std::int64_t total = 0;
    auto add = [&total](const GScoreRecordList& list) {
        for (const GScoreRecord& r : list.Records()) {
            if (r.item != 0) {
                total += r.Points();
            }
        }
    };
    add(general_);
    for (const GTercioScore& t : tercios_) {
        add(t.GetRecords());
    }
    // A card read from a file may hold any number of records; the total
    // stays within the 32-bit result.
    if (total > INT32_MAX) {
        total = INT32_MAX;
    }
    return static_cast<std::int32_t>(total);
}

bool GScoreCard::EarnsLap() const
{
    return thresholds_ && Total() > static_cast<std::int64_t>(thresholds_->threshold[1]);
}

int GScoreCard::Ears() const
{
    if (!thresholds_) {
        return 0;
    }
    const std::int64_t total = Total();
    // Tests the higher threshold first, and a total must exceed it, not just reach it: with
    // thresholds 100 and 200, a total of 100 earns no ear, 200 earns one and 201 earns two.
    if (total > static_cast<std::int64_t>(thresholds_->threshold[3])) {
        return 2;
    }
    return total > static_cast<std::int64_t>(thresholds_->threshold[2]) ? 1 : 0;
}

bool GScoreCard::EarnsTail() const
{
    return thresholds_ && Total() > static_cast<std::int64_t>(thresholds_->threshold[4]);
}

// Expects a freshly made card, because the lists append what they read. A false result can leave
// the card partly filled, so the caller must drop it, as the book's Decode does.
bool GScoreCard::Read(GRecordReader& in)
{
    // Ring 4, day 1, month 1, year 4, hour, minute and second 1 each: 13 bytes, taken at once so
    // that a cut header changes nothing.
    const std::uint8_t* head = in.Take(13);
    if (!head) {
        return false;
    }
    const auto u32 = [](const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    };
    const std::uint32_t ring = u32(head);
    day_ = head[4];
    month_ = head[5];
    year_ = u32(head + 6);
    hour_ = head[10];
    minute_ = head[11];
    second_ = head[12];
    thresholds_ = FindTrophyRow(ring);
    if (!thresholds_) {
        return false;
    }
    ring_ = ring;
    if (!general_.Read(in)) {
        return false;
    }
    for (GTercioScore& t : tercios_) {
        std::uint32_t n = 0;
        if (!in.U32(n)) {
            return false;
        }
        // The number is taken from the file as it is, not checked against 1 to 3, so a later
        // lookup by number may find no tercio.
        t.SetTercio(n);
        if (!t.GetRecords().Read(in)) {
            return false;
        }
    }
    return true;
}

void GScoreCard::Write(GRecordWriter& out) const
{
    out.U32(ring_);
    out.U8(day_);
    out.U8(month_);
    out.U32(year_);
    out.U8(hour_);
    out.U8(minute_);
    out.U8(second_);
    general_.Write(out);
    for (const GTercioScore& t : tercios_) {
        out.U32(t.GetTercio());
        t.GetRecords().Write(out);
    }
}

std::size_t GScoreCard::FileSize() const
{
    std::size_t size = 13 + general_.FileSize();
    for (const GTercioScore& t : tercios_) {
        size += 4 + t.GetRecords().FileSize();
    }
    return size;
}

std::unique_ptr<GScoreCard> CreateScoreCard(std::uint32_t ring, const GDateTime* date)
{
    // Checked before construction, because the constructor would otherwise return an empty card
    // that AddCard refuses.
    if (!FindTrophyRow(ring)) {
        return nullptr;
    }
    return std::make_unique<GScoreCard>(ring, date);
}

bool DeleteScoreCard(std::unique_ptr<GScoreCard> card)
{
    // The by-value parameter owns the card and frees it when the call ends.
    return card != nullptr;
}
