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

inline void Step1(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) { a = RotateLeft(a + F(b, c, d) + x, s); }
inline void Step2(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s)
{
    a = RotateLeft(a + G(b, c, d) + x + 0x5a827999u, s);
}
inline void Step3(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s)
{
    a = RotateLeft(a + H(b, c, d) + x + 0x6ed9eba1u, s);
}

// The MD4 compression function on one 64-byte block, written out step by step
// as RFC 1320 lists it.
void Transform(uint32_t state[4], const uint8_t* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = LoadLittleEndian(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    Step1(a, b, c, d, x[0], 3);   Step1(d, a, b, c, x[1], 7);   Step1(c, d, a, b, x[2], 11);  Step1(b, c, d, a, x[3], 19);
    Step1(a, b, c, d, x[4], 3);   Step1(d, a, b, c, x[5], 7);   Step1(c, d, a, b, x[6], 11);  Step1(b, c, d, a, x[7], 19);
    Step1(a, b, c, d, x[8], 3);   Step1(d, a, b, c, x[9], 7);   Step1(c, d, a, b, x[10], 11); Step1(b, c, d, a, x[11], 19);
    Step1(a, b, c, d, x[12], 3);  Step1(d, a, b, c, x[13], 7);  Step1(c, d, a, b, x[14], 11); Step1(b, c, d, a, x[15], 19);

    Step2(a, b, c, d, x[0], 3);   Step2(d, a, b, c, x[4], 5);   Step2(c, d, a, b, x[8], 9);   Step2(b, c, d, a, x[12], 13);
    Step2(a, b, c, d, x[1], 3);   Step2(d, a, b, c, x[5], 5);   Step2(c, d, a, b, x[9], 9);   Step2(b, c, d, a, x[13], 13);
    Step2(a, b, c, d, x[2], 3);   Step2(d, a, b, c, x[6], 5);   Step2(c, d, a, b, x[10], 9);  Step2(b, c, d, a, x[14], 13);
    Step2(a, b, c, d, x[3], 3);   Step2(d, a, b, c, x[7], 5);   Step2(c, d, a, b, x[11], 9);  Step2(b, c, d, a, x[15], 13);

    Step3(a, b, c, d, x[0], 3);   Step3(d, a, b, c, x[8], 9);   Step3(c, d, a, b, x[4], 11);  Step3(b, c, d, a, x[12], 15);
    Step3(a, b, c, d, x[2], 3);   Step3(d, a, b, c, x[10], 9);  Step3(c, d, a, b, x[6], 11);  Step3(b, c, d, a, x[14], 15);
    Step3(a, b, c, d, x[1], 3);   Step3(d, a, b, c, x[9], 9);   Step3(c, d, a, b, x[5], 11);  Step3(b, c, d, a, x[13], 15);
    Step3(a, b, c, d, x[3], 3);   Step3(d, a, b, c, x[11], 9);  Step3(c, d, a, b, x[7], 11);  Step3(b, c, d, a, x[15], 15);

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
    const uint64_t total = ((static_cast<uint64_t>(bitCount_[1]) << 32) | bitCount_[0]) + (static_cast<uint64_t>(n) << 3);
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
