/*
 * Draws a grid of bicubic patches, choosing how finely each patch edge is divided, and reads and
 * writes the grid's settings. The patch counts govern the rest: index list 0 must supply 16
 * entries per patch and curvature_ one. Curvature is prepared ahead of drawing, measured by
 * ComputePatchCurvature or taken from a file, and Render combines it with the corner depths of the
 * current view. Raising the patch counts calls for a new ComputePatchCurvature, as PatchesFit
 * otherwise finds too few entries and nothing is drawn.
 */
#include "engine/render/j4BezierMesh.h"

#include <algorithm>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4BezierPatchLevels.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Renderer.h"
#include "engine/render/j4Shader.h"
#include "platform/debug.h"

namespace {

const char* const kDegreeNames[] = {"Quadratic", "Cubic", nullptr};
const char* const kFormNames[] = {"Open", "Closed", "Periodic", "Last", nullptr};

// The control vertices of each edge, as the curvature components take them.
constexpr int kEdges[4][4] = {{0, 1, 2, 3}, {12, 13, 14, 15}, {0, 4, 8, 12}, {3, 7, 11, 15}};

}  // namespace

j4Base* j4BezierMesh::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4BezierMesh;
}

j4BezierMesh::j4BezierMesh()
{
    PrimitiveType = PrimitiveBezierMesh;
}

void j4BezierMesh::InitAttributeTable(j4AttributeTable& table)
{
    // The base attributes come first, and the order of the calls fixes the numbers noted beside
    // them: 31 for nUCVs, hence 35 for nUKnots, 37 for UKnotArray and 44 for BezierDegree. A line
    // inserted here would shift those after it.
    j4Mesh::InitAttributeTable(table);
    table.Add("nUCVs", AttributeLong, &AttributeField<&j4BezierMesh::nUCVs>);          // 31
    table.Add("nVCVs", AttributeLong, &AttributeField<&j4BezierMesh::nVCVs>);          // 32
    table.Add("nUPatches", AttributeLong, &AttributeField<&j4BezierMesh::nUPatches>);  // 33
    table.Add("nVPatches", AttributeLong, &AttributeField<&j4BezierMesh::nVPatches>);  // 34
    const std::uint32_t uKnots = table.Add("nUKnots", AttributeLong, &AttributeField<&j4BezierMesh::nUKnots>);
    const std::uint32_t vKnots = table.Add("nVKnots", AttributeLong, &AttributeField<&j4BezierMesh::nVKnots>);
    // The index of nUKnots is passed along to tie the array to its count, so the count must be
    // added first.
    table.Add("UKnotArray", AttributeFloatPointer, &AttributeField<&j4BezierMesh::UKnotArray>, uKnots);
    table.Add("VKnotArray", AttributeFloatPointer, &AttributeField<&j4BezierMesh::VKnotArray>, vKnots);
    table.Add("FormInU", AttributeLong, &AttributeField<&j4BezierMesh::FormInU>);
    table.Add("FormInV", AttributeLong, &AttributeField<&j4BezierMesh::FormInV>);
    table.Add("UVDivisionsFactor", AttributeVector2D, &AttributeField<&j4BezierMesh::UVDivisionsFactor>);
    table.Add("CurvatureTolerance", AttributeFloat, &AttributeField<&j4BezierMesh::CurvatureTolerance>);
    table.Add("PatchCurvatureArray", AttributeVector4DPointer, &AttributeField<&j4BezierMesh::PatchCurvatureArray>);
    table.Add("BezierDegree", AttributeLong, &AttributeField<&j4BezierMesh::BezierDegree>);  // 44
}

std::int32_t j4BezierMesh::PatchCount() const
{
    if (nUPatches <= 0 || nVPatches <= 0) {
        return 0;
    }
    // The product is formed in 64 bits: 65536 x 32768 is 2147483648, one more than an int32 holds,
    // and yields 0 instead of a wrapped negative count.
    const std::int64_t n = std::int64_t{nUPatches} * nVPatches;
    return n > 0x7FFFFFFF ? 0 : static_cast<std::int32_t>(n);
}

void j4BezierMesh::AllocatePatchCurvature()
{
    // Old values are zeroed too, and assign may move the storage, so the public pointer is set
    // again right after it.
    curvature_.assign(static_cast<std::size_t>(PatchCount()), Vector4D{0, 0, 0, 0});
    PatchCurvatureArray = curvature_.empty() ? nullptr : curvature_.data();
}

bool j4BezierMesh::PatchesFit() const
{
    const auto patches = static_cast<std::size_t>(PatchCount());
    return NumberIndexLists > 0 && IndexLists[0].size() >= 16 * patches && curvature_.size() >= patches &&
           Positions != nullptr;
}

// Render does not call this, so after control vertices move the levels follow the old shape until
// it is called again.
void j4BezierMesh::ComputePatchCurvature()
{
    if (curvature_.size() != static_cast<std::size_t>(PatchCount())) {
        AllocatePatchCurvature();
    }
    if (!PatchesFit()) {
        return;
    }
    const std::vector<std::uint32_t>& indices = IndexLists[0];
    for (std::size_t p = 0; p < curvature_.size(); ++p) {
        float k[4];
        for (int e = 0; e < 4; ++e) {
            const Vector3D* v[4];
            for (int i = 0; i < 4; ++i) {
                // For patch 2, edge 3 (control vertices 3, 7, 11, 15) reads entries 35, 39, 43 and
                // 47 of the list.
                v[i] = &Positions[indices[16 * p + static_cast<std::size_t>(kEdges[e][i])]];
            }
            k[e] = ComputeEdgeCurvature(*v[0], *v[1], *v[2], *v[3]);
        }
        curvature_[p] = {k[0], k[1], k[2], k[3]};
    }
}

bool j4BezierMesh::Read(j4GraphReader* reader)
{
    if (!j4Mesh::Read(reader)) {
        return false;
    }
    reader->BeginSection("BEZIER_MESH_ATTRIBUTES");
    reader->Read("nUCVs", &nUCVs, 1);
    reader->Read("nVCVs", &nVCVs, 1);
    reader->Read("nUPatches", &nUPatches, 1);
    reader->Read("nVPatches", &nVPatches, 1);
    // One curvature entry per patch, and 16 indices each in list 0.
    const std::int32_t patches = PatchCount();
    // Checked before the array is allocated, so a count the file cannot back costs no memory. 3 x
    // 2 patches need 96 indices and 96 bytes left to read, 16 of each per patch. NumberIndexLists
    // is tested before IndexLists[0] is touched.
    if (nUPatches < 0 || nVPatches < 0 || NumberIndexLists < 1 ||
        IndexLists[0].size() < 16 * static_cast<std::size_t>(patches) ||
        static_cast<std::uint64_t>(patches) * 16 > reader->Remaining()) {
        plat::DebugPrintf("j4BezierMesh %s: %d x %d patches do not fit the mesh or the file\n",
                          NodeName.Text() ? NodeName.Text() : "", nUPatches, nVPatches);
        return false;
    }
    AllocatePatchCurvature();
    // With no patches the array is left out of the section; Write leaves it out too, and the two
    // must agree.
    if (patches > 0) {
        reader->Read("PatchCurvatureArray", PatchCurvatureArray, patches);
    }
    reader->ReadEnum("BezierDegree", &BezierDegree, kDegreeNames, 1);
    reader->ReadEnum("FormInU", &FormInU, kFormNames, 1);
    reader->ReadEnum("FormInV", &FormInV, kFormNames, 1);
    reader->Read("UVDivisionsFactor", &UVDivisionsFactor, 1);
    reader->Read("CurvatureTolerance", &CurvatureTolerance, 1);
    reader->EndSection();
    return true;
}

bool j4BezierMesh::Write(j4GraphWriter* writer)
{
    bool ok = j4Mesh::Write(writer);
    ok = writer->BeginSection("BEZIER_MESH_ATTRIBUTES") && ok;
    ok = writer->Write("nUCVs", &nUCVs, 1) && ok;
    ok = writer->Write("nVCVs", &nVCVs, 1) && ok;
    ok = writer->Write("nUPatches", &nUPatches, 1) && ok;
    ok = writer->Write("nVPatches", &nVPatches, 1) && ok;
    // The array holds one entry per patch, or none yet: zeros then.
    const std::int32_t patches = PatchCount();
    // A copy is resized, so the mesh keeps its own array: entries missing after the counts were
    // raised are written as zeros, and surplus ones are dropped.
    std::vector<Vector4D> curvature = curvature_;
    curvature.resize(static_cast<std::size_t>(patches), Vector4D{0, 0, 0, 0});
    if (patches > 0) {
        ok = writer->Write("PatchCurvatureArray", curvature.data(), patches) && ok;
    }
    ok = writer->WriteEnum("BezierDegree", &BezierDegree, kDegreeNames, 1) && ok;
    ok = writer->WriteEnum("FormInU", &FormInU, kFormNames, 1) && ok;
    ok = writer->WriteEnum("FormInV", &FormInV, kFormNames, 1) && ok;
    ok = writer->Write("UVDivisionsFactor", &UVDivisionsFactor, 1) && ok;
    ok = writer->Write("CurvatureTolerance", &CurvatureTolerance, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4BezierMesh::Render(j4Renderer* renderer, int pass, int cull)
{
    BeginRender(renderer, pass, cull);
    if (!PatchesFit()) {
        // Render runs every frame, so the message is given once per mesh; a mesh with no patches
        // stays silent.
        if (!reported_ && PatchCount() > 0) {
            plat::DebugPrintf("j4BezierMesh %s: the patches do not fit the mesh; nothing drawn\n",
                              NodeName.Text() ? NodeName.Text() : "");
            reported_ = true;
        }
        return;
    }
    Matrix4D modelView = Matrix4D::Identity;
    renderer->GetModelViewMatrix(&modelView);
    j4Shader* shader = GetShader(0);
    const std::vector<std::uint32_t>& indices = IndexLists[0];
    const float uRange = 1.0f / static_cast<float>(nUPatches);
    const float vRange = 1.0f / static_cast<float>(nVPatches);
    for (std::int32_t r = 0; r < nVPatches; ++r) {
        for (std::int32_t c = 0; c < nUPatches; ++c) {
            // Patches run along u first: with 4 x 2 patches, c = 1 and r = 1 give patch 5, entries
            // 80 to 95, and a texture window that starts at (0.25, 0.5) and measures 0.25 by 0.5.
            const std::size_t p = static_cast<std::size_t>(r) * static_cast<std::size_t>(nUPatches) +
                                  static_cast<std::size_t>(c);
            Vector3D points[16];
            for (int k = 0; k < 16; ++k) {
                points[k] = Positions[indices[16 * p + static_cast<std::size_t>(k)]];
            }
            float depths[4];
            // ComputePatchEdgeLevels pairs the depths into edges by this order; another order
            // would take depths from the wrong corners.
            const int corners[4] = {0, 3, 12, 15};
            for (int i = 0; i < 4; ++i) {
                depths[i] = PatchCornerDepth(Matrix4D::TransformPoint(modelView, points[corners[i]]).z);
            }
            float levels[4];
            ComputePatchEdgeLevels(depths, curvature_[p], CurvatureTolerance, UVDivisionsFactor, levels);
            if (shader != nullptr) {
                shader->Apply(renderer, false);
            }
            if (!renderer->IsPassOverride()) {
                for (int i = 0; i < nInfluenceNodes; ++i) {
                    j4Base* node = InfluenceNodeArray[i].Get();
                    if (node != nullptr && node->IsA(j4TypeLight) &&
                        static_cast<j4Light*>(node)->HasProjectionTexture) {
                        static_cast<j4Light*>(node)->ApplyProjectedTexture(renderer);
                    }
                }
            }
            // Set after the shader and the lights, so that these two settings hold for the draw
            // whatever those calls have set.
            renderer->SetColors(nullptr);
            renderer->SetCullMode(CullNone);
            renderer->DrawBezierPatches(points, levels[0], levels[1], levels[2], levels[3],
                                        static_cast<float>(c) * uRange, static_cast<float>(r) * vRange, uRange,
                                        vRange);
        }
    }
}
