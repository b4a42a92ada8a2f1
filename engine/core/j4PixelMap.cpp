/*
 * Reads and writes uncompressed TGA images as tightly packed texels, converts between a few texel
 * formats and builds mipmap chains. The reader checks the header, then takes image id, colour map
 * and pixels in file order without seeking. Pixel blocks come from AllocatePixelMap, and on
 * success the caller owns them and returns them through FreePixelMap. Rows in memory run from the
 * top down. The levels of a mipmap chain lie one after another in a single block, each averaged
 * from the level before it.
 */
#include "engine/core/j4PixelMap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/j4FileStream.h"
#include "platform/debug.h"

// The format value is the index into this list, so the order must follow the format constants. The
// null ends the list.
const char* const j4PixelFormatNames[] = {
    "Undefined", "Palette8", "Alpha8",   "Intensity8", "RGB332",   "YIQ442",        "AlphaIntensity44",
    "RGB565",    "BGR565",   "ARGB1555", "ABGR1555",   "ARGB4444", "ABGR4444",      "ARGB8332",
    "AYIQ8422",  "AlphaPalette88", "AlphaIntensity88", "RGB888",   "ARGB8888",      "ABGR8888",
    "RGBA8888",  "BGRA8888", nullptr,
};

const char* const j4FilterModeNames[] = {
    "Nearest", "Linear", "NearestMipmapNearest", "LinearMipmapNearest", "NearestMipmapLinear", "LinearMipmapLinear",
    nullptr,
};

namespace {

constexpr std::size_t kTgaHeaderSize = 18;
constexpr int kPaletteEntries = 256;

std::uint16_t Le16(const std::uint8_t* p)
{
    // Put together from single bytes, so the result does not depend on the byte order of the
    // machine.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void PutLe16(std::uint8_t* p, std::uint32_t v)
{
    // Bits above the lowest 16 are dropped.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Reads exactly n bytes.
bool ReadExactly(j4FileStream* file, void* buffer, std::size_t n)
{
    // Reading nothing succeeds without asking the file, as for a colour map of no entries.
    return n == 0 || file->Read(buffer, n) == n;
}

// Skips n bytes by reading them (a zip entry cannot seek).
bool Skip(j4FileStream* file, std::size_t n)
{
    std::uint8_t scratch[256];
    while (n > 0) {
        // The last step is shorter: 600 bytes are read as 256, 256 and 88.
        const std::size_t step = std::min(n, sizeof scratch);
        if (file->Read(scratch, step) != step) {
            return false;
        }
        n -= step;
    }
    return true;
}

// A colour-map entry of 15, 16, 24 or 32 bits as an "ARGB8888" value.
std::uint32_t PaletteEntry(const std::uint8_t* p, int bits)
{
    if (bits == 24) {
        // The bytes are stored blue, green, red. There is no alpha byte, so the entry is made
        // opaque.
        return 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    if (bits == 32) {
        return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    // 15 or 16 bits: x1r5g5b5, each field widened to 8 bits.
    const std::uint32_t v = Le16(p);
    // Repeating the top bits at the bottom spreads the range evenly: 31 becomes 255 and 16 becomes
    // 132. A plain shift would stop at 248.
    const auto widen = [](std::uint32_t five) { return (five << 3) | (five >> 2); };
    return 0xFF000000u | (widen((v >> 10) & 31) << 16) | (widen((v >> 5) & 31) << 8) | widen(v & 31);
}

void CloseIfOpen(j4FileStream* file)
{
    if (file->GetState() != j4FileStream::StateClosed) {
        file->Close();
    }
}

// Returns the reader's own failure value, so a check can report, close and leave in one statement.
// Buffers made so far must be freed before the call.
std::uint8_t* Fail(j4FileStream* file, const char* why)
{
    plat::DebugPrintf("ReadTgaPixelMap: %s\n", why);
    CloseIfOpen(file);
    return nullptr;
}

}  // namespace

// An undefined or unknown format gives 0, which matches no real texel size. BuildMipmaps relies on
// that comparison.
std::int32_t PixelFormatBytes(std::int32_t format)
{
    switch (format) {
    case TexturePalette8:
    case TextureAlpha8:
    case TextureIntensity8:
    case TextureRGB332:
    case TextureYIQ442:
    case TextureAlphaIntensity44: return 1;
    case TextureRGB565:
    case TextureBGR565:
    case TextureARGB1555:
    case TextureABGR1555:
    case TextureARGB4444:
    case TextureABGR4444:
    case TextureARGB8332:
    case TextureAYIQ8422:
    case TextureAlphaPalette88:
    case TextureAlphaIntensity88: return 2;
    case TextureRGB888: return 3;
    case TextureARGB8888:
    case TextureABGR8888:
    case TextureRGBA8888:
    case TextureBGRA8888: return 4;
    default: return 0;
    }
}

std::uint8_t* AllocatePixelMap(std::size_t size)
{
    // The block is zero-filled, so mipmap levels that are not built read as zeros. When memory
    // runs out the result is null and no exception is thrown.
    return new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]();
}

void FreePixelMap(std::uint8_t* map)
{
    // Deleting null does nothing, so error paths can pass a palette that was not made.
    delete[] map;
}

// ------------------------------------------------------------------ TGA

std::uint8_t* ReadTgaPixelMap(j4FileStream* file, std::int32_t* format, std::int32_t* bytesPerTexel,
                              std::int32_t* width, std::int32_t* height, std::uint8_t** palette)
{
    // A file that is not open for reading is left as it is. The failures after this point close
    // it.
    if (!file || file->GetState() != j4FileStream::StateReading) {
        plat::DebugPrintf("ReadTgaPixelMap: the file is not open for reading\n");
        return nullptr;
    }
    std::uint8_t header[kTgaHeaderSize];
    if (!ReadExactly(file, header, sizeof header)) {
        return Fail(file, "the file is shorter than a TGA header");
    }
    const std::uint8_t idLength = header[0];
    const std::uint8_t colorMapType = header[1];
    const std::uint8_t imageType = header[2];
    // The header's numbers are little-endian and are picked out by byte offset, which avoids any
    // struct padding.
    const int mapFirst = Le16(header + 3);
    const int mapLength = Le16(header + 5);
    const int mapBits = header[7];
    const std::int32_t w = Le16(header + 12);
    const std::int32_t h = Le16(header + 14);
    const int depth = header[16];
    const std::uint8_t descriptor = header[17];

    // Types 9 to 11 are the run-length forms of types 1 to 3.
    if (imageType >= 9 && imageType <= 11) {
        return Fail(file, "run-length compressed images are not read");
    }
    if (imageType < 1 || imageType > 3) {
        return Fail(file, "no uncompressed image type");
    }
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        return Fail(file, "pixel depth other than 8, 16, 24 or 32");
    }
    if (w < 1 || h < 1 || w > kMaxPixelMapSide || h > kMaxPixelMapSide) {
        return Fail(file, "image size out of range");
    }
    std::int32_t texelFormat = TextureUndefined;
    // At 8 bits the depth does not settle the format: type 3 holds grey values and type 1 holds
    // indices into the colour map.
    if (depth == 8) {
        if (imageType == 3) {
            texelFormat = TextureIntensity8;
        } else if (imageType == 1) {
            texelFormat = TexturePalette8;
        } else {
            return Fail(file, "an 8-bit image is neither grey nor colour-mapped");
        }
    } else if (imageType == 1) {
        return Fail(file, "a colour-mapped image is not 8 bits deep");
    } else {
        texelFormat = depth == 16 ? TextureARGB1555 : depth == 24 ? TextureRGB888 : TextureARGB8888;
    }

    // Rounded up to whole bytes, so a 15-bit entry takes 2.
    const int mapEntryBytes = (mapBits + 7) / 8;
    // An image that is not colour-mapped may carry a map too. Its size is needed to skip over it
    // to the pixels.
    const std::size_t mapBytes = colorMapType == 1 ? static_cast<std::size_t>(mapLength) * mapEntryBytes : 0;
    if (texelFormat == TexturePalette8) {
        // These limits keep the map within the 1024 bytes of entries below: at most 256 entries of
        // at most 4 bytes.
        if (colorMapType != 1 || (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) ||
            mapFirst + mapLength > kPaletteEntries) {
            return Fail(file, "the colour map is not up to 256 entries of 15, 16, 24 or 32 bits");
        }
    }
    const std::int32_t bpp = depth / 8;
    // Widened before multiplying, so the product is not computed in 32-bit ints.
    const std::size_t pixelBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * bpp;
    // Tested before anything is allocated, so a short file with a large size in its header costs
    // no memory.
    if (idLength + mapBytes + pixelBytes > file->Remaining()) {
        return Fail(file, "the header describes more pixels than the file holds");
    }
    if (!Skip(file, idLength)) {
        return Fail(file, "the image id is cut short");
    }

    std::uint8_t* colors = nullptr;
    if (texelFormat == TexturePalette8) {
        std::uint8_t entries[kPaletteEntries * 4];
        if (!ReadExactly(file, entries, mapBytes)) {
            return Fail(file, "the colour map is cut short");
        }
        // The palette has 256 entries whatever the map's length, so any 8-bit index finds one.
        colors = AllocatePixelMap(kPaletteEntries * 4);
        if (!colors) {
            return Fail(file, "out of memory for the palette");
        }
        for (int i = 0; i < kPaletteEntries; ++i) {
            // Indices the map does not cover are opaque black.
            std::uint32_t argb = 0xFF000000u;
            // The file stores only the covered range. With mapFirst 16, index 16 takes the first
            // stored entry and index 15 stays black.
            if (i >= mapFirst && i < mapFirst + mapLength) {
                argb = PaletteEntry(entries + (i - mapFirst) * mapEntryBytes, mapBits);
            }
            // Stores the value in the machine's own byte order.
            std::memcpy(colors + i * 4, &argb, 4);
        }
    } else if (!Skip(file, mapBytes)) {
        return Fail(file, "the colour map is cut short");
    }

    std::uint8_t* map = AllocatePixelMap(pixelBytes);
    if (!map) {
        FreePixelMap(colors);
        return Fail(file, "out of memory for the pixels");
    }
    if (!ReadTgaRows(file, map, w, h, bpp, descriptor)) {
        FreePixelMap(map);
        FreePixelMap(colors);
        return Fail(file, "the pixels are cut short");
    }
    // Nothing can fail from here on. The outputs are written only now, so a failed read leaves the
    // caller's variables as they were.
    CloseIfOpen(file);

    *format = texelFormat;
    *bytesPerTexel = bpp;
    *width = w;
    *height = h;
    // The caller takes over the palette and frees it with FreePixelMap. For an image that is not
    // colour-mapped it is null.
    if (palette) {
        *palette = colors;
    } else {
        FreePixelMap(colors);
    }
    return map;
}

bool ReadTgaRows(j4FileStream* file, std::uint8_t* map, std::int32_t width, std::int32_t height,
                 std::int32_t bytesPerTexel, std::uint8_t descriptor)
{
    // Bit 0x20 says that the first stored row is the top one, bit 0x10 that each row starts at its
    // right end.
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerTexel;
    // This order is already that of the memory, so one read takes all the rows.
    if (topDown && !rightToLeft) {
        return ReadExactly(file, map, rowBytes * height);
    }
    for (std::int32_t r = 0; r < height; ++r) {
        // Bottom-up rows go in from the end: with a height of 4, the first row read becomes row 3.
        std::uint8_t* row = map + rowBytes * (topDown ? r : height - 1 - r);
        if (!ReadExactly(file, row, rowBytes)) {
            return false;
        }
        if (rightToLeft) {
            // Swaps whole texels from both ends inward, so the bytes inside a texel keep their
            // order. The middle texel of an odd width stays in place.
            for (std::int32_t a = 0, b = width - 1; a < b; ++a, --b) {
                std::swap_ranges(row + a * bytesPerTexel, row + (a + 1) * bytesPerTexel, row + b * bytesPerTexel);
            }
        }
    }
    return true;
}

bool WriteTgaPixelMap(j4FileStream* file, const std::uint8_t* map, std::int32_t format, std::int32_t width,
                      std::int32_t height)
{
    // Both sides have to fit the 16-bit fields of the header. A refusal here does not close the
    // file, while the later exits do.
    if (!file || file->GetState() != j4FileStream::StateWriting || !map || width < 1 || height < 1 ||
        width > 0xFFFF || height > 0xFFFF) {
        return false;
    }
    std::uint8_t imageType = 0;
    switch (format) {
    case TextureAlpha8:
    // Alpha goes out as a grey image, so reading the file back gives TextureIntensity8.
    case TextureIntensity8: imageType = 3; break;
    case TextureARGB1555:
    case TextureABGR1555:
    case TextureRGB888:
    case TextureARGB8888:
    case TextureABGR8888:
    case TextureRGBA8888:
    case TextureBGRA8888: imageType = 2; break;
    default:
        // A palette or a packed format has no TGA form here.
        plat::DebugPrintf("WriteTgaPixelMap: format %s has no TGA form\n",
                          format >= 0 && format <= TextureBGRA8888 ? j4PixelFormatNames[format] : "(unknown)");
        file->Close();
        return false;
    }
    const std::int32_t bpp = PixelFormatBytes(format);
    std::uint8_t header[kTgaHeaderSize] = {};
    header[2] = imageType;
    PutLe16(header + 12, static_cast<std::uint32_t>(width));
    PutLe16(header + 14, static_cast<std::uint32_t>(height));
    header[16] = static_cast<std::uint8_t>(bpp * 8);
    bool ok = file->Write(header, sizeof header) == sizeof header;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bpp;
    // The descriptor byte stays 0, which means bottom-up rows, so the last row in memory is
    // written first.
    for (std::int32_t r = height - 1; ok && r >= 0; --r) {
        ok = file->Write(map + rowBytes * r, rowBytes) == rowBytes;
    }
    // Close stands first so that it runs even after a failed write, and its own failure counts
    // too.
    return file->Close() && ok;
}

// ----------------------------------------------------------- conversion

bool ConvertPixelFormat(void* destination, std::int32_t destinationFormat, const void* source,
                        std::int32_t sourceFormat, std::int32_t count)
{
    // The count is in texels. A count of 0 succeeds for a supported pair and writes nothing.
    if (!destination || !source || count < 0) {
        return false;
    }
    auto* out = static_cast<std::uint8_t*>(destination);
    const auto* in = static_cast<const std::uint8_t*>(source);
    if (sourceFormat == TextureIntensity8 && destinationFormat == TextureAlphaIntensity88) {
        for (std::int32_t i = 0; i < count; ++i) {
            // Alpha 255 goes in the high byte and the intensity in the low one: 0x40 becomes
            // 0xFF40.
            PutLe16(out + 2 * i, 0xFF00u + in[i]);
        }
        return true;
    }
    if (sourceFormat == TextureRGB888 && destinationFormat == TextureRGB565) {
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t* t = in + 3 * i;
            // The third byte gives the top five bits. The bytes 0, 128, 255 become 31, 32 and 0 in
            // the fields, together 0xFC00.
            PutLe16(out + 2 * i, ((t[2] >> 3) << 11) | ((t[1] >> 2) << 5) | (t[0] >> 3));
        }
        return true;
    }
    if (sourceFormat == TextureRGB888 &&
        (destinationFormat == TextureARGB8888 || destinationFormat == TextureBGRA8888)) {
        // Source and destination must not overlap: four bytes are written for every three read,
        // which would overwrite texels not yet read.
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t* t = in + 3 * i;
            std::uint8_t* o = out + 4 * i;
            o[0] = t[0];
            o[1] = t[1];
            o[2] = t[2];
            o[3] = 255;
        }
        return true;
    }
    if ((sourceFormat == TextureARGB8888 || sourceFormat == TextureBGRA8888) &&
        destinationFormat == TextureARGB4444) {
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t* t = in + 4 * i;
            // Keeps the upper four bits of each byte: 0x10, 0x20, 0x30, 0xFF become 0xF321.
            PutLe16(out + 2 * i, ((t[3] >> 4) << 12) | ((t[2] >> 4) << 8) | ((t[1] >> 4) << 4) | (t[0] >> 4));
        }
        return true;
    }
    // Any other pair is refused with the destination untouched.
    return false;
}

// -------------------------------------------------------------- mipmaps

namespace {

// How a format's texel splits into channels for averaging: bitfields of a
// 16-bit texel, or whole bytes.
struct ChannelLayout {
    int bytes;       // bytes per texel; 0: not averaged
    int fields;      // 0: every byte is a channel; else bitfields of a 16-bit value
    int shift[4];
    int width[4];
};

// Formats that are not listed get 0 bytes, which makes DownsamplePixelMap refuse them. Palette
// indices are among these, since the mean of two indices names an unrelated colour.
ChannelLayout LayoutOf(std::int32_t format)
{
    switch (format) {
    case TextureIntensity8: return {1, 0, {}, {}};
    case TextureAlphaIntensity88: return {2, 0, {}, {}};
    case TextureRGB888: return {3, 0, {}, {}};
    case TextureARGB8888:
    case TextureABGR8888:
    case TextureRGBA8888: return {4, 0, {}, {}};
    // The fields are summed apart, because adding whole 16-bit values would carry from one colour
    // into the next.
    case TextureRGB565: return {2, 3, {11, 5, 0, 0}, {5, 6, 5, 0}};
    case TextureARGB4444: return {2, 4, {12, 8, 4, 0}, {4, 4, 4, 4}};
    default: return {0, 0, {}, {}};
    }
}

std::int32_t Half(std::int32_t side)
{
    // Rounds down but not below 1, so 5 gives 2 and 1 stays 1.
    return std::max<std::int32_t>(side / 2, 1);
}

}  // namespace

std::int32_t MipmapLevelCount(std::int32_t width, std::int32_t height)
{
    if (width < 1 || height < 1) {
        return 0;
    }
    // The full-size image counts as a level: 8 x 2 goes through 4 x 1 and 2 x 1 to 1 x 1, which
    // makes 4.
    std::int32_t levels = 1;
    while (width > 1 || height > 1) {
        width = Half(width);
        height = Half(height);
        ++levels;
    }
    return levels;
}

std::size_t MipmapChainBytes(std::int32_t width, std::int32_t height)
{
    std::size_t bytes = 0;
    for (std::int32_t level = MipmapLevelCount(width, height); level > 0; --level) {
        // Counts 4 bytes per texel for any format, so smaller texels leave the end of the block
        // unused. A 4 x 4 image needs 64 + 16 + 4 = 84 bytes.
        bytes += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        width = Half(width);
        height = Half(height);
    }
    return bytes;
}

bool DownsamplePixelMap(const std::uint8_t* source, std::uint8_t* destination, std::int32_t format,
                        std::int32_t width, std::int32_t height)
{
    const ChannelLayout layout = LayoutOf(format);
    if (layout.bytes == 0 || width < 1 || height < 1) {
        return false;
    }
    const std::int32_t outWidth = Half(width);
    const std::int32_t outHeight = Half(height);
    // A side of 1 stays 1: its texels are averaged along the other side only.
    const std::int32_t stepX = width > 1 ? 2 : 1;
    const std::int32_t stepY = height > 1 ? 2 : 1;
    // The number of texels behind one result: 4 normally, 2 when one side is 1, and 1 for a single
    // texel. With an odd side the last row or column is not sampled; a width of 5 uses columns 0
    // to 3.
    const std::uint32_t covered = static_cast<std::uint32_t>(stepX * stepY);
    const int n = layout.bytes;
    for (std::int32_t y = 0; y < outHeight; ++y) {
        for (std::int32_t x = 0; x < outWidth; ++x) {
            std::uint32_t sums[4] = {};
            for (std::int32_t dy = 0; dy < stepY; ++dy) {
                for (std::int32_t dx = 0; dx < stepX; ++dx) {
                    // Steps by the full source width, which keeps rows aligned when that width is
                    // odd.
                    const std::uint8_t* t =
                        source + (static_cast<std::size_t>(y * stepY + dy) * width + (x * stepX + dx)) * n;
                    if (layout.fields == 0) {
                        for (int c = 0; c < n; ++c) {
                            sums[c] += t[c];
                        }
                    } else {
                        const std::uint32_t v = Le16(t);
                        for (int c = 0; c < layout.fields; ++c) {
                            // Brings the field down to bit 0 and masks it. Green in RGB565 is
                            // shifted by 5 and masked with 63.
                            sums[c] += (v >> layout.shift[c]) & ((1u << layout.width[c]) - 1);
                        }
                    }
                }
            }
            std::uint8_t* o = destination + (static_cast<std::size_t>(y) * outWidth + x) * n;
            if (layout.fields == 0) {
                for (int c = 0; c < n; ++c) {
                    // The division drops the remainder, so 10, 11, 11, 11 average to 10.
                    o[c] = static_cast<std::uint8_t>(sums[c] / covered);
                }
            } else {
                std::uint32_t v = 0;
                for (int c = 0; c < layout.fields; ++c) {
                    // A mean cannot exceed the largest value of its field, so nothing spills into
                    // the neighbouring field.
                    v |= (sums[c] / covered) << layout.shift[c];
                }
                PutLe16(o, v);
            }
        }
    }
    return true;
}

// The caller must have filled the first level and left room behind it for the others.
void BuildMipmapLevels(std::uint8_t* chain, std::int32_t width, std::int32_t height, std::int32_t bytesPerTexel,
                       std::int32_t format)
{
    std::uint8_t* level = chain;
    while (width > 1 || height > 1) {
        // Levels are packed at the real texel size. With 2 bytes per texel, a 4 x 4 image has its
        // next levels at offsets 32 and 40.
        std::uint8_t* next = level + static_cast<std::size_t>(width) * height * bytesPerTexel;
        if (!DownsamplePixelMap(level, next, format, width, height)) {
            return;  // the rest of the chain stays zero
        }
        level = next;
        width = Half(width);
        height = Half(height);
    }
}

bool BuildMipmaps(std::uint8_t*& map, std::int32_t width, std::int32_t height, std::int32_t bytesPerTexel,
                  std::int32_t format)
{
    // The limit of 4 matches the bytes per texel that MipmapChainBytes counts on. When false is
    // returned, the caller's map is unchanged.
    if (!map || width < 1 || height < 1 || bytesPerTexel < 1 || bytesPerTexel > 4) {
        return false;
    }
    std::uint8_t* chain = AllocatePixelMap(MipmapChainBytes(width, height));
    if (!chain) {
        plat::DebugPrintf("BuildMipmaps: out of memory for a %d x %d chain\n", width, height);
        return false;
    }
    std::memcpy(chain, map, static_cast<std::size_t>(width) * height * bytesPerTexel);
    // A texel size the format does not have would misplace every level.
    if (PixelFormatBytes(format) == bytesPerTexel) {
        // When the sizes differ, the chain still replaces the map, with the full-size level filled
        // and the others zero.
        BuildMipmapLevels(chain, width, height, bytesPerTexel, format);
    }
    // The map must have come from AllocatePixelMap. Any other pointer to the old block is invalid
    // after this, and the caller's variable moves to the chain.
    FreePixelMap(map);
    map = chain;
    return true;
}
