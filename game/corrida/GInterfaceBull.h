#pragma once
// Whatever the torero fights: the bull of a corrida, or the school's
// training cart. The torero's states, the picador and the corrida reach it
// only through these calls.
class j4Transform;

class GInterfaceBull {
public:
    virtual ~GInterfaceBull() = default;

    // The bull decides only once activated (when it leaves the pen).
    virtual void Activate() = 0;
    virtual bool Freeze() = 0;
    virtual bool Unfreeze() = 0;
    virtual bool Reset() = 0;
    // The main node (cameras, torero and picador aim at it).
    virtual j4Transform* GetNode() = 0;
    virtual j4Transform* GetHeadNode() = 0;
    // Where the banderillas and the sword go.
    virtual j4Transform* GetShouldersNode() = 0;
    virtual j4Transform* GetBanderillasTarget() = 0;
    virtual void DisableMovement() = 0;
    virtual void EnableMovement() = 0;
    // 1 the torero, 2 the picador's horse, 4 the torero for the kill.
    virtual void SelectTarget(int kind) = 0;
    // The frame step is divided by it (5.0 for slow motion).
    virtual void SetTimeScale(float scale) = 0;
};
