#pragma once
// GJ4ObjBase: the game's handle on one scene transform that it places, turns,
// scales or tests for contact. It answers segment and object-against-object
// contact queries through the engine's geometry tests and reports each hit as
// a GHitInfo in a GJ4HitList. Main thread only.
#include <cstddef>
#include <vector>

#include "engine/core/Vector.h"
#include "framework/GBase.h"

class j4Transform;
class GJ4ObjBase;

// One hit of a query.
struct GHitInfo {
    // Segment tests: the segment's end point in world space; object tests:
    // the contact's reference point (the vertex that went through).
    Vector3D Point{0, 0, 0};
    Vector3D Normal{0, 0, 0};    // world space
    Vector3D HitPoint{0, 0, 0};  // world space
    GJ4ObjBase* Other = nullptr;  // the object tested against; null for segments
    bool Valid = false;
};

// The hits of one or more queries, in the order found.
class GJ4HitList {
public:
    void Add(const GHitInfo& hit) { hits_.push_back(hit); }
    void Clear() { hits_.clear(); }
    std::size_t Size() const { return hits_.size(); }
    bool Empty() const { return hits_.empty(); }
    const GHitInfo& operator[](std::size_t i) const { return hits_[i]; }
    std::vector<GHitInfo>::const_iterator begin() const { return hits_.begin(); }
    std::vector<GHitInfo>::const_iterator end() const { return hits_.end(); }

private:
    std::vector<GHitInfo> hits_;
};

// The interface of the game's scene objects.
class GObjBase : public GBase {
public:
    virtual ~GObjBase() = default;

    virtual bool SetPosition(const Vector3D& v, bool refresh) = 0;
    virtual bool SetRotation(const Vector3D& v, bool refresh) = 0;
    virtual bool SetScale(const Vector3D& v, bool refresh) = 0;
    virtual bool MoveBy(const Vector3D& d, bool refresh) = 0;
    virtual bool RotateBy(const Vector3D& d, bool refresh) = 0;
    virtual bool ScaleBy(const Vector3D& d, bool refresh) = 0;
    virtual bool MoveAlongAxis(float distance, int axis, bool refresh) = 0;
    virtual Vector3D GetPosition() = 0;
    virtual Vector3D GetWorldPosition() = 0;
    virtual Vector3D GetRotation() = 0;
    virtual Vector3D GetScale() = 0;
    virtual bool IntersectSegment(const Vector3D& from, const Vector3D& to, GHitInfo& hit) = 0;
    virtual bool IntersectObject(GJ4ObjBase& other, GJ4HitList& hits) = 0;
};

class GJ4ObjBase : public GObjBase {
public:
    // Axis codes of MoveAlongAxis.
    static constexpr int kAxisX = 1, kAxisY = 2, kAxisZ = 4;
    // Room for the contacts of one object test.
    static constexpr int kMaxContacts = 256;

    // node is not owned; the object starts enabled.
    explicit GJ4ObjBase(j4Transform* node) : node_(node) {}

    // Each setter with refresh runs the node's time update at time 0, so its
    // matrices follow at once. All return true.
    bool SetPosition(const Vector3D& v, bool refresh) override;
    // Euler radians; the node rotates by angles from now on.
    bool SetRotation(const Vector3D& v, bool refresh) override;
    bool SetScale(const Vector3D& v, bool refresh) override;
    bool MoveBy(const Vector3D& d, bool refresh) override;
    bool RotateBy(const Vector3D& d, bool refresh) override;
    // Scale + d (added, not multiplied).
    bool ScaleBy(const Vector3D& d, bool refresh) override;
    // Along the X, Y or Z axis (kAxisX, kAxisY, kAxisZ) of the node's world
    // matrix, recomputed from the parent's stored one; another axis code
    // does not move the node.
    bool MoveAlongAxis(float distance, int axis, bool refresh) override;
    // The node's Translate.
    Vector3D GetPosition() override;
    // The translation of the node's world matrix as last stored (no
    // recomputation).
    Vector3D GetWorldPosition() override;
    Vector3D GetRotation() override;
    Vector3D GetScale() override;
    // The node's segment test; on a hit hit takes the record's three vectors
    // and Valid, on a miss only Valid = false.
    bool IntersectSegment(const Vector3D& from, const Vector3D& to, GHitInfo& hit) override;
    // The node's object test against other's node; each contact is appended
    // to hits, the first found first. False when disabled or nothing is
    // touched; true with no record when the test touched without contacts.
    bool IntersectObject(GJ4ObjBase& other, GJ4HitList& hits) override;
    // Sets the Transparency of the shader of the node's geometry (its first
    // child mesh, first index list); false when there is none.
    virtual bool SetTransparency(float value);
    // Position from positionSource's world matrix, rotation from
    // rotationSource's Rotate, both refreshed.
    virtual bool PlaceAt(GJ4ObjBase& positionSource, GJ4ObjBase& rotationSource);
    // Takes other's world position and world rotation (as a quaternion), no
    // refresh.
    virtual bool SnapTo(GJ4ObjBase& other);

    j4Transform* GetNode() const { return node_; }
    void SetNode(j4Transform* node) { node_ = node; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    bool Refresh(bool refresh);

    bool enabled_ = true;
    j4Transform* node_;
};
