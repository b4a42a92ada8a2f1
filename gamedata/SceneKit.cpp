/*
 * Turns short calls into engine nodes and wires them into one graph. Creation runs through
 * AddLoose, which binds the attribute table, sets the name and passes the node to Keep; Add then
 * also hangs it under a parent. The kit holds the creator's count of its nodes until it is
 * destroyed, so the raw pointers it returns are borrowed. Build order follows the links: textures
 * before shaders, animated nodes before their manager, curves before clips.
 */
#include "gamedata/SceneKit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Clip.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"

namespace gamedata {

GraphKit::~GraphKit()
{
    // The kit's counts go back here, so a node outlives the kit only where something else, such as
    // the graph, holds a count of its own.
    for (j4Base* node : nodes_) {
        node->Release();
    }
}

void GraphKit::Keep(j4Base* node)
{
    // No AddRef: nodes_ takes over the count that new left on the node.
    nodes_.push_back(node);
    graph_.AddNode(node);
}

j4Texture* GraphKit::Texture(const char* name, int width, int height, const std::vector<std::uint8_t>& bgra)
{
    auto* texture = AddLoose<j4Texture>(name);
    texture->AllocatePixelMaps(1);
    texture->IsManaged = false;
    texture->Format = TextureARGB8888;
    texture->BytesPerPixel = 4;
    texture->Width = width;
    texture->Height = height;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    texture->PixelMapArray[0] = AllocatePixelMap(size);
    // Too few bytes leave the tail unwritten and surplus bytes are ignored. A failed allocation
    // still returns the texture, only without texels.
    if (texture->PixelMapArray[0]) {
        std::copy_n(bgra.begin(), std::min(size, bgra.size()), texture->PixelMapArray[0]);
    }
    texture->MinFilterMode = 0;  // nearest: flat colours stay flat
    texture->MagFilterMode = 0;
    return texture;
}

j4Shader* GraphKit::UnlitShader(const char* name, j4Texture* texture)
{
    auto* shader = AddLoose<j4Shader>(name);
    shader->RefractionIndex = 0.0f;  // unlit: the texture as it is
    shader->Color = {1, 1, 1, 1};
    shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture);
    return shader;
}

j4Mesh* GraphKit::Box(const char* name, j4HierarchyBase* parent, Vector3D centre, Vector3D half, j4Shader* shader,
                      Vector4D colour)
{
    auto* mesh = Add<j4Mesh>(name, parent);
    mesh->Allocate(8, 1);
    Vector3D corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bit 0 of i picks the x side, bit 1 the y side and bit 2 the z side, so corner 5 (binary
        // 101) is +x, -y, +z. The normals and the index table rely on this numbering.
        corners[i] = {centre.x + ((i & 1) ? half.x : -half.x), centre.y + ((i & 2) ? half.y : -half.y),
                      centre.z + ((i & 4) ? half.z : -half.z)};
    }
    mesh->SetVertexPositions(corners, 8);
    for (int i = 0; i < 8; ++i) {
        // Three faces share each corner, so a normal points out along the diagonal, divided by the
        // root of 3 to unit length.
        const float l = std::sqrt(3.0f);
        mesh->Normals[i] = {((i & 1) ? 1.0f : -1.0f) / l, ((i & 2) ? 1.0f : -1.0f) / l, ((i & 4) ? 1.0f : -1.0f) / l};
        mesh->Colors[i] = colour;
    }
    mesh->ComputeBounds();
    mesh->SetIndexListCount(1);
    // Two triangles per side, in the order -z, +z, -y, +y, -x, +x, counter-clockwise seen from
    // outside.
    const std::uint32_t t[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->AllocateIndexList(36, 0);
    mesh->SetIndexList(t, 0, 36);
    // Null is allowed: the slot is then left alone, and the colour given still sits in the
    // vertices.
    if (shader != nullptr) {
        mesh->Shaders[0].Assign(shader);
    }
    return mesh;
}

j4Mesh* GraphKit::Quad(const char* name, j4HierarchyBase* parent, float x0, float y0, float x1, float y1, float z,
                       Vector2D uv0, Vector2D uv1, j4Shader* shader)
{
    auto* quad = Add<j4Mesh>(name, parent);
    quad->Allocate(4, 1);
    const Vector3D corners[4] = {{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}};
    const Vector2D uvs[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}};
    quad->SetVertexPositions(corners, 4);
    quad->SetTextureCoords(uvs, 0, 4);
    for (int i = 0; i < 4; ++i) {
        quad->Normals[i] = {0, 0, 1};
        quad->Colors[i] = {1, 1, 1, 1};
    }
    quad->ComputeBounds();
    quad->SetIndexListCount(1);
    quad->AllocateIndexList(6, 0);
    // Counter-clockwise seen from +z, in line with the normals, as long as x0 < x1 and y0 < y1.
    const std::uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    quad->SetIndexList(triangles, 0, 6);
    quad->Shaders[0].Assign(shader);
    return quad;
}

j4Camera* GraphKit::OverlayCamera(const char* rig, const char* shape)
{
    // At distance 10, 30 degrees across show about 2.68 units either side of the middle at z = 0.
    auto* camera = Add<j4Camera>(shape, Transform(rig, nullptr, {0, 0, 10}));
    camera->SetAspectRatio(4.0f / 3.0f);
    camera->SetHorizontalFOV(30.0f);
    camera->ZNear = 0.1f;
    camera->ZFar = 100.0f;
    camera->Active = true;
    return camera;
}

j4Transform* GraphKit::Transform(const char* name, j4HierarchyBase* parent, Vector3D at, bool full)
{
    j4Transform* node = full ? Add<j4FullTransform>(name, parent) : Add<j4Transform>(name, parent);
    node->Translate = at;
    return node;
}

j4Transform* GraphKit::Transform(const char* name, j4HierarchyBase* parent, Vector3D at, const GraphEdits& edits,
                                 bool full)
{
    // A dropped name wins over a retyped one. Callers must test for null before using the result
    // as a parent, since Add would hang the children on the graph itself.
    if (!edits.Keeps(name)) {
        return nullptr;
    }
    return Transform(name, parent, at, edits.retype == name ? !full : full);
}

j4AnimationCurve* GraphKit::Curve(const std::string& name, const std::vector<float>& times,
                                  const std::vector<float>& values, const std::vector<float>& slopes)
{
    auto* curve = AddLoose<j4AnimationCurve>(name.c_str());
    // The shortest list sets the key count; surplus entries in the others are ignored.
    const std::size_t n = std::min({times.size(), values.size(), slopes.size()});
    curve->SetKeyCount(static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) {
        curve->Keys.Times()[i] = times[i];
        curve->Keys.Values()[i] = values[i];
        curve->Keys.InSlopes()[i] = slopes[i];
        curve->Keys.OutSlopes()[i] = slopes[i];
    }
    return curve;
}

j4AnimationCurve* GraphKit::FlatCurve(const std::string& name, const std::vector<float>& times,
                                      const std::vector<float>& values)
{
    return Curve(name, times, values, std::vector<float>(times.size(), 0.0f));
}

j4AnimationCurve* GraphKit::SwingCurve(const std::string& name, float seconds, float a, float b)
{
    return FlatCurve(name, {0.0f, seconds * 0.5f, seconds}, {a, b, a});
}

j4AnimationCurve* GraphKit::LinearCurve(const std::string& name, const std::vector<float>& times,
                                        const std::vector<float>& values)
{
    const std::size_t n = std::min(times.size(), values.size());
    std::vector<float> slopes(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        // An end key stands in for its own missing neighbour. Times 0, 1, 3 with values 0, 2, 6
        // give slope 2 at all three keys.
        const std::size_t a = i > 0 ? i - 1 : i;
        const std::size_t b = i + 1 < n ? i + 1 : i;
        const float span = times[b] - times[a];
        // A lone key or repeated times make the span 0; the slope is then 0 instead of a division
        // by zero.
        slopes[i] = span > 0.0f ? (values[b] - values[a]) / span : 0.0f;
    }
    return Curve(name, times, values, slopes);
}

j4AnimationManager* GraphKit::ClipManager(const char* name, std::size_t clips,
                                          std::initializer_list<ClipOutput> outputs)
{
    auto* manager = AddLoose<j4AnimationManager>(name);
    manager->NumberClips = static_cast<std::int32_t>(clips);
    manager->NumberOutputs = static_cast<std::int32_t>(outputs.size());
    manager->ResetArrays();
    std::size_t o = 0;
    for (const ClipOutput& output : outputs) {
        // An output is stored as a node ID plus an attribute number, so its node must already
        // exist with its table bound.
        manager->ConnectedNodeIDs[o] = output.node->NodeID;
        manager->Clips->ConnectedAttrArray[o] =
            static_cast<std::uint32_t>(output.node->FindAttribute(output.attribute));
        ++o;
    }
    return manager;
}

j4Clip* GraphKit::Clip(const std::string& name, float seconds, bool loop, std::span<j4AnimationCurve* const> curves)
{
    auto* clip = AddLoose<j4Clip>(name.c_str());
    clip->AllocateCurves(static_cast<std::int32_t>(curves.size()));
    for (std::size_t o = 0; o < curves.size(); ++o) {
        clip->AnimationCurveArray[o].Assign(curves[o]);
        // Output 2 plays curve 2, and so on. The clip is not tied to a manager here; the caller
        // puts it in a ClipArray slot.
        clip->CharacterMapArray[o] = static_cast<std::uint32_t>(o);
    }
    clip->StartTime = 0.0f;
    clip->EndTime = seconds;
    clip->Loop = loop;
    clip->Scale = 1.0f;
    return clip;
}

j4Texture* GraphKit::Picture(const char* name, j4HierarchyBase* parent, Vector2D from, Vector2D to, Vector2D uv0,
                             Vector2D uv1, int width, int height, const std::vector<std::uint8_t>& bgra)
{
    const std::string base(name);
    j4Texture* texture = Texture((base + "_tex").c_str(), width, height, bgra);
    Quad(name, parent, from.x, from.y, to.x, to.y, 0.0f, uv0, uv1, UnlitShader((base + "_sh").c_str(), texture));
    return texture;
}

}  // namespace gamedata
