/*
 * Holds the state that drawing nodes share, carries it through files, attributes and clones, and
 * sets the renderer up before a shape draws. UpdateWorldTransform takes over the parent's matrix,
 * adds the shape's box to the caller's and empties the influence list, so lights have to be
 * attached again between that update and BeginRender. BeginRender then loads the matrix, those
 * lights and the culling mode. The shadow and visibility switches are only stored here.
 */
#include "engine/render/j4Shape.h"

#include <algorithm>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Renderer.h"

namespace {

// A name's position is the value it stands for, so both lists must keep the order of their enums;
// the null pointer ends each list.
const char* const kCullModeNames[] = {"None", "CullBackFace", "CullFrontFace", nullptr};
const char* const kShadowTypeNames[] = {"None", "Planar", "Conformal", nullptr};

}  // namespace

j4Base* j4Shape::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Shape;
}

void j4Shape::InitAttributeTable(j4AttributeTable& table)
{
    j4HierarchyBase::InitAttributeTable(table);
    table.Add("CullMode", AttributeLong, &AttributeField<&j4Shape::CullMode>);
    table.Add("VisibleInReflections", AttributeBool, &AttributeField<&j4Shape::VisibleInReflections>);
    table.Add("VisibleInRefractions", AttributeBool, &AttributeField<&j4Shape::VisibleInRefractions>);
    table.Add("CastsShadow", AttributeBool, &AttributeField<&j4Shape::CastsShadow>);
    table.Add("RecievesShadow", AttributeBool, &AttributeField<&j4Shape::RecievesShadow>);
    table.Add("ReceivesShadowType", AttributeLong, &AttributeField<&j4Shape::ReceivesShadowType>);
}

bool j4Shape::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    j4HierarchyBase::DrawAttributesText(x, y, device);
    DrawTextLine(x, y, device, "SHAPE_ATTRIBUTES", nullptr);
    return true;
}

bool j4Shape::Read(j4GraphReader* reader)
{
    j4HierarchyBase::Read(reader);
    reader->BeginSection("SHAPE_ATTRIBUTES");
    reader->ReadEnum("CullMode", &CullMode, kCullModeNames, 1);
    reader->Read("VisibleInReflections", &VisibleInReflections, 1);
    reader->Read("VisibleInRefractions", &VisibleInRefractions, 1);
    reader->Read("CastsShadow", &CastsShadow, 1);
    reader->Read("RecievesShadow", &RecievesShadow, 1);
    reader->ReadEnum("ReceivesShadowType", &ReceivesShadowType, kShadowTypeNames, 1);
    reader->EndSection();
    // Values past the names (binary files) are no culling and no shadow.
    if (CullMode > CullFrontface) {
        CullMode = CullNone;
    }
    // The field is unsigned, so one upper test also catches a negative number: -1 arrives as
    // 4294967295 and becomes ReceivesShadowNone.
    if (ReceivesShadowType > ReceivesShadowConformal) {
        ReceivesShadowType = ReceivesShadowNone;
    }
    return true;
}

bool j4Shape::Write(j4GraphWriter* writer)
{
    bool ok = j4HierarchyBase::Write(writer);
    // The call stands before "&& ok" so that it runs even after an earlier failure; the section
    // keeps its layout and one failed step still makes the result false.
    ok = writer->BeginSection("SHAPE_ATTRIBUTES") && ok;
    ok = writer->WriteEnum("CullMode", &CullMode, kCullModeNames, 1) && ok;
    ok = writer->Write("VisibleInReflections", &VisibleInReflections, 1) && ok;
    ok = writer->Write("VisibleInRefractions", &VisibleInRefractions, 1) && ok;
    ok = writer->Write("CastsShadow", &CastsShadow, 1) && ok;
    ok = writer->Write("RecievesShadow", &RecievesShadow, 1) && ok;
    ok = writer->WriteEnum("ReceivesShadowType", &ReceivesShadowType, kShadowTypeNames, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4Shape::Clone(j4Base* target)
{
    // A derived class passes its own new object as target, which must therefore be a j4Shape; with
    // null a plain shape is made.
    auto* copy = target ? static_cast<j4Shape*>(target) : new j4Shape;
    j4HierarchyBase::Clone(copy);
    copy->CullMode = CullMode;
    copy->VisibleInReflections = VisibleInReflections;
    copy->VisibleInRefractions = VisibleInRefractions;
    copy->CastsShadow = CastsShadow;
    copy->RecievesShadow = RecievesShadow;
    copy->ReceivesShadowType = ReceivesShadowType;
    return copy;
}

bool j4Shape::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force)
{
    const bool changed = (Flags & FlagChanged) != 0 || force;
    if (changed) {
        WorldTransformMatrix = parent;
    }
    // The box is merged even when the matrix did not change, because the accumulator belongs to
    // the caller and would otherwise miss this shape.
    const j4BoundingBox world = j4BoundingBox::Transform(WorldTransformMatrix, GetBox());
    j4BoundingBox::Merge(accumulator, world.min.x, world.min.y, world.min.z, world.max.x, world.max.y, world.max.z);
    ClearInfluenceNodes();
    // Cleared only after the flag has been read into changed, which the caller still receives.
    Flags &= ~FlagChanged;
    return changed;
}

void j4Shape::Render(j4Renderer* renderer, int pass, int cull)
{
    BeginRender(renderer, pass, cull);
}

void j4Shape::BeginRender(j4Renderer* renderer, int, int)
{
    renderer->ApplyModelView();
    // After the lights the hierarchy above loaded; past the eighth every
    // light reuses the last index.
    std::int32_t count = renderer->GetSavedLightCount();
    // The list is bounded by the array size as well as by its own count, and entries that are
    // empty or not lights are passed over.
    for (int i = 0; i < nInfluenceNodes && i < kMaxInfluenceNodes; ++i) {
        j4Base* node = InfluenceNodeArray[i].Get();
        if (!node || !node->IsA(j4TypeLight)) {
            continue;
        }
        auto* light = static_cast<j4Light*>(node);
        // An off light (one that casts shadows still reaches its shapes)
        // loads nothing, so it takes no light index either.
        if (light->IsLit()) {
            // With 6 saved lights and 3 lit ones here, the indices are 6, 7 and 7: count stops at
            // 8, and the third light replaces the second.
            light->ApplyToRenderer(renderer, std::min(count, MaxLights - 1));
            if (count < MaxLights) {
                ++count;
            }
        }
    }
    // A shape without lights of its own still drops any that an earlier
    // shape loaded after its ancestors' ones: only the lights that reach a
    // shape may light it.
    if (nInfluenceNodes > 0 || renderer->GetLightCount() > count) {
        // With 2 saved lights and one lit light here, count is 3, so index 3 and up go off. The
        // ancestors' lights lie below count and stay on.
        renderer->DisableLightsFrom(count);
    }
    renderer->SetCullMode(static_cast<std::int32_t>(CullMode));
}

bool j4Shape::VisitInFrustum(j4VisitCallback callback, const j4ViewVolume&, const Matrix4D&, void* argument)
{
    return callback(this, argument);
}

bool j4Shape::VisitInSphere(j4VisitCallback callback, const j4BoundingSphere&, void* argument)
{
    return callback(this, argument);
}

bool j4Shape::VisitInBox(j4VisitCallback callback, const j4BoundingBox&, void* argument)
{
    return callback(this, argument);
}

// Writes six floats, the minimum corner and then the maximum, using the matrix of the last update.
void j4Shape::GetBoundingBox(float* out)
{
    const j4BoundingBox world = j4BoundingBox::Transform(WorldTransformMatrix, GetBox());
    out[0] = world.min.x;
    out[1] = world.min.y;
    out[2] = world.min.z;
    out[3] = world.max.x;
    out[4] = world.max.y;
    out[5] = world.max.z;
}
