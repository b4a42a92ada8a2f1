// One step of a particle shape (ageing, one field, explicit integration, and
// optionally the segment test against a floor) against a hand-written
// structure-of-arrays loop doing the same arithmetic on the same particles.
// Both are checked to compute the same step first.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/core/Intersect.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Field.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4Noise.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/ParticleScenes.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// The values index kLawNames, so both lists must keep the same order. kLawCount stays last because
// it is the loop bound.
enum Law { kUniform, kDrag, kGravity, kTurbulence, kLawCount };
const char* const kLawNames[] = {"Uniform", "Drag", "Gravity", "Turbulence"};

testkit::Counted<j4Field> MakeField(Law law)
{
    testkit::Counted<j4Field> field = testkit::NewNode<j4Field>("field");
    switch (law) {
    case kUniform:  // falls off with distance: needs every distance
        field->FieldType = FieldUniform;
        field->Direction = {1, 0, 0};
        field->Magnitude = 2;
        break;
    case kDrag:
        field->FieldType = FieldDrag;
        field->Magnitude = 0.5f;
        // The loop on the other side applies drag without any distance term, so falloff is
        // switched off here.
        field->Attenuation = 0;
        break;
    case kGravity:
        field->FieldType = FieldGravity;
        field->Direction = {0, -1, 0};
        field->Magnitude = 9.8f;
        break;
    default:
        field->FieldType = FieldTurbulence;
        field->Magnitude = 3;
        field->Phase = 0.5f;
        field->Frequency = 2;
        break;
    }
    return field;
}

// The same particles for both sides.
struct Start {
    std::vector<Vector3D> positions, velocities;
};

// The fixed seed makes repeated calls return the same particles. Heights are shifted by 10, so y
// starts between 5 and 15 while x and z lie between -5 and 5.
Start MakeStart(int count)
{
    Start s;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-5, 5);
    for (int i = 0; i < count; ++i) {
        s.positions.push_back({coord(rng), coord(rng) + 10, coord(rng)});
        s.velocities.push_back({coord(rng), coord(rng), coord(rng)});
    }
    return s;
}

// ------------------------------------------------------------------ ours

struct OurSide {
    // Members are destroyed in reverse order, so the shape goes before the floor and the field
    // connected to it.
    testkit::Counted<j4Field> field;
    testkit::Counted<j4Mesh> floor;
    testkit::Counted<j4ParticleShape> shape;

    OurSide(Law law, const Start& start, bool withFloor)
    {
        field = MakeField(law);
        shape = testkit::NewNode<j4ParticleShape>("particles");
        shape->IsDynamic = true;
        const int count = static_cast<int>(start.positions.size());
        shape->AllocateArrays(count, ParticlePoint, 0);
        for (int i = 0; i < count; ++i) {
            shape->AddParticle(start.positions[static_cast<std::size_t>(i)],
                               start.velocities[static_cast<std::size_t>(i)], 0);
        }
        shape->AddFieldConnection(field.get());
        if (withFloor) {
            // Far below: every segment is built and tested, none hits.
            floor = testkit::NewParticleFloor("floor", 1000);
            floor->WorldTransformMatrix = Matrix4D::MakeTranslation(0, -1e6f, 0);
            shape->AllocateCollisionObjects(1);
            shape->AddCollisionObject(floor.get(), 0.5f, 0.2f);
        }
    }

    void Step()
    {
        // Both times are reset on each call, so that every step covers the same interval from 0 to
        // kStep while the particles' positions and velocities carry on from the last one.
        shape->LastTime = 0;
        shape->CurrentTime = kStep;
        shape->SetTime(kStep);
    }
};

// -------------------------------------------------------------- theirs

struct SoASide {
    // Index i means the same particle in all the arrays, and the same one as entry i of the Start
    // it was built from.
    Law law;
    bool withFloor;
    std::vector<float> px, py, pz, vx, vy, vz, age, rate;
    std::vector<float> sx, sy, sz;  // segment starts when colliding
    j4BoundingBox box{};

    SoASide(Law l, const Start& start, bool floor) : law(l), withFloor(floor)
    {
        for (std::size_t i = 0; i < start.positions.size(); ++i) {
            px.push_back(start.positions[i].x);
            py.push_back(start.positions[i].y);
            pz.push_back(start.positions[i].z);
            vx.push_back(start.velocities[i].x);
            vy.push_back(start.velocities[i].y);
            vz.push_back(start.velocities[i].z);
            age.push_back(0);
            rate.push_back(1.0f / 2147483648.0f);
        }
        // Sized here so that Step allocates nothing while it is timed.
        sx.resize(px.size());
        sy.resize(px.size());
        sz.resize(px.size());
    }

    void Step()
    {
        const std::size_t n = px.size();
        const float h = kStep;
        for (std::size_t i = 0; i < n; ++i) {
            age[i] += rate[i] * h;
        }
        // The bounds start inside out, low at 2^31 and high at -2^31, so the first particle
        // replaces both. With no particles the box stays inverted.
        float lowX = 2147483648.0f, lowY = lowX, lowZ = lowX;
        float highX = -lowX, highY = -lowX, highZ = -lowX;
        for (std::size_t i = 0; i < n; ++i) {
            float ax = 0, ay = 0, az = 0;
            switch (law) {
            case kUniform: {
                const float d = std::sqrt(px[i] * px[i] + py[i] * py[i] + pz[i] * pz[i]);
                // The pull along x weakens with distance from the origin: 2 at d = 0, 0.2 at d =
                // 9. The added 1 also keeps the division finite at the origin.
                ax = 2.0f * (1.0f / (d + 1.0f));
                break;
            }
            case kDrag:
                ax = vx[i] * -0.5f;
                ay = vy[i] * -0.5f;
                az = vz[i] * -0.5f;
                break;
            case kGravity:
                ay = -9.8f;
                break;
            default: {
                const float d = std::sqrt(px[i] * px[i] + py[i] * py[i] + pz[i] * pz[i]);
                // The phase is added to z before the frequency scales it, so (1, 2, 3) samples the
                // noise at (2, 4, 7). The falloff uses the unscaled distance.
                const Vector3D q{px[i] * 2.0f, py[i] * 2.0f, (pz[i] + 0.5f) * 2.0f};
                const Vector3D noise = VectorNoise3D(q);
                const float k = 3.0f / (d + 1.0f);
                ax = noise.x * k;
                ay = noise.y * k;
                az = noise.z * k;
                break;
            }
            }
            // Velocity is advanced first and the new velocity moves the particle. Under gravity
            // from rest, the first step gives vy = -9.8 / 60 = -0.1633 and moves y by -0.0027; in
            // the other order that step would not move it at all.
            vx[i] += ax * h;
            vy[i] += ay * h;
            vz[i] += az * h;
            px[i] += vx[i] * h;
            py[i] += vy[i] * h;
            pz[i] += vz[i] * h;
            lowX = std::min(lowX, px[i]);
            lowY = std::min(lowY, py[i]);
            lowZ = std::min(lowZ, pz[i]);
            highX = std::max(highX, px[i]);
            highY = std::max(highY, py[i]);
            highZ = std::max(highZ, pz[i]);
        }
        box = {{lowX, lowY, lowZ}, {highX, highY, highZ}};
        if (withFloor) {
            // Segments back along the velocities, tested against the
            // floor's box: none reaches it.
            const j4BoundingBox floorBox{{-1000, -1e6f, -1000}, {1000, -1e6f, 1000}};
            int hits = 0;
            for (std::size_t i = 0; i < n; ++i) {
                // Velocity no longer changes after integration, so stepping back by it recovers
                // the position before this step, up to rounding.
                sx[i] = px[i] - vx[i] * h;
                sy[i] = py[i] - vy[i] * h;
                sz[i] = pz[i] - vz[i] * h;
                hits += SegmentIntersectsBox({sx[i], sy[i], sz[i]}, {px[i], py[i], pz[i]}, floorBox);
            }
            // Without a use of the count the compiler could drop the intersection tests.
            benchmark::DoNotOptimize(hits);
        }
    }
};

// Runs each law with and without the floor for ten steps on 1000 particles and compares positions
// by index, so the shape must keep its particles in the order they were added.
void CheckSameWork()
{
    for (int law = 0; law < kLawCount; ++law) {
        for (bool floor : {false, true}) {
            const Start start = MakeStart(1000);
            OurSide ours(static_cast<Law>(law), start, floor);
            SoASide theirs(static_cast<Law>(law), start, floor);
            for (int k = 0; k < 10; ++k) {
                ours.Step();
                theirs.Step();
            }
            for (std::size_t i = 0; i < start.positions.size(); ++i) {
                const Vector3D& p = ours.shape->PositionArray[i];
                const float d = std::fabs(p.x - theirs.px[i]) + std::fabs(p.y - theirs.py[i]) +
                                std::fabs(p.z - theirs.pz[i]);
                // Written as a negated comparison so that a NaN on either side also counts as a
                // mismatch.
                if (!(d <= 1e-4f)) {
                    std::fprintf(stderr, "particle step mismatch: %s, particle %zu\n", kLawNames[law], i);
                    std::abort();
                }
            }
        }
    }
}

// The particle count comes from Arg at registration. Setup is untimed, and the particles keep
// moving from one iteration to the next instead of starting afresh.
void BM_Ours(benchmark::State& state, Law law, bool floor)
{
    const auto count = static_cast<int>(state.range(0));
    OurSide side(law, MakeStart(count), floor);
    for (auto _ : state) {
        side.Step();
        benchmark::DoNotOptimize(side.shape->PositionArray);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SoA(benchmark::State& state, Law law, bool floor)
{
    const auto count = static_cast<int>(state.range(0));
    SoASide side(law, MakeStart(count), floor);
    for (auto _ : state) {
        side.Step();
        benchmark::DoNotOptimize(side.px.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

int main(int argc, char** argv)
{
    // Types are registered before CheckSameWork, which creates the first nodes.
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RegisterMotionNodeTypes();
    CheckSameWork();
    std::vector<std::string> names;
    std::vector<bench::Comparison> comparisons;
    // Room for 4 laws, 2 floor settings, 2 counts and 3 strings each, 48 in all. A reallocation
    // would invalidate the c_str() pointers already taken for comparisons, so raise this when
    // adding a count.
    names.reserve(kLawCount * 2 * 2 * 3);
    for (int law = 0; law < kLawCount; ++law) {
        for (bool floor : {false, true}) {
            for (int count : {4096, 65536}) {
                // Google Benchmark appends the argument to the registered name, so the name to
                // look up ends in the count, as in Drag_Floor/4096, while the one registered below
                // uses base without it.
                const std::string suffix =
                    std::string(kLawNames[law]) + (floor ? "_Floor" : "") + "/" + std::to_string(count);
                names.push_back("BM_ParticleStep_j4ParticleShape_" + suffix);
                names.push_back("BM_ParticleStep_SoA_" + suffix);
                names.push_back(suffix);
                const std::string base = std::string(kLawNames[law]) + (floor ? "_Floor" : "");
                benchmark::RegisterBenchmark(("BM_ParticleStep_j4ParticleShape_" + base).c_str(), BM_Ours,
                                             static_cast<Law>(law), floor)
                    ->Arg(count);
                benchmark::RegisterBenchmark(("BM_ParticleStep_SoA_" + base).c_str(), BM_SoA, static_cast<Law>(law),
                                             floor)
                    ->Arg(count);
                const std::size_t n = names.size();
                // The last three strings are our name, the SoA name and the label, so the label at
                // n - 1 goes first, then n - 3 and n - 2.
                comparisons.push_back({names[n - 1].c_str(), names[n - 3].c_str(), names[n - 2].c_str()});
            }
        }
    }
    return bench::RunWithRatios(argc, argv, comparisons);
}
