#pragma once
// A player's score cards, the name of the book and the checksum of its score
// file as last read or written. The book owns its cards.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/GBase.h"
#include "game/records/GScoreCard.h"

class GRecordFiles;

class GScoreBook : public GBase {
public:
    // Score file header: magic, version, checksum, then the 256-byte name.
    static constexpr std::uint32_t kMagic = 0xAB666;
    static constexpr std::uint32_t kVersion = 258;
    static constexpr std::size_t kHeaderSize = 266;

    explicit GScoreBook(std::string_view name = {});

    const std::string& GetName() const { return name_; }
    // Keeps at most 255 bytes.
    void SetName(std::string_view name);

    // Takes the card. False (the card is freed) for null and for a card
    // whose ring has no trophy row: written, it would end the reading of the
    // file there and lose the cards after it.
    bool AddCard(std::unique_ptr<GScoreCard> card);
    // False when the book had no card.
    bool Clear();
    const std::vector<std::unique_ptr<GScoreCard>>& Cards() const { return cards_; }

    // Sums of the ears, and counts of the tails, of the cards whose ring
    // passes the filter: 0 every card, 1 rings 1-6, 2 rings 7-22; any other
    // filter passes none.
    std::uint32_t CountEars(std::uint32_t filter) const;
    std::uint32_t CountTails(std::uint32_t filter) const;

    // The score file's bytes and their checksum (of bytes 10 to the end).
    std::vector<std::uint8_t> Encode() const;
    static std::uint16_t ChecksumOf(std::span<const std::uint8_t> file);

    // Reads a score file: false, book unchanged, when it cannot be read or
    // its magic, version or checksum is wrong. Otherwise the name and the
    // cards replace the book's; reading stops at the first card that cannot
    // be read (a cut card, a ring without a trophy row), keeping the earlier.
    bool Load(const std::string& path, GRecordFiles& files);
    bool Decode(std::span<const std::uint8_t> file);
    // Writes the score file beside its path and renames it over it; false,
    // the old file untouched, when any step fails.
    bool Save(const std::string& path, GRecordFiles& files);

    std::uint16_t GetChecksum() const { return checksum_; }
    void SetChecksum(std::uint16_t checksum) { checksum_ = checksum; }

private:
    std::string name_;
    std::vector<std::unique_ptr<GScoreCard>> cards_;
    std::uint16_t checksum_ = 0;
};
