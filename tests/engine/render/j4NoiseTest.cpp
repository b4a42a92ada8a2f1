#include "engine/render/j4Noise.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

void ExpectVector(const Vector3D& v, float x, float y, float z, float tolerance = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(RandomVector3D, KnownValues)
{
    ExpectVector(RandomVector3D(0), -0.281791f, -0.281791f, -0.281791f);
    ExpectVector(RandomVector3D(1), 0.723394f, -0.810790f, -0.318827f);
    // Negative and large numbers wrap in 32 bits instead of overflowing.
    const Vector3D v = RandomVector3D(-2000000000);
    EXPECT_GT(v.x, -1.0f);
    EXPECT_LE(v.x, 1.0f);
}

TEST(VectorNoise3D, LatticePointsAndInterpolation)
{
    // The hash values at lattice points (1, 2, 3) and (2, 2, 3), worked out
    // from 67x + 59y + 71z, 73x + 79y + 83z and 89x + 97y + 101z.
    ExpectVector(VectorNoise3D({1, 2, 3}), -0.744014f, -0.841296f, 0.344669f);
    ExpectVector(VectorNoise3D({2, 2, 3}), -0.153021f, 0.365204f, -0.572316f);
    ExpectVector(VectorNoise3D({1.5f, 2, 3}), -0.448517f, -0.238046f, -0.113823f);
    // Approaching a lattice point from below meets its value.
    ExpectVector(VectorNoise3D({1.99999f, 2, 3}), -0.153021f, 0.365204f, -0.572316f, 1e-4f);
}

TEST(VectorNoise3D, ZeroLiesAtTheTopOfTheCellBelowAndTheNoiseIsContinuousThere)
{
    const Vector3D at = VectorNoise3D({0, 1, 1});
    const Vector3D above = VectorNoise3D({1e-5f, 1, 1});
    const Vector3D below = VectorNoise3D({-1e-5f, 1, 1});
    ExpectVector(above, at.x, at.y, at.z, 1e-4f);
    ExpectVector(below, at.x, at.y, at.z, 1e-4f);
}

TEST(VectorNoise3D, OutlandishPointsGiveValuesInRange)
{
    for (float c : {1e20f, -1e20f, std::numeric_limits<float>::quiet_NaN()}) {
        const Vector3D v = VectorNoise3D({c, c, c});
        EXPECT_GE(v.x, -1.0f) << c;
        EXPECT_LE(v.x, 1.0f) << c;
    }
}

}  // namespace
