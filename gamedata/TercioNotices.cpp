// BitMaps\AvisoTercios.GRF: the notice that opens each tercio, a banner with
// one, two or three bars on a translucent ground.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "gamedata/Families.h"
#include "gamedata/FramePacks.h"

namespace gamedata {

namespace {

constexpr int kNoticeWidth = 256;
constexpr int kNoticeHeight = 64;

FrameImage Notice(int tercio)
{
    FrameImage image;
    image.width = kNoticeWidth;
    image.height = kNoticeHeight;
    image.rgba.resize(static_cast<std::size_t>(kNoticeWidth * kNoticeHeight * 4));
    for (int y = 0; y < kNoticeHeight; ++y) {
        for (int x = 0; x < kNoticeWidth; ++x) {
            std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * kNoticeWidth + x) * 4)];
            const bool border = y < 3 || y >= kNoticeHeight - 3 || x < 3 || x >= kNoticeWidth - 3;
            // The tercio's bars, centred, in the ring's red.
            const int barsLeft = kNoticeWidth / 2 - tercio * 14;
            const int bar = (x - barsLeft) / 28;
            const bool inBar = x >= barsLeft && bar < tercio && (x - barsLeft) % 28 < 18 && y >= 16 && y < 48;
            p[0] = inBar ? 200 : border ? 230 : 30;
            p[1] = inBar ? 30 : border ? 200 : 20;
            p[2] = inBar ? 40 : border ? 60 : 20;
            p[3] = inBar || border ? 255 : 160;
        }
    }
    return image;
}

}  // namespace

bool BuildTercioNotices(DataSink& sink)
{
    const char* file = "BitMaps\\AvisoTercios.GRF";
    const std::string path = sink.Prepare(file);
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    for (int tercio = 1; tercio <= 3; ++tercio) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "Aviso_tercio%02d.tga", tercio);
        if (!AddTgaEntry(path, entry, Notice(tercio))) {
            return sink.Fail(file, std::string("cannot write ") + entry);
        }
    }
    return true;
}

}  // namespace gamedata
