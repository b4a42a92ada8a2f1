#pragma once
// j4BitSet: a set of small bit numbers kept as a window of 32-bit words from
// the word of the lowest bit ever set to the word of the highest. The
// visibility sets use it: each transform listed by a potentially visible set
// holds the numbers of the sets it can be seen from, and each frame the
// numbers of the sets around the camera are intersected with them.
//
// Bit numbers stay below 65536 (the sets are numbered in 16 bits); a larger
// one is refused, so one bad number cannot make the window enormous.
#include <cstdint>
#include <vector>

class j4GraphReader;
class j4GraphWriter;

class j4BitSet {
public:
    static constexpr std::uint32_t kBitLimit = 65536;

    // Adds bit n, growing the window to reach it. False, with a debugger
    // line and nothing changed, for n of kBitLimit or more.
    bool SetBit(std::uint32_t n);
    bool TestBit(std::uint32_t n) const;
    // Zeroes every word; the window and its bounds stay.
    void ClearBits();
    // True when some bit is set in both.
    static bool Intersects(const j4BitSet& a, const j4BitSet& b);

    // "DWordAmount", "FirstBit", "LastBit", then the words without names.
    // Reading refuses (false, the set unchanged) bounds that do not describe
    // a window of that many words below kBitLimit.
    bool Read(j4GraphReader* reader);
    bool Write(j4GraphWriter* writer) const;

    bool Empty() const { return words_.empty(); }
    std::uint32_t FirstBit() const { return firstBit_; }
    std::uint32_t LastBit() const { return lastBit_; }
    std::uint32_t DWordAmount() const { return static_cast<std::uint32_t>(words_.size()); }
    // Word i holds bits 32 * (FirstBit / 32 + i) up to 31 more.
    const std::vector<std::uint32_t>& Words() const { return words_; }

private:
    std::uint32_t firstBit_ = 0;
    std::uint32_t lastBit_ = 0;
    std::vector<std::uint32_t> words_;
};
