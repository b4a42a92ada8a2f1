// The contact tests of one frame of a capote charge and of a picador
// charge, against the same tests answered by brute force (every triangle, or
// every pair of triangles, in world space):
//  - capote: the body test (the horns and the six second-chance boxes
//    against the torero's body of 2,000 triangles and the cloth's resting
//    shape) as the charge runs it, the cloth brought to its shape (2,048
//    triangles) and tested against the four flank boxes, and the horn test
//    against a ring wall of 20,000 triangles;
//  - picador: the horns against the horse's narrow body (2,000 triangles),
//    the lance (200) against the bull's target shape (500) and the lance's
//    10-unit tip segment into it.
// Both sides are checked to agree before they are timed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4DeformerNode.h"
#include "engine/render/j4MeshCollision.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "game/bull/GBullCharges.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GFSMBullActions.h"
#include "testkit/MeshReference.h"

namespace {

using testkit::Ref;

// A skin that moves the cloth from its resting shape to where it hangs.
class HangDeformer : public j4DeformerNode {
public:
    explicit HangDeformer(Vector3D offset) : offset_(offset) { ChangeFlags = 0x203; }
    const std::uint8_t* GetTypeSignature() const override { return NodeTypeSignature(j4TypeClusterMesh); }
    void Deform() override
    {
        for (std::uint32_t j = 0; j < VerticesAmount; ++j) {
            const Vector3D& p = Positions[0][j];
            // A little swing so the work is a real rewrite.
            Positions[1][j] = {p.x + offset_.x + 0.05f * std::sin(p.y * 3.0f), p.y + offset_.y, p.z + offset_.z};
        }
        SwapPositionBuffers();
    }
    bool HasBounds() override { return true; }
    void GetBounds(float box[6]) override
    {
        const float b[6] = {offset_.x - 1.0f, offset_.y - 51.5f, offset_.z - 1.5f,
                            offset_.x + 1.0f, offset_.y - 48.5f, offset_.z + 1.5f};
        for (int i = 0; i < 6; ++i) {
            box[i] = b[i];
        }
    }

private:
    Vector3D offset_;
};

Ref<j4Mesh> Box(Vector3D centre, Vector3D half)
{
    std::vector<Vector3D> corners;
    for (int i = 0; i < 8; ++i) {
        corners.push_back({centre.x + ((i & 1) ? half.x : -half.x), centre.y + ((i & 2) ? half.y : -half.y),
                           centre.z + ((i & 4) ? half.z : -half.z)});
    }
    return testkit::MeshOf(corners, {{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}},
                           false);
}

// A transform whose child 0 is the mesh (a collision object of the bull).
Ref<j4Transform> Holder(j4HierarchyBase* mesh)
{
    Ref<j4Transform> node = testkit::MakeNode<j4Transform>("holder");
    node->AppendChild(mesh);
    return node;
}

Ref<j4Mesh> Placed(std::mt19937& random, int triangles, float size, Vector3D at)
{
    Ref<j4Mesh> mesh = testkit::RandomMesh(random, triangles, false, size);
    mesh->WorldTransformMatrix = Matrix4D::MakeTranslation(at.x, at.y, at.z);
    return mesh;
}

struct Scene {
    // The bull at (6, 0, 16) heading +z, toward the boards 4 ahead.
    Matrix4D bull = Matrix4D::MakeTranslation(6.0f, 0.0f, 16.0f);
    Matrix4D shoulders = Matrix4D::MakeTranslation(6.0f, 1.1f, 16.6f);
    Ref<j4Mesh> horn;
    std::vector<Ref<j4Mesh>> boxes;
    std::vector<Ref<j4Transform>> boxNodes;
    Ref<j4Mesh> torero, clothRest, horse, lance, target;
    Ref<j4DeformedMesh> cloth;
    Ref<HangDeformer> hang;
    Ref<j4Transform> toreroNode, clothNode, horseNode, lanceNode, targetNode;
    Ref<j4Mesh> ring;
    Ref<j4Transform> ringNode;
    std::vector<GBullCollisionRecord> records;
    GBullEvent event{nullptr, nullptr, 0};
    GBullChargeCapoteImp capote;
};

Scene& TheScene()
{
    static Scene* scene = [] {
        auto* s = new Scene;
        std::mt19937 random(35);
        s->horn = Box({6.0f, 1.3f, 17.25f}, {0.45f, 0.08f, 0.08f});
        const Vector3D spots[6] = {{0.6f, 1.0f, 0.6f}, {-0.6f, 1.0f, 0.6f}, {0.6f, 1.0f, -0.2f},
                                   {-0.6f, 1.0f, -0.2f}, {0.3f, 1.4f, 1.3f}, {-0.3f, 1.4f, 1.3f}};
        for (const Vector3D& spot : spots) {
            s->boxes.push_back(Box({6.0f + spot.x, spot.y, 16.0f + spot.z}, {0.2f, 0.3f, 0.3f}));
            s->boxNodes.push_back(Holder(s->boxes.back().get()));
        }
        // The torero close by the bull's right shoulder, his box over the
        // flank boxes'.
        s->torero = Placed(random, 2000, 0.5f, {7.1f, 1.0f, 16.8f});
        s->toreroNode = Holder(s->torero.get());
        // The cloth: a 33 x 33 sheet resting far below the ring, hung by its
        // skin across the bull's left flank.
        std::vector<Vector3D> grid;
        std::vector<std::uint32_t> triangles;
        constexpr int kSide = 33;
        for (int i = 0; i < kSide; ++i) {
            for (int j = 0; j < kSide; ++j) {
                grid.push_back({0.0f, -51.0f + 2.0f * static_cast<float>(i) / (kSide - 1),
                                -1.0f + 2.0f * static_cast<float>(j) / (kSide - 1)});
            }
        }
        for (std::uint32_t i = 0; i + 1 < kSide; ++i) {
            for (std::uint32_t j = 0; j + 1 < kSide; ++j) {
                const std::uint32_t a = i * kSide + j, b = a + 1, c = a + kSide, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        }
        s->clothRest = testkit::MeshOf(grid, {triangles}, false);
        s->cloth = testkit::MakeNode<j4DeformedMesh>("cloth");
        s->cloth->OriginalMesh.Assign(s->clothRest.get());
        s->hang = Ref<HangDeformer>(new HangDeformer({5.55f, 50.0f, 16.2f}));
        s->cloth->AddDeformer(s->hang.get());
        j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        s->cloth->UpdateWorldTransform(Matrix4D::Identity, box, true);
        s->clothNode = Holder(s->cloth.get());
        s->records = {{10, {{s->toreroNode.get(), 1}}}, {80, {{s->clothNode.get(), 1}}}};

        // The horse's narrow body by the horns; the lance into the target.
        s->horse = Placed(random, 2000, 0.5f, {6.0f, 1.3f, 17.6f});
        s->horseNode = Holder(s->horse.get());
        s->target = Placed(random, 500, 0.3f, {6.0f, 1.4f, 16.6f});
        s->targetNode = Holder(s->target.get());
        s->lance = Placed(random, 200, 0.2f, {6.1f, 1.6f, 16.6f});
        s->lanceNode = Holder(s->lance.get());

        constexpr int kPanels = 10000;
        std::vector<Vector3D> points;
        std::vector<std::uint32_t> wall;
        for (int i = 0; i < kPanels; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kPanels;
            points.push_back({20.0f * std::cos(a), 0.0f, 20.0f * std::sin(a)});
            points.push_back({20.0f * std::cos(a), 2.0f, 20.0f * std::sin(a)});
            const std::uint32_t p = 2 * static_cast<std::uint32_t>(i), q = p + 1;
            const std::uint32_t n = (p + 2) % (2 * kPanels), m = (p + 3) % (2 * kPanels);
            wall.insert(wall.end(), {p, n, q, q, n, m});
        }
        s->ring = testkit::MeshOf(points, {wall}, false);
        s->ringNode = Holder(s->ring.get());
        // The segment tests on the ring's node start from its bounds.
        j4BoundingBox bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        s->ringNode->UpdateWorldTransform(Matrix4D::Identity, bounds, true);

        s->event.hornMesh = s->horn.get();
        s->event.collisionRecords = &s->records;
        for (auto& node : s->boxNodes) {
            s->event.secondChanceBoxes.push_back(node.get());
        }
        return s;
    }();
    return *scene;
}

// ------------------------------------------------------------ our frames

int CapoteOurs(Scene& s)
{
    int hits = 0;
    // The body test as the charge runs it (it stops at its first hit).
    s.capote.bodyContact = 0;
    s.capote.secondChance = 1;
    s.capote.CheckBodyContact(s.event);
    hits += s.capote.bodyContact;
    // The cloth in its shape against the four flank boxes.
    s.cloth->Deform();
    for (int i = 0; i < 4; ++i) {
        if (MeshesIntersect(s.boxes[static_cast<std::size_t>(i)].get(), s.clothNode.get(), false)) {
            ++hits;
            break;
        }
    }
    s.cloth->ResetOutputArrays();
    // The horns' look-ahead at the boards.
    float distance = 4.5f;
    hits += GFSMBullActions::ObstacleBetween(s.ringNode.get(), s.bull, s.shoulders, distance) ? 1 : 0;
    return hits;
}

int PicadorOurs(Scene& s)
{
    int hits = MeshesIntersect(s.horn.get(), s.horseNode.get(), false) ? 1 : 0;
    if (MeshesIntersect(s.target.get(), s.lanceNode.get(), false)) {
        ++hits;
        const Matrix4D& l = s.lance->WorldTransformMatrix;
        const Vector3D start{l.m[12], l.m[13], l.m[14]};
        const Vector3D end{start.x, start.y - 10.0f, start.z};
        Vector3D hit;
        hits += SegmentHitsMesh(s.target.get(), start, end, &hit, 0.0f) ? 1 : 0;
    }
    return hits;
}

// ---------------------------------------------------- by brute force

bool Pair(const j4Mesh& a, const j4Mesh& b)
{
    return testkit::ReferenceMeshesIntersect(a, b).hit;
}

bool Crosses(const j4Mesh& mesh, const Vector3D& from, const Vector3D& to)
{
    return testkit::ReferenceSegmentHitsMesh(mesh, from, to, 0.0f).hit;
}


int CapoteBrute(Scene& s)
{
    int hits = 0;
    // The cloth's resting shape is tested where it lies (identity).
    const j4Mesh* objects[2] = {s.torero.get(), s.clothRest.get()};
    for (const j4Mesh* object : objects) {
        bool hit = Pair(*s.horn, *object);
        for (std::size_t i = 0; !hit && i < s.boxes.size(); ++i) {
            hit = Pair(*s.boxes[i], *object);
        }
        if (hit) {
            ++hits;
            break;
        }
    }
    s.cloth->Deform();
    for (int i = 0; i < 4; ++i) {
        if (Pair(*s.boxes[static_cast<std::size_t>(i)], *s.clothRest)) {
            ++hits;
            break;
        }
    }
    s.cloth->ResetOutputArrays();
    // The look-ahead's two segments: toward the shoulders, then across.
    const Vector3D p{s.bull.m[12], 0.5f, s.bull.m[14]};
    const Vector3D t{s.shoulders.m[12], s.shoulders.m[13], s.shoulders.m[14]};
    const Vector3D towards{t.x - p.x, 0.0f, t.z - p.z};
    const testkit::SegmentAnswer ahead = testkit::ReferenceSegmentHitsMesh(*s.ring, p, p + towards * 100.0f, 0.0f);
    if (ahead.hit && Vector3D::Length(ahead.point - t) < 4.5f) {
        return hits + 1;
    }
    // Across the bull, from the centre's side (here its right) outwards.
    const Vector3D side{s.bull.m[0], 0.0f, s.bull.m[2]};
    const bool centreOnPlus = side.x * -p.x + side.z * -p.z >= 0.0f;
    const Vector3D q = centreOnPlus ? p + side * 5.0f : p - side * 5.0f;
    const Vector3D r = centreOnPlus ? p - side * 5.0f : p + side * 5.0f;
    const testkit::SegmentAnswer across = testkit::ReferenceSegmentHitsMesh(*s.ring, q, r, 0.0f);
    return hits + (across.hit && Vector3D::Length(across.point - t) < 4.5f - 1.0f ? 1 : 0);
}

int PicadorBrute(Scene& s)
{
    int hits = Pair(*s.horn, *s.horse) ? 1 : 0;
    if (Pair(*s.target, *s.lance)) {
        ++hits;
        const Matrix4D& l = s.lance->WorldTransformMatrix;
        const Vector3D start{l.m[12], l.m[13], l.m[14]};
        hits += Crosses(*s.target, start, {start.x, start.y - 10.0f, start.z}) ? 1 : 0;
    }
    return hits;
}

void CheckSameWork()
{
    Scene& s = TheScene();
    const int capote[2] = {CapoteOurs(s), CapoteBrute(s)};
    const int picador[2] = {PicadorOurs(s), PicadorBrute(s)};
    std::printf("ChargeFrame: capote frame hits %d, picador frame hits %d\n", capote[0], picador[0]);
    if (capote[0] != capote[1] || picador[0] != picador[1]) {
        std::fprintf(stderr, "ChargeFrame: the two sides disagree (capote %d, %d; picador %d, %d)\n", capote[0],
                     capote[1], picador[0], picador[1]);
        std::exit(1);
    }
}

void BM_CapoteFrame_GBull(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CapoteOurs(s));
    }
}

void BM_CapoteFrame_BruteForce(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CapoteBrute(s));
    }
}

void BM_PicadorFrame_GBull(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PicadorOurs(s));
    }
}

void BM_PicadorFrame_BruteForce(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PicadorBrute(s));
    }
}

BENCHMARK(BM_CapoteFrame_GBull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapoteFrame_BruteForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PicadorFrame_GBull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PicadorFrame_BruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    CheckSameWork();
    return bench::RunWithRatios(argc, argv,
                                {{"capote charge frame (body, cloth and horn tests) vs brute force",
                                  "BM_CapoteFrame_GBull", "BM_CapoteFrame_BruteForce"},
                                 {"picador charge frame (horse, lance and tip) vs brute force",
                                  "BM_PicadorFrame_GBull", "BM_PicadorFrame_BruteForce"}});
}
