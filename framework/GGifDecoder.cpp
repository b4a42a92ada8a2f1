/*
 * Turns a GIF stream into full-screen RGBA images. LoadGif walks the file block by block,
 * remembering the global palette and the transparent index as they pass. An image block's data is
 * gathered into one buffer, unpacked by DecodeGifLzw into palette indices and painted by
 * ComposeGifFrame. A frame starts as a copy of the one composed before it, so blocks must be
 * handled in file order and the earlier frame must stay alive until the next is done.
 */
#include "framework/GGifDecoder.h"

#include <algorithm>
#include <cstring>

#include "framework/GFileBasic.h"
#include "framework/GImage.h"
#include "framework/GImageList.h"
#include "platform/debug.h"

namespace {

// GIF codes are at most 12 bits wide, so 2^12 = 4096 table entries cover every code.
constexpr int kMaxCodes = 4096;

// The row order of an image: straight, or the four interlace passes.
std::vector<std::int32_t> RowOrder(std::int32_t height, bool interlaced)
{
    std::vector<std::int32_t> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (std::int32_t r = 0; r < height; ++r) {
            rows.push_back(r);
        }
        return rows;
    }
    static constexpr std::int32_t kStart[4] = {0, 4, 2, 1};
    static constexpr std::int32_t kStep[4] = {8, 8, 4, 2};
    // With height 10 the passes give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9, so each row
    // comes up once.
    for (int pass = 0; pass < 4; ++pass) {
        for (std::int32_t r = kStart[pass]; r < height; r += kStep[pass]) {
            rows.push_back(r);
        }
    }
    return rows;
}

}  // namespace

// Cuts codes from a bit buffer, looks each one up in a string table that grows as decoding goes
// on, and writes the string's indices along the row order.
bool DecodeGifLzw(std::span<const std::uint8_t> data, int minCodeSize, std::int32_t width, std::int32_t height,
                  bool interlaced, std::vector<std::uint8_t>& indices)
{
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kGifMaxPixels || minCodeSize < 1 ||
        minCodeSize > 8) {
        return false;
    }
    const std::size_t total = static_cast<std::size_t>(width) * height;
    indices.assign(total, 255);
    const std::vector<std::int32_t> rows = RowOrder(height, interlaced);

    // Each table entry: its prefix code, last byte, first byte and length.
    std::uint16_t prefix[kMaxCodes];
    std::uint8_t suffix[kMaxCodes];
    std::uint8_t first[kMaxCodes];
    std::uint16_t length[kMaxCodes];
    // Codes below `clear` stand for single indices, and the first free code follows `end`. With
    // minCodeSize 2, code 4 clears, 5 ends, strings start at 6 and codes begin 3 bits wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int c = 0; c < clear; ++c) {
        suffix[c] = first[c] = static_cast<std::uint8_t>(c);
        length[c] = 1;
        prefix[c] = 0;
    }
    int next = clear + 2;
    int codeWidth = minCodeSize + 1;
    int previous = -1;  // -1: just cleared, no string

    std::uint8_t stack[kMaxCodes];
    std::size_t written = 0;  // indices produced so far
    std::int32_t row = 0, column = 0;
    std::uint8_t* out = indices.data();

    std::uint64_t bits = 0;
    int bitCount = 0;
    std::size_t in = 0;
    while (written < total) {
        while (bitCount < codeWidth && in < data.size()) {
            // Codes are packed from the low bit up, so a new byte goes above the bits still
            // waiting.
            bits |= static_cast<std::uint64_t>(data[in++]) << bitCount;
            bitCount += 8;
        }
        if (bitCount < codeWidth) {
            break;  // the data ended: keep what was decoded
        }
        const int code = static_cast<int>(bits & ((1u << codeWidth) - 1u));
        bits >>= codeWidth;
        bitCount -= codeWidth;

        // The old entries need no erasing: with `next` set back, they can't be reached until they
        // are written again.
        if (code == clear) {
            codeWidth = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) {
            break;
        }
        // The string of the code, and its first byte.
        int stringCode = code;
        std::uint8_t extra = 0;  // the byte appended for a code not yet in the table
        bool hasExtra = false;
        // A code equal to `next` names the entry about to be made: the previous string plus its
        // own first byte. If the previous string is 7 8, this code spells 7 8 7. Right after a
        // clear there is no previous string to build on, so it is an error.
        if (code >= next) {
            if (code != next || previous < 0) {
                return false;  // beyond the next free code
            }
            stringCode = previous;
            extra = first[previous];
            hasExtra = true;
        }
        const std::uint8_t head = first[stringCode];
        // The new entry is the previous string plus the first byte of the current one. The first
        // code after a clear adds nothing, and a full table stays in use unchanged until the next
        // clear.
        if (previous >= 0 && next < kMaxCodes) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = head;
            first[next] = first[previous];
            length[next] = static_cast<std::uint16_t>(length[previous] + 1);
            ++next;
            // With 3-bit codes, adding entry 7 makes `next` 8, so the following code is read 4
            // bits wide.
            if (next == (1 << codeWidth) && codeWidth < 12) {
                ++codeWidth;
            }
        }
        previous = code;

        // Spell the string backwards onto the stack, then copy it out.
        std::size_t n = length[stringCode];
        // Prefix links lead from the last byte to the first, so filling downwards leaves the
        // string in reading order at `top`. An entry is one byte longer than its prefix, so no
        // string outgrows the 4096-byte stack.
        std::size_t top = kMaxCodes;
        if (hasExtra) {
            stack[--top] = extra;
        }
        for (int c = stringCode;; c = prefix[c]) {
            stack[--top] = suffix[c];
            if (c < clear) {
                break;
            }
        }
        n += hasExtra ? 1 : 0;
        // Testing `written` for each index cuts off a string that runs past the image and keeps
        // `row` within `rows`.
        for (std::size_t i = 0; i < n && written < total; ++i) {
            out[static_cast<std::size_t>(rows[static_cast<std::size_t>(row)]) * width + column] = stack[top + i];
            ++written;
            if (++column == width) {
                column = 0;
                ++row;
            }
        }
    }
    return true;
}

std::unique_ptr<GImage> ComposeGifFrame(const std::vector<std::uint8_t>& indices, const GImage* previous,
                                        const GGifPalette& palette, std::int32_t screenWidth,
                                        std::int32_t screenHeight, const GGifRect& rect,
                                        std::optional<std::uint8_t> transparent, bool buildMipmaps)
{
    auto frame = std::make_unique<GImage>();
    if (!frame->Create(screenWidth, screenHeight, 4, false)) {
        return nullptr;
    }
    std::uint8_t* pixels = frame->GetPixels();
    const std::size_t bytes = static_cast<std::size_t>(frame->GetSize());
    if (previous && previous->GetPixels() && previous->GetSize() == frame->GetSize()) {
        std::memcpy(pixels, previous->GetPixels(), bytes);
    } else {
        std::memset(pixels, 255, bytes);
    }
    const std::size_t count = static_cast<std::size_t>(rect.width) * rect.height;
    // Only the part of the rectangle that lies on the screen is drawn.
    const std::int32_t rows = std::max(0, std::min(rect.height, screenHeight - rect.top));
    // On a screen 100 wide, a rectangle at left 90 with width 20 draws 10 columns; at left 120 it
    // draws none.
    const std::int32_t columns = std::max(0, std::min(rect.width, screenWidth - rect.left));
    if (indices.size() >= count && count > 0) {
        for (std::int32_t r = 0; r < rows; ++r) {
            // Position k of the walk takes index count - 1 - k.
            const std::uint8_t* index = indices.data() + (count - 1 - static_cast<std::size_t>(r) * rect.width);
            std::uint8_t* p = pixels + (static_cast<std::size_t>(rect.top + r) * screenWidth + rect.left) * 4;
            for (std::int32_t c = 0; c < columns; ++c, --index, p += 4) {
                const auto& colour = palette[*index];
                p[0] = colour[0];
                p[1] = colour[1];
                p[2] = colour[2];
                p[3] = transparent && *index == *transparent ? 0 : 255;
            }
        }
    }
    if (buildMipmaps) {
        frame->BuildMipmaps();
    }
    return frame;
}

namespace {

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool ReadPalette(GFileBasic* file, std::uint8_t packed, GGifPalette& palette)
{
    // The low three bits give 2 to 256 entries: 0 means 2, 7 means 256, which just fills `rgb`.
    // Entries past the count keep what the caller put there.
    const std::uint32_t entries = 2u << (packed & 7);
    std::uint8_t rgb[3 * 256];
    if (!file->Read(rgb, entries * 3)) {
        return false;
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
        palette[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255};
    }
    return true;
}

// Reads data sub-blocks up to the empty one; appends their bytes to `out`
// when it is given.
bool ReadSubBlocks(GFileBasic* file, std::vector<std::uint8_t>* out)
{
    std::uint8_t block[255];
    for (;;) {
        std::uint8_t size = 0;
        if (!file->Read(&size, 1)) {
            return false;
        }
        if (size == 0) {
            return true;
        }
        if (!file->Read(block, size)) {
            return false;
        }
        if (out) {
            out->insert(out->end(), block, block + size);
        }
    }
}

}  // namespace

bool GImageList::LoadGif(GFileBasic* file)
{
    std::uint8_t screen[13];
    if (!file || !file->Read(screen, sizeof screen) || std::memcmp(screen, "GIF", 3) != 0) {
        return false;
    }
    const char* name = file->GetName() ? file->GetName() : "";
    const std::int32_t screenWidth = Le16(screen + 6);
    const std::int32_t screenHeight = Le16(screen + 8);
    const std::uint8_t screenPacked = screen[10];

    GGifPalette global;
    // A grey ramp stands in when the file has no global palette, and fills the indices that a
    // short one leaves undefined.
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        global[static_cast<std::size_t>(i)] = {v, v, v, 255};
    }
    if ((screenPacked & 0x80) && !ReadPalette(file, screenPacked, global)) {
        return false;
    }
    // Both sides are 16-bit values, so the product needs 64 bits.
    const std::int64_t frameBytes = static_cast<std::int64_t>(screenWidth) * screenHeight * 4;
    if (static_cast<std::int64_t>(screenWidth) * screenHeight > kGifMaxPixels) {
        plat::DebugPrintf("GIF: %s: logical screen %dx%d is too large\n", name, screenWidth, screenHeight);
        return false;
    }

    std::optional<std::uint8_t> transparent;
    const GImage* previous = nullptr;
    std::int64_t used = 0;
    std::vector<std::uint8_t> lzw;
    std::vector<std::uint8_t> indices;
    for (;;) {
        std::uint8_t byte = 0;
        // The end of the file between blocks is the normal way out; a failed read inside a block
        // returns false instead.
        if (!file->Read(&byte, 1)) {
            return true;
        }
        if (byte == 0x21) {
            std::uint8_t label = 0;
            if (!file->Read(&label, 1)) {
                return false;
            }
            if (label == 0xF9) {
                // The six bytes are the block size, flags, a two-byte delay, the transparent index
                // and the terminator. Flag bit 0 tells whether the index counts.
                std::uint8_t control[6];
                if (!file->Read(control, sizeof control)) {
                    return false;
                }
                transparent = (control[1] & 1) ? std::optional<std::uint8_t>(control[4]) : std::nullopt;
            } else if (!ReadSubBlocks(file, nullptr)) {
                return false;
            }
        } else if (byte == 0x2C) {
            std::uint8_t descriptor[9];
            if (!file->Read(descriptor, sizeof descriptor)) {
                return false;
            }
            const GGifRect rect{Le16(descriptor), Le16(descriptor + 2), Le16(descriptor + 4), Le16(descriptor + 6)};
            const std::uint8_t packed = descriptor[8];
            GGifPalette local;
            const GGifPalette* palette = &global;
            if (packed & 0x80) {
                for (int i = 0; i < 256; ++i) {
                    const auto v = static_cast<std::uint8_t>(i);
                    local[static_cast<std::size_t>(i)] = {v, v, v, 255};
                }
                if (!ReadPalette(file, packed, local)) {
                    return false;
                }
                palette = &local;
            }
            std::uint8_t minCodeSize = 0;
            // ReadSubBlocks appends, so the previous image's data has to go first.
            lzw.clear();
            if (!file->Read(&minCodeSize, 1) || !ReadSubBlocks(file, &lzw)) {
                return false;
            }
            // The image's sub-blocks are already consumed, so after bad data the loop can go on at
            // the next block, and `previous` still names the last good frame.
            if (!DecodeGifLzw(lzw, minCodeSize, rect.width, rect.height, (packed & 0x40) != 0, indices)) {
                plat::DebugPrintf("GIF: %s: image %dx%d at %d,%d skipped (bad data)\n", name, rect.width,
                                  rect.height, rect.left, rect.top);
                continue;
            }
            // Create refuses a zero size, so without this test an empty screen would make the
            // whole load fail.
            if (frameBytes == 0) {
                continue;  // nothing of the image lies on an empty screen
            }
            // The total is checked before the frame is allocated. A 4096 × 4096 screen takes 64
            // MiB a frame, so four frames fit the limit and a fifth fails.
            used += frameBytes;
            if (used > kGifMaxFrameBytes) {
                plat::DebugPrintf("GIF: %s: too many frames\n", name);
                return false;
            }
            std::unique_ptr<GImage> frame =
                ComposeGifFrame(indices, previous, *palette, screenWidth, screenHeight, rect, transparent, true);
            if (!frame) {
                return false;
            }
            // The pointer is taken before release() empties `frame`. The list holds the image from
            // here on, which keeps `previous` valid for the next round.
            previous = frame.get();
            PushBack(frame.release());
        }
        // Any other byte (the trailer too) is passed over.
    }
}
