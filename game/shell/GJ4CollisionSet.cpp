/*
 * Tests one owner object, or a segment, against a list of obstacles by asking each obstacle in
 * turn and gathering the hits.
 */
#include "game/shell/GJ4CollisionSet.h"

#include <algorithm>

namespace {

// Shared on purpose: a set's id is the number of sets alive when it was made.
std::int32_t liveSets = 0;

}  // namespace

// Ids can repeat: with sets 0, 1 and 2 alive, destroying set 0 leaves a count of 2, so the next
// set is also 2.
GJ4CollisionSet::GJ4CollisionSet() : id_(liveSets++) {}

GJ4CollisionSet::~GJ4CollisionSet()
{
    --liveSets;
}

std::int32_t GJ4CollisionSet::LiveCount()
{
    return liveSets;
}

void GJ4CollisionSet::ResetLiveCount()
{
    liveSets = 0;
}

bool GJ4CollisionSet::SetOwner(GJ4ObjBase* object)
{
    if (!object || object == owner_ || std::find(obstacles_.begin(), obstacles_.end(), object) != obstacles_.end()) {
        return false;
    }
    owner_ = object;
    return true;
}

bool GJ4CollisionSet::AddObstacle(GJ4ObjBase* object)
{
    if (!object || std::find(obstacles_.begin(), obstacles_.end(), object) != obstacles_.end()) {
        return false;
    }
    obstacles_.push_back(object);
    return true;
}

bool GJ4CollisionSet::TestOwner(GJ4HitList& hits)
{
    if (!owner_ || obstacles_.empty()) {
        return false;
    }
    bool touched = false;
    for (GJ4ObjBase* obstacle : obstacles_) {
        // The call stands before the || so that a hit does not short-circuit the remaining
        // obstacles, whose hits are wanted too.
        touched = obstacle->IntersectObject(*owner_, hits) || touched;
    }
    return touched;
}

bool GJ4CollisionSet::IntersectSegment(const Vector3D& from, const Vector3D& to, GJ4HitList& hits)
{
    hits.Clear();
    GHitInfo record;
    bool any = false;
    for (GJ4ObjBase* obstacle : obstacles_) {
        // The record is reused for each obstacle and added only after a hit.
        if (obstacle->IntersectSegment(from, to, record)) {
            hits.Add(record);
            any = true;
        }
    }
    return any;
}
