#pragma once
// GBanderillas: the pair the torero carries in the second tercio. Its two
// nodes belong to the torero's own group, so they move with him; the tool
// only shows and hides them, casts their shadows and offers them to the bull
// as the targets of the banderillas charge.
#include <array>
#include <string>

#include "game/torero/GTrasto.h"

class GJ4ShadowSceneGraph;

class GBanderillas : public GTrasto {
public:
    enum Part { kRight = 0, kLeft = 1 };

    GBanderillas();
    ~GBanderillas() override;

    std::string MakeName(const std::string&) override { return {}; }

    bool Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group) override;
    // Both parts bound (the bull takes their nodes as targets).
    bool IsLoaded() override;
    bool OnAction(const GInputLogicEvent&, int) override { return true; }
    bool AddObstacle(GJ4ObjBase*) override { return true; }
    void Update() override {}
    void Unload() override;

    void PlayClip(const char*) override {}
    bool LoadClip(const char*) override { return true; }
    bool UnloadClip(const char*) override { return true; }
    void SetClipTime(const char*, float) override {}
    void SetVisible(bool visible) override;
    bool IsVisible() override;
    bool AddShadowCasters(GJ4Scene* scene) override;
    bool RemoveShadowCasters(GJ4Scene* scene) override;
    bool SetupShadows(GJ4Scene* scene, const char* groupName, j4HierarchyBase* root) override;
    virtual bool ReleaseParts();

    GJ4ObjBase* GetPart(int index) const { return parts_[index].get(); }

private:
    bool BothParts() const { return parts_[0] && parts_[1]; }

    GJ4Scene* scene_ = nullptr;
    std::array<std::unique_ptr<GJ4ObjBase>, 2> parts_;
    GJ4ShadowSceneGraph* shadows_ = nullptr;
};
