#pragma once
// Particle graphs for tests, benchmarks and fuzz seeds, built in code from
// the engine's own node classes: a floor to collide with, a fountain that
// splashes, and a cloth sheet drawn by a soft-body mesh.
#include "engine/render/j4Mesh.h"
#include "testkit/GraphBuilder.h"

namespace testkit {

// A square of two triangles at y = 0, facing +y, reaching half along x
// and z from the origin; its box computed.
Counted<j4Mesh> NewParticleFloor(const char* name, float half);

// The fountain: the directional emitter "fountainEmitter" at (0, 1, 0)
// shooting up (Spread 0.3, speed 4, Rate 100) into the dynamic Point shape
// "fountainDrops" (life 3 s, capacity 1024) under the fields
// "fountainGravity" (9.8 down) and "fountainDrag" (Magnitude 0.2, A 0),
// above "fountainFloor" (half size 20; resilience 0.5, friction 0.2). A
// drop's second collision is an EmitDie of 4 particles into the Sprite
// shape "fountainSplash" (life 0.5 s, InheritFactor 0.5, capacity 2048).
// Motion node types registered, lists built, references resolved.
Counted<j4Graph> BuildFountain();

// The cloth: the dynamic Point shape "cloth" of a 4 x 4 sheet of particles
// 0.5 apart in the plane y = 2 (particle 4 r + c at (0.5 c, 2, 0.5 r)),
// held by 24 springs between neighbours (rest 0.5) under "clothGravity";
// its first row is pinned by goal weights 1 to the vertices of the mesh
// "clothAnchor". The soft-body mesh "clothMesh" draws it as three strips,
// one between each two rows: vertex 8 r + 2 c sits on particle
// 4 (r + 1) + c and vertex 8 r + 2 c + 1 on particle 4 r + c. The shape
// evaluates before the mesh.
Counted<j4Graph> BuildClothSheet();

}  // namespace testkit
