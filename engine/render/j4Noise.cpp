#include "engine/render/j4Noise.h"

#include <cmath>

namespace {

// The integer hash of the noise, in 32-bit wrapping arithmetic, as a value
// in (-1, 1].
float Hash(uint32_t n)
{
    const uint32_t m = n ^ (n << 13);
    const uint32_t h = ((m * m * 15731u + 789221u) * m - 771171059u) & 0x7FFFFFFFu;
    return static_cast<float>(1.0 - static_cast<double>(h) / 1073741824.0);
}

// The three values of lattice point (x, y, z).
Vector3D Corner(uint32_t x, uint32_t y, uint32_t z)
{
    return {Hash(67u * x + 59u * y + 71u * z), Hash(73u * x + 79u * y + 83u * z),
            Hash(89u * x + 97u * y + 101u * z)};
}

// The cell below the coordinate and the fraction into it. A coordinate of
// exactly 0 (or any integer not above 0) lies at fraction 1 of the cell
// below. Coordinates beyond the lattice's integer range are held at its edge.
void Cell(float coordinate, uint32_t& cell, float& fraction)
{
    constexpr double kLimit = 1.0e9;
    double c = static_cast<double>(coordinate);
    if (!(c > -kLimit)) {
        c = -kLimit;  // also NaN
    } else if (c > kLimit) {
        c = kLimit;
    }
    const double whole = std::trunc(c > 0.0 ? c : c - 1.0);
    cell = static_cast<uint32_t>(static_cast<int32_t>(whole));
    fraction = static_cast<float>(c - whole);
}

Vector3D Lerp(const Vector3D& a, const Vector3D& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

Vector3D VectorNoise3D(const Vector3D& point)
{
    uint32_t x, y, z;
    float fx, fy, fz;
    Cell(point.x, x, fx);
    Cell(point.y, y, fy);
    Cell(point.z, z, fz);
    const Vector3D y0z0 = Lerp(Corner(x, y, z), Corner(x + 1, y, z), fx);
    const Vector3D y1z0 = Lerp(Corner(x, y + 1, z), Corner(x + 1, y + 1, z), fx);
    const Vector3D y0z1 = Lerp(Corner(x, y, z + 1), Corner(x + 1, y, z + 1), fx);
    const Vector3D y1z1 = Lerp(Corner(x, y + 1, z + 1), Corner(x + 1, y + 1, z + 1), fx);
    return Lerp(Lerp(y0z0, y1z0, fy), Lerp(y0z1, y1z1, fy), fz);
}

Vector3D RandomVector3D(int32_t n)
{
    const auto u = static_cast<uint32_t>(n);
    return {Hash(67u * u), Hash(59u * u), Hash(71u * u)};
}
