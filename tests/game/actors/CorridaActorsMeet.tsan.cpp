// The corrida with its real torero, bull and ring loaded from the generated
// data, where their rules meet: a veronica begun as the bull sets off takes
// it past the torero and scores; a capote charge whose bull meets the cloth
// disarms the torero; the president's avisos and the band's fanfares in the
// third tercio; the band's paso doble after five pases and half a minute;
// the bull that breaks off an attack, and the bull that only feints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4Transform.h"
#include "framework/GObserver.h"
#include "framework/GSubjectRegistry.h"
#include "game/bull/GBull.h"
#include "game/bull/GBullAI.h"
#include "game/bull/GBullContext.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCorridaRules.h"
#include "game/corrida/GPresident.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Viewport.h"
#include "game/torero/DAvezod.h"
#include "testkit/ActionEvents.h"
#include "testkit/CorridaRig.h"

namespace {

using testkit::CorridaRig;

CorridaRig::Options Real(const char* general)
{
    CorridaRig::Options options;
    options.realActors = true;
    options.ini = std::string("[GENERAL]\n") + general;
    return options;
}

// The fight events the bull sends, with the position each carried.
class BullHeard : public GObserver {
public:
    BullHeard()
    {
        for (std::uint32_t id = BULL_FIGHT_EXIT; id <= BULL_FIGHT_AT_GATE; ++id) {
            Observe(id);
        }
        Observe(TORERO_PASE_SCORED);
        Observe(TORERO_PASE_UNSCORED);
    }
    void Notify(const GEvent& event) override
    {
        ids.push_back(event.GetId());
        if (const auto* pase = dynamic_cast<const DAvezodBullFightEvent*>(&event)) {
            pases.push_back(pase->pase);
        }
        const auto* fight = dynamic_cast<const GBullBullFightEvent*>(&event);
        if (fight != nullptr && event.GetId() == BULL_FIGHT_CONTACT && bull != nullptr) {
            // The bull's side axis plus its forward axis at the moment.
            const Matrix4D& m = bull->WorldTransformMatrix;
            contacts.push_back({fight->position, {m.m[0] + m.m[8], m.m[1] + m.m[9], m.m[2] + m.m[10]}});
        }
    }
    int Count(std::uint32_t id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
    std::vector<std::uint32_t> ids;
    std::vector<std::int32_t> pases;  // of the torero's pase reports
    j4Transform* bull = nullptr;
    struct Contact {
        Vector3D position, axes;
    };
    std::vector<Contact> contacts;
};

// A torero event sent on the real torero's own subject.
void SendTorero(std::uint32_t id, std::int32_t pase, float distance = 0.0f, std::uint8_t result = 0)
{
    GSubject* torero = GSubjectRegistry::Instance().SourceOf(id);
    ASSERT_NE(torero, nullptr);
    DAvezodBullFightEvent event(torero, id);
    event.pase = pase;
    event.distance = distance;
    event.result = result;
    EXPECT_TRUE(SendEvent(event));
}

std::set<std::string> ActiveClips(GJ4AnimController* anim)
{
    std::set<std::string> names;
    j4AnimationManager* manager = anim != nullptr ? anim->GetManager() : nullptr;
    if (manager != nullptr && manager->ActiveArray != nullptr) {
        for (std::int32_t i = 0; i < manager->NumberClips; ++i) {
            j4ClipBase* clip = manager->GetClip(i);
            if (manager->ActiveArray[i] && clip != nullptr) {
                names.insert(clip->NodeName.Text());
            }
        }
    }
    return names;
}

const char* StateOf(GBull& bull)
{
    return bull.Controller() != nullptr && bull.Controller()->current != nullptr ? bull.Controller()->current->Name()
                                                                                   : "none";
}

// The corrida in its first tercio with the real actors; the bull out of the
// pen and standing `distance` in front of the torero, facing him.
struct FirstTercio {
    explicit FirstTercio(const char* general = "CHEATCODELEVEL=0\nTIME_TERCIO1=20\n") : rig(Real(general)) {}

    testing::AssertionResult Enter(float distance)
    {
        if (!rig.Start()) {
            return testing::AssertionFailure() << rig.quiet.Text();
        }
        if (!rig.RunUntilState(corrida::kStateTercio1)) {
            return testing::AssertionFailure() << "no first tercio";
        }
        torero = dynamic_cast<DAvezod*>(rig.fight->GetTorero());
        bull = dynamic_cast<GBull*>(rig.fight->GetBull());
        if (torero == nullptr || bull == nullptr) {
            return testing::AssertionFailure() << "not the real actors";
        }
        // The fight camera gives the player the torero, who waits in his
        // burladero; he steps out.
        if (!rig.fight->SetCameraMode(1, 3) || !testkit::SendAction(rig.logic, "T_WALK_RIGHT")) {
            return testing::AssertionFailure() << "the torero takes no action";
        }
        for (int frame = 0; frame < 4 * 60; ++frame) {
            rig.Frame();
        }
        j4Transform* matador = torero->GetMainObject()->GetNode();
        const Matrix4D& m = matador->WorldTransformMatrix;
        const float yaw = std::atan2(m.m[8], m.m[10]);
        const Vector3D at{m.m[12], 0.0f, m.m[14]};
        bull->GetNode()->SetTranslate({at.x + distance * std::sin(yaw), at.y, at.z + distance * std::cos(yaw)});
        bull->GetNode()->SetRotate({0.0f, yaw + 3.14159265f, 0.0f});
        // His moves start from his world matrix: drawn once before he is
        // let loose. The pen opened for him: he is active and out.
        rig.Frame();
        bull->Activate();
        bull->Stats()->out = 1;
        bull->Stats()->alert = 1;
        Stand();
        rig.Frame();
        return testing::AssertionSuccess();
    }

    // The bull's machine switched the way its decision switches it.
    void Switch(GFSMBullGenericState* state) { ChangeBullState(bull->Context(), state); }
    void Stand()
    {
        Switch(bull->Context().standing.get());
        Code(BULL_STAND);
    }
    // The code the bull's next frames start from, handed to the current
    // state as the bull's own frame hands it.
    void Code(std::uint32_t code)
    {
        bull->SetLastCode(code);
        bull->Blackboard()->SetCode(code);
    }
    void Dispatch(std::uint32_t code)
    {
        Code(code);
        bull->Controller()->Notify(*bull->Blackboard());
    }

    CorridaRig rig;
    DAvezod* torero = nullptr;
    GBull* bull = nullptr;
};

// --- the cloth --------------------------------------------------------------

// The player's veronica with the default keys (PAGE_DOWN then D for the
// right, DELETE then D for the left, D held) begun as the bull sets off at
// him ten metres or so away: the bull follows the cloth out to the pase's
// side and runs past the torero without touching him or the cloth, and the
// veronica (35) scores. A fresh bull brakes at the cloth; one that has had
// its early passes gallops through it.
TEST(CorridaActorsMeet, AVeronicaBegunAsTheBullSetsOffTakesItPastTheTorero)
{
    struct Case {
        float distance;
        const char* turn;
        float side;  // +1 the torero's right
        bool seasoned;  // past the passes at which he brakes
    } cases[] = {{10.0f, "PAGE_DOWN", 1.0f, false},
                 {12.0f, "DELETE", -1.0f, false},
                 {10.0f, "PAGE_DOWN", 1.0f, true},
                 {12.0f, "DELETE", -1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turn << (c.seasoned ? ", seasoned" : ", fresh"));
        FirstTercio fight;
        ASSERT_TRUE(fight.Enter(c.distance));
        if (c.seasoned) {
            fight.bull->Stats()->totalPasses = 10;
        }
        BullHeard heard;
        // He stands in his idle clip: he sets off at a walk or a trot.
        fight.bull->Context().currentClip = 0;
        fight.Switch(fight.bull->Context().attack.get());
        fight.Dispatch(BULL_ATTACK);
        ASSERT_STREQ(StateOf(*fight.bull), "Attack");

        const Matrix4D facing = fight.torero->GetMainObject()->GetNode()->WorldTransformMatrix;
        float closest = 1e9f;
        Vector3D last{};
        // Until a second after the pase is judged: the bull runs on past him.
        int after = 0;
        for (int frame = 0; frame < 6 * 60 && after < 60; ++frame) {
            after += heard.pases.empty() ? 0 : 1;
            fight.rig.keys.SetButton(c.turn, frame < 4);
            fight.rig.keys.SetButton("D", frame >= 5 && after == 0);
            fight.rig.Frame();
            // The bull's place on the torero's ground: across (his right) and
            // ahead.
            const float* b = fight.bull->GetNode()->WorldTransformMatrix.m;
            const float dx = b[12] - facing.m[12], dz = b[14] - facing.m[14];
            last = {dx * facing.m[0] + dz * facing.m[2], 0.0f, dx * facing.m[8] + dz * facing.m[10]};
            closest = std::min(closest, std::hypot(last.x, last.z));
        }
        fight.rig.keys.SetButton("D", false);
        EXPECT_EQ(heard.Count(BULL_FIGHT_CONTACT), 0);
        EXPECT_EQ(heard.Count(BULL_FIGHT_CLOTH_CONTACT), 0);
        EXPECT_EQ(heard.Count(TORERO_PASE_SCORED), 1);
        EXPECT_EQ(heard.pases, std::vector<std::int32_t>{35});
        EXPECT_EQ(fight.torero->GetLife(), 100);
        // Past him on the pase's side, never within the reach of its flanks.
        EXPECT_EQ(after, 60);
        EXPECT_GT(last.x * c.side, 1.0f);
        EXPECT_LT(last.z, 0.0f);
        EXPECT_GT(closest, 1.0f);
    }
}

// The torero opens a veronica only as the bull starts its capote charge
// from eight units out: the cloth is still going out when the bull comes in
// on his hands, its flank meets the cloth and the torero is disarmed.
TEST(CorridaActorsMeet, ACapoteChargeThatMeetsTheClothDisarmsTheTorero)
{
    FirstTercio fight;
    ASSERT_TRUE(fight.Enter(8.0f));
    BullHeard heard;
    ASSERT_TRUE(testkit::SendAction(fight.rig.logic, "T_VERONICA_RIGHT"));
    // The charge his attack ends in, started outside the brake window: the
    // capote charge.
    fight.bull->Blackboard()->brake = 0;
    fight.Dispatch(BULL_CHARGE);
    ASSERT_STREQ(StateOf(*fight.bull), "Charge");

    bool disarmed = false;
    std::string trail;
    for (int frame = 0; frame < 4 * 60 && !disarmed; ++frame) {
        fight.rig.Frame();
        const std::set<std::string> clips = ActiveClips(fight.torero->GetAnimController());
        disarmed = clips.count("Desarme_Right") + clips.count("Desarme_Left") != 0;
        trail = StateOf(*fight.bull);
    }
    EXPECT_EQ(heard.Count(BULL_FIGHT_CLOTH_CONTACT), 1) << trail;
    EXPECT_TRUE(disarmed) << "the torero plays no Desarme; the bull is " << trail;
    EXPECT_EQ(heard.Count(BULL_FIGHT_CONTACT), 0);
    EXPECT_EQ(fight.torero->GetLife(), 100) << "the cloth takes the charge, not the torero";
}

// --- the bull breaking off or feinting --------------------------------------

// An attack broken off: the ring hisses; the bull swerves away, its contact
// is reported with the side and forward axes, and does not hurt the torero,
// whom the attack no longer threatens; then it stands.
TEST(CorridaActorsMeet, AnAttackBrokenOffMakesTheRingHissAndHurtsNobody)
{
    FirstTercio fight;
    ASSERT_TRUE(fight.Enter(1.0f));
    BullHeard heard;
    heard.bull = fight.bull->GetNode();
    GAudience* audience = fight.rig.fight->GetBullRing()->GetAudience();
    ASSERT_NE(audience, nullptr);
    fight.Switch(fight.bull->Context().attack.get());
    fight.torero->Data().bullAttacking = 1;
    fight.Dispatch(BULL_ABORT);
    ASSERT_STREQ(StateOf(*fight.bull), "Aborting");
    EXPECT_EQ(heard.Count(BULL_FIGHT_ABORT), 1);
    EXPECT_FALSE(fight.torero->IsExposed());
    const int clip = fight.bull->Context().currentClip;
    EXPECT_TRUE(clip == 41 || clip == 42) << clip;

    std::vector<std::string> states;
    for (int frame = 0; frame < 5 * 60; ++frame) {
        fight.rig.Frame();
        if (states.empty() || states.back() != StateOf(*fight.bull)) {
            states.push_back(StateOf(*fight.bull));
        }
        if (states.back() == std::string("Standing")) {
            break;
        }
    }
    EXPECT_EQ(audience->GetState(), GAudience::kStateHissing);
    ASSERT_EQ(heard.contacts.size(), 1u) << "the bull stands on the torero";
    const BullHeard::Contact& contact = heard.contacts[0];
    EXPECT_NEAR(contact.position.x, contact.axes.x, 1e-5f);
    EXPECT_NEAR(contact.position.y, contact.axes.y, 1e-5f);
    EXPECT_NEAR(contact.position.z, contact.axes.z, 1e-5f);
    EXPECT_EQ(fight.torero->GetLife(), 100);
    EXPECT_EQ(states.back(), "Standing");
    EXPECT_EQ(fight.rig.fight->GetState(), corrida::kStateTercio1);
}

// A bull standing with the torero twelve units off, straight ahead, that
// chooses to feint (the decision's draw is its own test's): it plays its
// feint, stands again, and nothing reaches the corrida or the torero.
TEST(CorridaActorsMeet, ABullThatFeintsAtTheToreroStandsAgain)
{
    FirstTercio fight;
    ASSERT_TRUE(fight.Enter(12.5f));
    BullHeard heard;
    ASSERT_TRUE(fight.bull->ShouldThreaten());
    fight.Stand();
    fight.Dispatch(BULL_THREATEN);
    ASSERT_STREQ(StateOf(*fight.bull), "Threating");
    EXPECT_EQ(fight.bull->Context().currentClip, 40) << "Bull_Amago";
    std::vector<std::string> states = {"Threating"};
    int frames = 0;
    for (; frames < 6 * 60 && states.back() == "Threating"; ++frames) {
        fight.rig.Frame();
        if (states.back() != StateOf(*fight.bull)) {
            states.push_back(StateOf(*fight.bull));
        }
    }
    ASSERT_EQ(states.size(), 2u) << frames;
    EXPECT_EQ(states[1], "Standing");
    EXPECT_GT(frames, 10) << "the feint plays out";
    EXPECT_TRUE(heard.ids.empty());
    EXPECT_EQ(fight.torero->GetLife(), 100);
    EXPECT_EQ(fight.rig.fight->GetState(), corrida::kStateTercio1);
}

// --- the third tercio: avisos and the band ----------------------------------

// The third tercio of a corrida whose first two pass at once.
struct ThirdTercio {
    explicit ThirdTercio(const char* minutes)
        : rig(Real((std::string("CHEATCODELEVEL=3\nTIME_TERCIO1=0.01\nTIME_TERCIO2=0.01\nTIME_TERCIO3=") + minutes +
                    "\n")
                       .c_str()))
    {
    }
    testing::AssertionResult Enter()
    {
        if (!rig.Start()) {
            return testing::AssertionFailure() << rig.quiet.Text();
        }
        if (!rig.RunUntilState(corrida::kStateTercio3, 20000)) {
            return testing::AssertionFailure() << "no third tercio";
        }
        ring = rig.fight->GetBullRing();
        return ring != nullptr ? testing::AssertionSuccess() : testing::AssertionFailure() << "no ring";
    }
    float Percent() const { return rig.fight->GetClock().GetPercent(3); }
    // Moves the corrida's clocks on by ms before the next frame.
    void Skip(std::uint32_t ms) { rig.now += ms; }

    CorridaRig rig;
    GBullRing* ring = nullptr;
};

// The president shows his shawl at 69, 79 and 89 % and the band answers
// with a fanfare a point later, unless the bull is killed first.
TEST(CorridaActorsMeet, AvisosComeUntilTheBullIsKilled)
{
    struct Case {
        float killAt;  // percent; from 100 on, no kill
        int avisos;
    } cases[] = {{200.0f, 3}, {75.0f, 1}, {50.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killAt);
        ThirdTercio third("1");
        ASSERT_TRUE(third.Enter());
        GPresident* president = third.ring->GetPresident();
        GOrchestra* band = third.ring->GetOrchestra();
        int shawls = 0, fanfares = 0;
        bool killed = false;
        std::int32_t presidentWas = president->GetState(), bandWas = band->GetState();
        // 60 s of tercio: the frames around each mark, the rest skipped.
        std::vector<float> marks = {69.0f, 79.0f, 89.0f};
        if (c.killAt < 100.0f) {
            marks.push_back(c.killAt);
        }
        std::sort(marks.begin(), marks.end());
        for (float mark : marks) {
            if (third.Percent() < mark - 1.0f) {
                third.Skip(static_cast<std::uint32_t>((mark - 1.0f - third.Percent()) * 600.0f));
            }
            for (int frame = 0; frame < 400 && third.Percent() < mark + 2.0f; ++frame) {
                if (!killed && third.Percent() >= c.killAt) {
                    SendTorero(TORERO_PASE_SCORED, 70, 0.5f);
                    killed = true;
                }
                third.rig.Frame();
                shawls += president->GetState() == 2 && presidentWas != 2;
                fanfares += band->GetState() == 4 && bandWas != 4;
                presidentWas = president->GetState();
                bandWas = band->GetState();
            }
        }
        EXPECT_EQ(third.rig.fight->GetState(), corrida::kStateTercio3);
        EXPECT_EQ(shawls, c.avisos);
        EXPECT_EQ(fanfares, c.avisos);
    }
}

// Five scored pases in the third tercio bring a paso doble when half a
// minute has passed since the last; never once the kill has begun.
TEST(CorridaActorsMeet, TheBandPlaysAPasoDobleAfterFivePasesAndHalfAMinute)
{
    ThirdTercio third("10");
    ASSERT_TRUE(third.Enter());
    GOrchestra* band = third.ring->GetOrchestra();
    auto pases = [&](int n) {
        for (int i = 0; i < n; ++i) {
            SendTorero(TORERO_PASE_SCORED, 72, 1.5f);
        }
        third.rig.Frame();
    };
    auto pasoDoble = [&] {
        return band->GetState() == 3 && band->Sound() >= 0x100003 && band->Sound() <= 0x100009 &&
               third.rig.sounds.IsPlaying(band->Sound());
    };
    auto quiet = [&] {
        third.rig.sounds.StopAll();
        for (int i = 0; i < 3; ++i) {
            third.rig.Frame();
        }
        ASSERT_EQ(band->GetState(), 1);
    };
    // Whatever the band played or its clock held from the first tercios:
    // silence, and half a minute on.
    quiet();
    third.Skip(31000);
    pases(4);
    EXPECT_FALSE(pasoDoble()) << "four pases";
    pases(1);
    EXPECT_TRUE(pasoDoble()) << "the fifth pase";
    EXPECT_TRUE(third.rig.ViewportAt(4)->IsVisible()) << "the band close up";
    quiet();

    // Five more at once: the band's clock has just been set back.
    pases(5);
    EXPECT_FALSE(pasoDoble()) << "too soon";
    // The count started again with those five.
    third.Skip(31000);
    pases(4);
    EXPECT_FALSE(pasoDoble());
    pases(1);
    EXPECT_TRUE(pasoDoble());
    quiet();

    // Once the kill has begun the band keeps quiet.
    SendTorero(TORERO_KILL_RESULT, 0, 0.0f, 1);
    SendTorero(TORERO_KILL_RESULT, 0, 0.0f, 0);
    third.Skip(31000);
    pases(5);
    EXPECT_FALSE(pasoDoble()) << "after the kill began";
}

}  // namespace
