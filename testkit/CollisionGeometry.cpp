/*
 * Makes collision trees with known contents, and a scene file that holds one of them. EveryKindBSP
 * is put together by hand to cover the node kinds, while TileBSP first fills the grid's outlines
 * and then splits the same grid recursively into a tree. DistanceOutside works on those outlines
 * alone, without the tree, which makes it an independent check of what the tree answers.
 */
#include "testkit/CollisionGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4SceneGraph.h"

namespace testkit {

Ref<j4CollisionBSP> EveryKindBSP()
{
    Ref<j4CollisionBSP> bsp = MakeNode<j4CollisionBSP>("everyKind");
    j4BSPTree& tree = bsp->Tree;
    // A plane is a normal and an offset d with n·p + d = 0, so -0.5 places this one at x = 0.5.
    // The final true goes with the intersect child set below.
    j4BSPPlaneNode* root = tree.NewPlane({1, 0, 0}, -0.5f, true);
    j4BSPPlaneNode* backOnly = tree.NewPlane({0, 1, 0}, 0);
    j4BSPPlaneNode* split = tree.NewPlane({0, 0, 1}, 0);
    // 9000 - 8192 = 808, the shortened id the header mentions; the polygon ids 40000 and 65535 lie
    // in the upper half of the 16-bit range.
    split->front = tree.NewTriangle(9000, {1, 1, 1}, {2, 1, 1}, {1, 2, 1});
    split->back = tree.NewPolygon(40000, {});
    backOnly->back = split;
    root->front = backOnly;
    root->back = tree.NewQuad(5, {-2, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {-2, 1, 0});
    std::vector<j4BSPTree::Polygon> polygons(2);
    polygons[0].id = 7;
    for (int k = 0; k < 5; ++k) {
        const float a = 6.2831853f * float(k) / 5;
        // x stays at 0.5, so the pentagon lies in the root's plane, as suits its intersect list.
        polygons[0].vertices.push_back({0.5f, 0.4f * std::cos(a), 0.4f * std::sin(a)});
    }
    polygons[1].id = 65535;
    root->intersect = tree.NewPolygonList(std::move(polygons));
    tree.Root = root;
    bsp->BoundingBoxMin = {-2, -1, -1};
    bsp->BoundingBoxMax = {2, 2, 1};
    return bsp;
}

namespace {

// Outlines run counter-clockwise and keep 0.15 away from whole coordinates, so no tile touches a
// splitting plane. Kinds 1 and 3 share the square.
std::vector<Vector3D> TileOutline(int i, int j, int kind)
{
    const float x = float(i), y = float(j);
    if (kind == 0) {
        return {{x + 0.15f, y + 0.15f, 0}, {x + 0.85f, y + 0.15f, 0}, {x + 0.5f, y + 0.85f, 0}};
    }
    if (kind == 2) {
        std::vector<Vector3D> hexagon;
        for (int k = 0; k < 6; ++k) {
            const float a = 6.2831853f * float(k) / 6;
            hexagon.push_back({x + 0.5f + 0.35f * std::cos(a), y + 0.5f + 0.35f * std::sin(a), 0});
        }
        return hexagon;
    }
    return {{x + 0.15f, y + 0.15f, 0}, {x + 0.85f, y + 0.15f, 0}, {x + 0.85f, y + 0.85f, 0}, {x + 0.15f, y + 0.85f, 0}};
}

j4BSPNode* BuildTiles(j4BSPTree& tree, const TileGrid& grid, int x0, int x1, int y0, int y1)
{
    if (x1 - x0 > 1 || y1 - y0 > 1) {
        // Halves the longer side, x on a tie, until one tile is left. For side 4 the cuts are x =
        // 2, then y = 2, then x = 1 or 3, then y = 1 or 3. The front child takes the higher
        // coordinates, where the plane's normal points. The grid needs a side of at least 1.
        const bool alongX = x1 - x0 >= y1 - y0;
        const int mid = alongX ? (x0 + x1) / 2 : (y0 + y1) / 2;
        j4BSPPlaneNode* plane = tree.NewPlane(alongX ? Vector3D{1, 0, 0} : Vector3D{0, 1, 0}, -float(mid));
        plane->front = alongX ? BuildTiles(tree, grid, mid, x1, y0, y1) : BuildTiles(tree, grid, x0, x1, mid, y1);
        plane->back = alongX ? BuildTiles(tree, grid, x0, mid, y0, y1) : BuildTiles(tree, grid, x0, x1, y0, mid);
        return plane;
    }
    const int index = y0 * grid.side + x0;
    const std::vector<Vector3D>& v = grid.tiles[static_cast<std::size_t>(index)];
    // The index fits 16 bits up to side 256, whose last tile is 65535.
    const auto id = static_cast<std::uint16_t>(index);
    // Must use the same index % 4 as TileBSP passes to TileOutline, because each case counts on
    // that kind's number of corners.
    switch (index % 4) {
    case 0:
        return tree.NewTriangle(id, v[0], v[1], v[2]);
    case 1:
        return tree.NewQuad(id, v[0], v[1], v[2], v[3]);
    case 2:
        return tree.NewPolygon(id, v);
    default: {
        std::vector<j4BSPTree::Polygon> halves(2);
        // Both halves share the diagonal from corner 0 to corner 2 and carry the same id, so
        // either one stands for the whole tile.
        halves[0] = {id, {v[0], v[1], v[2]}};
        halves[1] = {id, {v[0], v[2], v[3]}};
        return tree.NewPolygonList(std::move(halves));
    }
    }
}

}  // namespace

Ref<j4CollisionBSP> TileBSP(TileGrid* grid)
{
    grid->tiles.clear();
    for (int j = 0; j < grid->side; ++j) {
        for (int i = 0; i < grid->side; ++i) {
            // Filled row by row before the tree is built, since BuildTiles looks outlines up at j
            // * side + i. With side 4 the kind equals the column i.
            grid->tiles.push_back(TileOutline(i, j, (j * grid->side + i) % 4));
        }
    }
    Ref<j4CollisionBSP> bsp = MakeNode<j4CollisionBSP>("tiles");
    bsp->Tree.Root = BuildTiles(bsp->Tree, *grid, 0, grid->side, 0, grid->side);
    bsp->BoundingBoxMin = {0, 0, 0};
    bsp->BoundingBoxMax = {float(grid->side), float(grid->side), 0};
    return bsp;
}

float DistanceOutside(const std::vector<Vector3D>& tile, const Vector3D& p)
{
    float outside = -1e30f;
    for (std::size_t k = 0; k < tile.size(); ++k) {
        const Vector3D& a = tile[k];
        const Vector3D& b = tile[(k + 1) % tile.size()];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float cross = ex * (p.y - a.y) - ey * (p.x - a.x);
        // For a counter-clockwise tile, cross / length is the distance to the left of the edge,
        // hence inside, and the minus sign makes outside positive. For the square in tile (0, 0)
        // and p = (1, 0.5), the right edge gives 0.105 / 0.7 = 0.15 and the others are negative.
        // Beyond a corner this is the distance to an edge's line, not to the corner itself.
        outside = std::max(outside, -cross / std::sqrt(ex * ex + ey * ey));
    }
    return outside;
}

bool WriteCollisionScene(const std::string& path)
{
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    Ref<j4Transform> floorPlace = MakeNode<j4Transform>("floorPlace");
    floorPlace->Translate = {0, 0, -1};
    Ref<j4CollisionMesh> floor = MakeNode<j4CollisionMesh>("floor");
    floor->SetArrays({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, {0, 1, 2, 0, 2, 3});
    Ref<j4Transform> bspPlace = MakeNode<j4Transform>("bspPlace");
    bspPlace->Translate = {0, 2, 0};
    Ref<j4CollisionBSP> bsp = EveryKindBSP();
    Ref<j4Transform> emptyPlace = MakeNode<j4Transform>("emptyPlace");
    Ref<j4CollisionBSP> empty = MakeNode<j4CollisionBSP>("noTree");
    // The nodes are first added to the scene and only then linked as parent and child. The casts
    // give the list one element type.
    for (j4Base* node : {static_cast<j4Base*>(floorPlace.get()), static_cast<j4Base*>(floor.get()),
                         static_cast<j4Base*>(bspPlace.get()), static_cast<j4Base*>(bsp.get()),
                         static_cast<j4Base*>(emptyPlace.get()), static_cast<j4Base*>(empty.get())}) {
        scene->AddNode(node);
    }
    floorPlace->AddChild(floor.get());
    bspPlace->AddChild(bsp.get());
    emptyPlace->AddChild(empty.get());
    scene->AddChild(floorPlace.get());
    scene->AddChild(bspPlace.get());
    scene->AddChild(emptyPlace.get());
    std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
    // A writer that could not be opened gives false, and the scene is still cleared.
    const bool ok = writer && scene->Write(writer.get());
    scene->Clear();
    return ok;
}

}  // namespace testkit
