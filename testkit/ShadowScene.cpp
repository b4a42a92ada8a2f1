/*
 * Assembles a small scene in memory, saves it as a graph file and empties the graph again.
 * WriteShadowScene registers the node types, then adds lights, cameras and geometry through one
 * GraphKit, in the order they are to draw. Level gives the corners of a flat quad, Quads turns
 * such corners and one normal per quad into an indexed mesh, and LitShader makes the material for
 * it. The board fills its own mesh instead, because it needs white vertex colours where Quads
 * writes black.
 */
#include "testkit/ShadowScene.h"

#include <array>
#include <utility>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4EnvironmentFog.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4SceneGraph.h"
#include "engine/render/j4Shader.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"
#include "testkit/GraphFixture.h"

namespace testkit {

namespace {

constexpr float kHalfPi = 1.5707963f;

// A mesh of quads given by their four corners (in drawing order around the
// quad) and one normal each, flat coloured black (the light alone colours
// it).
j4Mesh* Quads(gamedata::GraphKit& kit, const char* name, j4HierarchyBase* parent,
              const std::vector<std::array<Vector3D, 4>>& quads, const std::vector<Vector3D>& normals,
              j4Shader* shader)
{
    auto* mesh = kit.Add<j4Mesh>(name, parent);
    // Quads share no vertices, so each keeps its own flat normal. The five faces of the cube
    // become 20 vertices and 30 indices.
    const int vertices = static_cast<int>(quads.size() * 4);
    mesh->Allocate(vertices, 1);
    std::vector<Vector3D> positions;
    std::vector<Vector2D> uvs;
    std::vector<std::uint32_t> indices;
    for (std::size_t q = 0; q < quads.size(); ++q) {
        // First vertex of this quad. Quad 2 starts at 8 and is split along its first diagonal into
        // triangles 8, 9, 10 and 8, 10, 11.
        const auto base = static_cast<std::uint32_t>(q * 4);
        for (int i = 0; i < 4; ++i) {
            positions.push_back(quads[q][static_cast<std::size_t>(i)]);
        }
        uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetVertexPositions(positions.data(), vertices);
    mesh->SetTextureCoords(uvs.data(), 0, vertices);
    for (int i = 0; i < vertices; ++i) {
        // i / 4 leads from a vertex back to its quad, so vertices 4 to 7 take normals[1]. The
        // normals list must hold an entry for every quad.
        mesh->Normals[i] = normals[static_cast<std::size_t>(i / 4)];
        mesh->Colors[i] = {0, 0, 0, 1};
    }
    mesh->ComputeBounds();
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(static_cast<int>(indices.size()), 0);
    mesh->SetIndexList(indices.data(), 0, static_cast<int>(indices.size()));
    mesh->Shaders[0].Assign(shader);
    return mesh;
}

// A lit shader: its white texture modulated by the light model (a shader
// draws nothing without a texture).
j4Shader* LitShader(gamedata::GraphKit& kit, const char* name, Vector4D colour)
{
    // The texture is named after its shader, as in "sandShaderWhite", so shaders with different
    // names get textures with different names.
    const std::string textureName = std::string(name) + "White";
    // 2 x 2 texels of four bytes each make the 16 bytes of 0xFF.
    j4Texture* white = kit.Texture(textureName.c_str(), 2, 2, std::vector<std::uint8_t>(16, 0xFF));
    auto* shader = kit.UnlitShader(name, white);
    shader->Color = colour;
    shader->AmbientColor = {0, 0, 0, 1};
    shader->RefractionIndex = 1.0f;
    return shader;
}

// Corners of a level quad at height y, counter-clockwise seen from above.
std::array<Vector3D, 4> Level(float x0, float z0, float x1, float z1, float y)
{
    // Expects x0 < x1 and z0 < z1; exchanging the ends of one axis alone would turn the quad to
    // face down.
    return {Vector3D{x0, y, z1}, Vector3D{x1, y, z1}, Vector3D{x1, y, z0}, Vector3D{x0, y, z0}};
}

}  // namespace

bool WriteShadowScene(const std::string& path, const ShadowSceneSetup& setup)
{
    // Nodes write their type signatures, which exist once the types are registered.
    RegisterMotionNodeTypes();
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    // The camera is given by name here and is added further down, so the two strings must stay the
    // same.
    scene->ActiveCameraName.Assign("perspShape");
    // Declared outside the block so that the result outlives the kit, whose life ends before the
    // scene is cleared.
    bool ok = false;
    {
        gamedata::GraphKit kit(*scene);

        // The sun first: children draw in order, and it must light the rest.
        auto* sun = kit.Add<j4Transform>("sunLight");
        sun->Translate = {0, 1000, -1000};
        sun->Rotate = {-kHalfPi, 0, 0};  // -z, the spot's axis, points down
        auto* light = kit.Add<j4Light>("sunLightShape", sun);
        light->LightType = LightSpot;
        light->Color = {1, 1, 1, 1};
        light->Intensity = 1;
        // An opening of pi covers the half space below the sun. The origin lies 45 degrees off the
        // downward axis, well inside the 90 degrees on either side.
        light->SpotConeAngle = 2 * kHalfPi;
        light->On = true;

        auto* persp = kit.Add<j4Transform>("persp");
        persp->Translate = {0, 10, 0};
        persp->Rotate = {-kHalfPi, 0, 0};
        auto* camera = kit.Add<j4Camera>("perspShape", persp);
        // From 10 units up, 90 degrees shows x from -10 to 10 at y = 0, so the sand from -5 to 5
        // fills the middle half of the width.
        camera->SetHorizontalFOV(90);
        camera->ZNear = 0.1f;
        camera->ZFar = 100;

        auto* sky = kit.Add<j4Transform>("skyCam");
        // From here the sun is at (-10, 999, -1000), less than half a degree off the view axis, so
        // the narrow 10 degree view has it near the centre.
        sky->Translate = {10, 1, 0};
        sky->Rotate = {kHalfPi / 2, 0, 0};  // looking up toward -z at 45 degrees
        auto* skyCamera = kit.Add<j4Camera>("skyCamShape", sky);
        skyCamera->SetHorizontalFOV(10);
        skyCamera->ZNear = 0.1f;
        skyCamera->ZFar = 100;

        if (setup.fog) {
            auto* fog = kit.Add<j4EnvironmentFog>("envFogMaterial");
            fog->Color = {0.2f, 0.4f, 0.6f, 1.0f};
            // The sand straight below the "persp" camera is 10 units away, halfway between the
            // near and far distances.
            fog->FogNearDistance = 0;
            fog->FogFarDistance = 20;
            fog->SaturationDistance = 20;
        }

        j4Shader* sandShader = LitShader(kit, "sandShader", {0.8f, 0.6f, 0.4f, 1});
        auto* sand = kit.Add<j4Transform>("sand");
        Quads(kit, "sandMesh", sand, {Level(-5, -5, 5, 5, 0)}, {{0, 1, 0}}, sandShader);

        j4Shader* cubeShader = LitShader(kit, "cubeShader", {0.2f, 0.8f, 0.2f, 1});
        auto* cube = kit.Add<j4Transform>("cube");
        const float a = 1, h = 2;
        // The top and four sides, in the same order as the normals after them. The bottom is left
        // out; it would lie in the plane of the sand.
        Quads(kit, "cubeMesh", cube,
              {Level(-a, -a, a, a, h),
               {Vector3D{-a, 0, a}, Vector3D{a, 0, a}, Vector3D{a, h, a}, Vector3D{-a, h, a}},
               {Vector3D{a, 0, -a}, Vector3D{-a, 0, -a}, Vector3D{-a, h, -a}, Vector3D{a, h, -a}},
               {Vector3D{a, 0, a}, Vector3D{a, 0, -a}, Vector3D{a, h, -a}, Vector3D{a, h, a}},
               {Vector3D{-a, 0, -a}, Vector3D{-a, 0, a}, Vector3D{-a, h, a}, Vector3D{-a, h, -a}}},
              {{0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}}, cubeShader);
        kit.Add<j4Transform>("cubeAnchor");

        j4Shader* wallShader = LitShader(kit, "barrierShader", {0.5f, 0.3f, 0.1f, 1});
        auto* barrier = kit.Add<j4Transform>("barrier");
        // Half a unit inside the edge of the sand, so the ring stands on it.
        const float r = 4.5f;
        Quads(kit, "barrierNorth", barrier,
              {{Vector3D{r, 0, -r}, Vector3D{-r, 0, -r}, Vector3D{-r, 1, -r}, Vector3D{r, 1, -r}}}, {{0, 0, 1}},
              wallShader);
        Quads(kit, "barrierSouth", barrier,
              {{Vector3D{-r, 0, r}, Vector3D{r, 0, r}, Vector3D{r, 1, r}, Vector3D{-r, 1, r}}}, {{0, 0, -1}},
              wallShader);
        Quads(kit, "barrierEast", barrier,
              {{Vector3D{r, 0, r}, Vector3D{r, 0, -r}, Vector3D{r, 1, -r}, Vector3D{r, 1, r}}}, {{-1, 0, 0}},
              wallShader);
        Quads(kit, "barrierWest", barrier,
              {{Vector3D{-r, 0, -r}, Vector3D{-r, 0, r}, Vector3D{-r, 1, r}, Vector3D{-r, 1, -r}}}, {{1, 0, 0}},
              wallShader);

        std::vector<std::uint8_t> texels;
        for (int i = 0; i < 16; ++i) {
            for (int b = 0; b < 4; ++b) {
                // Takes the highest byte first, whatever the byte order of the machine: 0xFF0000FF
                // gives FF, 00, 00, FF, which is blue, green, red, alpha.
                texels.push_back(static_cast<std::uint8_t>((setup.boardTexel >> (24 - 8 * b)) & 0xFF));
            }
        }
        j4Texture* boardTexture = kit.Texture("boardTexture", 4, 4, texels);
        j4Shader* boardShader = kit.UnlitShader("boardShader", boardTexture);
        auto* board = kit.Add<j4Mesh>("board");
        {
            // Raised by 0.01 so that the board does not share a plane with the sand and fight it
            // for depth. From 2 to 4 it is clear of both the cube (1) and the barrier (4.5).
            const std::array<Vector3D, 4> q = Level(2, 2, 4, 4, 0.01f);
            board->Allocate(4, 1);
            board->SetVertexPositions(q.data(), 4);
            const Vector2D uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            board->SetTextureCoords(uvs, 0, 4);
            for (int i = 0; i < 4; ++i) {
                board->Normals[i] = {0, 1, 0};
                board->Colors[i] = {1, 1, 1, 1};
            }
            board->ComputeBounds();
            board->SetIndexListCount(1);
            board->AllocateIndexList(6, 0);
            const std::uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
            board->SetIndexList(triangles, 0, 6);
            board->Shaders[0].Assign(boardShader);
        }

        // The line from the origin to the sun rises one unit for each unit toward -z, so it meets
        // the height y = 5 at z = -5, inside the quad's range of -8 to -2.
        j4Shader* standsShader = LitShader(kit, "standsShader", {0.4f, 0.4f, 0.4f, 1});
        auto* standsRoot = kit.Add<j4Transform>("standsRoot");
        standsRoot->Visible = 0;
        // Facing down, toward the ring: segment tests count front faces only.
    std::array<Vector3D, 4> standsQuad = Level(-2, -8, 2, -2, 5);
    // Exchanging the second and fourth corners reverses the winding that Level gives, so that it
    // agrees with the downward normal passed below.
    std::swap(standsQuad[1], standsQuad[3]);
    Quads(kit, "standsMesh", standsRoot, {standsQuad}, {{0, -1, 0}}, standsShader);

        ok = gamedata::SaveGraph(*scene, path);
    }
    scene->Clear();
    return ok;
}

}  // namespace testkit
