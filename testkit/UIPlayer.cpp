/*
 * Turns the layout of the generated screens into window pixels, so a test can aim the mouse at a
 * widget or read its drawn colour by name.
 */
#include "testkit/UIPlayer.h"

#include "gamedata/GuiLettering.h"

namespace testkit {

gamedata::GuiRect WidgetRect(int screen, const std::string& name)
{
    for (const gamedata::GuiWidget& widget : gamedata::FindGuiScreen(screen).widgets) {
        if (widget.name == name)
            return widget.rect;
    }
    ADD_FAILURE() << "no widget " << name << " on screen " << screen;
    return {};
}

WindowPoint WidgetCentre(const gamedata::GuiRect& rect, int width, int height)
{
    // x from 2 to 4 on a width of 800 gives 300; y from -1 to -2 on a height of 600 gives 150.
    return {static_cast<int>((rect.x0 + rect.x1) / 2 / 8 * width),
            static_cast<int>(-(rect.y0 + rect.y1) / 2 / 6 * height)};
}

Rgba WidgetPixel(int screen, const std::string& name, int width, int height)
{
    // The control's plain colour: the margin left of its words, halfway
    // up. GL rows count up from the bottom.
    const gamedata::GuiRect rect = WidgetRect(screen, name);
    // Centred words leave (1 - width) / 2 free on each side; a quarter lands in the middle of that
    // margin.
    const float x = rect.x0 + (rect.x1 - rect.x0) * (1.0f - gamedata::kGuiWordsWidth) / 4;
    const WindowPoint at = WidgetCentre({x, rect.y0, x, rect.y1}, width, height);
    return ReadPixel(at.x, height - 1 - at.y);
}

bool ScreenUp(const GGameUI& ui, int screen)
{
    return ui.GetScreen() == screen && ui.IsReady() && ui.GetDirector() != nullptr;
}

}  // namespace testkit
