#pragma once
// j4AnimationManager: plays a character's clips. Per clip it keeps a play
// time, an active flag, a priority, a blend weight and a fade rate; each
// evaluation it evaluates the active clips in priority order and blends
// their values into its output array, whose elements feed (by connections)
// the attributes they drive.
//
// Clips are not part of the character's graph file: the file names them by
// id only, and each clip lives in a clip file of its own ("CLP_" + manager
// name + "_" + clip name) that the manager loads into its graph on first use
// and can unload again. Clones share the clip list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Base.h"

class j4ClipBase;
class j4Graph;

// What a manager shares with its clones: the clips (each the clip's id while
// it is not loaded, the clip node while it is), the attribute each output
// drives and the outputs' values right after reading.
class j4ClipList : public j4RefClass {
public:
    explicit j4ClipList(std::int32_t clips, std::int32_t outputs);

    std::unique_ptr<j4NodeRef[]> ClipArray;
    std::unique_ptr<std::uint32_t[]> ConnectedAttrArray;
    std::unique_ptr<float[]> DefaultOutputArray;

protected:
    ~j4ClipList() override = default;
};

class j4AnimationManager : public j4Base {
    J4_NODE_TYPE(j4AnimationManager, j4TypeAnimationManager)
    J4_NODE_ATTRIBUTES(j4AnimationManager)

public:
    j4AnimationManager();

    static j4Base* CreateNode(std::uint32_t flags);

    // Evaluates the active clips, blends them into the outputs and advances
    // their times. Nothing happens for a time equal to LastTime.
    void SetTime(float time) override;
    // Section "ANIMATION_MANAGER_ATTRIBUTES". False for counts the file
    // cannot hold.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // The base resolution, then ConnectOutputs.
    void ResolveConnections(j4NodeLookup* graph) override;
    // Shares the clip list; play state starts afresh.
    j4Base* Clone(j4Base* target) override;

    // Resolves the clips, connects each output to the attribute it drives
    // and resets the clips' play state. Clips are loaded into graph later
    // (when it is a j4Graph).
    void ConnectOutputs(j4NodeLookup* graph);

    // The index of the clip of that name, loading it when it is known only
    // by id; -1 when there is none or it cannot be loaded. A clip whose file
    // failed to load is not tried again until the clip directory is set, the
    // manager is connected to a graph again or the entry is unloaded.
    std::int32_t FindClip(const char* name);
    // The index of the loaded clip whose id is node's; -1 when none.
    std::int32_t FindClipByNode(const j4Base* node) const;
    // The loaded clip at index, or null.
    j4ClipBase* GetClip(std::int32_t index) const;

    // Play control; false for an index that is not a loaded clip.
    bool ActivateClip(std::int32_t index, bool keepWeight, bool keepTime);
    bool DeactivateClip(std::int32_t index);
    void DeactivateAllClips();
    bool CrossFadeToClip(std::int32_t index, float fadeTime, bool exclusive);
    bool FadeOutClip(std::int32_t index, float fadeTime);

    // Reads the clip file of name into the graph. True when a file was
    // read (even when it held no node) or the clip is loaded already.
    bool LoadClip(const char* name);
    // Takes a loaded clip and its curves out of the graph; the entry keeps
    // the clip's id. Always true.
    bool UnloadClip(std::int32_t index);

    // A folder, a graph file or a ".grf" archive the clip files come from.
    void SetClipDirectory(const char* text);
    const char* GetClipDirectory() const { return ClipDirectory.c_str(); }

    // Reads one node record of a clip file into the graph; the node, or null
    // at the end of the file or at a record that cannot be read.
    j4Base* ReadNodeIntoGraph(j4GraphReader* reader);

    // The clip file's path and archive entry (null when it is a file of its
    // own) for name; false when the manager or clip name cannot be part of
    // a path.
    bool ClipFileOf(const char* name, std::string& path, std::string& entry) const;

    // Frees every per-clip and per-output array and the clip list, then
    // makes them afresh for NumberClips and NumberOutputs: clips unloaded
    // and inactive, speeds 1, everything else 0. False (no clips, no
    // outputs) when memory runs out.
    bool ResetArrays();

    // ------------------------------------------------------------- fields
    std::int32_t NumberClips = 0;
    std::int32_t NumberOutputs = 0;
    float* ClipTime = nullptr;
    float* ClipSpeedArray = nullptr;
    float* OutputArray = nullptr;
    float* BaseValueArray = nullptr;
    // The node each output drives: its id as read, and the node once
    // connected (no count held; the node holds a connection to the manager).
    std::uint32_t* ConnectedNodeIDs = nullptr;
    j4Base** ConnectedNodes = nullptr;
    bool* ActiveArray = nullptr;
    std::int16_t* PriorityArray = nullptr;
    float* ClipWeightArray = nullptr;
    float* FadeRateArray = nullptr;
    float* AccumWeightArray = nullptr;
    j4ClipList* Clips = nullptr;
    j4Graph* OwnerGraph = nullptr;  // no count held
    std::string ClipDirectory;

protected:
    ~j4AnimationManager() override;

private:
    void FreeArrays();
    void AdvanceClipTimes(float dt);
    void Blend(std::int32_t clip);
    // Counts as the arrays hold them, whatever the attributes were set to.
    std::int32_t ClipCount() const;
    std::int32_t OutputCount() const;

    bool LoadFailed(std::int32_t index) const;
    void MarkLoadFailed(std::int32_t index);

    std::int32_t clipCapacity_ = 0;
    std::int32_t outputCapacity_ = 0;
    std::vector<std::int32_t> order_;  // active clips by priority, reused
    std::vector<bool> loadFailed_;       // per clip: FindClip could not load it
};
