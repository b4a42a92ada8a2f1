/*
 * Checks how rows of the parameter table become the torero's clip records and scalars. The tests
 * take a DAvezodParamTable, with its defaults or with rows changed, run DAvezodTuning::ApplyParams
 * over a range of rows and read the tuning back. ValueOf splits a row independently, so default
 * records are compared with the table's own text and not with numbers copied here. Rows are
 * applied in order, and a row inherits the fields it lacks from what came before, so a changed row
 * can reach later records. The last tests cover the scalars and the life they control.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <string>

#include "game/corrida/DAvezodParamTable.h"
#include "game/torero/DAvezodData.h"

namespace {

using T = DAvezodParamTable;

// The value of the row with the given key, split into its three fields.
struct RowValue {
    std::string name;
    float f1 = 0.0f, f2 = 0.0f;
};
// Needs a row with all three fields, since neither comma search is checked. strtof stops at the f
// suffix, so "0.05f" reads as 0.05. An unknown key fails the test and yields an empty value.
RowValue ValueOf(const T& table, const char* key)
{
    for (std::size_t r = 0; r < T::kRows; ++r) {
        if (std::string(table.Key(r)) != key) continue;
        const std::string v = table.Value(r);
        const std::size_t a = v.find(','), b = v.find(',', a + 1);
        return {v.substr(0, a), std::strtof(v.c_str() + a + 1, nullptr), std::strtof(v.c_str() + b + 1, nullptr)};
    }
    ADD_FAILURE() << key;
    return {};
}

TEST(DAvezodParams, DefaultsReachTheRecordOfEachKey)
{
    DAvezodTuning tuning;
    const T table;
    tuning.ApplyParams(table, 0, 140);
    DAvezodRecords& r = tuning.records;
    using D = DAvezodRecords;
    // One or more records of each family, found by the row's key.
    const std::pair<const char*, DAvezodClip*> records[] = {
        {"OLIVO", &r.olivo},
        {"COGIDA_FRONT", &r.cogida[2]},
        {"COGIDA_LEFT", &r.cogida[1]},
        {"WALK_CAPOTE_FORWARD", &r.walkCapote[D::kForward]},
        {"WALK_CAPOTE_LEFT", &r.walkCapote[D::kLeft]},
        {"WALK_CAPOTE_CHANGED_BACKWARD", &r.walkCapoteChanged[D::kBackward]},
        {"RUN_CAPOTE_RIGHT", &r.runCapote[D::kRight]},
        {"ROTATE_CAPOTE_LEFT", &r.turn[1]},
        {"CITE_CAPOTE_CHANGED", &r.citeCapote[2]},
        {"WALK_WITHOUT_BANDERILLAS_FORWARD", &r.walkBanderillasAlone[D::kForward]},
        {"RUN_BANDERILLAS_LEFT", &r.runBanderillas[D::kLeft]},
        {"BANDERILLAS_RIGHT_HIGHT", &r.banderillasPlace[2]},
        {"CITE_BANDERILLAS_LEFT_FOOT", &r.citeBanderillas[4]},
        {"WALK_MULETA_LEFT_RIGHT", &r.walkMuletaLeft[D::kRight]},
        {"RUN_MULETA_RIGHT_BACKWARD", &r.runMuletaRight[D::kBackward]},
        {"DISARMED_LEFT", &r.capotePase[1][13]},
        {"COGIDA_ATRAS_BACK", &r.cogidaAtras[3]},
    };
    for (const auto& [key, rec] : records) {
        SCOPED_TRACE(key);
        const RowValue v = ValueOf(table, key);
        EXPECT_EQ(rec->name, v.name);
        EXPECT_FLOAT_EQ(rec->f1, v.f1);
        EXPECT_FLOAT_EQ(rec->f2, v.f2);
    }
    EXPECT_EQ(r.capoteNeutral[3], "Capote_Back");
    EXPECT_EQ(r.banderillasNeutral, "Banderillas_Neutro");
    EXPECT_EQ(tuning.lifeDec, 16);
    EXPECT_FLOAT_EQ(tuning.trapoDist, -0.12f);
    // KNEES (",0.01f,0.04f") has no name of its own: the records keep theirs
    // and take its two numbers.
    for (const DAvezodClip& rec : r.kneeWalk) {
        // The leading comma does not shift the fields here as it does in the VERONICA_RIGHT cases:
        // 0.01 is halved to 0.005 for f1 and kept whole for f2, while the turns below take 0.04
        // for both.
        EXPECT_FLOAT_EQ(rec.f1, 0.005f);
        EXPECT_FLOAT_EQ(rec.f2, 0.01f);
        EXPECT_EQ(rec.name.rfind("Knees_Walk_", 0), 0u) << rec.name;
    }
    for (const DAvezodClip& rec : r.kneeTurn) {
        EXPECT_FLOAT_EQ(rec.f1, 0.04f);
        EXPECT_FLOAT_EQ(rec.f2, 0.04f);
        EXPECT_EQ(rec.name.rfind("Knees_Rotate_", 0), 0u) << rec.name;
    }
    // Records the table never sets keep their built-in values.
    EXPECT_EQ(r.muletaNeutral[2], "Neutro_Pecho_Right");
    EXPECT_FLOAT_EQ(r.burladeroCapote[5].f2, 0.8f);
}

TEST(DAvezodParams, FieldsSplitAtCommasSkippingEmptyOnesAndCarryingMissingOnes)
{
    struct Case {
        const char* value;  // of VERONICA_RIGHT, after "Walk_Capote_Left,0.05f,0.05f"
        const char* name;
        float f1, f2;
    };
    // Empty fields vanish before positions are counted: ",0.3,0.6" makes 0.3 the name and 0.6 the
    // f1, and f2 keeps the carried 0.05. A field that is present but not a finite number gives 0
    // instead of carrying.
    const Case cases[] = {
        {"Mine,0.3,0.6", "Mine", 0.3f, 0.6f},
        {"Mine,0.3f,0.6f", "Mine", 0.3f, 0.6f},
        {"Mine,0.3", "Mine", 0.3f, 0.05f},
        {"Mine", "Mine", 0.05f, 0.05f},
        {",0.3,0.6", "0.3", 0.6f, 0.05f},
        {"Mine,,0.6", "Mine", 0.6f, 0.05f},
        {",,,", "Walk_Capote_Left", 0.05f, 0.05f},
        {"", "Walk_Capote_Left", 0.05f, 0.05f},
        {"Mine,nan,inf", "Mine", 0.0f, 0.0f},
        {"Mine,1e999,abc", "Mine", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        T table;
        table.SetValue(33, c.value);
        DAvezodTuning tuning;
        tuning.ApplyParams(table, 0, 140);
        const DAvezodClip& rec = tuning.records.capotePase[0][0];
        EXPECT_EQ(rec.name, c.name);
        EXPECT_FLOAT_EQ(rec.f1, c.f1);
        EXPECT_FLOAT_EQ(rec.f2, c.f2);
    }
    // What a row leaves carries to the next; a kneeling row with a name of
    // its own gives it to the six records.
    T table;
    table.SetValue(33, "Mine,0.3,0.6");
    table.SetValue(34, "Other");
    table.SetValue(T::kKnees, "Kneel,0.02,0.06");
    DAvezodTuning tuning;
    tuning.ApplyParams(table, 0, 140);
    // Row 34 sets just a name, so both numbers come from row 33.
    EXPECT_EQ(tuning.records.capotePase[1][0].name, "Other");
    EXPECT_FLOAT_EQ(tuning.records.capotePase[1][0].f1, 0.3f);
    EXPECT_FLOAT_EQ(tuning.records.capotePase[1][0].f2, 0.6f);
    EXPECT_EQ(tuning.records.kneeWalk[2].name, "Kneel");
    EXPECT_FLOAT_EQ(tuning.records.kneeWalk[2].f1, 0.01f);
    EXPECT_FLOAT_EQ(tuning.records.kneeTurn[1].f2, 0.06f);
}

TEST(DAvezodParams, ScalarsLifeDecAndRowRange)
{
    T table;
    table.SetValue(T::kLifeDec, "16.9");
    table.SetValue(T::kEstabilizeSpeed, "nan");
    table.SetValue(137, "Changed,0.1,0.2");
    DAvezodTuning school;
    // Row 137 lies beyond the last row applied, so its record keeps the default until the corrida
    // tuning takes rows up to 140. The fraction of 16.9 is dropped.
    school.ApplyParams(table, 0, 136);
    EXPECT_EQ(school.lifeDec, 16);
    EXPECT_EQ(school.stabilizeSpeed, 0.0f);
    EXPECT_EQ(school.records.cogidaAtras[2].name, "Cogida_Atras_Front");
    EXPECT_FLOAT_EQ(school.records.cogidaAtras[2].f2, 0.9f);

    DAvezodTuning corrida;
    corrida.ApplyParams(table, 0, 140);
    EXPECT_EQ(corrida.records.cogidaAtras[2].name, "Changed");

    table.SetValue(T::kLifeDec, "-5");
    corrida.ApplyParams(table, 0, 140);
    // A negative decrement is held at 0, so losing life takes nothing. LoseLife's result is not
    // the life left, which is still 100.
    EXPECT_EQ(corrida.lifeDec, 0);
    EXPECT_EQ(corrida.LoseLife(), 0);
    EXPECT_EQ(corrida.life, 100);
}

TEST(DAvezodParams, LifeStopsAtZero)
{
    DAvezodTuning t;
    t.ApplyParams(T{}, 0, 140);
    t.LoseLife();
    t.LoseLife();
    // From 100, two losses of 16 leave 68. Five more would take 80 and reach -12, so the life is
    // held at 0.
    EXPECT_EQ(t.life, 68);
    for (int i = 0; i < 5; ++i) t.LoseLife();
    EXPECT_EQ(t.life, 0);
}

}  // namespace
