// The picador's controller and states on bare nodes: how the player's actions
// and the bull's codes move him between states, and what he reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Transform.h"
#include "framework/GInputLogic.h"
#include "framework/GInputRule.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/torero/GPicadorAI.h"
#include "game/torero/GPicadorData.h"
#include "framework/GSoundManager.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "game/torero/GPicadorActions.h"
#include "gamedata/ScriptWriter.h"
#include "platform/rand15.h"
#include "testkit/CutSceneFixture.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeBull.h"
#include "testkit/FakePlatform.h"
#include "testkit/GraphFixture.h"
#include "testkit/TempDir.h"

namespace {

using testkit::MakeNode;
using testkit::Ref;

// A copy by value, so a test can still read what was sent after the event object has changed or
// gone.
struct Sent {
    std::uint32_t id;
    std::int32_t value;
    std::uint8_t nearBarrier;
    std::uint32_t picaProgress;
};

// Keeps the reported events in order of arrival. Tests look at the whole list, so an extra or
// repeated report fails as surely as a missing one.
class Recorder : public GObserver {
public:
    void Notify(const GEvent& event) override {
        // Any other event type gives null here; the assertion then fails the test and leaves
        // Notify before the pointer is used.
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

// Members are initialised in the order they are declared, and the constructor body runs after
// them: by then the nodes, the controller and the recorder all exist and can be wired together.
// Every test starts from NoMove, with the bull 5 units ahead on +z.
struct Rig {
    Rig() {
        // The data and the controller point at each other. This is how GPicadorActions, which is
        // given only the data, can still change the state.
        data.controller = &ai;
        data.mainNode = main.get();
        data.bullNode = bull.get();
        data.aimPitchNode = pitch.get();
        data.aimYawNode = yaw.get();
        data.lanceNode = lance.get();
        data.events = &events;
        // 25 updates make one second; the frame counts in the tests below follow from this step.
        data.frameStep = 0.04f;
        // The loop relies on the picador's event ids being consecutive. The checks are EXPECT
        // because gtest's ASSERT macros cannot be used in a constructor.
        for (std::uint32_t id = PICADOR_SALIDA_DONE; id <= PICADOR_PICA_MISSED; ++id) {
            EXPECT_TRUE(events.RegisterEvent(id));
            EXPECT_TRUE(recorder.Observe(id));
        }
        PlaceBull(0.0f, 0.0f, 5.0f);
        ai.ChangeState(&ai.noMove);
    }

    void PlaceBull(float x, float y, float z) { bull->SetTranslate(Vector3D{x, y, z}); }

    // Sends one input action by name. The rule and the event live only for this call, so a test
    // that needs cursors builds its own event. The source is null unless the test needs the rules
    // of an input logic to be found.
    void Act(const std::string& action, GSubject* source = nullptr) {
        GInputRule rule;
        rule.name = action;
        GInputLogicEvent event(source, &rule);
        ai.Notify(event);
    }

    // Sends a bull code through the one shared event. Whatever a test puts in it beforehand, such
    // as picaProgress, goes along with the code, and whatever a state writes back can be read from
    // it afterwards.
    GBullPicadorEvent& Code(std::uint32_t id) {
        code.SetId(id);
        ai.Notify(code);
        return code;
    }

    const char* State() const { return ai.GetCurrentState() ? ai.GetCurrentState()->GetName() : "none"; }

    GPicadorData data;
    // Takes the address of data, so data has to stay declared before it.
    GPicadorAI ai{&data};
    Ref<j4Transform> main = MakeNode<j4Transform>("Picador_Main"), bull = MakeNode<j4Transform>("Bull"),
                     pitch = MakeNode<j4Transform>("Vara_AimX"), yaw = MakeNode<j4Transform>("Vara_AimY"),
                     lance = MakeNode<j4Transform>("Rotate_Vara");
    GSubject events;
    GSubject bullSource;
    GBullPicadorEvent code{&bullSource};
    Recorder recorder;
};

// The run reaches Move in both passes. Only when the input logic that sent it also holds a
// T_WALK_FORWARD rule does the horse gain forward speed.
TEST(GPicadorAI, RunCountsAsWalkOnlyWhenTheWalkHasARule) {
    for (bool bound : {false, true}) {
        Rig rig;
        GInputLogic logic;
        if (bound) {
            ASSERT_EQ(logic.AddRule("T_WALK_FORWARD", "NOACTION,FALSE:B(UP,1,TRUE)"), kRuleEntered);
        }
        rig.Act("T_RUN_FORWARD", &logic);
        EXPECT_STREQ(rig.State(), "Move") << bound;
        EXPECT_EQ(rig.data.forwardSpeed > 0.0f, bound);
    }
}

// The lock belongs to the data and not to the Cite state, so it outlives a change of state; only
// T_CITE_END opens the way for another cite here.
TEST(GPicadorAI, CiteLockIgnoresASecondCiteStartUntilCiteEnd) {
    Rig rig;
    rig.Act("T_CITE_START");
    EXPECT_STREQ(rig.State(), "Cite");
    EXPECT_EQ(rig.data.citeLock, 1);
    // Leaves Cite directly, without T_CITE_END, so the lock is still held when the next start
    // arrives.
    rig.ai.ChangeState(&rig.ai.noMove);
    rig.Act("T_CITE_START");
    EXPECT_STREQ(rig.State(), "NoMove");
    rig.Act("T_CITE_END");
    rig.Act("T_CITE_START");
    EXPECT_STREQ(rig.State(), "Cite");
}

// One charge traced code by code: contact leads to Aim and reports a miss, a pica is then refused,
// stepping back ends the charge, and the next pica is accepted from NoMove.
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
    // Ends the charge. The same pica code that was refused just above is taken just below.
    rig.Code(BULL_PICADOR_STEP_BACK);
    EXPECT_STREQ(rig.State(), "NoMove");
    rig.Code(BULL_PICADOR_PICA);
    EXPECT_STREQ(rig.State(), "Picking");
    // Contact while picking stays in Picking, which answers with its strength.
    rig.code.SetPicaStrength(-1.0f);
    rig.Code(BULL_PICADOR_CONTACT);
    EXPECT_STREQ(rig.State(), "Picking");
    // The strength was set to -1 before the code was sent, so zero or more can only be an answer
    // written into the event.
    EXPECT_GE(rig.code.GetPicaStrength(), 0.0f);
}

TEST(GPicadorAI, PicaLastsOneAndAHalfSecondsWithFallingLevelsThenDone) {
    Rig rig;
    rig.ai.ChangeState(&rig.ai.aim);  // prepares the result
    // An arbitrary number, easy to recognise: it has to come back unchanged in the final
    // PICADOR_PICA_DONE.
    rig.code.picaProgress = 37;
    rig.Code(BULL_PICADOR_PICA);
    ASSERT_STREQ(rig.State(), "Picking");
    // 1.5 / 0.04 is 37.5, so the timer runs out on the 38th update and the 39th leaves Picking.
    // The bound of 1000 only stops the loop if the state never ends.
    int frames = 0;
    while (rig.ai.GetCurrentState() == &rig.ai.picking && frames < 1000) {
        rig.ai.Update();
        ++frames;
    }
    // 1.5 s at 0.04 s a frame, plus the frame that finds the timer spent.
    EXPECT_EQ(frames, 39);
    const auto& sent = rig.recorder.sent;
    // Guards the call to back(), which needs a non-empty list, and makes sure there are at least
    // two levels to compare before the done event.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.back().id, PICADOR_PICA_DONE);
    EXPECT_EQ(sent.back().picaProgress, 37u);
    // One more than 100, so the first level may be 100 at most. Each later one must be strictly
    // lower, and a repeated level fails.
    std::int32_t last = 101;
    int levels = 0;
    for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
        ASSERT_EQ(sent[i].id, PICADOR_PICA_LEVEL);
        EXPECT_LT(sent[i].value, last);
        last = sent[i].value;
        ++levels;
    }
    // Whole-number division: 39 / 6 is 6, one level for every six full frames, with the last three
    // frames adding none.
    EXPECT_EQ(levels, 39 / 6);
    // Nothing after the pica is done.
    rig.ai.Update();
    EXPECT_EQ(rig.recorder.sent.back().id, PICADOR_PICA_DONE);
}

// 30 updates use 1.2 s and leave 0.3 s. The pase puts the timer back to 1.5 s, so after 30 more
// updates 0.3 s remain again. Without it the pica would have ended on frame 39 of the 60.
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
    // Set once and never repeated by the test: the flag itself must stay up through Aim and NoMove
    // until Entrada has dealt with it.
    rig.data.enterRingRequest = 1;
    // Aim waits 3 s for the request, then NoMove hands over to Entrada.
    int frames = 0;
    while (rig.ai.GetCurrentState() == &rig.ai.aim && frames < 200) {
        rig.ai.Update();
        ++frames;
    }
    // 3 s at 0.04 s a frame is 75 frames. Only the lower bound is checked, since leaving Aim may
    // take a frame more.
    EXPECT_GE(frames, 75);
    EXPECT_STREQ(rig.State(), "NoMove");
    // Leaving Aim must not use up the request, or NoMove would have nothing to hand over on its
    // next update.
    EXPECT_EQ(rig.data.enterRingRequest, 1);
    rig.ai.Update();  // NoMove -> Entrada; an empty way out ends at once
    rig.ai.Update();
    EXPECT_EQ(rig.data.enterRingRequest, 0);
    EXPECT_STREQ(rig.State(), "NoMove");
}

// The action itself moves the horse, before any update. Both walks arrive without an update
// between them, so the second falls in the same frame and must not reverse the first.
TEST(GPicadorStates, MoveTakesTheFirstWalkOfAFrameAndBrakesBackToNoMove) {
    Rig rig;
    rig.Act("T_WALK_FORWARD");
    rig.Act("T_WALK_BACKWARD");
    EXPECT_GT(rig.data.forwardSpeed, 0.0f);
    EXPECT_GT(rig.main->Translate.z, 0.0f);
    int frames = 0;
    // With no further walk action each update only brakes; the speed has to end at exactly zero
    // and not pass below it.
    while (rig.ai.GetCurrentState() == &rig.ai.move && frames < 100) {
        rig.ai.Update();
        ++frames;
    }
    EXPECT_STREQ(rig.State(), "NoMove");
    EXPECT_EQ(rig.data.forwardSpeed, 0.0f);
}

// Each round sends the walk again before the update, as a held key would, so Move has a reason to
// stay although the position never changes.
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

// The pitch is shared by two joints, so the tests add the aim node's and the lance's rotation. The
// sum goes 0.2, 0.3 and then stays, which puts the limit between 0.3 and 0.4.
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

TEST(GPicadorStates, AimStepIsTheLastCursorValueAboveTheMinimum) {
    // Cursors are read in name order; each value is |value| / scale of y for
    // the walks and x for the rotations; the minimum step is 0.1.
    struct Cursor {
        float value, scale;
    };
    struct Case {
        const char* action;
        std::vector<Cursor> cursors;
        float pitch, yaw;  // the inputs after one action
    };
    // The action gives the sign, the cursors only the size. With 0.3 then 0.2 the later value
    // wins; with 0.2 then 0.05 the second is under the minimum and 0.2 stands; 6 / 20 then -8 / 20
    // gives 0.3 and then 0.4; 0.9 is cut to 0.5.
    const Case cases[] = {
        {"T_WALK_FORWARD", {}, 0.1f, 0.0f},
        {"T_WALK_FORWARD", {{0.3f, 1.0f}, {0.2f, 1.0f}}, 0.2f, 0.0f},
        {"T_WALK_BACKWARD", {{0.2f, 1.0f}, {0.05f, 1.0f}}, -0.2f, 0.0f},
        {"T_WALK_FORWARD", {{0.05f, 1.0f}}, 0.1f, 0.0f},
        {"T_WALK_FORWARD", {{6.0f, 20.0f}, {-8.0f, 20.0f}}, 0.4f, 0.0f},
        {"T_WALK_FORWARD", {{0.9f, 1.0f}}, 0.5f, 0.0f},  // at most the limit
        {"T_WALK_FORWARD", {{0.3f, 0.0f}}, 0.1f, 0.0f},  // no scale: skipped
        {"T_ROTATE_RIGHT", {{0.3f, 1.0f}, {0.25f, 1.0f}}, 0.0f, -0.25f},
        {"T_ROTATE_LEFT", {{0.3f, 1.0f}}, 0.0f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.cursors.size());
        Rig rig;
        rig.ai.ChangeState(&rig.ai.aim);  // its first step spends its inputs
        ASSERT_EQ(rig.ai.aim.GetPitchInput(), 0.0f);
        GInputRule rule;
        rule.name = c.action;
        GInputLogicEvent event(nullptr, &rule);
        // Owns the cursors while the event is handed plain pointers. Each cursor is allocated on
        // its own, so its address stays put when the vector grows.
        std::vector<std::unique_ptr<GInputCursor>> cursors;
        const bool walk = std::string(c.action).find("WALK") != std::string::npos;
        for (const Cursor& k : c.cursors) {
            // Names C0, C1 and so on keep the name order equal to the table order, as long as a
            // case has no more than ten cursors.
            cursors.push_back(std::make_unique<GInputCursor>("C" + std::to_string(cursors.size())));
            (walk ? cursors.back()->y : cursors.back()->x) = k.value;
            cursors.back()->scale = k.scale;
            event.GetData().AddCursor(cursors.back().get());
        }
        rig.ai.Notify(event);
        EXPECT_NEAR(rig.ai.aim.GetPitchInput(), c.pitch, 1e-6f);
        EXPECT_NEAR(rig.ai.aim.GetYawInput(), c.yaw, 1e-6f);
    }
}

TEST(GPicadorStates, ScriptPlaysItsSceneToTheEndThenWaits) {
    // The fixture's scene walks "Actor" along x for 4 s on "SceneManager".
    testkit::DebugCapture quiet;
    testkit::TempDir dir;
    ASSERT_TRUE(testkit::WriteCutSceneFixture(dir.Path().string()));
    GJ4Scene scene;
    ASSERT_TRUE(scene.SetFolder(dir.File(testkit::kCutSceneFile).c_str()));
    ASSERT_NE(scene.LoadGraph(testkit::kCutSceneFile), nullptr);
    GJ4Viewport viewport;
    viewport.scene = &scene;
    const std::string script =
        dir.Write("WALK.SCP", gamedata::ScriptWriter("SceneManager", "Scene").At(1.0f, "ACTION", {"HALF"}).Text());

    // Declared after the scene and the viewport, so it is destroyed first, while what the script
    // state was given still exists.
    Rig rig;
    // Without a scene it waits again at once.
    rig.ai.ChangeState(&rig.ai.script);
    EXPECT_STREQ(rig.State(), "NoMove");

    ASSERT_TRUE(rig.ai.script.Load(&viewport, nullptr, nullptr, script.c_str()));
    rig.ai.ChangeState(&rig.ai.script);
    ASSERT_STREQ(rig.State(), "Script");
    EXPECT_TRUE(rig.ai.script.IsPlaying());
    auto* manager = static_cast<j4AnimationManager*>(scene.FindNode("SceneManager"));
    ASSERT_NE(manager, nullptr);
    // The scene's clock runs the manager; the state follows the scene.
    float t = 0.0f, played = 0.0f;
    // The scene lasts 4 s; the 20 s bound only keeps a script that never ends from hanging the
    // test.
    while (rig.ai.GetCurrentState() == &rig.ai.script && t < 20.0f) {
        t += 0.25f;
        manager->SetTime(t);
        // Read before the update, because that update may end the script; the maximum keeps the
        // furthest point the clip reached.
        played = std::max(played, rig.ai.script.Controller()->GetClipTime("Scene"));
        rig.ai.Update();
    }
    EXPECT_STREQ(rig.State(), "NoMove");
    EXPECT_GT(played, 3.5f);  // the walk went on to its end first
    EXPECT_TRUE(rig.ai.script.Events().front().done);
}


TEST(GPicadorStates, CiteClipFollowsTheBullAngle) {
    struct Case {
        float angle;  // from his forward axis toward his negative-X side
        const char* clip;
    };
    for (const Case& c : {Case{0.3f, "Cite_Front"}, Case{1.0f, "Cite_Side"}, Case{2.5f, "Cite_Side"}}) {
        SCOPED_TRACE(c.angle);
        Rig rig;
        // Turns the angle into a point 5 units away: 0.3 gives about (-1.48, 0, 4.78). The
        // distance is the same in every case, so only the angle can change the clip.
        rig.PlaceBull(-5.0f * std::sin(c.angle), 0.0f, 5.0f * std::cos(c.angle));
        rig.Act("T_CITE_START");
        ASSERT_STREQ(rig.State(), "Cite");
        EXPECT_EQ(rig.data.horseClip, c.clip);
        EXPECT_NEAR(rig.data.bullAngle, c.angle, 1e-4f);
    }
}

TEST(GPicadorStates, AimSwungPastItsRightLimitTurnsTheHorseUnlessTheBullIsInFront) {
    struct Case {
        float bullX, bullZ;
        bool turns;
    };
    for (const Case& c : {Case{0.0f, 20.0f, false}, Case{-20.0f, 0.0f, true}}) {
        SCOPED_TRACE(c.turns);
        Rig rig;
        rig.PlaceBull(c.bullX, 0.0f, c.bullZ);
        rig.ai.ChangeState(&rig.ai.aim);
        rig.ai.Update();  // starts aiming
        bool turned = false;
        // Without cursors each action asks for the minimum step of 0.1, so 40 rounds ask for 4.0
        // in all, far past the 0.8 limit in either case.
        for (int i = 0; i < 40; ++i) {
            rig.Act("T_ROTATE_RIGHT");
            rig.ai.Update();
            // Remembers a turn in any frame, even if a later one brought the horse back to zero.
            turned = turned || rig.main->Rotate.y != 0.0f;
            EXPECT_GT(rig.yaw->Rotate.y + rig.lance->Rotate.y, -0.8f);
        }
        EXPECT_EQ(turned, c.turns);
        EXPECT_STREQ(rig.State(), "Aim");
    }
}

TEST(GPicadorStates, AnAimLeftInItsFirstFrameDoesNotSendTheBull) {
    Rig rig;
    testkit::FakeBull bull;
    rig.data.bull = &bull;
    rig.PlaceBull(0.0f, 0.0f, 30.0f);  // far: aiming would call the bull
    rig.data.bullClose = 0;
    rig.ai.ChangeState(&rig.ai.aim);
    // Set after Aim is entered, so its first update finds the timeout already spent and leaves
    // before aiming begins.
    rig.data.reactionTimeoutActive = 1;
    rig.data.reactionTimeout = 0.0f;
    rig.ai.Update();
    EXPECT_STREQ(rig.State(), "NoMove");
    EXPECT_TRUE(bull.targets.empty());
    // Aiming in earnest does call it.
    rig.ai.ChangeState(&rig.ai.aim);
    rig.ai.Update();
    EXPECT_EQ(bull.targets, std::vector<int>{2});
}

// No bull code for 25 s after he began to aim: he gives up and waits; a
// code gives him 5 s more from then.
TEST(GPicadorStates, AimGivesUpTwentyFiveSecondsAfterItBeganOrFiveAfterACode) {
    struct Case {
        float codeAt;  // seconds into the aim; negative: none
        float givesUp;
    };
    for (const Case& c : {Case{-1.0f, 25.0f}, Case{22.0f, 27.0f}}) {
        SCOPED_TRACE(c.codeAt);
        Rig rig;
        rig.PlaceBull(-10.0f, 0.0f, 10.0f);
        rig.ai.ChangeState(&rig.ai.aim);
        const float step = rig.data.frameStep;
        float t = 0.0f;
        // The state is checked 0.2 s before and 0.2 s after the deadline, which leaves room for
        // the 0.04 s step and for rounding in the summed time.
        for (; t < c.givesUp - 0.2f; t += step) {
            // True for the one frame whose span holds codeAt. A code at 22 s moves the end to 22 +
            // 5 = 27 s, later than the 25 s he would have had without it.
            if (c.codeAt >= 0.0f && t <= c.codeAt && c.codeAt < t + step) rig.Code(BULL_PICADOR_HOLD);
            rig.ai.Update();
        }
        EXPECT_STREQ(rig.State(), "Aim");
        for (; t < c.givesUp + 0.2f; t += step) rig.ai.Update();
        EXPECT_STREQ(rig.State(), "NoMove");
    }
}

TEST(GPicadorActions, ReactToBullPerCode) {
    struct Case {
        std::uint32_t code;
        int zone;
        const char* clip;  // the horse's clip afterwards
        float movedX;      // how far the push moved him
        bool timeout;      // the reaction timeout restarts at 5 s
        const char* state;
    };
    // Contact and push both move him by 1.5, while hold plays the push's clip without moving him.
    // Zone 7 lies outside the zones 0 to 2 and shows the clip a lift falls back to. The pica code
    // leaves the clip, the position and the timeout alone.
    const Case cases[] = {
        {BULL_PICADOR_CONTACT, 0, "Embestida_Front", 1.5f, true, "Aim"},
        {BULL_PICADOR_CONTACT, 2, "Embestida_Back", 1.5f, true, "Aim"},
        {BULL_PICADOR_PUSH, 1, "Walk_Left", 1.5f, true, "Aim"},
        {BULL_PICADOR_HOLD, 1, "Walk_Left", 0.0f, true, "Aim"},
        {BULL_PICADOR_LIFT, 0, "Levantada_Front", 0.0f, true, "Aim"},
        {BULL_PICADOR_LIFT, 7, "Levantada_Medium", 0.0f, true, "Aim"},
        {BULL_PICADOR_STEP_BACK, 1, "", 0.0f, true, "NoMove"},
        {BULL_PICADOR_PICA, 1, "", 0.0f, false, "Aim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " zone " << c.zone);
        Rig rig;
        rig.ai.ChangeState(&rig.ai.aim);
        // Cleared after entering Aim, so a timeout found running afterwards was started by
        // ReactToBull.
        rig.data.reactionTimeoutActive = 0;
        // The code and the zone are written straight into the data, not sent through Notify, so
        // nothing but ReactToBull acts on them.
        rig.data.lastBullCode = c.code;
        rig.data.bullZone = c.zone;
        std::string clip;
        GPicadorActions::ReactToBull(rig.data, Vector3D{1.5f, 0.0f, 0.5f}, clip, false);
        EXPECT_EQ(clip, c.clip);
        EXPECT_FLOAT_EQ(rig.main->Translate.x, c.movedX);
        EXPECT_EQ(rig.data.reactionTimeoutActive, c.timeout ? 1 : 0);
        if (c.timeout) {
            EXPECT_FLOAT_EQ(rig.data.reactionTimeout, 5.0f);
        }
        EXPECT_STREQ(rig.State(), c.state);
    }
}

// A sound render that only writes down the one-shots it is asked to play.
class RecordingSoundRender : public testkit::FakeSoundRender {
public:
    // Copies the file name into a string of its own and returns no buffer, so nothing is really
    // played.
    std::unique_ptr<GSoundBuffer> PlayOneShot(GSoundData&, const char* file, float, bool) override {
        played.emplace_back(file);
        return nullptr;
    }
    std::vector<std::string> played;
};

TEST(GPicadorAI, CrashAndSnortSoundOncePerContactEitherCrash) {
    Rig rig;
    RecordingSoundRender render;
    GSoundManager sounds;
    ASSERT_TRUE(sounds.AttachRenderer(&render, plat::WindowId{3}));
    ASSERT_TRUE(sounds.AddSound(0x200000, "SN_HORSECRASH_01.WAV", false));
    ASSERT_TRUE(sounds.AddSound(0x200001, "SN_HORSECRASH_03.WAV", false));
    ASSERT_TRUE(sounds.AddSound(0x200002, "SN_HORSESNORT_01.WAV", false));
    rig.data.sounds = &sounds;
    // A fixed seed makes the choice of crash the same on every run, so the check that both were
    // heard in twelve charges cannot come and go.
    plat::Rand15Generator random(11);
    rig.data.random = &random;
    std::set<std::string> crashes;
    for (int charge = 0; charge < 12; ++charge) {
        render.played.clear();
        // The bull repeats its contact code every frame until it pushes.
        for (int frame = 0; frame < 4; ++frame) rig.Code(BULL_PICADOR_CONTACT);
        rig.Code(BULL_PICADOR_PUSH);
        // Ends the charge, so the next contact counts as a new one and may sound again.
        rig.Code(BULL_PICADOR_STEP_BACK);
        ASSERT_EQ(render.played.size(), 2u) << charge;
        EXPECT_TRUE(render.played[0] == "SN_HORSECRASH_01.WAV" || render.played[0] == "SN_HORSECRASH_03.WAV")
            << render.played[0];
        EXPECT_EQ(render.played[1], "SN_HORSESNORT_01.WAV");
        crashes.insert(render.played[0]);
    }
    EXPECT_EQ(crashes.size(), 2u);
    // Lets the sounds go while the render they were attached to is still alive.
    sounds.UnloadAll();
}

}  // namespace
