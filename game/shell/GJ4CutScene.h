#pragma once
// GJ4CutScene: a scripted scene on a scene that is already loaded. One clip
// of one animation manager carries it; a ".SCP" script of timed commands
// shows and hides nodes, graphs and the viewport, plays further clips and
// sounds, ties nodes to moving nodes, adds shadows and calls back into the
// owner (OnAction) at named moments. It can be skipped with any key, and
// Unload undoes what it added. Registered with the game renderer, its
// per-frame hook runs Update. Main thread only.
//
// Script: [MAIN] ANIMATORMANAGER (the manager's NodeName) and CLIPNAME (the
// clip); [COMMAND] one entry per command in order, the value a list of
// tokens separated by "," (at most 8 are used). Load-time commands
// (PATHFOLLOWER, CLONEGRAPH, RENAMENODE) take every token as an argument;
// timed commands take the first token as the clip second they fire at.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/GJ4Rendererable.h"

class GInput;
class GJ4AnimController;
class GJ4ObjBase;
class GJ4Scene;
class GJ4Viewport;
class GSoundManager;
class j4HierarchyBase;

// One timed command of a script.
struct GCutSceneEvent {
    std::int32_t code = 0;
    float time = 0.0f;
    std::vector<std::string> args;  // at most 7
    bool done = false;
};

class GJ4CutScene : public GJ4Rendererable {
public:
    // Command codes (the entry's key, upper-cased).
    enum Command : std::int32_t {
        kUnknown = 0,
        kPathFollower = 1,
        kCloneGraph = 2,
        kShadow = 3,
        kRenameNode = 4,
        kChangeTexture = 5,
        kVisible = 6,
        kVisibleGraph = 7,
        kVisibleViewport = 8,
        kFollower = 9,
        kPlayClip = 10,
        kBlendClip = 11,
        kPlaySound = 12,
        kAction = 13,
    };
    static constexpr std::size_t kMaxTokens = 8;

    GJ4CutScene();
    // Owned objects only: call Unload first to take back what the script
    // added to the scene.
    ~GJ4CutScene() override;
    GJ4CutScene(const GJ4CutScene&) = delete;
    GJ4CutScene& operator=(const GJ4CutScene&) = delete;

    // Update; always true.
    bool OnFrame() override;

    // Reads the script and applies its load-time commands. False when the
    // script lacks ANIMATORMANAGER or CLIPNAME, the manager is not in the
    // viewport's scene, or a PATHFOLLOWER or CLONEGRAPH fails (commands
    // applied before stay applied). None of the objects is owned.
    virtual bool Load(GJ4Viewport* viewport, GSoundManager* soundManager, GInput* input, const char* scriptPath);
    // Clears pending key presses, starts the script's clip from its start
    // (fading in) and runs the first update. A skippable scene ends at the
    // first key held from the next update on.
    virtual bool Play(bool skippable);
    // Deactivates the script's clip and stops playing; true.
    virtual bool Stop();
    // One frame of the script: releases finished sounds, moves the path
    // followers, fires the events now due, and skips on a key. False when
    // not playing.
    virtual bool Update();
    // Called by ACTION with its text; the owner's hook. True.
    virtual bool OnAction(const char* action);
    // Undoes the script: the controller (its clips deactivated), the sounds
    // it started, the path followers, the events and the shadows it added.
    virtual bool Unload();

    // Skipped, or the script's clip is no longer active.
    bool IsFinished() const;
    bool IsPlaying() const { return playing_; }
    bool IsSkipped() const { return skipped_; }
    const std::vector<GCutSceneEvent>& Events() const { return events_; }
    const std::vector<std::int32_t>& TrackedSounds() const { return trackedSounds_; }
    const std::string& ClipName() const { return clipName_; }
    GJ4AnimController* Controller() const { return controller_.get(); }

    // The program-wide list of clone names (CLONEGRAPH makes each name once,
    // whichever cut scene asks). Clearing forgets the names (the clones stay
    // with their scenes); false when the list was empty.
    static bool ClearClonedGraphs();
    static bool IsCloned(const char* name);

    // The command code of a key; kUnknown for any other word.
    static std::int32_t CommandCode(const std::string& key);
    // The value split at ",", empty tokens dropped, at most kMaxTokens.
    static std::vector<std::string> SplitTokens(const std::string& value);

private:
    GJ4Scene* Scene() const;
    bool AddPathFollower(const std::vector<std::string>& tokens);
    bool CloneGraph(const std::vector<std::string>& tokens);
    void RenameNode(const std::vector<std::string>& tokens);
    void RunEvents();
    void Fire(const GCutSceneEvent& event);
    void PlaySound(const GCutSceneEvent& event);
    void PlayClip(const GCutSceneEvent& event, bool blend);
    void AddShadow(const GCutSceneEvent& event);

    GSoundManager* soundManager_ = nullptr;
    GJ4Viewport* viewport_ = nullptr;
    GInput* input_ = nullptr;
    std::unique_ptr<GJ4AnimController> controller_;
    std::vector<GCutSceneEvent> events_;
    // {caster, anchor} as listed in the shadow scene graph.
    std::vector<std::pair<j4HierarchyBase*, j4HierarchyBase*>> shadowPairs_;
    // {leader, follower}: the follower snaps to the leader every frame.
    std::vector<std::pair<std::unique_ptr<GJ4ObjBase>, std::unique_ptr<GJ4ObjBase>>> pathFollowers_;
    std::vector<std::int32_t> trackedSounds_;
    std::string clipName_;
    bool skippable_ = false;
    bool skipped_ = false;
    bool playing_ = false;
    // The clip's whole second at the previous update since Play; events
    // from it to the second now fire, so a long frame drops none.
    bool havePreviousSecond_ = false;
    std::int64_t previousSecond_ = 0;
};
