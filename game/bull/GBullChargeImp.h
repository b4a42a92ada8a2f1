#pragma once
// GBullChargeImp: the common base of the seven charge strategies, with the
// drivers the Charge state calls (Begin on entry, Run every frame), and the
// registry GBullChargeFactory that makes a strategy from its class name.
// SelectChargeKind picks the kind (0-6) of a charge from the blackboard.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GBullEvent;
class GFSMBullActions;
class j4Transform;

class GBullChargeImp {
public:
    virtual ~GBullChargeImp() = default;

    // Sets the first steps, flags and collision categories.
    virtual void Start(GBullEvent& event, GFSMBullActions& actions) = 0;
    // One frame; true when the charge is over (the next code is in the event).
    virtual bool Update(GBullEvent& event, GFSMBullActions& actions) = 0;
    // The horns reached an obstacle.
    virtual bool OnHornHit(GFSMBullActions& actions, j4Transform* bull) = 0;
    virtual void PlayStep(GBullEvent& event, GFSMBullActions& actions);
    virtual void CheckBodyContact(GBullEvent& event);

    void Begin(GBullEvent& event, GFSMBullActions& actions);
    bool Run(GBullEvent& event, GFSMBullActions& actions);

    // The common patterns of the strategies.
    // The current step as a repeated step turning by steering; true when it ends.
    bool AdvanceStep(GBullEvent& event, float steering);
    // How often the turn clip repeats toward the ring centre (1 when it does
    // not loop); draws from the bull's generator.
    int TurnRepetitions(GBullEvent& event, int clip);
    // The steps after the current one give way to clip, which becomes current.
    void ReplacePlan(int clip, int repetitionCount);
    // Whether the bull goes for another pass (false once the body check is off).
    bool RepeatRoll(GBullEvent& event);
    // The clip row's forward motion per second (0 for an unknown row).
    static float ForwardRate(GBullEvent& event, int clip);

    std::vector<int> steps;
    std::size_t stepIndex = 0;
    int repetitions = 0;
    std::uint8_t side = 0;
    std::uint8_t stepStart = 0, hornHitHandled = 0, bodyCheck = 0, secondChance = 0, bodyContact = 0;
    float hornLookAhead = 3.0f;
    int currentClip = 0, clipAtEntry = 0, previousClip = 0;
};

// The Charge state's kind list, index order.
inline constexpr const char* kBullChargeClassNames[7] = {
    "GBullChargeCapoteImp",      "GBullChargeCapoteStrongImp", "GBullChargePicadorImp", "GBullChargeBanderillasImp",
    "GBullChargeMuletaImp",      "GBullChargeDeathImp",        "GBullChargeBoardsImp",
};

class GBullChargeFactory {
public:
    // The caller owns what a creator makes.
    using Creator = std::function<std::unique_ptr<GBullChargeImp>()>;

    static GBullChargeFactory& Instance();

    // Replaces an earlier creator of that name.
    void Register(const std::string& name, Creator creator);
    // Null for an unknown name.
    std::unique_ptr<GBullChargeImp> Create(const std::string& name) const;
    bool Has(const std::string& name) const { return creators_.count(name) != 0; }

private:
    std::map<std::string, Creator> creators_;
};

// The kind of charge (index of kBullChargeClassNames); calls the torero's
// SetBullAttacking(true) in the muleta phase.
int SelectChargeKind(GBullEvent& event);
// Every object of every record of that category takes the flag.
void EnableCollisionCategory(GBullEvent& event, std::uint32_t category, bool enabled);
