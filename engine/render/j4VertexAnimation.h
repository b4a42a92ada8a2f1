#pragma once
// The vertex-list animation deformer: complete vertex lists (positions and
// normals of every vertex) stored one every FrameIncrement frames from
// StartFrame; the mesh shows the linear interpolation between the two lists
// around the current frame, VertexListIndex, which a connection drives.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/j4RefClass.h"
#include "engine/render/j4DeformerNode.h"

// The vertex lists that clones of one node share.
class j4VertexListSet : public j4RefClass {
public:
    std::uint32_t NumberVertexLists = 0;
    std::uint32_t VerticesPerList = 0;  // every list holds this many vertices
    std::vector<std::unique_ptr<Vector3D[]>> Positions;
    std::vector<std::unique_ptr<Vector3D[]>> Normals;

protected:
    ~j4VertexListSet() override = default;
};

class j4AnimVertex : public j4DeformerNode {
    J4_NODE_TYPE(j4AnimVertex, j4TypeAnimVertex)
    J4_NODE_ATTRIBUTES(j4AnimVertex)

public:
    j4AnimVertex();

    static j4Base* CreateNode(std::uint32_t flags);

    // The deformer's sections (whose VerticesAmount sizes every list), then
    // "ANIM_VERTEX_ATTRIBUTES". The list count is checked against the bytes
    // the file has left.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // The lists are shared with the clone.
    j4Base* Clone(j4Base* target) override;

    // Interpolates the two lists around VertexListIndex into the second
    // arrays and exchanges them with the working ones. A frame before
    // StartFrame shows list 0 and resets VertexListIndex to 0; past the last
    // list, list 0. With no lists the mesh keeps its data; vertices that the
    // lists do not hold keep theirs.
    void Deform() override;

    // Replaces the shared lists with a new set of count lists of vertices
    // vertices each (zeroed), for code that builds an animation.
    void SetVertexLists(std::uint32_t count, std::uint32_t vertices);
    j4VertexListSet* Lists() { return lists_; }

    float VertexListIndex = 0.0f;
    std::int32_t StartFrame = 0;
    std::int32_t FrameIncrement = 1;
    float InverseFrameIncrement = 1.0f;

protected:
    ~j4AnimVertex() override;

private:
    j4VertexListSet* lists_ = nullptr;
};
