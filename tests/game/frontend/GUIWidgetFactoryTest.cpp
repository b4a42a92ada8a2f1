#include <gtest/gtest.h>

#include <string>

#include "engine/core/j4Graph.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUINames.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "testkit/DebugCapture.h"
#include "tests/game/frontend/FrontendRig.h"

namespace {

using frontendtest::Rig;

const char* const kPlayGame = "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002";

TEST(WidgetFactory, IsMadeOncePerContextAndReadsTheGuiRootOnce)
{
    Rig rig;
    GUIContext& context = rig.ui->GetContext();
    EXPECT_FALSE(context.HasFactory());
    EXPECT_EQ(rig.scene.graph, nullptr);
    GUIWidgetFactory& factory = context.Factory();
    GJ4ShadowSceneGraph* root = rig.scene.graph;
    ASSERT_NE(root, nullptr) << "MO_GUI#initial_setup.grf is the GUI scene's main graph";
    EXPECT_EQ(&context.Factory(), &factory);
    EXPECT_EQ(rig.scene.graph, root);
    EXPECT_NE(rig.scene.FindNode("perspShape"), nullptr);

    // Another game UI has a factory of its own.
    Rig other;
    EXPECT_NE(&other.ui->GetContext().Factory(), &factory);
}

TEST(WidgetFactory, LoadsScreenFilesByNumberAndDetachesThePreviousScreen)
{
    Rig rig;
    GUIWidgetFactory& factory = rig.ui->GetContext().Factory();
    EXPECT_EQ(ScreenFileName(7), "MO_GUI#007.grf");
    EXPECT_EQ(ScreenFileName(124), "MO_GUI#124.grf");
    {
        testkit::DebugCapture debug;
        EXPECT_FALSE(factory.LoadScreen(124));
        EXPECT_TRUE(debug.Contains("MO_GUI#124.grf"));
        EXPECT_EQ(factory.GetScreenGraph(), nullptr);
        EXPECT_EQ(factory.CreateButton(kPlayGame, nullptr), nullptr) << "every widget then fails its first check";
        EXPECT_EQ(factory.GetError(), std::string("check transform: ") + kPlayGame);
    }

    ASSERT_TRUE(factory.LoadScreen(1));
    j4Graph* first = factory.GetScreenGraph();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(factory.FindNode(kPlayGame), nullptr);
    EXPECT_NE(factory.FindNode("perspShape"), nullptr) << "then the main graph";
    first->AddRef();
    ASSERT_TRUE(factory.LoadScreen(7));
    EXPECT_EQ(factory.FindNode(kPlayGame), nullptr) << "the first screen left the scene";
    EXPECT_EQ(rig.scene.AttachedGraphs().size(), 1u);
    EXPECT_NE(rig.scene.graph->FindNode(first->NodeID), first) << "nor is it in the main graph";
    first->Release();
    EXPECT_NE(factory.FindNode("TXF_GRP_04_USERNAME"), nullptr);
}

TEST(WidgetFactory, ChecksTheNodesOfAViewAndFindsAnAnimationManager)
{
    Rig rig;
    GUIWidgetFactory& factory = rig.ui->GetContext().Factory();
    ASSERT_TRUE(factory.LoadScreen(7));
    struct Case {
        const char* node;
        const char* manager;
        const char* controlA;
        const char* controlB;
        const char* error;  // null: made
    };
    const Case kCases[] = {
        {"Matador_Surface", "TORERO_CHARACTER", "TRO_GRP_07_TOREROCHAR1", "Torero_Collision", nullptr},
        {"NOPE", "TORERO_CHARACTER", "TRO_GRP_07_TOREROCHAR1", "Torero_Collision", "check transform: NOPE"},
        {"Matador_Surface", "TORERO_CHARACTER", "NOPE", "Torero_Collision", "check control transform: NOPE"},
        {"Matador_Surface", "TORERO_CHARACTER", "TRO_GRP_07_TOREROCHAR1", "NOPE", "check control transform: NOPE"},
        {"Matador_Surface", "NOPE", "TRO_GRP_07_TOREROCHAR1", "Torero_Collision", "check animation Manager: NOPE"},
        {"Matador_Surface", "Matador_Surface", "TRO_GRP_07_TOREROCHAR1", "Torero_Collision",
         "check animation Manager: Matador_Surface"},
        {"Torero_Collision", "TORERO_CHARACTER", "TRO_GRP_07_TOREROCHAR1", "Torero_Collision",
         "check shader: Torero_Collision_S1"},
    };
    for (const Case& c : kCases) {
        auto view = factory.Create3DView(c.node, c.manager, c.controlA, c.controlB, nullptr, 17);
        if (!c.error) {
            ASSERT_NE(view, nullptr) << factory.GetError();
            EXPECT_EQ(view->GetModel()->GetClipCount(), 2);
            EXPECT_NE(view->GetModel()->GetControlB(), nullptr);
        } else {
            EXPECT_EQ(view, nullptr) << c.error;
            EXPECT_EQ(factory.GetError(), c.error);
        }
    }
    auto background = factory.CreateAnimationEffect("FONDO_CHARACTER", "Clip00", nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetModel()->GetClipCount(), 2);
    EXPECT_EQ(factory.CreateAnimationEffect("pPlane7", "Clip00", nullptr), nullptr);
    EXPECT_EQ(factory.GetError(), "check animation Manager: pPlane7");
}

}  // namespace
