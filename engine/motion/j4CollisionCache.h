#pragma once
// j4CollisionCache: the rigid-body world's collision stage. After each
// trial integration the world asks it whether any bodies touch (resting or
// colliding) or interpenetrate, has it push penetrating bodies apart, and
// takes the contacts it found as inequality elements of the next
// constraint list.
//
// The test is vertex against face: each vertex of one body of a pair is
// joined to that body's centre of mass, and where that segment passes
// through a face of the other body the vertex touches it (at most
// kContactDepth behind the face) or penetrates it (deeper). Only the faces
// of a pair's First geometry are tested, against the vertices of its
// Second; a kinematic body always supplies the faces.
//
// The cache refers to its geometries and their bodies; the bodies' nodes
// own both. Pair records are made on the first overlap of two bounds and
// kept until Reset.
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/j4BoundingBox.h"
#include "engine/motion/j4RBContact.h"

class j4RBBody;
class j4RBConstraintForce;

// The collision mesh of one body: triangles over vertices given relative to
// the centre of mass, with their world images at the body's last pose.
class j4RBGeometry {
public:
    // The bounds enlarge the box of the world vertices this much about its
    // centre.
    static constexpr float kBoundsMargin = 1.1f;

    j4RBGeometry() = default;
    j4RBGeometry(int vertexCount, int faceCount);

    // Sizes the arrays for VertexCount and FaceCount (zeroed).
    void Allocate();
    // True when the arrays match the counts and every face names existing
    // vertices.
    bool IsConsistent() const;
    // The world vertices, normals and bounds for the body's pose, when it
    // moved or turned since the last update (or the geometry changed).
    void UpdateWorld();

    int VertexCount = 0;
    int FaceCount = 0;
    std::vector<Vector3D> LocalVertices;
    std::vector<Vector3D> WorldVertices;
    // Three vertex indices a face.
    std::vector<int> Faces;
    std::vector<Vector3D> LocalNormals;
    std::vector<Vector3D> WorldNormals;
    j4RBBody* Body = nullptr;
    j4BoundingBox Bounds{};
    Matrix3D CachedRotation = Matrix3D::Identity;
    Vector3D CachedPosition = Vector3D::Zero;
    bool Dirty = true;
};

// What two geometries had to do with each other at the last check.
struct j4CollisionPair {
    struct Contact {
        int Vertex;  // of Second
        int Face;    // of First
    };

    int PenetratingFace = -1;  // of First, in state 3
    // How far along the penetrated face's normal the bodies must part to
    // bring the penetrating vertex back within the contact depth (state 3).
    float PenetrationPush = 0.0f;
    j4RBGeometry* First = nullptr;   // the faces tested
    j4RBGeometry* Second = nullptr;  // the vertices tested
    std::vector<Contact> Contacts;
    int PairState = 0;  // a j4CollisionCache::Result

    int ContactCount() const { return static_cast<int>(Contacts.size()); }
};

class j4CollisionCache {
public:
    enum Result : int { NoContact = 0, RestingContact = 1, CollidingContact = 2, Penetration = 3 };

    // How far behind a face (along the segment from its body's centre) a
    // vertex still touches it.
    static constexpr float kContactDepth = 0.01f;
    // Bodies approaching at a contact faster than this collide.
    static constexpr float kImpactSpeed = 0.1f;
    // Normals this close in direction belong to one plane.
    static constexpr float kSamePlane = 0.9999f;

    j4CollisionCache() = default;
    j4CollisionCache(const j4CollisionCache&) = delete;
    j4CollisionCache& operator=(const j4CollisionCache&) = delete;

    // Appends a geometry (its body set, its faces naming its vertices);
    // false, with a debugger line, for one that is not.
    bool AddGeometry(j4RBGeometry* geometry);
    // Forgets every geometry and pair record (the geometries stay their
    // owners').
    void Reset();

    // Updates every geometry and tests every pair with a simulated body:
    // Penetration at the first penetration found, else the worst contact
    // state of all pairs.
    Result Check();
    // Tests the vertices of one geometry against the faces of the other
    // (their pair record made on first meeting); true only on penetration.
    bool CheckPair(j4RBGeometry& g1, j4RBGeometry& g2);
    // CollidingContact when the bodies approach at any contact of the pair
    // faster than kImpactSpeed, else RestingContact when it has contacts.
    Result Classify(const j4CollisionPair& pair) const;
    // Replaces contacts with one contact element per contact of the pairs
    // in contact. The elements stay valid until the next call or Reset.
    void BuildContacts(std::vector<j4RBConstraintForce*>& contacts);
    // Pushes the bodies of each penetrating pair apart along the penetrated
    // face's normal, just far enough that the vertex found touches the face
    // again, and never further than half the tolerance: a kinematic body
    // stays, two simulated bodies share the push by their inverse masses.
    void FixPenetration();

    // The record of two geometries in either order, or null.
    j4CollisionPair* FindPair(const j4RBGeometry& a, const j4RBGeometry& b) const;
    std::span<j4RBGeometry* const> Geometries() const { return geometries_; }
    int PairCount() const { return static_cast<int>(pairs_.size()); }
    const j4CollisionPair& Pair(int i) const { return *pairs_[static_cast<std::size_t>(i)]; }

    void SetTrace(bool on) { trace_ = on; }
    bool Trace() const { return trace_; }

    // A penetrating body is pushed out by at most half of it.
    float Tolerance = 0.05f;

private:
    std::vector<j4RBGeometry*> geometries_;
    std::vector<std::unique_ptr<j4CollisionPair>> pairs_;
    // Contact elements only grow; the first ones are rewritten by each build.
    std::deque<j4RBContact> contactPool_;
    bool trace_ = false;
};
