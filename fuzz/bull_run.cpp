// The bull in its ring under whatever the corrida, the torero and the
// picador do to it: the bytes give the generator's seed, then commands (the
// torero walks or turns to face the bull, a target is selected (4: the
// kill), the tercio advances, a fixed move is asked for, movement is blocked
// or allowed, slow motion, freeze, reset, the picador's strength (non-numbers
// too), and the banderillas, the sword and the lance following the bull's
// target shape) each followed by some frames. Nothing may crash or hang, and
// after every frame: no non-number on "Bull"; "Bull" inside the ring (by
// kOverrun, or by kTurnOverrun after it turned in place at the boards; not
// after a charge begun before the bull was out, which by design does not see
// the boards); BULL_FIGHT_EXIT at most once and BULL_FIGHT_DEAD at most once
// per Reset; one current state; at most five banderillas; the pica's
// progress within 0..100; at most one sword event per charge.
//
// Bytes: four seed bytes, then per command an op byte and two argument bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "framework/GObserver.h"
#include "game/bull/GBullAI.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/GBanderillas.h"
#include "gamedata/SceneKit.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/BullArena.h"

namespace {

// How far past the boards' line "Bull" may go: the hooves brush them.
constexpr float kOverrun = 0.5f;
// A turn in place drifts round a circle of about 1.1 while it turns: begun
// at the boards it may carry the root past them by up to its diameter, and
// the clip after it starts from there.
constexpr float kTurnOverrun = 2.5f;

bool TurnsInPlace(int clip)
{
    return (clip >= 15 && clip <= 18) || clip == 27 || clip == 28;
}

class FightCount : public GObserver {
public:
    FightCount()
    {
        for (std::uint32_t id : {BULL_FIGHT_EXIT, BULL_FIGHT_DEAD, BULL_FIGHT_SWORD_IN, BULL_FIGHT_SWORD_MISSED}) {
            Observe(id);
        }
    }
    void Notify(const GEvent& event) override
    {
        switch (event.GetId()) {
        case BULL_FIGHT_EXIT: ++exits; break;
        case BULL_FIGHT_DEAD: ++deaths; break;
        default: ++swords; break;
        }
    }
    int exits = 0, deaths = 0, swords = 0;
};

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "bull_run: %s\n", what);
        std::abort();
    }
}

// Answers every code with its strength and checks the progress it reports.
class Picador : public GObserver {
public:
    Picador()
    {
        for (std::uint32_t id = BULL_PICADOR_CONTACT; id <= BULL_PICADOR_PICA; ++id) {
            Observe(id);
        }
    }
    void Notify(const GEvent& event) override
    {
        const auto& e = static_cast<const GBullPicadorEvent&>(event);
        Check(e.picaProgress >= 0 && e.picaProgress <= 100, "pica progress outside 0..100");
        e.SetPicaStrength(strength);
    }
    float strength = 0.4f;
};

j4Transform* Box(gamedata::GraphKit& kit, const char* name, Vector3D low, Vector3D high)
{
    auto* node = kit.Add<j4Transform>(name);
    auto* mesh = kit.Add<j4Mesh>((std::string(name) + "Shape").c_str(), node);
    mesh->Allocate(8, 1);
    Vector3D corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = {(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
    }
    mesh->SetVertexPositions(corners, 8);
    mesh->ComputeBounds();
    const std::uint32_t t[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(36, 0);
    mesh->SetIndexList(t, 0, 36);
    return node;
}

// Where the scripted sticks, sword and lance go each frame.
struct Paths {
    bool sticks = false, sword = false, lance = false;
    float stickX = 0.0f, stickZ = 0.0f;  // offsets of stick A from the target shape; B mirrors x
    float swordBack = 1.0f;              // how far behind the shape's front the sword's point is
};

void Park(j4Transform* node)
{
    node->SetTranslate({0.0f, -30.0f, 0.0f});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteReader in(data, size);
    std::uint32_t seed = 0;
    for (int i = 0; i < 4; ++i) {
        seed = (seed << 8) | in.Byte();
    }
    testkit::BullArena arena(seed | 1u);
    if (!arena.Loaded() || !arena.Complete(0.0f, -15.0f, 0.0f)) {
        return 0;
    }
    GBull& bull = arena.Bull();

    // The picador's horse by the boards, the two sticks of a banderillas
    // tool, the sword and the lance tip, all parked under the ring.
    GJ4Scene& scene = arena.Scene();
    gamedata::GraphKit kit(*scene.graph);
    j4Transform* horse = Box(kit, "Picador_Main", {-0.25f, 0.8f, -0.8f}, {0.25f, 1.8f, 0.8f});
    j4Transform* rider = kit.Add<j4Transform>("Picador", horse);
    rider->SetTranslate({0.0f, 1.5f, 0.0f});
    horse->SetTranslate({14.0f, 0.0f, 0.0f});
    j4Transform* lance = Box(kit, "Puya", {-0.02f, 0.0f, -0.02f}, {0.02f, 0.6f, 0.02f});
    j4Transform* sword = Box(kit, "Estoque", {-0.01f, -0.02f, 0.0f}, {0.01f, 0.02f, 0.8f});
    kit.Add<j4Transform>("Banderilla_Right");
    kit.Add<j4Transform>("Banderilla_Left");
    Park(lance);
    Park(sword);
    GBanderillas banderillas;
    banderillas.Load(&scene, "RIREZI", scene.graph);
    GJ4ObjBase horseObject(horse), riderObject(rider), lanceObject(lance), swordObject(sword);
    bull.RegisterTarget(&horseObject, &riderObject, 2);
    bull.AddCollisionObject(&horseObject, 20);
    bull.AddCollisionObject(&lanceObject, 40);
    bull.AddCollisionObject(&swordObject, 70);
    bull.SetBanderillasTargets(&banderillas);
    j4Transform* stickA = banderillas.IsLoaded() ? banderillas.GetPart(0)->GetNode() : nullptr;
    j4Transform* stickB = banderillas.IsLoaded() ? banderillas.GetPart(1)->GetNode() : nullptr;
    Check(stickA != nullptr && stickB != nullptr, "the banderillas did not load");
    arena.RefreshWorld();

    FightCount fights;
    Picador picador;
    Paths paths;
    bull.Activate();
    float tx = 0.0f, tz = -18.0f;
    bool unbounded = false;
    int swordsAtCharge = 0;
    std::string state = bull.Controller()->current->Name();
    int commands = 0;
    while (!in.Done() && commands++ < 64) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t a = in.Byte();
        const std::uint8_t b = in.Byte();
        switch (op % 16) {
        case 0:
            // The torero walks inside the ring (a bull may run at him whatever stands between).
            tx += static_cast<float>(static_cast<std::int8_t>(a)) / 8.0f;
            tz += static_cast<float>(static_cast<std::int8_t>(b)) / 8.0f;
            if (const float r = std::hypot(tx, tz); r > 19.0f) {
                tx *= 19.0f / r;
                tz *= 19.0f / r;
            }
            arena.PlaceTorero(tx, tz);
            break;
        case 1: bull.SelectTarget(a % 5); break;
        case 2: bull.AdvanceTercio(); break;
        case 3: bull.RequestFixedMove(); break;
        case 4: bull.DisableMovement(); break;
        case 5: bull.EnableMovement(); break;
        case 6: bull.SetTimeScale(a % 2 == 0 ? 1.0f : 5.0f); break;
        case 7: bull.Freeze(); break;
        case 8: bull.Unfreeze(); break;
        case 9:
            bull.Reset();
            bull.Activate();
            fights.exits = 0;
            fights.deaths = 0;
            unbounded = false;
            break;
        case 10: {
            // The torero turns to face the bull, as he does for the kill.
            const Matrix4D& m = bull.GetNode()->WorldTransformMatrix;
            arena.ToreroBody()->SetRotate({0.0f, std::atan2(m.m[12] - tx, m.m[14] - tz), 0.0f});
            break;
        }
        case 11: {
            static constexpr float kStrengths[] = {0.4f, 0.1f, 0.7f, std::numeric_limits<float>::quiet_NaN(),
                                                   std::numeric_limits<float>::infinity(), -0.5f};
            picador.strength = kStrengths[a % 6];
            break;
        }
        case 12:
            paths.sticks = true;
            paths.stickX = static_cast<float>(static_cast<std::int8_t>(a)) / 256.0f;
            paths.stickZ = static_cast<float>(static_cast<std::int8_t>(b)) / 256.0f;
            break;
        case 13:
            paths.sword = true;
            paths.swordBack = 0.3f + static_cast<float>(a % 16) / 16.0f;
            sword->Visible = b % 4 == 0 ? 0 : 1;
            break;
        case 14: paths.lance = true; break;
        case 15:
            paths = Paths{};
            Park(stickA);
            Park(stickB);
            Park(sword);
            Park(lance);
            break;
        default: break;
        }
        const int frames = 1 + b % 90;
        for (int f = 0; f < frames; ++f) {
            // The scripted paths follow the bull's target shape.
            const j4Transform* shape = bull.Blackboard()->banderillasTargetShape;
            const Matrix4D& t = shape != nullptr ? shape->WorldTransformMatrix : Matrix4D::Identity;
            const Matrix4D& m = bull.GetNode()->WorldTransformMatrix;
            if (paths.sticks) {
                stickA->SetTranslate({t.m[12] + paths.stickX, t.m[13] - 0.2f, t.m[14] + paths.stickZ});
                stickB->SetTranslate({t.m[12] - paths.stickX, t.m[13] - 0.2f, t.m[14] + paths.stickZ});
            }
            if (paths.sword) {
                sword->SetTranslate(
                    {t.m[12] + paths.swordBack * m.m[8], t.m[13], t.m[14] + paths.swordBack * m.m[10]});
                sword->SetRotate({0.0f, bull.GetNode()->Rotate.y + 3.14159265f, 0.0f});
            }
            if (paths.lance) {
                lance->SetTranslate({t.m[12], t.m[13] - 0.45f, t.m[14]});
            }
            arena.RefreshWorld();
            arena.Step();

            Check(bull.Controller() != nullptr && bull.Controller()->current != nullptr, "no current state");
            const std::string now = bull.Controller()->current->Name();
            if (now == "Charge" && state != "Charge") {
                swordsAtCharge = fights.swords;
                unbounded = unbounded || bull.Stats()->out == 0;
            }
            state = now;
            const Matrix4D& w = bull.GetNode()->WorldTransformMatrix;
            Check(std::isfinite(w.m[12]) && std::isfinite(w.m[13]) && std::isfinite(w.m[14]), "non-number on Bull");
            const bool turning = TurnsInPlace(bull.Context().currentClip) || TurnsInPlace(bull.Context().previousClip);
            const float overrun = turning ? kTurnOverrun : kOverrun;
            if (!unbounded && std::hypot(w.m[12], w.m[14]) >= testkit::BullArena::kRingRadius + overrun) {
                std::fprintf(stderr, "bull_run: at (%g, %g) in %s, clip %d, command %d\n", w.m[12], w.m[14],
                             now.c_str(), bull.Context().currentClip, op % 16);
                Check(false, "Bull left the ring");
            }
            Check(fights.exits <= 1, "BULL_FIGHT_EXIT twice");
            Check(fights.deaths <= 1, "BULL_FIGHT_DEAD twice");
            Check(fights.swords - swordsAtCharge <= 1, "two sword events in one charge");
            Check(bull.Stats()->banderillasCount >= 0 && bull.Stats()->banderillasCount <= 5,
                  "more than five banderillas");
        }
    }
    return 0;
}
