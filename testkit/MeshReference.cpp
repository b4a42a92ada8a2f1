/*
 * Builds test meshes and works out by brute force whether a segment or another mesh touches them.
 * WorldTriangles flattens a mesh into world-space corners, three to a triangle, and both reference
 * tests walk that list. It is also where bad indices are sifted out, so the tests after it see
 * whole triangles. Besides the hit, the answers flag cases that rounding could turn the other way,
 * which a comparison can then set aside.
 */
#include "testkit/MeshReference.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Intersect.h"
#include "engine/core/j4BoundingBox.h"

namespace testkit {

Ref<j4Mesh> MeshOf(const std::vector<Vector3D>& positions, const std::vector<std::vector<std::uint32_t>>& lists,
                   bool strips, const Matrix4D& world)
{
    Ref<j4Mesh> mesh = MakeNode<j4Mesh>("mesh");
    mesh->PrimitiveType = strips ? PrimitiveTriangleStrip : PrimitiveTriangleList;
    mesh->Allocate(static_cast<std::int32_t>(positions.size()), 0);
    mesh->SetVertexPositions(positions.data(), static_cast<std::int32_t>(positions.size()));
    mesh->SetIndexListCount(static_cast<std::int32_t>(lists.size()));
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // Written straight in: the setters would refuse nothing, but tests
        // need lists the reader itself would refuse.
        mesh->IndexLists[i] = lists[i];
        // Writing the list directly leaves its count alone, so the count is kept in step by hand.
        mesh->NumberIndices[i] = static_cast<std::int32_t>(lists[i].size());
    }
    // The box is in the mesh's own space, so the world matrix plays no part in it;
    // ReferenceSegmentHitsMesh transforms the box itself.
    mesh->ComputeBounds();
    mesh->WorldTransformMatrix = world;
    return mesh;
}

Ref<j4Mesh> RandomMesh(std::mt19937& random, int triangles, bool strips, float size)
{
    std::uniform_real_distribution<float> coordinate(-size, size);
    std::uniform_real_distribution<float> step(-size * 0.3f, size * 0.3f);
    std::uniform_int_distribution<int> stripLength(3, 12);
    std::vector<Vector3D> positions;
    std::vector<std::uint32_t> list;
    const auto wander = [&](const Vector3D& from) {
        Vector3D p{from.x + step(random), from.y + step(random), from.z + step(random)};
        // Clamping holds the walk inside the cube, however many steps it takes.
        p.x = std::clamp(p.x, -size, size);
        p.y = std::clamp(p.y, -size, size);
        p.z = std::clamp(p.z, -size, size);
        return p;
    };
    int made = 0;
    while (made < triangles) {
        const std::uint32_t first = static_cast<std::uint32_t>(positions.size());
        Vector3D p{coordinate(random), coordinate(random), coordinate(random)};
        // A strip of n vertices makes n - 2 triangles. The cap keeps the total exact: with 10 of
        // 12 triangles made, a strip gets at most 4 vertices. At least one triangle is still due
        // here, so the count never falls below 3.
        const int count = strips ? std::min(stripLength(random), triangles - made + 2) : 3;
        for (int k = 0; k < count; ++k) {
            positions.push_back(p);
            p = wander(p);
        }
        if (strips) {
            list.push_back(first);
            list.push_back(static_cast<std::uint32_t>(count));
        } else {
            list.insert(list.end(), {first, first + 1, first + 2});
        }
        made += count - 2;
    }
    if (strips) {
        // The closing pair with a count of 0, where WorldTriangles stops.
        list.insert(list.end(), {0u, 0u});
    }
    return MeshOf(positions, {list}, strips);
}

// The offset must not be negative, as the distribution needs its lower bound first. Elements 12 to
// 14 hold the translation, so the rotation turns the mesh about its own origin before it is moved.
Matrix4D RandomPlacement(std::mt19937& random, float offset)
{
    std::uniform_real_distribution<float> angle(-3.14159f, 3.14159f);
    std::uniform_real_distribution<float> shift(-offset, offset);
    Matrix4D m = Matrix4D::FromEulerAngles(angle(random), angle(random), angle(random), 0);
    m.m[12] = shift(random);
    m.m[13] = shift(random);
    m.m[14] = shift(random);
    return m;
}

std::vector<Vector3D> WorldTriangles(const j4Mesh& mesh)
{
    std::vector<Vector3D> out;
    // Without positions, or with a negative count, n is 0; each index then fails the range tests
    // below and nothing is read.
    const std::uint64_t n =
        mesh.Positions != nullptr ? static_cast<std::uint64_t>(std::max(mesh.NumberVertices, 0)) : 0;
    const auto put = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        for (std::uint32_t i : {a, b, c}) {
            out.push_back(Matrix4D::TransformPoint(mesh.WorldTransformMatrix, mesh.Positions[i]));
        }
    };
    // The count and the vector are separate fields that can disagree, so the smaller one rules.
    const std::size_t lists =
        std::min(static_cast<std::size_t>(std::max(mesh.NumberIndexLists, 0)), mesh.IndexLists.size());
    for (std::size_t l = 0; l < lists; ++l) {
        const std::vector<std::uint32_t>& list = mesh.IndexLists[l];
        if (mesh.PrimitiveType != PrimitiveTriangleStrip) {
            // One or two indices left over at the end are ignored, and a triangle naming a missing
            // vertex is dropped without losing its neighbours.
            for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
                if (list[i] < n && list[i + 1] < n && list[i + 2] < n) {
                    put(list[i], list[i + 1], list[i + 2]);
                }
            }
            continue;
        }
        // For example {0, 4, 0, 0} is one strip of four vertices, giving triangles (0, 1, 2) and
        // (1, 2, 3).
        for (std::size_t p = 0; p + 1 < list.size() && list[p + 1] != 0; p += 2) {
            // Added in 64 bits: a first vertex of 0xFFFFFFFF with a count of 2 would wrap to 1 in
            // 32 bits and pass. A strip that runs past the vertices is skipped whole.
            if (std::uint64_t{list[p]} + list[p + 1] > n) {
                continue;
            }
            // A count of 1 or 2 yields nothing. The winding of odd triangles isn't flipped back,
            // which does no harm to the segment test, since it takes hits from either side.
            for (std::uint32_t k = 0; k + 2 < list[p + 1]; ++k) {
                put(list[p] + k, list[p] + k + 1, list[p] + k + 2);
            }
        }
    }
    return out;
}

SegmentAnswer ReferenceSegmentHitsMesh(const j4Mesh& mesh, const Vector3D& start, const Vector3D& end,
                                       float tolerance, float margin)
{
    SegmentAnswer answer;
    const std::vector<Vector3D> tri = WorldTriangles(mesh);
    const Vector3D along = end - start;
    const double length = Vector3D::Length(along);
    // Written as a negation so that a NaN length also ends here, along with a segment of no
    // length.
    if (!(length > 0.0)) {
        return answer;
    }
    // In double, in world space.
    const double d[3] = {along.x / length, along.y / length, along.z / length};
    // Past the segment's end (within the tolerance) a triangle counts only
    // when the segment itself reaches the mesh's box.
    const bool reachesBox =
        SegmentIntersectsBox(start, end, j4BoundingBox::Transform(mesh.WorldTransformMatrix, mesh.GetBox()));
    const auto sub = [](const Vector3D& a, const Vector3D& b, double* out) {
        out[0] = double{a.x} - b.x;
        out[1] = double{a.y} - b.y;
        out[2] = double{a.z} - b.z;
    };
    const auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    const auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // Solves start + t * d = corner + u * e1 + v * e2 for each triangle. As d has unit length, t
    // is a distance. For corners (0, 0, 0), (1, 0, 0), (0, 1, 0) and a start at (0.25, 0.25, 1)
    // heading down z, det is 1, u and v are 0.25 and t is 1.
    for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
        double e1[3], e2[3], p[3], s[3], q[3];
        sub(tri[i + 1], tri[i], e1);
        sub(tri[i + 2], tri[i], e2);
        cross(d, e2, p);
        const double det = dot(e1, p);
        // The rule: a segment parallel to a triangle's plane never hits it,
        // nor does one lying in the plane (along an edge included). Parallel
        // means |det| below 1e-6, or below 1e-5 |e1| |e2| (the float ray
        // test cannot tell a ray in the plane from one a hair off it).
        const double parallel = std::max(1e-6, 1e-5 * std::sqrt(dot(e1, e1) * dot(e2, e2)));
        // Within a factor of two of the threshold counts as undecided: with both edges 1 long,
        // that is a |det| between 5e-6 and 2e-5.
        if (std::fabs(det) < 2 * parallel && std::fabs(det) > 0.5 * parallel) {
            answer.nearEdge = true;  // float rounding decides
        }
        // Leaving here also keeps the divisions below away from a zero det.
        if (std::fabs(det) < parallel) {
            continue;
        }
        sub(start, tri[i], s);
        const double u = dot(s, p) / det;
        cross(s, e1, q);
        const double v = dot(d, q) / det;
        const double t = dot(e2, q) / det;
        // With length 10 and tolerance 0.5, a crossing at 10.3 counts if the segment reaches the
        // box, and otherwise doesn't.
        const double limit = reachesBox ? length + tolerance : length;
        // u and v are fractions, but t is a distance whose rounding grows with the segment, so its
        // margin does too: 0.05 for a length of 50.
        const double slack = margin * std::max(1.0, length);
        const bool inside = u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t <= limit;
        const bool close = std::fabs(u) < margin || std::fabs(v) < margin || std::fabs(1 - u - v) < margin ||
                           std::fabs(t) < slack || std::fabs(t - limit) < slack;
        // Being near one edge's line isn't enough: u near 0 with v at 5 lies far outside the
        // triangle and must not raise the flag.
        if (close && u > -margin && v > -margin && u + v < 1 + margin && t > -slack && t < limit + slack) {
            answer.nearEdge = true;
        }
        // Keeps the first hit in list order, not the nearest. The loop goes on because a later
        // triangle can still set nearEdge.
        if (inside && !answer.hit) {
            answer.hit = true;
            answer.point = {static_cast<float>(start.x + d[0] * t), static_cast<float>(start.y + d[1] * t),
                            static_cast<float>(start.z + d[2] * t)};
        }
    }
    return answer;
}

namespace {

// Returns at the first pair that meets, so a miss is the dear case: 100 triangles against 100 take
// 10,000 tests.
bool AnyPair(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b, float grow)
{
    // Unscaled triangles are taken exactly as they are: c + (t - c) is not
    // always t in floats, and a vertex moved by a rounding parts two
    // triangles that share only it.
    const auto scaled = [grow](const Vector3D* t, Vector3D* out) {
        const Vector3D c = (t[0] + t[1] + t[2]) * (1.0f / 3.0f);
        for (int k = 0; k < 3; ++k) {
            out[k] = grow == 1.0f ? t[k] : c + (t[k] - c) * grow;
        }
    };
    for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
        Vector3D ta[3];
        scaled(&a[i], ta);
        for (std::size_t j = 0; j + 2 < b.size(); j += 3) {
            Vector3D tb[3];
            scaled(&b[j], tb);
            if (TriangleTriangleIntersect(ta[0], ta[1], ta[2], tb[0], tb[1], tb[2]) != 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

MeshAnswer ReferenceMeshesIntersect(const j4Mesh& a, const j4Mesh& b, float margin)
{
    const std::vector<Vector3D> ta = WorldTriangles(a);
    const std::vector<Vector3D> tb = WorldTriangles(b);
    MeshAnswer answer;
    for (const std::vector<Vector3D>* t : {&ta, &tb}) {
        for (std::size_t i = 0; i + 2 < t->size(); i += 3) {
            const Vector3D e1 = (*t)[i + 1] - (*t)[i];
            const Vector3D e2 = (*t)[i + 2] - (*t)[i];
            const float n = Vector3D::LengthSquared(Vector3D::Cross(e1, e2));
            // A sliver counts too: a triangle thinner than a hundred-
            // thousandth of its longest edge has a plane that float rounding
            // of its corners can tilt either way.
            const float longest = std::max({Vector3D::LengthSquared(e1), Vector3D::LengthSquared(e2),
                                            Vector3D::LengthSquared(e2 - e1)});
            // n is the squared area of the parallelogram on e1 and e2. The first test fails when
            // the sine of the angle between them is 1e-5 or less, the second when the height over
            // the longest edge is at most 1e-5 of that edge. With a longest edge of 10 and a
            // height of 5e-5, n is 2.5e-7, below the bound of 1e-6. The negations catch NaN as
            // well.
            if (!(n > 1e-10f * Vector3D::LengthSquared(e1) * Vector3D::LengthSquared(e2)) ||
                !(n > 1e-10f * longest * longest) || n == 0.0f) {
                answer.degenerate = true;
            }
        }
    }
    answer.hit = AnyPair(ta, tb, 1.0f);
    if (margin > 0.0f) {
        // Meshes that part when shrunk but meet when grown are within the margin of a different
        // answer. A margin of 0 skips both passes and leaves the flag false.
        answer.nearEdge = AnyPair(ta, tb, 1.0f - margin) != AnyPair(ta, tb, 1.0f + margin);
    }
    return answer;
}

}  // namespace testkit
