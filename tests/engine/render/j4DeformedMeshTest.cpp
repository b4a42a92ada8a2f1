// Deformed meshes with their deformer chain: registration on resolving, the
// work buffer, deforming on demand, drawing, bounds and files.
#include "engine/render/j4DeformedMesh.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4DeformerNode.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// Both registrations run before each test, so MakeNode and the graph reader can be used at once in
// all three.
class DeformedMesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
    }
};

void ExpectVec(const Vector3D& got, const Vector3D& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// One triangle with stored normals.
Ref<j4Mesh> Triangle(const char* name)
{
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>(name);
    EXPECT_TRUE(mesh->Allocate(3, 0));
    EXPECT_TRUE(mesh->SetIndexListCount(1));
    const std::uint32_t list[] = {0, 1, 2};
    mesh->SetIndexList(list, 0, 3);
    const Vector3D positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertexPositions(positions, 3);
    for (int i = 0; i < 3; ++i) {
        mesh->Normals[i] = {0, 0, 1};
    }
    return mesh;
}

// Moves every position by (step, 0, 0) and logs its runs; it can pose as
// another deformer class and answer bounds.
class StepDeformer : public j4DeformerNode {
public:
    // The log is borrowed, so the vector has to outlive the deformer. The pose matters because the
    // chain treats a blend mesh and a cluster mesh differently.
    StepDeformer(float step, std::vector<float>* log, std::uint8_t poseAs) : step_(step), log_(log), poseAs_(poseAs)
    {
        ChangeFlags = 0x203;
    }
    const std::uint8_t* GetTypeSignature() const override { return NodeTypeSignature(poseAs_); }
    void Deform() override
    {
        log_->push_back(step_);
        for (std::uint32_t j = 0; j < VerticesAmount; ++j) {
            // Reads buffer 0 and writes buffer 1, and the swap then makes the result the next
            // deformer's input. That is how the steps of a chain add up; without the swap the
            // shift would be lost.
            Positions[1][j] = {Positions[0][j].x + step_, Positions[0][j].y, Positions[0][j].z};
        }
        SwapPositionBuffers();
    }
    bool HasBounds() override { return true; }
    void GetBounds(float box[6]) override
    {
        for (int i = 0; i < 6; ++i) {
            // The first three values are the minimum and the last three the maximum, so a step of
            // 10 answers a box from -10 to 10.
            box[i] = i < 3 ? -step_ : step_;
        }
    }

private:
    float step_;
    std::vector<float>* log_;
    std::uint8_t poseAs_;
};

TEST_F(DeformedMesh, ResolvedDeformersDeformDrawAndHandTheArraysBack)
{
    testkit::NodeSet graph;
    Ref<j4Mesh> mesh = Triangle("body");
    Ref<j4DeformedMesh> deformed = MakeNode<j4DeformedMesh>("deformed");
    deformed->OriginalMesh.Assign(mesh.get());
    std::vector<float> log;
    // Steps of 1 and 10 tell the two apart in the log, in the summed positions and in the boxes.
    Ref<StepDeformer> blend(new StepDeformer(1, &log, j4TypeBlendMesh));
    Ref<StepDeformer> skin(new StepDeformer(10, &log, j4TypeClusterMesh));
    blend->SetName("blend");
    skin->SetName("skin");
    graph.Add(mesh.get());
    graph.Add(deformed.get());
    for (StepDeformer* d : {blend.get(), skin.get(), blend.get()}) {  // the blend mesh resolved twice
        // The deformer names its target by id, and that target is the deformed mesh, not the
        // triangle. The id is looked up in the graph, so the deformed mesh had to be added first.
        d->OriginalMesh = deformed->NodeID;
        d->ResolveConnections(&graph);
    }
    ASSERT_EQ(deformed->Chain().Size(), 2u) << "registered once each";
    EXPECT_EQ(deformed->Chain().At(0), skin.get()) << "resolved last, runs first";

    j4BoundingBox accumulator{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    const Matrix4D world = Matrix4D::MakeTranslation(0, 5, 0);
    // The world update comes before deforming: after it the work buffer is laid out and the
    // deformers know their vertex count.
    ASSERT_TRUE(deformed->UpdateWorldTransform(world, accumulator, true));
    // Three floats of position and three of normal are 24 bytes a vertex, 72 for the triangle. The
    // allocation is twice that, 144.
    EXPECT_EQ(deformed->Chain().Layout().Size, 24u * 3) << "flags 0x203: positions and normals";
    EXPECT_EQ(deformed->Chain().AllocatedBytes(), 48u * 3);
    EXPECT_EQ(blend->VerticesAmount, 3u);
    ExpectVec(deformed->BoundingBoxMin, {-10, -10, -10});  // the skin's box alone
    ExpectVec(deformed->BoundingBoxMax, {10, 10, 10});
    // The accumulator takes the box as the skin answers it. Moved by the world matrix, its y would
    // reach 15.
    ExpectVec(accumulator.max, {10, 10, 10});

    ASSERT_TRUE(deformed->Deform());
    // Vertex 1 starts at x = 1, and the skin's 10 and the blend's 1 bring it to 12. The mesh
    // itself shows the result until the arrays are reset.
    ExpectVec(mesh->Positions[1], {12, 0, 0});
    ExpectVec(mesh->Normals[1], {0, 0, 1});
    EXPECT_EQ(std::memcmp(mesh->WorldTransformMatrix.m, world.m, sizeof world.m), 0)
        << "skinned: the mesh takes the deformed mesh's matrix";
    ExpectVec(mesh->BoundingBoxMax, {10, 10, 10});
    EXPECT_FLOAT_EQ(mesh->BoundingSphereRadius, deformed->BoundingSphereRadius);
    deformed->ResetOutputArrays();
    // After the reset the mesh is back on its stored positions, which the deformers left
    // unchanged.
    ExpectVec(mesh->Positions[1], {1, 0, 0});

    // Drawing deforms from the stored arrays again, draws the mesh, resets.
    struct Renderer : testkit::RecordingRenderer {
        std::int32_t SetPositions(const Vector3D* positions, std::int32_t count) override
        {
            // The positions are copied during the call, because the mesh has its stored arrays
            // back by the time Render returns.
            drawn.assign(positions, positions + count);
            return RecordingRenderer::SetPositions(positions, count);
        }
        std::vector<Vector3D> drawn;
    } renderer;
    deformed->Render(&renderer, 0, 1);
    ASSERT_EQ(renderer.drawn.size(), 3u);
    ExpectVec(renderer.drawn[1], {12, 0, 0});
    ExpectVec(mesh->Positions[1], {1, 0, 0});
    // Two runs come from the explicit Deform and two from Render, with the skin first both times.
    // Had the second pass started from the first one's output, x would have been 23.
    EXPECT_EQ(log, (std::vector<float>{10, 1, 10, 1}));
}

TEST_F(DeformedMesh, WithoutItsMeshNothingHappensAndStrayDeformersRegisterNowhere)
{
    testkit::NodeSet graph;
    Ref<j4DeformedMesh> deformed = MakeNode<j4DeformedMesh>("deformed");
    Ref<j4Mesh> other = Triangle("other");
    graph.Add(deformed.get());
    graph.Add(other.get());
    std::vector<float> log;
    Ref<StepDeformer> stray(new StepDeformer(1, &log, j4TypeBlendMesh));
    // The id belongs to a plain mesh, which has no chain to join, so resolving must pass without
    // effect.
    stray->OriginalMesh = other->NodeID;  // not a deformed mesh
    stray->ResolveConnections(&graph);
    // A properly registered deformer makes sure the refusals below come from the missing mesh and
    // not from an empty chain.
    Ref<StepDeformer> own(new StepDeformer(1, &log, j4TypeBlendMesh));
    own->OriginalMesh = deformed->NodeID;
    own->ResolveConnections(&graph);
    EXPECT_EQ(deformed->Chain().Size(), 1u);

    j4BoundingBox accumulator{};
    EXPECT_FALSE(deformed->UpdateWorldTransform(Matrix4D::Identity, accumulator, true));
    EXPECT_FALSE(deformed->Deform());
    testkit::RecordingRenderer renderer;
    deformed->Render(&renderer, 0, 1);
    // The registered deformer did not run either, and nothing reached the renderer.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(renderer.Count("SetPositions"), 0u);
}

TEST_F(DeformedMesh, AGraphFileRegistersItsBlendMeshOnReading)
{
    testkit::NodeSet out;
    Ref<j4Mesh> mesh = Triangle("body");
    Ref<j4DeformedMesh> deformed = MakeNode<j4DeformedMesh>("deformed");
    deformed->OriginalMesh.Assign(mesh.get());
    Ref<j4BlendMesh> blend = MakeNode<j4BlendMesh>("blend");
    // The number of targets is set first, since the target arrays and the weight below are indexed
    // by target.
    blend->SetNumberTargets(1);
    j4BlendTargets* t = blend->Targets();
    t->TargetVertexCounts[0] = 3;
    t->TargetVertexPositions[0] = std::make_unique<Vector3D[]>(3);
    t->TargetVertexNormals[0] = std::make_unique<Vector3D[]>(3);
    for (int j = 0; j < 3; ++j) {
        // Target positions act as offsets scaled by the weight: 2 * 0.5 raises each vertex by 1 in
        // z.
        t->TargetVertexPositions[0][j] = {0, 0, 2};
    }
    blend->NumberTargetVertices = 3;
    blend->WeightArray[0] = 0.5f;
    blend->OriginalMesh = deformed->NodeID;
    out.Add(mesh.get());
    out.Add(deformed.get());
    out.Add(blend.get());

    testkit::TempDir dir;
    for (const char* name : {"deformed.zna", "deformed.znb"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir.Path() / name).string();
        ASSERT_TRUE(testkit::WriteGraphFile(out, path));
        // A new set for each format, so the second pass cannot find nodes left from the first.
        testkit::NodeSet in;
        ASSERT_TRUE(testkit::ReadGraphFile(in, path));
        auto* read = static_cast<j4DeformedMesh*>(in.Find("deformed"));
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetOriginalMesh(), in.Find("body"));
        ASSERT_EQ(read->Chain().Size(), 1u);
        // No ResolveConnections call is made here; reading the file has to link the blend mesh to
        // the chain by itself.
        EXPECT_EQ(read->Chain().At(0), in.Find("blend"));

        j4BoundingBox accumulator{};
        ASSERT_TRUE(read->UpdateWorldTransform(Matrix4D::Identity, accumulator, true));
        ASSERT_TRUE(read->Deform());
        // Vertex 2 goes from (0, 1, 0) to (0, 1, 1). Mixing with the target as an absolute
        // position would have halved y as well.
        ExpectVec(read->GetOriginalMesh()->Positions[2], {0, 1, 1});
        read->ResetOutputArrays();
        ExpectVec(read->GetOriginalMesh()->Positions[2], {0, 1, 0});
    }
}

}  // namespace
