/*
 * Folds bytes from memory or from a file into one running 16-bit value, sixteen at a time where
 * possible and singly for the remainder. AddFile seeks, reads blocks into a stack buffer and hands
 * each to AddBytes, so both routes give the same value for the same bytes. The value carries over
 * between calls until Reset or Set, so how the data is split doesn't change the result.
 */
#include "framework/GChecksum16.h"

#include <array>
#include <cstring>
#include <vector>

#include "framework/GFileBasic.h"

namespace {

// Table k gives the effect of a byte followed by k more bytes, so that 16
// bytes fold with 16 look-ups of which only the first two depend on the
// running value (the fold is linear over GF(2), like any CRC).
constexpr std::size_t kSlice = 16;

struct Tables {
    std::array<std::array<std::uint16_t, 256>, kSlice> t{};

    Tables()
    {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[0][i] = static_cast<std::uint16_t>(c);
        }
        // Each table pushes the previous one's entries through one more zero byte, so the tables
        // must be filled in rising order of k.
        for (std::size_t k = 1; k < t.size(); ++k) {
            for (std::size_t i = 0; i < 256; ++i) {
                const std::uint16_t prev = t[k - 1][i];
                t[k][i] = static_cast<std::uint16_t>(t[0][prev & 0xFF] ^ (prev >> 8));
            }
        }
    }
};

const Tables& Table()
{
    static const Tables tables;
    return tables;
}

}  // namespace

void GChecksum16::AddBytes(const void* data, std::size_t size)
{
    const auto& t = Table().t;
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint16_t c = value_;
    while (size >= kSlice) {
        std::uint32_t rest = 0;
        // Byte k has 15 - k bytes after it in the block: p[2] uses table 13 and p[15] table 0.
        for (std::size_t k = 2; k < kSlice; ++k) {
            rest ^= t[kSlice - 1 - k][p[k]];
        }
        // Each byte shifts the value right by 8 bits, so its 16 bits are used up after p[0] and
        // p[1].
        const std::uint32_t lo = static_cast<std::uint32_t>(p[0] | (p[1] << 8)) ^ c;
        c = static_cast<std::uint16_t>(t[kSlice - 1][lo & 0xFF] ^ t[kSlice - 2][lo >> 8] ^ rest);
        p += kSlice;
        size -= kSlice;
    }
    while (size--) {
        c = static_cast<std::uint16_t>(t[0][(c ^ *p++) & 0xFF] ^ (c >> 8));
    }
    value_ = c;
}

bool GChecksum16::AddFile(GFileBasic* file, std::int32_t length, std::int32_t start)
{
    if (!file) {
        return false;
    }
    // Length -1 takes the whole size, counted from start, so it belongs with start 0.
    const std::int32_t n = length == -1 ? file->GetSize() : length;
    if (n < 0 || !file->Seek(start)) {
        return false;
    }
    constexpr std::uint32_t kBlock = 1024;
    unsigned char buffer[kBlock];
    for (std::int32_t i = 0; i < n / static_cast<std::int32_t>(kBlock); ++i) {
        if (!file->Read(buffer, kBlock)) {
            return false;
        }
        AddBytes(buffer, kBlock);
    }
    // A length of 2500 gives two blocks of 1024 and a rest of 452; a multiple of 1024 ends with a
    // read of 0 bytes.
    const std::uint32_t rest = static_cast<std::uint32_t>(n) % kBlock;
    if (!file->Read(buffer, rest)) {
        return false;
    }
    AddBytes(buffer, rest);
    return true;
}
