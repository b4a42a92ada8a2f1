// Meshes whose arrays live in the renderer's vertex memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GeForceRenderer.h"
#include "engine/render/j4Mesh.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// A region of vertex memory and the capability that makes meshes use it,
// both taken back at the end.
class VertexMemory : public ::testing::Test {
protected:
    void Install(std::size_t bytes)
    {
        region_.assign((bytes + 7) / 8, 0);
        j4GeForceRenderer::VertexMemory().Reset(region_.data(), bytes);
        RendererCapabilities |= CapVertexArrayMemory;
    }
    void TearDown() override
    {
        j4GeForceRenderer::VertexMemory().Reset(nullptr, 0);
        RendererCapabilities = saved_;
    }
    const std::uint8_t* Base() const { return reinterpret_cast<const std::uint8_t*>(region_.data()); }
    std::ptrdiff_t Offset(const void* p) const { return static_cast<const std::uint8_t*>(p) - Base(); }
    bool InRegion(const void* p) const { return Offset(p) >= 0 && Offset(p) < std::ptrdiff_t(region_.size() * 8); }

    std::vector<std::uint64_t> region_;
    const std::uint32_t saved_ = RendererCapabilities;
};

TEST_F(VertexMemory, OneBlockHoldsPositionsNormalsCoordinatesThenColours)
{
    Install(1 << 16);
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("m");
    mesh->StaticVertexPositionArray = mesh->StaticVertexNormalArray = true;
    ASSERT_TRUE(mesh->Allocate(100, 2));
    ASSERT_TRUE(mesh->UsesPool());
    EXPECT_EQ(mesh->PoolBytes(), 5600);
    EXPECT_EQ(mesh->PoolBlock(), Base());
    EXPECT_EQ(Offset(mesh->Positions), 0);
    EXPECT_EQ(Offset(mesh->Normals), 1200);
    EXPECT_EQ(Offset(mesh->TexCoords[0]), 2400);
    EXPECT_EQ(Offset(mesh->TexCoords[1]), 3200);
    EXPECT_EQ(Offset(mesh->Colors), 4000);
    EXPECT_EQ(mesh->TexCoords[2], nullptr);
}

TEST_F(VertexMemory, ArraysThatChangeAreKeptApartAndCopiedInBeforeEachDraw)
{
    Install(4096);
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("m");  // positions and normals change; colours, coordinates do not
    ASSERT_TRUE(mesh->Allocate(4, 1));
    EXPECT_FALSE(InRegion(mesh->Positions));
    EXPECT_FALSE(InRegion(mesh->Normals));
    EXPECT_EQ(Offset(mesh->TexCoords[0]), 24 * 4);
    EXPECT_EQ(Offset(mesh->Colors), 32 * 4);

    auto* blockPositions = reinterpret_cast<const Vector3D*>(mesh->PoolBlock());
    mesh->Positions[2] = {1, 2, 3};
    EXPECT_EQ(blockPositions[2].y, 0.0f);  // not before the draw

    testkit::RecordingRenderer r;
    mesh->Render(&r, 0, 1);
    EXPECT_EQ(r.State().positions, blockPositions);
    EXPECT_EQ(r.State().normals, reinterpret_cast<const Vector3D*>(Base() + 12 * 4));
    EXPECT_EQ(r.State().colors, mesh->Colors);
    EXPECT_EQ(blockPositions[2].y, 2.0f);

    // A deformer's array is what gets copied while the mesh points at it.
    Vector3D deformed[4] = {{0, 0, 0}, {0, 0, 0}, {7, 8, 9}, {0, 0, 0}};
    mesh->SetExternalPositions(deformed);
    mesh->Render(&r, 0, 1);
    EXPECT_EQ(blockPositions[2].z, 9.0f);
    EXPECT_EQ(r.State().positions, blockPositions);
    mesh->ResetArrays();
    EXPECT_EQ(mesh->Positions[2].z, 3.0f);
}

TEST_F(VertexMemory, NoRoomFailsTheAllocationAndFreedMeshesGiveTheirBlockBack)
{
    Install(1000);
    j4VertexMemoryArena& arena = j4GeForceRenderer::VertexMemory();
    Ref<j4Mesh> first = MakeNode<j4Mesh>("first");
    ASSERT_TRUE(first->Allocate(10, 0));  // 400 bytes
    ASSERT_TRUE(first->Allocate(10, 0));  // again: the old block goes back first
    EXPECT_EQ(arena.BlockCount(), 1u);

    Ref<j4Mesh> second = MakeNode<j4Mesh>("second");
    EXPECT_FALSE(second->Allocate(20, 0));  // 800 more bytes do not fit
    EXPECT_FALSE(second->UsesPool());
    EXPECT_EQ(second->NumberVertices, 0);
    EXPECT_EQ(second->Positions, nullptr);
    EXPECT_EQ(second->Colors, nullptr);

    first = Ref<j4Mesh>();  // the last reference: the block goes back
    EXPECT_EQ(arena.BlockCount(), 0u);
    ASSERT_TRUE(second->Allocate(20, 0));
    EXPECT_EQ(second->PoolBlock(), Base());
    EXPECT_EQ(second->NumberVertices, 20);

    // An empty mesh takes no block at all.
    Ref<j4Mesh> empty = MakeNode<j4Mesh>("empty");
    EXPECT_TRUE(empty->Allocate(0, 1));
    EXPECT_FALSE(empty->UsesPool());
    EXPECT_EQ(arena.BlockCount(), 1u);
}

}  // namespace
