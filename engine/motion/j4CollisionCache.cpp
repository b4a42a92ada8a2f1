#include "engine/motion/j4CollisionCache.h"

#include <algorithm>

#include "engine/core/Intersect.h"
#include "engine/motion/j4RBBody.h"
#include "platform/debug.h"

namespace {

// An empty box: any point grows it.
constexpr float kEmptyBound = 2147483648.0f;

bool Simulated(const j4RBGeometry& g) { return g.Body->IsSimulated(); }

}  // namespace

// ------------------------------------------------------------- the geometry

j4RBGeometry::j4RBGeometry(int vertexCount, int faceCount) : VertexCount(vertexCount), FaceCount(faceCount)
{
    Allocate();
}

void j4RBGeometry::Allocate()
{
    const auto vertices = static_cast<std::size_t>(std::max(VertexCount, 0));
    const auto faces = static_cast<std::size_t>(std::max(FaceCount, 0));
    LocalVertices.assign(vertices, Vector3D::Zero);
    WorldVertices.assign(vertices, Vector3D::Zero);
    Faces.assign(faces * 3, 0);
    LocalNormals.assign(faces, Vector3D::Zero);
    WorldNormals.assign(faces, Vector3D::Zero);
    Dirty = true;
}

bool j4RBGeometry::IsConsistent() const
{
    if (VertexCount < 0 || FaceCount < 0) {
        return false;
    }
    const auto vertices = static_cast<std::size_t>(VertexCount);
    const auto faces = static_cast<std::size_t>(FaceCount);
    if (LocalVertices.size() != vertices || WorldVertices.size() != vertices || Faces.size() != faces * 3 ||
        LocalNormals.size() != faces || WorldNormals.size() != faces) {
        return false;
    }
    return std::all_of(Faces.begin(), Faces.end(), [&](int v) { return v >= 0 && v < VertexCount; });
}

void j4RBGeometry::UpdateWorld()
{
    if (!Body) {
        return;
    }
    const Vector3D& position = Body->Position;
    if (position.x != CachedPosition.x || position.y != CachedPosition.y || position.z != CachedPosition.z) {
        CachedPosition = position;
        Dirty = true;
    }
    if (!Matrix3D::Equals(Body->Rotation, CachedRotation)) {
        CachedRotation = Body->Rotation;
        Dirty = true;
    }
    if (!Dirty) {
        return;
    }
    j4BoundingBox box{{kEmptyBound, kEmptyBound, kEmptyBound}, {-kEmptyBound, -kEmptyBound, -kEmptyBound}};
    const std::size_t n = std::min(LocalVertices.size(), WorldVertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3D world = Matrix3D::TransformVector(CachedRotation, LocalVertices[i]) + CachedPosition;
        WorldVertices[i] = world;
        j4BoundingBox::AddPoint(box, world);
    }
    // The margin grows the box about its own centre, so that it still holds
    // every vertex wherever the body is.
    const Vector3D centre = (box.min + box.max) * 0.5f;
    const Vector3D half = (box.max - box.min) * (0.5f * kBoundsMargin);
    Bounds = {centre - half, centre + half};
    const std::size_t faces = std::min(LocalNormals.size(), WorldNormals.size());
    for (std::size_t j = 0; j < faces; ++j) {
        WorldNormals[j] = Matrix3D::TransformVector(CachedRotation, LocalNormals[j]);
    }
    Dirty = false;
}

// ---------------------------------------------------------------- the cache

bool j4CollisionCache::AddGeometry(j4RBGeometry* geometry)
{
    if (!geometry || !geometry->Body || !geometry->IsConsistent()) {
        plat::DebugPrintf("j4CollisionCache: geometry %d refused (%s)\n", static_cast<int>(geometries_.size()),
                          !geometry          ? "none"
                          : !geometry->Body ? "no body"
                                            : "its arrays do not match its counts");
        return false;
    }
    geometries_.push_back(geometry);
    geometry->Dirty = true;
    return true;
}

void j4CollisionCache::Reset()
{
    geometries_.clear();
    pairs_.clear();
    contactPool_.clear();
}

j4CollisionPair* j4CollisionCache::FindPair(const j4RBGeometry& a, const j4RBGeometry& b) const
{
    for (const auto& pair : pairs_) {
        if ((pair->First == &a && pair->Second == &b) || (pair->First == &b && pair->Second == &a)) {
            return pair.get();
        }
    }
    return nullptr;
}

j4CollisionCache::Result j4CollisionCache::Check()
{
    for (j4RBGeometry* g : geometries_) {
        g->UpdateWorld();
    }
    for (const auto& pair : pairs_) {
        pair->PairState = NoContact;
    }
    const std::size_t n = geometries_.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            j4RBGeometry& a = *geometries_[i];
            j4RBGeometry& b = *geometries_[j];
            if ((Simulated(a) || Simulated(b)) && CheckPair(a, b)) {
                return Penetration;
            }
        }
    }
    Result worst = NoContact;
    for (const auto& pair : pairs_) {
        if (pair->PairState != NoContact) {
            const Result state = Classify(*pair);
            pair->PairState = state;
            worst = std::max(worst, state);
        }
    }
    return worst;
}

bool j4CollisionCache::CheckPair(j4RBGeometry& g1, j4RBGeometry& g2)
{
    if (!j4BoundingBox::Overlaps(g1.Bounds, g2.Bounds)) {
        if (trace_) {
            plat::DebugOutput("Bounding boxes don't collide\n");
        }
        return false;
    }
    j4CollisionPair* pair = FindPair(g1, g2);
    if (!pair) {
        auto made = std::make_unique<j4CollisionPair>();
        // A kinematic body always supplies the faces.
        const bool swap = Simulated(g1) && !Simulated(g2);
        made->First = swap ? &g2 : &g1;
        made->Second = swap ? &g1 : &g2;
        pair = made.get();
        pairs_.push_back(std::move(made));
    }
    pair->Contacts.clear();
    const j4RBGeometry& first = *pair->First;
    const j4RBGeometry& second = *pair->Second;
    const Vector3D c = second.CachedPosition;
    const int faces = first.FaceCount;
    for (int i = 0; i < second.VertexCount; ++i) {
        const Vector3D v = second.WorldVertices[static_cast<std::size_t>(i)];
        if (!SegmentIntersectsBox(c, v, first.Bounds)) {
            continue;
        }
        const Vector3D segment = v - c;
        const float length = Vector3D::Length(segment);
        for (int j = 0; j < faces; ++j) {
            const int* face = &first.Faces[static_cast<std::size_t>(j) * 3];
            const Vector3D& a0 = first.WorldVertices[static_cast<std::size_t>(face[0])];
            const Vector3D& n = first.WorldNormals[static_cast<std::size_t>(j)];
            // The centre in front of the face's plane, the vertex on or
            // behind it.
            const float d1 = Vector3D::Dot(n, c - a0);
            const float d2 = Vector3D::Dot(n, v - a0);
            if (!(d1 > 0.0f && d2 <= 0.0f)) {
                continue;
            }
            const float t = -d1 / Vector3D::Dot(segment, n);
            if (!(t >= 0.0f && t <= 1.0f)) {
                continue;
            }
            const Vector3D x = c + segment * t;
            const Vector3D& a1 = first.WorldVertices[static_cast<std::size_t>(face[1])];
            const Vector3D& a2 = first.WorldVertices[static_cast<std::size_t>(face[2])];
            if (!PointInTriangle(x, a0, a1, a2, n)) {
                continue;
            }
            // |v - x| = -d2 |v - c| / (d1 - d2), compared without dividing
            // so that a vertex exactly at the contact depth stays a contact.
            if (-d2 * length > kContactDepth * (d1 - d2)) {
                if (trace_) {
                    plat::DebugOutput("Penetration detected\n");
                }
                pair->PairState = Penetration;
                pair->PenetratingFace = j;
                // Back to half the contact depth along the segment: the
                // vertex still touches, so the pair keeps its contact and the
                // push does not open a gap for the body to fall through.
                pair->PenetrationPush = -d2 - 0.5f * kContactDepth * (d1 - d2) / length;
                return true;
            }
            if (trace_) {
                plat::DebugPrintf("Contact detected : Vertex %d and Face %d . Y = %f \n", i, j,
                                  static_cast<double>(v.y));
            }
            pair->PairState = RestingContact;
            // A vertex on the edge between two faces of one plane touches
            // both; a second contact there would only repeat the first's row
            // and leave the contact forces undetermined.
            const bool repeated = std::any_of(pair->Contacts.begin(), pair->Contacts.end(), [&](const auto& k) {
                return k.Vertex == i &&
                       Vector3D::Dot(first.WorldNormals[static_cast<std::size_t>(k.Face)], n) >= kSamePlane;
            });
            if (!repeated) {
                pair->Contacts.push_back({i, j});
            }
        }
    }
    if (pair->Contacts.empty() && trace_) {
        plat::DebugOutput("Objects don't collide\n");
    }
    return false;
}

j4CollisionCache::Result j4CollisionCache::Classify(const j4CollisionPair& pair) const
{
    const j4RBGeometry& first = *pair.First;
    const j4RBGeometry& second = *pair.Second;
    for (const j4CollisionPair::Contact& contact : pair.Contacts) {
        const Vector3D& v = second.WorldVertices[static_cast<std::size_t>(contact.Vertex)];
        const Vector3D& n = first.WorldNormals[static_cast<std::size_t>(contact.Face)];
        const Vector3D approach = first.Body->PointVelocity(v, true) - second.Body->PointVelocity(v, true);
        if (Vector3D::Dot(approach, n) > kImpactSpeed) {
            return CollidingContact;
        }
    }
    return pair.Contacts.empty() ? NoContact : RestingContact;
}

void j4CollisionCache::BuildContacts(std::vector<j4RBConstraintForce*>& contacts)
{
    contacts.clear();
    for (const auto& pair : pairs_) {
        if (pair->PairState == NoContact) {
            continue;
        }
        const j4RBGeometry& first = *pair->First;
        const j4RBGeometry& second = *pair->Second;
        for (const j4CollisionPair::Contact& contact : pair->Contacts) {
            if (contacts.size() == contactPool_.size()) {
                contactPool_.emplace_back();
            }
            j4RBContact& record = contactPool_[contacts.size()];
            const Vector3D& vertex = second.WorldVertices[static_cast<std::size_t>(contact.Vertex)];
            const Vector3D& normal = first.WorldNormals[static_cast<std::size_t>(contact.Face)];
            const Vector3D& corner =
                first.WorldVertices[static_cast<std::size_t>(first.Faces[static_cast<std::size_t>(contact.Face) * 3])];
            record.Init(*first.Body, *second.Body, vertex, normal, Vector3D::Dot(normal, vertex - corner));
            contacts.push_back(&record);
        }
    }
}

void j4CollisionCache::FixPenetration()
{
    for (const auto& pair : pairs_) {
        if (pair->PairState != Penetration) {
            continue;
        }
        const Vector3D n = pair->First->WorldNormals[static_cast<std::size_t>(pair->PenetratingFace)];
        // A fixed push larger than the penetration leaves a gap the bodies
        // fall across again, and in a stack it drives the pushed box deep
        // into its other neighbour: each push only undoes the depth found (a
        // deeper penetration takes several).
        const float push = std::clamp(pair->PenetrationPush, kContactDepth * 0.01f, Tolerance * 0.5f);
        j4RBBody& first = *pair->First->Body;
        j4RBBody& second = *pair->Second->Body;
        // Two simulated bodies share the push by their inverse masses:
        // moving only one would push it into whatever holds it from the other
        // side (a box of a stack into the one below, that one into the
        // floor), and the two pairs would undo each other's push for ever.
        const float wFirst = first.InverseMass(), wSecond = second.InverseMass();
        const float shareFirst = wFirst > 0.0f ? wFirst / (wFirst + wSecond) : 0.0f;
        Vector3D::SubtractAssign(first.Position, n * (push * shareFirst));
        Vector3D::AddAssign(second.Position, n * (push * (1.0f - shareFirst)));
    }
}
