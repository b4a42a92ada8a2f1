#pragma once
// AVI files built in memory: uncompressed 24-bit pictures of one colour each
// and, optionally, a 16-bit stereo PCM track (44.1 kHz unless told) spread evenly over
// the pictures' chunks. The layout is the plain RIFF one (hdrl with one
// stream list per track, movi, idx1).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testkit {

struct AviSpec {
    int width = 16;
    int height = 8;
    uint32_t framesPerSecond = 25;
    std::vector<uint32_t> frameColours;  // 0xRRGGBB, one picture each
    std::vector<int16_t> pcm;            // interleaved stereo; empty: no sound track
    uint32_t sampleRate = 44100;         // of the sound track
};

std::vector<uint8_t> BuildAvi(const AviSpec& spec);

// A stereo ramp of `frames` sample frames: left = i, right = −i.
std::vector<int16_t> PcmRamp(size_t frames);

}  // namespace testkit
