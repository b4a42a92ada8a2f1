#pragma once
// GJ4RootMotion: the root-motion curves of one clip. Six curves, read from
// the clip's "CRV_" file, move and turn one node of the character while the
// clip plays: channel 0 along the node's side axis, 1 its height, 2 along its
// forward axis, 3 to 5 its rotation about X, Y and Z. The node is placed
// absolutely over the pose captured at the last restart.
#include <cstdint>

#include "engine/core/Vector.h"
#include "engine/core/j4NodeRef.h"

class j4AnimationCurve;
class j4ClipBase;
class j4GraphReader;
class j4Transform;

class GJ4RootMotion {
public:
    static constexpr int kChannels = 6;
    static constexpr std::uint32_t kAllChannels = 63;

    explicit GJ4RootMotion(j4ClipBase* clip);
    GJ4RootMotion(const GJ4RootMotion&) = delete;
    GJ4RootMotion& operator=(const GJ4RootMotion&) = delete;

    // Reads the six curve records, channel 0 first; stops at the first that
    // cannot be read. True only when all six were read.
    bool Load(j4GraphReader& reader);
    // Binds the node moved and captures its pose and axes.
    void SetNode(j4Transform* node);
    // Places the node at its base pose plus the curves' values (times
    // weight) at the clip's time, or, when a restart is pending, re-bases on
    // the node's pose and places it at the curves' values at StartTime (or
    // at EndTime + timeOffset for an offset not 0).
    void Apply(float timeOffset, float weight);
    // Adds to delta the translation the curves moved since the last
    // evaluation, times weight.
    void Accumulate(Vector3D& delta, float weight);
    // Puts the height and the X and Z rotations at the curves' last keys;
    // the ground position and heading stay.
    void SnapToClipEnd();

    void MarkRestart() { restartPending_ = true; }
    bool IsLoaded() const { return loaded_; }
    j4Transform* GetNode() const;
    j4ClipBase* GetClip() const;
    std::uint32_t ChannelMask = kAllChannels;  // bit k enables channel k

private:
    j4AnimationCurve* Curve(int k) const;
    void CaptureBase();
    bool Enabled(int k) const { return (ChannelMask & (1u << k)) != 0; }

    j4NodeRef clip_;
    j4NodeRef node_;
    j4NodeRef curves_[kChannels];
    Vector3D baseTranslation_{0, 0, 0};
    Vector3D baseRotation_{0, 0, 0};
    Vector3D forward_{0, 0, 1};
    Vector3D side_{1, 0, 0};
    float previous_[kChannels] = {};
    float lastTime_ = 0.0f;
    bool restartPending_ = true;
    bool loaded_ = false;
};
