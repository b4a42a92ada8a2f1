#pragma once
// Words drawn into the menus' state textures when the set is made, with the
// game's own menu font through the same FreeType path the game draws text
// with (plat::Font).
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "gamedata/FramePacks.h"
#include "gamedata/GuiScreens.h"

namespace plat {
class Font;
}

namespace gamedata {

// The face the game registers as its menu font, "Fonts\GTF_VOGUEN2.TTF".
inline constexpr const char* kGuiFontSource = "DejaVuSans-Bold.ttf";

// The share of a control's width, and of its height, that its words may
// take; the rest is a margin of plain state colour round them.
inline constexpr float kGuiWordsWidth = 0.84f;
inline constexpr float kGuiWordsHeight = 0.7f;

// The texture size of a control that shows words: power-of-two sides near
// 100 texels to a unit of the GUI plane (64 to 512 across, 64 to 256 high).
void GuiLetteredSize(const GuiRect& rect, int& width, int& height);

class GuiLettering {
public:
    explicit GuiLettering(std::filesystem::path fontFile);
    ~GuiLettering();
    GuiLettering(const GuiLettering&) = delete;
    GuiLettering& operator=(const GuiLettering&) = delete;

    // False when the font file cannot be read as a face.
    bool Ok() const;
    // A width x height texture (red, green, blue, alpha, top row first) of
    // paper with the words centred in ink, as large as fit the margins. The
    // words are drawn at the rectangle's own proportions and stretched to
    // the texture, so that the quad shows them undistorted. Empty words give
    // plain paper.
    FrameImage Draw(std::string_view words, const GuiRect& rect, int width, int height, GuiRgb paper, GuiRgb ink);

private:
    const plat::Font* FontOfHeight(int height);

    std::filesystem::path fontFile_;
    std::map<int, std::unique_ptr<plat::Font>> fonts_;
    bool ok_ = false;
};

}  // namespace gamedata
