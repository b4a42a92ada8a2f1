/*
 * Adds weighted shape offsets to a mesh's working vertices and then renormalises the normals. The
 * offsets sit in one reference-counted set that clones share, while each clone has its own weight
 * array, so the two lengths can differ and Deform and Write go by the smaller. Read replaces the
 * shared set instead of editing it, and Clone trades the copy's own set for a reference to the
 * source's. Deform hands one target at a time to a worker that adds in place, so the working
 * arrays must hold the undeformed shape on entry.
 */
#include "engine/render/j4BlendMesh.h"

#include <algorithm>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4BlendMeshWorker.h"
#include "platform/debug.h"

// Shapes below the new count survive and those above it are freed, for every clone that shares
// this set. New slots have count 0 and null arrays, which Deform and Write both accept.
void j4BlendTargets::Resize(std::int32_t count)
{
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    NumberTargetMeshes = static_cast<std::int32_t>(n);
    TargetVertexCounts.resize(n, 0);
    TargetVertexPositions.resize(n);
    TargetVertexNormals.resize(n);
}

j4BlendMesh::j4BlendMesh()
    : targets_(new j4BlendTargets)
{
    ChangeFlags = DeformPositions | DeformNormals | DeformRefill;
}

j4BlendMesh::~j4BlendMesh()
{
    delete[] WeightArray;
    targets_->Release();
}

j4Base* j4BlendMesh::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4BlendMesh;
}

void j4BlendMesh::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    // No count attribute: the count lives in the shared targets.
    table.Add("WeightArray", AttributeFloatPointer, &AttributeField<&j4BlendMesh::WeightArray>);
}

// Old weights are dropped, not carried over, and a raw pointer to the former array dangles
// afterwards. For n of 0 or less the array stays null, so users must go by weightCount_.
void j4BlendMesh::SetWeights(std::int32_t n)
{
    delete[] WeightArray;
    WeightArray = nullptr;
    weightCount_ = std::max(n, 0);
    if (weightCount_ > 0) {
        WeightArray = new float[static_cast<std::size_t>(weightCount_)]();
    }
}

// Only the calling clone gets a matching weight array. If another clone has 2 weights and the
// shared count goes to 5, that clone still deforms with the first 2 targets.
void j4BlendMesh::SetNumberTargets(std::int32_t n)
{
    targets_->Resize(n);
    SetWeights(n);
}

bool j4BlendMesh::Read(j4GraphReader* reader)
{
    if (!j4DeformerNode::Read(reader) || !reader->BeginSection("BLEND_MESH_ATTRIBUTES")) {
        return false;
    }
    // A fresh set of targets: a clone that shared the old ones keeps them.
    targets_->Release();
    targets_ = new j4BlendTargets;
    std::int32_t count = 0;
    if (!reader->ReadCount("NumberTargetMeshes", &count, sizeof(float))) {
        // The targets are fresh and empty at this point, so dropping the weights too keeps both
        // counts at 0 after the failure.
        SetWeights(0);
        return false;
    }
    SetWeights(count);
    targets_->Resize(count);
    bool ok = count == 0 || reader->Read("WeightArray", WeightArray, count);
    // All targets have the same vertex count in the file. With 3 targets a vertex takes 3 * 24 =
    // 72 bytes; the floor of 1 keeps the element size above 0 when there are no targets.
    std::int32_t vertices = 0;
    // Every target holds its positions and normals: 24 bytes a vertex each.
    ok = ok && reader->ReadCount("NumberTargetVertices", &vertices,
                                 std::max<std::size_t>(1, 2 * sizeof(Vector3D) * static_cast<std::size_t>(count)));
    NumberTargetVertices = ok ? vertices : 0;
    for (std::int32_t i = 0; ok && i < count; ++i) {
        const auto n = static_cast<std::size_t>(vertices);
        // Each pair is read into local arrays and stored only when both have arrived, so a failed
        // target keeps count 0 and null offsets while those before it stay filled.
        auto positions = std::make_unique<Vector3D[]>(n);
        auto normals = std::make_unique<Vector3D[]>(n);
        ok = (vertices == 0 || reader->Read("TargetVertexPositions", positions.get(), vertices)) &&
             (vertices == 0 || reader->Read("TargetVertexNormals", normals.get(), vertices));
        if (ok) {
            targets_->TargetVertexCounts[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(vertices);
            targets_->TargetVertexPositions[static_cast<std::size_t>(i)] = std::move(positions);
            targets_->TargetVertexNormals[static_cast<std::size_t>(i)] = std::move(normals);
        }
    }
    if (!ok) {
        plat::DebugPrintf("j4BlendMesh::Read: %s: bad target data\n", NodeName.Text() ? NodeName.Text() : "");
        return false;
    }
    return reader->EndSection();
}

bool j4BlendMesh::Write(j4GraphWriter* writer)
{
    // Each call stands before "&& ok", so a failure is remembered in the result but does not stop
    // the later writes.
    bool ok = j4DeformerNode::Write(writer);
    ok = writer->BeginSection("BLEND_MESH_ATTRIBUTES") && ok;
    const std::int32_t count = targets_->NumberTargetMeshes;
    ok = writer->Write("NumberTargetMeshes", &count, 1) && ok;
    // A clone with fewer weights than targets writes 0 for the rest.
    std::vector<float> weights(static_cast<std::size_t>(count), 0.0f);
    std::copy_n(WeightArray, std::min(count, weightCount_), weights.begin());
    ok = (count == 0 || writer->Write("WeightArray", weights.data(), count)) && ok;
    ok = writer->Write("NumberTargetVertices", &NumberTargetVertices, 1) && ok;
    const auto n = static_cast<std::size_t>(std::max(NumberTargetVertices, 0));
    std::vector<Vector3D> padded;
    for (std::int32_t i = 0; i < count && n > 0; ++i) {
        const auto t = static_cast<std::size_t>(i);
        // Every target is written with NumberTargetVertices entries, zero past what it holds.
        for (const auto* source : {&targets_->TargetVertexPositions[t], &targets_->TargetVertexNormals[t]}) {
            padded.assign(n, Vector3D::Zero);
            if (*source) {
                std::copy_n(source->get(), std::min<std::size_t>(n, targets_->TargetVertexCounts[t]), padded.begin());
            }
            const char* name = source == &targets_->TargetVertexPositions[t] ? "TargetVertexPositions"
                                                                              : "TargetVertexNormals";
            ok = writer->Write(name, padded.data(), static_cast<int>(n)) && ok;
        }
    }
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4BlendMesh::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4BlendMesh*>(target) : new j4BlendMesh;
    j4DeformerNode::Clone(copy);
    copy->NumberTargetVertices = NumberTargetVertices;
    copy->SetWeights(weightCount_);
    std::copy_n(WeightArray, weightCount_, copy->WeightArray);
    // Each clone owns one reference, paid back in its destructor, so taking the source's set means
    // releasing the one the copy held.
    if (copy->targets_ != targets_) {
        targets_->AddRef();
        copy->targets_->Release();
        copy->targets_ = targets_;
    }
    return copy;
}

void j4BlendMesh::Deform()
{
    Vector3D* positions = Positions[0];
    Vector3D* normals = Normals[0];
    const std::int32_t targets = std::min(weightCount_, targets_->NumberTargetMeshes);
    j4BlendMeshWorker worker;
    // Contributions add up: x = 1 with offsets 2 and 4 at weights 0.5 and 0.25 ends at 1 + 1 + 1 =
    // 3.
    for (std::int32_t i = 0; i < targets; ++i) {
        const auto t = static_cast<std::size_t>(i);
        worker.Count = static_cast<std::int32_t>(std::min(VerticesAmount, targets_->TargetVertexCounts[t]));
        worker.Weight = WeightArray[i];
        worker.TargetPositions = targets_->TargetVertexPositions[t].get();
        worker.TargetNormals = targets_->TargetVertexNormals[t].get();
        worker.OutPositions = positions;
        worker.OutNormals = normals;
        worker.Accumulate = true;
        worker.Execute();
    }
    // Weighted offsets change a normal's length, so rescaling waits until the last target is in;
    // doing it after each target would alter the blend.
    if (normals != nullptr) {
        Vector3D::NormalizeArray(normals, normals, static_cast<int>(VerticesAmount));
    }
}

void j4BlendMesh::GetBounds(float box[6])
{
    Vector3D lo{1e10f, 1e10f, 1e10f}, hi{-1e10f, -1e10f, -1e10f};
    if (const Vector3D* p = Positions[0]) {
        for (std::uint32_t j = 0; j < VerticesAmount; ++j) {
            // The running bound is the first argument, so a not-a-number coordinate compares false
            // and is passed over. With no vertices the box stays inverted, min above max.
            lo = {std::min(lo.x, p[j].x), std::min(lo.y, p[j].y), std::min(lo.z, p[j].z)};
            hi = {std::max(hi.x, p[j].x), std::max(hi.y, p[j].y), std::max(hi.z, p[j].z)};
        }
    }
    box[0] = lo.x;
    box[1] = lo.y;
    box[2] = lo.z;
    box[3] = hi.x;
    box[4] = hi.y;
    box[5] = hi.z;
}
