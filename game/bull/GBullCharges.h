/*
 * Declares seven interchangeable bull charges that share one interface, so the Charge state can
 * drive whichever it made without knowing its kind. Start and Update both receive the event and
 * the state machine's actions, while OnHornHit receives the actions and a bull transform but no
 * event. Progress is kept in the objects as small flags, timers and codes, whose initialisers run
 * only at construction. An object started a second time therefore still holds its old values
 * unless code resets them.
 */
#pragma once
// The charge strategies: the capote pass (plain and braking), the picador's
// horse, the banderillas, the muleta pass, the kill and the charge into the
// boards. Each is a GBullChargeImp
// the Charge state makes by class name; RegisterBullCharges puts all seven
// kinds into the factory.
#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/core/j4Quaternion.h"
#include "game/bull/GBullChargeImp.h"

class GBullChargeCapoteImp : public GBullChargeImp {
public:
    void Start(GBullEvent& event, GFSMBullActions& actions) override;
    bool Update(GBullEvent& event, GFSMBullActions& actions) override;
    bool OnHornHit(GFSMBullActions& actions, j4Transform* bull) override;

    std::uint8_t approach = 0, repeat = 0, secondTurn = 0, hornsHit = 0, clothTouched = 0;
    std::uint8_t queuedCloth = 0, queuedBody = 0;
    float approachDistance = 0.5f;

private:
    // Non-owning, and null until a method sets it. OnHornHit is not passed the event, so this
    // member can carry it there; it must not outlive the event it points to.
    GBullEvent* event_ = nullptr;
};

class GBullChargeCapoteStrongImp : public GBullChargeImp {
public:
    void Start(GBullEvent& event, GFSMBullActions& actions) override;
    bool Update(GBullEvent& event, GFSMBullActions& actions) override;
    bool OnHornHit(GFSMBullActions& actions, j4Transform* bull) override;

    std::uint8_t repeat = 0, secondTurn = 0, hornsHit = 0;

private:
    GBullEvent* event_ = nullptr;
};

class GBullChargeBoardsImp : public GBullChargeImp {
public:
    void Start(GBullEvent& event, GFSMBullActions& actions) override;
    bool Update(GBullEvent& event, GFSMBullActions& actions) override;
    bool OnHornHit(GFSMBullActions& actions, j4Transform* bull) override;

    std::uint8_t gallopAway = 0;

private:
    GBullEvent* event_ = nullptr;
};

class GBullChargeMuletaImp : public GBullChargeImp {
public:
    void Start(GBullEvent& event, GFSMBullActions& actions) override;
    bool Update(GBullEvent& event, GFSMBullActions& actions) override;
    bool OnHornHit(GFSMBullActions& actions, j4Transform* bull) override;

    std::uint8_t approach = 0, fromRest = 0, hornsHit = 0;
    std::size_t lastSteeringStep = 0;
    // Starts at a fifth of the capote pass's 0.5, so the two approaches do not share one default.
    float approachDistance = 0.1f;

private:
    bool PassTest(GBullEvent& event);
    GBullEvent* event_ = nullptr;
};

class GBullChargeDeathImp : public GBullChargeImp {
public:
    void Start(GBullEvent& event, GFSMBullActions& actions) override;
    bool Update(GBullEvent& event, GFSMBullActions& actions) override;
    bool OnHornHit(GFSMBullActions& actions, j4Transform* bull) override;

    float waitTimer = 0.0f;
    std::uint8_t redo = 0, swordNear = 0, swordIn = 0, alignmentCheck = 0;
    std::uint32_t pendingCode = 0;

private:
    // Takes the event as an argument because this class, unlike the capote and muleta passes,
    // keeps no event pointer of its own.
    void SwordTest(GBullEvent& event);
};

class GBullChargeBanderillasImp : public GBullChargeImp {
public:
    void Start(GBullEvent& event, GFSMBullActions& actions) override;
    bool Update(GBullEvent& event, GFSMBullActions& actions) override;
    bool OnHornHit(GFSMBullActions& actions, j4Transform* bull) override;

    struct Stick {
        Vector3D hit{0.0f, 0.0f, 0.0f};
        j4Quaternion rotation = j4Quaternion::Identity;
        // Null means no banderilla of the bull is linked to this stick yet. The pointer is
        // borrowed, so the node must stay alive while it is set.
        j4Transform* node = nullptr;  // the bull's banderilla that took it
        j4Quaternion target = j4Quaternion::Identity;
        std::uint8_t easing = 0;
    };

    std::uint8_t approach = 0, forceEnd = 0, placementCheck = 0, hornsHit = 0;
    int placed = 0;
    std::uint32_t pendingCode = 0;
    // Index 0 is A and index 1 is B. Each has its own hit, target and easing flag, so one can
    // still be easing while the other is done.
    Stick sticks[2];  // A, B

private:
    void PlacementTest(GBullEvent& event);
    void Attach(GBullEvent& event, Stick& stick);
    GBullEvent* event_ = nullptr;
};

class GBullChargePicadorImp : public GBullChargeImp {
public:
    void Start(GBullEvent& event, GFSMBullActions& actions) override;
    bool Update(GBullEvent& event, GFSMBullActions& actions) override;
    // Ignores both arguments and returns true for every horn hit, so a hit changes nothing in this
    // object.
    bool OnHornHit(GFSMBullActions&, j4Transform*) override { return true; }
    // Only the horse's narrow object counts.
    void CheckBodyContact(GBullEvent& event) override;

    std::uint8_t contactMade = 0, touching = 0, lanceTouched = 0, pushing = 0, picaOver = 0, liftStarted = 0,
                 timeOver = 0;
    std::uint32_t pendingExtra = 0, picadorCode = 0;
    float contactTimer = 0.0f, pushTimer = 0.0f;
    int picaProgress = 0;
    Vector3D previousHead{0.0f, 0.0f, 0.0f};
    // Because it is held in the shape's own frame, the point follows the shape as it moves or
    // turns. Convert it before comparing it with a world position such as one taken from the bull.
    Vector3D picaPoint{0.0f, 0.0f, 0.0f};  // in the target shape's frame

private:
    void LanceTest(GBullEvent& event);
    void Send(GBullEvent& event, std::uint32_t code, const Vector3D& movement);
};

// The seven kinds, in the registry's order: picador, banderillas, boards,
// capote, braking capote, muleta, death.
void RegisterBullCharges();
