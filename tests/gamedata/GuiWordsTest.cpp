// The menus can be read: every control of every generated screen carries
// its words from the one table in each of its state textures, found the way
// the game finds them (the node's quad, its shader, the state names listed
// in the shader's name, dt_gui.grf), and the words drawn are the table's.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4ZipFile.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "gamedata/GuiLettering.h"
#include "gamedata/GuiScreens.h"
#include "gamedata/GuiWords.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

using gamedata::GuiKind;
using gamedata::GuiRgb;
using gamedata::GuiWidget;

// A texture's texels: blue, green, red, alpha.
struct Texels {
    // A width of 0 means no texels were found or read. The callers rely on this: a failed lookup
    // returns an empty Texels, and the tests then stop on the size or find no ink in it.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;

    // Rows lie one after another with no padding, four bytes to a texel. In a texture 64 wide,
    // texel (3, 2) starts at byte (2 * 64 + 3) * 4 = 524. The stored blue, green, red order is
    // turned into red, green, blue and alpha is dropped. There is no range check, so x and y must
    // lie inside a texture that has been filled.
    GuiRgb At(int x, int y) const
    {
        const std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[2], p[1], p[0]};
    }
};

// Each channel is compared by itself and the limit counts as near: with a tolerance of 12, 200
// matches 212 but not 213. One channel too far off is enough to refuse the colour.
bool Near(GuiRgb a, GuiRgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Texels of the ink's colour, and their bounding box.
struct Ink {
    int count = 0;
    // The box starts inside out, so the first texel found sets all four edges through min and max.
    // Both ends are inclusive, which makes the width x1 - x0 + 1. With a count of 0 the edges mean
    // nothing.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// Scans the whole texture and takes a texel as ink when each channel is within 12 of the ink
// colour. Soft letter edges blended further towards the background are left out, so the box can be
// slightly tighter than the drawn glyphs.
Ink InkOf(const Texels& t, GuiRgb ink)
{
    Ink found;
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            if (Near(t.At(x, y), ink, 12)) {
                ++found.count;
                found.x0 = std::min(found.x0, x);
                found.y0 = std::min(found.y0, y);
                found.x1 = std::max(found.x1, x);
                found.y1 = std::max(found.y1, y);
            }
        }
    }
    return found;
}

// The screens are built once for the suite and the tests just read them, so the folder is static
// and lives until the last test of the suite has run.
class GuiWordsOnScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<testkit::TempDir>();
        const gamedata::Family* family = gamedata::FindFamily("guiscreens");
        ASSERT_NE(family, nullptr);
        const gamedata::Result result = gamedata::BuildFamily(*family, dir_->Path() / "Data", tools::GameDataOptions());
        ASSERT_TRUE(result.ok) << result.Message();
    }
    static void TearDownTestSuite() { dir_.reset(); }

    // Takes the path by value because it rewrites the separators in its own copy: "a\b.grf"
    // becomes "a/b.grf" under the Data folder.
    static std::string File(std::string gamePath)
    {
        std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
        return (dir_->Path() / "Data" / gamePath).string();
    }

    // The screen's graph as the game reads it.
    static testkit::Ref<j4Graph> Screen(int number)
    {
        // A failed read is reported but does not stop the caller, which still gets a graph. Its
        // next lookup in ShaderOf then finds no node and its own assertion ends the test.
        testkit::Ref<j4Graph> graph = testkit::MakeNode<j4Graph>();
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(File(gamedata::GuiScreenFile(number)).c_str(), nullptr));
        EXPECT_TRUE(reader && graph->ReadGraph(reader.get(), 0)) << "screen " << number;
        return graph;
    }

    // The shader of a node's quad, as the widget factory finds it.
    static j4Shader* ShaderOf(j4Graph& graph, const std::string& node)
    {
        // The path is node, first child, mesh, first shader. A missing step or a wrong type gives
        // null, which is carried through to the result, so callers assert on the shader alone. The
        // pointer returned holds no reference, so the caller must keep the graph's Ref alive while
        // using it.
        auto* transform = dynamic_cast<j4HierarchyBase*>(graph.FindNode(NameToID(node.c_str())));
        j4HierarchyBase* child = transform ? transform->GetChild(0) : nullptr;
        auto* mesh = dynamic_cast<j4Mesh*>(child);
        return mesh && !mesh->Shaders.empty() ? dynamic_cast<j4Shader*>(mesh->Shaders[0].Get()) : nullptr;
    }

    // State 0 from the graph, state k from dt_gui.grf by the k-th name the
    // shader's name lists.
    static Texels StateTexture(j4Shader& shader, int state)
    {
        // Stays empty on each failing path below, so a caller can tell a missing state from a
        // drawn one by its width or its texel count.
        Texels t;
        if (state == 0) {
            // State 0 uses the first entry of the shader's texture maps, and of that texture the
            // first pixel map.
            auto* texture = shader.TextureMaps.empty()
                                ? nullptr
                                : dynamic_cast<j4Texture*>(shader.TextureMaps.begin()->second.Texture.Get());
            if (texture && texture->PixelMapArray && texture->PixelMapArray[0]) {
                t.width = texture->Width;
                t.height = texture->Height;
                // The texels are copied so that the result does not depend on the graph's
                // lifetime. Four bytes a texel are taken for granted here: 64 by 32 copies 8192
                // bytes.
                t.bgra.assign(texture->PixelMapArray[0], texture->PixelMapArray[0] + t.width * t.height * 4);
            }
            return t;
        }
        // An unnamed node gives a null text, and a std::string must not be made from null.
        const std::string name = shader.NodeName.Text() ? shader.NodeName.Text() : "";
        std::vector<std::string> names;
        // The byte C7 opens the list of state names and ED separates them. For "S<C7>A<ED>B" the
        // first turn takes "A" and moves to the ED, and the second finds no further ED, takes the
        // rest, "B", and ends the loop. Without a C7 the loop does not run and the list is empty.
        const std::size_t note = name.find('\xC7');
        for (std::size_t at = note; at != std::string::npos && at < name.size();) {
            const std::size_t end = name.find('\xED', at + 1);
            // When a separator is the last byte, at + 1 equals the length. substr allows that and
            // gives an empty name instead of throwing.
            names.push_back(name.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
            at = end;
        }
        // State k uses names[k - 1], because state 0 is not in the list. With two names, states 1
        // and 2 can be looked up and state 3 returns empty.
        if (static_cast<std::size_t>(state) > names.size()) {
            return t;
        }
        // Made on the heap because it is given up through Release below, which is reached whether
        // or not the entry opens.
        auto* file = new j4ZipEntryFile;
        std::int32_t format = 0, bytes = 0;
        std::uint8_t* palette = nullptr;
        std::uint8_t* map = nullptr;
        const std::string entry = names[static_cast<std::size_t>(state - 1)] + ".tga";
        if (file->Open(File(gamedata::kGuiTextureArchive).c_str(), entry.c_str(), j4ZipEntryFile::ModeRead)) {
            map = ReadTgaPixelMap(file, &format, &bytes, &t.width, &t.height, &palette);
        }
        file->Release();
        // Another pixel depth is refused although the width and height may already be set. The
        // texel array then stays empty, which is why a caller has to check its size as well as the
        // width.
        if (map && bytes == 4) {
            t.bgra.assign(map, map + t.width * t.height * 4);
        }
        // Both maps are separate allocations of the reader and are freed after the copy. These
        // lines also run when nothing was read and the pointers are still null.
        FreePixelMap(map);
        FreePixelMap(palette);
        return t;
    }

    // Other kinds are skipped by the test of the words. Text fields have a test of their own for
    // their proportions.
    static bool HasWords(const GuiWidget& widget)
    {
        return widget.kind == GuiKind::Button || widget.kind == GuiKind::Label;
    }

    static const GuiWidget* WidgetOn(int screen, const std::string& node)
    {
        // Static because the function returns a pointer into this list: a local copy would be gone
        // when the caller used it. It also spares making the screens again at each call.
        static std::vector<gamedata::GuiScreen> screens = gamedata::GuiScreens();
        for (const gamedata::GuiScreen& s : screens) {
            for (const GuiWidget& widget : s.widgets) {
                if (s.number == screen && widget.name == node) {
                    return &widget;
                }
            }
        }
        return nullptr;
    }

private:
    static inline std::unique_ptr<testkit::TempDir> dir_;
};

TEST_F(GuiWordsOnScreens, EveryControlShowsItsWordsInEveryStateOverItsStateColour)
{
    // Counts states, not controls: a button with four states adds four.
    int checked = 0;
    for (const gamedata::GuiScreen& screen : gamedata::GuiScreens()) {
        testkit::Ref<j4Graph> graph = Screen(screen.number);
        for (const GuiWidget& widget : screen.widgets) {
            if (!HasWords(widget)) {
                continue;
            }
            SCOPED_TRACE("screen " + std::to_string(screen.number) + " " + widget.name);
            j4Shader* shader = ShaderOf(*graph, widget.name);
            ASSERT_NE(shader, nullptr);
            for (int state = 0; state < widget.states; ++state) {
                SCOPED_TRACE("state " + std::to_string(state));
                EXPECT_FALSE(gamedata::GuiWordsOf(screen.number, widget.name, state).empty()) << "no words in the table";
                const Texels t = StateTexture(*shader, state);
                ASSERT_GT(t.width, 0);
                // Guards the texel reads below. A map refused for its depth leaves a width but no
                // bytes, and At would then read past an empty array.
                ASSERT_EQ(t.bgra.size(), static_cast<std::size_t>(t.width * t.height * 4));
                // A coat's swatch is the label's, shared with the bull's preview.
                const GuiRgb paper = gamedata::GuiStateColour(widget.kind, state);
                // The corner texel stands for the margin round the words. Its tolerance is 2, much
                // tighter than the 12 allowed for ink, since a flat background has no blended
                // edges.
                EXPECT_TRUE(Near(t.At(0, 0), paper, 2)) << "the state's colour shows round the words";
                const Ink ink = InkOf(t, gamedata::GuiInkColour(widget.kind, state));
                // This has to stand beside the box checks, because they pass when no ink is found:
                // x0 is then 1 << 30 and x1 is -1.
                EXPECT_GE(ink.count, 3) << "the words are drawn";
                // The margin stays plain, so that the state's colour shows.
                EXPECT_GE(ink.x0, 1);
                // With x1 inclusive, a texture 64 wide allows ink up to column 62 and keeps column
                // 63 plain.
                EXPECT_LT(ink.x1, t.width - 1);
                ++checked;
            }
        }
    }
    // If the screens or their controls came back empty, the loops would pass without testing
    // anything. The count makes that a failure.
    EXPECT_GT(checked, 300);
}

TEST_F(GuiWordsOnScreens, EveryRowOfTheTableNamesAControlOfItsScreenAndEveryTitleIsDrawn)
{
    for (const gamedata::GuiWordsRow& row : gamedata::GuiWordsTable()) {
        const GuiWidget* widget = WidgetOn(row.screen, row.node);
        ASSERT_NE(widget, nullptr) << "screen " << row.screen << " has no " << row.node;
        // A single entry serves all the states. Otherwise the numbers must match, so a control
        // with four states takes one entry or four, and two or three would leave states without
        // words.
        EXPECT_TRUE(row.words.size() == 1 || static_cast<int>(row.words.size()) == widget->states)
            << row.node << ": one set of words, or one per state";
    }
    for (const gamedata::GuiTitle& title : gamedata::GuiTitles()) {
        SCOPED_TRACE("screen " + std::to_string(title.screen));
        testkit::Ref<j4Graph> graph = Screen(title.screen);
        j4Shader* shader = ShaderOf(*graph, gamedata::kGuiTitleNode);
        ASSERT_NE(shader, nullptr);
        // A title is looked up in state 0 alone, from the graph itself. A missing texture needs no
        // check of its own, as it gives an ink count of 0 and fails here.
        EXPECT_GE(InkOf(StateTexture(*shader, 0), gamedata::kGuiTitleInk).count, 20);
        // Clear of every control, so that it hides none and takes no click.
        for (const GuiWidget& widget : gamedata::FindGuiScreen(title.screen).widgets) {
            const gamedata::GuiRect& a = title.rect;
            const gamedata::GuiRect& b = widget.rect;
            // Two rectangles are apart when one ends before the other begins on at least one axis.
            // Shared edges are allowed: x from 0 to 10 and x from 10 to 20 pass.
            EXPECT_TRUE(a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0) << widget.name;
        }
    }
}

TEST_F(GuiWordsOnScreens, TextFieldsShowTheGamesTextInProportion)
{
    for (const gamedata::GuiScreen& screen : gamedata::GuiScreens()) {
        testkit::Ref<j4Graph> graph = Screen(screen.number);
        for (const GuiWidget& widget : screen.widgets) {
            if (widget.kind != GuiKind::TextField) {
                continue;
            }
            SCOPED_TRACE("screen " + std::to_string(screen.number) + " " + widget.name);
            j4Shader* shader = ShaderOf(*graph, widget.name);
            ASSERT_NE(shader, nullptr);
            const Texels t = StateTexture(*shader, 0);
            // Shows that the texture was read, and keeps the division by the height below from
            // dividing by zero.
            ASSERT_GT(t.height, 0);
            // The game draws its 18-pixel menu text 5 texels down.
            EXPECT_GE(t.height, 32);
            const double texture = static_cast<double>(t.width) / t.height;
            // Compares the quad's proportions with the texture's. A texture of 256 by 32 has 8; on
            // a field of 16 by 2 units the ratio is 1, while on 20 by 2 it is 10 / 8 = 1.25,
            // outside the 0.15 allowed.
            const double shown = (widget.rect.x1 - widget.rect.x0) / (widget.rect.y1 - widget.rect.y0);
            EXPECT_NEAR(shown / texture, 1.0, 0.15) << "letters and digits are stretched";
        }
    }
}

// The proportions (width over height) of the ink of the words as FreeType
// draws them directly in the menu font.
double FreeTypeInkAspect(const std::string& words)
{
    // Joins the bitmap boxes of the glyphs along one baseline and divides width by height. At 200
    // pixels, rounding to whole pixels matters little. The words need at least one glyph with ink,
    // or the box is never set.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const std::string font = (tools::GameDataOptions().fontFolder / gamedata::kGuiFontSource).string();
    // The order matters: the face needs the library and the size needs the face. The || stops at
    // the first call that fails.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, 200) != 0) {
        ADD_FAILURE() << "FreeType cannot open " << font;
        return 0;
    }
    long pen = 0;
    // FreeType measures height upwards from the baseline, so top starts very low and bottom very
    // high. Right and bottom edges are exclusive here, unlike in Ink, so no 1 is added when
    // measuring.
    long x0 = 1L << 30, x1 = -(1L << 30), top = -(1L << 30), bottom = 1L << 30;
    for (const char c : words) {
        // The cast keeps bytes above 127 from becoming negative character codes. A character that
        // cannot be loaded is passed over without moving the pen.
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot g = face->glyph;
        // A space has no bitmap. It must not touch the box, but its advance still counts towards
        // the next letter's place.
        if (g->bitmap.width > 0 && g->bitmap.rows > 0) {
            x0 = std::min(x0, pen + g->bitmap_left);
            x1 = std::max(x1, pen + g->bitmap_left + static_cast<long>(g->bitmap.width));
            top = std::max(top, static_cast<long>(g->bitmap_top));
            bottom = std::min(bottom, static_cast<long>(g->bitmap_top) - static_cast<long>(g->bitmap.rows));
        }
        // The advance is in 64ths of a pixel, so 640 moves the pen 10 pixels. No kerning is added.
        pen += g->advance.x >> 6;
    }
    // The face goes first, because closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return static_cast<double>(x1 - x0) / static_cast<double>(top - bottom);
}

TEST_F(GuiWordsOnScreens, TheDrawnWordsHaveTheProportionsOfTheTablesWordsDrawnByFreeType)
{
    struct Case {
        int screen;
        const char* node;
        int state;
        const char* words;
    };
    // The cases take state 0 from the graph and later states from the texture archive. The
    // literals are split after \xC7 because a hex escape swallows each hex digit that follows:
    // joined to EXITAPP, the E would become part of the number.
    const Case cases[] = {
        {1, "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002", 1, "PLAY GAME"},
        {6, "BTN_GRP_01_YES\xC7" "EXITAPP", 0, "YES"},
        {6, "BTN_GRP_01_NO\xC7" "RETURN", 2, "NO"},
        {8, "pPlane38", 0, "WALK FORWARD"},
        {8, "pPlane51", 3, "1280x1024"},
        {20, "BTN_GRP_01_NYMES1", 6, "ZARAGOZA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // Ties the case to the table, so that a changed word fails here with both texts shown and
        // not later as a puzzling proportion.
        ASSERT_EQ(gamedata::GuiWordsOf(c.screen, c.node, c.state), c.words);
        const GuiWidget* widget = WidgetOn(c.screen, c.node);
        ASSERT_NE(widget, nullptr);
        testkit::Ref<j4Graph> graph = Screen(c.screen);
        j4Shader* shader = ShaderOf(*graph, c.node);
        ASSERT_NE(shader, nullptr);
        const Texels t = StateTexture(*shader, c.state);
        ASSERT_GT(t.width, 0);
        const Ink ink = InkOf(t, gamedata::GuiInkColour(widget->kind, c.state));
        ASSERT_GT(ink.count, 0);
        // Texels back to units of the GUI plane, as the quad shows them.
        const double w = (ink.x1 - ink.x0 + 1) * (widget->rect.x1 - widget->rect.x0) / t.width;
        // Each axis is scaled by its own factor, which takes out any stretch between texture and
        // quad. Ink in rows 8 to 23 is 16 texels; in a texture of 32 rows on a control 2 units
        // high that is 1 unit.
        const double h = (ink.y1 - ink.y0 + 1) * (widget->rect.y1 - widget->rect.y0) / t.height;
        // Within a few per cent, and a texel either way on small words.
        const double expected = FreeTypeInkAspect(c.words);
        // The slack grows as the words get smaller: 20 texels of ink height allow 0.06 + 2 / 20 =
        // 16 per cent, and 10 texels allow 26 per cent.
        EXPECT_NEAR(w / h, expected, expected * (0.06 + 2.0 / (ink.y1 - ink.y0 + 1)));
    }
}

TEST(GuiWordsFont, AMissingMenuFontFailsTheScreensFamilyNamingTheFont)
{
    testkit::TempDir dir;
    gamedata::Options options = tools::GameDataOptions();
    // The folder lies in the new temporary folder and is not created, so no font installed on the
    // machine can be found through it.
    options.fontFolder = dir.Path() / "no fonts here";
    const gamedata::Result result =
        gamedata::BuildFamily(*gamedata::FindFamily("guiscreens"), dir.Path() / "Data", options);
    EXPECT_FALSE(result.ok);
    // A failure alone is not enough: the reason has to contain the font's name, so that the user
    // knows what to supply.
    EXPECT_NE(result.reason.find(gamedata::kGuiFontSource), std::string::npos) << result.Message();
}

}  // namespace
