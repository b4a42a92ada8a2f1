// Videos\: the intro (the game's title over a ring, with music) and the
// career's videos (the ring under each step's caption), encoded as MPEG-4
// with PCM sound through the platform's movie writer. The ring is painted
// once per video on a panorama a little wider than the picture, which the
// camera pans across; titles fade in over it, and each video fades in from
// black and out to black.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/Families.h"
#include "platform/fonts.h"
#include "platform/media.h"
#include "platform/media_writer.h"
#include "platform/rand15.h"

namespace gamedata {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPan = 96;  // how far the camera pans over a video, in pixels
constexpr int kFramesPerSecond = 15;
constexpr float kPi = 3.14159265358979f;

struct Video {
    const char* file;
    const char* caption;  // empty for the intro, which shows the title alone
    float seconds;
    int key;         // the music's key, in semitones above A
    uint32_t light;  // the sky's colour at the horizon: the hour of the day
};

constexpr Video kVideos[] = {
    {"Intro.AVI", "", 4.0f, 0, 0xE8A060},
    {"Llegada_Escuela.AVI", "Arrival at the school", 3.0f, 3, 0xA8C8E8},
    {"Espontaneo.AVI", "A leap into the ring", 3.0f, 5, 0xE0B070},
    {"Apartado.AVI", "Choosing the bulls", 3.0f, 7, 0xB0D0F0},
    {"Alternativa.AVI", "The alternativa", 3.0f, 8, 0xF0B060},
    {"Llegada_a_la_fama.AVI", "On the road to fame", 3.0f, 10, 0xE89858},
    {"Vuelo.AVI", "Across the ocean", 3.0f, 2, 0x98C0F0},
    {"Consecucion_de_la_fama.AVI", "A famous torero", 3.0f, 0, 0xF0A850},
    {"Corte_de_coleta.AVI", "The last corrida", 3.0f, 9, 0xC07850},
};

constexpr const char* kTitle = "RIREZI";

uint32_t Mix(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float ca = static_cast<float>(a >> shift & 0xFF), cb = static_cast<float>(b >> shift & 0xFF);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// The ring seen from the stands: the sky, the far stands full of people,
// the red barrier and the sand, the ring's curve giving the depth.
plat::Surface PaintRing(uint32_t light)
{
    plat::Surface ring(kWidth + kPan, kHeight);
    const float cx = static_cast<float>(ring.width) / 2, cy = 560.0f;
    const auto inside = [&](int x, int y, float rx, float ry) {
        const float dx = (static_cast<float>(x) - cx) / rx, dy = (static_cast<float>(y) - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    static constexpr uint32_t kShirts[] = {0xF0F0F0, 0x303030, 0xC03030, 0x3050A0, 0xE0C040, 0x60A060, 0x805020,
                                           0xD8D0C0};  // the last: an empty seat
    const int seats = ring.width / 8 + 1;
    std::vector<uint32_t> people(static_cast<size_t>(seats) * (ring.height / 16 + 1));
    for (uint32_t& person : people) {
        person = kShirts[plat::Rand15() % 8];
    }
    for (int y = 0; y < ring.height; ++y) {
        for (int x = 0; x < ring.width; ++x) {
            uint32_t c;
            if (inside(x, y, 520, 330)) {  // the sand, darker towards the barrier
                c = Mix(0xC89858, 0xE0B878, std::clamp((static_cast<float>(y) - 240) / 240, 0.0f, 1.0f));
            } else if (inside(x, y, 540, 346)) {  // the barrier
                c = (x / 40) % 6 == 0 ? 0x5A2010 : 0x9A2818;
            } else if (y >= 60) {  // the stands: rows of people, one colour each
                const int row = (y - 60) / 16, seat = x / 8;
                const uint32_t stone = row % 2 == 0 ? 0xD8D0C0 : 0xC8C0B0;
                c = (y - 60) % 16 < 10 && x % 8 != 0 ? people[static_cast<size_t>(row) * seats + seat] : stone;
            } else {  // the sky
                c = Mix(0x3060A8, light, static_cast<float>(y) / 60);
            }
            ring.pixels[static_cast<size_t>(y) * ring.width + x] = c;
        }
    }
    return ring;
}

// A line of text's coverage (0-255 per pixel), centred on (x, y).
struct Caption {
    plat::Surface mask;
    int left = 0, top = 0;
};

bool MakeCaption(DataSink& sink, const char* fontFile, int height, const std::string& text, int x, int y,
                 Caption& caption)
{
    plat::FontDesc desc;
    desc.path = (sink.GetOptions().fontFolder / fontFile).string();
    desc.height = height;
    const std::unique_ptr<plat::Font> font = plat::Font::Create(desc);
    if (!font) {
        return sink.Fail("Videos\\", std::string("the font ") + desc.path + " cannot be read");
    }
    const plat::TextExtent extent = font->Measure(text);
    caption.mask = plat::Surface(extent.width + 2, extent.height + 2);
    font->DrawText(caption.mask, 1, 1, text, 0xFFFFFF);
    caption.left = x - caption.mask.width / 2;
    caption.top = y - caption.mask.height / 2;
    return true;
}

// Blends the caption's colour over the picture by coverage × amount, with a
// shadow below and to the right.
void DrawCaption(plat::Surface& picture, const Caption& caption, uint32_t colour, float amount)
{
    for (const auto& [dx, c] : {std::pair{3, 0x000000u}, std::pair{0, colour}}) {
        for (int y = 0; y < caption.mask.height; ++y) {
            const int py = caption.top + y + dx;
            for (int x = 0; x < caption.mask.width && py >= 0 && py < picture.height; ++x) {
                const int px = caption.left + x + dx;
                const float cover = static_cast<float>(caption.mask.At(x, y) & 0xFF) / 255 * amount;
                if (px >= 0 && px < picture.width && cover > 0) {
                    uint32_t& p = picture.pixels[static_cast<size_t>(py) * picture.width + px];
                    p = Mix(p, c, cover * (c == 0 ? 0.7f : 1.0f));
                }
            }
        }
    }
}

// The music: a march in 2/4 on brass, a bass on the beats and a drum, in
// 16-bit stereo at the movie sound's rate; brass a little left, bass right.
std::vector<int16_t> March(float seconds, int key)
{
    const int rate = static_cast<int>(plat::kMediaAudioRate);
    const size_t n = static_cast<size_t>(seconds * static_cast<float>(rate));
    std::vector<float> left(n), right(n);
    const auto note = [&](float start, float length, float frequency, float amplitude, float pan, bool brass) {
        const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
        const size_t count = std::min(n - std::min(n, first), static_cast<size_t>(length * static_cast<float>(rate)));
        for (size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            const float envelope = std::min(1.0f, t / 0.01f) * std::min(1.0f, (length - t) / 0.05f);
            float s = 0;
            for (int h = 1; h <= (brass ? 6 : 1); ++h) {
                s += std::sin(2 * kPi * frequency * static_cast<float>(h) * t) / static_cast<float>(h);
            }
            left[first + i] += s * amplitude * envelope * (1 - pan);
            right[first + i] += s * amplitude * envelope * pan;
        }
    };
    static constexpr int kTune[] = {0, 4, 7, 12, 11, 7, 9, 7, 5, 4, 5, 7, 4, 2, 0, 0};
    const float beat = 0.25f;
    const float tonic = 220.0f * std::pow(2.0f, static_cast<float>(key) / 12);
    for (int i = 0; static_cast<float>(i) * beat < seconds - beat; ++i) {
        const float t = static_cast<float>(i) * beat;
        note(t, beat * 0.9f, tonic * std::pow(2.0f, static_cast<float>(kTune[i % 16]) / 12), 0.16f, 0.4f, true);
        if (i % 2 == 0) {
            note(t, beat * 1.6f, tonic / 2 * (i % 4 == 0 ? 1.0f : 1.5f), 0.3f, 0.65f, false);
        }
    }
    for (size_t i = 0; i < n; i += static_cast<size_t>(beat * 2 * static_cast<float>(rate))) {  // the drum
        for (size_t k = 0; k < 3000 && i + k < n; ++k) {
            const float hit = (static_cast<float>(plat::Rand15()) / 16384 - 1) * std::exp(-static_cast<float>(k) / 600);
            left[i + k] += 0.2f * hit;
            right[i + k] += 0.2f * hit;
        }
    }
    std::vector<int16_t> samples(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const float fade = std::min(1.0f, static_cast<float>(n - i) / (0.4f * static_cast<float>(rate)));
        samples[2 * i] = static_cast<int16_t>(std::lround(std::clamp(left[i] * fade, -1.0f, 1.0f) * 30000));
        samples[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(right[i] * fade, -1.0f, 1.0f) * 30000));
    }
    return samples;
}

bool WriteVideo(DataSink& sink, const Video& video)
{
    const std::string file = std::string("Videos\\") + video.file;
    const bool intro = video.caption[0] == '\0';
    Caption title, caption;
    if (!MakeCaption(sink, "DejaVuSerif-Bold.ttf", intro ? 120 : 44, kTitle, kWidth / 2, intro ? 340 : 90, title) ||
        (!intro && !MakeCaption(sink, "DejaVuSerif.ttf", 40, video.caption, kWidth / 2, 380, caption))) {
        return false;
    }
    const plat::Surface ring = PaintRing(video.light);
    const std::vector<int16_t> music = March(video.seconds, video.key);
    plat::MovieFormat format;
    format.width = kWidth;
    format.height = kHeight;
    format.framesPerSecond = kFramesPerSecond;
    format.pictureCount = static_cast<int>(video.seconds * kFramesPerSecond);
    const float last = static_cast<float>(format.pictureCount - 1);
    const auto paint = [&](int index, plat::Surface& picture) {
        const float t = static_cast<float>(index) / last;  // 0 to 1 over the video
        const int pan = static_cast<int>(std::lround(t * kPan));
        const float light = std::min({1.0f, t * 8, (1 - t) * 8});  // in from black and out to black
        for (int y = 0; y < kHeight; ++y) {
            const uint32_t* from = &ring.pixels[static_cast<size_t>(y) * ring.width + pan];
            uint32_t* to = &picture.pixels[static_cast<size_t>(y) * kWidth];
            std::copy(from, from + kWidth, to);
        }
        DrawCaption(picture, title, 0xF0C830, std::clamp(t * 3 - 0.2f, 0.0f, 1.0f));
        if (!intro) {
            DrawCaption(picture, caption, 0xFFFFFF, std::clamp(t * 3 - 0.6f, 0.0f, 1.0f));
        }
        if (light < 1) {
            for (uint32_t& p : picture.pixels) {
                p = Mix(0, p, light);
            }
        }
    };
    const std::string path = sink.Prepare(file);
    return !path.empty() && (plat::WriteMovie(path, format, paint, music) || sink.Fail(file, "the movie cannot be written"));
}

}  // namespace

bool BuildVideos(DataSink& sink)
{
    for (const Video& video : kVideos) {
        if (!WriteVideo(sink, video)) {
            return false;
        }
    }
    return true;
}

}  // namespace gamedata
