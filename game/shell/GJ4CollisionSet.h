#pragma once
// GJ4CollisionSet: an owner object and the obstacles it must not enter. It
// answers whether the owner touches an obstacle and which obstacles a segment
// hits. Neither the owner nor the obstacles are owned. Main thread only.
#include <cstdint>
#include <vector>

#include "game/shell/GJ4ObjBase.h"

class GJ4CollisionSet {
public:
    // The id is the count of live sets at construction.
    GJ4CollisionSet();
    ~GJ4CollisionSet();
    GJ4CollisionSet(const GJ4CollisionSet&) = delete;
    GJ4CollisionSet& operator=(const GJ4CollisionSet&) = delete;

    // False when object is null, already the owner or one of the obstacles.
    bool SetOwner(GJ4ObjBase* object);
    // False when object is null or already listed (the owner is not looked
    // at).
    bool AddObstacle(GJ4ObjBase* object);
    // Every obstacle's object test against the owner, in list order; the
    // hits of all accumulate in hits. False without owner or obstacles.
    bool TestOwner(GJ4HitList& hits);
    // Empties hits, then appends a record for each obstacle the segment hits.
    bool IntersectSegment(const Vector3D& from, const Vector3D& to, GJ4HitList& hits);

    GJ4ObjBase* GetOwner() const { return owner_; }
    const std::vector<GJ4ObjBase*>& GetObstacles() const { return obstacles_; }
    std::int32_t GetId() const { return id_; }

    // The program-wide count of live sets, and its reset for tests.
    static std::int32_t LiveCount();
    static void ResetLiveCount();

private:
    GJ4ObjBase* owner_ = nullptr;
    std::vector<GJ4ObjBase*> obstacles_;
    std::int32_t id_;
};
