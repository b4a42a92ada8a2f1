#pragma once
// Small helpers the families build their graphs with: a counted handle,
// named nodes, 32-bit textures from texel bytes, flat quads, boxes and the
// shader that draws a texture unlit.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4HierarchyBase.h"
#include "gamedata/Ref.h"

class j4Mesh;
class j4Shader;
class j4Texture;

namespace gamedata {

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
    // A shader that draws texture unlit, coloured by the vertex colours.
    j4Shader* UnlitShader(const char* name, j4Texture* texture);
    // A quad in the plane z from (x0, y0) to (x1, y1), facing +z, with the
    // texture coordinates (u0, v0) at (x0, y0) and (u1, v1) at (x1, y1).
    j4Mesh* Quad(const char* name, j4HierarchyBase* parent, float x0, float y0, float x1, float y1, float z, Vector2D uv0,
                 Vector2D uv1, j4Shader* shader);

    // An axis-aligned box of twelve triangles around centre, every vertex
    // of the given colour.
    j4Mesh* Box(const char* name, j4HierarchyBase* parent, Vector3D centre, Vector3D half, j4Shader* shader,
                Vector4D colour);

    j4Graph& Graph() { return graph_; }

private:
    void Keep(j4Base* node);

    j4Graph& graph_;
    std::vector<j4Base*> nodes_;  // one count each, given back at the end
};

}  // namespace gamedata
