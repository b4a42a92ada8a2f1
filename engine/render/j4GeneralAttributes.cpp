/*
 * Carries the scene-wide switches through the node life cycle: creation, the attribute table
 * scripts use, file input and output, and copying. Read and Write name the same fields in the same
 * order inside one section, and Clone copies that same set, so a new field has to be added to all
 * three.
 */
#include "engine/render/j4GeneralAttributes.h"

#include <new>

#include "engine/core/j4GraphStream.h"

// Gives null when memory runs out, because the allocation does not throw.
j4Base* j4GeneralAttributes::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4GeneralAttributes;
}

// The base entries go in first, which puts these two at the numbers 8 and 9 given in the header.
void j4GeneralAttributes::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("OcclusionMapActive", AttributeBool, &AttributeField<&j4GeneralAttributes::OcclusionMap>);
    table.Add("PVSActive", AttributeBool, &AttributeField<&j4GeneralAttributes::PVS>);
}

// The results of the single reads are dropped, so a file that lacks a field does not make the node
// fail.
bool j4GeneralAttributes::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("GENERAL_ATTRIBUTES");
    reader->Read("OcclusionMap", &OcclusionMap, 1);
    reader->Read("PVS", &PVS, 1);
    reader->Read("VertexLightingActive", &VertexLightingActive, 1);
    reader->Read("DynamicLightingActive", &DynamicLightingActive, 1);
    reader->Read("ShadowMappingActive", &ShadowMappingActive, 1);
    reader->Read("ViewerResolutionX", &ViewerResolutionX, 1);
    reader->Read("ViewerResolutionY", &ViewerResolutionY, 1);
    reader->EndSection();
    return true;
}

// The call stands before "&& ok" so that it still runs after an earlier failure; one failure is
// enough to make the result false.
bool j4GeneralAttributes::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    ok = writer->BeginSection("GENERAL_ATTRIBUTES") && ok;
    ok = writer->Write("OcclusionMap", &OcclusionMap, 1) && ok;
    ok = writer->Write("PVS", &PVS, 1) && ok;
    ok = writer->Write("VertexLightingActive", &VertexLightingActive, 1) && ok;
    ok = writer->Write("DynamicLightingActive", &DynamicLightingActive, 1) && ok;
    ok = writer->Write("ShadowMappingActive", &ShadowMappingActive, 1) && ok;
    ok = writer->Write("ViewerResolutionX", &ViewerResolutionX, 1) && ok;
    ok = writer->Write("ViewerResolutionY", &ViewerResolutionY, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

// A given target must already be a j4GeneralAttributes, since the cast is unchecked.
j4Base* j4GeneralAttributes::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4GeneralAttributes*>(target) : new j4GeneralAttributes;
    j4Base::Clone(copy);
    copy->OcclusionMap = OcclusionMap;
    copy->PVS = PVS;
    copy->VertexLightingActive = VertexLightingActive;
    copy->DynamicLightingActive = DynamicLightingActive;
    copy->ShadowMappingActive = ShadowMappingActive;
    copy->ViewerResolutionX = ViewerResolutionX;
    copy->ViewerResolutionY = ViewerResolutionY;
    return copy;
}
