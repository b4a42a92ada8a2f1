/*
 * Builds small particle graphs in code: a square floor, a fountain whose drops splash on that
 * floor, and a cloth sheet hung on springs. Both graph builders register the node types first,
 * then create the nodes, hand each one to the graph through AddChildNode and wire them together by
 * raw pointer. A node is made before the one that refers to it, so the fields, the floor and the
 * splash shape come ahead of the drops, and the cloth ahead of its mesh. Connections are resolved
 * and lists rebuilt last, when the graph is complete.
 */
#include "testkit/ParticleScenes.h"

#include <vector>

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4Field.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/render/j4SoftBodyMesh.h"

namespace testkit {

Counted<j4Mesh> NewParticleFloor(const char* name, float half)
{
    Counted<j4Mesh> floor = NewNode<j4Mesh>(name);
    floor->PrimitiveType = PrimitiveTriangleList;
    floor->Allocate(4, 0);
    const Vector3D corners[4] = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
    floor->SetVertexPositions(corners, 4);
    const Vector3D up[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    floor->SetVertexNormals(up, 4);
    floor->SetIndexListCount(1);
    floor->AllocateIndexList(6, 0);
    const std::uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};  // counter-clockwise seen from above
    floor->SetIndexList(triangles, 0, 6);
    // The box is taken from the vertex positions, so this has to come after SetVertexPositions.
    floor->ComputeBounds();
    return floor;
}

namespace {

// Runs at the start of both builders, so a process that builds several graphs repeats the
// registration.
void RegisterTypes()
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    RegisterMotionNodeTypes();
}

// Puts the node into the graph and under its root, and returns a plain pointer for wiring. The
// caller may pass a temporary Counted, so after the call the pointer is good only as long as the
// graph keeps the node.
template <class T>
T* AddChildNode(j4Graph& graph, const Counted<T>& node)
{
    AddNode(graph, node);
    graph.AppendChild(node.get());
    return node.get();
}

}  // namespace

Counted<j4Graph> BuildFountain()
{
    RegisterTypes();
    Counted<j4Graph> graph = NewNode<j4Graph>();

    j4Field* gravity = AddChildNode(*graph, NewNode<j4Field>("fountainGravity"));
    gravity->FieldType = FieldGravity;
    gravity->Direction = {0, -1, 0};
    gravity->Magnitude = 9.8f;
    j4Field* drag = AddChildNode(*graph, NewNode<j4Field>("fountainDrag"));
    drag->FieldType = FieldDrag;
    drag->Magnitude = 0.2f;
    drag->Attenuation = 0;

    j4Mesh* floor = AddChildNode(*graph, NewParticleFloor("fountainFloor", 20));

    j4ParticleShape* splash = AddChildNode(*graph, NewNode<j4ParticleShape>("fountainSplash"));
    splash->BaseLifeSpan = 0.5f;
    splash->InheritFactor = 0.5f;
    splash->IsDynamic = true;
    splash->pWidthRamp = {0.05f, 0.05f, {}};
    splash->pHeightRamp = {0.05f, 0.05f, {}};
    splash->AllocateArrays(2048, ParticleSprite, 0);
    splash->AddFieldConnection(gravity);

    j4ParticleShape* drops = AddChildNode(*graph, NewNode<j4ParticleShape>("fountainDrops"));
    drops->BaseLifeSpan = 3;
    drops->IsDynamic = true;
    drops->LineWidth = 2;
    drops->AllocateArrays(1024, ParticlePoint, 0);
    drops->AddFieldConnection(gravity);
    drops->AddFieldConnection(drag);
    drops->AllocateCollisionObjects(1);
    drops->AddCollisionObject(floor, 0.5f, 0.2f);
    drops->AllocateCollisionEvents(1);
    // The reference points into the array allocated just above, so the allocation has to come
    // first.
    j4CollisionEvent& splashEvent = drops->CollisionEvents[0];
    splashEvent.CollisionType = CollisionEmitDie;
    splashEvent.nParticles = 4;
    // The first hit therefore only bounces the drop, with the two factors given to
    // AddCollisionObject; the event waits for the second.
    splashEvent.ActivateOnEvent = 2;
    splashEvent.Spread = 0.5f;
    splashEvent.Target.Assign(splash);

    j4Emitter* emitter = AddChildNode(*graph, NewNode<j4Emitter>("fountainEmitter"));
    emitter->Type = EmitterDirectional;
    emitter->SetTranslate({0, 1, 0});
    emitter->Direction = {0, 1, 0};
    emitter->Spread = 0.3f;
    emitter->Speed = 4;
    emitter->Rate = 100;
    emitter->pParticleShape.Assign(drops);

    graph->ResolveConnections(graph.get());
    graph->RebuildLists();
    return graph;
}

Counted<j4Graph> BuildClothSheet()
{
    RegisterTypes();
    Counted<j4Graph> graph = NewNode<j4Graph>();
    constexpr int kSide = 4;
    constexpr float kGap = 0.5f;

    j4Field* gravity = AddChildNode(*graph, NewNode<j4Field>("clothGravity"));
    gravity->FieldType = FieldGravity;
    gravity->Direction = {0, -1, 0};
    gravity->Magnitude = 9.8f;

    // The anchor: the first row's rest places.
    Counted<j4Mesh> anchorNode = NewNode<j4Mesh>("clothAnchor");
    j4Mesh* anchor = AddChildNode(*graph, anchorNode);
    anchor->Allocate(kSide, 0);
    std::vector<Vector3D> row;
    for (int c = 0; c < kSide; ++c) {
        row.push_back({kGap * c, 2, 0});
    }
    anchor->SetVertexPositions(row.data(), kSide);
    anchor->ComputeBounds();

    j4ParticleShape* cloth = AddChildNode(*graph, NewNode<j4ParticleShape>("cloth"));
    cloth->IsDynamic = true;
    cloth->AllocateArrays(kSide * kSide, ParticlePoint, 0);
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            // Adding row by row fixes the index as kSide * r + c, which the springs, the weights
            // and the mesh's map below count on: r = 2, c = 1 is particle 9 at (0.5, 2, 1).
            cloth->AddParticle({kGap * c, 2, kGap * r}, {0, 0, 0}, 0);
        }
    }
    cloth->AddFieldConnection(gravity);
    std::vector<std::int32_t> from, to;
    std::vector<float> rest;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            const int p = kSide * r + c;
            // Linking only to the right and to the next row makes each pair once. Particle 5 gets
            // springs to 6 and 9, particle 7 only to 11, and particle 15 starts none.
            if (c + 1 < kSide) {
                from.push_back(p);
                to.push_back(p + 1);
                rest.push_back(kGap);
            }
            if (r + 1 < kSide) {
                from.push_back(p);
                to.push_back(p + kSide);
                rest.push_back(kGap);
            }
        }
    }
    cloth->SetSprings(from.data(), to.data(), rest.data(), static_cast<std::int32_t>(from.size()));
    cloth->SpringStiffness = 400;
    cloth->SpringDamping = 8;
    // There is one weight for each of the 16 particles; those outside the first row stay 0, which
    // leaves them to gravity and the springs.
    std::vector<float> weights(kSide * kSide, 0.0f);
    std::vector<std::uint32_t> map;
    for (int c = 0; c < kSide; ++c) {
        weights[static_cast<std::size_t>(c)] = 1;
        // The anchor's vertices were laid down in the order of the first row, so the map is simply
        // 0, 1, 2, 3.
        map.push_back(static_cast<std::uint32_t>(c));
    }
    cloth->SetGoal(anchor, weights.data(), static_cast<std::int32_t>(weights.size()), map.data(),
                   static_cast<std::int32_t>(map.size()));

    j4SoftBodyMesh* mesh = AddChildNode(*graph, NewNode<j4SoftBodyMesh>("clothMesh"));
    mesh->PrimitiveType = PrimitiveTriangleStrip;
    constexpr int kStripVertices = 2 * kSide;
    // Strips share no vertices: three strips of 8 make 24, and the two inner rows of particles are
    // each used twice.
    mesh->Allocate((kSide - 1) * kStripVertices, 0);
    mesh->SetIndexListCount(1);
    std::vector<std::uint32_t> strips;
    std::vector<std::uint32_t> vertexToParticle;
    for (int r = 0; r + 1 < kSide; ++r) {
        // A strip is written as its first vertex and its vertex count, here (0, 8), (8, 8) and
        // (16, 8).
        strips.push_back(static_cast<std::uint32_t>(r * kStripVertices));
        strips.push_back(kStripVertices);
        for (int c = 0; c < kSide; ++c) {
            // The next row's particle goes before this row's, so the strip zigzags: r = 0 gives 4,
            // 0, 5, 1, 6, 2, 7, 3. Swapping the two pushes would reverse the winding.
            vertexToParticle.push_back(static_cast<std::uint32_t>(kSide * (r + 1) + c));
            vertexToParticle.push_back(static_cast<std::uint32_t>(kSide * r + c));
        }
    }
    // A pair of zeros closes the list and counts in its size, 8 entries here.
    strips.push_back(0);
    strips.push_back(0);
    mesh->AllocateIndexList(static_cast<std::int32_t>(strips.size()), 0);
    mesh->SetIndexList(strips.data(), 0, static_cast<std::int32_t>(strips.size()));
    mesh->SetIndexMap(vertexToParticle.data(), static_cast<std::int32_t>(vertexToParticle.size()));
    mesh->SetParticleShape(cloth);

    graph->ResolveConnections(graph.get());
    graph->RebuildLists();
    return graph;
}

}  // namespace testkit
