#include "engine/core/j4MD4Hasher.h"

#include <cstring>

namespace {

constexpr uint32_t kInitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadLittleEndian(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLittleEndian(uint32_t v, uint8_t* p)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// F: y where x is set, else z. G: the majority of x, y, z. Both in their
// cheaper equivalent forms.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return ((y ^ z) & x) ^ z; }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | ((x | y) & z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }

// The MD4 compression function on one 64-byte block.
void Transform(uint32_t state[4], const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = LoadLittleEndian(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Round 1: words in order.
    for (int i = 0; i < 16; i += 4) {
        a = RotateLeft(a + F(b, c, d) + x[i], 3);
        d = RotateLeft(d + F(a, b, c) + x[i + 1], 7);
        c = RotateLeft(c + F(d, a, b) + x[i + 2], 11);
        b = RotateLeft(b + F(c, d, a) + x[i + 3], 19);
    }
    // Round 2: words by column.
    for (int i = 0; i < 4; ++i) {
        a = RotateLeft(a + G(b, c, d) + x[i] + 0x5a827999u, 3);
        d = RotateLeft(d + G(a, b, c) + x[i + 4] + 0x5a827999u, 5);
        c = RotateLeft(c + G(d, a, b) + x[i + 8] + 0x5a827999u, 9);
        b = RotateLeft(b + G(c, d, a) + x[i + 12] + 0x5a827999u, 13);
    }
    // Round 3: words in bit-reversed order.
    constexpr int kRound3Columns[4] = {0, 2, 1, 3};
    for (int i : kRound3Columns) {
        a = RotateLeft(a + H(b, c, d) + x[i] + 0x6ed9eba1u, 3);
        d = RotateLeft(d + H(a, b, c) + x[i + 8] + 0x6ed9eba1u, 9);
        c = RotateLeft(c + H(d, a, b) + x[i + 4] + 0x6ed9eba1u, 11);
        b = RotateLeft(b + H(c, d, a) + x[i + 12] + 0x6ed9eba1u, 15);
    }

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

uint32_t NameToID(const void* bytes, std::size_t length)
{
    // One pass without the context's buffering: whole blocks straight from
    // the input, then the tail with its padding and length in one or two
    // blocks on the stack. Most names fit in the single last block.
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t state[4] = {kInitialState[0], kInitialState[1], kInitialState[2], kInitialState[3]};
    std::size_t left = length;
    for (; left >= 64; left -= 64, p += 64) {
        Transform(state, p);
    }
    uint8_t tail[128] = {};
    if (left > 0) {
        std::memcpy(tail, p, left);
    }
    tail[left] = 0x80;
    const std::size_t tailSize = left < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(length) << 3;
    StoreLittleEndian(static_cast<uint32_t>(bits), tail + tailSize - 8);
    StoreLittleEndian(static_cast<uint32_t>(bits >> 32), tail + tailSize - 4);
    Transform(state, tail);
    if (tailSize == 128) {
        Transform(state, tail + 64);
    }
    return state[0] ^ state[1] ^ state[2] ^ state[3];
}

uint32_t NameToID(const char* name) { return NameToID(name ? name : "", name ? std::strlen(name) : 0); }

void j4MD4Hasher::Init()
{
    std::memcpy(state_, kInitialState, sizeof state_);
    bitCount_[0] = bitCount_[1] = 0;
    std::memset(buffer_, 0, sizeof buffer_);
}

void j4MD4Hasher::Update(const void* bytes, std::size_t n)
{
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    std::size_t index = (bitCount_[0] >> 3) & 0x3F;
    // The bit count is 64 bits in two words, modulo 2^64 as MD4 defines it.
    const uint64_t previous = (static_cast<uint64_t>(bitCount_[1]) << 32) | bitCount_[0];
    const uint64_t total = previous + (static_cast<uint64_t>(n) << 3);
    bitCount_[0] = static_cast<uint32_t>(total);
    bitCount_[1] = static_cast<uint32_t>(total >> 32);

    const std::size_t room = 64 - index;
    std::size_t i = 0;
    if (n >= room) {
        std::memcpy(buffer_ + index, input, room);
        Transform(state_, buffer_);
        for (i = room; i + 63 < n; i += 64) {
            Transform(state_, input + i);
        }
        index = 0;
    }
    if (n > i) {
        std::memcpy(buffer_ + index, input + i, n - i);
    }
}

void j4MD4Hasher::FinalDigest(uint8_t digest[16])
{
    uint8_t bits[8];
    StoreLittleEndian(bitCount_[0], bits);
    StoreLittleEndian(bitCount_[1], bits + 4);
    static const uint8_t kPadding[64] = {0x80};
    const std::size_t index = (bitCount_[0] >> 3) & 0x3F;
    Update(kPadding, index < 56 ? 56 - index : 120 - index);
    Update(bits, 8);
    for (int i = 0; i < 4; ++i) {
        StoreLittleEndian(state_[i], digest + 4 * i);
    }
    // Nothing of the hashed data stays behind in the context.
    std::memset(state_, 0, sizeof state_);
    std::memset(bitCount_, 0, sizeof bitCount_);
    std::memset(buffer_, 0, sizeof buffer_);
}

uint32_t j4MD4Hasher::FinalXor()
{
    uint8_t digest[16];
    FinalDigest(digest);
    return LoadLittleEndian(digest) ^ LoadLittleEndian(digest + 4) ^ LoadLittleEndian(digest + 8) ^
           LoadLittleEndian(digest + 12);
}
