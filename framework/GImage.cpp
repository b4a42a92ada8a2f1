/*
 * Holds and edits a block of pixels together with its chain of smaller copies. Editing goes
 * through `pixels_`, while `owned_` is set just when the buffer belongs to the image, so a wrapped
 * buffer is used but not freed. When `levels_` is not empty, its first entry is the image itself,
 * which is why teardown goes through DeleteMipmaps. BlendFrom, FlipVertical and Paste finish by
 * rebuilding existing levels; the alpha methods change each level directly.
 */
#include "framework/GImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "framework/GTgaImage.h"
#include "platform/debug.h"

namespace {

// width × height × bytes per pixel, or -1 when it is not a positive 32-bit size.
std::int64_t ImageBytes(std::int64_t width, std::int64_t height, std::int64_t bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) {
        return -1;
    }
    const std::int64_t n = width * height * bytesPerPixel;
    // The limit matches the 32-bit `size_`: 4096 × 4096 × 4 passes, while 32768 × 16384 × 4 is
    // 2^31, one too many, and gives -1.
    return n <= std::numeric_limits<std::int32_t>::max() ? n : -1;
}

}  // namespace

GImage::~GImage()
{
    DeleteMipmaps();
}

void GImage::Adopt(std::unique_ptr<std::uint8_t[]> pixels, std::int32_t width, std::int32_t height,
                   std::uint32_t bytesPerPixel)
{
    // The levels were sampled from the old pixels, so they go first. Assigning `owned_` then frees
    // an earlier owned buffer; a wrapped one is merely let go.
    DeleteMipmaps();
    owned_ = std::move(pixels);
    pixels_ = owned_.get();
    width_ = width;
    height_ = height;
    bytesPerPixel_ = bytesPerPixel;
    size_ = width * height * static_cast<std::int32_t>(bytesPerPixel);
}

bool GImage::Create(std::int32_t width, std::int32_t height, std::uint32_t bytesPerPixel, bool buildMipmaps)
{
    const std::int64_t n = ImageBytes(width, height, bytesPerPixel);
    if (n < 1) {
        return false;
    }
    // The trailing () zeroes the bytes, and nothrow turns lack of memory into null. Until Adopt
    // runs the image is untouched, so a failed Create keeps the old pixels.
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(n)]());
    if (!pixels) {
        return false;
    }
    Adopt(std::move(pixels), width, height, bytesPerPixel);
    if (buildMipmaps) {
        BuildMipmaps();
    }
    return true;
}

bool GImage::SetPixels(const void* source)
{
    if (size_ == 0 || !source || !pixels_) {
        return false;
    }
    std::memcpy(pixels_, source, static_cast<std::size_t>(size_));
    return true;
}

bool GImage::Release()
{
    DeleteMipmaps();
    // A wrapped buffer with size 0 stops here: its levels are gone, but the pointer and dimensions
    // stay.
    if (size_ == 0) {
        return false;
    }
    owned_.reset();
    pixels_ = nullptr;
    bytesPerPixel_ = 0;
    width_ = height_ = size_ = 0;
    return true;
}

bool GImage::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t value)
{
    if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return false;
    }
    const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * bytesPerPixel_;
    // The low byte comes first: 0x80FF0000 on a 32-bit image stores red 0, green 0, blue 255,
    // alpha 128. With 3-byte pixels the top byte is dropped.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    std::memcpy(pixels_ + at, bytes, std::min<std::size_t>(bytesPerPixel_, 4));
    return true;
}

bool GImage::LoadTga(GFileBasic* file, bool buildMipmaps)
{
    GTgaImage tga;
    std::unique_ptr<std::uint8_t[]> pixels = tga.Read(file);
    if (!pixels) {
        return false;
    }
    Adopt(std::move(pixels), tga.Width(), tga.Height(), tga.PixelDepth() / 8u);
    if (buildMipmaps) {
        BuildMipmaps();
    }
    return true;
}

bool GImage::SaveTga(const char* path) const
{
    // The setters can store any dimensions, so they are checked again before the writer relies on
    // them.
    if (!pixels_ || ImageBytes(width_, height_, bytesPerPixel_) < 1) {
        return false;
    }
    return GTgaImage::Write(path, width_, height_, bytesPerPixel_ * 8, pixels_);
}

bool GImage::ResizeInto(GImage* destination) const
{
    if (!destination || !pixels_ || !destination->pixels_ || destination->bytesPerPixel_ != bytesPerPixel_ ||
        ImageBytes(width_, height_, bytesPerPixel_) < 1 ||
        ImageBytes(destination->width_, destination->height_, bytesPerPixel_) < 1) {
        return false;
    }
    const std::int32_t p = static_cast<std::int32_t>(bytesPerPixel_);
    const std::int32_t sw = width_, sh = height_;
    const std::int32_t dw = destination->width_, dh = destination->height_;
    const float rx = static_cast<float>(sw * p) / static_cast<float>(dw * p);
    const float ry = static_cast<float>(sh * p) / static_cast<float>(dh * p);
    // Rounds the byte offset down to a pixel start for 4-byte pixels. Shrinking width 3 to 2,
    // column 1 lands on byte 6, which becomes 4, the start of pixel 1.
    const std::uint32_t alignMask = ~((1u << (bytesPerPixel_ / 2)) - 1u);
    // Upsampling can reach past the last row; the offset is kept inside.
    const std::int64_t lastPixel = ImageBytes(sw, sh, p) - p;
    std::uint8_t* out = destination->pixels_;
    for (std::int32_t r = 0; r < dh; ++r) {
        const float Y = static_cast<float>(r * p);
        for (std::int32_t c = 0; c < dw; ++c) {
            const float X = static_cast<float>(c * p);
            // Offsets are in bytes. Halving a 4 × 4 image of 4-byte pixels, (1, 1) gives 4 × (4 ×
            // 2) + 4 × 2 = 40: row 2, pixel 2.
            const float at = static_cast<float>(sw) * (Y * ry) + X * rx;
            std::int64_t offset = static_cast<std::int64_t>(at) & alignMask;
            offset = std::clamp<std::int64_t>(offset, 0, lastPixel);
            std::memcpy(out, pixels_ + offset, static_cast<std::size_t>(p));
            out += p;
        }
    }
    return true;
}

bool GImage::BlendFrom(const GImage* source)
{
    if (!source || !pixels_ || !source->pixels_ || bytesPerPixel_ != 4 || source->bytesPerPixel_ != 4 ||
        source->width_ != width_ || source->height_ != height_) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    const std::uint8_t* s = source->pixels_;
    std::uint8_t* d = pixels_;
    for (std::size_t i = 0; i < count; ++i, s += 4, d += 4) {
        // The factor is about 1/255. Source 200 over 100 with alpha 128 gives 100.4 + 49.8, stored
        // as 150.
        const float a = static_cast<float>(s[3]) * 0.003921569f;
        const float b = 1.0f - a;
        for (int k = 0; k < 3; ++k) {
            d[k] = static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(s[k]) * a + static_cast<float>(d[k]) * b));
        }
        d[3] = 255;
    }
    RebuildMipmaps();
    return true;
}

void GImage::CapAlpha(std::uint8_t value, std::uint8_t threshold)
{
    // Taking the larger value keeps a changed alpha from falling below the threshold: with value
    // 50 and threshold 100, alpha 200 becomes 100.
    const std::uint8_t capped = std::max(value, threshold);
    auto apply = [&](GImage& image) {
        if (image.bytesPerPixel_ != 4 || !image.pixels_) {
            return;
        }
        const std::size_t count = static_cast<std::size_t>(image.width_) * image.height_;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t& alpha = image.pixels_[i * 4 + 3];
            if (alpha > threshold) {
                alpha = capped;
            }
        }
    };
    apply(*this);
    // Level 0 is this image, already done above. The other levels hold copied pixels, so the same
    // rule applied to them saves resampling.
    for (std::size_t i = 1; i < levels_.Size(); ++i) {
        apply(*levels_.At(i));
    }
}

void GImage::ScaleAlpha(float factor)
{
    // Products outside what an integer holds (or NaN) become 0.
    std::uint8_t table[256];
    for (int a = 0; a < 256; ++a) {
        const float v = static_cast<float>(a) * factor;
        const bool fits = v > -2147483648.0f && v < 2147483648.0f;
        // Large products wrap rather than saturate: alpha 200 with factor 2 gives 400, stored as
        // 144.
        table[a] = fits ? static_cast<std::uint8_t>(static_cast<std::int64_t>(v) & 0xFF) : 0;
    }
    auto apply = [&](GImage& image) {
        if (image.bytesPerPixel_ != 4 || !image.pixels_) {
            return;
        }
        const std::size_t count = static_cast<std::size_t>(image.width_) * image.height_;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t& alpha = image.pixels_[i * 4 + 3];
            alpha = table[alpha];
        }
    };
    apply(*this);
    for (std::size_t i = 1; i < levels_.Size(); ++i) {
        apply(*levels_.At(i));
    }
}

bool GImage::FlipVertical()
{
    if (!pixels_ || ImageBytes(width_, height_, bytesPerPixel_) < 1) {
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(width_) * bytesPerPixel_;
    // Rows are swapped in pairs from the outside in; with an odd height the middle row stays put.
    for (std::int32_t i = 0; i < height_ / 2; ++i) {
        std::swap_ranges(pixels_ + i * row, pixels_ + (i + 1) * row, pixels_ + (height_ - 1 - i) * row);
    }
    RebuildMipmaps();
    return true;
}

std::unique_ptr<GImage> GImage::CopyRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                           bool buildMipmaps) const
{
    if (width <= 0 || height <= 0 || !pixels_) {
        return nullptr;
    }
    // Subtracting on the right avoids the overflow that x + width could cause.
    if (x < 0 || y < 0 || x > width_ - width || y > height_ - height) {
        plat::DebugPrintf("GImage: region %d,%d %dx%d leaves the %dx%d image\n", x, y, width, height, width_, height_);
        return nullptr;
    }
    auto copy = std::make_unique<GImage>();
    if (!copy->Create(width, height, bytesPerPixel_, false)) {
        return nullptr;
    }
    const std::size_t srcRow = static_cast<std::size_t>(width_) * bytesPerPixel_;
    const std::size_t dstRow = static_cast<std::size_t>(width) * bytesPerPixel_;
    for (std::int32_t r = 0; r < height; ++r) {
        std::memcpy(copy->pixels_ + r * dstRow, pixels_ + (y + r) * srcRow + static_cast<std::size_t>(x) * bytesPerPixel_,
                    dstRow);
    }
    if (buildMipmaps) {
        copy->BuildMipmaps();
    }
    return copy;
}

bool GImage::Paste(std::int32_t x, std::int32_t y, const GImage* source)
{
    if (!source || !source->pixels_ || !pixels_ || source->bytesPerPixel_ != bytesPerPixel_ || x < 0 || y < 0 ||
        source->width_ <= 0 || source->height_ <= 0 || x > width_ - source->width_ ||
        y > height_ - source->height_) {
        return false;
    }
    const std::size_t srcRow = static_cast<std::size_t>(source->width_) * bytesPerPixel_;
    const std::size_t dstRow = static_cast<std::size_t>(width_) * bytesPerPixel_;
    for (std::int32_t r = 0; r < source->height_; ++r) {
        std::memcpy(pixels_ + (y + r) * dstRow + static_cast<std::size_t>(x) * bytesPerPixel_,
                    source->pixels_ + r * srcRow, srcRow);
    }
    RebuildMipmaps();
    return true;
}

bool GImage::BuildMipmaps()
{
    if (width_ < 2 || height_ < 2 || bytesPerPixel_ == 0 || !pixels_) {
        return false;
    }
    DeleteMipmaps();
    // The image enters its own list as level 0, so DeleteMipmaps must take it out before the list
    // is destroyed.
    levels_.PushBack(this);
    std::int32_t w = width_, h = height_;
    // A side that reaches 1 stays there while the other goes on halving: 8 × 2 gives 4 × 1, 2 × 1,
    // 1 × 1. If memory runs out, the chain ends early and the result is still true.
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : w;
        h = h > 1 ? h / 2 : h;
        auto level = std::make_unique<GImage>();
        if (!level->Create(w, h, bytesPerPixel_, false)) {
            break;
        }
        ResizeInto(level.get());
        levels_.PushBack(level.release());
    }
    return true;
}

bool GImage::DeleteMipmaps()
{
    if (levels_.Empty()) {
        return false;
    }
    const bool more = levels_.Size() > 1;
    // DeleteAll deletes whatever the list holds, so leaving the image in it would make the image
    // delete itself.
    levels_.Remove(this);
    levels_.DeleteAll();
    return more;
}

void GImage::RebuildMipmaps()
{
    // Images without levels stay without them. Deleting first matters because BuildMipmaps returns
    // early for sides below 2, which would leave outdated levels behind.
    if (HasMipmaps()) {
        DeleteMipmaps();
        BuildMipmaps();
    }
}
