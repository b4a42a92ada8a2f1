#pragma once
// j4SceneGraph: the graph the game draws. Beyond a j4Graph it holds the
// active camera, advances its time in bounded steps on the program-wide scene
// clock, collects the light sprites (hot spots and glows) that lights queue
// while the hierarchy draws and draws them after it, registers up to four
// reflection meshes and four specular environments, keeps the node
// "GeneralAttributes", and reads and writes the connections that cross from
// one nested graph to another. It also writes a loaded character apart:
// its root-motion curves and its clips into files of their own, then the
// rest of the graph.
//
// One frame, as the game's scene driver runs it: Tick (or SetTime with its
// own clock); RunVisibilityPasses; the camera's Apply; depth test with writes off and the pass
// mask, then Render of every child with cull 1; depth writes on; then
// DrawOcclusionDebug; DrawLightSprites between depth writes off and on.
// Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/j4Graph.h"

class j4Camera;
class j4GeneralAttributes;
class j4OcclusionMap;

// A connection from an attribute of a node of one graph to an attribute of
// a node of another (both graphs nested in the scene, or the scene itself).
struct j4CrossGraphConnection {
    j4NodeRef InputNodeGraph;
    j4NodeRef OutputNodeGraph;
    std::uint32_t InputNodeID = 0;
    std::uint32_t OutputNodeID = 0;
    std::uint32_t InputAttributeID = 0;
    std::uint32_t OutputAttributeID = 0;
    std::uint32_t InputIndex = 0;
    std::uint32_t OutputIndex = 0;
    float ConversionFactor = 1.0f;
};

class j4SceneGraph : public j4Graph {
    J4_NODE_TYPE(j4SceneGraph, j4TypeSceneGraph)

public:
    static constexpr int kMaxSprites = 4;
    static constexpr int kMaxRegistrations = 4;
    // Evaluation steps one SetTime runs at most; the rest of the time is
    // carried to the next call.
    static constexpr int kMaxStepsPerCall = 8;
    static constexpr int kOcclusionMapSize = 64;

    j4SceneGraph();

    static j4Base* CreateNode(std::uint32_t flags);
    // The scene graph whose time was set last, or null.
    static j4SceneGraph* Current();
    // The program-wide scene clock (seconds) that Tick advances.
    static double SceneClock();

    // Evaluates the graph at time t in steps of at most MaxTimeStep (no
    // more than kMaxStepsPerCall of them; the rest is carried, and what the
    // last step overshoots is taken off the next call). Nothing but the
    // current scene graph changes while paused; the time is stored but
    // nothing evaluated while frozen.
    void SetTime(float t) override;
    // The graph's content, then the cross-graph connections.
    bool Write(j4GraphWriter* writer) override;
    // The graph's content, then the camera, the sprite textures, the
    // general attributes and the cross-graph connections.
    bool ReadGraph(j4GraphReader* reader, std::uint32_t flags) override;
    j4HierarchyBase* GetActiveCamera() override;
    // False when four are registered; else a reflection mesh's StencilValue
    // becomes its place (1 to 4). A mirror registered before is not refused.
    bool AddReflectionMesh(j4Base* mesh) override;
    bool AddSpecularEnvironment(j4Base* node) override;
    bool RegisterShadowCaster(j4Base*) override { return true; }

    // Advances the scene clock by the frame timer and sets the time to it.
    void Tick();
    // The frame's visibility, before anything is drawn: back-face culling
    // on, then the program's visibility sets (when there are any) and the
    // occlusion pass, each doing nothing while switched off. Reading a graph
    // switches them as its "GeneralAttributes" node says.
    void RunVisibilityPasses(j4Renderer* renderer);
    // Shows the occlusion map's image, when the map is switched on; after
    // the main pass.
    void DrawOcclusionDebug(j4Renderer* renderer);
    j4OcclusionMap* GetOcclusionMap() const { return occlusionMap_; }
    // Makes camera the active one (null: none). False for null.
    bool SetActiveCamera(j4Camera* camera);

    // Queue a sprite for this frame; false when four are queued (or, for a
    // glow, when there is no active camera).
    bool AddHotspotSprite(float x, float y, float z, float size, float r, float g, float b, float a);
    // A glow of a beam with apex P and axis D.
    bool AddGlowSprite(float px, float py, float pz, float dx, float dy, float dz, float size, float r, float g,
                       float b, float a);
    // Draws and empties the queued sprites, when the glow texture is ready.
    void DrawLightSprites(j4Renderer* renderer);

    // ------------------------------------------- writing a character apart
    // Each child of the node nodeName holds the six root-motion curves of
    // one clip; child "<base>_Curves" is written to folder + "CRV_<base>"
    // (".znb" when binary, else ".zna"). True when at least one child was
    // written (the node then leaves the graph) or the node has no children;
    // false when there is no such node. A child whose base is not a safe
    // file name is refused with a debugger line.
    virtual bool WriteMotionCurves(const char* nodeName, const char* folder, bool binary);
    // Writes the six curves connected to node, in the order translateX,
    // translateY, translateZ, rotateX, rotateY, rotateZ (told by the words
    // in the curves' names), as a file of six curve records. Only when the
    // file is complete are the connections, the curves and node taken out
    // of the current graph (GetCurrentGraph). False, writing nothing, unless
    // node has exactly six connections from curves that name each channel
    // once.
    static bool WriteMotionCurveFile(j4Base* node, const char* path);
    // Writes the character apart in folder + "CLIPS\" + fileName (up to its
    // first "."): the motion curves of the node curvesNodeName (may be
    // null), then each clip of every animation manager as
    // "CLP_<manager>_<clip>" holding the clip and its curves, each written
    // clip leaving the graph; then the rest of the graph through writer.
    // The result is that of the graph's writing. A file name that is not a
    // safe name writes nothing apart: the whole graph goes to writer and the
    // result is false.
    virtual bool WriteWithClips(const char* folder, const char* fileName, bool binary, j4GraphWriter* writer,
                                const char* curvesNodeName);

    std::int32_t HotspotCount() const { return hotspotCount_; }
    std::int32_t GlowCount() const { return glowCount_; }
    const Vector4D& GlowColor(int i) const { return glowColors_[i][0]; }
    const Vector3D* GlowTriangle(int i) const { return glowTriangles_[i]; }
    const Vector3D& HotspotPosition(int i) const { return hotspotPositions_[i]; }
    float HotspotSize(int i) const { return hotspotSizes_[i]; }
    const Vector4D& HotspotColor(int i) const { return hotspotColors_[i]; }
    std::int32_t SpecularEnvironmentCount() const { return specularCount_; }
    std::int32_t ReflectionMeshCount() const { return reflectionCount_; }

    float MaxTimeStep = 0.0f;  // 0: one step a call
    j4NodeRef HotSpotTexture;
    j4NodeRef GlowTexture;
    j4NodeRef SpotConeTexture;
    j4GeneralAttributes* GeneralAttributes = nullptr;  // a node of the graph
    std::vector<j4CrossGraphConnection> CrossGraphConnections;

protected:
    ~j4SceneGraph() override;

private:
    j4OcclusionMap* occlusionMap_;       // owned (one count)
    j4Camera* activeCamera_ = nullptr;  // counted
    Vector3D hotspotPositions_[kMaxSprites] = {};
    float hotspotSizes_[kMaxSprites] = {};
    Vector4D hotspotColors_[kMaxSprites] = {};
    std::int32_t hotspotCount_ = 0;
    Vector3D glowTriangles_[kMaxSprites][3] = {};
    Vector4D glowColors_[kMaxSprites][3] = {};  // one colour, at every corner
    std::int32_t glowCount_ = 0;
    j4Base* specular_[kMaxRegistrations] = {};
    std::int32_t specularCount_ = 0;
    j4Base* reflection_[kMaxRegistrations] = {};
    std::int32_t reflectionCount_ = 0;
    std::int32_t timer_ = -1;  // this graph's frame-timer slot
    float previousTime_ = 0.0f;  // the time given to the previous SetTime
    // How far the graph time ran ahead of the times given, by the last step
    // of the previous SetTime; the next one pays it back first.
    float ahead_ = 0.0f;
};
