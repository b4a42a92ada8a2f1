/*
 * Builds a small uncompressed AVI in memory, with one solid colour per picture and optional 16-bit
 * stereo sound. BuildAvi writes the headers, then the pictures interleaved with their share of
 * sound, then the index, through a Writer that appends bytes and fills in each chunk's size when
 * it closes. PcmRamp makes sound whose samples tell their own position.
 */
#include "testkit/AviBytes.h"

#include <cstring>
#include <string_view>

namespace testkit {

namespace {

// Begin and End must nest: an inner chunk is closed before the one around it, so that the outer
// size covers it, padding included. Begin returns an offset, not a pointer, because the vector may
// move as it grows.
class Writer {
public:
    std::vector<uint8_t> bytes;

    void U16(uint32_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void U32(uint32_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    void Tag(std::string_view fourcc) { bytes.insert(bytes.end(), fourcc.begin(), fourcc.end()); }
    void Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    // Starts a chunk (or a list with its type) and returns where its size goes.
    size_t Begin(std::string_view id, std::string_view listType = {})
    {
        Tag(id);
        const size_t at = bytes.size();
        U32(0);
        if (!listType.empty()) {
            Tag(listType);
        }
        return at;
    }
    void End(size_t at)
    {
        // The size leaves out the id and the size field itself but counts a list's type. A 3-byte
        // body records 3 and then gets one padding byte, which keeps the next chunk on an even
        // offset.
        const uint32_t size = static_cast<uint32_t>(bytes.size() - at - 4);
        std::memcpy(&bytes[at], &size, 4);
        if (size % 2 != 0) {
            bytes.push_back(0);
        }
    }
};

}  // namespace

// Left counts up and right counts down: three frames give 0,0, 1,-1, 2,-2. A reader can thus check
// both the position and the channel order.
std::vector<int16_t> PcmRamp(size_t frames)
{
    std::vector<int16_t> pcm;
    for (size_t i = 0; i < frames; ++i) {
        pcm.push_back(static_cast<int16_t>(i));
        pcm.push_back(static_cast<int16_t>(-static_cast<int>(i)));
    }
    return pcm;
}

std::vector<uint8_t> BuildAvi(const AviSpec& spec)
{
    const uint32_t frames = static_cast<uint32_t>(spec.frameColours.size());
    // Rows of a DIB are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
    const uint32_t stride = (static_cast<uint32_t>(spec.width) * 3 + 3) & ~3u;
    const uint32_t pictureBytes = stride * static_cast<uint32_t>(spec.height);
    const bool audio = !spec.pcm.empty();
    // Counts left and right pairs, so a single sample left over at the end is not written.
    const uint32_t audioFrames = static_cast<uint32_t>(spec.pcm.size() / 2);

    Writer w;
    const size_t riff = w.Begin("RIFF", "AVI ");
    const size_t hdrl = w.Begin("LIST", "hdrl");
    const size_t avih = w.Begin("avih");
    // Microseconds per picture, 40000 at 25 a second. The rate must not be zero.
    w.U32(1000000 / spec.framesPerSecond);
    w.U32(pictureBytes * spec.framesPerSecond);
    w.U32(0);
    w.U32(0x10);  // has an index
    w.U32(frames);
    w.U32(0);
    w.U32(audio ? 2 : 1);
    w.U32(pictureBytes);
    w.U32(static_cast<uint32_t>(spec.width));
    w.U32(static_cast<uint32_t>(spec.height));
    for (int i = 0; i < 4; ++i) {
        w.U32(0);
    }
    w.End(avih);

    const size_t vstrl = w.Begin("LIST", "strl");
    const size_t vstrh = w.Begin("strh");
    w.Tag("vids");
    w.Tag("DIB ");
    w.U32(0);
    w.U16(0);
    w.U16(0);
    w.U32(0);
    w.U32(1);                     // scale
    w.U32(spec.framesPerSecond);  // rate
    w.U32(0);
    w.U32(frames);
    w.U32(pictureBytes);
    w.U32(0xFFFFFFFF);
    w.U32(0);
    w.U16(0);
    w.U16(0);
    w.U16(static_cast<uint32_t>(spec.width));
    w.U16(static_cast<uint32_t>(spec.height));
    w.End(vstrh);
    const size_t vstrf = w.Begin("strf");
    w.U32(40);
    w.U32(static_cast<uint32_t>(spec.width));
    w.U32(static_cast<uint32_t>(spec.height));  // positive: bottom row first
    w.U16(1);
    w.U16(24);
    w.U32(0);  // BI_RGB
    w.U32(pictureBytes);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.End(vstrf);
    w.End(vstrl);

    if (audio) {
        const size_t astrl = w.Begin("LIST", "strl");
        const size_t astrh = w.Begin("strh");
        w.Tag("auds");
        w.U32(0);
        w.U32(0);
        w.U16(0);
        w.U16(0);
        w.U32(0);
        w.U32(1);      // scale
        w.U32(spec.sampleRate);  // rate
        w.U32(0);
        w.U32(audioFrames);
        // Two channels of two bytes make 4 bytes a frame, here and in the format block below.
        w.U32(audioFrames * 4);
        w.U32(0xFFFFFFFF);
        w.U32(4);  // sample size: one stereo frame
        for (int i = 0; i < 4; ++i) {
            w.U16(0);
        }
        w.End(astrh);
        const size_t astrf = w.Begin("strf");
        w.U16(1);  // PCM
        w.U16(2);
        w.U32(spec.sampleRate);
        w.U32(spec.sampleRate * 4);
        w.U16(4);
        w.U16(16);
        w.U16(0);
        w.End(astrf);
        w.End(astrl);
    }
    w.End(hdrl);

    struct IndexEntry {
        std::string_view id;
        uint32_t offset;
        uint32_t size;
    };
    std::vector<IndexEntry> index;
    const size_t movi = w.Begin("LIST", "movi");
    // movi is the offset of the list's size field, so its type stands 4 bytes further on.
    const size_t moviTag = movi + 4;  // index offsets count from the "movi" type
    size_t pcmDone = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        const uint32_t colour = spec.frameColours[f];
        // Low byte first gives the blue, green, red order of a 24-bit DIB: 0xFF0000 is written as
        // 0, 0, 255 and shows red.
        const uint8_t bgr[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
        const size_t chunk = w.Begin("00db");
        for (int y = 0; y < spec.height; ++y) {
            for (int x = 0; x < spec.width; ++x) {
                w.Raw(bgr, 3);
            }
            for (uint32_t pad = static_cast<uint32_t>(spec.width) * 3; pad < stride; ++pad) {
                w.bytes.push_back(0);
            }
        }
        // chunk points at the size field, so 4 less is the chunk's id. The first picture therefore
        // gets offset 4, just behind the list type.
        index.push_back({"00db", static_cast<uint32_t>(chunk - 4 - moviTag), pictureBytes});
        w.End(chunk);
        if (audio) {
            // Taking the running total less what is done spreads the rounding and leaves nothing
            // over: 10 sound frames over 3 pictures go out as 3, 3 and 4.
            const size_t share = (audioFrames * (f + 1)) / frames - pcmDone;
            const size_t achunk = w.Begin("01wb");
            w.Raw(spec.pcm.data() + pcmDone * 2, share * 4);
            index.push_back({"01wb", static_cast<uint32_t>(achunk - 4 - moviTag), static_cast<uint32_t>(share * 4)});
            w.End(achunk);
            pcmDone += share;
        }
    }
    w.End(movi);
    // Written after the pictures, when the offsets are known, and before the RIFF chunk closes, so
    // that its size includes the index.
    const size_t idx1 = w.Begin("idx1");
    for (const IndexEntry& e : index) {
        w.Tag(e.id);
        w.U32(0x10);  // key frame
        w.U32(e.offset);
        w.U32(e.size);
    }
    w.End(idx1);
    w.End(riff);
    return w.bytes;
}

}  // namespace testkit
