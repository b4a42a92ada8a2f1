// The bull on the generated data, headless: it leaves the pen, wanders,
// stands, and attacks a torero who walks up to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/j4Transform.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "game/bull/GBullAI.h"
#include "game/bull/GBullChargeImp.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "testkit/BullArena.h"

namespace {

// Records the fight events the bull sends.
class FightLog : public GObserver {
public:
    // Observes the twelve consecutive ids 0x400000 to 0x40000B, both ends included; a fight event
    // numbered outside that range would not be counted.
    FightLog()
    {
        for (std::uint32_t id = 0x400000; id <= 0x40000B; ++id) {
            Observe(id);
        }
    }
    void Notify(const GEvent& event) override { ids.push_back(event.GetId()); }
    int Count(std::uint32_t id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
    std::vector<std::uint32_t> ids;
};

// A charge that ends at once with the bull standing.
class InstantCharge : public GBullChargeImp {
public:
    void Start(GBullEvent&, GFSMBullActions&) override { steps = {0}; }
    // Returning true on the first call finishes the charge, and the code left in the event asks
    // for standing. The test can then check the way into a charge without depending on how a real
    // one runs.
    bool Update(GBullEvent& event, GFSMBullActions&) override
    {
        event.SetCode(BULL_STAND);
        return true;
    }
    bool OnHornHit(GFSMBullActions&, j4Transform*) override { return true; }
};

// Gives "none" while there is no controller or no current state, so the frame loops need no null
// checks of their own.
const char* StateName(GBull& bull)
{
    return bull.Controller() != nullptr && bull.Controller()->current != nullptr ? bull.Controller()->current->Name()
                                                                                   : "none";
}

TEST(GBullRun, LeavesThePenWandersStandsAndAttacksTheTorero)
{
    testkit::BullArena arena(7);
    ASSERT_TRUE(arena.Loaded()) << arena.Bull().LoadError();
    // After the bull's charge state registered the real strategies.
    for (const char* name : {"GBullChargeCapoteImp", "GBullChargeCapoteStrongImp"}) {
        GBullChargeFactory::Instance().Register(name, [] { return std::make_unique<InstantCharge>(); });
    }
    FightLog log;
    ASSERT_TRUE(arena.Complete(0.0f, -15.0f, 0.0f));
    GBull& bull = arena.Bull();
    bull.Activate();

    auto* leg = static_cast<j4Transform*>(arena.Scene().FindNode("Pata_FL"));
    ASSERT_NE(leg, nullptr);
    float swing = 0.0f;
    std::vector<std::string> states;
    int exitFrame = -1;
    bool stood = false;
    for (int frame = 0; frame < 60 * 60 && !stood; ++frame) {
        arena.Step();
        const std::string state = StateName(bull);
        // Only changes are stored, so the trail printed on failure lists the states in order
        // without a repeat for every frame.
        if (states.empty() || states.back() != state) {
            states.push_back(state);
        }
        if (exitFrame < 0 && log.Count(BULL_FIGHT_EXIT) == 1) {
            exitFrame = frame;
        }
        // A Standing seen before the exit event does not count, since exitFrame is still -1 then.
        stood = exitFrame >= 0 && state == "Standing";
        swing = std::max(swing, std::fabs(leg->Rotate.x));
        const Matrix4D& m = bull.GetNode()->WorldTransformMatrix;
        ASSERT_TRUE(std::isfinite(m.m[12]) && std::isfinite(m.m[14])) << frame;
        // Elements 12 and 14 are the world x and z, so the hypotenuse is the bull's distance from
        // the origin; checking each frame names the first one outside.
        ASSERT_LT(std::hypot(m.m[12], m.m[14]), testkit::BullArena::kRingRadius) << "frame " << frame;
    }
    std::string trail;
    for (const std::string& s : states) {
        trail += s + " ";
    }
    EXPECT_GE(exitFrame, 0) << trail;
    EXPECT_EQ(log.Count(BULL_FIGHT_EXIT), 1) << trail;
    EXPECT_TRUE(stood) << trail;
    // The line before prints the trail; this one stops the test, because the second half needs a
    // bull that has left the pen and stands.
    ASSERT_TRUE(stood);
    EXPECT_GT(swing, 0.1f) << "the walking clips swing the legs";
    EXPECT_EQ(bull.Stats()->out, 1);
    EXPECT_EQ(bull.Stats()->alert, 1);

    // The torero walks up to 10 units, 45 degrees off the bull's heading.
    const Matrix4D& m = bull.GetNode()->WorldTransformMatrix;
    const float heading = std::atan2(m.m[8], m.m[10]);
    // Adding pi / 4 turns to the bull's left, as a heading of 0 faces +z and grows toward +x. A
    // bull at the origin with heading 0 gets its torero at about (7.07, 7.07).
    const float off = heading + 0.785398f;
    arena.PlaceTorero(m.m[12] + 10.0f * std::sin(off), m.m[14] + 10.0f * std::cos(off));
    std::vector<std::string> attack;
    std::vector<int> clips;
    bool charged = false;
    for (int frame = 0; frame < 60 * 30 && !charged; ++frame) {
        arena.Step();
        const std::string state = StateName(bull);
        if (attack.empty() || attack.back() != state) {
            attack.push_back(state);
        }
        const int clip = bull.Context().currentClip;
        // Clips are gathered in Attack alone, so the first entry is the first clip seen in that
        // state.
        if (state == "Attack" && (clips.empty() || clips.back() != clip)) {
            clips.push_back(clip);
        }
        // The instant charge may be over before StateName can see it, so a return to Standing
        // after an Attack counts too. Standing, Attack, Standing has three entries and passes; the
        // opening Standing alone does not.
        charged = state == "Charge" || (attack.size() > 2 && state == "Standing" &&
                                        std::find(attack.begin(), attack.end(), "Attack") != attack.end());
    }
    trail.clear();
    for (const std::string& s : attack) {
        trail += s + " ";
    }
    float seen = -1;
    // Asked only for the failure message below; no check rests on it.
    const bool sees = bull.CanSeeTarget(1, seen);
    ASSERT_TRUE(charged) << trail << " sight " << bull.Stats()->sightDistance << " bravery " << bull.Stats()->bravery
                         << " fov " << bull.Stats()->fieldOfView << " alert " << int(bull.Stats()->alert) << " moving "
                         << bull.IsMovementAllowed() << " sees " << sees << " at " << seen << " code " << std::hex
                         << bull.LastCode();
    // Turned left toward the torero (in place, or walking, trotting or
    // galloping by the clip it came from), then ran at him.
    ASSERT_FALSE(clips.empty());
    const int leftTurns[] = {18, 14, 20, 24};
    EXPECT_NE(std::find(std::begin(leftTurns), std::end(leftTurns), clips.front()), std::end(leftTurns))
        << clips.front();
    // The gallop may come at any place in the sequence, whereas the turn has to be the first clip.
    EXPECT_NE(std::find(clips.begin(), clips.end(), 9), clips.end()) << "no gallop";
    // Calling front() on an empty list is undefined, so emptiness has to stop the test first.
    ASSERT_FALSE(arena.Torero().AttackingCalls().empty());
    EXPECT_TRUE(arena.Torero().AttackingCalls().front());
}

}  // namespace
