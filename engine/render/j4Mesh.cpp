/*
 * Stores, loads, saves, draws and queries a mesh made of vertex arrays and index lists, where each
 * list has its own shader. Vertex data lives in heap vectors or in one block of renderer memory:
 * stored_ says where data is written, working_ where the block holds it, and the public pointers
 * start at stored_ but can be redirected. Read sizes the storage, fills it and then relies on
 * CheckIndexLists, after which ResolveConnections binds the shaders. Render brings changeable
 * arrays into the block before drawing. The queries pass a Geometry view to one shared
 * j4MeshQuery.
 */
#include "engine/render/j4Mesh.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/render/j4CollisionMesh.h"
#include "engine/render/j4GLDevice.h"
#include "engine/render/j4GeForceRenderer.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Renderer.h"
#include "engine/render/j4Shader.h"
#include "platform/debug.h"

namespace {

// Indexed directly by PrimitiveType, so the order must follow the enum's values. The null entry
// ends the table and is not a primitive.
const char* const kPrimitiveNames[] = {"Point",      "Line",        "LineStrip",     "Triangle",
                                       "TriangleList", "TriangleStrip", "TriangleFan", "Polygon",
                                       "PolygonList", "SpriteList",  "BezierMesh",    "SubdivisionMesh",
                                       nullptr};
// Counts the names without the closing null. It bounds PrimitiveType before the table is indexed,
// so it has to change together with the table.
constexpr std::uint32_t kPrimitiveCount = 12;

// Beyond this a mesh whose shader allows it drops its bump passes.
constexpr float kBumpDistance = 10.0f;

// Turns a missing name into an empty string, so the result can go straight to a %s format.
const char* NameOf(const j4Base& node)
{
    return node.NodeName.Text() ? node.NodeName.Text() : "";
}

// Resizes a vector, reporting a failed allocation as false.
template <class T>
bool Resize(std::vector<T>& v, std::size_t n)
{
    try {
        // assign overwrites every element, so old contents are lost and callers get n
        // value-initialised entries (zeros for indices) even when the size does not change.
        v.assign(n, T{});
        return true;
    } catch (const std::bad_alloc&) {
        v.clear();
        return false;
    }
}

}  // namespace

// The flags are ignored. With the nothrow form a failed allocation of the node gives null instead
// of an exception, so the caller has to test the result.
j4Base* j4Mesh::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Mesh;
}

j4Mesh::j4Mesh()
{
    // The pass bit for a mesh without transparency. ResolveConnections replaces it with 8 when one
    // of the shaders has transparency, and Render tests it against the renderer's pass mask.
    RenderMask = 4;
}

// The heap vectors would free themselves, but a pool block is held as a raw pointer and has to be
// handed back through FreeArrays.
j4Mesh::~j4Mesh()
{
    FreeArrays();
}

// The trailing 21 and 22 are the table positions of the attributes that give an array's length:
// nVertices for the vertex arrays, nIndexLists for the per-list ones. Adding or moving an entry
// before them, in the base table too, shifts those positions and the numbers must follow. The
// lambdas that return data() look the vector up at each call, because its storage can move when
// the lists are resized.
void j4Mesh::InitAttributeTable(j4AttributeTable& table)
{
    j4Shape::InitAttributeTable(table);
    table.Add("PrimitiveType", AttributeLong, &AttributeField<&j4Mesh::PrimitiveType>);  // 20
    table.Add("nVertices", AttributeLong, &AttributeField<&j4Mesh::NumberVertices>);      // 21
    table.Add("nIndexLists", AttributeLong, &AttributeField<&j4Mesh::NumberIndexLists>);  // 22
    table.Add("nIndices", AttributeLongPointer,
              [](j4Base& n) -> void* { return static_cast<j4Mesh&>(n).NumberIndices.data(); }, 22);
    table.Add("VertexPositionArray", AttributeVector3DPointer, &AttributeField<&j4Mesh::Positions>, 21);
    table.Add("VertexNormalArray", AttributeVector3DPointer, &AttributeField<&j4Mesh::Normals>, 21);
    table.Add("VertexColorArray", AttributeVector4DPointer, &AttributeField<&j4Mesh::Colors>, 21);
    table.Add("nTextureCoordArrays", AttributeLong, &AttributeField<&j4Mesh::NumberTextureCoordArrays>);
    table.Add("VertexTextureCoordArray", AttributeVector2DPointer,
              [](j4Base& n) -> void* { return &static_cast<j4Mesh&>(n).TexCoords[0]; }, 21);
    table.Add("VertexIndexArray", AttributeShortPointer,
              [](j4Base& n) -> void* { return static_cast<j4Mesh&>(n).IndexLists.data(); });
    table.Add("ShaderArray", AttributeGenericStructPointer,
              [](j4Base& n) -> void* { return static_cast<j4Mesh&>(n).Shaders.data(); }, 22);
}

// ---------------------------------------------------------------- storage

bool j4Mesh::SetIndexListCount(std::int32_t n)
{
    // IndexLists, NumberIndices and Shaders must each have NumberIndexLists entries, since other
    // methods index all three by one counter. The count drops to 0 first and is set only after the
    // three resizes succeed, so a failure leaves a mesh with no lists rather than one with uneven
    // vectors. Old lists and shader references are dropped in either case.
    NumberIndexLists = 0;
    IndexLists.clear();
    NumberIndices.clear();
    Shaders.clear();
    if (n < 0) {
        return false;
    }
    try {
        IndexLists.resize(static_cast<std::size_t>(n));
        NumberIndices.assign(static_cast<std::size_t>(n), 0);
        Shaders.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        IndexLists.clear();
        NumberIndices.clear();
        Shaders.clear();
        return false;
    }
    NumberIndexLists = n;
    return true;
}

// Replaces the vertex storage with zeroed arrays for n vertices and k texture-coordinate sets. The
// old arrays are gone even when the call fails, and a failure leaves the mesh with no vertices.
// The StaticVertex flags must be set beforehand, because AllocatePool uses them to decide which
// arrays also get a heap copy. Index lists and tangents are left as they are.
bool j4Mesh::Allocate(std::int32_t n, std::int32_t k)
{
    FreeArrays();
    if (n < 0 || k < 0 || k > kMaxTexCoordArrays) {
        plat::DebugPrintf("j4Mesh %s: no arrays for %d vertices and %d texture-coordinate arrays\n", NameOf(*this), n,
                          k);
        return false;
    }
    // An empty mesh needs no block (and the pool would refuse one of 0 bytes).
    const bool pool = (RendererCapabilities & CapVertexArrayMemory) != 0 && n > 0;
    // Either allocator can fail halfway with some arrays already in place, so FreeArrays clears up
    // here once for both.
    if (!(pool ? AllocatePool(n, k) : AllocateHeap(n, k))) {
        FreeArrays();
        return false;
    }
    // The counts are set only once the storage exists, and ResetArrays then points the public
    // pointers at it.
    NumberVertices = n;
    NumberTextureCoordArrays = k;
    ResetArrays();
    return true;
}

// Gives each array its own vector and records its address in stored_. working_ stays null, as
// Render uses it only with a pool block. The vectors must not be resized afterwards without
// refreshing stored_, or the recorded addresses would dangle.
bool j4Mesh::AllocateHeap(std::int32_t n, std::int32_t k)
{
    const auto count = static_cast<std::size_t>(n);
    if (!Resize(heapPositions_, count) || !Resize(heapNormals_, count) || !Resize(heapColors_, count)) {
        return false;
    }
    stored_.positions = heapPositions_.data();
    stored_.normals = heapNormals_.data();
    stored_.colors = heapColors_.data();
    for (std::int32_t i = 0; i < k; ++i) {
        if (!Resize(heapTexCoords_[i], count)) {
            return false;
        }
        stored_.texCoords[i] = heapTexCoords_[i].data();
    }
    return true;
}

// Takes one block for all vertex arrays and lays them out back to back. The block is recorded in
// poolBlock_ before any heap copy is tried, so that FreeArrays can return it if one of those
// allocations fails.
bool j4Mesh::AllocatePool(std::int32_t n, std::int32_t k)
{
    static_assert(sizeof(Vector3D) == 12 && sizeof(Vector4D) == 16 && sizeof(Vector2D) == 8);
    // A vertex takes 12 bytes of position, 12 of normal, 16 of colour and 8 for each coordinate
    // set, which is 8 * (k + 5). For 100 vertices and 2 sets that is 5600 bytes. The product is
    // formed in 64 bits because the allocator takes a 32-bit size, and a larger request is refused
    // instead of wrapping.
    const std::int64_t bytes = std::int64_t{k + 5} * n * 8;
    void* block = bytes <= INT32_MAX ? j4GeForceRenderer::AllocateVertexMemory(static_cast<std::int32_t>(bytes))
                                     : nullptr;
    if (block == nullptr) {
        plat::DebugPrintf("j4Mesh %s: no vertex memory for %lld bytes\n", NameOf(*this),
                          static_cast<long long>(bytes));
        return false;
    }
    // Clears the block so that a pooled mesh starts with zeros, just as the heap vectors do.
    std::memset(block, 0, static_cast<std::size_t>(bytes));
    poolBlock_ = block;
    poolBytes_ = static_cast<std::int32_t>(bytes);
    usesPool_ = true;

    // Positions, normals, each texture-coordinate array, then the colours.
    auto* base = static_cast<std::uint8_t*>(block);
    const auto count = static_cast<std::size_t>(n);
    // With 100 vertices and 2 coordinate sets the arrays start at bytes 0 (positions), 1200
    // (normals), 2400 and 3200 (coordinates) and 4000 (colours), and the colours end at 5600, the
    // size of the block. A change to this layout must keep the size formula above in step.
    working_.positions = reinterpret_cast<Vector3D*>(base);
    working_.normals = reinterpret_cast<Vector3D*>(base + 12 * count);
    for (std::int32_t i = 0; i < k; ++i) {
        working_.texCoords[i] = reinterpret_cast<Vector2D*>(base + (24 + 8 * static_cast<std::size_t>(i)) * count);
    }
    working_.colors = reinterpret_cast<Vector4D*>(base + (24 + 8 * static_cast<std::size_t>(k)) * count);
    // Each array is first taken to be written directly in the block. The steps below redirect the
    // ones not flagged static to heap vectors, while working_ keeps the addresses in the block.
    stored_ = working_;

    // Arrays that change after loading are written on the heap and copied
    // into the block when the mesh is drawn.
    if (!StaticVertexPositionArray) {
        if (!Resize(heapPositions_, count)) {
            return false;
        }
        stored_.positions = heapPositions_.data();
    }
    if (!StaticVertexNormalArray) {
        if (!Resize(heapNormals_, count)) {
            return false;
        }
        stored_.normals = heapNormals_.data();
    }
    if (!StaticVertexColorArray) {
        if (!Resize(heapColors_, count)) {
            return false;
        }
        stored_.colors = heapColors_.data();
    }
    for (std::int32_t i = 0; i < k && !StaticVertexTextureCoordArray; ++i) {
        if (!Resize(heapTexCoords_[i], count)) {
            return false;
        }
        stored_.texCoords[i] = heapTexCoords_[i].data();
    }
    return true;
}

// Returns the mesh to having no vertices and may be called repeatedly. Clearing stored_ before
// ResetArrays turns the public pointers null, so none is left pointing at freed memory. This also
// drops any external texture coordinates.
void j4Mesh::FreeArrays()
{
    if (poolBlock_ != nullptr) {
        j4GeForceRenderer::FreeVertexMemory(poolBlock_);
    }
    poolBlock_ = nullptr;
    poolBytes_ = 0;
    usesPool_ = false;
    heapPositions_ = {};
    heapNormals_ = {};
    heapColors_ = {};
    for (auto& coords : heapTexCoords_) {
        coords = {};
    }
    stored_ = {};
    working_ = {};
    NumberVertices = 0;
    NumberTextureCoordArrays = 0;
    ResetArrays();
}

// Copies from the current public pointers rather than from stored_, so data supplied through a
// redirected pointer is drawn too. Arrays flagged static are skipped: their public pointers
// normally lead into the block already. A redirected source must hold NumberVertices elements.
void j4Mesh::CopyIntoPool()
{
    const auto n = static_cast<std::size_t>(NumberVertices);
    auto copy = [n](const auto* from, auto* to) {
        // An array whose pointer already leads to its place in the block needs no copy, and
        // copying a range onto itself is not allowed for copy_n.
        if (from != nullptr && to != nullptr && from != to) {
            std::copy_n(from, n, to);
        }
    };
    if (!StaticVertexPositionArray) {
        copy(Positions, working_.positions);
    }
    if (!StaticVertexNormalArray) {
        copy(Normals, working_.normals);
    }
    if (!StaticVertexColorArray) {
        copy(Colors, working_.colors);
    }
    for (std::int32_t i = 0; i < NumberTextureCoordArrays && !StaticVertexTextureCoordArray; ++i) {
        copy(TexCoords[i], working_.texCoords[i]);
    }
}

// Points the public pointers back at the mesh's own storage, undoing any redirection. All
// kMaxTexCoordArrays slots are reset, not just those in use, so unused slots become null.
void j4Mesh::ResetArrays()
{
    Positions = stored_.positions;
    Normals = stored_.normals;
    Colors = stored_.colors;
    for (std::int32_t i = 0; i < kMaxTexCoordArrays; ++i) {
        TexCoords[i] = stored_.texCoords[i];
    }
}

// Only the pointer is kept, so the caller owns the data and must keep NumberVertices elements
// alive until the pointer is replaced or ResetArrays runs. An array number out of range is
// ignored.
void j4Mesh::SetExternalTextureCoords(Vector2D* coords, std::int32_t array)
{
    if (array >= 0 && array < kMaxTexCoordArrays) {
        TexCoords[array] = coords;
    }
}

// Gives list i room for count indices, all 0, and discards its earlier contents. SetIndexListCount
// must have created the list first.
bool j4Mesh::AllocateIndexList(std::int32_t count, std::int32_t i)
{
    if (i < 0 || i >= NumberIndexLists || count < 0 || !Resize(IndexLists[static_cast<std::size_t>(i)],
                                                                 static_cast<std::size_t>(count))) {
        return false;
    }
    NumberIndices[static_cast<std::size_t>(i)] = count;
    return true;
}

// The two tangent arrays exist together or not at all: if one cannot be allocated, both are
// cleared. Write and Render compare their sizes with NumberVertices before using them, so n should
// be the vertex count.
bool j4Mesh::AllocateTangents(std::int32_t n)
{
    if (n < 0 || !Resize(TangentU, static_cast<std::size_t>(n)) || !Resize(TangentV, static_cast<std::size_t>(n))) {
        TangentU.clear();
        TangentV.clear();
        return false;
    }
    return true;
}

namespace {

// Copies at most room elements and returns how many were copied: with room for 8 and a count of 12
// it copies 8. A null pointer or a count of 0 or less copies nothing and returns 0. The setters
// below depend on this to stay within their arrays.
template <class T>
std::int32_t CopyInto(T* target, std::int32_t room, const T* source, std::int32_t count)
{
    if (!target || !source || count <= 0) {
        return 0;
    }
    const std::int32_t n = count < room ? count : room;
    for (std::int32_t i = 0; i < n; ++i) {
        target[i] = source[i];
    }
    return n;
}

}  // namespace

std::int32_t j4Mesh::SetVertexPositions(const Vector3D* source, std::int32_t count)
{
    return CopyInto(Positions, NumberVertices, source, count);
}

std::int32_t j4Mesh::SetVertexNormals(const Vector3D* source, std::int32_t count)
{
    return CopyInto(Normals, NumberVertices, source, count);
}

std::int32_t j4Mesh::SetVertexColors(const Vector4D* source, std::int32_t count)
{
    return CopyInto(Colors, NumberVertices, source, count);
}

// The test uses the number of allocated arrays, not kMaxTexCoordArrays. The copy goes through the
// current pointer, so after SetExternalTextureCoords it writes into the caller's array.
std::int32_t j4Mesh::SetTextureCoords(const Vector2D* source, std::int32_t array, std::int32_t count)
{
    if (array < 0 || array >= NumberTextureCoordArrays) {
        return 0;
    }
    return CopyInto(TexCoords[array], NumberVertices, source, count);
}

// The list keeps the length AllocateIndexList gave it. It is refilled with zeros first, so a
// shorter source leaves a zero tail: 4 indices put into a list of 6 end in (0, 0), which closes a
// strip list. The source must not lie inside the list itself, because it would be zeroed before
// the copy.
std::int32_t j4Mesh::SetIndexList(const std::uint32_t* source, std::int32_t i, std::int32_t count)
{
    if (i < 0 || i >= NumberIndexLists || !AllocateIndexList(NumberIndices[static_cast<std::size_t>(i)], i)) {
        return 0;
    }
    std::vector<std::uint32_t>& list = IndexLists[static_cast<std::size_t>(i)];
    return CopyInto(list.data(), static_cast<std::int32_t>(list.size()), source, count);
}

void j4Mesh::ComputeBounds()
{
    // The box starts inside out so that the first point sets both corners. With no positions it
    // stays that way, with its minimum above its maximum.
    j4BoundingBox box{{1e10f, 1e10f, 1e10f}, {-1e10f, -1e10f, -1e10f}};
    for (std::int32_t i = 0; Positions && i < NumberVertices; ++i) {
        j4BoundingBox::AddPoint(box, Positions[i]);
    }
    BoundingBoxMin = box.min;
    BoundingBoxMax = box.max;
    SetSphereFromBox();
    Flags |= FlagChanged;
}

// Rebuilds the normals of a strip mesh in two stages. Each vertex first takes the normal of the
// triangle it completes; then vertices that map to the same point share the normalised sum of
// theirs, which smooths over copies of a point in different strips. map gives the point of each of
// the first m vertices, and scratch needs scratchCount entries and is overwritten. Bounds and
// tangents are not updated.
bool j4Mesh::ComputeStripNormals(const std::uint32_t* map, std::int32_t m, Vector3D* scratch,
                                 std::int32_t scratchCount)
{
    if (PrimitiveType != PrimitiveTriangleStrip || Normals == nullptr || Positions == nullptr || map == nullptr ||
        scratch == nullptr) {
        return false;
    }
    // Clamped to both the map's length and the vertex count: a map of 50 entries on a mesh of 40
    // vertices is read only up to 40. A negative count becomes 0 before the cast to unsigned.
    const std::uint32_t mapped = static_cast<std::uint32_t>(std::max(0, std::min(m, NumberVertices)));
    const auto points = static_cast<std::uint32_t>(std::max(0, scratchCount));
    auto normalised = [](const Vector3D& v) {
        const float length = Vector3D::Length(v);
        // A triangle without area has a zero cross product. It yields a zero normal instead of a
        // division by zero and adds nothing to the sums.
        return length > 0.0f ? v * (1.0f / length) : Vector3D{0.0f, 0.0f, 0.0f};
    };
    // Triangle normals, winding alternating along each strip.
    for (const std::vector<std::uint32_t>& list : IndexLists) {
        for (std::size_t p = 0; p + 1 < list.size() && list[p + 1] != 0; p += 2) {
            const std::uint32_t first = list[p];
            const std::uint32_t count = list[p + 1];
            if (std::uint64_t{first} + count > static_cast<std::uint64_t>(NumberVertices)) {
                break;  // a list the reader would have refused
            }
            for (std::uint32_t j = 2; j < count; ++j) {
                const std::uint32_t v = first + j;
                // Every second triangle of a strip runs the other way round, so its first two
                // corners are swapped to keep the normals on one side. A strip starting at vertex
                // 10 gives (10, 11, 12) for j = 2 and (12, 11, 13) for j = 3.
                const Vector3D& a = Positions[(j & 1) ? v - 1 : v - 2];
                const Vector3D& b = Positions[(j & 1) ? v - 2 : v - 1];
                const Vector3D n = normalised(Vector3D::Cross(b - a, Positions[v] - a));
                Normals[v] = n;
                // The first two vertices of a strip complete no triangle, so they borrow the
                // normal of the first one.
                if (j == 2) {
                    Normals[first] = n;
                    Normals[first + 1] = n;
                }
            }
            // One or two vertices form no triangle. Their normals are zeroed so that old values do
            // not enter the sums below.
            if (count < 3) {
                for (std::uint32_t j = 0; j < count; ++j) {
                    Normals[first + j] = {0.0f, 0.0f, 0.0f};
                }
            }
        }
    }
    // One normal per point.
    for (std::uint32_t i = 0; i < points; ++i) {
        scratch[i] = {0.0f, 0.0f, 0.0f};
    }
    for (std::uint32_t v = 0; v < mapped; ++v) {
        // Vertices mapped to a point beyond scratch are left out of the sums and keep their
        // triangle normal. As unit normals are added, a small triangle counts as much as a large
        // one.
        if (map[v] < points) {
            scratch[map[v]] = scratch[map[v]] + Normals[v];
        }
    }
    for (std::uint32_t i = 0; i < points; ++i) {
        scratch[i] = normalised(scratch[i]);
    }
    for (std::uint32_t v = 0; v < mapped; ++v) {
        if (map[v] < points) {
            Normals[v] = scratch[map[v]];
        }
    }
    return true;
}

// Returns null for a list number out of range, for an empty reference and for a node that is not a
// shader, so callers need only one test.
j4Shader* j4Mesh::GetShader(std::int32_t i) const
{
    if (i < 0 || i >= NumberIndexLists) {
        return nullptr;
    }
    j4Base* node = Shaders[static_cast<std::size_t>(i)].Get();
    return node && node->IsA(j4TypeShader) ? static_cast<j4Shader*>(node) : nullptr;
}

// Checks that the index lists stay within the vertex arrays, for drawing and queries that follow
// them without tests of their own. For strips, {0, 4, 4, 3, 0, 0} passes with 7 vertices, as 0 + 4
// and 4 + 3 do not exceed 7 and the last pair ends the list. With 6 vertices the second pair
// fails.
bool j4Mesh::CheckIndexLists() const
{
    const auto vertices = static_cast<std::uint64_t>(NumberVertices);
    for (std::int32_t i = 0; i < NumberIndexLists; ++i) {
        const std::vector<std::uint32_t>& list = IndexLists[static_cast<std::size_t>(i)];
        if (PrimitiveType != PrimitiveTriangleStrip) {
            for (std::uint32_t index : list) {
                if (index >= vertices) {
                    plat::DebugPrintf("j4Mesh %s: list %d names vertex %u of %d\n", NameOf(*this), i, index,
                                      NumberVertices);
                    return false;
                }
            }
            continue;
        }
        // (first, count) pairs up to the one whose count is 0.
        bool ended = false;
        for (std::size_t p = 0; p + 1 < list.size() && !ended; p += 2) {
            ended = list[p + 1] == 0;
            // The sum is formed in 64 bits, since a large first value plus the count could wrap in
            // 32 bits and appear to fit.
            if (!ended && std::uint64_t{list[p]} + list[p + 1] > vertices) {
                plat::DebugPrintf("j4Mesh %s: strip (%u, %u) of list %d passes vertex %d\n", NameOf(*this), list[p],
                                  list[p + 1], i, NumberVertices);
                return false;
            }
        }
        // An empty strip list is refused here too, because even a list without strips needs its
        // (x, 0) pair.
        if (!ended) {
            plat::DebugPrintf("j4Mesh %s: strip list %d has no end pair\n", NameOf(*this), i);
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ files

bool j4Mesh::Read(j4GraphReader* reader)
{
    j4Shape::Read(reader);
    reader->BeginSection("MESH_ATTRIBUTES");
    reader->ReadEnum("PrimitiveType", &PrimitiveType, kPrimitiveNames, 1);
    std::int32_t vertices = 0;
    std::int32_t lists = 0;
    std::int32_t arrays = 0;
    // A vertex takes at least a position, a normal and a colour in the file;
    // a list at least its count and its shader.
    bool ok = PrimitiveType < kPrimitiveCount;
    // Each step runs only if those before it succeeded, so no lists are created for a bad
    // primitive, and arrays is known to fit the fixed TexCoords table before the loops below use
    // it.
    ok = ok && reader->ReadCount("NumberVertices", &vertices, 40);
    ok = ok && reader->ReadCount("NumberIndexLists", &lists, 8) && SetIndexListCount(lists);
    ok = ok && reader->Read("NumberTextureCoordArrays", &arrays, 1) && arrays >= 0 && arrays <= kMaxTexCoordArrays;
    if (!ok) {
        plat::DebugPrintf("j4Mesh %s: bad primitive, vertex, list or texture-coordinate array count\n",
                          NameOf(*this));
        return false;
    }
    // These flags have to be read before Allocate, which consults them when it places the arrays
    // in a pool block.
    reader->Read("StaticVertexPositionArray", &StaticVertexPositionArray, 1);
    reader->Read("StaticVertexNormalArray", &StaticVertexNormalArray, 1);
    reader->Read("StaticVertexColorArray", &StaticVertexColorArray, 1);
    reader->Read("StaticVertexTextureCoordArray", &StaticVertexTextureCoordArray, 1);
    if (!Allocate(vertices, arrays)) {
        plat::DebugPrintf("j4Mesh %s: no memory for %d vertices\n", NameOf(*this), vertices);
        return false;
    }
    reader->Read("VertexPosition", Positions, vertices);
    reader->Read("VertexNormal", Normals, vertices);
    reader->Read("IsBumpMapped", &IsBumpMapped, 1);
    if (IsBumpMapped) {
        // The tangent arrays need their full size before the reader fills them. They appear in the
        // file only when the flag just read is set.
        if (!AllocateTangents(vertices)) {
            return false;
        }
        reader->Read("TangentU", TangentU.data(), vertices);
        reader->Read("TangentV", TangentV.data(), vertices);
    }
    reader->Read("VertexColor", Colors, vertices);
    for (std::int32_t d = 0; d < arrays; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "TextureCoordArray_%d", d);
        reader->Read(name, TexCoords[d], vertices);
    }
    // The counts go into a local vector first. NumberIndices is then filled list by list in
    // AllocateIndexList, after each count has been checked.
    std::vector<std::int32_t> counts(static_cast<std::size_t>(lists), 0);
    if (lists > 0) {
        reader->Read("NumberIndices", counts.data(), lists);
    }
    for (std::int32_t d = 0; d < lists; ++d) {
        const std::int32_t count = counts[static_cast<std::size_t>(d)];
        // An index takes 4 bytes, so a list of 1000 needs 4000 bytes still unread. Testing this
        // before allocating keeps a damaged count from reserving a huge list.
        if (count < 0 || static_cast<std::uint64_t>(count) * 4 > reader->Remaining() || !AllocateIndexList(count, d)) {
            plat::DebugPrintf("j4Mesh %s: index list %d of %d indices does not fit the file\n", NameOf(*this), d,
                              count);
            return false;
        }
        char name[32];
        std::snprintf(name, sizeof name, "IndexList_%d", d);
        reader->Read(name, IndexLists[static_cast<std::size_t>(d)].data(), count);
    }
    if (lists > 0) {
        // These are only references at this point. GetShader can find the nodes once
        // ResolveConnections has run.
        reader->Read("Shaders", Shaders.data(), lists);
    }
    reader->EndSection();
    // Indices can be checked only when both the vertex count and all the lists are known, so this
    // comes last and decides whether the mesh is accepted.
    return CheckIndexLists();
}

// Writes the fields in the order Read expects, so the two must be changed together. Each call
// stands to the left of && ok, so it still runs after an earlier failure and the section is always
// closed; the result is true only if every step succeeded.
bool j4Mesh::Write(j4GraphWriter* writer)
{
    bool ok = j4Shape::Write(writer);
    ok = writer->BeginSection("MESH_ATTRIBUTES") && ok;
    ok = writer->WriteEnum("PrimitiveType", &PrimitiveType, kPrimitiveNames, 1) && ok;
    ok = writer->Write("NumberVertices", &NumberVertices, 1) && ok;
    ok = writer->Write("NumberIndexLists", &NumberIndexLists, 1) && ok;
    ok = writer->Write("NumberTextureCoordArrays", &NumberTextureCoordArrays, 1) && ok;
    ok = writer->Write("StaticVertexPositionArray", &StaticVertexPositionArray, 1) && ok;
    ok = writer->Write("StaticVertexNormalArray", &StaticVertexNormalArray, 1) && ok;
    ok = writer->Write("StaticVertexColorArray", &StaticVertexColorArray, 1) && ok;
    ok = writer->Write("StaticVertexTextureCoordArray", &StaticVertexTextureCoordArray, 1) && ok;
    ok = writer->Write("VertexPosition", Positions, NumberVertices) && ok;
    ok = writer->Write("VertexNormal", Normals, NumberVertices) && ok;
    // The flag written says whether complete tangent arrays follow, not just what IsBumpMapped
    // holds. Otherwise a bump-mapped mesh without tangents would make Read look for arrays that
    // are not there.
    const bool tangents = IsBumpMapped && TangentU.size() == static_cast<std::size_t>(NumberVertices) &&
                          TangentV.size() == static_cast<std::size_t>(NumberVertices);
    ok = writer->Write("IsBumpMapped", &tangents, 1) && ok;
    if (tangents) {
        ok = writer->Write("TangentU", TangentU.data(), NumberVertices) && ok;
        ok = writer->Write("TangentV", TangentV.data(), NumberVertices) && ok;
    }
    ok = writer->Write("VertexColor", Colors, NumberVertices) && ok;
    for (std::int32_t d = 0; d < NumberTextureCoordArrays; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "TextureCoordArray_%d", d);
        ok = writer->Write(name, TexCoords[d], NumberVertices) && ok;
    }
    if (NumberIndexLists > 0) {
        ok = writer->Write("NumberIndices", NumberIndices.data(), NumberIndexLists) && ok;
    }
    for (std::int32_t d = 0; d < NumberIndexLists; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "IndexList_%d", d);
        ok = writer->Write(name, IndexLists[static_cast<std::size_t>(d)].data(), NumberIndices[d]) && ok;
    }
    if (NumberIndexLists > 0) {
        ok = writer->Write("Shaders", Shaders.data(), NumberIndexLists) && ok;
    }
    ok = writer->EndSection() && ok;
    return ok;
}

void j4Mesh::ResolveConnections(j4NodeLookup* graph)
{
    j4Shape::ResolveConnections(graph);
    for (std::int32_t i = 0; i < NumberIndexLists; ++i) {
        // The reference must be resolved before GetShader can see the node. One transparent shader
        // is enough to move the whole mesh, with all its lists, to pass bit 8.
        Shaders[static_cast<std::size_t>(i)].Resolve(graph);
        if (const j4Shader* shader = GetShader(i); shader && shader->HasTransparency) {
            RenderMask = 8;
        }
    }
}

void j4Mesh::ReleaseReferences()
{
    j4Shape::ReleaseReferences();
    for (j4NodeRef& shader : Shaders) {
        shader.Release();
    }
}

j4Base* j4Mesh::Clone(j4Base*)
{
    return nullptr;
}

bool j4Mesh::DrawAttributesText(int* x, int* y, j4DebugTextDevice* device)
{
    j4Shape::DrawAttributesText(x, y, device);
    char text[64];
    DrawTextLine(x, y, device, "MESH_ATTRIBUTES", nullptr);
    // PrimitiveType is a plain number that may lie outside the table, so it is tested before it
    // selects a name.
    DrawTextLine(x, y, device, "PrimitiveType", PrimitiveType < kPrimitiveCount ? kPrimitiveNames[PrimitiveType] : "");
    std::snprintf(text, sizeof text, "%d", NumberVertices);
    DrawTextLine(x, y, device, "NumberVertices", text);
    std::snprintf(text, sizeof text, "%d", NumberIndexLists);
    DrawTextLine(x, y, device, "NumberIndexLists", text);
    std::snprintf(text, sizeof text, "%d", NumberTextureCoordArrays);
    DrawTextLine(x, y, device, "NumberTextureCoordArrays", text);
    for (std::int32_t i = 0; i < NumberIndexLists; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "NumberIndices %d", i);
        std::snprintf(text, sizeof text, "%d", NumberIndices[static_cast<std::size_t>(i)]);
        DrawTextLine(x, y, device, label, text);
    }
    for (std::int32_t i = 0; i < NumberIndexLists; ++i) {
        if (const j4Base* shader = Shaders[static_cast<std::size_t>(i)].Get()) {
            char label[32];
            std::snprintf(label, sizeof label, "Shader_%d", i);
            DrawTextLine(x, y, device, label, NameOf(*shader));
        }
    }
    return true;
}

// ---------------------------------------------------------------- drawing

void j4Mesh::Render(j4Renderer* renderer, int pass, int cull)
{
    // A camera mask of 0 accepts any mesh whose Visible is not 0; otherwise the two must share a
    // bit, so Visible 1 is skipped by a camera mask of 2. The mesh must also belong to the current
    // pass through RenderMask.
    const std::uint32_t cameraMask = renderer->GetRenderMask();
    if (Visible == 0 || (cameraMask != 0 && (cameraMask & static_cast<std::uint32_t>(Visible)) == 0) ||
        (RenderMask & renderer->GetPassMask()) == 0) {
        return;
    }
    // With a block the renderer reads the block: bring the arrays that may
    // have changed (wherever their current pointer leads) into it first.
    if (usesPool_) {
        CopyIntoPool();
    }
    BeginRender(renderer, pass, cull);
    // Without a block the current public pointers are drawn, including redirected ones. The
    // coordinate slots of this set stay empty then, because the loop below takes them from
    // TexCoords directly.
    const ArraySet drawn = usesPool_ ? working_ : ArraySet{Positions, Normals, Colors, {}};
    renderer->SetPositions(drawn.positions, NumberVertices);
    renderer->SetNormals(drawn.normals);
    renderer->SetColors(drawn.colors);
    for (std::int32_t i = 0; i < NumberTextureCoordArrays; ++i) {
        renderer->SetTexCoords(usesPool_ ? drawn.texCoords[i] : TexCoords[i], i);
    }
    // Tangents are passed on only when there is one per vertex. Null pointers replace any set by a
    // mesh drawn earlier.
    const bool tangents = TangentU.size() == static_cast<std::size_t>(NumberVertices) && NumberVertices > 0;
    renderer->SetTangents(tangents ? TangentU.data() : nullptr, tangents ? TangentV.data() : nullptr);
    renderer->SetTexCoordArrayCount(NumberTextureCoordArrays);
    renderer->SetCullMode(static_cast<std::int32_t>(CullMode));

    for (std::int32_t i = 0; i < NumberIndexLists; ++i) {
        renderer->EnableClientArrays(Positions != nullptr, Normals != nullptr, Colors != nullptr,
                                     NumberTextureCoordArrays > 0);
        renderer->SetIndices(IndexLists[static_cast<std::size_t>(i)].data(), NumberIndices[static_cast<std::size_t>(i)]);
        // The occluder pass draws depth colours only: no shader, no projection.
        const bool occluder = renderer->IsOccluder();
        if (j4Shader* shader = occluder ? nullptr : GetShader(i)) {
            // Passes are reduced when the renderer has bump mapping off. When it is on they stay
            // complete, unless the shader has bump passes, allows the distance test and the
            // sphere's centre lies more than kBumpDistance from the camera: at 12 units they are
            // dropped, at 8 they are kept.
            bool reduced = true;
            if (renderer->GetBumpMapping()) {
                reduced = false;
                if (shader->HasBumpPasses && shader->IsBumpMapLOD) {
                    Matrix4D camera;
                    renderer->GetCameraMatrix(&camera);
                    // Elements 12 to 14 are the translation of the camera matrix, which is the eye
                    // position in world space. The sphere's centre is brought into the same space
                    // before the distance is taken.
                    const Vector3D eye{camera.m[12], camera.m[13], camera.m[14]};
                    const Vector3D centre = Matrix4D::TransformPoint(WorldTransformMatrix, BoundingSphereCentroid);
                    reduced = Vector3D::Length(centre - eye) > kBumpDistance;
                }
            }
            shader->Apply(renderer, reduced);
        }
        // Projected textures are added after the shader's own passes. Influence nodes may be empty
        // or of other types, so each is tested before the cast to a light.
        if (!occluder && !renderer->IsPassOverride()) {
            for (int l = 0; l < nInfluenceNodes; ++l) {
                j4Base* node = InfluenceNodeArray[l].Get();
                if (node && node->IsA(j4TypeLight) && static_cast<j4Light*>(node)->HasProjectionTexture) {
                    static_cast<j4Light*>(node)->ApplyProjectedTexture(renderer);
                }
            }
        }
        if (PrimitiveType == PrimitiveTriangleStrip) {
            renderer->DrawTriangleStrips();
        } else {
            renderer->DrawIndexedMesh(static_cast<std::int32_t>(PrimitiveType));
        }
    }
}

// ---------------------------------------------------------------- queries

void j4Mesh::FollowParent()
{
    if (pParent != nullptr) {
        WorldTransformMatrix = pParent->WorldTransformMatrix;
    }
}

// Builds a view, not a copy: the pointers hold only until the arrays or lists are reallocated.
// Without positions the vertex count is 0, so the query has no vertex to read.
j4MeshGeometry j4Mesh::Geometry() const
{
    j4MeshGeometry mesh;
    mesh.positions = Positions;
    mesh.vertexCount = Positions != nullptr ? static_cast<std::uint32_t>(std::max(NumberVertices, 0)) : 0;
    mesh.strips = PrimitiveType == PrimitiveTriangleStrip;
    mesh.lists = IndexLists.data();
    mesh.listCount = std::min(NumberIndexLists, static_cast<std::int32_t>(IndexLists.size()));
    return mesh;
}

bool j4Mesh::IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit)
{
    if (hit == nullptr) {
        plat::DebugPrintf("j4Mesh %s: segment query without a hit record\n", NameOf(*this));
        return false;
    }
    // The matrix must be current before it is stored and inverted below, and toLocal must be set
    // before SegmentToLocal uses it to bring the segment into the mesh's frame.
    FollowParent();
    j4MeshQuery& query = j4MeshQuery::Shared();
    query.start = {x0, y0, z0};
    query.end = {x1, y1, z1};
    query.world = WorldTransformMatrix;
    query.toLocal = inverseWorld_.Of(WorldTransformMatrix);
    query.box = GetBox();
    query.hit = hit;
    query.SegmentToLocal();
    const bool found = query.IntersectSegment(Geometry());
    // The query object is shared and outlives this call, so it must not keep a pointer to the
    // caller's record.
    query.hit = nullptr;
    return found;
}

bool j4Mesh::IntersectTriangles(const Vector3D* starts, const Vector3D* ends, int count, j4SegmentResult* results,
                                std::uint32_t tag)
{
    if (starts == nullptr || ends == nullptr || results == nullptr || count <= 0) {
        plat::DebugPrintf("j4Mesh %s: batch segment query without segments or results (%d)\n", NameOf(*this),
                          count);
        return false;
    }
    FollowParent();
    j4MeshQuery& query = j4MeshQuery::Shared();
    query.world = WorldTransformMatrix;
    query.toLocal = inverseWorld_.Of(WorldTransformMatrix);
    query.box = GetBox();
    // SelectSegments runs first, and the triangles are tested only if it returns true. Both work
    // on the matrices and box set just above.
    return query.SelectSegments(starts, ends, count, results, tag) && query.IntersectSegmentBatch(Geometry());
}

// Tests the first child of other against this mesh, first by oriented boxes and then by triangles.
// With testOnly, overlapping boxes already count as a hit and the contact arguments may be null.
// Otherwise contactCount must hold more than 1 on entry, and contacts must not be null.
bool j4Mesh::CollideBox(j4HierarchyBase* other, j4ContactRecord* contacts, int* contactCount, bool testOnly)
{
    if (other == nullptr || (!testOnly && (contacts == nullptr || contactCount == nullptr || *contactCount <= 1))) {
        plat::DebugPrintf("j4Mesh %s: collision query without another node or room for a contact\n",
                          NameOf(*this));
        return false;
    }
    j4HierarchyBase* child = other->GetChild(0);
    if (child == nullptr) {
        return false;
    }
    // The geometry answers in its transform's frame, this mesh in its parent's.
    child->pParent = other;
    child->WorldTransformMatrix = other->WorldTransformMatrix;
    FollowParent();
    // The box test is cheap and spares separate objects the vertex selection and triangle tests
    // below.
    if (!OrientedBoxesIntersect(child->GetBox(), child->WorldTransformMatrix, GetBox(), WorldTransformMatrix)) {
        return false;
    }
    if (testOnly) {
        return true;
    }

    j4MeshQuery& query = j4MeshQuery::Shared();
    query.world = WorldTransformMatrix;
    query.toLocal = inverseWorld_.Of(WorldTransformMatrix);
    query.box = GetBox();
    return query.SelectGeometryVertices(child, child->WorldTransformMatrix) && query.IntersectMesh(Geometry(), contacts, contactCount);
}

// Hashes the geometry, the counts and the shader IDs into one 32-bit value. The order and byte
// widths of the add calls are part of the result, so changing them changes the checksum of every
// mesh. The node's name and the StaticVertex flags are not included, so they do not affect it.
bool j4Mesh::GetChecksum(std::uint32_t* checksum)
{
    if (checksum == nullptr) {
        plat::DebugPrintf("j4Mesh %s: checksum without a place to put it\n", NameOf(*this));
        return false;
    }
    j4MD4Hasher md4;
    auto add = [&md4](const void* bytes, std::size_t n) {
        if (bytes != nullptr && n > 0) {
            md4.Update(bytes, n);
        }
    };
    const auto n = static_cast<std::size_t>(std::max(NumberVertices, 0));
    add(&PrimitiveType, 4);
    add(&NumberVertices, 4);
    add(&NumberIndexLists, 4);
    add(&NumberTextureCoordArrays, 4);
    add(Positions, 12 * n);
    add(Normals, 12 * n);
    // Hashed as a byte that is exactly 0 or 1, so the result does not depend on how a bool is
    // stored.
    const std::uint8_t bumpMapped = IsBumpMapped ? 1 : 0;
    add(&bumpMapped, 1);
    if (IsBumpMapped && TangentU.size() == n && TangentV.size() == n) {
        add(TangentU.data(), 12 * n);
        add(TangentV.data(), 12 * n);
    }
    add(Colors, 16 * n);
    for (std::int32_t i = 0; i < std::min(NumberTextureCoordArrays, kMaxTexCoordArrays); ++i) {
        add(TexCoords[i], 8 * n);
    }
    const auto lists = static_cast<std::size_t>(
        std::max(0, std::min(NumberIndexLists, static_cast<std::int32_t>(NumberIndices.size()))));
    add(NumberIndices.data(), 4 * lists);
    for (std::size_t i = 0; i < lists && i < IndexLists.size() && i < Shaders.size(); ++i) {
        const auto declared = static_cast<std::size_t>(std::max(NumberIndices[i], 0));
        // Takes the smaller of the list's real length and its declared count, so a mismatch
        // between them cannot read past the list.
        const std::size_t count = std::min(IndexLists[i].size(), declared);
        add(IndexLists[i].data(), 4 * count);
        // The shader enters by its ID, not its address, which would differ from run to run.
        const std::uint32_t shader = Shaders[i].GetID();
        add(&shader, 4);
    }
    *checksum = md4.FinalXor();
    return true;
}
