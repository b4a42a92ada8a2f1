#pragma once
// j4CollisionCache: the rigid-body world's collision stage. After each
// trial integration the world asks it whether any bodies touch (resting or
// colliding) or interpenetrate, has it push penetrating bodies apart, and
// takes the contacts it found as inequality elements of the next
// constraint list.
//
// For now the world has no collision geometry: every check answers "no
// contact" and no contacts are built.
#include <vector>

class j4RBConstraintForce;

class j4CollisionCache {
public:
    enum Result : int { NoContact = 0, RestingContact = 1, CollidingContact = 2, Penetration = 3 };

    // Forgets every geometry and pair.
    void Reset() {}
    Result Check() { return NoContact; }
    // Replaces contacts with the contact elements of the last check.
    void BuildContacts(std::vector<j4RBConstraintForce*>& contacts) { contacts.clear(); }
    // Pushes the bodies of each penetrating pair apart.
    void FixPenetration() {}

    void SetTrace(bool on) { trace_ = on; }
    bool Trace() const { return trace_; }

private:
    bool trace_ = false;
};
