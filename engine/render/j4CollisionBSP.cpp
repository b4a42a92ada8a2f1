/*
 * Builds, stores, reads, writes and queries a binary space partition tree in a node's own space.
 * Reading recurses in pre-order: nodes are made through the tree's New calls, which own them, and
 * the root is published after the whole tree has been read. Writing walks the same order with the
 * same section and value names, so the two sides must change together. Queries carry world
 * segments into local space with the inverse of the world matrix, run the engine's segment test
 * from the root and carry the hit back out. They therefore depend on the matrix the last world
 * update stored.
 */
#include "engine/render/j4CollisionBSP.h"

#include <new>
#include <utility>

#include "engine/core/j4GraphStream.h"
#include "platform/debug.h"

namespace {

// Indexed by node kind, with null ending the table, so its order must follow the kind values. The
// reader and writer share it; moving an entry would change how files are understood.
const char* const kKindNames[] = {"Plane", "Triangle", "Quad", "Polygon", "PolygonArray", "PlaneWithIntersect",
                                  nullptr};
const char* const kDirectionNames[] = {"Front", "Back", "Intersect", "End", nullptr};
// These values index kDirectionNames and also the children array in WriteNode, so the three orders
// must agree.
enum : std::uint32_t { DirectionFront, DirectionBack, DirectionIntersect, DirectionEnd };

// Triangles and quads keep their id beside the kind in a 16-bit head.
constexpr std::uint32_t kFaceIdMask = 0x1FFF;

const char* NameOf(const j4Base& node)
{
    // A node may have no name text, and a null pointer must not reach the %s of the debug lines.
    return node.NodeName.Text() ? node.NodeName.Text() : "";
}

bool Nearer(bool held, float heldT, float t)
{
    // The comparison is strict, so on a tie the earlier hit stays: with 0.5 held, a new 0.5 is
    // refused and 0.4 is taken. When nothing is held, heldT is not looked at.
    return !held || t < heldT;
}

}  // namespace

// ------------------------------------------------------------------ the tree

j4BSPPlaneNode* j4BSPTree::NewPlane(const Vector3D& normal, float constant, bool withIntersect)
{
    // Adding at the end of a deque leaves its existing elements in place, so node pointers handed
    // out earlier stay valid while the tree grows. A plain vector would break them.
    j4BSPPlaneNode& node = planes_.emplace_back();
    node.head = j4BSPNode::MakeHead(withIntersect ? BSPPlaneWithIntersect : BSPPlane, 0);
    // The constant travels in w; WriteNode takes it from there again.
    node.plane = {normal.x, normal.y, normal.z, constant};
    return &node;
}

j4BSPTriangleNode* j4BSPTree::NewTriangle(std::uint32_t id, const Vector3D& a, const Vector3D& b, const Vector3D& c)
{
    j4BSPTriangleNode& node = triangles_.emplace_back();
    // The id is cut to its low 13 bits so it cannot spill into the kind: 8191 is kept, 8192
    // becomes 0.
    node.head = j4BSPNode::MakeHead(BSPTriangle, id & kFaceIdMask);
    node.vertices[0] = a;
    node.vertices[1] = b;
    node.vertices[2] = c;
    return &node;
}

j4BSPQuadNode* j4BSPTree::NewQuad(std::uint32_t id, const Vector3D& a, const Vector3D& b, const Vector3D& c,
                                  const Vector3D& d)
{
    j4BSPQuadNode& node = quads_.emplace_back();
    node.head = j4BSPNode::MakeHead(BSPQuad, id & kFaceIdMask);
    node.vertices[0] = a;
    node.vertices[1] = b;
    node.vertices[2] = c;
    node.vertices[3] = d;
    return &node;
}

j4BSPPolygonNode* j4BSPTree::NewPolygon(std::uint16_t id, std::vector<Vector3D> vertices)
{
    // The node's count has 16 bits, so 65536 vertices would be stored as 0. The test comes before
    // anything is added to the tree.
    if (vertices.size() > kMaxPolygonVertices) {
        return nullptr;
    }
    // The node points into this array without owning it, so its address is taken after the move
    // into the tree's storage. An empty polygon gets a null pointer and count 0.
    const std::vector<Vector3D>& kept = vertexArrays_.emplace_back(std::move(vertices));
    j4BSPPolygonNode& node = polygons_.emplace_back();
    node.head = j4BSPNode::MakeHead(BSPPolygon, id);
    node.vertices = kept.empty() ? nullptr : kept.data();
    node.count = static_cast<std::uint16_t>(kept.size());
    return &node;
}

j4BSPPolygonListNode* j4BSPTree::NewPolygonList(std::vector<Polygon> polygons)
{
    // The whole list is checked before anything is stored, so a refused list leaves no entries or
    // vertices behind.
    for (const Polygon& p : polygons) {
        if (p.vertices.size() > kMaxPolygonVertices) {
            return nullptr;
        }
    }
    // Sized once here and not resized later, because the list node keeps a raw pointer to its
    // first entry.
    std::vector<j4BSPPolygonEntry>& entries = entryArrays_.emplace_back(polygons.size());
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const std::vector<Vector3D>& kept = vertexArrays_.emplace_back(std::move(polygons[i].vertices));
        entries[i] = {kept.empty() ? nullptr : kept.data(), static_cast<std::uint16_t>(kept.size()), polygons[i].id};
    }
    j4BSPPolygonListNode& node = lists_.emplace_back();
    node.head = j4BSPNode::MakeHead(BSPPolygonList, 0);
    node.entries = entries.empty() ? nullptr : entries.data();
    node.count = static_cast<std::uint32_t>(entries.size());
    return &node;
}

void j4BSPTree::Clear()
{
    // Root and the child links point into the containers below, so pointers obtained from the New
    // calls must not be used after this.
    Root = nullptr;
    planes_.clear();
    triangles_.clear();
    quads_.clear();
    polygons_.clear();
    lists_.clear();
    vertexArrays_.clear();
    entryArrays_.clear();
}

// ------------------------------------------------------------------ the node

j4Base* j4CollisionBSP::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4CollisionBSP;
}

void j4CollisionBSP::InitAttributeTable(j4AttributeTable& table)
{
    // Files name Active by index 8, right after the base node's entries.
    j4Base::InitAttributeTable(table);
    table.Add("Active", AttributeBool, &AttributeField<&j4CollisionBSP::Active>);
}

j4Base* j4CollisionBSP::Clone(j4Base* target)
{
    // A given target is filled instead of a new node, and the cast is unchecked: it must already
    // be a j4CollisionBSP or a class derived from it.
    auto* copy = target ? static_cast<j4CollisionBSP*>(target) : new j4CollisionBSP;
    j4HierarchyBase::Clone(copy);
    copy->Active = Active;
    return copy;
}

bool j4CollisionBSP::UpdateWorldTransform(const Matrix4D& parent, j4BoundingBox& accumulator, bool force)
{
    // Taken before the flag is cleared below, since the result tells the caller whether the matrix
    // was renewed.
    const bool changed = (Flags & FlagChanged) != 0 || force;
    if (changed) {
        WorldTransformMatrix = parent;
    }
    // Done even when nothing changed: the accumulator belongs to the caller and needs this node's
    // box on each update.
    const j4BoundingBox world = j4BoundingBox::Transform(WorldTransformMatrix, GetBox());
    j4BoundingBox::Merge(accumulator, world.min.x, world.min.y, world.min.z, world.max.x, world.max.y, world.max.z);
    ClearInfluenceNodes();
    Flags &= ~FlagChanged;
    return changed;
}

// ------------------------------------------------------------------ files

bool j4CollisionBSP::Read(j4GraphReader* reader)
{
    if (!j4HierarchyBase::Read(reader)) {
        return false;
    }
    // New nodes are added to the tree's containers, so the nodes of an earlier read must go first.
    Tree.Clear();
    reader->BeginSection("COLLISION_BSP_ATTRIBUTES");
    reader->Read("Active", &Active, 1);
    j4BSPNode* root = nullptr;
    bool ok = false;
    // Growing the tree's containers can throw; catching it here turns lack of memory into an
    // ordinary failed read.
    try {
        ok = ReadNode(reader, 1, &root);
    } catch (const std::bad_alloc&) {
        plat::DebugPrintf("j4CollisionBSP %s: no memory for the tree\n", NameOf(*this));
    }
    // A failure deep in the recursion leaves the nodes made so far in the tree's storage; clearing
    // drops them along with any links between them.
    if (!ok) {
        Tree.Clear();
        return false;
    }
    Tree.Root = root;
    reader->EndSection();
    return true;
}

bool j4CollisionBSP::ReadPolygon(j4GraphReader* reader, j4BSPTree::Polygon* polygon)
{
    std::uint32_t id = 0;
    std::uint32_t count = 0;
    if (!reader->Read("ID", &id, 1) || !reader->Read("NumberVertices", &count, 1)) {
        plat::DebugPrintf("j4CollisionBSP %s: polygon without id or vertex count\n", NameOf(*this));
        return false;
    }
    // A vertex is three 4-byte floats, so 120 bytes left allow at most 10 vertices. Dividing the
    // remainder avoids the overflow that multiplying the count could cause, and testing before the
    // array is sized keeps a bad count from asking for huge memory.
    if (count > j4BSPTree::kMaxPolygonVertices || count > reader->Remaining() / 12) {
        plat::DebugPrintf("j4CollisionBSP %s: polygon of %u vertices does not fit\n", NameOf(*this), count);
        return false;
    }
    // The low 16 bits are kept, which is what a polygon node or list entry can hold.
    polygon->id = static_cast<std::uint16_t>(id);
    polygon->vertices.assign(count, Vector3D{0, 0, 0});
    if (count > 0) {
        reader->Read("Vertices", polygon->vertices.data(), static_cast<int>(count));
    }
    return true;
}

bool j4CollisionBSP::ReadNode(j4GraphReader* reader, int depth, j4BSPNode** out)
{
    *out = nullptr;
    // The root is depth 1, so 256 levels pass and a 257th is refused. This also bounds the
    // recursion, whose depth the file decides.
    if (depth > j4BSPTree::kMaxDepth) {
        plat::DebugPrintf("j4CollisionBSP %s: tree deeper than %d levels\n", NameOf(*this), j4BSPTree::kMaxDepth);
        return false;
    }
    std::uint32_t kind = 0;
    // The range test matters because the switch below treats whatever it does not name as a
    // polygon list.
    if (!reader->ReadEnum("Type", &kind, kKindNames, 1) || kind > BSPPlaneWithIntersect) {
        plat::DebugPrintf("j4CollisionBSP %s: missing or unknown node kind\n", NameOf(*this));
        return false;
    }
    switch (kind) {
    case BSPPlane:
    case BSPPlaneWithIntersect: {
        Vector3D normal{0, 0, 0};
        float constant = 0.0f;
        reader->Read("PlaneNormal", &normal, 1);
        reader->Read("PlaneConstant", &constant, 1);
        // The plane is made before its children. Its address stays fixed while the recursion adds
        // more planes, so the slots inside it can be filled directly.
        j4BSPPlaneNode* plane = Tree.NewPlane(normal, constant, kind == BSPPlaneWithIntersect);
        // Each entry takes bytes of the file, so the loop ends with it.
        for (;;) {
            std::uint32_t direction = DirectionEnd;
            if (!reader->ReadEnum("Direction", &direction, kDirectionNames, 1)) {
                plat::DebugPrintf("j4CollisionBSP %s: plane without its end\n", NameOf(*this));
                return false;
            }
            if (direction == DirectionEnd) {
                break;
            }
            if (direction == DirectionIntersect && kind == BSPPlane) {
                continue;  // a plain plane has no intersect child
            }
            // If a direction comes twice, the later child takes the slot; the earlier one stays in
            // the tree's storage, unlinked, until Clear.
            j4BSPNode** slot = direction == DirectionFront  ? &plane->front
                               : direction == DirectionBack ? &plane->back
                                                            : &plane->intersect;
            if (!ReadNode(reader, depth + 1, slot)) {
                return false;
            }
        }
        *out = plane;
        return true;
    }
    case BSPTriangle:
    case BSPQuad: {
        static const char* const kVertexNames[] = {"VertexA", "VertexB", "VertexC", "VertexD"};
        std::uint32_t id = 0;
        reader->Read("ID", &id, 1);
        Vector3D v[4] = {};
        // The corner count picks how many of the four names are read; a triangle leaves the fourth
        // vector at zero and does not use it.
        const int corners = kind == BSPTriangle ? 3 : 4;
        for (int i = 0; i < corners; ++i) {
            reader->Read(kVertexNames[i], &v[i], 1);
        }
        *out = kind == BSPTriangle ? static_cast<j4BSPNode*>(Tree.NewTriangle(id, v[0], v[1], v[2]))
                                   : static_cast<j4BSPNode*>(Tree.NewQuad(id, v[0], v[1], v[2], v[3]));
        return true;
    }
    case BSPPolygon: {
        j4BSPTree::Polygon polygon;
        if (!ReadPolygon(reader, &polygon)) {
            return false;
        }
        *out = Tree.NewPolygon(polygon.id, std::move(polygon.vertices));
        return *out != nullptr;
    }
    default: {  // BSPPolygonList
        std::uint32_t count = 0;
        // A polygon takes at least its id and vertex count.
        if (!reader->Read("NumberPolygons", &count, 1) || count > reader->Remaining() / 8) {
            plat::DebugPrintf("j4CollisionBSP %s: polygon list of %u polygons does not fit\n", NameOf(*this),
                              count);
            return false;
        }
        // The count has already been held against the bytes left, at 8 per polygon, so 80 bytes
        // allow at most 10 elements here.
        std::vector<j4BSPTree::Polygon> polygons(count);
        for (j4BSPTree::Polygon& polygon : polygons) {
            if (!ReadPolygon(reader, &polygon)) {
                return false;
            }
        }
        *out = Tree.NewPolygonList(std::move(polygons));
        return *out != nullptr;
    }
    }
}

bool j4CollisionBSP::Write(j4GraphWriter* writer)
{
    // Here the call stands before "&& ok", so later parts are still written after a failure and
    // the section is still closed, while the failure stays in the result.
    bool ok = j4HierarchyBase::Write(writer);
    ok = writer->BeginSection("COLLISION_BSP_ATTRIBUTES") && ok;
    ok = writer->Write("Active", &Active, 1) && ok;
    if (Tree.Root != nullptr) {
        ok = WriteNode(writer, Tree.Root, 1) && ok;
    } else {
        // Readers expect a tree: an empty plane finds nothing, as no tree does.
        j4BSPPlaneNode empty;
        empty.head = j4BSPNode::MakeHead(BSPPlane, 0);
        empty.plane = {0, 0, 0, 0};
        ok = WriteNode(writer, &empty, 1) && ok;
    }
    ok = writer->EndSection() && ok;
    return ok;
}

bool j4CollisionBSP::WriteNode(j4GraphWriter* writer, const j4BSPNode* node, int depth)
{
    if (depth > j4BSPTree::kMaxDepth) {
        plat::DebugPrintf("j4CollisionBSP %s: tree deeper than %d levels cannot be written\n", NameOf(*this),
                          j4BSPTree::kMaxDepth);
        return false;
    }
    const std::uint32_t kind = static_cast<std::uint32_t>(node->Kind());
    // Tested before the kind indexes the name table or chooses a cast.
    if (kind > BSPPlaneWithIntersect) {
        plat::DebugPrintf("j4CollisionBSP %s: node of kind %u cannot be written\n", NameOf(*this), kind);
        return false;
    }
    bool ok = writer->WriteEnum("Type", &kind, kKindNames, 1);
    // Shared by single polygons and list entries, in the layout ReadPolygon expects: without
    // vertices, no "Vertices" value is written, and none is read. It records failures in the
    // enclosing ok.
    auto writePolygon = [&](std::uint32_t id, const Vector3D* vertices, std::uint32_t count) {
        ok = writer->Write("ID", &id, 1) && ok;
        ok = writer->Write("NumberVertices", &count, 1) && ok;
        if (count > 0) {
            ok = writer->Write("Vertices", vertices, static_cast<int>(count)) && ok;
        }
    };
    switch (kind) {
    case BSPPlane:
    case BSPPlaneWithIntersect: {
        const auto* plane = static_cast<const j4BSPPlaneNode*>(node);
        const Vector3D normal{plane->plane.x, plane->plane.y, plane->plane.z};
        ok = writer->Write("PlaneNormal", &normal, 1) && ok;
        ok = writer->Write("PlaneConstant", &plane->plane.w, 1) && ok;
        // Positions match the direction values, so the loop index serves both as child index and
        // as the value written. A plain plane's intersect child is left out, as the reader gives
        // such a plane none.
        const j4BSPNode* children[] = {plane->front, plane->back,
                                       kind == BSPPlaneWithIntersect ? plane->intersect : nullptr};
        for (std::uint32_t d = DirectionFront; d <= DirectionIntersect; ++d) {
            if (children[d] != nullptr) {
                ok = writer->WriteEnum("Direction", &d, kDirectionNames, 1) && ok;
                // Unlike the other writes, ok comes first here: once something has failed, no
                // further subtree is walked.
                ok = ok && WriteNode(writer, children[d], depth + 1);
            }
        }
        // Written even for a plane without children, because the reader goes on asking for
        // directions until it meets this one.
        const std::uint32_t end = DirectionEnd;
        ok = writer->WriteEnum("Direction", &end, kDirectionNames, 1) && ok;
        break;
    }
    case BSPTriangle:
    case BSPQuad: {
        const std::uint32_t id = node->Id();
        ok = writer->Write("ID", &id, 1) && ok;
        // The two node types are separate, so the cast must follow the kind; the fourth vertex
        // exists only in a quad.
        const Vector3D* v = kind == BSPTriangle ? static_cast<const j4BSPTriangleNode*>(node)->vertices
                                                : static_cast<const j4BSPQuadNode*>(node)->vertices;
        ok = writer->Write("VertexA", &v[0], 1) && ok;
        ok = writer->Write("VertexB", &v[1], 1) && ok;
        ok = writer->Write("VertexC", &v[2], 1) && ok;
        if (kind == BSPQuad) {
            ok = writer->Write("VertexD", &v[3], 1) && ok;
        }
        break;
    }
    case BSPPolygon: {
        const auto* polygon = static_cast<const j4BSPPolygonNode*>(node);
        writePolygon(node->Id(), polygon->vertices, polygon->count);
        break;
    }
    // Larger kinds were refused above, so what remains is the polygon list.
    default: {
        const auto* list = static_cast<const j4BSPPolygonListNode*>(node);
        ok = writer->Write("NumberPolygons", &list->count, 1) && ok;
        for (std::uint32_t i = 0; i < list->count; ++i) {
            writePolygon(list->entries[i].id, list->entries[i].vertices, list->entries[i].count);
        }
        break;
    }
    }
    return ok;
}

// ---------------------------------------------------------------- queries

void j4CollisionBSP::LocalFrame(Matrix4D* toLocal, Matrix4D* normals) const
{
    *toLocal = Matrix4D::Inverse(WorldTransformMatrix);
    // The transpose of the inverse's upper 3x3 carries normals out.
    *normals = Matrix4D::Identity;
    // Element (row, column) of the result is element (column, row) of the inverse. With x scaled
    // by 2, the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the surface
    // direction (1, -1, 0), which becomes (2, -1, 0). Lengths are not kept, so the queries
    // normalise afterwards.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            normals->m[column * 4 + row] = toLocal->m[row * 4 + column];
        }
    }
}

// The record is both input and output: a hit it already holds competes with the new one, so one
// record can be passed from object to object to find the nearest. For a fresh query its hit flag
// must be 0.
bool j4CollisionBSP::IntersectSegment(float x0, float y0, float z0, float x1, float y1, float z1, j4HitRecord* hit)
{
    if (hit == nullptr) {
        plat::DebugPrintf("j4CollisionBSP %s: segment query without a hit record\n", NameOf(*this));
        return false;
    }
    Matrix4D toLocal;
    Matrix4D normals;
    LocalFrame(&toLocal, &normals);
    const Vector3D p0 = Matrix4D::TransformPoint(toLocal, {x0, y0, z0});
    const Vector3D p1 = Matrix4D::TransformPoint(toLocal, {x1, y1, z1});
    j4SegmentHit found{};
    // The t values are compared only after the tree reports a hit; on either refusal the record is
    // left untouched.
    if (!SegmentBSPIntersect(p0, p1, Tree.Root, found) || !Nearer(hit->hit != 0, hit->t, found.t)) {
        return false;
    }
    // The point goes out through the world matrix, but the normal needs the separate matrix from
    // LocalFrame. t is stored as the local test gave it.
    hit->point = hit->hitPoint = Matrix4D::TransformPoint(WorldTransformMatrix, found.point);
    hit->normal = Vector3D::Normalize(Matrix4D::RotateVector(normals, found.normal));
    hit->t = found.t;
    hit->hit = 1;
    return true;
}

bool j4CollisionBSP::IntersectTriangles(const Vector3D* starts, const Vector3D* ends, int count,
                                        j4SegmentResult* results, std::uint32_t tag)
{
    if (starts == nullptr || ends == nullptr || results == nullptr || count <= 0) {
        plat::DebugPrintf("j4CollisionBSP %s: batch segment query without segments or results (%d)\n",
                          NameOf(*this), count);
        return false;
    }
    // Having no tree is not an error, so this returns without a debug line and before the matrix
    // is inverted.
    if (Tree.Root == nullptr) {
        return false;
    }
    Matrix4D toLocal;
    Matrix4D normals;
    // Worked out once for the whole batch, since the segments share this node's world matrix.
    LocalFrame(&toLocal, &normals);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        j4SegmentHit found{};
        const Vector3D p0 = Matrix4D::TransformPoint(toLocal, starts[i]);
        const Vector3D p1 = Matrix4D::TransformPoint(toLocal, ends[i]);
        j4SegmentResult& result = results[i];
        // Each segment competes with its own result, so a miss or a farther hit leaves that result
        // as an earlier object filled it, tag included.
        if (!SegmentBSPIntersect(p0, p1, Tree.Root, found) || !Nearer(result.hit != 0, result.t, found.t)) {
            continue;
        }
        result.hitPoint = Matrix4D::TransformPoint(WorldTransformMatrix, found.point);
        result.normal = Vector3D::Normalize(Matrix4D::RotateVector(normals, found.normal));
        result.t = found.t;
        result.hit = 1;
        result.objectIndex = tag;
        any = true;
    }
    // Tells whether this node improved some result. A result's own hit flag may come from an
    // earlier object, so the tag tells whose hit it holds.
    return any;
}
