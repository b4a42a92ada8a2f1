#pragma once
// The abstract base of the deformers: nodes that rewrite a deformed mesh's
// vertex data each frame (blend shapes, cluster skinning, vertex-list
// animation). The deformed mesh's chain hands each deformer the working and
// second pointer of every array part; a deformer that writes into the second
// buffer exchanges the pair, so the working pointer always names the newest
// data. ChangeFlags say which parts a deformer changes (see j4DeformerLayout.h).
#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/core/j4Base.h"
#include "engine/render/j4DeformerLayout.h"

class j4DeformerNode : public j4Base {
    J4_NODE_TYPE(j4DeformerNode, j4TypeDeformerNode)

public:
    j4DeformerNode() = default;

    // The base section, then "DEFORMER_NODE_ATTRIBUTES"; each deformer class
    // appends its own section.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Resolves the base's connections, then registers with the deformed mesh
    // whose id is OriginalMesh; with no such mesh the deformer never runs.
    void ResolveConnections(j4NodeLookup* graph) override;
    // Copies the deformer's fields into target, which must be given (the
    // class is abstract): null without one.
    j4Base* Clone(j4Base* target) override;

    // The mesh's vertices were renumbered: new vertex i is old vertex map[i].
    virtual void RemapVertices(const std::uint32_t* map, std::int32_t count);
    // Transforms the arrays named by the working pointers.
    virtual void Deform() = 0;
    virtual bool HasBounds() { return false; }
    // Min then max; an all-zero box by default.
    virtual void GetBounds(float box[6]);

    void SwapPositionBuffers();
    void SwapNormalBuffers();

    // Working ([0]) and second ([1]) pointers of each part.
    Vector3D* Positions[2] = {};
    Vector3D* Normals[2] = {};
    Vector4D* Colors[2] = {};
    Vector2D* TexCoords[2] = {};
    std::uint32_t* Indices[2] = {};
    std::uint32_t ChangeFlags = 0;
    std::uint32_t CloneWord = 0;  // carried by Clone only
    std::uint32_t VerticesAmount = 0;
    std::uint16_t ProcessOrder = 0;
    std::uint32_t OriginalMesh = 0;  // node id of the deformed mesh

protected:
    ~j4DeformerNode() override = default;
};
