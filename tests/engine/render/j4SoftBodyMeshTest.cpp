// Soft-body meshes following a particle shape: positions from the index map,
// one normal per particle along strip seams, maps that do not fit, files.
#include "engine/render/j4SoftBodyMesh.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/DebugCapture.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

// Stands in for the particle shape: a counted "PositionArray".
class Particles : public j4Base {
    J4_NODE_ATTRIBUTES(Particles)

public:
    // Owns the storage that PositionArray points into. Editing elements in place is seen through
    // the pointer, but resizing the vector directly would leave pointer and count stale.
    std::vector<Vector3D> points;
    Vector3D* PositionArray = nullptr;
    std::int32_t Count = 0;
    void Set(std::vector<Vector3D> p)
    {
        // The move comes first, since the pointer and the count must describe the new storage.
        points = std::move(p);
        PositionArray = points.data();
        Count = static_cast<std::int32_t>(points.size());
    }
};

void Particles::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    // The count is added first because its position in the table is passed on with the array,
    // which ties the array's length to it.
    const std::uint32_t count = table.Add("nParticles", AttributeLong, &AttributeField<&Particles::Count>);
    table.Add("PositionArray", AttributeVector3DPointer, &AttributeField<&Particles::PositionArray>, count);
}

namespace {

using testkit::MakeNode;
using testkit::Ref;

class SoftBodyMesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        // A sheet of 2 x 3 particles folded along x = 1; two strips, one per
        // half, whose vertices 2, 3 and 4, 5 are copies of the fold's
        // particles 4 and 1.
        particles = MakeNode<Particles>("cloth");
        // The particle at column x and row y has index x + 3 * y. Columns 0 and 1 lie flat and
        // column 2 is raised by one, which makes the fold.
        particles->Set({{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {0, 1, 0}, {1, 1, 0}, {2, 1, 1}});
        mesh = MakeNode<j4SoftBodyMesh>("sheet");
        mesh->PrimitiveType = PrimitiveTriangleStrip;
        ASSERT_TRUE(mesh->Allocate(8, 0));
        ASSERT_TRUE(mesh->SetIndexListCount(1));
        ASSERT_TRUE(mesh->AllocateIndexList(6, 0));
        const std::uint32_t strips[] = {0, 4, 4, 4, 0, 0};
        mesh->SetIndexList(strips, 0, 6);
        // Entry v names the particle that vertex v follows: vertex 6 follows particle 5, and
        // vertices 2 and 4 both follow particle 4.
        const std::uint32_t map[] = {3, 0, 4, 1, 4, 1, 5, 2};
        ASSERT_EQ(mesh->SetIndexMap(map, 8), 8);
        mesh->SetParticleShape(particles.get());
    }
    Ref<Particles> particles;
    Ref<j4SoftBodyMesh> mesh;
};

void ExpectVec(const Vector3D& got, const Vector3D& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST_F(SoftBodyMesh, VerticesFollowTheParticlesAndSeamsShareOneNormal)
{
    // The lift moves the whole sheet, so positions change while the expected normals stay the same
    // in both rounds.
    for (float lift : {0.0f, 3.0f}) {  // each step follows the particles again
        SCOPED_TRACE(lift);
        for (Vector3D& p : particles->points) {
            p.z += lift;
        }
        mesh->SetTime(1.0f + lift);
        EXPECT_EQ(mesh->CurrentTime, 1.0f + lift) << "then the mesh's own step";
        ExpectVec(mesh->Positions[6], particles->points[5]);
        ExpectVec(mesh->Positions[2], particles->points[4]);
        ExpectVec(mesh->Positions[4], particles->points[4]);

        const Vector3D flat{0, 0, 1};  // the first half's face
        // The second half rises by one for each step in x, which tilts its normal by 45 degrees
        // towards negative x.
        const Vector3D slope = Vector3D::Normalize({-1, 0, 1});
        for (int v : {0, 1}) {
            ExpectVec(mesh->Normals[v], flat);
        }
        for (int v : {6, 7}) {
            ExpectVec(mesh->Normals[v], slope);
        }
        // The fold's copies: one normal, between the two faces.
        const Vector3D seam = Vector3D::Normalize(Vector3D::Add(flat, slope));
        // Vertex 2 lies in two triangles of its strip and vertex 4 in just one, yet the two halves
        // count equally. The result is about (-0.383, 0, 0.924), tilted by 22.5 degrees.
        for (int v : {2, 3, 4, 5}) {
            ExpectVec(mesh->Normals[v], seam);
        }
        // Compared exactly, because copies of one particle must share the very same normal, not
        // merely a close one.
        EXPECT_EQ(mesh->Normals[2].x, mesh->Normals[4].x);
        EXPECT_EQ(mesh->Normals[3].z, mesh->Normals[5].z);
    }
}

TEST_F(SoftBodyMesh, MapsThatDoNotFitMoveNothing)
{
    const Vector3D where{7, 7, 7};
    struct Case {
        const char* what;
        std::vector<std::uint32_t> map;
    };
    const Case cases[] = {
        {"a particle that does not exist", {0, 3, 1, 4, 1, 4, 2, 6}},
        {"more entries than vertices", {0, 3, 1, 4, 1, 4, 2, 5, 0}},
        {"an empty map", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int v = 0; v < 8; ++v) {
            // No particle lies at this point, so any movement shows.
            mesh->Positions[v] = where;
        }
        // Storing a map does not check it against the mesh: even nine entries for eight vertices
        // are accepted, and the misfit is reported in SetTime.
        EXPECT_EQ(mesh->SetIndexMap(c.map.data(), static_cast<std::int32_t>(c.map.size())),
                  c.map.size() <= 8 ? static_cast<std::int32_t>(c.map.size()) : 9);
        testkit::DebugCapture debug;
        mesh->SetTime(2.0f);
        // In the first case vertex 0 has a valid particle and just the last entry, 6, is out of
        // range. That it stays put shows that the map is refused as a whole.
        ExpectVec(mesh->Positions[0], where);
        // An empty map is skipped without a message, while the other two are reported.
        EXPECT_EQ(debug.Contains("does not fit"), !c.map.empty());
    }

    // Without a particle shape the step does nothing at all.
    Ref<j4SoftBodyMesh> alone = MakeNode<j4SoftBodyMesh>("alone");
    alone->SetTime(5.0f);
    // Even the mesh's own time stays where it was.
    EXPECT_EQ(alone->CurrentTime, 0.0f);
}

TEST_F(SoftBodyMesh, FilesKeepTheMapAndTheParticleShape)
{
    testkit::NodeSet out;
    out.Add(mesh.get());
    testkit::TempDir dir;
    const std::string path = (dir.Path() / "sheet.zna").string();
    ASSERT_TRUE(testkit::WriteGraphFile(out, path));
    testkit::NodeSet in;
    // Added before reading, so that the reference in the file can find its particles. Just the
    // mesh was written, and the pointer read back must be this same object.
    in.Add(particles.get());  // the particle shape comes from elsewhere in the graph
    ASSERT_TRUE(testkit::ReadGraphFile(in, path));
    auto* read = static_cast<j4SoftBodyMesh*>(in.Find("sheet"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->NumberIndexEntries, 8);
    EXPECT_EQ(read->IndexMap, mesh->IndexMap);
    EXPECT_EQ(read->ParticleShape.Get(), particles.get());
}

}  // namespace
