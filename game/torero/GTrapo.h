#pragma once
// The cloths held in both hands: the capote (first tercio) and the muleta
// (third). Each follows the torero's root, plays its clips in step with his
// and places the cloth locator, the ground point the bull charges at.
#include <string>

#include "engine/core/Vector.h"
#include "game/torero/GTrasto.h"

class GJ4ShadowSceneGraph;

class GTrapo : public GTrasto {
public:
    GTrapo();
    ~GTrapo() override;

    bool Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group) override;
    bool IsLoaded() override;
    void Update() override;
    void Unload() override;

    void PlayClip(const char* name) override;
    bool LoadClip(const char* name) override;
    bool UnloadClip(const char* name) override;
    void SetClipTime(const char* name, float time) override;
    void SetVisible(bool visible) override;
    bool IsVisible() override;
    bool AddShadowCasters(GJ4Scene* scene) override;
    bool RemoveShadowCasters(GJ4Scene* scene) override;
    bool SetupShadows(GJ4Scene* scene, const char* groupName, j4HierarchyBase* root) override;
    // Frees the main object, the locator object and the clip controller only.
    virtual bool ReleaseParts();

    GJ4ObjBase* GetLocator() const { return locator_.get(); }
    // The cloth: the node that carries its side meshes (the main node when
    // the cloth has none).
    j4Transform* GetClothNode() const;
    void SetHandOffset(float offset) { handOffset_ = offset; }
    float GetHandOffset() const { return handOffset_; }
    void SetLocatorSpeed(float speed) { locatorSpeed_ = speed; }
    void ToggleChanged() { changed_ = !changed_; }
    bool IsChanged() const { return changed_; }
    void SetLocatorVisible(bool visible);
    bool IsLocatorVisible() const;

protected:
    virtual void PlaceBetweenHands();
    // The ground point between the hands, moved by the hand offset (world).
    Vector3D HandsTarget() const;
    // Writes a world point as the locator's Translate, in its parent's space
    // (parentCurrent: the parent's world matrix is already up to date).
    void SetLocatorWorld(const Vector3D& world, bool parentCurrent = false);
    // The locator on the ground under the anchor.
    void PlaceUnderAnchor();

    bool loaded_ = false;
    bool changed_ = false;
    GJ4ShadowSceneGraph* shadows_ = nullptr;
    j4Transform* rightHand_ = nullptr;
    j4Transform* leftHand_ = nullptr;
    std::unique_ptr<GJ4ObjBase> locator_;
    float handOffset_ = 0.0f;
    float locatorSpeed_ = 0.0f;
    j4HierarchyBase* side1_ = nullptr;
    j4HierarchyBase* side2_ = nullptr;
};

// The capote: clips under "C_"; its locator trails the hands at the locator
// speed.
class GCapote : public GTrapo {
public:
    ~GCapote() override;
    std::string MakeName(const std::string& name) override { return "C_" + name; }

protected:
    void PlaceBetweenHands() override;
};

// The muleta: clips under "M_"; always between the hands, or one unit in
// front of the torero while he goes in for the kill.
class GMuleta : public GTrapo {
public:
    ~GMuleta() override;
    std::string MakeName(const std::string& name) override { return "M_" + name; }
    void SetKillPlacement(bool on) { killPlacement_ = on; }
    bool GetKillPlacement() const { return killPlacement_; }

protected:
    void PlaceBetweenHands() override;

private:
    bool killPlacement_ = false;
};
