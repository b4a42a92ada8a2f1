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
#include <cstdint>
#include <vector>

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
    // Meshes are not cloned: null.
    j4Base* Clone(j4Base* target) override;
    // Draws each index list with its shader, when the camera's render mask
    // and the pass mask let it.
    void Render(j4Renderer* renderer, int pass, int cull) override;
    // The nearest crossing of the segment (world space) from the front side of
    // a triangle, when nearer than the record's; true when one was recorded.
    bool IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit) override;

    // ------------------------------------------------------------ storage
    // The box and sphere of the current positions (local space).
    void ComputeBounds();
    // n empty index lists with null shaders. False when n is negative or
    // memory runs out (the mesh then has no lists).
    bool SetIndexListCount(std::int32_t n);
    // Arrays for n vertices and k texture-coordinate arrays (0 to 8),
    // zero-filled; stored and current arrays are the same. False, with no
    // arrays, for bad counts or when memory runs out.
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

    // The shader of list i when its reference holds one, else null.
    j4Shader* GetShader(std::int32_t i) const;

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
    // The segment (local space) against one list's triangles.
    bool IntersectList(std::int32_t list, const Vector3D& start, const Vector3D& end, j4HitRecord* hit);

    std::vector<Vector3D> storedPositions_, storedNormals_;
    std::vector<Vector4D> storedColors_;
    std::vector<Vector2D> storedTexCoords_[kMaxTexCoordArrays];
};
