/*
 * Keeps a two-sided cloth on its anchor and turns the places of two hand nodes into a point on the
 * ground. Load finds the parts by name, registers both sides as shadow casters and leaves the
 * cloth hidden. From then on Update copies the anchor's placement to the main node and calls the
 * virtual PlaceBetweenHands, where the capote and the muleta differ. Every placement ends in
 * SetLocatorWorld. Update does nothing until an anchor is set.
 */
#include "game/torero/GTrapo.h"

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"

namespace {

// Exactly a transform (derived types such as full transforms do not count).
j4Transform* FindTransform(GJ4Scene* scene, const char* name, const char* group, j4Graph* root)
{
    j4Base* node = scene->FindNodeInGroup(name, group, root);
    if (node == nullptr || node->GetTypeId() != j4Transform::kTypeId) {
        return nullptr;
    }
    return static_cast<j4Transform*>(node);
}

j4Graph* AsGraph(j4Base* node)
{
    return node != nullptr && node->IsA(j4TypeGraph) ? static_cast<j4Graph*>(node) : nullptr;
}

j4HierarchyBase* AsHierarchy(j4Base* node)
{
    return node != nullptr && node->IsA(j4TypeHierarchyBase) ? static_cast<j4HierarchyBase*>(node) : nullptr;
}

// The world position; without recurse the parent's stored world matrix is
// taken as it is (a sibling just brought it up to date).
Vector3D WorldPosition(j4Transform* node, bool recurse)
{
    Matrix4D world;
    node->ComputeWorldMatrixAt(&world, 0.0f, recurse);
    return {world.m[12], world.m[13], world.m[14]};
}

// Dropping the height keeps a raised hand from stretching the distance measured between the two.
Vector3D Ground(Vector3D v)
{
    v.y = 0.0f;
    return v;
}

}  // namespace

GTrapo::GTrapo() = default;

GTrapo::~GTrapo()
{
    // Unload takes the shadow entries out, so the scene's shadow graph must still exist here
    // unless the cloth was unloaded earlier.
    GTrapo::Unload();
}

GCapote::~GCapote() = default;
GMuleta::~GMuleta() = default;

bool GTrapo::Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group)
{
    if (scene == nullptr) {
        return false;
    }
    bool result = true;
    root_ = group != nullptr ? group : scene->FindNode(groupName);
    j4Graph* root = AsGraph(root_);
    // A group that is not a graph is searched through the group name.
    const char* lookupGroup = root != nullptr ? nullptr : groupName;

    j4Transform* loc = FindTransform(scene, "Trapo_Locator", lookupGroup, root);
    if (loc != nullptr) {
        locator_ = std::make_unique<GJ4ObjBase>(loc);
        SetLocatorVisible(false);
    } else {
        result = false;
    }
    // Each required part is looked up only while the ones before it were found; the first miss
    // makes Load return false.
    if (result) {
        leftHand_ = FindTransform(scene, "Trapo_Locator_Left", lookupGroup, root);
        result = leftHand_ != nullptr;
    }
    if (result) {
        rightHand_ = FindTransform(scene, "Trapo_Locator_Right", lookupGroup, root);
        result = rightHand_ != nullptr;
    }
    if (result) {
        j4Transform* mainNode = FindTransform(scene, "Trapo_Main", lookupGroup, root);
        result = mainNode != nullptr;
        if (result) main_ = std::make_unique<GJ4ObjBase>(mainNode);
    }
    if (result) {
        j4Base* animNode = scene->FindNodeInGroup("Trapo_Anim", lookupGroup, root);
        result = animNode != nullptr && animNode->GetTypeId() == j4AnimationManager::kTypeId;
        if (result) anim_ = std::make_unique<GJ4AnimController>(static_cast<j4AnimationManager*>(animNode), nullptr);
    }
    // These lookups run even after a miss, which lets SetVisible below hide a cloth that failed to
    // load. Both sides are required too: with either one null, SetupShadows returns false.
    side1_ = AsHierarchy(scene->FindNodeInGroup("Trapo_Side1", lookupGroup, root));
    side2_ = AsHierarchy(scene->FindNodeInGroup("Trapo_Side2", lookupGroup, root));
    if (result) {
        // AddShadowCasters reads shadows_, main_ and both sides, so all of them must be set before
        // this call.
        shadows_ = scene->graph;
        result = SetupShadows(scene, groupName, group);
    }
    SetVisible(false);
    loaded_ = result;
    return result;
}

bool GTrapo::IsLoaded()
{
    // A successful Load is not enough: the base test fails until SetAnchor has been given a node.
    return GTrasto::IsLoaded() && loaded_ && locator_ && rightHand_ && leftHand_;
}

void GTrapo::Update()
{
    if (frozen_ || anchor_ == nullptr || !main_ || main_->GetNode() == nullptr) {
        return;
    }
    j4Transform* node = main_->GetNode();
    node->SetTranslate(anchor_->Translate);
    node->SetRotate(anchor_->Rotate);
    // Comes after the main node has moved, so that hand nodes hanging below it are read at this
    // frame's place.
    PlaceBetweenHands();
}

void GTrapo::Unload()
{
    // Must run first, because the entries are identified by side and main node, which are cleared
    // below. The anchor, root_, the locator speed and the frozen flag keep their values.
    RemoveShadowCasters(nullptr);
    main_.reset();
    locator_.reset();
    anim_.reset();
    rightHand_ = leftHand_ = nullptr;
    side1_ = side2_ = nullptr;
    handOffset_ = 0.0f;
    loaded_ = changed_ = false;
    shadows_ = nullptr;
}

// MakeName adds the tool's prefix: "Idle" is played as "C_Idle" by the capote and as "M_Idle" by
// the muleta. Without a clip controller the call does nothing.
void GTrapo::PlayClip(const char* name)
{
    if (anim_) {
        anim_->PlayClip(MakeName(name).c_str(), nullptr, true, true);
    }
}

bool GTrapo::LoadClip(const char* name)
{
    return anim_ ? anim_->LoadClip(MakeName(name).c_str()) : false;
}

bool GTrapo::UnloadClip(const char* name)
{
    return anim_ ? anim_->UnloadClip(MakeName(name).c_str()) : false;
}

void GTrapo::SetClipTime(const char* name, float time)
{
    if (anim_) {
        anim_->SetManagerClipTime(MakeName(name).c_str(), time);
    }
}

j4Transform* GTrapo::GetClothNode() const
{
    j4HierarchyBase* carrier = side1_ != nullptr ? side1_->pParent : nullptr;
    if (carrier != nullptr && carrier->IsA(j4TypeTransform)) {
        return static_cast<j4Transform*>(carrier);
    }
    return main_ ? main_->GetNode() : nullptr;
}

void GTrapo::SetVisible(bool visible)
{
    if (side1_ == nullptr || side2_ == nullptr) {
        return;
    }
    if (j4HierarchyBase* root = AsHierarchy(root_)) root->Visible = visible ? 1 : 0;
    side1_->Visible = side2_->Visible = visible ? 1 : 0;
}

// Without both sides the answer is true, in line with SetVisible, which cannot hide such a cloth.
// Otherwise the root and both sides must all be showing.
bool GTrapo::IsVisible()
{
    if (side1_ == nullptr || side2_ == nullptr) {
        return true;
    }
    j4HierarchyBase* root = AsHierarchy(root_);
    return root != nullptr && root->Visible != 0 && side1_->Visible != 0 && side2_->Visible != 0;
}

bool GTrapo::RemoveShadowCasters(GJ4Scene*)
{
    if (side1_ == nullptr || side2_ == nullptr) {
        return false;
    }
    if (shadows_ != nullptr && main_ && main_->GetNode() != nullptr) {
        shadows_->RemoveShadow(side1_, main_->GetNode());
        shadows_->RemoveShadow(side2_, main_->GetNode());
    }
    return true;
}

bool GTrapo::AddShadowCasters(GJ4Scene* scene)
{
    // Removing first keeps a repeated call from listing the same side twice.
    RemoveShadowCasters(scene);
    if (side1_ == nullptr || side2_ == nullptr) {
        return false;
    }
    if (shadows_ != nullptr && main_ && main_->GetNode() != nullptr) {
        // The two lists run in parallel: the anchor at an index belongs to the caster at that
        // index, so they must grow together.
        for (j4HierarchyBase* side : {side1_, side2_}) {
            shadows_->casters.push_back(side);
            shadows_->anchors.push_back(main_->GetNode());
        }
    }
    return true;
}

bool GTrapo::SetupShadows(GJ4Scene* scene, const char*, j4HierarchyBase*)
{
    return AddShadowCasters(scene);
}

// The side and hand pointers and loaded_ stay set, yet IsLoaded turns false because locator_ is
// gone.
bool GTrapo::ReleaseParts()
{
    main_.reset();
    locator_.reset();
    anim_.reset();
    return true;
}

void GTrapo::SetLocatorVisible(bool visible)
{
    if (!locator_ || locator_->GetNode() == nullptr) {
        return;
    }
    j4Transform* node = locator_->GetNode();
    node->Visible = visible ? 1 : 0;
    if (node->GetChildCount() > 0) {
        if (j4HierarchyBase* child = node->GetChild(0)) child->Visible = visible ? 1 : 0;
    }
}

bool GTrapo::IsLocatorVisible() const
{
    return locator_ && locator_->GetNode() != nullptr && locator_->GetNode()->Visible != 0;
}

// Needs both hands; the callers check. Starts at the left hand and goes half the distance plus the
// offset toward the right. With hands at x = 0 and x = 0.8 and an offset of 0.1, that is 0.4 +
// 0.1, so x = 0.5; a negative offset moves it toward the left hand.
Vector3D GTrapo::HandsTarget() const
{
    // Hands under one parent walk its ancestors once.
    const Vector3D left = Ground(WorldPosition(leftHand_, true));
    const Vector3D right = Ground(WorldPosition(rightHand_, rightHand_->pParent != leftHand_->pParent));
    const Vector3D d = right - left;
    return left + Vector3D::Normalize(d) * (Vector3D::Length(d) / 2.0f + handOffset_);
}

void GTrapo::SetLocatorWorld(const Vector3D& world, bool parentCurrent)
{
    j4Transform* node = locator_->GetNode();
    if (!parentCurrent) {
        // The parent's world matrix is brought up to date by the walk.
        WorldPosition(node, true);
    }
    // Undoing the parent's transform gives the local value: under an unrotated, unscaled parent at
    // (10, 0, 5), the world point (12, 0, 6) becomes (2, 0, 1).
    const Matrix4D parent = node->GetParentWorldMatrix();
    node->SetTranslate(Matrix4D::TransformPoint(Matrix4D::Inverse(parent), world));
}

void GTrapo::PlaceUnderAnchor()
{
    // The anchor's own ground point, written in the locator's parent space.
    SetLocatorWorld(Ground(anchor_->Translate));
}

void GTrapo::PlaceBetweenHands()
{
    if (!locator_ || locator_->GetNode() == nullptr) {
        return;
    }
    if (!placeBetweenHands_) {
        PlaceUnderAnchor();
        return;
    }
    if (leftHand_ && rightHand_) SetLocatorWorld(HandsTarget());
}

// With placeBetweenHands_ off the locator goes straight under the anchor; only the way to the
// hands is stepped by speed and frame time.
void GCapote::PlaceBetweenHands()
{
    if (!locator_ || locator_->GetNode() == nullptr) {
        return;
    }
    if (!placeBetweenHands_) {
        PlaceUnderAnchor();
        return;
    }
    if (leftHand_ == nullptr || rightHand_ == nullptr) {
        return;
    }
    const Vector3D target = HandsTarget();
    // The walk to the locator's world position also updates its parent's.
    const Vector3D current = WorldPosition(locator_->GetNode(), true);
    SetLocatorWorld(StepTowardPoint(current, target, locatorSpeed_, FrameStep()), true);
}

void GMuleta::PlaceBetweenHands()
{
    // Set again on each call, so switching the flag off from outside does not last and the spot
    // under the anchor is not used.
    placeBetweenHands_ = true;
    if (!locator_ || locator_->GetNode() == nullptr) {
        return;
    }
    if (!killPlacement_) {
        if (leftHand_ && rightHand_) SetLocatorWorld(HandsTarget());
        return;
    }
    // Needs no hands: an anchor at (3, 0.9, 4) facing +z gives (3, 0, 5). The anchor is not null
    // here, since Update has checked it.
    const Vector3D ahead = GetNodePosition(anchor_) + GetNodeAxisZ(anchor_) * 1.0f;
    SetLocatorWorld(Ground(ahead));
}
