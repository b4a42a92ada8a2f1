// The seams between the corrida and its actors, with the real torero, bull
// and ring loaded from the generated data: what the load steps and the
// first tercio hand each actor; each actor's side of its seam (the same
// table against the real actor and the testkit's stand-in); the player's
// picture on the torero's body, the hoof dust and the cloth the bull meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "framework/GImage.h"
#include "framework/GObserver.h"
#include "game/bull/GBull.h"
#include "game/bull/GBullChargeImp.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GFSMBullActions.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCorridaRules.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezod.h"
#include "testkit/CorridaRig.h"
#include "testkit/FakeCorridaActors.h"
#include "testkit/GraphBuilder.h"

namespace {

using testkit::Counted;
using testkit::RigClock;
using testkit::CorridaRig;
using testkit::NewNode;

CorridaRig::Options Real()
{
    CorridaRig::Options options;
    options.realActors = true;
    // Tercios long enough for the bull to come out and charge.
    options.ini = "[GENERAL]\nCHEATCODELEVEL=0\nTIME_TERCIO1=5\nTIME_TERCIO2=5\nTIME_TERCIO3=5\n";
    return options;
}

j4Transform* NodeOf(GJ4ObjBase* object)
{
    return object != nullptr ? object->GetNode() : nullptr;
}

bool HasMeshChild(j4HierarchyBase* node)
{
    for (int i = 0; node != nullptr && i < node->GetChildCount(); ++i) {
        if (j4HierarchyBase* child = node->GetChild(i); child != nullptr && child->IsA(j4TypeMesh)) {
            return true;
        }
    }
    return false;
}

class BullEvents : public GObserver {
public:
    BullEvents() { Observe(BULL_FIGHT_CLOTH_CONTACT); }
    void Notify(const GEvent& event) override { ids.push_back(event.GetId()); }
    std::vector<std::uint32_t> ids;
};

std::string NameOf(j4HierarchyBase* node)
{
    return node != nullptr ? node->NodeName.Text() : "(none)";
}

std::string NameOf(GJ4ObjBase* object)
{
    return NameOf(NodeOf(object));
}

// The event ids an actor is the source of: an observer can take each, and
// the next id is nobody's.
void ExpectEventSource(std::uint32_t first, std::uint32_t last)
{
    class Probe : public GObserver {
    public:
        void Notify(const GEvent&) override {}
    } probe;
    for (std::uint32_t id = first; id <= last; ++id) {
        EXPECT_TRUE(probe.Observe(id)) << std::hex << id;
    }
    EXPECT_FALSE(probe.Observe(last + 1)) << std::hex << last + 1;
}

// The clock an actor is given is the one it answers; the actor gets its own
// back afterwards.
template <class Actor>
void ExpectClockContract(Actor& actor)
{
    std::uint32_t ms = 0;
    RigClock clock(&ms);
    GBaseTime* own = actor.GetClock();
    actor.SetClock(&clock);
    EXPECT_EQ(actor.GetClock(), &clock);
    actor.SetClock(own);
    EXPECT_EQ(actor.GetClock(), own);
}

// The torero as the corrida reads him once loaded, before any tercio: his
// clock, his body texture (replaced through his setter, which answers the
// one it replaced and refuses none), full life, the exposure a charge sets
// and the corrida clears, the input lock, the pause answers, his named
// nodes, and no cloth yet, so the bull's lure is his body.
template <class Torero>
void ExpectToreroContract(Torero& torero, const char* who)
{
    SCOPED_TRACE(who);
    ExpectClockContract(torero);
    ExpectEventSource(0x200000, 0x200007);

    j4Texture* skin = torero.GetBodyTexture();
    ASSERT_NE(skin, nullptr);
    Counted<j4Texture> picture = NewNode<j4Texture>("picture");
    EXPECT_EQ(torero.SetBodyTexture(nullptr), nullptr);
    EXPECT_EQ(torero.GetBodyTexture(), skin);
    EXPECT_EQ(torero.SetBodyTexture(picture.get()), skin);
    EXPECT_EQ(torero.GetBodyTexture(), picture.get());
    EXPECT_EQ(torero.SetBodyTexture(skin), picture.get());
    EXPECT_EQ(torero.GetBodyTexture(), skin);

    EXPECT_EQ(torero.GetLife(), 100);
    struct Step {
        std::function<void()> act;
        bool exposed;
        bool locked;
    };
    const Step steps[] = {
        {[&] { torero.SetBullAttacking(true); }, true, false},
        {[&] { torero.ClearExposed(); }, false, false},
        {[&] { torero.SetBullAttacking(true); }, true, false},
        {[&] { torero.SetBullAttacking(false); }, false, false},
        {[&] { torero.SetInputLocked(true); }, false, true},
        {[&] { torero.SetInputLocked(false); }, false, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(torero.IsExposed(), steps[i].exposed) << i;
        EXPECT_EQ(torero.IsInputLocked(), steps[i].locked) << i;
    }
    EXPECT_TRUE(torero.Freeze());
    EXPECT_TRUE(torero.Unfreeze());

    EXPECT_EQ(NameOf(torero.GetMainObject()), "Matador");
    EXPECT_EQ(NameOf(torero.GetFootprintNode(0)), "Footprint_Left");
    EXPECT_EQ(NameOf(torero.GetFootprintNode(1)), "Footprint_Right");
    EXPECT_EQ(torero.GetFootprintNode(2), nullptr);
    EXPECT_EQ(torero.GetClothLocator(), nullptr);
    EXPECT_EQ(torero.GetClothNode(), nullptr);
    EXPECT_EQ(LureOf(torero), torero.GetMainObject());
}

// The bull's points besides its categories, once loaded and before the
// first tercio: its clock, its events, its four hooves while its set-up is
// pending, targets that need a body and a lure with their nodes, a kind
// taken once, the torero's kind taken again with another lure.
void ExpectBullContract(GCorridaBull& bull, const char* who)
{
    SCOPED_TRACE(who);
    ExpectClockContract(bull);
    ExpectEventSource(0x400000, 0x40000B);
    const char* const hooves[] = {"Footprint_BL", "Footprint_BR", "Footprint_FL", "Footprint_FR"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(NameOf(bull.GetFootprintNode(i)), hooves[i]);
    }
    EXPECT_EQ(bull.GetFootprintNode(4), nullptr);

    Counted<j4Transform> b = NewNode<j4Transform>("body");
    Counted<j4Transform> c = NewNode<j4Transform>("cloth");
    Counted<j4Transform> m = NewNode<j4Transform>("muleta");
    GJ4ObjBase body(b.get()), cloth(c.get()), muleta(m.get()), none(nullptr);
    struct Step {
        GJ4ObjBase* body;
        GJ4ObjBase* lure;
        int kind;
        bool accepted;
    };
    const Step steps[] = {
        {nullptr, &cloth, 1, false}, {&body, nullptr, 1, false}, {&none, &cloth, 1, false},
        {&body, &none, 1, false},    {&body, &cloth, 2, true},   {&body, &cloth, 2, false},
        {&body, &cloth, 1, true},    {&body, &cloth, 1, false},  {&body, &muleta, 1, true},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(bull.RegisterTarget(steps[i].body, steps[i].lure, steps[i].kind), steps[i].accepted) << i;
    }
}

// The picador once loaded: his clock, his events, the pause answers and the
// objects and nodes the tercio, the cameras and the dust read, by name.
void ExpectPicadorContract(GCorridaPicador& picador, const char* who)
{
    SCOPED_TRACE(who);
    ExpectClockContract(picador);
    ExpectEventSource(0x1000000, 0x1000004);
    EXPECT_TRUE(picador.Freeze());
    EXPECT_TRUE(picador.Unfreeze());
    EXPECT_EQ(NameOf(picador.GetMainObject()), "Picador_Main");
    EXPECT_EQ(NameOf(picador.GetRiderObject()), "Picador");
    EXPECT_EQ(NameOf(picador.GetNarrowCollisionObject()), "Picador_Collision_Narrow");
    EXPECT_EQ(NameOf(picador.GetWideCollisionObject()), "Picador_Collision_Wide");
    EXPECT_EQ(NameOf(picador.GetPuya()), "Puya");
    EXPECT_EQ(NameOf(picador.GetStaticCameraRef()), "Static_Camera_Ref");
    const char* const legs[] = {"Horse_Leg_BL", "Horse_Leg_BR", "Horse_Leg_FL", "Horse_Leg_FR"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(NameOf(picador.GetHorseLegNode(i)), legs[i]);
    }
    EXPECT_EQ(picador.GetHorseLegNode(4), nullptr);
}

// The categories a bull keeps, the same for the real bull and the stand-in:
// an object without a node is refused, a category answers its first object.
void ExpectCollisionContract(GCorridaBull& bull, const char* who)
{
    SCOPED_TRACE(who);
    Counted<j4Transform> a = NewNode<j4Transform>("a");
    Counted<j4Transform> b = NewNode<j4Transform>("b");
    GJ4ObjBase first(a.get()), second(b.get()), none(nullptr);
    struct Step {
        GJ4ObjBase* object;
        int category;
        bool accepted;
    };
    const Step steps[] = {
        {nullptr, 50, false},
        {&none, 50, false},
        {&first, 50, true},
        {&second, 50, true},
        {&second, 60, true},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(bull.AddCollisionObject(step.object, step.category), step.accepted) << step.category;
    }
    EXPECT_EQ(bull.FindCollisionNode(50), a.get());
    EXPECT_EQ(bull.FindCollisionNode(60), b.get());
    EXPECT_EQ(bull.FindCollisionNode(30), nullptr);
    // The ring's category and sand are kept together.
    EXPECT_TRUE(bull.SetRingCategory(2, a.get()));
    EXPECT_EQ(bull.GetSand(), a.get());
}

TEST(CorridaSeams, TheBullKeepsCollisionObjectsAsTheStandInDoes)
{
    testkit::FakeCorridaBull fake;
    ExpectCollisionContract(fake, "stand-in");

    CorridaRig rig(Real());
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    ASSERT_NE(rig.fight->GetBull(), nullptr);
    ExpectCollisionContract(*rig.fight->GetBull(), "real bull");
}

// The stand-ins are checked alone, each the only source of its events.
TEST(CorridaSeams, EachActorAnswersItsSeamAsTheStandInDoes)
{
    {
        testkit::FakeCorridaTorero fake;
        Counted<j4Texture> skin = NewNode<j4Texture>("skin");
        fake.bodyTexture = skin.get();  // resolved, as on a loaded torero
        ExpectToreroContract(fake, "stand-in");
    }
    {
        testkit::FakeCorridaBull fake;
        ExpectBullContract(fake, "stand-in");
    }
    {
        testkit::FakeCorridaPicador fake;
        ExpectPicadorContract(fake, "stand-in");
    }

    CorridaRig rig(Real());
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    auto* torero = dynamic_cast<DAvezod*>(rig.fight->GetTorero());
    ASSERT_NE(torero, nullptr);
    ASSERT_TRUE(rig.fight->GetBull() && rig.fight->GetPicador());
    ExpectToreroContract(*torero, "real torero");
    ExpectBullContract(*rig.fight->GetBull(), "real bull");
    ExpectPicadorContract(*rig.fight->GetPicador(), "real picador");
}

TEST(CorridaSeams, TheFirstTercioHandsTheActorsWhatTheyNeed)
{
    CorridaRig rig(Real());
    // The picture composed on the torero screen: flat red, green, blue.
    auto picture = std::make_shared<GImage>();
    ASSERT_TRUE(picture->Create(8, 4, 3, false));
    for (int i = 0; i < 8 * 4; ++i) {
        picture->GetPixels()[i * 3 + 0] = 10;
        picture->GetPixels()[i * 3 + 1] = 200;
        picture->GetPixels()[i * 3 + 2] = 30;
    }
    ASSERT_TRUE(rig.player.SetToreroImage(picture));
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    GCorridaTorero* torero = rig.fight->GetTorero();
    GCorridaBull* bull = rig.fight->GetBull();
    GBullRing* ring = rig.fight->GetBullRing();
    ASSERT_TRUE(torero && bull && ring && rig.fight->GetCameraFollower());

    // The load steps: the bull has the ring's sand, the follower the renderer.
    ASSERT_NE(NodeOf(ring->GetSand()), nullptr);
    EXPECT_EQ(bull->GetSand(), NodeOf(ring->GetSand()));
    EXPECT_EQ(rig.fight->GetCameraFollower()->GetFloorSource(), static_cast<GBase*>(&rig.renderer));

    // The torero wears the picture, read back through his body texture (the
    // generated body texture keeps blue, green, red, alpha); beyond the
    // picture the skin stays.
    j4Texture* body = torero->GetBodyTexture();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->BytesPerPixel, 4);
    ASSERT_GT(body->Width, 8);
    const std::uint8_t* texels = body->GetPixelMap(0);
    ASSERT_NE(texels, nullptr);
    for (int x : {0, 7}) {
        const std::uint8_t* t = texels + (3 * body->Width + x) * 4;
        EXPECT_EQ((std::vector<int>{t[0], t[1], t[2], t[3]}), (std::vector<int>{30, 200, 10, 255})) << x;
    }
    EXPECT_NE(texels[8 * 4 + 1], 200) << "beyond the picture";

    ASSERT_TRUE(rig.RunUntilState(corrida::kStateTercio1)) << rig.quiet.Text();
    rig.Frame();

    // The capote's cloth is the bull's category 80: a node with the meshes
    // that are drawn, and first the deformed mesh that the charge's cloth
    // test deforms, over a sheet whose rest shape the body test never meets.
    j4Transform* cloth = torero->GetClothNode();
    ASSERT_NE(cloth, nullptr);
    EXPECT_TRUE(HasMeshChild(cloth));
    ASSERT_NE(cloth->GetChild(0), nullptr);
    ASSERT_TRUE(cloth->GetChild(0)->IsA(j4TypeDeformedMesh)) << cloth->GetChild(0)->NodeName.Text();
    j4Mesh* sheet = static_cast<j4DeformedMesh*>(cloth->GetChild(0))->GetOriginalMesh();
    ASSERT_NE(sheet, nullptr);
    EXPECT_LT(sheet->Positions[0].y, -10.0f);
    EXPECT_EQ(bull->FindCollisionNode(80), cloth);
    // Holding the cloth, he lures the bull with its locator.
    EXPECT_EQ(NameOf(torero->GetClothLocator()), "Trapo_Locator");
    EXPECT_EQ(LureOf(*torero), torero->GetClothLocator());
    EXPECT_EQ(bull->FindCollisionNode(70), NodeOf(torero->GetSwordObject()));

    // A charge switches a category through its first object only.
    auto* real = dynamic_cast<GBull*>(bull);
    ASSERT_NE(real, nullptr);
    std::vector<GBullCollisionRecord> records = real->CollisionRecords();
    GBullEvent event(nullptr, nullptr, 0);
    event.collisionRecords = &records;
    EnableCollisionCategory(event, 10, false);
    int parts = 0;
    for (const GBullCollisionRecord& record : records) {
        if (record.category == 10) {
            ASSERT_EQ(record.objects.size(), torero->GetCollisionObjects().size());
            ASSERT_GE(record.objects.size(), 2u);
            EXPECT_EQ(record.objects[0].enabled, 0);
            EXPECT_EQ(record.objects[1].enabled, 1);
            ++parts;
        }
    }
    EXPECT_EQ(parts, 1);
}

// The real bull's hoof dust: a touchdown raises a puff, and a second or so
// after the hoof lifts (the span give or take the shape's randomness) the
// puff is gone.
TEST(CorridaSeams, HoofDustSettlesAboutASecondAfterTheHoofLifts)
{
    CorridaRig rig(Real());
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    auto* bull = dynamic_cast<GBull*>(rig.fight->GetBull());
    ASSERT_NE(bull, nullptr);
    ASSERT_NE(bull->Blackboard(), nullptr);
    GBullFootprint* feet = bull->Blackboard()->footprints;
    ASSERT_NE(feet, nullptr);
    auto* emitter = dynamic_cast<j4Emitter*>(feet[0].emitter);
    ASSERT_NE(emitter, nullptr);
    j4ParticleShape* shape = emitter->GetParticleShape();
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(feet[0].footprint, nullptr);
    // The generated smoke shapes have room for the dust.
    ASSERT_GT(shape->Capacity(), 0);

    std::uint8_t touchdown[4] = {0, 0, 0, 0};
    float time = std::max(emitter->CurrentTime, shape->CurrentTime);
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            time += 1.0f / 60.0f;
            emitter->SetTime(time);
            shape->SetTime(time);
        }
    };
    auto hoofAt = [&](float height) {
        feet[0].footprint->WorldTransformMatrix.m[13] = height;
        GFSMBullActions::UpdateDust(feet, touchdown, 9);  // galloping
    };
    hoofAt(0.0f);
    run(0.25f);
    EXPECT_GT(shape->Count, 0) << "a touchdown raises dust";
    hoofAt(0.5f);
    run(0.25f);
    EXPECT_GT(shape->Count, 0) << "the puff hangs a moment";
    run(1.0f + shape->Randomness);
    EXPECT_EQ(shape->Count, 0) << "the puff settles";
}

}  // namespace
