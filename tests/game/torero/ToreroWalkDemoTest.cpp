// Demonstration on the generated data: the torero stands in the generated
// ring with its burladeros and barrera and a stand-in bull; the player's keys
// go through the fake input back-end, the devices and the torero's own
// bindings. In each tercio he walks, runs, turns and stops, looks around,
// changes the cloth and cites; he is offered a burladero's shelter (its end
// marker blinking) and the barrera. Checked through his positions, the
// shouts and the clips becoming active on torero and tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4Transform.h"
#include "framework/GInputLogic.h"
#include "framework/GSoundManager.h"
#include "framework/win32/GW32BaseTime.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/corrida/GBurladero.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrapo.h"
#include "testkit/FakeBull.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/RecordingSoundRender.h"
#include "testkit/ToreroRing.h"

namespace {

constexpr plat::WindowId kWindow{7};
constexpr const char* kRing = "MO_TER_RONDA.GRF";

// The clips that became active since the last look, on one manager.
class ClipWatch {
public:
    explicit ClipWatch(std::string owner) : owner_(std::move(owner)) {}
    void Look(j4AnimationManager* manager, std::vector<std::string>& log)
    {
        std::set<std::string> now;
        if (manager != nullptr && manager->ActiveArray != nullptr) {
            for (std::int32_t i = 0; i < manager->NumberClips; ++i) {
                j4ClipBase* clip = manager->GetClip(i);
                if (manager->ActiveArray[i] && clip != nullptr) now.insert(clip->NodeName.Text());
            }
        }
        for (const std::string& name : now) {
            if (!active_.count(name)) log.push_back(owner_ + " " + name);
        }
        active_ = std::move(now);
    }
    void Forget() { active_.clear(); }

private:
    std::string owner_;
    std::set<std::string> active_;
};

class ToreroWalkDemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ring.Load(kRing));

        ASSERT_TRUE(sounds.AttachRenderer(&render, kWindow));
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(sounds.AddSound(0x80000 + i, ("Shout" + std::to_string(i) + ".wav").c_str(), false));
        }

        bullNode = static_cast<j4Transform*>(scene.FindNode("Toriles_Puerta"));  // any node stands in
        ASSERT_NE(bullNode, nullptr);
        ASSERT_TRUE(ring.Enter(torero, &clock));
        torero.SetBull(&bull, bullNode, bullNode);
        torero.SetSoundManager(&sounds);

        ASSERT_TRUE(input.Listen());
        // Debug keys the game leaves unbound.
        ASSERT_EQ(logic.AddRule("T_CAPOTE_LOCATOR", "NOACTION,FALSE:B(L,1,TRUE)"), kRuleEntered);
        ASSERT_EQ(logic.AddRule("UNLOAD_ALL_CLIPS", "NOACTION,FALSE:B(U,1,TRUE)"), kRuleEntered);
        // The banderillas tercio's combination for its plain cite.
        ASSERT_EQ(logic.AddRule("T_CITE_BANDERILLAS_NORMAL", "EXCLUSIVE,T_CITE_START:1000"), kRuleEntered);
        Refresh();
    }
    void TearDown() override
    {
        logic.StopListeningToInput();
        torero.Unload();
    }

    // The tercio, its tool from the generated files, input observed.
    void StartTercio(int tercio)
    {
        ASSERT_TRUE(ring.StartTercio(torero, tercio));
        torero.Data().citeAllowed = torero.Data().paseAllowed = 1;
        toolWatch.Forget();
    }
    void Refresh() { ring.Refresh(); }
    // One 1/60 s frame with these keys held.
    void Frame(std::set<std::string> held = {})
    {
        input.Hold(held, {"L", "U"});  // and the debug keys
        frameClock.Next();
        torero.Update();
        Refresh();
        toreroWatch.Look(torero.GetAnimController()->GetManager(), clips);
        if (GTrasto* tool = torero.GetTrasto(); tool != nullptr && tool->GetAnimController() != nullptr) {
            toolWatch.Look(tool->GetAnimController()->GetManager(), clips);
        }
    }
    void Frames(int n, const std::set<std::string>& held = {})
    {
        for (int i = 0; i < n; ++i) Frame(held);
    }
    // Lets go of every key until he stands.
    int StopAndStand()
    {
        int n = 0;
        while (state() != torero.Data().states->currentIdle && n < 300) {
            Frame();
            ++n;
        }
        return n;
    }
    bool Logged(const std::string& entry) const
    {
        return std::find(clips.begin(), clips.end(), entry) != clips.end();
    }
    // Became active on the torero and, under its own name, on the tool.
    bool LoggedOnBoth(const std::string& clip)
    {
        GTrasto* tool = torero.GetTrasto();
        return Logged("torero " + clip) && tool != nullptr && Logged("tool " + tool->MakeName(clip));
    }
    DAvezodGenericState* state() { return torero.GetController()->GetState(); }
    Vector3D At() { return torero.Data().root->Translate; }
    float Yaw() { return torero.Data().root->Rotate.y; }
    void Place(Vector3D at, float yaw)
    {
        torero.Data().root->SetTranslate(at);
        torero.Data().root->SetRotate(Vector3D{0.0f, yaw, 0.0f});
        Refresh();
    }
    std::vector<int> Shouts() const
    {
        std::vector<int> ids;
        for (const auto& shot : render.oneShots) ids.push_back(0x80000 + std::stoi(shot.file.substr(5)));
        return ids;
    }

    // Walks, runs, turns and stops him in the current tercio from the
    // ring's middle, facing +Z.
    void WalkRunTurnStop(const std::string& walkClip, const std::string& runClip)
    {
        SCOPED_TRACE(walkClip);
        Place(Vector3D{0.0f, 0.0f, 0.0f}, 0.0f);
        Frames(30, {"HOME"});
        const float walked = At().z;
        EXPECT_GT(walked, 0.1f);
        EXPECT_NEAR(At().x, 0.0f, 1e-4f);
        EXPECT_TRUE(Logged("torero " + walkClip)) << walkClip;
        EXPECT_EQ(state(), torero.Data().states->currentMove);
        Frames(30, {"HOME", "ALT_LEFT"});
        EXPECT_GT(At().z - walked, walked) << "running covers more than walking";
        EXPECT_TRUE(Logged("torero " + runClip)) << runClip;
        EXPECT_EQ(torero.Data().running, 1);
        // Released, the speed runs down over several frames before he stands.
        EXPECT_GT(StopAndStand(), 1);
        EXPECT_EQ(torero.Data().forwardSpeed, 0.0f);
        const Vector3D stood = At();
        Frames(20, {"PAGE_DOWN"});
        EXPECT_LT(Yaw(), -0.05f) << "a right turn is negative";
        EXPECT_NEAR(At().x, stood.x, 1e-4f);
        StopAndStand();
        Frames(10, {"INSERT"});  // a side step to his left (+X)
        EXPECT_GT(torero.Data().lateralSpeed, 0.0f);
        StopAndStand();
        EXPECT_EQ(torero.Data().lateralSpeed, 0.0f);
    }

    // Looks around with the neck key held: he turns his head, not himself.
    void LookAround()
    {
        const float yaw = Yaw();
        Frame({"A"});
        Frames(5, {"A", "PAGE_DOWN"});
        EXPECT_FLOAT_EQ(Yaw(), yaw);
        EXPECT_NEAR(torero.Data().neckYaw, 0.1f, 1e-5f);
        EXPECT_EQ(state(), torero.Data().states->currentIdle);
        Frames(30, {"A", "PAGE_DOWN"});
        EXPECT_LT(torero.Data().neckYaw, DAvezodActions::kNeckYawLimit);
        Frame();
        EXPECT_EQ(torero.Data().neckReturning, 1);
        Frames(60);
        EXPECT_EQ(torero.Data().neckReturning, 0);
    }

    // Holds the cite key until the cite has played out.
    void CiteToTheEnd()
    {
        // The cite key counts from its second frame held.
        Frames(2, {"SPACE"});
        ASSERT_EQ(state(), &torero.Data().states->cite);
        int n = 0;
        while (state() == &torero.Data().states->cite && n++ < 600) Frame({"SPACE"});
        Frame();
        EXPECT_EQ(state(), torero.Data().states->currentIdle);
    }

    testkit::ToreroRing ring;
    GJ4Scene& scene = ring.scene;
    GBurladeroList& burladeros = ring.burladeros;
    testkit::RecordingSoundRender render;
    GSoundManager sounds;
    testkit::SixtyHertz frameClock;
    GW32BaseTime clock;
    testkit::FakeBull bull;
    j4Transform* bullNode = nullptr;
    DAvezod torero;
    testkit::ToreroKeys input{kWindow};
    testkit::FakeInputBackend& keys = input.keys;
    GW32InputDeviceManager& devices = input.devices;
    GInputLogic& logic = input.logic;
    ClipWatch toreroWatch{"torero"}, toolWatch{"tool"};
    std::vector<std::string> clips;
};

TEST_F(ToreroWalkDemo, CapoteTercio)
{
    StartTercio(2);
    DAvezodData& d = torero.Data();
    auto* capote = dynamic_cast<GCapote*>(torero.GetTrasto());
    ASSERT_NE(capote, nullptr);
    // The bull far off on his -X side: the capote held for the left.
    bullNode->SetTranslate(Vector3D{-10.0f, 0.0f, 0.0f});
    Refresh();
    Frames(3);
    EXPECT_EQ(d.bullInFront, 1);
    EXPECT_EQ(d.neutralClip, d.records.capoteNeutral[1]);
    EXPECT_TRUE(LoggedOnBoth(d.neutralClip));

    WalkRunTurnStop(d.records.walkCapote[DAvezodRecords::kForward].name,
                    d.records.runCapote[DAvezodRecords::kForward].name);
    LookAround();

    // The capote changed: walking only, with its own records and clips.
    Frame({"X"});
    EXPECT_EQ(state(), &d.states->execClip);
    EXPECT_TRUE(capote->IsChanged());
    EXPECT_TRUE(LoggedOnBoth("Capote_Backward"));
    StopAndStand();
    Place(Vector3D{0.0f, 0.0f, 0.0f}, 0.0f);
    Frames(30, {"HOME", "ALT_LEFT"});
    EXPECT_EQ(d.running, 0);
    EXPECT_TRUE(Logged("torero " + d.records.walkCapoteChanged[DAvezodRecords::kForward].name));
    EXPECT_LE(d.forwardSpeed, d.records.walkCapoteChanged[DAvezodRecords::kForward].f2);
    StopAndStand();
    Frame({"X"});
    EXPECT_FALSE(capote->IsChanged());
    EXPECT_TRUE(LoggedOnBoth("Capote_Forward"));
    StopAndStand();

    // The locator shows and hides again.
    const bool shown = capote->IsLocatorVisible();
    Frame({"L"});
    EXPECT_NE(capote->IsLocatorVisible(), shown);
    Frame();
    Frame({"L"});
    EXPECT_EQ(capote->IsLocatorVisible(), shown);

    // The cite: one shout, and the bull takes him as its target.
    CiteToTheEnd();
    const std::vector<int> shouts = Shouts();
    ASSERT_EQ(shouts.size(), 1u);
    EXPECT_GE(shouts[0], 0x80000);
    EXPECT_LE(shouts[0], 0x8000B);
    EXPECT_EQ(bull.targets, (std::vector<int>{1}));
    EXPECT_TRUE(LoggedOnBoth("Cite_Capote_Left"));

    // Every clip unloaded at once (torero and tool); standing on loads what
    // it needs again.
    keys.SetButton("U", true);
    devices.Poll();
    keys.SetButton("U", false);
    for (GJ4AnimController* anim : {torero.GetAnimController(), torero.GetTrasto()->GetAnimController()}) {
        j4AnimationManager* manager = anim->GetManager();
        for (std::int32_t i = 0; i < manager->NumberClips; ++i) EXPECT_EQ(manager->GetClip(i), nullptr) << i;
    }
    toreroWatch.Forget();
    clips.clear();
    Frames(2);
    EXPECT_TRUE(Logged("torero " + d.neutralClip));
}

TEST_F(ToreroWalkDemo, ShelterOffers)
{
    StartTercio(2);
    DAvezodData& d = torero.Data();
    bullNode->SetTranslate(Vector3D{-10.0f, 0.0f, 0.0f});
    // Toward the first burladero's first end from 4 metres off: the
    // offer comes on the way, and its marker blinks.
    GBurladero* first = burladeros.At(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->marks.size(), 3u);
    j4Transform* end = first->marks.front();
    const Vector3D mark = GetNodePosition(end);
    // The burladero's bearing from the ring's middle.
    const Vector3D middle = GetNodePosition(first->marks[1]);
    const float a = std::atan2(middle.x, middle.z);
    const Vector3D out{std::sin(a), 0.0f, std::cos(a)};
    Place(Vector3D{mark.x - 4.0f * out.x, 0.0f, mark.z - 4.0f * out.z}, a);
    Frame();
    EXPECT_EQ(d.shelterResult, 0);
    int n = 0;
    while (d.shelterResult != DAvezodActions::kShelterBurladero && n++ < 240) Frame({"HOME"});
    ASSERT_EQ(d.shelterResult, DAvezodActions::kShelterBurladero);
    EXPECT_EQ(d.markPath.front(), end);
    EXPECT_EQ(d.approachSide, 0);
    StopAndStand();
    j4HierarchyBase* marker = end->GetChild(0);
    ASSERT_NE(marker, nullptr);
    std::vector<int> seen;
    for (int i = 0; i < 60; ++i) {
        Frame();
        if (seen.empty() || seen.back() != marker->Visible) seen.push_back(marker->Visible);
    }
    EXPECT_GE(seen.size(), 3u) << "the marker blinks";
    // Turning away puts it out.
    Place(At(), a + 3.14159265f);
    Frame();
    EXPECT_EQ(d.shelterResult, 0);
    EXPECT_EQ(marker->Visible, 0);

    // The barrera: walk out toward it away from any burladero, facing it.
    Place(Vector3D{0.0f, 0.0f, 0.0f}, 3.14159265f);
    n = 0;
    while (d.shelterResult != DAvezodActions::kShelterBarrera && n++ < 1200) Frame({"HOME", "ALT_LEFT"});
    EXPECT_EQ(d.shelterResult, DAvezodActions::kShelterBarrera) << "stopped at z " << At().z;
    EXPECT_GT(At().z, -18.0f) << "the barrera holds him";
}

// Every tercio starts with him put behind the burladero nearest the ring's
// origin, as the corrida does; a side step or a turn takes him round the
// boards' end and into the ring within a few seconds, and the walk carries
// him on from there.
TEST_F(ToreroWalkDemo, TheSideKeysTakeHimFromBehindTheBurladeroIntoTheRing)
{
    GJ4ObjBase boards(static_cast<j4Transform*>(scene.FindNode("Burladeros")));
    ASSERT_NE(boards.GetNode(), nullptr);
    ASSERT_TRUE(torero.AddObstacle(&boards));
    const auto fromCentre = [this] { return std::hypot(At().x, At().z); };
    struct Case {
        int tercio;
        const char* key;
    };
    for (const Case& c : {Case{2, "PAGE_UP"}, Case{3, "INSERT"}, Case{4, "DELETE"}}) {
        SCOPED_TRACE(testing::Message() << "tercio " << c.tercio << " " << c.key);
        StartTercio(c.tercio);
        Place(Vector3D{0.0f, 0.0f, 4.0f}, 0.0f);
        torero.ReturnToIdle(1);
        Refresh();
        ASSERT_EQ(state(), &torero.Data().states->behindBurladero);
        const float behind = fromCentre();
        EXPECT_GT(behind, 10.0f);
        Frame({c.key});
        int n = 0;
        while (state() == &torero.Data().states->behindBurladero && n++ < 240) Frame();
        EXPECT_EQ(state(), torero.Data().states->currentIdle);
        EXPECT_LT(fromCentre(), behind - 2.0f) << "out in the ring";
        const float out = fromCentre();
        Frames(60, {"HOME"});
        EXPECT_LT(fromCentre(), out - 0.5f) << "walking on towards the middle";
        StopAndStand();
    }
}

TEST_F(ToreroWalkDemo, BanderillasTercio)
{
    StartTercio(3);
    DAvezodData& d = torero.Data();
    bullNode->SetTranslate(Vector3D{10.0f, 0.0f, 0.0f});
    Refresh();
    Frames(3);
    WalkRunTurnStop(d.records.walkBanderillas[DAvezodRecords::kForward].name,
                    d.records.runBanderillas[DAvezodRecords::kForward].name);
    LookAround();
    // The locator key has nothing to show with the banderillas.
    Frame({"L"});
    Frame();
    EXPECT_EQ(state(), d.states->currentIdle);
    // The plain cite, on the side away from the bull.
    Place(Vector3D{0.0f, 0.0f, 0.0f}, 0.0f);
    CiteToTheEnd();
    EXPECT_TRUE(Logged("torero " + d.records.citeBanderillas[d.bullInFront ? 0 : 3].name));
    EXPECT_EQ(Shouts().size(), 1u);
    EXPECT_EQ(bull.targets, (std::vector<int>{1}));
}

TEST_F(ToreroWalkDemo, MuletaTercio)
{
    StartTercio(4);
    DAvezodData& d = torero.Data();
    bullNode->SetTranslate(Vector3D{0.0f, 0.0f, 10.0f});
    Refresh();
    Frames(3);
    EXPECT_EQ(d.muletaClass, DAvezodActions::kFront);
    EXPECT_TRUE(LoggedOnBoth("Neutro_Front_Right"));
    WalkRunTurnStop(d.records.walkMuletaRight[DAvezodRecords::kForward].name,
                    d.records.runMuletaRight[DAvezodRecords::kForward].name);
    LookAround();

    // The muleta to the left hand and back.
    Frame({"X"});
    EXPECT_TRUE(LoggedOnBoth("Cambiar_Muleta_Right_Left"));
    StopAndStand();
    EXPECT_EQ(d.walkRecords, &d.records.walkMuletaLeft);
    Place(Vector3D{0.0f, 0.0f, 0.0f}, 0.0f);
    Frames(20, {"HOME"});
    EXPECT_TRUE(Logged("torero " + d.records.walkMuletaLeft[DAvezodRecords::kForward].name));
    StopAndStand();
    Frame({"X"});
    EXPECT_TRUE(LoggedOnBoth("Cambiar_Muleta_Left_Right"));
    StopAndStand();

    // The muleta's locator shows and hides.
    auto* muleta = dynamic_cast<GMuleta*>(torero.GetTrasto());
    ASSERT_NE(muleta, nullptr);
    const bool shown = muleta->IsLocatorVisible();
    Frame({"L"});
    EXPECT_NE(muleta->IsLocatorVisible(), shown);
    Frame();
    Frame({"L"});
    EXPECT_EQ(muleta->IsLocatorVisible(), shown);

    // The cite shouts but leaves the bull's target alone.
    Place(Vector3D{0.0f, 0.0f, 0.0f}, 0.0f);
    Frames(2);
    CiteToTheEnd();
    EXPECT_EQ(Shouts().size(), 1u);
    EXPECT_TRUE(bull.targets.empty());
}

}  // namespace
