#pragma once
// Small helpers the families build their graphs with: a counted handle,
// named nodes and transforms, 32-bit textures from texel bytes, flat quads,
// boxes, the shader that draws a texture unlit, curves, clips and their
// managers.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4HierarchyBase.h"
#include "gamedata/Ref.h"

class j4AnimationCurve;
class j4AnimationManager;
class j4Camera;
class j4Clip;
class j4Mesh;
class j4Shader;
class j4Texture;
class j4Transform;

namespace gamedata {

// A test's change to a built figure: one node left out, or one transform
// written as the other type (a plain transform as a full one, or back).
struct GraphEdits {
    std::string drop;    // a node left out (empty: none)
    std::string retype;  // a transform written as the other type (empty: none)

    bool Keeps(const char* name) const { return drop != name; }
};

// One output of a clip manager: an attribute of a node.
struct ClipOutput {
    j4Base* node;
    const char* attribute;
};

// Builds one graph: every node made through it is added to the graph's node
// list and placed under its parent (the graph itself when null).
class GraphKit {
public:
    explicit GraphKit(j4Graph& graph) : graph_(graph) {}
    ~GraphKit();
    GraphKit(const GraphKit&) = delete;
    GraphKit& operator=(const GraphKit&) = delete;

    template <class T>
    T* Add(const char* name, j4HierarchyBase* parent = nullptr)
    {
        T* node = AddLoose<T>(name);
        (parent ? parent : &graph_)->AppendChild(node);
        return node;
    }
    // A node that is no child of anything (textures, shaders, curves).
    template <class T>
    T* AddLoose(const char* name)
    {
        T* node = new T;
        node->BindAttributeTable();
        node->SetName(name);
        Keep(node);
        return node;
    }

    // A 32-bit texture ("ARGB8888": blue, green, red, alpha bytes per texel,
    // top row first), sampled nearest, not managed.
    j4Texture* Texture(const char* name, int width, int height, const std::vector<std::uint8_t>& bgra);
    // A shader that draws its texture alone, unlit (the vertex colours are
    // not seen).
    j4Shader* UnlitShader(const char* name, j4Texture* texture);
    // A quad in the plane z from (x0, y0) to (x1, y1), facing +z, with the
    // texture coordinates (u0, v0) at (x0, y0) and (u1, v1) at (x1, y1).
    j4Mesh* Quad(const char* name, j4HierarchyBase* parent, float x0, float y0, float x1, float y1, float z, Vector2D uv0,
                 Vector2D uv1, j4Shader* shader);
    // A quad in the plane z = 0 from `from` to `to` showing a texture of its
    // own, "<name>_tex", drawn unlit by "<name>_sh"; gives the texture.
    j4Texture* Picture(const char* name, j4HierarchyBase* parent, Vector2D from, Vector2D to, Vector2D uv0,
                       Vector2D uv1, int width, int height, const std::vector<std::uint8_t>& bgra);

    // An axis-aligned box of twelve triangles around centre, every vertex
    // of the given colour.
    j4Mesh* Box(const char* name, j4HierarchyBase* parent, Vector3D centre, Vector3D half, j4Shader* shader,
                Vector4D colour = Vector4D::One);

    // The flat overlays' camera: the rig 10 in front of the plane z = 0
    // holding the active camera shape, 4:3, 30 degrees across.
    j4Camera* OverlayCamera(const char* rig, const char* shape);

    // A transform at `at`, a full transform where full.
    j4Transform* Transform(const char* name, j4HierarchyBase* parent, Vector3D at, bool full = false);
    // The same under a test's edits: null where they drop it, the other
    // type where they retype it.
    j4Transform* Transform(const char* name, j4HierarchyBase* parent, Vector3D at, const GraphEdits& edits,
                           bool full = false);

    // A curve through the keys with flat tangents.
    j4AnimationCurve* FlatCurve(const std::string& name, const std::vector<float>& times,
                                const std::vector<float>& values);
    // A swing: a at both ends of seconds, b half-way, eased.
    j4AnimationCurve* SwingCurve(const std::string& name, float seconds, float a, float b);
    // A curve through the keys, linear between them (each key's slope runs
    // from the key before it to the key after it), so a wheel turns evenly
    // and a step lands on its key.
    j4AnimationCurve* LinearCurve(const std::string& name, const std::vector<float>& times,
                                  const std::vector<float>& values);

    // A clip manager with room for `clips` clips, driving the outputs in
    // order.
    j4AnimationManager* ClipManager(const char* name, std::size_t clips, std::initializer_list<ClipOutput> outputs);
    // A clip from 0 to seconds at scale 1 whose curves drive its manager's
    // outputs in order (the first curve the first output).
    j4Clip* Clip(const std::string& name, float seconds, bool loop, std::span<j4AnimationCurve* const> curves);

    j4Graph& Graph() { return graph_; }

private:
    void Keep(j4Base* node);
    // A curve through the keys with the given tangent slopes.
    j4AnimationCurve* Curve(const std::string& name, const std::vector<float>& times,
                            const std::vector<float>& values, const std::vector<float>& slopes);

    j4Graph& graph_;
    std::vector<j4Base*> nodes_;  // one count each, given back at the end
};

}  // namespace gamedata
