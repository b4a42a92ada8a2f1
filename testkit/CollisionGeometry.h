#pragma once
// Collision geometry for tests, seeds and benchmarks: a BSP holding every
// node kind, a grid of tiles split by planes with its brute-force answer,
// and a scene file holding a collision mesh and a BSP.
#include <string>
#include <vector>

#include "engine/render/j4CollisionBSP.h"
#include "engine/render/j4CollisionMesh.h"
#include "testkit/GraphFixture.h"

namespace testkit {

// A BSP named "everyKind" whose tree holds each kind once or more:
//   PlaneWithIntersect x = 0.5
//     Front: Plane y = 0 with only a Back child:
//              Plane z = 0, Front: Triangle id 9000 (kept as 808),
//                           Back: Polygon id 40000 without vertices
//     Back: Quad id 5
//     Intersect: PolygonArray {id 7, a pentagon}, {id 65535, no vertices}
Ref<j4CollisionBSP> EveryKindBSP();

// side x side tiles in the plane z = 0 of the node's own space, tile (i, j)
// a convex polygon inside [i + 0.15, i + 0.85] x [j + 0.15, j + 0.85],
// wound counter-clockwise seen from +z. The kinds take turns: triangle,
// quad, hexagon (Polygon), the quad as two triangles (PolygonArray). Planes
// x = k and y = k split the grid down to single tiles; side is a power of 2.
struct TileGrid {
    int side = 4;
    // The tiles' outlines, tile (i, j) at j * side + i.
    std::vector<std::vector<Vector3D>> tiles;
};
Ref<j4CollisionBSP> TileBSP(TileGrid* grid);

// The outward distance of p (in the plane z = 0) from the convex tile: the
// largest distance beyond one of its edges, negative inside.
float DistanceOutside(const std::vector<Vector3D>& tile, const Vector3D& p);

// A scene graph file (by the path's extension, ".zna" or ".znb"): a
// transform holding a two-triangle collision floor, another holding
// EveryKindBSP, and a third holding a BSP without a tree.
bool WriteCollisionScene(const std::string& path);

}  // namespace testkit
