// The picador's controller and states on bare nodes: how the player's actions
// and the bull's codes move him between states, and what he reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Transform.h"
#include "framework/GInputLogic.h"
#include "framework/GInputRule.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/torero/GPicadorAI.h"
#include "game/torero/GPicadorData.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

struct Sent {
    std::uint32_t id;
    std::int32_t value;
    std::uint8_t nearBarrier;
    std::uint32_t picaProgress;
};

class Recorder : public GObserver {
public:
    void Notify(const GEvent& event) override {
        const auto* e = dynamic_cast<const GPicadorBullFightEvent*>(&event);
        ASSERT_NE(e, nullptr);
        sent.push_back({e->GetId(), e->value, e->nearBarrier, e->picaProgress});
    }
    std::vector<std::uint32_t> Ids() const {
        std::vector<std::uint32_t> ids;
        for (const Sent& s : sent) ids.push_back(s.id);
        return ids;
    }
    std::vector<Sent> sent;
};

struct Rig {
    Rig() {
        data.controller = &ai;
        data.mainNode = main.get();
        data.bullNode = bull.get();
        data.aimPitchNode = pitch.get();
        data.aimYawNode = yaw.get();
        data.lanceNode = lance.get();
        data.events = &events;
        data.frameStep = 0.04f;
        for (std::uint32_t id = PICADOR_SALIDA_DONE; id <= PICADOR_PICA_MISSED; ++id) {
            EXPECT_TRUE(events.RegisterEvent(id));
            EXPECT_TRUE(recorder.Observe(id));
        }
        PlaceBull(0.0f, 0.0f, 5.0f);
        ai.ChangeState(&ai.noMove);
    }

    void PlaceBull(float x, float y, float z) { bull->SetTranslate(Vector3D{x, y, z}); }

    void Act(const std::string& action, GSubject* source = nullptr) {
        GInputRule rule;
        rule.name = action;
        GInputLogicEvent event(source, &rule);
        ai.Notify(event);
    }

    GBullPicadorEvent& Code(std::uint32_t id) {
        code.SetId(id);
        ai.Notify(code);
        return code;
    }

    const char* State() const { return ai.GetCurrentState() ? ai.GetCurrentState()->GetName() : "none"; }

    GPicadorData data;
    GPicadorAI ai{&data};
    Ref<j4Transform> main = MakeNode<j4Transform>("Picador_Main"), bull = MakeNode<j4Transform>("Bull"),
                     pitch = MakeNode<j4Transform>("Vara_AimX"), yaw = MakeNode<j4Transform>("Vara_AimY"),
                     lance = MakeNode<j4Transform>("Rotate_Vara");
    GSubject events;
    GSubject bullSource;
    GBullPicadorEvent code{&bullSource};
    Recorder recorder;
};

TEST(GPicadorAI, RunCountsAsWalkOnlyWhenTheWalkHasARule) {
    for (bool bound : {false, true}) {
        Rig rig;
        GInputLogic logic;
        if (bound) ASSERT_EQ(logic.AddRule("T_WALK_FORWARD", "NOACTION,FALSE:B(UP,1,TRUE)"), kRuleEntered);
        rig.Act("T_RUN_FORWARD", &logic);
        EXPECT_STREQ(rig.State(), "Move") << bound;
        EXPECT_EQ(rig.data.forwardSpeed > 0.0f, bound);
    }
}

TEST(GPicadorAI, CiteLockIgnoresASecondCiteStartUntilCiteEnd) {
    Rig rig;
    rig.Act("T_CITE_START");
    EXPECT_STREQ(rig.State(), "Cite");
    EXPECT_EQ(rig.data.citeLock, 1);
    rig.ai.ChangeState(&rig.ai.noMove);
    rig.Act("T_CITE_START");
    EXPECT_STREQ(rig.State(), "NoMove");
    rig.Act("T_CITE_END");
    rig.Act("T_CITE_START");
    EXPECT_STREQ(rig.State(), "Cite");
}

TEST(GPicadorAI, PicaCountsOnlyBeforeTheHorseIsReachedOrAfterTheChargeEnds) {
    Rig rig;
    rig.Code(BULL_PICADOR_CONTACT);
    EXPECT_STREQ(rig.State(), "Aim");
    // The contact reached the horse while aiming: missed, once.
    EXPECT_EQ(rig.recorder.Ids(), std::vector<std::uint32_t>{PICADOR_PICA_MISSED});
    rig.Code(BULL_PICADOR_CONTACT);
    EXPECT_EQ(rig.recorder.sent.size(), 1u);

    rig.Code(BULL_PICADOR_PICA);
    EXPECT_STREQ(rig.State(), "Aim");
    rig.Code(BULL_PICADOR_STEP_BACK);
    EXPECT_STREQ(rig.State(), "NoMove");
    rig.Code(BULL_PICADOR_PICA);
    EXPECT_STREQ(rig.State(), "Picking");
    // Contact while picking stays in Picking, which answers with its strength.
    rig.code.SetPicaStrength(-1.0f);
    rig.Code(BULL_PICADOR_CONTACT);
    EXPECT_STREQ(rig.State(), "Picking");
    EXPECT_GE(rig.code.GetPicaStrength(), 0.0f);
}

TEST(GPicadorAI, PicaLastsOneAndAHalfSecondsWithFallingLevelsThenDone) {
    Rig rig;
    rig.ai.ChangeState(&rig.ai.aim);  // prepares the result
    rig.code.picaProgress = 37;
    rig.Code(BULL_PICADOR_PICA);
    ASSERT_STREQ(rig.State(), "Picking");
    int frames = 0;
    while (rig.ai.GetCurrentState() == &rig.ai.picking && frames < 1000) {
        rig.ai.Update();
        ++frames;
    }
    // 1.5 s at 0.04 s a frame, plus the frame that finds the timer spent.
    EXPECT_EQ(frames, 39);
    const auto& sent = rig.recorder.sent;
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.back().id, PICADOR_PICA_DONE);
    EXPECT_EQ(sent.back().picaProgress, 37u);
    std::int32_t last = 101;
    int levels = 0;
    for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
        ASSERT_EQ(sent[i].id, PICADOR_PICA_LEVEL);
        EXPECT_LT(sent[i].value, last);
        last = sent[i].value;
        ++levels;
    }
    EXPECT_EQ(levels, 39 / 6);
    // Nothing after the pica is done.
    rig.ai.Update();
    EXPECT_EQ(rig.recorder.sent.back().id, PICADOR_PICA_DONE);
}

TEST(GPicadorAI, PaseKeepsThePicaGoing) {
    Rig rig;
    rig.Code(BULL_PICADOR_PICA);
    for (int i = 0; i < 30; ++i) rig.ai.Update();
    rig.Act("T_PASE1");
    EXPECT_FLOAT_EQ(rig.ai.picking.GetTimer(), 1.5f);
    for (int i = 0; i < 30; ++i) rig.ai.Update();
    EXPECT_STREQ(rig.State(), "Picking");
}

TEST(GPicadorAI, EnterRingRequestReachesTheStateEachFrameUntilCleared) {
    Rig rig;
    rig.Code(BULL_PICADOR_CONTACT);
    rig.Code(BULL_PICADOR_PUSH);
    rig.data.enterRingRequest = 1;
    // Aim waits 3 s for the request, then NoMove hands over to Entrada.
    int frames = 0;
    while (rig.ai.GetCurrentState() == &rig.ai.aim && frames < 200) {
        rig.ai.Update();
        ++frames;
    }
    EXPECT_GE(frames, 75);
    EXPECT_STREQ(rig.State(), "NoMove");
    EXPECT_EQ(rig.data.enterRingRequest, 1);
    rig.ai.Update();  // NoMove -> Entrada; an empty way out ends at once
    rig.ai.Update();
    EXPECT_EQ(rig.data.enterRingRequest, 0);
    EXPECT_STREQ(rig.State(), "NoMove");
}

TEST(GPicadorStates, MoveTakesTheFirstWalkOfAFrameAndBrakesBackToNoMove) {
    Rig rig;
    rig.Act("T_WALK_FORWARD");
    rig.Act("T_WALK_BACKWARD");
    EXPECT_GT(rig.data.forwardSpeed, 0.0f);
    EXPECT_GT(rig.main->Translate.z, 0.0f);
    int frames = 0;
    while (rig.ai.GetCurrentState() == &rig.ai.move && frames < 100) {
        rig.ai.Update();
        ++frames;
    }
    EXPECT_STREQ(rig.State(), "NoMove");
    EXPECT_EQ(rig.data.forwardSpeed, 0.0f);
}

TEST(GPicadorStates, LockedMovementPlaysTheWalkWithoutMovingAndStaysInMove) {
    Rig rig;
    rig.data.movementLocked = 1;
    for (int i = 0; i < 3; ++i) {
        rig.Act("T_WALK_FORWARD");
        rig.ai.Update();
    }
    EXPECT_STREQ(rig.State(), "Move");
    EXPECT_EQ(rig.data.horseClip, "Walk_Forward");
    EXPECT_EQ(rig.main->Translate.z, 0.0f);
}

TEST(GPicadorStates, AimTiltsWithinThePitchLimit) {
    Rig rig;
    rig.ai.ChangeState(&rig.ai.aim);
    // The first step tilts the two joints by 0.1 each.
    EXPECT_NEAR(rig.pitch->Rotate.x + rig.lance->Rotate.x, 0.2f, 1e-5f);
    rig.ai.Update();  // starts aiming
    rig.Act("T_WALK_FORWARD");
    EXPECT_NEAR(rig.ai.aim.GetPitchInput(), 0.1f, 1e-6f);
    rig.ai.Update();
    EXPECT_NEAR(rig.pitch->Rotate.x + rig.lance->Rotate.x, 0.3f, 1e-5f);
    // The next step would reach 0.4: the lance stops.
    rig.Act("T_WALK_FORWARD");
    rig.ai.Update();
    EXPECT_NEAR(rig.pitch->Rotate.x + rig.lance->Rotate.x, 0.3f, 1e-5f);
}

}  // namespace
