/*
 * Checks the transform nodes of a scene tree: local and world matrices, bounding boxes, culled
 * rendering, child lists, graph text and the attribute table. The work comes in passes whose order
 * matters. Setters change a node's fields, SetTime turns them into its local matrix, and
 * UpdateWorldTransform carries matrices down to the children and boxes back up to the parents.
 * Render then relies on the results of that update.
 */
#include "engine/core/j4Transform.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeList.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4TextGraphStream.h"
#include "testkit/GraphBuilder.h"
#include "testkit/RecordingRenderer.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

// An inside-out box, with its minimum above its maximum, so the first point merged in sets both
// corners.
j4BoundingBox Empty()
{
    return {{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
}

// Sets the times (local matrices) and runs the world update from node.
void Update(j4HierarchyBase& root, j4BoundingBox& bounds)
{
    // The world pass below combines local matrices, so every node gets its time first.
    root.Visit(
        [](j4HierarchyBase* n, void*) {
            n->SetTime(0.0f);
            return true;
        },
        nullptr);
    root.UpdateWorldTransform(Matrix4D::Identity, bounds, false);
}

// Returns the children's names in list order, and checks that the previous links give the same
// order as the next links.
std::vector<std::string> ChildNames(const j4HierarchyBase& node)
{
    std::vector<std::string> names;
    for (j4NodeListEntry* e = node.pChildListRoot; e; e = e->next) {
        names.emplace_back(e->node.Get()->NodeName.Text());
    }
    // And back from the last entry, to check the links both ways.
    j4NodeListEntry* last = node.pChildListRoot;
    // On an empty list last stays null, so both name lists come out empty.
    while (last && last->next) {
        last = last->next;
    }
    std::vector<std::string> backwards;
    for (j4NodeListEntry* e = last; e; e = e->previous) {
        // Walking backwards and inserting at the front restores the forward order, so the two
        // lists can be compared directly.
        backwards.insert(backwards.begin(), e->node.Get()->NodeName.Text());
    }
    EXPECT_EQ(names, backwards);
    return names;
}

// Type tests (IsA) need the registry's signatures.
class j4TransformTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAllNodeTypes(); }
};

TEST_F(j4TransformTest, WorldMatricesFollowTheParentUnlessNotInherited)
{
    Counted<j4Transform> parent = NewNode<j4Transform>("parent");
    Counted<j4Transform> child = NewNode<j4Transform>("child");
    Counted<j4Transform> loner = NewNode<j4Transform>("loner");
    parent->AddChild(child.get());
    parent->AddChild(loner.get());
    parent->SetTranslate({10, 0, 0});
    parent->SetScale({2, 2, 2});
    child->SetTranslate({1, 2, 3});
    loner->SetTranslate({1, 2, 3});
    // A node that does not inherit uses its local matrix as its world matrix, so the parent's
    // scale and offset do not reach it.
    loner->InheritsTransform = false;

    j4BoundingBox bounds = Empty();
    Update(*parent, bounds);
    // The translation sits in elements 12 to 14. The parent's scale acts on the child's offset: x
    // is 10 + 2 * 1 = 12 and y is 0 + 2 * 2 = 4.
    EXPECT_FLOAT_EQ(child->WorldTransformMatrix.m[12], 12.0f);
    EXPECT_FLOAT_EQ(child->WorldTransformMatrix.m[13], 4.0f);
    EXPECT_FLOAT_EQ(child->WorldTransformMatrix.m[0], 2.0f);
    EXPECT_TRUE(Matrix4D::Equals(loner->WorldTransformMatrix, loner->TransformMatrix));

    // Only the moved parent changes; its children are forced along.
    parent->SetTranslate({20, 0, 0});
    // Only the parent's local matrix is rebuilt. The child's x then becomes 20 + 2 * 1 = 22
    // without a SetTime of its own.
    parent->SetTime(1.0f);
    bounds = Empty();
    EXPECT_TRUE(parent->UpdateWorldTransform(Matrix4D::Identity, bounds, false));
    EXPECT_FLOAT_EQ(child->WorldTransformMatrix.m[12], 22.0f);
    EXPECT_FLOAT_EQ(loner->WorldTransformMatrix.m[12], 1.0f);
    bounds = Empty();
    // The pass before used up the change, so a second one finds nothing to do and returns false.
    EXPECT_FALSE(parent->UpdateWorldTransform(Matrix4D::Identity, bounds, false));

    // Evaluated at another time through its parent chain.
    Matrix4D at;
    // This also moves the nodes' own time: afterwards CurrentTime is 2 on the child and on the
    // parent it went through.
    child->ComputeWorldMatrixAt(&at, 2.0f, true);
    EXPECT_FLOAT_EQ(at.m[12], 22.0f);
    EXPECT_EQ(child->CurrentTime, 2.0f);
    EXPECT_EQ(parent->CurrentTime, 2.0f);
}

TEST_F(j4TransformTest, RotationModesFollowTheLastSetter)
{
    Counted<j4Transform> t = NewNode<j4Transform>("t");
    // A quaternion holds half the angle, so sine and cosine of 0.5 make a turn of 1 radian.
    t->SetQuaternion({0.0f, 0.0f, std::sin(0.5f), std::cos(0.5f)});  // 1 radian about z
    EXPECT_EQ(t->RotateType, RotateByQuaternion);
    t->SetTime(0.0f);
    EXPECT_NEAR(t->Rotate.z, 1.0f, 1e-5);  // Rotate follows the quaternion
    EXPECT_NEAR(t->TransformMatrix.m[1], std::sin(1.0f), 1e-5);

    // Setting angles switches the mode back, so the next SetTime builds the matrix from 0.5
    // radians and no longer from the quaternion.
    t->SetRotate({0.0f, 0.0f, 0.5f});
    EXPECT_EQ(t->RotateType, RotateByAngles);
    t->SetTime(1.0f);
    EXPECT_NEAR(t->TransformMatrix.m[1], std::sin(0.5f), 1e-4);

    // In angle mode the quaternion comes from the angles in XYZ order,
    // whatever order the node rotates in.
    t->RotateOrder = RotateZYX;
    // Turns about different axes give different results in a different order, so with three
    // non-zero angles an XYZ quaternion can be told from a ZYX one.
    t->SetRotate({0.3f, -0.2f, 0.5f});
    const j4Quaternion q = t->GetQuaternion();
    const j4Quaternion xyz = j4Quaternion::FromEulerAngles({0.3f, -0.2f, 0.5f}, RotateXYZ);
    EXPECT_FLOAT_EQ(q.x, xyz.x);
    EXPECT_FLOAT_EQ(q.w, xyz.w);
    // The result is kept in the node's Quaternion field as well as returned.
    EXPECT_FLOAT_EQ(t->Quaternion.y, xyz.y);
}

TEST_F(j4TransformTest, BoxesGrowFromTheLeavesUp)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    Counted<j4Transform> group = NewNode<j4Transform>("group");
    Counted<j4Transform> leaf = NewNode<j4Transform>("leaf");      // keeps its box
    Counted<j4HierarchyBase> mark = NewNode<j4HierarchyBase>("mark");  // a point
    Counted<j4Transform> holder = NewNode<j4Transform>("holder");
    graph->AddChild(group.get());
    group->AddChild(leaf.get());
    group->AddChild(holder.get());
    holder->AddChild(mark.get());
    leaf->BoundingBoxMin = {-1, -1, -1};
    leaf->BoundingBoxMax = {1, 1, 1};
    // The mark has no translation of its own, so this puts it at (5, 6, 7) in the world.
    holder->SetTranslate({5, 6, 7});

    j4BoundingBox bounds = Empty();
    Update(*graph, bounds);
    // The hierarchy leaf is a point at its world position.
    EXPECT_FLOAT_EQ(mark->BoundingBoxMin.x, 5.0f);
    EXPECT_FLOAT_EQ(mark->BoundingBoxMax.z, 7.0f);
    EXPECT_FLOAT_EQ(mark->BoundingSphereRadius, 0.0f);
    // The transform leaf keeps its box and adds nothing to its parent's.
    EXPECT_FLOAT_EQ(leaf->BoundingBoxMin.x, -1.0f);
    // If the leaf's box counted, this would be -1. Only the mark's point comes up through the
    // holder.
    EXPECT_FLOAT_EQ(group->BoundingBoxMin.x, 5.0f);
    EXPECT_FLOAT_EQ(group->BoundingBoxMax.y, 6.0f);
    EXPECT_FLOAT_EQ(graph->BoundingBoxMax.z, 7.0f);
    EXPECT_FLOAT_EQ(bounds.min.x, 5.0f);
    float box[6];
    graph->GetBoundingBox(box);
    // The array holds the three minimum values first, so index 3 is the maximum x.
    EXPECT_FLOAT_EQ(box[3], 5.0f);
}

TEST_F(j4TransformTest, RenderCullsBySphereAndPushesWorldMatrices)
{
    // A view 10 deep from the origin down -z; the near child is in view,
    // the far one behind the eye.
    CurrentViewVolume = {-1, -1, 1, 1, -0.1f, -100.0f};
    // The view is global state that is not passed to Render, so it has to be set before the calls
    // below.
    CurrentViewMatrix = Matrix4D::Identity;
    Counted<j4Transform> root = NewNode<j4Transform>("root");
    Counted<j4Transform> seen = NewNode<j4Transform>("seen");
    Counted<j4Transform> behind = NewNode<j4Transform>("behind");
    Counted<j4Transform> hidden = NewNode<j4Transform>("hidden");
    root->AppendChild(seen.get());
    root->AppendChild(behind.get());
    root->AppendChild(hidden.get());
    // Leaves keep their boxes; their spheres follow them.
    seen->BoundingBoxMin = {-1, -1, -11};
    seen->BoundingBoxMax = {1, 1, -9};
    seen->SetTranslate({0, 0, -10});
    behind->BoundingBoxMin = {-1, -1, 9};
    behind->BoundingBoxMax = {1, 1, 11};
    hidden->BoundingBoxMin = seen->BoundingBoxMin;
    hidden->BoundingBoxMax = seen->BoundingBoxMax;
    // Its box equals that of the child in view, so only this flag keeps it from being drawn.
    hidden->Visible = 0;
    j4BoundingBox bounds = Empty();
    root->SetTime(0.0f);
    seen->SetTime(0.0f);
    root->UpdateWorldTransform(Matrix4D::Identity, bounds, false);

    struct Case {
        int cull;
        int pushes;
    };
    // Cull 1 tests each sphere; 2 draws the subtree without tests.
    for (const Case c : {Case{1, 2}, Case{2, 3}}) {
        testkit::RecordingRenderer renderer;
        root->Render(&renderer, 0, c.cull);
        EXPECT_EQ(renderer.Count("PushModelMatrix"), static_cast<std::size_t>(c.pushes)) << "cull " << c.cull;
        // Each push needs its pop, or the matrices of later nodes would build on a stale one; the
        // depth must end at 0.
        EXPECT_EQ(renderer.Count("PopModelMatrix"), renderer.Count("PushModelMatrix"));
        EXPECT_EQ(renderer.State().modelDepth, 0);
    }
    testkit::RecordingRenderer renderer;
    root->Render(&renderer, 0, 1);
    // The root pushes first, so index 1 is the near child. Argument 14 is the z translation.
    EXPECT_EQ(renderer.CallsOf("PushModelMatrix")[1].args[14], -10.0);  // seen's world matrix
}

TEST_F(j4TransformTest, ChildListsKeepTheirOrderBothWays)
{
    Counted<j4Transform> parent = NewNode<j4Transform>("p");
    std::vector<Counted<j4Transform>> kids;
    for (const char* name : {"a", "b", "c"}) {
        kids.push_back(NewNode<j4Transform>(name));
    }
    for (auto& k : kids) {
        // AddChild puts each node at the front, so a, b, c end up as c, b, a; AppendChild below
        // keeps the order given.
        parent->AddChild(k.get());
    }
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"c", "b", "a"}));
    // Clears the children's parent links too. The nodes live on because kids still holds them, so
    // they can be attached again.
    parent->DeleteChildList();
    EXPECT_EQ(kids[0]->pParent, nullptr);
    for (auto& k : kids) {
        parent->AppendChild(k.get());
    }
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"a", "b", "c"}));
    // Takes out the middle entry, where both neighbours must be linked to each other; the next
    // removal takes the first, where the list head must move.
    EXPECT_TRUE(parent->RemoveChild(kids[1].get()));
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(parent->RemoveChild(kids[0].get()));
    EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"c"}));
    // A node that is no longer a child is refused with false, and the list stays as it was.
    EXPECT_FALSE(parent->RemoveChild(kids[0].get()));
    EXPECT_EQ(parent->GetChild(0), kids[2].get());
    EXPECT_EQ(parent->GetChild(1), nullptr);
    EXPECT_EQ(parent->GetChild(-1), nullptr);
}

TEST_F(j4TransformTest, FileSectionsReadBackAndMendBadValues)
{
    Counted<j4Graph> graph = NewNode<j4Graph>();
    j4Transform* t = testkit::AddNode(*graph, NewNode<j4Transform>("t"));
    j4Transform* named = testkit::AddNode(*graph, NewNode<j4Transform>("named"));
    Counted<j4Transform> unnamed = NewNode<j4Transform>();
    t->AddChild(named);
    t->AddChild(unnamed.get());
    // Of unit length: 0.36 + 0.64 = 1.
    t->SetQuaternion({0.6f, 0.0f, 0.0f, 0.8f});
    t->RotateOrder = RotateYXZ;
    t->GenerateShadowMap = true;
    t->Visible = 0;
    t->RenderMask = 6;
    const std::string text = testkit::GraphAsText(*graph);
    // One pair for the named child, none for the unnamed one.
    EXPECT_NE(text.find("HIERARCHY_LINKS 1\nParent t\nChild named\n"), std::string::npos) << text;

    struct Case {
        const char* from;
        const char* to;
        j4Quaternion expected;
        std::uint32_t order;
    };
    // Each case swaps one piece of the saved text and lists what must come back. The first changes
    // nothing. A component that is not a number resets the whole quaternion to identity, and an
    // unknown rotation order becomes XYZ.
    const Case cases[] = {
        {"", "", {0.6f, 0.0f, 0.0f, 0.8f}, RotateYXZ},
        {"0.600000023842, 0.000000000000", "nan, 0.000000000000", j4Quaternion::Identity, RotateYXZ},
        {"RotateOrder YXZ", "RotateOrder ABC", {0.6f, 0.0f, 0.0f, 0.8f}, RotateXYZ},
    };
    for (const Case& c : cases) {
        std::string changed = text;
        if (*c.from) {
            const std::size_t at = changed.find(c.from);
            // The text to replace must match the writer's output exactly. Without this check a
            // change in number format would leave nothing replaced.
            ASSERT_NE(at, std::string::npos) << c.from;
            changed.replace(at, std::strlen(c.from), c.to);
        }
        j4TextGraphReader reader;
        reader.OpenText(changed);
        Counted<j4Graph> read = NewNode<j4Graph>();
        ASSERT_TRUE(read->ReadGraph(&reader, 0));
        auto* back = static_cast<j4Transform*>(read->FindNode(t->NodeID));
        ASSERT_NE(back, nullptr);
        // An exact comparison works because twelve decimals are enough to bring these floats back
        // unchanged.
        EXPECT_EQ(back->Quaternion.x, c.expected.x) << c.to;
        EXPECT_EQ(back->Quaternion.w, c.expected.w) << c.to;
        EXPECT_EQ(back->RotateType, RotateByQuaternion);
        EXPECT_EQ(back->RotateOrder, c.order) << c.to;
        EXPECT_TRUE(back->GenerateShadowMap);
        EXPECT_EQ(back->Visible, 0);
        EXPECT_EQ(back->RenderMask, 6u);
        // Two children were attached, but the link to the unnamed one was not written.
        EXPECT_EQ(back->GetChildCount(), 1);
        // A shadow caster is a special node of its graph.
        EXPECT_NE(FindNodeListEntry(read->GetSpecialList(), back), nullptr);
    }
}

TEST_F(j4TransformTest, AttributesReachTheirFields)
{
    Counted<j4Transform> t = NewNode<j4Transform>("t");
    struct Case {
        const char* name;
        std::int32_t index;
    };
    const Case cases[] = {{"Visible", 13},     {"Translate", 14},        {"TranslateX", 15}, {"RotateY", 20},
                          {"ScaleZ", 25},      {"QuaternionW", 30},      {"RotateOrder", 32},
                          {"InheritsTransform", 35}, {"WorldTransformMatrix", 10}};
    for (const Case& c : cases) {
        // The calls below pass these indices as plain numbers, so a change in the table's order
        // shows up here by name.
        EXPECT_EQ(t->FindAttribute(c.name), c.index) << c.name;
    }
    // A component has an entry of its own next to its vector: 14 is the whole Translate and 15 is
    // just its x.
    EXPECT_TRUE(t->SetFloatAttribute(15, 4.0f));
    EXPECT_TRUE(t->SetFloatAttribute(25, 3.0f));
    EXPECT_TRUE(t->SetFloatAttribute(30, 0.5f));
    EXPECT_TRUE(t->SetBoolAttribute(35, false));
    EXPECT_EQ(t->Translate.x, 4.0f);
    EXPECT_EQ(t->Scale.z, 3.0f);
    EXPECT_EQ(t->Quaternion.w, 0.5f);
    EXPECT_FALSE(t->InheritsTransform);
    // The tree links are named but cannot be written through the table.
    Counted<j4Transform> other = NewNode<j4Transform>("other");
    EXPECT_EQ(t->FindAttribute("pParent"), 11);
    // The write is refused with false and pParent stays null; a parent set this way would have no
    // matching entry in that parent's child list.
    EXPECT_FALSE(t->SetNodeAttribute(11, other.get()));
    EXPECT_FALSE(t->SetNodeAttribute(12, other.get()));
    EXPECT_EQ(t->pParent, nullptr);
}

}  // namespace
