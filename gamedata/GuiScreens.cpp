/*
 * Builds the menu screens as scene graphs, and one archive of the state textures they share.
 * Tables describe a screen's widgets, backgrounds and previews; GuiScreens joins the tables, and
 * GuiScreenWriter::Write turns one screen into a graph through a ScreenBuilder and saves it. A
 * control's state 0 is a texture in the screen's own graph, while its further states are listed in
 * the shader's name and their images gathered in a map kept across screens. Finish writes that map
 * out, so it has to come after the last Write.
 */
#include "gamedata/GuiScreens.h"

#include <algorithm>
#include <cmath>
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
#include "gamedata/BullGraph.h"
#include "gamedata/BullSkins.h"
#include "gamedata/Families.h"
#include "gamedata/FigureKit.h"
#include "gamedata/FramePacks.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/GuiLettering.h"
#include "gamedata/GuiRankOptionScreens.h"
#include "gamedata/GuiWords.h"
#include "gamedata/SceneKit.h"
#include "gamedata/Torero.h"

namespace gamedata {

namespace {

// Parts a node's name from the note after it: a command in a widget's name, the list of state
// textures in a shader's name.
constexpr char kNote = '\xC7';
// Stands between two texture names in a shader's note.
constexpr char kJoin = '\xED';
// Side in texels of a texture of one plain colour, where more texels would show nothing new.
constexpr int kFlatSide = 8;
// The coat a bull wears until a skin is chosen.
constexpr const char* kDefaultCoat = "T_NEGROZAINO";

// The node name up to its note.
std::string Stem(std::string_view name)
{
    // Without a note, find gives npos and substr keeps the whole name.
    return std::string(name.substr(0, name.find(kNote)));
}

// A name fit for an archive entry or a node: letters and digits kept, every
// other byte "_".
std::string Plain(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        // The ranges are spelled out so that the result does not hang on the locale. The note byte
        // becomes "_" as well: "BTN_BACK", the note byte and "LOAD_001" give "BTN_BACK_LOAD_001",
        // so two nodes that differ just in their notes still get different plain names.
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        out += keep ? c : '_';
    }
    return out;
}

// The name of a widget's state texture k >= 1: the given one, else the
// generated one.
std::string StateTexture(const GuiWidget& widget, int k, int screen)
{
    // stateNames starts at state 1, since state 0 is the texture in the graph itself: state 1
    // reads entry 0. States beyond the end of the list fall back to the generated name.
    const auto given = static_cast<std::size_t>(k - 1);
    return given < widget.stateNames.size() ? widget.stateNames[given]
                                            : GuiStateTextureName(widget.kind, widget.name, k, screen);
}

// Texels in the order blue, green, red, alpha, ready for a texture node. FlatImage makes the same
// picture as red, green, blue, alpha, the order of a FrameImage, which has to go through Bgra
// before it reaches a node.
std::vector<std::uint8_t> Flat(int w, int h, GuiRgb c)
{
    std::vector<std::uint8_t> bgra;
    bgra.reserve(static_cast<std::size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        bgra.insert(bgra.end(), {c.b, c.g, c.r, 255});
    }
    return bgra;
}

// The texture's own layout: blue, green, red, alpha.
std::vector<std::uint8_t> Bgra(const FrameImage& image)
{
    std::vector<std::uint8_t> bgra(image.rgba.size());
    // The bound i + 3 keeps the loop from touching a last texel of fewer than four bytes.
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
        bgra[i] = image.rgba[i + 2];
        bgra[i + 1] = image.rgba[i + 1];
        bgra[i + 2] = image.rgba[i];
        bgra[i + 3] = image.rgba[i + 3];
    }
    return bgra;
}

// One colour in a FrameImage's own order, so that it can stand wherever a lettered image can: in
// the shared texture map or, through Bgra, in a node.
FrameImage FlatImage(int w, int h, GuiRgb c)
{
    FrameImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) {
        image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, 255});
    }
    return image;
}

// The look of a control in a state: its words on the state's colour, sized
// by its rectangle; plain colour where it has no words (a field the game
// writes into is 256 x 32).
FrameImage StateImage(GuiLettering& lettering, GuiKind kind, const GuiRect& rect, int state,
                      const std::string& words)
{
    if (kind == GuiKind::TextField || kind == GuiKind::List) {
        // 32 texels high for the game's text; as wide as keeps its letters
        // and digits in proportion on the control (a power of two).
        const float ratio = (rect.x1 - rect.x0) / std::max(rect.y1 - rect.y0, 0.01f);
        // The width is 32 times the power of two nearest the ratio. A field 2.4 wide and 0.3 high
        // has ratio 8, log2 gives 3, and 32 << 3 is 256. The inner max keeps the shift from going
        // negative for a field taller than it is wide; such a field gets the lower bound of 64.
        const int across = std::clamp(32 << std::max(0, static_cast<int>(std::lround(std::log2(ratio)))), 64, 1024);
        return FlatImage(across, 32, GuiStateColour(kind, state));
    }
    // A slider stays plain even if words are listed for it.
    if (words.empty() || kind == GuiKind::Slider) {
        return FlatImage(kFlatSide, kFlatSide, GuiStateColour(kind, state));
    }
    int w = 0;
    int h = 0;
    // A menu button of 2.4 x 0.6 units asks for 240 x 60 texels and gets 256 x 64, the next powers
    // of two.
    GuiLetteredSize(rect, w, h);
    return lettering.Draw(words, rect, w, h, GuiStateColour(kind, state), GuiInkColour(kind, state));
}

// A clip moving output `output` of its manager from 0 to distance and back
// over seconds.
j4Clip* MoveClip(GraphKit& kit, const std::string& name, int output, float distance, float seconds)
{
    // The clip is made before its curve: the graph file keeps that order.
    auto* clip = kit.AddLoose<j4Clip>(name.c_str());
    // Makes the slot that the next lines fill, so it has to come first.
    clip->AllocateCurves(1);
    clip->AnimationCurveArray[0].Assign(kit.SwingCurve(name + "_crv", seconds, 0.0f, distance));
    // Sends curve 0 to the given output of the manager that plays the clip; Animate decides which
    // node attribute that output drives.
    clip->CharacterMapArray[0] = static_cast<std::uint32_t>(output);
    clip->StartTime = 0.0f;
    // The same length as the curve, so that one run of the clip covers the whole way there and
    // back.
    clip->EndTime = seconds;
    clip->Scale = 1.0f;
    return clip;
}

// Fills one graph with the nodes of one screen. The lettering and the texture map belong to the
// caller and must outlive the builder; the clips in clips_ are this screen's alone. The builder
// does not save: once the parts are added, the caller rebuilds the graph's lists and writes it.
class ScreenBuilder {
public:
    ScreenBuilder(j4Graph& graph, int screen, GuiLettering& lettering, std::map<std::string, FrameImage>& textures)
        : kit_(graph), screen_(screen), lettering_(lettering), textures_(textures)
    {
    }

    // An animation manager of that name over clips "Clip00", "Clip01"...
    // shared by the screen's managers: even clips move output 0 (the
    // attribute first) to and fro, odd ones output 1 (the attribute second).
    void Animate(const std::string& managerName, j4Transform* node, const char* first, const char* second,
                 int clips)
    {
        auto* manager = kit_.AddLoose<j4AnimationManager>(managerName.c_str());
        // Both counts are set before ResetArrays, because the slots filled below depend on them.
        manager->NumberClips = clips;
        manager->NumberOutputs = 2;
        manager->ResetArrays();
        // Both outputs drive the same node; they differ in the attribute, looked up by name on
        // that node. A caller must therefore pass attributes that the node has.
        manager->ConnectedNodeIDs[0] = node->NodeID;
        manager->ConnectedNodeIDs[1] = node->NodeID;
        manager->Clips->ConnectedAttrArray[0] = static_cast<std::uint32_t>(node->FindAttribute(first));
        manager->Clips->ConnectedAttrArray[1] = static_cast<std::uint32_t>(node->FindAttribute(second));
        for (int i = 0; i < clips; ++i) {
            manager->Clips->ClipArray[i].Assign(SharedClip(i));
        }
    }

    // Gives clip i, making the missing ones up to it first, so that clips_[n] is the clip named
    // with n. A background with 2 clips and a preview with 14 on one screen share "Clip00" and
    // "Clip01", and 14 clips exist in all rather than 16.
    j4Clip* SharedClip(int i)
    {
        while (static_cast<int>(clips_.size()) <= i) {
            const int n = static_cast<int>(clips_.size());
            char name[16];
            std::snprintf(name, sizeof name, "Clip%02d", n);
            const bool even = n % 2 == 0;
            // Clip 3, for example, is odd: it moves output 1 by 0.3 and takes 2.0 + 0.5 * 3 = 3.5
            // seconds. Differing lengths let the clips be told apart when they play.
            clips_.push_back(MoveClip(kit_, name, even ? 0 : 1, even ? 0.6f : 0.3f, 2.0f + 0.5f * static_cast<float>(n)));
        }
        return clips_[static_cast<std::size_t>(i)];
    }

    void Widget(const GuiWidget& widget)
    {
        // The node is left out altogether, and its state textures are not made either. The other
        // faults are handled in Quad, where the node exists but lacks a shader or a texture.
        if (widget.fault == GuiFault::NoNode) {
            return;
        }
        auto* node = kit_.Add<j4Transform>(widget.name.c_str());
        Quad(node, widget.name, widget.kind, widget.states, widget.rect, widget.fault, 0.0f, widget.stateNames);
    }

    // The screen's title: a plain plane of its own, no widget.
    void Title(const GuiTitle& title)
    {
        // A title has a single look, so its shader's name carries no note and nothing is put into
        // textures_.
        auto* node = kit_.Add<j4Transform>(kGuiTitleNode);
        int w = 0;
        int h = 0;
        GuiLetteredSize(title.rect, w, h);
        const FrameImage image = lettering_.Draw(title.words, title.rect, w, h, kGuiTitlePaper, kGuiTitleInk);
        j4Texture* texture = kit_.Texture("SCREEN_TITLE_T0", w, h, Bgra(image));
        const GuiRect& r = title.rect;
        kit_.Quad("SCREEN_TITLEShape", node, r.x0, r.y0, r.x1, r.y1, 0.0f, {0, 0}, {1, 1},
                  kit_.UnlitShader("SCREEN_TITLE_S1", texture));
    }

    void Background(const GuiBackground& background)
    {
        // The manager keeps its name as given, while the node, texture, shape and shader take
        // names derived from the plain form.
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
        // The control stands at the middle of the rectangle's lower edge, and what hangs from it
        // is laid out from there: x from -half to half, y from 0 to height. The torero's
        // rectangle, 5.6 to 7.8 across and -4.6 to -0.6 up, puts it at (6.7, -4.6) with half 1.1
        // and height 4.
        control->Translate = {(r.x0 + r.x1) / 2, r.y0, 0.0f};
        const float half = (r.x1 - r.x0) / 2;
        const float height = r.y1 - r.y0;
        const std::string plain = Plain(preview.widget);
        auto* widget = kit_.Add<j4Transform>(preview.widget.c_str(), control);
        // The coats go into the map before ShaderName runs. ShaderName draws a coloured label
        // image for a name it does not find, so the other order would first fill the map with
        // labels; insert_or_assign also replaces a look that an earlier screen left under the same
        // name.
        if (preview.figure == GuiFigure::Bull) {
            for (const std::string& name : preview.stateNames) {
                textures_.insert_or_assign(name, BullCoatImage(name));
            }
        }
        // The preview is named as a label is, which gives its further states the same form of note
        // as a widget's.
        const std::string shaderName =
            ShaderName(preview.widget, GuiKind::Label, preview.states, preview.stateNames, preview.rect);
        if (preview.figure == GuiFigure::Bull) {
            // State 0 is the default coat and goes into the graph itself; the coats in stateNames
            // are states 1 and up.
            const FrameImage coat = BullCoatImage(kDefaultCoat);
            j4Texture* texture = kit_.Texture((plain + "_T0").c_str(), coat.width, coat.height, Bgra(coat));
            Bull(widget, kit_.UnlitShader(shaderName.c_str(), texture), r);
        } else if (preview.figure == GuiFigure::Torero) {
            j4Texture* texture =
                kit_.Texture((plain + "_T0").c_str(), kToreroJacketSide, kToreroJacketSide, ToreroJacketTexels());
            Torero(widget, kit_.UnlitShader(shaderName.c_str(), texture), height);
        } else {
            const int side = preview.surfaceSize;
            std::vector<std::uint8_t> skin(static_cast<std::size_t>(side * side * 4));
            for (std::size_t i = 0; i < static_cast<std::size_t>(side * side); ++i) {
                // The shade depends on the row alone: i / side is the row, and the remainder
                // repeats the ramp from 150 to 189 every 40 rows. Row 0 gets blue 50, green 75 and
                // red 150, a brown.
                const auto shade = static_cast<std::uint8_t>(150 + (i / static_cast<std::size_t>(side)) % 40);
                skin[i * 4 + 0] = static_cast<std::uint8_t>(shade / 3);
                skin[i * 4 + 1] = static_cast<std::uint8_t>(shade / 2);
                skin[i * 4 + 2] = shade;
                skin[i * 4 + 3] = 255;
            }
            j4Texture* texture = kit_.Texture((plain + "_T0").c_str(), side, side, skin);
            kit_.Quad((plain + "Shape").c_str(), widget, -half / 2, 0.0f, half / 2, height, 0.0f, {0, 0}, {1, 1},
                      kit_.UnlitShader(shaderName.c_str(), texture));
        }
        // Picked, never drawn: a shape without a shader would draw with
        // whatever texture was bound before it.
        auto* collision = kit_.Add<j4Transform>(preview.collision.c_str(), control);
        // The pick shape covers the full width of the rectangle, so a click beside the figure but
        // inside the rectangle still meets it.
        j4Mesh* pick = kit_.Quad((Plain(preview.collision) + "Shape").c_str(), collision, -half, 0.0f, half, height,
                                 -0.1f, {0, 0}, {1, 1}, nullptr);
        pick->Visible = 0;
        // An empty name means that the preview has no such blend mesh. The mesh is added loose,
        // without a parent node.
        if (!preview.blendNode.empty()) {
            auto* blend = kit_.AddLoose<j4BlendMesh>(preview.blendNode.c_str());
            blend->SetNumberTargets(preview.blendTargets);
        }
        if (!preview.blendNode2.empty()) {
            auto* blend = kit_.AddLoose<j4BlendMesh>(preview.blendNode2.c_str());
            blend->SetNumberTargets(preview.blendTargets2);
        }
        // The clips turn the widget node and not the control above it, so the pick shape, a child
        // of the control, stays still while the figure moves.
        Animate(preview.manager, widget, "RotateY", "TranslateY", preview.clips);
    }

private:
    // The ring's torero, scaled to stand `height` high on the widget node,
    // his jacket drawn by `jacket`. A graph read back lists a node's
    // children last saved first, and the widget's shader is looked for down
    // the first children: the body is saved last, the jacket last in it.
    void Torero(j4Transform* widget, j4Shader* jacket, float height)
    {
        constexpr float kFigureHeight = 1.85f;  // to the montera's top
        // The figure is modelled 1.85 high with its feet at the origin, so a rectangle 4 units
        // high gives a scale of about 2.16 on all three axes.
        const float scale = height / kFigureHeight;
        widget->SetScale({scale, scale, scale});
        FigureKit figure(kit_, "Torero_Paint");
        // Head and montera both hang from the neck, so turning this one node moves them together.
        auto* neck = kit_.Transform("Rotate_Neck", widget, kToreroNeck);
        ToreroHead(figure, neck);
        ToreroMontera(figure, kit_.Transform("Montera1", neck, kToreroMontera));
        ToreroArm(figure, kit_.Transform("Brazo_Der", widget, kToreroRightShoulder), "Right");
        // The left shoulder is the right one mirrored in x.
        const Vector3D left{-kToreroRightShoulder.x, kToreroRightShoulder.y, kToreroRightShoulder.z};
        ToreroArm(figure, kit_.Transform("Brazo_Izq", widget, left), "Left");
        auto* body = kit_.Transform("Torero389", widget, {0, 0, 0});
        ToreroBody(figure, body);
        ToreroJacket(figure, body, jacket);
    }

    // The ring's bull seen three-quarters on, as wide as the rectangle and
    // standing in the middle of its height, turning about its middle; its
    // coat drawn by `coat`. The figure hangs from one transform, its hide
    // saved last (see Torero).
    void Bull(j4Transform* widget, j4Shader* coat, const GuiRect& r)
    {
        constexpr float kYaw = 0.8f;
        constexpr float kAcross = 2.6f;   // tail to muzzle, seen at kYaw, with the body's width
        constexpr float kHigh = 1.55f;    // to the horns' tips
        constexpr float kMiddle = 0.35f;  // of its length, ahead of its origin
        // For the rectangle of screen 24, 2.6 wide and 3.8 high, the scale is 2.6 / 2.6 = 1 and
        // the lift (3.8 - 1.55) / 2 = 1.125. If the scaled bull is higher than the rectangle, the
        // lift stays 0 and the feet stand on its lower edge.
        const float scale = (r.x1 - r.x0) / kAcross;
        const float lift = std::max(0.0f, (r.y1 - r.y0 - kHigh * scale) / 2);
        // Moves the bull back along its own turned length, so that its middle and not its origin
        // lies on the widget's vertical axis, about which RotateY turns it. At scale 1 that is
        // -0.25 in x and -0.24 in z.
        auto* bull = kit_.Transform("Bull", widget,
                                    {-kMiddle * std::sin(kYaw) * scale, lift, -kMiddle * std::cos(kYaw) * scale});
        bull->SetRotate({0, kYaw, 0});
        bull->SetScale({scale, scale, scale});
        FigureKit figure(kit_, "Bull_Paint");
        // The joints come first, since the forehand, legs and tail are hung on them.
        const BullJoints joints = BullSkeleton(kit_, bull);
        BullForehand(figure, joints, coat);
        BullLegsAndTail(figure, joints, coat);
        BullHide(figure, bull, "Bull_Shape1132_Orig", coat);
    }

    // The stem + "_S1", then the note naming the state textures, each kept
    // for dt_gui.grf. A texture met twice keeps its first look.
    std::string ShaderName(const std::string& name, GuiKind kind, int states, const std::vector<std::string>& names,
                           const GuiRect& rect)
    {
        GuiWidget widget{name, kind, states, {}, GuiFault::None};
        widget.stateNames = names;
        // Starts at 1, as state 0 is put into the graph by the caller. A control with one state
        // adds nothing to the map.
        for (int k = 1; k < states; ++k) {
            const std::string texture = StateTexture(widget, k, screen_);
            // Looked up first so that no image is drawn just to be thrown away by emplace.
            if (textures_.find(texture) == textures_.end()) {
                textures_.emplace(texture, StateImage(lettering_, kind, rect, k, GuiWordsOf(screen_, name, k)));
            }
        }
        return GuiShaderName(widget, screen_);
    }

    void Quad(j4Transform* node, const std::string& name, GuiKind kind, int states, const GuiRect& r, GuiFault fault,
              float z, const std::vector<std::string>& names = {})
    {
        const std::string plain = Plain(name);
        // Runs before the faults are looked at, so a widget without shader or texture still adds
        // its state textures to the map.
        const std::string shaderName = ShaderName(name, kind, states, names, r);
        j4Shader* shader = nullptr;
        if (fault != GuiFault::NoShader) {
            j4Texture* texture = nullptr;
            // NoTexture gives a shader with a null texture; NoShader above leaves the shape
            // without any shader.
            if (fault != GuiFault::NoTexture) {
                const FrameImage image = StateImage(lettering_, kind, r, 0, GuiWordsOf(screen_, name, 0));
                texture = kit_.Texture((plain + "_T0").c_str(), image.width, image.height, Bgra(image));
                // Set for sliders alone; the textures of other controls do not wrap.
                texture->WrapU = kind == GuiKind::Slider;
                texture->WrapV = kind == GuiKind::Slider;
            }
            shader = kit_.UnlitShader(shaderName.c_str(), texture);
        }
        kit_.Quad((plain + "Shape").c_str(), node, r.x0, r.y0, r.x1, r.y1, z, {0, 0}, {1, 1}, shader);
    }

    GraphKit kit_;
    int screen_;
    GuiLettering& lettering_;
    // Owned by GuiScreenWriter and filled by one builder after another until Finish writes it out.
    std::map<std::string, FrameImage>& textures_;
    // Plain pointers into the graph; the builder does not delete them.
    std::vector<j4Clip*> clips_;
};

// ------------------------------------------------------------ the screens

constexpr float kColumnX0 = 2.8f;
// The middle column is 2.4 units wide about x = 4. Heights run down from 0 into the negative, so a
// rectangle's y0 is its lower edge and y1 its upper one.
constexpr float kColumnX1 = 5.2f;

// The n-th button of the middle column, from the top.
GuiRect Row(int n)
{
    // A step of 0.8 and a height of 0.6 leave a gap of 0.2 between buttons. Row(0) runs from -1.2
    // down to -1.8, and Row(4) from -4.4 down to -5.0.
    const float top = -1.2f - 0.8f * static_cast<float>(n);
    return {kColumnX0, top - 0.6f, kColumnX1, top};
}

// A button has three states: one texture in the graph and two named in its shader.
GuiWidget Button(const char* name, GuiRect rect)
{
    return GuiWidget{name, GuiKind::Button, 3, rect, GuiFault::None};
}

// Upper left, where most screens with a way back put it; kNextCorner is the lower right.
const GuiRect kBackCorner{0.3f, -1.0f, 1.9f, -0.4f};
const GuiRect kNextCorner{6.1f, -5.6f, 7.7f, -5.0f};

// Backgrounds sit in the lower corners, clear of the buttons.
GuiBackground Fondo()
{
    return GuiBackground{"FONDO_CHARACTER", {0.2f, -5.8f, 1.2f, -4.8f}, 2};
}

GuiBackground Pantalla()
{
    // This one sits at the upper right, clear of kBackCorner at the upper left and kNextCorner at
    // the lower right.
    return GuiBackground{"PANTALLA_CHARACTER", {6.4f, -1.4f, 7.4f, -0.4f}, 2};
}

GuiWidget Label(const char* name, int states, GuiRect rect)
{
    return GuiWidget{name, GuiKind::Label, states, rect, GuiFault::None};
}

// A field has one state, so its shader's name carries no note and no state texture is made for it.
GuiWidget Field(const char* name, GuiRect rect)
{
    return GuiWidget{name, GuiKind::TextField, 1, rect, GuiFault::None};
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
    // Not in kBackCorner, which would cover the left part of the name field above; it stands right
    // of the background, whose edge is at 1.2.
    w.push_back(Button("BTN_BACK\xC7" "LOAD_001", {2.0f, -5.6f, 3.6f, -5.0f}));
    struct Look {
        const char* label;
        int states;
        const char* left;
        const char* right;
    };
    // The state counts include state 0. The notes on the two base arrows name the preview's node,
    // "TRO_GRP_07_TOREROCHAR1", and have to change with it.
    const Look looks[] = {
        {"LBL_GRP_01_HAIR", 6, "BTN_GRP_01_LHAIR", "BTN_GRP_01_RHAIR"},
        {"LBL_GRP_02_FACE", 10, "BTN_GRP_02_LFACE", "BTN_GRP_02_RFACE"},
        {"LBL_GRP_03_BODY", 3, "BTN_GRP_03_LBODY", "BTN_GRP_03_RBODY"},
        {"LBL_GRP_04_BASE", 49, "BTN_GRP_04_LBASE\xC7" "SWPTEX_TRO_GRP_07_TOREROCHAR1_UP",
         "BTN_GRP_04_RBASE\xC7" "SWPTEX_TRO_GRP_07_TOREROCHAR1_DOWN"},
        {"LBL_GRP_05_ADORNING", 4, "BTN_GRP_05_LADORNING", "BTN_GRP_05_RADORNING"},
    };
    // Five rows, 0.5 apart: the last begins at -4.4 and ends at -4.75, just above the background
    // at -4.8. A sixth would run into the background and the BACK button.
    float top = -2.4f;
    for (const Look& look : looks) {
        w.push_back(Button(look.left, {0.3f, top - 0.35f, 0.6f, top}));
        w.push_back(Label(look.label, look.states, {0.7f, top - 0.35f, 2.7f, top}));
        w.push_back(Button(look.right, {2.8f, top - 0.35f, 3.1f, top}));
        top -= 0.5f;
    }
    GuiPreview preview{"Matador_Surface", "TRO_GRP_07_TOREROCHAR1", "Torero_Collision", "TORERO_CHARACTER",
                       "Matador1_1144", 14, 2, kToreroJacketSide, {5.6f, -4.6f, 7.8f, -0.6f}};
    // Chooses the branch in ScreenBuilder::Preview; without it the figure would be whatever
    // GuiPreview holds by default.
    preview.figure = GuiFigure::Torero;
    screen.previews.push_back(preview);
    return screen;
}

// Screen 18: the pass catalogue of the school.
GuiScreen LearnScreen()
{
    GuiScreen screen{18, {}, {}, {}};
    auto& w = screen.widgets;
    w.push_back(Button("pPlane10", {0.3f, -5.6f, 1.9f, -5.0f}));
    // In the order shown from left to right, which is not the order of the numbers in the names.
    const char* categories[] = {"pPlane1", "pPlane4", "pPlane5", "pPlane2", "pPlane3"};
    for (int i = 0; i < 5; ++i) {
        // Buttons 1.3 wide at steps of 1.5: the first starts at 0.3 and the fifth ends at 7.6.
        const float x0 = 0.3f + 1.5f * static_cast<float>(i);
        w.push_back(Button(categories[i], {x0, -1.0f, x0 + 1.3f, -0.5f}));
    }
    w.push_back(Button("BTN_GRP_01_UP1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_UP", {7.6f, -1.6f, 7.9f, -1.3f}));
    w.push_back(Button("BTN_GRP_01_DOWN1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_DOWN", {7.6f, -4.9f, 7.9f, -4.6f}));
    // The rows touch, 24 pixels high at 640 x 480: a gap between two
    // showed the scene behind as a dark line, and shorter rows squeezed the
    // names. Eight times as wide as high, the text keeps its proportions.
    for (int row = 0; row < 16; ++row) {
        // Sixteen rows from -1.1 reach down to -5.9. The number at the end of a field's name is
        // its row.
        const float top = -1.1f - 0.3f * static_cast<float>(row);
        const std::string name = "TXF_LST_GRP_01_SREPLAY_7_" + std::to_string(row);
        w.push_back(GuiWidget{name, GuiKind::TextField, 1, {2.8f, top - 0.3f, 5.2f, top}, GuiFault::None});
    }
    return screen;
}


// The screens whose layout is mostly a few buttons. An entry lists its number, widgets,
// backgrounds and previews, in that order.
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
    // Rows 2 and 3 have the same stem and differ in the note alone. The texture names are made
    // from the whole name with its note, so the two do not share their images.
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
    // The nodes are added in the order listed, while Row sets the place on the screen: EXIT comes
    // first in the graph but lowest in the column.
    screens.push_back({5,
                       {Button("BTN_GRP_EXIT", Row(3)), Button("BTN_GRP_CONTINUE", Row(1)),
                        Button("BTN_GRP_RESTART", Row(2))},
                       {},
                       {}});
    // The literals are split after the note byte because a hex escape takes in every hex digit
    // that follows it: unsplit, the E of "EXITAPP" would become part of the escape.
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
    // No controls, just the background.
    screens.push_back({28, {}, {Fondo()}, {}});
    screens.push_back({30,
                       {Button("BTN_OK\xC7" "LOAD_002", kNextCorner),
                        GuiWidget{"pPlane12", GuiKind::Label, 3, {2.0f, -3.0f, 6.0f, -1.0f}, GuiFault::None}},
                       {Fondo()},
                       {}});
    return screens;
}

// Screen 20: the bull-ring choice. A list's state k >= 1 shows the ring
// whose file stem follows the texture name's two-byte prefix; state 0 is
// the category's first ring.
GuiScreen RingScreen()
{
    GuiScreen screen{20, {}, {Fondo()}, {}};
    auto& w = screen.widgets;
    w.push_back(Label("BTN_CATEGORY", 4, {2.6f, -1.0f, 5.4f, -0.5f}));
    w.push_back(Button("BTN_LEFT", {2.0f, -1.0f, 2.5f, -0.5f}));
    w.push_back(Button("BTN_RIGHT", {5.5f, -1.0f, 6.0f, -0.5f}));
    // The names are the textures of states 1 and up, in order, used as they stand instead of
    // generated ones.
    const struct {
        const char* node;
        std::vector<std::string> names;
    } lists[] = {
        {"BTN_GRP_01_NYMES", {"R_ecuador", "R_mexico", "R_nimes", "R_tokyo", "R_eeuu"}},
        {"BTN_GRP_01_NYMES1", {"R_bilbao", "R_madrid", "R_sansebastian", "R_sevilla", "R_valencia", "R_zaragoza"}},
        {"BTN_GRP_01_NYMES2", {"R_cadiz", "R_merida", "R_pamplona", "R_valladolid"}},
        {"BTN_GRP_01_NYMES3", {"R_chinchon", "R_mudela"}},
    };
    for (const auto& list : lists) {
        // One state more than there are names, for state 0: five names give 6 states. The four
        // lists share the same rectangle.
        GuiWidget widget = Label(list.node, static_cast<int>(list.names.size()) + 1, {2.2f, -2.0f, 5.8f, -1.4f});
        widget.stateNames = list.names;
        w.push_back(widget);
    }
    w.push_back(Button("BTN_GRP_01_UPARROW\xC7" "SCROLLUP_LST_GRP_01_SREPLAY", {6.0f, -1.7f, 6.4f, -1.4f}));
    w.push_back(Button("BTN_GRP_01_DOWNARROW\xC7" "SCROLLDOWN_LST_GRP_01_SREPLAY", {6.0f, -2.0f, 6.4f, -1.75f}));
    // 21 is also the sum of the four lists' states, 6 + 7 + 5 + 3. A ring added to a list changes
    // that sum, so these four labels have to be looked at with it.
    w.push_back(Label("LBL_PLAZAOVALO", 21, {0.4f, -4.4f, 2.2f, -2.4f}));
    w.push_back(Label("LBL_PLAZAOVALO1", 21, {2.4f, -4.4f, 4.2f, -2.4f}));
    w.push_back(Label("LBL_PLAZAOVALO2", 21, {4.4f, -4.4f, 6.2f, -2.4f}));
    w.push_back(Label("LBL_FICHA", 21, {6.4f, -4.4f, 7.8f, -2.4f}));
    w.push_back(Button("BTN_OK\xC7" "LOAD_002", kNextCorner));
    w.push_back(Button("BTN_BACK\xC7" "LOAD_001", kBackCorner));
    return screen;
}

// Screen 24: the bull's horns, build, skin and quality around its preview.
GuiScreen BullScreen()
{
    GuiScreen screen{24, {}, {Fondo()}, {}};
    auto& w = screen.widgets;
    // One group fills two lines: a label between its two arrows, and below it a slider between two
    // of its own. The notes refer to other nodes by name, the label to its slider and the slider
    // to the preview "BLL_GRP_09_BULL", so a renamed node has to be renamed in them too.
    struct Group {
        const char* label;
        int states;
        const char* up;
        const char* down;
        const char* slider;
        const char* sliderUp;
        const char* sliderDown;
    };
    const Group groups[] = {
        {"LBL_GRP_01_DIRECTION\xC7" "SETLINK_SLD_GRP_02_DIR", 4, "BTN_GRP_01_UP1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_UP",
         "BTN_GRP_01_DOWN1\xC7" "SWPTEX_LBL_GRP_01_DIRECTION_DOWN", "SLD_GRP_02_DIR\xC7" "SETLINK_BLL_GRP_09_BULL",
         "BTN_GRP_02_UP2\xC7" "SLIDEUP_SLD_GRP_02_DIR", "BTN_GRP_02_DOWN2\xC7" "SLIDEDOWN_SLD_GRP_02_DIR"},
        {"LBL_GRP_03_SIZE\xC7" "SETLINK_SLD_GRP_04_SZ", 2, "BTN_GRP_03_UP3\xC7" "SWPTEX_LBL_GRP_03_SIZE_UP",
         "BTN_GRP_03_DOWN3\xC7" "SWPTEX_LBL_GRP_03_SIZE_DOWN", "SLD_GRP_04_SZ\xC7" "SETLINK_BLL_GRP_09_BULL",
         "BTN_GRP_04_UP4\xC7" "SLIDEUP_SLD_GRP_04_SZ", "BTN_GRP_04_DOWN4\xC7" "SLIDEDOWN_SLD_GRP_04_SZ"},
        {"LBL_GRP_05_OPENING\xC7" "SETLINK_SLD_GRP_06_OPEN", 2, "BTN_GRP_05_UP5\xC7" "SWPTEX_LBL_GRP_05_OPENING_UP",
         "BTN_GRP_05_DOWN5\xC7" "SWPTEX_LBL_GRP_05_OPENING_DOWN", "SLD_GRP_06_OPEN\xC7" "SETLINK_BLL_GRP_09_BULL",
         "BTN_GRP_06_UP6\xC7" "SLIDEUP_SLD_GRP_06_OPEN", "BTN_GRP_06_DOWN6\xC7" "SLIDEDOWN_SLD_GRP_06_OPEN"},
        {"LBL_GRP_07_SPECIAL\xC7" "SETLINK_SLD_GRP_08_SPC", 2, "BTN_GRP_07_UP7\xC7" "SWPTEX_LBL_GRP_07_SPECIAL_UP",
         "BTN_GRP_07_DOWN7\xC7" "SWPTEX_LBL_GRP_07_SPECIAL_DOWN", "SLD_GRP_08_SPC\xC7" "SETLINK_BLL_GRP_09_BULL",
         "BTN_GRP_08_UP8\xC7" "SLIDEUP_SLD_GRP_08_SPC", "BTN_GRP_08_DOWN8\xC7" "SLIDEDOWN_SLD_GRP_08_SPC"},
    };
    // The groups are 0.9 apart, with tops at -0.5, -1.4, -2.3 and -3.2. The last slider ends at
    // -3.9, above the separate one at -4.3.
    float top = -0.5f;
    for (const Group& g : groups) {
        w.push_back(Button(g.up, {0.3f, top - 0.3f, 0.6f, top}));
        w.push_back(Label(g.label, g.states, {0.7f, top - 0.3f, 2.3f, top}));
        w.push_back(Button(g.down, {2.4f, top - 0.3f, 2.7f, top}));
        w.push_back(Button(g.sliderDown, {0.3f, top - 0.7f, 0.6f, top - 0.4f}));
        // One state, so the slider's shader name lists no textures.
        w.push_back(GuiWidget{g.slider, GuiKind::Slider, 1, {0.7f, top - 0.7f, 2.3f, top - 0.4f}, GuiFault::None});
        w.push_back(Button(g.sliderUp, {2.4f, top - 0.7f, 2.7f, top - 0.4f}));
        top -= 0.9f;
    }
    w.push_back(Label("pPlane1", 3, {3.0f, -0.9f, 5.0f, -0.4f}));
    w.push_back(Button("BTN_GRP_10_LEFT", {0.3f, -4.6f, 0.6f, -4.3f}));
    w.push_back(GuiWidget{"BTN_GRP_10_CORP1", GuiKind::Slider, 1, {0.7f, -4.6f, 2.3f, -4.3f}, GuiFault::None});
    w.push_back(Button("BTN_GRP_10_RIGHT", {2.4f, -4.6f, 2.7f, -4.3f}));
    w.push_back(Button("pPlane3", {3.0f, -5.6f, 3.3f, -5.3f}));
    w.push_back(Label("pPlane2", 3, {3.4f, -5.6f, 4.6f, -5.3f}));
    w.push_back(Button("pPlane4", {4.7f, -5.6f, 5.0f, -5.3f}));
    // The preview's state names are coat files without ".TGA" (the director
    // keeps the name shown as the bull's coat file); state 0 is the default
    // coat. The skin label letters the coats' names.
    const std::vector<std::string> skins = {
        "T_ALBARDADO_S",   "T_ANTEADO_S",     "T_ATIZONADO_S",      "T_AZABACHE_S",    "T_BERRCOCAL_S",
        "T_BERRCO_S",      "T_BERRNE_S",      "T_BURRACO_S",        "T_CARDENO_S",     "T_CASTANYO_S",
        "T_CHORRMOR_S",    "T_CHORRVER01_S",  "T_CHORRVER_S",       "T_COLORADO_S",    "T_ENSABANADO_S",
        "T_JABONERO_S",    "T_JIJON_S",       "T_MELOCOTON_S",      "T_MOSQUEADO_S",   "T_MULATO01_S",
        "T_MULATO_S",      "T_NEGROBRAGA01_S", "T_NEGROBRAGA_S",    "T_NEGROCALCE_S",  "T_NEGROLISTON_S",
        "T_RETINTO_S",     "T_SALINERO_S",    "T_SARDO_S"};
    // The note holds two parts, one naming the skin label and one the preview, so that both are
    // addressed by the same button. The second literal is split off because its B would be read as
    // a hex digit.
    w.push_back(Button("BTN_GRP_11_DOWN11\xC7" "SWPTEX_LBL_GRP_11_SKIN_DOWN\xE1" "BLL_GRP_09_BULL_DOWN",
                       {5.4f, -5.6f, 5.7f, -5.3f}));
    w.push_back(Label("LBL_GRP_11_SKIN", 29, {5.8f, -5.6f, 7.0f, -5.3f}));
    w.push_back(Button("BTN_GRP_11_UP11\xC7" "SWPTEX_LBL_GRP_11_SKIN_UP\xE1" "BLL_GRP_09_BULL_UP",
                       {7.1f, -5.6f, 7.4f, -5.3f}));
    w.push_back(Button("BTN_OK\xC7" "LOAD_002", {6.1f, -0.9f, 7.7f, -0.4f}));
    w.push_back(Button("BTN_BACK\xC7" "LOAD_001", {6.1f, -1.5f, 7.7f, -1.0f}));
    GuiPreview preview{"Bull_Surface", "BLL_GRP_09_BULL", "Collision_Box", "Bull_Character", "Cuernos_Config_206",
                       11, 2, BullCoatImage(kDefaultCoat).width, {3.2f, -5.0f, 5.8f, -1.2f}};
    // 28 names and the default coat make 29, the same count as the skin label above. The two have
    // to grow together with the list: a state past its end would get a generated texture name and
    // a label's colour instead of a coat.
    preview.states = 29;
    preview.stateNames = skins;
    preview.figure = GuiFigure::Bull;
    // The bull has a second blend mesh beside the one named in the initializer.
    preview.blendNode2 = "Complexion_1436";
    preview.blendTargets2 = 2;
    screen.previews.push_back(preview);
    return screen;
}

// Screen 29: the result of a mano a mano.
GuiScreen ManoResultScreen()
{
    GuiScreen screen{29, {}, {}, {}};
    auto& w = screen.widgets;
    w.push_back(Button("BTN_BACK\xC7" "LOAD_001", kBackCorner));
    w.push_back(Button("BTN_OK\xC7" "LOAD_002", kNextCorner));
    // Two columns of fields, from 1.0 to 3.8 and from 4.2 to 7.0, with narrow labels to their
    // left. The numbers in the field names do not follow the rows, so they cannot be worked out
    // from the position.
    w.push_back(Field("pPlane31", {1.0f, -1.6f, 3.8f, -1.2f}));
    w.push_back(Field("pPlane32", {4.2f, -1.6f, 7.0f, -1.2f}));
    w.push_back(Label("pPlane24", 3, {0.2f, -2.2f, 0.9f, -1.8f}));
    w.push_back(Field("TXF_LST_GRP_01_SREPLAY_7_12", {1.0f, -2.2f, 3.8f, -1.8f}));
    w.push_back(Field("TXF_LST_GRP_01_SREPLAY_7_8", {4.2f, -2.2f, 7.0f, -1.8f}));
    w.push_back(Label("pPlane25", 3, {0.2f, -2.8f, 0.9f, -2.4f}));
    w.push_back(Field("TXF_LST_GRP_01_SREPLAY_7_11", {1.0f, -2.8f, 3.8f, -2.4f}));
    w.push_back(Field("TXF_LST_GRP_01_SREPLAY_7_10", {4.2f, -2.8f, 7.0f, -2.4f}));
    w.push_back(Label("pPlane26", 3, {0.2f, -3.4f, 0.9f, -3.0f}));
    w.push_back(Label("pPlane29", 3, {1.0f, -3.4f, 3.8f, -3.0f}));
    w.push_back(Label("pPlane30", 3, {4.2f, -3.4f, 7.0f, -3.0f}));
    w.push_back(Button("pPlane21", {2.2f, -0.9f, 5.8f, -0.3f}));
    w.push_back(Button("CUADRADO_pPlane21", {0.2f, -5.0f, 0.9f, -4.6f}));
    w.push_back(Label("pPlane27", 3, {1.0f, -4.4f, 2.8f, -4.0f}));
    w.push_back(Field("TXF_LST_GRP_01_SREPLAY_7_9", {3.0f, -4.4f, 6.2f, -4.0f}));
    return screen;
}

std::vector<GuiScreen> ChoiceScreens()
{
    return {RingScreen(), BullScreen(), ManoResultScreen()};
}

// The tables of every screen; a new set of screens appends its function.
using ScreenTable = std::vector<GuiScreen> (*)();
// Functions and not finished lists: a table is built when it is asked for, not at program start.
// The order here is the order in which GuiScreens lists the screens and BuildGuiScreens writes
// them.
constexpr ScreenTable kScreenTables[] = {
    &CoreScreens,
    &RankingAndOptionsScreens,
    &ChoiceScreens,
};

}  // namespace

// Buttons, fields and lists have three looks, the last one for state 2 and up. The other kinds
// grow brighter with the state, and min stops at 255 because a larger sum would wrap round in a
// byte: a label's red is 244 in state 17 and would be 256 in state 18.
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

std::string GuiStateTextureName(GuiKind kind, const std::string& node, int state, int screen)
{
    // Short: a shader's name lists all of them and holds at most 1023 bytes.
    static constexpr const char* kPrefix[] = {"B", "L", "T", "S", "I", "P"};
    // Indexed by the kind's value, so the letters have to stay in the order of GuiKind, and a new
    // kind needs its own.
    std::string name = kPrefix[static_cast<int>(kind)];
    // A node such as "pPlane1" occurs on several screens. Where its words differ, the screen
    // number keeps the names apart; otherwise both screens would show the texture met first.
    // Screen 0 leaves the number out.
    if (screen != 0 && GuiWordsDifferByScreen(node)) {
        name += std::to_string(screen);
    }
    return name + "_" + Plain(node) + "_" + std::to_string(state);
}

// Gives the stem with "_S1" and, from two states up, the note byte and the textures of states 1
// and up. The base label of screen 7 comes near the limit: 48 names of 19 or 20 bytes make 951,
// the 47 joins, the note byte and "LBL_GRP_04_BASE_S1" bring it to 1017 without a screen number in
// the names.
std::string GuiShaderName(const GuiWidget& widget, int screen)
{
    std::string name = Stem(widget.name) + "_S1";
    if (widget.states > 1) {
        name += kNote;
        for (int k = 1; k < widget.states; ++k) {
            name += (k > 1 ? std::string(1, kJoin) : std::string()) + StateTexture(widget, k, screen);
        }
    }
    return name;
}

std::string GuiScreenFile(int number)
{
    char name[48];
    // Three digits with leading zeros: screen 7 gives "MO_GUI#007.grf" in "Interface".
    std::snprintf(name, sizeof name, "Interface\\MO_GUI#%03d.grf", number);
    return name;
}

std::vector<GuiScreen> GuiScreens()
{
    std::vector<GuiScreen> all;
    for (const ScreenTable table : kScreenTables) {
        // The table's result lives until the loop ends, so its screens can be moved out instead of
        // copied.
        for (GuiScreen& screen : table()) {
            all.push_back(std::move(screen));
        }
    }
    return all;
}

// Builds the whole list on each call and copies out the match. An unknown number gives a default
// GuiScreen, so a caller has to check what it got.
GuiScreen FindGuiScreen(int number)
{
    for (GuiScreen& screen : GuiScreens()) {
        if (screen.number == number) {
            return screen;
        }
    }
    return {};
}

// The lettering is made once and serves every screen, so a font size loaded for one is there for
// the next. A font that cannot be read is reported by Write, not here.
GuiScreenWriter::GuiScreenWriter(DataSink& sink)
    : sink_(sink), lettering_(std::make_unique<GuiLettering>(sink.GetOptions().fontFolder / kGuiFontSource))
{
}

GuiScreenWriter::~GuiScreenWriter() = default;

bool GuiScreenWriter::Write(const GuiScreen& screen)
{
    const std::string file = GuiScreenFile(screen.number);
    // The Ref keeps the graph alive until Write returns, past the clearing in SaveGraphFile.
    Ref<j4Graph> graph(new j4Graph);
    graph->BindAttributeTable();
    if (!lettering_->Ok()) {
        return sink_.Fail(file, "cannot read the menu font " + std::string(kGuiFontSource));
    }
    {
        // The inner block ends the builder, with its pointers to clips, before the graph is saved
        // and cleared.
        ScreenBuilder builder(*graph, screen.number, *lettering_, textures_);
        for (const GuiWidget& widget : screen.widgets) {
            builder.Widget(widget);
        }
        // A title whose screen is 0 means that this screen has none.
        if (const GuiTitle title = FindGuiTitle(screen.number); title.screen != 0) {
            builder.Title(title);
        }
        for (const GuiBackground& background : screen.backgrounds) {
            builder.Background(background);
        }
        for (const GuiPreview& preview : screen.previews) {
            builder.Preview(preview);
        }
        // Called once, after the last node is added and before the graph is written.
        graph->RebuildLists();
    }
    return SaveGraphFile(sink_, file, *graph);
}

// Writes the state textures gathered by the Write calls before it. The map is ordered by name, so
// the entries come in the same order on every run.
bool GuiScreenWriter::Finish()
{
    const std::string path = sink_.Prepare(kGuiTextureArchive);
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    // The entries are added one at a time to whatever is at the path, so an archive from an
    // earlier run has to go first.
    std::filesystem::remove(path, error);
    for (const auto& [name, image] : textures_) {
        if (!AddTgaEntry(path, name + ".tga", image)) {
            return sink_.Fail(kGuiTextureArchive, "cannot add " + name + ".tga");
        }
    }
    return true;
}

// The first screen that fails ends the run, and the texture archive is then not written. The
// screens written before it stay.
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
