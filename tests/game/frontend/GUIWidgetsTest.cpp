/*
 * Plays mouse and key events into buttons, labels, sliders, views and text fields and checks what
 * comes out: states, reports to the director, sounds, texture pixels and rotations. Widgets are
 * made by the factory after a screen has been loaded, and positions in GUI units pass through
 * PixelX and PixelY to become cursor pixels. One fixture uses the generated menus; the other
 * writes a small screen of its own before the game UI starts. Events build on each other, as a
 * widget keeps its hover, focus and turning state between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Shader.h"
#include "framework/win32/GW32FontManager.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "gamedata/GuiScreens.h"
#include "testkit/DebugCapture.h"
#include "testkit/TestFonts.h"
#include "tests/game/frontend/FrontendRig.h"
#include "tests/game/frontend/WidgetRig.h"

namespace {

using namespace frontendtest;
using gamedata::GuiKind;
using gamedata::GuiRect;

const std::string kPlayGame = "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002";

// An unknown name marks the test as failed but does not stop it; the caller goes on with an
// all-zero rectangle.
GuiRect RectOf(int screen, const std::string& name)
{
    for (const gamedata::GuiWidget& widget : gamedata::FindGuiScreen(screen).widgets) {
        if (widget.name == name) {
            return widget.rect;
        }
    }
    ADD_FAILURE() << "no widget " << name;
    return {};
}

// The colour (r, g, b) of texel 0 of a 32-bit texture.
std::vector<int> Texel(const j4Texture* texture)
{
    // An empty result never equals a three-part colour, so a missing texture shows up as a failed
    // comparison and not as a crash.
    if (!texture || !texture->PixelMapArray || !texture->PixelMapArray[0]) {
        return {};
    }
    const std::uint8_t* p = texture->PixelMapArray[0];
    // The bytes are stored blue first, so they are turned round to match Rgb.
    return {p[2], p[1], p[0]};
}

std::vector<int> Rgb(GuiKind kind, int state)
{
    const gamedata::GuiRgb c = gamedata::GuiStateColour(kind, state);
    return {c.r, c.g, c.b};
}

// Reads the texture bound in the shader at this moment, which is what gets drawn, while
// GetStateTexture gives the one kept for a given state.
const j4Texture* ShownTexture(const GUIWidgetModel& model)
{
    const j4Shader* shader = model.GetShader();
    return shader && !shader->TextureMaps.empty()
               ? static_cast<const j4Texture*>(shader->TextureMaps.begin()->second.Texture.Get())
               : nullptr;
}

// A widget fixture: the game UI's factory on the generated screens, a
// recording director and counted sounds.
class Widgets : public ::testing::Test {
protected:
    Widgets()
    {
        ListenForWidgetSounds(rig.sounds, render);
        director = std::make_unique<RecordingDirector>(&Context());
    }
    GUIContext& Context() { return rig.ui->GetContext(); }
    GUIWidgetFactory& Factory() { return Context().Factory(); }

    // The order matters: the director is built on the rig's context, and as the last member it is
    // destroyed first, while the rig still exists.
    Rig rig;
    CountingSoundRender render;
    std::unique_ptr<RecordingDirector> director;
};

TEST_F(Widgets, AButtonIsPickedInsideItsRectangleOnly)
{
    ASSERT_TRUE(Factory().LoadScreen(1));
    auto button = Factory().CreateButton(kPlayGame.c_str(), director.get());
    ASSERT_NE(button, nullptr) << Factory().GetError();
    const GuiRect r = RectOf(1, kPlayGame);
    const float e = 0.02f;
    // Two points for each corner, one 0.02 units inside the rectangle and one just past a single
    // edge, so each of the four edges is tested by itself.
    const struct {
        float gx, gy;
        bool hit;
    } kPoints[] = {
        {r.x0 + e, r.y0 + e, true},  {r.x1 - e, r.y0 + e, true}, {r.x0 + e, r.y1 - e, true},
        {r.x1 - e, r.y1 - e, true},  {r.x0 - e, r.y0 + e, false}, {r.x1 + e, r.y1 - e, false},
        {r.x0 + e, r.y1 + e, false}, {r.x1 - e, r.y0 - e, false},
    };
    for (const auto& p : kPoints) {
        EXPECT_EQ(button->GetModel()->Pick(PixelX(p.gx), PixelY(p.gy), 800, 600), p.hit) << p.gx << ", " << p.gy;
    }
}

TEST_F(Widgets, AButtonHoversOnceAndReportsItsPress)
{
    ASSERT_TRUE(Factory().LoadScreen(1));
    auto button = Factory().CreateButton(kPlayGame.c_str(), director.get());
    ASSERT_NE(button, nullptr) << Factory().GetError();
    const GuiRect r = RectOf(1, kPlayGame);
    const MouseAction outside("GUI_MOUSE", PixelX(r.x1 + 0.5f), PixelY(r.y1));
    const MouseAction inside = MouseAction::At("GUI_MOUSE", r);
    const MouseAction click = MouseAction::At("GUI_MOUSE_LEFT", r);

    // True means that the event was taken, not that the cursor hit anything: it is outside here
    // and nothing is reported.
    EXPECT_TRUE(button->ProcessInput(&outside.Event()));
    EXPECT_TRUE(director->reports.empty());
    // Three movements inside bring one sound and one report, as the button reacts to the change of
    // state and not to the event.
    for (int i = 0; i < 3; ++i) {
        button->ProcessInput(&inside.Event());
    }
    EXPECT_EQ(render.Count("hover.wav"), 1) << "once on entering, not on every movement";
    ASSERT_EQ(director->reports.size(), 1u);
    EXPECT_EQ(director->reports[0].second, 1);
    EXPECT_EQ(Texel(ShownTexture(*button->GetModel())), Rgb(GuiKind::Button, 1)) << "hover colour from dt_gui.grf";

    button->ProcessInput(&click.Event());
    EXPECT_EQ(button->state, 2);
    EXPECT_EQ(render.Count("click.wav"), 1);
    ASSERT_EQ(director->reports.size(), 2u);
    EXPECT_EQ(director->reports[1].second, 2);
    EXPECT_EQ(Texel(ShownTexture(*button->GetModel())), Rgb(GuiKind::Button, 2));

    // Leaving the rectangle ends the pressed state as well, and the return to state 0 is the third
    // report.
    button->ProcessInput(&outside.Event());
    EXPECT_EQ(button->state, 0);
    EXPECT_EQ(Texel(ShownTexture(*button->GetModel())), Rgb(GuiKind::Button, 0));
    EXPECT_EQ(director->reports.size(), 3u);

    button->enabled = false;
    EXPECT_FALSE(button->ProcessInput(&click.Event())) << "a disabled widget takes no input";
    EXPECT_EQ(director->reports.size(), 3u);
    EXPECT_FALSE(button->ProcessInput(nullptr));

    // A GUI action without a cursor says so; the button stays as it was.
    button->enabled = true;
    // An event whose action name is a GUI one but which is not built as a mouse action, so it has
    // no cursor position to pick with.
    GInputRule rule;
    rule.name = "GUI_SELECTED";
    GInputLogicEvent bare(nullptr, &rule);
    EXPECT_FALSE(button->ProcessInput(&bare));

    // Deleting the widget puts the state-0 texture back into the shader.
    j4Shader* shader = button->GetModel()->GetShader();
    j4Texture* original = button->GetModel()->GetStateTexture(0);
    // Leaves another texture in the shader, so that the check after the deletion sees it really
    // being put back. Shader and texture are read after the widget is gone; they belong to the
    // screen's graph.
    button->SetState(1, true);
    button.reset();
    EXPECT_EQ(shader->TextureMaps.begin()->second.Texture.Get(), original);
}

TEST_F(Widgets, SetStateKeepsToTheStateCount)
{
    ASSERT_TRUE(Factory().LoadScreen(30));
    auto label = Factory().CreateLabel("pPlane12", director.get(), 3);
    ASSERT_NE(label, nullptr) << Factory().GetError();
    testkit::DebugCapture debug;
    // The rows run on one label, so each starts from the state the row before left. A negative
    // index becomes 0, and 4 is refused, which leaves the label at the 1 set just before.
    const struct {
        int index;
        int state;
    } kCases[] = {{2, 2}, {-5, 0}, {1, 1}, {4, 1}, {3, 3}};
    for (const auto& c : kCases) {
        label->SetState(c.index, true);
        EXPECT_EQ(label->state, c.state) << c.index;
    }
    // State 3 has no texture name: only a debugger line, the look stays.
    EXPECT_TRUE(debug.Contains("no texture is named for state 3"));
    // The texture still is the one of state 1, the last state that had a name to load.
    EXPECT_EQ(label->GetTextureName(), gamedata::GuiStateTextureName(GuiKind::Label, "pPlane12", 1));
    label->SetState(0, true);
    // State 0 has no name of its own and answers "default".
    EXPECT_EQ(label->GetTextureName(), "default");
}

// A screen of its own for the widgets the generated menus lack.
class CustomScreen : public ::testing::Test {
protected:
    static constexpr int kScreen = 99;

    // The screen's files have to be written before the rig is made, as the rig starts on this
    // directory. An ASSERT cannot be used in a constructor, so the result goes into written and
    // each test checks it first.
    CustomScreen()
    {
        gamedata::GuiScreen screen;
        screen.number = kScreen;
        screen.widgets.push_back({"SLD_GRP_01_VOLUME", GuiKind::Slider, 3, {1, -2, 3, -1.5f}});
        screen.widgets.push_back({"TXF_GRP_01_NAME", GuiKind::TextField, 1, {1, -3, 4, -2.5f}});
        // The names come in the order surface, control, collision, manager, whereas Create3DView
        // takes the manager second. The empty string and the 0 mean no blend mesh; then follow 2
        // clips, a surface 64 wide and the rectangle.
        screen.previews.push_back(gamedata::GuiPreview{"VIEW_SURFACE", "VIEW_CONTROL", "VIEW_COLLISION", "VIEW_ANIM",
                                                       "", 0, 2, 64, {5, -5, 7, -1}});
        const std::vector<gamedata::GuiScreen> screens{screen};
        written = WriteScreens(dir.Path() / "Data", &screens);
        rig = std::make_unique<Rig>(&dir.Path());
        director = std::make_unique<RecordingDirector>(&rig->ui->GetContext());
    }
    GUIWidgetFactory& Factory() { return rig->ui->GetContext().Factory(); }

    // Declared first and so destroyed last: the rig works on this directory until its own end.
    testkit::TempDir dir;
    bool written = false;
    std::unique_ptr<Rig> rig;
    std::unique_ptr<RecordingDirector> director;
};

TEST_F(CustomScreen, ASliderStepsWithinItsRangeAndScrollsItsTexture)
{
    ASSERT_TRUE(written);
    ASSERT_TRUE(Factory().LoadScreen(kScreen));
    // Maximum 10, minimum 0 and 5 steps, so one step is worth 2. The slider starts at the minimum.
    auto slider = Factory().CreateSlider("SLD_GRP_01_VOLUME", director.get(), 10, 0, 5);
    ASSERT_NE(slider, nullptr) << Factory().GetError();
    slider->Step(true);
    EXPECT_FLOAT_EQ(slider->GetValue(), 2.0f);
    // Together with the first step this makes six, which would be 12; the value stops at 10 and
    // the offset at 1.
    for (int i = 0; i < 5; ++i) {
        slider->Step(true);
    }
    EXPECT_FLOAT_EQ(slider->GetValue(), 10.0f);
    EXPECT_FLOAT_EQ(slider->GetVOffset(), 1.0f);
    const j4Texture* texture = slider->GetModel()->GetStateTexture(0);
    EXPECT_FLOAT_EQ(texture->UVOffset.x, 1.0f);
    EXPECT_FLOAT_EQ(texture->UVOffset.y, 1.0f);
    // Seven steps of 2 down from 10 would end at -4, so the value stops at the minimum.
    for (int i = 0; i < 7; ++i) {
        slider->Step(false);
    }
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    slider->SetValue(25.0f);
    // In proportion 25 out of 10 would be an offset of 2.5, which is cut to 1.
    EXPECT_FLOAT_EQ(slider->GetVOffset(), 1.0f) << "the offset is held within 0..1";
}

TEST_F(CustomScreen, AViewOfSeventeenStatesTurnsOnlyAboutItsVerticalAxis)
{
    ASSERT_TRUE(written);
    ASSERT_TRUE(Factory().LoadScreen(kScreen));
    const GuiRect r{5, -5, 7, -1};
    // 17 states lock the vertical movement of the drag; with 3 states the same drag pitches the
    // control too.
    for (int states : {17, 3}) {
        auto view = Factory().Create3DView("VIEW_SURFACE", "VIEW_ANIM", "VIEW_CONTROL", "VIEW_COLLISION",
                                           director.get(), states);
        ASSERT_NE(view, nullptr) << Factory().GetError();
        j4Transform* control = view->GetModel()->GetControlA();
        control->SetRotate({0, 0, 0});
        const float x = PixelX((r.x0 + r.x1) / 2);
        const float y = PixelY((r.y0 + r.y1) / 2);
        // The movement puts the cursor over the view, and the press after it starts the turning
        // from that point.
        view->ProcessInput(&MouseAction("GUI_MOUSE", x, y).Event());
        view->ProcessInput(&MouseAction("GUI_MOUSE_LEFT", x, y).Event());
        ASSERT_TRUE(view->IsTurning()) << states;
        view->ProcessInput(&MouseAction("GUI_MOUSE", x + 30, y + 90).Event());
        EXPECT_NEAR(control->Rotate.y, 30 * -0.013333334f, 1e-5f) << states;
        // 90 pixels down would be -1.2 radians, but the pitch stops at -0.1666 pi, about -0.52 or
        // 30 degrees. The larger of the two negative numbers is the one nearer to zero.
        const float pitch = states == 17 ? 0.0f : std::max(90 * -0.013333334f, -0.1666f * 3.14159265f);
        EXPECT_NEAR(control->Rotate.x, pitch, 1e-5f) << states;
        view->ProcessInput(&MouseAction("GUI_MOUSE_LEFT_RELEASED", x, y).Event());
        EXPECT_FALSE(view->IsTurning());
    }
}

TEST_F(CustomScreen, ATextFieldTypesWhileFocusedAndDrawsIntoItsTexture)
{
    ASSERT_TRUE(written);
    // The log, window and clock are declared before the font manager that holds pointers to them,
    // and the field comes after all of them, so each is destroyed after its user.
    testkit::Log log;
    testkit::FakeWindow window(&log);
    testkit::FakeBaseTime clock(&log, "clock");
    GW32FontManager fonts;
    fonts.SetWindow(&window);
    fonts.SetClock(&clock);
    ASSERT_TRUE(fonts.AddFontFile("Vogue-Normal Ex", testkit::DejaVuSansPath().c_str()));
    ASSERT_TRUE(fonts.CreateBitmapFont("Vogue-Normal Ex", 18, false, false, false, 0.01f));
    rig->ui->GetContext().fontManager = &fonts;
    ASSERT_TRUE(Factory().LoadScreen(kScreen));
    auto field = Factory().CreateTextField("TXF_GRP_01_NAME", director.get());
    ASSERT_NE(field, nullptr) << Factory().GetError();
    const GuiRect r{1, -3, 4, -2.5f};
    const MouseAction click = MouseAction::At("GUI_MOUSE_LEFT", r);
    // A point below and to the right of the field's rectangle, used to take the focus away.
    const MouseAction clickOutside("GUI_MOUSE_LEFT", PixelX(6), PixelY(-5.5f));

    field->ProcessInput(&KeyPress({"A"}).Event());
    EXPECT_EQ(field->GetText(), "") << "no typing before the focus";
    field->ProcessInput(&click.Event());
    EXPECT_EQ(field->state, 2);
    ASSERT_EQ(director->reports.size(), 1u);
    // P without shift gives "p", and E with shift in the same event gives "E", although the shift
    // is listed after it. The text is then "pE" with the caret at 1; LEFT moves it to 0, and
    // BACK_SPACE erases the "p", leaving the caret at -1.
    field->ProcessInput(&KeyPress({"P"}).Event());
    field->ProcessInput(&KeyPress({"E", "SHIFT_LEFT"}).Event());
    field->ProcessInput(&KeyPress({"LEFT"}).Event());
    field->ProcessInput(&KeyPress({"BACK_SPACE"}).Event());
    EXPECT_EQ(field->GetText(), "E");
    EXPECT_EQ(field->GetCaret(), -1);
    // The font manager is shared: the caret drawn into the field must not
    // cut through the next text anyone else renders.
    EXPECT_EQ(fonts.GetCaretPosition(), -1);

    // The text reaches the state-0 texture: the active field's background
    // (0xFFB000) with light glyph texels somewhere.
    const j4Texture* texture = field->GetModel()->GetStateTexture(0);
    EXPECT_EQ(field->GetModel()->GetShader()->TextureMaps.begin()->second.Texture.Get(),
              static_cast<const j4Base*>(texture))
        << "the focused field shows the texture the text is drawn into";
    ASSERT_EQ(texture->Width, 256);
    ASSERT_EQ(texture->Height, 32);
    // The pointer is kept and read again after the focus is lost, so the field has to redraw into
    // the same pixels and not into a new texture.
    const std::uint8_t* map = texture->PixelMapArray[0];
    EXPECT_EQ(std::vector<int>({map[2], map[1], map[0]}), std::vector<int>({0xFF, 0xB0, 0x00}));
    bool glyph = false;
    for (int i = 0; i < 256 * 32 && !glyph; ++i) {
        // The background has no blue, so a texel with blue above 0x80 and strong green and red can
        // only come from a glyph.
        glyph = map[i * 4] > 0x80 && map[i * 4 + 1] > 0xC0 && map[i * 4 + 2] > 0xC0;
    }
    EXPECT_TRUE(glyph);

    field->ProcessInput(&clickOutside.Event());
    EXPECT_EQ(field->state, 0) << "a click elsewhere takes the focus away";
    // Losing the focus redraws the field with the inactive background, a darker orange.
    EXPECT_EQ(std::vector<int>({map[2], map[1], map[0]}), std::vector<int>({0xFD, 0x6B, 0x00}));

    field->editable = false;
    field->ProcessInput(&click.Event());
    field->ProcessInput(&KeyPress({"X"}).Event());
    EXPECT_EQ(field->GetText(), "E") << "a field that is not editable keeps its text";

    field->editable = true;
    field->keyCaptureMode = true;
    // The field is still focused from the click above, so it is left first; otherwise the next
    // click would itself be captured as a key.
    field->ProcessInput(&clickOutside.Event());
    field->ProcessInput(&click.Event());
    field->ProcessInput(&KeyPress({"F5"}).Event());
    EXPECT_EQ(field->GetText(), "F5");
    // Capturing ends the focus at once, so one click takes one key.
    EXPECT_EQ(field->state, 0);
    // The first click gives the focus and the second is the captured input, so the button's name
    // replaces "F5".
    field->ProcessInput(&click.Event());
    field->ProcessInput(&click.Event());
    EXPECT_EQ(field->GetText(), "MOUSE_LEFT") << "a click on the focused field captures the mouse button";
}

TEST_F(CustomScreen, ATextFieldInButtonModeReportsLikeAButton)
{
    ASSERT_TRUE(written);
    ASSERT_TRUE(Factory().LoadScreen(kScreen));
    auto field = Factory().CreateTextField("TXF_GRP_01_NAME", director.get());
    ASSERT_NE(field, nullptr) << Factory().GetError();
    // In this mode hovering is reported as state 1 and a click as state 2, as with a button, and
    // the text set beforehand stays as it was.
    field->buttonMode = true;
    field->RefreshText("ROW");
    const GuiRect r{1, -3, 4, -2.5f};
    field->ProcessInput(&MouseAction::At("GUI_MOUSE", r).Event());
    field->ProcessInput(&MouseAction::At("GUI_MOUSE_LEFT", r).Event());
    ASSERT_EQ(director->reports.size(), 2u);
    EXPECT_EQ(director->reports[0].second, 1);
    EXPECT_EQ(director->reports[1].second, 2);
    EXPECT_EQ(field->GetText(), "ROW");
}

}  // namespace
