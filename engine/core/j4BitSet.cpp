/*
 * Keeps a set of bit numbers in a window of 32-bit words whose first word stands for word
 * firstBit_ / 32 of the whole range. Lookups subtract that base, so firstBit_, lastBit_ and words_
 * have to change together. An empty words_ means there is no window, and the bounds then carry no
 * meaning.
 */
#include "engine/core/j4BitSet.h"

#include <algorithm>

#include "engine/core/j4GraphStream.h"
#include "platform/debug.h"

bool j4BitSet::SetBit(std::uint32_t n)
{
    if (n >= kBitLimit) {
        plat::DebugPrintf("j4BitSet::SetBit: bit %u is beyond the limit of %u\n", n, kBitLimit);
        return false;
    }
    const std::uint32_t w = n / 32;
    if (words_.empty()) {
        words_.assign(1, 0u);
        firstBit_ = lastBit_ = n;
    }
    const std::uint32_t f = firstBit_ / 32;
    const std::uint32_t l = lastBit_ / 32;
    // The window grows before the bounds move, since the growth is measured from the old ones.
    // With only bit 70 set, adding bit 5 puts two zero words in front; adding bit 100 afterwards
    // resizes to 3 - 0 + 1 = 4 words.
    if (w > l) {
        words_.resize(w - f + 1, 0u);
    } else if (w < f) {
        words_.insert(words_.begin(), f - w, 0u);
    }
    firstBit_ = std::min(firstBit_, n);
    lastBit_ = std::max(lastBit_, n);
    words_[w - firstBit_ / 32] |= 1u << (n % 32);
    return true;
}

bool j4BitSet::TestBit(std::uint32_t n) const
{
    // Without the empty test, bounds of 0 would let bits 0 to 31 index an empty vector.
    if (words_.empty() || n < firstBit_ / 32 * 32 || n / 32 > lastBit_ / 32) {
        return false;
    }
    return (words_[n / 32 - firstBit_ / 32] >> (n % 32) & 1u) != 0;
}

void j4BitSet::ClearBits()
{
    std::fill(words_.begin(), words_.end(), 0u);
}

bool j4BitSet::Intersects(const j4BitSet& a, const j4BitSet& b)
{
    if (a.words_.empty() || b.words_.empty() || a.lastBit_ < b.firstBit_ || b.lastBit_ < a.firstBit_) {
        return false;
    }
    // Only the words both windows hold can share a bit.
    const std::uint32_t first = std::max(a.firstBit_, b.firstBit_) / 32;
    // With bounds 10 to 70 and 64 to 200 only word 2 is compared, at index 2 in a and index 0 in
    // b.
    const std::uint32_t last = std::min(a.lastBit_, b.lastBit_) / 32;
    const std::uint32_t aBase = a.firstBit_ / 32;
    const std::uint32_t bBase = b.firstBit_ / 32;
    for (std::uint32_t w = first; w <= last; ++w) {
        if ((a.words_[w - aBase] & b.words_[w - bBase]) != 0) {
            return true;
        }
    }
    return false;
}

bool j4BitSet::Read(j4GraphReader* reader)
{
    std::uint32_t amount = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (!reader->Read("DWordAmount", &amount, 1) || !reader->Read("FirstBit", &first, 1) ||
        !reader->Read("LastBit", &last, 1)) {
        plat::DebugPrintf("j4BitSet::Read: %s: the bounds cannot be read\n", reader->GetFileName());
        return false;
    }
    if (amount == 0) {
        *this = j4BitSet();
        return true;
    }
    // Having first <= last keeps the subtraction from wrapping, and the limit caps the window at
    // 2048 words before it is allocated. Bits 40 to 100 need 3 - 1 + 1 = 3 words.
    if (last >= kBitLimit || first > last || amount != last / 32 - first / 32 + 1) {
        plat::DebugPrintf("j4BitSet::Read: %s: %u words do not fit bits %u to %u\n", reader->GetFileName(), amount,
                          first, last);
        return false;
    }
    std::vector<std::uint32_t> words(amount);
    if (!reader->Read(nullptr, words.data(), static_cast<int>(amount))) {
        plat::DebugPrintf("j4BitSet::Read: %s: %u words cannot be read\n", reader->GetFileName(), amount);
        return false;
    }
    firstBit_ = first;
    lastBit_ = last;
    words_ = std::move(words);
    return true;
}

bool j4BitSet::Write(j4GraphWriter* writer) const
{
    const std::uint32_t amount = DWordAmount();
    bool ok = writer->Write("DWordAmount", &amount, 1);
    ok = writer->Write("FirstBit", &firstBit_, 1) && ok;
    ok = writer->Write("LastBit", &lastBit_, 1) && ok;
    if (amount > 0) {
        ok = writer->Write(nullptr, words_.data(), static_cast<int>(amount)) && ok;
    }
    return ok;
}
