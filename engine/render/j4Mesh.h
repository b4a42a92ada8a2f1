#pragma once
// j4Mesh: the polygon mesh: vertex positions, normals, colours and up to 8
// texture-coordinate arrays, any number of index lists each drawn with its
// own shader, and optional bump-mapping tangents. It draws itself through the
// renderer and answers segment queries for picking.
//
// Each array exists twice: the stored array the mesh owns, and the current
// array that is drawn, queried and written. They are the same unless a
// deformer points the current array at its own data (SetExternal...).
//
// Index lists hold vertex indices, three a triangle for triangle lists. A
// TriangleStrip list holds (first vertex, vertex count) pairs, each a strip
// over consecutive vertices, ended by a pair whose count is 0.
//
// On a renderer with vertex-array memory the arrays live in one block of it:
// positions, normals, the texture-coordinate arrays and the colours, back to
// back. An array that changes after loading (its static flag false) is kept
// on the heap instead and copied into its place in the block before each
// draw, so the renderer always reads the block.
#include <cstdint>
#include <vector>

#include "engine/render/j4MeshQuery.h"
#include "engine/render/j4Shape.h"

class j4Shader;

class j4Mesh : public j4Shape {
    J4_NODE_TYPE(j4Mesh, j4TypeMesh)
    J4_NODE_ATTRIBUTES(j4Mesh)

public:
    static constexpr std::int32_t kMaxTexCoordArrays = TexCoordSets;

    j4Mesh();

    static j4Base* CreateNode(std::uint32_t flags);

    bool DrawAttributesText(int* x, int* y, j4DebugTextDevice* device) override;
    // The shape's sections, then "MESH_ATTRIBUTES". Every count and index is
    // checked against the file and the mesh: a file that does not describe a
    // mesh it holds fails the read.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // Resolves the shaders; a transparent shader moves the mesh to the
    // transparent pass (RenderMask 8).
    void ResolveConnections(j4NodeLookup* graph) override;
    void ReleaseReferences() override;
    // Meshes are not cloned: null.
    j4Base* Clone(j4Base* target) override;
    // Draws each index list with its shader, when the camera's render mask
    // and the pass mask let it.
    void Render(j4Renderer* renderer, int pass, int cull) override;
    // The nearest crossing of the segment (world space) from the front side of
    // a triangle, when nearer than the record's; true when one was recorded.
    bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit) override;
    // A batch of world segments: results[i] takes segment i's crossing when
    // it is nearer than the one the record holds (the hit point, the unit
    // normal, t, the flag, tag as its object index). True when any was
    // taken; false, touching nothing, for null arrays or a count below 1.
    bool IntersectTriangles(const Vector3D* starts, const Vector3D* ends, int count, j4SegmentResult* results,
                            std::uint32_t tag) override;
    // other is a transform whose first child carries the geometry (a mesh or
    // a collision mesh). False when the two boxes, each placed by its world
    // matrix, do not meet; with testOnly, true when they do. Otherwise each
    // vertex of the geometry that went through one of this mesh's triangles
    // from its front side, along the segment from the geometry's centre, is
    // a contact; contacts are stored below *contactCount, which each one
    // decrements, while it is above 1. True when any contact was found.
    // Without testOnly, no table or a count below 2 fails at once.
    bool CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly) override;
    // MD4 of the counts, the current arrays, the index lists and the
    // shaders' ids (an unresolved shader counts by the id it refers to).
    bool GetChecksum(std::uint32_t* checksum) override;

    // ------------------------------------------------------------ storage
    // The box and sphere of the current positions (local space).
    void ComputeBounds();
    // n empty index lists with null shaders. False when n is negative or
    // memory runs out (the mesh then has no lists).
    bool SetIndexListCount(std::int32_t n);
    // Arrays for n vertices and k texture-coordinate arrays (0 to 8),
    // zero-filled; stored and current arrays are the same. With vertex-array
    // memory (and n above 0) they take one block of (k + 5) * n * 8 bytes.
    // False, with no arrays, for bad counts or when memory (or the block)
    // cannot be had.
    bool Allocate(std::int32_t n, std::int32_t k);
    // count indices for list i, zero-filled. False for a bad list or count.
    bool AllocateIndexList(std::int32_t count, std::int32_t i);
    // Zero-filled tangents for n vertices.
    bool AllocateTangents(std::int32_t n);
    // Copies at most NumberVertices values into the current array; returns
    // the number copied.
    std::int32_t SetVertexPositions(const Vector3D* source, std::int32_t count);
    std::int32_t SetVertexNormals(const Vector3D* source, std::int32_t count);
    std::int32_t SetVertexColors(const Vector4D* source, std::int32_t count);
    std::int32_t SetTextureCoords(const Vector2D* source, std::int32_t array, std::int32_t count);
    // Makes list i NumberIndices[i] words and copies at most that many.
    std::int32_t SetIndexList(const std::uint32_t* source, std::int32_t i, std::int32_t count);

    // Deformer hooks: the current array becomes the caller's (who keeps it
    // alive while the mesh uses it); ResetArrays points back at the stored.
    void SetExternalPositions(Vector3D* positions) { Positions = positions; }
    void SetExternalNormals(Vector3D* normals) { Normals = normals; }
    void SetExternalColors(Vector4D* colors) { Colors = colors; }
    void SetExternalTextureCoords(Vector2D* coords, std::int32_t array);
    void ResetArrays();

    // Normals of a TriangleStrip mesh whose vertices stand on shared points
    // (map[v], below scratchCount): each vertex takes the normal of the
    // triangle it closes (a strip's first two vertices that of its first
    // triangle), then the normals are averaged per point, so copies of one
    // point along strip seams get one normal. Vertices from m on, or mapped
    // past the scratch, keep their normals. False for another primitive.
    bool ComputeStripNormals(const std::uint32_t* map, std::int32_t m, Vector3D* scratch, std::int32_t scratchCount);

    // The current positions and index lists as the queries walk them.
    j4MeshGeometry Geometry() const;

    // The shader of list i when its reference holds one, else null.
    j4Shader* GetShader(std::int32_t i) const;

    // The vertex-memory block (null when the arrays are not in one) and its
    // size in bytes.
    bool UsesPool() const { return usesPool_; }
    const void* PoolBlock() const { return poolBlock_; }
    std::int32_t PoolBytes() const { return poolBytes_; }

    // -------------------------------------------------------------- fields
    std::uint32_t PrimitiveType = PrimitiveTriangleList;  // j4PrimitiveType
    std::int32_t NumberVertices = 0;
    std::int32_t NumberIndexLists = 0;
    std::int32_t NumberTextureCoordArrays = 0;
    std::vector<std::int32_t> NumberIndices;
    std::vector<std::vector<std::uint32_t>> IndexLists;
    std::vector<j4NodeRef> Shaders;  // the j4Shader of each list
    bool IsBumpMapped = false;
    std::vector<Vector3D> TangentU, TangentV;
    bool StaticVertexPositionArray = false;
    bool StaticVertexNormalArray = false;
    bool StaticVertexColorArray = true;
    bool StaticVertexTextureCoordArray = true;

    // The current arrays (null before Allocate).
    Vector3D* Positions = nullptr;
    Vector3D* Normals = nullptr;
    Vector4D* Colors = nullptr;
    Vector2D* TexCoords[kMaxTexCoordArrays] = {};

protected:
    ~j4Mesh() override;

private:
    // Checks the lists against the vertex count; false (with a debugger
    // line) for an index or strip outside the vertices.
    bool CheckIndexLists() const;
    struct ArraySet {
        Vector3D* positions = nullptr;
        Vector3D* normals = nullptr;
        Vector4D* colors = nullptr;
        Vector2D* texCoords[kMaxTexCoordArrays] = {};
    };
    bool AllocateHeap(std::int32_t n, std::int32_t k);
    bool AllocatePool(std::int32_t n, std::int32_t k);
    // Gives the block back and frees every array.
    void FreeArrays();
    // Copies the arrays that may change into the block.
    void CopyIntoPool();
    // A shape's world matrix is its parent's.
    void FollowParent();

    ArraySet stored_;   // where ResetArrays points the current arrays
    ArraySet working_;  // the block's arrays, which the renderer reads
    std::vector<Vector3D> heapPositions_, heapNormals_;
    std::vector<Vector4D> heapColors_;
    std::vector<Vector2D> heapTexCoords_[kMaxTexCoordArrays];
    void* poolBlock_ = nullptr;
    std::int32_t poolBytes_ = 0;
    bool usesPool_ = false;
    j4InverseWorldCache inverseWorld_;  // for the queries
};
