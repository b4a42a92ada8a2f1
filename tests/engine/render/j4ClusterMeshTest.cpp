// The skinning deformer through the deformer chain, its files and clones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/render/j4ClusterMesh.h"
#include "engine/render/j4DeformerChain.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

// Nodes are reference counted, so a unique_ptr to one gives its reference back through Release and
// must not delete the node itself.
struct Releaser {
    void operator()(j4Base* node) const { node->Release(); }
};
template <class T>
using NodePtr = std::unique_ptr<T, Releaser>;

void ExpectVec(const Vector3D& got, const Vector3D& want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Bone poses given by the test in place of the scene's transforms.
template <class Base>
class Posed : public Base {
public:
    Posed()
    {
        // The tests that read files back register nothing themselves: building a Posed arm first
        // is what lets CreateNodeByTypeName find its factory in ReadBack.
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        this->BindAttributeTable();
    }
    // poses and known run in parallel, one element per bone. known is indexed after a check
    // against the size of poses alone, so it must be at least as long.
    std::vector<Matrix4D> poses;
    std::vector<bool> known;

protected:
    bool GetBoneWorldMatrix(std::int32_t bone, Matrix4D* world) override
    {
        // A negative bone index turns into a huge unsigned one and fails the range check, so it
        // counts as a bone that is not known.
        const auto b = static_cast<std::size_t>(bone);
        if (b >= poses.size() || !known[b])
            return false;
        *world = poses[b];
        return true;
    }
};

// Matrices hold their columns one after another with the translation in m[12] to m[14]. The x axis
// maps to +y and the y axis to -x, so the point (1, 0, 0) lands on (x, 1, 0).
Matrix4D QuarterTurnAboutZAt(float x)
{
    Matrix4D turn = Matrix4D::Identity;
    turn.m[0] = 0;
    turn.m[1] = 1;
    turn.m[4] = -1;
    turn.m[5] = 0;
    turn.m[12] = x;
    return turn;
}

// An arm of bone 0 at the origin and bone 1 at x = 1; the bind matrices are
// the inverses of the bones' bind poses.
void FillArm(j4ClusterMesh& arm, const Matrix4D& geometry = Matrix4D::Identity)
{
    arm.SetName("skin");
    // Room for both bones comes first, because the bind matrices below are written by index.
    arm.AllocateTransforms(2);
    arm.GeometryMatrix = geometry;
    j4ClusterWeights* w = arm.Weights();
    w->BindMatrices[0] = Matrix4D::Identity;
    w->BindMatrices[1] = Matrix4D::MakeTranslation(-1, 0, 0);
    // Vertex 0 hangs on bone 0, vertex 1 on both bones by halves and vertex 2 on bone 1. Vertex 3
    // of ArmMesh gets no entry at all.
    const std::vector<std::vector<std::pair<std::uint32_t, float>>> influences = {
        {{0, 1.0f}}, {{0, 0.5f}, {1, 0.5f}}, {{1, 1.0f}}};
    for (std::uint32_t v = 0; v < influences.size(); ++v) {
        j4ClusterWeightEntry e;
        e.VertexIndex = v;
        e.Count = static_cast<std::uint32_t>(influences[v].size());
        e.Weights = std::make_unique<float[]>(e.Count);
        e.Transforms = std::make_unique<std::uint32_t[]>(e.Count);
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            e.Transforms[k] = influences[v][k].first;
            e.Weights[k] = influences[v][k].second;
        }
        // The entry owns its two arrays through unique_ptr and cannot be copied, so it is moved
        // into the list.
        w->Entries.push_back(std::move(e));
    }
    // The vertex count is a field of its own that push_back does not touch; it has to be kept
    // equal to the number of entries by hand. UpdateInfluences comes last, once the entries it
    // works from are in place.
    w->NumberDeformedVertices = 3;
    w->UpdateInfluences(2);
}

template <class Base = j4ClusterMesh>
NodePtr<Posed<Base>> Arm(const Matrix4D& geometry = Matrix4D::Identity)
{
    NodePtr<Posed<Base>> arm(new Posed<Base>);
    FillArm(*arm, geometry);
    // Bone 0 stays at its bind pose and bone 1 turns a quarter about the joint at x = 1. Tests
    // that want other poses overwrite these before they call Skin.
    arm->poses = {Matrix4D::Identity, QuarterTurnAboutZAt(1)};
    arm->known = {true, true};
    return arm;
}

// Four vertices along x; the last has no weights.
struct ArmMesh {
    std::vector<Vector3D> positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // The normals have length 2, so a result of length 1 shows that the chain normalises them.
    std::vector<Vector3D> normals = {{0, 2, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}};
    // The source points into this object's vectors, which must stay alive and unresized while a
    // chain uses it.
    j4DeformSource Source()
    {
        j4DeformSource s;
        s.VertexCount = 4;
        s.Positions = positions.data();
        s.Normals = normals.data();
        return s;
    }
};

// Runs one deformer through the chain in the order the chain needs, Prepare and then Run. The
// results are copied out before returning, because they are raw pointers and both the chain and
// the mesh end with this function.
std::vector<Vector3D> Skin(j4DeformerNode& deformer, std::vector<Vector3D>* normals = nullptr)
{
    j4DeformerChain chain;
    chain.Add(&deformer);
    ArmMesh mesh;
    EXPECT_TRUE(chain.Prepare(mesh.Source()));
    j4DeformResult result;
    EXPECT_TRUE(chain.Run(mesh.Source(), &result));
    // A j4Cluster leaves the mesh alone, so the Skinned mark is demanded of the other deformers
    // only.
    EXPECT_TRUE(result.Skinned || deformer.IsA(j4TypeCluster));
    if (normals)
        normals->assign(result.Normals, result.Normals + 4);
    return {result.Positions, result.Positions + 4};
}

TEST(ClusterMesh, TwoBoneSkinBendsAtTheJoint)
{
    auto arm = Arm();
    EXPECT_EQ(arm->ChangeFlags, 0x203u);
    std::vector<Vector3D> normals;
    // Vertex 2 at (2, 0, 0) goes through bone 1's bind matrix to (1, 0, 0), the turn takes it to
    // (0, 1, 0) and the joint's offset to (1, 1, 0). Vertex 1 lies on the joint, so both halves
    // agree on (1, 0, 0).
    const std::vector<Vector3D> p = Skin(*arm, &normals);
    ExpectVec(p[0], {0, 0, 0});
    ExpectVec(p[1], {1, 0, 0});
    ExpectVec(p[2], {1, 1, 0});
    ExpectVec(p[3], {3, 0, 0});  // no weights: kept
    ExpectVec(normals[2], {-1, 0, 0});
    ExpectVec(normals[3], {0, 1, 0});  // normalised like the rest
}

TEST(ClusterMesh, GeometryMatrixCancelsAtTheBindPose)
{
    // Bones at their bind poses leave the skin where it is, whatever the
    // geometry matrix.
    auto arm = Arm(Matrix4D::Multiply(Matrix4D::MakeTranslation(0, 0, 5), Matrix4D::MakeScale(2, 2, 2)));
    // Bone 1's translation by 1 undoes the -1 of its bind matrix. What is left is the geometry
    // matrix, here a scale and an offset, and it has to cancel itself for the vertices to stay.
    arm->poses = {Matrix4D::Identity, Matrix4D::MakeTranslation(1, 0, 0)};
    const std::vector<Vector3D> p = Skin(*arm);
    ExpectVec(p[1], {1, 0, 0});
    ExpectVec(p[2], {2, 0, 0});
}

TEST(ClusterMesh, BoneThatIsNotKnownMovesNothing)
{
    auto arm = Arm();
    // The weights that remain are not scaled up to 1: vertex 1 keeps 0.5 * (1, 0, 0). A vertex
    // with no known bone at all falls back to its source position instead of collapsing to the
    // origin.
    arm->known = {true, false};
    const std::vector<Vector3D> p = Skin(*arm);
    ExpectVec(p[1], {0.5f, 0, 0});  // only bone 0's half
    ExpectVec(p[2], {2, 0, 0});     // none of its bones: kept
}

TEST(ClusterMesh, ClusterKeepsTheMeshButItsBoundsCount)
{
    auto cluster = Arm<j4Cluster>();
    EXPECT_STREQ(cluster->GetTypeName(), "j4Cluster");
    const std::vector<Vector3D> p = Skin(*cluster);
    ExpectVec(p[2], {2, 0, 0});
    // The box holds the minimum in elements 0 to 2 and the maximum in 3 to 5, so box[3] is the
    // largest x, that of bone 1, and box[4] the largest y.
    float box[6];
    cluster->GetBounds(box);
    EXPECT_EQ(box[0], 0.0f);
    EXPECT_EQ(box[3], 1.0f);  // the bones' world positions
}

TEST(ClusterMesh, RemapFollowsRenumberedVertices)
{
    auto arm = Arm();
    // The index is the new vertex number and the value the old one. Old vertex 1 appears nowhere
    // and loses its entry, and new vertex 1 gets none, so two of the three entries remain, ordered
    // by new number.
    const std::uint32_t map[] = {2, 7, 0};  // new 0 is old 2; old 7 does not exist
    arm->RemapVertices(map, 3);
    ASSERT_EQ(arm->Weights()->NumberDeformedVertices, 2u);
    EXPECT_EQ(arm->Weights()->Entries[0].VertexIndex, 0u);
    // Bone 1 as the first influence proves that this is the entry of old vertex 2 and not merely a
    // renumbered first entry.
    EXPECT_EQ(arm->Weights()->Entries[0].Transforms[0], 1u);
    EXPECT_EQ(arm->Weights()->Entries[1].VertexIndex, 2u);
}

// A hierarchy node that kind tests take for a joint.
class JointStandIn : public j4HierarchyBase {
public:
    const std::uint8_t* GetTypeSignature() const override { return NodeTypeSignature(j4TypeJoint); }
};

TEST(ClusterMesh, BonesAreTheSceneNodesTheirReferencesResolveTo)
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    testkit::NodeSet graph;
    graph.Add(testkit::MakeNode<j4HierarchyBase>("b0").get());
    auto* bone1 = static_cast<j4HierarchyBase*>(graph.Add(testkit::MakeNode<j4HierarchyBase>("b1").get()));
    bone1->WorldTransformMatrix = QuarterTurnAboutZAt(1);
    testkit::Ref<JointStandIn> tip(new JointStandIn);
    // World matrices are set by hand and no world update runs afterwards, so the joint stays at y
    // = 2 whatever its parent's matrix is.
    tip->WorldTransformMatrix = Matrix4D::MakeTranslation(1, 2, 0);
    ASSERT_TRUE(bone1->AddChild(tip.get()));

    for (const bool resolvable : {true, false}) {
        SCOPED_TRACE(resolvable ? "both bones resolve" : "bone 1 names no node");
        NodePtr<j4ClusterMesh> arm(new j4ClusterMesh);
        arm->BindAttributeTable();
        FillArm(*arm);
        // A reference starts out as the id made from a name; ResolveConnections then looks that id
        // up in the graph. An id without a node leaves the bone unknown, with the same result as
        // in the test above.
        arm->pTransformArray[0].SetFromID(NameToID("b0"));
        arm->pTransformArray[1].SetFromID(NameToID(resolvable ? "b1" : "missing"));
        arm->ResolveConnections(&graph);
        const std::vector<Vector3D> p = Skin(*arm);
        float box[6];
        arm->GetBounds(box);
        if (resolvable) {
            ExpectVec(p[2], {1, 1, 0});
            EXPECT_EQ(box[4], 2.0f) << "the joint under bone 1 counts";
        } else {
            ExpectVec(p[2], {2, 0, 0});
            ExpectVec(p[1], {0.5f, 0, 0});
            EXPECT_EQ(box[4], 0.0f) << "only bone 0";
        }
    }
    // The joint is detached while both nodes are still alive, before tip and then the graph go out
    // of scope.
    bone1->RemoveChild(tip.get());
}

// Reads the type name first, since the node must be created from it before it can read itself.
// When the file does not open or the type has no factory the result is null and *ok keeps the
// caller's value.
NodePtr<j4ClusterMesh> ReadBack(const std::string& path, bool* ok)
{
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    if (!reader) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    char type[64] = {};
    reader->BeginSection("BASE_ATTRIBUTES");
    reader->ReadText("NodeType", type, sizeof type);
    NodePtr<j4ClusterMesh> read(static_cast<j4ClusterMesh*>(CreateNodeByTypeName(type, 0)));
    if (!read) {
        ADD_FAILURE() << "no factory for " << type;
        return read;
    }
    // A node made by the factory has its attribute table bound before Read, as Posed does in its
    // constructor for the nodes it builds.
    read->BindAttributeTable();
    *ok = read->Read(reader.get());
    return read;
}

template <class Node>
void WriteTo(Node& node, const std::string& path)
{
    // The extension chooses the form.
    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(node.Write(writer.get()));
}

TEST(ClusterMesh, WritingAndReadingAgainKeepsTheBindMatrices)
{
    // Two rounds are needed: if reading or writing folded the geometry matrix into the bind
    // matrices without undoing it, the error would be carried into the second file.
    testkit::TempDir dir;
    const Matrix4D geometry = Matrix4D::MakeTranslation(0, 0, 5);
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        auto arm = Arm(geometry);
        const std::string first = dir.File(binary ? "a.znb" : "a.zna");
        const std::string second = dir.File(binary ? "b.znb" : "b.zna");
        WriteTo(*arm, first);
        bool ok = false;
        NodePtr<j4ClusterMesh> once = ReadBack(first, &ok);
        ASSERT_TRUE(ok);
        WriteTo(*once, second);
        NodePtr<j4ClusterMesh> twice = ReadBack(second, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(twice->nTransforms, 2);
        EXPECT_TRUE(Matrix4D::Equals(twice->GeometryMatrix, geometry));
        EXPECT_TRUE(Matrix4D::Equals(twice->Weights()->BindMatrices[1], Matrix4D::MakeTranslation(-1, 0, 0)));
        ASSERT_EQ(twice->Weights()->NumberDeformedVertices, 3u);
        EXPECT_EQ(twice->Weights()->Entries[1].Count, 2u);
        EXPECT_EQ(twice->Weights()->Entries[1].Weights[1], 0.5f);
        EXPECT_EQ(twice->Weights()->Influences, (std::vector<std::uint8_t>{1, 1}));
    }
}

TEST(ClusterMesh, CountsBeyondTheFileAreRefused)
{
    testkit::TempDir dir;
    auto arm = Arm();
    arm->Weights()->NumberDeformedVertices = 1000000;  // claims far more entries than it writes
    // The list grows along with the count so that the writer has an entry for each index; the
    // added entries are empty.
    arm->Weights()->Entries.resize(1000000);
    const std::string path = dir.File("bad.znb");
    WriteTo(*arm, path);
    // Cut the file inside the weights.
    std::string bytes = testkit::ReadBytes(path);
    // The subtraction is unsigned and relies on the million entries making the file longer than
    // 7000000 bytes.
    bytes.resize(bytes.size() - 7000000);
    dir.Write("cut.znb", bytes);
    // ok starts as true, so a false afterwards can only come from Read itself.
    bool ok = true;
    NodePtr<j4ClusterMesh> read = ReadBack(dir.File("cut.znb"), &ok);
    EXPECT_FALSE(ok);
    // A failed read leaves the node empty, with no partly filled transforms or entries behind.
    EXPECT_EQ(read->nTransforms, 0);
    EXPECT_TRUE(read->Weights()->Entries.empty());
}

}  // namespace
