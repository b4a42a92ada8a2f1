#pragma once
// GMano2ManoDirector: screen 29, the result of a mano a mano: both toreros'
// names, ears, tails and laps of honour, and the winner's name or "empate".
// OK goes to the game modes (2), BACK to the main menu (1).
#include <cstdint>
#include <memory>
#include <string>

#include "game/frontend/GScreenDirector.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgets.h"

class GMano2ManoDirector : public GScreenDirector {
public:
    using GScreenDirector::GScreenDirector;

    // The first ten input events fill the screen again (the text fields'
    // textures may not exist before the first frames).
    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;
    void OnScreenReady() override;

    // 1 or 2 for the better player, 0 for a draw: more tails, then more
    // ears, then the lap alone wins. Texts that are no number count 0.
    static std::int32_t Winner(const std::string& ears1, const std::string& tail1, bool lap1,
                               const std::string& ears2, const std::string& tail2, bool lap2);

    std::unique_ptr<GUIButton> back;
    std::unique_ptr<GUIButton> ok;
    std::unique_ptr<GUITextField> name1;
    std::unique_ptr<GUITextField> name2;
    std::unique_ptr<GUILabel> plane24;
    std::unique_ptr<GUITextField> ears1;
    std::unique_ptr<GUITextField> ears2;
    std::unique_ptr<GUILabel> plane25;
    std::unique_ptr<GUITextField> tail1;
    std::unique_ptr<GUITextField> tail2;
    std::unique_ptr<GUILabel> plane26;
    std::unique_ptr<GUILabel> lap1;
    std::unique_ptr<GUILabel> lap2;
    std::unique_ptr<GUIButton> plane21;
    std::unique_ptr<GUIButton> square21;
    std::unique_ptr<GUILabel> plane27;
    std::unique_ptr<GUITextField> result;

private:
    std::int32_t refreshCountdown_ = 10;
};
