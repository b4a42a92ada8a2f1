/*
 * Animates a mesh by blending two stored vertex lists into the deformer's second arrays and then
 * swapping those with the working arrays. The lists live in a reference-counted set that a node
 * shares with its clones; SetVertexLists gives one node a new set and leaves the others on the old
 * one. Read and Write must keep the same field order, and both size each list by VerticesAmount,
 * which the base class section has to supply first.
 */
#include "engine/render/j4VertexAnimation.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4AnimVertexWorker.h"
#include "platform/debug.h"

namespace {

// An increment of 4 gives 0.25, and 0 gives 1. The value is taken as unsigned, the form in which
// the file stores it.
float InverseIncrement(std::int32_t increment)
{
    // An increment of 0 counts as 1 (it would make the inverse infinite).
    const auto unsignedIncrement = static_cast<std::uint32_t>(increment);
    return 1.0f / static_cast<float>(unsignedIncrement == 0 ? 1u : unsignedIncrement);
}

}  // namespace

// The node starts with an empty set rather than null, so the other methods use lists_ without a
// null check. No AddRef is made here: the Release in the destructor answers for the creation.
j4AnimVertex::j4AnimVertex()
    : lists_(new j4VertexListSet)
{
    ChangeFlags = DeformPositions | DeformNormals;
}

j4AnimVertex::~j4AnimVertex()
{
    lists_->Release();
}

j4Base* j4AnimVertex::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4AnimVertex;
}

void j4AnimVertex::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("VertexListIndex", AttributeFloat, &AttributeField<&j4AnimVertex::VertexListIndex>);
    table.Add("StartFrame", AttributeLong, &AttributeField<&j4AnimVertex::StartFrame>);
    table.Add("FrameIncrement", AttributeLong, &AttributeField<&j4AnimVertex::FrameIncrement>);
}

void j4AnimVertex::SetVertexLists(std::uint32_t count, std::uint32_t vertices)
{
    auto* set = new j4VertexListSet;
    set->NumberVertexLists = count;
    set->VerticesPerList = vertices;
    for (std::uint32_t i = 0; i < count; ++i) {
        set->Positions.push_back(std::make_unique<Vector3D[]>(vertices));
        set->Normals.push_back(std::make_unique<Vector3D[]>(vertices));
    }
    // The new set is complete before the old one is let go. Clones that still hold the old set
    // keep it alive and see no change.
    lists_->Release();
    lists_ = set;
}

bool j4AnimVertex::Read(j4GraphReader* reader)
{
    if (!j4DeformerNode::Read(reader) || !reader->BeginSection("ANIM_VERTEX_ATTRIBUTES")) {
        return false;
    }
    std::uint32_t count = 0, start = 0, increment = 0;
    // Reading stops at the first failure, and the values not reached stay 0. They are still stored
    // in the fields below, but the lists end up empty and Read returns false.
    bool ok = reader->Read("NumberVertexLists", &count, 1) && reader->Read("StartFrame", &start, 1) &&
              reader->Read("FrameIncrement", &increment, 1);
    StartFrame = static_cast<std::int32_t>(start);
    FrameIncrement = static_cast<std::int32_t>(increment);
    InverseFrameIncrement = InverseIncrement(FrameIncrement);
    // Each list holds VerticesAmount positions and normals: refuse counts
    // the rest of the file cannot hold before allocating for them.
    const std::uint64_t listBytes = std::uint64_t{VerticesAmount} * 2 * sizeof(Vector3D);
    // Dividing the remaining bytes avoids the overflow that count * listBytes could cause, and the
    // zero test protects the division. With 12-byte vectors and 100 vertices a list takes 2400
    // bytes, so 10000 remaining bytes allow 4 lists and a count of 5 is refused.
    if (ok && listBytes != 0 && std::uint64_t{count} > reader->Remaining() / listBytes) {
        plat::DebugPrintf("j4AnimVertex::Read: %u lists of %u vertices exceed the file\n", count, VerticesAmount);
        ok = false;
    }
    SetVertexLists(ok ? count : 0, VerticesAmount);
    for (std::uint32_t i = 0; ok && i < count && VerticesAmount != 0; ++i) {
        const int n = static_cast<int>(VerticesAmount);
        ok = reader->Read(nullptr, lists_->Positions[i].get(), n) && reader->Read(nullptr, lists_->Normals[i].get(), n);
    }
    if (!ok) {
        // Lists that were only partly read are dropped, so Deform finds none and leaves the mesh
        // alone.
        SetVertexLists(0, 0);
        return false;
    }
    return reader->EndSection();
}

bool j4AnimVertex::Write(j4GraphWriter* writer)
{
    bool ok = j4DeformerNode::Write(writer);
    // The call stands before "&& ok" here and below, so each step runs even after an earlier one
    // failed and the section is still closed. The first failure stays in ok to the end.
    ok = writer->BeginSection("ANIM_VERTEX_ATTRIBUTES") && ok;
    // Lists hold VerticesAmount vertices in the file; a set that holds
    // another count is written empty rather than read back wrongly.
    const bool fits = lists_->VerticesPerList == VerticesAmount;
    const std::uint32_t count = fits ? lists_->NumberVertexLists : 0;
    // The cast keeps the bits, and Read casts back, so a negative start frame survives the round
    // trip.
    const auto start = static_cast<std::uint32_t>(StartFrame);
    const auto increment = static_cast<std::uint32_t>(FrameIncrement);
    ok = writer->Write("NumberVertexLists", &count, 1) && ok;
    ok = writer->Write("StartFrame", &start, 1) && ok;
    ok = writer->Write("FrameIncrement", &increment, 1) && ok;
    for (std::uint32_t i = 0; i < count && VerticesAmount != 0; ++i) {
        const int n = static_cast<int>(VerticesAmount);
        ok = writer->Write(nullptr, lists_->Positions[i].get(), n) && ok;
        ok = writer->Write(nullptr, lists_->Normals[i].get(), n) && ok;
    }
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4AnimVertex::Clone(j4Base* target)
{
    // A target that is passed in must be a j4AnimVertex, since the cast is not checked.
    auto* copy = target ? static_cast<j4AnimVertex*>(target) : new j4AnimVertex;
    j4DeformerNode::Clone(copy);
    copy->VertexListIndex = VertexListIndex;
    copy->StartFrame = StartFrame;
    copy->FrameIncrement = FrameIncrement;
    copy->InverseFrameIncrement = InverseFrameIncrement;
    // A target that already shares the set needs no change of count. Otherwise its own set, empty
    // for a new node, is released in exchange for a reference to this one.
    if (copy->lists_ != lists_) {
        lists_->AddRef();
        copy->lists_->Release();
        copy->lists_ = lists_;
    }
    return copy;
}

void j4AnimVertex::Deform()
{
    const j4VertexListSet& set = *lists_;
    if (set.NumberVertexLists == 0 || Positions[0] == nullptr || Positions[1] == nullptr) {
        return;
    }
    const j4VertexListChoice choice = ChooseVertexLists(VertexListIndex, StartFrame, FrameIncrement, set.NumberVertexLists);
    if (choice.BeforeStart) {
        VertexListIndex = 0.0f;
    }
    // The smaller count keeps the worker inside both the lists and the mesh arrays. With 100 mesh
    // vertices and lists of 80, the worker writes 80 and the last 20 are copied below.
    const std::uint32_t count = std::min(VerticesAmount, set.VerticesPerList);
    j4AnimVertexWorker worker;
    worker.Accumulate = false;
    worker.Count = static_cast<std::int32_t>(count);
    worker.PositionsA = set.Positions[choice.ListA].get();
    worker.NormalsA = set.Normals[choice.ListA].get();
    worker.PositionsB = set.Positions[choice.ListB].get();
    worker.NormalsB = set.Normals[choice.ListB].get();
    worker.OutPositions = Positions[1];
    worker.OutNormals = Normals[1];
    worker.Fraction = choice.Fraction;
    worker.Execute();
    // Vertices the lists do not hold keep the working data.
    if (count < VerticesAmount) {
        const std::size_t rest = (VerticesAmount - count) * sizeof(Vector3D);
        // The second arrays become the working ones after the swap, so without this copy the tail
        // would show whatever an earlier pass left there.
        std::memcpy(Positions[1] + count, Positions[0] + count, rest);
        if (Normals[0] != nullptr && Normals[1] != nullptr) {
            std::memcpy(Normals[1] + count, Normals[0] + count, rest);
        }
    }
    SwapPositionBuffers();
    // Normals are exchanged only when both arrays exist; otherwise a null array could become the
    // working one.
    if (Normals[0] != nullptr && Normals[1] != nullptr) {
        SwapNormalBuffers();
    }
}
