// The deformers' arithmetic on its own: the work-buffer layout, blend
// targets, cluster skinning and vertex-list animation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/j4AnimVertexWorker.h"
#include "engine/render/j4BlendMeshWorker.h"
#include "engine/render/j4ClusterSkinWorker.h"
#include "engine/render/j4DeformerLayout.h"

namespace {

void ExpectVec(const Vector3D& got, const Vector3D& want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(DeformerLayout, PartsFollowOneAnotherInTheirOrder)
{
    struct Case {
        std::uint32_t flags, vertices, indices;
        std::uint32_t offsets[5], size;
    };
    const Case cases[] = {
        // Blend and cluster meshes: positions and normals, 24 bytes a vertex.
        {0x203, 10, 99, {0, 120, 0, 0, 0}, 240},
        // Colours only.
        {0x004, 10, 99, {0, 0, 0, 0, 0}, 160},
        // Texture coordinates and two index lists follow the others.
        {0x203 | 0x008 | 0x010 | (2u << 5), 10, 2 * 30, {0, 120, 0, 240, 320}, 320 + 2 * 30 * 4},
        // Every part.
        {0x01F | (1u << 5), 4, 6, {0, 48, 96, 160, 192}, 192 + 24},
        // The index bit with a list count of 0 takes no room.
        {0x010, 10, 30, {0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        const j4DeformerLayout layout = ComputeDeformerLayout(c.flags, c.vertices, c.indices);
        EXPECT_TRUE(layout.Ok);
        EXPECT_EQ(layout.Size, c.size);
        for (int part = 0; part < 5; ++part)
            EXPECT_EQ(layout.Offsets[part], c.offsets[part]) << "part " << part;
    }
    // A vertex count from a file that overflows the buffer size is refused.
    EXPECT_FALSE(ComputeDeformerLayout(0x20F, 0x10000000u, 0).Ok);
    EXPECT_FALSE(ComputeDeformerLayout(0x010 | (15u << 5), 0, 0xFFFFFFFFu).Ok);
}

TEST(BlendMeshWorker, AddsEachTargetScaledByItsWeight)
{
    const std::vector<Vector3D> base = {{0, 0, 0}, {1, 2, 3}};
    const std::vector<Vector3D> baseNormals = {{0, 0, 1}, {0, 1, 0}};
    const std::vector<Vector3D> target = {{2, 0, 0}, {0, -4, 1}};
    const std::vector<Vector3D> targetNormals = {{0, 2, 0}, {1, 0, 0}};
    for (float w : {0.0f, 0.5f, 1.0f, -0.5f, NAN}) {
        SCOPED_TRACE(w);
        std::vector<Vector3D> p = base, n = baseNormals;
        j4BlendMeshWorker worker;
        worker.Count = 2;
        worker.Weight = w;
        worker.TargetPositions = target.data();
        worker.TargetNormals = targetNormals.data();
        worker.OutPositions = p.data();
        worker.OutNormals = n.data();
        worker.Execute();
        const float k = std::isnan(w) ? 0.0f : w;
        for (int j = 0; j < 2; ++j) {
            ExpectVec(p[j], Vector3D::Add(base[j], Vector3D::ScaleLeft(k, target[j])));
            ExpectVec(n[j], Vector3D::Add(baseNormals[j], Vector3D::ScaleLeft(k, targetNormals[j])));
        }
    }
    // Without Accumulate the output is the scaled target alone.
    std::vector<Vector3D> p = base, n = baseNormals;
    j4BlendMeshWorker worker;
    worker.Accumulate = false;
    worker.Count = 2;
    worker.Weight = 0.5f;
    worker.TargetPositions = target.data();
    worker.TargetNormals = targetNormals.data();
    worker.OutPositions = p.data();
    worker.OutNormals = n.data();
    worker.Execute();
    ExpectVec(p[1], {0, -2, 0.5f});
    ExpectVec(n[0], {0, 1, 0});
}

// A two-bone arm along x: bone 0 at the origin, bone 1 at x = 1, bent 90
// degrees about z. Skin matrices are world times bind (the inverse of the
// bone's world matrix at bind time).
struct TwoBoneSkin {
    TwoBoneSkin()
    {
        const Matrix4D bind1 = Matrix4D::MakeTranslation(1, 0, 0);
        Matrix4D bent = Matrix4D::Identity;  // 90 degrees about z
        bent.m[0] = 0;
        bent.m[1] = 1;
        bent.m[4] = -1;
        bent.m[5] = 0;
        skin[0] = Matrix4D::Identity;
        skin[1] = Matrix4D::Multiply(Matrix4D::Multiply(bind1, bent), Matrix4D::Inverse(bind1));
        Add(0, {{0, 1.0f}});
        Add(1, {{0, 0.5f}, {1, 0.5f}});
        Add(2, {{1, 1.0f}});
        Add(4, {{0, 0.5f}, {0, 0.7f}});  // weights used as stored: 1.2 times
        Add(5, {{1, 1.0f}, {7, 1.0f}});  // bone 7 does not exist
        Add(99, {{0, 1.0f}});            // no such vertex
    }
    void Add(std::uint32_t vertex, std::vector<std::pair<std::uint32_t, float>> influences)
    {
        j4ClusterWeightEntry e;
        e.VertexIndex = vertex;
        e.Count = static_cast<std::uint32_t>(influences.size());
        e.Weights = std::make_unique<float[]>(e.Count);
        e.Transforms = std::make_unique<std::uint32_t[]>(e.Count);
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            e.Transforms[k] = influences[k].first;
            e.Weights[k] = influences[k].second;
        }
        entries.push_back(std::move(e));
    }
    void Run(const std::uint8_t* usable = nullptr)
    {
        out.assign(in.size(), {-9, -9, -9});
        outNormals.assign(in.size(), {-9, -9, -9});
        j4ClusterSkinWorker worker;
        worker.VertexCount = static_cast<std::int32_t>(in.size());
        worker.NumberDeformedVertices = static_cast<std::uint32_t>(entries.size());
        worker.BoneCount = 2;
        worker.SkinMatrices = skin;
        worker.BoneUsable = usable;
        worker.InPositions = in.data();
        worker.InNormals = normals.data();
        worker.Entries = entries.data();
        worker.OutPositions = out.data();
        worker.OutNormals = outNormals.data();
        worker.Execute();
    }
    Matrix4D skin[2];
    std::vector<j4ClusterWeightEntry> entries;
    std::vector<Vector3D> in = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 2, 3}, {2, 0, 0}};
    std::vector<Vector3D> normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}};
    std::vector<Vector3D> out, outNormals;
};

TEST(ClusterSkinWorker, TwoBoneSkinBendsAtTheJoint)
{
    TwoBoneSkin skin;
    skin.Run();
    ExpectVec(skin.out[0], {0, 0, 0});    // on the first bone only: unmoved
    ExpectVec(skin.out[1], {1, 0, 0});    // at the joint: both bones agree
    ExpectVec(skin.out[2], {1, 1, 0});    // on the bent bone: turned up
    ExpectVec(skin.outNormals[2], {-1, 0, 0});
    ExpectVec(skin.outNormals[0], {0, 1, 0});
    ExpectVec(skin.out[4], {1.2f, 2.4f, 3.6f});  // 0.5 + 0.7, not normalised
    ExpectVec(skin.out[5], {1, 1, 0});    // the bone that does not exist adds nothing
    ExpectVec(skin.out[3], {-9, -9, -9}); // no entry: the worker leaves it alone
}

TEST(ClusterSkinWorker, BoneThatIsNotUsableMovesNothing)
{
    TwoBoneSkin skin;
    const std::uint8_t usable[2] = {1, 0};
    skin.Run(usable);
    ExpectVec(skin.out[1], {0.5f, 0, 0});  // only bone 0's half
    ExpectVec(skin.out[2], {2, 0, 0});  // no usable bone: kept where it was
    ExpectVec(skin.outNormals[2], {0, 1, 0});
    ExpectVec(skin.out[0], {0, 0, 0});
}

TEST(ClusterSkinWorker, BlendedBonesGiveTheSumOfEachBonesTransform)
{
    // Vertices with 0 to 4 influences over bones that are usable, unusable
    // or past the bone count, against the weighted sum of each bone's own
    // transform.
    constexpr std::uint32_t kBones = 5;
    constexpr std::uint32_t kVertices = 200;
    std::uint32_t seed = 99;
    auto random = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    Matrix4D skin[kBones];
    for (Matrix4D& m : skin) {
        m = Matrix4D::ComposeTRS(random(-5, 5), random(-5, 5), random(-5, 5), random(0.5f, 2), random(0.5f, 2),
                                 random(0.5f, 2), random(-3, 3), random(-3, 3), random(-3, 3), 0);
    }
    const std::uint8_t usable[kBones] = {1, 1, 0, 1, 1};
    std::vector<Vector3D> in, normals;
    std::vector<j4ClusterWeightEntry> entries;
    for (std::uint32_t v = 0; v < kVertices; ++v) {
        in.push_back({random(-2, 2), random(-2, 2), random(-2, 2)});
        normals.push_back({random(-1, 1), random(-1, 1), random(-1, 1)});
        j4ClusterWeightEntry e;
        e.VertexIndex = v;
        e.Count = v % 5;
        e.Weights = std::make_unique<float[]>(e.Count);
        e.Transforms = std::make_unique<std::uint32_t[]>(e.Count);
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            e.Weights[k] = random(-0.5f, 1.5f);
            e.Transforms[k] = static_cast<std::uint32_t>(random(0, kBones + 2));  // some past the count
        }
        entries.push_back(std::move(e));
    }
    std::vector<Vector3D> out(kVertices, {-9, -9, -9}), outNormals(kVertices, {-9, -9, -9});
    j4ClusterSkinWorker worker;
    worker.VertexCount = kVertices;
    worker.NumberDeformedVertices = kVertices;
    worker.BoneCount = kBones;
    worker.SkinMatrices = skin;
    worker.BoneUsable = usable;
    worker.InPositions = in.data();
    worker.InNormals = normals.data();
    worker.Entries = entries.data();
    worker.OutPositions = out.data();
    worker.OutNormals = outNormals.data();
    worker.Execute();

    int kept = 0;
    for (std::uint32_t v = 0; v < kVertices; ++v) {
        SCOPED_TRACE(v);
        const j4ClusterWeightEntry& e = entries[v];
        Vector3D p{0, 0, 0}, n{0, 0, 0};
        bool moved = false;
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            const std::uint32_t t = e.Transforms[k];
            if (t >= kBones || !usable[t]) {
                continue;
            }
            moved = true;
            const float* s = skin[t].m;
            const float w = e.Weights[k];
            const Vector3D& a = in[v];
            const Vector3D& b = normals[v];
            p.x += w * (s[0] * a.x + s[4] * a.y + s[8] * a.z + s[12]);
            p.y += w * (s[1] * a.x + s[5] * a.y + s[9] * a.z + s[13]);
            p.z += w * (s[2] * a.x + s[6] * a.y + s[10] * a.z + s[14]);
            n.x += w * (s[0] * b.x + s[4] * b.y + s[8] * b.z);
            n.y += w * (s[1] * b.x + s[5] * b.y + s[9] * b.z);
            n.z += w * (s[2] * b.x + s[6] * b.y + s[10] * b.z);
        }
        if (!moved) {
            ++kept;
            p = in[v];
            n = normals[v];
        }
        ExpectVec(out[v], p, 1e-4f);
        ExpectVec(outNormals[v], n, 1e-4f);
    }
    EXPECT_GT(kept, kVertices / 5);  // every vertex without influences, and some with only unusable ones
}

TEST(VertexAnimation, FramesChooseTwoListsAndWrapBackToTheFirst)
{
    struct Case {
        float frame;
        std::int32_t start, increment;
        std::uint32_t lists;
        std::uint32_t a, b;
        float fraction;
        bool beforeStart;
    };
    const Case cases[] = {
        {2.5f, 0, 2, 3, 1, 2, 0.25f, false},
        {5.0f, 0, 2, 3, 2, 0, 0.5f, false},   // the last interval runs back to list 0
        {6.0f, 0, 2, 3, 0, 0, 0.0f, false},   // past the last list
        {12.5f, 10, 2, 3, 1, 2, 0.25f, false},
        {9.0f, 10, 2, 3, 0, 0, 0.0f, true},   // before the start: list 0, frame reset
        {7.3f, 0, 1, 1, 0, 0, 0.3f, false},   // one list shows everywhere
        {1.5f, 0, 0, 3, 1, 2, 0.5f, false},   // an increment of 0 counts as 1
        {NAN, 0, 1, 3, 0, 0, 0.0f, true},
        {3e9f, 0, 1, 3, 0, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " from " << c.start << " by " << c.increment);
        const j4VertexListChoice choice = ChooseVertexLists(c.frame, c.start, c.increment, c.lists);
        EXPECT_EQ(choice.ListA, c.a);
        EXPECT_EQ(choice.ListB, c.b);
        if (c.a != c.b) {
            EXPECT_NEAR(choice.Fraction, c.fraction, 1e-6f);
        }
        EXPECT_EQ(choice.BeforeStart, c.beforeStart);
    }
}

TEST(VertexAnimation, WorkerInterpolatesWithoutNormalising)
{
    const std::vector<Vector3D> a = {{0, 0, 0}, {1, 1, 1}}, b = {{4, 0, 0}, {1, 3, 1}};
    const std::vector<Vector3D> na = {{1, 0, 0}, {0, 1, 0}}, nb = {{0, 1, 0}, {0, 1, 0}};
    std::vector<Vector3D> out(2), outNormals(2);
    j4AnimVertexWorker worker;
    worker.Count = 2;
    worker.PositionsA = a.data();
    worker.NormalsA = na.data();
    worker.PositionsB = b.data();
    worker.NormalsB = nb.data();
    worker.OutPositions = out.data();
    worker.OutNormals = outNormals.data();
    worker.Fraction = 0.25f;
    worker.Execute();
    ExpectVec(out[0], {1, 0, 0});
    ExpectVec(out[1], {1, 1.5f, 1});
    ExpectVec(outNormals[0], {0.75f, 0.25f, 0});  // length below 1, kept

    worker.Accumulate = true;  // adds only the step
    worker.Execute();
    ExpectVec(out[0], {2, 0, 0});
}

}  // namespace
