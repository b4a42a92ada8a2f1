#pragma once
// GJ4AnimController: how the game plays the clips of one animated graph. It
// wraps the graph's j4AnimationManager: plays clips by name with fades,
// starts them at once, advances clips the game drives by hand, answers time
// and length queries, loads and unloads clips, and applies root motion (the
// clip's "CRV_" curves moving one node of the character). Every name is a
// clip's NodeName; an unknown name does nothing and answers the stated
// default. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/j4NodeRef.h"
#include "game/shell/GJ4RootMotion.h"

class j4AnimationManager;
class j4ClipBase;
class j4Transform;

class GJ4AnimController {
public:
    // Neither the manager nor the root-motion node (which may be null) is
    // owned; both are held while the controller lives.
    GJ4AnimController(j4AnimationManager* manager, j4Transform* rootMotionNode);
    // Deactivates every clip unless told not to, and drops the root-motion
    // sets.
    ~GJ4AnimController();
    GJ4AnimController(const GJ4AnimController&) = delete;
    GJ4AnimController& operator=(const GJ4AnimController&) = delete;

    j4AnimationManager* GetManager() const;

    // (EndTime - StartTime) * Scale; 0 for an unknown clip.
    float GetClipLength(const char* name);
    // The clip's EvalTime; 0 for an unknown clip.
    float GetClipTime(const char* name);
    // The manager's time entry of the clip; 0 for an unknown clip.
    float GetManagerClipTime(const char* name);
    // Sets the manager's time entry and the clip's EvalTime.
    void SetManagerClipTime(const char* name, float time);

    // Activates the clip at once, Loop set, Scale at least 2, rewound.
    void StartClip(const char* name, bool loop);
    // Fades the clip in over the fade time (with exclusive, every other
    // active clip out) and rewinds it; an active clip is left alone unless
    // from names an active clip, which restarts the cross-fade.
    void PlayClip(const char* name, const char* from, bool loop, bool exclusive);
    // Fades the clip in (Loop, OffsetType 1 with offset else 0, Scale at
    // least 2, rewound) or out; nothing when it is in that state already.
    void SetClipActive(const char* name, bool on, bool loop, bool offset);
    // A progress mark at StartTime for every clip index without one.
    void ResetClipProgress();
    // Where the manager loads clips from; root-motion files are looked for
    // again.
    void SetClipDirectory(const char* path);
    // Sets made from now on move node.
    void SetRootMotionNode(j4Transform* node);
    j4Transform* GetRootMotionNode() const;

    // Reads the clip's "CRV_" curves from the clip directory (a folder, a
    // graph file beside which they lie, or a ".grf" archive). False when
    // there is no file (the clip is then remembered as having none until it
    // is unloaded or the directory changes) or the clip is unknown.
    bool LoadRootMotionCurves(const char* name);
    // This frame's root motion of the clip (null: of every active clip, each
    // at full weight). With blend, a clip below full weight moves the node
    // by its share and the other active clips add theirs.
    void ApplyRootMotion(const char* name, bool blend);
    // Marks the clip's set (null: every set) for a restart on the node's
    // pose; snap puts the node at the curves' ends, restart applies at once.
    void ResetRootMotion(const char* name, bool restart, float timeOffset, bool snap);
    // Drives the clip's time by hand (Algorithms of the game's animation
    // notes): wraps or clamps at the end; true when the clip passed its end
    // or the given fraction of its length, and for an unknown clip.
    bool AdvanceClip(const char* name, float step, float fraction);
    // The manager's LoadClip; a new clip gets its progress mark.
    bool LoadClip(const char* name);
    // Unloads the clip and drops its root-motion set; false when the manager
    // fails (a clip not loaded has nothing to unload).
    bool UnloadClip(const char* name);
    bool UnloadAllClips();

    // The set of the clip, or null (for tests and tools).
    GJ4RootMotion* GetRootMotion(const char* name);
    // The progress mark of the clip; 0 when it has none.
    float GetProgressMark(const char* name);

    float FadeTime = 1.0f;
    bool StopClipsOnDestruction = true;

private:
    // The clip's index, loading it when it is listed but not loaded; -1.
    std::int32_t Find(const char* name);
    // The index of the loaded clip of that name; -1.
    std::int32_t FindEntry(const char* name) const;
    j4ClipBase* Clip(std::int32_t index) const;
    bool IsActive(std::int32_t index) const;
    // Loop, the scale floor, the cross-fade, the rewind.
    void FadeIn(std::int32_t index, bool loop, bool exclusive);
    void Rewind(std::int32_t index);
    // Loads the set of a clip without one unless its file is known missing.
    GJ4RootMotion* SetFor(std::int32_t index);
    void ApplyOtherClipsRootMotion(j4Transform* node, std::int32_t excluded);

    j4NodeRef manager_;
    j4NodeRef rootNode_;
    // Root motion by clip index: the set, or whether the clip's file is
    // known to be missing (so that it is not looked for every frame).
    struct ClipMotion {
        std::unique_ptr<GJ4RootMotion> set;
        bool missing = false;
    };
    ClipMotion& MotionOf(std::int32_t index);
    GJ4RootMotion* SetAt(std::int32_t index) const;
    void ForgetMissing();

    std::vector<ClipMotion> motion_;
    std::map<std::int32_t, float> progress_;
};
