#pragma once
// TGA files: uncompressed true-colour images of 24 or 32 bits per pixel.
// Pixels are handed out as red, green, blue (, alpha), rows in file order.
#include <cstdint>
#include <memory>

#include "framework/GBase.h"

class GFileBasic;

class GTgaImage : public GBase {
public:
    // The 18-byte header, field for field (little-endian in the file).
    struct Header {
        std::uint8_t idLength = 0;
        std::uint8_t colorMapType = 0;
        std::uint8_t imageType = 0;
        std::uint16_t colorMapFirst = 0;
        std::uint16_t colorMapLength = 0;
        std::uint8_t colorMapEntryBits = 0;
        std::uint16_t xOrigin = 0;
        std::uint16_t yOrigin = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        std::uint8_t pixelDepth = 0;
        std::uint8_t descriptor = 0;
    };
    static constexpr std::uint32_t kHeaderSize = 18;

    // Reads the header and the pixels from the file's current position; null,
    // with a debugger line, when the image cannot be read.
    std::unique_ptr<std::uint8_t[]> Read(GFileBasic* file);
    // Writes an image (image type 2, origin bottom-left).
    static bool Write(const char* path, std::int32_t width, std::int32_t height, std::uint32_t pixelDepth,
                      const std::uint8_t* pixels);

    const Header& GetHeader() const { return header_; }
    std::int32_t Width() const { return header_.width; }
    std::int32_t Height() const { return header_.height; }
    std::uint32_t PixelDepth() const { return header_.pixelDepth; }

private:
    Header header_;
};
