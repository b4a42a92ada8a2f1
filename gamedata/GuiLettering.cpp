#include "gamedata/GuiLettering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/debug.h"
#include "platform/fonts.h"

namespace gamedata {

namespace {

constexpr float kTexelsPerUnit = 100.0f;

int PowerOfTwoAtLeast(float value, int smallest, int largest)
{
    int side = smallest;
    while (side < largest && static_cast<float>(side) < value) {
        side *= 2;
    }
    return side;
}

std::uint32_t Packed(GuiRgb c)
{
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Bilinear resampling of a 0x00RRGGBB surface to width x height RGBA
// texels: the texture is never smaller than the surface, so the inside of
// every stroke keeps the ink's exact colour. The surface is drawn top row
// first and a texture is stored bottom row first, so the rows turn over.
FrameImage Resample(const plat::Surface& s, int width, int height)
{
    FrameImage image;
    image.width = width;
    image.height = height;
    image.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const float fx = static_cast<float>(s.width) / static_cast<float>(width);
    const float fy = static_cast<float>(s.height) / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        const float sy = std::clamp((static_cast<float>(height - 1 - y) + 0.5f) * fy - 0.5f, 0.0f,
                                    static_cast<float>(s.height - 1));
        const int y0 = static_cast<int>(sy);
        const int y1 = std::min(y0 + 1, s.height - 1);
        const float wy = sy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            const float sx =
                std::clamp((static_cast<float>(x) + 0.5f) * fx - 0.5f, 0.0f, static_cast<float>(s.width - 1));
            const int x0 = static_cast<int>(sx);
            const int x1 = std::min(x0 + 1, s.width - 1);
            const float wx = sx - static_cast<float>(x0);
            for (int shift : {16, 8, 0}) {
                auto channel = [&](int px, int py) {
                    return static_cast<float>((s.At(px, py) >> shift) & 0xFFu);
                };
                const float top = channel(x0, y0) * (1 - wx) + channel(x1, y0) * wx;
                const float bottom = channel(x0, y1) * (1 - wx) + channel(x1, y1) * wx;
                image.rgba.push_back(static_cast<std::uint8_t>(std::lround(top * (1 - wy) + bottom * wy)));
            }
            image.rgba.push_back(255);
        }
    }
    return image;
}

}  // namespace

void GuiLetteredSize(const GuiRect& rect, int& width, int& height)
{
    // Small arrows still get strokes a few texels wide.
    width = PowerOfTwoAtLeast((rect.x1 - rect.x0) * kTexelsPerUnit, 64, 512);
    height = PowerOfTwoAtLeast((rect.y1 - rect.y0) * kTexelsPerUnit, 64, 256);
}

GuiLettering::GuiLettering(std::filesystem::path fontFile) : fontFile_(std::move(fontFile))
{
    ok_ = FontOfHeight(32) != nullptr;
}

GuiLettering::~GuiLettering() = default;

bool GuiLettering::Ok() const
{
    return ok_;
}

const plat::Font* GuiLettering::FontOfHeight(int height)
{
    auto it = fonts_.find(height);
    if (it == fonts_.end()) {
        plat::FontDesc desc;
        desc.path = fontFile_.string();
        desc.height = height;
        it = fonts_.emplace(height, plat::Font::Create(desc)).first;
    }
    return it->second.get();
}

FrameImage GuiLettering::Draw(std::string_view words, const GuiRect& rect, int width, int height, GuiRgb paper,
                              GuiRgb ink)
{
    // The words are laid out at the rectangle's proportions, at the most
    // texels the texture holds on either axis.
    const float rw = std::max(rect.x1 - rect.x0, 0.01f);
    const float rh = std::max(rect.y1 - rect.y0, 0.01f);
    const float scale = std::min(static_cast<float>(width) / rw, static_cast<float>(height) / rh);
    plat::Surface surface(std::clamp(static_cast<int>(rw * scale), 1, width),
                          std::clamp(static_cast<int>(rh * scale), 1, height));
    std::fill(surface.pixels.begin(), surface.pixels.end(), Packed(paper));
    if (!words.empty() && ok_) {
        const float room = kGuiWordsWidth * static_cast<float>(surface.width);
        const int tallest = std::max(4, static_cast<int>(kGuiWordsHeight * static_cast<float>(surface.height)));
        // The cell height scales with the em height; start from the one the
        // height allows and shrink until the words fit the width as well.
        const plat::Font* probe = FontOfHeight(tallest);
        int em = tallest;
        if (probe) {
            const plat::TextExtent cell = probe->Measure(words);
            if (cell.height > tallest) {
                em = std::max(4, tallest * tallest / cell.height);
            }
            if (cell.width > 0 && static_cast<float>(cell.width) * static_cast<float>(em) / static_cast<float>(tallest) >
                                      room) {
                em = std::max(4, static_cast<int>(room * static_cast<float>(tallest) / static_cast<float>(cell.width)));
            }
        }
        const plat::Font* font = nullptr;
        plat::TextExtent extent;
        for (; em >= 4; --em) {
            font = FontOfHeight(em);
            if (!font) {
                break;
            }
            extent = font->Measure(words);
            if (static_cast<float>(extent.width) <= room && extent.height <= tallest) {
                break;
            }
        }
        if (font) {
            font->DrawText(surface, (surface.width - extent.width) / 2, (surface.height - extent.height) / 2, words,
                           Packed(ink));
        } else {
            plat::DebugPrintf("GuiLettering: no font for \"%.*s\"\n", static_cast<int>(words.size()), words.data());
        }
    }
    return Resample(surface, width, height);
}

}  // namespace gamedata
