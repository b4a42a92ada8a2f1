#pragma once
// The framework's pixel buffer: rows stored one after the other in the row
// order of their source (a TGA keeps its file's order), 32-bit pixels as red,
// green, blue, alpha; plus a chain of mipmap levels.
//
// An image owns its pixels when it allocated them (Create, LoadTga, a GIF
// frame). A caller may instead wrap a buffer of its own with the setters,
// leaving the size 0; such a buffer is never freed here.
#include <cstdint>
#include <memory>

#include "framework/GBase.h"
#include "framework/GImageList.h"

class GFileBasic;

class GImage : public GBase {
public:
    GImage() = default;
    ~GImage();
    GImage(const GImage&) = delete;
    GImage& operator=(const GImage&) = delete;

    // Allocates width × height × bytesPerPixel zero bytes.
    bool Create(std::int32_t width, std::int32_t height, std::uint32_t bytesPerPixel, bool buildMipmaps);
    // Copies GetSize() bytes from the caller's buffer.
    bool SetPixels(const void* source);
    // Frees the pixels and the levels; false when the size is 0.
    bool Release();
    // Writes the value's four bytes (fewer for smaller pixels) at (x, y).
    bool SetPixel(std::int32_t x, std::int32_t y, std::uint32_t value);

    bool LoadTga(GFileBasic* file, bool buildMipmaps);
    bool SaveTga(const char* path) const;

    // Resamples into the destination's width and height (same bytes per
    // pixel); with a ratio of 2, destination (c, r) takes source (2c, 2r).
    bool ResizeInto(GImage* destination) const;
    // Blends a 32-bit source of the same size over this 32-bit image by the
    // source's alpha; the result is opaque.
    bool BlendFrom(const GImage* source);
    // Every alpha above the threshold becomes max(value, threshold).
    void CapAlpha(std::uint8_t value, std::uint8_t threshold);
    // Every alpha becomes the integer part of alpha × factor (low 8 bits).
    void ScaleAlpha(float factor);
    bool FlipVertical();
    // A new image of the rectangle at (x, y); null when the rectangle is
    // empty or leaves the image.
    std::unique_ptr<GImage> CopyRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                       bool buildMipmaps) const;
    // Copies the whole source with its first pixel at (x, y); false when it
    // does not fit.
    bool Paste(std::int32_t x, std::int32_t y, const GImage* source);

    // Level 0 is the image itself, then halves down to 1 × 1; each level is
    // resampled from level 0. False when width or height is below 2.
    bool BuildMipmaps();
    GImageList GetMipmaps() const { return levels_; }
    bool DeleteMipmaps();

    std::uint32_t GetBytesPerPixel() const { return bytesPerPixel_; }
    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    std::int32_t GetSize() const { return size_; }
    std::uint8_t* GetPixels() const { return pixels_; }
    bool SetBytesPerPixel(std::uint32_t value) { bytesPerPixel_ = value; return true; }
    bool SetWidth(std::int32_t value) { width_ = value; return true; }
    bool SetHeight(std::int32_t value) { height_ = value; return true; }
    bool SetSize(std::int32_t value) { size_ = value; return true; }
    bool SetPixelPointer(std::uint8_t* value) { pixels_ = value; return true; }

    // Takes over a buffer of width × height × bytesPerPixel bytes (the GIF and
    // TGA readers hand their pixels over this way).
    void Adopt(std::unique_ptr<std::uint8_t[]> pixels, std::int32_t width, std::int32_t height,
               std::uint32_t bytesPerPixel);

private:
    bool HasMipmaps() const { return !levels_.Empty(); }
    void RebuildMipmaps();

    std::uint32_t bytesPerPixel_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t size_ = 0;
    std::uint8_t* pixels_ = nullptr;
    std::unique_ptr<std::uint8_t[]> owned_;
    GImageList levels_;
};
