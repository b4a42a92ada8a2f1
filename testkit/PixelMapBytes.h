#pragma once
// Pixel-map fixtures for engine tests and fuzz seeds: TGA files whose texel
// bytes are given exactly as the file stores them, and a j4FileStream that
// reads from bytes in memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/j4FileStream.h"

namespace testkit {

struct RawTga {
    std::uint8_t imageType = 2;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::uint8_t depth = 32;
    std::uint8_t descriptor = 0;
    std::string imageId;
    // A colour map (type 1 when not empty): entries of mapBits bits, the
    // first at index mapFirst.
    std::vector<std::uint8_t> colorMap;
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapBits = 24;
    // The texel bytes in file order.
    std::vector<std::uint8_t> texels;

    std::string Bytes() const
    {
        std::string out(18, '\0');
        out[0] = static_cast<char>(imageId.size());
        out[1] = colorMap.empty() ? 0 : 1;
        out[2] = static_cast<char>(imageType);
        out[3] = static_cast<char>(mapFirst & 0xFF);
        out[4] = static_cast<char>(mapFirst >> 8);
        out[5] = static_cast<char>(mapLength & 0xFF);
        out[6] = static_cast<char>(mapLength >> 8);
        out[7] = static_cast<char>(colorMap.empty() ? 0 : mapBits);
        out[12] = static_cast<char>(width & 0xFF);
        out[13] = static_cast<char>(width >> 8);
        out[14] = static_cast<char>(height & 0xFF);
        out[15] = static_cast<char>(height >> 8);
        out[16] = static_cast<char>(depth);
        out[17] = static_cast<char>(descriptor);
        out += imageId;
        out.append(colorMap.begin(), colorMap.end());
        out.append(texels.begin(), texels.end());
        return out;
    }
};

// A j4FileStream open for reading over a copy of bytes. Create it with new
// and give it back with Release, as every engine file.
class MemoryStream : public j4FileStream {
public:
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t n) override
    {
        if (closed_) {
            return 0;
        }
        const std::size_t count = std::min(n, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return count;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    bool Seek(std::int64_t, int) override { return false; }
    int GetState() override
    {
        return closed_ ? StateClosed : position_ < bytes_.size() ? StateReading : StateEnd;
    }
    std::int64_t Tell() override { return static_cast<std::int64_t>(position_); }
    bool Close() override
    {
        const bool was = !closed_;
        closed_ = true;
        return was;
    }
    std::uint64_t Remaining() override { return closed_ ? 0 : bytes_.size() - position_; }

private:
    std::string bytes_;
    std::size_t position_ = 0;
    bool closed_ = false;
};

}  // namespace testkit
