#pragma once
// j4CollisionBSP: invisible geometry held as a binary space partition:
// planes that split space, with polygons (triangles, quads, polygons and
// polygon lists) at the leaves. Segments are tested against it through the
// engine's BSP segment test; the first polygon found (front side first)
// answers.
//
// The node has no local transform (its world matrix is its parent's) and no
// children; its box comes from its file, in its own space, and world updates
// carry it into their accumulator.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/j4HierarchyBase.h"

// The nodes of one BSP tree, owned together: each New call makes a node that
// lives until Clear or the tree's end. Ids keep what the node's head holds:
// 13 bits for triangles and quads, 16 for polygons.
class j4BSPTree {
public:
    struct Polygon {
        std::uint16_t id = 0;
        std::vector<Vector3D> vertices;
    };

    // A tree deeper than this is neither read nor written.
    static constexpr int kMaxDepth = 256;
    // The vertex count a polygon can hold.
    static constexpr std::size_t kMaxPolygonVertices = 65535;

    j4BSPTree() = default;
    j4BSPTree(const j4BSPTree&) = delete;
    j4BSPTree& operator=(const j4BSPTree&) = delete;

    // A plane (normal . p + constant = 0) without children; withIntersect
    // makes it a PlaneWithIntersect.
    j4BSPPlaneNode* NewPlane(const Vector3D& normal, float constant, bool withIntersect = false);
    j4BSPTriangleNode* NewTriangle(std::uint32_t id, const Vector3D& a, const Vector3D& b, const Vector3D& c);
    j4BSPQuadNode* NewQuad(std::uint32_t id, const Vector3D& a, const Vector3D& b, const Vector3D& c,
                           const Vector3D& d);
    // Null for more than kMaxPolygonVertices vertices.
    j4BSPPolygonNode* NewPolygon(std::uint16_t id, std::vector<Vector3D> vertices);
    // Null when a polygon has more than kMaxPolygonVertices vertices.
    j4BSPPolygonListNode* NewPolygonList(std::vector<Polygon> polygons);
    void Clear();

    j4BSPNode* Root = nullptr;

private:
    std::deque<j4BSPPlaneNode> planes_;
    std::deque<j4BSPTriangleNode> triangles_;
    std::deque<j4BSPQuadNode> quads_;
    std::deque<j4BSPPolygonNode> polygons_;
    std::deque<j4BSPPolygonListNode> lists_;
    // Vectors moved into a deque keep their elements where they were.
    std::deque<std::vector<Vector3D>> vertexArrays_;
    std::deque<std::vector<j4BSPPolygonEntry>> entryArrays_;
};

class j4CollisionBSP : public j4HierarchyBase {
    J4_NODE_TYPE(j4CollisionBSP, j4TypeCollisionBSP)
    J4_NODE_ATTRIBUTES(j4CollisionBSP)

public:
    j4CollisionBSP() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // The hierarchy's sections, then "COLLISION_BSP_ATTRIBUTES": Active and
    // the tree in pre-order. An unknown kind, a polygon of more than 65535
    // vertices, a count the file cannot hold or a tree deeper than 256 levels
    // fails the read (with a debugger line) and leaves no tree. A read
    // replaces the tree of the one before.
    bool Read(j4GraphReader* reader) override;
    // Without a tree, a plane without children stands for it, so the file
    // reads back. A tree deeper than 256 levels fails the write.
    bool Write(j4GraphWriter* writer) override;
    // The node's own values; the tree is not copied.
    j4Base* Clone(j4Base* target) override;
    // The parent's matrix when changed; the box carried into world space
    // joins the accumulator.
    bool UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force) override;
    // The world segment against the tree: on a hit nearer than the one the
    // record holds, the record takes the world point (as point and hit
    // point), the unit world normal, t and the flag. True when recorded.
    bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit) override;
    // Each world segment against the tree: results[i] takes segment i's hit
    // (world point, unit world normal, t, flag, tag as its object index)
    // when nearer than the one it holds. True when any was taken; false for
    // null arrays or a count below 1.
    bool IntersectTriangles(const Vector3D* starts, const Vector3D* ends, int count, j4SegmentResult* results,
                            std::uint32_t tag) override;

    const j4BSPNode* GetRoot() const { return Tree.Root; }

    bool Active = true;
    j4BSPTree Tree;

protected:
    ~j4CollisionBSP() override = default;

private:
    bool ReadNode(j4GraphReader* reader, int depth, j4BSPNode** out);
    bool ReadPolygon(j4GraphReader* reader, j4BSPTree::Polygon* polygon);
    bool WriteNode(j4GraphWriter* writer, const j4BSPNode* node, int depth);
    // Points and directions from world space into the node's and back:
    // the inverse world matrix, and the matrix for normals.
    void LocalFrame(Matrix4D* toLocal, Matrix4D* normals) const;
};
