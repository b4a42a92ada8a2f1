#pragma once
// A recording GInterfaceBull: counts each call and keeps the last target
// kind and time scale; its nodes are whatever the test hands it.
#include <vector>

#include "game/corrida/GInterfaceBull.h"

namespace testkit {

class FakeBull : public GInterfaceBull {
public:
    void Activate() override { ++activated; }
    bool Freeze() override { ++frozen; return true; }
    bool Unfreeze() override { ++unfrozen; return true; }
    bool Reset() override { ++resets; return true; }
    j4Transform* GetNode() override { return node; }
    j4Transform* GetHeadNode() override { return head; }
    j4Transform* GetShouldersNode() override { return shoulders; }
    j4Transform* GetBanderillasTarget() override { return banderillasTarget; }
    void DisableMovement() override { movementEnabled = false; }
    void EnableMovement() override { movementEnabled = true; }
    void SelectTarget(int kind) override { targets.push_back(kind); }
    void SetTimeScale(float scale) override { timeScales.push_back(scale); }

    j4Transform* node = nullptr;
    j4Transform* head = nullptr;
    j4Transform* shoulders = nullptr;
    j4Transform* banderillasTarget = nullptr;
    int activated = 0, frozen = 0, unfrozen = 0, resets = 0;
    bool movementEnabled = true;
    std::vector<int> targets;
    std::vector<float> timeScales;
};

}  // namespace testkit
