#pragma once
// Movie writing, for the data set's videos: MPEG-4 Part 2 pictures and an
// optional 16-bit stereo PCM sound track at kMediaAudioRate in an AVI file,
// through FFmpeg's own libraries. Every encoder runs bit-exact on one thread
// with a fixed quantiser, so the same pictures and sound give the same bytes
// on every run.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/fonts.h"

namespace plat {

struct MovieFormat {
    int width = 0;   // even, 16 to 4096
    int height = 0;  // even, 16 to 4096
    int framesPerSecond = 25;
    int pictureCount = 0;
};

// Draws picture `index` (0-based) into the surface, width × height pixels
// 0x00RRGGBB; the surface keeps the previous picture between calls.
using MoviePainter = std::function<void(int index, Surface& picture)>;

// Writes the movie to path (the system's own form). sound: interleaved
// stereo sample frames, spread over the pictures by time (the last picture
// takes what is left over; empty: no sound track). False with a debugger
// line, and no file left behind, when the format is out of range or
// encoding or writing fails.
bool WriteMovie(std::string_view path, const MovieFormat& format, const MoviePainter& paint,
                std::span<const int16_t> sound);

}  // namespace plat
