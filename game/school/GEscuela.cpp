/*
 * Loads the bullfighting school, connects its actors and runs a visit to it. Start stores the
 * shared services, builds the actors, runs the load jobs and then creates the GEscuelaAI; after
 * that Update is called per frame and hands control to that AI. Everything lives in params_, which
 * the load steps fill one after another, so later steps rely on what earlier ones stored. Stop
 * detaches the observers and releases it, and Start does the same first when a visit is still
 * loaded. Events reach the AI through Notify.
 */
#include "game/school/GEscuela.h"

#include "engine/core/j4Camera.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "framework/GApplication.h"
#include "framework/GBaseTime.h"
#include "framework/GIniFile.h"
#include "framework/GWindow.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/corrida/GBurladero.h"
#include "game/records/GScoreCard.h"
#include "game/school/GCarreton.h"
#include "game/school/GEscuelaAI.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Texture.h"
#include "game/shell/GJ4Viewport.h"
#include "game/torero/DAvezod.h"
#include "game/torero/GPicador.h"
#include "platform/debug.h"

namespace {

constexpr std::size_t kViewportsNeeded = 8;
constexpr std::size_t kMainView = 0;
constexpr std::size_t kGameView = 1;
constexpr std::size_t kBannerView = 5;
constexpr std::size_t kHiddenView = 7;
// Rows 137 to 140 (COGIDA_ATRAS) are the corrida's: the school's catches
// use the school's own records.
constexpr std::size_t kSchoolLastRow = 136;

// Looks a node up and checks its type before the static_cast, which tests nothing itself. A null
// scene, an unknown name or a wrong type is logged and gives null, so callers can look up a whole
// group first and judge the results together.
template <class T>
T* FindTyped(GJ4Scene* scene, const char* name, std::uint32_t type)
{
    j4Base* node = scene ? scene->FindNode(name) : nullptr;
    if (!node || !node->IsA(type)) {
        plat::DebugPrintf("GEscuela: no node %s\n", name);
        return nullptr;
    }
    return static_cast<T*>(node);
}

std::unique_ptr<GJ4ObjBase> Wrap(GJ4Scene* scene, const char* name)
{
    auto* node = FindTyped<j4Transform>(scene, name, j4TypeTransform);
    return node ? std::make_unique<GJ4ObjBase>(node) : nullptr;
}

}  // namespace

std::unique_ptr<GInterfaceEscuela> MakeEscuela()
{
    return std::make_unique<GEscuela>();
}

GEscuela::GEscuela()
{
    // Paired with UnregisterEvents in the destructor, so the registration lasts as long as this
    // object and is not repeated by Start and Stop.
    params_.RegisterEvents();
}

GEscuela::~GEscuela()
{
    // Events and observers are cut off before Release, so that no event arrives while the actors
    // are being torn down.
    params_.UnregisterEvents();
    if (params_.ai) {
        params_.ai->StopObservindAvezodEvents();
        params_.ai->StopObservingCartEvents();
    }
    params_.Release();
}

void GEscuela::Notify(const GEvent& event)
{
    // Events that arrive before Start has made the AI, or after a release, are dropped.
    if (params_.ai) params_.ai->Notify(event);
}

// Makes a separate clock for one reader and returns null without an application or base clock. The
// cart takes its clock through a unique_ptr; the others are kept in params_.
GBaseTime* GEscuela::NewClock() const
{
    GBaseTime* base = params_.application ? params_.application->GetBaseTime() : nullptr;
    return base ? base->CreateClock() : nullptr;
}

bool GEscuela::Start(GJ4Renderer* renderer, std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
                     GApplicationCommon* application, GInterfaceGameUI* gameUI, GGameConfig* config,
                     GPlayerSetup* player, GIniFile* iniFile)
{
    GEscuelaParams& p = params_;
    // The loader is tested as well as the AI, because a Start that failed while loading leaves a
    // loader but no AI.
    if (p.loader || p.ai) {
        // A visit still loaded: end it first rather than load over it.
        Stop();
    }
    // Checked before anything is stored, since the code below indexes the list up to kHiddenView,
    // 7. An earlier visit has already been ended by then.
    if (viewports.size() < kViewportsNeeded) {
        plat::DebugOutput("GEscuela::Start: the school needs eight viewports\n");
        return false;
    }
    p.renderer = renderer;
    p.viewports = viewports;
    p.window = window;
    p.dataPath = dataPath;
    p.application = application;
    p.gameUI = gameUI;
    p.config = config;
    p.player = player;
    p.iniFile = iniFile;
    if (application) {
        p.scene = p.viewports[kGameView] ? p.viewports[kGameView]->scene : nullptr;
        p.input = application->GetInputLogic();
        p.sound = application->GetSoundManager();
        p.factory = application->GetPlatformFactory();
        // The school's own clock: another reader of the shared one would
        // shorten its frames.
        p.clock = NewClock();
    }
    // The scene and data path must be in place by now, because the load steps run inside this
    // call. On failure no AI is created.
    if (!CreateActors()) {
        return false;
    }
    p.HideActors();
    p.LoadBlankBanner();
    p.SetCurtainAlpha(0);
    p.HideScore();
    p.ShowBannerViewport(false);

    // The ui state is entered before the observers are attached, so the first event finds a
    // current state.
    p.ai = std::make_unique<GEscuelaAI>(p);
    p.ai->ChangeState(&p.ai->ui);
    p.ai->ObserveInput();
    p.ai->ObserveToreroEvents();
    p.ai->ObserveCartEvents();

    // Only a complete load swaps the hidden view for the game view. The AI is kept and its input
    // set up either way, though the caller is told false when something is lacking.
    const bool ready = p.IsReady();
    if (ready) {
        if (p.Viewport(kHiddenView)) p.Viewport(kHiddenView)->SetVisible(false);
        if (p.Viewport(kGameView)) p.Viewport(kGameView)->SetVisible(true);
    }
    p.ai->SetupInput();
    return ready;
}

// Creates the actors empty before the jobs run, because the load steps fill these objects and pass
// pointers to them around. The follower, for instance, is handed to the picador and the torero
// before its own step has set it up.
bool GEscuela::CreateActors()
{
    GEscuelaParams& p = params_;
    if (p.Viewport(kMainView)) p.Viewport(kMainView)->SetVisible(true);
    p.loader = std::make_unique<GGameLoader>(p.Viewport(kMainView), p.window, p.dataPath,
                                             p.application ? p.application->GetFontManager() : nullptr, p.scene,
                                             p.renderer);
    p.follower = std::make_unique<GJ4Follower>();
    p.torero = std::make_unique<DAvezod>();
    p.picador = std::make_unique<GPicador>();
    p.cart = std::make_unique<GCarreton>();
    p.burladeros = std::make_unique<GBurladeroList>();
    if (p.window) p.window->ShowCursor(false);
    bool ok = false;
    // An exception from a job becomes a plain failure, which also makes sure that the cursor
    // hidden above is shown again.
    try {
        ok = QueueLoadJobs();
    } catch (const std::exception& e) {
        plat::DebugPrintf("GEscuela: the loader failed: %s\n", e.what());
        ok = false;
    }
    if (p.window) p.window->ShowCursor(true);
    return ok;
}

bool GEscuela::QueueLoadJobs()
{
    GEscuelaParams& p = params_;
    if (!p.loader) return false;
    struct GraphJob {
        std::int32_t category;
        const char* file;
        const char* group;
        const char* label;
    };
    // LoadStepGraphs fetches these graphs by position, so a row inserted or moved here needs its
    // indices changed too. "RIREZI" is the third row and is read there as graph(2).
    static const GraphJob kGraphs[] = {
        {1, "MO_Camera.GRF", nullptr, "Escena Principal"},
        {2, "MO_Ter_Tentadero.grf", "BULLRING", "Tentadero"},
        {5, "MO_TORERO_01.GRF", "RIREZI", "Rirezi"},
        {3, "MO_Capote_01.GRF", "CAPOTE", "Capote"},
        {3, "MO_Muleta_01.GRF", "MULETA", "Muleta"},
        {5, "MO_Picador_01.GRF", "PICADOR", "Picador"},
        {4, "MO_Carreton.grf", "CARRETON", "Carreton"},
    };
    for (const GraphJob& g : kGraphs) {
        auto job = std::make_unique<GLoadJob>();
        job->InitGraphJob(g.category, g.file, g.group, g.label);
        p.loader->AddJob(std::move(job));
    }
    using Step = bool (GEscuela::*)();
    struct CallbackJob {
        Step step;
        const char* label;
    };
    // Ordered by dependency. Graphs comes first because the actors load from its pointers, Escuela
    // supplies the picador's home node, and Tentadero supplies the light for Sombras. The Post
    // steps connect actors to one another, so they follow the steps that load them.
    static const CallbackJob kSteps[] = {
        {&GEscuela::LoadStepGraphs, "Graphs"},
        {&GEscuela::LoadStepEscuela, "Escuela"},
        {&GEscuela::LoadStepTentadero, "Tentadero"},
        {&GEscuela::LoadStepPicador, "Picador"},
        {&GEscuela::LoadStepTorero, "Rirezi"},
        {&GEscuela::LoadStepSombras, "Sombras"},
        {&GEscuela::LoadStepFollower, "Follower"},
        {&GEscuela::LoadStepCarreton, "Carreton"},
        {&GEscuela::LoadStepCarretonPost, "CarretonPost"},
        {&GEscuela::LoadStepToreroPost, "ToreroPost"},
        {&GEscuela::LoadStepPicadorPost, "PicadorPost"},
        {&GEscuela::LoadStepFollowerPost, "FollowerPost"},
    };
    for (const CallbackJob& c : kSteps) {
        auto job = std::make_unique<GLoadJob>();
        Step step = c.step;
        // The job keeps this pointer, so the school must stay alive while the loader can still run
        // it. The step is captured by value.
        job->InitCallbackJob([this, step] { return (this->*step)(); }, c.label);
        p.loader->AddJob(std::move(job));
    }
    return p.loader->Run();
}

// ------------------------------------------------------------ load steps

bool GEscuela::LoadStepGraphs()
{
    GEscuelaParams& p = params_;
    // An absent job gives a null graph, and the step succeeds all the same; a null is passed on to
    // the actor's own Load. Index 0, the main scene, is not kept.
    auto graph = [&](std::size_t index) { return p.loader->GetJob(index) ? p.loader->GetJob(index)->GetGraph() : nullptr; };
    p.toreroGraph = graph(2);
    p.picadorGraph = graph(5);
    p.cartGraph = graph(6);
    p.capoteGraph = graph(3);
    p.muletaGraph = graph(4);
    p.ringGraph = graph(1);
    return true;
}

bool GEscuela::LoadStepEscuela()
{
    GEscuelaParams& p = params_;
    GJ4Scene* scene = p.scene;
    p.cartPos = FindTyped<j4Transform>(scene, "Carreton_Pos", j4TypeTransform);
    p.pupilPos = FindTyped<j4Transform>(scene, "Alumno_Pos", j4TypeTransform);
    p.cartPosNear = FindTyped<j4Transform>(scene, "Carreton_Pos_Near", j4TypeTransform);
    p.scriptNode = FindTyped<j4Transform>(scene, "Torero_Script", j4TypeTransform);
    auto* path = FindTyped<j4HierarchyBase>(scene, "Camera_Script", j4TypeHierarchyBase);
    // Emptied first so that a second load does not append the path to itself. Children that are
    // not transforms are skipped, and the rest keep their order as camera points.
    p.cameraPath.clear();
    if (path) {
        for (std::int32_t i = 0; i < path->GetChildCount(); ++i) {
            j4HierarchyBase* child = path->GetChild(i);
            if (child && child->IsA(j4TypeTransform)) p.cameraPath.push_back(static_cast<j4Transform*>(child));
        }
    }
    if (!scene || !p.dataPath) return false;
    p.dataPath->SetSceneFolder(scene, 1);
    p.bannerGraph = scene->LoadGroupGraph("MO_BANNER_ESCUELA.grf", true, 0, "BANNER");
    if (!p.bannerGraph) {
        plat::DebugOutput("GEscuela: no banner scene\n");
        return false;
    }
    // Searched after the banner group is loaded, so that the nodes it brings in can be found.
    p.bannerNode = FindTyped<j4HierarchyBase>(scene, "Banner_Pase", j4TypeHierarchyBase);
    p.bannerShape = FindTyped<j4Mesh>(scene, "Banner_PaseShape", j4TypeMesh);
    p.meterNode = FindTyped<j4HierarchyBase>(scene, "POWER", j4TypeHierarchyBase);
    p.meterShape = FindTyped<j4Mesh>(scene, "POWERShape", j4TypeMesh);
    p.curtainNode = FindTyped<j4HierarchyBase>(scene, "Telon", j4TypeHierarchyBase);
    p.curtainShape = FindTyped<j4Mesh>(scene, "TelonShape", j4TypeMesh);
    // Hidden from the start: Update runs its three-second timer for as long as the meter is
    // visible.
    if (p.meterNode) p.meterNode->Visible = 0;
    if (p.curtainNode) p.curtainNode->Visible = 0;
    p.InitCurtain();
    // The result is judged only after the lookups are done, so one failed load logs each missing
    // node instead of just the first.
    return p.cartPos && p.pupilPos && p.cartPosNear && p.scriptNode && path && p.bannerNode && p.bannerShape &&
           p.meterNode && p.meterShape && p.curtainNode && p.curtainShape;
}

bool GEscuela::LoadStepTentadero()
{
    GEscuelaParams& p = params_;
    GJ4Scene* scene = p.scene;
    if (!scene) return false;
    p.sand = Wrap(scene, "Sand");
    p.barriers = Wrap(scene, "Barreras_Collision");
    p.enclosure = Wrap(scene, "Carcel_Personaje");
    p.marks = Wrap(scene, "Burladeros_Marcas");
    p.sandShape = scene->FindGroupMember("SandShape", "BULLRING");
    // The sand's node becomes the scene graph's ground. Without a graph this is skipped, and the
    // result below does not depend on it.
    if (scene->graph && p.sand) scene->graph->ground = p.sand->GetNode();
    // Kept in a variable so the rest of the ring is still looked up when the barriers cannot be
    // built; a missing marks node counts as not built.
    const bool built = p.marks && p.burladeros && p.burladeros->Build(p.marks->GetNode());
    p.camera = Wrap(scene, "CAMERA");
    p.cameraCollision = Wrap(scene, "Camera_collision1");
    p.cameraViewport = Wrap(scene, "CAMERA_VIEWPORT");
    p.light = Wrap(scene, "FOCO");
    auto* persp = FindTyped<j4Camera>(scene, "perspShape", j4TypeCamera);
    auto* viewportCamera = FindTyped<j4Camera>(scene, "Persp_ViewPortShape", j4TypeCamera);
    // Both cameras get a 4:3 picture, but only the first becomes the active one.
    if (persp) persp->SetAspectRatio(1.3333334f);
    if (viewportCamera) viewportCamera->SetAspectRatio(1.3333334f);
    if (persp && scene->graph) scene->graph->SetActiveCamera(persp);
    return p.sand && p.barriers && p.enclosure && p.marks && p.sandShape && built && p.camera && p.cameraCollision &&
           p.cameraViewport && p.light && persp && viewportCamera;
}

bool GEscuela::LoadStepPicador()
{
    GEscuelaParams& p = params_;
    if (!p.picador) return false;
    // Comes from LoadStepEscuela, which therefore has to run earlier. The picador gets his
    // settings before his Load, whereas the cart gets them after.
    p.picador->SetHomeNode(p.pupilPos);
    p.picador->SetCameraFollower(p.follower.get());
    p.picador->SetSoundManager(p.sound);
    p.picadorClock = NewClock();
    p.picador->SetClock(p.picadorClock);
    p.picador->LockMovement(false);
    if (p.dataPath) p.picador->SetClipDirectory(p.dataPath->MakeDataPath("Toreros\\MO_Picador_01.GRF").c_str());
    return p.picador->Load(p.scene, "PICADOR", p.picadorGraph);
}

bool GEscuela::LoadStepTorero()
{
    GEscuelaParams& p = params_;
    if (!p.torero || !p.dataPath) return false;
    // Read-only: the application holds the same file and writes it.
    GIniFile ini((p.dataPath->MakeDataPath() + "RIREZI.INI").c_str(), true);
    p.torero->SetCameraFollower(p.follower.get());
    p.torero->SetRunGaugeLength(25);
    if (!p.torero->Load(p.scene, "RIREZI", p.toreroGraph)) {
        return false;
    }
    p.torero->SetSoundManager(p.sound);
    p.torero->SetClipDirectory(p.dataPath->MakeDataPath("Toreros\\MO_TORERO_01.GRF").c_str());
    p.toreroClock = NewClock();
    p.torero->SetClock(p.toreroClock);
    p.torero->SetClipDrivenWalk(false);
    DAvezodParamTable table;
    table.Read(ini);
    // Applies rows 0 to 136, with the last row included in the range passed. The file and the
    // table are locals and are gone when this step returns.
    p.torero->ApplyParams(table, 0, kSchoolLastRow);
    p.torero->SetAlternativeBody(true);
    return true;
}

bool GEscuela::LoadStepSombras()
{
    GEscuelaParams& p = params_;
    GJ4ShadowSceneGraph* graph = p.scene ? p.scene->graph : nullptr;
    if (!graph) return false;
    // Adds the one flag and keeps the others. A light without a node is left out here without
    // failing the step, since Tentadero already demands the light.
    graph->shadowFlags |= GJ4ShadowSceneGraph::kObjectShadows;
    if (p.light && p.light->GetNode()) graph->shadowLights.push_back(p.light->GetNode());
    return true;
}

// Sets only what the follower needs by itself. What it looks at is set in LoadStepFollowerPost,
// once the cart and the picador are loaded.
bool GEscuela::LoadStepFollower()
{
    GEscuelaParams& p = params_;
    if (!p.follower) return false;
    p.followerClock = NewClock();
    p.follower->SetClock(p.followerClock);
    p.follower->SetMode(3);
    p.follower->SetOffset(Vector3D{0.0f, 1.8f, -5.0f});
    p.follower->MoveSpeed = 8.0f;
    p.follower->TurnSpeed = 1.0f;
    p.follower->SetScene(p.scene);
    return true;
}

bool GEscuela::LoadStepCarreton()
{
    GEscuelaParams& p = params_;
    if (!p.cart) return false;
    // The cart's Load starts from an unloaded cart, so what it is given
    // follows the load.
    if (!p.cart->Load(p.scene, nullptr, p.cartGraph)) return false;
    p.cart->SetSoundManager(p.sound);
    // Ownership passes to the cart, so this clock is not recorded in params_ as the torero's and
    // picador's are. Without a clock the call is skipped and the step still succeeds.
    if (GBaseTime* clock = NewClock()) p.cart->SetClock(std::unique_ptr<GBaseTime>(clock));
    if (p.dataPath) p.cart->SetClipDirectory(p.dataPath->MakeDataPath("Bulls\\MO_Carreton.grf").c_str());
    return true;
}

bool GEscuela::LoadStepCarretonPost()
{
    GEscuelaParams& p = params_;
    if (!p.cart || !p.torero || !p.picador) return false;
    if (p.barriers) p.cart->AddObstacle(p.barriers.get());
    // The flag picks the set the horns are tested against: the picador's object counts in category
    // 4, the torero's in the others. Both actors must be loaded by now to have collision objects.
    for (GJ4ObjBase* object : p.torero->GetCollisionObjects()) p.cart->AddHitObject(object, true);
    if (p.picador->GetNarrowCollisionObject()) p.cart->AddHitObject(p.picador->GetNarrowCollisionObject(), false);
    // The root is what DragTarget measures from when it slides the target out for banners 5 and
    // 11.
    p.cart->SetTorero(p.torero.get(), p.torero->Data().root);
    return true;
}

bool GEscuela::LoadStepToreroPost()
{
    GEscuelaParams& p = params_;
    if (!p.torero || !p.cart) return false;
    p.torero->SetBurladeros(p.burladeros.get());
    if (p.enclosure) p.torero->AddObstacle(p.enclosure.get());
    // Goes into the sliding set rather than among the obstacles, where the enclosure was just
    // added.
    if (GJ4ObjBase* whole = p.cart->WholeObject()) p.torero->Data().slideSet.AddObstacle(whole);
    p.torero->SetBull(p.cart.get(), p.cart->GetNode(), p.cart->GetShouldersNode());
    p.teacherTexture = p.LoadSchoolTexture("t_maestro.tga");
    p.pupilTexture = p.LoadSchoolTexture("t_alumno.tga");
    // Both textures are loaded in advance so that the body can be switched between teacher and
    // pupil; it starts as the teacher.
    p.SetBodyTexture(p.teacherTexture);
    p.torero->Data().inSchool = 1;
    return true;
}

bool GEscuela::LoadStepPicadorPost()
{
    GEscuelaParams& p = params_;
    if (!p.picador || !p.cart) return false;
    j4Transform* barrier = p.enclosure ? p.enclosure->GetNode() : nullptr;
    // The enclosure serves twice, as the barrier node here and as an obstacle below. The node may
    // be null when there is no enclosure.
    p.picador->SetBarrierNode(barrier);
    p.picador->SetBull(p.cart.get());
    if (p.enclosure) p.picador->AddObstacle(p.enclosure.get());
    if (p.sand) p.picador->AddSecondaryObstacle(p.sand.get());
    return true;
}

bool GEscuela::LoadStepFollowerPost()
{
    GEscuelaParams& p = params_;
    if (!p.follower || !p.camera || !p.cart || !p.picador) return false;
    p.follower->SetFollowerNode(p.camera->GetNode(), 0);
    if (p.cameraCollision) p.follower->SetCollisionNode(p.cameraCollision->GetNode());
    // As the corrida's camera on the bull: the cart is the far end of the
    // line and the pupil stands between it and the camera. The other way
    // round the line ran from the hidden picador to the torero standing on
    // the same mark, and the camera sank into the torero's head.
    p.follower->SecondActor = p.cart->GetNode();
    GJ4ObjBase* main = p.picador->GetMainObject();
    p.follower->Target = main ? main->GetNode() : nullptr;
    p.follower->Aim = p.picador->GetStaticCameraRef();
    if (p.barriers) p.follower->AddObstacle(p.barriers.get());
    p.follower->SetReferenceNode(nullptr, 0);
    // Comes last because it places the camera from the nodes, target and obstacles set above;
    // without a target there is nothing to snap to.
    if (p.follower->Target) p.follower->SnapToTarget();
    return true;
}

// ------------------------------------------------------------- the visit

bool GEscuela::Stop()
{
    if (params_.ai) {
        params_.ai->StopObservingInput();
        params_.ai->StopObservindAvezodEvents();
        params_.ai->StopObservingCartEvents();
    }
    params_.Release();
    return true;
}

bool GEscuela::Update()
{
    GEscuelaParams& p = params_;
    // Nothing below runs until the visit is complete, and the clock is used without a null test on
    // the strength of this check.
    if (!p.IsReady()) {
        return false;
    }
    // Milliseconds to seconds: 20 becomes 0.02. The clock is read before the state test, so time
    // spent in states 2 and up does not pile up into one long frame afterwards.
    p.frameTime = static_cast<float>(p.clock->GetElapsed()) * 0.001f;
    if (p.schoolState >= 2) {
        return true;
    }
    // The score meter hides itself after 3 s of visible time. The count starts again at 0 for the
    // next showing.
    if (p.meterNode && p.meterNode->Visible) {
        if (p.bannerTime >= 3.0f) {
            p.HideScore();
            p.bannerTime = 0.0f;
        } else {
            p.bannerTime += p.frameTime;
        }
    }
    p.ai->Update();
    return true;
}

// Freezes the actors and sets state 1. Update only stops at 2 and above, so the AI and the meter's
// timer keep running during a pause.
bool GEscuela::Pause()
{
    GEscuelaParams& p = params_;
    p.schoolState = 1;
    if (p.torero) p.torero->Freeze();
    if (p.picador) p.picador->Freeze();
    if (p.cart) p.cart->Freeze();
    if (p.follower) p.follower->Freeze();
    return true;
}

bool GEscuela::Resume()
{
    GEscuelaParams& p = params_;
    if (p.bannerNode) {
        // Uses the old schoolState, so this has to come before it is set to 0 below. Coming from
        // state 3 with help off hides the banner; coming from another state with help on shows it.
        // The two remaining cases leave it as it was.
        if (p.schoolState == 3 && !p.helpOn) {
            p.bannerNode->Visible = 0;
        } else if (p.schoolState != 3 && p.helpOn) {
            p.bannerNode->Visible = 1;
        }
    }
    p.ShowBannerViewport(true);
    p.schoolState = 0;
    if (p.ai) {
        // The test avoids observing the input twice when Resume is called without a Stop in
        // between. The input and pase combos are restored before the actors start moving again.
        if (!p.ai->IsObservingInput()) p.ai->ObserveInput();
        p.ai->SetupInput();
        p.ai->RegisterPaseCombos(true);
    }
    if (p.torero) p.torero->Unfreeze();
    if (p.picador) p.picador->Unfreeze();
    if (p.cart) p.cart->Unfreeze();
    if (p.follower) p.follower->Unfreeze();
    return true;
}

// Stores the choice before telling the AI, so that the lesson starts with the new category and
// banner. A null name is treated as an empty string. Without an AI the choice is only stored.
bool GEscuela::SelectLesson(std::int32_t category, const char* paseName)
{
    GEscuelaParams& p = params_;
    p.passCategory = category;
    p.bannerIndex = PaseNameToBanner(paseName ? paseName : "");
    if (p.ai) p.ai->StartSelectedLesson();
    return true;
}

bool GEscuela::SetCareerMode(bool career)
{
    params_.careerMode = career;
    // The count restarts in both directions, so lessons taken outside the career do not count
    // toward it. Only switching the career on restarts the AI's lessons.
    params_.lessonCounter = 0;
    if (career && params_.ai) {
        params_.ai->RestartLessons();
    }
    return true;
}

bool GEscuela::IsFinished()
{
    // An exact match, so the counter must stop at kLessonCount; a value beyond it would read as
    // unfinished.
    return params_.lessonCounter == kLessonCount;
}

// The card is built from params_ at the time of the call and belongs to the caller, so it should
// be fetched before Stop releases the visit.
std::unique_ptr<GScoreCard> GEscuela::GetScoreCard()
{
    return params_.BuildScoreCard();
}
