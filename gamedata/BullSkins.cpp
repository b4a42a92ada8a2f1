// BitMaps\BULLSKINS.GRF: one hide texture per coat the player set-up can
// choose, a flat colour with a darker back stripe, named as the set-up's
// coat table names them.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "gamedata/BullSkins.h"
#include "gamedata/Families.h"
#include "gamedata/FramePacks.h"

namespace gamedata {

namespace {

// Paints small striped hide images from one table of colours and either returns a single coat by
// name or writes them all into a pack. Both routes go through CoatImage, so a coat fetched by name
// has the same pixels as the one handed to the pack. A row added to kSkins extends both.
constexpr int kSkinSize = 16;

// The file name is both the pack entry's name and the lookup key; the colour is red, green, blue.
// Each name must end in a four-character extension, because BullCoatImage cuts that many
// characters off.
struct Skin {
    const char* file;
    std::array<std::uint8_t, 3> colour;
};

// The coat files of the player set-up's coat table, in its order.
constexpr Skin kSkins[] = {
    {"T_NEGROZAINO.TGA", {20, 18, 16}},     {"T_ALBARDADO_S.TGA", {120, 70, 40}},
    {"T_ANTEADO_S.TGA", {190, 150, 100}},   {"T_ATIZONADO_S.TGA", {70, 70, 75}},
    {"T_AZABACHE_S.TGA", {10, 10, 12}},     {"T_BERRCOCAL_S.TGA", {150, 150, 155}},
    {"T_BERRCO_S.TGA", {170, 90, 60}},      {"T_BERRNE_S.TGA", {90, 90, 90}},
    {"T_BURRACO_S.TGA", {60, 55, 50}},      {"T_CARDENO_S.TGA", {100, 100, 105}},
    {"T_CASTANYO_S.TGA", {110, 60, 30}},    {"T_CHORRMOR_S.TGA", {140, 60, 35}},
    {"T_CHORRVER01_S.TGA", {80, 40, 25}},   {"T_CHORRVER_S.TGA", {100, 55, 30}},
    {"T_COLORADO_S.TGA", {150, 65, 35}},    {"T_ENSABANADO_S.TGA", {220, 215, 200}},
    {"T_JABONERO_S.TGA", {200, 180, 140}},  {"T_JIJON_S.TGA", {170, 60, 40}},
    {"T_MELOCOTON_S.TGA", {210, 160, 120}}, {"T_MOSQUEADO_S.TGA", {190, 185, 175}},
    {"T_MULATO01_S.TGA", {70, 40, 30}},     {"T_MULATO_S.TGA", {60, 35, 25}},
    {"T_NEGROBRAGA01_S.TGA", {25, 22, 20}}, {"T_NEGROBRAGA_S.TGA", {30, 25, 22}},
    {"T_NEGROCALCE_S.TGA", {28, 24, 20}},   {"T_NEGROLISTON_S.TGA", {22, 20, 18}},
    {"T_RETINTO_S.TGA", {90, 35, 25}},      {"T_SALINERO_S.TGA", {170, 130, 120}},
    {"T_SARDO_S.TGA", {120, 100, 90}},      {"T_TOSTAO_S.TGA", {130, 80, 45}},
};

// Appends RGBA row by row, 16 * 16 * 4 = 1024 bytes. Columns 7 and 8 get half of each channel, so
// {120, 70, 40} becomes {60, 35, 20} there.
FrameImage CoatImage(const Skin& skin)
{
    FrameImage image;
    image.width = kSkinSize;
    image.height = kSkinSize;
    for (int y = 0; y < kSkinSize; ++y) {
        for (int x = 0; x < kSkinSize; ++x) {
            // The back stripe runs down the middle columns.
            const bool stripe = x >= kSkinSize / 2 - 1 && x <= kSkinSize / 2;
            for (std::uint8_t channel : skin.colour) {
                image.rgba.push_back(stripe ? static_cast<std::uint8_t>(channel / 2) : channel);
            }
            image.rgba.push_back(255);
        }
    }
    return image;
}

// Sizes are compared first because this std::equal takes its length from a alone and would read
// past a shorter b. The casts keep negative chars out of toupper, where they are undefined.
bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

FrameImage BullCoatImage(std::string_view name)
{
    for (const Skin& skin : kSkins) {
        const std::string_view file = skin.file;
        // Both "t_sardo_s.tga" and "T_SARDO_S" find the same row; a name with another extension
        // finds none.
        if (SameLetters(file, name) || SameLetters(file.substr(0, file.size() - 4), name)) {
            return CoatImage(skin);
        }
    }
    return {};
}

bool BuildBullSkins(DataSink& sink)
{
    const char* file = "BitMaps\\BULLSKINS.GRF";
    const std::string path = sink.Prepare(file);
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    // Coats are added one by one to the same path, so an earlier pack goes first. With the
    // error_code overload a missing file does not throw.
    std::filesystem::remove(path, error);
    for (const Skin& skin : kSkins) {
        const FrameImage image = CoatImage(skin);
        if (!AddTgaEntry(path, skin.file, image)) {
            return sink.Fail(file, "cannot write a coat");
        }
    }
    return true;
}

}  // namespace gamedata
