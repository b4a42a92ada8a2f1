#pragma once
// GTrasto: the tool the torero holds in the current tercio (capote,
// banderillas or muleta). A small scene model of its own that follows the
// torero's root node, plays its own clips and casts its own shadows; the
// torero and his states drive it only through this interface.
#include <memory>

#include "game/shell/GAnimNameCreator.h"
#include "game/shell/GJ4Model.h"

class GJ4AnimController;
class GJ4ObjBase;
class j4Base;
class j4Transform;

class GTrasto : public GJ4Model, public GAnimNameCreator {
public:
    GTrasto();
    ~GTrasto() override;

    // True as soon as an anchor is set; the tools add their own conditions.
    bool IsLoaded() override { return anchor_ != nullptr; }

    virtual void PlayClip(const char* name) = 0;
    virtual bool LoadClip(const char* name) = 0;
    virtual bool UnloadClip(const char* name) = 0;
    virtual void SetClipTime(const char* name, float time) = 0;
    // The main object's node visibility; nothing before Load.
    virtual void SetVisible(bool visible);
    virtual bool IsVisible();
    virtual bool AddShadowCasters(GJ4Scene*) { return true; }
    virtual bool RemoveShadowCasters(GJ4Scene*) { return true; }
    virtual bool SetupShadows(GJ4Scene* scene, const char* groupName, j4HierarchyBase* root) = 0;

    void SetAnchor(j4Transform* node) { anchor_ = node; }
    j4Transform* GetAnchor() const { return anchor_; }
    void SetFrameStep(const float* step) { frameStep_ = step; }
    void SetPlaceBetweenHands(bool on) { placeBetweenHands_ = on; }
    bool GetPlaceBetweenHands() const { return placeBetweenHands_; }
    GJ4AnimController* GetAnimController() const { return anim_.get(); }
    GJ4ObjBase* GetMainObject() const { return main_.get(); }
    j4Base* GetRoot() const { return root_; }
    void SetClipDirectory(const char* folder);
    bool UnloadAllClips();
    bool Freeze();
    bool Unfreeze();
    bool IsFrozen() const { return frozen_; }

protected:
    // The frame step in seconds, 0 without one.
    float FrameStep() const { return frameStep_ ? *frameStep_ : 0.0f; }
    void SetRootFrozen(bool frozen);

    j4Base* root_ = nullptr;
    std::unique_ptr<GJ4ObjBase> main_;
    std::unique_ptr<GJ4AnimController> anim_;
    j4Transform* anchor_ = nullptr;
    bool placeBetweenHands_ = false;
    bool frozen_ = false;
    const float* frameStep_ = nullptr;
};
