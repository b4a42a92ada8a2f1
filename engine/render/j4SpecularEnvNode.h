#pragma once
// j4SpecularEnvNode: pairs surface shaders with specular highlight textures
// (entry i: shader i goes with highlight texture i). It registers itself
// with its scene graph at every evaluation step, and lights attach
// themselves to it as to a shape. The engine reads, writes, resolves, clones
// and registers the pairs; no drawing uses them yet.
#include <cstdint>

#include "engine/core/j4Transform.h"

class j4SpecularEnvNode : public j4Transform {
    J4_NODE_TYPE(j4SpecularEnvNode, j4TypeSpecularEnvNode)
    J4_NODE_ATTRIBUTES(j4SpecularEnvNode)

public:
    j4SpecularEnvNode() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Registers the node with the graph (the scene graph keeps four).
    void Prepare(j4Graph* graph) override;
    // Always joins the graph's special nodes, so Prepare runs every step.
    bool CollectSpecialNode(j4NodeListEntry*& head) override;
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    void ResolveConnections(j4NodeLookup* graph) override;
    void ReleaseReferences() override;
    j4Base* Clone(j4Base* target) override;

    // n empty pairs in place of the old ones. False (no pairs) for a
    // negative count or when memory runs out.
    bool AllocateSpecularShaders(std::int32_t n);

    j4NodeRef* SpecularShaders = nullptr;           // j4Shader
    j4NodeRef* SpecularHighlightTextures = nullptr;  // j4Texture
    std::int32_t NumberSpecularShaders = 0;
    bool Default = false;
    bool Reserved = false;  // carried by Clone only

protected:
    ~j4SpecularEnvNode() override;
};
