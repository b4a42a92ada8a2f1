// The game renderer, its scenes and viewports on the recording renderer,
// with the shadow fixture as the scene file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4MELInterpreter.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4Fader.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/FakePlatform.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/ShadowScene.h"
#include "testkit/TempDir.h"
#include "RendererFakes.h"

namespace {

using shelltest::LoggingRenderable;

// Logs the frame's own renderer operations into the renderables' log.
class FrameLogRenderer : public testkit::RecordingRenderer {
public:
    // The log is borrowed and may be null, in which case the calls are still recorded by the base
    // class but nothing is noted.
    explicit FrameLogRenderer(std::vector<std::string>* log) : log_(log) {}
    // The base call is an argument of Note, so it has finished before the name goes into the log,
    // and its result is handed back unchanged.
    int32_t BeginFrame() override { return Note("BeginFrame", testkit::RecordingRenderer::BeginFrame()); }
    int32_t EndFrame() override { return Note("EndFrame", testkit::RecordingRenderer::EndFrame()); }
    int32_t SwapBuffers() override { return Note("SwapBuffers", testkit::RecordingRenderer::SwapBuffers()); }
    int32_t DrawFadeQuad(int32_t w, int32_t h, float a) override
    {
        return Note("DrawFadeQuad", testkit::RecordingRenderer::DrawFadeQuad(w, h, a));
    }
    int32_t SetScissor(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        // The rectangle is part of the entry, so a test can tell from the log alone which viewport
        // was being drawn.
        return Note("SetScissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                        std::to_string(h),
                    testkit::RecordingRenderer::SetScissor(x, y, w, h));
    }
    int32_t ClearAll(float r, float g, float b, float a, float depth, int32_t stencil) override
    {
        return Note("ClearAll", testkit::RecordingRenderer::ClearAll(r, g, b, a, depth, stencil));
    }

private:
    int32_t Note(const std::string& what, int32_t result)
    {
        if (log_) {
            log_->push_back(what);
        }
        return result;
    }
    std::vector<std::string>* log_;
};

// Each test starts with an initialised renderer on a 640 x 480 window, with the scene file written
// but not yet loaded; tests that need nodes call Load first. Renderer, engine and renderables can
// share log_, which is what makes their relative order testable.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before the scene file can be written into it.
        std::filesystem::create_directories(dir_.Path() / "Ring");
        scenePath_ = (dir_.Path() / "Ring" / "shadow.grf").string();
        ASSERT_TRUE(testkit::WriteShadowScene(scenePath_));
        // The window gets its size before Init, because the first viewport is expected to cover
        // it.
        window_.Create(nullptr, 0, 0, 0, 640, 480, "", false);
        ASSERT_TRUE(renderer_.Init(&engine_, &window_, &clock_, 32, 24, 8, 1));
        // Both pointers are borrowed from the renderer's own lists. They dangle once the renderer
        // is released or the entry is removed.
        scene_ = renderer_.Scenes().front().get();
        main_ = renderer_.Viewports().front().get();
    }

    // SetFolder is given the whole file path and keeps the part before the last separator;
    // LoadGraph then takes the bare file name. A failed load returns null, so callers assert on
    // the result.
    GJ4ShadowSceneGraph* Load(GJ4Scene* scene)
    {
        EXPECT_TRUE(scene->SetFolder(scenePath_.c_str()));
        return scene->LoadGraph("shadow.grf");
    }
    // The cast is unchecked: the name must belong to a camera. A name that is not found stays
    // null.
    j4Camera* Camera(GJ4Scene* scene, const char* name) { return static_cast<j4Camera*>(scene->FindNode(name)); }
    // The translations of the camera matrices set since the log was cleared.
    std::vector<float> CameraXs() const
    {
        std::vector<float> xs;
        for (const testkit::RenderCall& call : engine_.CallsOf("SetCameraMatrix")) {
            // Element 12 of the 16 is the x translation. It is enough to tell the fixture's
            // cameras apart: 0 for perspShape, 10 for skyCamShape.
            xs.push_back(static_cast<float>(call.args[12]));
        }
        return xs;
    }

    // Members are destroyed in reverse order, so the renderer goes first, while the clock, window,
    // engine renderer and log it was given still exist. Keep renderer_ below them.
    testkit::TempDir dir_;
    std::string scenePath_;
    std::vector<std::string> log_;
    FrameLogRenderer engine_{&log_};
    testkit::Log windowLog_;
    testkit::FakeWindow window_{&windowLog_};
    // Time stands still unless a test changes this value; clock_ reads it through the pointer.
    std::uint32_t ms_ = 1000;
    shelltest::SharedClock clock_{&ms_};
    GJ4Renderer renderer_;
    GJ4Scene* scene_ = nullptr;
    GJ4Viewport* main_ = nullptr;
};

TEST_F(RendererTest, InitMakesTheFirstViewportSceneAndFaderAndRefusesMissingParts)
{
    EXPECT_TRUE(renderer_.IsInitialised());
    EXPECT_EQ(window_.GetRenderables(), std::vector<GWindowAble*>{&renderer_});
    EXPECT_EQ(main_->width, 640);
    EXPECT_EQ(main_->height, 480);
    EXPECT_EQ(main_->scene, scene_);
    EXPECT_NE(scene_->clock, nullptr);
    ASSERT_NE(renderer_.GetFader(), nullptr);
    const testkit::RenderCall* perspective = engine_.Last("SetPerspective");
    ASSERT_NE(perspective, nullptr);
    // The near plane is written 0.1f because a float widened to double is not equal to 0.1, and
    // the vectors are compared exactly.
    EXPECT_EQ(perspective->args, (std::vector<double>{45.0, 36.0, 0.1f, 100.0}));

    // A refused Init must leave the object as it was: no engine renderer kept and no scene made.
    GJ4Renderer other;
    EXPECT_FALSE(other.Init(nullptr, &window_, &clock_, 32, 24, 8, 1));
    EXPECT_FALSE(other.Init(&engine_, nullptr, &clock_, 32, 24, 8, 1));
    EXPECT_EQ(other.GetEngineRenderer(), nullptr);
    EXPECT_TRUE(other.Scenes().empty());

    // Release takes the renderer off the window's list as well, so the window holds no pointer to
    // it afterwards. scene_ and main_ must not be used from here on.
    renderer_.Release();
    EXPECT_TRUE(window_.GetRenderables().empty());
    EXPECT_EQ(engine_.Count("ReleaseContext"), 1u);
    EXPECT_TRUE(renderer_.Scenes().empty());
    EXPECT_EQ(renderer_.GetFader(), nullptr);
}

TEST_F(RendererTest, AFrameRunsTheFiveNotificationsAroundTheEngineFrame)
{
    ASSERT_NE(Load(scene_), nullptr);
    // A second viewport on the same scene, but hidden: the expected log therefore has a single
    // SetScissor and ClearAll pair.
    GJ4Viewport* hidden = renderer_.AddViewport();
    hidden->scene = scene_;
    hidden->visible = false;
    LoggingRenderable a("A", &log_), b("B", &log_);
    EXPECT_FALSE(renderer_.NotifyRenderables(GJ4Renderer::kOnFrame, nullptr));  // none yet
    ASSERT_TRUE(renderer_.RegisterRenderable(&a));
    ASSERT_TRUE(renderer_.RegisterRenderable(&b));
    // A renderable already listed is refused, otherwise it would be notified twice a frame.
    EXPECT_FALSE(renderer_.RegisterRenderable(&a));
    // With a fade running, the quad must come after the OnEndFrame notifications and before the
    // buffers are swapped, so that it covers the finished picture.
    ASSERT_TRUE(renderer_.GetFader()->Start(GJ4Fader::kFadeToBlack, 50));
    log_.clear();
    renderer_.Render();
    const std::vector<std::string> expected{
        "A.OnFrame",      "B.OnFrame",       "BeginFrame",    "A.OnBeginFrame", "B.OnBeginFrame",
        "A.OnPreRender",  "B.OnPreRender",   "SetScissor 0 0 640 480",          "ClearAll",
        "A.OnPostRender", "B.OnPostRender",  "EndFrame",      "A.OnEndFrame",   "B.OnEndFrame",
        "DrawFadeQuad",   "SwapBuffers"};
    EXPECT_EQ(log_, expected);

    // Without renderables the viewports still draw; without the swap flag
    // the buffers stay.
    renderer_.UnregisterRenderable(&a);
    renderer_.UnregisterRenderable(&b);
    renderer_.swapBuffers = false;
    log_.clear();
    renderer_.Render();
    // Counting single entries instead of comparing the whole log keeps this independent of whether
    // the fade still draws its quad.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "SwapBuffers"), 0);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "BeginFrame"), 1);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "ClearAll"), 1);

    // A renderer that was never given a window and an engine renderer draws nothing.
    GJ4Renderer bare;
    bare.Render();
    EXPECT_FALSE(bare.AttachToWindow(true));
}

TEST_F(RendererTest, AnUnshownSceneStandsStillAndResumesWhereItStood)
{
    ASSERT_NE(Load(scene_), nullptr);
    GJ4Scene* second = renderer_.AddScene(true);
    GJ4ShadowSceneGraph* graph = Load(second);
    ASSERT_NE(graph, nullptr);
    GJ4Viewport* view = renderer_.AddViewport();
    view->scene = second;
    view->visible = false;
    // The clock moves before the draw, so each call is one frame of 40 ms.
    auto frame = [&] {
        ms_ += 40;
        renderer_.Render();
    };
    frame();
    EXPECT_TRUE(graph->Paused);
    EXPECT_FALSE(scene_->graph->Paused);
    // Taken after the graph was paused; the next two frames must leave it exactly here.
    const float stood = graph->CurrentTime;
    frame();
    frame();
    EXPECT_EQ(graph->CurrentTime, stood);
    EXPECT_GT(second->time, 0.0f);  // the scene's clock runs on

    view->visible = true;
    frame();
    EXPECT_FALSE(graph->Paused);
    // Two frames, 0.08 s, went by while the graph stood. Had it caught up on showing, it would be
    // at stood + 0.12 instead of stood + 0.04.
    EXPECT_NEAR(graph->CurrentTime, stood + 0.04f, 1e-4f);  // one frame step, no jump

    // A scene shown by a visible viewport always runs, whatever else shows it.
    GJ4Viewport* alsoHidden = renderer_.AddViewport();
    alsoHidden->scene = second;
    alsoHidden->visible = false;
    // The hidden viewport was added after the visible one, so a pause decided by the last viewport
    // looked at would stop the graph here.
    frame();
    EXPECT_FALSE(graph->Paused);
}

TEST_F(RendererTest, AViewportsCameraIsUsedForItsDrawAndTheScenesCameraComesBack)
{
    ASSERT_NE(Load(scene_), nullptr);
    j4Camera* persp = Camera(scene_, "perspShape");
    j4Camera* sky = Camera(scene_, "skyCamShape");
    ASSERT_EQ(scene_->GetCamera(), persp);
    main_->camera = sky;
    // Drops the matrices set so far, so that CameraXs sees this draw alone.
    engine_.ClearCalls();
    renderer_.Render();
    EXPECT_EQ(scene_->GetCamera(), persp);
    for (float x : CameraXs()) {
        EXPECT_EQ(x, 10.0f);  // every camera matrix of the draw is the sky camera's
    }

    // Back to none, too.
    scene_->SetCamera(nullptr);
    ASSERT_EQ(scene_->GetCamera(), nullptr);
    // The viewport still has the sky camera, so the draw has to put null back, not leave its own
    // camera in the scene.
    renderer_.Render();
    EXPECT_EQ(scene_->GetCamera(), nullptr);
}

TEST_F(RendererTest, TwoViewportsOnOneSceneDrawItTwiceWithTheirOwnRectanglesFlagsAndCameras)
{
    ASSERT_NE(Load(scene_), nullptr);
    GJ4Viewport* inset = renderer_.AddViewport();
    inset->scene = scene_;
    inset->x = 10;
    inset->y = 20;
    inset->width = 128;
    inset->height = 96;
    inset->clearBackground = false;
    inset->depthTest = false;
    inset->camera = Camera(scene_, "skyCamShape");
    log_.clear();
    engine_.ClearCalls();
    renderer_.Render();
    // Viewports draw in the order they were added. The inset does not clear its background, so no
    // ClearAll follows its scissor, and the main picture stays around and behind it.
    const std::vector<std::string> expected{"BeginFrame", "SetScissor 0 0 640 480", "ClearAll",
                                            "SetScissor 10 20 128 96", "EndFrame", "SwapBuffers"};
    EXPECT_EQ(log_, expected);
    // The inset's last pass runs without the depth test.
    std::vector<std::vector<double>> lastPass;
    for (const testkit::RenderCall& call : engine_.CallsOf("SetDepthTest")) {
        // Keeps the calls whose third argument is 0 and whose comparison is one of the two a last
        // pass may use; the check below then looks for the one with CompareAlways.
        if (call.args[2] == 0 && (call.args[1] == static_cast<double>(CompareAlways) || call.args[1] == static_cast<double>(CompareLequal))) {
            lastPass.push_back(call.args);
        }
    }
    EXPECT_NE(std::find(lastPass.begin(), lastPass.end(), std::vector<double>{2, CompareAlways, 0}), lastPass.end());
    const std::vector<float> xs = CameraXs();
    ASSERT_FALSE(xs.empty());
    EXPECT_EQ(xs.front(), 0.0f);  // the main view's camera first
    EXPECT_EQ(xs.back(), 10.0f);  // the inset's last
}

TEST_F(RendererTest, GroupGraphsAreNamedUniquelyAmongTheMainGraphsNodes)
{
    GJ4ShadowSceneGraph* graph = Load(scene_);
    ASSERT_NE(graph, nullptr);
    testkit::NodeSet group;
    group.Add(testkit::MakeNode<j4Transform>("member").get());
    ASSERT_TRUE(testkit::WriteGraphFile(group, (dir_.Path() / "Ring" / "group.znb").string()));
    // With both names taken, a suffix has to be added twice: Bull, then Bull_0, then Bull_0_0,
    // which is free.
    for (const char* taken : {"Bull", "Bull_0"}) {
        auto node = testkit::MakeNode<j4Transform>(taken);
        graph->AddNode(node.get());
    }
    struct Case {
        const char* group;
        bool link;
        const char* name;
    };
    // The order matters, as linked graphs stay in the main graph: the empty name falls back to
    // SubGraph and takes it, so the null name after it gets SubGraph_0.
    const Case cases[] = {
        {"Bull", true, "Bull_0_0"}, {"", true, "SubGraph"},   {nullptr, true, "SubGraph_0"},
        {"Horse", false, "Horse"},  {"Horse", false, "Horse"},  // unlinked graphs take no name in the main graph
    };
    for (const Case& c : cases) {
        j4Graph* loaded = scene_->LoadGroupGraph("group.znb", c.link, 0, c.group);
        ASSERT_NE(loaded, nullptr) << c.name;
        EXPECT_STREQ(loaded->NodeName.Text(), c.name);
        EXPECT_NE(scene_->FindNode("member", loaded), nullptr);
        // A linked graph is itself a node of the main graph and is found there by its name; an
        // unlinked one is not.
        EXPECT_EQ(graph->FindNode(NameToID(c.name)) == loaded, c.link) << c.name;
    }
    // One for each case: unlinked graphs are attached to the scene too.
    EXPECT_EQ(scene_->AttachedGraphs().size(), 5u);
    EXPECT_EQ(scene_->LoadGroupGraph("group.znb", true, 2, "Odd"), nullptr);     // unknown kind
    EXPECT_EQ(scene_->LoadGroupGraph("missing.znb", true, 1, "Odd"), nullptr);   // no file
    EXPECT_EQ(scene_->AttachedGraphs().size(), 5u);

    // Searches: a graph argument confines, a group finds inside the group.
    j4Graph* first = scene_->AttachedGraphs().front();
    // The sand belongs to the main graph, so a search confined to the group misses it.
    EXPECT_EQ(scene_->FindNode("sand", first), nullptr);
    EXPECT_NE(scene_->FindNode("sand"), nullptr);
    EXPECT_EQ(scene_->FindNodeInGroup("member", "Bull_0_0"), scene_->FindNode("member", first));
    EXPECT_EQ(scene_->FindNodeInGroup("member", "NoSuchGroup"), nullptr);
    EXPECT_EQ(scene_->FindGroupMember("cubeMesh", "cube"), scene_->FindNode("cubeMesh"));

    // Detaching: once, and only what is attached.
    EXPECT_TRUE(scene_->DetachGraph(first, true));
    EXPECT_FALSE(scene_->DetachGraph(first, true));
    // Detaching a linked graph also takes its node out of the main graph.
    EXPECT_EQ(graph->FindNode(NameToID("Bull_0_0")), nullptr);
}

TEST_F(RendererTest, LoadingReadsTheMainGraphOnceFromTheFolderSet)
{
    GJ4Scene* fresh = renderer_.AddScene(false);
    EXPECT_EQ(fresh->LoadGraph("shadow.grf"), nullptr);  // no folder yet
    struct Case {
        const char* path;
        bool result;
        std::string graphFolder;
    };
    const std::string ring = (dir_.Path() / "Ring").string();
    // The cases build on each other. GetGraphFolder() is read while the table is built, before any
    // SetFolder call, so the first two rows expect the folder found on entry, whatever it was.
    // Either slash counts as a separator.
    const Case cases[] = {
        {"Ring.grf", false, GetGraphFolder()},              // no separator: nothing changes
        {"", false, GetGraphFolder()},
        {"Data\\BullRings\\Ring.grf", true, "Data\\BullRings"},
        {"Other.grf", true, "Data\\BullRings"},              // the earlier folder stays set
        {"a/b/c.grf", true, "a/b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fresh->SetFolder(c.path), c.result) << c.path;
        EXPECT_EQ(GetGraphFolder(), c.graphFolder) << c.path;
    }
    // The texture folder is joined with a backslash even when the path itself uses forward
    // slashes.
    EXPECT_EQ(GetTextureFolder(), "a/b\\textures");
    EXPECT_EQ(fresh->LoadGraph("shadow.grf"), nullptr);  // not in a/b
    EXPECT_FALSE(fresh->IsLoaded());
    EXPECT_EQ(fresh->graph, nullptr);
    EXPECT_EQ(fresh->LoadGraph("shadow.txt"), nullptr);

    GJ4ShadowSceneGraph* graph = Load(fresh);
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(fresh->IsLoaded());
    // With the file gone, a second read would fail, so getting the same graph back shows that it
    // was kept. The name asked for no longer matters once a graph is loaded.
    std::filesystem::remove(scenePath_);
    EXPECT_EQ(fresh->LoadGraph("shadow.grf"), graph);  // not read again
    EXPECT_EQ(fresh->LoadGraph("other.grf"), graph);
    // The script interpreter lets go of the graph with its scene.
    EXPECT_EQ(j4MELInterpreter::Get().GetGraph(), graph);
    renderer_.RemoveScene(fresh);
    // The interpreter is shared by the whole process and outlives the scene, so a pointer left in
    // it would dangle.
    EXPECT_EQ(j4MELInterpreter::Get().GetGraph(), nullptr);
}

TEST_F(RendererTest, VisibilityOfGraphsAndNodesWithAndWithoutAMainGraph)
{
    GJ4Scene* empty = renderer_.AddScene(false);
    // A null graph means the main graph; without one the call still succeeds, whereas a null node
    // is refused.
    EXPECT_TRUE(empty->SetGraphVisible(nullptr, false));
    EXPECT_FALSE(empty->SetNodeVisible(nullptr, false));
    EXPECT_EQ(empty->GetCamera(), nullptr);
    empty->SetCamera(nullptr);

    ASSERT_NE(Load(scene_), nullptr);
    auto* cube = static_cast<j4Transform*>(scene_->FindNode("cube"));
    ASSERT_TRUE(scene_->SetNodeVisible(cube, false));
    EXPECT_EQ(cube->Visible, 0);
    // Hiding a node changes its own flag and leaves those of its children, so showing it again
    // needs no walk over them.
    EXPECT_EQ(static_cast<j4HierarchyBase*>(scene_->FindNode("cubeMesh"))->Visible, 1);  // hidden by its parent
    EXPECT_TRUE(scene_->SetGraphVisible(nullptr, false));
    EXPECT_EQ(scene_->graph->Visible, 0);
}

TEST_F(RendererTest, ARenderableUnregisteredDuringANotificationIsNotCalledAndANewOneWaits)
{
    LoggingRenderable a("A", &log_), b("B", &log_), c("C", &log_);
    renderer_.RegisterRenderable(&a);
    renderer_.RegisterRenderable(&b);
    // Changes the list from inside the notification that is going through it: b comes after a and
    // is taken off before its turn, c is added at the end.
    a.onFrame = [&] {
        renderer_.UnregisterRenderable(&b);
        renderer_.RegisterRenderable(&c);
    };
    log_.clear();
    renderer_.NotifyRenderables(GJ4Renderer::kOnFrame, nullptr);
    // B is skipped although it was listed when the notification began, since it may already be
    // deleted; C has to wait for the next one.
    EXPECT_EQ(log_, std::vector<std::string>{"A.OnFrame"});
    // a and c: the new renderable is listed at once, even though it was not called.
    EXPECT_EQ(renderer_.RenderableCount(), 2u);
    a.onFrame = nullptr;
    log_.clear();
    renderer_.NotifyRenderables(GJ4Renderer::kOnEndFrame, nullptr);
    renderer_.NotifyRenderables(9, nullptr);  // no such notification: nothing called
    EXPECT_EQ(log_, (std::vector<std::string>{"A.OnEndFrame", "C.OnEndFrame"}));
    EXPECT_TRUE(renderer_.UnregisterRenderable(&a));
    EXPECT_FALSE(renderer_.UnregisterRenderable(&a));
}

TEST_F(RendererTest, RemovingAViewportOrSceneDeletesOnlyTheListedEntry)
{
    GJ4Viewport* extra = renderer_.AddViewport();
    GJ4Scene* second = renderer_.AddScene(false);
    extra->scene = second;
    EXPECT_TRUE(renderer_.IsSceneShown(second));
    EXPECT_FALSE(renderer_.IsSceneShown(nullptr));
    renderer_.RemoveScene(second);
    // Removing a scene clears it from the viewports that show it; otherwise the next frame would
    // draw a deleted scene.
    EXPECT_EQ(extra->scene, nullptr);
    EXPECT_EQ(renderer_.Scenes().size(), 1u);
    GJ4Viewport stranger;
    // The stranger lives on the stack, so it must be looked up in the list before anything is
    // deleted.
    renderer_.RemoveViewport(&stranger);
    EXPECT_EQ(renderer_.Viewports().size(), 2u);
    renderer_.RemoveViewport(extra);
    EXPECT_EQ(renderer_.Viewports().size(), 1u);
}

}  // namespace
