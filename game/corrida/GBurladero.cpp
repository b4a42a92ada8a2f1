/*
 * Answers which shelter is nearest to a point and passes notices between the occupants of one
 * shelter. Build() turns the children of a marks group into burladeros, and FindNearest() then
 * compares them by the end that NearestMark() picks. Marks and occupants are plain pointers, so
 * the scene nodes must outlive the list and occupants must take themselves out.
 */
#include "game/corrida/GBurladero.h"

#include <algorithm>
#include <limits>

#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Transform.h"

namespace {

float DistanceTo(const j4Transform* mark, const Vector3D& position)
{
    // Elements 12 to 14 hold the translation, so the distance is measured in world space whatever
    // the mark's parents are.
    const Matrix4D& m = mark->WorldTransformMatrix;
    return Vector3D::Length(Vector3D{m.m[12], m.m[13], m.m[14]} - position);
}

}  // namespace

j4Transform* GBurladero::NearestMark(const Vector3D& position) const
{
    // Only the first and last marks are compared; those between them do not count. A single mark
    // gives no pair of ends.
    if (marks.size() < 2) {
        return nullptr;
    }
    const float first = DistanceTo(marks.front(), position);
    const float last = DistanceTo(marks.back(), position);
    return last >= first ? marks.front() : marks.back();
}

// IsFull() is not consulted here, so a caller that wants the limit of two must ask first.
bool GBurladero::AddOccupant(GBurladeroNotifier* occupant)
{
    if (occupant == nullptr || std::find(occupants.begin(), occupants.end(), occupant) != occupants.end()) {
        return false;
    }
    occupants.push_back(occupant);
    return true;
}

bool GBurladero::RemoveOccupant(GBurladeroNotifier* occupant)
{
    const auto it = std::find(occupants.begin(), occupants.end(), occupant);
    if (it == occupants.end()) {
        return false;
    }
    occupants.erase(it);
    return true;
}

bool GBurladero::NotifyOthers(std::int32_t argument, std::int32_t value, GBurladeroNotifier* sender)
{
    // A notice may make an occupant leave: walk a copy.
    const std::vector<GBurladeroNotifier*> listed = occupants;
    for (GBurladeroNotifier* occupant : listed) {
        if (occupant != sender) {
            occupant->OnBurladeroNotice(argument, value);
        }
    }
    return true;
}

bool GBurladeroList::Build(j4HierarchyBase* marksGroup)
{
    if (marksGroup == nullptr) {
        return false;
    }
    const int count = marksGroup->GetChildCount();
    for (int i = 0; i < count; ++i) {
        j4HierarchyBase* child = marksGroup->GetChild(i);
        if (child == nullptr || !child->IsA(j4TypeHierarchyBase)) {
            continue;
        }
        auto burladero = std::make_unique<GBurladero>();
        const int markCount = child->GetChildCount();
        for (int k = 0; k < markCount; ++k) {
            j4HierarchyBase* mark = child->GetChild(k);
            if (mark != nullptr && mark->IsA(j4TypeTransform)) {
                burladero->marks.push_back(static_cast<j4Transform*>(mark));
            }
        }
        // A child without transforms leaves no entry. One with a single mark is listed, though
        // FindNearest() passes over it.
        if (!burladero->marks.empty()) {
            burladeros_.push_back(std::move(burladero));
        }
    }
    return !burladeros_.empty();
}

GBurladero* GBurladeroList::FindNearest(const Vector3D& position) const
{
    GBurladero* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& burladero : burladeros_) {
        const j4Transform* mark = burladero->NearestMark(position);
        if (mark == nullptr) {
            continue;
        }
        const float distance = DistanceTo(mark, position);
        // With nearer ends at 3 and then 4, the first sets bestDistance to 3, and 4 < 3 fails, so
        // the first stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = burladero.get();
        }
    }
    return best;
}
