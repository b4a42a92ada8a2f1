/*
 * Builds the bytes of profile and score files field by field, so that tests can compare them with
 * what the game wrote. Builder appends the fields in file order with an empty checksum, and Sealed
 * then fills that in, so it has to come last, after any change to the bytes. StoredChecksum reads
 * the field back without working it out again.
 */
#pragma once
// Save-file bytes laid out by hand for the tests, and the checksum worked
// from a reflected CRC-32 table built here.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace recordtest {

using Bytes = std::vector<std::uint8_t>;

inline std::uint16_t Checksum(const Bytes& file)
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0u);
        }
        table[i] = c;
    }
    std::uint16_t crc = 0;
    // Bytes 0 to 9 hold the magic, the version and the checksum itself, so damage to them does not
    // change the sum.
    for (std::size_t i = 10; i < file.size(); ++i) {
        crc = static_cast<std::uint16_t>((table[(crc ^ file[i]) & 0xFF] & 0xFFFF) ^ (crc >> 8));
    }
    return crc;
}

struct Builder {
    Bytes b;
    Builder& U8(std::uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    // The low byte goes first, so 0x0102 is stored as 02 01; U32 is built on this and keeps the
    // same order.
    Builder& U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Builder& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Builder& Name(std::string_view text)
    {
        for (std::size_t i = 0; i < 256; ++i) {
            // Shorter text is filled up with zeros and longer text is cut, so the field always
            // takes 256 bytes.
            b.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
        }
        return *this;
    }
    struct Record {
        std::uint32_t item;
        std::uint8_t timing, place, count, distance;
    };
    Builder& List(std::initializer_list<Record> records)
    {
        U32(static_cast<std::uint32_t>(records.size()));
        for (const Record& r : records) {
            U32(r.item).U8(r.timing).U8(r.place).U8(r.count).U8(r.distance);
        }
        return *this;
    }
    Builder& CardHead(std::uint32_t ring, std::uint8_t day = 0, std::uint8_t month = 0, std::uint32_t year = 0,
                      std::uint8_t hour = 0, std::uint8_t minute = 0, std::uint8_t second = 0)
    {
        return U32(ring).U8(day).U8(month).U32(year).U8(hour).U8(minute).U8(second);
    }
};

// Stores the checksum of bytes 10 to the end at offset 8.
inline Bytes Sealed(Bytes file)
{
    const std::uint16_t sum = Checksum(file);
    // The file needs at least 10 bytes.
    file[8] = sum & 0xFF;
    file[9] = sum >> 8;
    return file;
}

inline Bytes ScoreHeader(std::string_view name)
{
    return Builder().U32(0xAB666).U32(258).U16(0).Name(name).b;
}

inline std::uint16_t StoredChecksum(const Bytes& file)
{
    return static_cast<std::uint16_t>(file[8] | (file[9] << 8));
}

}  // namespace recordtest
