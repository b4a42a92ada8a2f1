// The lesson machine and the teacher's demonstrations on a started school
// (the generated data, the renderer's fader over the recording renderer).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Shader.h"
#include "game/shell/GJ4Texture.h"
#include "framework/GInputRule.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/school/GCarreton.h"
#include "game/school/GCarretonParams.h"
#include "game/shell/GJ4Fader.h"
#include "game/torero/DAvezod.h"
#include "tests/game/school/SchoolRig.h"

namespace {

using schooltest::SchoolRig;

// The tests share one started rig, so the state, scores and lesson left by one test are still
// there for the next. Each test therefore sets its own starting point, through Practise or by
// returning to the ui state, before it checks anything.
class SchoolLessons : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        rig = new SchoolRig;
        // The result is kept so that SetUp can fail each test with the captured text; a fatal
        // failure in SetUp keeps the test body from running on a school that did not start.
        started = rig->Start();
    }
    static void TearDownTestSuite()
    {
        delete rig;
        rig = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(started) << rig->quiet.Text();
        rig->ear.codes.clear();
    }

    GEscuelaParams& P() { return rig->P(); }
    GEscuelaAI& AI() { return rig->AI(); }

    // The event goes straight to the AI's Notify, so its effect can be checked at once, without
    // running a frame.
    void Pase(std::int32_t item, float distance)
    {
        DAvezodBullFightEvent event(P().torero.get(), TORERO_PASE_SCORED);
        event.pase = item;
        event.distance = distance;
        AI().Notify(event);
    }
    void Cart(std::uint32_t id, std::int32_t value = 0)
    {
        // The event carries the cart's own params as its source, and value stays 0 for events that
        // have none to report, such as the end of an attempt.
        GCarretonEvent event(&P().cart->Params(), id, value);
        AI().Notify(event);
    }
    void Action(const char* name)
    {
        GInputRule rule;
        rule.name = name;
        GInputLogicEvent event(&rig->logic, &rule);
        AI().Notify(event);
    }
    // A practice of the lesson, as after its demonstration.
    void Practise(std::int32_t category, std::int32_t banner, bool career, std::int32_t counter)
    {
        P().careerMode = career;
        P().lessonCounter = counter;
        P().passCategory = category;
        P().bannerIndex = banner;
        P().attemptScore = 0;
        // Hiding the meter and clearing the attempt score first means that whatever a case finds
        // afterwards was caused by its own events.
        P().HideScore();
        P().cart->Params().spoiled = false;
        AI().ChangeState(AI().PracticeState(category));
    }

    static SchoolRig* rig;
    static bool started;
};

SchoolRig* SchoolLessons::rig = nullptr;
bool SchoolLessons::started = false;

TEST_F(SchoolLessons, AttemptsAndLessonsByTheirEvents)
{
    enum Kind { kPase, kScore, kOver };
    struct Event {
        Kind kind;
        // For kPase this is the score item, for kScore the cart's value; kOver uses neither this
        // nor the distance.
        std::int32_t a;
        float distance;
    };
    struct Case {
        const char* name;
        std::int32_t category, banner;
        bool career;
        std::int32_t counter;
        std::vector<Event> events;
        // The score expected once the events are through. It is 0 again where the lesson restarts
        // or moves on, so "career capote passed" ends at 0 although its pase scored 72.
        std::int32_t attempt;
        bool meterShown;
        std::int32_t counterAfter;
        bool retry;  // the practice restarts through the transition
        std::vector<std::int32_t> codes;
    };
    // Scores: distance 2.5 -> 2.0 -> 72; 5.0 -> 4.0 -> 36; 0.1 -> 100.
    const Case cases[] = {
        {"another item's pase is ignored", SC_CAPOTE, 13, false, 0, {{kPase, 36, 1.0f}}, 0, false, 0, false, {}},
        {"a second pase only raises the best", SC_CAPOTE, 13, false, 0,
         {{kPase, 35, 2.5f}, {kPase, 35, 5.0f}}, 72, false, 0, false, {}},
        {"Kikiriki's score is shown on the pase", SC_MULETA, 20, false, 0, {{kPase, 68, 2.5f}}, 72, true, 0, false, {}},
        {"the cart's value 0 keeps and shows the attempt's score", SC_CAPOTE, 13, false, 0,
         {{kPase, 35, 2.5f}, {kScore, 0, 0}}, 72, true, 0, false, {}},
        {"the cart's hit scores 50", SC_BANDERILLAS, 0, false, 0, {{kScore, 50, 0}}, 50, true, 0, false, {}},
        {"career kill at 49 passes the last lesson", SC_KILL, 14, true, 16, {{kScore, 49, 0}}, 49, true, 17, false,
         {kEscuelaAllDone}},
        {"career kill below 49 restarts", SC_KILL, 14, true, 16, {{kScore, 48, 0}}, 0, false, 16, true, {}},
        {"outside the career a perfect attempt restarts", SC_CAPOTE, 13, false, 0,
         {{kPase, 35, 0.1f}, {kOver, 0, 0}}, 0, false, 0, true, {}},
        {"career capote passed moves on", SC_CAPOTE, 13, true, 0, {{kPase, 35, 2.5f}, {kOver, 0, 0}}, 0, false, 1,
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Practise(c.category, c.banner, c.career, c.counter);
        // Taken after Practise, so the last branch below can tell that the events left the
        // practice state untouched.
        GEscuelaState* practice = rig->State();
        for (const Event& e : c.events) {
            if (e.kind == kPase) Pase(e.a, e.distance);
            if (e.kind == kScore) Cart(kEventCartScore, e.a);
            if (e.kind == kOver) Cart(kEventCartAttemptOver);
        }
        EXPECT_EQ(P().attemptScore, c.attempt);
        EXPECT_EQ(P().meterNode->Visible != 0, c.meterShown);
        EXPECT_EQ(P().lessonCounter, c.counterAfter);
        EXPECT_EQ(rig->ear.codes, c.codes);
        if (c.retry) {
            EXPECT_EQ(rig->State(), &AI().transition);
        } else if (c.counterAfter != c.counter && c.counterAfter < kLessonCount) {
            EXPECT_EQ(rig->State(), &AI().transition) << "to the next lesson's demonstration";
            // The next lesson's banner is already set while the transition has only begun; here
            // the counter went from 0 to 1, so it comes from row 1.
            EXPECT_EQ(P().bannerIndex, static_cast<std::int32_t>(kLessonTable[c.counterAfter].banner));
        } else {
            EXPECT_EQ(rig->State(), practice);
        }
        if (c.counterAfter == kLessonCount) {
            EXPECT_FALSE(P().careerMode) << "the last lesson ended the career";
        }
        rig->ear.codes.clear();
    }
}

TEST_F(SchoolLessons, NoLessonMatchesNoPaseItem)
{
    Practise(SC_CAPOTE, kBannerNone, false, 0);
    // Items such as 49 map to no banner, which is also what this lesson has, so a bare comparison
    // of the two would count the pase. At distance 0.1 that would show as a score of 100.
    for (std::int32_t item : {49, 50, 51, 0, 100}) Pase(item, 0.1f);
    EXPECT_EQ(P().attemptScore, 0);
}

TEST_F(SchoolLessons, PauseGivesTheStateOfTheBanner)
{
    Practise(SC_CAPOTE, 13, false, 0);
    for (bool shown : {true, false}) {
        // The node is switched directly, going round the help flag, so both pause states can be
        // reached: 3 with the banner shown and 2 without it.
        P().bannerNode->Visible = shown ? 1 : 0;
        ASSERT_TRUE(rig->school.Pause());
        rig->Frame();
        EXPECT_EQ(P().schoolState, shown ? 3 : 2);
        // Input is cut off during the pause and has to be observed again after Resume, or the
        // pupil could no longer act.
        EXPECT_FALSE(AI().IsObservingInput());
        ASSERT_TRUE(rig->school.Resume());
        EXPECT_EQ(P().schoolState, 0);
        EXPECT_TRUE(AI().IsObservingInput());
    }
}

TEST_F(SchoolLessons, AShownScoreHidesAfterThreeSecondsOfPlayNotOfPause)
{
    Practise(SC_CAPOTE, 13, false, 0);
    P().bannerTime = 0.0f;
    ASSERT_TRUE(P().ShowScore(0));  // 0: shown without blinking
    rig->Frames(90);
    ASSERT_TRUE(rig->school.Pause());
    // At 60 frames a second this pause lasts 5 seconds and would hide the score by itself if it
    // counted. Play adds up to 90 + 60 = 150 frames, or 2.5 s, at the first check and to 190,
    // about 3.2 s, at the second.
    rig->Frames(300);
    ASSERT_TRUE(rig->school.Resume());
    rig->Frames(60);
    EXPECT_NE(P().meterNode->Visible, 0) << "2.5 s of play";
    rig->Frames(40);
    EXPECT_EQ(P().meterNode->Visible, 0);
}

TEST_F(SchoolLessons, TheTransitionDarkensRunsItsCompletionThenBrightens)
{
    Practise(SC_CAPOTE, 13, false, 0);
    P().HideActors();
    AI().transition.SetCompletion([] {});
    AI().ChangeState(&AI().transition);
    // The completion runs once, in the dark; the next state follows the
    // brightening.
    int ran = 0;
    std::int32_t remainingAtCompletion = -1;
    GJ4Fader* fader = rig->renderer.GetFader();
    // Replaces the empty completion before any frame has run, so only this one is counted. It
    // reads the fader at the moment it is called, which is how the test knows that the screen was
    // nearly dark.
    AI().transition.SetCompletion([&] {
        ++ran;
        remainingAtCompletion = fader->GetRemaining();
    });
    AI().transition.SetNext(&AI().capote);
    std::vector<std::int32_t> stages{AI().transition.Stage()};
    ASSERT_TRUE(rig->Until([&] {
        if (rig->State() != &AI().transition) return true;
        if (AI().transition.Stage() != stages.back()) stages.push_back(AI().transition.Stage());
        return false;
    }));
    // Only changes of stage are recorded: 2 is the stage on entry, and -1 follows before the next
    // state takes over.
    EXPECT_EQ(stages, (std::vector<std::int32_t>{2, -1}));
    EXPECT_EQ(ran, 1);
    EXPECT_LT(remainingAtCompletion, 10);
    EXPECT_EQ(rig->State(), &AI().capote);
}

// ---------------------------------------------------------- demonstrations

struct DemoRun {
    bool launched = false;
    std::int32_t firstLaunchPhase = -1;
    float distanceLeavingWait = -1.0f;
};

TEST_F(SchoolLessons, TheTeacherLaunchesTheCartOnlyWhereHisLessonSays)
{
    struct Case {
        std::int32_t category;
        const char* pase;
        bool launches;
        std::int32_t launchPhase;  // the phase the cart is launched in
    };
    const Case cases[] = {
        {SC_KILL, "Matar", false, -1},
        {SC_MULETA, "Abaniqueo", false, -1},
        {SC_MULETA, "Tel\xE9" "fono", false, -1},
        {SC_MULETA, "Tocar la testuz", false, -1},
        {SC_MULETA, "Vuelta", false, -1},
        {SC_MULETA, "Derechazo", true, 3},
        {SC_CAPOTE, "Ver\xF3nica", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pase);
        P().careerMode = false;
        // Going back to the ui state ends the previous case's practice, so each selection starts
        // from the same place.
        AI().ChangeState(&AI().ui);
        ASSERT_TRUE(rig->school.SelectLesson(c.category, c.pase));
        ASSERT_TRUE(rig->Until([&] { return rig->State() == &AI().toreroScript; }));
        EXPECT_EQ(P().bannerIndex, PaseNameToBanner(c.pase));
        DemoRun run;
        GEscuelaStateToreroScript& demo = AI().toreroScript;
        std::int32_t phase = demo.Phase();
        ASSERT_TRUE(rig->Until([&] {
            if (rig->State() != &demo) return true;
            // Checked as the demonstration runs and latched on the first sighting, so the phase
            // noted is that of the launch and not of a later moment.
            if (P().cart->IsLaunched() && !run.launched) {
                run.launched = true;
                run.firstLaunchPhase = demo.Phase();
            }
            // Needs the phase from the previous check, so phase is updated only after this test.
            // The distance is measured across the sand, leaving height out.
            if (phase == 2 && demo.Phase() == 3) {
                const Vector3D a = P().cart->GetNode()->Translate, b = P().torero->Data().root->Translate;
                run.distanceLeavingWait = std::hypot(a.x - b.x, a.z - b.z);
            }
            phase = demo.Phase();
            return false;
        }, 6000));
        EXPECT_EQ(run.launched, c.launches);
        EXPECT_EQ(run.firstLaunchPhase, c.launchPhase);
        if (c.category == SC_CAPOTE) {
            // The starting value of -1 fails here, so this also proves that the step from phase 2
            // to phase 3 was really seen.
            EXPECT_GE(run.distanceLeavingWait, 0.0f);
            EXPECT_LT(run.distanceLeavingWait, P().demoDistance) << "the teacher waits for the cart";
        }
        // The practice follows, in the pupil's texture.
        ASSERT_TRUE(rig->Until([&] { return rig->State() == AI().PracticeState(c.category); }));
        EXPECT_EQ(P().torero->Data().altBodyShader->TextureMaps[0].Texture.Get(), static_cast<j4Base*>(P().pupilTexture));
    }
}

TEST_F(SchoolLessons, TheExitActionSkipsTheDemonstration)
{
    P().careerMode = false;
    AI().ChangeState(&AI().ui);
    ASSERT_TRUE(rig->school.SelectLesson(SC_CAPOTE, "Navarra"));
    ASSERT_TRUE(rig->Until([&] { return rig->State() == &AI().toreroScript; }));
    // The same body shader shows the teacher during the demonstration and the pupil in practice;
    // only the texture is exchanged.
    EXPECT_EQ(P().torero->Data().altBodyShader->TextureMaps[0].Texture.Get(), static_cast<j4Base*>(P().teacherTexture));
    EXPECT_EQ(AI().toreroScript.Phase(), 0);
    Action("BF_EXIT");
    // The action takes effect inside the call, with the demonstration still in phase 0 and no
    // frame run in between.
    EXPECT_EQ(rig->State(), &AI().transition);
    ASSERT_TRUE(rig->Until([&] { return rig->State() != &AI().transition; }));
    EXPECT_EQ(rig->State(), &AI().capote);
    // Leaving the demonstration leads on to practice and sends the listener no code, so the exit
    // action does not end the school here.
    EXPECT_TRUE(rig->ear.codes.empty());
}

}  // namespace
