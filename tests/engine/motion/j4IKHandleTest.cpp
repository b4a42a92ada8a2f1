// The IK handle in a graph: an arm of three joints whose wrist follows the
// handle, the chain the handle collects, and its file section.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4IKHandle.h"
#include "engine/motion/j4Joint.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

// The translation sits in elements 12 to 14 of the world matrix. UpdateWorldTransform fills that
// matrix, so a position read before Frame has run, or after a joint is moved without a new Frame,
// is out of date.
Vector3D Position(const j4HierarchyBase* node)
{
    return {node->WorldTransformMatrix.m[12], node->WorldTransformMatrix.m[13], node->WorldTransformMatrix.m[14]};
}

float Distance(const Vector3D& a, const Vector3D& b)
{
    return Vector3D::Length(Vector3D::Subtract(a, b));
}

// One frame: every node's time, then the world matrices.
void Frame(j4Graph& graph, float time)
{
    // The order matters: EvaluateNodes builds the local matrices for CurrentTime, and the world
    // pass multiplies those down the hierarchy. Swapped, the world matrices would lag one frame
    // behind the solve.
    graph.CurrentTime = time;
    graph.EvaluateNodes();
    // The box starts inside out, its minimum above its maximum, so that the first point added sets
    // both corners. Its result is not used here.
    j4BoundingBox bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    graph.UpdateWorldTransform(Matrix4D::Identity, bounds, true);
}

// The arm has its shoulder at (0, 1, 0), an upper bone of length 2 and a forearm of 1.5. The wrist
// can therefore reach goals between 0.5 and 3.5 from the shoulder, and new goals must stay in that
// range. The raw pointers hold no count of their own; they stay valid while graph_ keeps the
// nodes.
class IKArm : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterMotionNodeTypes();
        graph_ = NewNode<j4Graph>();
        shoulder_ = testkit::AddNode(*graph_, NewNode<j4Joint>("shoulder"));
        elbow_ = testkit::AddNode(*graph_, NewNode<j4Joint>("elbow"));
        wrist_ = testkit::AddNode(*graph_, NewNode<j4Joint>("wrist"));
        handle_ = testkit::AddNode(*graph_, NewNode<j4IKHandle>("armIK"));
        graph_->AddChild(shoulder_);
        graph_->AddChild(handle_);
        shoulder_->AddChild(elbow_);
        elbow_->AddChild(wrist_);
        shoulder_->SetTranslate({0, 1, 0});
        elbow_->SetTranslate({2, 0, 0});
        wrist_->SetTranslate({1.5f, 0, 0});
        // A bent preferred pose: the solve starts from it every time.
        shoulder_->PreferredAngle = {0, 0.2f, 0.3f};
        elbow_->PreferredAngle = {0, 0, -0.8f};
        handle_->StartJoint.Assign(shoulder_);
        // The chain ends at the elbow, the last joint the solve turns, and not at the wrist. The
        // wrist is reached through the end effector, a point in the elbow's space equal to the
        // wrist's translation. If one of the two changes, the other must follow, or the wrist will
        // miss the goal by the difference.
        handle_->EndJoint.Assign(elbow_);
        handle_->EndEffectorTranslate = {1.5f, 0, 0, 1};
        handle_->PoleVector = {0, 0, 1};
        Resolve(*graph_);
    }

    // Needed after every change to StartJoint, EndJoint or PoleVectorTarget. Resolving the
    // connections is what makes a handle collect its chain, and the lists are rebuilt afterwards
    // so that they are made from the new references.
    static void Resolve(j4Graph& graph)
    {
        graph.ResolveConnections(&graph);
        graph.RebuildLists();
    }

    Counted<j4Graph> graph_;
    j4Joint* shoulder_ = nullptr;
    j4Joint* elbow_ = nullptr;
    j4Joint* wrist_ = nullptr;
    j4IKHandle* handle_ = nullptr;
};

TEST_F(IKArm, TheWristFollowsTheHandleOnThePoleSide)
{
    EXPECT_EQ(handle_->GetChainLength(), 2);
    EXPECT_EQ(handle_->GetChainJoint(0), shoulder_);
    EXPECT_EQ(handle_->GetChainJoint(1), elbow_);
    EXPECT_EQ(elbow_->GetIKHandle(), handle_);

    // Measured from the shoulder these goals lie about 2.69, 2.06, 2.29, 2.94 and 3.04 away, all
    // within reach. None lies straight along the pole from the shoulder, where no side would be
    // defined.
    const Vector3D goals[] = {{2.5f, 1, 1}, {1, 2.5f, -1}, {-2, 0, 0.5f}, {0.5f, 1, 2.9f}, {3, 1.5f, 0}};
    float time = 0.0f;
    for (const Vector3D& goal : goals) {
        SCOPED_TRACE(testing::Message() << "goal " << goal.x << ", " << goal.y << ", " << goal.z);
        handle_->SetTranslate(goal);
        Frame(*graph_, time += 1.0f / 30);
        EXPECT_LT(Distance(Position(wrist_), goal), 1e-3f);
        // Bones keep their lengths; the elbow bends towards the pole (+z)
        // as seen across the shoulder-to-goal line.
        EXPECT_NEAR(Distance(Position(elbow_), Position(shoulder_)), 2.0f, 1e-4f);
        // Both the elbow offset and the pole lose their part along the goal line d, and a positive
        // dot product of the remainders means the same side. For the first goal d is (2.5, 0, 1)
        // with a squared length of 7.25, so the pole's remainder is about (-0.345, 0, 0.862).
        const Vector3D d = Vector3D::Subtract(goal, Position(shoulder_));
        const Vector3D bend = Vector3D::Subtract(Position(elbow_), Position(shoulder_));
        const Vector3D across = Vector3D::Subtract(bend, Vector3D::Scale(d, Vector3D::Dot(bend, d) / Vector3D::Dot(d, d)));
        const Vector3D poleAcross = Vector3D::Subtract({0, 0, 1}, Vector3D::Scale(d, d.z / Vector3D::Dot(d, d)));
        EXPECT_GT(Vector3D::Dot(across, poleAcross), 0.0f);
    }

    // The same time again gives the same pose: each solve starts afresh.
    const Matrix4D shoulderBefore = shoulder_->TransformMatrix;
    const Matrix4D elbowBefore = elbow_->TransformMatrix;
    Frame(*graph_, time);
    EXPECT_TRUE(Matrix4D::Equals(shoulder_->TransformMatrix, shoulderBefore));
    EXPECT_TRUE(Matrix4D::Equals(elbow_->TransformMatrix, elbowBefore));
}

TEST_F(IKArm, APoleTargetAndTwist)
{
    Counted<j4Transform> target = NewNode<j4Transform>("poleTarget");
    graph_->AddNode(target.get());
    graph_->AddChild(target.get());
    // The target lies on the -z side while the fixture's PoleVector points to +z, so an elbow at
    // negative z shows that the target has replaced the vector.
    target->SetTranslate({1, 1, -5});
    handle_->PoleVectorTarget.Assign(target.get());
    Resolve(*graph_);
    // The target is evaluated before the handle, the handle before its joints.
    std::vector<j4Base*> order;
    for (j4NodeListEntry* e = graph_->GetEvaluationList(); e; e = e->next) {
        order.push_back(e->node.Get());
    }
    // The index of a node in evaluation order; a node that is not in the list gets order.size(),
    // behind all the listed ones.
    auto at = [&](j4Base* node) { return std::find(order.begin(), order.end(), node) - order.begin(); };
    EXPECT_LT(at(target.get()), at(handle_));
    EXPECT_LT(at(handle_), at(shoulder_));
    EXPECT_LT(at(handle_), at(elbow_));

    // The goal is 2.5 from the shoulder. The elbow then lies (4 + 6.25 - 2.25) / 5 = 1.6 along the
    // line and sqrt(4 - 2.56) = 1.2 off it, so z is near -1.2 here, and after the twist y is near
    // 1 + 1.2 = 2.2.
    const Vector3D goal{2.5f, 1, 0};
    handle_->SetTranslate(goal);
    Frame(*graph_, 1.0f);
    EXPECT_LT(Distance(Position(wrist_), goal), 1e-3f);
    EXPECT_LT(Position(elbow_).z, -0.5f);  // towards the target

    // A quarter twist turns the bend a quarter turn about the goal line
    // (+x here): from -z to +y.
    handle_->Twist = 1.5707964f;
    // Twist is written straight to the field, so the change has to be flagged by hand.
    handle_->Flags |= j4Base::FlagChanged;
    Frame(*graph_, 2.0f);
    EXPECT_LT(Distance(Position(wrist_), goal), 1e-3f);
    EXPECT_GT(Position(elbow_).y, 1.5f);
    EXPECT_NEAR(Position(elbow_).z, 0.0f, 1e-3f);
}

TEST_F(IKArm, ADisabledOrChainlessHandleIsAPlainTransform)
{
    const Vector3D goal{2.5f, 1, 1};
    handle_->SetTranslate(goal);
    // With the solver off the preferred angles are not applied either. The joints' own rotations
    // were never set, which puts the wrist at x = 2 + 1.5 = 3.5.
    handle_->SolverEnable = false;
    Frame(*graph_, 1.0f);
    // The arm keeps its own (straight) pose.
    EXPECT_LT(Distance(Position(wrist_), {3.5f, 1, 0}), 1e-5f);
    EXPECT_LT(Distance(Position(handle_), goal), 1e-6f);

    handle_->SolverEnable = true;
    // StartJoint stays assigned: without an end joint there is no chain, whatever the start.
    handle_->EndJoint.Release();
    Resolve(*graph_);
    EXPECT_EQ(handle_->GetChainLength(), 0);
    Frame(*graph_, 2.0f);
    EXPECT_LT(Distance(Position(handle_), goal), 1e-6f);
}

TEST_F(IKArm, TheChainItCollects)
{
    // Ten joints in a row under a plain transform.
    Counted<j4Transform> group = NewNode<j4Transform>("group");
    graph_->AddNode(group.get());
    graph_->AddChild(group.get());
    std::vector<j4Joint*> row;
    j4HierarchyBase* parent = group.get();
    for (int i = 0; i < 10; ++i) {
        Counted<j4Joint> j = NewNode<j4Joint>(("j" + std::to_string(i)).c_str());
        graph_->AddNode(j.get());
        parent->AddChild(j.get());
        parent = j.get();
        row.push_back(j.get());
    }
    Counted<j4IKHandle> handle = NewNode<j4IKHandle>("rowIK");
    graph_->AddNode(handle.get());

    // Each chain is listed from the top joint down to the end joint, as GetChainJoint numbers it.
    // In the fourth case the climb from row[1] never meets row[7], so it stops at row[0], below
    // the group, which is no joint.
    struct Case {
        const char* what;
        j4Joint* start;
        j4Joint* end;
        std::vector<j4Joint*> chain;
    } cases[] = {
        {"start and end", row[3], row[5], {row[3], row[4], row[5]}},
        {"start is end", row[4], row[4], {row[4]}},
        {"no start: up to the first joint below the group, eight at most", nullptr, row[9],
         {row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9]}},
        {"a start that is not above the end", row[7], row[1], {row[0], row[1]}},
        {"the shoulder is top-level", nullptr, elbow_, {shoulder_, elbow_}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handle->StartJoint.Assign(c.start);
        handle->EndJoint.Assign(c.end);
        // One handle serves all the cases, so each resolve has to replace the previous chain: the
        // second case expects one joint right after a chain of three. In the last case the joints
        // pass from the fixture's handle to this one.
        handle->ResolveConnections(graph_.get());
        ASSERT_EQ(handle->GetChainLength(), static_cast<int>(c.chain.size()));
        for (std::size_t i = 0; i < c.chain.size(); ++i) {
            EXPECT_EQ(handle->GetChainJoint(static_cast<int>(i)), c.chain[i]) << i;
            EXPECT_EQ(c.chain[i]->GetIKHandle(), handle.get());
        }
    }
}

TEST_F(IKArm, AOneJointChainTakesBothRotations)
{
    handle_->StartJoint.Assign(elbow_);
    Resolve(*graph_);
    ASSERT_EQ(handle_->GetChainLength(), 1);
    // The elbow alone can point the wrist at any goal at the wrist's
    // distance from it.
    const Vector3D goal{2, 1 + 1.5f * std::sqrt(0.5f), 1.5f * std::sqrt(0.5f)};
    // The shoulder is outside the chain and unturned, so the elbow stays at (2, 1, 0). The goal is
    // about (0, 1.061, 1.061) from it, which is 1.5 long.
    handle_->SetTranslate(goal);
    Frame(*graph_, 1.0f);
    EXPECT_LT(Distance(Position(wrist_), goal), 1e-3f);
}

TEST_F(IKArm, APoleTargetInsideTheChainDoesNotLoop)
{
    // The handle has to come after its pole target but before its joints, and here the elbow is
    // both. Building the lists must still end, and the solve must give finite numbers.
    handle_->PoleVectorTarget.Assign(elbow_);
    Resolve(*graph_);
    handle_->SetTranslate({2, 2, 0});
    Frame(*graph_, 1.0f);
    EXPECT_TRUE(std::isfinite(Position(wrist_).x));
}

TEST_F(IKArm, FilesKeepTheHandleAndRebuildTheChain)
{
    handle_->SetTranslate({2.5f, 1, 1});
    handle_->PoleVector = {0.25f, 0.5f, 1};
    handle_->Twist = 0.125f;
    const testkit::TempDir dir;
    // Solved: the joints' rotations are written as quaternions.
    Frame(*graph_, 1.0f);
    const std::string text = testkit::GraphAsText(*graph_);
    int files = 0;
    // Each save gets a file name of its own. A failed load yields an empty graph, so the caller
    // can go on dereferencing until its own assertion stops it; ASSERT cannot be used in a lambda
    // that returns a value.
    auto cycle = [&](j4Graph& graph, const char* extension) {
        const std::string path = dir.File("arm" + std::to_string(++files) + extension);
        EXPECT_TRUE(testkit::SaveGraph(graph, path));
        Counted<j4Graph> back = testkit::LoadGraph(path);
        EXPECT_TRUE(back);
        return back ? back : NewNode<j4Graph>();
    };
    for (const char* extension : {".zna", ".znb"}) {
        SCOPED_TRACE(extension);
        // Reading reverses the order of the node records; a second pass
        // restores it.
        Counted<j4Graph> back = cycle(*cycle(*graph_, extension), extension);
        EXPECT_EQ(testkit::GraphAsText(*back), text);
        auto* handle = static_cast<j4IKHandle*>(back->FindNode(NameToID("armIK")));
        auto* wrist = static_cast<j4Joint*>(back->FindNode(NameToID("wrist")));
        ASSERT_TRUE(handle && wrist);
        // Resolve is not called on the loaded graph, so the chain has to come from the load
        // itself.
        EXPECT_EQ(handle->GetChainLength(), 2);
        Frame(*back, 1.0f);
        // wrist_ still has its world matrix from the frame before saving. The copy must match that
        // pose more closely than either matches the goal, since the solve itself is only held to
        // 1e-3.
        EXPECT_LT(Distance(Position(wrist), Position(wrist_)), 1e-5f);
        EXPECT_LT(Distance(Position(wrist), {2.5f, 1, 1}), 1e-3f);
    }
}

}  // namespace
