// The school run headless on the generated data: the fake keyboard through
// the input logic with the default keys, a 1/60 s clock, the null sound
// sink, the recording renderer, and an ear in the application's place. A
// lesson left, a lesson chosen and played by keys, a pause, the whole
// career to its end, a second visit, and the Doblón de pecho's and the
// Picar's lessons passed by their keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>


#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Shader.h"
#include "game/shell/GJ4Texture.h"
#include "framework/GInputRule.h"
#include "game/records/GScoreCard.h"
#include "game/records/GScoreRecord.h"
#include "framework/GSoundManager.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/school/GCarreton.h"
#include "game/school/GCarretonAI.h"
#include "game/school/GCarretonParams.h"
#include "game/torero/DAvezod.h"
#include "game/torero/GPicador.h"
#include "game/torero/GPicadorAI.h"
#include "tests/game/school/SchoolRig.h"

namespace {

using schooltest::SchoolRig;

// Default keys: cite SPACE, rotate right PAGE_DOWN, rotate left DELETE,
// pase D.
constexpr const char* kCite = "SPACE";
constexpr const char* kRight = "PAGE_DOWN";
constexpr const char* kLeft = "DELETE";
constexpr const char* kPase = "D";
// The walk keys: HOME forward (the picador's lance down), END back (up).
constexpr const char* kForward = "HOME";
constexpr const char* kBack = "END";

// Every action the logic sends, by name.
class ActionLog : public GObserver {
public:
    void Notify(const GEvent& event) override
    {
        const auto& action = static_cast<const GInputLogicEvent&>(event);
        if (action.GetRule()) names.push_back(action.GetActionName());
    }
    int Count(const std::string& name) const { return static_cast<int>(std::count(names.begin(), names.end(), name)); }
    std::vector<std::string> names;
};

// The torero's scored pases.
class PaseLog : public GObserver {
public:
    void Notify(const GEvent& event) override { items.push_back(static_cast<const DAvezodBullFightEvent&>(event).pase); }
    std::vector<std::int32_t> items;
};

j4Base* BodyTexture(GEscuelaParams& p)
{
    return p.torero->Data().altBodyShader->TextureMaps[j4Shader::BaseMap].Texture.Get();
}

bool PlayingIntro(SchoolRig& rig)
{
    for (std::int32_t id = 0x400000; id <= 0x400004; ++id) {
        if (rig.sounds.IsPlaying(id)) return true;
    }
    return false;
}

TEST(SchoolRunDemo, LessonsByKeysThenTheWholeCareer)
{
    SchoolRig rig;
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    GEscuelaParams& p = rig.P();
    GEscuelaAI& ai = rig.AI();

    // 1. No lesson chosen: after 3 s the player has left.
    rig.Frames(170);
    EXPECT_TRUE(rig.ear.codes.empty());
    rig.Frames(20);
    EXPECT_EQ(rig.ear.codes, (std::vector<std::int32_t>{kEscuelaLessonLeft}));
    rig.ear.codes.clear();

    // 2. The Verónica: the fade, the teacher with the cart launched and
    // passing him, then the practice in the pupil's texture with its combos.
    ASSERT_TRUE(rig.school.SelectLesson(SC_CAPOTE, "Ver\xF3nica"));
    EXPECT_EQ(rig.State(), &ai.transition);
    ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.toreroScript; }));
    EXPECT_EQ(BodyTexture(p), static_cast<j4Base*>(p.teacherTexture));
    bool launched = false;
    float nearest = 1e9f;
    ASSERT_TRUE(rig.Until([&] {
        launched = launched || p.cart->IsLaunched();
        const Vector3D a = p.cart->GetNode()->Translate, b = p.torero->Data().root->Translate;
        nearest = std::min(nearest, std::hypot(a.x - b.x, a.z - b.z));
        return rig.State() != &ai.toreroScript;
    }, 6000));
    EXPECT_TRUE(launched);
    EXPECT_LT(nearest, 2.0f) << "the cart passed the teacher";
    ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.capote; }));
    EXPECT_EQ(BodyTexture(p), static_cast<j4Base*>(p.pupilTexture));
    EXPECT_TRUE(std::any_of(rig.logic.Sequences().begin(), rig.logic.Sequences().end(),
                            [](const GInputSequence* s) { return s->name == "T_VERONICA_RIGHT"; }))
        << "the lesson's combos";

    // 3. An attempt: the cite launches the cart, the Verónica's keys as it
    // comes, the pase scored and shown, the attempt over and the practice
    // again.
    PaseLog pases;
    ASSERT_TRUE(pases.Observe(TORERO_PASE_SCORED));
    rig.Frames(10);
    bool citeLaunched = false;
    for (int i = 0; i < 180 && !citeLaunched; ++i) {
        rig.Frame({kCite});
        citeLaunched = p.cart->IsLaunched();
    }
    ASSERT_TRUE(citeLaunched) << "the cite launches the cart";
    // As the cart starts its charge.
    GCarretonAI& cart = *p.cart->Controller();
    ASSERT_TRUE(rig.Until([&] { return cart.GetState() == &cart.embestida; }, 1200));
    rig.Frame({kRight});
    rig.Frame({kRight});
    rig.Frame();
    // The pase key is held through the pase.
    bool scored = false;
    for (int i = 0; i < 300 && !scored; ++i) {
        rig.Frame({kPase});
        scored = !pases.items.empty();
    }
    ASSERT_TRUE(scored) << "the pase was scored";
    EXPECT_EQ(pases.items.front(), 35);
    ASSERT_TRUE(rig.Until([&] { return p.meterNode->Visible != 0; }, 1200)) << "the score is shown";
    EXPECT_GT(p.attemptScore, 0);
    ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.transition; }, 1200)) << "the cart reports the end";
    ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.capote; }));

    // 4. Pause and resume: F1 toggles the banner once, each key fires once.
    ActionLog actions;
    ASSERT_TRUE(actions.Observe(kEventInputAction));
    ASSERT_TRUE(rig.school.Pause());
    rig.Frame();
    ASSERT_TRUE(rig.school.Resume());
    rig.Frame();
    const bool help = p.helpOn;
    rig.Frame({"F1"});
    rig.Frame();
    EXPECT_EQ(p.helpOn, !help);
    EXPECT_EQ(actions.Count("HELP"), 1);
    // The cite fires while held after its first poll.
    rig.Frame({kCite});
    rig.Frame({kCite});
    rig.Frame();
    EXPECT_EQ(actions.Count("T_CITE_START"), 1);
    EXPECT_EQ(actions.Count("T_CITE_END"), 1);
    actions.StopObserving(kEventInputAction);
    rig.Frames(30);

    // 5. The career: the first lesson passed by play moves to the Navarra;
    // each further one, once its demonstration has begun, is passed through
    // the machine; a category's voice at each change of category.
    ASSERT_TRUE(rig.school.SetCareerMode(true));
    EXPECT_EQ(p.bannerIndex, 13);
    ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.capote; }, 6000));
    {
        // A pase scored by play, then the cart's end of the attempt.
        DAvezodBullFightEvent pase(p.torero.get(), TORERO_PASE_SCORED);
        pase.pase = 35;
        pase.distance = 2.0f;
        ASSERT_TRUE(SendEvent(pase));
        ASSERT_TRUE(SendEvent(GCarretonEvent(&p.cart->Params(), kEventCartScore, 0)));
        ASSERT_TRUE(SendEvent(GCarretonEvent(&p.cart->Params(), kEventCartAttemptOver)));
    }
    EXPECT_EQ(p.lessonCounter, 1);
    EXPECT_EQ(p.bannerIndex, 10) << "the Navarra";
    std::int32_t category = p.passCategory;
    int voices = 0;
    for (int lesson = 1; lesson < kLessonCount; ++lesson) {
        SCOPED_TRACE(lesson);
        ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.toreroScript || rig.State() == &ai.script; }, 6000));
        if (p.passCategory != category) {
            EXPECT_TRUE(PlayingIntro(rig)) << "the category's voice";
            ++voices;
            category = p.passCategory;
        }
        const bool passed = ai.AdvanceLesson(100);
        ASSERT_TRUE(passed);
        EXPECT_EQ(p.AchievedScore(lesson), 100);
    }
    EXPECT_EQ(voices, 4) << "picador, banderillas, muleta, kill";
    EXPECT_EQ(rig.ear.codes, (std::vector<std::int32_t>{kEscuelaAllDone}));
    EXPECT_TRUE(rig.school.IsFinished());
    EXPECT_FALSE(p.careerMode);
    std::unique_ptr<GScoreCard> card = rig.school.GetScoreCard();
    ASSERT_NE(card, nullptr);
    std::size_t records = 0;
    for (std::uint32_t t = 1; t <= 3; ++t) records += card->GetTercioScore(t)->GetRecords().Size();
    EXPECT_EQ(records, 17u);

    // 6. Stop, then a second visit.
    EXPECT_TRUE(rig.school.Stop());
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    rig.Frames(5);
    EXPECT_EQ(rig.State(), &rig.AI().ui);
}

// The Doblón de pecho's lesson in the career, played by its keys: the pupil
// turns left until the cart is in the muleta's back class (more than 45
// degrees off, on the side away from the right-hand muleta), then
// "T_ROTATE_RIGHT" and the pase make the combo. The cart, launched by the
// pase, charges across his chest at the muleta; the pase is scored, the cart
// ends the attempt and the school passes the lesson.
TEST(SchoolRunDemo, TheDoblonDePechoLessonIsPassedByItsKeys)
{
    SchoolRig rig;
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    GEscuelaParams& p = rig.P();
    GEscuelaAI& ai = rig.AI();
    const std::int32_t banner = PaseNameToBanner("Dobl\xF3n de pecho");
    std::int32_t row = 0;
    while (row < kLessonCount && static_cast<std::int32_t>(kLessonTable[static_cast<std::size_t>(row)].banner) != banner) {
        ++row;
    }
    ASSERT_LT(row, kLessonCount) << "a career lesson teaches the Doblón de pecho";

    // The lessons before it, passed through the machine; then its
    // demonstration and the practice.
    ASSERT_TRUE(rig.school.SetCareerMode(true));
    for (std::int32_t lesson = 0; lesson < row; ++lesson) {
        ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.toreroScript || rig.State() == &ai.script; }, 6000));
        ASSERT_TRUE(ai.AdvanceLesson(100));
    }
    ASSERT_EQ(p.lessonCounter, row);
    ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.muleta; }, 6000)) << "the demonstration, then the practice";

    PaseLog scored, unscored;
    ASSERT_TRUE(scored.Observe(TORERO_PASE_SCORED));
    ASSERT_TRUE(unscored.Observe(TORERO_PASE_UNSCORED));
    DAvezodData& torero = p.torero->Data();
    rig.Frames(10);
    // Turned left past the back class's edge (45 degrees) and on a little,
    // so that the class holds once the turn eases off.
    int turn = 0;
    while (turn < 300 && torero.muletaClass != 2) {
        rig.Frame({kLeft});
        ++turn;
    }
    ASSERT_LT(turn, 300) << "the cart in the back class";
    for (int i = 0; i < 10; ++i) rig.Frame({kLeft});
    rig.Frames(2);
    ASSERT_EQ(torero.muletaClass, 2);
    EXPECT_FALSE(p.cart->IsLaunched());

    // The combo, the pase key held through the pase.
    rig.Frame({kRight});
    rig.Frame();
    for (int i = 0; i < 300 && scored.items.empty(); ++i) rig.Frame({kPase});
    EXPECT_EQ(scored.items, (std::vector<std::int32_t>{63})) << "the Doblón de pecho scored";
    EXPECT_TRUE(unscored.items.empty());
    EXPECT_TRUE(p.cart->IsClean()) << "the horns passed the torero";
    ASSERT_TRUE(rig.Until([&] { return p.lessonCounter != row; }, 1200)) << "the cart reports the end";
    EXPECT_EQ(p.lessonCounter, row + 1) << "the lesson is passed";
    EXPECT_GT(p.AchievedScore(row), 0);
}

// The Picar's lesson in the career, played by its keys: the picador turns
// left until the cart stands ahead on his right, cites it (SPACE held past
// the cite's call-off point), and aiming launches the cart; he brings the
// lance's point onto the cart's back a tap at a time (the turn keys swing
// it, HOME and END tilt it). The point meets the back as the cart comes,
// the cart scores the attempt, the run ends, the step-back reaches the
// picador, and the school passes the lesson.
TEST(SchoolRunDemo, ThePicarLessonIsPassedByItsKeys)
{
    SchoolRig rig;
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    GEscuelaParams& p = rig.P();
    GEscuelaAI& ai = rig.AI();
    const std::int32_t banner = PaseNameToBanner("Picar");
    std::int32_t row = 0;
    while (row < kLessonCount && static_cast<std::int32_t>(kLessonTable[static_cast<std::size_t>(row)].banner) != banner) {
        ++row;
    }
    ASSERT_LT(row, kLessonCount) << "a career lesson teaches the pica";
    ASSERT_TRUE(rig.school.SetCareerMode(true));
    for (std::int32_t lesson = 0; lesson < row; ++lesson) {
        ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.toreroScript || rig.State() == &ai.script; }, 6000));
        ASSERT_TRUE(ai.AdvanceLesson(100));
    }
    ASSERT_TRUE(rig.Until([&] { return rig.State() == &ai.picador; }, 9000)) << "the demonstration, then the practice";

    GPicador& picador = *p.picador;
    GPicadorAI& controller = *picador.GetController();
    j4Transform* horse = picador.Data().mainNode;
    auto at = [](const j4HierarchyBase* node) {
        const float* m = node->WorldTransformMatrix.m;
        return Vector3D{m[12], m[13], m[14]};
    };
    auto state = [&] { return std::string(controller.GetCurrentState()->GetName()); };
    rig.Frames(10);

    // Turned left until the cart is ahead on his right.
    int turn = 0;
    auto cartAngle = [&] {
        const float* m = horse->WorldTransformMatrix.m;
        const Vector3D c = at(p.cart->GetNode());
        const float tx = c.x - m[12], tz = c.z - m[14];
        return std::atan2(m[8] * tz - m[10] * tx, m[8] * tx + m[10] * tz);  // positive: to his right
    };
    while (turn < 600 && cartAngle() < 0.4f) {
        rig.Frame({kLeft});
        ++turn;
    }
    ASSERT_LT(turn, 600) << "the cart ahead on his right";
    rig.Frames(5);
    for (int i = 0; i < 70 && !p.cart->IsLaunched(); ++i) rig.Frame({kCite});
    ASSERT_EQ(state(), "Aim");
    ASSERT_TRUE(p.cart->IsLaunched()) << "aiming calls the cart";

    // The lance's point onto the cart's back while the cart comes.
    const j4HierarchyBase* back = p.cart->Params().backNode;
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 900 && p.attemptScore == 0 && state() == "Aim"; ++i) {
        const Vector3D tip = picador.GetPuya()->GetWorldPosition();
        const Vector3D rider = picador.GetRiderObject()->GetWorldPosition();
        const Vector3D aim = at(back);
        const float ax = tip.x - rider.x, az = tip.z - rider.z;
        const float bx = aim.x - rider.x, bz = aim.z - rider.z;
        const float swing = std::atan2(ax * bz - az * bx, ax * bx + az * bz);
        if (i % 2 == 1) rig.Frame();
        else if (std::fabs(swing) > 0.05f) rig.Frame({swing > 0 ? kRight : kLeft});
        else if (std::fabs(tip.y - aim.y) > 0.08f) rig.Frame({tip.y > aim.y ? kForward : kBack});
        else rig.Frame();
    }
    EXPECT_EQ(p.attemptScore, 50) << "the lance reached the cart's back";
    ASSERT_TRUE(rig.Until([&] { return p.lessonCounter != row; }, 1500)) << "the cart reports the end";
    EXPECT_EQ(p.lessonCounter, row + 1) << "the lesson is passed";
    EXPECT_EQ(p.AchievedScore(row), 50);
    EXPECT_EQ(state(), "NoMove") << "the end of the run reached him";
}

}  // namespace
