/*
 * Runs a list of deformers over one work buffer made of two equal halves. Add collects the
 * deformers and their flags, Prepare sizes the buffer for those flags and a mesh, and Run refills
 * the first half, passes both halves from deformer to deformer and returns pointers into the
 * buffer. Run works only while the layout Prepare recorded still matches, so a new flag or another
 * vertex or index count calls for Prepare again. Bounds works from the deformers alone and needs
 * no buffer.
 */
#include "engine/render/j4DeformerChain.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/render/j4DeformerNode.h"
#include "platform/debug.h"

namespace {

bool IsSkinning(const j4DeformerNode* d)
{
    // A blend mesh is ruled out explicitly, so one that also answers to the cluster type does not
    // count as skinning.
    return d->IsA(j4TypeClusterMesh) && !d->IsA(j4TypeBlendMesh);
}

}  // namespace

j4DeformerChain::~j4DeformerChain()
{
    // Gives back the reference Add took; duplicates were never added, so there is exactly one for
    // each entry.
    for (j4DeformerNode* d : chain_) {
        d->Release();
    }
}

void j4DeformerChain::Add(j4DeformerNode* deformer)
{
    if (deformer == nullptr) {
        return;
    }
    // Before the duplicate test, so a deformer that registers again with more flags still widens
    // the chain's flags, and the next Prepare sees a different layout.
    flags_ |= deformer->ChangeFlags;
    if (std::find(chain_.begin(), chain_.end(), deformer) != chain_.end()) {
        return;
    }
    deformer->AddRef();
    // Put at the head: registering A, B, C makes the chain run C, B, A.
    chain_.insert(chain_.begin(), deformer);
}

bool j4DeformerChain::HasSkinning() const
{
    return std::any_of(chain_.begin(), chain_.end(), IsSkinning);
}

std::uint32_t j4DeformerChain::CopiedIndexCount(const j4DeformSource& mesh) const
{
    if ((flags_ & DeformIndices) == 0 || mesh.IndexCounts == nullptr) {
        return 0;
    }
    // Run limits its copy by the same minimum, so the total counted here is what it will write.
    const std::uint32_t lists = std::min(DeformIndexListCount(flags_), mesh.IndexListCount);
    // Summed in 64 bits and capped on return: two lists of 3000000000 indices give 4294967295,
    // where a 32-bit sum would wrap to 1705032704 and ask for too small a buffer.
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < lists; ++i) {
        total += mesh.IndexCounts[i];
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total);
}

bool j4DeformerChain::Matches(const j4DeformSource& mesh, std::uint32_t indexTotal) const
{
    // Compares sizes and flags, not array addresses, so a mesh whose arrays have moved but kept
    // their counts goes on using the same buffer.
    return buffer_ && layoutFlags_ == flags_ && layoutVertices_ == mesh.VertexCount && layoutIndices_ == indexTotal;
}

bool j4DeformerChain::Prepare(const j4DeformSource& mesh)
{
    if (chain_.empty()) {
        return false;
    }
    const std::uint32_t indexTotal = CopiedIndexCount(mesh);
    if (!Matches(mesh, indexTotal)) {
        const j4DeformerLayout layout = ComputeDeformerLayout(flags_, mesh.VertexCount, indexTotal);
        if (!layout.Ok) {
            plat::DebugPrintf("j4DeformerChain: no work buffer for %u vertices and %u indices\n", mesh.VertexCount,
                              indexTotal);
            return false;
        }
        // Zeroed, so parts that are not refilled start from defined data.
        std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[2u * layout.Size + 1]());
        if (!buffer) {
            plat::DebugPrintf("j4DeformerChain: cannot allocate %u bytes\n", 2u * layout.Size);
            return false;
        }
        // The members change only once the allocation has succeeded. After a failure the old
        // buffer and its layout remain, and Run rejects them because they do not match. Pointers
        // handed out from the old buffer end here.
        buffer_ = std::move(buffer);
        layout_ = layout;
        layoutFlags_ = flags_;
        layoutVertices_ = mesh.VertexCount;
        layoutIndices_ = indexTotal;
    }
    // Done even when the buffer is reused, so a deformer added since the last layout also gets its
    // count.
    for (j4DeformerNode* d : chain_) {
        d->VerticesAmount = mesh.VertexCount;
    }
    return true;
}

bool j4DeformerChain::Run(const j4DeformSource& mesh, j4DeformResult* result)
{
    *result = j4DeformResult{};
    // Recomputes the index total so that the copies below cannot run over a buffer laid out for a
    // smaller mesh.
    if (chain_.empty() || !Matches(mesh, CopiedIndexCount(mesh))) {
        return false;
    }
    // Both halves share one set of offsets. With a Size of 1000, a part at offset 240 lies at byte
    // 240 in the first half and 1240 in the second. A part of size 0 has no place and becomes
    // null.
    std::uint8_t* halves[2] = {buffer_.get(), buffer_.get() + layout_.Size};
    auto part = [&](int half, int p) -> void* {
        return layout_.Sizes[p] != 0 ? halves[half] + layout_.Offsets[p] : nullptr;
    };
    Vector3D* positions[2] = {static_cast<Vector3D*>(part(0, 0)), static_cast<Vector3D*>(part(1, 0))};
    Vector3D* normals[2] = {static_cast<Vector3D*>(part(0, 1)), static_cast<Vector3D*>(part(1, 1))};
    Vector4D* colors[2] = {static_cast<Vector4D*>(part(0, 2)), static_cast<Vector4D*>(part(1, 2))};
    Vector2D* texCoords[2] = {static_cast<Vector2D*>(part(0, 3)), static_cast<Vector2D*>(part(1, 3))};
    std::uint32_t* indices[2] = {static_cast<std::uint32_t*>(part(0, 4)), static_cast<std::uint32_t*>(part(1, 4))};

    // Only the first half is refilled. Without the flag the deformers start from what the buffer
    // already holds, which is zeros after a new allocation.
    if ((flags_ & DeformRefill) != 0) {
        const std::size_t n = mesh.VertexCount;
        auto refill = [](void* to, const void* from, std::size_t bytes) {
            if (to != nullptr && from != nullptr && bytes != 0) {
                std::memcpy(to, from, bytes);
            }
        };
        refill(positions[0], mesh.Positions, n * sizeof(Vector3D));
        refill(normals[0], mesh.Normals, n * sizeof(Vector3D));
        refill(colors[0], mesh.Colors, n * sizeof(Vector4D));
        refill(texCoords[0], mesh.TexCoords, n * sizeof(Vector2D));
        if (indices[0] != nullptr && mesh.IndexLists != nullptr) {
            // List by list: the lists need not lie in one block.
            const std::uint32_t lists = std::min(DeformIndexListCount(flags_), mesh.IndexListCount);
            std::uint32_t* to = indices[0];
            for (std::uint32_t i = 0; i < lists; ++i) {
                refill(to, mesh.IndexLists[i], std::size_t{mesh.IndexCounts[i]} * sizeof(std::uint32_t));
                // Packs the lists end to end: with lists of 6 and 9 indices, the second starts at
                // index 6.
                to += mesh.IndexCounts[i];
            }
        }
    }

    for (j4DeformerNode* d : chain_) {
        for (int i = 0; i < 2; ++i) {
            d->Positions[i] = positions[i];
            d->Normals[i] = normals[i];
            d->Colors[i] = colors[i];
            d->TexCoords[i] = texCoords[i];
            d->Indices[i] = indices[i];
        }
        d->Deform();
        // A deformer may exchange its two position or normal pointers; taking them back lets the
        // next one, and the result, find the current data in slot 0. Colours, texture coordinates
        // and indices are not taken back, so for them slot 0 stays the first half throughout.
        for (int i = 0; i < 2; ++i) {
            positions[i] = d->Positions[i];
            normals[i] = d->Normals[i];
        }
        result->Skinned = result->Skinned || IsSkinning(d);
    }
    // Taken after the loop, since the exchanges decide which half slot 0 ends in. Data that no
    // flag claims is returned as null, so the caller leaves the mesh's own array in use.
    result->Positions = (flags_ & DeformPositions) ? positions[0] : nullptr;
    result->Normals = (flags_ & DeformNormals) ? normals[0] : nullptr;
    result->Colors = (flags_ & DeformColors) ? colors[0] : nullptr;
    result->TexCoords = (flags_ & DeformTexCoords) ? texCoords[0] : nullptr;
    result->Indices = indices[0];
    return true;
}

bool j4DeformerChain::Bounds(const Matrix4D& meshWorld, j4BoundingBox* box) const
{
    const bool skinning = HasSkinning();
    constexpr float kEmpty = 2147483648.0f;
    // Starts inside out, with min at 2147483648 and max at its negative, so the first merged box
    // replaces both ends. A box starting at zero would pull in the origin.
    j4BoundingBox merged{{kEmpty, kEmpty, kEmpty}, {-kEmpty, -kEmpty, -kEmpty}};
    bool answered = false;
    for (j4DeformerNode* d : chain_) {
        if (!d->HasBounds()) {
            continue;
        }
        float b[6];
        d->GetBounds(b);
        j4BoundingBox part{{b[0], b[1], b[2]}, {b[3], b[4], b[5]}};
        if (d->IsA(j4TypeBlendMesh)) {
            if (skinning) {
                continue;  // skinned positions are in world space; the bones bound them
            }
            // Blend bounds are in the mesh's own space and are carried into the world here; the
            // other deformers' bounds are merged as they come.
            part = j4BoundingBox::Transform(meshWorld, part);
        }
        j4BoundingBox::Merge(merged, part.min.x, part.min.y, part.min.z, part.max.x, part.max.y, part.max.z);
        answered = true;
    }
    // When no deformer contributed, the inside-out box is held back and the caller's box is left
    // untouched.
    if (answered) {
        *box = merged;
    }
    return answered;
}
