// The exact contact tests on two small meshes made from the bytes (strips or
// lists, any indices, degenerate, huge or non-number coordinates), each
// placed or not, and segments against the first. Nothing may crash or hang;
// for finite input the answers must be the brute force's wherever it is not
// within rounding of an edge. The rule at edges and vertices: two meshes that
// share only a vertex (or an edge) touch; a segment lying in a triangle's
// plane, along its edge included, does not hit it.
//
// Bytes: flags (bit 0 mesh A strips, 1 mesh B strips, 2 A placed, 3 B
// placed, 4 any values rather than small ones); per mesh a vertex count
// (byte % 16), three values a vertex, an index count (byte % 24) and the
// index bytes, then when placed three angles and three offsets; then
// segments of six values and a tolerance byte (/ 64) to the end.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4MeshCollision.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/MeshReference.h"

namespace {

struct Built {
    testkit::Ref<j4Mesh> mesh;
    bool identity = true;
    bool finite = true;
};

bool Ordinary(float v)
{
    return std::isfinite(v) && std::fabs(v) < 1e4f;
}

Built ReadMesh(fuzz::ByteReader& in, bool strips, bool placed, bool any)
{
    Built out;
    const auto value = [&] {
        const float v = any ? in.Any() : in.Small();
        out.finite = out.finite && Ordinary(v);
        return v;
    };
    std::vector<Vector3D> positions(in.Byte() % 16);
    for (Vector3D& p : positions) {
        const float x = value(), y = value(), z = value();
        p = {x, y, z};
    }
    std::vector<std::uint32_t> list(in.Byte() % 24);
    for (std::uint32_t& i : list) {
        i = in.Byte();
    }
    Matrix4D world = Matrix4D::Identity;
    if (placed) {
        const float ax = in.Small(), ay = in.Small(), az = in.Small();
        world = Matrix4D::FromEulerAngles(ax, ay, az, 0);
        world.m[12] = value();
        world.m[13] = value();
        world.m[14] = value();
        out.identity = false;
    }
    out.mesh = testkit::MeshOf(positions, {list}, strips, world);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = [] {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        return true;
    }();
    (void)registered;

    fuzz::ByteReader in(data, size);
    const std::uint8_t flags = in.Byte();
    const bool any = (flags & 16) != 0;
    Built a = ReadMesh(in, (flags & 1) != 0, (flags & 4) != 0, any);
    Built b = ReadMesh(in, (flags & 2) != 0, (flags & 8) != 0, any);
    testkit::Ref<j4Transform> holder = testkit::MakeNode<j4Transform>("holder");
    holder->AddChild(b.mesh.get());

    const bool touching = MeshesIntersect(a.mesh.get(), holder.get(), false);
    MeshesIntersect(a.mesh.get(), holder.get(), true);
    // Unplaced finite meshes are tested in the same numbers both ways
    // (triangles without area, or thinner than rounding can place, aside:
    // the pair test may call those touching what lies well apart, where the
    // contact test's boxes know better).
    const testkit::MeshAnswer reference =
        a.finite && b.finite && a.identity && b.identity ? testkit::ReferenceMeshesIntersect(*a.mesh, *b.mesh, 0.0f)
                                                         : testkit::MeshAnswer{};
    if (a.finite && b.finite && a.identity && b.identity && !reference.degenerate && touching != reference.hit) {
        std::fprintf(stderr, "mesh_tests: the meshes %s, the brute force disagrees\n", touching ? "touch" : "miss");
        std::abort();
    }

    for (int segments = 0; segments < 16 && !in.Done(); ++segments) {
        bool finite = a.finite;
        Vector3D ends[2];
        for (Vector3D& p : ends) {
            const float x = any ? in.Any() : in.Small(), y = any ? in.Any() : in.Small(),
                        z = any ? in.Any() : in.Small();
            p = {x, y, z};
            finite = finite && Ordinary(x) && Ordinary(y) && Ordinary(z);
        }
        const float tolerance = in.Byte() / 64.0f;
        Vector3D hit;
        const bool hits = SegmentHitsMesh(a.mesh.get(), ends[0], ends[1], &hit, tolerance);
        if (!finite) {
            continue;
        }
        const testkit::SegmentAnswer expected = testkit::ReferenceSegmentHitsMesh(*a.mesh, ends[0], ends[1], tolerance);
        if (!expected.nearEdge && hits != expected.hit) {
            std::fprintf(stderr, "mesh_tests: segment %d %s, the brute force disagrees\n", segments,
                         hits ? "hits" : "misses");
            std::abort();
        }
    }
    return 0;
}
