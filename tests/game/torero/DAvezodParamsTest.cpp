#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/corrida/DAvezodParamTable.h"
#include "game/torero/DAvezodData.h"

namespace {

using T = DAvezodParamTable;

TEST(DAvezodParams, DefaultsGiveEveryTableRecordItsRow)
{
    DAvezodTuning tuning;
    const T table;
    tuning.ApplyParams(table, 0, 140);
    const auto rows = table.DecodeClips();
    for (std::size_t r = T::kFirstClipRow; r < T::kRows; ++r) {
        SCOPED_TRACE(table.Key(r));
        if (DAvezodClip* rec = tuning.records.RecordOfRow(r)) {
            EXPECT_EQ(rec->name, rows[r].name);
            EXPECT_FLOAT_EQ(rec->f1, rows[r].f1);
            EXPECT_FLOAT_EQ(rec->f2, rows[r].f2);
        } else if (std::string* name = tuning.records.NameOfRow(r)) {
            EXPECT_EQ(*name, rows[r].name);
        } else {
            EXPECT_EQ(r, std::size_t(T::kKnees));
        }
    }
    // Spot checks of the row-to-record mapping.
    EXPECT_EQ(tuning.records.walkCapote[DAvezodRecords::kForward].name, "Walk_Capote_Forward");
    EXPECT_EQ(tuning.records.walkCapote[DAvezodRecords::kLeft].name, "Walk_Capote_Left");
    EXPECT_EQ(tuning.records.cogida[0].name, "Cogida_Right");
    EXPECT_EQ(tuning.records.capotePase[1][13].name, "Desarme_Left");
    EXPECT_EQ(tuning.records.capotePase[0][11].name, "Mariposa_Right");
    EXPECT_EQ(tuning.records.muletaPase[1][2].name, "Natural");
    EXPECT_EQ(tuning.records.muletaPase[0][13].name, "Kikiriki");
    EXPECT_EQ(tuning.records.walkMuletaLeft[DAvezodRecords::kRight].name, "Walk_Muleta_Left_Right");
    EXPECT_EQ(tuning.records.runMuletaRight[DAvezodRecords::kBackward].name, "Run_Muleta_Right_Backward");
    EXPECT_EQ(tuning.records.capoteNeutral[3], "Capote_Back");
    EXPECT_EQ(tuning.records.banderillasNeutral, "Banderillas_Neutro");
    EXPECT_EQ(tuning.lifeDec, 16);
    EXPECT_FLOAT_EQ(tuning.trapoDist, -0.12f);
    // Knees: the empty name keeps the records' names, numbers by position.
    for (const DAvezodClip& rec : tuning.records.kneeWalk) {
        EXPECT_FLOAT_EQ(rec.f1, 0.005f);
        EXPECT_FLOAT_EQ(rec.f2, 0.01f);
        EXPECT_FALSE(rec.name.empty());
    }
    for (const DAvezodClip& rec : tuning.records.kneeTurn) {
        EXPECT_FLOAT_EQ(rec.f1, 0.04f);
        EXPECT_FLOAT_EQ(rec.f2, 0.04f);
        EXPECT_FALSE(rec.name.empty());
    }
    // Records the table never sets keep their built-in values.
    EXPECT_EQ(tuning.records.muletaNeutral[2], "Neutro_Pecho_Right");
    EXPECT_FLOAT_EQ(tuning.records.burladeroCapote[5].f2, 0.8f);
}

TEST(DAvezodParams, OverridesAndCarriedNumbers)
{
    struct Case {
        std::size_t row;
        const char* value;
        const char* name;
        float f1, f2;
    };
    // Row 33 is preceded by row 32 (0.05, 0.05).
    const Case cases[] = {
        {33, "Mine,0.3,0.6", "Mine", 0.3f, 0.6f},
        {33, "Mine,0.3", "Mine", 0.3f, 0.05f},
        {33, ",0.3,0.6", "Veronica_Right", 0.3f, 0.6f},
        {33, "Mine,,0.6", "Mine", 0.05f, 0.6f},
        {33, "Mine,nan,inf", "Mine", 0.0f, 0.0f},
        {33, "Mine,1e999,-1e999", "Mine", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        T table;
        table.SetValue(c.row, c.value);
        DAvezodTuning tuning;
        tuning.ApplyParams(table, 0, 140);
        const DAvezodClip& rec = *tuning.records.RecordOfRow(c.row);
        EXPECT_EQ(rec.name, c.name);
        EXPECT_FLOAT_EQ(rec.f1, c.f1);
        EXPECT_FLOAT_EQ(rec.f2, c.f2);
    }
}

TEST(DAvezodParams, ScalarsLifeDecAndRowRange)
{
    T table;
    table.SetValue(T::kLifeDec, "16.9");
    table.SetValue(T::kEstabilizeSpeed, "nan");
    table.SetValue(137, "Changed,0.1,0.2");
    DAvezodTuning school;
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
    EXPECT_EQ(t.life, 68);
    for (int i = 0; i < 5; ++i) t.LoseLife();
    EXPECT_EQ(t.life, 0);
}

}  // namespace
