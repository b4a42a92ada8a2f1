/*
 * Skins a mesh to bones, reading vertices from one working buffer, writing them to another and
 * then swapping the two. Bind matrices, vertex entries and influence flags sit in a
 * reference-counted set that clones share, while each clone has its own bone references and
 * GeometryMatrix. Read fills a fresh set and computes the flags, and ResolveConnections must then
 * resolve the bone references before Deform and GetBounds can find the bones. Deform builds a
 * matrix for each influencing bone and leaves the per-vertex work to a worker.
 */
#include "engine/render/j4ClusterMesh.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4HierarchyBase.h"
#include "platform/debug.h"

namespace {

// A matrix travels as four unnamed rows and is copied in storage order, so WriteMatrix must keep
// the same layout. The destination is untouched when the read fails.
bool ReadMatrix(j4GraphReader* reader, Matrix4D* m)
{
    Vector4D rows[4];
    if (!reader->Read(nullptr, rows, 4)) {
        return false;
    }
    std::memcpy(m->m, rows, sizeof m->m);
    return true;
}

bool WriteMatrix(j4GraphWriter* writer, const Matrix4D& m)
{
    Vector4D rows[4];
    std::memcpy(rows, m.m, sizeof rows);
    return writer->Write(nullptr, rows, 4);
}

const char* NameOf(const j4Base& node)
{
    return node.NodeName.Text() ? node.NodeName.Text() : "(unnamed)";
}

}  // namespace

// Marks the bones that at least one entry uses, so Deform can skip the matrices of the others.
// With 3 bones and entries naming 0, 2 and 7 the flags become 1, 0, 1; bone 7 is out of range and
// is passed over.
void j4ClusterWeights::UpdateInfluences(std::size_t boneCount)
{
    Influences.assign(boneCount, 0);
    for (const j4ClusterWeightEntry& e : Entries) {
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            if (e.Transforms[k] < boneCount) {
                Influences[e.Transforms[k]] = 1;
            }
        }
    }
}

j4ClusterMesh::j4ClusterMesh()
    : weights_(new j4ClusterWeights)
{
    ChangeFlags = DeformPositions | DeformNormals | DeformRefill;
}

j4ClusterMesh::~j4ClusterMesh()
{
    weights_->Release();
}

j4Base* j4ClusterMesh::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4ClusterMesh;
}

void j4ClusterMesh::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    // The references live in a unique_ptr, so a small function hands out the raw array. That
    // pointer goes stale when AllocateTransforms, or a Clone onto this node, replaces the array.
    table.Add("pTransformArray", AttributeBaseNodePointer,
              [](j4Base& node) -> void* { return static_cast<j4ClusterMesh&>(node).pTransformArray.get(); }, 9);
    table.Add("nTransforms", AttributeLong, &AttributeField<&j4ClusterMesh::nTransforms>);
}

// Resets what is indexed by bone: identity bind matrices, cleared flags and new references. The
// matrices and flags belong to the shared set, so the call reaches other clones that use it,
// whereas nTransforms and the references change only in this one. A negative n counts as 0.
bool j4ClusterMesh::AllocateTransforms(std::int32_t n)
{
    nTransforms = std::max(n, 0);
    const auto count = static_cast<std::size_t>(nTransforms);
    weights_->BindMatrices.assign(count, Matrix4D::Identity);
    weights_->Influences.assign(count, 0);
    pTransformArray = count != 0 ? std::make_unique<j4NodeRef[]>(count) : nullptr;
    return true;
}

bool j4ClusterMesh::Read(j4GraphReader* reader)
{
    if (!j4DeformerNode::Read(reader)) {
        return false;
    }
    // A fresh set of weights: a clone that shared the old ones keeps them.
    weights_->Release();
    weights_ = new j4ClusterWeights;
    // AllocateTransforms writes into weights_, so it must follow the exchange; done earlier it
    // would wipe the matrices that other clones still use.
    AllocateTransforms(0);

    std::int32_t bones = 0;
    bool ok = reader->BeginSection("CLUSTER_MESH_ATTRIBUTES") &&
              reader->ReadCount("NumberTransforms", &bones, sizeof(Matrix4D));
    if (ok) {
        AllocateTransforms(bones);
        for (std::int32_t t = 0; ok && t < bones; ++t) {
            ok = ReadMatrix(reader, &weights_->BindMatrices[static_cast<std::size_t>(t)]);
        }
        ok = ok && reader->EndSection();
    }

    std::uint32_t entries = 0;
    // With no bones pTransformArray is null and Write puts out nothing for it, so that read is
    // skipped.
    ok = ok && reader->BeginSection("CLUSTER_MESH_GEOMETRYMATRIX") && ReadMatrix(reader, &GeometryMatrix) &&
         (bones == 0 || reader->Read("pTransformArray", pTransformArray.get(), bones)) &&
         reader->Read("NumberDeformedVertices", &entries, 1);
    // Every entry takes at least its vertex index and count.
    if (ok && entries > reader->Remaining() / 8) {
        plat::DebugPrintf("j4ClusterMesh::Read: %s: %u weighted vertices exceed the file\n", NameOf(*this), entries);
        ok = false;
    }
    ok = ok && reader->EndSection() && reader->BeginSection("CLUSTER_MESH_WEIGHTS");
    if (ok) {
        weights_->Entries.resize(entries);
    }
    for (std::uint32_t i = 0; ok && i < entries; ++i) {
        j4ClusterWeightEntry& e = weights_->Entries[i];
        ok = reader->Read(nullptr, &e.VertexIndex, 1) && reader->Read(nullptr, &e.Count, 1);
        // A weight and its bone index take 8 bytes together, so 40 bytes left allow at most 5
        // influences; a larger count is refused before it reaches the allocations below.
        if (ok && e.Count > reader->Remaining() / 8) {
            plat::DebugPrintf("j4ClusterMesh::Read: %s: %u influences exceed the file\n", NameOf(*this), e.Count);
            ok = false;
        }
        if (ok) {
            e.Weights = std::make_unique<float[]>(e.Count);
            e.Transforms = std::make_unique<std::uint32_t[]>(e.Count);
        }
        for (std::uint32_t k = 0; ok && k < e.Count; ++k) {
            ok = reader->Read(nullptr, &e.Weights[k], 1) && reader->Read(nullptr, &e.Transforms[k], 1);
            // An out-of-range bone is reported but stays in the entry with its weight, and reading
            // goes on. UpdateInfluences skips it, and Deform gives the worker BoneCount to compare
            // with.
            if (ok && e.Transforms[k] >= static_cast<std::uint32_t>(bones)) {
                plat::DebugPrintf("j4ClusterMesh::Read: %s: bone %u of %d ignored\n", NameOf(*this), e.Transforms[k],
                                  bones);
            }
        }
    }
    ok = ok && reader->EndSection();
    if (!ok) {
        // Half-read entries must not remain beside bones that were never loaded, so both are
        // emptied. What the deformer part has read stays.
        weights_->Entries.clear();
        AllocateTransforms(0);
        return false;
    }
    weights_->NumberDeformedVertices = entries;
    // The flags depend on the finished entries, so this comes last. Without it they would still be
    // 0 from AllocateTransforms and Deform would find no usable bone.
    weights_->UpdateInfluences(static_cast<std::size_t>(bones));
    return true;
}

// Matrices and weight entries go out without names, so only their order identifies them and it
// must match Read. A failed write does not stop the later ones.
bool j4ClusterMesh::Write(j4GraphWriter* writer)
{
    bool ok = j4DeformerNode::Write(writer);
    const auto bones = static_cast<std::size_t>(nTransforms);
    ok = writer->BeginSection("CLUSTER_MESH_ATTRIBUTES") && ok;
    ok = writer->Write("NumberTransforms", &nTransforms, 1) && ok;
    for (std::size_t t = 0; t < bones; ++t) {
        // nTransforms belongs to this clone and BindMatrices to the shared set, so their lengths
        // can differ; a bone without a matrix is written as identity.
        ok = WriteMatrix(writer, t < weights_->BindMatrices.size() ? weights_->BindMatrices[t] : Matrix4D::Identity) &&
             ok;
    }
    ok = writer->EndSection() && ok;
    ok = writer->BeginSection("CLUSTER_MESH_GEOMETRYMATRIX") && ok;
    ok = WriteMatrix(writer, GeometryMatrix) && ok;
    ok = (bones == 0 || writer->Write("pTransformArray", pTransformArray.get(), nTransforms)) && ok;
    // This count bounds the index into Entries below, so the two must agree; Read and
    // RemapVertices keep them in step.
    const std::uint32_t entries = weights_->NumberDeformedVertices;
    ok = writer->Write("NumberDeformedVertices", &entries, 1) && ok;
    ok = writer->EndSection() && ok;
    ok = writer->BeginSection("CLUSTER_MESH_WEIGHTS") && ok;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const j4ClusterWeightEntry& e = weights_->Entries[i];
        ok = writer->Write(nullptr, &e.VertexIndex, 1) && ok;
        ok = writer->Write(nullptr, &e.Count, 1) && ok;
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            ok = writer->Write(nullptr, &e.Weights[k], 1) && ok;
            ok = writer->Write(nullptr, &e.Transforms[k], 1) && ok;
        }
    }
    ok = writer->EndSection() && ok;
    return ok;
}

void j4ClusterMesh::ResolveConnections(j4NodeLookup* graph)
{
    j4DeformerNode::ResolveConnections(graph);
    for (std::int32_t t = 0; t < nTransforms; ++t) {
        pTransformArray[t].Resolve(graph);
    }
}

void j4ClusterMesh::ReleaseReferences()
{
    j4DeformerNode::ReleaseReferences();
    // Only what the references hold is let go; the array and nTransforms stay. The array is null
    // when there are no bones.
    for (std::int32_t i = 0; pTransformArray && i < nTransforms; ++i) {
        pTransformArray[i].Release();
    }
}

j4Base* j4ClusterMesh::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4ClusterMesh*>(target) : new j4ClusterMesh;
    j4DeformerNode::Clone(copy);
    copy->GeometryMatrix = GeometryMatrix;
    copy->nTransforms = nTransforms;
    copy->pTransformArray =
        nTransforms > 0 ? std::make_unique<j4NodeRef[]>(static_cast<std::size_t>(nTransforms)) : nullptr;
    // References are copied one by one into the clone's own array, so it can follow different
    // bones while the weights stay common.
    for (std::int32_t t = 0; t < nTransforms; ++t) {
        copy->pTransformArray[t].CopyFrom(pTransformArray[t]);
    }
    if (copy->weights_ != weights_) {
        weights_->AddRef();
        copy->weights_->Release();
        copy->weights_ = weights_;
    }
    return copy;
}

// map[i] is the old index of new vertex i. With map {4, 4, 1} the entry of vertex 4 is copied to 0
// and 1, and that of vertex 1 goes to 2; a vertex without an entry gets none. The shared set
// itself changes, so a map must be applied once per set, not once per clone.
void j4ClusterMesh::RemapVertices(const std::uint32_t* map, std::int32_t count)
{
    if (map == nullptr || count < 0) {
        return;
    }
    std::vector<j4ClusterWeightEntry> remapped;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto found = std::find_if(weights_->Entries.begin(), weights_->Entries.end(),
                                        [&](const j4ClusterWeightEntry& e) { return e.VertexIndex == map[i]; });
        if (found == weights_->Entries.end()) {
            continue;
        }
        j4ClusterWeightEntry e;
        e.VertexIndex = static_cast<std::uint32_t>(i);
        e.Count = found->Count;
        // The arrays are copied, not moved, because a later map element may name the same old
        // vertex again.
        e.Weights = std::make_unique<float[]>(e.Count);
        e.Transforms = std::make_unique<std::uint32_t[]>(e.Count);
        std::copy_n(found->Weights.get(), e.Count, e.Weights.get());
        std::copy_n(found->Transforms.get(), e.Count, e.Transforms.get());
        remapped.push_back(std::move(e));
    }
    weights_->Entries = std::move(remapped);
    weights_->NumberDeformedVertices = static_cast<std::uint32_t>(weights_->Entries.size());
}

// False tells the caller to leave the bone out, and world is then untouched.
bool j4ClusterMesh::GetBoneWorldMatrix(std::int32_t bone, Matrix4D* world)
{
    if (bone < 0 || bone >= nTransforms) {
        return false;
    }
    j4Base* node = pTransformArray[bone].Get();
    if (node == nullptr || !node->IsA(j4TypeHierarchyBase)) {
        return false;  // unresolved, or not a transform: it moves nothing
    }
    *world = static_cast<j4HierarchyBase*>(node)->WorldTransformMatrix;
    return true;
}

void j4ClusterMesh::Deform()
{
    const std::uint32_t n = VerticesAmount;
    if (Positions[0] == nullptr || Positions[1] == nullptr) {
        return;
    }
    const bool normals = Normals[0] != nullptr && Normals[1] != nullptr;
    // Equal counts are taken to mean that each vertex has an entry to write it, so the copy is
    // spared.
    if (n != weights_->NumberDeformedVertices) {
        // Vertices that no entry names keep their input.
        std::memcpy(Positions[1], Positions[0], n * sizeof(Vector3D));
        if (normals) {
            std::memcpy(Normals[1], Normals[0], n * sizeof(Vector3D));
        }
    }
    const auto bones = static_cast<std::size_t>(nTransforms);
    // resize can keep matrices from the previous call, so skin_[t] has a meaning only where
    // usable_[t] is 1.
    skin_.resize(bones);
    usable_.assign(bones, 0);
    const Matrix4D inverseGeometry = Matrix4D::Inverse(GeometryMatrix);
    for (std::size_t t = 0; t < bones; ++t) {
        Matrix4D world;
        if (t < weights_->Influences.size() && weights_->Influences[t] != 0 &&
            GetBoneWorldMatrix(static_cast<std::int32_t>(t), &world)) {
            // GeometryMatrix takes a vertex into the space the bind matrix expects, and its
            // inverse brings the result back after the bone's current world matrix. If world is
            // the inverse of the bind matrix, the whole product is identity and the bone moves
            // nothing.
            const Matrix4D bind = Matrix4D::Multiply(weights_->BindMatrices[t], GeometryMatrix);
            skin_[t] = Matrix4D::Multiply(inverseGeometry, Matrix4D::Multiply(world, bind));
            usable_[t] = 1;
        }
    }
    j4ClusterSkinWorker worker;
    worker.VertexCount = static_cast<std::int32_t>(n);
    worker.NumberDeformedVertices = static_cast<std::uint32_t>(weights_->Entries.size());
    worker.BoneCount = nTransforms;
    worker.SkinMatrices = skin_.data();
    worker.BoneUsable = usable_.data();
    worker.InPositions = Positions[0];
    worker.InNormals = normals ? Normals[0] : nullptr;
    worker.Entries = weights_->Entries.data();
    worker.OutPositions = Positions[1];
    worker.OutNormals = normals ? Normals[1] : nullptr;
    worker.Execute();
    // The worker wrote to buffer 1; the swap brings the result to index 0, which is why the
    // normalisation below works on Normals[0] and must come after it.
    SwapPositionBuffers();
    if (normals) {
        SwapNormalBuffers();
        Vector3D::NormalizeArray(Normals[0], Normals[0], static_cast<int>(n));
    }
}

// The box is built from world-space origins, not vertices, so it does not depend on Deform having
// run. Origins (0, 1, 0) and (2, 3, -1) give min (0, 1, -1) and max (2, 3, 0); with no usable bone
// the box stays inverted.
void j4ClusterMesh::GetBounds(float box[6])
{
    constexpr float kEmpty = 2147483648.0f;
    Vector3D lo{kEmpty, kEmpty, kEmpty}, hi{-kEmpty, -kEmpty, -kEmpty};
    auto add = [&](const Matrix4D& world) {
        const Vector3D p{world.m[12], world.m[13], world.m[14]};
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    };
    for (std::int32_t t = 0; t < nTransforms; ++t) {
        Matrix4D world;
        if (!GetBoneWorldMatrix(t, &world)) {
            continue;
        }
        add(world);
        // A joint under a bone (the end of a limb) reaches further than the bone.
        j4Base* node = pTransformArray[t].Get();
        if (node == nullptr || !node->IsA(j4TypeHierarchyBase)) {
            continue;
        }
        auto* bone = static_cast<j4HierarchyBase*>(node);
        const std::int32_t children = bone->GetChildCount();
        for (std::int32_t i = 0; i < children; ++i) {
            j4HierarchyBase* child = bone->GetChild(i);
            if (child != nullptr && child->IsA(j4TypeJoint)) {
                add(child->WorldTransformMatrix);
            }
        }
    }
    box[0] = lo.x;
    box[1] = lo.y;
    box[2] = lo.z;
    box[3] = hi.x;
    box[4] = hi.y;
    box[5] = hi.z;
}

j4Base* j4Cluster::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Cluster;
}

// The new node is made here because the inherited Clone would create a plain j4ClusterMesh for a
// null target.
j4Base* j4Cluster::Clone(j4Base* target)
{
    return j4ClusterMesh::Clone(target ? target : new j4Cluster);
}
