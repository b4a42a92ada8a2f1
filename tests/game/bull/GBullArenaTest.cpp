// The charges on the generated bull in a headless ring, driven only through
// the calls the corrida and the torero make: each scenario is checked by the
// bull's codes, its states and the events it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "game/bull/GBullAI.h"
#include "game/bull/GBullCharges.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/GBanderillas.h"
#include "gamedata/GameData.h"
#include "gamedata/SceneKit.h"
#include "gamedata/Torero.h"
#include "tools/tables/GameDataOptions.h"
#include "testkit/BullArena.h"

namespace {

constexpr float kPi = 3.14159265f;

// The arena with the trail of the bull's states and of the codes it decided,
// each change kept once.
struct Ring {
    explicit Ring(std::uint32_t seed = 7) : arena(seed) {}

    GBull& bull() { return arena.Bull(); }
    std::string State()
    {
        GBullAI* ai = bull().Controller();
        return ai != nullptr && ai->current != nullptr ? ai->current->Name() : "none";
    }
    std::uint32_t Code() { return bull().Blackboard()->GetCode(); }

    // Samples after the step, so a state that is entered and left within one step does not reach
    // the trail. Runs of the same value are stored once: Standing, Standing, Attack gives two
    // entries. ASSERT_TRUE needs a void function and leaves just this one when it fails; a
    // caller's loop goes on.
    void Frame()
    {
        arena.Step();
        const std::string state = State();
        if (states.empty() || states.back() != state) {
            states.push_back(state);
        }
        if (codes.empty() || codes.back() != bull().LastCode()) {
            codes.push_back(bull().LastCode());
        }
        const Matrix4D& m = bull().GetNode()->WorldTransformMatrix;
        ASSERT_TRUE(std::isfinite(m.m[12]) && std::isfinite(m.m[14]));
    }
    // Frames until done() (true) or the limit (false); each() runs first.
    bool RunUntil(int frames, const std::function<bool()>& done, const std::function<void()>& each = {})
    {
        // done() is looked at after a frame, so with a positive limit at least one frame runs even
        // if it holds already. A done() that always returns false makes this a plain run of the
        // given number of frames.
        for (int f = 0; f < frames; ++f) {
            if (each) {
                each();
            }
            Frame();
            if (done()) {
                return true;
            }
        }
        return false;
    }
    bool Saw(const char* state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
    bool SawCode(std::uint32_t code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    std::string Trail() const
    {
        std::string s;
        for (const std::string& state : states) {
            s += state + " ";
        }
        return s;
    }

    // A fresh bull out of the pen and standing.
    bool OutAndStanding()
    {
        if (!arena.Loaded() || !arena.Complete(0.0f, -15.0f, 0.0f)) {
            return false;
        }
        bull().Activate();
        // Standing alone does not show that the bull has left the pen, so the exit event is asked
        // for too. The count must be exactly 1: a second exit event would make this run into the
        // limit of 3600 frames.
        return RunUntil(60 * 60, [&] { return log.Count(BULL_FIGHT_EXIT) == 1 && State() == "Standing"; });
    }
    // The torero walks up 10 units ahead, 45 degrees to the left, until the
    // bull goes for him.
    bool Attacked()
    {
        const Vector3D p = testkit::GroundOf(bull().GetNode());
        const Vector3D h = testkit::HeadingOf(bull().GetNode());
        const float c = std::cos(0.785398f), s = std::sin(0.785398f);
        // Turns the heading by 45 degrees about the vertical. With a heading of (0, 1) in x and z
        // it gives (0.707, 0.707), so the torero stands about 7.07 away along each axis.
        const Vector3D toward{h.x * c + h.z * s, 0.0f, -h.x * s + h.z * c};
        arena.PlaceTorero(p.x + 10.0f * toward.x, p.z + 10.0f * toward.z);
        return RunUntil(60 * 30, [&] { return State() == "Attack"; });
    }

    testkit::BullArena arena;
    testkit::BullFightLog log;
    std::vector<std::string> states;
    std::vector<std::uint32_t> codes;
};

// Follows one charge from the capote to the contact. The strategy may be either of two kinds, so
// the checks branch on its class, which must also agree with the brake value on the blackboard.
// Once the torero is moved into the path, the charge has to end in one contact and a fixed move,
// with the torero no longer marked as under attack.
TEST(GBullArena, FreshBullChargesTheCapoteAndTakesTheToreroInItsPath)
{
    Ring ring;
    ASSERT_TRUE(ring.arena.Loaded()) << ring.bull().LoadError();
    ASSERT_TRUE(ring.OutAndStanding()) << ring.Trail();
    EXPECT_EQ(ring.log.ids.front(), BULL_FIGHT_EXIT);
    ASSERT_TRUE(ring.Attacked()) << ring.Trail();
    ASSERT_TRUE(ring.RunUntil(60 * 20, [&] { return ring.State() == "Charge"; })) << ring.Trail();

    // Plain or braking, as the brake window fell.
    GBullChargeImp* strategy = ring.bull().Context().charge->Strategy();
    ASSERT_NE(strategy, nullptr);
    // The class of the strategy decides which first step is expected below: 33 for the strong one,
    // 36 or 37 for the other.
    const bool braking = dynamic_cast<GBullChargeCapoteStrongImp*>(strategy) != nullptr;
    EXPECT_TRUE(braking || dynamic_cast<GBullChargeCapoteImp*>(strategy) != nullptr);
    if (braking) {
        EXPECT_EQ(strategy->steps[0], 33);
    } else {
        EXPECT_TRUE(strategy->steps[0] == 36 || strategy->steps[0] == 37) << strategy->steps[0];
    }
    EXPECT_EQ(ring.bull().Blackboard()->brake != 0, braking);

    // The torero steps into its path, 2.5 ahead of the horns.
    j4Transform* bullNode = ring.bull().GetNode();
    const Vector3D head = testkit::GroundOf(ring.bull().GetHeadNode());
    const Vector3D h = testkit::HeadingOf(bullNode);
    ring.arena.ToreroBody()->SetTranslate({head.x + 2.5f * h.x, 0.0f, head.z + 2.5f * h.z});
    ring.arena.RefreshWorld();
    ASSERT_TRUE(ring.RunUntil(60 * 20, [&] { return ring.State() != "Charge"; })) << ring.Trail();
    EXPECT_EQ(ring.log.Count(BULL_FIGHT_CONTACT), 1);
    EXPECT_EQ(ring.Code(), BULL_FIXED_MOVE);
    EXPECT_EQ(ring.State(), "FixedMove") << ring.Trail();
    EXPECT_FALSE(ring.arena.Torero().IsBullAttacking());
}

// Leads the bull to phase 2, lets it charge to its death and then checks that it stays dead. The
// sword does not follow a fixed path: it is set anew before each frame of the charge, from the
// shape it has to hit and from how far the death strategy has got.
TEST(GBullArena, KillInTheMuletaTercio)
{
    Ring ring;
    ASSERT_TRUE(ring.arena.Loaded()) << ring.bull().LoadError();
    ASSERT_TRUE(ring.OutAndStanding()) << ring.Trail();
    GBull& bull = ring.bull();
    bull.AdvanceTercio();
    bull.AdvanceTercio();
    EXPECT_EQ(bull.Stats()->phase, 2);
    // The tercio's fixed move, then standing again.
    ASSERT_TRUE(ring.RunUntil(60 * 60, [&] { return ring.Saw("FixedMove") && ring.State() == "Standing"; }))
        << ring.Trail();

    // The sword: a transform with a blade along its forward axis, category 70.
    gamedata::GraphKit kit(*ring.arena.Scene().graph);
    auto* sword = kit.Add<j4Transform>("Estoque");
    auto* blade = kit.Add<j4Mesh>("Estoque_Blade", sword);
    // One thin triangle, 0.8 long with its apex at the sword's origin. The blade runs along +z
    // from there, so the origin is the end that stays behind when the sword is turned toward the
    // bull.
    blade->Allocate(3, 1);
    const Vector3D points[3] = {{0, 0, 0}, {0, 0.02f, 0.8f}, {0, -0.02f, 0.8f}};
    blade->SetVertexPositions(points, 3);
    blade->ComputeBounds();
    const std::uint32_t triangle[3] = {0, 1, 2};
    blade->SetIndexListCount(1);
    blade->AllocateIndexList(3, 0);
    blade->SetIndexList(triangle, 0, 3);
    // Parked 10 below the ground until thrust moves it, so it cannot touch the bull while the
    // scene is being arranged.
    sword->SetTranslate({0.0f, -10.0f, 0.0f});
    GJ4ObjBase swordObject(sword);
    ASSERT_TRUE(bull.AddCollisionObject(&swordObject, 70));

    // Bull and torero face each other, the torero 2.9 from the head, his
    // lure within reach.
    j4Transform* bullNode = bull.GetNode();
    const Vector3D head = testkit::GroundOf(bull.GetHeadNode());
    const Vector3D h = testkit::HeadingOf(bullNode);
    j4Transform* body = ring.arena.ToreroBody();
    body->SetTranslate({head.x + 2.9f * h.x, 0.0f, head.z + 2.9f * h.z});
    body->SetRotate({0.0f, bullNode->Rotate.y + kPi, 0.0f});
    ring.arena.ToreroLure()->SetTranslate({head.x + 0.2f * h.x, 0.9f, head.z + 0.2f * h.z});
    ring.arena.RefreshWorld();
    bull.SelectTarget(4);
    ring.Frame();
    // A single frame has been run since SelectTarget, and it must bring both the decision and the
    // change to Charge.
    EXPECT_TRUE(ring.SawCode(BULL_DIE));
    ASSERT_EQ(ring.State(), "Charge") << ring.Trail();
    GBullChargeImp* strategy = bull.Context().charge->Strategy();
    // thrust reads swordNear through this pointer. It runs before a frame, and the loop ends as
    // soon as the state is no longer Charge, so the strategy is read just while it is the current
    // one.
    auto* death = dynamic_cast<GBullChargeDeathImp*>(strategy);
    ASSERT_NE(death, nullptr);

    // The sword comes at the target shape from the torero's side: near, then in.
    j4Transform* shape = bull.Blackboard()->banderillasTargetShape;
    ASSERT_NE(shape, nullptr);
    auto thrust = [&] {
        const Matrix4D& m = shape->WorldTransformMatrix;
        const Vector3D d = testkit::HeadingOf(bullNode);
        // The sword lies in front of the shape with its blade pointing back at it. At 1.1 the far
        // end of the 0.8 blade stops 0.3 short of the shape's origin; once swordNear is set, 0.4
        // carries it 0.4 past.
        const float back = death->swordNear != 0 ? 0.4f : 1.1f;
        sword->SetTranslate({m.m[12] + back * d.x, m.m[13], m.m[14] + back * d.z});
        sword->SetRotate({0.0f, bullNode->Rotate.y + kPi, 0.0f});
        ring.arena.RefreshWorld();
    };
    ASSERT_TRUE(ring.RunUntil(60 * 10, [&] { return ring.State() != "Charge"; }, thrust)) << ring.Trail();
    EXPECT_EQ(ring.log.Count(BULL_FIGHT_SWORD_IN), 1);
    EXPECT_EQ(ring.log.Count(BULL_FIGHT_SWORD_MISSED), 0);
    EXPECT_EQ(ring.State(), "Dying") << ring.Trail();

    ASSERT_TRUE(ring.RunUntil(60 * 30, [&] { return ring.Code() == BULL_DEAD; })) << ring.Trail();
    // Taken at the moment of death and compared after 120 more frames: the trail must not have
    // grown, while the frame counter still goes up by 120, which shows that the bull was being
    // stepped and made no further change of state.
    const std::size_t states = ring.states.size();
    const std::uint32_t frames = bull.FrameCount();
    ring.RunUntil(120, [] { return false; });
    EXPECT_EQ(ring.log.Count(BULL_FIGHT_DEAD), 1);
    EXPECT_EQ(ring.Code(), BULL_DEAD) << "no decision after death";
    EXPECT_EQ(bull.LastCode(), BULL_DEAD);
    EXPECT_EQ(ring.states.size(), states) << ring.Trail();
    EXPECT_EQ(bull.FrameCount(), frames + 120);
}

// Stands in for the picador: logs the codes, answers each with its strength
// and moves the horse by the bull's push, so the horns stay on it.
class Picador : public GObserver {
public:
    Picador(float strength, j4Transform* horse) : strength(strength), horse(horse)
    {
        // Six ids, 0x800000 to 0x800005, all read as GBullPicadorEvent in Notify; the cast there
        // is unchecked, so an id with another kind of event must not be added.
        for (std::uint32_t id = 0x800000; id <= 0x800005; ++id) {
            Observe(id);
        }
    }
    void Notify(const GEvent& event) override
    {
        const auto& e = static_cast<const GBullPicadorEvent&>(event);
        codes.push_back(e.GetId());
        progress.push_back(e.picaProgress);
        // The answer is written into the event itself, so it has to be given before Notify
        // returns.
        e.SetPicaStrength(strength);
        const Vector3D t = horse->Translate;
        horse->SetTranslate({t.x + e.push.x, t.y, t.z + e.push.z});
    }
    int Count(std::uint32_t id) const { return static_cast<int>(std::count(codes.begin(), codes.end(), id)); }
    float strength;
    j4Transform* horse;
    std::vector<std::uint32_t> codes;
    std::vector<int> progress;
};

// Builds a closed box mesh from two opposite corners, for use as a collision body. low must be the
// smaller corner on each axis to keep the triangles facing outward.
j4Mesh* Box(gamedata::GraphKit& kit, const char* name, j4HierarchyBase* parent, Vector3D low, Vector3D high)
{
    auto* mesh = kit.Add<j4Mesh>(name, parent);
    mesh->Allocate(8, 1);
    Vector3D corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
        // therefore high x, low y, high z.
        corners[i] = {(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
    }
    mesh->SetVertexPositions(corners, 8);
    mesh->ComputeBounds();
    // Two triangles a side, wound so that by the right-hand rule the normals point outward; 0, 2,
    // 1 faces -z.
    const std::uint32_t t[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(36, 0);
    mesh->SetIndexList(t, 0, 36);
    return mesh;
}

// Gives the bull a second target, the horse, and follows it to the end of the pica. The torero is
// moved away and the lance stays underground while the bull makes for the horse; after the contact
// the lance is held in the shape, and the picador's log shows the exchange from the first contact
// to the step back.
TEST(GBullArena, StandingBullTakesThePicadorAndChargesTheHorse)
{
    Ring ring;
    ASSERT_TRUE(ring.arena.Loaded()) << ring.bull().LoadError();
    ASSERT_TRUE(ring.OutAndStanding()) << ring.Trail();
    GBull& bull = ring.bull();
    j4Transform* bullNode = bull.GetNode();

    // The horse 7 ahead of the bull: its body, the rider as the lure, the
    // narrow collision object (20) and the lance tip (40), kept out of the
    // way until the bull reaches the horse.
    const Vector3D p = testkit::GroundOf(bullNode);
    const Vector3D h = testkit::HeadingOf(bullNode);
    gamedata::GraphKit kit(*ring.arena.Scene().graph);
    auto* horse = kit.Add<j4Transform>("Picador_Main");
    auto* rider = kit.Add<j4Transform>("Picador", horse);
    rider->SetTranslate({0.0f, 1.5f, 0.0f});
    auto* narrow = kit.Add<j4Transform>("Picador_Collision_Narrow", horse);
    Box(kit, "Picador_Collision_NarrowShape", narrow, {-0.25f, 0.8f, -0.25f}, {0.25f, 1.8f, 0.25f});
    auto* lance = kit.Add<j4Transform>("Puya");
    Box(kit, "PuyaShape", lance, {-0.02f, 0.0f, -0.02f}, {0.02f, 0.6f, 0.02f});
    lance->SetTranslate({0.0f, -10.0f, 0.0f});
    horse->SetTranslate({p.x + 7.0f * h.x, 0.0f, p.z + 7.0f * h.z});
    // The torero out of sight behind the bull.
    ring.arena.PlaceTorero(std::clamp(p.x - 12.0f * h.x, -18.0f, 18.0f), std::clamp(p.z - 12.0f * h.z, -18.0f, 18.0f));
    ring.arena.RefreshWorld();
    GJ4ObjBase horseObject(horse), riderObject(rider), narrowObject(narrow), lanceObject(lance);
    ASSERT_TRUE(bull.RegisterTarget(&horseObject, &riderObject, 2));
    ASSERT_TRUE(bull.AddCollisionObject(&narrowObject, 20));
    ASSERT_TRUE(bull.AddCollisionObject(&lanceObject, 40));

    // The picador rides out: the standing bull takes him as its target.
    bull.DisableMovement();
    // Runs exactly 30 frames; by then the bull must have changed its target but not its state.
    ring.RunUntil(30, [] { return false; });
    EXPECT_EQ(ring.State(), "Standing") << ring.Trail();
    EXPECT_EQ(bull.Blackboard()->targetKind, 2u);
    EXPECT_EQ(bull.Blackboard()->targetBody, horse);

    Picador picador(0.4f, horse);
    ASSERT_TRUE(ring.RunUntil(60 * 30, [&] { return ring.State() == "Attack"; }, [&] { bull.SelectTarget(2); }))
        << ring.Trail();
    ASSERT_TRUE(ring.RunUntil(60 * 20, [&] { return ring.State() == "Charge"; })) << ring.Trail();
    auto* charge = dynamic_cast<GBullChargePicadorImp*>(bull.Context().charge->Strategy());
    ASSERT_NE(charge, nullptr);

    // Once the horns are on the horse the lance is in the target shape, 0.1
    // under its middle.
    j4Transform* shape = bull.Blackboard()->banderillasTargetShape;
    auto lancing = [&] {
        // Until then the lance stays parked underground. Afterwards it is set again before each
        // frame because the shape moves with the bull; from 0.45 under the shape's origin the 0.6
        // long lance reaches 0.15 above it.
        if (charge->contactMade != 0) {
            const Matrix4D& m = shape->WorldTransformMatrix;
            lance->SetTranslate({m.m[12], m.m[13] - 0.45f, m.m[14]});
            ring.arena.RefreshWorld();
        }
    };
    ASSERT_TRUE(ring.RunUntil(60 * 20, [&] { return ring.State() != "Charge"; }, lancing)) << ring.Trail();
    ASSERT_FALSE(picador.codes.empty());
    EXPECT_EQ(picador.codes.front(), BULL_PICADOR_CONTACT);
    EXPECT_EQ(picador.Count(BULL_PICADOR_PICA), 1);
    EXPECT_GT(picador.Count(BULL_PICADOR_PUSH), 60) << "pushing at a strength of 0.4";
    EXPECT_EQ(picador.Count(BULL_PICADOR_HOLD) + picador.Count(BULL_PICADOR_LIFT), 0);
    EXPECT_EQ(picador.codes.back(), BULL_PICADOR_STEP_BACK);
    EXPECT_EQ(bull.Stats()->picaCount, 1);
    for (int progress : picador.progress) {
        EXPECT_TRUE(progress >= 0 && progress <= 100) << progress;
    }
    EXPECT_EQ(picador.progress.back(), 66) << "0.1 in of 0.3";
    EXPECT_EQ(ring.Code(), BULL_FIXED_MOVE);
    EXPECT_EQ(ring.State(), "FixedMove") << ring.Trail();
}

// Interrupts an attack before it becomes a charge. The torero must be marked as under attack
// beforehand, or the check that the mark is gone would prove nothing; one frame has to be enough
// for the cancel, and no contact may be logged.
TEST(GBullArena, TercioAdvancedDuringAnAttackCancelsIt)
{
    Ring ring;
    ASSERT_TRUE(ring.arena.Loaded()) << ring.bull().LoadError();
    ASSERT_TRUE(ring.OutAndStanding()) << ring.Trail();
    ASSERT_TRUE(ring.Attacked()) << ring.Trail();
    ASSERT_TRUE(ring.arena.Torero().IsBullAttacking());
    ring.bull().AdvanceTercio();
    ring.Frame();
    EXPECT_TRUE(ring.SawCode(BULL_ATTACK_CANCEL));
    EXPECT_EQ(ring.State(), "Standing") << ring.Trail();
    EXPECT_FALSE(ring.arena.Torero().IsBullAttacking());
    EXPECT_EQ(ring.log.Count(BULL_FIGHT_CONTACT), 0);
}

// Takes the sticks from a tool loaded out of the generated data and holds them in the bull's back
// during a charge. Two lists are involved: banderillasTargets points at the tool's parts, which
// the test moves, while banderillas holds the nodes whose visibility shows what hangs on the bull.
TEST(GBullArena, BanderillasOfTheLoadedToolHangOnTheBullsBack)
{
    Ring ring;
    ASSERT_TRUE(ring.arena.Loaded()) << ring.bull().LoadError();
    ASSERT_TRUE(ring.OutAndStanding()) << ring.Trail();
    GBull& bull = ring.bull();

    // The generated torero's banderillas tool.
    const std::string root = ring.arena.DataRoot();
    // The torero's data has to be built under the arena's root before the scene is pointed at it
    // and the group is loaded.
    ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily("torero"), root, tools::GameDataOptions()).ok);
    GJ4Scene& scene = ring.arena.Scene();
    scene.SetFolder((root + "\\" + gamedata::kToreroFile).c_str());
    ASSERT_NE(scene.LoadGroupGraph("MO_TORERO_01.GRF", true, 1, "RIREZI"), nullptr);
    GBanderillas tool;
    ASSERT_TRUE(tool.Load(&scene, "RIREZI", nullptr));
    // Anything but a loaded tool leaves no sticks.
    bull.SetBanderillasTargets(nullptr);
    EXPECT_TRUE(bull.Blackboard()->banderillasTargets.empty());
    bull.SetBanderillasTargets(&tool);
    j4Transform* a = tool.GetPart(0)->GetNode();
    j4Transform* b = tool.GetPart(1)->GetNode();
    ASSERT_EQ(bull.Blackboard()->banderillasTargets, (std::vector<j4Transform*>{a, b}));

    bull.AdvanceTercio();
    ASSERT_TRUE(ring.RunUntil(60 * 60, [&] { return ring.Saw("FixedMove") && ring.State() == "Standing"; }))
        << ring.Trail();
    bull.EnableMovement();
    ASSERT_TRUE(ring.Attacked()) << ring.Trail();
    ASSERT_TRUE(ring.RunUntil(60 * 20, [&] { return ring.State() == "Charge"; })) << ring.Trail();
    ASSERT_NE(dynamic_cast<GBullChargeBanderillasImp*>(bull.Context().charge->Strategy()), nullptr);

    // The torero's hands bring the sticks down on either side of the
    // target shape's middle, upright.
    j4Transform* shape = bull.Blackboard()->banderillasTargetShape;
    auto place = [&] {
        const Matrix4D& m = shape->WorldTransformMatrix;
        for (auto [stick, dx] : {std::pair{a, -0.05f}, std::pair{b, 0.05f}}) {
            // The wanted point is in world space but SetTranslate takes parent space, so it goes
            // through the inverse of the parent's world matrix. With a parent moved by (1, 0, 2)
            // and not turned, the world point (1.05, 1, 2) becomes (0.05, 1, 0). It is worked out
            // again for each frame, as both the shape and the parent may have moved.
            const Matrix4D parent = Matrix4D::Inverse(stick->GetParentWorldMatrix());
            const Vector3D p{m.m[12] + dx, m.m[13], m.m[14]};
            stick->SetTranslate({parent.m[0] * p.x + parent.m[4] * p.y + parent.m[8] * p.z + parent.m[12],
                                 parent.m[1] * p.x + parent.m[5] * p.y + parent.m[9] * p.z + parent.m[13],
                                 parent.m[2] * p.x + parent.m[6] * p.y + parent.m[10] * p.z + parent.m[14]});
        }
        ring.arena.RefreshWorld();
    };
    // Starts at -1, which cannot be a count of sticks, so a missing event shows in the check for
    // 2. Placed writes through its reference, so this has to outlive it.
    int parameter = -1;
    class Placed : public GObserver {
    public:
        explicit Placed(int& parameter) : parameter(parameter) { Observe(BULL_FIGHT_BANDERILLAS_PLACED); }
        void Notify(const GEvent& e) override { parameter = static_cast<const GBullBullFightEvent&>(e).parameter; }
        int& parameter;
    } placed(parameter);
    ASSERT_TRUE(ring.RunUntil(60 * 20, [&] { return ring.State() != "Charge"; }, place)) << ring.Trail();
    EXPECT_EQ(ring.log.Count(BULL_FIGHT_BANDERILLAS_PLACED), 1);
    EXPECT_EQ(parameter, 2);
    EXPECT_EQ(ring.log.Count(BULL_FIGHT_BANDERILLAS_FAILED), 0);
    EXPECT_EQ(bull.Stats()->banderillasCount, 2);
    int shown = 0;
    for (j4Transform* node : bull.Blackboard()->banderillas) {
        shown += node->Visible != 0 ? 1 : 0;
    }
    EXPECT_EQ(shown, 2);
}

}  // namespace
