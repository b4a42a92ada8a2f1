// A small scene written as a graph file with its texture, read back into a
// scene graph, ticked and drawn through the generic OpenGL renderer: a
// camera, a textured quad with its shader, a light beside it, and fog.
#include <filesystem>
#include <string>
#include <vector>

#include "QuadSceneFixture.h"
#include "testkit/ZipWriter.h"

namespace {

using testkit::PixelNear;
using testkit::QuadScene;
using testkit::WriteQuadScene;
using testkit::ReadPixel;
using testkit::Ref;

// Its texture is red on the left and blue on the right.
bool WriteScene(const std::string& path, bool lit)
{
    // Blue, green, red, alpha bytes: left column red, right column blue.
    return WriteQuadScene(path, {{0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255}, lit, lit});
}

class SceneRender : public QuadSceneTest {
protected:
    void Release(Ref<j4SceneGraph>& scene)
    {
        scene->Clear();
        scene = Ref<j4SceneGraph>();
    }
};

TEST_F(SceneRender, TheTexturedQuadLandsWhereTheCameraSeesIt)
{
    for (const char* extension : {".zna", ".znb"}) {
        const std::string path = dir_.File(std::string("scene") + extension);
        ASSERT_TRUE(WriteScene(path, false));
        Ref<j4SceneGraph> scene = Load(path);
        DrawFrame(*scene, false);
        EXPECT_TRUE(PixelNear(ReadPixel(20, 32), {255, 0, 0, 255})) << extension;  // left half of the quad
        EXPECT_TRUE(PixelNear(ReadPixel(44, 32), {0, 0, 255, 255})) << extension;  // right half
        EXPECT_TRUE(PixelNear(ReadPixel(8, 32), {0, 0, 0, 255})) << extension;     // beside it
        EXPECT_TRUE(PixelNear(ReadPixel(32, 56), {0, 0, 0, 255})) << extension;    // above it
        Release(scene);
    }
}

TEST_F(SceneRender, AnArchiveCarriesTheSceneWithItsTexture)
{
    const std::string znb = dir_.File("inner.znb");
    ASSERT_TRUE(WriteScene(znb, false));
    std::vector<testkit::ZipEntry> entries{{"scene.znb", testkit::ReadBytes(znb), true, ""}};
    for (const auto& file : std::filesystem::directory_iterator(dir_.Path() / "textures")) {
        entries.push_back({"textures\\" + file.path().filename().string(), testkit::ReadBytes(file.path().string()), true, ""});
    }
    const std::string grf = dir_.File("scene.grf");
    ASSERT_TRUE(testkit::WriteZip(grf, entries));
    std::filesystem::remove_all(dir_.Path() / "textures");  // only the archive has it now
    Ref<j4SceneGraph> scene = Load(grf);
    DrawFrame(*scene, false);
    EXPECT_TRUE(PixelNear(ReadPixel(20, 32), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(44, 32), {0, 0, 255, 255}));
    Release(scene);
}

TEST_F(SceneRender, FogBlendsTheQuadHalfwayToTheFogColour)
{
    const std::string path = dir_.File("fogged.zna");
    ASSERT_TRUE(WriteScene(path, false));
    Ref<j4SceneGraph> scene = Load(path);
    DrawFrame(*scene, true);
    // At depth 5 of a fog reaching 10: half texture, half fog.
    EXPECT_TRUE(PixelNear(ReadPixel(20, 32), {128, 128, 0, 255}, 3));
    EXPECT_TRUE(PixelNear(ReadPixel(44, 32), {0, 128, 128, 255}, 3));
    Release(scene);
}

TEST_F(SceneRender, ThePointLightOnTheRightLightsTheQuadFromTheRight)
{
    const std::string path = dir_.File("lit.zna");
    ASSERT_TRUE(WriteScene(path, true));
    Ref<j4SceneGraph> scene = Load(path);
    DrawFrame(*scene, false);
    // Texture times (ambient 0.4 + diffuse 0.5 * N.L) per vertex: the lamp
    // at x 4, a unit in front of the quad, meets the right half more steeply.
    const testkit::Rgba left = ReadPixel(20, 32);  // red texel
    const testkit::Rgba right = ReadPixel(44, 32);  // blue texel
    EXPECT_TRUE(PixelNear(left, {123, 0, 0, 255}, 4));
    EXPECT_TRUE(PixelNear(right, {0, 0, 141, 255}, 4));
    EXPECT_GT(right[2], left[0] + 10);
    Release(scene);
}

}  // namespace
