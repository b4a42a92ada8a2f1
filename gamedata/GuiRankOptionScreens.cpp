// The tables of screen 3 (the rankings) and screen 8 (the options). Widgets
// of one tab never overlap; widgets of different tabs may, since only the
// tab shown takes input.
#include <string>

#include "gamedata/GuiRankOptionScreens.h"

namespace gamedata {

namespace {

GuiRect Rect(float x0, float y0, float x1, float y1)
{
    return GuiRect{x0, y0, x1, y1};
}

std::string Field(int number)
{
    return "TXF_LST_GRP_01_SREPLAY_7_" + std::to_string(number);
}

}  // namespace

GuiScreen RankingScreen()
{
    GuiScreen screen;
    screen.number = 3;
    auto add = [&](std::string name, GuiKind kind, int states, GuiRect rect) {
        screen.widgets.push_back(GuiWidget{std::move(name), kind, states, rect});
    };
    add("pPlane4", GuiKind::Label, 3, Rect(3.6f, -0.8f, 4.8f, -0.3f));
    add("pPlane5", GuiKind::Label, 3, Rect(5.0f, -0.8f, 6.2f, -0.3f));
    add("pPlane6", GuiKind::Label, 3, Rect(6.6f, -0.8f, 7.6f, -0.3f));
    add("pPlane2", GuiKind::Label, 3, Rect(0.4f, -0.8f, 3.4f, -0.3f));
    add("BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY", GuiKind::Button, 3, Rect(6.6f, -2.4f, 7.2f, -1.8f));
    add("BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY", GuiKind::Button, 3, Rect(6.6f, -1.6f, 7.2f, -1.0f));
    // Row r: name field 26 + r, ears 16 + r, tails 0 then 7 + r - 1.
    for (int row = 0; row < 10; ++row) {
        // Fields of 8:1 and 4:1, the proportions of their textures, so that
        // names and digits keep their shape.
        const float top = -1.0f - 0.45f * static_cast<float>(row);
        const float bottom = top - 0.4f;
        add(Field(26 + row), GuiKind::TextField, 1, Rect(0.2f, bottom, 3.4f, top));
        add(Field(16 + row), GuiKind::TextField, 1, Rect(3.6f, bottom + 0.05f, 4.8f, top - 0.05f));
        add(Field(row == 0 ? 0 : 6 + row), GuiKind::TextField, 1, Rect(5.0f, bottom + 0.05f, 6.2f, top - 0.05f));
    }
    add("BTN_BACK\xC7LOAD_001", GuiKind::Button, 3, Rect(6.6f, -5.9f, 7.8f, -5.4f));
    return screen;
}

GuiScreen OptionsScreen()
{
    GuiScreen screen;
    screen.number = 8;
    auto add = [&](std::string name, GuiKind kind, int states, GuiRect rect) {
        screen.widgets.push_back(GuiWidget{std::move(name), kind, states, rect});
    };
    // The frame: tabs, OK, BACK, DEFAULT.
    add("pPlane25", GuiKind::Button, 3, Rect(0.2f, -0.6f, 1.4f, -0.1f));
    add("pPlane24", GuiKind::Button, 3, Rect(1.6f, -0.6f, 2.8f, -0.1f));
    add("pPlane23", GuiKind::Button, 3, Rect(3.0f, -0.6f, 4.2f, -0.1f));
    add("BTN_OK\xC7LOAD_002", GuiKind::Button, 3, Rect(5.6f, -5.9f, 6.6f, -5.5f));
    add("BTN_BACK\xC7LOAD_001", GuiKind::Button, 3, Rect(6.8f, -5.9f, 7.8f, -5.5f));
    add("BTN_DEFAULT", GuiKind::Button, 3, Rect(4.2f, -5.9f, 5.4f, -5.5f));

    // The sound tab: effects, music and the balance that is never shown,
    // one row each: caption, decoration, mark, switch, slider, down, up.
    struct SoundRow {
        const char* caption;
        const char* decoration;
        const char* mark;
        const char* toggle;
        const char* slider;
        const char* up;
        const char* down;
    };
    const SoundRow kRows[] = {
        {"LBL_GRP_01_FX", "pPlane16", "|pPlane20", "AUDIO|pPlane21", "BTN_GRP_10_CORP1",
         "DERE_group1|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY",
         "IZQU_group1|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY"},
        {"LBL_GRP_01_MUSIC", "pPlane17", "|VV_pPlane20", "pPlane27", "BARRA_V_BTN_GRP_10_CORP1",
         "DERE_group2|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY",
         "IZQU_group2|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY"},
        {"LBL_GRP_01_BALANCE", nullptr, nullptr, nullptr, "BARRA_V_BTN_GRP_10_CORP2",
         "DERE_group3|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY",
         "IZQU_group3|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY"},
    };
    for (int i = 0; i < 3; ++i) {
        const SoundRow& row = kRows[i];
        const float top = -1.0f - 0.8f * static_cast<float>(i);
        const float bottom = top - 0.6f;
        add(row.caption, GuiKind::Label, 3, Rect(0.2f, bottom, 1.4f, top));
        if (row.decoration) {
            add(row.decoration, GuiKind::Label, 3, Rect(1.5f, bottom, 1.9f, top));
            add(row.mark, GuiKind::Label, 3, Rect(2.0f, bottom, 2.4f, top));
            add(row.toggle, GuiKind::Button, 3, Rect(2.5f, bottom, 2.9f, top));
        }
        add(row.slider, GuiKind::Slider, 3, Rect(3.0f, bottom, 5.0f, top));
        add(row.down, GuiKind::Button, 3, Rect(5.1f, bottom, 5.5f, top));
        add(row.up, GuiKind::Button, 3, Rect(5.6f, bottom, 6.0f, top));
    }

    // The video tab: rows 0-6 of caption, check box and mark; the card
    // class is row 5's caption; the resolution on the right.
    const char* const kCaptions[7] = {"pPlane31", "pPlane32", "pPlane33", "pPlane34",
                                      "pPlane35", "pPlane36", "pPlane53"};
    const char* const kBoxes[7] = {"VIDEO|pPlane21",    "CUADRADO_pPlane21", "CUADRADO_pPlane22", "CUADRADO_pPlane23",
                                   "CUADRADO_pPlane24", "CUADRADO_pPlane25", "CUADRADO_pPlane26"};
    const char* const kMarks[7] = {"VIDEO|pPlane20", "VIDEO|VV_pPlane20", "VV_pPlane21", "VV_pPlane22",
                                   "VV_pPlane23",    "VV_pPlane24",       "VV_pPlane25"};
    for (int row = 0; row < 7; ++row) {
        const float top = -0.9f - 0.6f * static_cast<float>(row);
        const float bottom = top - 0.5f;
        add(kCaptions[row], GuiKind::Label, 3, Rect(0.2f, bottom, 2.2f, top));
        add(kBoxes[row], GuiKind::Button, 3, Rect(2.4f, bottom, 3.0f, top));
        add(kMarks[row], GuiKind::Label, 3, Rect(3.1f, bottom, 3.5f, top));
    }
    add("pPlane51", GuiKind::Label, 5, Rect(5.0f, -1.6f, 6.4f, -1.0f));
    add("|BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY", GuiKind::Button, 3, Rect(5.0f, -2.3f, 5.5f, -1.8f));
    add("|BTN_GRP_01_UPARROW\xC7SCROLLUP_LST_GRP_01_SREPLAY", GuiKind::Button, 3, Rect(5.9f, -2.3f, 6.4f, -1.8f));

    // The keys tab: slot k's caption and field.
    const char* const kKeyLabels[13] = {"pPlane38", "pPlane39", "pPlane41", "pPlane40", "pPlane43",
                                        "pPlane42", "pPlane44", "pPlane45", "pPlane46", "pPlane47",
                                        "pPlane48", "pPlane49", "pPlane50"};
    const int kKeyFields[13] = {0, 7, 9, 8, 11, 10, 12, 13, 14, 15, 16, 17, 18};
    for (int slot = 0; slot < 13; ++slot) {
        const float top = -0.8f - 0.34f * static_cast<float>(slot);
        const float bottom = top - 0.3f;
        // Captions wide enough for "WALK BACKWARD" to read.
        add(kKeyLabels[slot], GuiKind::Label, 3, Rect(0.2f, bottom, 2.4f, top));
        add(Field(kKeyFields[slot]), GuiKind::TextField, 1, Rect(2.6f, bottom, 5.0f, top));
    }
    return screen;
}

std::vector<GuiScreen> RankingAndOptionsScreens()
{
    return {RankingScreen(), OptionsScreen()};
}

}  // namespace gamedata
