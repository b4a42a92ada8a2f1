// The in-fight display on the generated display graph: binding, the bars'
// texture offsets, the power bar's eleven frames, the pase icon's fade, and
// the texts, each drawn once with its font size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "framework/GImage.h"
#include "framework/win32/GW32FontManager.h"
#include "game/corrida/GLittleUI.h"
#include "gamedata/CorridaLayout.h"
#include "testkit/TestFonts.h"
#include "CorridaFixture.h"

namespace {

using corridatest::CorridaWorld;

// Records every text it renders with the size of the font in use.
class RecordingFonts : public GW32FontManager {
public:
    // The height is noted before the real call, so each recorded text is paired with the last size
    // asked for. Both overrides pass the work on, so real images are still produced.
    bool CreateBitmapFont(const char* face, int32_t height, bool italic, bool underline, bool strikeOut,
                          float unused) override
    {
        size = height;
        return GW32FontManager::CreateBitmapFont(face, height, italic, underline, strikeOut, unused);
    }
    bool RenderTextToImage(const char* text, GImage* image, bool fill, bool powerOfTwo, int32_t x,
                           int32_t y) override
    {
        drawn.push_back({text, size});
        return GW32FontManager::RenderTextToImage(text, image, fill, powerOfTwo, x, y);
    }
    struct Text {
        std::string text;
        int size;
        // The defaulted comparison lets whole lists of texts be checked with one EXPECT_EQ, order
        // and count included.
        bool operator==(const Text&) const = default;
    };
    std::vector<Text> drawn;
    int size = 0;
};

class LittleUITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The face name is tied to a font file from the test kit, so the test does not depend on
        // that font being installed.
        fonts.AddFontFile("Lucida Console", testkit::DejaVuSansPath().c_str());
        display.SetFolder(world.Data("Interface\\MO_LittleUI.GRF").c_str());
        ASSERT_NE(display.LoadGraph("MO_LittleUI.GRF"), nullptr) << world.quiet.Text();
        GJ4CustomElements<j4Texture> textures;
        display.ForEachGraph(&textures);
        // The textures found in the graph are bound to the engine up front, before the display is
        // asked to change any image.
        for (j4Texture* texture : textures.Found()) {
            texture->Bind(&world.engine, 0, 0);
        }
        viewport.scene = &display;
        ui.SetDataPath(&world.paths);
    }
    // Returns the first texture map of the shape's first shader. The shape must exist, be a mesh
    // and have a map, because neither the lookup nor the casts are checked.
    j4Texture* TextureOf(const char* shape)
    {
        auto* mesh = static_cast<j4Mesh*>(display.FindNode(shape));
        return static_cast<j4Texture*>(mesh->GetShader(0)->TextureMaps.begin()->second.Texture.Get());
    }
    void Frames(int n)
    {
        // The display measures its delays in calls to OnEndFrame, so a test moves time on by
        // calling it n times.
        for (int i = 0; i < n; ++i) {
            ui.OnEndFrame();
        }
    }

    CorridaWorld world;
    RecordingFonts fonts;
    GJ4Scene display;
    GJ4Viewport viewport;
    // Declared last so that it is destroyed first, before the fonts, scene and viewport handed to
    // it in Bind.
    GLittleUI ui;
};

TEST_F(LittleUITest, BindNeedsEveryPart)
{
    EXPECT_FALSE(ui.Bind(nullptr, &viewport, &fonts, nullptr, nullptr));
    EXPECT_FALSE(ui.Bind(&display, &viewport, nullptr, nullptr, nullptr));
    // One node at a time is renamed so that its lookup fails, then gets its name back. Each pass
    // therefore lacks exactly one part, and the Bind after the loop finds them all.
    for (const char* name : {"TERCIOShape3", "PLAYERNAMEShape", "ICONNAMEPASE", "POWER"}) {
        j4Base* node = display.FindNode(name);
        node->SetName("Gone");
        EXPECT_FALSE(ui.Bind(&display, &viewport, &fonts, nullptr, nullptr)) << name;
        EXPECT_FALSE(ui.IsBound());
        node->SetName(name);
    }
    ASSERT_TRUE(ui.Bind(&display, &viewport, &fonts, nullptr, nullptr));
    EXPECT_TRUE(ui.IsBound());
    for (const GLittleUI::Part part : {GLittleUI::kPartPower, GLittleUI::kPartName, GLittleUI::kPartIcon,
                                       GLittleUI::kPartPlayerName}) {
        EXPECT_FALSE(ui.IsPartVisible(part));
    }
    // A graph named but not found; the name is kept for the next Bind.
    GLittleUI other;
    EXPECT_FALSE(other.Bind(&display, &viewport, &fonts, "NoSuchGraph", nullptr));
    // The null name fails here although it succeeds for the display above: this one still looks
    // for the graph named in the call before.
    EXPECT_FALSE(other.Bind(&display, &viewport, &fonts, nullptr, nullptr));
}

TEST_F(LittleUITest, BarsMoveTheirTextures)
{
    ASSERT_TRUE(ui.Bind(&display, &viewport, &fonts, nullptr, nullptr));
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing, and it lets
        // setters with different parameters share one table.
        bool (*set)(GLittleUI&, float);
        const char* shape;
        float percent;
    };
    // The offset is the percentage times 0.01, so 50 gives 0.5, and 150 gives 1.5 with no
    // clamping. For the ears, side 1 is HEAR_LShape and side 0 is HEAR_RShape.
    const Case cases[] = {
        {[](GLittleUI& u, float p) { return u.SetLife(p); }, "LIFETOREROShape", 50},
        {[](GLittleUI& u, float p) { return u.SetTercioBar(2, p); }, "TERCIOShape2", 30},
        {[](GLittleUI& u, float p) { return u.SetEarBar(p, 1); }, "HEAR_LShape", 75},
        {[](GLittleUI& u, float p) { return u.SetEarBar(p, 0); }, "HEAR_RShape", 10},
        {[](GLittleUI& u, float p) { return u.SetTailBar(p); }, "TAILShape", 150},  // passed on unchanged
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.set(ui, c.percent)) << c.shape;
        EXPECT_FLOAT_EQ(TextureOf(c.shape)->UVOffset.x, c.percent * 0.01f) << c.shape;
        // The setter must also flag the matrix, which is derived from the offset and would
        // otherwise be out of date.
        EXPECT_TRUE(TextureOf(c.shape)->MatrixDirty);
    }
    // Tercio 4 and ear side 2 are out of range and are refused.
    EXPECT_FALSE(ui.SetTercioBar(4, 10));
    EXPECT_FALSE(ui.SetEarBar(10, 2));
}

TEST_F(LittleUITest, PowerStaysElevenFrames)
{
    ASSERT_TRUE(ui.Bind(&display, &viewport, &fonts, nullptr, nullptr));
    EXPECT_TRUE(ui.ShowPower(true, 30));
    EXPECT_FLOAT_EQ(TextureOf("POWERShape")->UVOffset.x, 0.3f);
    // The bar is still up after ten frames and goes on the eleventh.
    Frames(10);
    EXPECT_TRUE(ui.IsPartVisible(GLittleUI::kPartPower));
    Frames(1);
    EXPECT_FALSE(ui.IsPartVisible(GLittleUI::kPartPower));
    ui.ShowPower(true, 30);
    // Hiding takes effect at once and ignores the percentage: the offset stays at the 0.3 set by
    // 30, not 0.8.
    EXPECT_TRUE(ui.ShowPower(false, 80));
    EXPECT_FALSE(ui.IsPartVisible(GLittleUI::kPartPower));
    EXPECT_FLOAT_EQ(TextureOf("POWERShape")->UVOffset.x, 0.3f);
}

TEST_F(LittleUITest, ThePaseIconFadesOut)
{
    ASSERT_TRUE(ui.Bind(&display, &viewport, &fonts, nullptr, nullptr));
    // The accented letter is written as a single byte, and the text must reach the font manager
    // with that byte unchanged.
    ui.SetPaseName("Ver\xF3nica");
    ui.SetPaseIcon(12);
    // Earlier calls are dropped so that the texture updates counted below come from showing the
    // icon.
    world.engine.ClearCalls();
    ASSERT_TRUE(ui.ShowPaseIcon(true)) << world.quiet.Text();
    EXPECT_EQ(ui.IconImage()->GetWidth(), gamedata::corrida::kIconSize);
    EXPECT_TRUE(ui.IsPartVisible(GLittleUI::kPartIcon));
    EXPECT_TRUE(ui.IsPartVisible(GLittleUI::kPartIconName));
    EXPECT_EQ(fonts.drawn, (std::vector<RecordingFonts::Text>{{"Ver\xF3nica", 44}}));
    EXPECT_GT(world.engine.Count("UpdateTextureRegion"), 0u);
    // Alpha falls by 10 a frame: 255 - 26 * 10 = -5. The icon still counts as shown at -5; the
    // 27th frame hides it and puts alpha back to 255 for the next pase.
    Frames(26);
    EXPECT_TRUE(ui.IsIconShown());
    EXPECT_EQ(ui.IconAlpha(), -5);
    Frames(1);
    EXPECT_FALSE(ui.IsIconShown());
    EXPECT_FALSE(ui.IsPartVisible(GLittleUI::kPartIcon));
    EXPECT_EQ(ui.IconAlpha(), 255);
    // A missing icon changes nothing.
    ui.SetPaseIcon(99);
    EXPECT_FALSE(ui.ShowPaseIcon(true));
    EXPECT_FALSE(ui.IsIconShown());
}

TEST_F(LittleUITest, TextsAreDrawnOnceWhenShown)
{
    ASSERT_TRUE(ui.Bind(&display, &viewport, &fonts, nullptr, nullptr));
    ui.SetBullName("Bravucon");
    ui.SetBullWeight(7);
    ui.SetPlayerName("Ana \"La Rubia\"");
    ui.ShowBullInfo(true);
    ui.ShowPlayerName(true);
    // Nothing is drawn while the viewport is hidden, and OnEndFrame returns false. The pending
    // texts are kept, and appear once it is visible again.
    viewport.visible = false;
    EXPECT_FALSE(ui.OnEndFrame());
    EXPECT_TRUE(fonts.drawn.empty());
    viewport.visible = true;
    Frames(3);
    // The weight is padded to three characters, so 7 becomes "  7Kg", while 1234 simply takes more
    // room. Three frames give three texts, not nine.
    const std::vector<RecordingFonts::Text> expected{{"Bravucon", 54}, {"  7Kg", 24}, {"Ana \"La Rubia\"", 46}};
    EXPECT_EQ(fonts.drawn, expected);
    // A new weight shows only after the info is switched off and on.
    ui.SetBullWeight(1234);
    Frames(1);
    EXPECT_EQ(fonts.drawn.size(), 3u);
    ui.ShowBullInfo(false);
    ui.ShowBullInfo(true);
    Frames(2);
    // Switching the info off and on redraws the name and the weight, 3 + 2 = 5, so index 4 is the
    // new weight. The player's name is not drawn again.
    ASSERT_EQ(fonts.drawn.size(), 5u);
    EXPECT_EQ(fonts.drawn[4], (RecordingFonts::Text{"1234Kg", 24}));
    EXPECT_TRUE(ui.Release());
    EXPECT_FALSE(ui.IsBound());
    // Release only lets go of the graph; its nodes stay in the scene.
    EXPECT_FALSE(display.FindNode("NAME") == nullptr);
}

}  // namespace
