// A lamp switched off and on between frames of a scene drawn through the
// generic OpenGL renderer: each frame must look exactly as the lamp's state
// of that frame says, whatever the frame before it lit.
#include <string>
#include <utility>

#include "QuadSceneFixture.h"
#include "engine/core/j4NodeList.h"
#include "engine/render/j4Light.h"

namespace {

using testkit::PixelNear;
using testkit::QuadScene;
using testkit::WriteQuadScene;
using testkit::ReadPixel;
using testkit::Ref;

// A white quad lit by the lamp of the scene, which is on or off.
class LightSwitch : public QuadSceneTest {
protected:
    Ref<j4SceneGraph> Load(bool on)
    {
        const std::string path = dir_.File(on ? "on.zna" : "off.zna");
        QuadScene setup;
        setup.texels.fill(255);
        setup.lit = true;
        setup.lampOn = on;
        EXPECT_TRUE(WriteQuadScene(path, setup));
        return QuadSceneTest::Load(path);
    }

    static j4Light* LampOf(j4SceneGraph& scene)
    {
        for (j4NodeListEntry* e = scene.GetNodeList(); e; e = e->next) {
            if (j4Base* node = e->node.Get(); node && node->IsA(j4TypeLight)) {
                return static_cast<j4Light*>(node);
            }
        }
        return nullptr;
    }

    // One frame as the game's scene driver draws it; the pixels in the left
    // and right halves of the quad.
    std::pair<testkit::Rgba, testkit::Rgba> DrawFrame(j4SceneGraph& scene)
    {
        QuadSceneTest::DrawFrame(scene);
        return {ReadPixel(20, 32), ReadPixel(44, 32)};
    }
};

TEST_F(LightSwitch, EachFrameIsLitAsTheLampIsThen)
{
    // How the quad looks with a lamp that was never on.
    Ref<j4SceneGraph> dark = Load(false);
    const auto unlit = DrawFrame(*dark);
    dark->Clear();

    Ref<j4SceneGraph> scene = Load(true);
    j4Light* lamp = LampOf(*scene);
    ASSERT_NE(lamp, nullptr);
    const auto lit = DrawFrame(*scene);
    // The lamp on the right lights the right half more.
    EXPECT_GT(lit.second[0], unlit.second[0] + 20);
    EXPECT_GT(lit.second[0], lit.first[0] + 10);

    lamp->On = false;
    const auto off = DrawFrame(*scene);
    EXPECT_TRUE(PixelNear(off.first, unlit.first, 1));
    EXPECT_TRUE(PixelNear(off.second, unlit.second, 1));

    lamp->On = true;
    const auto on = DrawFrame(*scene);
    EXPECT_TRUE(PixelNear(on.first, lit.first, 1));
    EXPECT_TRUE(PixelNear(on.second, lit.second, 1));
    scene->Clear();
}

// Loading a light does not count it as in use, so the renderer itself must
// know which OpenGL lights it switched on: each of these leaves one on
// beyond the lights in use, and the call after it must still turn it off.
TEST_F(LightSwitch, TheRendererTurnsOffEveryLightItSwitchedOn)
{
    struct Case {
        const char* what;
        int light;
        void (*leave)(j4GLRenderer&);  // leaves the light on beyond the count
        void (*clear)(j4GLRenderer&);  // must turn it off
    } cases[] = {
        {"Reset clears the count first", 2, [](j4GLRenderer&) {}, [](j4GLRenderer& r) { r.Reset(); }},
        {"none counted, all off", 5, [](j4GLRenderer&) {}, [](j4GLRenderer& r) { r.DisableLightsFrom(0); }},
        {"back to the saved count", 3, [](j4GLRenderer& r) { r.SetSavedLightCount(1); },
         [](j4GLRenderer& r) { r.RestoreLightCount(); }},
        {"all eight in use, then none", 7, [](j4GLRenderer& r) { r.DisableLightsFrom(8); },
         [](j4GLRenderer& r) { r.DisableLightsFrom(0); }},
    };
    for (const Case& c : cases) {
        renderer_.SetPointLight(c.light, 1, 1, 1, 0, 0, 0, 1, FalloffNone);
        c.leave(renderer_);
        ASSERT_TRUE(plat::gl.IsEnabled(GL_LIGHT0 + c.light)) << c.what;
        c.clear(renderer_);
        EXPECT_FALSE(plat::gl.IsEnabled(GL_LIGHT0 + c.light)) << c.what;
    }
}

}  // namespace
