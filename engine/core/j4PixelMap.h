#pragma once
// Pixel maps: blocks of texels of one format, stored top row first, as the
// texture node holds them. This is the engine's own TGA codec for them, the
// few format conversions the engine needs, and the mipmap chain that a
// pixel map becomes once it is loaded: level 0 followed directly by each
// smaller level, every level at the format's bytes per texel.
//
// A pixel map is a plain byte array made with new[] (AllocatePixelMap) and
// given back with FreePixelMap.
#include <cstddef>
#include <cstdint>

#include "engine/render/j4RenderTypes.h"

class j4FileStream;

// The pixel format names of graph files, in format order, then null.
extern const char* const j4PixelFormatNames[];
// The filter mode names of graph files, in mode order, then null.
extern const char* const j4FilterModeNames[];

// Bytes per texel of a pixel format; 0 for "Undefined" or an unknown id.
std::int32_t PixelFormatBytes(std::int32_t format);

// Largest width or height the TGA reader accepts: the mipmap arithmetic
// stays far inside 32 bits.
inline constexpr std::int32_t kMaxPixelMapSide = 16384;

// size bytes for a pixel map, zero-filled; null when memory runs out.
std::uint8_t* AllocatePixelMap(std::size_t size);
void FreePixelMap(std::uint8_t* map);

// Reads an uncompressed TGA image (types 1, 2 and 3) from a stream open for
// reading, then closes the stream. Fills the format ("Intensity8",
// "Palette8", "ARGB1555", "RGB888" or "ARGB8888" by the pixel depth), the
// bytes per texel, the size and, for "Palette8", a new 256-texel "ARGB8888"
// palette (null otherwise; the caller frees it with FreePixelMap). The
// texel bytes keep their file order. Null, with a debugger line, when the
// stream is not open for reading or the header does not describe an image
// the file holds; the outputs are then left as they were.
std::uint8_t* ReadTgaPixelMap(j4FileStream* file, std::int32_t* format, std::int32_t* bytesPerTexel,
                              std::int32_t* width, std::int32_t* height, std::uint8_t** palette);
// The rows of the image into map (top row first), by the descriptor's
// origin bits: bit 5 top-down, bit 4 right-to-left. False when the file
// ends early.
bool ReadTgaRows(j4FileStream* file, std::uint8_t* map, std::int32_t width, std::int32_t height,
                 std::int32_t bytesPerTexel, std::uint8_t descriptor);

// Writes map as an uncompressed bottom-up TGA to a stream open for writing,
// then closes it: image type 3 for "Alpha8" and "Intensity8", 2 for
// "ARGB1555", "ABGR1555", "RGB888" and the four 32-bit formats. False for
// another format, a stream not open for writing or a failed write.
bool WriteTgaPixelMap(j4FileStream* file, const std::uint8_t* map, std::int32_t format, std::int32_t width,
                      std::int32_t height);

// Converts count texels: "Intensity8" to "AlphaIntensity88"; "RGB888" to
// "RGB565", "ARGB8888" or "BGRA8888"; "ARGB8888" or "BGRA8888" to
// "ARGB4444". False for any other pair.
bool ConvertPixelFormat(void* destination, std::int32_t destinationFormat, const void* source,
                        std::int32_t sourceFormat, std::int32_t count);

// Levels of the chain of a width x height map: down to 1 x 1, each side
// halved and kept at least 1.
std::int32_t MipmapLevelCount(std::int32_t width, std::int32_t height);
// Bytes of the chain buffer: 4 per texel over every level, whatever the
// format, so the renderer may walk the whole chain at any format's size.
std::size_t MipmapChainBytes(std::int32_t width, std::int32_t height);

// Replaces map by its mipmap chain buffer: level 0 copied, then every
// smaller level down to 1 x 1 made by DownsamplePixelMap. Levels of formats
// that cannot be averaged are zero. False (map unchanged) when memory runs
// out or the size is not positive.
bool BuildMipmaps(std::uint8_t*& map, std::int32_t width, std::int32_t height, std::int32_t bytesPerTexel,
                  std::int32_t format);
// Makes every level after level 0 of a chain buffer.
void BuildMipmapLevels(std::uint8_t* chain, std::int32_t width, std::int32_t height, std::int32_t bytesPerTexel,
                       std::int32_t format);
// Halves a width x height level into destination (sides kept at least 1):
// each texel the truncated average, per channel, of the texels it covers.
// False, destination untouched, for a format it cannot average.
bool DownsamplePixelMap(const std::uint8_t* source, std::uint8_t* destination, std::int32_t format,
                        std::int32_t width, std::int32_t height);
