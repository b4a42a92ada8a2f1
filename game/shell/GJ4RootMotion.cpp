/*
 * Turns six loaded curves into movement of one transform, either by placing it or by reporting how
 * far it should move. Apply needs a successful Load, a bound node and a clip; Accumulate needs
 * only the curves and the clip. Apply writes the captured base pose plus weighted curve values,
 * while Accumulate hands back translation steps and leaves the node alone. The two share previous_
 * and lastTime_, so a step is measured from whichever of them evaluated last. SnapToClipEnd reads
 * the last keys directly and leaves that shared state unchanged.
 */
#include "game/shell/GJ4RootMotion.h"

#include <cstring>
#include <new>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "platform/debug.h"

GJ4RootMotion::GJ4RootMotion(j4ClipBase* clip) : clip_(clip) {}

j4Transform* GJ4RootMotion::GetNode() const
{
    return static_cast<j4Transform*>(node_.Get());
}

j4ClipBase* GJ4RootMotion::GetClip() const
{
    return static_cast<j4ClipBase*>(clip_.Get());
}

j4AnimationCurve* GJ4RootMotion::Curve(int k) const
{
    return static_cast<j4AnimationCurve*>(curves_[k].Get());
}

bool GJ4RootMotion::Load(j4GraphReader& reader)
{
    // The old curves go before anything is read, so after a failed reload loaded_ stays false and
    // the methods that use the curves return early instead of reaching an empty entry.
    loaded_ = false;
    for (int k = 0; k < kChannels; ++k) {
        curves_[k].Release();
    }
    for (int k = 0; k < kChannels; ++k) {
        char type[64] = {};
        if (!reader.BeginSection("BASE_ATTRIBUTES") || !reader.ReadText("NodeType", type, sizeof type) ||
            std::strcmp(type, j4AnimationCurve::kTypeName) != 0) {
            plat::DebugPrintf("GJ4RootMotion: curve %d of %s is missing or no curve\n", k, reader.GetFileName());
            return false;
        }
        j4AnimationCurve* curve = new (std::nothrow) j4AnimationCurve;
        if (!curve) {
            return false;
        }
        curve->BindAttributeTable();
        const bool read = curve->Read(&reader);
        curve->BindAttributeTable();
        if (read) {
            curves_[k].Assign(curve);
        }
        curve->Release();  // the set holds it now, or nobody does
        if (!read) {
            plat::DebugPrintf("GJ4RootMotion: curve %d of %s cannot be read\n", k, reader.GetFileName());
            return false;
        }
    }
    loaded_ = true;
    return true;
}

// The axes are captured together with the pose, so channels 0 and 2 keep moving along these
// directions even while channels 3 to 5 turn the node.
void GJ4RootMotion::CaptureBase()
{
    j4Transform* node = GetNode();
    if (!node) {
        return;
    }
    baseTranslation_ = node->Translate;
    baseRotation_ = node->Rotate;
    side_ = GetNodeAxisX(node);
    forward_ = GetNodeAxisZ(node);
}

void GJ4RootMotion::SetNode(j4Transform* node)
{
    node_.Assign(node);
    CaptureBase();
}

void GJ4RootMotion::Apply(float timeOffset, float weight)
{
    j4Transform* node = GetNode();
    j4ClipBase* clip = GetClip();
    if (!loaded_ || !node || !clip) {
        return;
    }
    float t0 = clip->EvalTime;
    if (restartPending_) {
        restartPending_ = false;
        CaptureBase();
        // With EndTime 2 and timeOffset 0.5 the curves are evaluated at 2.5; with offset 0 they
        // are evaluated at StartTime. The clip's EvalTime is not used on the call that restarts.
        t0 = timeOffset != 0.0f ? clip->EndTime + timeOffset : clip->StartTime;
        for (float& value : previous_) {
            value = 0.0f;
        }
    }
    lastTime_ = t0;
    Vector3D translation = baseTranslation_;
    Vector3D rotation = baseRotation_;
    for (int k = 0; k < kChannels; ++k) {
        if (!Enabled(k)) {
            continue;
        }
        j4AnimationCurve* curve = Curve(k);
        // An offset past the end carries the motion on cycle after cycle.
        curve->Keys.postInfinity = timeOffset != 0.0f ? InfinityCycleOffset : InfinityConstant;
        curve->CurrentValue = curve->Evaluate(t0);
        // Put back at once because Accumulate evaluates the same curve without setting this field;
        // it would otherwise carry on cycling past the last key there.
        curve->Keys.postInfinity = InfinityConstant;
        const float v = curve->CurrentValue;
        // Stored before the weight is applied, so Accumulate can scale the difference by a weight
        // of its own.
        previous_[k] = v;
        const float w = v * weight;
        switch (k) {
        case 0: translation = translation + side_ * w; break;
        case 1: translation.y = baseTranslation_.y + w; break;
        case 2: translation = translation + forward_ * w; break;
        case 3: rotation.x = baseRotation_.x + w; break;
        case 4: rotation.y = baseRotation_.y + w; break;
        default: rotation.z = baseRotation_.z + w; break;
        }
    }
    node->SetTranslate(translation);
    node->SetRotate(rotation);
}

void GJ4RootMotion::Accumulate(Vector3D& delta, float weight)
{
    j4ClipBase* clip = GetClip();
    if (!loaded_ || !clip) {
        return;
    }
    const float time = clip->EvalTime;
    if (lastTime_ > time) {
        // The clip wrapped or restarted: its curves start over.
        for (float& value : previous_) {
            value = 0.0f;
        }
    }
    lastTime_ = time;
    // Only the three translation channels are accumulated; rotation changes are not reported here.
    for (int k = 0; k < 3; ++k) {
        if (!Enabled(k)) {
            continue;
        }
        j4AnimationCurve* curve = Curve(k);
        curve->CurrentValue = curve->Evaluate(time);
        // Only the step is weighted: a curve that went from 1.0 to 1.5 at weight 0.5 adds 0.25.
        const float d = (curve->CurrentValue - previous_[k]) * weight;
        previous_[k] = curve->CurrentValue;
        switch (k) {
        case 0: delta = delta + side_ * d; break;
        case 1: delta.y += d; break;
        default: delta = delta + forward_ * d; break;
        }
    }
}

void GJ4RootMotion::SnapToClipEnd()
{
    j4Transform* node = GetNode();
    if (!loaded_ || !node) {
        return;
    }
    // Later Accumulate calls move along the heading the node has now. The base pose is not
    // captured again, since the last keys below are offsets from it.
    side_ = GetNodeAxisX(node);
    forward_ = GetNodeAxisZ(node);
    Vector3D translation = node->Translate;
    Vector3D rotation = node->Rotate;
    for (int k : {1, 3, 5}) {
        j4AnimationCurve* curve = Curve(k);
        const int keys = curve->Keys.UsableCount();
        if (!Enabled(k) || keys <= 0) {
            continue;  // a curve without keys has no end to snap to
        }
        // The key is read without evaluating and without a weight: a base height of 1 and a last
        // key of 0.25 give a height of 1.25.
        curve->CurrentValue = curve->Keys.Values()[keys - 1];
        const float v = curve->CurrentValue;
        if (k == 1) {
            translation.y = v + baseTranslation_.y;
        } else if (k == 3) {
            rotation.x = v + baseRotation_.x;
        } else {
            rotation.z = v + baseRotation_.z;
        }
    }
    node->SetTranslate(translation);
    node->SetRotate(rotation);
}
