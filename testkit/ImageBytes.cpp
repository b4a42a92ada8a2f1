#include "testkit/ImageBytes.h"

#include <map>
#include <utility>

namespace testkit {

namespace {

void Le16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Palette(Bytes& out, const std::vector<std::array<std::uint8_t, 3>>& colours, int bits)
{
    for (int i = 0; i < (1 << bits); ++i) {
        const auto c = i < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(i)]
                                                             : std::array<std::uint8_t, 3>{0, 0, 0};
        out.insert(out.end(), c.begin(), c.end());
    }
}

}  // namespace

Bytes TgaBytes(int width, int height, const Bytes& rgba, const TgaOptions& options)
{
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(options.imageId.size()));
    out.push_back(options.colorMapLength ? 1 : 0);
    out.push_back(options.imageType);
    Le16(out, 0);
    Le16(out, options.colorMapLength);
    out.push_back(options.colorMapLength ? 24 : 0);
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, static_cast<unsigned>(width));
    Le16(out, static_cast<unsigned>(height));
    out.push_back(options.pixelDepth);
    out.push_back(options.descriptor);
    out.insert(out.end(), options.imageId.begin(), options.imageId.end());
    out.insert(out.end(), static_cast<std::size_t>(options.colorMapLength) * 3, 0x77);
    const std::size_t p = options.pixelDepth / 8u;
    for (std::size_t i = 0; i + p <= rgba.size(); i += p) {
        out.push_back(rgba[i + 2]);
        out.push_back(rgba[i + 1]);
        out.push_back(rgba[i]);
        for (std::size_t k = 3; k < p; ++k) {
            out.push_back(rgba[i + k]);
        }
    }
    return out;
}

Bytes GifLzw(const Bytes& indices, int minCodeSize, int clearEvery)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    Bytes out;
    std::uint32_t bits = 0;
    int count = 0;
    // The decoder's view: its next free code and code width. It adds an
    // entry for every code but the first after a clear, so it lags one code
    // behind the encoder's table; the code width follows the decoder.
    int decoderNext = clear + 2;
    int width = minCodeSize + 1;
    int sinceClear = 0;
    auto put = [&](int code) {
        bits |= static_cast<std::uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
        if (code == clear) {
            decoderNext = clear + 2;
            width = minCodeSize + 1;
            sinceClear = 0;
            return;
        }
        if (sinceClear++ > 0 && decoderNext < 4096) {
            ++decoderNext;
            if (decoderNext == (1 << width) && width < 12) {
                ++width;
            }
        }
    };
    std::map<std::pair<int, std::uint8_t>, int> table;
    int next = clear + 2;
    auto reset = [&] {
        put(clear);
        table.clear();
        next = clear + 2;
    };
    reset();
    int current = -1;
    for (std::uint8_t b : indices) {
        if (current < 0) {
            current = b;
            continue;
        }
        const auto it = table.find({current, b});
        if (it != table.end()) {
            current = it->second;
            continue;
        }
        put(current);
        if (next < 4096) {
            table[{current, b}] = next++;
        }
        current = b;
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
    bytes_.push_back(0);  // packed: set by GlobalPalette
    bytes_.push_back(0);
    bytes_.push_back(0);
}

GifBuilder& GifBuilder::GlobalPalette(const std::vector<std::array<std::uint8_t, 3>>& colours, int bits)
{
    bytes_[10] = static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1));
    Palette(bytes_, colours, bits);
    return *this;
}

GifBuilder& GifBuilder::Transparent(std::optional<std::uint8_t> index)
{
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
                              bool interlaced, const std::vector<std::array<std::uint8_t, 3>>* localPalette,
                              int localBits)
{
    bytes_.push_back(0x2C);
    Le16(bytes_, static_cast<unsigned>(left));
    Le16(bytes_, static_cast<unsigned>(top));
    Le16(bytes_, static_cast<unsigned>(width));
    Le16(bytes_, static_cast<unsigned>(height));
    std::uint8_t packed = interlaced ? 0x40 : 0;
    if (localPalette) {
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

Bytes GifBuilder::Build() const
{
    Bytes out = bytes_;
    out.push_back(0x3B);
    return out;
}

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

}  // namespace testkit
