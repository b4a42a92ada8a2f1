/*
 * Picks one child by camera distance and forwards drawing and queries to it. Render measures
 * Distance and stores it in the node; ChooseChild compares it with the thresholds, and the segment
 * and box queries reuse the stored value without measuring again. SetThresholds is the one place
 * that fills the threshold array, and it keeps the public count and pointer in step with it, so
 * Read and Clone both go through it.
 */
#include "engine/render/j4LODGroup.h"

#include <cstdio>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeList.h"
#include "engine/render/j4Renderer.h"
#include "platform/debug.h"

j4Base* j4LODGroup::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4LODGroup;
}

// Add returns the entry's index, which is handed to the array attribute so that the table knows
// nLODs holds its length.
void j4LODGroup::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    const std::uint32_t count = table.Add("nLODs", AttributeLong, &AttributeField<&j4LODGroup::NumberLODs>);
    table.Add("LODThresholdArray", AttributeFloatPointer, &AttributeField<&j4LODGroup::LODThresholds>, count);
    table.Add("Distance", AttributeFloat, &AttributeField<&j4LODGroup::Distance>);
}

// A negative count is treated as zero. The public pointer is set again each time because assign
// may move the array.
void j4LODGroup::SetThresholds(const float* values, std::int32_t count)
{
    thresholds_.assign(values, values + (count > 0 ? count : 0));
    NumberLODs = static_cast<std::int32_t>(thresholds_.size());
    LODThresholds = thresholds_.empty() ? nullptr : thresholds_.data();
}

// Walks thresholds and children together and stops at the first threshold above Distance. With
// thresholds 10 and 20 and three children, distance 5 gives the first, exactly 10 the second and
// 25 the third. With only two children, 25 stays on the second, because the walk never goes past
// the last entry.
j4HierarchyBase* j4LODGroup::ChooseChild() const
{
    j4NodeListEntry* entry = pChildListRoot;
    if (!entry) {
        return nullptr;
    }
    const std::int32_t count = ThresholdCount();
    for (std::int32_t k = 0; k < count && Distance >= thresholds_[k] && entry->next; ++k) {
        entry = entry->next;
    }
    return static_cast<j4HierarchyBase*>(entry->node.Get());
}

bool j4LODGroup::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    j4Transform::DrawAttributesText(x, y, device);
    char text[64];
    DrawTextLine(x, y, device, "LOD_GROUP_ATTRIBUTES", nullptr);
    std::snprintf(text, sizeof text, "%d", NumberLODs);
    DrawTextLine(x, y, device, "nLODs", text);
    for (std::int32_t k = 0; k < ThresholdCount(); ++k) {
        std::snprintf(text, sizeof text, "%.4f", thresholds_[k]);
        DrawTextLine(x, y, device, k == 0 ? "LODThresholds" : "", text);
    }
    return true;
}

bool j4LODGroup::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("LOD_GROUP_ATTRIBUTES");
    std::int32_t count = 0;
    if (!reader->ReadCount("NumberLODs", &count, sizeof(float)) || count > kMaxLODs) {
        plat::DebugPrintf("j4LODGroup: %s: the threshold count of %s is refused\n", reader->GetFileName(),
                          NodeName.Text() ? NodeName.Text() : "(unnamed)");
        return false;
    }
    // The values go into a local array first, so a failed read leaves the node's present
    // thresholds as they were.
    std::vector<float> values(static_cast<std::size_t>(count));
    if (count > 0 && !reader->Read("LODThresholds", values.data(), count)) {
        plat::DebugPrintf("j4LODGroup: %s: %d thresholds cannot be read\n", reader->GetFileName(), count);
        return false;
    }
    reader->EndSection();
    SetThresholds(values.data(), count);
    return true;
}

bool j4LODGroup::Write(j4GraphWriter* writer)
{
    bool ok = j4Transform::Write(writer);
    ok = writer->BeginSection("LOD_GROUP_ATTRIBUTES") && ok;
    // The clamped count is written instead of NumberLODs, so the number in the file matches the
    // values that follow even after a script has changed the attribute.
    const std::int32_t count = ThresholdCount();
    ok = writer->Write("NumberLODs", &count, 1) && ok;
    ok = writer->Write("LODThresholds", thresholds_.data(), count) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4LODGroup::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4LODGroup*>(target) : new j4LODGroup;
    j4Transform::Clone(copy);
    // Copying the LODThresholds pointer would leave the clone pointing into this node's array;
    // SetThresholds points it at the clone's own.
    copy->SetThresholds(thresholds_.data(), ThresholdCount());
    copy->Distance = Distance;
    return copy;
}

void j4LODGroup::Render(j4Renderer* renderer, int pass, int cull)
{
    // A hidden group returns before measuring, so later queries go on using the distance from the
    // last visible frame.
    if (Visible == 0) {
        return;
    }
    Matrix4D camera;
    renderer->GetCameraMatrix(&camera);
    const Vector3D eye{camera.m[12], camera.m[13], camera.m[14]};
    Distance = Vector3D::Length(Vector3D::Subtract(eye, BoundingSphereCentroid));
    // Push and pop both stand outside the child test, which keeps the matrix stack balanced for a
    // group without children.
    renderer->PushModelMatrix(&WorldTransformMatrix);
    if (j4HierarchyBase* child = ChooseChild()) {
        child->Render(renderer, pass, cull);
    }
    renderer->PopModelMatrix();
}

// Before the first Render Distance is 0, so with positive thresholds the first child answers.
bool j4LODGroup::IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit)
{
    j4HierarchyBase* child = ChooseChild();
    return child && child->IntersectSegment(x0, y0, z0, x1, y1, z1, hit);
}

bool j4LODGroup::CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly)
{
    j4HierarchyBase* child = ChooseChild();
    return child && child->CollideBox(other, contacts, contactCount, testOnly);
}
