#pragma once
// The fixture of the scene-graph pixel tests: loads scene files (such as
// testkit's quad scene) and draws a frame of them through the generic OpenGL
// renderer on the 64 x 64 picture, as the game's scene driver does.
#include <filesystem>
#include <memory>
#include <string>

#include "GLRendererFixture.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SceneGraph.h"
#include "testkit/GraphFixture.h"
#include "testkit/QuadScene.h"
#include "testkit/TempDir.h"

class QuadSceneTest : public GLRendererTest {
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RendererCapabilities = 0;  // the generic renderer's single-texture passes
        // As the game sets its renderer up.
        renderer_.SetLightingMode(ModeHardware);
        renderer_.SetTransformMode(ModeHardware);
        renderer_.SetTexGenMode(ModeHardware);
        renderer_.DisableLightsFrom(0);
        SetTextureFolder((dir_.Path() / "textures").string().c_str());
        std::filesystem::create_directories(dir_.Path() / "textures");
    }
    void TearDown() override { SetTextureFolder(""); }

    testkit::Ref<j4SceneGraph> Load(const std::string& path)
    {
        testkit::Ref<j4SceneGraph> scene(new j4SceneGraph);
        scene->BindAttributeTable();
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        EXPECT_TRUE(reader && scene->ReadGraph(reader.get(), 0)) << path;
        return scene;
    }

    // One frame in the order the game's scene driver follows.
    void DrawFrame(j4SceneGraph& scene, bool fog = false)
    {
        scene.SetTime(0.04f);
        scene.RunVisibilityPasses(&renderer_);
        auto* camera = static_cast<j4Camera*>(scene.GetActiveCamera());
        ASSERT_NE(camera, nullptr);
        camera->Apply(&renderer_);
        renderer_.GetFrustum(&CurrentViewVolume.left);
        renderer_.GetViewMatrix(&CurrentViewMatrix);
        if (fog) {
            // Linear fog from the eye to 10 units (distances over the far plane).
            renderer_.SetFogColor(0, 1, 0, 1);
            renderer_.SetFog(FogTable, 0, 0, 20.0f / 100.0f, 0);
        }
        renderer_.ClearAll(0, 0, 0, 1, 1, 0);
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, false);
        renderer_.SetPassMask(0xFFFFFFFF);
        for (int i = 0; j4HierarchyBase* child = scene.GetChild(i); ++i) {
            child->Render(&renderer_, 0, 1);
        }
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, true);
        scene.DrawOcclusionDebug(&renderer_);
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, false);
        scene.DrawLightSprites(&renderer_);
        renderer_.SetDepthTest(DepthBufferW, CompareLequal, true);
        renderer_.SetFog(FogNone, 0, 0, 0, 0);
    }

    testkit::TempDir dir_;
};
