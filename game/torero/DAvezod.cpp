/*
 * Binds the torero's scene nodes by name and runs him through the tercios, each with its own
 * controller and tool. Load fills data_ with node pointers, adds the shadow casters and registers
 * the event ids. SetTercio then builds the controller and tool, and LoadTrasto gives that tool its
 * model, so the calls belong in that order. Each frame Update computes the frame step first, then
 * runs the controller, the neck and the tool, which share their state through data_. Unload
 * reverses this, beginning with the controller's current state.
 */
#include "game/torero/DAvezod.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "framework/GBaseTime.h"
#include "framework/GInputLogic.h"
#include "framework/GSoundManager.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GBanderillas.h"
#include "game/torero/GTrapo.h"
#include "platform/debug.h"

namespace {

constexpr float kFollowDistance = 15.0f;

// PreloadClips passes each of these names to LoadClip, so every one is requested for both the
// torero and the tool in hand. The results are dropped there: a name that fails to load does not
// stop the rest.
constexpr const char* kPreload[] = {
    "Cite_Capote_Right", "Cite_Capote_Left", "Veronica_Right", "Veronica_Left", "Belmontina_Right",
    "Belmontina_Left", "Delantal_Right", "Delantal_Left", "Larga_Cordobesa_Right", "Larga_Cordobesa_Left",
    "Larga_Right", "Larga_Left", "Farol_Right", "Farol_Left", "Portagayola_Right", "Portagayola_Left",
    "Banderillas_Left_Low", "Banderillas_Left_Medium", "Banderillas_Left_High", "Banderillas_Right_Low",
    "Banderillas_Right_Medium", "Banderillas_Right_High", "Cite_Banderillas_Right", "Cite_Banderillas_Left",
    "Desarme_Right", "Desarme_Left", "Cogida_Front", "Cogida_Back", "Cogida_Right", "Cogida_Left",
    "Cogida_Front_Right", "Cogida_Front_Left", "Cogida_Back_Right", "Cogida_Back_Left", "Cogida_Right_Right",
    "Cogida_Right_Left", "Cogida_Left_Right", "Cogida_Left_Left"};

// Looks nodes up in the torero's group and checks their types; the first
// failure is named once.
class Binder {
public:
    Binder(GJ4Scene* scene, const char* group, j4Graph* root) : scene_(scene), group_(group), root_(root) {}

    j4Base* Find(const char* name)
    {
        return scene_->FindNodeInGroup(name, group_, root_);
    }
    // Exactly of type id.
    template <class T>
    T* Exact(const char* name, std::uint8_t id)
    {
        // The type id must be equal, so a node of a derived type is refused too. That makes the
        // static_cast below exact; use Open where subclasses are acceptable.
        j4Base* node = Find(name);
        if (node == nullptr || node->GetTypeId() != id) return Fail(name), nullptr;
        return static_cast<T*>(node);
    }
    // A transform of any kind (open types).
    j4Transform* Open(const char* name, bool optional = false)
    {
        j4Base* node = Find(name);
        // IsA accepts types derived from the transform as well. An optional node that is absent
        // returns null and leaves ok untouched, so callers of such a node must test the pointer
        // themselves.
        if (node == nullptr || !node->IsA(j4TypeTransform)) {
            if (!optional) Fail(name);
            return nullptr;
        }
        return static_cast<j4Transform*>(node);
    }
    // The first shader of the mesh named.
    j4Shader* FirstShader(const char* name)
    {
        j4Mesh* mesh = Exact<j4Mesh>(name, j4TypeMesh);
        j4Shader* shader = mesh != nullptr ? mesh->GetShader(0) : nullptr;
        // A missing mesh was already reported by Exact, so this reports just the case of a mesh
        // that exists but has no shader in slot 0.
        if (mesh != nullptr && shader == nullptr) Fail(name);
        return shader;
    }
    void Fail(const char* name)
    {
        if (ok) plat::DebugPrintf("DAvezod: node \"%s\" is missing or of another type\n", name);
        // Once false, ok stays false for the life of the Binder. Bind can therefore make a run of
        // lookups and test once, and later failures print nothing.
        ok = false;
    }
    bool ok = true;

private:
    GJ4Scene* scene_;
    const char* group_;
    j4Graph* root_;
};

}  // namespace

DAvezod::DAvezod() : states_(std::make_unique<DAvezodStates>())
{
    // Both are raw back pointers into this object. states_ is declared before data_ and
    // controller_, so it is destroyed after them.
    data_.states = states_.get();
    data_.source = this;
}

DAvezod::~DAvezod()
{
    // The qualified name fixes the call to this class's version, as a destructor cannot dispatch
    // to a subclass. Unload also works on a torero that never loaded, since each of its steps
    // tests what it needs.
    DAvezod::Unload();
}

// Wraps a node and leaves ownership with the vector. The returned raw pointer stays valid while
// the vector grows, because the wrapper is on the heap and only its unique_ptr moves. A null node
// gives null, so a failed lookup can be passed straight in.
GJ4ObjBase* MakeObject(std::vector<std::unique_ptr<GJ4ObjBase>>& objects, j4Transform* node)
{
    if (node == nullptr) return nullptr;
    objects.push_back(std::make_unique<GJ4ObjBase>(node));
    return objects.back().get();
}

// Collects all named nodes into data_, letting lookups fail quietly until the ok test. Nothing
// before that test may dereference a result without checking it. On false, data_ is partly filled
// and Load has to clear up.
bool DAvezod::Bind(GJ4Scene* scene, const char* group, j4Graph* root)
{
    Binder b(scene, group, root);
    DAvezodData& d = data_;
    d.root = b.Exact<j4Transform>("Matador", j4TypeTransform);
    d.rootObject = MakeObject(objects_, d.root);
    d.bodyObject = MakeObject(objects_, b.Open("Matador_Surface"));
    d.wideCollision = MakeObject(objects_, b.Open("Torero_Collision_Wide"));
    // Looks up Robocollision1 to Robocollision6 and stops at the first failure, including one from
    // an earlier lookup. The list is thus complete whenever Bind succeeds.
    for (int i = 1; i <= 6 && b.ok; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", "Robocollision", i);
        if (j4Transform* node = b.Open(name)) d.collisions.push_back(MakeObject(objects_, node));
    }
    d.bodyShader = b.FirstShader("ToreroShape389_Orig");
    d.neckObject = MakeObject(objects_, b.Exact<j4Transform>("Rotate_Neck", j4TypeFullTransform));
    d.rightArm = b.Exact<j4FullTransform>("Brazo_Der", j4TypeFullTransform);
    d.leftArm = b.Exact<j4FullTransform>("Brazo_Izq", j4TypeFullTransform);
    auto* manager = b.Exact<j4AnimationManager>("Rirezi", j4TypeAnimationManager);
    // The clip controller exists only if the manager was found; otherwise ok is already false and
    // the load fails below.
    if (manager != nullptr) {
        anim_ = std::make_unique<GJ4AnimController>(manager, nullptr);
        anim_->ResetClipProgress();
        d.anim = anim_.get();
    }
    d.footprintRight = b.Open("Footprint_Right");
    d.footprintLeft = b.Open("Footprint_Left");
    d.banderillaRight = b.Open("Banderilla_Right");
    d.banderillaLeft = b.Open("Banderilla_Left");
    d.esclavina = b.Open("Esclavina");
    d.swordObject = MakeObject(objects_, b.Open("Espada"));
    // The one optional node here: swordAim may be null after a successful Bind, and IsLoaded does
    // not ask for it.
    d.swordAim = b.Open("Espada_Aim", true);
    d.hat = b.Exact<j4FullTransform>("Montera1", j4TypeFullTransform);
    d.altBody = b.Open("Matojo");
    d.altBodyShader = b.FirstShader("polySurfaceShape6_Orig");
    const char* blends[3] = {"Matador1_778", "Matador1_1450", "Matador1_1158"};
    for (int i = 0; i < 3; ++i) d.blendMeshes[i] = b.Exact<j4BlendMesh>(blends[i], j4TypeBlendMesh);
    // From here on the required pointers are known to be set, which the shader writes below rely
    // on.
    if (!b.ok) return false;

    d.bodyShader->HasTransparency = true;
    d.bodyShader->Transparency = 0.5f;
    d.collisionSet.SetOwner(d.wideCollision);
    d.slideSet.SetOwner(d.wideCollision);

    // The two shadow nodes may be any hierarchy node, so they bypass the Binder's typed lookups
    // and get their own test and message.
    auto* body = b.Find("Torero389");
    auto* hatShadow = b.Find("montera");
    bodyMesh_ = body != nullptr && body->IsA(j4TypeHierarchyBase) ? static_cast<j4HierarchyBase*>(body) : nullptr;
    shadowRoot_ = d.root;
    hatMesh_ = d.hat;
    hatShadow_ = hatShadow != nullptr && hatShadow->IsA(j4TypeHierarchyBase)
                     ? static_cast<j4HierarchyBase*>(hatShadow) : nullptr;
    if (bodyMesh_ == nullptr || hatShadow_ == nullptr) {
        plat::DebugPrintf("DAvezod: a shadow node is missing\n");
        return false;
    }
    return true;
}

// Loads once: a second call on a loaded torero returns true without binding again. A failure after
// binding starts goes through forget, so the caller may try again.
bool DAvezod::Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group)
{
    data_.scene = scene;
    if (loaded_) {
        return true;
    }
    if (scene == nullptr) {
        return false;
    }
    // An explicit group node wins over the name. With neither a node nor a match for the name, the
    // lookups in Bind fail and so does the load.
    j4Base* groupNode = group != nullptr ? group : scene->FindNode(groupName);
    data_.graphRoot = groupNode != nullptr && groupNode->IsA(j4TypeHierarchyBase)
                          ? static_cast<j4HierarchyBase*>(groupNode) : nullptr;
    j4Graph* root = groupNode != nullptr && groupNode->IsA(j4TypeGraph) ? static_cast<j4Graph*>(groupNode) : nullptr;
    // The search takes one of two forms: inside the graph itself with no group name, or by group
    // name with no graph when the node is not a j4Graph.
    const bool bound = Bind(scene, root != nullptr ? nullptr : groupName, root);
    // Nothing half-bound stays: a retry starts afresh.
    auto forget = [this] {
        anim_.reset();
        objects_.clear();
        bodyMesh_ = hatMesh_ = hatShadow_ = nullptr;
        shadowRoot_ = nullptr;
        data_.BuildToreroClipTable();
        data_.states = states_.get();
        return false;
    };
    if (!bound) {
        return forget();
    }
    AddShadowCasters(scene);
    // All eight or none: ids taken by another source fail the load.
    std::size_t registered = 0;
    while (registered < std::size(kEventIds) && RegisterEvent(kEventIds[registered])) ++registered;
    if (registered < std::size(kEventIds)) {
        // The loop stopped at the first refused id, so registered is its index. If index 3 is
        // refused, 0x200004 is printed and indices 2, 1 and 0 are given back, leaving the other
        // source's id alone.
        plat::DebugPrintf("DAvezod: event id 0x%X is taken\n", kEventIds[registered]);
        while (registered > 0) UnregisterEvent(kEventIds[--registered]);
        // This must come before forget, which clears the mesh pointers and the sword object that
        // the removal needs.
        RemoveShadowCasters(scene);
        return forget();
    }
    eventsRegistered_ = true;
    loaded_ = true;
    return true;
}

// Asks for more than a successful Load: the clock, sounds, bull node, barriers and burladeros must
// have been supplied, and the tool must have its model. It is false in phases 0 and 1, which have
// no controller.
bool DAvezod::IsLoaded()
{
    const DAvezodData& d = data_;
    bool blends = true;
    for (auto* m : d.blendMeshes) blends = blends && m != nullptr;
    return controller_ && loaded_ && d.root && d.rootObject && d.bodyObject && d.wideCollision && d.neckObject &&
           d.bodyShader && d.anim && d.footprintRight && d.footprintLeft && d.banderillaRight &&
           d.banderillaLeft && d.esclavina && d.swordObject && d.hat && d.altBody && d.altBodyShader &&
           d.graphRoot && d.source && d.sounds && d.clock && d.burladeros && d.bullNode && d.ringObstacle &&
           d.walkRecords && d.runRecords && d.turnRecords && tool_ && tool_->IsLoaded() && blends;
}

bool DAvezod::OnAction(const GInputLogicEvent& event, int)
{
    // The cast selects the controller's GEvent overload. The result is false whether or not a
    // controller was there to receive the event.
    if (controller_) controller_->Notify(static_cast<const GEvent&>(event));
    return false;
}

bool DAvezod::AddObstacle(GJ4ObjBase* object)
{
    // Obstacles go into collisionSet alone; slideSet has the same owner but is not touched here.
    return object != nullptr && data_.collisionSet.AddObstacle(object);
}

void DAvezod::SetClock(GBaseTime* clock)
{
    data_.clock = clock;
    // The elapsed time is read once and discarded before Update starts taking its milliseconds
    // from this clock.
    if (clock != nullptr) clock->GetElapsed();
}

void DAvezod::SetTimeScale(float scale)
{
    data_.timeScale = scale;
}

void DAvezod::Update()
{
    // A time scale of 0 or not finite counts as 1.
    float scale = data_.timeScale;
    if (!std::isfinite(scale) || scale == 0.0f) scale = 1.0f;
    const float ms = data_.clock != nullptr ? static_cast<float>(data_.clock->GetElapsed()) : 0.0f;
    // Milliseconds become seconds and are divided by the scale, so a smaller scale gives a longer
    // step: 20 ms at scale 0.5 gives 0.04, at scale 2 it gives 0.01. Without a clock the step is
    // 0.
    data_.frameStep = ms * 0.001f / scale;
    if (!controller_) {
        return;  // phases 0 and 1: only the frame step
    }
    controller_->Update();
    if (data_.neckReturning && data_.neckObject != nullptr) {
        j4Transform* neck = data_.neckObject->GetNode();
        // Turns the neck toward zero rotation by at most what stabilizeSpeed and this frame's step
        // allow. The flag clears on an exact comparison with zero, so it counts on the step
        // landing on the target and not merely near it.
        const Vector3D next = StepTowardPoint(neck->Rotate, Vector3D::Zero, data_.stabilizeSpeed, data_.frameStep);
        neck->SetRotate(next);
        if (next.x == 0.0f && next.y == 0.0f && next.z == 0.0f) data_.neckReturning = 0;
    }
    if (data_.toolUpdate && tool_) {
        // Set before the tool updates, and after the controller has run, so the tool works with
        // this frame's pase state and not the last one's.
        tool_->SetPlaceBetweenHands(data_.paseInProgress != 0);
        tool_->Update();
    }
    // The camera keeps the torero's follow distance whatever the modes set.
    if (data_.follower != nullptr) data_.follower->MoveSpeed = kFollowDistance;
}

void DAvezod::SetSoundManager(GSoundManager* manager)
{
    data_.sounds = manager;
    // Unload releases the same id through the stored manager. A null manager is accepted, but
    // IsLoaded then stays false.
    if (manager != nullptr) manager->LoadSound(kSoundId, false, false, 6);
}

void DAvezod::DropController()
{
    // The state leaves first (slow motion, the corrida's flags), before
    // anything it might touch is freed.
    if (controller_) controller_->ExitState();
    controller_.reset();
    // A shelter walk may still hold the tool as its second model.
    if (states_) states_->autoState.SetSecondController(nullptr, nullptr);
    // Hidden while the tool can still be reached; after the reset this class has no way to its
    // nodes. data_.tool is a raw copy and must be cleared along with it.
    if (tool_) tool_->SetVisible(false);
    tool_.reset();
    data_.tool = nullptr;
}

void DAvezod::Unload()
{
    // The current state leaves before anything else is freed.
    DropController();
    if (data_.sounds != nullptr) data_.sounds->UnloadSound(kSoundId);
    // Has to run before objects_ is cleared and the mesh pointers are nulled, or the removal would
    // find nothing to match and leave the casters in the graph. The tool is already gone, so this
    // concerns the torero's own pairs.
    RemoveShadowCasters(data_.scene);
    anim_.reset();
    objects_.clear();
    // The flag keeps a torero whose registration was refused from unregistering ids held by
    // another source.
    if (eventsRegistered_) {
        for (std::uint32_t id : kEventIds) UnregisterEvent(id);
        eventsRegistered_ = false;
    }
    loaded_ = false;
    bodyMesh_ = hatMesh_ = hatShadow_ = nullptr;
    shadowRoot_ = nullptr;
    data_.BuildToreroClipTable();
    data_.states = states_.get();
}

void DAvezod::ApplyParams(const DAvezodParamTable& table, std::size_t first, std::size_t last)
{
    data_.ApplyParams(table, first, last);
}

int DAvezod::TakeHit()
{
    // Without a controller, in phases 0 and 1, a hit costs no life and returns 0. Otherwise the
    // controller gets the cogida first, and the result is what LoseLife returns.
    if (!controller_) {
        return 0;
    }
    controller_->SendCogida();
    return data_.LoseLife();
}

void DAvezod::ReturnToIdle(std::uint8_t flag)
{
    if (controller_) controller_->ReturnToIdle(flag);
}

// Swaps controller, tool, clips and movement records for those of the tercio. The new tool has no
// model until LoadTrasto is called. An unknown number drops the old controller and tool, hides the
// torero and returns false.
bool DAvezod::SetTercio(int tercio)
{
    // Asking for the current phase keeps the running controller and its loaded tool. The sign test
    // comes first because a negative number would turn into a large unsigned one in the cast.
    if (tercio >= 0 && static_cast<std::uint32_t>(tercio) == phase_) {
        return true;
    }
    // The old state must leave while phase_ and the current move and idle states are still its
    // own, so this precedes every assignment below.
    DropController();
    phase_ = static_cast<std::uint32_t>(tercio);
    data_.phase = phase_;
    DAvezodStates& s = *states_;
    DAvezodRecords& r = data_.records;
    bool result = true;
    switch (tercio) {
    case 0:
    case 1:
        break;
    case 2: {
        s.currentMove = &s.move1;
        s.currentIdle = &s.noMove1;
        controller_ = std::make_unique<DUdizazOZ1>(s, &data_);
        data_.neutralNames = r.capoteNeutral.data();
        data_.neutralClip = r.capoteNeutral[0];
        data_.walkRecords = &r.walkCapote;
        data_.runRecords = &r.runCapote;
        data_.turnRecords = &r.turn;
        if (data_.follower) data_.follower->ResetTransition();
        auto capote = std::make_unique<GCapote>();
        capote->SetHandOffset(data_.trapoDist);
        // The tool receives the address of the step, not its value, so it sees what Update writes
        // each frame. data_ is declared before tool_ and so outlives it.
        capote->SetFrameStep(&data_.frameStep);
        capote->SetLocatorSpeed(data_.locatorSpeed);
        tool_ = std::move(capote);
        break;
    }
    case 3: {
        s.currentMove = &s.move2;
        s.currentIdle = &s.noMove2;
        controller_ = std::make_unique<DUdizazOZ2>(s, &data_);
        data_.neutralClip = "Banderillas_Neutro";
        data_.walkRecords = &r.walkBanderillas;
        data_.runRecords = &r.runBanderillas;
        data_.turnRecords = &r.turn;
        if (data_.follower) data_.follower->ResetTransition();
        auto banderillas = std::make_unique<GBanderillas>();
        banderillas->SetFrameStep(&data_.frameStep);
        tool_ = std::move(banderillas);
        break;
    }
    case 4: {
        s.currentMove = &s.move3;
        s.currentIdle = &s.noMove3;
        controller_ = std::make_unique<DUdizazOZ3>(s, &data_);
        data_.walkRecords = &r.walkMuletaRight;
        data_.runRecords = &r.runMuletaRight;
        data_.neutralClip = "Banderillas_Neutro";
        data_.turnRecords = &r.turn;
        if (data_.follower) data_.follower->SetAlongLine(true);
        auto muleta = std::make_unique<GMuleta>();
        muleta->SetHandOffset(data_.trapoDist);
        muleta->SetFrameStep(&data_.frameStep);
        muleta->SetLocatorSpeed(data_.locatorSpeed);
        tool_ = std::move(muleta);
        break;
    }
    default:
        result = false;
        break;
    }
    data_.tool = tool_.get();
    // A new controller starts with no cite, pase or collision under way and with cites and pases
    // allowed. Phases 0 and 1 skip this and keep the earlier values.
    if (controller_) {
        data_.bullAttacking = data_.neckReturning = data_.citeInProgress = data_.paseInProgress = 0;
        data_.runningDisabled = data_.colliding = data_.adornoCredit = data_.banderillasPlaced = 0;
        data_.blinkTimer = 0.0f;
        data_.citeAllowed = data_.paseAllowed = data_.barreraTest = data_.toolUpdate = 1;
        if (tool_) tool_->SetAnchor(data_.root);
    }
    SetVisible(result);
    return result;
}

void DAvezod::SetNodeVisible(j4HierarchyBase* node, bool visible)
{
    if (node != nullptr) node->Visible = visible ? 1 : 0;
}

void DAvezod::SetVisible(bool f)
{
    DAvezodData& d = data_;
    j4HierarchyBase* sword = d.swordObject ? d.swordObject->GetNode() : nullptr;
    // Entries given as f follow the argument, while the true and false ones are fixed by the
    // phase. In phase 4, for example, the sword follows f and the hat is off either way.
    auto show = [&](bool esclavina, bool swordOn, bool banderillas, bool hat) {
        SetNodeVisible(d.esclavina, esclavina);
        SetNodeVisible(sword, swordOn);
        SetNodeVisible(d.banderillaRight, banderillas);
        SetNodeVisible(d.banderillaLeft, banderillas);
        SetNodeVisible(d.hat, hat);
    };
    switch (phase_) {
    case 0: show(f, f, f, f); RemoveShadowCasters(d.scene); break;
    // Phase 1 leaves the shadow casters as they are; the other phases add or remove them.
    case 1: show(f, false, false, true); break;
    case 2: show(false, false, false, true); AddShadowCasters(d.scene); break;
    case 3: show(false, false, true, true); AddShadowCasters(d.scene); break;
    case 4: show(false, f, false, false); AddShadowCasters(d.scene); break;
    default: show(false, false, false, false); RemoveShadowCasters(d.scene); break;
    }
    j4HierarchyBase* body = d.bodyObject ? d.bodyObject->GetNode() : nullptr;
    // Runs after the phase table so that it can override the hat. SetAlternativeBody just stores
    // the flag, so a change of body shows at the next SetVisible.
    if (d.useAltBody) {
        SetNodeVisible(d.hat, false);
        SetNodeVisible(body, false);
        SetNodeVisible(d.altBody, f);
    } else {
        SetNodeVisible(d.altBody, false);
        SetNodeVisible(body, f);
    }
    // Collision nodes are hidden whatever the phase or argument.
    if (d.wideCollision) SetNodeVisible(d.wideCollision->GetNode(), false);
    for (GJ4ObjBase* c : d.collisions) SetNodeVisible(c->GetNode(), false);
}

bool DAvezod::RemoveShadowCasters(GJ4Scene* scene)
{
    GJ4ShadowSceneGraph* g = scene != nullptr ? scene->graph : nullptr;
    // The same test as in AddShadowCasters, so whatever could be added can be removed. The tool's
    // casters are handled separately below, even when the torero's own nodes are unbound.
    if (g != nullptr && bodyMesh_ && shadowRoot_ && hatMesh_ && hatShadow_ && data_.swordObject) {
        g->RemoveShadow(bodyMesh_, shadowRoot_);
        g->RemoveShadow(hatMesh_, hatShadow_);
        g->RemoveShadow(data_.swordObject->GetNode(), data_.swordObject->GetNode());
    }
    if (tool_) tool_->RemoveShadowCasters(scene);
    return true;
}

bool DAvezod::AddShadowCasters(GJ4Scene* scene)
{
    GJ4ShadowSceneGraph* g = scene != nullptr ? scene->graph : nullptr;
    if (g == nullptr || !bodyMesh_ || !shadowRoot_ || !hatMesh_ || !hatShadow_ || !data_.swordObject) {
        return false;
    }
    // Removing first keeps repeated calls, such as one from Load and another from SetVisible, from
    // entering the same pair twice. It takes out the tool's casters too, which the last line adds
    // again.
    RemoveShadowCasters(scene);
    j4HierarchyBase* sword = data_.swordObject->GetNode();
    const std::pair<j4HierarchyBase*, j4HierarchyBase*> pairs[3] = {
        {bodyMesh_, shadowRoot_}, {hatMesh_, hatShadow_}, {sword, sword}};
    for (const auto& [caster, anchor] : pairs) {
        // casters and anchors are parallel lists: an entry's anchor has the same index, so both
        // must grow together.
        g->casters.push_back(caster);
        g->anchors.push_back(anchor);
    }
    return tool_ ? tool_->AddShadowCasters(scene) : true;
}

bool DAvezod::LoadTrasto(GJ4Scene* scene, const char* tool, std::uint32_t flags)
{
    return LoadTrastoInto(scene, tool, nullptr, flags);
}

bool DAvezod::LoadTrastoInto(GJ4Scene* scene, const char* tool, j4HierarchyBase* group, std::uint32_t flags)
{
    // The tool comes from SetTercio, so phases 0 and 1 return false here.
    if (!tool_) {
        return false;
    }
    // The capote's file and flags are recorded before loading, so they are kept even if the load
    // fails. Null is stored as an empty string.
    if (phase_ == 2) {
        data_.capoteFile = tool != nullptr ? tool : "";
        data_.capoteFlags = flags;
    }
    // SetTercio set the anchor too, but root may still have been null then if the tercio was
    // chosen before Load.
    tool_->SetAnchor(data_.root);
    const bool loaded = tool_->Load(scene, tool, group);
    // A reload replaces the tool's clip controller (or leaves none): a walk
    // under way must not keep playing on the old one.
    if (states_) states_->autoState.SetSecondController(tool_->GetAnimController(), tool_.get());
    if (!loaded) {
        return false;
    }
    tool_->SetVisible(true);
    return true;
}

void DAvezod::SetClipDirectory(const char* folder)
{
    // The clip controller is created by Load; called earlier, this does nothing and the folder is
    // not remembered.
    if (anim_) {
        anim_->SetClipDirectory(folder);
        anim_->SetRootMotionNode(data_.root);
    }
}

void DAvezod::SetTrastoClipDirectory(const char* path)
{
    if (phase_ == 2) data_.capoteClipFolder = path != nullptr ? path : "";
    if (tool_) tool_->SetClipDirectory(path);
}

bool DAvezod::LoadClip(const char* name)
{
    // Both loads run before the results are combined, so a clip missing for the torero is still
    // loaded for the tool. True needs both, hence false whenever there is no tool.
    const bool own = anim_ && anim_->LoadClip(name);
    const bool tool = tool_ && tool_->LoadClip(name);
    return own && tool;
}

void DAvezod::PreloadClips()
{
    for (const char* name : kPreload) LoadClip(name);
}

void DAvezod::SetBlendWeights(const std::vector<float>& weights)
{
    for (j4BlendMesh* mesh : data_.blendMeshes) {
        if (mesh == nullptr || mesh->WeightArray == nullptr) continue;
        // A mesh with fewer slots than weights is skipped whole, which keeps the copy inside its
        // array. With 4 weights, a mesh of 3 is left alone, while one of 6 gets the first four and
        // keeps its last two.
        if (weights.size() > static_cast<std::size_t>(mesh->WeightCount())) continue;
        for (std::size_t i = 0; i < weights.size(); ++i) mesh->WeightArray[i] = weights[i];
    }
}

void DAvezod::SetBull(GInterfaceBull* bull, j4Transform* bullNode, j4Transform* shouldersNode)
{
    data_.bull = bull;
    data_.bullNode = bullNode;
    data_.bullShoulders = shouldersNode;
}

void DAvezod::PlaceAt(j4Transform* origin)
{
    if (origin == nullptr || data_.root == nullptr) return;
    // Copies the origin's own translation and rotation, without its scale or any parent's
    // transform.
    data_.root->SetTranslate(origin->Translate);
    data_.root->SetRotate(origin->Rotate);
}

bool DAvezod::ObserveBullEvents()
{
    return controller_ ? controller_->ObserveBullEvents() : false;
}

bool DAvezod::StopObservingBullEvents()
{
    return controller_ ? controller_->StopObservingBullEvents() : false;
}

bool DAvezod::Freeze()
{
    data_.frozen = 1;
    // Without a tool, only the frozen flag changes. The graph is marked only when graphRoot is
    // really a j4Graph, since Load also accepts other hierarchy nodes.
    if (data_.graphRoot != nullptr && tool_) {
        if (data_.graphRoot->IsA(j4TypeGraph)) static_cast<j4Graph*>(data_.graphRoot)->Frozen = true;
        tool_->Freeze();
    }
    return true;
}

bool DAvezod::Unfreeze()
{
    data_.frozen = 0;
    if (data_.graphRoot != nullptr && tool_) {
        if (data_.graphRoot->IsA(j4TypeGraph)) static_cast<j4Graph*>(data_.graphRoot)->Frozen = false;
        tool_->Unfreeze();
    }
    return true;
}

j4Transform* DAvezod::GetFootprintNode(int index)
{
    return index == 0 ? data_.footprintLeft : index == 1 ? data_.footprintRight : nullptr;
}

GJ4ObjBase* DAvezod::GetClothLocator()
{
    // The cast gives null both for no tool and for a tool that is not a GTrapo, so callers must
    // expect null outside the cloth tercios.
    GTrapo* cloth = dynamic_cast<GTrapo*>(tool_.get());
    return cloth != nullptr ? cloth->GetLocator() : nullptr;
}

j4Transform* DAvezod::GetClothNode()
{
    GTrapo* cloth = dynamic_cast<GTrapo*>(tool_.get());
    return cloth != nullptr ? cloth->GetClothNode() : nullptr;
}

namespace {

j4Texture* BaseTextureOf(j4Shader* shader)
{
    if (shader == nullptr) {
        return nullptr;
    }
    // Uses find because operator[] would insert an empty base map entry into a shader that is
    // merely being read.
    const auto entry = shader->TextureMaps.find(j4Shader::BaseMap);
    j4Base* node = entry != shader->TextureMaps.end() ? entry->second.Texture.Get() : nullptr;
    return node != nullptr && node->IsA(j4TypeTexture) ? static_cast<j4Texture*>(node) : nullptr;
}

}  // namespace

j4Texture* DAvezod::GetBodyTexture()
{
    return BaseTextureOf(data_.bodyShader);
}

j4Texture* DAvezod::SetBodyTexture(j4Texture* texture)
{
    j4Shader* shader = data_.useAltBody ? data_.altBodyShader : data_.bodyShader;
    if (texture == nullptr || shader == nullptr) {
        return nullptr;
    }
    // Must be read before the assignment overwrites it. It is null if the shader had no base
    // texture, so a null result does not by itself mean that nothing was changed.
    j4Texture* previous = BaseTextureOf(shader);
    shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture);
    shader->Compile();
    return previous;
}
