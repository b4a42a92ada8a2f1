// The picador on the generated data: his graph loads with every node, clip
// and root-motion file his states ask for; then, in the generated ring with
// keys pressed through the fake input back-end and a stand-in bull sending
// its codes, he rides out, cites, aims, picks, misses a second charge and
// rides back out, and the corrida hears every step in order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "framework/GInputLogic.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/corrida/GBullRing.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/torero/GPicador.h"
#include "game/torero/GPicadorAI.h"
#include "engine/core/j4MD4Hasher.h"
#include "gamedata/BullGraph.h"
#include "gamedata/Picador.h"
#include "testkit/FakeBull.h"
#include "testkit/FakeInputBackend.h"
#include "tests/game/corrida/CorridaFixture.h"
#include "testkit/GraphBuilder.h"
#include "tools/tables/GameDataOptions.h"

namespace {

using corridatest::CorridaWorld;
using testkit::Counted;
using testkit::NewNode;

// The corrida's world with the picador's family added to its data set.
bool AddPicadorData()
{
    static const bool made =
        gamedata::BuildFamily(*gamedata::FindFamily("picador"), corridatest::DataBase() / "Data",
                              tools::GameDataOptions())
            .ok;
    return made;
}

j4Graph* LoadPicadorGroup(CorridaWorld& world)
{
    world.scene.SetFolder(world.Data(gamedata::kPicadorFile).c_str());
    return world.scene.LoadGroupGraph("MO_Picador_01.GRF", true, 0, "PICADOR");
}

// The point on the ground at a distance from a node, its heading turned by
// the angle (negative: to his right).
Vector3D Around(j4Transform* node, float distance, float angle)
{
    const Vector3D at = GetNodePosition(node);
    const Vector3D z = GetNodeAxisZ(node);
    return {at.x + distance * (z.x * std::cos(angle) + z.z * std::sin(angle)), 0.0f,
            at.z + distance * (z.z * std::cos(angle) - z.x * std::sin(angle))};
}

TEST(PicadorData, TheGeneratedPicadorLoadsWithEveryClipAndItsRootMotion)
{
    ASSERT_TRUE(AddPicadorData());
    CorridaWorld world;
    ASSERT_TRUE(world.LoadScene()) << world.quiet.Text();
    j4Graph* group = LoadPicadorGroup(world);
    ASSERT_NE(group, nullptr) << world.quiet.Text();

    GPicador picador;
    ASSERT_TRUE(picador.Load(&world.scene, "PICADOR", group)) << world.quiet.Text();
    picador.SetClipDirectory(world.Data(gamedata::kPicadorFile).c_str());
    GPicadorData& d = picador.Data();
    for (int leg = 0; leg < 4; ++leg) EXPECT_NE(picador.GetHorseLegNode(leg), nullptr) << leg;
    EXPECT_NE(d.horseMesh, nullptr);
    EXPECT_NE(d.riderMesh, nullptr);
    EXPECT_NE(d.cameraNode, nullptr);
    EXPECT_EQ(d.rootNode, group);
    for (const std::string& clip : gamedata::PicadorClips()) {
        EXPECT_TRUE(d.horseClips->LoadClip(clip.c_str())) << clip;
        EXPECT_TRUE(d.riderClips->LoadClip(("P_" + clip).c_str())) << clip;
        EXPECT_GT(d.horseClips->GetClipLength(clip.c_str()), 0.0f) << clip;
    }
    // Walks and turns carry their root motion; the others stand.
    for (const char* clip : {"Walk_Forward", "Walk_Backward", "Walk_Right", "Walk_Left", "Giro_Right", "Giro_Left"})
        EXPECT_TRUE(d.horseClips->LoadRootMotionCurves(clip)) << clip;
    EXPECT_FALSE(d.horseClips->LoadRootMotionCurves("Quieto"));

    // The clips move him: the legs swing while he walks.
    j4Transform* leg = picador.GetHorseLegNode(2);
    d.horseClips->StartClip("Walk_Forward", true);
    float lowest = 0.0f, highest = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        world.Frame(40);
        lowest = std::min(lowest, leg->Rotate.x);
        highest = std::max(highest, leg->Rotate.x);
    }
    EXPECT_GT(highest - lowest, 0.1f);
    picador.Unload();
}

// One record of what the corrida hears: the picador's events with their
// payload, and the ring's gate events (value: the gate code).
struct Heard {
    std::uint32_t id;
    std::int32_t value;
    std::uint8_t nearBarrier;
    std::uint32_t picaProgress;
    bool operator==(const Heard&) const = default;
};

class CorridaEar : public GObserver {
public:
    void Notify(const GEvent& event) override
    {
        if (event.GetId() == kEventBullRing) {
            const auto& gate = static_cast<const GBullRingBullFightEvent&>(event);
            heard.push_back({event.GetId(), static_cast<std::int32_t>(gate.GetCode()), 0, 0});
            return;
        }
        const auto& e = static_cast<const GPicadorBullFightEvent&>(event);
        heard.push_back({e.GetId(), e.value, e.nearBarrier, e.picaProgress});
    }
    bool Got(std::uint32_t id) const
    {
        for (const auto& h : heard)
            if (h.id == id) return true;
        return false;
    }
    std::vector<Heard> heard;
};

// The corrida hands the player's actions to the picador.
class ActionRouter : public GObserver {
public:
    explicit ActionRouter(GPicador& picador) : picador_(picador) {}
    void Notify(const GEvent& event) override
    {
        picador_.OnAction(static_cast<const GInputLogicEvent&>(event), 0);
    }

private:
    GPicador& picador_;
};

// The bull's side of the pica: it registers the picador codes and sends
// them with one kept event, as the bull does.
class BullCodes : public GSubject {
public:
    BullCodes()
    {
        for (std::uint32_t id = BULL_PICADOR_CONTACT; id <= BULL_PICADOR_PICA; ++id) EXPECT_TRUE(RegisterEvent(id));
    }
    void Send(std::uint32_t id, Vector3D push = {0, 0, 0})
    {
        event.SetId(id);
        event.push = push;
        SendEvent(event);
    }
    GBullPicadorEvent event{this};
};

TEST(PicadorDemo, SalidaCiteAimPicaMissedAndEntradaInTheGeneratedRing)
{
    ASSERT_TRUE(AddPicadorData());
    CorridaWorld world;
    ASSERT_TRUE(world.LoadScene()) << world.quiet.Text();
    j4Graph* group = LoadPicadorGroup(world);
    ASSERT_NE(group, nullptr);

    GBullRing ring;
    ring.SetDataPath(&world.paths);
    ring.SetApplication(&world.app);
    ring.SetCloseUpViewport(&world.closeUp);
    ring.SetCameraObject(world.camera);
    ring.SetSoundManager(&world.sounds);
    ASSERT_TRUE(ring.Load(&world.scene, nullptr, nullptr)) << world.quiet.Text();

    // The corrida's set-up order.
    testkit::FakeBull bull;
    Counted<j4Transform> bullNode = NewNode<j4Transform>("Bull");
    bull.node = bullNode.get();
    BullCodes codes;
    GJ4Follower follower;
    GPicador picador;
    picador.SetExitNode(world.Node<j4Transform>("Salida_Picador"));
    ASSERT_TRUE(picador.Load(&world.scene, "PICADOR", group)) << world.quiet.Text();
    picador.SetSoundManager(&world.sounds);
    std::unique_ptr<GBaseTime> clock(world.baseTime.CreateClock());
    picador.SetClock(clock.get());
    picador.LockMovement(false);
    picador.SetBarrierNode(world.Node<j4Transform>("Barreras_Collision"));
    picador.SetBullRing(&ring);
    picador.SetClipDirectory(world.Data(gamedata::kPicadorFile).c_str());
    picador.SetBull(&bull);
    picador.SetCameraFollower(&follower);
    ASSERT_TRUE(picador.ObserveBullEvents());
    ASSERT_TRUE(picador.IsLoaded());
    CorridaEar ear;
    for (std::uint32_t id = PICADOR_SALIDA_DONE; id <= PICADOR_PICA_MISSED; ++id) ASSERT_TRUE(ear.Observe(id));
    ASSERT_TRUE(ear.Observe(kEventBullRing));

    // Keys, bound as the fight binds them.
    testkit::FakeInputBackend keys;
    GW32InputDeviceManager devices;
    ASSERT_TRUE(devices.Init(&world.window));
    GInputLogic logic;
    ASSERT_TRUE(logic.ListenToInput());
    ASSERT_TRUE(logic.RegisterActionEvent());
    for (const auto& [action, rule] : {std::pair{"T_WALK_FORWARD", "NOACTION,FALSE:B(UP,1)"},
                                       std::pair{"T_ROTATE_LEFT", "NOACTION,FALSE:B(LEFT,1)"},
                                       std::pair{"T_CITE_START", "NOACTION,FALSE:B(C,1,TRUE)"},
                                       std::pair{"T_CITE_END", "NOACTION,FALSE:B(C,0,TRUE)"},
                                       std::pair{"T_PASE1", "NOACTION,FALSE:B(P,1,TRUE)"}})
        ASSERT_EQ(logic.AddRule(action, rule), kRuleEntered) << action;
    ActionRouter router(picador);
    ASSERT_TRUE(router.Observe(kEventInputAction));

    GPicadorAI& ai = *picador.GetController();
    auto state = [&] { return std::string(ai.GetCurrentState()->GetName()); };
    // One 40 ms frame as the corrida runs it: input, the scene, the ring,
    // the picador.
    auto frame = [&] {
        devices.Poll();
        world.Frame(40);
        ring.Update();
        picador.Update();
    };
    auto until = [&](auto done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    };
    j4Camera* camera = picador.Data().cameraNode;
    ASSERT_NE(camera, nullptr);
    const float fov = camera->HorizontalFOV;

    // Out through the horses' gate to his place.
    picador.StartSalida();
    ASSERT_TRUE(until([&] { return ear.Got(PICADOR_SALIDA_DONE); }, 2000)) << state();
    EXPECT_EQ(state(), "NoMove");
    EXPECT_FALSE(bull.movementEnabled);
    EXPECT_FLOAT_EQ(camera->HorizontalFOV, fov * 1.5f);
    const Vector3D place = GetNodePosition(picador.Data().mainNode);

    const Vector3D mark = GetNodePosition(world.Node<j4Transform>("Salida_Picador_Sitio_3"));
    EXPECT_LT(std::hypot(place.x - mark.x, place.z - mark.z), 0.5f);  // the last mark of the way in

    // The player walks him a little.
    keys.SetButton("UP", true);
    frame();
    frame();
    keys.SetButton("UP", false);
    EXPECT_EQ(state(), "Move");
    ASSERT_TRUE(until([&] { return state() == "NoMove"; }, 200));

    // The bull stands 12 away on his right: he cites, the horse calls it,
    // and once the cite clip is far enough on he aims and the bull is sent
    // at the horse.
    j4Transform* main = picador.Data().mainNode;
    bullNode->SetTranslate(Around(main, 12.0f, -0.5f));
    keys.SetButton("C", true);
    frame();
    EXPECT_EQ(state(), "Cite");
    keys.SetButton("C", false);
    frame();  // the cite ends early: not far enough on, he stays
    EXPECT_EQ(state(), "Cite");
    ASSERT_TRUE(until([&] { return state() == "Aim"; }, 100));
    frame();
    EXPECT_EQ(bull.targets, std::vector<int>{2});
    keys.SetButton("UP", true);
    frame();
    keys.SetButton("UP", false);
    keys.SetButton("LEFT", true);
    frame();
    keys.SetButton("LEFT", false);
    EXPECT_EQ(state(), "Aim");

    // The lance meets the bull before the horns reach the horse: a pica.
    codes.event.picaProgress = 60;
    codes.Send(BULL_PICADOR_PICA);
    EXPECT_EQ(state(), "Picking");
    codes.Send(BULL_PICADOR_CONTACT, {0.2f, 0, 0.1f});
    for (int i = 0; i < 40; ++i) {
        keys.SetButton("P", i % 10 == 0);
        codes.Send(i % 3 == 0 ? BULL_PICADOR_HOLD : BULL_PICADOR_PUSH, {0.01f, 0, 0.0f});
        frame();
        ASSERT_EQ(state(), "Picking") << i;
    }
    keys.SetButton("P", false);
    EXPECT_GT(codes.event.GetPicaStrength(), 0.0f);
    codes.event.pushTime = 2.5f;
    codes.Send(BULL_PICADOR_STEP_BACK);
    EXPECT_EQ(state(), "NoMove");

    // A second charge: the horns arrive first, the pica is missed.
    codes.event.pushTime = 0.0f;
    codes.Send(BULL_PICADOR_CONTACT, {0.1f, 0, 0});
    EXPECT_EQ(state(), "Aim");
    codes.Send(BULL_PICADOR_PICA);  // too late: the horse is reached
    EXPECT_EQ(state(), "Aim");
    codes.Send(BULL_PICADOR_PUSH, {0.05f, 0, 0});
    frame();
    codes.Send(BULL_PICADOR_STEP_BACK);
    EXPECT_EQ(state(), "NoMove");
    frame();

    // Back out: the bull may move again, he turns to the gate, walks out,
    // and is gone.
    picador.RequestEntrada();
    frame();
    EXPECT_EQ(state(), "Entrada");
    EXPECT_TRUE(bull.movementEnabled);
    EXPECT_FLOAT_EQ(camera->HorizontalFOV, fov);
    ASSERT_TRUE(until([&] { return state() == "NoMove"; }, 3000));
    EXPECT_TRUE(group->Frozen);
    EXPECT_EQ(picador.GetPuya()->GetNode()->Visible, 0);
    EXPECT_EQ(picador.Data().horseMesh->Visible, 0);
    until([&] { return ring.GetPendingGate() == 0; }, 200);

    // What the corrida heard, runs of levels and of Entrada folded into one.
    std::vector<Heard> folded;
    std::vector<std::int32_t> levels;
    int entradas = 0;
    for (const Heard& h : ear.heard) {
        if (h.id == PICADOR_PICA_LEVEL) levels.push_back(h.value);
        if (h.id == PICADOR_ENTRADA) ++entradas;
        if (!folded.empty() && folded.back().id == h.id &&
            (h.id == PICADOR_PICA_LEVEL || h.id == PICADOR_ENTRADA)) continue;
        folded.push_back(h.id == PICADOR_PICA_LEVEL ? Heard{h.id, 0, 0, 0} : h);
    }
    const std::uint8_t near = picador.Data().nearBarrier;
    const std::vector<Heard> expected = {
        {kEventBullRing, 0x102, 0, 0},        // the horses' gate opens
        {kEventBullRing, 0x2, 0, 0},          // and closes behind him
        {PICADOR_SALIDA_DONE, 0, 0, 0},
        {PICADOR_PICA_LEVEL, 0, 0, 0},        // every sixth frame of the pica
        {PICADOR_PICA_DONE, 2500, near, 60},  // the bull pushed 2.5 s
        {PICADOR_PICA_MISSED, 0, 0, 0},
        {kEventBullRing, 0x102, 0, 0},
        {PICADOR_ENTRADA, 0, 0, 0},           // every frame from 4 s on
        {kEventBullRing, 0x2, 0, 0},
    };
    EXPECT_EQ(folded, expected);
    EXPECT_EQ(levels.size(), 40u / 6u);
    for (std::int32_t level : levels) {
        EXPECT_GT(level, 0);
        EXPECT_LE(level, 100);
    }
    EXPECT_GT(entradas, 1);
    picador.Unload();
}

// The generated lance meets the generated bull: with the bull ahead on his
// right (the front zone), aiming opens with the lance pointing at it, and
// as the rider sits through his aim clip the lance's point stays at the
// height of the bull's withers, the shape the lance must meet.
TEST(PicadorData, AimingOpensWithTheLanceAtTheWithersOfABullAheadOnHisRight)
{
    ASSERT_TRUE(AddPicadorData());
    gamedata::Ref<j4SceneGraph> bullGraph = gamedata::MakeBullGraph({});
    auto* withers = static_cast<j4Transform*>(bullGraph->FindNode(NameToID("Banderillas_TargetShape")));
    ASSERT_NE(withers, nullptr);
    Matrix4D at = Matrix4D::Identity;
    withers->ComputeWorldMatrixAt(&at, 0.0f, true);
    const float withersHeight = at.m[13];  // the bull stands on the ground
    const float withersHalf = 0.1f;        // its target shape's half height

    CorridaWorld world;
    ASSERT_TRUE(world.LoadScene()) << world.quiet.Text();
    j4Graph* group = LoadPicadorGroup(world);
    ASSERT_NE(group, nullptr);
    Counted<j4Transform> home = NewNode<j4Transform>("Home");
    testkit::FakeBull bull;
    Counted<j4Transform> bullNode = NewNode<j4Transform>("Bull");
    bull.node = bullNode.get();
    GJ4Follower follower;
    GPicador picador;
    picador.SetHomeNode(home.get());
    ASSERT_TRUE(picador.Load(&world.scene, "PICADOR", group)) << world.quiet.Text();
    picador.SetSoundManager(&world.sounds);
    std::unique_ptr<GBaseTime> clock(world.baseTime.CreateClock());
    picador.SetClock(clock.get());
    picador.SetBarrierNode(world.Node<j4Transform>("Barreras_Collision"));
    picador.SetClipDirectory(world.Data(gamedata::kPicadorFile).c_str());
    picador.SetBull(&bull);
    picador.SetCameraFollower(&follower);
    ASSERT_TRUE(picador.IsLoaded());
    picador.Unfreeze();

    // The bull 15 away, 0.55 rad to his right.
    j4Transform* main = picador.Data().mainNode;
    bullNode->SetTranslate(Around(main, 15.0f, -0.55f));
    GPicadorAI& ai = *picador.GetController();
    ai.ChangeState(&ai.aim);
    for (int frame = 0; frame < 60; ++frame) {
        picador.Update();
        world.Frame(40);
        ASSERT_EQ(std::string(ai.GetCurrentState()->GetName()), "Aim");
        const Vector3D tip = picador.GetPuya()->GetWorldPosition();
        const Vector3D rider = picador.GetRiderObject()->GetWorldPosition();
        const Vector3D toBull = GetNodePosition(bullNode.get());
        const float tx = tip.x - rider.x, tz = tip.z - rider.z;
        const float bx = toBull.x - rider.x, bz = toBull.z - rider.z;
        EXPECT_LT(std::fabs(std::atan2(tx * bz - tz * bx, tx * bx + tz * bz)), 0.1f) << "frame " << frame;
        EXPECT_NEAR(tip.y, withersHeight, withersHalf) << "frame " << frame;
    }
    EXPECT_EQ(bull.targets, std::vector<int>{2});
    picador.Unload();
}

}  // namespace
