#pragma once
// Small stand-ins shared by the shell's tests: a transform whose object test
// reports contacts chosen by the test, and one whose segment test reports a
// chosen hit.
#include <vector>

#include "engine/core/j4Transform.h"
#include "testkit/GraphFixture.h"

namespace shelltest {

// Reports the contacts given (the first stored first, at the top of the
// table) and the answer given, and counts its calls.
class ContactNode : public j4Transform {
public:
    bool CollideBox(j4HierarchyBase* other, j4ContactRecord* table, int* fill, bool testOnly) override
    {
        ++calls;
        lastOther = other;
        if (!testOnly) {
            for (const j4ContactRecord& contact : contacts) {
                if (*fill <= 1) {
                    break;
                }
                table[--*fill] = contact;
            }
        }
        return answer;
    }
    bool IntersectSegment(float, float, float, float, float, float, j4HitRecord* hit) override
    {
        ++segmentCalls;
        if (!segmentHit) {
            return false;
        }
        *hit = segmentRecord;
        return true;
    }

    std::vector<j4ContactRecord> contacts;
    bool answer = false;
    bool segmentHit = false;
    j4HitRecord segmentRecord{};
    int calls = 0;
    int segmentCalls = 0;
    j4HierarchyBase* lastOther = nullptr;
};

inline j4ContactRecord Contact(Vector3D point, Vector3D normal, Vector3D hitPoint)
{
    j4ContactRecord c{};
    c.point = point;
    c.normal = normal;
    c.hitPoint = hitPoint;
    c.hit = 1;
    return c;
}

inline testkit::Ref<ContactNode> NewContactNode(const char* name)
{
    return testkit::MakeNode<ContactNode>(name);
}

}  // namespace shelltest

#include "framework/GBaseTime.h"

namespace shelltest {

// A millisecond clock the test moves by hand.
class ManualClock : public GBaseTime {
public:
    GBaseTime* CreateClock() override { return new ManualClock; }
    uint32_t GetMilliseconds() override { return ms; }
    uint32_t ms = 1000;
};

// Answers segment tests by a wall at x = wallX: a segment reaching it hits.
class WallNode : public j4Transform {
public:
    bool IntersectSegment(float x0, float, float, float x1, float, float, j4HitRecord* hit) override
    {
        if ((x0 > x1 ? x0 : x1) < wallX) {
            return false;
        }
        hit->hit = 1;
        hit->normal = {-1, 0, 0};
        return true;
    }
    float wallX = 10.0f;
};

}  // namespace shelltest
