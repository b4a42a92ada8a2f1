// The demonstration on the generated data, headless with the recording
// renderer: a ring loads into the game's scene with its people; both gates
// open and close with their events; scripted reactions run the crowd for
// 600 frames; the band plays a fanfare and a paso doble, the president
// shows his handkerchief; the opening parade plays out; the display shows a
// pase and the feet print the sand. Every effect reaches the renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/j4Mesh.h"
#include "framework/GObserver.h"
#include "framework/win32/GW32FontManager.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GBullBlood.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCeremony.h"
#include "game/corrida/GLittleUI.h"
#include "game/corrida/GPresident.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Texture.h"
#include "testkit/FakeCorridaActors.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/TestFonts.h"
#include "CorridaFixture.h"

namespace {

using corridatest::CorridaWorld;

class GateEvents : public GObserver {
public:
    void Notify(const GEvent& event) override
    {
        codes.push_back(static_cast<const GBullRingBullFightEvent&>(event).GetCode());
    }
    std::vector<std::uint32_t> codes;
};

// The ring's update as the corrida runs it: a renderable stepping the ring
// every frame.
class RingStepper : public GJ4Rendererable {
public:
    explicit RingStepper(GBullRing& ring) : ring_(ring) {}
    bool OnFrame() override
    {
        ring_.Update();
        return true;
    }

private:
    GBullRing& ring_;
};

TEST(CorridaDemo, ARingComesAliveOnTheGeneratedData)
{
    CorridaWorld world;
    testkit::FakeInputBackend keys;
    GW32InputDeviceManager devices;
    ASSERT_TRUE(devices.Init(&world.window));
    GJ4Renderer renderer;
    ASSERT_TRUE(renderer.Init(&world.engine, &world.window, &world.baseTime, 32, 24, 8, 0));
    GJ4Viewport* game = renderer.Viewports()[0].get();
    GJ4Scene* scene = game->scene;
    GJ4Viewport* closeUp = renderer.AddViewport();
    closeUp->scene = scene;
    closeUp->SetVisible(false);
    GJ4Viewport* hud = renderer.AddViewport();
    hud->scene = renderer.AddScene(false);

    // Loading, as the loader's jobs do it.
    scene->SetFolder(world.Data("Misc\\MO_Camera.GRF").c_str());
    ASSERT_NE(scene->LoadGraph("MO_Camera.GRF"), nullptr);
    scene->SetFolder(world.Data("BullRings\\MO_TER_RONDA.GRF").c_str());
    ASSERT_NE(scene->LoadGroupGraph("MO_TER_RONDA.GRF", true, 0, "BULLRING"), nullptr);
    hud->scene->SetFolder(world.Data("Interface\\MO_LittleUI.GRF").c_str());
    ASSERT_NE(hud->scene->LoadGraph("MO_LittleUI.GRF"), nullptr);
    GJ4ObjBase camera(static_cast<j4Transform*>(scene->FindNode("CAMERA_VIEWPORT")));

    GBullRing ring;
    ring.SetDataPath(&world.paths);
    ring.SetApplication(&world.app);
    ring.SetCloseUpViewport(closeUp);
    ring.SetCameraObject(&camera);
    ring.SetSoundManager(&world.sounds);
    ASSERT_TRUE(ring.Load(scene, nullptr, nullptr)) << world.quiet.Text();
    ASSERT_TRUE(ring.LoadSandCircles(world.Data("BitMaps\\SandCircles.GRF").c_str()));
    ASSERT_TRUE(ring.IsLoaded());
    RingStepper stepper(ring);
    ASSERT_TRUE(renderer.RegisterRenderable(&stepper));

    GW32FontManager fonts;
    fonts.AddFontFile("Lucida Console", testkit::DejaVuSansPath().c_str());
    GLittleUI ui;
    ui.SetDataPath(&world.paths);
    ASSERT_TRUE(ui.Bind(hud->scene, hud, &fonts, nullptr, nullptr));
    ASSERT_TRUE(renderer.RegisterRenderable(&ui));

    testkit::FakeCorridaTorero torero;
    testkit::FakeCorridaBull bull;
    testkit::FakeCorridaPicador picador;
    GFootPrints prints;
    prints.SetTorero(&torero);
    prints.SetBull(&bull);
    prints.SetPicador(&picador);
    prints.SetSand(ring.GetSand());
    prints.SetSandTexture(ring.GetSandTexture());
    ASSERT_TRUE(prints.Load(nullptr, nullptr, nullptr));
    ASSERT_TRUE(renderer.RegisterRenderable(&prints));

    GateEvents gates;
    ASSERT_TRUE(gates.Observe(kEventBullRing));
    int frame = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i, ++frame) {
            world.Advance(16);
            // The torero walks a circle; the others stand off the sand.
            const float a = static_cast<float>(frame) * 0.02f;
            torero.feet.Place(0, {8.0f * std::cos(a), 0, 8.0f * std::sin(a)});
            torero.feet.Place(1, {8.0f * std::cos(a) + 0.3f, 0, 8.0f * std::sin(a)});
            prints.Update();
            renderer.Render();
        }
    };
    frames(2);  // every texture drawn once

    // Both gates open and close.
    for (const int gate : {1, 2}) {
        for (const bool open : {true, false}) {
            ASSERT_TRUE(ring.AnimateGate(gate, open));
            for (int i = 0; i < 400 && ring.GetPendingGate() != 0; ++i) {
                frames(1);
            }
        }
    }
    EXPECT_EQ(gates.codes, (std::vector<std::uint32_t>{0x101, 0x1, 0x102, 0x2}));

    // The crowd through its moods, 600 frames.
    GAudience* crowd = ring.GetAudience();
    world.engine.ClearCalls();
    const std::int32_t script[][3] = {{0, GAudience::kMurmur, 20},      {100, GAudience::kApplauseUp, 80},
                                      {250, GAudience::kShout, 40},      {350, GAudience::kWaving, 100},
                                      {450, GAudience::kHissing, 30},    {520, GAudience::kApplauseDown, 60}};
    std::size_t next = 0;
    for (int i = 0; i < 600; ++i) {
        if (next < std::size(script) && script[next][0] == i) {
            crowd->SetReaction(script[next][1], script[next][2]);
            ++next;
        }
        if (i % 90 == 45) {
            crowd->RequestOle();
        }
        frames(1);
    }
    EXPECT_GT(world.engine.Count("UpdateTextureRegion"), 600u);
    EXPECT_NE(crowd->GetState(), GAudience::kStateNone);

    // The band: a fanfare, then a paso doble once it is over; the president
    // shows his handkerchief in the close-up.
    ASSERT_TRUE(ring.RequestOrchestra(2, false));
    frames(1);
    const std::int32_t fanfare = ring.GetOrchestra()->Sound();
    EXPECT_TRUE(world.sounds.IsPlaying(fanfare));
    world.sounds.StopSound(fanfare);
    frames(2);
    EXPECT_EQ(ring.GetOrchestra()->GetState(), 1);
    ASSERT_TRUE(ring.RequestOrchestra(3, true));
    frames(1);
    EXPECT_TRUE(closeUp->IsVisible());
    EXPECT_GE(ring.GetOrchestra()->Sound(), 0x100003);
    EXPECT_EQ(camera.GetPosition().x, ring.GetCamera(4)->GetPosition().x);
    world.sounds.StopSound(ring.GetOrchestra()->Sound());
    frames(3);
    ASSERT_TRUE(ring.RequestPresident(2, true));
    frames(1);
    EXPECT_TRUE(ring.GetPresident()->IsBusy() || closeUp->IsVisible());
    frames(200);
    EXPECT_FALSE(ring.GetPresident()->IsBusy());
    EXPECT_FALSE(closeUp->IsVisible());

    // The opening parade, played out to its end.
    GPaseillo paseillo(&world.paths);
    ASSERT_TRUE(paseillo.Load(game, &world.sounds, devices.GetInput()));
    paseillo.SetBullRing(&ring);
    ASSERT_TRUE(renderer.RegisterRenderable(&paseillo));
    ASSERT_TRUE(paseillo.Play());
    bool finished = false;
    bool bowed = false;
    for (int i = 0; i < 1000 && !finished; ++i) {
        frames(1);
        bowed = bowed || ring.GetPresident()->GetState() == 4;
        finished = paseillo.HasFinished();
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(bowed);
    renderer.UnregisterRenderable(&paseillo);

    // The display shows a pase and the bull; the feet have printed.
    ui.SetBullName("Ventolero");
    ui.SetBullWeight(585);
    ui.ShowBullInfo(true);
    ui.SetPaseName("Chicuelina");
    ui.SetPaseIcon(7);
    ASSERT_TRUE(ui.ShowPaseIcon(true));
    ASSERT_TRUE(ui.ShowPower(true, 60));
    ui.SetLife(80);
    EXPECT_TRUE(ui.IsPartVisible(GLittleUI::kPartIcon));
    EXPECT_TRUE(ui.IsPartVisible(GLittleUI::kPartIconName));
    // The power bar stays eleven frames, the icon fades over 26 and goes
    // on the 27th.
    frames(10);
    EXPECT_TRUE(ui.IsPowerShown());
    frames(1);
    EXPECT_FALSE(ui.IsPowerShown());
    frames(15);
    EXPECT_TRUE(ui.IsIconShown());
    EXPECT_TRUE(ui.IsPartVisible(GLittleUI::kPartIcon));
    frames(1);
    EXPECT_FALSE(ui.IsIconShown());
    EXPECT_FALSE(ui.IsPartVisible(GLittleUI::kPartIcon));
    EXPECT_NE(prints.LastTexel(0), (std::array<std::int32_t, 2>{0, 0}));

    renderer.UnregisterRenderable(&prints);
    renderer.UnregisterRenderable(&ui);
    renderer.UnregisterRenderable(&stepper);
    ui.Release();
    prints.Unload();
    ring.Unload(true);
}

}  // namespace
