// Demonstration on the generated data: the builders write a data folder, the
// torero and his cloths load from it, an INI text tunes him, and he goes
// through the capote, banderillas and muleta tercios while his root moves.
#include <gtest/gtest.h>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4FullTransform.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GBanderillas.h"
#include "game/torero/GTrapo.h"
#include "gamedata/Families.h"
#include "gamedata/Torero.h"
#include "gamedata/Trastos.h"
#include "testkit/FakeBull.h"
#include "testkit/FakeClock.h"
#include "testkit/TempDir.h"

namespace {

// Takes one torero object through tercio numbers 2, 3 and 4, with a cloth or banderillas loaded
// for each and checks on his visible gear. The order matters: data files are built before the
// scene loads them, his parameters are applied after Load, and SetTercio comes before
// LoadTrastoInto in each tercio. Time is set by hand before each Update, so the expected distances
// can be worked out exactly. The root, his life and the clock carry over from one tercio to the
// next.
TEST(ToreroDemo, TercioByTercioOnGeneratedData)
{
    // Declared first and so destroyed last, after the scene and the torero that load from the
    // folder.
    testkit::TempDir dir;
    gamedata::Options options;
    gamedata::DataSink sink(dir.Path(), options);
    ASSERT_TRUE(gamedata::BuildCameraGraph(sink));
    ASSERT_TRUE(gamedata::BuildTorero(sink));
    ASSERT_TRUE(gamedata::BuildCloths(sink));
    // These values come back below: 2.0 sets the locator's step, 25 is the life lost in one hit,
    // and 0.7 is read back as f2.
    const std::string ini = dir.Write("RIREZI.INI", "[RIREZI]\r\nLOCATOR_SPEED=2.0\r\nLIFE_DEC=25\r\n"
                                                    "VERONICA_RIGHT=Veronica_Right,0.4,0.7\r\n");

    GJ4Scene scene;
    scene.SetFolder(dir.File("Data.txt").c_str());
    ASSERT_NE(scene.LoadGraph("Misc\\MO_Camera.GRF"), nullptr);
    j4Graph* group = scene.LoadGroupGraph(gamedata::kToreroFile, true, 0, "RIREZI");
    j4Graph* capoteGroup = scene.LoadGroupGraph(gamedata::kCapoteFile, true, 0, "CAPOTE");
    j4Graph* muletaGroup = scene.LoadGroupGraph(gamedata::kMuletaFile, true, 0, "MULETA");
    ASSERT_TRUE(group && capoteGroup && muletaGroup);

    testkit::FakeClock fake(1000);
    GW32BaseTime clock;
    testkit::FakeBull bull;
    DAvezod torero;
    ASSERT_TRUE(torero.Load(&scene, "RIREZI", group));
    DAvezodParamTable table;
    ASSERT_TRUE(table.ReadFile(ini));
    torero.ApplyParams(table, 0, 140);
    EXPECT_FLOAT_EQ(torero.Data().locatorSpeed, 2.0f);
    EXPECT_FLOAT_EQ(torero.Data().records.capotePase[0][0].f2, 0.7f);
    torero.SetClock(&clock);
    torero.SetBull(&bull, bull.node, bull.shoulders);
    torero.SetClipDirectory(dir.File("Toreros/MO_TORERO_01.GRF").c_str());

    // First tercio: the capote.
    ASSERT_TRUE(torero.SetTercio(2));
    ASSERT_TRUE(torero.LoadTrastoInto(&scene, "CAPOTE", capoteGroup, 0));
    torero.SetTrastoClipDirectory(dir.File("Trastos/MO_Capote_01.GRF").c_str());
    EXPECT_TRUE(torero.LoadClip("Veronica_Right"));
    // The cast gives null for another type, so the next check covers both that a trasto exists and
    // that it is a capote.
    auto* capote = dynamic_cast<GCapote*>(torero.GetTrasto());
    ASSERT_NE(capote, nullptr);
    j4Transform* root = torero.Data().root;
    j4Transform* locator = capote->GetLocator()->GetNode();
    // Outside a pase the locator must sit under the root at ground height. The loop ends with the
    // root at (1.0, 0, 0.5) and the clock at 1400.
    for (int frame = 1; frame <= 10; ++frame) {
        root->SetTranslate({0.1f * frame, 0.0f, 0.05f * frame});
        fake.Set(1000 + 40 * frame);
        torero.Update();
        const Vector3D at = GetNodePosition(locator);
        EXPECT_NEAR(at.x, root->Translate.x, 1e-5f);
        EXPECT_NEAR(at.z, root->Translate.z, 1e-5f);
        EXPECT_EQ(at.y, 0.0f);
    }
    // A pase in progress: the locator trails toward the hands at 2 units
    // per second, 0.08 per 40 ms frame.
    torero.Data().paseInProgress = 1;
    // The root stays put for this step, so the distance measured is the locator's own: 2.0 * (1440
    // - 1400) / 1000 = 0.08.
    Vector3D before = GetNodePosition(locator);
    fake.Set(1440);
    torero.Update();
    Vector3D after = GetNodePosition(locator);
    EXPECT_NEAR(Vector3D::Length(after - before), 0.08f, 1e-4f);
    torero.Data().paseInProgress = 0;
    // The hit returns LIFE_DEC from the INI, and the 75 left means he began with 100.
    EXPECT_EQ(torero.TakeHit(), 25);
    EXPECT_EQ(torero.GetLife(), 75);

    // Second tercio: the banderillas in his own group.
    ASSERT_TRUE(torero.SetTercio(3));
    // This is the group he was loaded from, so no separate banderillas graph is needed.
    ASSERT_TRUE(torero.LoadTrastoInto(&scene, "RIREZI", group, 0));
    auto* banderillas = dynamic_cast<GBanderillas*>(torero.GetTrasto());
    ASSERT_NE(banderillas, nullptr);
    EXPECT_TRUE(banderillas->IsLoaded());
    EXPECT_TRUE(banderillas->IsVisible());
    EXPECT_EQ(torero.Data().esclavina->Visible, 0);
    EXPECT_NE(torero.Data().hat->Visible, 0);

    // Third tercio: muleta and sword, no hat.
    ASSERT_TRUE(torero.SetTercio(4));
    ASSERT_TRUE(torero.LoadTrastoInto(&scene, "MULETA", muletaGroup, 0));
    auto* muleta = dynamic_cast<GMuleta*>(torero.GetTrasto());
    ASSERT_NE(muleta, nullptr);
    EXPECT_NE(torero.Data().swordObject->GetNode()->Visible, 0);
    EXPECT_EQ(torero.Data().hat->Visible, 0);
    EXPECT_EQ(torero.Data().banderillaRight->Visible, 0);
    fake.Set(1480);
    torero.Update();
    EXPECT_TRUE(muleta->IsVisible());
    // The root was last placed at z = 0.5. Unlike the capote's locator, which matched the root's z
    // outside a pase, this one must lie beyond it.
    const Vector3D muletaAt = GetNodePosition(muleta->GetLocator()->GetNode());
    EXPECT_EQ(muletaAt.y, 0.0f);
    EXPECT_GT(muletaAt.z, root->Translate.z);  // between the hands, ahead of him
    // Unloaded while the scene and its groups still exist.
    torero.Unload();
    EXPECT_FALSE(torero.IsLoaded());
}

}  // namespace
