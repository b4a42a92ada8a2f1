// The menus answer the mouse only: the keys reach the screens through the
// real input logic with the game UI's own bindings, and no screen acts on
// Escape, Return or SPACE; a name field types them as its keys.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/j4Texture.h"
#include "engine/render/j4Shader.h"
#include "framework/GInput.h"
#include "framework/GInputButton.h"
#include "framework/GInputData.h"
#include "framework/GSubject.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUserNameDirector.h"
#include "tests/game/frontend/FrontendRig.h"
#include "tests/game/frontend/ScreenDriver.h"

namespace {

using namespace frontendtest;
using screentest::ActionRecorder;
using screentest::Driver;

// The keyboard device as the program has it: the source of the raw input
// events, which the input logic and the game UI both observe. The program
// makes the devices and the logic before the game UI: the UI binds again.
class Keyboard : public GSubject {
public:
    explicit Keyboard(Rig& rig) : logic_(rig.logic)
    {
        EXPECT_TRUE(RegisterEvent(kEventInput));
        EXPECT_TRUE(logic_.RegisterActionEvent());
        EXPECT_TRUE(logic_.ListenToInput());
        EXPECT_TRUE(rig.ui->SetupInput());
    }
    ~Keyboard() override
    {
        logic_.StopListeningToInput();
        logic_.UnregisterActionEvent();
    }
    // One poll in which the keys went down (value 1) or up (value 0).
    void Poll(const std::vector<std::pair<std::string, int>>& keys)
    {
        std::vector<std::unique_ptr<GInputButton>> buttons;
        GInputData data(false);
        for (const auto& [name, value] : keys) {
            buttons.push_back(std::make_unique<GInputButton>(name));
            buttons.back()->value = value;
            buttons.back()->changed = true;
            data.AddButton(buttons.back().get());
        }
        SendEvent(GInputEvent(this, &data));
    }
    void Press(const std::string& key) { Poll({{key, 1}}); }
    // Types text of letters and spaces, shifting the capitals.
    void Type(const std::string& text)
    {
        for (char c : text) {
            if (c == ' ') {
                Press("SPACE");
            } else if (std::isupper(static_cast<unsigned char>(c))) {
                Poll({{"SHIFT_LEFT", 1}, {std::string(1, c), 1}});
                Poll({{"SHIFT_LEFT", 0}});
            } else {
                Press(std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c)))));
            }
        }
    }

private:
    GInputLogic& logic_;
};

TEST(MenuKeys, ANameWithASpaceIsTypedAndTheScreenWaitsForOK)
{
    Rig rig;
    Keyboard keyboard(rig);
    rig.ui->GetSetup()->gameMode = 1;
    ASSERT_TRUE(rig.ui->SetScreen(7));
    auto* director = dynamic_cast<GUserNameDirector*>(rig.ui->GetDirector());
    ASSERT_NE(director, nullptr);
    Driver driver(*rig.ui, 7);
    ActionRecorder recorder;

    driver.Click("TXF_GRP_04_USERNAME");
    keyboard.Type("Ana Maria");
    keyboard.Press("RETURN");
    keyboard.Press("ESCAPE");
    for (int frame = 0; frame < 3; ++frame) {
        rig.ui->Update();
    }
    EXPECT_EQ(director->nameField->GetText(), "Ana Maria");
    EXPECT_TRUE(recorder.actions.empty());
    EXPECT_TRUE(rig.recorder->events.empty());
    EXPECT_EQ(rig.ui->GetScreen(), 7);
    // The focused field shows the texture its text is drawn into.
    GUIWidgetModel* model = director->nameField->GetModel();
    EXPECT_EQ(model->GetShader()->TextureMaps.begin()->second.Texture.Get(),
              static_cast<j4Base*>(model->GetStateTexture(0)));

    driver.Click("BTN_OK\xC7" "LOAD_002");
    ASSERT_EQ(recorder.Actions(), (std::vector<std::int32_t>{UIA_LOAD_SCREEN}));
    EXPECT_EQ(recorder.actions[0].param, 19);
    EXPECT_EQ(rig.ui->GetSetup()->GetToreroName(GGameSetup::kCommitted), "Ana Maria");
}

// Escape, Return and SPACE on each kind of menu: the main menu and its
// sub-menus, the pause menus, the game-over screens and the fight set-up.
TEST(MenuKeys, EscapeReturnAndSpaceChangeNothingOnAnyMenu)
{
    struct Case {
        int screen;
        int gameMode;
    };
    const Case kCases[] = {{1, 1},  {2, 1},  {3, 1},  {4, 4},  {5, 1},  {5, 2},  {6, 1},  {8, 1},
                           {19, 1}, {20, 1}, {24, 1}, {25, 1}, {25, 4}, {29, 4}, {30, 4}};
    for (const Case& c : kCases) {
        Rig rig;
        Keyboard keyboard(rig);
        rig.ui->GetSetup()->gameMode = c.gameMode;
        ASSERT_TRUE(rig.ui->SetScreen(static_cast<std::uint16_t>(c.screen))) << c.screen;
        ActionRecorder recorder;
        for (const char* key : {"ESCAPE", "RETURN", "SPACE"}) {
            keyboard.Press(key);
            rig.ui->Update();
        }
        EXPECT_TRUE(recorder.actions.empty()) << c.screen << " in mode " << c.gameMode;
        EXPECT_TRUE(rig.recorder->events.empty()) << c.screen << " in mode " << c.gameMode;
        EXPECT_EQ(rig.ui->GetScreen(), c.screen);
        EXPECT_TRUE(rig.ui->IsReady());
    }
}

}  // namespace
