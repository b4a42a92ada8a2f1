#pragma once
// The menu screens: "Interface\MO_GUI#NNN.grf", one graph per screen, and
// the state textures of their widgets in "BitMaps\dt_gui.grf".
//
// A screen is described by tables: its widgets (node name, kind, state
// count, rectangle on the GUI plane), its animated backgrounds, its 3D
// previews and its blend nodes. A widget is a transform of the exact name
// whose first child is a quad on the plane z = 0 (x 0 to 8, y -6 to 0, the
// frame of "MO_GUI#initial_setup.GRF"); the quad's shader is named after
// the node (up to its note) + "_S1" + 0xC7 + the names of the state
// textures 1, 2... joined by 0xED, and draws the state-0 texture, which the
// graph holds. Each state is one flat colour (GuiStateColour) carrying the
// control's words from the one table of words (GuiWords.h), drawn in the
// game's menu font; a text field's texture is 32 texels high and as wide as
// keeps the text the game draws into it in proportion on the field. A
// screen may carry a title of its own.
//
// Further screens add a table function to the list in GuiScreens.cpp.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/FramePacks.h"
#include "gamedata/GameData.h"

namespace gamedata {

// A rectangle on the GUI plane: x from x0 to x1 (0 to 8), y from y0 to y1
// (-6 to 0, y0 the lower edge).
struct GuiRect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};

enum class GuiKind {
    Button,     // states 0 normal, 1 hovered, 2 pressed
    Label,      // one look per state
    TextField,  // 32 high, one texture: the text is drawn into it in every state
    Slider,     // a wrapping texture that scrolls with the value
    List,       // a line of a list, like a text field
    Plane,      // a plain plane: a shader and texture, states as given
};

// What a widget lacks, for tests that make a screen refuse its scene.
enum class GuiFault {
    None,
    NoNode,     // the transform is left out
    NoShader,   // the quad has no shader
    NoTexture,  // the shader's texture is not in the graph
};

struct GuiWidget {
    std::string name;  // the node's exact name, note included
    GuiKind kind = GuiKind::Button;
    int states = 3;  // states 1 .. states - 1 get a texture in dt_gui.grf
    GuiRect rect;
    GuiFault fault = GuiFault::None;
    // The names of the state textures 1, 2... when the screen's reader
    // depends on them; GuiStateTextureName's otherwise.
    std::vector<std::string> stateNames = {};
};

// An animation manager of that name whose clips "Clip00", "Clip01"... move
// a plane of its own across rect and back.
struct GuiBackground {
    std::string manager;
    GuiRect rect;
    int clips = 2;
};

// What a preview shows: a card, or the ring's figure standing in the
// preview's rectangle. The bull wears the ring's coats: state k's texture is
// the coat of the k-th state name, state 0 the default coat.
enum class GuiFigure { Card, Torero, Bull };

// A 3D preview: a transform the mouse turns (control) holding the widget
// node (the figure, or a card, whose first shape draws a surfaceSize square
// texture, the picture's target), a picking quad (collision, never drawn),
// a loose blend mesh of blendTargets targets (none when blendNode is empty)
// and an animation manager whose clips "Clip00", "Clip01"... sway and raise
// the widget node.
struct GuiPreview {
    std::string widget;
    std::string control;
    std::string collision;
    std::string manager;
    std::string blendNode;
    int blendTargets = 0;
    int clips = 2;
    int surfaceSize = 256;
    GuiRect rect;
    // State textures 1, 2... of the widget node (names as for a widget).
    int states = 1;
    std::vector<std::string> stateNames = {};
    // A second loose blend mesh (none when empty).
    std::string blendNode2 = {};
    int blendTargets2 = 0;
    GuiFigure figure = GuiFigure::Card;
};

struct GuiScreen {
    int number = 0;
    std::vector<GuiWidget> widgets;
    std::vector<GuiBackground> backgrounds;
    std::vector<GuiPreview> previews;
};

struct GuiRgb {
    std::uint8_t r, g, b;
};

// The flat colour of a widget kind in a state (0, 1, 2 and on).
GuiRgb GuiStateColour(GuiKind kind, int state);
// The name of a widget's state texture k >= 1 (entry name + ".tga"): one
// per kind, node name (note included, so that two nodes of one stem have
// shaders of their own) and state; a node whose words differ from screen to
// screen also names its screen.
std::string GuiStateTextureName(GuiKind kind, const std::string& node, int state, int screen = 0);
// The name of the shader a widget's quad draws with: the node name up to its
// note + "_S1", then 0xC7 and the state texture names joined by 0xED when
// the widget has more than one state (its given state names first).
std::string GuiShaderName(const GuiWidget& widget, int screen = 0);
// The state textures' archive.
inline constexpr const char* kGuiTextureArchive = "BitMaps\\dt_gui.grf";
// "Interface\MO_GUI#NNN.grf".
std::string GuiScreenFile(int number);

// Every screen of the data set.
std::vector<GuiScreen> GuiScreens();
// The screen of that number from GuiScreens; empty (number 0) when none.
GuiScreen FindGuiScreen(int number);

// Writes screens' graphs, then their state textures into one archive.
class GuiLettering;

class GuiScreenWriter {
public:
    explicit GuiScreenWriter(DataSink& sink);
    ~GuiScreenWriter();
    // The screen's graph; its state textures are kept for Finish.
    bool Write(const GuiScreen& screen);
    // "BitMaps\dt_gui.grf" with every state texture written so far, each
    // name once.
    bool Finish();

private:
    DataSink& sink_;
    std::unique_ptr<GuiLettering> lettering_;
    std::map<std::string, FrameImage> textures_;
};

// The family: every screen and dt_gui.grf.
bool BuildGuiScreens(DataSink& sink);

}  // namespace gamedata
