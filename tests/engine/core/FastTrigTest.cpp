#include "engine/core/FastTrig.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Matrix.h"

namespace {

// Built by a static initialiser of this file, before main and without any
// explicit InitTrigTables call: the tables must already be filled.
const Matrix4D kRotationBuiltAtStartup = Matrix4D::FromEulerAngles(0.0f, 0.0f, 1.0f, RotateXYZ);

TEST(FastTrig, TablesAreFilledBeforeStaticObjectsUseThem)
{
    EXPECT_NEAR(kRotationBuiltAtStartup.m[0], std::cos(1.0), 1e-4);
    EXPECT_NEAR(kRotationBuiltAtStartup.m[1], std::sin(1.0), 1e-4);
    EXPECT_EQ(kRotationBuiltAtStartup.m[10], 1.0f);
}

TEST(FastTrig, AnglesMapToTableEntries)
{
    struct Case {
        float angle;
        uint32_t entry;
    } cases[] = {
        {0.0f, 0},
        {1.5707964f, 16383},     // pi/2: 65535/4 truncated
        {6.2831855f, 65535},     // exactly one turn reads the last entry
        {-0.00005f, 0},          // truncates toward zero
        {-0.0001f, 65535},       // negative angles wrap to the end
        {-1.5707964f, 49153},    // -16383 masked to 16 bits
        {12.566371f, 65534},     // 131070 & 0xFFFF: two turns land on entry 65534
        {1e30f, 0},              // beyond the 32-bit range
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrigTableIndex(c.angle), c.entry) << c.angle;
    }
}

TEST(FastTrig, TablesStepByATurnOver65535)
{
    EXPECT_EQ(FastSin(0.0f), 0.0f);
    EXPECT_EQ(FastCos(0.0f), 1.0f);
    // Entry 65535 is the value at exactly 2pi, not one step short of it.
    EXPECT_NEAR(SinTable[65535], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(CosTable[65535], 1.0f);
    EXPECT_FLOAT_EQ(SinTable[16383], static_cast<float>(std::sin(16383 * 2 * M_PI / 65535)));
    EXPECT_FLOAT_EQ(FastSin(-0.0001f), SinTable[65535]);
    // Within a step of the library values over a turn each way (a negative
    // angle reads up to a step further off: the mask wraps at 65536 entries,
    // the table at 65535), and a step more for each further turn.
    const double step = 2 * M_PI / 65535;
    for (float a = -6.28f; a < 6.28f; a += 0.0173f) {
        EXPECT_NEAR(FastSin(a), std::sin(a), 2 * step) << a;
        EXPECT_NEAR(FastCos(a), std::cos(a), 2 * step) << a;
    }
    EXPECT_NEAR(FastSin(-6.654f), std::sin(-6.654), 3 * step);
}

}  // namespace
