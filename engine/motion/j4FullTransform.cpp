/*
 * Builds a local matrix from translate, rotate and scale plus a shear, two pivots and an extra
 * rotation, and carries those added fields through the attribute table, the graph streams and
 * cloning. An evaluation runs the hierarchy base first, then, when the node is flagged as changed,
 * gathers the fields into one parts record and stores the composed product in TransformMatrix. The
 * table, stream and clone methods call the j4Transform version before handling the fields added
 * here.
 */
#include "engine/motion/j4FullTransform.h"

#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/motion/TransformComposition.h"

// Gives null when the allocation fails, so the caller has to test the result.
j4Base* j4FullTransform::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4FullTransform;
}

void j4FullTransform::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    table.Add("Shear", AttributeVector3D, &AttributeField<&j4FullTransform::Shear>);
    table.Add("RotatePivot", AttributeVector3D, &AttributeField<&j4FullTransform::RotatePivot>);
    table.Add("RotatePivotTranslate", AttributeVector3D, &AttributeField<&j4FullTransform::RotatePivotTranslate>);
    table.Add("ScalePivot", AttributeVector3D, &AttributeField<&j4FullTransform::ScalePivot>);
    table.Add("ScalePivotTranslate", AttributeVector3D, &AttributeField<&j4FullTransform::ScalePivotTranslate>);
    table.Add("RotateAxis", AttributeVector3D, &AttributeField<&j4FullTransform::RotateAxis>);
}

// Calls the hierarchy base directly, stepping over j4Transform::SetTime, because the matrix is
// built here from more parts. An unchanged node keeps the TransformMatrix it has.
void j4FullTransform::SetTime(float time)
{
    j4HierarchyBase::SetTime(time);
    if (Flags & FlagChanged) {
        ComposeLocalMatrix();
    }
}

void j4FullTransform::ComposeLocalMatrix()
{
    const int order = static_cast<int>(RotateOrder);
    j4FullTransformParts parts;
    parts.translate = Translate;
    parts.rotatePivot = RotatePivot;
    parts.rotatePivotTranslate = RotatePivotTranslate;
    parts.scalePivot = ScalePivot;
    parts.scalePivotTranslate = ScalePivotTranslate;
    parts.shear = Shear;
    parts.scale = Scale;
    // In quaternion mode Rotate is left as it is.
    parts.rotation = RotateType == RotateByQuaternion ? j4Quaternion::ToMatrix4D(Quaternion)
                                                      : Matrix4D::FromEulerAngles(Rotate.x, Rotate.y, Rotate.z, order);
    // RotateAxis is given as angles even in quaternion mode, and shares RotateOrder with Rotate.
    parts.rotateAxis = Matrix4D::FromEulerAngles(RotateAxis.x, RotateAxis.y, RotateAxis.z, order);
    TransformMatrix = ComposeFullTransform(parts);
}

bool j4FullTransform::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    j4Transform::DrawAttributesText(x, y, device);
    DrawTextLine(x, y, device, "FULL_TRANSFORM_ATTRIBUTES", nullptr);
    return true;
}

bool j4FullTransform::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("TRANSLATE_ROTATE_PIVOT_ATTRIBUTES");
    reader->Read("Shear", &Shear, 1);
    reader->Read("RotatePivot", &RotatePivot, 1);
    reader->Read("RotatePivotTranslate", &RotatePivotTranslate, 1);
    reader->Read("ScalePivot", &ScalePivot, 1);
    reader->Read("ScalePivotTranslate", &ScalePivotTranslate, 1);
    reader->Read("RotateAxis", &RotateAxis, 1);
    reader->EndSection();
    return true;
}

bool j4FullTransform::Write(j4GraphWriter* writer)
{
    // Each call stands to the left of "&& ok", so it still runs after an earlier failure: the
    // section gets closed, and one failed write makes the result false.
    bool ok = j4Transform::Write(writer);
    ok = writer->BeginSection("TRANSLATE_ROTATE_PIVOT_ATTRIBUTES") && ok;
    ok = writer->Write("Shear", &Shear, 1) && ok;
    ok = writer->Write("RotatePivot", &RotatePivot, 1) && ok;
    ok = writer->Write("RotatePivotTranslate", &RotatePivotTranslate, 1) && ok;
    ok = writer->Write("ScalePivot", &ScalePivot, 1) && ok;
    ok = writer->Write("ScalePivotTranslate", &ScalePivotTranslate, 1) && ok;
    ok = writer->Write("RotateAxis", &RotateAxis, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4FullTransform::Clone(j4Base* target)
{
    // A given target must already be a j4FullTransform, since the cast is unchecked; null makes a
    // new node.
    auto* copy = target ? static_cast<j4FullTransform*>(target) : new j4FullTransform;
    j4Transform::Clone(copy);
    copy->Shear = Shear;
    copy->RotatePivot = RotatePivot;
    copy->RotatePivotTranslate = RotatePivotTranslate;
    copy->ScalePivot = ScalePivot;
    copy->ScalePivotTranslate = ScalePivotTranslate;
    copy->RotateAxis = RotateAxis;
    return copy;
}
