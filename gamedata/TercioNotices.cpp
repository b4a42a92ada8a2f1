// BitMaps\AvisoTercios.GRF: the notice that opens each tercio (in the first,
// as the picador rides in), a banner that names the tercio and its work in
// the menus' lettering, framed in gold.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "gamedata/Families.h"
#include "gamedata/FramePacks.h"
#include "gamedata/GuiLettering.h"

namespace gamedata {

namespace {

constexpr int kNoticeWidth = 256;
constexpr int kNoticeHeight = 64;

constexpr const char* kNoticeWords[3] = {"TERCIO 1: THE PICAS", "TERCIO 2: THE BANDERILLAS",
                                         "TERCIO 3: MULETA AND KILL"};

FrameImage Notice(GuiLettering& lettering, int tercio)
{
    constexpr GuiRgb kGround{30, 20, 20}, kGold{230, 200, 60};
    constexpr GuiRect kShape{0.0f, 0.0f, 4.0f, 1.0f};  // the banner's proportions
    FrameImage image =
        lettering.Draw(kNoticeWords[tercio - 1], kShape, kNoticeWidth, kNoticeHeight, kGround, kGold);
    // The lettering comes bottom row first, as a texture's rows run; the
    // notice's picture is read top row first onto its shape.
    const auto row = static_cast<std::ptrdiff_t>(kNoticeWidth) * 4;
    for (int y = 0; y < kNoticeHeight / 2; ++y) {
        std::swap_ranges(image.rgba.begin() + row * y, image.rgba.begin() + row * (y + 1),
                         image.rgba.begin() + row * (kNoticeHeight - 1 - y));
    }
    for (int y = 0; y < kNoticeHeight; ++y) {
        for (int x = 0; x < kNoticeWidth; ++x) {
            if (y < 3 || y >= kNoticeHeight - 3 || x < 3 || x >= kNoticeWidth - 3) {
                std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * kNoticeWidth + x) * 4)];
                p[0] = kGold.r;
                p[1] = kGold.g;
                p[2] = kGold.b;
                p[3] = 255;
            }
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
    GuiLettering lettering(sink.GetOptions().fontFolder / kGuiFontSource);
    if (!lettering.Ok()) {
        return sink.Fail(file, "cannot read the menu font " + std::string(kGuiFontSource));
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    for (int tercio = 1; tercio <= 3; ++tercio) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "Aviso_tercio%02d.tga", tercio);
        if (!AddTgaEntry(path, entry, Notice(lettering, tercio))) {
            return sink.Fail(file, std::string("cannot write ") + entry);
        }
    }
    return true;
}

}  // namespace gamedata
