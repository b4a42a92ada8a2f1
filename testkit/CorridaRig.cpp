#include "testkit/CorridaRig.h"

#include <fstream>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "framework/GApplication.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "game/actors/GCorridaActors.h"
#include "game/corrida/GBullRing.h"
#include "game/shell/GGameLoader.h"
#include "game/corrida/GCeremony.h"
#include "game/corrida/GLittleUI.h"
#include "game/corrida/GTercio1.h"
#include "game/corrida/GTercioLate.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GJ4CustomElements.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "gamedata/GameData.h"
#include "testkit/TestFonts.h"
#include "tools/tables/GameDataOptions.h"

namespace testkit {

// Only kind 2, the number the constructor passes to LoadGameSounds, yields a sound render; other
// kinds give null.
GSoundRender* RigFactory::CreateSoundRender(int kind)
{
    return kind == 2 ? new GW32DX8SoundRender : nullptr;
}

namespace {

constexpr int kViewports = 8;

// Loads file of folder into scene: the main graph without group, else a
// group graph linked into the main graph.
j4Graph* LoadInto(GJ4Scene* scene, const std::string& path, const char* file, const char* group)
{
    // A missing scene and a folder that cannot be set both give null, so callers need a single
    // check for failure.
    if (scene == nullptr || !scene->SetFolder(path.c_str())) {
        return nullptr;
    }
    if (group == nullptr) {
        return static_cast<j4Graph*>(scene->LoadGraph(file));
    }
    return scene->LoadGroupGraph(file, true, 0, group);
}

// Collects the textures found in the scene's graphs and binds them to the engine. LoadScene calls
// it after a first load and after a reload, so that the textures of a newly loaded ring are bound
// too.
void BindTextures(GJ4Scene* scene, j4Renderer* engine)
{
    GJ4CustomElements<j4Texture> textures;
    scene->ForEachGraph(&textures);
    for (j4Texture* texture : textures.Found()) {
        texture->Bind(engine, 0, 0);
    }
}

}  // namespace

// The first call builds the families; later calls reuse both the folder and the outcome, so a
// failed build is not tried again. An empty path means failure.
const std::filesystem::path& CorridaDataBase()
{
    // Declared before made, whose initialiser writes into this folder.
    static TempDir dir;
    static const bool made = [] {
        for (const char* family : {"startup", "sounds", "loading", "camera", "flare", "bullring", "people",
                                   "ceremonies", "littleui", "iconpases", "bullblood", "tercionotices",
                                   "corridaoverlay", "peons", "torero", "cloths", "bull", "picador", "bullskins"}) {
            // The first family that is unknown or fails to build ends the work, and the families
            // after it are not tried.
            const gamedata::Family* found = gamedata::FindFamily(family);
            if (found == nullptr ||
                !gamedata::BuildFamily(*found, dir.Path() / "Data", tools::GameDataOptions()).ok) {
                return false;
            }
        }
        return true;
    }();
    return made ? dir.Path() : *new std::filesystem::path();
}

// Hands the controller the addresses of the rig's own services, so the rig must outlive it.
class CorridaRig::Application : public GApplicationCommon {
public:
    explicit Application(CorridaRig& rig) : rig_(rig) {}
    uint32_t GetMode() override { return 2; }
    GPlatformFactory* GetPlatformFactory() override { return &rig_.factory; }
    GSystem* GetSystem() override { return &rig_.system; }
    GBaseTime* GetBaseTime() override { return &rig_.baseTime; }
    GTimer* GetTimer() override { return &rig_.timer; }
    GInputDeviceManager* GetInputDeviceManager() override { return &rig_.devices; }
    GInputLogic* GetInputLogic() override { return &rig_.logic; }
    GSoundManager* GetSoundManager() override { return &rig_.sounds; }
    GFontManager* GetFontManager() override { return &rig_.fonts; }

private:
    CorridaRig& rig_;
};

CorridaRig::CorridaRig() : CorridaRig(Options()) {}

// Members are initialised in declaration order, with options first. The player's data folder is
// therefore read from options and not from the argument, which has been moved from by then.
CorridaRig::CorridaRig(Options rigOptions)
    : options(std::move(rigOptions)),
      paths(system),
      factory(&log),
      window(&log),
      config(&paths),
      player((options.dataBase.empty() ? CorridaDataBase() : options.dataBase).string() + "/", random)
{
    system.folder = (options.dataBase.empty() ? CorridaDataBase() : options.dataBase).string() + "/";
    // The first paths was made before system had its folder, so it is made again here. Assigning
    // in place keeps valid the address that config was given.
    paths = GDataPath(system);
    soundRender = LoadGameSounds(&factory, 2, &sounds, &window, &paths, &settings);
    devices.Init(&window);
    logic.SetClock(baseTime.CreateClock());
    logic.ListenToInput();
    logic.RegisterActionEvent();
    fonts.AddFontFile("Lucida Console", DejaVuSansPath().c_str());
    renderer.Init(&engine, &window, &baseTime, 32, 24, 8, 0);
    // 0 loading, 2 game, 3 display, 4 close-up (the game scene), 6 overlay,
    // 7 interface.
    viewports.push_back(renderer.Viewports()[0].get());
    GJ4Scene* game = renderer.AddScene(true);
    GJ4Scene* hud = renderer.AddScene(false);
    GJ4Scene* overlay = renderer.AddScene(false);
    GJ4Scene* gui = renderer.AddScene(false);
    // Starts at 1 because viewport 0 is already in the list. The position in the list is the
    // viewport's number: 2 and 4 share the game scene, while 1 and 5 have none.
    for (int i = 1; i < kViewports; ++i) {
        GJ4Viewport* viewport = renderer.AddViewport();
        viewport->SetVisible(false);
        viewport->scene = i == 2 || i == 4 ? game : i == 3 ? hud : i == 6 ? overlay : i == 7 ? gui : nullptr;
        viewports.push_back(viewport);
    }
    if (options.realActors) {
        // The loading screen's own scene.
        viewports[0]->scene = renderer.AddScene(false);
        // Texts are drawn for the window, as in the game.
        fonts.SetWindow(&window);
        player.LoadDefaults();
    }
    // Comes after LoadDefaults, so that the chosen ring replaces the default one.
    player.SetBullRingFile(options.ring);
    player.SetToreroName("Rirezi");
    const std::filesystem::path iniPath = iniDir.Path() / "RIREZI.INI";
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before GIniFile opens the file.
    std::ofstream(iniPath) << options.ini;
    ini = std::make_unique<GIniFile>(iniPath.string().c_str(), true);
    app = std::make_unique<Application>(*this);
    fight = std::make_unique<RiggedBullFight>(
        *this, random, options.realActors ? std::make_unique<GCorridaActors>(random) : nullptr);
}

// Tears down in order of dependence: the fight before the services it uses, the input logic before
// its devices, and the sounds before the sound render, which is handed back to the factory.
CorridaRig::~CorridaRig()
{
    if (fight) {
        fight->Release(true);
        fight.reset();
    }
    logic.UnregisterActionEvent();
    logic.StopListeningToInput();
    devices.ReleaseDevices();
    renderer.Release();
    sounds.UnloadAll();
    if (soundRender) {
        factory.DestroySoundRender(soundRender);
    }
}

// The renderer, window, paths, application, config, player and ini go in as plain pointers; the
// rig keeps ownership of them.
bool CorridaRig::Start()
{
    fight->SetGameMode(0);
    return fight->Start(&renderer, viewports, &window, &paths, app.get(), nullptr, &config, &player, ini.get());
}

// The clock moves first, so input and update see the new time. Starting from 1000, three frames
// give 1017, 1034 and 1050, exactly 50 ms for three sixtieths of a second. Rendering takes place
// whatever Update returns.
bool CorridaRig::Frame()
{
    // 1/60 s in whole milliseconds: 17, 17, 16 and again.
    now += frame % 3 == 2 ? 16u : 17u;
    ++frame;
    devices.Poll();
    const bool result = fight->Update();
    renderer.Render();
    return result;
}

// Inside the loop the state counts only with no event pending, so a corrida about to move on is
// run further; once n frames have passed the state alone decides. Frame's result is ignored, and
// an n of 0 just tests the current state.
bool CorridaRig::RunUntilState(std::int32_t state, int n)
{
    for (int i = 0; i < n; ++i) {
        if (fight->GetState() == state && fight->GetPendingEvent() == 0) {
            return true;
        }
        Frame();
    }
    return fight->GetState() == state;
}

// Down and up each get a frame of their own, so that a poll falls between them. A press therefore
// costs 33 or 34 ms of the rig's time.
void CorridaRig::Press(const char* key)
{
    keys.SetButton(key, true);
    Frame();
    keys.SetButton(key, false);
    Frame();
}

bool RiggedBullFight::LoadScene()
{
    CorridaRig& rig = rig_;
    if (rig.options.realActors) {
        // The list is read from a loader of its own, then the corrida loads.
        GGameLoader probe(nullptr, nullptr, nullptr, nullptr, nullptr);
        // Cleared first, so the rows describe only the latest load. Each row copies its texts into
        // strings and so stays readable after the probe's jobs are cleared below.
        rig.jobs.clear();
        if (AddLoadJobs(probe)) {
            for (std::size_t i = 0; i < probe.GetJobCount(); ++i) {
                const GLoadJob* job = probe.GetJob(i);
                rig.jobs.push_back({job->kind, job->category, job->file, job->node, job->name});
            }
        }
        probe.ClearJobs();
        return GBullFight::LoadScene();
    }
    GJ4Scene* game = GameScene();
    GJ4Scene* hud = Viewport(3) ? Viewport(3)->scene : nullptr;
    GJ4Scene* overlay = Viewport(6) ? Viewport(6)->scene : nullptr;
    if (game == nullptr || hud == nullptr || overlay == nullptr) {
        return false;
    }
    // A reload replaces the ring graph and keeps the other graphs, the cameras, the ceremonies and
    // the tercios of the first load. What follows this branch runs both times, so card, actors,
    // display and follower are made anew.
    const bool first = !reload_;
    if (first) {
        struct Job {
            int slot;
            const char* folder;
            const char* file;
            const char* group;
        };
        // slot is the index in graphs_. The reload branch relies on the ring being in slot 1.
        const Job jobs[] = {
            {0, "Misc\\", "MO_Camera.GRF", nullptr},
            {1, "BullRings\\", rig.options.ring.c_str(), "BULLRING"},
            {2, "Toreros\\", "MO_TORERO_01.GRF", "RIREZI"},
            {6, "Toreros\\", "MO_Peon_01.GRF", "PEON1"},
            {7, "Toreros\\", "MO_Peon_02.GRF", "PEON2"},
            {8, "Toreros\\", "MO_Peon_03.GRF", "PEON3"},
            {11, "Toreros\\", "MO_Caballo_Alguacilillo_01.GRF", "ALGUACILHORSE"},
            {12, "Toreros\\", "MO_Alguacil_02.GRF", "ALGUACIL"},
            {13, "Toreros\\", "MO_Mulillas_01.GRF", "MULILLAS"},
        };
        for (const Job& job : jobs) {
            j4Graph* graph = LoadInto(game, rig.Data(std::string(job.folder) + job.file), job.file, job.group);
            if (graph == nullptr) {
                return false;
            }
            graphs_[static_cast<std::size_t>(job.slot)] = graph;
        }
        if (!LoadInto(hud, rig.Data("Interface\\MO_LittleUI.GRF"), "MO_LittleUI.GRF", nullptr) ||
            !LoadInto(overlay, rig.Data("Interface\\MO_GUI#027.GRF"), "MO_GUI#027.GRF", nullptr)) {
            return false;
        }
        ring_ = std::make_unique<GBullRing>();
        BuildStateTable();
        if (rig.options.ceremonies) {
            ceremonies_[kPaseillo] = std::make_unique<GPaseillo>(dataPath_);
            ceremonies_[kVueltaRuedo] = std::make_unique<GVueltaRuedo>(dataPath_);
            ceremonies_[kEntregaPremios] = std::make_unique<GEntregaPremios>(dataPath_);
            ceremonies_[kSalidaMulillas] = std::make_unique<GSalidaMulillas>(dataPath_);
            ceremonies_[kSalidaHombros] = std::make_unique<GSalidaHombros>(dataPath_);
        }
        tercio1_ = std::make_unique<GTercio1>(viewports_, window_, dataPath_, application_, this, config_);
        tercio2_ = std::make_unique<GTercio2>(viewports_, window_, dataPath_, application_, this, config_);
        tercio3_ = std::make_unique<GTercio3>(viewports_, window_, dataPath_, application_, this, config_);
        const char* cameraNames[] = {"CAMERA", "Camera_collision1", "CAMERA_VIEWPORT", "FOCO", "FOCOShape"};
        for (std::size_t i = 0; i < cameraNodes_.size(); ++i) {
            j4Base* node = game->FindNode(cameraNames[i]);
            if (node == nullptr || !node->IsA(j4TypeTransform)) {
                // The first three nodes are required: the follower below uses node 0 and the ring
                // uses node 2. The last two may be missing, and their entries are then left alone.
                // The IsA test must come before the static_cast.
                if (i < 3) {
                    return false;
                }
                continue;
            }
            cameraNodes_[i] = std::make_unique<GJ4ObjBase>(static_cast<j4Transform*>(node));
        }
    } else {
        // The old ring is detached while graphs_ still holds its pointer, since the next statement
        // overwrites it.
        game->DetachGraph(graphs_[1], true);
        graphs_[1] = LoadInto(game, rig.Data(std::string("BullRings\\") + rig.options.ring), rig.options.ring.c_str(),
                              "BULLRING");
        if (graphs_[1] == nullptr) {
            return false;
        }
    }
    BindTextures(game, &rig.engine);
    BindTextures(hud, &rig.engine);
    BindTextures(overlay, &rig.engine);

    // "Plaza": the ring and the card.
    if (!ring_->SetDataPath(dataPath_) || !ring_->SetApplication(application_)) {
        return false;
    }
    ring_->SetCloseUpViewport(Viewport(kViewportInset));
    ring_->SetCameraObject(cameraNodes_[2].get());
    ring_->SetSoundManager(application_->GetSoundManager());
    if (!ring_->Load(game, nullptr, nullptr) ||
        !ring_->LoadSandCircles(rig.Data("BitMaps\\SandCircles.GRF").c_str())) {
        return false;
    }
    // ownedCard_ keeps the card alive and card_ points at the same object. Without this option no
    // card is made here.
    if (rig.options.withCard) {
        ownedCard_ = std::make_unique<GScoreCard>(rig.options.ringId);
        card_ = ownedCard_.get();
    }
    ObserveOnce(kEventBullRing);

    // The stand-ins, each with its clock.
    auto torero = std::make_unique<FakeCorridaTorero>();
    auto bull = std::make_unique<FakeCorridaBull>();
    auto picador = std::make_unique<FakeCorridaPicador>();
    for (GJ4Model* model : {&torero->Model(), &bull->Model(), &picador->Model()}) {
        model->Load(game, nullptr, nullptr);
    }
    // actorClocks_ owns the clocks and the actors are given plain pointers, so an actor's clock
    // must stay in the list for as long as the actor uses it.
    actorClocks_.emplace_back(rig.baseTime.CreateClock());
    torero->SetClock(actorClocks_.back().get());
    actorClocks_.emplace_back(rig.baseTime.CreateClock());
    bull->SetClock(actorClocks_.back().get());
    actorClocks_.emplace_back(rig.baseTime.CreateClock());
    picador->SetClock(actorClocks_.back().get());
    // Taken before the moves below empty the local pointers. The fight owns the actors, so the
    // rig's pointers are good only while it keeps them. With real actors this point is not reached
    // and they stay null.
    rig.torero_ = torero.get();
    rig.bull_ = bull.get();
    rig.picador_ = picador.get();
    torero_ = std::move(torero);
    bull_ = std::move(bull);
    picador_ = std::move(picador);
    for (std::uint32_t id : {0x400000u, 0x40000Bu, 0x400001u, 0x400005u, 0x400006u, 0x400008u, 0x400009u, 0x200000u,
                             0x200001u, 0x200002u, 0x200005u, 0x200004u, 0x200006u, 0x200003u, 0x1000003u,
                             0x1000004u, 0x1000002u, 0x1000000u, 0x1000001u}) {
        ObserveOnce(id);
    }

    // "LittleIU": the display.
    hud_ = std::make_unique<GLittleUI>();
    hud_->SetDataPath(dataPath_);
    if (!hud_->Bind(hud, Viewport(3), GetFontManager(), nullptr, nullptr)) {
        return false;
    }
    // Registered only once Bind has succeeded, so a display that failed to bind does not reach the
    // renderer.
    renderer_->RegisterRenderable(hud_.get());

    // "Follower": the camera.
    follower_ = std::make_unique<GJ4Follower>();
    actorClocks_.emplace_back(rig.baseTime.CreateClock());
    follower_->SetClock(actorClocks_.back().get());
    // Node 0 is present here, because a first load without it has already returned false.
    follower_->SetFollowerNode(cameraNodes_[0]->GetNode(), 0);
    follower_->SetMode(3);
    return true;
}

}  // namespace testkit
