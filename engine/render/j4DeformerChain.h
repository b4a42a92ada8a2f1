#pragma once
// The deformer chain of a deformed mesh and its double work buffer: before
// each deformation the buffer is refilled from the mesh's stored arrays (when
// a deformer asks for it), every deformer transforms it in chain order, and
// the working pointers then name the result for the mesh to draw.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/j4BoundingBox.h"
#include "engine/render/j4DeformerLayout.h"

class j4DeformerNode;

// The stored arrays of the mesh that a chain deforms.
struct j4DeformSource {
    std::uint32_t VertexCount = 0;
    const Vector3D* Positions = nullptr;
    const Vector3D* Normals = nullptr;
    const Vector4D* Colors = nullptr;
    const Vector2D* TexCoords = nullptr;  // set 0
    const std::uint32_t* const* IndexLists = nullptr;
    const std::uint32_t* IndexCounts = nullptr;
    std::uint32_t IndexListCount = 0;
};

// Where the deformed data is after a run (null for a part no deformer changes).
struct j4DeformResult {
    Vector3D* Positions = nullptr;
    Vector3D* Normals = nullptr;
    Vector4D* Colors = nullptr;
    Vector2D* TexCoords = nullptr;
    std::uint32_t* Indices = nullptr;  // the copied lists one after another
    bool Skinned = false;              // a skinning deformer ran: positions are in world space
};

class j4DeformerChain {
public:
    j4DeformerChain() = default;
    j4DeformerChain(const j4DeformerChain&) = delete;
    j4DeformerChain& operator=(const j4DeformerChain&) = delete;
    ~j4DeformerChain();  // releases the deformers

    // Adds the deformer's change flags; a deformer not yet in the chain goes
    // to its head (the chain holds a reference).
    void Add(j4DeformerNode* deformer);
    bool Empty() const { return chain_.empty(); }
    std::size_t Size() const { return chain_.size(); }
    // The i-th deformer from the head, in running order.
    j4DeformerNode* At(std::size_t i) const { return chain_[i]; }
    std::uint32_t Flags() const { return flags_; }
    // True when a deformer is a cluster mesh (and not a blend mesh).
    bool HasSkinning() const;

    // Lays the work buffer out for the mesh and tells every deformer the
    // vertex count. The buffer is laid out again when a deformer registered
    // later adds parts or the mesh's counts changed. False, with a debugger
    // line, for an empty chain or counts no buffer can hold.
    bool Prepare(const j4DeformSource& mesh);
    const j4DeformerLayout& Layout() const { return layout_; }
    // Bytes allocated: both halves.
    std::size_t AllocatedBytes() const { return buffer_ ? 2u * layout_.Size : 0u; }

    // Refills (when the flags ask for it) and runs every deformer from the
    // head. False when the buffer is not prepared for this mesh.
    bool Run(const j4DeformSource& mesh, j4DeformResult* result);

    // The deformers' bounds: a blend mesh's box (in the mesh's space) carried
    // by meshWorld, unless the chain skins; any other box as it is (already
    // in world space). False when no deformer has bounds.
    bool Bounds(const Matrix4D& meshWorld, j4BoundingBox* box) const;

private:
    bool Matches(const j4DeformSource& mesh, std::uint32_t indexTotal) const;
    std::uint32_t CopiedIndexCount(const j4DeformSource& mesh) const;

    std::vector<j4DeformerNode*> chain_;
    std::uint32_t flags_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
    j4DeformerLayout layout_;
    std::uint32_t layoutFlags_ = 0, layoutVertices_ = 0, layoutIndices_ = 0;
};
