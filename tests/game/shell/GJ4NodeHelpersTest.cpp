// The node and motion helpers: angles with their guards against 0/0 and a
// cosine past 1, node axes under a parent, bounded steps, sliding along
// walls (and holding one wall at a corner), damped turning, halves of lists
// and opening graph files by extension.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

constexpr float kPi = std::numbers::pi_v<float>;

class NodeHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        // SlideAlongHeldHit remembers a wall between calls, so each test has to start with none
        // held.
        ResetHeldHit();
    }
};

// The default tolerance leaves room for rounding in sines and matrices; tests of plain arithmetic
// pass a tighter one. The text in what names the failing table row.
void ExpectVector(const Vector3D& v, const Vector3D& e, const std::string& what = "", float tolerance = 1e-3f)
{
    EXPECT_NEAR(v.x, e.x, tolerance) << what;
    EXPECT_NEAR(v.y, e.y, tolerance) << what;
    EXPECT_NEAR(v.z, e.z, tolerance) << what;
}

// Only the normal and the valid flag are filled in. The order of the normals is kept, which
// matters where the first differing wall is chosen.
GJ4HitList Walls(std::initializer_list<Vector3D> normals)
{
    GJ4HitList hits;
    for (const Vector3D& n : normals) {
        GHitInfo hit;
        hit.Normal = n;
        hit.Valid = true;
        hits.Add(hit);
    }
    return hits;
}

TEST_F(NodeHelpers, AnglesBetweenVectorsStayFinite)
{
    // A zero vector has no direction and yields 0. Length plays no part otherwise: (1, 0, 0) and
    // (0, 0, 5) have a dot product of 0 and give a quarter turn.
    const struct {
        Vector3D a, b;
        float expected;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, 0.0f},
        {{1, 0, 0}, {-1, 0, 0}, kPi},
        {{0, 0, 0}, {1, 0, 0}, 0.0f},
        {{1, 0, 0}, {0, 0, 5}, kPi / 2},
        // Antiparallel vectors whose rounded cosine falls below -1.
        {{0.1f, 0.7f, 0.3f}, {-0.1f, -0.7f, -0.3f}, kPi},
        {{1e-3f, 3e-3f, 7e-3f}, {-2e-3f, -6e-3f, -14e-3f}, kPi},
        {{0.3f, 0.3f, 0.3f}, {-0.9f, -0.9f, -0.9f}, kPi},
    };
    for (const auto& c : cases) {
        const float angle = AngleBetweenVectors(c.a, c.b);
        // EXPECT_NEAR would fail on a NaN too; the separate check tells a missing guard from a
        // wrong angle.
        EXPECT_FALSE(std::isnan(angle)) << FormatVector3(c.a);
        EXPECT_NEAR(angle, c.expected, 1e-3f) << FormatVector3(c.a);
    }
    EXPECT_EQ(FormatVector3({1, -2.5f, 0}), "(1.000000, -2.500000, 0.000000)");
}

TEST_F(NodeHelpers, AnglesToPointsGiveHeadingAndPitchWithoutNaN)
{
    Ref<j4Transform> node = MakeNode<j4Transform>("eye");
    // The node stands off the origin so that the angles must come from the difference: the point
    // (3, 0, 1) lies at (2, 0, 0) from it, a heading of a quarter turn.
    node->SetTranslate({1, 0, 1});
    const struct {
        const char* what;
        Vector3D point, expected;
    } cases[] = {
        {"ahead", {1, 0, 5}, {0, 0, 0}},
        {"to the side", {3, 0, 1}, {0, kPi / 2, 0}},
        {"straight behind", {1, 0, -3}, {0, kPi, 0}},
        {"up and ahead", {1, 4, 5}, {-kPi / 4, 0, 0}},
        {"straight above", {1, 3, 1}, {-kPi / 2, 0, 0}},
        {"straight below", {1, -3, 1}, {kPi / 2, 0, 0}},
        {"at the node", {1, 0, 1}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The heading counts from +z towards +x, and looking up is a negative pitch: (0, 4, 4)
        // from the node gives -kPi / 4. Straight above or below there is no horizontal part, and
        // the heading is 0.
        const Vector3D angles = GetAnglesToPoint(node.get(), c.point);
        EXPECT_FALSE(std::isnan(angles.x) || std::isnan(angles.y)) << c.what;
        ExpectVector(angles, c.expected, c.what);
    }
}

TEST_F(NodeHelpers, NodeAxesAndPositionsFollowTheParents)
{
    Ref<j4Transform> parent = MakeNode<j4Transform>("parent");
    Ref<j4Transform> child = MakeNode<j4Transform>("child");
    parent->AddChild(child.get());
    parent->SetTranslate({1, 0, 0});
    // A quarter turn about Y takes +z to +x and +x to -z. The child's (0, 0, 2) thus becomes (2,
    // 0, 0), and with the parent's place (3, 0, 0).
    parent->SetRotate({0, kPi / 2, 0});
    child->SetTranslate({0, 0, 2});
    // With recursion the parent is evaluated too.
    ExpectVector(GetNodePosition(child.get()), {3, 0, 0}, "position");
    ExpectVector(GetNodeAxisZ(child.get()), {1, 0, 0}, "z");
    ExpectVector(GetNodeAxisX(child.get()), {0, 0, -1}, "x");
    ExpectVector(GetNodeAxisY(child.get()), {0, 1, 0}, "y");
    // Without recursion the parent's stored matrix counts.
    parent->SetTranslate({5, 0, 0});
    ExpectVector(GetNodeAxisZ(child.get()), {1, 0, 0}, "z, parent not evaluated");
    // The position does take in the parent's move: 5 + 2 = 7.
    ExpectVector(GetNodePosition(child.get()), {7, 0, 0}, "position after the parent moved");

    // Which side of the forward axis another node stands on.
    Ref<j4Transform> eye = MakeNode<j4Transform>("eye");
    Ref<j4Transform> other = MakeNode<j4Transform>("other");
    const struct {
        // The eye is at the origin without a turn, so the positive side is x < 0, ahead or behind
        // alike. A node exactly on the axis counts as not positive.
        Vector3D at;
        bool positive;
    } sides[] = {{{-1, 0, 3}, true}, {{1, 0, 3}, false}, {{-1, 0, -3}, true}, {{0, 0, 3}, false}};
    for (const auto& s : sides) {
        other->SetTranslate(s.at);
        EXPECT_EQ(IsNodeOnPositiveSide(eye.get(), other.get()), s.positive) << FormatVector3(s.at);
    }
}

TEST_F(NodeHelpers, StepsTowardAPointStopOnIt)
{
    const Vector3D from{0, 0, 0}, to{1, 0, 0};
    const struct {
        float speed, elapsed;
        Vector3D expected;
    } cases[] = {
        {2.0f, 0.25f, {0.5f, 0, 0}},
        {2.0f, 0.5f, {1, 0, 0}},
        {2.0f, 3.0f, {1, 0, 0}},
        {0.0f, 0.01f, {1, 0, 0}},  // speed 0 lands at once
        {2.0f, 0.0f, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The step is speed times elapsed, cut at the distance left: 2 * 0.25 goes half the way,
        // while 2 * 3 = 6 still ends at 1.
        ExpectVector(StepTowardPoint(from, to, c.speed, c.elapsed), c.expected, "step", 1e-6f);
    }
    // Here the distance is 0, and dividing by it would give NaN. The tolerance of 0 demands the
    // point itself.
    ExpectVector(StepTowardPoint(to, to, 2.0f, 0.1f), to, "there already", 0.0f);
}

TEST_F(NodeHelpers, SlidingKeepsTheHorizontalPartAlongTheWalls)
{
    // For a normal n that d runs against, d loses dot(d, n) * n, and the height is dropped. With n
    // = (-2, 0, 0) the dot product is -2 and x becomes 1 - 4 = -3. A wall that d moves away from
    // takes nothing.
    const struct {
        const char* what;
        Vector3D d;
        GJ4HitList hits;
        Vector3D expected;
    } cases[] = {
        {"into a wall", {1, 5, 0}, Walls({{-1, 0, 0}}), {0, 0, 0}},
        {"along a wall", {1, 5, 0}, Walls({{0, 0, 1}}), {1, 0, 0}},
        {"away from a wall", {1, 0, 0}, Walls({{1, 0, 0}}), {1, 0, 0}},
        {"a corner stops", {1, 0, 1}, Walls({{-1, 0, 0}, {0, 0, -1}}), {0, 0, 0}},
        {"repeated normals count once", {1, 0, 1}, Walls({{-1, 0, 0}, {-1, 0, 0}}), {0, 0, 1}},
        {"normals are not normalised", {1, 0, 0}, Walls({{-2, 0, 0}}), {-3, 0, 0}},
        {"no hits", {1, 2, 3}, Walls({}), {1, 0, 3}},
        {"a tiny rest is no move", {1e-5f, 0, 0}, Walls({}), {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The tight tolerance matters for the last row: with the default of 1e-3 a rest of 1e-5
        // would pass as zero even if it were kept.
        ExpectVector(SlideAlongHits(c.d, c.hits), c.expected, c.what, 1e-6f);
    }
}

TEST_F(NodeHelpers, AtACornerTheHeldWallStays)
{
    // The move runs into both walls, so SlideAlongHits would leave nothing of it. Holding one wall
    // keeps the part along that wall. The calls below build on each other through the held normal,
    // so their order counts.
    const Vector3D d{1, 0, -1};
    const GJ4HitList corner = Walls({{-1, 0, 0}, {0, 0, 1}});
    // Two walls: the first one met that differs from the held normal (none
    // yet) is held; the move slides along it.
    ExpectVector(SlideAlongHeldHit(d, corner), {0, 0, -1}, "first frame", 1e-6f);
    // The corner's walls come in the other order: still the same wall.
    ExpectVector(SlideAlongHeldHit(d, Walls({{0, 0, 1}, {-1, 0, 0}})), {0, 0, -1}, "held", 1e-6f);
    // One wall: the hold ends and that wall counts.
    ExpectVector(SlideAlongHeldHit(d, Walls({{0, 0, 1}})), {1, 0, 0}, "one wall", 1e-6f);
    // A corner again: the first wall differing from the old held one.
    ExpectVector(SlideAlongHeldHit(d, Walls({{-1, 0, 0}, {0, 0, 1}})), {1, 0, 0}, "re-held", 1e-6f);
    // No hits: r itself is the normal, so nothing is removed.
    ExpectVector(SlideAlongHeldHit(d, Walls({})), {1, 0, -1}, "free", 1e-6f);
}

TEST_F(NodeHelpers, DampedTurnsKeepTheScaledRate)
{
    Ref<j4Transform> node = MakeNode<j4Transform>("n");
    // The rate belongs to the caller and carries over from call to call; each call changes it and
    // then adds it to the node's angle, here Rotate.y for axis code 2.
    float rate = 0.0f;
    RotateNodeDamped(node.get(), rate, 0.2f, 0.3f, 2, true, 0.04f);  // 0.2 * 0.04 * 25
    EXPECT_FLOAT_EQ(rate, 0.2f);
    RotateNodeDamped(node.get(), rate, 0.2f, 0.3f, 2, true, 0.04f);  // clamped to 0.3
    EXPECT_FLOAT_EQ(rate, 0.3f);
    EXPECT_FLOAT_EQ(node->Rotate.y, 0.5f);
    // The time factor is 0.02 * 25 = 0.5 and scales the whole new rate, not just the step: (0.3 -
    // 0.5) * 0.5 = -0.1. Scaling the step alone would give 0.3 - 0.25 = 0.05.
    RotateNodeDamped(node.get(), rate, 0.5f, 0.3f, 2, false, 0.02f);  // -0.2 * 0.5
    EXPECT_FLOAT_EQ(rate, -0.1f);
    EXPECT_FLOAT_EQ(node->Rotate.y, 0.4f);
}

TEST_F(NodeHelpers, PickHalfOfListSharesTheMiddle)
{
    // The middle is index size / 2 and belongs to both halves. An id up to it gives the front half
    // in order and true; a later or unknown id gives the back half, read from the end, and false.
    // In the list of four, 9 sits at index 2 and still counts as front.
    const struct {
        std::vector<std::int32_t> list;
        std::int32_t id;
        std::vector<std::int32_t> out;
        bool first;
    } cases[] = {
        {{7, 8, 9, 10}, 10, {10, 9}, false},
        {{7, 8, 9, 10}, 9, {7, 8, 9}, true},
        {{7, 8, 9, 10, 11}, 9, {7, 8, 9}, true},
        {{7, 8, 9, 10, 11}, 1, {11, 10, 9}, false},
        {{5}, 5, {5}, true},
        {{}, 5, {}, false},
    };
    for (const auto& c : cases) {
        // The leftover 99 shows that the output is replaced, not appended to, even when the list
        // is empty.
        std::vector<std::int32_t> out = {99};
        EXPECT_EQ(PickHalfOfList(c.id, c.list, out), c.first);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(NodeHelpers, GraphFilesOpenByTheirExtension)
{
    const testkit::TempDir dir;
    // An empty graph is enough, since only the opening is tested.
    testkit::NodeSet empty;
    ASSERT_TRUE(testkit::WriteGraphFile(empty, dir.File("g.zna")));
    ASSERT_TRUE(testkit::WriteGraphFile(empty, dir.File("g.znb")));
    // These two files exist, so a null result for them is due to the extension and not to a
    // missing file.
    dir.Write("g.txt", "text");
    dir.Write("noextension", "text");
    const struct {
        std::string path;
        bool opens;
    } cases[] = {
        {dir.File("g.zna"), true},  {dir.File("g.znb"), true},         {dir.File("G.ZNA"), true},
        {dir.File("g.txt"), false}, {dir.File("noextension"), false}, {dir.File("missing.znb"), false},
    };
    for (const auto& c : cases) {
        // A null result covers both an unknown extension and a file that is not there. The G.ZNA
        // row asks for the file written as g.zna, so it passes only where letter case is ignored.
        EXPECT_EQ(LoadGraphByExtension(c.path.c_str(), nullptr) != nullptr, c.opens) << c.path;
    }
    EXPECT_EQ(LoadGraphByExtension(nullptr, nullptr), nullptr);
}

}  // namespace
