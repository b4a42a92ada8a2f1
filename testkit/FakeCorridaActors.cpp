/*
 * Implements the node ownership, event sending and registration rules of the fake corrida actors.
 * Each constructor names its nodes and registers its actor's range of event ids. Each Send then
 * builds the real event record with the fake as its source, fills in the payload and passes it to
 * SendEvent. The bull also keeps its accepted collision nodes and targets, so a test can see what
 * was registered.
 */
#include "testkit/FakeCorridaActors.h"

#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullBullFightEvent.h"

namespace testkit {

FakeNodes::FakeNodes(std::vector<const char*> names)
{
    for (const char* name : names) {
        auto* node = new j4Transform;
        node->BindAttributeTable();
        node->SetName(name);
        nodes_.push_back(node);
    }
}

FakeNodes::~FakeNodes()
{
    // Slots emptied by Drop are null and have already been released.
    for (j4Transform* node : nodes_) {
        if (node != nullptr) {
            node->Release();
        }
    }
}

j4Transform* FakeNodes::At(int i) const
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    return i >= 0 && static_cast<std::size_t>(i) < nodes_.size() ? nodes_[static_cast<std::size_t>(i)] : nullptr;
}

void FakeNodes::Place(int i, const Vector3D& p)
{
    if (j4Transform* node = At(i)) {
        node->Translate = p;
        // Elements 12 to 14 hold the translation; the rest of the matrix stays as it was.
        node->WorldTransformMatrix.m[12] = p.x;
        node->WorldTransformMatrix.m[13] = p.y;
        node->WorldTransformMatrix.m[14] = p.z;
    }
}

void FakeNodes::Drop(int i)
{
    if (j4Transform* node = At(i)) {
        // The slot is nulled, not erased, so later indices still name the same nodes and the
        // destructor cannot release this one twice.
        node->Release();
        nodes_[static_cast<std::size_t>(i)] = nullptr;
    }
}

FakeCorridaTorero::FakeCorridaTorero() : feet({"Footprint_Left", "Footprint_Right"})
{
    for (std::uint32_t id = TORERO_PASE_SCORED; id <= TORERO_COGIDA_END; ++id) {
        RegisterEvent(id);
    }
}

void FakeCorridaTorero::Send(std::uint32_t id, std::int32_t pase, float distance, float progress,
                             std::int32_t banderillas, std::uint8_t result)
{
    DAvezodBullFightEvent event(this, id);
    event.pase = pase;
    event.distance = distance;
    event.progress = progress;
    event.banderillas = banderillas;
    event.result = result;
    SendEvent(event);
}

FakeCorridaBull::FakeCorridaBull() : hooves({"Footprint_BL", "Footprint_BR", "Footprint_FL", "Footprint_FR"})
{
    for (std::uint32_t id = BULL_FIGHT_EXIT; id <= BULL_FIGHT_AT_GATE; ++id) {
        RegisterEvent(id);
    }
}

bool FakeCorridaBull::AddCollisionObject(GJ4ObjBase* object, int category)
{
    if (object == nullptr || object->GetNode() == nullptr) {
        return false;
    }
    collisions.emplace_back(category, object->GetNode());
    return true;
}

bool FakeCorridaBull::RegisterTarget(GJ4ObjBase* body, GJ4ObjBase* lure, int kind)
{
    if (body == nullptr || lure == nullptr || body->GetNode() == nullptr || lure->GetNode() == nullptr) {
        return false;
    }
    // The map is ordered, so rbegin is the highest kind. With kinds 1 and 3 present, another 3 is
    // stored as 4; one more also becomes 4, finds it taken and answers false.
    if (kind == 3 && !targets.empty() && targets.rbegin()->first >= 3) {
        kind = 4;
    }
    // Erasing the old entry lets the emplace below succeed. With the same lure the entry stays and
    // the emplace answers false.
    if (auto it = targets.find(1); kind == 1 && it != targets.end() &&
                                   it->second.second->NodeID != lure->GetNode()->NodeID) {
        targets.erase(it);
    }
    return targets.emplace(kind, std::make_pair(body->GetNode(), lure->GetNode())).second;
}

j4HierarchyBase* FakeCorridaBull::FindCollisionNode(int category)
{
    // The first object added under a category wins.
    for (const auto& [kind, node] : collisions) {
        if (kind == category) {
            return node;
        }
    }
    return nullptr;
}

void FakeCorridaBull::Send(std::uint32_t id, std::int32_t parameter)
{
    GBullBullFightEvent event(this, id);
    event.parameter = parameter;
    SendEvent(event);
}

FakeCorridaPicador::FakeCorridaPicador() : legs({"Horse_Leg_BL", "Horse_Leg_BR", "Horse_Leg_FL", "Horse_Leg_FR"})
{
    for (std::uint32_t id = PICADOR_SALIDA_DONE; id <= PICADOR_PICA_MISSED; ++id) {
        RegisterEvent(id);
    }
}

void FakeCorridaPicador::Send(std::uint32_t id, std::int32_t value, std::uint8_t nearBarrier)
{
    GPicadorBullFightEvent event(this, id);
    event.value = value;
    event.nearBarrier = nearBarrier;
    SendEvent(event);
}

}  // namespace testkit
