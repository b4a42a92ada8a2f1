/*
 * Assembles the picador from the nodes of a scene group and runs him each frame. Load registers
 * the picador events, binds the nodes, builds the clip controllers and the state controller, then
 * puts him home and adds his shadows; a failure is undone through Release. Nodes, raw pointers and
 * per-frame values sit in one data_ block that the controller and its states share. Update does
 * nothing until the setters have also supplied clock, bull node, barrier, follower and sounds, and
 * it reaches the controller only after Restore or Unfreeze has cleared the frozen flag that Load
 * sets.
 */
#include "game/torero/GPicador.h"

#include <cmath>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "framework/GBaseTime.h"
#include "framework/GInputLogic.h"
#include "framework/GSubject.h"
#include "game/corrida/GInterfaceBull.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/GPicadorAI.h"
#include "platform/debug.h"

namespace {

// Looks nodes up in the picador's group; the first missing node or wrong
// type ends the required part and is named once.
class Binder {
public:
    Binder(GJ4Scene* scene, const char* group, j4Graph* root) : scene_(scene), group_(group), root_(root) {}

    j4Base* Find(const char* name) { return scene_->FindNodeInGroup(name, group_, root_); }
    template <class T>
    T* Exact(const char* name, std::uint8_t id) {
        // After the first failure the remaining required lookups return null at once, so Bind can
        // run straight through its list and test ok at the end instead of after each node.
        if (!ok) return nullptr;
        j4Base* node = Find(name);
        if (node == nullptr || node->GetTypeId() != id) {
            plat::DebugPrintf("GPicador: node \"%s\" is missing or of another type\n", name);
            ok = false;
            return nullptr;
        }
        return static_cast<T*>(node);
    }
    // A miss leaves ok untouched, so Load can still succeed; but IsLoaded asks for the legs and
    // both meshes, and without them Update does nothing.
    j4Transform* Optional(const char* name) {
        j4Base* node = Find(name);
        return node != nullptr && node->IsA(j4TypeTransform) ? static_cast<j4Transform*>(node) : nullptr;
    }
    j4HierarchyBase* OptionalMesh(const char* name) {
        j4Base* node = Find(name);
        return node != nullptr && node->IsA(j4TypeHierarchyBase) ? static_cast<j4HierarchyBase*>(node) : nullptr;
    }
    bool ok = true;

private:
    GJ4Scene* scene_;
    const char* group_;
    j4Graph* root_;
};

}  // namespace

GPicador::GPicador() = default;

GPicador::~GPicador() { GPicador::Unload(); }

// The vector owns the wrapper and callers keep the raw pointer. It stays valid when the vector
// grows, because only the unique_ptrs move, and dies when Release clears objects_. A null node
// gives a null wrapper, which lets Bind pass failed lookups straight in.
GJ4ObjBase* MakePicadorObject(std::vector<std::unique_ptr<GJ4ObjBase>>& objects, j4Transform* node) {
    if (node == nullptr) return nullptr;
    objects.push_back(std::make_unique<GJ4ObjBase>(node));
    return objects.back().get();
}

bool GPicador::Bind(GJ4Scene* scene, const char* group, j4HierarchyBase* root) {
    j4Graph* graph = root != nullptr && root->IsA(j4TypeGraph) ? static_cast<j4Graph*>(root) : nullptr;
    // With a graph as root the search is tied to that graph and the group name is dropped;
    // otherwise it goes by group name with no root.
    Binder b(scene, graph != nullptr ? nullptr : group, graph);
    GPicadorData& d = data_;
    auto transform = [&](const char* name) { return b.Exact<j4Transform>(name, j4TypeTransform); };
    auto full = [&](const char* name) { return b.Exact<j4Transform>(name, j4TypeFullTransform); };
    d.mainNode = transform("Picador_Main");
    d.mainObject = MakePicadorObject(objects_, d.mainNode);
    d.riderNode = transform("Picador");
    d.riderObject = MakePicadorObject(objects_, d.riderNode);
    d.aimPitchNode = transform("Vara_AimX");
    d.aimYawNode = transform("Vara_AimY");
    d.aimNode = transform("Picador_Aim");
    if (d.aimNode != nullptr) {
        Vector3D t = d.aimNode->Translate;
        t.x -= 0.5f;
        d.aimNode->SetTranslate(t);
        // Release adds the 0.5 back only when this flag is set, so binding the same scene nodes
        // again does not shift the aim node twice.
        aimShifted_ = true;
    }
    d.cameraRefNode = transform("Static_Camera_Ref");
    d.lanceNode = transform("Rotate_Vara");
    d.lanceTargetNode = transform("Vara_Target");
    if (d.lanceTargetNode != nullptr) d.lanceTargetNode->Visible = 0;
    d.wideCollision = MakePicadorObject(objects_, full("Picador_Collision_Wide"));
    if (d.wideCollision != nullptr) d.movementSet.SetOwner(d.wideCollision);
    d.narrowCollision = MakePicadorObject(objects_, full("Picador_Collision_Narrow"));
    d.riderSurface = MakePicadorObject(objects_, transform("Picador_Surface"));
    d.horseSurface = MakePicadorObject(objects_, transform("Horse_Surface"));
    d.lanceTip = MakePicadorObject(objects_, transform("Puya"));
    d.hat = MakePicadorObject(objects_, transform("Sombrero"));
    d.leftStirrup = MakePicadorObject(objects_, full("Cazo_izq"));
    d.rightStirrup = MakePicadorObject(objects_, full("Cazo_der1"));
    if (auto* horse = b.Exact<j4AnimationManager>("Picador_Anim_Caballo", j4TypeAnimationManager)) {
        horseClips_ = std::make_unique<GJ4AnimController>(horse, d.mainNode);
        d.horseClips = horseClips_.get();
    }
    if (auto* rider = b.Exact<j4AnimationManager>("Picador_Anim_Jinete", j4TypeAnimationManager)) {
        riderClips_ = std::make_unique<GJ4AnimController>(rider, nullptr);
        d.riderClips = riderClips_.get();
    }
    // The states keep a pointer to data_, so the controller is made once the required nodes above
    // are in it. noMove is entered right away so that there is a current state from the first
    // Update.
    if (b.ok) {
        controller_ = std::make_unique<GPicadorAI>(&data_);
        d.controller = controller_.get();
        controller_->ChangeState(&controller_->noMove);
        controller_->aim.SetSteps(0.1f, 0.1f, 0.5f, 0.5f);
    }
    static const char* const kLegs[4] = {"Horse_Leg_BL", "Horse_Leg_BR", "Horse_Leg_FL", "Horse_Leg_FR"};
    for (int i = 0; i < 4; ++i) d.legs[i] = b.Optional(kLegs[i]);
    d.riderMesh = b.OptionalMesh("Picador300");
    d.horseMesh = b.OptionalMesh("Caballo_Picador_400");
    if (b.ok) {
        j4Base* lod = b.Find("lodGroup1");
        if (lod == nullptr || lod->GetTypeId() != j4TypeLODGroup) {
            plat::DebugPrintf("GPicador: node \"lodGroup1\" is missing or of another type\n");
            b.ok = false;
        } else {
            d.lodGroup = static_cast<j4HierarchyBase*>(lod);
        }
    }
    return b.ok;
}

bool GPicador::Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group) {
    // Set even when he is loaded already: a repeated Load returns true but stops the controller
    // until Restore or Unfreeze.
    frozen_ = 1;
    if (data_.loaded != 0) return true;
    if (scene == nullptr) {
        plat::DebugPrintf("GPicador: no scene to load from\n");
        return false;
    }
    data_.cameraNode = scene->GetCamera();
    events_ = std::make_unique<GSubject>();
    for (std::uint32_t id = PICADOR_SALIDA_DONE; id <= PICADOR_PICA_MISSED; ++id) {
        if (!events_->RegisterEvent(id)) {
            plat::DebugPrintf("GPicador: event id 0x%X is taken\n", id);
            Release();
            return false;
        }
    }
    data_.events = events_.get();
    if (group != nullptr) {
        data_.rootNode = group;
    } else if (j4Base* found = scene->FindNode(groupName); found != nullptr && found->IsA(j4TypeHierarchyBase)) {
        data_.rootNode = static_cast<j4HierarchyBase*>(found);
    }
    if (!Bind(scene, groupName, group)) {
        // Nothing half-bound stays: a retry starts afresh and can register.
        Release();
        return false;
    }
    data_.shadowGraph = scene->graph;
    ReturnHome(data_);
    AddShadows(data_);
    data_.loaded = 1;
    return true;
}

bool GPicador::IsLoaded() {
    const GPicadorData& d = data_;
    if (d.loaded == 0 || d.controller == nullptr) return false;
    for (const void* p : {static_cast<const void*>(d.mainNode), static_cast<const void*>(d.riderNode),
                          static_cast<const void*>(d.aimPitchNode), static_cast<const void*>(d.aimYawNode),
                          static_cast<const void*>(d.aimNode), static_cast<const void*>(d.lanceNode),
                          static_cast<const void*>(d.lanceTargetNode), static_cast<const void*>(d.barrierNode),
                          static_cast<const void*>(d.cameraRefNode), static_cast<const void*>(d.horseMesh),
                          static_cast<const void*>(d.riderMesh), static_cast<const void*>(d.wideCollision),
                          static_cast<const void*>(d.narrowCollision), static_cast<const void*>(d.horseClips),
                          static_cast<const void*>(d.riderClips), static_cast<const void*>(d.mainObject),
                          static_cast<const void*>(d.riderObject), static_cast<const void*>(d.bullNode),
                          static_cast<const void*>(d.follower), static_cast<const void*>(d.sounds),
                          static_cast<const void*>(d.clock), static_cast<const void*>(d.lodGroup),
                          static_cast<const void*>(d.shadowGraph), static_cast<const void*>(d.rootNode),
                          static_cast<const void*>(d.cameraNode)}) {
        if (p == nullptr) return false;
    }
    for (j4Transform* leg : d.legs)
        if (leg == nullptr) return false;
    // Home can be given in two ways: a home node alone, or a bull ring together with an exit node,
    // from which ReturnHome finds the spot.
    return (d.bullRing != nullptr && d.exitNode != nullptr) || d.homeNode != nullptr;
}

bool GPicador::OnAction(const GInputLogicEvent& event, int) {
    if (controller_) controller_->Notify(event);
    return true;
}

// Obstacles go into both sets: one limits his walking, the other is what the lance's aim can hit.
// AddSecondaryObstacle feeds only the second, so those do not stop his walk.
bool GPicador::AddObstacle(GJ4ObjBase* object) {
    data_.movementSet.AddObstacle(object);
    data_.lanceSet.AddObstacle(object);
    return true;
}

bool GPicador::AddSecondaryObstacle(GJ4ObjBase* object) {
    data_.lanceSet.AddObstacle(object);
    return true;
}

void GPicador::Update() {
    if (!IsLoaded()) return;
    float scale = data_.timeScale;
    // A scale that is zero or not finite counts as 1, which keeps frameStep usable. An elapsed 20
    // gives 0.02 at scale 1 and 0.01 at scale 2.
    if (!std::isfinite(scale) || scale == 0.0f) scale = 1.0f;
    data_.frameStep = static_cast<float>(data_.clock->GetElapsed()) / (scale * 1000.0f);
    if (frozen_ == 0) controller_->Update();
}

// The order matters. Shadows, camera and aim node are put back while data_ still points at them,
// and the current state leaves while its clips and events exist. The pointers to events, clips and
// controller are cleared before their owners are destroyed, and Reset comes last. This also runs
// on a half-finished Load and from the destructor, so the steps check for null.
void GPicador::Release() {
    RemoveShadows(data_);
    NarrowCamera(data_);
    if (controller_) controller_->ExitCurrent();
    if (aimShifted_ && data_.aimNode != nullptr) {
        Vector3D t = data_.aimNode->Translate;
        t.x += 0.5f;
        data_.aimNode->SetTranslate(t);
    }
    aimShifted_ = false;
    data_.events = nullptr;
    events_.reset();
    data_.horseClips = data_.riderClips = nullptr;
    horseClips_.reset();
    riderClips_.reset();
    data_.controller = nullptr;
    controller_.reset();
    // The owner is the wide collision wrapper, which lives in objects_, so the set lets go of it
    // before the wrappers are destroyed.
    data_.movementSet.SetOwner(nullptr);
    objects_.clear();
    data_.loaded = 0;
    data_.pendingResult.reset();
    data_.Reset();
}

void GPicador::Unload() { Release(); }

void GPicador::SetClock(GBaseTime* clock) {
    data_.clock = clock;
    if (clock != nullptr) clock->GetElapsed();
}

void GPicador::SetClipDirectory(const char* folder) {
    if (!horseClips_ || !riderClips_ || folder == nullptr) return;
    horseClips_->SetClipDirectory(folder);
    riderClips_->SetClipDirectory(folder);
}

void GPicador::SetExitPlace(GJ4ObjBase* place) { SetExitNode(place != nullptr ? place->GetNode() : nullptr); }

void GPicador::SetBarrierObject(GJ4ObjBase* barrier) {
    SetBarrierNode(barrier != nullptr ? barrier->GetNode() : nullptr);
}

void GPicador::SetBull(GInterfaceBull* bull) {
    data_.bull = bull;
    data_.bullNode = bull != nullptr ? bull->GetNode() : nullptr;
}

bool GPicador::ObserveBullEvents() { return controller_ ? controller_->ObserveBullEvents() : false; }

// Restore runs first, so salida is entered with him visible and unfrozen; otherwise Update would
// not reach the new state.
void GPicador::StartSalida() {
    Restore();
    if (controller_) controller_->ChangeState(&controller_->salida);
}

void GPicador::Restore() {
    FreezeGraph(data_, false);
    frozen_ = 0;
    ReturnHome(data_);
    SetPartsVisible(data_, true);
}

void GPicador::ReturnToIdle() {
    if (controller_) controller_->ChangeState(&controller_->noMove);
}

// Two switches go together: the graph's own flag, which is set only when the root node is a
// j4Graph, and frozen_, which keeps Update from the controller whatever the root is.
bool GPicador::Freeze() {
    FreezeGraph(data_, true);
    frozen_ = 1;
    return true;
}

bool GPicador::Unfreeze() {
    FreezeGraph(data_, false);
    frozen_ = 0;
    return true;
}

j4Transform* GPicador::GetHorseLegNode(int index) {
    return index >= 0 && index < 4 ? data_.legs[static_cast<std::size_t>(index)] : nullptr;
}
