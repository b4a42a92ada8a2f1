#include "testkit/FakeCorridaActors.h"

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
    for (j4Transform* node : nodes_) {
        if (node != nullptr) {
            node->Release();
        }
    }
}

j4Transform* FakeNodes::At(int i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < nodes_.size() ? nodes_[static_cast<std::size_t>(i)] : nullptr;
}

void FakeNodes::Place(int i, const Vector3D& p)
{
    if (j4Transform* node = At(i)) {
        node->Translate = p;
        node->WorldTransformMatrix.m[12] = p.x;
        node->WorldTransformMatrix.m[13] = p.y;
        node->WorldTransformMatrix.m[14] = p.z;
    }
}

void FakeNodes::Drop(int i)
{
    if (j4Transform* node = At(i)) {
        node->Release();
        nodes_[static_cast<std::size_t>(i)] = nullptr;
    }
}

FakeCorridaTorero::FakeCorridaTorero() : feet({"Footprint_Left", "Footprint_Right"}) {}

FakeCorridaBull::FakeCorridaBull() : hooves({"Footprint_BL", "Footprint_BR", "Footprint_FL", "Footprint_FR"}) {}

FakeCorridaPicador::FakeCorridaPicador() : legs({"Horse_Leg_BL", "Horse_Leg_BR", "Horse_Leg_FL", "Horse_Leg_FR"}) {}

}  // namespace testkit
