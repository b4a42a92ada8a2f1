/*
 * Packs palette indices into GIF's variable-width LZW codes and lays out the blocks of a GIF file
 * around them. GifLzw finds repeated strings through CodeTable and writes codes low bit first,
 * widening them in step with what a decoder would know by then. GifBuilder appends each piece to
 * one byte buffer, so the order of calls is the order in the file: the global palette directly
 * after construction, each Transparent before its image. Build copies the buffer and adds the
 * trailer.
 */
#include "gamedata/GifEncoder.h"

#include <algorithm>

namespace gamedata {

namespace {

// Low byte first, as GIF stores its sizes: 320 (0x0140) becomes 0x40, 0x01. Bits above the
// sixteenth are lost.
void Le16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Writes exactly 2^bits entries, because a reader works out the table's length from the bits
// alone. Five colours at 3 bits give 8 entries, 24 bytes, the last three black; colours beyond the
// count are left out.
void Palette(Bytes& out, const std::vector<GifColour>& colours, int bits)
{
    for (int i = 0; i < (1 << bits); ++i) {
        const GifColour c = i < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(i)]
                                                                  : GifColour{0, 0, 0};
        out.insert(out.end(), c.begin(), c.end());
    }
}

// The coder's string table: (prefix code, next index) → code, open
// addressing over a power-of-two table well above the 4096 codes GIF allows.
class CodeTable {
public:
    CodeTable() : keys_(kSize, kEmpty), codes_(kSize, 0) {}

    // Resetting the keys is enough: a code is read only after its key has matched, so old codes
    // are never seen.
    void Clear() { std::fill(keys_.begin(), keys_.end(), kEmpty); }
    int Find(int prefix, std::uint8_t index) const
    {
        const std::uint32_t key = Key(prefix, index);
        // Steps to the next slot on a collision and wraps at the end. The search ends because at
        // most about 4,000 of the 16384 slots fill up between clears, so an empty one is always
        // met.
        for (std::uint32_t slot = Hash(key);; slot = (slot + 1) & (kSize - 1)) {
            if (keys_[slot] == kEmpty) {
                return -1;
            }
            if (keys_[slot] == key) {
                return codes_[slot];
            }
        }
    }
    // The pair must not be in the table yet; GifLzw adds one only after Find has returned -1.
    void Add(int prefix, std::uint8_t index, int code)
    {
        const std::uint32_t key = Key(prefix, index);
        std::uint32_t slot = Hash(key);
        while (keys_[slot] != kEmpty) {
            slot = (slot + 1) & (kSize - 1);
        }
        keys_[slot] = key;
        codes_[slot] = static_cast<std::uint16_t>(code);
    }

private:
    static constexpr std::uint32_t kSize = 16384;
    // No real key can equal this: prefixes stay below 4096, so keys stay below 2^20.
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static std::uint32_t Key(int prefix, std::uint8_t index) { return static_cast<std::uint32_t>(prefix) << 8 | index; }
    // Multiplicative hashing: the shift keeps the top 14 bits of the product, one value for each
    // of the 16384 slots.
    static std::uint32_t Hash(std::uint32_t key) { return (key * 2654435761u) >> 18; }

    std::vector<std::uint32_t> keys_;
    std::vector<std::uint16_t> codes_;
};

}  // namespace

// Each index must be below 2^minCodeSize, or it would be taken for the clear or end code. Size 8
// makes these 256 and 257, with strings from 258. The indices 5, 5, 5 become the codes 256, 5,
// 258, 257: the second 5 is not found after the first, which adds (5, 5) as 258, and the third
// then matches it. Empty input gives just clear and end.
Bytes GifLzw(const Bytes& indices, int minCodeSize, int clearEvery)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    Bytes out;
    out.reserve(indices.size() / 2 + 16);
    std::uint32_t bits = 0;
    int count = 0;
    // The decoder's view: its next free code and code width. It adds an
    // entry for every code but the first after a clear, so it lags one code
    // behind the encoder's table; the code width follows the decoder.
    int decoderNext = clear + 2;
    int width = minCodeSize + 1;
    int sinceClear = 0;
    auto put = [&](int code) {
        // At most 7 bits wait here from before and a code has at most 12, so 32 bits are ample.
        bits |= static_cast<std::uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
        // The clear code itself still goes out at the old width; only the codes after it start
        // again at the smallest.
        if (code == clear) {
            decoderNext = clear + 2;
            width = minCodeSize + 1;
            sinceClear = 0;
            return;
        }
        // At code size 8 the decoder starts at 258 and adds nothing for the first code, so it
        // reaches 512 after 255 codes, and the 256th is the first to take 10 bits.
        if (sinceClear++ > 0 && decoderNext < 4096) {
            ++decoderNext;
            if (decoderNext == (1 << width) && width < 12) {
                ++width;
            }
        }
    };
    CodeTable table;
    int next = clear + 2;
    auto reset = [&] {
        put(clear);
        table.Clear();
        next = clear + 2;
    };
    reset();
    // -1 means that no string is open, at the start and after each clear.
    int current = -1;
    for (std::uint8_t b : indices) {
        if (current < 0) {
            current = b;
            continue;
        }
        const int found = table.Find(current, b);
        if (found >= 0) {
            current = found;
            continue;
        }
        put(current);
        if (next < 4096) {
            table.Add(current, b, next++);
        }
        current = b;
        // The table is cleared before its codes run out. The open string, by now just b, has to go
        // out first, since the table that follows starts with no string pending.
        if ((clearEvery && sinceClear >= clearEvery) || next >= 4095) {
            put(current);
            current = -1;
            reset();
        }
    }
    if (current >= 0) {
        put(current);
    }
    put(end);
    // Sends the last incomplete byte, its unused high bits zero.
    if (count > 0) {
        out.push_back(static_cast<std::uint8_t>(bits));
    }
    return out;
}

GifBuilder::GifBuilder(int screenWidth, int screenHeight)
{
    const char* head = "GIF89a";
    bytes_.assign(head, head + 6);
    Le16(bytes_, static_cast<unsigned>(screenWidth));
    Le16(bytes_, static_cast<unsigned>(screenHeight));
    // Lands at offset 10, after six signature bytes and two 16-bit sizes; GlobalPalette overwrites
    // it there.
    bytes_.push_back(0);  // packed: set by GlobalPalette
    bytes_.push_back(0);
    bytes_.push_back(0);
}

// Call it once, before any other block, as the table is appended where the buffer ends. Bits run
// from 1 to 8 and are stored less one, in two fields beside the 0x80 flag: 8 gives 0xF7.
GifBuilder& GifBuilder::GlobalPalette(const std::vector<GifColour>& colours, int bits)
{
    bytes_[10] = static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1));
    Palette(bytes_, colours, bits);
    return *this;
}

GifBuilder& GifBuilder::Transparent(std::optional<std::uint8_t> index)
{
    // Without an index the flag is 0 and the index byte a mere filler. The two zeros before that
    // byte are the delay.
    const Bytes control = {0x21, 0xF9, 4, static_cast<std::uint8_t>(index ? 1 : 0), 0, 0, index.value_or(0), 0};
    bytes_.insert(bytes_.end(), control.begin(), control.end());
    return *this;
}

GifBuilder& GifBuilder::Comment(const std::string& text)
{
    bytes_.push_back(0x21);
    bytes_.push_back(0xFE);
    AppendBlocks(bytes_, Bytes(text.begin(), text.end()));
    return *this;
}

GifBuilder& GifBuilder::Image(int left, int top, int width, int height, const Bytes& indices, int minCodeSize,
                              bool interlaced, const std::vector<GifColour>* localPalette, int localBits)
{
    bytes_.push_back(0x2C);
    Le16(bytes_, static_cast<unsigned>(left));
    Le16(bytes_, static_cast<unsigned>(top));
    Le16(bytes_, static_cast<unsigned>(width));
    Le16(bytes_, static_cast<unsigned>(height));
    std::uint8_t packed = interlaced ? 0x40 : 0;
    if (localPalette) {
        // The flag 0x80 announces a local table and the low bits hold its size less one: 4 bits
        // give 0x83. The table must then follow this byte directly.
        packed |= static_cast<std::uint8_t>(0x80 | (localBits - 1));
    }
    bytes_.push_back(packed);
    if (localPalette) {
        Palette(bytes_, *localPalette, localBits);
    }
    bytes_.push_back(static_cast<std::uint8_t>(minCodeSize));
    AppendBlocks(bytes_, GifLzw(indices, minCodeSize));
    return *this;
}

// The data must have been coded with the same minCodeSize. The zero byte means no local palette
// and no interlacing.
GifBuilder& GifBuilder::RawImage(int left, int top, int width, int height, int minCodeSize, const Bytes& lzw)
{
    bytes_.push_back(0x2C);
    Le16(bytes_, static_cast<unsigned>(left));
    Le16(bytes_, static_cast<unsigned>(top));
    Le16(bytes_, static_cast<unsigned>(width));
    Le16(bytes_, static_cast<unsigned>(height));
    bytes_.push_back(0);
    bytes_.push_back(static_cast<std::uint8_t>(minCodeSize));
    AppendBlocks(bytes_, lzw);
    return *this;
}

// Works on a copy, so the builder can take more pieces and be built again.
Bytes GifBuilder::Build() const
{
    Bytes out = bytes_;
    out.push_back(0x3B);
    return out;
}

// Each block starts with a one-byte length, hence at most 255 bytes: 600 bytes become blocks of
// 255, 255 and 90. The zero length ends the chain, and is all that is written for empty data.
void GifBuilder::AppendBlocks(Bytes& out, const Bytes& data)
{
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                   data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
}

}  // namespace gamedata
