// The in-fight display's texts fit their shapes: each text the game can
// write, at its longest in the set and at the display's font size, fits the
// texture it is centred in, and each shape shows its texture undistorted
// inside the overlay camera's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "game/records/GPlayerSetup.h"
#include "game/records/GScoreTables.h"
#include "gamedata/LittleUILayout.h"
#include "platform/fonts.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

// The display's font, "Lucida Console", is the game's copy of DejaVu Sans
// Mono; the font manager makes its bitmap fonts bold (weight 800).
std::unique_ptr<plat::Font> DisplayFont(int size)
{
    plat::FontDesc desc;
    desc.path = (tools::GameDataOptions().fontFolder / "DejaVuSansMono.ttf").string();
    desc.height = size;
    desc.weight = 800;
    return plat::Font::Create(desc);
}

// The widest of the texts in that font.
std::string Widest(const plat::Font& font, const std::vector<std::string>& texts)
{
    std::string widest;
    for (const std::string& text : texts) {
        if (font.Measure(text).width > font.Measure(widest).width) {
            widest = text;
        }
    }
    return widest;
}

TEST(LittleUIFit, EveryDisplayTextAtItsLongestFitsItsShapeWhichShowsItUndistortedInView)
{
    testkit::TempDir dir;
    const gamedata::Result built =
        gamedata::BuildFamily(*gamedata::FindFamily("littleui"), dir.Path() / "Data", tools::GameDataOptions());
    ASSERT_TRUE(built.ok) << built.Message();
    testkit::Ref<j4Graph> graph = testkit::MakeNode<j4Graph>();
    const std::string file = (dir.Path() / "Data" / "Interface" / "MO_LittleUI.GRF").string();
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(file.c_str(), nullptr));
    ASSERT_TRUE(reader && graph->ReadGraph(reader.get(), 0));
    auto find = [&](const std::string& name) { return graph->FindNode(NameToID(name.c_str())); };

    // The overlay camera looks down -z at the plane z = 0.
    auto* rig = dynamic_cast<j4Transform*>(find("LittleUI_Camera"));
    auto* camera = dynamic_cast<j4Camera*>(find("LittleUI_CameraShape"));
    ASSERT_TRUE(rig && camera);
    const float halfWide = rig->Translate.z * std::tan(camera->HorizontalFOV * 3.14159265f / 360.0f);
    const float halfHigh = halfWide / camera->AspectRatio;

    // The longest values the set gives: the bull names, every scored item's
    // name, the heaviest weight with room to spare, and a torero's name and
    // nickname of 16 characters each (the name fields' limit).
    std::vector<std::string> bullNames(BullNames().begin(), BullNames().end());
    std::vector<std::string> paseNames;
    for (const GScoreItem& item : ScoreItems()) {
        paseNames.emplace_back(item.name);
    }
    const std::string sixteen(16, 'W');
    struct Case {
        gamedata::littleui::TextShape shape;
        int fontSize;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {gamedata::littleui::kBullName, 54, bullNames},
        {gamedata::littleui::kBullWeight, 24, {"9999Kg", "630Kg"}},
        {gamedata::littleui::kPaseName, 44, paseNames},
        {gamedata::littleui::kPlayerName, 46, {sixteen + " \"" + sixteen + "\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape.shape);
        auto* holder = dynamic_cast<j4Transform*>(find(c.shape.holder));
        auto* mesh = dynamic_cast<j4Mesh*>(find(c.shape.shape));
        auto* texture = dynamic_cast<j4Texture*>(find(std::string(c.shape.shape) + "_tex"));
        ASSERT_TRUE(holder && mesh && texture && mesh->Positions && mesh->NumberVertices > 0);

        const std::unique_ptr<plat::Font> font = DisplayFont(c.fontSize);
        ASSERT_NE(font, nullptr);
        const std::string longest = Widest(*font, c.texts);
        const plat::TextExtent extent = font->Measure(longest);
        EXPECT_LE(extent.width, texture->Width) << '"' << longest << "\" is cut";
        EXPECT_LE(extent.height, texture->Height) << '"' << longest << "\" is cut";

        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < mesh->NumberVertices; ++i) {
            x0 = std::min(x0, holder->Translate.x + mesh->Positions[i].x);
            x1 = std::max(x1, holder->Translate.x + mesh->Positions[i].x);
            y0 = std::min(y0, holder->Translate.y + mesh->Positions[i].y);
            y1 = std::max(y1, holder->Translate.y + mesh->Positions[i].y);
        }
        EXPECT_GE(x0, -halfWide);
        EXPECT_LE(x1, halfWide) << "runs off the right";
        EXPECT_GE(y0, -halfHigh);
        EXPECT_LE(y1, halfHigh) << "runs off the top";
        const float textureShape = static_cast<float>(texture->Width) / static_cast<float>(texture->Height);
        EXPECT_NEAR((x1 - x0) / (y1 - y0), textureShape, 0.01f * textureShape) << "letters keep their proportions";
    }
}

// Each bar shows its value by its texture's U offset (value / 100), through
// the texture matrix T(0.5) R T(-0.5) S T(offset): at 0 it is empty, at 100
// full, and in between the full part is that share of its length, from the
// left.
TEST(LittleUIFit, EachBarShowsItsValueAsThatShareOfItsLengthFromTheLeft)
{
    testkit::TempDir dir;
    const gamedata::Result built =
        gamedata::BuildFamily(*gamedata::FindFamily("littleui"), dir.Path() / "Data", tools::GameDataOptions());
    ASSERT_TRUE(built.ok) << built.Message();
    testkit::Ref<j4Graph> graph = testkit::MakeNode<j4Graph>();
    const std::string file = (dir.Path() / "Data" / "Interface" / "MO_LittleUI.GRF").string();
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(file.c_str(), nullptr));
    ASSERT_TRUE(reader && graph->ReadGraph(reader.get(), 0));
    auto find = [&](const std::string& name) { return graph->FindNode(NameToID(name.c_str())); };

    for (const char* shape : {"LIFETOREROShape", "TERCIOShape1", "TERCIOShape2", "TERCIOShape3", "HEAR_RShape",
                              "HEAR_LShape", "TAILShape", "POWERShape"}) {
        SCOPED_TRACE(shape);
        auto* mesh = dynamic_cast<j4Mesh*>(find(shape));
        auto* texture = dynamic_cast<j4Texture*>(find(std::string(shape) + "_tex"));
        ASSERT_TRUE(mesh && texture && mesh->Positions && mesh->TexCoords[0] && mesh->NumberVertices > 0);
        ASSERT_TRUE(texture->UseOffsetScale && texture->WrapU);
        ASSERT_EQ(texture->UVRotate, 0.0f);
        const std::uint8_t* pixels = texture->GetPixelMap(0);
        ASSERT_NE(pixels, nullptr);
        // The U at the bar's left and right edges.
        int left = 0, right = 0;
        for (int i = 1; i < mesh->NumberVertices; ++i) {
            left = mesh->Positions[i].x < mesh->Positions[left].x ? i : left;
            right = mesh->Positions[i].x > mesh->Positions[right].x ? i : right;
        }
        const float u0 = mesh->TexCoords[0][left].x, u1 = mesh->TexCoords[0][right].x;
        // The texel seen at a share f of the bar's length for a value.
        const auto texel = [&](float value, float f) {
            const float u = (u0 + (u1 - u0) * f + value * 0.01f) * texture->UVScale.x;
            const float wrapped = u - std::floor(u);
            const int x = std::min(texture->Width - 1, static_cast<int>(wrapped * texture->Width));
            const std::uint8_t* p = pixels + 4 * x;
            return (p[0] << 16) | (p[1] << 8) | p[2];
        };
        constexpr int kSamples = 64;
        const auto sample = [&](int i) { return (i + 0.5f) / kSamples; };
        const int empty = texel(0, 0.5f), full = texel(100, 0.5f);
        ASSERT_NE(empty, full);
        for (float value : {0.0f, 25.0f, 50.0f, 75.0f, 100.0f}) {
            SCOPED_TRACE(value);
            int shownFull = 0;
            for (int i = 0; i < kSamples; ++i) {
                const int seen = texel(value, sample(i));
                ASSERT_TRUE(seen == empty || seen == full);
                shownFull += seen == full ? 1 : 0;
            }
            EXPECT_NEAR(shownFull, value * kSamples / 100.0f, kSamples / 16.0f);
            // Full samples come first, then empty ones.
            for (int i = 0; i < kSamples; ++i) {
                EXPECT_EQ(texel(value, sample(i)) == full, i < shownFull) << "sample " << i;
            }
        }
    }
}

}  // namespace
