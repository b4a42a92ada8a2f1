#pragma once
// Reads numbers off the fuzzer's bytes for the numeric targets; past the
// end every read gives 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace fuzz {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A small signed value, byte / 16.
    float Small() { return static_cast<float>(static_cast<std::int8_t>(Byte())) / 16.0f; }
    // Any kind of value: ordinary ones, and 0, negatives, tiny, huge,
    // infinite and non-numbers.
    float Any()
    {
        static constexpr float kSpecial[] = {0.0f, -1.0f, 1e-30f, 1e30f, -1e30f,
                                             std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::quiet_NaN(), 1e-6f};
        const std::uint8_t b = Byte();
        if (b >= 0xF8) {
            return kSpecial[b - 0xF8];
        }
        return static_cast<float>(b) / 8.0f + 0.01f;
    }
    bool Done() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
