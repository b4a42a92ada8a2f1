/*
 * Builds and runs a cart with a bull's head from the nodes of a scene group. Load looks up the
 * nodes, wraps them in objects the cart owns, fills params_ for a GCarretonAI and claims three
 * event ids; Unload gives these up again. Update sets the frame time and runs the controller,
 * whose current state also receives the launch, kill and adorno calls. Load begins with Unload,
 * which drops the clock and animation controller, so SetClock and SetClipDirectory must follow
 * Load.
 */
#include "game/school/GCarreton.h"

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "framework/GBaseTime.h"
#include "game/school/GCarretonAI.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/GBanderillas.h"
#include "platform/debug.h"

namespace {

constexpr float kFaceRate = 1000.0f;

// Asks for the exact type, so a node of a derived class counts as missing. The flag ok is cleared
// but never set here, which lets one flag gather several lookups and logs each missing node before
// Load gives up.
template <class T>
T* Find(GJ4Scene* scene, const char* name, const char* group, j4Graph* root, bool& ok)
{
    j4Base* node = scene->FindNodeInGroup(name, group, root);
    T* typed = node && node->IsExactType(T::kTypeId) ? static_cast<T*>(node) : nullptr;
    if (!typed) {
        plat::DebugOutput(std::string("GCarreton::Load: no ") + name + "\n");
        ok = false;
    }
    return typed;
}

std::unique_ptr<GJ4ObjBase> Wrap(j4Transform* node)
{
    return node ? std::make_unique<GJ4ObjBase>(node) : nullptr;
}

} // namespace

GCarreton::GCarreton() = default;

GCarreton::~GCarreton()
{
    Unload();
}

// A missing node gives false but keeps the parts already wrapped; with no controller Update does
// nothing, and the next Unload frees them. A refused event id unloads the cart at once.
bool GCarreton::Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group)
{
    if (!scene) {
        return false;
    }
    Unload();
    // A group read as a plain graph or as a scene graph.
    j4Graph* root = group && group->IsA(j4TypeGraph) ? static_cast<j4Graph*>(group) : nullptr;
    // The name is the fallback when the group passed in is null or no graph. If that fails too,
    // the lookups get a null root.
    if (!root && groupName) {
        j4Base* found = scene->FindNodeByName(groupName);
        root = found && found->IsA(j4TypeGraph) ? static_cast<j4Graph*>(found) : nullptr;
    }
    params_.root = root;
    bool ok = true;
    params_.cartNode = Find<j4Transform>(scene, "Carreton", groupName, root, ok);
    params_.hornsNode = Find<j4Transform>(scene, "Carreton_Collision", groupName, root, ok);
    j4Transform* whole = Find<j4Transform>(scene, "Todoelcarreton_Collision", groupName, root, ok);
    params_.headNode = Find<j4Transform>(scene, "Bull_Head", groupName, root, ok);
    params_.shouldersNode = Find<j4Transform>(scene, "Bull_Shoulder", groupName, root, ok);
    params_.validBack = Find<j4Transform>(scene, "Valid_Back", groupName, root, ok);
    params_.killHelpNode = Find<j4Transform>(scene, "Ayuda_Matar", groupName, root, ok);
    j4Transform* lad = Find<j4Transform>(scene, "Mozo", groupName, root, ok);
    j4Transform* body = Find<j4Transform>(scene, "Carrito", groupName, root, ok);
    j4Transform* wheel = Find<j4Transform>(scene, "Rueda", groupName, root, ok);
    j4AnimationManager* manager = Find<j4AnimationManager>(scene, "Carreton_Anim", groupName, root, ok);
    // The back node is found by position, as the first child of Valid_Back; a Valid_Back without
    // children fails the load.
    if (params_.validBack && params_.validBack->GetChildCount() > 0) {
        params_.backNode = params_.validBack->GetChild(0);
    } else {
        ok = false;
    }
    cartObject_ = Wrap(params_.cartNode);
    hornsObject_ = Wrap(params_.hornsNode);
    wholeObject_ = Wrap(whole);
    lad_ = Wrap(lad);
    body_ = Wrap(body);
    wheel_ = Wrap(wheel);
    if (hornsObject_) {
        params_.obstacles.SetOwner(hornsObject_.get());
        params_.toreroHits.SetOwner(hornsObject_.get());
    }
    if (manager && params_.cartNode) {
        anim_ = std::make_unique<GJ4AnimController>(manager, params_.cartNode);
        params_.anim = anim_.get();
    }
    // Past this test lad, body and wheel exist, so the shadow loop needs no null check.
    if (!ok) {
        return false;
    }
    controller_ = std::make_unique<GCarretonAI>(params_);
    params_.controller = controller_.get();
    controller_->ChangeState(&controller_->noMove);
    params_.shadows = scene->graph;
    if (params_.shadows) {
        for (GJ4ObjBase* part : {lad_.get(), body_.get(), wheel_.get()}) {
            params_.shadows->casters.push_back(part->GetNode());
            params_.shadows->anchors.push_back(part->GetNode());
        }
    }
    // Events with another source would never reach the school: such a cart
    // is no cart at all. Unload withdraws only the ids this cart holds.
    registered_ = true;
    // The flag is already set here so that a refusal at the second id still makes Unload withdraw
    // the first.
    for (std::uint32_t id : {kEventCartScore, kEventCartUnused, kEventCartAttemptOver}) {
        if (!params_.RegisterEvent(id)) {
            plat::DebugPrintf("GCarreton: event 0x%X already has a source; the cart is not loaded\n", id);
            Unload();
            return false;
        }
    }
    return true;
}

// Asks for more than Load supplies: torero and clock come from SetTorero and SetClock, so a
// successful Load alone does not make this true.
bool GCarreton::IsLoaded()
{
    return params_.cartNode && params_.hornsNode && wholeObject_ && params_.headNode && params_.shouldersNode &&
           params_.backNode && params_.killHelpNode && lad_ && body_ && wheel_ && controller_ && anim_ &&
           params_.shadows && params_.sound && params_.torero && clock_;
}

bool GCarreton::AddObstacle(GJ4ObjBase* object)
{
    params_.obstacles.AddObstacle(object);
    return true;
}

void GCarreton::Update()
{
    // The school's own headless runs have no sound manager; the cart moves
    // as soon as its nodes, controller and clock are there.
    if (!controller_ || !clock_) {
        return;
    }
    // Converts milliseconds to seconds, so 20 gives 0.02, before the drag and the controller run
    // for this frame.
    params_.frameTime = static_cast<float>(clock_->GetElapsed()) * 0.001f;
    params_.DragTarget();
    controller_->Update();
}

// Order matters: shadows go while the parts can still name their nodes, the anim, controller and
// owner pointers are cleared before the objects behind them are freed, and params_ is reset last
// because the earlier steps use it. The null tests allow repeated calls and calls after a partial
// Load.
void GCarreton::Unload()
{
    if (params_.shadows) {
        for (GJ4ObjBase* part : {lad_.get(), body_.get(), wheel_.get()}) {
            if (part) {
                params_.shadows->RemoveShadow(part->GetNode(), part->GetNode());
            }
        }
    }
    cartObject_.reset();
    lad_.reset();
    body_.reset();
    wheel_.reset();
    params_.anim = nullptr;
    anim_.reset();
    params_.controller = nullptr;
    controller_.reset();
    params_.obstacles.SetOwner(nullptr);
    params_.toreroHits.SetOwner(nullptr);
    hornsObject_.reset();
    wholeObject_.reset();
    clock_.reset();
    if (registered_) {
        params_.UnregisterEvent(kEventCartScore);
        params_.UnregisterEvent(kEventCartUnused);
        params_.UnregisterEvent(kEventCartAttemptOver);
        registered_ = false;
    }
    params_.Reset();
}

// Without a root this does nothing and still answers true. Update does not look at the flag.
bool GCarreton::Freeze()
{
    if (params_.root) {
        params_.root->Frozen = true;
    }
    return true;
}

bool GCarreton::Unfreeze()
{
    if (params_.root) {
        params_.root->Frozen = false;
    }
    return true;
}

bool GCarreton::Reset()
{
    ResetController();
    return true;
}

// The number is ignored; the current state decides what a launch does.
void GCarreton::SelectTarget(int)
{
    if (controller_ && controller_->GetState()) {
        controller_->GetState()->OnLaunch();
    }
}

void GCarreton::SetClock(std::unique_ptr<GBaseTime> clock)
{
    clock_ = std::move(clock);
    if (clock_) {
        // This reading is thrown away so that time before the clock was handed over does not count
        // in the first frame.
        clock_->GetElapsed();
    }
}

void GCarreton::SetClipDirectory(const char* folder)
{
    if (anim_) {
        anim_->SetClipDirectory(folder);
    }
}

void GCarreton::SetTorero(GInterfaceTorero* torero, j4Transform* root)
{
    params_.torero = torero;
    params_.toreroRoot = root;
}

void GCarreton::AddHitObject(GJ4ObjBase* object, bool torero)
{
    (torero ? params_.toreroHits : params_.picadorHits).AddObstacle(object);
}

// Switches lad, body and wheel; the collision nodes keep their own setting.
void GCarreton::SetPartsVisible(bool visible)
{
    for (GJ4ObjBase* part : {lad_.get(), body_.get(), wheel_.get()}) {
        if (part && part->GetNode()) {
            part->GetNode()->Visible = visible ? 1 : 0;
        }
    }
}

void GCarreton::ResetController()
{
    if (controller_) {
        controller_->ChangeState(&controller_->noMove);
    }
}

void GCarreton::FaceTarget()
{
    if (params_.targetNode) {
        // "At once" even before the first frame has a duration.
        const float frame = params_.frameTime;
        params_.frameTime = 1.0f;
        params_.TurnTowardsTarget(kFaceRate, 0.0f, nullptr);
        // The real frame time goes back, or later readers would see a whole second.
        params_.frameTime = frame;
    }
}

// The right part comes first, then the left. Banderillas that are null or not loaded leave the
// earlier list as it is.
void GCarreton::SetToolObjects(GBanderillas* banderillas)
{
    if (!banderillas || !banderillas->IsLoaded()) {
        return;
    }
    params_.toolObjects = {banderillas->GetPart(GBanderillas::kRight), banderillas->GetPart(GBanderillas::kLeft)};
}

// Passed on to the current state; dropped when there is no controller or no state.
void GCarreton::OnKillFailed()
{
    if (controller_ && controller_->GetState()) {
        controller_->GetState()->OnKillFailed();
    }
}

void GCarreton::OnAdornoDone()
{
    if (controller_ && controller_->GetState()) {
        controller_->GetState()->OnAdornoDone();
    }
}
