/*
 * Converts between TGA files and pixel arrays in red, green, blue order. Read checks the header
 * against the bytes left in the file before it allocates, skips what lies ahead of the pixels,
 * then swaps red and blue. Write checks its arguments, builds a header, and swaps a copy of the
 * pixels. Read stores the header only on success, so after a failure the size getters return 0.
 */
#include "framework/GTgaImage.h"

#include <new>
#include <vector>

#include "framework/GFile.h"
#include "platform/debug.h"

namespace {

std::uint16_t Le16(const std::uint8_t* p)
{
    // Low byte first, whatever the host's byte order: bytes 0x80, 0x02 give 0x0280, which is 640.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void PutLe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Blue, green, red (, alpha) <-> red, green, blue (, alpha), pixel by pixel.
void SwapRedBlue(std::uint8_t* pixels, std::size_t bytes, std::uint32_t bytesPerPixel)
{
    // Needs at least 3 bytes per pixel. Swapping twice restores the data, so reading and writing
    // share it; a fourth byte, alpha, is untouched.
    for (std::size_t i = 0; i + bytesPerPixel <= bytes; i += bytesPerPixel) {
        std::swap(pixels[i], pixels[i + 2]);
    }
}

}  // namespace

std::unique_ptr<std::uint8_t[]> GTgaImage::Read(GFileBasic* file)
{
    // Clears what an earlier Read left, so a failure cannot show the old image's size.
    header_ = Header();
    std::uint8_t raw[kHeaderSize];
    std::uint32_t start = 0;
    if (!file || !file->Tell(start) || !file->Read(raw, kHeaderSize)) {
        return nullptr;
    }
    Header h;
    h.idLength = raw[0];
    h.colorMapType = raw[1];
    h.imageType = raw[2];
    h.colorMapFirst = Le16(raw + 3);
    h.colorMapLength = Le16(raw + 5);
    h.colorMapEntryBits = raw[7];
    h.xOrigin = Le16(raw + 8);
    h.yOrigin = Le16(raw + 10);
    h.width = Le16(raw + 12);
    h.height = Le16(raw + 14);
    h.pixelDepth = raw[16];
    h.descriptor = raw[17];
    const char* name = file->GetName() ? file->GetName() : "";

    if (h.imageType != 2 || (h.pixelDepth != 24 && h.pixelDepth != 32)) {
        plat::DebugPrintf("TGA: %s: image type %u with %u bits per pixel is not supported\n", name, h.imageType,
                          h.pixelDepth);
        return nullptr;
    }
    // The image ID and a colour map (allowed, unused, in true-colour images)
    // lie between the header and the pixels.
    const std::uint64_t skip = h.idLength + (h.colorMapType == 1
                                                 ? static_cast<std::uint64_t>(h.colorMapLength) *
                                                       ((h.colorMapEntryBits + 7u) / 8u)
                                                 : 0u);
    // Entry bits were rounded up to whole bytes above: an ID of 10 bytes and 256 entries of 24
    // bits give a skip of 10 + 768 = 778.
    const std::uint32_t bytesPerPixel = h.pixelDepth / 8u;
    // 64-bit arithmetic, because 65535 x 65535 x 4 would overflow 32 bits.
    const std::uint64_t n = static_cast<std::uint64_t>(h.width) * h.height * bytesPerPixel;
    // Counted from where the image starts, which need not be the start of the file. A 2 x 2 image
    // of 24 bits needs 12 bytes, so with no skip a 30-byte file read from 0 just fits.
    const std::int64_t left = static_cast<std::int64_t>(file->GetSize()) - start - kHeaderSize - skip;
    if (n == 0 || n > static_cast<std::uint64_t>(INT32_MAX) || left < 0 || n > static_cast<std::uint64_t>(left)) {
        plat::DebugPrintf("TGA: %s: %ux%u pixels do not fit in the file\n", name, h.width, h.height);
        return nullptr;
    }
    std::uint8_t discard[256];
    for (std::uint64_t rest = skip; rest > 0;) {
        // A skip of 778 is read as 256, 256, 256 and 10 bytes.
        const std::uint32_t step = static_cast<std::uint32_t>(std::min<std::uint64_t>(rest, sizeof discard));
        if (!file->Read(discard, step)) {
            return nullptr;
        }
        rest -= step;
    }
    // A failed allocation gives null instead of throwing, and takes the same exit as a short read.
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[n]);
    if (!pixels || !file->Read(pixels.get(), static_cast<std::uint32_t>(n))) {
        plat::DebugPrintf("TGA: %s: pixel data cut short\n", name);
        return nullptr;
    }
    SwapRedBlue(pixels.get(), n, bytesPerPixel);
    header_ = h;
    return pixels;
}

bool GTgaImage::Write(const char* path, std::int32_t width, std::int32_t height, std::uint32_t pixelDepth,
                      const std::uint8_t* pixels)
{
    const std::uint32_t bytesPerPixel = pixelDepth / 8u;
    // The header stores each dimension in 16 bits, hence the 0xFFFF limit.
    if (!pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        (pixelDepth != 24 && pixelDepth != 32)) {
        return false;
    }
    std::uint8_t header[kHeaderSize] = {};
    header[2] = 2;
    PutLe16(header + 12, static_cast<std::uint32_t>(width));
    PutLe16(header + 14, static_cast<std::uint32_t>(height));
    header[16] = static_cast<std::uint8_t>(pixelDepth);
    header[17] = pixelDepth == 32 ? 8 : 0;  // alpha bits, origin bottom-left
    const std::size_t n = static_cast<std::size_t>(width) * height * bytesPerPixel;
    // The caller's pixels are const, so the swap works on a copy.
    std::vector<std::uint8_t> data(pixels, pixels + n);
    SwapRedBlue(data.data(), n, bytesPerPixel);
    GFile file;
    if (!file.Create(path)) {
        return false;
    }
    const bool ok = file.Write(header, kHeaderSize) && file.Write(data.data(), static_cast<std::uint32_t>(n));
    // Reached after a failed write too, so the file is closed either way.
    file.Close();
    return ok;
}
