#pragma once
// The bull's and the training cart's view of the torero.
class GInterfaceTorero {
public:
    virtual ~GInterfaceTorero() = default;

    // Whether a bull is charging at the torero now (read by his pase states).
    virtual void SetBullAttacking(bool attacking) = 0;
    // The horn hit: the torero is caught and loses his life-per-cogida;
    // returns what was taken.
    virtual int TakeHit() = 0;
};
