// The mesh checksum: MD4 over the counts, arrays, index lists and shader ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/j4MD4Hasher.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GeForceRenderer.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// Three vertices, one texture-coordinate array, tangents, one list of one
// triangle whose shader is referred to by id.
Ref<j4Mesh> Triangle()
{
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("tri");
    EXPECT_TRUE(mesh->Allocate(3, 1));
    EXPECT_TRUE(mesh->SetIndexListCount(1));
    EXPECT_TRUE(mesh->AllocateIndexList(3, 0));
    // The list is one triangle over all three vertices, whose positions come out below as (0,0,1),
    // (1,1,1) and (2,4,1).
    const std::uint32_t indices[] = {0, 1, 2};
    mesh->SetIndexList(indices, 0, 3);
    for (int i = 0; i < 3; ++i) {
        mesh->Positions[i] = {float(i), float(i * i), 1};
        mesh->Normals[i] = {0, 0, 1};
        mesh->Colors[i] = {1, 0.5f, 0, 1};
        mesh->TexCoords[0][i] = {0.25f * i, 1};
    }
    mesh->IsBumpMapped = true;
    // Only the first tangent of each array is written below. The other two keep what
    // AllocateTangents left there, and since they are hashed too, equal sums depend on that being
    // the same for every mesh.
    EXPECT_TRUE(mesh->AllocateTangents(3));
    mesh->TangentU[0] = {1, 0, 0};
    mesh->TangentV[0] = {0, 1, 0};
    mesh->Shaders[0].SetFromID(NameToID("stone"));
    return mesh;
}

// A failed GetChecksum is reported but does not stop the test; the caller then gets whatever sum
// holds, which starts at 0.
std::uint32_t Sum(j4Mesh& mesh)
{
    std::uint32_t sum = 0;
    EXPECT_TRUE(mesh.GetChecksum(&sum));
    return sum;
}

TEST(MeshChecksum, EqualMeshesGiveEqualSumsAndEachFieldChangesIt)
{
    // The temporary mesh lives until the end of the full expression, long enough for Sum to read
    // it.
    const std::uint32_t reference = Sum(*Triangle());
    EXPECT_EQ(Sum(*Triangle()), reference);

    struct Case {
        const char* field;
        std::function<void(j4Mesh&)> change;
    } cases[] = {
        {"PrimitiveType", [](j4Mesh& m) { m.PrimitiveType = PrimitiveTriangleFan; }},
        {"NumberIndexLists", [](j4Mesh& m) { m.NumberIndexLists = 0; }},
        {"NumberTextureCoordArrays", [](j4Mesh& m) { m.NumberTextureCoordArrays = 0; }},
        {"position", [](j4Mesh& m) { m.Positions[2].z = 1.5f; }},
        {"normal", [](j4Mesh& m) { m.Normals[0].x = 0.1f; }},
        {"IsBumpMapped", [](j4Mesh& m) { m.IsBumpMapped = false; }},
        {"TangentU", [](j4Mesh& m) { m.TangentU[2].y = 1; }},
        {"TangentV", [](j4Mesh& m) { m.TangentV[1].z = 1; }},
        {"colour", [](j4Mesh& m) { m.Colors[1].w = 0.5f; }},
        {"texture coordinate", [](j4Mesh& m) { m.TexCoords[0][2].y = 0; }},
        {"NumberIndices", [](j4Mesh& m) { m.NumberIndices[0] = 2; }},
        {"index", [](j4Mesh& m) { m.IndexLists[0][1] = 2; }},
        {"shader", [](j4Mesh& m) { m.Shaders[0].SetFromID(NameToID("wood")); }},
        {"current array", [](j4Mesh& m) {
             // Static because the sum is taken after this lambda has returned, when the array must
             // still exist. It differs from the mesh's own positions in the z of the first and
             // last vertex, so the sum changes only if the array now in use is the one hashed.
             static Vector3D moved[3] = {{0, 0, 0}, {1, 1, 1}, {2, 4, 2}};
             m.SetExternalPositions(moved);
         }},
    };
    for (const Case& c : cases) {
        // A fresh mesh for each case keeps the changes from adding up, so a differing sum points
        // to the one field named.
        Ref<j4Mesh> mesh = Triangle();
        c.change(*mesh);
        EXPECT_NE(Sum(*mesh), reference) << c.field;
    }
    // Tangents count only while the mesh is bump-mapped.
    Ref<j4Mesh> flat = Triangle();
    flat->IsBumpMapped = false;
    const std::uint32_t flatSum = Sum(*flat);
    // With bump mapping off this edit must leave the sum alone, whereas the tangent cases above
    // change it.
    flat->TangentU[1].x = 5;
    EXPECT_EQ(Sum(*flat), flatSum);

    // With nowhere to put the sum, the call reports failure.
    EXPECT_FALSE(flat->GetChecksum(nullptr));
}

TEST(MeshChecksum, AShaderCountsByItsIdResolvedOrNot)
{
    Ref<j4Mesh> byId = Triangle();
    Ref<j4Mesh> resolved = Triangle();
    Ref<j4Shader> stone = MakeNode<j4Shader>("stone");
    // The node's name gives it the same id that Triangle stored with NameToID, so the two meshes
    // differ only in whether the reference is resolved. Hashing a pointer instead of the id would
    // make the sums differ.
    resolved->Shaders[0].Assign(stone.get());
    ASSERT_TRUE(resolved->Shaders[0].IsResolved());
    ASSERT_FALSE(byId->Shaders[0].IsResolved());
    EXPECT_EQ(Sum(*byId), Sum(*resolved));
}

// The bytes in their order, hashed at once, give the same id: the order is
// what other meshes' stored sums were made with.
TEST(MeshChecksum, FieldsAreHashedInTheirOrder)
{
    Ref<j4Mesh> mesh = Triangle();
    std::vector<std::uint8_t> bytes;
    auto add = [&bytes](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    // The counts go in as four 32-bit integers, starting with the primitive type and the three
    // vertices. The sizes that follow are for three vertices: 12 bytes each for positions, normals
    // and tangents, 16 for colours and 8 for texture coordinates.
    const std::int32_t counts[4] = {PrimitiveTriangleList, 3, 1, 1};
    add(counts, sizeof counts);
    add(mesh->Positions, 36);
    add(mesh->Normals, 36);
    // The bump flag is a single byte with no padding after it, so the tangents start at byte 89 of
    // the 253 hashed in all.
    const std::uint8_t bump = 1;
    add(&bump, 1);
    add(mesh->TangentU.data(), 36);
    add(mesh->TangentV.data(), 36);
    add(mesh->Colors, 48);
    add(mesh->TexCoords[0], 24);
    add(mesh->NumberIndices.data(), 4);
    add(mesh->IndexLists[0].data(), 12);
    const std::uint32_t shader = NameToID("stone");
    add(&shader, 4);
    EXPECT_EQ(Sum(*mesh), NameToID(bytes.data(), bytes.size()));
}

// The arrays in vertex memory sum as they do on the heap.
TEST(MeshChecksum, APooledMeshSumsLikeAHeapOne)
{
    const std::uint32_t heap = Sum(*Triangle());
    // 512 elements of 8 bytes make a region of 4096 bytes, aligned for 64-bit values. The heap sum
    // is taken before this region is put to use.
    std::vector<std::uint64_t> region(512);
    const std::uint32_t saved = RendererCapabilities;
    j4GeForceRenderer::VertexMemory().Reset(region.data(), region.size() * 8);
    RendererCapabilities |= CapVertexArrayMemory;
    {
        // The inner scope destroys the mesh while its vertex memory is still attached. The checks
        // here are EXPECTs, so a failure still reaches the lines below that detach the region and
        // restore the capabilities for later tests.
        Ref<j4Mesh> pooled = Triangle();
        EXPECT_TRUE(pooled->UsesPool());
        EXPECT_EQ(Sum(*pooled), heap);
    }
    j4GeForceRenderer::VertexMemory().Reset(nullptr, 0);
    RendererCapabilities = saved;
}

}  // namespace
