#include "gamedata/GuiScreens.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Clip.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "gamedata/Families.h"
#include "gamedata/FramePacks.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/GuiRankOptionScreens.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

namespace {

constexpr char kNote = '\xC7';
constexpr char kJoin = '\xED';
constexpr int kFlatSide = 8;

// The node name up to its note.
std::string Stem(std::string_view name)
{
    return std::string(name.substr(0, name.find(kNote)));
}

// A name fit for an archive entry or a node: letters and digits kept, every
// other byte "_".
std::string Plain(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        out += keep ? c : '_';
    }
    return out;
}

std::vector<std::uint8_t> Flat(int w, int h, GuiRgb c)
{
    std::vector<std::uint8_t> bgra;
    bgra.reserve(static_cast<std::size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        bgra.insert(bgra.end(), {c.b, c.g, c.r, 255});
    }
    return bgra;
}

void TextureSize(GuiKind kind, int& w, int& h)
{
    if (kind == GuiKind::TextField || kind == GuiKind::List) {
        w = 256;
        h = 32;
    } else {
        w = kFlatSide;
        h = kFlatSide;
    }
}

// A clip moving output `output` of its manager from 0 to distance and back
// over seconds.
j4Clip* MoveClip(GraphKit& kit, const std::string& name, int output, float distance, float seconds)
{
    auto* clip = kit.AddLoose<j4Clip>(name.c_str());
    clip->AllocateCurves(1);
    auto* curve = kit.AddLoose<j4AnimationCurve>((name + "_crv").c_str());
    curve->SetKeyCount(3);
    const float times[3] = {0.0f, seconds / 2, seconds};
    const float values[3] = {0.0f, distance, 0.0f};
    for (int k = 0; k < 3; ++k) {
        curve->Keys.Times()[k] = times[k];
        curve->Keys.Values()[k] = values[k];
        curve->Keys.InSlopes()[k] = 0.0f;
        curve->Keys.OutSlopes()[k] = 0.0f;
    }
    clip->AnimationCurveArray[0].Assign(curve);
    clip->CharacterMapArray[0] = static_cast<std::uint32_t>(output);
    clip->StartTime = 0.0f;
    clip->EndTime = seconds;
    clip->Scale = 1.0f;
    return clip;
}

class ScreenBuilder {
public:
    ScreenBuilder(j4Graph& graph, std::map<std::string, GuiRgb>& textures) : kit_(graph), textures_(textures) {}

    // An animation manager of that name over clips "Clip00", "Clip01"...
    // shared by the screen's managers: even clips move output 0 (the
    // attribute first) to and fro, odd ones output 1 (the attribute second).
    void Animate(const std::string& managerName, j4Transform* node, const char* first, const char* second,
                 int clips)
    {
        auto* manager = kit_.AddLoose<j4AnimationManager>(managerName.c_str());
        manager->NumberClips = clips;
        manager->NumberOutputs = 2;
        manager->ResetArrays();
        manager->ConnectedNodeIDs[0] = node->NodeID;
        manager->ConnectedNodeIDs[1] = node->NodeID;
        manager->Clips->ConnectedAttrArray[0] = static_cast<std::uint32_t>(node->FindAttribute(first));
        manager->Clips->ConnectedAttrArray[1] = static_cast<std::uint32_t>(node->FindAttribute(second));
        for (int i = 0; i < clips; ++i) {
            manager->Clips->ClipArray[i].Assign(SharedClip(i));
        }
    }

    j4Clip* SharedClip(int i)
    {
        while (static_cast<int>(clips_.size()) <= i) {
            const int n = static_cast<int>(clips_.size());
            char name[16];
            std::snprintf(name, sizeof name, "Clip%02d", n);
            const bool even = n % 2 == 0;
            clips_.push_back(MoveClip(kit_, name, even ? 0 : 1, even ? 0.6f : 0.3f, 2.0f + 0.5f * static_cast<float>(n)));
        }
        return clips_[static_cast<std::size_t>(i)];
    }

    void Widget(const GuiWidget& widget)
    {
        if (widget.fault == GuiFault::NoNode) {
            return;
        }
        auto* node = kit_.Add<j4Transform>(widget.name.c_str());
        Quad(node, widget.name, widget.kind, widget.states, widget.rect, widget.fault, 0.0f);
    }

    void Background(const GuiBackground& background)
    {
        const std::string plain = Plain(background.manager);
        auto* node = kit_.Add<j4Transform>((plain + "_plane").c_str());
        const GuiRect& r = background.rect;
        j4Texture* texture = kit_.Texture((plain + "_tex").c_str(), kFlatSide, kFlatSide,
                                          Flat(kFlatSide, kFlatSide, GuiRgb{200, 150, 60}));
        kit_.Quad((plain + "_shape").c_str(), node, r.x0, r.y0, r.x1, r.y1, -0.5f, {0, 0}, {1, 1},
                  kit_.UnlitShader((plain + "_sh").c_str(), texture));
        Animate(background.manager, node, "TranslateX", "TranslateY", background.clips);
    }

    void Preview(const GuiPreview& preview)
    {
        const GuiRect& r = preview.rect;
        auto* control = kit_.Add<j4Transform>(preview.control.c_str());
        control->Translate = {(r.x0 + r.x1) / 2, r.y0, 0.0f};
        const float half = (r.x1 - r.x0) / 2;
        const float height = r.y1 - r.y0;
        const int side = preview.surfaceSize;
        std::vector<std::uint8_t> skin(static_cast<std::size_t>(side * side * 4));
        for (std::size_t i = 0; i < static_cast<std::size_t>(side * side); ++i) {
            const auto shade = static_cast<std::uint8_t>(150 + (i / static_cast<std::size_t>(side)) % 40);
            skin[i * 4 + 0] = static_cast<std::uint8_t>(shade / 3);
            skin[i * 4 + 1] = static_cast<std::uint8_t>(shade / 2);
            skin[i * 4 + 2] = shade;
            skin[i * 4 + 3] = 255;
        }
        const std::string plain = Plain(preview.widget);
        auto* widget = kit_.Add<j4Transform>(preview.widget.c_str(), control);
        j4Texture* texture = kit_.Texture((plain + "_T0").c_str(), side, side, skin);
        kit_.Quad((plain + "Shape").c_str(), widget, -half / 2, 0.0f, half / 2, height, 0.0f, {0, 0}, {1, 1},
                  kit_.UnlitShader((Stem(preview.widget) + "_S1").c_str(), texture));
        auto* collision = kit_.Add<j4Transform>(preview.collision.c_str(), control);
        kit_.Quad((Plain(preview.collision) + "Shape").c_str(), collision, -half, 0.0f, half, height, -0.1f, {0, 0},
                  {1, 1}, nullptr);
        if (!preview.blendNode.empty()) {
            auto* blend = kit_.AddLoose<j4BlendMesh>(preview.blendNode.c_str());
            blend->SetNumberTargets(preview.blendTargets);
        }
        Animate(preview.manager, widget, "RotateY", "TranslateY", preview.clips);
    }

private:
    void Quad(j4Transform* node, const std::string& name, GuiKind kind, int states, const GuiRect& r, GuiFault fault,
              float z)
    {
        const std::string plain = Plain(name);
        std::string shaderName = Stem(name) + "_S1";
        if (states > 1) {
            shaderName += kNote;
            for (int k = 1; k < states; ++k) {
                const std::string texture = GuiStateTextureName(kind, name, k);
                textures_[texture] = GuiStateColour(kind, k);
                shaderName += (k > 1 ? std::string(1, kJoin) : std::string()) + texture;
            }
        }
        j4Shader* shader = nullptr;
        if (fault != GuiFault::NoShader) {
            j4Texture* texture = nullptr;
            if (fault != GuiFault::NoTexture) {
                int w = 0;
                int h = 0;
                TextureSize(kind, w, h);
                texture = kit_.Texture((plain + "_T0").c_str(), w, h, Flat(w, h, GuiStateColour(kind, 0)));
                texture->WrapU = kind == GuiKind::Slider;
                texture->WrapV = kind == GuiKind::Slider;
            }
            shader = kit_.UnlitShader(shaderName.c_str(), texture);
        }
        kit_.Quad((plain + "Shape").c_str(), node, r.x0, r.y0, r.x1, r.y1, z, {0, 0}, {1, 1}, shader);
    }

    GraphKit kit_;
    std::map<std::string, GuiRgb>& textures_;
    std::vector<j4Clip*> clips_;
};

// ------------------------------------------------------------ the screens

constexpr float kColumnX0 = 2.8f;
constexpr float kColumnX1 = 5.2f;

// The n-th button of the middle column, from the top.
GuiRect Row(int n)
{
    const float top = -1.2f - 0.8f * static_cast<float>(n);
    return {kColumnX0, top - 0.6f, kColumnX1, top};
}

GuiWidget Button(const char* name, GuiRect rect)
{
    return GuiWidget{name, GuiKind::Button, 3, rect, GuiFault::None};
}

const GuiRect kBackCorner{0.3f, -1.0f, 1.9f, -0.4f};
const GuiRect kNextCorner{6.1f, -5.6f, 7.7f, -5.0f};

// Backgrounds sit in the lower corners, clear of the buttons.
GuiBackground Fondo()
{
    return GuiBackground{"FONDO_CHARACTER", {0.2f, -5.8f, 1.2f, -4.8f}, 2};
}

GuiBackground Pantalla()
{
    return GuiBackground{"PANTALLA_CHARACTER", {6.4f, -1.4f, 7.4f, -0.4f}, 2};
}

GuiWidget Label(const char* name, int states, GuiRect rect)
{
    return GuiWidget{name, GuiKind::Label, states, rect, GuiFault::None};
}

GuiWidget Field(const char* name, GuiRect rect)
{
    return GuiWidget{name, GuiKind::TextField, 3, rect, GuiFault::None};
}

// Screen 7: the torero's name, nickname, looks and preview.
GuiScreen ToreroScreen()
{
    GuiScreen screen{7, {}, {Fondo()}, {}};
    auto& w = screen.widgets;
    w.push_back(Label("pPlane11", 3, {3.4f, -0.9f, 5.2f, -0.5f}));
    w.push_back(Label("pPlane7", 3, {3.4f, -1.5f, 5.2f, -1.1f}));
    w.push_back(Label("pPlane8", 3, {3.4f, -2.1f, 5.2f, -1.7f}));
    w.push_back(Field("TXF_GRP_04_USERNAME", {0.3f, -1.0f, 2.8f, -0.7f}));
    w.push_back(Button("BTN_GRP_01_UP", {2.9f, -0.85f, 3.2f, -0.7f}));
    w.push_back(Button("BTN_GRP_01_DOWN", {2.9f, -1.0f, 3.2f, -0.87f}));
    w.push_back(Field("pPlane10", {0.3f, -1.5f, 2.8f, -1.2f}));
    w.push_back(Button("BTN_GRP_03_UP", {2.9f, -1.35f, 3.2f, -1.2f}));
    w.push_back(Button("BTN_GRP_03_DOWN", {2.9f, -1.5f, 3.2f, -1.37f}));
    w.push_back(Button("pPlane6", {0.3f, -2.0f, 1.3f, -1.7f}));
    w.push_back(Button("pPlane5", {1.5f, -2.0f, 2.5f, -1.7f}));
    w.push_back(Button("BTN_OK\xC7" "LOAD_002", kNextCorner));
    w.push_back(Button("BTN_BACK\xC7" "LOAD_001", {2.0f, -5.6f, 3.6f, -5.0f}));
    struct Look {
        const char* label;
        int states;
        const char* left;
        const char* right;
    };
    const Look looks[] = {
        {"LBL_GRP_01_HAIR", 6, "BTN_GRP_01_LHAIR", "BTN_GRP_01_RHAIR"},
        {"LBL_GRP_02_FACE", 10, "BTN_GRP_02_LFACE", "BTN_GRP_02_RFACE"},
        {"LBL_GRP_03_BODY", 3, "BTN_GRP_03_LBODY", "BTN_GRP_03_RBODY"},
        {"LBL_GRP_04_BASE", 49, "BTN_GRP_04_LBASE\xC7" "SWPTEX_TRO_GRP_07_TOREROCHAR1_UP",
         "BTN_GRP_04_RBASE\xC7" "SWPTEX_TRO_GRP_07_TOREROCHAR1_DOWN"},
        {"LBL_GRP_05_ADORNING", 4, "BTN_GRP_05_LADORNING", "BTN_GRP_05_RADORNING"},
    };
    float top = -2.4f;
    for (const Look& look : looks) {
        w.push_back(Button(look.left, {0.3f, top - 0.35f, 0.6f, top}));
        w.push_back(Label(look.label, look.states, {0.7f, top - 0.35f, 2.7f, top}));
        w.push_back(Button(look.right, {2.8f, top - 0.35f, 3.1f, top}));
        top -= 0.5f;
    }
    screen.previews.push_back(GuiPreview{"Matador_Surface", "TRO_GRP_07_TOREROCHAR1", "Torero_Collision",
                                         "TORERO_CHARACTER", "Matador1_1144", 14, 2, 256,
                                         {5.6f, -4.6f, 7.8f, -0.6f}});
    return screen;
}

// Screen 18: the pass catalogue of the school.
GuiScreen LearnScreen()
{
    GuiScreen screen{18, {}, {}, {}};
    auto& w = screen.widgets;
    w.push_back(Button("pPlane10", {0.3f, -5.6f, 1.9f, -5.0f}));
    const char* categories[] = {"pPlane1", "pPlane4", "pPlane5", "pPlane2", "pPlane3"};
    for (int i = 0; i < 5; ++i) {
        const float x0 = 0.3f + 1.5f * static_cast<float>(i);
        w.push_back(Button(categories[i], {x0, -1.0f, x0 + 1.3f, -0.5f}));
    }
    w.push_back(Button("BTN_GRP_01_UP1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_UP", {7.6f, -1.6f, 7.9f, -1.3f}));
    w.push_back(Button("BTN_GRP_01_DOWN1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_DOWN", {7.6f, -4.9f, 7.9f, -4.6f}));
    for (int row = 0; row < 16; ++row) {
        const float top = -1.3f - 0.22f * static_cast<float>(row);
        const std::string name = "TXF_LST_GRP_01_SREPLAY_7_" + std::to_string(row);
        w.push_back(GuiWidget{name, GuiKind::TextField, 3, {2.0f, top - 0.2f, 6.0f, top}, GuiFault::None});
    }
    return screen;
}


std::vector<GuiScreen> CoreScreens()
{
    std::vector<GuiScreen> screens;
    screens.push_back({1,
                       {Button("BTN_GRP_01_PLAYGAME\xC7" "LOAD_002", Row(0)),
                        Button("BTN_GRP_01_RANKING\xC7" "LOAD_003", Row(1)),
                        Button("BTN_GRP_01_OPTIONS\xC7" "LOAD_008", Row(2)),
                        Button("BTN_GRP_01_EXIT\xC7" "LOAD_006", Row(3)),
                        Button("BTN_GRP_01_HELP\xC7" "LAUNCHHELP", kNextCorner)},
                       {Pantalla(), Fondo()},
                       {}});
    screens.push_back({2,
                       {Button("_BTN_GRP_01_BULLFIGHTING\xC7" "LOAD007", Row(0)),
                        Button("BTN_GRP_01_NATIONAL\xC7" "LOAD_007", Row(1)),
                        Button("_BTN_GRP_01_INTERNATIONAL\xC7" "LOAD008", Row(2)),
                        Button("_BTN_GRP_01_INTERNATIONAL\xC7" "LOAD007", Row(3)),
                        Button("_BTN_GRP_01_ROADTO\xC7" "LOAD007", Row(4)),
                        Button("BTN_BACK\xC7" "LOAD_001", kBackCorner)},
                       {Pantalla(), Fondo()},
                       {}});
    screens.push_back({4, {Button("BTN_GRP_CONTINUE", Row(1)), Button("BTN_GRP_EXIT", Row(2))}, {}, {}});
    screens.push_back({5,
                       {Button("BTN_GRP_EXIT", Row(3)), Button("BTN_GRP_CONTINUE", Row(1)),
                        Button("BTN_GRP_RESTART", Row(2))},
                       {},
                       {}});
    screens.push_back({6,
                       {Button("BTN_GRP_01_YES\xC7" "EXITAPP", Row(1)),
                        Button("BTN_GRP_01_NO\xC7" "RETURN", Row(2))},
                       {Fondo()},
                       {}});
    screens.push_back(ToreroScreen());
    screens.push_back(LearnScreen());
    screens.push_back({19,
                       {Button("BTN_LOAD\xC7" "LOAD_002", kNextCorner),
                        Button("BTN_GRP_01_BULLRING\xC7" "LOAD_020", Row(1)),
                        Button("BTN_GRP_01_BULL\xC7" "LOAD_024", Row(2)),
                        Button("BTN_BACK\xC7" "LOAD_001", kBackCorner)},
                       {Fondo()},
                       {}});
    screens.push_back({25,
                       {Button("BTN_BACK\xC7" "LOAD_001", kBackCorner),
                        Button("BTN_LOAD\xC7" "LOAD_002", Row(2)),
                        Button("BTN_OK\xC7" "LOAD_002", kNextCorner)},
                       {Fondo()},
                       {}});
    screens.push_back({28, {}, {Fondo()}, {}});
    screens.push_back({30,
                       {Button("BTN_OK\xC7" "LOAD_002", kNextCorner),
                        GuiWidget{"pPlane12", GuiKind::Label, 3, {2.0f, -3.0f, 6.0f, -1.0f}, GuiFault::None}},
                       {Fondo()},
                       {}});
    return screens;
}

// The tables of every screen; a new set of screens appends its function.
using ScreenTable = std::vector<GuiScreen> (*)();
constexpr ScreenTable kScreenTables[] = {
    &CoreScreens,
    &RankingAndOptionsScreens,
};

}  // namespace

GuiRgb GuiStateColour(GuiKind kind, int state)
{
    switch (kind) {
    case GuiKind::Button:
        return state == 0 ? GuiRgb{120, 30, 20} : state == 1 ? GuiRgb{230, 170, 30} : GuiRgb{250, 240, 210};
    case GuiKind::TextField:
    case GuiKind::List:
        return state == 0 ? GuiRgb{90, 60, 20} : state == 1 ? GuiRgb{200, 120, 30} : GuiRgb{255, 176, 0};
    case GuiKind::Slider:
        return GuiRgb{60, static_cast<std::uint8_t>(std::min(255, 140 + 30 * state)), 60};
    case GuiKind::Label:
        return GuiRgb{static_cast<std::uint8_t>(std::min(255, 40 + 12 * state)), 90, 160};
    case GuiKind::Plane:
        break;
    }
    return GuiRgb{70, 70, static_cast<std::uint8_t>(std::min(255, 90 + 10 * state))};
}

std::string GuiStateTextureName(GuiKind kind, const std::string& node, int state)
{
    // Short: a shader's name lists all of them and holds at most 1023 bytes.
    static constexpr const char* kPrefix[] = {"B_", "L_", "T_", "S_", "I_", "P_"};
    return kPrefix[static_cast<int>(kind)] + Plain(node) + "_" + std::to_string(state);
}

std::string GuiScreenFile(int number)
{
    char name[48];
    std::snprintf(name, sizeof name, "Interface\\MO_GUI#%03d.grf", number);
    return name;
}

std::vector<GuiScreen> GuiScreens()
{
    std::vector<GuiScreen> all;
    for (const ScreenTable table : kScreenTables) {
        for (GuiScreen& screen : table()) {
            all.push_back(std::move(screen));
        }
    }
    return all;
}

GuiScreen FindGuiScreen(int number)
{
    for (GuiScreen& screen : GuiScreens()) {
        if (screen.number == number) {
            return screen;
        }
    }
    return {};
}

bool GuiScreenWriter::Write(const GuiScreen& screen)
{
    const std::string file = GuiScreenFile(screen.number);
    Ref<j4Graph> graph(new j4Graph);
    graph->BindAttributeTable();
    {
        ScreenBuilder builder(*graph, textures_);
        for (const GuiWidget& widget : screen.widgets) {
            builder.Widget(widget);
        }
        for (const GuiBackground& background : screen.backgrounds) {
            builder.Background(background);
        }
        for (const GuiPreview& preview : screen.previews) {
            builder.Preview(preview);
        }
        graph->RebuildLists();
    }
    const std::string path = sink_.Prepare(file);
    std::error_code error;
    std::filesystem::remove(path, error);
    const bool ok = !path.empty() && SaveGraph(*graph, path);
    graph->Clear();
    return ok || sink_.Fail(file, "cannot write the graph archive");
}

bool GuiScreenWriter::Finish()
{
    const std::string path = sink_.Prepare(kGuiTextureArchive);
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    for (const auto& [name, colour] : textures_) {
        FrameImage image;
        image.width = kFlatSide;
        image.height = kFlatSide;
        for (int i = 0; i < kFlatSide * kFlatSide; ++i) {
            image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, 255});
        }
        if (!AddTgaEntry(path, name + ".tga", image)) {
            return sink_.Fail(kGuiTextureArchive, "cannot add " + name + ".tga");
        }
    }
    return true;
}

bool BuildGuiScreens(DataSink& sink)
{
    GuiScreenWriter writer(sink);
    for (const GuiScreen& screen : GuiScreens()) {
        if (!writer.Write(screen)) {
            return false;
        }
    }
    return writer.Finish();
}

}  // namespace gamedata
