#pragma once
// j4OcclusionMap: each scene graph's small occlusion map. When active, each
// frame first draws the scene into a 64x64 corner of the frame with a far
// plane at a fifth of the camera's, colouring near geometry by its depth,
// reads the pixels back, and then tests every visible plain transform of the
// scene against them: a transform whose screen rectangle is everywhere
// covered by geometry nearer than its own nearest point is occluded for the
// frame. The main pass that follows draws only what is not occluded.
//
// The result goes into each transform's Occluded flag, not into Visible,
// which stays the game's and the visibility sets'; every pass tests every
// visible transform again, so an occluded one comes back as soon as it is
// uncovered.
#include <cstdint>
#include <vector>

#include "engine/core/j4Base.h"
#include "engine/render/j4OcclusionMapWorker.h"

class j4Camera;
class j4Graph;
class j4HierarchyBase;
class j4NodeListEntry;
class j4Renderer;
struct j4RendererState;

class j4OcclusionMap : public j4Base {
    J4_NODE_TYPE(j4OcclusionMap, j4TypeNone)

public:
    // scene owns the map (not counted). The pixels are allocated when either
    // size is not 0.
    j4OcclusionMap(j4Graph* scene, std::int32_t width, std::int32_t height, bool active);

    // The occlusion pass over the scene's children from first. True when
    // done and when skipped (the map inactive, or the scene without an
    // active camera: nothing is drawn and no transform stays occluded);
    // false for no children.
    bool Render(j4Renderer* renderer, j4NodeListEntry* first);
    // Shows the map's pixels at (128, 0) when active.
    bool DrawDebug(j4Renderer* renderer);

    void SetActive(bool active) { active_ = active; }
    bool IsActive() const { return active_; }
    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    // The read-back image of the last pass, rows from the bottom.
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

protected:
    ~j4OcclusionMap() override = default;

private:
    // The visitor of the test half of the pass.
    static bool OcclusionTest(j4HierarchyBase* node, void* map);
    static bool ClearOcclusion(j4HierarchyBase* node, void* map);
    // Makes every transform under first unoccluded after a pass that hid some.
    void ClearStaleResults(j4NodeListEntry* first);

    std::vector<std::uint32_t> pixels_;
    std::int32_t width_;
    std::int32_t height_;
    bool active_;
    j4Graph* scene_;
    j4Camera* camera_ = nullptr;             // of the last pass, not counted
    j4NodeListEntry* children_ = nullptr;    // of the last pass
    const j4RendererState* renderer_ = nullptr;  // the state block of the last pass
    bool hidAny_ = false;
};
