#pragma once
// GBullFight: the corrida controller. The game modes start it, update it
// once per frame, pause, resume and release it. It runs the corrida's state
// machine (start, paseillo, the three tercios, lap of honour, trophies,
// mules, exit on shoulders, end), keeps each tercio's clock, scores what the
// torero, the bull and the picador report, routes the input actions to the
// corrida, the ring or the actor under control, and tells the application
// when the corrida ends (kEventBullFight: 1 leave, 2 aborted, 3 finished).
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/corrida/GBullFightCommon.h"
#include "game/corrida/GCorridaActorFactory.h"
#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaPicador.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/corrida/GTercio.h"
#include "game/corrida/GTercioClock.h"
#include "game/shell/GGameFSM.h"
#include "game/shell/GInterfaceBullFight.h"
#include "platform/rand15.h"

class GBaseTime;
class GBullBlood;
class GBullRing;
class GCeremony;
class GFootPrints;
class GImage;
class GInputLogicEvent;
class GJ4Follower;
class GJ4ObjBase;
class GJ4Scene;
class GJ4Texture;
class GGameLoader;
class GLittleUI;
class GTercio1;
class GTercio2;
class GTercio3;
class j4Graph;

class GBullFight : public GObserver,
                   public GSubject,
                   public GBullFightCommon,
                   public GInterfaceBullFight {
public:
    // The corrida's own key bindings, registered before each tercio's pases.
    static constexpr int kDebugKeyCount = 28;
    static const GComboRow kDebugKeys[kDebugKeyCount];
    // Rows of the events the corrida observes (one subscription each).
    static constexpr int kObservedCount = 21;
    // Ceremonies by the order the load step makes them.
    enum Ceremony { kPaseillo, kVueltaRuedo, kEntregaPremios, kSalidaMulillas, kSalidaHombros, kCeremonyCount };
    // Graph slots of the load list (camera scene, bullring, torero, capote,
    // muleta, picador, three peons, bull, footprint stamps, alguacil's
    // horse, alguacil, mules).
    static constexpr int kGraphSlots = 16;
    static constexpr int kCapoteGraph = 3;
    static constexpr int kMuletaGraph = 4;

    // Registers itself as the source of kEventBullFight. The load steps make
    // the torero, the bull and the picador with actors (without, a corrida
    // cannot load). The crowd calls and the random pase of "BF_TRY_TO_DO"
    // draw from random.
    explicit GBullFight(std::unique_ptr<GCorridaActorFactory> actors = nullptr,
                        plat::Rand15Generator& random = plat::ProgramRand15());
    ~GBullFight() override;

    // What the game modes call.
    bool SetGameMode(std::int32_t mode) override;
    bool Start(GJ4Renderer* renderer, std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
               GApplicationCommon* application, GInterfaceGameUI* gameUI, GGameConfig* config, GPlayerSetup* player,
               GIniFile* iniFile) override;
    bool Pause() override;
    bool Resume() override;
    bool Update() override;
    bool Release(bool deleteAll) override;
    // Once per corrida: the checks that abort run every frame.
    bool AbortCorrida() override;
    GScoreCard* GetScoreCard() override { return card_; }
    std::unique_ptr<GScoreCard> TakeScoreCard() override;
    bool SetScoreCard(GScoreCard* card) override;
    bool MinimumWorkDone() override;
    bool WasAborted() override { return aborted_; }
    bool IsPaused() override { return paused_; }
    std::int32_t GetGameMode() const { return gameMode_; }
    // The [GENERAL] settings of RIREZI.INI: cheat level, tercio lengths,
    // test mode.
    bool ReadConfig();

    // Events of the actors, the ring and the input actions.
    void Notify(const GEvent& event) override;

    // What the tercios and the actors reach.
    GBullRing* GetBullRing() override { return ring_.get(); }
    GCorridaBull* GetBull() override { return bull_.get(); }
    GCorridaTorero* GetTorero() override { return torero_.get(); }
    GCorridaPicador* GetPicador() override { return picador_.get(); }
    GJ4Follower* GetCameraFollower() override { return follower_.get(); }
    GLittleUI* GetHud() override { return hud_.get(); }
    GFootPrints* GetFootPrints() override { return footPrints_.get(); }
    GBullBlood* GetBullBlood() override { return blood_.get(); }
    GFontManager* GetFontManager() override;
    GPlayerSetup* GetPlayerSetup() override { return player_; }
    GIniFile* GetIniFile() override { return iniFile_; }
    // 1 torero, 2 picador, 3 the bull's view (only once the bull is out),
    // 4 the bull with a locked camera; other modes only select the actor.
    bool SetCameraMode(int mode, int followMode) override;

    // Scores a pase of the current tercio with its timing and distance
    // classes and shows it on the display; false for pase 0.
    bool ScorePase(std::int32_t pase, float distance);
    // Clears the input logic and binds the debug keys, the player's keys and
    // the current tercio's pases; false without a current tercio.
    bool DefineDebugKeys();
    bool OnDebugKey(const GInputLogicEvent& event, int argument);
    // Shows or hides the people of the game scene whose row mask is wholly
    // inside mask.
    bool ShowActors(std::uint32_t mask, bool visible);
    // False when already in that state.
    bool FreezeActors(bool freeze);
    // A report of the textures of every visible scene, to the debugger.
    void DumpTextureList();

    // State, for the display and for tests.
    std::int32_t GetState() const { return machine_->GetState(); }
    std::int32_t GetCurrentTercio() const { return currentTercio_; }
    const GTercioClock& GetClock() const { return clock_; }
    std::int32_t GetControlledActor() const { return controlledActor_; }
    std::int32_t GetLastCameraMode() const { return lastCameraMode_; }
    bool IsInCeremony() const { return inCeremony_; }
    bool IsFrozen() const { return frozen_; }
    bool IsBullOut() const { return bullOut_; }
    int GetCheatLevel() const { return cheatLevel_; }
    bool IsTestMode() const { return testMode_; }
    GTercio* GetCurrentTercioObject() const { return tercio_; }
    GTercio1* GetTercio1() const { return tercio1_.get(); }
    GTercio2* GetTercio2() const { return tercio2_.get(); }
    GTercio3* GetTercio3() const { return tercio3_.get(); }
    GCeremony* GetCeremony(Ceremony which) const { return ceremonies_[which].get(); }
    std::int32_t GetPendingEvent() const { return pendingEvent_; }
    j4Graph* GetGraph(int slot) const { return graphs_[static_cast<std::size_t>(slot)]; }
    // The torero's tuning: read from [RIREZI] at each load, so a value read
    // once stays for later loads whose file lacks it.
    const DAvezodParamTable& GetParamTable() const { return params_; }
    GJ4Texture* GetBullSkin() const { return bullSkin_; }

    // The load list: the first build's 24 jobs, a reload's 10 (after the old
    // ring's graph is taken out of the scene). False when a job is refused.
    bool AddLoadJobs(GGameLoader& loader);
    // The clip folder of an actor's graph file: the archive itself (under
    // folder) for a ".GRF" file, else "Clips\<name>\"; empty for a name
    // without "." or that is no plain name (separators, "..", control
    // characters). Both under the data path.
    static std::string ClipFolderOf(const GDataPath& dataPath, const char* folder, const char* file);

protected:
    // The load list: fills the parts below and observes the actors' events.
    // Until the corrida's own load steps are in, this loads the camera scene
    // and the player's bullring only.
    virtual bool LoadScene();
    // The load steps, each a callback job of the list.
    bool CreateCorrida();
    bool SetupBullRing();
    bool ApplyFeatures();
    bool LoadTorero();
    bool LoadPicador();
    bool LoadBull();
    bool LoadInterface();
    bool SetupCamera();
    bool LoadFootPrints();
    bool LoadBullBlood();
    bool BuildStateTable();
    bool IdentifyBullRing();
    bool ShowBullInfo(const char* bullName, const char* breeder, const char* coat, std::int32_t weight);
    std::unique_ptr<GImage> MakeInfoLine(j4Base* shape, const char* text);
    // A clock made from the application's base time, kept with the actors'.
    GBaseTime* MakeActorClock();
    // Gives an actor's clock back with the actor.
    void DropActorClock(GBaseTime* clock);
    // Gives a clock back to the platform factory (deletes it without one).
    void ReturnClock(std::unique_ptr<GBaseTime>& clock);
    // Observes id once through the table of observed events.
    bool ObserveOnce(std::uint32_t id);
    GJ4Viewport* Viewport(int index) const;
    GJ4Scene* GameScene() const;

    // Services given to Start.
    GJ4Renderer* renderer_ = nullptr;
    std::vector<GJ4Viewport*> viewports_;
    GWindow* window_ = nullptr;
    GDataPath* dataPath_ = nullptr;
    GApplicationCommon* application_ = nullptr;
    GInterfaceGameUI* gameUI_ = nullptr;
    GGameConfig* config_ = nullptr;
    GPlayerSetup* player_ = nullptr;
    GIniFile* iniFile_ = nullptr;

    // What the load steps make. The ring object, the ceremonies, the tercios
    // and the camera nodes survive Release (false); the actors do not.
    bool reload_ = false;
    std::array<j4Graph*, kGraphSlots> graphs_{};
    std::unique_ptr<GBullRing> ring_;
    std::unique_ptr<GCorridaTorero> torero_;
    std::unique_ptr<GCorridaBull> bull_;
    std::unique_ptr<GCorridaPicador> picador_;
    std::unique_ptr<GJ4Follower> follower_;
    std::unique_ptr<GLittleUI> hud_;
    std::unique_ptr<GFootPrints> footPrints_;
    std::unique_ptr<GBullBlood> blood_;
    // The bull's coat, one count held here; the bull and the blood share it.
    GJ4Texture* bullSkin_ = nullptr;
    std::unique_ptr<GCorridaActorFactory> actors_;
    DAvezodParamTable params_;
    // Clocks made for the actors, the follower and the blood.
    std::vector<std::unique_ptr<GBaseTime>> actorClocks_;
    std::array<std::unique_ptr<GCeremony>, kCeremonyCount> ceremonies_;
    std::unique_ptr<GTercio1> tercio1_;
    std::unique_ptr<GTercio2> tercio2_;
    std::unique_ptr<GTercio3> tercio3_;
    // "CAMERA", "Camera_collision1", "CAMERA_VIEWPORT", "FOCO", "FOCOShape".
    std::array<std::unique_ptr<GJ4ObjBase>, 5> cameraNodes_;
    std::unique_ptr<GJ4ObjBase> perspShape_;
    // The bull's information window: head and two lines.
    std::array<std::unique_ptr<GImage>, 3> infoLines_;
    std::unique_ptr<GScoreCard> ownedCard_;
    GScoreCard* card_ = nullptr;

private:
    struct ObservedRow {
        bool subscribed;
        std::uint32_t id;
    };

    void ResetMatchState();
    void ResetMembers();
    void EnterState(std::int32_t state);
    void EnterCeremony(std::int32_t state);
    std::int32_t UpdateCeremony(std::int32_t state);
    bool UpdateTercioState(std::int32_t state, std::int32_t& next);
    bool StartTercio();
    std::int32_t UpdateTercioTimer();
    bool UpdateHud();
    // Until the corrida's load steps build the tercios: the ring stays on
    // view and Escape asks to leave.
    bool UpdateWithoutTercios();
    bool HasTercios() const;
    GCeremony* CeremonyOf(std::int32_t state) const;
    void ShowViewport(int index, bool visible);
    void StopSounds();
    void ShowBlood();
    void JumpClock(float share);
    void SendCode(std::int32_t code);
    void RouteAction(const GInputLogicEvent& event);

    plat::Rand15Generator& random_;
    // Built by the first build's "Corrida" step; a full release starts it anew.
    std::unique_ptr<GGameFSM> machine_ = std::make_unique<GGameFSM>(1);
    bool testMode_ = false;
    int cheatLevel_ = 0;
    std::int32_t gameMode_ = 0;
    std::int32_t pendingEvent_ = 0;

    // Match state.
    std::int32_t scoredPaseCounter_ = 0;
    std::int32_t ceremonyCountdown_ = 0;
    bool ceremonyFailed_ = false;
    bool stillsShown_ = false;
    bool paused_ = false;
    bool aborted_ = false;
    GTercioClock clock_;
    std::uint32_t bandClockMs_ = 0;
    std::int32_t currentTercio_ = 1;
    std::uint32_t startAccumulatorMs_ = 0;
    std::int32_t controlledActor_ = 0;
    std::int32_t lastCameraMode_ = 0;
    bool bullOut_ = false;
    bool killBegun_ = false;
    bool bloodShown_ = false;
    // The picador's ride out has begun (he reports it every frame of it).
    bool picadorGone_ = false;
    // The actors' holds on the clock (a run, the kill, the ride out) and on
    // the tercio's end (a pase playing), each limited in time.
    GClockHold clockHold_;
    GClockHold picadorHold_;
    GClockHold endHold_;
    bool savedAlongLine_ = false;
    bool inCeremony_ = false;
    GTercio* tercio_ = nullptr;
    bool frozen_ = false;
    bool alongLineRestore_ = false;
    // The total the trophy bars were last drawn for; none at the start of a
    // corrida, so each corrida draws its bars.
    bool totalShown_ = false;
    std::int32_t lastShownTotal_ = 0;
    std::array<ObservedRow, kObservedCount> observed_{};

    // The controller's own clocks, made from the application's base time.
    std::unique_ptr<GBaseTime> tercioClock_;
    std::unique_ptr<GBaseTime> ownClock_;
};

// The maker the program entry hands to the application.
std::unique_ptr<GInterfaceBullFight> MakeBullFight();
