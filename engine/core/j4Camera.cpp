/*
 * Turns a horizontal field of view and an aspect ratio into a symmetric view volume, and passes
 * the angles, depth distances, world matrix and mask to a renderer. The setters recompute the
 * derived values at once; other changes are picked up by SetTime when FlagChanged is set.
 * UpdateWorldTransform clears that flag, so within a frame it has to run after SetTime, and before
 * Apply, which hands over the matrix it leaves behind. Read, Write and Clone carry the derived
 * values along with their sources instead of recomputing them.
 */
#include "engine/core/j4Camera.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4Renderer.h"

namespace {

// Degrees to radians, halved: the double nearest to single-precision pi
// divided by 360.
constexpr double kHalfDegree = 0.008726646502812704;

}  // namespace

// Gives null instead of throwing when memory runs out; the flags argument is ignored.
j4Base* j4Camera::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Camera;
}

// The entries name the fields and not the setters, so a value stored through the table relies on
// SetTime finding FlagChanged to bring the extents up to date.
void j4Camera::InitAttributeTable(j4AttributeTable& table)
{
    j4HierarchyBase::InitAttributeTable(table);
    table.Add("HorizontalFOV", AttributeFloat, &AttributeField<&j4Camera::HorizontalFOV>);
    table.Add("VerticalFOV", AttributeFloat, &AttributeField<&j4Camera::VerticalFOV>);
    table.Add("AspectRatio", AttributeFloat, &AttributeField<&j4Camera::AspectRatio>);
    table.Add("XMin", AttributeFloat, &AttributeField<&j4Camera::XMin>);
    table.Add("XMax", AttributeFloat, &AttributeField<&j4Camera::XMax>);
    table.Add("YMin", AttributeFloat, &AttributeField<&j4Camera::YMin>);
    table.Add("YMax", AttributeFloat, &AttributeField<&j4Camera::YMax>);
    table.Add("ZNear", AttributeFloat, &AttributeField<&j4Camera::ZNear>);
    table.Add("ZFar", AttributeFloat, &AttributeField<&j4Camera::ZFar>);
    table.Add("pFilterTexture", AttributeBaseNodePointer, &AttributeField<&j4Camera::FilterTexture>);
    table.Add("StencilTestValue", AttributeLong, &AttributeField<&j4Camera::StencilTestValue>);
    table.Add("StencilTest", AttributeLong, &AttributeField<&j4Camera::StencilTest>);
}

void j4Camera::UpdateDerivedValues()
{
    // An aspect of 0 (or below) has no vertical field of view; the last one
    // is kept rather than an infinite one.
    if (AspectRatio > 0.0f) {
        // The ratio divides the angles, not the extents: 90 degrees at a ratio of 1.5 gives 60
        // degrees. This must come before YMax, which is computed from the new angle.
        VerticalFOV = HorizontalFOV / AspectRatio;
    }
    // Half the angle's tangent is the half width at distance 1: 90 degrees gives 1, and the 60
    // degrees above give a YMax of about 0.577. The tangent is taken in double and narrowed at the
    // end.
    XMax = static_cast<float>(std::tan(HorizontalFOV * kHalfDegree));
    XMin = -XMax;
    YMax = static_cast<float>(std::tan(VerticalFOV * kHalfDegree));
    YMin = -YMax;
}

void j4Camera::SetHorizontalFOV(float degrees)
{
    HorizontalFOV = degrees;
    UpdateDerivedValues();
}

void j4Camera::SetAspectRatio(float ratio)
{
    AspectRatio = ratio;
    UpdateDerivedValues();
}

void j4Camera::SetFarExtent(float distance)
{
    const float d = std::fabs(distance);
    // The far distance is stored negative whichever sign came in: 100 and -100 both give -100.
    ZFar = -d;
    BoundingBoxMin = {-d, -d, -d};
    BoundingBoxMax = {d, d, d};
    BoundingSphereCentroid = {0, 0, 0};
    // The sphere encloses the cube, so its radius is the half diagonal, d times the square root of
    // 3: about 173.2 for a distance of 100.
    BoundingSphereRadius = d * 1.7320508f;
}

void j4Camera::Apply(j4Renderer* renderer)
{
    // The projection is described by the two angles; the extents are not passed on.
    renderer->SetPerspective(HorizontalFOV, VerticalFOV, ZNear, ZFar);
    renderer->SetCameraMatrix(&WorldTransformMatrix);
    renderer->SetRenderMask(CameraRenderMask);
}

void j4Camera::SetTime(float time)
{
    // The base update goes first, so that a FlagChanged raised during it is seen by the test below
    // in the same call.
    j4HierarchyBase::SetTime(time);
    if (Flags & FlagChanged) {
        UpdateDerivedValues();
    }
}

bool j4Camera::CollectSpecialNode(j4NodeListEntry*&)
{
    // The list head is left untouched.
    return true;
}

bool j4Camera::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox&, bool force)
{
    // With neither the flag nor force, the matrix and the box keep their last values and the
    // caller gets false.
    const bool changed = (Flags & FlagChanged) || force;
    if (changed) {
        WorldTransformMatrix = parent;
        // The camera's matrix carries no scale.
        for (int column = 0; column < 3; ++column) {
            // Each axis is four consecutive floats, and its length comes from the first three. The
            // loop stops before m[12], so the last four floats stay exactly the parent's.
            float* axis = &WorldTransformMatrix.m[column * 4];
            const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
            // An axis of length 0 is left alone, as dividing by it would give no usable numbers.
            // An axis of (0, 2, 0) becomes (0, 1, 0).
            if (length != 1.0f && length > 0.0f) {
                for (int k = 0; k < 4; ++k) {
                    axis[k] /= length;
                }
            }
        }
        // The box of SetFarExtent, without changing ZFar.
        const float d = std::fabs(ZFar);
        BoundingBoxMin = {-d, -d, -d};
        BoundingBoxMax = {d, d, d};
        BoundingSphereCentroid = {0, 0, 0};
        BoundingSphereRadius = d * 1.7320508f;
    }
    ClearInfluenceNodes();
    // Cleared even when force caused the update; a later SetTime recomputes the extents only if
    // the flag is raised again.
    Flags &= ~FlagChanged;
    return changed;
}

bool j4Camera::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    j4HierarchyBase::DrawAttributesText(x, y, device);
    DrawTextLine(x, y, device, "CAMERA_ATTRIBUTES", nullptr);
    const struct {
        const char* label;
        float value;
    } lines[] = {{"HorizontalFOV", HorizontalFOV}, {"VerticalFOV", VerticalFOV}, {"AspectRatio", AspectRatio},
                 {"XMin", XMin}, {"XMax", XMax}, {"YMin", YMin}, {"YMax", YMax}, {"ZNear", ZNear}, {"ZFar", ZFar}};
    char text[64];
    for (const auto& line : lines) {
        // The longest finite float needs 45 characters in this format (sign, 39 digits, point, 4
        // decimals), so 64 bytes hold it.
        std::snprintf(text, sizeof text, "%.4f", line.value);
        DrawTextLine(x, y, device, line.label, text);
    }
    return true;
}

bool j4Camera::Read(j4GraphReader* reader)
{
    // Follows the order of Write: the base's part first, then this section with the same names.
    j4HierarchyBase::Read(reader);
    reader->BeginSection("CAMERA_ATTRIBUTES");
    reader->Read("HorizontalFOV", &HorizontalFOV, 1);
    reader->Read("VerticalFOV", &VerticalFOV, 1);
    reader->Read("AspectRatio", &AspectRatio, 1);
    reader->Read("XMin", &XMin, 1);
    reader->Read("XMax", &XMax, 1);
    reader->Read("YMin", &YMin, 1);
    reader->Read("YMax", &YMax, 1);
    reader->Read("ZNear", &ZNear, 1);
    reader->Read("ZFar", &ZFar, 1);
    reader->Read("FilterTexture", &FilterTexture, 1);
    reader->EndSection();
    return true;
}

bool j4Camera::Write(j4GraphWriter* writer)
{
    bool ok = j4HierarchyBase::Write(writer);
    // The call stands left of && so that it runs even after an earlier failure; ok, once false,
    // stays false. Swapping the operands would skip the remaining entries and the EndSection.
    ok = writer->BeginSection("CAMERA_ATTRIBUTES") && ok;
    ok = writer->Write("HorizontalFOV", &HorizontalFOV, 1) && ok;
    ok = writer->Write("VerticalFOV", &VerticalFOV, 1) && ok;
    ok = writer->Write("AspectRatio", &AspectRatio, 1) && ok;
    ok = writer->Write("XMin", &XMin, 1) && ok;
    ok = writer->Write("XMax", &XMax, 1) && ok;
    ok = writer->Write("YMin", &YMin, 1) && ok;
    ok = writer->Write("YMax", &YMax, 1) && ok;
    ok = writer->Write("ZNear", &ZNear, 1) && ok;
    ok = writer->Write("ZFar", &ZFar, 1) && ok;
    ok = writer->Write("FilterTexture", &FilterTexture, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4Camera::Clone(j4Base* target)
{
    // A given target must really be a j4Camera, since the cast does not check it.
    auto* copy = target ? static_cast<j4Camera*>(target) : new j4Camera;
    j4HierarchyBase::Clone(copy);
    copy->HorizontalFOV = HorizontalFOV;
    copy->VerticalFOV = VerticalFOV;
    copy->AspectRatio = AspectRatio;
    copy->XMin = XMin;
    copy->XMax = XMax;
    copy->YMin = YMin;
    copy->YMax = YMax;
    copy->ZNear = ZNear;
    copy->ZFar = ZFar;
    copy->FilterTexture.CopyFrom(FilterTexture);
    // The stencil values and the mask are not in the file section, so a clone carries more than a
    // Write and Read would. Active is not copied.
    copy->StencilTestValue = StencilTestValue;
    copy->StencilTest = StencilTest;
    copy->CameraRenderMask = CameraRenderMask;
    return copy;
}
