#pragma once
// The engine's hash-based randomness: 3D lattice value noise (the turbulence
// field) and a repeatable random vector per integer (jittered copies of
// points and lines).
#include <cstdint>

#include "engine/core/Vector.h"

// Three components of lattice value noise, each in (-1, 1]: the values at
// the eight corners of the point's lattice cell, interpolated linearly along
// x, then y, then z. At a lattice point above 0 it is that corner's value.
Vector3D VectorNoise3D(const Vector3D& point);

// Three hash values in (-1, 1] of 67n, 59n and 71n.
Vector3D RandomVector3D(int32_t n);
