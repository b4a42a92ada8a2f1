// The generated torero's cites: called off when released before 0.4 of the
// clip, played on after to one shout and the bull's re-targeting (not in the
// muleta phase); a repeat starts the clip from its beginning.
#include <gtest/gtest.h>

#include "engine/core/j4Graph.h"
#include "framework/GInputLogic.h"
#include "framework/GSoundManager.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "gamedata/Families.h"
#include "gamedata/Torero.h"
#include "gamedata/Trastos.h"
#include "testkit/FakeBull.h"
#include "testkit/RecordingSoundRender.h"
#include "testkit/TempDir.h"

namespace {

struct CiteScene {
    explicit CiteScene(int tercio)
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
        // The twelve shouts, each its own file.
        EXPECT_TRUE(sounds.AttachRenderer(&render, plat::WindowId{1}));
        for (int i = 0; i < 12; ++i) {
            EXPECT_TRUE(sounds.AddSound(0x80000 + i, ("Shout" + std::to_string(i) + ".wav").c_str(), false));
        }
        EXPECT_TRUE(torero.Load(&scene, "RIREZI", group));
        torero.SetClipDirectory(dir.File("Toreros/MO_TORERO_01.GRF").c_str());
        torero.SetSoundManager(&sounds);
        torero.SetBull(&bull, nullptr, nullptr);
        EXPECT_TRUE(torero.SetTercio(tercio));
        torero.Data().citeAllowed = 1;
    }
    void Send(const char* action)
    {
        GInputLogicEvent event(&logic, logic.GetRules(action).front());
        torero.GetController()->Notify(event);
    }
    // The shouts heard, as sound ids.
    std::vector<int> Shouts() const
    {
        std::vector<int> ids;
        for (const auto& shot : render.oneShots) ids.push_back(0x80000 + std::stoi(shot.file.substr(5)));
        return ids;
    }
    testkit::TempDir dir;
    GJ4Scene scene;
    j4Graph* group = nullptr;
    GInputLogic logic;
    testkit::RecordingSoundRender render;
    GSoundManager sounds;
    testkit::FakeBull bull;
    DAvezod torero;
};

TEST(DAvezodCite, ReleaseBeforeFourTenthsCallsItOffSilently)
{
    for (const float release : {0.39f, 0.41f}) {
        SCOPED_TRACE(release);
        CiteScene s(2);
        DAvezodData& d = s.torero.Data();
        s.torero.LoadClip("Cite_Capote_Right");  // may be loaded by the tercio already
        // Unscaled: playing raises the clip's scale.
        const float length = d.anim->GetClipLength("Cite_Capote_Right");
        ASSERT_GT(length, 0.0f);
        s.Send("T_CITE_START");
        DUdizazOZ& controller = *s.torero.GetController();
        ASSERT_EQ(controller.GetState(), &d.states->cite);
        EXPECT_EQ(d.states->cite.GetClip(), "Cite_Capote_Right");
        d.frameStep = release * length;
        controller.Update();
        ASSERT_EQ(controller.GetState(), &d.states->cite);
        d.frameStep = 0.001f * length;
        s.Send("T_CITE_END");
        const bool committed = release > 0.4f;
        EXPECT_EQ(controller.GetState() == &d.states->cite, committed);
        EXPECT_EQ(d.citeInProgress, 0);
        // A committed cite plays out to one shout and gives the bull the torero.
        // (A clip is judged by where it stood before the frame's step.)
        d.frameStep = length;
        controller.Update();
        controller.Update();
        EXPECT_EQ(controller.GetState(), d.states->currentIdle);
        const std::vector<int> shouts = s.Shouts();
        ASSERT_EQ(shouts.size(), committed ? 1u : 0u);
        if (committed) {
            EXPECT_GE(shouts[0], 0x80000);
            EXPECT_LE(shouts[0], 0x8000B);
            EXPECT_EQ(s.bull.targets, (std::vector<int>{1}));
        } else {
            EXPECT_TRUE(s.bull.targets.empty());
        }
    }
}

TEST(DAvezodCite, MuletaCiteShoutsWithoutRetargeting)
{
    CiteScene s(4);
    DAvezodData& d = s.torero.Data();
    s.Send("T_CITE_START");
    DUdizazOZ& controller = *s.torero.GetController();
    ASSERT_EQ(controller.GetState(), &d.states->cite);
    const std::string clip = d.states->cite.GetClip();
    s.torero.LoadClip(clip.c_str());
    d.frameStep = d.anim->GetClipLength(clip.c_str());
    controller.Update();
    controller.Update();
    EXPECT_EQ(controller.GetState(), &d.states->noMove3);
    EXPECT_EQ(s.Shouts().size(), 1u);
    EXPECT_TRUE(s.bull.targets.empty());
}

TEST(DAvezodCite, RepeatWithinTheFadeStartsFromTheBeginning)
{
    CiteScene s(2);
    DAvezodData& d = s.torero.Data();
    s.torero.LoadClip("Cite_Capote_Right");
    const float length = d.anim->GetClipLength("Cite_Capote_Right");
    DUdizazOZ& controller = *s.torero.GetController();
    s.Send("T_CITE_START");
    d.frameStep = 0.9f * length;
    controller.Update();
    controller.Update();  // played out; the clip is still fading
    ASSERT_EQ(controller.GetState(), d.states->currentIdle);
    d.citeInProgress = 0;
    s.Send("T_CITE_START");
    ASSERT_EQ(controller.GetState(), &d.states->cite);
    // Judged afresh: a small step is nowhere near its end.
    d.frameStep = 0.1f * length;
    controller.Update();
    EXPECT_EQ(controller.GetState(), &d.states->cite);
    EXPECT_EQ(s.Shouts().size(), 1u);
}

}  // namespace
