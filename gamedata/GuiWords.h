#pragma once
// The words of the menus: one table of what every control of every screen
// says, drawn into its state textures when the set is made, and the screens'
// titles. A control keeps its words in every state (normal, hovered,
// pressed), so that the state still shows through its colours; a label whose
// states show different things (a ring, a coat, a resolution) has words per
// state.
//
// Text fields and sliders have no words: the game writes a field's text
// itself and a slider's texture scrolls with its value.
#include <string>
#include <vector>

#include "gamedata/GuiScreens.h"

namespace gamedata {

struct GuiWordsRow {
    int screen = 0;
    std::string node;  // the node's exact name, note included
    // One entry: the words of every state; more: the words of state 0, 1...
    std::vector<std::string> words;
};

struct GuiTitle {
    int screen = 0;
    std::string words;
    GuiRect rect;  // clear of the screen's controls
};

// Every row, screen by screen.
const std::vector<GuiWordsRow>& GuiWordsTable();
// The row of that node on that screen; null when it has no words.
const GuiWordsRow* FindGuiWords(int screen, const std::string& node);
// The words a control shows in a state; empty when none.
std::string GuiWordsOf(int screen, const std::string& node, int state);
// Whether the node says different things on different screens, so that its
// state textures need names of their own on each.
bool GuiWordsDifferByScreen(const std::string& node);

// The screens that carry a title, and the title of one (screen 0 when none).
const std::vector<GuiTitle>& GuiTitles();
GuiTitle FindGuiTitle(int screen);
// The node that holds a screen's title.
inline constexpr const char* kGuiTitleNode = "SCREEN_TITLE";

// The colour of the words over a kind's state colour: light over dark, dark
// over light.
GuiRgb GuiInkColour(GuiKind kind, int state);
// A title's colours.
inline constexpr GuiRgb kGuiTitlePaper{40, 20, 12};
inline constexpr GuiRgb kGuiTitleInk{250, 200, 60};

}  // namespace gamedata
