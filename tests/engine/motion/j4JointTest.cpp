// Full transform and joint nodes: their local matrices, the joint's caches
// and inverse parent scale, the world-space rotation the IK solve uses, and
// their file sections.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/TransformComposition.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/motion/j4Joint.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

constexpr float kQuarter = 1.5707964f;

// Compares with an absolute tolerance per element, for matrices that reach the same value by
// different arithmetic. Where a cached matrix must simply have been kept, the tests use
// Matrix4D::Equals instead.
void ExpectMatrix(const Matrix4D& a, const Matrix4D& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
    }
}

void ExpectVector(const Vector3D& v, const Vector3D& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

// Registration comes first because the tests make nodes through the factory and read them from
// files, and both need the types. It runs again before each test, so registering twice must do no
// harm.
class MotionNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterMotionNodeTypes();
    }

    // Written in the form of extension and read back.
    Counted<j4Graph> Cycle(j4Graph& graph, const std::string& extension)
    {
        // The counter gives each save its own name, such as graph1.zna and then graph2.zna, so the
        // second pass of a double cycle does not write over the file of the first.
        const std::string path = dir_.File("graph" + std::to_string(++files_) + extension);
        EXPECT_TRUE(testkit::SaveGraph(graph, path)) << path;
        Counted<j4Graph> back = testkit::LoadGraph(path);
        EXPECT_TRUE(back) << path;
        // A failed load has already been reported; the empty graph keeps callers that dereference
        // the result at once from crashing.
        return back ? back : NewNode<j4Graph>();
    }

    // The cast is unchecked, so T has to be the type the node was made with. A name that is not
    // found stays null through the cast.
    template <class T>
    static T* Find(j4Graph& graph, const char* name)
    {
        return static_cast<T*>(graph.FindNode(NameToID(name)));
    }

    testkit::TempDir dir_;
    int files_ = 0;
};

TEST_F(MotionNodes, RegisteredByNameWithTheirTypesAndTables)
{
    // The last attribute must sit at index Count() - 1, so 41 for the full transform and 48 for
    // the joint. Adding, removing or reordering attributes in these tables therefore means
    // updating the rows here.
    struct Case {
        const char* name;
        std::uint8_t id;
        std::uint32_t attributes;
        const char* lastAttribute;
    } cases[] = {
        {"j4FullTransform", j4TypeFullTransform, 42, "RotateAxis"},
        {"j4Joint", j4TypeJoint, 49, "MotionSelector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This node comes as a plain pointer outside any Counted, hence the explicit Release at
        // the end of the loop. The table is bound before anything asks for its count or looks up
        // an attribute.
        j4Base* node = CreateNodeByTypeName(c.name, 0);
        ASSERT_TRUE(node);
        node->BindAttributeTable();
        EXPECT_STREQ(node->GetTypeName(), c.name);
        EXPECT_EQ(node->GetTypeId(), c.id);
        EXPECT_TRUE(node->IsA(j4TypeTransform));
        EXPECT_EQ(node->GetAttributeTable()->Count(), c.attributes);
        EXPECT_EQ(node->FindAttribute(c.lastAttribute), static_cast<std::int32_t>(c.attributes - 1));
        node->Release();
    }
}

TEST_F(MotionNodes, FullTransformComposesPivotsShearAndRotateAxis)
{
    // Without pivots, shear or rotate axis: the plain transform's matrix, in
    // both rotate types.
    for (std::uint32_t type : {RotateByAngles, RotateByQuaternion}) {
        SCOPED_TRACE(type);
        Counted<j4FullTransform> full = NewNode<j4FullTransform>();
        Counted<j4Transform> plain = NewNode<j4Transform>();
        // The cast gives both pointers one type, which the braced list needs, and both nodes get
        // exactly the same calls through the base class.
        for (j4Transform* t : {static_cast<j4Transform*>(full.get()), plain.get()}) {
            t->SetTranslate({1, 2, 3});
            t->SetScale({2, 1, 0.5f});
            t->RotateOrder = RotateYZX;
            if (type == RotateByAngles) {
                t->SetRotate({0.3f, -0.2f, 1.0f});
            } else {
                // A unit quaternion: the squares of x, y and z add up to 0.14, and 0.9273618 is
                // the square root of the remaining 0.86.
                t->SetQuaternion({0.1f, 0.2f, 0.3f, 0.9273618f});
            }
            t->SetTime(0.0f);
        }
        ExpectMatrix(full->TransformMatrix, plain->TransformMatrix, 1e-6f);
    }

    // A quarter turn about a rotate pivot moved back by its compensating
    // translation, with a sheared scale about a scale pivot.
    Counted<j4FullTransform> t = NewNode<j4FullTransform>();
    t->SetRotate({0, 0, kQuarter});
    t->RotatePivot = {1, 0, 0};
    t->RotatePivotTranslate = {0, 0, 5};
    t->ScalePivot = {0, 1, 0};
    t->Scale = {2, 1, 1};
    // The shear acts on the offset from the scale pivot, not on the point itself. A point at y = 2
    // is 1 above the pivot at y = 1, so its x gains 0.5 * 1, while a point level with the pivot is
    // not sheared.
    t->Shear = {0.5f, 0, 0};
    t->SetTime(1.0f);
    // (0, 1, 0) is the scale pivot: unscaled; the rotation about (1, 0, 0)
    // takes it to (0, -1, 0), then the compensating translation.
    ExpectVector(Matrix4D::TransformPoint(t->TransformMatrix, {0, 1, 0}), {0, -1, 5}, 1e-3f);
    // (1, 2, 0): scaled about the pivot to (2, 2), sheared to (2.5, 2),
    // turned about the rotate pivot to (-1, 1.5).
    ExpectVector(Matrix4D::TransformPoint(t->TransformMatrix, {1, 2, 0}), {-1, 1.5f, 5}, 1e-3f);
    // An unchanged node keeps its matrix.
    t->Flags &= ~j4Base::FlagChanged;
    // With the changed flag cleared, this new pivot must go unnoticed. Code that writes fields
    // directly therefore has to set the flag itself to have the matrix rebuilt.
    t->RotatePivot = {9, 9, 9};
    const Matrix4D before = t->TransformMatrix;
    t->SetTime(2.0f);
    EXPECT_TRUE(Matrix4D::Equals(t->TransformMatrix, before));
    // The times move on even when the matrix is kept: 2 becomes the current time and 1, from the
    // call before, the last one.
    EXPECT_EQ(t->CurrentTime, 2.0f);
    EXPECT_EQ(t->LastTime, 1.0f);
}

TEST_F(MotionNodes, JointMatrixIsTranslateSideRotationScaleSide)
{
    // Made by the factory: identity orients and inverse scale, the plain
    // transform's matrix.
    Counted<j4Joint> joint = NewNode<j4Joint>();
    joint->SetTranslate({1, 2, 3});
    joint->SetRotate({0.2f, 0.4f, 0.6f});
    joint->SetScale({2, 3, 4});
    joint->SetTime(0.0f);
    ExpectMatrix(joint->TransformMatrix, Matrix4D::ComposeTRS(1, 2, 3, 2, 3, 4, 0.2f, 0.4f, 0.6f, RotateXYZ));

    // A quarter turn has the sine and cosine of 45 degrees, 0.7071, in the axis component and in
    // w, which is stored last.
    const j4Quaternion quarterZ{0, 0, 0.70710677f, 0.70710677f};
    const j4Quaternion quarterX{0.70710677f, 0, 0, 0.70710677f};
    joint->JointOrient = quarterZ;
    joint->RotateOrient = quarterX;
    joint->ParentScaleInverse = {0.5f, 1, 1};
    joint->SetTranslate({5, 0, 0});  // the orients are not cached values: a change brings them in
    // The scale goes from (2, 3, 4) to (1, 1, 1). That is a real change, so the scale side is
    // rebuilt and takes in RotateOrient, just as the new translation brings in JointOrient and the
    // inverse scale.
    joint->SetScale({1, 1, 1});
    joint->SetTime(1.0f);
    // The order of the factors matters: the scale side acts on a point first, then the rotation,
    // then the translate side. The angles are still those of the first part, so the rotation piece
    // may come from the cache.
    const Matrix4D expected =
        Matrix4D::Multiply(Matrix4D::Multiply(JointTranslateSide({5, 0, 0}, {0.5f, 1, 1}, quarterZ),
                                              Matrix4D::FromEulerAngles(0.2f, 0.4f, 0.6f, RotateXYZ)),
                           JointScaleSide(quarterX, {1, 1, 1}));
    ExpectMatrix(joint->TransformMatrix, expected);
}

TEST_F(MotionNodes, JointRebuildsOnlyThePiecesWhoseValuesChanged)
{
    Counted<j4Joint> joint = NewNode<j4Joint>();
    joint->SetRotate({0.3f, 0, 0});
    joint->SetTime(0.0f);
    // These are copies, not references, so the later comparisons are against the old values and
    // not the live cache.
    const Matrix4D rotation = joint->GetRotationMatrix();
    const Matrix4D scaleSide = joint->GetScaleSideMatrix();
    const Matrix4D translateSide = joint->GetTranslateSideMatrix();

    // The orients change unseen; only the piece of the changed value picks
    // its orient up.
    const j4Quaternion half{1, 0, 0, 0};
    joint->RotateOrient = half;
    joint->JointOrient = half;
    // From (0, 0, 0) to (0, 7, 0): of the three cached values only the translation differs, so
    // only the translate side may be rebuilt.
    joint->SetTranslate({0, 7, 0});
    joint->SetTime(1.0f);
    EXPECT_TRUE(Matrix4D::Equals(joint->GetRotationMatrix(), rotation));
    EXPECT_TRUE(Matrix4D::Equals(joint->GetScaleSideMatrix(), scaleSide));
    ExpectMatrix(joint->GetTranslateSideMatrix(), JointTranslateSide({0, 7, 0}, {1, 1, 1}, half));
    EXPECT_FALSE(Matrix4D::Equals(joint->GetTranslateSideMatrix(), translateSide));

    // Setting a value to what it was rebuilds nothing.
    joint->SetScale({1, 1, 1});
    // RotateOrient is still the half turn that the cached scale side has not seen. A needless
    // rebuild would bring it in and show up as a different matrix.
    joint->SetTime(2.0f);
    EXPECT_TRUE(Matrix4D::Equals(joint->GetScaleSideMatrix(), scaleSide));
}

TEST_F(MotionNodes, JointScaleReachesChildJointsOnly)
{
    // The inverse is taken for each axis on its own, so (2, 4, 0.5) gives (0.5, 0.25, 2). A zero
    // scale gives a zero inverse instead of a division by zero, and a negative one keeps its sign.
    struct Case {
        Vector3D scale, inverse;
    } cases[] = {
        {{2, 4, 0.5f}, {0.5f, 0.25f, 2}},
        {{0, 1, -2}, {0, 1, -0.5f}},  // scaled to nothing: hidden, not infinite
    };
    for (const Case& c : cases) {
        Counted<j4Joint> parent = NewNode<j4Joint>();
        Counted<j4Joint> child = NewNode<j4Joint>();
        Counted<j4Transform> plain = NewNode<j4Transform>();
        parent->AddChild(child.get());
        parent->AddChild(plain.get());
        child->SetTranslate({1, 0, 0});
        // Fills the child's caches while the inverse is still (1, 1, 1), so the later evaluation
        // has something stale to replace.
        child->SetTime(0.0f);

        parent->SetScale(c.scale);
        // Evaluating the parent is what hands the inverse to its child joints. The parent must
        // therefore be evaluated before the child, or the child would use the inverse of the frame
        // before.
        parent->SetTime(1.0f);
        ExpectVector(child->ParentScaleInverse, c.inverse);
        child->SetTime(1.0f);  // rebuilds its translate side, though nothing of its own changed
        // The inverse scales the point but not the child's own translation. In the first case (1,
        // 1, 1) becomes (0.5, 0.25, 2), and the translation then moves it to (1.5, 0.25, 2).
        ExpectVector(Matrix4D::TransformPoint(child->TransformMatrix, {1, 1, 1}),
                     Vector3D::Add({1, 0, 0}, c.inverse));
        ExpectVector(plain->Scale, {1, 1, 1});
        // Taken down by hand because locals are destroyed in reverse order of declaration, which
        // lets go of both children before the parent.
        parent->DeleteChildList();
    }
}

TEST_F(MotionNodes, JointRotateTypes)
{
    // Quaternion: Rotate follows the quaternion.
    Counted<j4Joint> joint = NewNode<j4Joint>();
    // The half angle has sine 0.5, so this is 60 degrees about y, and Rotate must come out as two
    // thirds of a quarter turn, about 1.047.
    joint->SetQuaternion({0, 0.5f, 0, 0.8660254f});
    joint->SetTime(0.0f);
    ExpectVector(joint->Rotate, {0, kQuarter * 2 / 3, 0}, 1e-5f);
    ExpectMatrix(joint->TransformMatrix, j4Quaternion::ToMatrix4D(joint->Quaternion));

    // A world rotation holds until SetRotation.
    Counted<j4Joint> turned = NewNode<j4Joint>();
    turned->SetTime(0.0f);
    // This joint has no parent, so the world rotation is its local one as well, and the quarter
    // turn about z takes +x to +y.
    turned->ApplyWorldRotation({0, 0, 0.70710677f, 0.70710677f});
    turned->SetTime(1.0f);
    const Matrix4D applied = turned->TransformMatrix;
    ExpectVector(Matrix4D::TransformPoint(applied, {1, 0, 0}), {0, 1, 0});
    EXPECT_EQ(turned->RotateType, RotateByMatrix);
    // While the type is RotateByMatrix, the angles are ignored even with the changed flag set.
    // Only SetRotation, below, goes back to angles.
    turned->Rotate = {1, 1, 1};
    turned->Flags |= j4Base::FlagChanged;
    turned->SetTime(2.0f);
    EXPECT_TRUE(Matrix4D::Equals(turned->TransformMatrix, applied));
    turned->SetRotation({0, 0, 0});
    turned->SetTime(3.0f);
    ExpectMatrix(turned->TransformMatrix, Matrix4D::Identity);
    EXPECT_EQ(turned->RotateType, RotateByAngles);
}

// The values differ from field to field and from component to component within the pivots, so two
// fields swapped in reading or writing would show up. The orients are unit quaternions, as 0.36 +
// 0.64 = 1.
TEST_F(MotionNodes, FilesKeepEveryValue)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    j4FullTransform* full = testkit::AddNode(*graph, NewNode<j4FullTransform>("prop"));
    full->Shear = {0.1f, 0.2f, 0.3f};
    full->RotatePivot = {1, 2, 3};
    full->RotatePivotTranslate = {4, 5, 6};
    full->ScalePivot = {7, 8, 9};
    full->ScalePivotTranslate = {-1, -2, -3};
    full->RotateAxis = {0.5f, 0.25f, 0.125f};
    j4Joint* root = testkit::AddNode(*graph, NewNode<j4Joint>("root"));
    root->SetTranslate({0, 1, 0});
    root->PreferredAngle = {0.1f, 0.2f, 0.3f};
    root->JointOrient = {0, 0, 0.6f, 0.8f};
    root->RotateOrient = {0.6f, 0, 0, 0.8f};
    root->ParentScaleInverse = {0.5f, 1, 2};
    root->MotionSelector = 7;
    j4Joint* bone = testkit::AddNode(*graph, NewNode<j4Joint>("bone"));
    graph->AddChild(full);
    graph->AddChild(root);
    root->AddChild(bone);
    graph->RebuildLists();
    // The bone's rotation set directly, as an IK solve leaves it.
    bone->SetTranslate({0, 2, 0});
    bone->SetTime(0.0f);
    // The bone is evaluated before this call and again after it, at the same time: the second
    // evaluation brings the applied rotation into TransformMatrix, which is then kept for
    // comparison.
    bone->ApplyWorldRotation({0, 0, 0.70710677f, 0.70710677f});
    bone->SetTime(0.0f);
    const Matrix4D solved = bone->TransformMatrix;

    const std::string text = testkit::GraphAsText(*graph);
    // Makes sure the attribute is written at all; comparing two texts that both lack it would
    // pass. The newline rules out a longer number that begins with 7.
    EXPECT_NE(text.find("MotionSelector 7\n"), std::string::npos);
    for (const char* extension : {".zna", ".znb"}) {
        SCOPED_TRACE(extension);
        // Reading reverses the order of the node records, so the text can match only after two
        // passes. The graph returned by the inner call lives until the whole expression is done,
        // which is long enough for the outer save.
        Counted<j4Graph> back = Cycle(*Cycle(*graph, extension), extension);
        EXPECT_EQ(testkit::GraphAsText(*back), text);
        auto* readBone = Find<j4Joint>(*back, "bone");
        ASSERT_TRUE(readBone);
        // RotateByMatrix does not survive a file. The rotation is written as a quaternion, and the
        // bone read back must give the same matrix from it.
        EXPECT_EQ(readBone->RotateType, RotateByQuaternion);
        readBone->SetTime(0.0f);
        ExpectMatrix(readBone->TransformMatrix, solved);
        EXPECT_EQ(Find<j4Joint>(*back, "root")->MotionSelector, 7);
    }
}

TEST_F(MotionNodes, ClonesCopyTheirValuesButNotTheSolver)
{
    Counted<j4FullTransform> full = NewNode<j4FullTransform>("prop");
    full->RotatePivot = {1, 2, 3};
    full->RotateAxis = {0, 0, 1};
    Counted<j4FullTransform> fullCopy(static_cast<j4FullTransform*>(full->Clone(nullptr)));
    EXPECT_STREQ(fullCopy->GetTypeName(), "j4FullTransform");
    ExpectVector(fullCopy->RotatePivot, {1, 2, 3});
    ExpectVector(fullCopy->RotateAxis, {0, 0, 1});

    Counted<j4Joint> joint = NewNode<j4Joint>("knee");
    Counted<j4Transform> solver = NewNode<j4Transform>("solver");
    joint->PreferredAngle = {0, 1, 0};
    joint->SetTranslate({0, 3, 0});
    joint->SetTime(0.0f);
    joint->ApplyWorldRotation({0, 0, 1, 0});
    joint->SetTime(0.0f);
    // The node need not be a real solver: only the reference matters, and the clone must not have
    // it. Otherwise one solver would be tied to two joints.
    joint->IKSolver.Assign(solver.get());
    Counted<j4Joint> copy(static_cast<j4Joint*>(joint->Clone(nullptr)));
    ExpectVector(copy->PreferredAngle, {0, 1, 0});
    EXPECT_FALSE(copy->IKSolver.IsResolved());
    // The applied rotation exists only as a matrix, so a clone that copied just Rotate and
    // Quaternion would lose it.
    EXPECT_TRUE(Matrix4D::Equals(copy->GetRotationMatrix(), joint->GetRotationMatrix()));
    copy->SetTime(1.0f);  // nothing changed: the copied caches hold
    EXPECT_TRUE(Matrix4D::Equals(copy->TransformMatrix, joint->TransformMatrix));
    // Drops the joint's reference to the solver before the locals are destroyed.
    joint->ReleaseReferences();
}

}  // namespace
