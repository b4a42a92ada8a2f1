#pragma once
// A torero for tests of whatever charges him: records what the bull tells
// him and takes a set amount per hit.
#include <vector>

#include "game/corrida/GInterfaceTorero.h"

namespace testkit {

class FakeTorero : public GInterfaceTorero {
public:
    void SetBullAttacking(bool attacking) override { attacking_.push_back(attacking); }
    int TakeHit() override
    {
        ++hits;
        return damagePerHit;
    }

    // Every SetBullAttacking argument, in order.
    const std::vector<bool>& AttackingCalls() const { return attacking_; }
    bool IsBullAttacking() const { return !attacking_.empty() && attacking_.back(); }

    int damagePerHit = 1;
    int hits = 0;

private:
    std::vector<bool> attacking_;
};

}  // namespace testkit
