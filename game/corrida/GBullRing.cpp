/*
 * Binds the ring's scene nodes by name, then runs its people, gates and camera moves. The setters
 * must supply data path, application, viewport, camera and sound manager before Load(), which
 * hands most of them to the audience, president and band it creates. AnimateGate() starts the
 * clips and leaves a code in pendingGate_; Update() polls the gatekeeper's clip and sends that
 * code as an event once the clip has stopped. Unload(bool) drops the nodes and the setters'
 * pointers, but can keep the actors, which the next Load() then points at the new meshes.
 */
#include "game/corrida/GBullRing.h"

#include <cstdio>
#include <cstring>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4Mesh.h"
#include "framework/GApplication.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GPresident.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4CustomElements.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Texture.h"
#include "platform/debug.h"

namespace {

constexpr const char* kGroup = "BULLRING";
// The position is the index into gateControllers_: 0 is the gatekeeper, 1 and 2 are the gates
// under their public ids, so this order must match AnimateGate().
constexpr const char* kGateNames[3] = {"Torilero", "Toriles", "Caballos"};
// Load() puts these in camera slots 4, 5 and 6. RequestOrchestra() relies on 4, RequestPresident()
// on 5 and the camera's starting position on 6.
constexpr const char* kCameraPlaces[3] = {"Camera_Orchestra_Pos", "Camera_President_Pos", "Camera_Torero_Pos"};

}  // namespace

// The generator is kept by reference and passed on to the audience and the band, so it must
// outlive the ring.
GBullRing::GBullRing(plat::Rand15Generator& random) : random_(random) {}

GBullRing::~GBullRing()
{
    // The overload with the flag does the releasing; Unload() without argument has an empty body
    // in this class.
    Unload(true);
}

bool GBullRing::SetDataPath(GDataPath* dataPath)
{
    if (dataPath == nullptr) {
        return false;
    }
    dataPath_ = dataPath;
    return true;
}

bool GBullRing::SetApplication(GApplicationCommon* application)
{
    if (application == nullptr) {
        return false;
    }
    application_ = application;
    return true;
}

bool GBullRing::SetCloseUpViewport(GJ4Viewport* viewport)
{
    closeUpViewport_ = viewport;
    return true;
}

bool GBullRing::SetCameraObject(GJ4ObjBase* camera)
{
    camera_ = camera;
    return true;
}

// A finished Load() is not enough: the viewport and camera setters accept null, and clearing
// either one turns the answer to false.
bool GBullRing::IsLoaded()
{
    return dataPath_ && application_ && closeUpViewport_ && camera_ && loaded_;
}

GJ4ObjBase* GBullRing::GetCamera(int index) const
{
    return index >= 0 && index < kCameraCount ? cameras_[static_cast<std::size_t>(index)].get() : nullptr;
}

GJ4AnimController* GBullRing::GetGateController(int i) const
{
    return i >= 0 && i < 3 ? gateControllers_[static_cast<std::size_t>(i)].get() : nullptr;
}

// Yields null until Load() has set scene_, so every binding step must come after that assignment.
j4Base* GBullRing::Find(const char* name)
{
    j4Base* node = scene_ ? scene_->FindGroupMember(name, kGroup) : nullptr;
    if (node == nullptr) {
        plat::DebugPrintf("GBullRing: no node %s in %s\n", name, kGroup);
    }
    return node;
}

// The lookup returns the common base, so the type is checked before the static cast. A node of
// another type counts as missing.
std::unique_ptr<GJ4ObjBase> GBullRing::Wrap(const char* name)
{
    j4Base* node = Find(name);
    if (node == nullptr) {
        return nullptr;
    }
    if (!node->IsA(j4TypeTransform)) {
        plat::DebugPrintf("GBullRing: %s is no transform\n", name);
        return nullptr;
    }
    return std::make_unique<GJ4ObjBase>(static_cast<j4Transform*>(node));
}

// A missing node passes through the cast as null, so callers need one test for both a missing node
// and one of the wrong type.
j4Mesh* GBullRing::FindMesh(const char* name)
{
    j4Base* node = Find(name);
    if (node != nullptr && !node->IsA(j4TypeMesh)) {
        plat::DebugPrintf("GBullRing: %s is no mesh\n", name);
        return nullptr;
    }
    return static_cast<j4Mesh*>(node);
}

// Each actor is either created and loaded, or, if it survived Unload(false), only given its new
// mesh.
bool GBullRing::BindPeople(GJ4Scene* scene)
{
    (void)scene;
    GBaseTime* baseTime = application_ ? application_->GetBaseTime() : nullptr;

    people_ = FindMesh("People_1Shape");
    if (people_ == nullptr) {
        return false;
    }
    // Both tests matter. loadedBefore_ stays true after Unload(true), which has deleted the
    // audience; and after a first Load() that failed halfway it is still false, so a half-prepared
    // audience is built anew.
    if (loadedBefore_ && audience_) {
        audience_->SetTarget(people_);
    } else {
        audience_ = std::make_unique<GAudience>(random_);
        if (!audience_->SetPeople(people_) || !audience_->SetDataPath(dataPath_)) {
            return false;
        }
        // The sound manager is handed over only on this path, so it must be set before the Load()
        // that creates the audience.
        audience_->SetSoundManager(soundManager_);
        if (!audience_->Load(baseTime)) {
            return false;
        }
    }

    presidentShape_ = FindMesh("PresidenteShape");
    if (presidentShape_ == nullptr) {
        return false;
    }
    if (loadedBefore_ && president_) {
        president_->SetTarget(presidentShape_);
    } else {
        president_ = std::make_unique<GPresident>();
        if (!president_->SetShape(presidentShape_) || !president_->SetDataPath(dataPath_) ||
            !president_->Load(closeUpViewport_, baseTime)) {
            return false;
        }
    }

    orchestraShape_ = FindMesh("OrchestraShape");
    if (orchestraShape_ == nullptr) {
        return false;
    }
    if (loadedBefore_ && orchestra_) {
        orchestra_->SetTarget(orchestraShape_);
    } else {
        orchestra_ = std::make_unique<GOrchestra>(random_);
        if (!orchestra_->SetShape(orchestraShape_) || !orchestra_->SetDataPath(dataPath_) ||
            !orchestra_->Load(closeUpViewport_, baseTime, soundManager_)) {
            return false;
        }
    }
    return true;
}

// Stops at the first required node that cannot be bound. What was bound by then stays until
// Unload(bool), and loaded_ is set only after the last step.
bool GBullRing::Load(GJ4Scene* scene, const char*, j4HierarchyBase*)
{
    scene_ = scene;
    if (scene_ == nullptr) {
        return false;
    }
    if (!BindPeople(scene)) {
        return false;
    }
    if (!(shadowVolume_ = Wrap("Volume_Shadow"))) {
        return false;
    }
    // The first marker node present decides: with only Category_2 in the group, n = 1 finds
    // nothing and n = 2 sets category_ to 2. Without a marker it stays 0 and loading goes on. The
    // scene is asked directly because Find() would print a line for each absent marker.
    category_ = 0;
    for (int n = 1; n <= 3; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", "Category_", n);
        if (scene_->FindGroupMember(name, kGroup) != nullptr) {
            category_ = n;
            break;
        }
    }
    if (!(toreroOrigin_ = Wrap("Torero_Origen")) || !(bullOrigin_ = Wrap("Bull_Origen")) ||
        !(picadorExit_ = Wrap("Salida_Picador"))) {
        return false;
    }
    // Camera_Tv1 to Camera_Tv4 fill slots 0 to 3, hence n - 1.
    for (int n = 1; n <= 4; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", "Camera_Tv", n);
        if (!(cameras_[static_cast<std::size_t>(n - 1)] = Wrap(name))) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!(cameras_[static_cast<std::size_t>(4 + i)] = Wrap(kCameraPlaces[i]))) {
            return false;
        }
    }
    if (!(sand_ = Wrap("Sand"))) {
        return false;
    }
    if (!(sandShape_ = FindMesh("SandShape"))) {
        return false;
    }
    // A texture still held from an earlier Load() is reused; overwriting the pointer would lose
    // the count that Unload(bool) releases.
    if (sandTexture_ == nullptr) {
        sandTexture_ = new GJ4Texture;
        sandTexture_->BindAttributeTable();
    }
    if (!(burladeros_ = Wrap("Burladeros")) || !(barriers_ = Wrap("Barreras")) ||
        !(barrierCollision_ = Wrap("Barreras_Collision")) || !(bullBarrierCollision_ = Wrap("Barreras_Collision_Bull"))) {
        return false;
    }

    // This mesh is known only by a part of its name, which Find() cannot look up, so the blend
    // meshes are collected and the first match is taken.
    GJ4CustomElements<j4BlendMesh> blendMeshes;
    scene_->ForEachGraph(&blendMeshes);
    picadorOutsideMesh_ = nullptr;
    for (j4BlendMesh* mesh : blendMeshes.Found()) {
        const char* name = mesh->NodeName.Text();
        if (name != nullptr && std::strstr(name, "Picador_Fuera_") != nullptr) {
            picadorOutsideMesh_ = mesh;
            break;
        }
    }
    if (picadorOutsideMesh_ == nullptr) {
        plat::DebugPrintf("GBullRing: no blend mesh Picador_Fuera_\n");
        return false;
    }

    if (!(burladeroMarks_ = Wrap("Burladeros_Marcas"))) {
        return false;
    }
    // Build() appends, so a list that exists is emptied first; otherwise a repeated Load() would
    // hold the old shelters beside the new ones.
    if (burladeroList_) {
        burladeroList_->Clear();
    } else {
        burladeroList_ = std::make_unique<GBurladeroList>();
    }
    if (!burladeroList_->Build(burladeroMarks_->GetNode())) {
        plat::DebugPrintf("GBullRing: no burladero in Burladeros_Marcas\n");
        return false;
    }

    // A scene without a shadow graph is accepted. On a repeated load the earlier ground meshes are
    // cleared before the new ones are added.
    if (GJ4ShadowSceneGraph* shadows = scene_->graph) {
        shadows->ground = sand_->GetNode();
        shadows->occluder = barrierCollision_->GetNode();
        if (loadedBefore_) {
            shadows->ClearGroundMeshes();
        }
        shadows->AddGroundMeshes(burladeros_->GetNode());
        shadows->AddGroundMeshes(barriers_->GetNode());
    }

    for (int i = 0; i < 3; ++i) {
        j4Base* node = Find(kGateNames[i]);
        if (node == nullptr || !node->IsA(j4TypeAnimationManager)) {
            plat::DebugPrintf("GBullRing: %s is no animation manager\n", kGateNames[i]);
            return false;
        }
        gateControllers_[static_cast<std::size_t>(i)] =
            std::make_unique<GJ4AnimController>(static_cast<j4AnimationManager*>(node), nullptr);
    }
    // The marks sit under gate ids 1 and 2, so PlaceGatekeeper() can index with the id itself;
    // slot 0 stays empty.
    if (!(gatekeeper_ = Wrap("Torilero_Main")) || !(gatekeeperMarks_[1] = Wrap("Torilero_Toriles")) ||
        !(gatekeeperMarks_[2] = Wrap("Torilero_Caballos"))) {
        return false;
    }

    // The event id takes one source, so registered_ keeps a repeated Load() from asking for it
    // again.
    if (!registered_) {
        if (!RegisterEvent(kEventBullRing)) {
            plat::DebugPrintf("GBullRing: event 0x2000000 has a source already\n");
            return false;
        }
        registered_ = true;
    }
    // A missing camera does not fail the load, but IsLoaded() stays false until one is set.
    if (camera_ != nullptr) {
        camera_->SetPosition(cameras_[6]->GetPosition(), false);
    }
    loaded_ = true;
    loadedBefore_ = true;
    return true;
}

bool GBullRing::Unload(bool deleteActors)
{
    people_ = nullptr;
    presidentShape_ = nullptr;
    orchestraShape_ = nullptr;
    // With the flag false the actors live on, and BindPeople() gives them the new meshes at the
    // next Load().
    if (deleteActors) {
        if (audience_) {
            audience_->UnloadSounds();
        }
        if (orchestra_) {
            orchestra_->Unload();
        }
        if (president_) {
            president_->Unload();
        }
        audience_.reset();
        orchestra_.reset();
        president_.reset();
    }
    shadowVolume_.reset();
    toreroOrigin_.reset();
    bullOrigin_.reset();
    picadorExit_.reset();
    for (auto& camera : cameras_) {
        camera.reset();
    }
    for (auto& controller : gateControllers_) {
        controller.reset();
    }
    sand_.reset();
    sandShape_ = nullptr;
    if (sandTexture_ != nullptr) {
        // The texture is counted, so the ring gives back its one count instead of deleting it.
        sandTexture_->Release();
        sandTexture_ = nullptr;
    }
    burladeros_.reset();
    burladeroMarks_.reset();
    barriers_.reset();
    barrierCollision_.reset();
    bullBarrierCollision_.reset();
    picadorOutsideMesh_ = nullptr;
    if (burladeroList_) {
        burladeroList_->Clear();
        burladeroList_.reset();
    }
    gatekeeper_.reset();
    for (auto& mark : gatekeeperMarks_) {
        mark.reset();
    }
    // The source is given up in both cases: a ring that is gone, or loaded
    // again, must not keep the id.
    if (registered_) {
        UnregisterEvent(kEventBullRing);
        registered_ = false;
    }
    // A gate animation still running is forgotten here, and its event is not sent.
    pendingGate_ = 0;
    category_ = 0;
    scene_ = nullptr;
    // The setters' pointers go too, so they must all be supplied again before the next Load().
    dataPath_ = nullptr;
    application_ = nullptr;
    soundManager_ = nullptr;
    closeUpViewport_ = nullptr;
    camera_ = nullptr;
    loaded_ = false;
    suspended_ = false;
    sandCircleIndex_ = 1;
    return true;
}

bool GBullRing::SetSuspended(bool suspended)
{
    suspended_ = suspended;
    return true;
}

void GBullRing::PlaceAt(GJ4ObjBase& object, GJ4ObjBase* mark)
{
    object.SetPosition(mark->GetPosition(), false);
    object.SetRotation(mark->GetRotation(), false);
}

bool GBullRing::PlaceGatekeeper(std::int32_t gate)
{
    if (gate != 1 && gate != 2) {
        return false;
    }
    GJ4ObjBase* mark = gatekeeperMarks_[static_cast<std::size_t>(gate)].get();
    if (!gatekeeper_ || mark == nullptr) {
        return false;
    }
    PlaceAt(*gatekeeper_, mark);
    return true;
}

// The gatekeeper and the gate play matching clips side by side. Only one code is held, so a second
// call before the first has been reported replaces it.
bool GBullRing::AnimateGate(std::int32_t gate, bool open)
{
    if (gate != 1 && gate != 2) {
        return false;
    }
    GJ4AnimController* keeper = gateControllers_[0].get();
    GJ4AnimController* gateController = gateControllers_[static_cast<std::size_t>(gate)].get();
    if (keeper == nullptr || gateController == nullptr) {
        return false;
    }
    const char* clip = gate == 1 ? (open ? "Toriles_Abriendo" : "Toriles_Cerrando")
                                 : (open ? "Caballos_Abriendo" : "Caballos_Cerrando");
    // The result is ignored: the gate moves even if the gatekeeper could not be placed.
    PlaceGatekeeper(gate);
    keeper->StartClip(open ? "Torilero_Abriendo" : "Torilero_Cerrando", false);
    // The flag lies above the gate ids, so both fit in one value: opening gate 1 gives 0x101,
    // closing gate 2 gives 2.
    pendingGate_ = static_cast<std::uint32_t>(gate) | (open ? kGateOpened : 0u);
    gateController->StartClip(clip, false);
    return true;
}

void GBullRing::Update()
{
    // Gate reports wait as well: pendingGate_ is kept and looked at again once the ring is
    // resumed.
    if (suspended_) {
        return;
    }
    if (audience_) {
        audience_->Update();
    }
    if (president_) {
        president_->Update();
    }
    if (orchestra_) {
        orchestra_->Update();
    }
    // The end is read from the gatekeeper's clip, not the gate's. A clip that is not found gives
    // index -1, which also guards the null manager, and the code then stays pending.
    if (gateControllers_[0] && pendingGate_ != 0) {
        j4AnimationManager* manager = gateControllers_[0]->GetManager();
        const char* clip = (pendingGate_ & kGateOpened) ? "Torilero_Abriendo" : "Torilero_Cerrando";
        const std::int32_t index = manager ? manager->FindClip(clip) : -1;
        if (index >= 0 && manager->ActiveArray != nullptr && !manager->ActiveArray[index]) {
            // The code is cleared before sending, so a listener may call AnimateGate() from the
            // event without its new code being wiped afterwards.
            const std::uint32_t code = pendingGate_;
            pendingGate_ = 0;
            SendEvent(GBullRingBullFightEvent(this, code));
        }
    }
}

// The camera is moved before the president is checked, so it may have moved even when the result
// is false.
bool GBullRing::RequestPresident(std::int32_t event, bool withCamera)
{
    if (withCamera) {
        if (camera_ == nullptr || !cameras_[5]) {
            return false;
        }
        PlaceAt(*camera_, cameras_[5].get());
    }
    if (!president_) {
        return false;
    }
    president_->SetRequest(event);
    return true;
}

bool GBullRing::RequestOrchestra(std::int32_t event, bool withCamera)
{
    // While the president is busy the camera is left where it is, but the band still gets its
    // request.
    if (withCamera && !(president_ && president_->IsBusy())) {
        if (camera_ == nullptr || !cameras_[4]) {
            return false;
        }
        PlaceAt(*camera_, cameras_[4].get());
    }
    if (!orchestra_) {
        return false;
    }
    orchestra_->SetRequest(event);
    return true;
}

bool GBullRing::LoadSandCircles(const char* archivePath)
{
    if (sandTexture_ == nullptr || sandShape_ == nullptr || archivePath == nullptr) {
        return false;
    }
    // The draw is stored, so later calls use the same circles until the index is set to 0 again. A
    // draw of 7 gives 7 % 3 + 1 = 2 and the entry T_SandCircles_02.TGA.
    if (sandCircleIndex_ == 0) {
        sandCircleIndex_ = random_.Next() % 3 + 1;
    }
    char entry[64];
    std::snprintf(entry, sizeof entry, "%s%02d.TGA", "T_SandCircles_", sandCircleIndex_);
    if (!sandTexture_->LoadFromFile(archivePath, entry, 5, 1)) {
        plat::DebugPrintf("GBullRing: cannot read %s from %s\n", entry, archivePath);
        return false;
    }
    return sandTexture_->AssignToShape(sandShape_);
}
