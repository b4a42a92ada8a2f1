/*
 * Builds a small lit or unlit quad scene in memory and writes it out as a graph file. The nodes
 * are created and filled first, then added to the scene's node list, then arranged as a hierarchy,
 * and only then written. The setup changes just the texels, the vertex colours, one shader value
 * and the lamp's switch, so the geometry is the same in each file.
 */
#include "testkit/QuadScene.h"

#include <algorithm>
#include <memory>

#include "engine/core/j4Camera.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4SceneGraph.h"
#include "engine/render/j4Shader.h"
#include "testkit/GraphFixture.h"

namespace testkit {

bool WriteQuadScene(const std::string& path, const QuadScene& setup)
{
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    // The camera is chosen by name, so this text has to match the name of the camera node made
    // next.
    scene->ActiveCameraName.Assign("cam");
    Ref<j4Camera> camera = MakeNode<j4Camera>("cam");
    camera->SetHorizontalFOV(90);
    camera->ZNear = 0.1f;
    camera->ZFar = 100;
    Ref<j4Transform> place = MakeNode<j4Transform>("quadPlace");
    // At depth 5 a 90 degree view reaches 5 * tan 45 = 5 to each side, so the quad's 2.5 fills
    // half of it.
    place->Translate = {0, 0, -5};
    Ref<j4Mesh> quad = MakeNode<j4Mesh>("quad");
    quad->Allocate(4, 1);
    const Vector3D corners[4] = {{-2.5f, -2.5f, 0}, {2.5f, -2.5f, 0}, {-2.5f, 2.5f, 0}, {2.5f, 2.5f, 0}};
    const Vector2D uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    quad->SetVertexPositions(corners, 4);
    quad->SetTextureCoords(uvs, 0, 4);
    for (int i = 0; i < 4; ++i) {
        quad->Normals[i] = {0, 0, 1};
        quad->Colors[i] = setup.lit ? Vector4D{0, 0, 0, 1} : Vector4D{1, 1, 1, 1};
    }
    quad->ComputeBounds();
    quad->SetIndexListCount(1);
    quad->AllocateIndexList(6, 0);
    // Both triangles run counter-clockwise seen from +z, the side the normals and the camera are
    // on.
    const std::uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    quad->SetIndexList(triangles, 0, 6);

    Ref<j4Texture> texture = MakeNode<j4Texture>("quadTexture");
    texture->AllocatePixelMaps(1);
    texture->IsManaged = false;
    texture->Format = TextureARGB8888;
    texture->BytesPerPixel = 4;
    texture->Width = texture->Height = 2;
    // 2 x 2 texels of 4 bytes make 16, the size of setup.texels; the copy below relies on the two
    // being equal.
    texture->PixelMapArray[0] = AllocatePixelMap(16);
    std::copy(setup.texels.begin(), setup.texels.end(), texture->PixelMapArray[0]);
    Ref<j4Shader> shader = MakeNode<j4Shader>("quadShader");
    shader->RefractionIndex = setup.lit ? 1.0f : 0.0f;  // lit textures modulate
    shader->Color = {0.5f, 0.5f, 0.5f, 1};
    shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture.get());
    quad->Shaders[0].Assign(shader.get());

    Ref<j4Transform> lampPlace = MakeNode<j4Transform>("lampPlace");
    lampPlace->Translate = {4, 0, -4};
    Ref<j4Light> lamp = MakeNode<j4Light>("lamp");
    lamp->LightType = LightPoint;
    lamp->Color = {1, 1, 1, 1};
    lamp->On = setup.lampOn;

    // The texture and the shader get no parent below, so this list and the quad's references are
    // what tie them to the scene. The casts give the braced list a single element type.
    for (j4Base* node : {static_cast<j4Base*>(camera.get()), static_cast<j4Base*>(place.get()),
                         static_cast<j4Base*>(quad.get()), static_cast<j4Base*>(texture.get()),
                         static_cast<j4Base*>(shader.get()), static_cast<j4Base*>(lampPlace.get()),
                         static_cast<j4Base*>(lamp.get())}) {
        scene->AddNode(node);
    }
    place->AddChild(quad.get());
    lampPlace->AddChild(lamp.get());
    scene->AddChild(camera.get());
    scene->AddChild(place.get());
    scene->AddChild(lampPlace.get());
    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
    // A writer that could not be opened gives false without touching the scene.
    const bool ok = writer && scene->Write(writer.get());
    // Runs after a failed write as well, so the scene is emptied on either path.
    scene->Clear();
    return ok;
}

}  // namespace testkit
