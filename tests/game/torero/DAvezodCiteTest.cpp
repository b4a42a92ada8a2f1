// The generated torero's capote cite: called off when released before 0.4
// of its clip, played on after.
#include <gtest/gtest.h>

#include "engine/core/j4Graph.h"
#include "framework/GInputLogic.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "gamedata/Families.h"
#include "gamedata/Torero.h"
#include "gamedata/Trastos.h"
#include "testkit/TempDir.h"

namespace {

struct CiteScene {
    CiteScene()
    {
        gamedata::Options options;
        gamedata::DataSink sink(dir.Path(), options);
        EXPECT_TRUE(gamedata::BuildCameraGraph(sink));
        EXPECT_TRUE(gamedata::BuildTorero(sink)) << sink.Reason();
        EXPECT_TRUE(gamedata::BuildCloths(sink));
        scene.SetFolder(dir.File("Data.txt").c_str());
        EXPECT_NE(scene.LoadGraph("Misc\\MO_Camera.GRF"), nullptr);
        group = scene.LoadGroupGraph(gamedata::kToreroFile, true, 0, "RIREZI");
        EXPECT_TRUE(logic.AddRule("T_CITE_START", "NOACTION,FALSE:B(A,1)") == kRuleEntered);
        EXPECT_TRUE(logic.AddRule("T_CITE_END", "NOACTION,FALSE:B(A,0)") == kRuleEntered);
    }
    void Send(const char* action)
    {
        GInputLogicEvent event(&logic, logic.GetRules(action).front());
        torero.GetController()->Notify(event);
    }
    testkit::TempDir dir;
    GJ4Scene scene;
    j4Graph* group = nullptr;
    GInputLogic logic;
    DAvezod torero;
};

TEST(DAvezodCite, ReleaseBeforeFourTenthsCallsItOff)
{
    for (const float release : {0.39f, 0.41f}) {
        SCOPED_TRACE(release);
        CiteScene s;
        ASSERT_TRUE(s.torero.Load(&s.scene, "RIREZI", s.group));
        s.torero.SetClipDirectory(s.dir.File("Toreros/MO_TORERO_01.GRF").c_str());
        ASSERT_TRUE(s.torero.SetTercio(2));
        s.torero.LoadClip("Cite_Capote_Right");  // may be loaded by the tercio already
        DAvezodData& d = s.torero.Data();
        d.citeAllowed = 1;
        // Unscaled: playing raises the clip's scale.
        const float length = d.anim->GetClipLength("Cite_Capote_Right");
        s.Send("T_CITE_START");
        DUdizazOZ& controller = *s.torero.GetController();
        ASSERT_EQ(controller.GetState(), &d.states->cite);
        EXPECT_EQ(d.states->cite.GetClip(), "Cite_Capote_Right");
        ASSERT_GT(length, 0.0f);
        d.frameStep = release * length;
        controller.Update();
        ASSERT_EQ(controller.GetState(), &d.states->cite);
        d.frameStep = 0.001f * length;
        s.Send("T_CITE_END");
        EXPECT_EQ(controller.GetState() == &d.states->cite, release > 0.4f);
        EXPECT_EQ(d.citeInProgress, 0);
    }
}

}  // namespace
