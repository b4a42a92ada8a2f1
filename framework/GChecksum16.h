#pragma once
// The 16-bit checksum of the save files: each byte b folds into the value c as
// c = T16[(c ^ b) & 0xFF] ^ (c >> 8), T16 being the low 16 bits of the
// reflected CRC-32 table (polynomial 0xEDB88320). No inversion at either end,
// so a checksum can be carried over several calls.
#include <cstddef>
#include <cstdint>

#include "framework/GBase.h"

class GFileBasic;

class GChecksum16 : public GBase {
public:
    void Reset() { value_ = 0; }
    std::uint16_t Get() const { return value_; }
    void Set(std::uint16_t value) { value_ = value; }

    // Folds `length` bytes of the file (all of it when -1) from byte `start`.
    // False when the seek or a read fails; the value is meaningless then.
    bool AddFile(GFileBasic* file, std::int32_t length, std::int32_t start);

    // Folds bytes from memory.
    void AddBytes(const void* data, std::size_t size);

private:
    std::uint16_t value_ = 0;
};
