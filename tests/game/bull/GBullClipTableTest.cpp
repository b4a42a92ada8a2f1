// The bull's clip table: its rows by clip id (not in the graph's name
// order), the uneven left and right turns, the rows that follow the heading,
// and each table being a value of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/bull/GBullClipTable.h"

namespace {

TEST(GBullClipTable, RowsByClipId)
{
    GBullClipTable table;
    BuildBullClipTable(table);
    ASSERT_EQ(table.size(), 61u);

    struct Row {
        int id;
        const char* name;
        Vector3D cycle, rate;
        bool loop;
        float fade, end;
    } rows[] = {
        {0, "Bull_Neutro", {0, 0, 0}, {0, 0, 0}, true, 0.4f, 0.6f},
        {5, "Bull_Paso_Left", {0.237f, 0.117f, 0}, {0.228f, 0.133f, 0}, true, 0.15f, 0.8f},
        // The graph lists "Bull_Galope" before "Bull_Trote" and "Bull_Salida_Toriles".
        {8, "Bull_Salida_Toriles", {0, 8.465f, 0}, {0, 4.15f, 0}, true, 1.0f, 0.6f},
        {9, "Bull_Galope", {0, 4.744f, 0}, {0, 10.78f, 0}, true, 0.5f, 0.6f},
        {12, "Bull_Patras", {0, -1.06f, 0}, {0, -1.564f, 0}, false, 0.2f, 0.8f},
        // Not mirrors: yaw 2.44 against -2.443.
        {25, "Bull_Giro_Brusco_Right", {-2.922f, 2.535f, -2.443f}, {-1.873f, 3.954f, -1.566f}, false, 0.2f, 0.8f},
        {26, "Bull_Giro_Brusco_Left", {2.922f, 2.535f, 2.44f}, {1.873f, 3.954f, 1.566f}, false, 0.2f, 0.8f},
        {27, "Fin_Giro_Quieto_Right", {0.685f, 0.88f, -1.078f}, {0.816f, 1.05f, -1.284f}, false, 1.0f, 0.85f},
        {28, "Fin_Giro_Quieto_Left", {-0.645f, 0.83f, 1.078f}, {-0.768f, 0.986f, 1.284f}, false, 1.0f, 0.85f},
        {29, "Bull_Salto_Izquierda", {0.501f, 3.751f, 0.237f}, {0.596f, 4.465f, 0.282f}, false, 0.0f, 0.5f},
        {51, "Embestida_Caballo", {0, 6.4f, 0}, {0, 6.667f, 0}, false, 0.2f, 1.0f},
        {60, "Neutro_Estocada", {0, 0, 0}, {0, 0, 0}, true, 0.4f, 0.6f},
    };
    for (const Row& r : rows) {
        const GBullClipEntry& e = table[r.id];
        EXPECT_EQ(e.name, r.name) << r.id;
        EXPECT_FLOAT_EQ(e.cycleMotion.x, r.cycle.x) << r.name;
        EXPECT_FLOAT_EQ(e.cycleMotion.y, r.cycle.y) << r.name;
        EXPECT_FLOAT_EQ(e.cycleMotion.z, r.cycle.z) << r.name;
        EXPECT_FLOAT_EQ(e.motionRate.x, r.rate.x) << r.name;
        EXPECT_FLOAT_EQ(e.motionRate.y, r.rate.y) << r.name;
        EXPECT_FLOAT_EQ(e.motionRate.z, r.rate.z) << r.name;
        EXPECT_EQ(e.loop != 0, r.loop) << r.name;
        EXPECT_FLOAT_EQ(e.fadeTime, r.fade) << r.name;
        EXPECT_FLOAT_EQ(e.endFraction, r.end) << r.name;
    }

    // Only the four turning runs follow the heading; every name is its own
    // and none of the five clips without a row has one.
    std::set<std::string> names;
    for (int id = 0; id < 61; ++id) {
        const bool turningRun = id == 19 || id == 20 || id == 23 || id == 24;
        EXPECT_EQ(table[id].followHeading != 0, turningRun) << id;
        names.insert(table[id].name);
    }
    EXPECT_EQ(names.size(), 61u);
    for (const char* rowless : {"Bull_Respira", "Bull_Paso", "Bull_Paso_Right", "Giro_Galope_Izquierda",
                                "Giro_Galope_Derecha"}) {
        EXPECT_EQ(names.count(rowless), 0u) << rowless;
    }
}

TEST(GBullClipTable, EachTableIsItsOwnAndABuildRestoresIt)
{
    GBullClipTable a;
    GBullClipTable b;
    BuildBullClipTable(a);
    BuildBullClipTable(b);
    a[9].fadeTime = 0.05f;
    a[9].frame[2] = {1, 0, 0};
    EXPECT_FLOAT_EQ(b[9].fadeTime, 0.5f);
    EXPECT_FLOAT_EQ(b[9].frame[2].z, 1.0f);
    a.resize(3);
    BuildBullClipTable(a);
    ASSERT_EQ(a.size(), 61u);
    EXPECT_FLOAT_EQ(a[9].fadeTime, 0.5f);
    EXPECT_FLOAT_EQ(a[9].frame[2].x, 0.0f);
    EXPECT_FLOAT_EQ(a[9].frame[2].z, 1.0f);
}

}  // namespace
