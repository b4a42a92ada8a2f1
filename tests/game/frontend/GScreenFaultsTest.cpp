// The options, rankings and catalogue screens refuse a scene that lacks
// what one of their widgets needs, naming the check and the node, and leave
// no director behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/GuiScreens.h"
#include "testkit/DebugCapture.h"
#include "testkit/TempDir.h"
#include "tests/game/frontend/FrontendRig.h"

namespace {

TEST(ScreenFaults, EachMissingPartStopsTheScreenWithItsMessage)
{
    struct Case {
        int screen;
        std::string node;
        gamedata::GuiFault fault;
        std::string message;
    };
    // The messages use two forms of a name. A missing node is reported with the full name,
    // including the part after \xC7, while a shader or texture is reported with the part before it
    // plus _S1: BTN_BACK\xC7LOAD_001 becomes BTN_BACK_S1.
    const std::vector<Case> kCases = {
        {8, "BTN_DEFAULT", gamedata::GuiFault::NoNode, "check transform: BTN_DEFAULT"},
        {8, "TXF_LST_GRP_01_SREPLAY_7_18", gamedata::GuiFault::NoShader,
         "check shader: TXF_LST_GRP_01_SREPLAY_7_18_S1"},
        {8, "BARRA_V_BTN_GRP_10_CORP2", gamedata::GuiFault::NoTexture,
         "check texture in shader: BARRA_V_BTN_GRP_10_CORP2_S1"},
        {3, "BTN_BACK\xC7LOAD_001", gamedata::GuiFault::NoShader, "check shader: BTN_BACK_S1"},
        {3, "TXF_LST_GRP_01_SREPLAY_7_15", gamedata::GuiFault::NoNode,
         "check transform: TXF_LST_GRP_01_SREPLAY_7_15"},
        {18, "TXF_LST_GRP_01_SREPLAY_7_15", gamedata::GuiFault::NoTexture,
         "check texture in shader: TXF_LST_GRP_01_SREPLAY_7_15_S1"},
        {18, "BTN_GRP_01_DOWN1\xC7SWPTEX_LBL_GRP_01_DIRECTION_DOWN", gamedata::GuiFault::NoNode,
         "check transform: BTN_GRP_01_DOWN1\xC7SWPTEX_LBL_GRP_01_DIRECTION_DOWN"},
    };
    for (const Case& c : kCases) {
        // A copy, so the fault marked below stays within this case.
        gamedata::GuiScreen screen = gamedata::FindGuiScreen(c.screen);
        bool marked = false;
        for (gamedata::GuiWidget& widget : screen.widgets) {
            if (widget.name == c.node) {
                widget.fault = c.fault;
                marked = true;
            }
        }
        // Without this check a mistyped node name would leave the scene whole, and the case would
        // fail later for a misleading reason.
        ASSERT_TRUE(marked) << c.node;
        testkit::TempDir screens;
        const std::vector<gamedata::GuiScreen> written = {screen};
        // The folder is new for each case and receives this one screen, and the rig below is
        // pointed at it in place of its usual data.
        ASSERT_TRUE(frontendtest::WriteScreens(screens.Path() / "Data", &written));
        // Capturing starts before the rig is built and the screen opened, so the message can't
        // slip past.
        testkit::DebugCapture debug;
        frontendtest::Rig rig(&screens.Path());
        EXPECT_FALSE(rig.ui->SetScreen(static_cast<std::uint16_t>(c.screen))) << c.message;
        // A refused screen must not leave a half-built director for later events to reach.
        EXPECT_EQ(rig.ui->GetDirector(), nullptr) << c.message;
        EXPECT_NE(debug.Text().find(c.message), std::string::npos) << debug.Text();
    }
}

}  // namespace
