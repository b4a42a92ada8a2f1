/*
 * Checks that the widget factory finds the right nodes, shaders, clips and textures in the screen
 * graphs, from hand-built trees up to the generated data set. A test loads a screen by number
 * first, since widgets are looked up by node name in the loaded screen and then in the main graph.
 * A failed creation returns null and leaves its reason in GetError, which the assertions print.
 * Created widgets are then examined through their model, which links the widget to the scene's
 * shader, control transforms and animation manager. The last test also drives a view with mouse
 * events and compares its textures with a second data file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "gamedata/Ref.h"
#include "gamedata/SceneKit.h"
#include "gamedata/GuiScreens.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUINames.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Texture.h"
#include "game/shell/GJ4Scene.h"
#include "engine/core/j4Texture.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "testkit/DebugCapture.h"
#include "tests/game/frontend/FrontendRig.h"
#include "tests/game/frontend/WidgetRig.h"

namespace {

using frontendtest::MouseAction;
using frontendtest::Rig;

// \xC7 ends the part of the node name that names its shader; what follows names the textures of
// the further states.
const char* const kPlayGame = "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002";

// The context makes its factory at the first call of Factory(), and making it loads the scene's
// main graph. The scene's graph pointer is therefore null before that call and unchanged after the
// second one.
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

// A screen is attached beside the main graph, and loading another one takes the earlier screen
// out. Number 124 stands for a screen whose file is not there: loading fails, no screen graph is
// set and the file's name goes to the debug output.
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
        // The error text is the name of the failed check followed by the node name asked for.
        EXPECT_EQ(factory.GetError(), std::string("check transform: ") + kPlayGame);
    }

    ASSERT_TRUE(factory.LoadScreen(1));
    j4Graph* first = factory.GetScreenGraph();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(factory.FindNode(kPlayGame), nullptr);
    EXPECT_NE(factory.FindNode("perspShape"), nullptr) << "then the main graph";
    // Holds the first screen's graph past the next LoadScreen, which drops it from the scene; its
    // NodeID is still read below. The Release further down pairs with this call.
    first->AddRef();
    ASSERT_TRUE(factory.LoadScreen(7));
    EXPECT_EQ(factory.FindNode(kPlayGame), nullptr) << "the first screen left the scene";
    // Still one attached graph after two successful loads: the new screen replaces the old one
    // instead of adding to it.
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
    // Each failing row spoils one argument of the good first row, so its error names the check
    // that caught it. The manager has to be an animation manager and not just an existing node, as
    // the row passing Matador_Surface twice shows. The last row names a node that exists but leads
    // to no shader; the message then gives the shader name derived from the node, with "_S1"
    // added.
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
            // With a shader the first clip plays at once, at a quarter speed.
            j4AnimationManager* manager = view->GetModel()->GetAnimController()->GetManager();
            // FindClip gives a negative index for an unknown name, so the index is checked before
            // it is used in ActiveArray.
            const std::int32_t first = manager->FindClip("Clip00");
            ASSERT_GE(first, 0);
            EXPECT_TRUE(manager->ActiveArray[first]);
            // Scale stretches the clip's time, so 4 means a quarter of the normal speed.
            EXPECT_FLOAT_EQ(manager->GetClip(first)->Scale, 4.0f);
        } else {
            EXPECT_EQ(view, nullptr) << c.error;
            EXPECT_EQ(factory.GetError(), c.error);
        }
    }
    auto background = factory.CreateAnimationEffect("FONDO_CHARACTER", "Clip00", nullptr);
    ASSERT_NE(background, nullptr);
    GUIWidgetModel& model = *background->GetModel();
    EXPECT_EQ(model.GetClipCount(), 2);
    j4AnimationManager* manager = model.GetAnimController()->GetManager();
    EXPECT_FALSE(manager->ActiveArray[manager->FindClip("Clip00")]) << "without a shader nothing plays by itself";
    // The model counts clips from 0 and starts at 0. With two clips the first call goes to 1 and
    // the second back to 0, starting the clip it arrives at.
    model.NextClip();
    EXPECT_EQ(model.GetCurrentClip(), 1);
    EXPECT_TRUE(manager->ActiveArray[manager->FindClip("Clip01")]);
    model.NextClip();
    EXPECT_EQ(model.GetCurrentClip(), 0) << "wraps";
    // The manager belongs to the screen's graph and not to the effect, so the pointer taken above
    // can still be read after the effect is gone. Clip00 was running again after the wrap, and its
    // flag has to be clear now.
    background.reset();
    EXPECT_FALSE(manager->ActiveArray[manager->FindClip("Clip00")]) << "the effect stops its clip";
    // A plain node is no animation manager, so the effect is refused with the same message a view
    // gives.
    EXPECT_EQ(factory.CreateAnimationEffect("pPlane7", "Clip00", nullptr), nullptr);
    EXPECT_EQ(factory.GetError(), "check animation Manager: pPlane7");
}

// The shader is the first mesh's down the first children of each child in
// turn; a deformed mesh stands for its mesh, or ends only its own descent.
TEST(WidgetFactory, FindsTheShaderDownTheFirstChildren)
{
    GJ4Scene scene;  // registers the node types
    gamedata::Ref<j4Graph> graph(new j4Graph);
    graph->BindAttributeTable();
    gamedata::GraphKit kit(*graph);
    auto* widget = kit.Add<j4Transform>("WIDGET");
    // Has no original mesh assigned. As the widget's first child it makes the search give up this
    // branch and go on to the next child.
    auto* unset = kit.Add<j4DeformedMesh>("DEFORMED_UNSET", widget);
    (void)unset;
    auto* holder = kit.Add<j4Transform>("HOLDER", widget);
    j4Shader* deep = kit.UnlitShader("DEEP_S1", nullptr);
    auto* inner = kit.Add<j4Transform>("INNER", holder);
    kit.Quad("DEEP_MESH", inner, 0, 0, 1, 1, 0, {0, 0}, {1, 1}, deep);
    j4Shader* second = kit.UnlitShader("SECOND_S1", nullptr);
    kit.Quad("SECOND_CHILD_MESH", holder, 0, 0, 1, 1, 0, {0, 0}, {1, 1}, second);
    // The path is WIDGET, HOLDER, INNER, DEEP_MESH. SECOND_CHILD_MESH sits higher up but is
    // HOLDER's second child, so the descent never reaches it.
    EXPECT_EQ(GUIWidgetFactory::FindShader(widget), deep) << "first children only, past an unset deformed mesh";

    auto* other = kit.Add<j4Transform>("OTHER");
    auto* deformed = kit.Add<j4DeformedMesh>("DEFORMED", other);
    j4Shader* skin = kit.UnlitShader("SKIN_S1", nullptr);
    j4Mesh* original = kit.Quad("ORIGINAL", nullptr, 0, 0, 1, 1, 0, {0, 0}, {1, 1}, skin);
    // The original hangs below no node of this tree; the search gets to its shader through this
    // reference alone.
    deformed->OriginalMesh.Assign(original);
    EXPECT_EQ(GUIWidgetFactory::FindShader(other), skin);

    auto* bare = kit.Add<j4Transform>("BARE");
    kit.Quad("NO_SHADER", bare, 0, 0, 1, 1, 0, {0, 0}, {1, 1}, nullptr);
    // A later sibling with a shader, there to show that a mesh without one is a final answer and
    // not a reason to go on looking.
    kit.Quad("LATER", bare, 0, 0, 1, 1, 0, {0, 0}, {1, 1}, second);
    EXPECT_EQ(GUIWidgetFactory::FindShader(bare), nullptr) << "the first mesh ends the search";
    EXPECT_EQ(GUIWidgetFactory::FindShader(nullptr), nullptr);
    graph->Clear();
}

// Every screen of the data set gives each of its widgets, previews and
// backgrounds what the screens' directors ask of them.
TEST(WidgetFactory, EveryGeneratedScreenMakesItsWidgets)
{
    Rig rig;
    GUIWidgetFactory& factory = rig.ui->GetContext().Factory();
    for (const gamedata::GuiScreen& screen : gamedata::GuiScreens()) {
        ASSERT_TRUE(factory.LoadScreen(screen.number)) << screen.number;
        for (const gamedata::GuiWidget& widget : screen.widgets) {
            std::unique_ptr<GWidget> made;
            // Lists are made as text fields, and kinds without a case of their own, buttons among
            // them, as labels. That is enough here, because what is tested is the model every
            // widget has.
            switch (widget.kind) {
            case gamedata::GuiKind::TextField:
            case gamedata::GuiKind::List:
                made = factory.CreateTextField(widget.name.c_str(), nullptr);
                break;
            case gamedata::GuiKind::Slider:
                made = factory.CreateSlider(widget.name.c_str(), nullptr, 10, 0, 5);
                break;
            default:
                made = factory.CreateLabel(widget.name.c_str(), nullptr, widget.states);
                break;
            }
            ASSERT_NE(made, nullptr) << screen.number << ": " << factory.GetError();
            // State 0 uses the texture already in the screen's graph, so names are needed for the
            // further states alone: a widget of 3 states has 2 names, and its last state is number
            // 2.
            EXPECT_EQ(made->GetModel()->GetStateTextureNames().size(), static_cast<std::size_t>(widget.states - 1));
            // Going to the last state makes the model fetch that state's texture, whose pixels are
            // checked next.
            made->SetState(widget.states - 1, true);
            const j4Base* shown = made->GetModel()->GetStateTexture(widget.states - 1);
            ASSERT_NE(shown, nullptr) << widget.name;
            EXPECT_NE(static_cast<const j4Texture*>(shown)->PixelMapArray, nullptr) << "read from dt_gui.grf";
        }
        for (const gamedata::GuiPreview& preview : screen.previews) {
            auto view = factory.Create3DView(preview.widget.c_str(), preview.manager.c_str(), preview.control.c_str(),
                                             preview.collision.c_str(), nullptr, 17);
            ASSERT_NE(view, nullptr) << factory.GetError();
            // The preview's state-0 texture has to have the width the data set planned for its
            // surface.
            EXPECT_EQ(view->GetModel()->GetStateTexture(0)->Width, preview.surfaceSize);
            EXPECT_EQ(view->GetModel()->GetClipCount(), preview.clips);
            // An empty blendNode marks a preview without a blend mesh; otherwise the mesh must
            // have one weight for each blend target.
            if (!preview.blendNode.empty()) {
                j4Base* blend = factory.FindNode(preview.blendNode.c_str());
                ASSERT_NE(blend, nullptr);
                ASSERT_TRUE(blend->IsA(j4TypeBlendMesh));
                EXPECT_EQ(static_cast<j4BlendMesh*>(blend)->WeightCount(), preview.blendTargets);
            }
        }
        for (const gamedata::GuiBackground& background : screen.backgrounds) {
            auto effect = factory.CreateAnimationEffect(background.manager.c_str(), "Clip00", nullptr);
            ASSERT_NE(effect, nullptr) << factory.GetError();
            EXPECT_EQ(effect->GetModel()->GetClipCount(), background.clips);
            // Without a shader nothing plays by itself, so the clip is started by hand before its
            // active flag is read.
            effect->GetModel()->StartClip("Clip01", true);
            j4AnimationManager* manager = effect->GetModel()->GetAnimController()->GetManager();
            const std::int32_t clip = manager->FindClip("Clip01");
            ASSERT_GE(clip, 0) << "the clips are in the screen's graph";
            EXPECT_TRUE(manager->ActiveArray[clip]);
        }
    }
}

// Every mesh below a node, itself included.
void Meshes(j4HierarchyBase* node, std::vector<j4Mesh*>& out)
{
    if (node->IsA(j4TypeMesh)) {
        out.push_back(static_cast<j4Mesh*>(node));
    }
    for (std::int32_t i = 0; i < node->GetChildCount(); ++i) {
        Meshes(node->GetChild(i), out);
    }
}

// The torero's and the bull's previews are the ring's figures: the widget's
// shader is the one of the figure's body (the torero's jacket takes the
// picture, the bull's hide the coat), which sways and turns with the widget.
// Their picking shape is never drawn (drawn without a texture of its own it
// shows whatever texture was bound last), and a click on it still starts
// the turning. The bull's coats are those the ring's bull wears.
TEST(WidgetFactory, ThePreviewsAreTheRingsFiguresPickedThroughAShapeNeverDrawn)
{
    Rig rig;
    const std::filesystem::path data = rig.dir.Path() / "Data";
    // Writes the ring's bull skins into the rig's data directory; the coat comparison at the end
    // reads BULLSKINS.GRF from there.
    ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily("bullskins"), data, tools::GameDataOptions()).ok);
    GUIWidgetFactory& factory = rig.ui->GetContext().Factory();
    const struct {
        int screen;
        const char* body;  // the ring's name of the figure's body
    } kCases[] = {{7, "ToreroShape389_Orig"}, {24, "Bull_Shape1132_Orig"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.screen);
        // Copied by value, since the screen it is taken from may be a temporary.
        const gamedata::GuiPreview preview = gamedata::FindGuiScreen(c.screen).previews.at(0);
        ASSERT_TRUE(factory.LoadScreen(c.screen));
        auto view = factory.Create3DView(preview.widget.c_str(), preview.manager.c_str(), preview.control.c_str(),
                                         preview.collision.c_str(), nullptr, preview.states);
        ASSERT_NE(view, nullptr) << factory.GetError();
        GUIWidgetModel& model = *view->GetModel();

        j4Base* body = factory.FindNode(c.body);
        ASSERT_NE(body, nullptr);
        ASSERT_TRUE(body->IsA(j4TypeMesh));
        // Same pointer, not merely an equal shader: a texture change made through the widget then
        // shows on the figure's body.
        EXPECT_EQ(static_cast<j4Mesh*>(body)->Shaders[0].Get(), model.GetShader());
        bool swaying = false;
        // Climbs from the body to the root. Passing the widget's transform on the way proves that
        // turning that transform carries the body along.
        for (j4HierarchyBase* n = static_cast<j4HierarchyBase*>(body); n; n = n->pParent) {
            swaying = swaying || n == model.GetTransform();
        }
        EXPECT_TRUE(swaying) << "the body hangs below the widget's node";
        std::vector<j4Mesh*> figure;
        Meshes(model.GetTransform(), figure);
        EXPECT_GT(figure.size(), 10u) << "a figure, not a card";

        std::vector<j4Mesh*> picking;
        Meshes(model.GetControlB(), picking);
        // Without this check an empty list would let the visibility loop below pass without
        // testing anything.
        ASSERT_FALSE(picking.empty());
        for (j4Mesh* mesh : picking) {
            EXPECT_EQ(mesh->Visible, 0) << mesh->NodeName.Text();
        }
        const gamedata::GuiRect& r = preview.rect;
        j4Transform* control = model.GetControlA();
        // Clears the starting rotation, so the angle read after the drag is the drag's own share.
        control->SetRotate({0, 0, 0});
        // The cursor is moved over the view before the button goes down, and both events use the
        // middle of the preview's rectangle. The picking shape is found there although it is not
        // visible.
        view->ProcessInput(&MouseAction::At("GUI_MOUSE", r).Event());
        view->ProcessInput(&MouseAction::At("GUI_MOUSE_LEFT", r).Event());
        ASSERT_TRUE(view->IsTurning());
        const float x = frontendtest::PixelX((r.x0 + r.x1) / 2);
        const float y = frontendtest::PixelY((r.y0 + r.y1) / 2);
        view->ProcessInput(&MouseAction("GUI_MOUSE", x + 30, y).Event());
        // Each pixel to the right turns the control by about -0.0133 radians, so 30 pixels give
        // -0.4.
        EXPECT_NEAR(control->Rotate.y, 30 * -0.013333334f, 1e-5f);
        // Ends the turning, so the state changes below happen on a view that is no longer being
        // dragged.
        view->ProcessInput(&MouseAction("GUI_MOUSE_LEFT_RELEASED", x + 30, y).Event());

        if (c.screen == 24) {
            for (int state : {1, 28}) {
                view->SetState(state, true);
                // The model gives the texture name without its extension, while the entry in the
                // skins file is looked up with ".tga".
                const std::string coat = model.GetTextureName() + ".tga";
                gamedata::Ref<GJ4Texture> loaded(new GJ4Texture);
                GJ4Texture& ring = *loaded;
                ring.BindAttributeTable();
                ASSERT_TRUE(ring.LoadFromFile((data / "BitMaps" / "BULLSKINS.GRF").string().c_str(), coat.c_str(), 5, 1))
                    << coat;
                const j4Texture* shown = model.GetStateTexture(state);
                ASSERT_NE(shown, nullptr);
                ASSERT_EQ(shown->Width, ring.Width);
                ASSERT_EQ(shown->Height, ring.Height);
                ASSERT_NE(shown->PixelMapArray, nullptr);
                // Four bytes a pixel. The sizes are compared first, because std::equal reads this
                // many bytes from both images.
                const auto bytes = static_cast<std::size_t>(ring.Width * ring.Height * 4);
                EXPECT_TRUE(std::equal(ring.PixelMapArray[0], ring.PixelMapArray[0] + bytes, shown->PixelMapArray[0]))
                    << coat;
            }
        }
    }
}

}  // namespace
