// The corrida's load list and its load steps. The steps run one at a time on
// the loader's worker while the renderer draws only the loading screen, so
// they may fill the game scene, observe events and register renderables;
// none makes a GL call (texts and the coat go into texture pixels, uploaded
// at their first bind).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4HierarchyBase.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "framework/GApplication.h"
#include "framework/GBaseTime.h"
#include "framework/GFontManager.h"
#include "framework/GImage.h"
#include "framework/GPlatformFactory.h"
#include "framework/GSystem.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GBullBlood.h"
#include "game/corrida/GBullFight.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCeremony.h"
#include "game/corrida/GCorridaRules.h"
#include "game/corrida/GLittleUI.h"
#include "game/corrida/GTercio1.h"
#include "game/corrida/GTercioLate.h"
#include "game/records/GBullRingNames.h"
#include "game/records/GPlayerSetup.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4Model.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Texture.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"

namespace {

using namespace corrida;

// Both viewports must already have a scene when LoadInterface runs: MO_LittleUI.GRF goes into the
// scene of this one and MO_GUI#027.GRF into the overlay's. ShowBullInfo later looks its window
// nodes up in the overlay's scene.
constexpr int kViewportHud = 3;
constexpr int kViewportOverlay = 6;
// The loader draws its screen in the list's first viewport.
constexpr int kLoadingViewport = 0;

// One row of the first load's graph list. The position of a row matters as much as its content,
// because LoadScene stores the graph of job i in graphs_[i].
struct GraphJob {
    std::int32_t category;
    const char* file;  // null: the player set-up's
    // The name under which later steps find the graph: LoadTorero binds "RIREZI", LoadPicador
    // "PICADOR", LoadBull "BULL", and a reload looks for "BULLRING". It is null for the camera
    // graph, whose nodes are looked up by their own names.
    const char* group;
    const char* label;
};

std::string Upper(std::string text)
{
    for (char& c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold for letters outside ASCII.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// The first texture of the shape's first shader, or null.
j4Texture* ShapeTexture(j4Base* shape)
{
    // The type is tested before each downcast here, so a shape that is a light or a transform
    // gives null instead of a wrong pointer.
    if (shape == nullptr || !shape->IsA(j4TypeMesh)) {
        return nullptr;
    }
    j4Mesh* mesh = static_cast<j4Mesh*>(shape);
    if (mesh->Shaders.empty() || mesh->Shaders[0].Get() == nullptr || !mesh->Shaders[0].Get()->IsA(j4TypeShader)) {
        return nullptr;
    }
    j4Shader* shader = static_cast<j4Shader*>(mesh->Shaders[0].Get());
    if (shader->TextureMaps.empty()) {
        return nullptr;
    }
    // The first entry is the first in the container's own order. Its texture may be unset, so the
    // result can still be null after all the checks; MakeInfoLine tests for that.
    return static_cast<j4Texture*>(shader->TextureMaps.begin()->second.Texture.Get());
}

// Passes null through, so that optional objects, such as an empty cameraNodes_ entry, can be
// handed on without a test at each call.
j4Transform* NodeOf(GJ4ObjBase* object)
{
    return object ? object->GetNode() : nullptr;
}

}  // namespace

// Turns a graph's file name into the place its clips are read from. With folder "Toreros\" the
// file "MO_Peon_01.grf" gives the data path of "Toreros\MO_Peon_01.GRF", the archive itself; a
// file "abc.xyz" gives the directory "Clips\abc\" and the folder is not used. A null name, a name
// without a dot or one that is not plain gives an empty string, which callers using a player's
// file must test.
std::string GBullFight::ClipFolderOf(const GDataPath& dataPath, const char* folder, const char* file)
{
    if (file == nullptr) {
        return {};
    }
    const std::string name = file;
    // The first dot counts, not the last: "a.b.grf" has the stem "a" and the extension ".B.GRF",
    // so it takes the Clips branch.
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        return {};
    }
    // The name comes from the player's files: it must stay a plain name.
    const bool plain = name.find("..") == std::string::npos &&
                       std::none_of(name.begin(), name.end(), [](char c) {
                           return c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20;
                       });
    if (!plain) {
        plat::DebugPrintf("GBullFight: \"%s\" is no plain file name\n", file);
        return {};
    }
    // Upper case makes the comparison independent of how the player's file spells the extension.
    // The archive path is then built with the upper-case form too.
    const std::string extension = Upper(name.substr(dot));
    if (extension == ".GRF") {
        return dataPath.MakeDataPath((std::string(folder) + name.substr(0, dot) + extension).c_str());
    }
    return dataPath.MakeDataPath(("Clips\\" + name.substr(0, dot) + "\\").c_str());
}

// Creates a clock from the application's base time and keeps it in actorClocks_; the caller gets a
// plain pointer and must not delete it. The pointer stays good until DropActorClock or the release
// of the list, since the list holds the clock by pointer. Without an application or base time the
// result is null, and the load steps pass that null on.
GBaseTime* GBullFight::MakeActorClock()
{
    GBaseTime* base = application_ ? application_->GetBaseTime() : nullptr;
    if (base == nullptr) {
        return nullptr;
    }
    actorClocks_.emplace_back(base->CreateClock());
    return actorClocks_.back().get();
}

// Finds the clock by its address. Null or a clock that is not in the list is ignored, so a second
// call with the same pointer changes nothing. Whoever still uses the clock must let go of it
// first.
void GBullFight::DropActorClock(GBaseTime* clock)
{
    if (clock == nullptr) {
        return;
    }
    auto found = std::find_if(actorClocks_.begin(), actorClocks_.end(),
                              [clock](const std::unique_ptr<GBaseTime>& held) { return held.get() == clock; });
    if (found != actorClocks_.end()) {
        // Hands the clock to the factory before the entry goes; erasing first would make the
        // unique_ptr delete it directly and bypass the factory.
        ReturnClock(*found);
        actorClocks_.erase(found);
    }
}

// Gives a clock back to the platform factory that destroys it, and leaves the holder empty in
// every case.
void GBullFight::ReturnClock(std::unique_ptr<GBaseTime>& clock)
{
    GPlatformFactory* factory = application_ ? application_->GetPlatformFactory() : nullptr;
    if (clock && factory) {
        factory->DestroyBaseTime(clock.release());
    }
    // After release() the holder is already empty and this does nothing. It matters when there is
    // no factory: the clock is then deleted here.
    clock.reset();
}

// Queues the work; nothing is loaded until the loader runs. A first load queues 14 graphs, the
// step that builds the lasting objects and then the nine shared steps. A reload queues only the
// new bullring graph and the nine steps, keeping what CreateCorrida built before. False means the
// list is incomplete, and LoadScene then clears it.
bool GBullFight::AddLoadJobs(GGameLoader& loader)
{
    if (player_ == nullptr) {
        return false;
    }
    auto addGraph = [&](const GraphJob& row) {
        auto job = std::make_unique<GLoadJob>();
        job->InitGraphJob(row.category, row.file, row.group, row.label);
        return loader.AddJob(std::move(job));
    };
    // Wraps a member function as a callback job, so that a step returning false is logged by its
    // label and reported to the loader. The callback keeps the label as a plain pointer, so it
    // must outlive the job; the string literals used below do.
    auto addStep = [&](bool (GBullFight::*step)(), const char* label) {
        auto job = std::make_unique<GLoadJob>();
        job->InitCallbackJob(
            [this, step, label] {
                if ((this->*step)()) {
                    return true;
                }
                plat::DebugPrintf("GBullFight: the load step \"%s\" failed\n", label);
                return false;
            },
            label);
        return loader.AddJob(std::move(job));
    };
    bool ok = true;
    if (!reload_) {
        // The order is a contract with LoadScene: row i becomes graphs_[i], and row 1 must stay
        // the bullring because a reload replaces graphs_[1]. A new row also needs the two loops
        // over 14 in LoadScene and the size of graphs_ adjusted.
        const GraphJob jobs[] = {
            {1, "MO_Camera.GRF", nullptr, "Scena Principal"},
            {2, player_->GetBullRingFile(), "BULLRING", "Plaza"},
            {5, player_->GetToreroFile(), "RIREZI", "Rirezi"},
            {3, "MO_Capote_01.GRF", "CAPOTE", "Capote"},
            {3, "MO_Muleta_01.GRF", "MULETA", "Muleta"},
            {5, "MO_Picador_01.GRF", "PICADOR", "Picador"},
            {5, "MO_Peon_01.GRF", "PEON1", "Peon1"},
            {5, "MO_Peon_02.GRF", "PEON2", "Peon2"},
            {5, "MO_Peon_03.GRF", "PEON3", "Peon3"},
            {4, player_->GetBullFile(), "BULL", "Toro"},
            {1, "MO_Pisadas_Toro.GRF", "BULLSTEPS", "Pisadas Toro"},
            {5, "MO_Caballo_Alguacilillo_01.GRF", "ALGUACILHORSE", "Agualcilillo + Caballo"},
            {5, "MO_Alguacil_02.GRF", "ALGUACIL", "Agualcil"},
            {5, "MO_Mulillas_01.GRF", "MULILLAS", "Mulillas"},
        };
        for (const GraphJob& row : jobs) {
            // Once one job is refused, the && keeps the rest from being added, so no later step is
            // queued behind a gap.
            ok = ok && addGraph(row);
        }
        ok = ok && addStep(&GBullFight::CreateCorrida, "Corrida");
    } else {
        GJ4Scene* scene = GameScene();
        // The old ring leaves the scene before the new one is queued, otherwise two graphs would
        // answer to "BULLRING". The node is looked up first so that only a graph that is really in
        // the scene is detached.
        if (scene && graphs_[1] && scene->FindNode("BULLRING")) {
            scene->DetachGraph(graphs_[1], true);
            graphs_[1] = nullptr;
        }
        ok = addGraph({2, player_->GetBullRingFile(), "BULLRING", "Plaza"});
    }
    // The order follows what each step needs: the actors take barriers and exits from the ring,
    // the bull takes the torero and writes to the score card made with the ring, the camera
    // follows torero and bull, the footprints need all three actors, and the blood needs the
    // bull's coat.
    ok = ok && addStep(&GBullFight::SetupBullRing, "Plaza");
    ok = ok && addStep(&GBullFight::ApplyFeatures, "Features");
    ok = ok && addStep(&GBullFight::LoadTorero, "Rirezi");
    ok = ok && addStep(&GBullFight::LoadPicador, "Picador");
    ok = ok && addStep(&GBullFight::LoadBull, "Toro");
    ok = ok && addStep(&GBullFight::LoadInterface, "LittleIU");
    ok = ok && addStep(&GBullFight::SetupCamera, "Follower");
    ok = ok && addStep(&GBullFight::LoadFootPrints, "Pisadas");
    ok = ok && addStep(&GBullFight::LoadBullBlood, "Sangre Toro");
    return ok;
}

// Runs the whole load behind the loading screen and collects the graphs afterwards. The game
// viewport is shown again only on success; after a failure it stays hidden. The GUI viewport is
// hidden here and not shown again by this method.
bool GBullFight::LoadScene()
{
    GJ4Viewport* game = Viewport(kViewportGame);
    GJ4Viewport* loading = Viewport(kLoadingViewport);
    if (!game || !game->scene || !loading || !player_ || !dataPath_) {
        return false;
    }
    // The game scene stays hidden while the loader fills it.
    game->SetVisible(false);
    ShowViewport(kViewportGUI, false);
    // Taken before the run, because it decides below which job index belongs to which graph; it
    // must match the branch AddLoadJobs took.
    const bool first = !reload_;
    GGameLoader loader(loading, window_, dataPath_, GetFontManager(), game->scene, renderer_);
    if (!AddLoadJobs(loader)) {
        loader.ClearJobs();
        return false;
    }
    const bool loaded = loader.Run();
    if (loaded) {
        if (first) {
            // Jobs 0 to 13 are the graph rows of AddLoadJobs in the same order; job 14 is already
            // the first callback step and has no graph to keep.
            for (std::size_t i = 0; i < 14; ++i) {
                graphs_[i] = loader.GetJob(i)->GetGraph();
            }
        } else {
            // On a reload the bullring is the only graph job and so job 0, but its place among the
            // graphs is still 1. The other graphs stay as the first load left them.
            graphs_[1] = loader.GetJob(0)->GetGraph();
        }
    } else {
        // Keep what did load, so that the full release takes it out again.
        if (first) {
            for (std::size_t i = 0; i < 14; ++i) {
                // After a failure a job may be absent or have no graph, so each one is tested and
                // entries without a new graph are left untouched.
                if (GLoadJob* job = loader.GetJob(i); job && job->GetGraph()) {
                    graphs_[i] = job->GetGraph();
                }
            }
        } else if (GLoadJob* job = loader.GetJob(0); job && job->GetGraph()) {
            graphs_[1] = job->GetGraph();
        }
        plat::DebugPrintf("GBullFight: the corrida cannot be loaded\n");
    }
    // Comes after the graphs were copied out, since they are read through the jobs that this call
    // clears.
    loader.ClearJobs();
    if (loaded) {
        game->SetVisible(true);
    }
    return loaded;
}

bool GBullFight::BuildStateTable()
{
    // The namespace must be written out: inside this method the plain name would find the member
    // function, not the free function that fills the table.
    corrida::BuildStateTable(*machine_);
    return true;
}

// Builds what outlives a single corrida: the ring object, the ceremonies, the three tercios, the
// state table and the camera nodes. It is queued only on a first load and needs the camera graph
// in the scene, since it looks up its nodes by name.
bool GBullFight::CreateCorrida()
{
    GJ4Scene* scene = GameScene();
    if (scene == nullptr) {
        return false;
    }
    ring_ = std::make_unique<GBullRing>(random_);
    ceremonies_[kPaseillo] = std::make_unique<GPaseillo>(dataPath_);
    ceremonies_[kVueltaRuedo] = std::make_unique<GVueltaRuedo>(dataPath_);
    ceremonies_[kEntregaPremios] = std::make_unique<GEntregaPremios>(dataPath_);
    ceremonies_[kSalidaMulillas] = std::make_unique<GSalidaMulillas>(dataPath_);
    ceremonies_[kSalidaHombros] = std::make_unique<GSalidaHombros>(dataPath_);
    tercio1_ = std::make_unique<GTercio1>(viewports_, window_, dataPath_, application_, this, config_);
    tercio2_ = std::make_unique<GTercio2>(viewports_, window_, dataPath_, application_, this, config_);
    tercio3_ = std::make_unique<GTercio3>(viewports_, window_, dataPath_, application_, this, config_);
    if (!BuildStateTable()) {
        return false;
    }
    // The order fixes the meaning of cameraNodes_: 0 is the node the follower moves, 1 its
    // collision node, 2 goes to the ring, 3 is the light that casts the shadows. Entry 4 stays
    // empty when the shape is no transform. The loop runs over cameraNodes_, so that array must
    // not be longer than this list.
    const char* names[] = {"CAMERA", "Camera_collision1", "CAMERA_VIEWPORT", "FOCO", "FOCOShape"};
    for (std::size_t i = 0; i < cameraNodes_.size(); ++i) {
        j4Base* node = scene->FindNode(names[i]);
        if (node == nullptr) {
            plat::DebugPrintf("GBullFight: the camera scene has no %s\n", names[i]);
            return false;
        }
        // The floodlight's shape is a light, no transform: it is only required.
        if (node->IsA(j4TypeTransform)) {
            cameraNodes_[i] = std::make_unique<GJ4ObjBase>(static_cast<j4Transform*>(node));
        }
    }
    j4Base* view = scene->FindNode("perspShape");
    j4Base* closeUp = scene->FindNode("Persp_ViewPortShape");
    // Both shapes must exist and be cameras before the casts below. The first becomes the scene's
    // active camera, the second serves the inset viewport.
    if (view == nullptr || closeUp == nullptr || !view->IsA(j4TypeCamera) || !closeUp->IsA(j4TypeCamera)) {
        plat::DebugPrintf("GBullFight: the camera scene lacks its cameras\n");
        return false;
    }
    // The ratio is 4:3, and both cameras get the same one.
    static_cast<j4Camera*>(view)->SetAspectRatio(1.3333334f);
    static_cast<j4Camera*>(closeUp)->SetAspectRatio(1.3333334f);
    if (scene->graph) {
        scene->graph->SetActiveCamera(static_cast<j4Camera*>(view));
    }
    if (GJ4Viewport* inset = Viewport(kViewportInset)) {
        inset->SetCamera(static_cast<j4Camera*>(closeUp));
    }
    return true;
}

// Runs on a first load and on a reload, filling the same ring object from the bullring graph now
// in the scene. Everything the actor steps later ask the ring for, such as barriers, burladeros,
// exit and category, depends on it having succeeded.
bool GBullFight::SetupBullRing()
{
    GJ4Scene* scene = GameScene();
    if (!ring_ || scene == nullptr || !ring_->SetDataPath(dataPath_) || !ring_->SetApplication(application_)) {
        return false;
    }
    ring_->SetCloseUpViewport(Viewport(kViewportInset));
    // Entry 2 is CAMERA_VIEWPORT, the node that goes with the inset viewport set just above.
    ring_->SetCameraObject(cameraNodes_[2].get());
    ring_->SetSoundManager(application_->GetSoundManager());
    if (!ring_->Load(scene, nullptr, nullptr) ||
        !ring_->LoadSandCircles(dataPath_->MakeDataPath("BitMaps\\SandCircles.GRF").c_str()) || !ring_->IsLoaded()) {
        return false;
    }
    if (GAudience* audience = ring_->GetAudience()) {
        audience->Update();
    }
    // A ring that cannot be identified ends the load: without its id there is no score card, and
    // LoadBull needs one for its records.
    if (!IdentifyBullRing()) {
        return false;
    }
    ObserveOnce(kEventBullRing);
    return true;
}

// Looks up the id of the player's bullring file and makes the score card for it. An id of 0 means
// that the file is not a known ring. The leading :: calls the free function of the same name
// instead of this method.
bool GBullFight::IdentifyBullRing()
{
    const std::uint32_t id = player_ ? ::IdentifyBullRing(player_->GetBullRingFile()) : 0;
    if (id == 0) {
        plat::DebugPrintf("GBullFight: \"%s\" is no known bullring\n", player_ ? player_->GetBullRingFile() : "");
        return false;
    }
    // The date is optional: without a system the card is created with a null date.
    GSystem* system = application_ ? application_->GetSystem() : nullptr;
    ownedCard_ = CreateScoreCard(id, system ? &system->GetDateTime() : nullptr);
    // card_ is a plain pointer to the owned card. It has to be set again right here, because the
    // assignment above has just released the card of an earlier corrida.
    card_ = ownedCard_.get();
    return card_ != nullptr;
}

// Carries the player's graphics options into the shadow scene graph. It needs the ring loaded, for
// its shadow volume, and the camera nodes, for the light; either may be missing, but the scene
// graph and the configuration may not.
bool GBullFight::ApplyFeatures()
{
    GJ4Scene* scene = GameScene();
    GJ4ShadowSceneGraph* shadows = scene ? scene->graph : nullptr;
    if (shadows == nullptr || config_ == nullptr) {
        return false;
    }
    if (j4Transform* light = NodeOf(cameraNodes_[3].get())) {
        shadows->shadowLights.push_back(light);
    }
    if (j4Transform* volume = ring_ ? NodeOf(ring_->GetShadowVolume()) : nullptr) {
        shadows->standsRoot = volume;
        // Only the first child of the volume is considered. If its geometry is no mesh, standsMesh
        // becomes null while standsRoot stays set, so code using them must test both.
        j4HierarchyBase* child = volume->GetChild(0);
        if (child) {
            // The child's geometry: the child itself when it is the mesh, else
            // its first child that is one.
            j4Base* geometry = child->IsA(j4TypeMesh) ? static_cast<j4Base*>(child) : child->GetChild(0);
            shadows->standsMesh = geometry && geometry->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(geometry) : nullptr;
        }
    }
    if (config_->AreObjectShadowsOn()) {
        shadows->shadowFlags |= GJ4ShadowSceneGraph::kObjectShadows;
    }
    if (config_->AreBullringShadowsOn()) {
        shadows->shadowFlags |= GJ4ShadowSceneGraph::kBullringShadows;
    }
    if (config_->AreParticlesOn()) {
        shadows->EnableParticles();
    }
    if (config_->AreBumpMapsOn()) {
        shadows->bumpMaps = true;
    }
    if (!config_->IsLensFlareOn()) {
        return true;
    }
    // One ring does without the lens flare even when the option is on. The file name is compared
    // in upper case, so the player's spelling does not matter and the constant has to be upper
    // case itself.
    if (Upper(player_ ? player_->GetBullRingFile() : "") == kRingSanSebastian) {
        return true;
    }
    shadows->CreateLensFlare(dataPath_->MakeDataPath("BitMaps\\").c_str());
    return true;
}

// Makes a new torero and binds it to the "RIREZI" graph. The ring must be loaded first because its
// barriers and burladeros are handed over here. A missing player only skips the clips, looks and
// face; a missing helper node fails the step.
bool GBullFight::LoadTorero()
{
    GJ4Scene* scene = GameScene();
    if (!actors_ || scene == nullptr || !ring_) {
        return false;
    }
    torero_ = actors_->MakeTorero();
    if (!torero_) {
        return false;
    }
    torero_->SetRunGaugeLength(25);
    GJ4Model& model = torero_->Model();
    if (!model.Load(scene, "RIREZI", nullptr)) {
        plat::DebugPrintf("GBullFight: the torero cannot be bound\n");
        return false;
    }
    model.SetSoundManager(application_ ? application_->GetSoundManager() : nullptr);
    if (player_) {
        const std::string folder = ClipFolderOf(*dataPath_, "Toreros\\", player_->GetToreroFile());
        // An empty result means that the player's file name was absent or not usable; the clip
        // directory is then left as it was instead of being set to nothing.
        if (!folder.empty()) {
            torero_->SetClipDirectory(folder.c_str());
        }
    }
    torero_->SetClock(MakeActorClock());
    torero_->SetTercio(GCorridaTorero::kWaiting);
    torero_->SetBarriers(ring_->GetBarriers());
    torero_->SetBurladeros(ring_->GetBurladeroList());
    model.AddObstacle(ring_->GetBurladeros());
    model.AddObstacle(ring_->GetBarrierCollision());
    // Read-only: the file is the player's and nothing here writes it.
    params_.ReadFile(dataPath_->MakeDataPath("RIREZI.INI"));
    // Must follow ReadFile, since it copies the values now in params_ into the torero.
    torero_->ApplyParams(params_, 0, DAvezodParamTable::kRows - 1);
    // Each helper has his own animation node and clip archive: for k = 1 the node is "Peon_Anim_1"
    // and the file "MO_Peon_01.GRF", with two digits only in the file name. The numbers must match
    // the three peon rows in AddLoadJobs.
    for (int k = 1; k <= 3; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%d", "Peon_Anim", k);
        j4Base* node = scene->FindNodeByName(name);
        if (node == nullptr || !node->IsA(j4TypeAnimationManager)) {
            plat::DebugPrintf("GBullFight: no %s\n", name);
            return false;
        }
        char file[32];
        std::snprintf(file, sizeof file, "MO_Peon_%02d.GRF", k);
        static_cast<j4AnimationManager*>(node)->SetClipDirectory(
            ClipFolderOf(*dataPath_, "Toreros\\", file).c_str());
    }
    if (player_) {
        torero_->SetBlendWeights(player_->GetToreroLooks());
        GJ4Texture* body = torero_->GetBodyTexture();
        // The face is optional: without an image or a body texture the torero keeps the texture
        // that came with his graph. The returned image is held until the end of this if, so it
        // outlives the upload.
        if (const auto face = player_->GetToreroImage(); face && body) {
            body->UploadImage(0, 0, face.get(), false);
        }
    }
    for (std::uint32_t id : {0x200000u, 0x200001u, 0x200002u, 0x200006u, 0x200005u, 0x200004u, 0x200003u}) {
        ObserveOnce(id);
    }
    return true;
}

// Makes and binds the picador in the same way as the torero, but with fixed files, so nothing here
// depends on the player's set-up. SetupCamera does not need him; LoadFootPrints does.
bool GBullFight::LoadPicador()
{
    GJ4Scene* scene = GameScene();
    if (!actors_ || scene == nullptr || !ring_) {
        return false;
    }
    picador_ = actors_->MakePicador();
    if (!picador_) {
        return false;
    }
    picador_->SetExitPlace(ring_->GetPicadorExit());
    GJ4Model& model = picador_->Model();
    if (!model.Load(scene, "PICADOR", nullptr)) {
        plat::DebugPrintf("GBullFight: the picador cannot be bound\n");
        return false;
    }
    model.SetSoundManager(application_ ? application_->GetSoundManager() : nullptr);
    picador_->SetClock(MakeActorClock());
    picador_->LockMovement(false);
    picador_->SetBarrierObject(ring_->GetBarrierCollision());
    picador_->SetRing(ring_.get());
    // The name is a constant that passes ClipFolderOf's checks, so the result, the data path of
    // "Toreros\MO_Picador_01.GRF", needs no test for empty.
    picador_->SetClipDirectory(ClipFolderOf(*dataPath_, "Toreros\\", "MO_Picador_01.GRF").c_str());
    for (std::uint32_t id : {0x1000003u, 0x1000004u, 0x1000002u, 0x1000000u, 0x1000001u}) {
        ObserveOnce(id);
    }
    return true;
}

// Makes the bull, gives it the player's coat and build, and notes breeder and quality on the score
// card. LoadTorero and SetupBullRing must have run: the bull receives the torero here, and card_
// comes from the ring. Although several blocks test player_, a load without one fails further
// down.
bool GBullFight::LoadBull()
{
    GJ4Scene* scene = GameScene();
    if (!actors_ || scene == nullptr || !ring_) {
        return false;
    }
    bull_ = actors_->MakeBull();
    if (!bull_) {
        return false;
    }
    GJ4Model& model = bull_->Model();
    if (!model.Load(scene, "BULL", nullptr)) {
        plat::DebugPrintf("GBullFight: the bull cannot be bound\n");
        return false;
    }
    // The bull's clips are loaded as it first plays them, from its own
    // archive: without it the bull would run its clips in place.
    if (player_) {
        const std::string folder = ClipFolderOf(*dataPath_, "Bulls\\", player_->GetBullFile());
        if (!folder.empty()) {
            bull_->SetClipDirectory(folder.c_str());
        }
    }
    const std::int32_t category = ring_->GetCategory();
    // A ring of category 0 is treated as category 1; a category of 2 or 3 goes through unchanged.
    bull_->CreateStats(category == 0 ? 1 : category);
    bull_->SetTorero(torero_.get());
    model.SetSoundManager(application_ ? application_->GetSoundManager() : nullptr);
    bull_->SetClock(MakeActorClock());
    bull_->SetTimer(application_ ? application_->GetTimer() : nullptr);
    model.AddObstacle(ring_->GetBullBarrierCollision());
    if (player_) {
        bull_->ApplyHornWeights(player_->GetBullHornWeights());
        // A reload finds the coat of the previous bull here and lets go of it before making the
        // new one, so that the member holds one texture at a time.
        if (bullSkin_) {
            bullSkin_->Release();
            bullSkin_ = nullptr;
        }
        auto* skin = new GJ4Texture;
        skin->BindAttributeTable();
        // The member takes the texture before it is loaded. If the coat is missing and the step
        // returns early, the texture is still held and the next LoadBull releases it.
        bullSkin_ = skin;
        if (!skin->LoadFromFile(dataPath_->MakeDataPath("BitMaps\\BULLSKINS.GRF").c_str(), player_->GetBullSkin(), 5,
                                1)) {
            plat::DebugPrintf("GBullFight: no coat \"%s\" in BULLSKINS.GRF\n", player_->GetBullSkin());
            return false;
        }
        bull_->SetSkinTexture(skin);
        player_->GetCoatName();
        bull_->ApplyComplexion(player_->GetBullComplexion());
    }
    if (player_ == nullptr || card_ == nullptr) {
        return false;
    }
    GScoreRecordList& general = card_->GetGeneralRecords();
    // Breeder and quality share one range of record ids: breeder 3 gives 24 + 3 = 27, while the
    // qualities 0, 1 and 2 give 32, 33 and 34. The breeder index must therefore stay below 8, or
    // its id would read as a quality. Any other quality adds no record.
    general.Add(static_cast<std::uint32_t>(24 + player_->GetBreederIndex()), 0, 0, 0, 0);
    switch (player_->GetBullQuality()) {
    case 0:
        general.Add(32, 0, 0, 0, 0);
        break;
    case 1:
        general.Add(33, 0, 0, 0, 0);
        break;
    case 2:
        general.Add(34, 0, 0, 0, 0);
        break;
    default:
        break;
    }
    for (std::uint32_t id : {0x400001u, 0x400000u, 0x400005u, 0x400006u, 0x40000Bu, 0x400008u, 0x400009u}) {
        ObserveOnce(id);
    }
    // The bull is left hidden at the end of the load, so whatever brings it into the ring has to
    // make it visible.
    bull_->SetVisible(false);
    return true;
}

// Builds the display and the bull's information window. The HUD object is made anew on each load,
// while the graphs it binds to are loaded once and stay in their scenes. It follows LoadBull
// because the window shows the bull's name, breeder, coat and weight.
bool GBullFight::LoadInterface()
{
    GJ4Viewport* hudViewport = Viewport(kViewportHud);
    GJ4Viewport* overlay = Viewport(kViewportOverlay);
    if (hudViewport == nullptr || hudViewport->scene == nullptr || overlay == nullptr || overlay->scene == nullptr) {
        return false;
    }
    hud_ = std::make_unique<GLittleUI>();
    if (!reload_) {
        // These two graphs go into the HUD and overlay scenes, not the game scene that the main
        // loader fills, so they are loaded at once by a second loader instead of being queued. The
        // jobs can be locals because LoadGraphNow returns the graph before they go out of scope.
        GGameLoader once(Viewport(kLoadingViewport), window_, dataPath_, GetFontManager(), GameScene(), nullptr);
        GLoadJob overlayJob;
        overlayJob.InitGraphJob(6, "MO_GUI#027.GRF", nullptr, nullptr);
        GLoadJob hudJob;
        hudJob.InitGraphJob(6, "MO_LittleUI.GRF", nullptr, nullptr);
        if (once.LoadGraphNow(overlay->scene, &overlayJob) == nullptr ||
            once.LoadGraphNow(hudViewport->scene, &hudJob) == nullptr) {
            plat::DebugPrintf("GBullFight: the display's graphs cannot be loaded\n");
            return false;
        }
    }
    hud_->SetDataPath(dataPath_);
    if (!hud_->Bind(hudViewport->scene, hudViewport, GetFontManager(), nullptr, nullptr) || !hud_->IsBound()) {
        plat::DebugPrintf("GBullFight: the display cannot be bound\n");
        return false;
    }
    if (player_) {
        std::string name = player_->GetToreroName();
        // The nickname is added in quotes only if there is one: "Juan" with the nickname "Rayo" is
        // shown as Juan "Rayo", and without it as plain Juan.
        if (player_->GetNickname()[0] != '\0') {
            name += " \"";
            name += player_->GetNickname();
            name += "\"";
        }
        hud_->SetPlayerName(name.c_str());
        hud_->SetBullName(player_->GetBullName());
        hud_->SetBullWeight(player_->GetBullWeight());
    }
    hud_->SetEarBar(0, 0);
    hud_->SetEarBar(0, 1);
    hud_->SetTailBar(0);
    if (player_ == nullptr ||
        !ShowBullInfo(player_->GetBullName(), player_->GetBreeder(), player_->GetCoatName(), player_->GetBullWeight())) {
        plat::DebugPrintf("GBullFight: the bull's window cannot be written\n");
        return false;
    }
    if (tercio1_) {
        // The tercio gets plain pointers while infoLines_ keeps the images. Another ShowBullInfo
        // call replaces those images, so the pointers must be handed over again after it.
        tercio1_->SetInfoImages(infoLines_[0].get(), infoLines_[1].get(), infoLines_[2].get());
    }
    // Without clearing and depth test, the display is drawn over the picture already there instead
    // of wiping it or being hidden by it.
    hudViewport->SetDepthTestFlag(false);
    hudViewport->SetClearFlag(false);
    if (renderer_) {
        renderer_->RegisterRenderable(hud_.get());
    }
    return true;
}

// Writes the three lines of the bull's window: the name in quotes, the breeder, then coat and
// weight. Null texts are written as empty. It can be called only when the overlay graph is in its
// scene, and it fails before changing any font or flag if a node is missing.
bool GBullFight::ShowBullInfo(const char* bullName, const char* breeder, const char* coat, std::int32_t weight)
{
    GFontManager* fonts = GetFontManager();
    GJ4Viewport* overlay = Viewport(kViewportOverlay);
    GJ4Scene* scene = overlay ? overlay->scene : nullptr;
    if (fonts == nullptr || scene == nullptr) {
        return false;
    }
    for (const char* name : {"WND_HEAD", "WND_LINE1", "WND_LINE2"}) {
        if (scene->FindNode(name) == nullptr) {
            plat::DebugPrintf("GBullFight: the overlay has no %s\n", name);
            return false;
        }
    }
    // The order matches infoLines_: head, first line, second line. The number follows "Shape" in
    // these names, but ends the plain node names checked above.
    j4Base* shapes[3] = {scene->FindNode("WND_HEADShape"), scene->FindNode("WND_LINEShape1"),
                         scene->FindNode("WND_LINEShape2")};
    if (!shapes[0] || !shapes[1] || !shapes[2]) {
        return false;
    }
    overlay->SetDepthTestFlag(false);
    overlay->SetClearFlag(false);
    char text[512];
    // Font and colours are state of the font manager, which MakeInfoLine fetches again by itself,
    // so they must be set before each line that needs them. The smaller font set below serves both
    // the breeder and the coat line.
    fonts->CreateBitmapFont("Lucida Console", 50, false, false, false, 0.01f);
    fonts->SetBackgroundColor(0);
    fonts->SetForegroundColor(0xFFFFFFFF);
    std::snprintf(text, sizeof text, "\"%s\"", bullName ? bullName : "");
    infoLines_[0] = MakeInfoLine(shapes[0], text);
    if (!infoLines_[0]) {
        return false;
    }
    fonts->CreateBitmapFont("Lucida Console", 23, false, false, false, 0.01f);
    fonts->SetBackgroundColor(0);
    fonts->SetForegroundColor(0xFFFFAFAF);
    std::snprintf(text, sizeof text, "%s", breeder ? breeder : "");
    infoLines_[1] = MakeInfoLine(shapes[1], text);
    // A coat "negro" and a weight of 520 give "negro, 520kg". snprintf cuts longer texts off at
    // the buffer's size, so no name can run past it.
    std::snprintf(text, sizeof text, "%s, %dkg", coat ? coat : "", static_cast<int>(weight));
    infoLines_[2] = MakeInfoLine(shapes[2], text);
    return infoLines_[2] != nullptr;
}

// Renders one line of text, centred, into a new image of exactly the size of the shape's texture.
// The texture only lends its size and is marked as changed; the pixels stay in the returned image,
// which the caller owns. Null means failure.
std::unique_ptr<GImage> GBullFight::MakeInfoLine(j4Base* shape, const char* text)
{
    GFontManager* fonts = GetFontManager();
    j4Texture* texture = ShapeTexture(shape);
    if (fonts == nullptr || text == nullptr || texture == nullptr || texture->Width < 1 || texture->Height < 1) {
        plat::DebugPrintf("GBullFight: no texture for \"%s\"\n", text ? text : "");
        return nullptr;
    }
    texture->Flags |= j4Base::FlagChanged;
    auto image = std::make_unique<GImage>();
    if (!image->Create(texture->Width, texture->Height, 4, false)) {
        return nullptr;
    }
    const std::int32_t width = fonts->GetTextPixelWidth(text);
    const std::int32_t height = fonts->GetTextPixelHeight(text);
    // Half of the free space goes to each side: a text 200 wide in a texture 512 wide starts at
    // (512 - 200) / 2 = 156. A text 600 wide gives -44, so it starts left of the image's edge.
    // Mipmaps are built only after the text is in, because they are derived from it.
    if (!fonts->RenderTextToImage(text, image.get(), false, false, (texture->Width - width) / 2,
                                  (texture->Height - height) / 2) ||
        !image->BuildMipmaps()) {
        image->Release();
        return nullptr;
    }
    return image;
}

// Builds the follower that moves the game camera. It is made anew on a reload as well, because it
// holds nodes of the ring, torero and bull that the earlier steps have just set up.
bool GBullFight::SetupCamera()
{
    GJ4Scene* scene = GameScene();
    if (scene == nullptr || !ring_ || !torero_ || !bull_ || !cameraNodes_[0]) {
        return false;
    }
    follower_ = std::make_unique<GJ4Follower>();
    follower_->SetClock(MakeActorClock());
    follower_->SetFollowerNode(NodeOf(cameraNodes_[0].get()), 0);
    // Unlike entry 0, which the check above requires, this entry may be empty; NodeOf then passes
    // null.
    follower_->SetCollisionNode(NodeOf(cameraNodes_[1].get()));
    follower_->SetMode(3);
    follower_->SecondActor = bull_->GetNode();
    // The torero is what the camera follows and his neck what it aims at, while the bull is only
    // the second actor. The actor nodes set further down use the same order: torero 0, bull 1.
    follower_->Target = NodeOf(torero_->GetMainObject());
    follower_->Aim = NodeOf(torero_->GetNeckObject());
    follower_->SetOffset(Vector3D{0.0f, 1.8f, -5.0f});
    follower_->MoveSpeed = 8.0f;
    follower_->TurnSpeed = 1.0f;
    follower_->AddObstacle(ring_->GetBarrierCollision());
    follower_->SetScene(scene);
    j4Base* shape = scene->FindNode("perspShape");
    if (shape == nullptr) {
        return false;
    }
    follower_->SetCameraShape(shape);
    // The camera shape above is required, but its transform is optional: without a "persp"
    // transform the follower simply gets no camera node.
    if (j4Base* persp = scene->FindNode("persp"); persp && persp->IsA(j4TypeTransform)) {
        follower_->SetCameraNode(static_cast<j4Transform*>(persp));
    }
    for (int i = 0; i < 4; ++i) {
        follower_->SetCornerNode(i, NodeOf(ring_->GetCamera(i)));
    }
    follower_->SetAlongLine(true);
    follower_->SetLocked(false);
    follower_->SetProbeDistance(5.5f);
    j4Transform* wide = NodeOf(torero_->GetWideCollision());
    follower_->SetActorNode(wide, 0);
    follower_->SetActorNode(NodeOf(bull_->GetFollowerObject()), 1);
    follower_->SetReferenceNode(NodeOf(ring_->GetBarrierCollision()), 0);
    follower_->SetReferenceNode(wide, 1);
    // Comes last, so that the first placement already uses the targets, offset, obstacles and
    // corner nodes set above.
    follower_->SnapToTarget();
    return true;
}

// Connects the footprints to the three actors and the ring's sand, all of which must be set before
// Load. A setter that refuses its object fails the whole load.
bool GBullFight::LoadFootPrints()
{
    GJ4Scene* scene = GameScene();
    if (scene == nullptr || !ring_) {
        return false;
    }
    footPrints_ = std::make_unique<GFootPrints>(random_);
    if (!footPrints_->SetTorero(torero_.get()) || !footPrints_->SetBull(bull_.get()) ||
        !footPrints_->SetPicador(picador_.get()) || !footPrints_->SetSand(ring_->GetSand()) ||
        !footPrints_->SetSandTexture(ring_->GetSandTexture())) {
        return false;
    }
    if (!footPrints_->Load(scene, nullptr, nullptr) || !footPrints_->IsLoaded()) {
        return false;
    }
    // With the option off the footprints are still loaded and kept, but not registered with the
    // renderer.
    if (config_ && config_->AreFootprintsOn() && renderer_) {
        renderer_->RegisterRenderable(footPrints_.get());
    }
    return true;
}

// Attaches the blood to the bull's skin mesh. A missing scene, bull or coat fails the load, while
// blood that cannot be loaded does not.
bool GBullFight::LoadBullBlood()
{
    GJ4Scene* scene = GameScene();
    if (scene == nullptr || !bull_) {
        return false;
    }
    if (bullSkin_ == nullptr) {
        return false;
    }
    blood_ = std::make_unique<GBullBlood>();
    blood_->SetTimeSource(MakeActorClock());
    blood_->SetDataPath(dataPath_);
    j4Base* skin = bull_->GetSkinShapeNode();
    // The skin node is passed on only if it really is a mesh; otherwise the target is null and it
    // is left to Load to succeed or not.
    blood_->SetTarget(skin && skin->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(skin) : nullptr);
    if (!blood_->Load(scene, nullptr, nullptr) || !blood_->IsLoaded()) {
        // The corrida goes on without blood.
        plat::DebugPrintf("GBullFight: no blood for this corrida\n");
        // Unload takes back whatever a partial Load did before the object goes. blood_ is null
        // from then on, so later users must test it even after a successful load.
        blood_->Unload();
        blood_.reset();
        return true;
    }
    if (config_ && config_->IsBloodOn() && renderer_) {
        renderer_->RegisterRenderable(blood_.get());
    }
    return true;
}
