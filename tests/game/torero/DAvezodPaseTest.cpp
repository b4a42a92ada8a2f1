// The capote and muleta pases on the generated torero: how each is judged
// and reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrapo.h"
#include "testkit/ToreroStage.h"

namespace {

using testkit::ToreroEventRecord;
using testkit::ToreroStage;

// Steps a clip of length len to the given share of it, in frames of 2%.
void PlayTo(ToreroStage& s, float share, float len)
{
    // Steps without looking at the state, so a share beyond the end of the pase would go on
    // stepping whatever state follows. The callers here stop at 0.3 or 0.6, before the Larga
    // completes at 0.8.
    for (float t = 0.0f; t < share * len; t += 0.02f * len) s.Step(0.02f * len);
}

TEST(DAvezodPaseCapote, JudgedOnAttackDistanceAndRelease)
{
    struct Case {
        bool attacking;
        float distance;
        bool releaseBeforeCommit;
        std::vector<std::uint32_t> ids;  // the reports
        float reportedDistance;
    };
    // The distance limit is strict: 4.99 scores and 5.0 does not. An unscored report carries
    // distance 0, not the measured one. Releasing before the commit is silent while the bull
    // attacks, but gives an unscored report when he does not.
    const Case cases[] = {
        {true, 4.99f, false, {TORERO_PASE_SCORED}, 4.99f},
        {true, 5.0f, false, {TORERO_PASE_UNSCORED}, 0.0f},
        {false, 1.0f, false, {TORERO_PASE_UNSCORED}, 0.0f},
        {true, 4.99f, true, {}, 0.0f},
        {false, 4.99f, true, {TORERO_PASE_UNSCORED}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attacking << " " << c.distance << " " << c.releaseBeforeCommit);
        ToreroStage s;
        ASSERT_TRUE(s.SetTercio(2));
        s.PlaceTorero(0.0f, 0.0f);
        // The torero stands at the origin, so the bull's z is the distance that is judged.
        s.PlaceBull(0.0f, c.distance);
        s.torero.SetBullAttacking(c.attacking);
        const float len = s.ClipLength("Larga_Right");
        ASSERT_GT(len, 0.0f);
        s.Send("T_LARGA_RIGHT");
        ASSERT_EQ(s.State(), &s.States().paseCapote);
        EXPECT_EQ(s.States().paseCapote.GetClip(), "Larga_Right");
        EXPECT_EQ(s.Data().pasePlaying, 1);
        EXPECT_FLOAT_EQ(dynamic_cast<GTrapo*>(s.torero.GetTrasto())->GetHandOffset(), 1.0f);
        // Larga: commit 0.5, completion 0.8.
        PlayTo(s, c.releaseBeforeCommit ? 0.3f : 0.6f, len);
        ASSERT_EQ(s.State(), &s.States().paseCapote);
        // The release is sent with a zero frame step, so that it is judged at the clip time PlayTo
        // has reached.
        s.Data().frameStep = 0.0f;
        s.Send("T_PASE1_END");
        if (!c.releaseBeforeCommit) {
            EXPECT_EQ(s.State(), &s.States().paseCapote) << "a committed pase plays out";
            EXPECT_TRUE(s.StepUntilLeft(&s.States().paseCapote, 0.02f * len));
        }
        // Holds for both branches: an early release goes to idle at once, within the Send, while a
        // committed pase gets there by playing to its end.
        EXPECT_EQ(s.State(), s.States().currentIdle);
        EXPECT_EQ(s.log.Ids(), c.ids);
        if (!c.ids.empty()) {
            EXPECT_EQ(s.log.events[0].pase, 42);  // Larga
            EXPECT_NEAR(s.log.events[0].distance, c.reportedDistance, 1e-4f);
        }
        EXPECT_EQ(s.Data().paseInProgress, 0);
        EXPECT_EQ(s.Data().pasePlaying, 0);
    }
}

TEST(DAvezodPaseCapote, BullTouchingTheCapotePlaysTheDesarme)
{
    ToreroStage s;
    ASSERT_TRUE(s.SetTercio(2));
    s.Send("T_FAROL_LEFT");
    ASSERT_EQ(s.State(), &s.States().paseCapote);
    // The bull's message takes the torero out of the pase immediately, before any step. The clip
    // follows the side of the pase, so a left Farol gives Desarme_Left, and the broken pase
    // reports nothing, neither scored nor unscored.
    s.SendBull(0x40000A);
    ASSERT_EQ(s.State(), &s.States().execClip);
    EXPECT_EQ(s.States().execClip.GetClip(), "Desarme_Left");
    EXPECT_TRUE(s.log.events.empty());
    EXPECT_TRUE(s.StepUntilLeft(&s.States().execClip));
    EXPECT_EQ(s.State(), s.States().currentIdle);
}

// Stage for the muleta tests, with the torero at the origin. BullAt has to come before Pase,
// because the action is accepted according to the position class the last update took from the
// bull. A failed ASSERT inside these helpers ends only the helper, and the test that called it
// goes on.
struct MuletaStage : ToreroStage {
    MuletaStage()
    {
        EXPECT_TRUE(SetTercio(4));
        PlaceTorero(0.0f, 0.0f);
    }
    // The bull ahead (front class), behind (back) or to his left (+X, the
    // right hand's side class); the class is taken on the next update.
    void BullAt(float x, float z)
    {
        PlaceBull(x, z);
        Step(0.0f);
    }
    // Plays the pase of the action to its end.
    void Pase(const char* action, bool attacking)
    {
        torero.SetBullAttacking(attacking);
        Send(action);
        ASSERT_EQ(State(), &States().paseMuleta) << action;
        // The clip can be asked for only after the action has entered the state, since the state
        // holds the name of the pase being played.
        const float len = ClipLength(States().paseMuleta.GetClip().c_str());
        ASSERT_GT(len, 0.0f);
        // The cap of 200 frames of 2% is four clip lengths, so a pase that never ends fails at the
        // check below instead of hanging the test.
        for (int frame = 0; frame < 200 && State() == &States().paseMuleta; ++frame) {
            torero.SetBullAttacking(attacking);  // the bull keeps charging
            Step(0.02f * len);
        }
        ASSERT_EQ(State(), States().currentIdle);
    }
};

// The Derechazo scores on a charging bull and leaves a credit. The first Abanico scores on that
// credit although the bull is not attacking, and uses it up, so the second has nothing to score
// on. The two Abanicos make four reports between them, of which just the first is scored.
TEST(DAvezodPaseMuleta, AnAdornoScoresOnceOnTheCreditOfACountedPase)
{
    MuletaStage s;
    s.BullAt(0.0f, 3.0f);
    s.Pase("T_DERECHAZO", true);
    s.BullAt(0.0f, -2.0f);
    s.Pase("T_ABANICO_RIGHT", false);
    s.Pase("T_ABANICO_RIGHT", false);
    const std::vector<std::uint32_t> ids = {TORERO_PASE_SCORED, TORERO_PASE_SCORED, TORERO_PASE_UNSCORED,
                                            TORERO_PASE_UNSCORED, TORERO_PASE_UNSCORED};
    ASSERT_EQ(s.log.Ids(), ids);
    EXPECT_EQ(s.log.events[0].pase, 57);  // Derechazo
    EXPECT_NEAR(s.log.events[0].distance, 3.0f, 1e-4f);
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(s.log.events[i].pase, 64) << i;  // Abanico
    // The bull was moved to z = -2 between the pases, so the Abanico's score carries 2 and not the
    // Derechazo's 3.
    EXPECT_NEAR(s.log.events[1].distance, 2.0f, 1e-4f);
    EXPECT_EQ(s.Data().adornoCredit, 0);
    // The bull was given the torero again halfway through the Derechazo.
    EXPECT_FALSE(s.bull.targets.empty());
}

TEST(DAvezodPaseMuleta, WithoutAPaseInProgressOneUnscoredReportAtOnce)
{
    MuletaStage s;
    s.BullAt(0.0f, 3.0f);
    // Entered from outside with a Derechazo's index: the abandon inside the
    // entry is the change that holds.
    s.Controller().GetRecord().pase = 2;
    s.Data().paseInProgress = 0;
    // No step follows: the state is entered, abandoned and left for idle within this one call, and
    // the report is already in the log when it returns.
    s.Controller().ChangeState(&s.States().paseMuleta);
    EXPECT_EQ(s.State(), s.States().currentIdle);
    ASSERT_EQ(s.log.Ids(), std::vector<std::uint32_t>{TORERO_PASE_UNSCORED});
    EXPECT_EQ(s.log.events[0].pase, 57);
}

TEST(DAvezodPaseMuleta, ReleasedBeforeItsCommitItReportsOnce)
{
    MuletaStage s;
    s.BullAt(0.0f, 3.0f);
    s.Send("T_DERECHAZO");
    ASSERT_EQ(s.State(), &s.States().paseMuleta);
    s.Step(0.01f);
    // Unlike an early capote release with the bull charging, an abandoned muleta pase always
    // leaves its unscored report. The exact list also proves that leaving the state does not add a
    // second one.
    s.Send("T_PASE1_END");
    EXPECT_EQ(s.State(), s.States().currentIdle);
    EXPECT_EQ(s.log.Ids(), std::vector<std::uint32_t>{TORERO_PASE_UNSCORED});
}

TEST(DAvezodPaseMuleta, PedresinaMovesTheClothToTheOtherHandAndBack)
{
    MuletaStage s;
    s.BullAt(3.0f, 0.5f);
    // The Pedresina needs the bull at the side of the hand that holds the muleta; x = 3 against z
    // = 0.5 gives that class.
    ASSERT_EQ(s.Data().muletaClass, 1);
    auto* muleta = dynamic_cast<GTrapo*>(s.torero.GetTrasto());
    ASSERT_NE(muleta, nullptr);
    s.Send("T_PEDRESINA");
    ASSERT_EQ(s.State(), &s.States().paseMuleta);
    EXPECT_EQ(s.States().paseMuleta.GetClip(), "Pedresina");
    // The sign of the offset tells the hands apart. With a trapoDist of -0.12 the cloth would sit
    // at 0.12 during the pase and return to -0.12 after it.
    EXPECT_FLOAT_EQ(muleta->GetHandOffset(), -s.Data().trapoDist);
    EXPECT_TRUE(s.StepUntilLeft(&s.States().paseMuleta, 0.05f));
    EXPECT_FLOAT_EQ(muleta->GetHandOffset(), s.Data().trapoDist);
    EXPECT_EQ(s.log.events.back().pase, 61);
}

// A pase's own row of the generated parameter table, found by its key and
// read field by field.
struct PaseRow {
    std::string clip;
    float commit = 0.0f;
    float completion = 0.0f;
};

// Splits the row at its first two commas, so the row must have all three fields; strtof ignores
// the f suffix. An unknown key fails the test and returns an empty row, whose clip name then
// matches no played clip.
PaseRow RowOf(const DAvezodParamTable& table, const char* key)
{
    for (std::size_t r = 0; r < DAvezodParamTable::kRows; ++r) {
        if (std::strcmp(table.Key(r), key) != 0) continue;
        const std::string value = table.Value(r);
        const std::size_t a = value.find(',');
        const std::size_t b = value.find(',', a + 1);
        return {value.substr(0, a), std::strtof(value.c_str() + a + 1, nullptr),
                std::strtof(value.c_str() + b + 1, nullptr)};
    }
    ADD_FAILURE() << "no row " << key;
    return {};
}

// One line of the pase tables. The action and the key are separate because they do not always
// match: T_QUITE plays the QUITE_LEFT row, and T_PECHO_RIGHT the PASE_PECHO_RIGHT row.
struct PaseCase {
    const char* action;
    const char* key;    // the pase's row
    std::int32_t id;    // the pase id it is reported with
    bool changed;       // capote changed, or muleta in the left hand
    float bullX, bullZ; // the muleta position class comes from the bull
};

// Plays one pase of the table on the real torero with the generated table
// applied: released just before its commit fraction it is cut short without
// a score; released just after it, it plays out and scores.
void PlayPase(int tercio, const PaseCase& c, bool releaseEarly)
{
    SCOPED_TRACE(testing::Message() << c.action << (releaseEarly ? " released early" : " released late"));
    const DAvezodParamTable table;
    const PaseRow row = RowOf(table, c.key);
    ToreroStage s;
    // The torero gets the same table the expected row was read from, so a change of the defaults
    // moves both together.
    s.torero.ApplyParams(table, 0, DAvezodParamTable::kRows - 1);
    ASSERT_TRUE(s.SetTercio(tercio));
    s.PlaceTorero(0.0f, 0.0f);
    s.PlaceBull(c.bullX, c.bullZ);
    s.Step(0.0f);
    // Some pases are given only with the capote changed or the muleta in the left hand. The change
    // plays a clip of its own, which has to finish before the pase is sent.
    if (c.changed) {
        s.Send("T_CHANGE");
        ASSERT_TRUE(s.StepUntilLeft(&s.States().execClip));
    }
    ASSERT_EQ(s.State(), s.States().currentIdle);
    // An adorno scores on the credit of the pase before it.
    s.Data().adornoCredit = 1;
    s.torero.SetBullAttacking(true);
    s.Send(c.action);
    // The two states are of different classes, so one is cast to their common base to give the
    // conditional a single type. The base pointer serves for comparing states; the clip name is
    // asked of the concrete state below.
    const DAvezodGenericState* pase =
        tercio == 2 ? static_cast<const DAvezodGenericState*>(&s.States().paseCapote) : &s.States().paseMuleta;
    ASSERT_EQ(s.State(), pase);
    const std::string clip =
        tercio == 2 ? s.States().paseCapote.GetClip() : s.States().paseMuleta.GetClip();
    EXPECT_EQ(clip, row.clip);
    const float len = s.ClipLength(clip.c_str());
    ASSERT_GT(len, 0.0f);

    // Adornos commit only at the end: any release cuts them short.
    const bool canRelease = row.commit < row.completion;
    // For a commit of 0.5 and a completion of 0.8, the early release comes at 0.44 and the late
    // one at 0.52. The loop can overshoot by up to one frame of 0.02, so the early one stays below
    // 0.46 and the late one is past the commit. An adorno has no late release: 2.0 makes the loop
    // run until the pase ends by itself.
    const float release =
        releaseEarly ? std::min(row.commit, row.completion) - 0.06f : (canRelease ? row.commit + 0.02f : 2.0f);
    for (float t = 0.0f; t < release * len && s.State() == pase; t += 0.02f * len) {
        // The attack flag is set again before each frame, so the bull still counts as charging
        // when the pase is judged.
        s.torero.SetBullAttacking(true);
        s.Step(0.02f * len);
    }
    // Skipped only for the 2.0 of an adorno, which has already played out. In the other cases the
    // pase must still be running, or the release would test nothing.
    if (release <= 1.0f) {
        ASSERT_EQ(s.State(), pase);
        s.Data().frameStep = 0.0f;
        s.Send("T_PASE1_END");
    }
    if (releaseEarly) {
        EXPECT_EQ(s.State(), s.States().currentIdle);
        if (tercio == 4) {
            // The muleta reports the abandoned pase; the capote, with the bull
            // charging, says nothing.
            ASSERT_EQ(s.log.Ids(), std::vector<std::uint32_t>{TORERO_PASE_UNSCORED});
            EXPECT_EQ(s.log.events[0].pase, c.id);
        } else {
            EXPECT_TRUE(s.log.events.empty());
        }
        return;
    }
    // Plays out a committed pase that ignored its release. An adorno has left the state by now, so
    // the loop does not run for it.
    for (int frame = 0; frame < 200 && s.State() == pase; ++frame) {
        s.torero.SetBullAttacking(true);
        s.Step(0.02f * len);
    }
    EXPECT_EQ(s.State(), s.States().currentIdle);
    ASSERT_FALSE(s.log.events.empty());
    // Just the first report is compared, since an adorno may send further, unscored ones after its
    // score, as the Abanico test shows.
    EXPECT_EQ(s.log.events[0].id, TORERO_PASE_SCORED);
    EXPECT_EQ(s.log.events[0].pase, c.id);
}

TEST(DAvezodPases, EachCapotePasePlaysItsOwnRowAndScoresOnceCommitted)
{
    // The bull at distance 3, or about 3.16 for the Quite, is inside the scoring limit of 5. The
    // ids run from 35 to 47 without 44, the portagayola, which is given on the knees and tested
    // there.
    const PaseCase cases[] = {
        {"T_VERONICA_RIGHT", "VERONICA_RIGHT", 35, false, 0, 3},
        {"T_VERONICA_LEFT", "VERONICA_LEFT", 35, false, 0, 3},
        {"T_BELMONTINA_RIGHT", "BELMONTINA_RIGHT", 36, false, 0, 3},
        {"T_BELMONTINA_LEFT", "BELMONTINA_LEFT", 36, false, 0, 3},
        {"T_NAVARRA_RIGHT", "NAVARRA_RIGHT", 37, false, 0, 3},
        {"T_NAVARRA_LEFT", "NAVARRA_LEFT", 37, false, 0, 3},
        {"T_CHICUELINA_RIGHT", "CHICUELINA_RIGHT", 38, false, 0, 3},
        {"T_CHICUELINA_LEFT", "CHICUELINA_LEFT", 38, false, 0, 3},
        {"T_GAONERA_RIGHT", "GAONERA_RIGHT", 39, true, 0, 3},
        {"T_GAONERA_LEFT", "GAONERA_LEFT", 39, true, 0, 3},
        {"T_DELANTAL_RIGHT", "DELANTAL_RIGHT", 40, false, 0, 3},
        {"T_DELANTAL_LEFT", "DELANTAL_LEFT", 40, false, 0, 3},
        {"T_LARGA_CORDOBESA_RIGHT", "LARGA_CORDOBESA_RIGHT", 41, false, 0, 3},
        {"T_LARGA_CORDOBESA_LEFT", "LARGA_CORDOBESA_LEFT", 41, false, 0, 3},
        {"T_LARGA_RIGHT", "LARGA_RIGHT", 42, false, 0, 3},
        {"T_LARGA_LEFT", "LARGA_LEFT", 42, false, 0, 3},
        {"T_FAROL_RIGHT", "FAROL_RIGHT", 43, false, 0, 3},
        {"T_FAROL_LEFT", "FAROL_LEFT", 43, false, 0, 3},
        {"T_CAPOTAZO_RIGHT", "CAPOTAZO_RIGHT", 45, false, 0, 3},
        {"T_CAPOTAZO_LEFT", "CAPOTAZO_LEFT", 45, false, 0, 3},
        {"T_MARIPOSA_RIGHT", "MARIPOSA_RIGHT", 46, true, 0, 3},
        {"T_MARIPOSA_LEFT", "MARIPOSA_LEFT", 46, true, 0, 3},
        {"T_QUITE", "QUITE_LEFT", 47, false, -1, 3},  // the bull on his left: "in front"
    };
    for (const PaseCase& c : cases) {
        // Each call builds its own stage, so no credit, cloth change or report passes from one
        // pase to the next. A failed ASSERT ends that call alone and the rest of the table still
        // runs.
        PlayPase(2, c, true);
        PlayPase(2, c, false);
    }
}

// The hand and the bull's place have to agree in each line, or the action would not start the
// pase. The side pases show it: T_DOBLON_RIGHT has the muleta in the right hand and the bull at x
// = 3, T_DOBLON_LEFT has it in the left and the bull at x = -3.
TEST(DAvezodPases, EachMuletaPasePlaysItsOwnRowAndScoresOnceCommitted)
{
    // Front: the bull ahead; side: beside the hand that holds the muleta;
    // back: behind.
    const PaseCase cases[] = {
        {"T_VUELTA_RIGHT", "VUELTA_RIGHT", 55, false, 0, 3},
        {"T_VUELTA_LEFT", "VUELTA_LEFT", 55, true, 0, 3},
        {"T_TELEFONO_RIGHT", "TELEFONO_RIGHT", 56, false, 0, 3},
        {"T_TELEFONO_LEFT", "TELEFONO_LEFT", 56, true, 0, 3},
        {"T_DERECHAZO", "DERECHAZO", 57, false, 0, 3},
        {"T_NATURAL", "NATURAL", 58, true, 0, 3},
        {"T_TESTUD_LEFT", "TESTUD_LEFT", 59, true, 0, 3},
        {"T_DESPRECIO", "DESPRECIO_LEFT", 60, true, 0, 3},
        {"T_TIRON", "TIRON", 69, false, 0, 3},
        {"T_PEDRESINA", "PEDRESINA_RIGHT", 61, false, 3, 0.5f},
        {"T_DOBLON_RIGHT", "DOBLON_RIGHT", 62, false, 3, 0.5f},
        {"T_DOBLON_LEFT", "DOBLON_LEFT", 62, true, -3, 0.5f},
        {"T_DOBLON_PECHO_RIGHT", "DOBLON_PECHO_RIGHT", 63, false, 0, -2},
        {"T_DOBLON_PECHO_LEFT", "DOBLON_PECHO_LEFT", 63, true, 0, -2},
        {"T_ABANICO_RIGHT", "ABANICO_RIGHT", 64, false, 0, -2},
        {"T_ABANICO_LEFT", "ABANICO_LEFT", 64, true, 0, -2},
        {"T_PECHO_RIGHT", "PASE_PECHO_RIGHT", 65, false, 0, -2},
        {"T_PECHO_LEFT", "PASE_PECHO_LEFT", 65, true, 0, -2},
        {"T_MOLINETE_RIGHT", "MOLINETE_RIGHT", 66, false, 0, -2},
        {"T_MOLINETE_LEFT", "MOLINETE_LEFT", 66, true, 0, -2},
        {"T_TRINCHERAZO", "TRINCHERAZO_RIGHT", 67, false, 0, -2},
        {"T_KIKIRIKI", "KIKIRIKI_LEFT", 68, true, 0, -2},
    };
    for (const PaseCase& c : cases) {
        // Tercio 4 makes PlayPase read the muleta state and expect one unscored report from the
        // early release, where the capote run expects none.
        PlayPase(4, c, true);
        PlayPase(4, c, false);
    }
}

}  // namespace
