// Scene objects and collision sets: the setters and their refresh, the
// world-position cache that does not follow an unrefreshed move, the object
// test's contact order, and the sets' owner and obstacle rules.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/j4NodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "game/shell/GJ4CollisionSet.h"
#include "game/shell/GJ4Model.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "tests/game/shell/ShellFakes.h"

namespace {

using shelltest::Contact;
using shelltest::ContactNode;
using testkit::MakeNode;
using testkit::Ref;

class ObjBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        ResetHeldHit();
    }
};

void ExpectVector(const Vector3D& v, float x, float y, float z, const char* what = "")
{
    EXPECT_NEAR(v.x, x, 1e-3f) << what;
    EXPECT_NEAR(v.y, y, 1e-3f) << what;
    EXPECT_NEAR(v.z, z, 1e-3f) << what;
}

TEST_F(ObjBase, SettersMoveTheNodeAndRefreshOnlyWhenAsked)
{
    Ref<j4Transform> node = MakeNode<j4Transform>("n");
    GJ4ObjBase object(node.get());

    EXPECT_TRUE(object.SetPosition({1, 2, 3}, false));
    ExpectVector(object.GetPosition(), 1, 2, 3);
    // The world position is the matrix as last stored.
    ExpectVector(object.GetWorldPosition(), 0, 0, 0, "not refreshed");
    node->ComputeWorldMatrixAt(&node->WorldTransformMatrix, 0.0f, false);
    ExpectVector(object.GetWorldPosition(), 1, 2, 3, "after an evaluation");

    EXPECT_TRUE(object.MoveBy({1, 0, 0}, true));
    ExpectVector(node->Translate, 2, 2, 3);
    EXPECT_FLOAT_EQ(node->TransformMatrix.m[12], 2.0f);  // refreshed at once

    object.SetScale({1, 1, 1}, false);
    object.ScaleBy({1, 1, 1}, false);  // added, not multiplied
    ExpectVector(object.GetScale(), 2, 2, 2);

    node->SetQuaternion(j4Quaternion::Identity);
    object.SetRotation({0.5f, 0, 0}, false);
    EXPECT_EQ(node->RotateType, RotateByAngles);
    object.RotateBy({0, 0.25f, 0}, false);
    ExpectVector(object.GetRotation(), 0.5f, 0.25f, 0);
}

TEST_F(ObjBase, MoveAlongAxisFollowsTheWorldAxes)
{
    const float quarter = 1.5707964f;
    const struct {
        int axis;
        Vector3D expected;
    } cases[] = {
        {GJ4ObjBase::kAxisX, {0, 0, -2}},  // turned a quarter about Y: X points to -z
        {GJ4ObjBase::kAxisY, {0, 2, 0}},
        {GJ4ObjBase::kAxisZ, {2, 0, 0}},
        {3, {0, 0, 0}},  // not an axis code: no move
    };
    for (const auto& c : cases) {
        Ref<j4Transform> node = MakeNode<j4Transform>("n");
        node->SetRotate({0, quarter, 0});
        GJ4ObjBase object(node.get());
        object.MoveAlongAxis(2.0f, c.axis, false);
        ExpectVector(node->Translate, c.expected.x, c.expected.y, c.expected.z, "axis");
    }
}

TEST_F(ObjBase, PlacingSnappingAndTransparency)
{
    const float quarter = 1.5707964f;
    Ref<j4Transform> parent = MakeNode<j4Transform>("parent");
    Ref<j4Transform> source = MakeNode<j4Transform>("source");
    parent->AddChild(source.get());
    parent->SetTranslate({1, 0, 0});
    parent->SetRotate({0, quarter, 0});
    source->SetTranslate({0, 0, 2});
    source->SetRotate({0.25f, 0, 0});
    Ref<j4Transform> node = MakeNode<j4Transform>("n");
    GJ4ObjBase object(node.get()), from(source.get());

    // SnapTo evaluates the source through its parents: world place, world
    // rotation as a quaternion.
    EXPECT_TRUE(object.SnapTo(from));
    ExpectVector(node->Translate, 3, 0, 0, "snapped");
    EXPECT_EQ(node->RotateType, RotateByQuaternion);
    node->SetTime(0.0f);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(node->TransformMatrix.m[i], source->WorldTransformMatrix.m[i], 1e-3f) << i;
    }

    // PlaceAt: the position from the source's world matrix over its parent's
    // stored one, the rotation from the other's Rotate; refreshed.
    Ref<j4Transform> turned = MakeNode<j4Transform>("turned");
    turned->SetRotate({0, 0.5f, 0});
    GJ4ObjBase rotationSource(turned.get());
    EXPECT_TRUE(object.PlaceAt(from, rotationSource));
    ExpectVector(node->Translate, 3, 0, 0, "placed");
    ExpectVector(node->Rotate, 0, 0.5f, 0, "turned");
    EXPECT_EQ(node->RotateType, RotateByAngles);
    EXPECT_FLOAT_EQ(node->TransformMatrix.m[12], 3.0f);

    // Transparency goes to the shader of the node's geometry.
    EXPECT_FALSE(object.SetTransparency(0.5f));
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("shape");
    mesh->SetIndexListCount(1);
    node->AddChild(mesh.get());
    EXPECT_FALSE(object.SetTransparency(0.5f));  // no shader
    Ref<j4Shader> shader = MakeNode<j4Shader>("shader");
    mesh->Shaders[0].Assign(shader.get());
    EXPECT_TRUE(object.SetTransparency(0.5f));
    EXPECT_FLOAT_EQ(shader->Transparency, 0.5f);
    node->RemoveChild(mesh.get());
    GJ4ObjBase none(nullptr);
    EXPECT_FALSE(none.SetTransparency(0.5f));
}

TEST_F(ObjBase, ObjectTestAppendsContactsFirstFoundFirst)
{
    Ref<ContactNode> obstacle = shelltest::NewContactNode("wall");
    Ref<j4Transform> mover = MakeNode<j4Transform>("mover");
    obstacle->answer = true;
    obstacle->contacts = {Contact({1, 0, 0}, {-1, 0, 0}, {1, 0, 0.5f}), Contact({2, 0, 0}, {0, 0, 1}, {2, 0, 0}),
                          Contact({3, 0, 0}, {0, 1, 0}, {3, 0, 0})};
    GJ4ObjBase wall(obstacle.get()), body(mover.get());

    GJ4HitList hits;
    hits.Add(GHitInfo{});  // the list is not emptied first
    ASSERT_TRUE(wall.IntersectObject(body, hits));
    EXPECT_EQ(obstacle->lastOther, mover.get());
    ASSERT_EQ(hits.Size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(hits[1 + i].Point.x, i + 1.0f);
        EXPECT_EQ(hits[1 + i].Other, &body);
        EXPECT_TRUE(hits[1 + i].Valid);
    }
    ExpectVector(hits[1].Normal, -1, 0, 0);
    ExpectVector(hits[1].HitPoint, 1, 0, 0.5f);

    // Touching without contacts: true and nothing added.
    obstacle->contacts.clear();
    EXPECT_TRUE(wall.IntersectObject(body, hits));
    EXPECT_EQ(hits.Size(), 4u);
    // A miss, and a disabled object that does not even ask.
    obstacle->answer = false;
    EXPECT_FALSE(wall.IntersectObject(body, hits));
    const int calls = obstacle->calls;
    wall.SetEnabled(false);
    obstacle->answer = true;
    EXPECT_FALSE(wall.IntersectObject(body, hits));
    EXPECT_EQ(obstacle->calls, calls);
}

TEST_F(ObjBase, SegmentTestCopiesTheRecordOrMarksAMiss)
{
    Ref<ContactNode> node = shelltest::NewContactNode("pole");
    GJ4ObjBase pole(node.get());
    GHitInfo hit;
    hit.Valid = true;
    hit.Point = {9, 9, 9};
    EXPECT_FALSE(pole.IntersectSegment({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_FALSE(hit.Valid);
    ExpectVector(hit.Point, 9, 9, 9, "a miss touches nothing else");

    node->segmentHit = true;
    node->segmentRecord = {{1, 0, 0}, {-1, 0, 0}, {0.5f, 0, 0}, 0.5f, 1};
    EXPECT_TRUE(pole.IntersectSegment({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_TRUE(hit.Valid);
    EXPECT_EQ(hit.Other, nullptr);
    ExpectVector(hit.Normal, -1, 0, 0);
    ExpectVector(hit.HitPoint, 0.5f, 0, 0);
}

TEST_F(ObjBase, CollisionSetsKeepOwnerAndObstaclesApartAndCollectEveryHit)
{
    Ref<ContactNode> a = shelltest::NewContactNode("a");
    Ref<ContactNode> b = shelltest::NewContactNode("b");
    Ref<j4Transform> m = MakeNode<j4Transform>("m");
    GJ4ObjBase wallA(a.get()), wallB(b.get()), mover(m.get());

    const std::int32_t live = GJ4CollisionSet::LiveCount();
    GJ4CollisionSet set;
    EXPECT_EQ(set.GetId(), live);
    EXPECT_EQ(GJ4CollisionSet::LiveCount(), live + 1);

    GJ4HitList hits;
    EXPECT_FALSE(set.TestOwner(hits));  // no owner
    EXPECT_TRUE(set.AddObstacle(&wallA));
    EXPECT_FALSE(set.AddObstacle(&wallA));
    EXPECT_FALSE(set.SetOwner(&wallA));  // an obstacle cannot own the set
    EXPECT_TRUE(set.SetOwner(&mover));
    EXPECT_FALSE(set.SetOwner(&mover));
    EXPECT_TRUE(set.AddObstacle(&mover));  // the owner is not looked at
    EXPECT_FALSE(set.AddObstacle(nullptr));

    GJ4CollisionSet empty;
    empty.SetOwner(&mover);
    hits.Add(GHitInfo{});
    EXPECT_FALSE(empty.TestOwner(hits));
    EXPECT_EQ(hits.Size(), 1u);  // untouched
    hits.Clear();

    GJ4CollisionSet pair;
    pair.SetOwner(&mover);
    pair.AddObstacle(&wallA);
    pair.AddObstacle(&wallB);
    a->answer = true;
    a->contacts = {Contact({1, 0, 0}, {1, 0, 0}, {}), Contact({2, 0, 0}, {1, 0, 0}, {})};
    b->answer = true;
    b->contacts = {Contact({3, 0, 0}, {0, 0, 1}, {})};
    ASSERT_TRUE(pair.TestOwner(hits));
    ASSERT_EQ(hits.Size(), 3u);
    EXPECT_EQ(hits[0].Other, &mover);
    EXPECT_FLOAT_EQ(hits[2].Point.x, 3.0f);
    // No early stop: a miss of the first does not hide the second.
    a->answer = false;
    hits.Clear();
    EXPECT_TRUE(pair.TestOwner(hits));
    EXPECT_EQ(b->calls, 2);

    // Segments: only the obstacles hit make records; the list is emptied.
    b->segmentHit = true;
    b->segmentRecord = {{5, 0, 0}, {0, 0, 1}, {4, 0, 0}, 0.5f, 1};
    EXPECT_TRUE(pair.IntersectSegment({0, 0, 0}, {5, 0, 0}, hits));
    ASSERT_EQ(hits.Size(), 1u);
    EXPECT_FLOAT_EQ(hits[0].HitPoint.x, 4.0f);
    b->segmentHit = false;
    EXPECT_FALSE(pair.IntersectSegment({0, 0, 0}, {5, 0, 0}, hits));
    EXPECT_TRUE(hits.Empty());
}

TEST_F(ObjBase, TheLiveCountFollowsTheSets)
{
    const std::int32_t before = GJ4CollisionSet::LiveCount();
    {
        GJ4CollisionSet a, b;
        EXPECT_EQ(b.GetId(), before + 1);
    }
    EXPECT_EQ(GJ4CollisionSet::LiveCount(), before);
}

TEST_F(ObjBase, MovingWithCollisionsSlidesAlongWhatTheOwnerTouches)
{
    Ref<ContactNode> a = shelltest::NewContactNode("a");
    Ref<ContactNode> b = shelltest::NewContactNode("b");
    Ref<j4Transform> m = MakeNode<j4Transform>("m");
    GJ4ObjBase wallA(a.get()), wallB(b.get()), mover(m.get());
    GJ4CollisionSet setA, setB;
    setA.SetOwner(&mover);
    setA.AddObstacle(&wallA);
    setB.SetOwner(&mover);
    setB.AddObstacle(&wallB);
    a->contacts = {Contact({}, {-1, 0, 0}, {})};
    b->contacts = {Contact({}, {0, 0, -1}, {})};

    // Set A touches: the move along +x is stopped, +z stays.
    a->answer = true;
    EXPECT_TRUE(MoveNodeWithCollisions(m.get(), {1, 0, 1}, &setA, &setB));
    ExpectVector(m->Translate, 0, 0, 1);
    // Only set B touches.
    a->answer = false;
    b->answer = true;
    EXPECT_TRUE(MoveNodeWithCollisions(m.get(), {1, 0, 1}, &setA, &setB));
    ExpectVector(m->Translate, 1, 0, 1);
    // Nothing touched: the whole move, height included.
    b->answer = false;
    EXPECT_FALSE(MoveNodeWithCollisions(m.get(), {1, 1, 1}, &setA, nullptr));
    ExpectVector(m->Translate, 2, 1, 2);

    // Held keys: speed grows by the step up to the limit, slid along set A.
    float speed = 0.0f;
    m->SetTranslate({0, 0, 0});
    a->answer = true;
    a->contacts = {Contact({}, {0, 0, -1}, {})};
    for (int i = 0; i < 3; ++i) {
        MoveNodeAlongAxisClamped(m.get(), &setA, speed, 0.5f, 1.0f, 4, true, 0.04f, &setB);
    }
    EXPECT_FLOAT_EQ(speed, 1.0f);
    ExpectVector(m->Translate, 0, 0, 0, "pushing into the wall");
    a->answer = false;
    MoveNodeAlongAxisClamped(m.get(), &setA, speed, 0.5f, 1.0f, 4, false, 0.04f, nullptr);
    EXPECT_FLOAT_EQ(speed, 0.5f);
    ExpectVector(m->Translate, 0, 0, 0.5f);
}

// A model that binds nothing: the defaults of the optional operations.
class NoModel : public GJ4Model {
public:
    bool Load(GJ4Scene*, const char*, j4HierarchyBase*) override { return true; }
    bool IsLoaded() override { return true; }
    void Update() override {}
    void Unload() override {}
};

TEST_F(ObjBase, ModelsRefuseObstaclesUnlessTheyTakeThem)
{
    NoModel model;
    Ref<j4Transform> node = MakeNode<j4Transform>("n");
    GJ4ObjBase object(node.get());
    GJ4Model& any = model;
    EXPECT_FALSE(any.AddObstacle(&object));
    any.SetSoundManager(nullptr);
    EXPECT_TRUE(any.IsLoaded());
}

}  // namespace
