#pragma once
// The shelters behind the barrier. A burladero is a list of marks (the
// transform children of one child of "Burladeros_Marcas"; its first and last
// marks are its two ends) and the occupants sheltering in it, each told about
// the others through GBurladeroNotifier. The ring builds the list from its
// graph; the school builds its own.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Vector.h"

class j4HierarchyBase;
class j4Transform;

// What an occupant of a burladero is told when another one moves in or out.
class GBurladeroNotifier {
public:
    virtual ~GBurladeroNotifier() = default;
    virtual void OnBurladeroNotice(std::int32_t argument, std::int32_t value) = 0;
};

class GBurladero {
public:
    // The end of the shelter nearer to position (a tie goes to the first
    // mark); null with fewer than two marks.
    j4Transform* NearestMark(const Vector3D& position) const;
    // False when the occupant is listed already (or null).
    bool AddOccupant(GBurladeroNotifier* occupant);
    // False when the occupant is not listed. An occupant leaving (or going
    // away) takes itself out, so nobody notifies a freed one.
    bool RemoveOccupant(GBurladeroNotifier* occupant);
    // Tells every occupant but sender, in list order.
    bool NotifyOthers(std::int32_t argument, std::int32_t value, GBurladeroNotifier* sender);
    // Exactly two occupants.
    bool IsFull() const { return occupants.size() == 2; }

    std::vector<j4Transform*> marks;               // not owned
    std::vector<GBurladeroNotifier*> occupants;  // not owned
};

class GBurladeroList {
public:
    // One burladero per hierarchy child of marksGroup that has transform
    // children; true when at least one resulted. Appends to what is listed.
    bool Build(j4HierarchyBase* marksGroup);
    void Clear() { burladeros_.clear(); }
    // The burladero whose nearer end is closest to position (the earliest
    // on a tie); null when none has two marks.
    GBurladero* FindNearest(const Vector3D& position) const;

    std::size_t Size() const { return burladeros_.size(); }
    bool Empty() const { return burladeros_.empty(); }
    GBurladero* At(std::size_t i) const { return i < burladeros_.size() ? burladeros_[i].get() : nullptr; }

private:
    std::vector<std::unique_ptr<GBurladero>> burladeros_;
};
