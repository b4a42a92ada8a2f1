/*
 * Writes an uncompressed TGA byte stream: an 18-byte header, the image id, a filler colour map,
 * then the pixels with red and blue swapped. The header fields are taken as given and not compared
 * with the pixel bytes, so a fixture can describe an image that its contents don't match.
 */
#include "testkit/ImageBytes.h"

namespace testkit {

namespace {

// Low byte first: 300 (0x012C) goes out as 0x2C, 0x01.
void Le16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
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
    // An incomplete last pixel is left out: 10 bytes at 4 a pixel give two pixels.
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

}  // namespace testkit
