// Constraint and custom nodes in graphs: the four constraint kinds, results
// that are no numbers, connections, evaluation order, files and clones.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Constraint.h"
#include "engine/motion/j4CustomNode.h"
#include "engine/motion/j4Joint.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

// Checks component by component, so a failure names the axis that is off. The default tolerance
// leaves room for float rounding; callers widen it where the engine's own trigonometry enters the
// result.
void ExpectVector(const Vector3D& v, const Vector3D& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

// Takes row k of the matrix, which is where the node's local axis k lands in the outer space, and
// normalizes it so that scale drops out of the comparison. k runs from 0 to 2; row 3 holds the
// translation.
Vector3D Axis(const Matrix4D& m, int k)
{
    return Vector3D::Normalize({m.m[4 * k], m.m[4 * k + 1], m.m[4 * k + 2]});
}

// Builds the scene the constraint tests start from: one driven transform, two targets and a
// constraint that starts out as a point constraint. A test changes fields on these nodes, calls
// SetTime on the constraint to evaluate it, and then reads the result from the driven node or from
// the constraint's own result fields. The graph is held by a counted reference, while the other
// members are plain pointers to nodes added to it, so they are good only as long as graph_ is.
class Constraints : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both registrations come before the first node is made, since the tests also save and
        // load these types by way of files.
        RegisterAllNodeTypes();
        RegisterMotionNodeTypes();
        graph_ = NewNode<j4Graph>();
        driven_ = Add(NewNode<j4Transform>("driven"));
        a_ = Add(NewNode<j4Transform>("targetA"));
        b_ = Add(NewNode<j4Transform>("targetB"));
        constraint_ = Add(NewNode<j4Constraint>("constraint"));
        graph_->AddChild(driven_);
        graph_->AddChild(a_);
        graph_->AddChild(b_);
        // Exported constraints sit under the node they drive.
        driven_->AddChild(constraint_);
        constraint_->ConstrainedTransform.Assign(driven_);
        // The count comes first because it gives the arrays the two slots that the SetTarget calls
        // then fill.
        constraint_->SetTargetCount(2);
        constraint_->SetTarget(0, a_, 1.0f);
        // The weights 1 and 3 are unequal on purpose: with A at the origin and B at x = 2, a plain
        // mean would give 1 and the weighted one gives 1.5.
        constraint_->SetTarget(1, b_, 3.0f);
        b_->SetTranslate({2, 0, 0});
        // The lists are rebuilt last, when the hierarchy and the constraint's links are both in
        // place.
        graph_->RebuildLists();
    }

    // Hands the node to the graph and returns a plain pointer to it, so the fixture's members need
    // no references of their own.
    template <class T>
    T* Add(const Counted<T>& node)
    {
        return testkit::AddNode(*graph_, node);
    }

    Counted<j4Graph> graph_;
    j4Transform* driven_ = nullptr;
    j4Transform* a_ = nullptr;
    j4Transform* b_ = nullptr;
    j4Constraint* constraint_ = nullptr;
};

TEST_F(Constraints, PointMovesToTheWeightedMean)
{
    constraint_->SetTime(0.0f);
    // (0 * 1 + 2 * 3) / (1 + 3) = 1.5. The constraint keeps the result in its own field and also
    // writes it to the driven node, so both are checked.
    ExpectVector(constraint_->ConstraintTranslate, {1.5f, 0, 0});
    ExpectVector(driven_->Translate, {1.5f, 0, 0});

    // In the driven node's parent space, with the offset.
    Counted<j4Transform> parent = NewNode<j4Transform>("parent");
    graph_->AddNode(parent.get());
    // The driven node leaves the graph's top level before it goes under the new parent, so that
    // the parent's transform is the one that applies to it.
    graph_->RemoveChild(driven_);
    graph_->AddChild(parent.get());
    parent->AddChild(driven_);
    parent->SetTranslate({1, 0, 0});
    parent->SetScale({2, 2, 2});
    // The offset is added to the mean before the step into parent space: (1.5, 4, 0) less the
    // parent's (1, 0, 0) is (0.5, 4, 0), and the scale of 2 halves that to (0.25, 2, 0). Added
    // afterwards, it would leave y at 4.
    constraint_->ConstraintOffset = {0, 4, 0};
    constraint_->SetTime(1.0f);
    ExpectVector(driven_->Translate, {0.25f, 2, 0});

    // Weights that add up to nothing give no number: the translation stays.
    for (float weights : {0.0f, -1.0f}) {
        SCOPED_TRACE(weights);
        // The two passes reach a sum of zero in different ways: weights 0 and 0, then 1 and -1.
        // The second has a nonzero weighted sum over a zero total, so it would give an infinity
        // instead of 0/0.
        constraint_->TargetWeightArray[0] = weights == 0.0f ? 0.0f : 1.0f;
        constraint_->TargetWeightArray[1] = weights;
        constraint_->SetTime(2.0f);
        ExpectVector(driven_->Translate, {0.25f, 2, 0});
        // The matrix is checked apart from Translate, because a bad number could reach it even
        // when the field kept its old value.
        EXPECT_TRUE(std::isfinite(driven_->TransformMatrix.m[12]));
    }
}

TEST_F(Constraints, AimTurnsTheAimVectorAtTheTargets)
{
    constraint_->ConstraintType = ConstraintTypeAim;
    // Equal weights put the mean of the two targets at (0, 0, -6). The fixture's 1 and 3 would
    // pull it down to y = -1.5 and tilt the aim.
    constraint_->SetTarget(0, a_, 1.0f);
    constraint_->SetTarget(1, b_, 1.0f);
    a_->SetTranslate({0, 3, -6});
    b_->SetTranslate({0, -3, -6});
    driven_->SetTranslate({0, 0, 2});
    // The up direction need not have unit length. This one is already perpendicular to the aim
    // along -z, so the expected y axis is just (1, 1, 0) scaled to length one.
    constraint_->WorldUpVector = {1, 1, 0};
    constraint_->SetTime(0.0f);
    // x aims at (0, 0, -6), y leans towards (1, 1, 0) across it.
    ExpectVector(Axis(driven_->TransformMatrix, 0), {0, 0, -1});
    ExpectVector(Axis(driven_->TransformMatrix, 1), {0.70710677f, 0.70710677f, 0});

    // The up object's y axis as the up direction.
    Counted<j4Transform> up = NewNode<j4Transform>("up");
    graph_->AddNode(up.get());
    // A turn by -90 degrees about z carries y from (0, 1, 0) to (1, 0, 0), which differs from the
    // WorldUpVector result above and so shows which source was used.
    up->SetRotate({0, 0, -1.5707964f});  // its y axis along +x
    constraint_->WorldUpType = WorldUpTypeObject;
    constraint_->WorldUpObject.Assign(up.get());
    constraint_->SetTime(1.0f);
    ExpectVector(Axis(driven_->TransformMatrix, 1), {1, 0, 0}, 1e-3f);  // table sines

    // Aim and up vectors alike: the aim alone.
    constraint_->UpVector = {2, 0, 0};
    constraint_->SetTime(2.0f);
    ExpectVector(Axis(driven_->TransformMatrix, 0), {0, 0, -1});
}

TEST_F(Constraints, OrientBlendsTheTargetsRotations)
{
    constraint_->ConstraintType = ConstraintTypeOrient;
    constraint_->SetTargetCount(1);
    // With a single target the weight divides out, so a weight of 2 must still give exactly that
    // target's rotation.
    constraint_->SetTarget(0, a_, 2.0f);
    a_->SetRotate({0.5f, 0.25f, -0.75f});
    a_->RotateOrder = RotateZYX;  // not consulted
    constraint_->SetTime(0.0f);
    // The expected matrix is built in XYZ order although the target says ZYX. With three nonzero
    // angles the two orders give different matrices, so using the target's order would fail here.
    const Matrix4D expected = Matrix4D::FromEulerAngles(0.5f, 0.25f, -0.75f, RotateXYZ);
    for (int k = 0; k < 3; ++k) {
        ExpectVector(Axis(driven_->TransformMatrix, k), Axis(expected, k), 2e-4f);
    }

    // A driven joint gets the rotation without its orients.
    Counted<j4Joint> joint = NewNode<j4Joint>("joint");
    graph_->AddNode(joint.get());
    graph_->AddChild(joint.get());
    // Neither orient is the identity, so leaving one of them in the joint's rotation would show up
    // in the product below.
    joint->JointOrient = {0, 0, 0.70710677f, 0.70710677f};
    joint->RotateOrient = {0.70710677f, 0, 0, 0.70710677f};
    constraint_->ConstrainedTransform.Assign(joint.get());
    constraint_->SetTime(1.0f);
    // The joint's own rotation sits between its two orients. The constraint has to store what is
    // left once both are taken out, so that the full product comes back to the target's rotation.
    const Matrix4D orientsAndRotation = Matrix4D::Multiply(
        Matrix4D::Multiply(j4Quaternion::ToMatrix4D(joint->JointOrient), joint->GetRotationMatrix()),
        j4Quaternion::ToMatrix4D(joint->RotateOrient));
    for (int k = 0; k < 3; ++k) {
        ExpectVector(Axis(orientsAndRotation, k), Axis(expected, k), 2e-4f);
    }
}

TEST_F(Constraints, ScaleGivesTheTargetsScaleInTheParentsSpace)
{
    constraint_->ConstraintType = ConstraintTypeScale;
    a_->SetScale({2, 2, 2});
    b_->SetScale({2, 2, 2});
    // The driven node's own rotation must not enter the result, which is measured in its parent's
    // space.
    driven_->SetRotate({0.3f, 0, 0});
    constraint_->SetTime(0.0f);
    ExpectVector(constraint_->ConstraintScale, {2, 2, 2});
    // Unlike the point and aim kinds, this one leaves its answer in ConstraintScale and does not
    // write it to the driven node.
    ExpectVector(driven_->Scale, {1, 1, 1});  // not touched

    constraint_->TargetWeightArray[0] = 0.0f;
    constraint_->TargetWeightArray[1] = 0.0f;
    // The new scale tells a kept result from a recomputed one: had the zero weights been passed
    // over some other way, the 5 could show up in the answer.
    a_->SetScale({5, 5, 5});
    constraint_->SetTime(1.0f);
    ExpectVector(constraint_->ConstraintScale, {2, 2, 2});
}

TEST_F(Constraints, MissingNodesAndOddCounts)
{
    // No driven node: nothing happens.
    constraint_->ConstrainedTransform.Release();
    constraint_->SetTime(0.0f);
    ExpectVector(driven_->Translate, {0, 0, 0});

    // A target that is not there is left out; the table refuses to raise
    // nTargets past the arrays.
    constraint_->ConstrainedTransform.Assign(driven_);
    // Only B is left, and its weight has to be divided by itself: 2 * 3 / 3 = 2. Counting the
    // missing target as one at the origin would give 1.5 again.
    constraint_->TargetArray[0].Release();
    // The arrays hold two entries, so a count of 100 would make the evaluation read past their
    // end.
    EXPECT_FALSE(constraint_->SetLongAttribute(38, 100));
    constraint_->SetTime(1.0f);
    ExpectVector(driven_->Translate, {2, 0, 0});

    // Connections into the node links are refused; the weights take them.
    EXPECT_FALSE(constraint_->Connect(a_, 15, 37, 0, 0, 1.0f));
    EXPECT_FALSE(constraint_->Connect(a_, 15, 39, 0, 1, 1.0f));
    EXPECT_TRUE(constraint_->Connect(a_, 15, 40, 0, 1, 1.0f));
}

TEST_F(Constraints, TargetsAreEvaluatedFirstAndCyclesEnd)
{
    // A second constraint targets the first, which targets it back.
    Counted<j4Constraint> other = NewNode<j4Constraint>("other");
    graph_->AddNode(other.get());
    other->SetTargetCount(1);
    other->SetTarget(0, constraint_, 1.0f);
    // The third slot has to exist before the back link is stored in it. That link closes the
    // cycle: constraint, other, constraint.
    constraint_->SetTargetCount(3);
    constraint_->SetTarget(0, a_, 1.0f);
    constraint_->SetTarget(1, b_, 1.0f);
    constraint_->SetTarget(2, other.get(), 1.0f);
    // The rebuild has to come back at all. Following targets without marking the nodes already
    // visited would run round the cycle forever.
    graph_->RebuildLists();
    std::vector<j4Base*> order;
    for (j4NodeListEntry* e = graph_->GetEvaluationList(); e; e = e->next) {
        order.push_back(e->node.Get());
    }
    // A node absent from the list gets the list's length as its position, so a target that was
    // dropped cannot pass as coming early.
    auto at = [&](j4Base* node) { return std::find(order.begin(), order.end(), node) - order.begin(); };
    EXPECT_LT(at(a_), at(constraint_));
    EXPECT_LT(at(b_), at(constraint_));
}

TEST_F(Constraints, FilesAndClones)
{
    // These settings differ from one another in kind and value, so a field that is skipped or
    // swapped in the file changes the text compared below.
    constraint_->ConstraintType = ConstraintTypeAim;
    constraint_->WorldUpType = WorldUpTypeObjectRotation;
    constraint_->WorldUpObject.Assign(a_);
    constraint_->AimVector = {0, 0, 1};
    constraint_->UpVector = {1, 0, 0};
    constraint_->WorldUpVector = {0, 0, 1};
    constraint_->ConstraintOffset = {1, 2, 3};
    constraint_->OffsetPolarity = 0.5f;
    // This text is the reference for both file formats. The two kinds are written as words, not as
    // their numbers.
    const std::string text = testkit::GraphAsText(*graph_);
    EXPECT_NE(text.find("ConstraintType Aim\n"), std::string::npos);
    EXPECT_NE(text.find("WorldUpType ObjectRotationUp\n"), std::string::npos);

    const testkit::TempDir dir;
    for (const char* extension : {".zna", ".znb"}) {
        SCOPED_TRACE(extension);
        const std::string first = dir.File(std::string("first") + extension);
        const std::string second = dir.File(std::string("second") + extension);
        ASSERT_TRUE(testkit::SaveGraph(*graph_, first));
        Counted<j4Graph> once = testkit::LoadGraph(first);
        ASSERT_TRUE(once);
        // Saving what was loaded and loading it again catches a value that survives one trip but
        // drifts or is lost on the next.
        ASSERT_TRUE(testkit::SaveGraph(*once, second));
        Counted<j4Graph> twice = testkit::LoadGraph(second);
        ASSERT_TRUE(twice);
        EXPECT_EQ(testkit::GraphAsText(*twice), text);
        auto* read = static_cast<j4Constraint*>(twice->FindNode(NameToID("constraint")));
        ASSERT_TRUE(read && read->GetTargetCount() == 2);
        // Links must lead to the nodes of the loaded graph. They are found again by the name's
        // hash, so the comparison looks up the names in that same graph.
        EXPECT_EQ(read->TargetArray[1].Get(), twice->FindNode(NameToID("targetB")));
        EXPECT_EQ(read->ConstrainedTransform.Get(), twice->FindNode(NameToID("driven")));
    }

    Counted<j4Constraint> copy(static_cast<j4Constraint*>(constraint_->Clone(nullptr)));
    ASSERT_EQ(copy->GetTargetCount(), 2);
    // The copy needs its own weight array; with a shared one, a change to either constraint's
    // weights would change the other's. The linked nodes are not copied, so the target and the up
    // object are still those of the original.
    EXPECT_NE(copy->TargetWeightArray, constraint_->TargetWeightArray);
    EXPECT_EQ(copy->TargetWeightArray[1], 3.0f);
    EXPECT_EQ(copy->TargetArray[0].Get(), a_);
    EXPECT_EQ(copy->WorldUpObject.Get(), a_);
    ExpectVector(copy->ConstraintOffset, {1, 2, 3});
    // The copy was not added to the graph, so the test drops its links to the fixture's nodes
    // before it goes out of scope.
    copy->ReleaseReferences();
}

// ---------------------------------------------------------------- custom

class CustomNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterMotionNodeTypes();
    }

    static std::string WriteFile(const testkit::TempDir& dir, const std::string& name, const std::string& text)
    {
        const std::string path = dir.File(name);
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before a caller loads the path. Binary mode keeps the line ends and the bytes above
        // 127 as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(CustomNodes, ValuesGoThroughFilesUnnamed)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    j4CustomNode* node = testkit::AddNode(*graph, NewNode<j4CustomNode>("custom"));
    j4CustomNode* empty = testkit::AddNode(*graph, NewNode<j4CustomNode>("empty"));
    graph->AddChild(node);
    graph->AddChild(empty);
    // One value of each kind, and one of a type the node does not know. ValueCount decides how
    // many entries of Values are written.
    node->ValueCount = 4;
    node->Values[0].ValueType = CustomValueInt;
    node->Values[0].Int = -42;
    node->Values[1].ValueType = CustomValueFloat;
    node->Values[1].Float = 2.5f;
    node->Values[2].ValueType = CustomValueText;
    node->Values[2].Text.Assign("Ver\xF3nica");
    node->Values[3].ValueType = 9;  // no value
    const std::string text = testkit::GraphAsText(*graph);
    // The empty node writes its count alone before the next record.
    EXPECT_NE(text.find("end_section\n0\nbegin_section_BASE_ATTRIBUTES"), std::string::npos);
    // After the section end come the count and then, for each value, its type and its content: 0
    // with -42, 1 with 2.5, 2 with a length of 8 and the text. The length counts bytes, the
    // accented letter being one. Type 9 stands alone with no content line.
    EXPECT_NE(text.find("end_section\n4\n0\n-42\n1\n2.500000000000\n2\n8 Ver\xF3nica\n9\n"), std::string::npos);

    const testkit::TempDir dir;
    for (const char* extension : {".zna", ".znb"}) {
        SCOPED_TRACE(extension);
        const std::string path = dir.File(std::string("custom") + extension);
        ASSERT_TRUE(testkit::SaveGraph(*graph, path));
        Counted<j4Graph> back = testkit::LoadGraph(path);
        ASSERT_TRUE(back);
        auto* read = static_cast<j4CustomNode*>(back->FindNode(NameToID("custom")));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->ValueCount, 4);
        EXPECT_EQ(read->Values[0].Int, -42);
        EXPECT_EQ(read->Values[1].Float, 2.5f);
        EXPECT_STREQ(read->Values[2].Text.Text(), "Ver\xF3nica");
        EXPECT_EQ(read->Values[3].ValueType, 9u);
        EXPECT_EQ(static_cast<j4CustomNode*>(back->FindNode(NameToID("empty")))->ValueCount, 0);
    }
    // A custom node cannot be cloned and answers with null, so code that clones nodes has to allow
    // for that.
    EXPECT_EQ(node->Clone(nullptr), nullptr);
}

TEST_F(CustomNodes, MoreThanSixtyFourValuesAndBadCounts)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    // Added last, written first: the other record follows its values.
    j4Transform* after = testkit::AddNode(*graph, NewNode<j4Transform>("after"));
    j4CustomNode* node = testkit::AddNode(*graph, NewNode<j4CustomNode>("many"));
    graph->AddChild(after);
    graph->AddChild(node);
    // Fills the node to its limit of 64. The values keep the type they were made with, which is
    // written as 0, the integer type.
    node->ValueCount = 64;
    for (int i = 0; i < 64; ++i) {
        node->Values[i].Int = i;
    }
    const std::string text = testkit::GraphAsText(*graph);
    // Seventy values: six more after the 64 written.
    std::string seventy = text;
    const std::size_t count = seventy.find("end_section\n64\n");
    ASSERT_NE(count, std::string::npos);
    // The 15 characters replaced are the whole marker: eleven of end_section, two digits and two
    // line ends.
    seventy.replace(count, 15, "end_section\n70\n");
    std::string extra;
    for (int i = 64; i < 70; ++i) {
        extra += "0\n" + std::to_string(i) + "\n";
    }
    // The last value is the five characters 0, line end, 63, line end, so the extra ones go in
    // right behind it and before the next record.
    seventy.insert(seventy.find("0\n63\n") + 5, extra);

    const testkit::TempDir dir;
    Counted<j4Graph> back = testkit::LoadGraph(WriteFile(dir, "seventy.zna", seventy));
    ASSERT_TRUE(back);
    auto* read = static_cast<j4CustomNode*>(back->FindNode(NameToID("many")));
    ASSERT_TRUE(read);
    // The six values past the limit are read and dropped. Stopping at 64 without reading them
    // would leave the reader in the middle of this record.
    EXPECT_EQ(read->ValueCount, 64);
    EXPECT_EQ(read->Values[63].Int, 63);
    EXPECT_TRUE(back->FindNode(NameToID("after")));  // the next record read after the extras

    // A count beyond the file refuses the graph.
    std::string huge = text;
    huge.replace(huge.find("end_section\n64\n"), 15, "end_section\n99999999\n");
    EXPECT_FALSE(testkit::LoadGraph(WriteFile(dir, "huge.zna", huge)));
}

}  // namespace
