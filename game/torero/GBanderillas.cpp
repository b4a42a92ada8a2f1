/*
 * Binds two scene nodes as a right and a left part, then shows, hides and shadows them strictly as
 * a pair. Load fills the parts and leaves them hidden; until both are bound, the visibility and
 * shadow methods change nothing. Unload takes the shadows out while the nodes can still be
 * reached, then drops the wrappers.
 */
#include "game/torero/GBanderillas.h"

#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"

GBanderillas::GBanderillas() = default;

GBanderillas::~GBanderillas()
{
    GBanderillas::Unload();
}

bool GBanderillas::Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group)
{
    if (scene == nullptr) {
        return false;
    }
    shadows_ = scene->graph;
    scene_ = scene;
    root_ = group != nullptr ? group : scene->FindNode(groupName);
    j4Graph* root = root_ != nullptr && root_->IsA(j4TypeGraph) ? static_cast<j4Graph*>(root_) : nullptr;
    // A group that is a graph is searched directly and the name is left out; otherwise the name
    // guides the search.
    const char* lookupGroup = root != nullptr ? nullptr : groupName;

    bool result = true;
    const char* const names[2] = {"Banderilla_Right", "Banderilla_Left"};
    for (int i = 0; i < 2 && result; ++i) {
        j4Base* node = scene->FindNodeInGroup(names[i], lookupGroup, root);
        // The exact type is checked because the cast below is unchecked. A failure ends the loop,
        // so a missing left node can leave the right part bound alone.
        if (node == nullptr || node->GetTypeId() != j4Transform::kTypeId) {
            result = false;
        } else {
            parts_[i] = std::make_unique<GJ4ObjBase>(static_cast<j4Transform*>(node));
        }
    }
    SetupShadows(scene, groupName, group);
    SetVisible(false);
    return result;
}

bool GBanderillas::IsLoaded()
{
    return BothParts();
}

void GBanderillas::Unload()
{
    // This must come before the resets, since removal needs both parts to name their nodes.
    RemoveShadowCasters(nullptr);
    parts_[0].reset();
    parts_[1].reset();
    scene_ = nullptr;
}

void GBanderillas::SetVisible(bool visible)
{
    if (!BothParts()) {
        return;
    }
    for (auto& part : parts_) part->GetNode()->Visible = visible ? 1 : 0;
}

bool GBanderillas::IsVisible()
{
    return BothParts() && parts_[0]->GetNode()->Visible != 0 && parts_[1]->GetNode()->Visible != 0;
}

bool GBanderillas::RemoveShadowCasters(GJ4Scene*)
{
    if (BothParts() && shadows_ != nullptr) {
        for (auto& part : parts_) shadows_->RemoveShadow(part->GetNode(), part->GetNode());
    }
    return true;
}

bool GBanderillas::AddShadowCasters(GJ4Scene* scene)
{
    // Removing first keeps a repeated call from listing the same node twice.
    RemoveShadowCasters(scene);
    if (BothParts() && shadows_ != nullptr) {
        for (auto& part : parts_) {
            // Casters and anchors are filled in step, and each node serves as its own anchor.
            shadows_->casters.push_back(part->GetNode());
            shadows_->anchors.push_back(part->GetNode());
        }
    }
    return true;
}

bool GBanderillas::SetupShadows(GJ4Scene* scene, const char*, j4HierarchyBase*)
{
    return AddShadowCasters(scene);
}

bool GBanderillas::ReleaseParts()
{
    parts_[0].reset();
    parts_[1].reset();
    return true;
}
