#pragma once
// j4Trigger: switches an animation manager between two clips. When State
// turns on, the "on" clip is activated and the "off" clip deactivated, and
// the reverse when it turns off; OutputValue moves from OffValue to OnValue
// (or back) at once, or over TransitionInterval seconds.
//
// State normally comes in through a connection. A trigger of Type 0 follows
// the keyboard key "1" instead, so that an artist can try a trigger in a
// scene; the key's state comes from the source the game installs with
// SetTriggerKeySource.
#include <functional>

#include "engine/core/j4HierarchyBase.h"

// Answers whether the keyboard key of that name (the input layer's key
// names: "1") is held. Main thread only.
using j4KeyHeldSource = std::function<bool(const char* key)>;
// Installs the source every trigger of Type 0 reads; an empty source (the
// default) holds no key.
void SetTriggerKeySource(j4KeyHeldSource source);

class j4Trigger : public j4HierarchyBase {
    J4_NODE_TYPE(j4Trigger, j4TypeTrigger)
    J4_NODE_ATTRIBUTES(j4Trigger)

public:
    // The key a trigger of Type 0 follows.
    static constexpr const char* kKey = "1";

    j4Trigger();

    static j4Base* CreateNode(std::uint32_t flags);

    // At a new time: pulls the inputs (State among them) or reads the key,
    // moves OutputValue, and applies the clips for State. The first
    // evaluation finds the clips in the manager and applies them.
    void SetTime(float time) override;
    // The hierarchy's sections, then "TRIGGER_ATTRIBUTES". State and
    // OutputValue are not stored.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    void ResolveConnections(j4NodeLookup* graph) override;
    // A trigger with the same settings and references, its play state
    // afresh.
    j4Base* Clone(j4Base* target) override;
    void ReleaseReferences() override;

    // The rate and range of the transition, from the values; called at
    // construction and after reading.
    void UpdateTransition();

    // 0: State follows the key; any other value: State comes from
    // connections.
    std::int32_t Type = 0;
    bool State = false;
    float OutputValue = 0.0f;
    float OnValue = 1.0f;
    float OffValue = 0.0f;
    float TransitionInterval = 0.0f;  // seconds
    j4NodeRef AnimationManager;
    j4NodeRef OnClip;
    j4NodeRef OffClip;

protected:
    ~j4Trigger() override = default;

private:
    // Activates the clip of the state, deactivates the other.
    void ApplyClips();

    std::int32_t onIndex_ = -1;   // the clips' indices in the manager
    std::int32_t offIndex_ = -1;
    float rate_ = 0.0f;           // (OnValue - OffValue) / TransitionInterval
    float high_ = 1.0f;
    float low_ = 0.0f;
    float remaining_ = 0.0f;      // of the running transition
    float currentRate_ = 0.0f;    // signed rate of the running transition
    bool clipsResolved_ = false;
};
