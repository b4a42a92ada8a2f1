// The deformer chain with its work buffer, and the blend-shape and
// vertex-list deformers run through it, read and written and cloned.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4GraphStream.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4DeformerChain.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4VertexAnimation.h"
#include "testkit/TempDir.h"

namespace {

// Drops one reference through Release instead of deleting the node. Nodes go into a NodePtr with
// no AddRef, so the pointer takes over a reference that is already held.
struct Releaser {
    void operator()(j4Base* node) const { node->Release(); }
};
template <class T>
using NodePtr = std::unique_ptr<T, Releaser>;

// Type signatures (which kind tests read) and factories.
void RegisterTypes()
{
    // Make, RoundTrip and the StepDeformer constructor call this again and again in one process,
    // so both registrations have to stand being repeated.
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
}

// Registers the types before the node is built and binds its attribute table before handing it
// out. A StepDeformer is made with plain new instead and registers from its own constructor.
template <class T>
NodePtr<T> Make()
{
    RegisterTypes();
    NodePtr<T> node(new T);
    node->BindAttributeTable();
    return node;
}

// The tolerance is absolute and applies to x, y and z separately. A failure is reported at a line
// in here, so tests that loop over cases add a SCOPED_TRACE to tell which case it was.
void ExpectVec(const Vector3D& got, const Vector3D& want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// A deformer that logs its runs and moves every position by (step, 0, 0),
// in place or through the second buffer. It can pose as another class.
class StepDeformer : public j4DeformerNode {
public:
    // The default flags 0x203 ask for positions and normals. The log is a borrowed pointer and
    // must outlive the node's last run.
    StepDeformer(float step, std::vector<float>* log, std::uint32_t flags = 0x203, bool swap = false,
                 std::uint8_t poseAs = j4TypeDeformerNode)
        : step_(step), log_(log), swap_(swap), poseAs_(poseAs)
    {
        RegisterTypes();
        ChangeFlags = flags;
    }
    // Kind tests see the posed class, but the object stays a StepDeformer, so it must not be cast
    // to the class it poses as.
    const std::uint8_t* GetTypeSignature() const override { return NodeTypeSignature(poseAs_); }
    // Reads from Positions[0], where the stored mesh or the previous deformer's result lies, and
    // relies on VerticesAmount having been set by the chain.
    void Deform() override
    {
        log_->push_back(step_);
        Vector3D* out = swap_ ? Positions[1] : Positions[0];
        for (std::uint32_t j = 0; j < VerticesAmount; ++j)
            out[j] = {Positions[0][j].x + step_, Positions[0][j].y, Positions[0][j].z};
        // Puts the freshly written buffer in the place the next deformer reads. Without the swap
        // this step would be lost to the rest of the chain.
        if (swap_)
            SwapPositionBuffers();
        // Kept so that a test can compare the indices seen during the run with those in the
        // result.
        seenIndices = Indices[0];
    }
    bool HasBounds() override { return bounds_; }
    // The order is minimum x, y, z, then maximum x, y, z.
    void GetBounds(float box[6]) override
    {
        for (int i = 0; i < 6; ++i)
            box[i] = box_[i];
    }
    // Also switches HasBounds on. The list must hold no more than six values, as it is copied
    // whole into box_.
    void SetBounds(std::initializer_list<float> box)
    {
        bounds_ = true;
        std::copy(box.begin(), box.end(), box_);
    }
    std::uint32_t* seenIndices = nullptr;

private:
    float step_;
    std::vector<float>* log_;
    bool swap_;
    std::uint8_t poseAs_;
    bool bounds_ = false;
    float box_[6] = {};
};

// A three-vertex mesh's stored arrays.
struct Mesh {
    std::vector<Vector3D> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Of length 2 on purpose: a chain of StepDeformers hands them back as they are, while the
    // blend mesh brings them to length 1.
    std::vector<Vector3D> normals = {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}};
    std::vector<Vector2D> texCoords = {{0, 0}, {1, 0}, {0, 1}};
    std::vector<std::uint32_t> list0 = {0, 1, 2}, list1 = {2, 1};
    // These point into this object's own vectors, so the vectors must be declared first, and a
    // copied Mesh would still point at the lists of the one it was copied from.
    const std::uint32_t* lists[2] = {list0.data(), list1.data()};
    std::uint32_t counts[2] = {3, 2};
    // Hands out pointers, not copies, so the Mesh must outlive the source and its vectors must not
    // be resized meanwhile.
    j4DeformSource Source()
    {
        j4DeformSource s;
        s.VertexCount = 3;
        s.Positions = positions.data();
        s.Normals = normals.data();
        s.TexCoords = texCoords.data();
        s.IndexLists = lists;
        s.IndexCounts = counts;
        s.IndexListCount = 2;
        return s;
    }
};

TEST(DeformerChain, RunsNewestFirstFromTheStoredArraysEveryTime)
{
    std::vector<float> log;
    j4DeformerChain chain;
    // One deformer works in place and the other swaps, so the run crosses both ways of writing.
    NodePtr<StepDeformer> a(new StepDeformer(1, &log)), b(new StepDeformer(10, &log, 0x203, true));
    chain.Add(a.get());
    chain.Add(b.get());
    chain.Add(a.get());  // already in: only its flags count again
    ASSERT_EQ(chain.Size(), 2u);
    // Adding a again neither makes a second entry nor moves it to the front.
    EXPECT_EQ(chain.At(0), b.get());

    Mesh mesh;
    const j4DeformSource source = mesh.Source();
    ASSERT_TRUE(chain.Prepare(source));
    EXPECT_EQ(chain.Layout().Size, 24u * 3) << "positions and normals: 24 bytes a vertex";
    // Twice the layout's 72 bytes, in keeping with the second buffer that a deformer can swap to.
    EXPECT_EQ(chain.AllocatedBytes(), 48u * 3);
    EXPECT_EQ(a->VerticesAmount, 3u);

    // Vertex 1 starts at x = 1, b makes it 11 and a makes it 12. A chain that went on from its
    // last result would give 23 in the second run.
    for (int frame = 0; frame < 2; ++frame) {
        j4DeformResult result;
        ASSERT_TRUE(chain.Run(source, &result));
        ExpectVec(result.Positions[1], {12, 0, 0});  // refilled each time: no drift
        ExpectVec(result.Normals[0], {0, 0, 2});
        EXPECT_EQ(result.TexCoords, nullptr) << "no deformer changes texture coordinates";
    }
    EXPECT_EQ(log, (std::vector<float>{10, 1, 10, 1}));
    ExpectVec(mesh.positions[1], {1, 0, 0});  // the stored arrays are never written
}

TEST(DeformerChain, BufferGrowsWhenALaterDeformerAddsParts)
{
    std::vector<float> log;
    j4DeformerChain chain;
    NodePtr<StepDeformer> first(new StepDeformer(1, &log));
    chain.Add(first.get());
    Mesh mesh;
    const j4DeformSource source = mesh.Source();
    ASSERT_TRUE(chain.Prepare(source));
    EXPECT_EQ(chain.Layout().Size, 72u);

    // Texture coordinates and two index lists, of 3 and 2 indices.
    NodePtr<StepDeformer> later(new StepDeformer(2, &log, 0x200 | 0x08 | 0x10 | (2u << 5)));
    chain.Add(later.get());
    j4DeformResult result;
    // A deformer added after Prepare can need more than the buffer holds, so Run refuses until
    // Prepare has been called again.
    EXPECT_FALSE(chain.Run(source, &result)) << "not laid out for the new parts yet";
    ASSERT_TRUE(chain.Prepare(source));
    // Three vertices take 72 bytes for positions and normals and 24 for texture coordinates at 8
    // each; the 3 + 2 indices take 20 at 4 each, 116 in all.
    EXPECT_EQ(chain.Layout().Size, 72u + 24u + 5u * 4);
    ASSERT_TRUE(chain.Run(source, &result));
    // Stops the test here, since the lines below read through the pointer.
    ASSERT_NE(result.Indices, nullptr);
    EXPECT_EQ(later->seenIndices, result.Indices);
    EXPECT_EQ(std::vector<std::uint32_t>(result.Indices, result.Indices + 5), (std::vector<std::uint32_t>{0, 1, 2, 2, 1}))
        << "copied list by list";
    EXPECT_EQ(result.TexCoords[2].y, 1.0f);
    // Vertex 2 starts at (0, 1, 0); the later deformer adds 2 and the first adds 1.
    ExpectVec(result.Positions[2], {3, 1, 0});
}

TEST(DeformerChain, BoundsComeFromTheSkinWhenTheChainSkins)
{
    std::vector<float> log;
    j4DeformerChain chain;
    // The step of 0 leaves positions alone, as this test is about the kind of deformer and its
    // box.
    NodePtr<StepDeformer> blend(new StepDeformer(0, &log, 0x203, false, j4TypeBlendMesh));
    blend->SetBounds({-1, -1, -1, 1, 1, 1});
    chain.Add(blend.get());
    const Matrix4D world = Matrix4D::MakeTranslation(10, 0, 0);
    j4BoundingBox box{};
    ASSERT_TRUE(chain.Bounds(world, &box));
    ExpectVec(box.min, {9, -1, -1});  // the blend box carried into the world
    ExpectVec(box.max, {11, 1, 1});

    NodePtr<StepDeformer> skin(new StepDeformer(0, &log, 0x203, true, j4TypeClusterMesh));
    skin->SetBounds({0, 0, 0, 2, 3, 4});
    chain.Add(skin.get());
    EXPECT_TRUE(chain.HasSkinning());
    // The skin's box is taken as it stands: the world matrix would have made x run from 10 to 12,
    // and joining the blend box would have changed it too.
    ASSERT_TRUE(chain.Bounds(world, &box));
    ExpectVec(box.min, {0, 0, 0});  // the cluster's world box alone
    ExpectVec(box.max, {2, 3, 4});

    j4DeformerChain empty;
    EXPECT_FALSE(empty.Bounds(world, &box));
    Mesh mesh;
    EXPECT_FALSE(empty.Prepare(mesh.Source()));
}

// A blend mesh of two targets over the three-vertex mesh.
NodePtr<j4BlendMesh> TwoTargets()
{
    NodePtr<j4BlendMesh> blend = Make<j4BlendMesh>();
    blend->SetName("blend");
    // Has to come first, because it makes the per-target slots filled below and the weights that
    // tests set.
    blend->SetNumberTargets(2);
    j4BlendTargets* t = blend->Targets();
    // These are offsets added to the stored mesh, not final positions. Target 0 lifts vertex j by
    // j + 1 along z, and target 1 moves the whole mesh by 1 along x.
    const Vector3D offsets[2][3] = {{{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}};
    for (int i = 0; i < 2; ++i) {
        t->TargetVertexCounts[i] = 3;
        t->TargetVertexPositions[i] = std::make_unique<Vector3D[]>(3);
        t->TargetVertexNormals[i] = std::make_unique<Vector3D[]>(3);
        for (int j = 0; j < 3; ++j) {
            t->TargetVertexPositions[i][j] = offsets[i][j];
            // Zero for target 0 and (2, 0, 0) for target 1, so target 1 alone can tilt a normal.
            t->TargetVertexNormals[i][j] = {2.0f * i, 0, 0};
        }
    }
    blend->NumberTargetVertices = 3;
    return blend;
}

TEST(BlendMesh, WeightsMoveTheMeshByTheirTargets)
{
    NodePtr<j4BlendMesh> blend = TwoTargets();
    EXPECT_EQ(blend->ChangeFlags, 0x203u);
    EXPECT_EQ(blend->WeightArray[0], 0.0f) << "new weights start at 0";
    j4DeformerChain chain;
    chain.Add(blend.get());
    Mesh mesh;
    const j4DeformSource source = mesh.Source();
    ASSERT_TRUE(chain.Prepare(source));
    struct Case {
        float w0, w1;
        Vector3D vertex2, normal;
    };
    // In the last case vertex 2 goes from (0, 1, 0) by 0.5 * (0, 0, 3) and -0.5 * (1, 0, 0) to
    // (-0.5, 1, 1.5). Its normal (0, 0, 2) gains -0.5 * (2, 0, 0), giving (-1, 0, 2) before it is
    // normalised.
    const Case cases[] = {
        {0, 0, {0, 1, 0}, {0, 0, 1}},            // the stored mesh, normals normalised
        {0.5f, 0, {0, 1, 1.5f}, {0, 0, 1}},
        {1, 0, {0, 1, 3}, {0, 0, 1}},
        {0.5f, -0.5f, {-0.5f, 1, 1.5f}, Vector3D::Normalize({-1, 0, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w0 << ", " << c.w1);
        // Weights may change between runs without another Prepare, as they do not alter the
        // layout.
        blend->WeightArray[0] = c.w0;
        blend->WeightArray[1] = c.w1;
        j4DeformResult result;
        ASSERT_TRUE(chain.Run(source, &result));
        ExpectVec(result.Positions[2], c.vertex2);
        ExpectVec(result.Normals[2], c.normal);
    }
    float box[6];
    // The box belongs to the last case run: vertices 0 and 2 reach x = -0.5, and vertex 2 reaches
    // z = 1.5.
    blend->GetBounds(box);
    EXPECT_FLOAT_EQ(box[0], -0.5f);
    EXPECT_FLOAT_EQ(box[5], 1.5f);
}

TEST(BlendMesh, ClonesShareTargetsAndKeepTheirOwnWeights)
{
    NodePtr<j4BlendMesh> blend = TwoTargets();
    blend->WeightArray[1] = 0.25f;
    NodePtr<j4BlendMesh> clone(static_cast<j4BlendMesh*>(blend->Clone(nullptr)));
    EXPECT_EQ(clone->Targets(), blend->Targets());
    EXPECT_EQ(clone->WeightArray[1], 0.25f);
    clone->WeightArray[1] = 0.75f;
    EXPECT_EQ(blend->WeightArray[1], 0.25f);

    clone->SetNumberTargets(3);  // shared count, a new weight array for the clone only
    // The shared targets now count 3 while the original still owns 2 weights, so deforming must
    // not take the target count as the length of its weight array.
    EXPECT_EQ(blend->Targets()->NumberTargetMeshes, 3);
    EXPECT_EQ(clone->WeightCount(), 3);
    EXPECT_EQ(blend->WeightCount(), 2);
    // The original still deforms with its two weights; the new target is empty.
    j4DeformerChain chain;
    chain.Add(blend.get());
    Mesh mesh;
    ASSERT_TRUE(chain.Prepare(mesh.Source()));
    j4DeformResult result;
    ASSERT_TRUE(chain.Run(mesh.Source(), &result));
    // Weight 0 is still 0, so what remains is 0.25 * (1, 0, 0) from target 1.
    ExpectVec(result.Positions[0], {0.25f, 0, 0});
}

// Writes the node and reads it back as a new one. The writer sits in its own block so that it is
// destroyed before the reader opens the same file. A node whose Read failed is still returned,
// with the failure recorded, so a caller's null check does not catch that case.
template <class T>
NodePtr<T> RoundTrip(T& node, bool binary, const testkit::TempDir& dir)
{
    const std::string path = dir.File(binary ? "n.znb" : "n.zna");
    {
        // The extension chooses the form.
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
        if (!writer) {
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns one, hence ADD_FAILURE and an empty pointer.
            ADD_FAILURE() << "cannot create " << path;
            return {};
        }
        EXPECT_TRUE(node.Write(writer.get()));
    }
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    if (!reader) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    char type[64] = {};
    reader->BeginSection("BASE_ATTRIBUTES");
    // The type name comes first because it decides which node to create; the node then reads
    // itself from the same reader.
    EXPECT_TRUE(reader->ReadText("NodeType", type, sizeof type));
    RegisterTypes();
    // The cast is unchecked and relies on the file naming T's own type.
    NodePtr<T> read(static_cast<T*>(CreateNodeByTypeName(type, 0)));
    if (!read) {
        ADD_FAILURE() << "no factory for " << type;
        return read;
    }
    read->BindAttributeTable();
    EXPECT_TRUE(read->Read(reader.get()));
    return read;
}

TEST(BlendMesh, TargetsAndWeightsSurviveTextAndBinaryFiles)
{
    testkit::TempDir dir;
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        NodePtr<j4BlendMesh> blend = TwoTargets();
        blend->WeightArray[0] = 0.5f;
        blend->OriginalMesh = 1234;
        blend->ProcessOrder = 7;
        // Set by hand, since no chain prepares this node.
        blend->VerticesAmount = 3;
        NodePtr<j4BlendMesh> read = RoundTrip(*blend, binary, dir);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->OriginalMesh, 1234u);
        EXPECT_EQ(read->ProcessOrder, 7);
        EXPECT_EQ(read->Targets()->NumberTargetMeshes, 2);
        EXPECT_EQ(read->WeightArray[0], 0.5f);
        EXPECT_EQ(read->NumberTargetVertices, 3);
        ExpectVec(read->Targets()->TargetVertexPositions[0][2], {0, 0, 3});
        ExpectVec(read->Targets()->TargetVertexNormals[1][1], {2, 0, 0});
    }
}

// Three lists in which every vertex sits at (list number, vertex, 0).
NodePtr<j4AnimVertex> ThreeLists()
{
    NodePtr<j4AnimVertex> anim = Make<j4AnimVertex>();
    anim->SetName("anim");
    anim->StartFrame = 0;
    anim->FrameIncrement = 2;
    // Must be kept equal to 1 / FrameIncrement by hand here, as both fields are set directly.
    anim->InverseFrameIncrement = 0.5f;
    anim->VerticesAmount = 3;
    anim->SetVertexLists(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // With x as the list number, an interpolated x reads as the position between lists:
            // 1.25 is a quarter of the way from list 1 to list 2.
            anim->Lists()->Positions[i][j] = {static_cast<float>(i), static_cast<float>(j), 0};
            anim->Lists()->Normals[i][j] = {0, 0, 1};
        }
    return anim;
}

TEST(AnimVertex, FramesInterpolateAndWrapBackToListZero)
{
    NodePtr<j4AnimVertex> anim = ThreeLists();
    EXPECT_EQ(anim->ChangeFlags, 3u);
    j4DeformerChain chain;
    chain.Add(anim.get());
    Mesh mesh;
    const j4DeformSource source = mesh.Source();
    ASSERT_TRUE(chain.Prepare(source));
    struct Case {
        float frame, x, frameAfter;
    };
    // Frame 2.5 times 0.5 is 1.25, between lists 1 and 2. Frame 5 gives 2.5, halfway from list 2
    // back to list 0, so x = 2 * 0.5 = 1. Frame 6 gives 3, past the last list, and shows list 0.
    const Case cases[] = {{2.5f, 1.25f, 2.5f}, {5, 1.0f, 5}, {6, 0, 6}, {-3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        anim->VertexListIndex = c.frame;
        j4DeformResult result;
        ASSERT_TRUE(chain.Run(source, &result));
        ExpectVec(result.Positions[1], {c.x, 1, 0});
        // A frame before the start is written back as 0, while one past the end is left as it was
        // set.
        EXPECT_EQ(anim->VertexListIndex, c.frameAfter);
    }
}

TEST(AnimVertex, ListsSurviveFilesAndClonesShareThem)
{
    testkit::TempDir dir;
    NodePtr<j4AnimVertex> anim = ThreeLists();
    anim->StartFrame = 10;
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        NodePtr<j4AnimVertex> read = RoundTrip(*anim, binary, dir);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->StartFrame, 10);
        EXPECT_EQ(read->FrameIncrement, 2);
        EXPECT_FLOAT_EQ(read->InverseFrameIncrement, 0.5f);
        ASSERT_EQ(read->Lists()->NumberVertexLists, 3u);
        ExpectVec(read->Lists()->Positions[2][1], {2, 1, 0});
    }
    NodePtr<j4AnimVertex> clone(static_cast<j4AnimVertex*>(anim->Clone(nullptr)));
    EXPECT_EQ(clone->Lists(), anim->Lists());
    EXPECT_EQ(clone->StartFrame, 10);

    // A frame increment of 0 counts as 1 when read.
    anim->FrameIncrement = 0;
    // The node in memory still holds an inverse of 0.5, so reading 1 shows that the inverse is
    // worked out anew from the increment.
    NodePtr<j4AnimVertex> zero = RoundTrip(*anim, true, dir);
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->InverseFrameIncrement, 1.0f);
}

}  // namespace
