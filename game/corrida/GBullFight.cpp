/*
 * Runs one corrida as a frame-driven state machine. Start loads the scene and leaves a pending
 * event; each Update either feeds that event to the machine and enters the resulting state, or
 * advances the current state, whose result becomes the next frame's event. Ceremony states end
 * when their ceremony finishes or cannot load, tercio states when their clock is full. Pause and
 * Resume freeze and free the actors around this loop. Release takes everything down in dependency
 * order, either keeping the reusable parts for a reload or returning the object to its constructed
 * state. Results leave as kEventBullFight codes.
 */
#include "game/corrida/GBullFight.h"

#include <cstdio>
#include <string>

#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Transform.h"
#include "framework/GApplication.h"
#include "framework/GBaseTime.h"
#include "framework/GImage.h"
#include "framework/GIniFile.h"
#include "framework/GInputDeviceManager.h"
#include "framework/GInputLogic.h"
#include "framework/GSoundManager.h"
#include "framework/GSystem.h"
#include "framework/GWindow.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GBullBlood.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCeremony.h"
#include "game/corrida/GCorridaRules.h"
#include "game/corrida/GCorridaSettings.h"
#include "game/corrida/GLittleUI.h"
#include "game/corrida/GPresident.h"
#include "game/corrida/GTercio1.h"
#include "game/corrida/GTercioLate.h"
#include "game/corrida/GToreroPicture.h"
#include "game/records/GPlayerSetup.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GJ4Fader.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4Texture.h"
#include "game/shell/GJ4Viewport.h"
#include "game/shell/GMenuKeys.h"
#include "platform/debug.h"

namespace {

using namespace corrida;

// The overlay viewport (notices, the bull's information window).
constexpr int kViewportOverlay = 6;
// The in-fight display.
constexpr int kViewportHud = 3;
// Covers the bits of each row in kActorRows, so ShowActors(kAllActors, false) hides the whole
// table. A row using a bit above 0x8000 would escape it.
constexpr std::uint32_t kAllActors = 0xFFFF;

// ResetMembers copies these ids into observed_ by index. The length must equal kObservedCount: a
// shorter list would leave rows with id 0. An id missing here cannot be subscribed through
// ObserveOnce, which then returns false.
constexpr std::uint32_t kObservedIds[GBullFight::kObservedCount] = {
    0x2000000, 0x400000,  0x40000B,  0x400001,  0x400005,  0x400006,  0x400008,
    0x400009,  0x200000,  0x200001,  0x200002,  0x200005,  0x200004,  0x200006,
    0x200003,  0x1000003, 0x1000004, 0x1000002, 0x1000000, 0x1000001, kEventInputAction,
};

struct ActorRow {
    // A set of bits that must all be present in the requested mask for the row to match. High bits
    // pick the person or group, low bits a part, so a part's row also needs its owner's bit.
    std::uint32_t mask;
    const char* node;
    const char* group;
};
// Example: mask 0x103 contains 0x100, 0x101 and 0x102, so it selects the body, Esclavina and
// Montera1 of PEON1; mask 0x100 alone selects just the body. PEON4 and PEON5 share bit 0x400 with
// PEON3, so any mask for their parts also matches PEON3's row 0x400.
constexpr ActorRow kActorRows[] = {
    {0x100, "Torero688", "PEON1"},
    {0x101, "Esclavina", "PEON1"},
    {0x102, "Montera1", "PEON1"},
    {0x200, "Torero688", "PEON2"},
    {0x201, "Esclavina", "PEON2"},
    {0x202, "Montera1", "PEON2"},
    {0x400, "Torero688", "PEON3"},
    {0x401, "Esclavina", "PEON3"},
    {0x402, "Montera1", "PEON3"},
    {0x404, "Torero688", "PEON4"},
    {0x408, "Esclavina", "PEON4"},
    {0x410, "Montera1", "PEON4"},
    {0x420, "Torero688", "PEON5"},
    {0x440, "Esclavina", "PEON5"},
    {0x480, "Montera1", "PEON5"},
    {0x800, "Torilero_Surface", "BULLRING"},
    {0x1000, "Caballo_Alguacil_Surface", "ALGUACILHORSE"},
    {0x1001, "Caballo_Alguacil_Surface", "ALGUACILHORSE1"},
    {0x2000, "Alguacil_Surface", "ALGUACIL"},
    {0x2001, "Oreja1", "ALGUACIL"},
    {0x2002, "Oreja2", "ALGUACIL"},
    {0x2004, "Rabo", "ALGUACIL"},
    {0x4000, "Tiro_Mulillas_Surface", "MULILLAS"},
    {0x4001, "Tiro_Mulillas", "MULILLAS"},
    {0x8000, "Matador_Surface", "RIREZI"},
    {0x8001, "Espada", "RIREZI"},
    {0x8002, "Banderilla_Right", "RIREZI"},
    {0x8004, "Banderilla_Left", "RIREZI"},
    {0x8008, "Esclavina", "RIREZI"},
    {0x8010, "Montera1", "RIREZI"},
};

}  // namespace

std::unique_ptr<GInterfaceBullFight> MakeBullFight()
{
    return std::make_unique<GBullFight>();
}

GBullFight::GBullFight(std::unique_ptr<GCorridaActorFactory> actors, plat::Rand15Generator& random)
    : actors_(std::move(actors)), random_(random)
{
    // Fills the observed id table and clears the pointers before the object becomes known as an
    // event source.
    ResetMembers();
    RegisterEvent(kEventBullFight);
}

GBullFight::~GBullFight()
{
    // The application releases the corrida before its scenes go; whatever
    // is left is only freed here.
    Release(true);
    UnregisterEvent(kEventBullFight);
}

// Gives null for a negative or too large index, and for any index before Start has supplied the
// list. Callers test the result instead of the range.
GJ4Viewport* GBullFight::Viewport(int index) const
{
    return (index >= 0 && static_cast<std::size_t>(index) < viewports_.size()) ? viewports_[index] : nullptr;
}

GJ4Scene* GBullFight::GameScene() const
{
    GJ4Viewport* game = Viewport(kViewportGame);
    return game ? game->scene : nullptr;
}

void GBullFight::ShowViewport(int index, bool visible)
{
    if (GJ4Viewport* viewport = Viewport(index)) {
        viewport->SetVisible(visible);
    }
}

void GBullFight::StopSounds()
{
    if (GSoundManager* sounds = application_ ? application_->GetSoundManager() : nullptr) {
        sounds->StopAll();
    }
}

void GBullFight::SendCode(std::int32_t code)
{
    GBullFightEvent event(this, code);
    SendEvent(event);
}

GFontManager* GBullFight::GetFontManager()
{
    return application_ ? application_->GetFontManager() : nullptr;
}

// Clears what belongs to one match and leaves services, loaded parts, subscriptions and the
// pending event alone. Start, Release and ResetMembers all go through it. clockHold_ and endHold_
// are not cleared here because StartTercio resets them for each tercio.
void GBullFight::ResetMatchState()
{
    clock_.Reset();
    ownedCard_.reset();
    card_ = nullptr;
    scoredPaseCounter_ = 0;
    controlledActor_ = 0;
    ceremonyCountdown_ = 0;
    ceremonyFailed_ = false;
    stillsShown_ = false;
    paused_ = false;
    aborted_ = false;
    bandClockMs_ = 0;
    currentTercio_ = 1;
    startAccumulatorMs_ = 0;
    bullOut_ = false;
    killBegun_ = false;
    bloodShown_ = false;
    picadorGone_ = false;
    picadorHold_.Reset();
    for (auto& line : infoLines_) {
        // The image gives up its own resources first; reset() then frees the object.
        if (line) {
            line->Release();
            line.reset();
        }
    }
    inCeremony_ = false;
    frozen_ = false;
    alongLineRestore_ = false;
    totalShown_ = false;
    lastShownTotal_ = 0;
}

// Only forgets: nothing is unsubscribed, detached or given back to its maker here. On a live
// corrida Release(true) must do that work first, which is why it calls this method last. It also
// clears reload_, so the next load counts as a first build.
void GBullFight::ResetMembers()
{
    reload_ = false;
    testMode_ = false;
    cheatLevel_ = 0;
    renderer_ = nullptr;
    viewports_.clear();
    window_ = nullptr;
    dataPath_ = nullptr;
    application_ = nullptr;
    gameUI_ = nullptr;
    config_ = nullptr;
    player_ = nullptr;
    iniFile_ = nullptr;
    graphs_.fill(nullptr);
    pendingEvent_ = 0;
    gameMode_ = 0;
    tercio_ = nullptr;
    tercioClock_.reset();
    ownClock_.reset();
    for (auto& row : observed_) {
        row.subscribed = false;
    }
    for (int i = 0; i < kObservedCount; ++i) {
        observed_[static_cast<std::size_t>(i)].id = kObservedIds[i];
    }
    ResetMatchState();
}

// Subscribes through the table so that an id is never observed twice at once. False means the id
// is unknown, is already subscribed, or was refused; the row is marked only after Observe
// succeeds, so a refused id can be tried again.
bool GBullFight::ObserveOnce(std::uint32_t id)
{
    for (ObservedRow& row : observed_) {
        if (row.id == id && !row.subscribed) {
            if (!Observe(id)) {
                return false;
            }
            row.subscribed = true;
            return true;
        }
    }
    return false;
}

bool GBullFight::SetGameMode(std::int32_t mode)
{
    gameMode_ = mode;
    return true;
}

// The match state is cleared first, then the services are stored because LoadScene works from the
// members. On a failed load the method returns before the clocks, the input subscription and the
// first event are set up, but the service pointers stay stored until a full Release.
bool GBullFight::Start(GJ4Renderer* renderer, std::vector<GJ4Viewport*> viewports, GWindow* window,
                       GDataPath* dataPath, GApplicationCommon* application, GInterfaceGameUI* gameUI,
                       GGameConfig* config, GPlayerSetup* player, GIniFile* iniFile)
{
    ResetMatchState();
    renderer_ = renderer;
    viewports_ = std::move(viewports);
    window_ = window;
    dataPath_ = dataPath;
    application_ = application;
    gameUI_ = gameUI;
    config_ = config;
    player_ = player;
    iniFile_ = iniFile;
    if (window_) {
        window_->ShowCursor(false);
    }
    // The result is kept rather than returned at once, so that the cursor comes back on a failed
    // load too.
    const bool loaded = LoadScene();
    if (window_) {
        window_->ShowCursor(true);
    }
    if (!loaded) {
        return false;
    }
    // The controller's clocks are its own: resetting them leaves the
    // application's base time alone.
    GBaseTime* base = application_ ? application_->GetBaseTime() : nullptr;
    if (base && !tercioClock_) {
        tercioClock_.reset(base->CreateClock());
    }
    if (base && !ownClock_) {
        ownClock_.reset(base->CreateClock());
    }
    // Both clocks restart after loading, so the load time does not count as played time.
    if (tercioClock_) {
        tercioClock_->Reset();
    }
    if (ownClock_) {
        ownClock_->Reset();
    }
    ObserveOnce(kEventInputAction);
    // Nothing is entered yet. The first Update with tercios built hands this to the machine and
    // enters the state it answers with.
    pendingEvent_ = kStateStart;
    ReadConfig();
    return true;
}

bool GBullFight::HasTercios() const
{
    return tercio1_ || tercio2_ || tercio3_;
}

bool GBullFight::UpdateWithoutTercios()
{
    ShowViewport(kViewportGame, true);
    if (!paused_ && WasKeyPressed(application_, "ESCAPE")) {
        SendCode(BFE_LEAVE);
    }
    return true;
}

// One call does one thing: enter a state or advance it, never both. An end reported in one frame
// is therefore entered in the next call, and the new state's first advance comes in the call after
// that. False is returned only when a tercio state lacks a part it needs.
bool GBullFight::Update()
{
    if (!HasTercios()) {
        return UpdateWithoutTercios();
    }
    // Zero means no event. Entering a state leaves it at zero, so the event just processed is
    // consumed and not fed to the machine again.
    std::int32_t next = 0;
    if (pendingEvent_ != 0) {
        EnterState(machine_->ProcessEvent(pendingEvent_));
    } else {
        const std::int32_t state = machine_->GetState();
        switch (state) {
        case kStatePaseillo:
        case kStateLap:
        case kStateTrophies:
        case kStateMules:
        case kStateShoulders:
            next = UpdateCeremony(state);
            break;
        case kStateTercio1:
        case kStateTercio2:
        case kStateTercio3:
            if (!UpdateTercioState(state, next)) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    pendingEvent_ = next;
    return true;
}

GCeremony* GBullFight::CeremonyOf(std::int32_t state) const
{
    switch (state) {
    case kStatePaseillo:
        return ceremonies_[kPaseillo].get();
    case kStateLap:
        return ceremonies_[kVueltaRuedo].get();
    case kStateTrophies:
        return ceremonies_[kEntregaPremios].get();
    case kStateMules:
        return ceremonies_[kSalidaMulillas].get();
    case kStateShoulders:
        return ceremonies_[kSalidaHombros].get();
    default:
        return nullptr;
    }
}

// Does the one-time work of a state. The machine has already moved when this runs, and StartTercio
// relies on that, since it asks the machine which tercio to begin.
void GBullFight::EnterState(std::int32_t state)
{
    switch (state) {
    case kStatePaseillo:
    case kStateLap:
    case kStateTrophies:
    case kStateMules:
    case kStateShoulders:
        EnterCeremony(state);
        break;
    case kStateTercio1:
        // The camera is moved to the ring's camera place before the torero's camera mode is set.
        // Without that place the move is skipped, but the mode is still chosen.
        if (GJ4ObjBase* camera = cameraNodes_[0].get(); camera && camera->GetNode()) {
            GJ4ObjBase* place = ring_ ? ring_->GetCamera(6) : nullptr;
            if (place && place->GetNode()) {
                camera->GetNode()->SetTranslate(place->GetNode()->Translate);
                camera->GetNode()->SetRotate(place->GetNode()->Rotate);
            }
            SetCameraMode(1, 2);
        }
        if (ring_) {
            ring_->PlaceGatekeeper(1);
        }
        // The paseillo's end hid all the table's actors, so the Torilero_Surface row has to be
        // shown again.
        ShowActors(0x800, true);
        if (hud_) {
            hud_->ShowPlayerName(true);
        }
        StartTercio();
        break;
    case kStateTercio2:
    case kStateTercio3:
        // A first tercio that ends on its clock while the picador is in the
        // ring (a cheat level lets it end without two picas) leaves him with
        // the player's keys: the torero takes them back.
        if (controlledActor_ != 1) {
            SetCameraMode(1, 3);
        }
        StartTercio();
        break;
    case kStateEnd:
        if (ring_ && ring_->GetPresident()) {
            ring_->GetPresident()->Reset();
        }
        if (ring_ && ring_->GetOrchestra()) {
            ring_->GetOrchestra()->Reset();
        }
        StopSounds();
        ShowViewport(kViewportHud, false);
        ShowViewport(kViewportGame, false);
        // Sent last, once the sounds are stopped and both views hidden, so whoever receives it
        // finds the corrida already quiet.
        SendCode(BFE_FINISHED);
        break;
    default:
        break;
    }
}

// Sets the stage, loads the ceremony and starts it with the buffer swap off. A failed load returns
// before the ceremony is registered with the renderer; UpdateCeremony relies on this and skips
// unregistering when ceremonyFailed_ is set.
void GBullFight::EnterCeremony(std::int32_t state)
{
    GJ4Scene* scene = GameScene();
    if (state == kStatePaseillo) {
        if (picador_) {
            picador_->SetVisible(false);
        }
        if (torero_) {
            torero_->SetTercio(GCorridaTorero::kWaiting);
            torero_->SetVisible(false);
        }
        // A missing graph must not read as the main graph.
        for (int slot : {kCapoteGraph, kMuletaGraph}) {
            if (scene && graphs_[static_cast<std::size_t>(slot)]) {
                scene->SetGraphVisible(graphs_[static_cast<std::size_t>(slot)], false);
            }
        }
    } else if (state == kStateMules && torero_) {
        torero_->SetTercio(GCorridaTorero::kNone);
        torero_->SetVisible(false);
    }
    // Everyone is hidden first, so each case below lists only who takes part and nobody stays over
    // from the previous state.
    ShowActors(kAllActors, false);
    switch (state) {
    case kStatePaseillo:
        // 0x41C is 0x400 with 0x4, 0x8 and 0x10, which selects the three rows of PEON4. 0x4E0 does
        // the same for PEON5 with 0x20, 0x40 and 0x80. 0x8018 shows the Matador_Surface row with
        // Esclavina and Montera1 but not Espada or the banderillas.
        for (std::uint32_t mask : {0x103u, 0x203u, 0x403u, 0x41Cu, 0x4E0u, 0x1001u, 0x8018u}) {
            ShowActors(mask, true);
        }
        break;
    case kStateLap:
        ShowActors(0x8000, true);
        break;
    case kStateTrophies:
        ShowActors(0xA000, true);
        if (card_) {
            // Oreja1 appears for any non-zero number of ears and Oreja2 for exactly two, so one
            // ear shows one node. Without a card the trophies stay hidden.
            if (card_->Ears() != 0) {
                ShowActors(0x2001, true);
            }
            if (card_->Ears() == 2) {
                ShowActors(0x2002, true);
            }
            if (card_->EarnsTail()) {
                ShowActors(0x2004, true);
            }
        }
        break;
    case kStateMules:
        ShowActors(0x4001, true);
        break;
    case kStateShoulders:
        // Bit 0x2 beside 0x100, 0x200 and 0x400 selects the bodies and Montera1 of PEON1 to PEON3.
        // Their Esclavina rows need bit 0x1 and stay hidden.
        ShowActors(0x8F02, true);
        break;
    default:
        break;
    }
    if (GJ4Fader* fader = renderer_ ? renderer_->GetFader() : nullptr) {
        fader->Start(2, 2);
    }
    inCeremony_ = true;
    ceremonyFailed_ = false;
    GCeremony* ceremony = CeremonyOf(state);
    GInputDeviceManager* devices = application_ ? application_->GetInputDeviceManager() : nullptr;
    if (ceremony == nullptr ||
        !ceremony->Load(Viewport(kViewportGame), application_ ? application_->GetSoundManager() : nullptr,
                        devices ? devices->GetInput() : nullptr)) {
        // A ceremony that cannot play counts as played, so the corrida goes on.
        plat::DebugPrintf("GBullFight: the ceremony of state %d cannot be loaded\n", static_cast<int>(state));
        ceremonyFailed_ = true;
        return;
    }
    if (ring_ && ring_->GetPresident()) {
        ring_->GetPresident()->Reset();
    }
    if (ring_ && ring_->GetOrchestra()) {
        ring_->GetOrchestra()->Reset();
    }
    StopSounds();
    if (renderer_) {
        // The swap is held off while the scene changes; UpdateCeremony turns it on again when the
        // countdown has run out, or when the ceremony ends earlier.
        renderer_->swapBuffers = false;
    }
    // Counted in updates, not milliseconds. Five updates bring it from 5 to 0 and the sixth turns
    // the buffer swap back on.
    ceremonyCountdown_ = 5;
    ceremony->SetBullRing(ring_.get());
    if (state != kStateMules && ring_ && ring_->GetAudience()) {
        ring_->GetAudience()->SetReaction(4, 20);
        ring_->GetAudience()->Update();
    }
    // The game view is hidden only until the next UpdateCeremony, which shows it again while the
    // ceremony runs.
    ShowViewport(kViewportGame, false);
    ShowViewport(kViewportHud, false);
    ShowViewport(kViewportInset, false);
    if (renderer_) {
        renderer_->RegisterRenderable(ceremony);
    }
    ceremony->Play();
}

// Returns 0 while the ceremony plays and the event that leaves the state once it is over. The end
// is tested before the viewport is shown and the countdown runs, so a finished or failed ceremony
// does not bring the view back for a frame.
std::int32_t GBullFight::UpdateCeremony(std::int32_t state)
{
    GJ4Viewport* game = Viewport(kViewportGame);
    // Waits until the swap is back on and the game view is visible, so it cannot run during the
    // countdown. stillsShown_ limits it to once per corrida.
    if (state == kStatePaseillo && renderer_ && renderer_->swapBuffers && !stillsShown_ && game &&
        game->IsVisible()) {
        if (ring_ && ring_->GetAudience()) {
            ring_->GetAudience()->ShowStills();
        }
        j4Texture* body = torero_ ? torero_->GetBodyTexture() : nullptr;
        if (player_ && player_->GetToreroImage() && body) {
            PutToreroPicture(*body, *player_->GetToreroImage());
        }
        stillsShown_ = true;
    }
    GCeremony* ceremony = CeremonyOf(state);
    if (ceremonyFailed_ || (ceremony && ceremony->HasFinished())) {
        ShowActors(kAllActors, false);
        ShowViewport(kViewportGame, false);
        ShowViewport(kViewportHud, false);
        ShowViewport(kViewportInset, false);
        if (renderer_ && ceremony && !ceremonyFailed_) {
            renderer_->UnregisterRenderable(ceremony);
        }
        // The buffer swap must not stay off once the ceremony is gone.
        if (renderer_) {
            renderer_->swapBuffers = true;
        }
        inCeremony_ = false;
        ceremonyFailed_ = false;
        // The route after a ceremony depends on the card, passed as plain values. With no card,
        // present is false, ears is 0 and earnsLap is false, so the choice can still be made.
        CardResult card;
        card.present = card_ != nullptr;
        card.ears = card_ ? card_->Ears() : 0;
        card.earnsLap = card_ ? card_->EarnsLap() : false;
        return CeremonyEndEvent(state, card);
    }
    if (game && !game->IsVisible()) {
        game->SetVisible(true);
    }
    if (ring_) {
        ring_->Update();
    }
    if (ceremonyCountdown_ == 0) {
        if (renderer_ && !renderer_->swapBuffers) {
            renderer_->swapBuffers = true;
        }
    } else {
        --ceremonyCountdown_;
    }
    return 0;
}

// Needs the loaded ring and torero, a bound display and a current tercio. When one is missing it
// returns false, and Update passes that on without advancing the clock.
bool GBullFight::UpdateTercioState(std::int32_t state, std::int32_t& next)
{
    if (!ring_ || !ring_->IsLoaded() || !torero_ || !torero_->Model().IsLoaded() || !hud_ || !hud_->IsBound() ||
        !tercio_) {
        return false;
    }
    next = UpdateTercioTimer();
    UpdateHud();
    // The steps run on the share of the tercio this state plays, even on the
    // frame its clock hands over to the next.
    tercio_->UpdateSteps(clock_.GetPercent(state - kStateTercio1 + 1));
    tercio_->Update();
    return true;
}

// Closes the tercio that ran, selects the one matching the machine's state and starts it. True is
// also returned when the rules abort the corrida, in which case the old tercio stays current and
// nothing new starts. False means that the tercio to start was never built.
bool GBullFight::StartTercio()
{
    // The tercio that ran lets the ring go and frees the torero's input,
    // unless it fell short of the rules and the corrida is aborted (false).
    const auto handOver = [this](GTercio* ending, bool fellShort, GTercio* next) {
        if (ending) {
            if (fellShort) {
                AbortCorrida();
                return false;
            }
            ending->Release();
            if (torero_) {
                torero_->SetInputLocked(false);
            }
        }
        tercio_ = next;
        if (follower_) {
            follower_->ClearModeBits(1);
        }
        return true;
    };
    const std::int32_t state = machine_->GetState();
    if (state == kStateTercio1) {
        tercio_ = tercio1_.get();
    } else if (state == kStateTercio2) {
        // Fewer than two picas abort the corrida when the cheat level leaves this rule on: 1
        // aborts, 2 passes. The count is read before handOver releases the tercio.
        const bool fewPicas = tercio1_ && Aborts(kFaultFewPicas, cheatLevel_) && tercio1_->GetPicaCount(1) < 2;
        if (!handOver(tercio1_.get(), fewPicas, tercio2_.get())) {
            return true;
        }
        // The picador leaves with his tercio even when his ride out could
        // not bring him to the gate: he must not stand in the ring.
        if (picador_) {
            picador_->SetVisible(false);
            picador_->Freeze();
        }
    } else if (state == kStateTercio3) {
        // Same test for the second tercio with a limit of four: 3 banderillas abort, 4 pass.
        const bool fewBanderillas =
            tercio2_ && Aborts(kFaultFewBanderillas, cheatLevel_) && tercio2_->GetBanderillasCount(1) < 4;
        if (!handOver(tercio2_.get(), fewBanderillas, tercio3_.get())) {
            return true;
        }
    }
    if (tercio_ == nullptr) {
        return false;
    }
    GBaseTime* base = application_ ? application_->GetBaseTime() : nullptr;
    if (!tercioClock_ && base) {
        tercioClock_.reset(base->CreateClock());
    }
    if (!ownClock_ && base) {
        ownClock_.reset(base->CreateClock());
    }
    // The tercio clock and both holds start afresh, so a hold left over from the previous tercio
    // cannot delay this one.
    clock_.RestartTercio();
    clockHold_.Reset();
    endHold_.Reset();
    // Must come after tercio_ is set, because the bindings include the current tercio's own pases.
    DefineDebugKeys();
    if (!tercio_->Init(static_cast<std::uint32_t>(currentTercio_), reload_ ? 1 : 0)) {
        plat::DebugPrintf("GBullFight: tercio %d cannot start\n", static_cast<int>(currentTercio_));
        if (GSystem* system = application_ ? application_->GetSystem() : nullptr) {
            system->ShowError(1, 1, 5);
            system->Quit();
        }
    }
    if (tercioClock_) {
        // Reading the clock here also takes up the time spent before and during Init, so it is not
        // charged to the tercio by the first UpdateTercioTimer. The sum carries over from one
        // tercio start to the next: 6000 ms and then 3000 ms make 9000, which passes 8000,
        // triggers the audience and clears the sum.
        startAccumulatorMs_ += tercioClock_->GetElapsed();
        if (startAccumulatorMs_ > 8000) {
            if (ring_ && ring_->GetAudience()) {
                ring_->GetAudience()->SetReaction(3, 10);
            }
            startAccumulatorMs_ = 0;
        }
    }
    ShowViewport(kViewportHud, true);
    ShowViewport(kViewportGame, true);
    return true;
}

// Advances the clock of the current tercio and returns the event that ends it, or 0 to go on. The
// number is copied to t first, since currentTercio_ changes below while the rest still speaks of
// the tercio just played.
std::int32_t GBullFight::UpdateTercioTimer()
{
    const std::int32_t t = currentTercio_;
    // The clock is read every frame, so the time it stood still is dropped
    // rather than added in one go when it runs again.
    const std::uint32_t delta = tercioClock_ ? tercioClock_->GetElapsed() : 0;
    // A hold counts only the time the corrida runs, not a pause.
    const std::uint32_t running = paused_ ? 0 : delta;
    // A run in the second tercio or a kill in the third stops the tercio's clock, so time does not
    // run out in the middle of one. GClockHold limits how long that may last.
    const bool actorHolds = clockHold_.Update((t == 2 && tercio2_ && tercio2_->IsRunInProgress()) ||
                                                  (t == 3 && tercio3_ && tercio3_->IsKillInProgress()),
                                              running);
    picadorHold_.Update(t == 1 && picadorGone_, running);
    clock_.Advance(t, delta, actorHolds || paused_);
    if (ownClock_) {
        bandClockMs_ += ownClock_->GetElapsed();
        // Five scored pases in the third tercio ask for music if at least 30 whole seconds have
        // passed on the band clock: 29999 ms divides to 29 and is too early, 30000 ms is enough.
        // The pases are used up either way, so five made too early do not count towards the next
        // request. Once the kill has begun, no music is asked for.
        if (scoredPaseCounter_ >= 5 && t == 3) {
            scoredPaseCounter_ = 0;
            if (bandClockMs_ / 1000 >= 30) {
                bandClockMs_ = 0;
                if (!killBegun_ && ring_) {
                    ring_->RequestOrchestra(3, true);
                }
            }
        }
    }
    // The clock has already advanced above, so a tercio can reach 100 percent while its end waits
    // for the torero to finish. It then ends on the first update without the hold.
    if (endHold_.Update(torero_ && torero_->IsHoldingTercio(), running)) {
        return 0;
    }
    if (clock_.GetPercent(t) < 100.0f) {
        return 0;
    }
    // currentTercio_ moves on now, but the machine only takes the returned event on the next
    // Update, where StartTercio reads the new number for Init.
    if (t == 1) {
        currentTercio_ = 2;
        return kStateTercio2 - 1;
    }
    if (t == 2) {
        currentTercio_ = 3;
        return kStateTercio3 - 1;
    }
    // Without a kill, and with this rule on, the corrida aborts instead of moving on. Returning 0
    // keeps the machine in this state, so the test repeats every frame and AbortCorrida has to
    // tolerate repeated calls.
    if (Aborts(kFaultNoKill, cheatLevel_) && tercio3_ && !tercio3_->IsKilled()) {
        AbortCorrida();
        return 0;
    }
    if (GJ4Scene* scene = GameScene()) {
        for (int slot : {kCapoteGraph, kMuletaGraph}) {
            if (graphs_[static_cast<std::size_t>(slot)]) {
                scene->SetGraphVisible(graphs_[static_cast<std::size_t>(slot)], false);
            }
        }
    }
    CardResult card;
    card.present = card_ != nullptr;
    card.ears = card_ ? card_->Ears() : 0;
    card.earnsLap = card_ ? card_->EarnsLap() : false;
    return ThirdTercioRoute(card);
}

// Draws the life, the trophy bars and the share of each tercio played. A missing torero reads as
// life 0 on the display but does not abort, because the abort test asks for the torero as well.
bool GBullFight::UpdateHud()
{
    const int life = torero_ ? torero_->GetLife() : 0;
    if (hud_) {
        hud_->SetLife(static_cast<float>(life));
    }
    if (Aborts(kFaultNoLife, cheatLevel_) && torero_ && life == 0) {
        AbortCorrida();
        return true;
    }
    // The bars are recomputed only when the total changes. totalShown_ forces the first drawing: a
    // new card with total 0 would otherwise equal the initial lastShownTotal_ and leave the
    // previous bars standing.
    if (card_ && (!totalShown_ || card_->Total() != lastShownTotal_)) {
        lastShownTotal_ = card_->Total();
        totalShown_ = true;
        const TrophyBars bars = ComputeTrophyBars(lastShownTotal_, card_->GetThresholds());
        if (hud_) {
            hud_->SetEarBar(static_cast<float>(bars.ear1), 0);
            hud_->SetEarBar(static_cast<float>(bars.ear2), 1);
            hud_->SetTailBar(static_cast<float>(bars.tail));
        }
    }
    if (hud_) {
        for (int n = 1; n <= GTercioClock::kTercios; ++n) {
            // The cast to int cuts the share to whole percents, so 37.9 is shown as 37 and a full
            // bar appears only at 100.
            hud_->SetTercioBar(n, static_cast<float>(static_cast<int>(clock_.GetPercent(n))));
        }
    }
    return true;
}

bool GBullFight::ShowActors(std::uint32_t mask, bool visible)
{
    GJ4Scene* scene = GameScene();
    if (scene == nullptr) {
        return true;
    }
    for (const ActorRow& row : kActorRows) {
        // Every bit of the row must be in the mask; sharing one bit is not enough. Mask 0x2001
        // matches rows 0x2000 and 0x2001 but not 0x2002.
        if ((mask & row.mask) != row.mask) {
            continue;
        }
        j4Base* node = scene->FindGroupMember(row.node, row.group);
        // The cast below is valid only for hierarchy nodes. Names that are not in the scene, or
        // belong to another type, are passed over.
        if (node && node->IsA(j4TypeHierarchyBase)) {
            static_cast<j4HierarchyBase*>(node)->Visible = visible ? 1 : 0;
        }
    }
    return true;
}

// frozen_ keeps freezes from stacking, so one Unfreeze undoes them. The lambda takes each owning
// pointer by reference and skips actors that are not loaded.
bool GBullFight::FreezeActors(bool freeze)
{
    if (freeze == frozen_) {
        return false;
    }
    const auto set = [freeze](auto& actor) {
        if (!actor) {
            return;
        }
        if (freeze) {
            actor->Freeze();
        } else {
            actor->Unfreeze();
        }
    };
    set(bull_);
    set(torero_);
    set(picador_);
    set(follower_);
    if (ring_) {
        ring_->SetSuspended(freeze);
    }
    frozen_ = freeze;
    return true;
}

bool GBullFight::AbortCorrida()
{
    // Once per corrida: the checks that abort run every frame.
    if (aborted_) {
        return true;
    }
    StopSounds();
    if (ring_ && ring_->GetPresident()) {
        ring_->GetPresident()->SetViewportVisible(false);
    }
    if (ring_ && ring_->GetOrchestra()) {
        ring_->GetOrchestra()->SetViewportVisible(false);
    }
    ShowViewport(kViewportHud, false);
    ShowViewport(kViewportGame, false);
    // Set before the code is sent, so a receiver that calls WasAborted gets true and a nested call
    // returns at once.
    aborted_ = true;
    SendCode(BFE_ABORTED);
    return true;
}

// False until all three tercios are built. The corrida:: prefix is needed because this member
// hides the free function of the same name.
bool GBullFight::MinimumWorkDone()
{
    if (!tercio1_ || !tercio2_ || !tercio3_) {
        return false;
    }
    return corrida::MinimumWorkDone(cheatLevel_, tercio1_->GetPicaCount(1), tercio2_->GetBanderillasCount(1),
                                    tercio3_->IsKilled() != 0);
}

// Passes on ownership only. card_ goes on pointing at the same card, so the caller must keep it
// alive for as long as the corrida may still read it.
std::unique_ptr<GScoreCard> GBullFight::TakeScoreCard()
{
    return std::move(ownedCard_);
}

// Stores a card that the corrida does not own; the caller keeps it alive. An owned card is freed
// unless it is the very one passed in, which would otherwise leave card_ dangling. Null leaves the
// corrida without a card.
bool GBullFight::SetScoreCard(GScoreCard* card)
{
    if (ownedCard_ && ownedCard_.get() != card) {
        ownedCard_.reset();
    }
    card_ = card;
    return true;
}

bool GBullFight::Pause()
{
    paused_ = true;
    if (!HasTercios()) {
        // No corrida of its own yet: the input logic stays the menus'.
        return true;
    }
    FreezeActors(true);
    // Clearing the row's flag along with the subscription lets ObserveOnce take the event up again
    // in Resume; with the flag left set it would refuse.
    for (ObservedRow& row : observed_) {
        if (row.id == kEventInputAction && row.subscribed) {
            StopObserving(row.id);
            row.subscribed = false;
        }
    }
    if (GInputLogic* logic = application_ ? application_->GetInputLogic() : nullptr) {
        logic->Clear();
    }
    if (GJ4Viewport* gui = Viewport(kViewportGUI)) {
        gui->SetClearFlag(false);
    }
    return true;
}

bool GBullFight::Resume()
{
    // Drops the time that passed during the pause, so the next update does not add it to the
    // tercio.
    if (tercioClock_) {
        tercioClock_->Reset();
    }
    if (!HasTercios()) {
        // No corrida of its own yet: the menu gives the ring back.
        paused_ = false;
        ShowViewport(kViewportGUI, false);
        return true;
    }
    FreezeActors(false);
    ObserveOnce(kEventInputAction);
    // Pause cleared the input logic, so the bindings have to be made again. If that fails, paused_
    // stays set.
    if (!DefineDebugKeys()) {
        return false;
    }
    if (GJ4Viewport* gui = Viewport(kViewportGUI)) {
        gui->SetClearFlag(true);
    }
    paused_ = false;
    return true;
}

// Takes the corrida down from its users to what they use: views and subscriptions first, then
// renderables, actors, ring and clocks. With deleteAll false, the ring object, ceremonies,
// tercios, camera nodes and services stay for a reload. The null checks let it run on an object
// that was never started, as the destructor may do.
bool GBullFight::Release(bool deleteAll)
{
    reload_ = true;
    // The actors must still exist here, since unfreezing reaches into them.
    FreezeActors(false);
    StopSounds();
    if (tercio_) {
        // tercio_ only points at one of the three owned tercios, so it is released and cleared but
        // not deleted.
        tercio_->Release();
        tercio_ = nullptr;
    }
    // Fetched once up front; the group graphs are detached from it near the end, before
    // ResetMembers empties the viewport list.
    GJ4Scene* scene = GameScene();
    if (!viewports_.empty()) {
        for (int index : {kViewportGame, kViewportInset, kViewportHud, kViewportOverlay}) {
            ShowViewport(index, false);
        }
        if (GJ4Viewport* gui = Viewport(kViewportGUI)) {
            gui->SetClearFlag(true);
        }
        if (GJ4ShadowSceneGraph* shadows = scene ? scene->graph : nullptr) {
            // Undoes in the shared scene graph only the features that the configuration has on, so
            // the settings should be the same here as when they were applied.
            if (config_) {
                if (config_->AreObjectShadowsOn()) {
                    shadows->shadowFlags &= ~GJ4ShadowSceneGraph::kObjectShadows;
                }
                if (config_->AreBullringShadowsOn()) {
                    shadows->shadowFlags &= ~GJ4ShadowSceneGraph::kBullringShadows;
                }
                if (config_->AreParticlesOn()) {
                    shadows->DisableParticles();
                }
                if (config_->AreBumpMapsOn()) {
                    shadows->bumpMaps = false;
                }
                if (config_->IsLensFlareOn()) {
                    shadows->DeleteLensFlare();
                }
            }
            if (cameraNodes_[3]) {
                shadows->RemoveShadowLight(cameraNodes_[3]->GetNode());
            }
            // The stands' volume is the ring's, which may go with it.
            shadows->standsRoot = nullptr;
            shadows->standsMesh = nullptr;
        }
    }
    for (ObservedRow& row : observed_) {
        if (row.subscribed) {
            StopObserving(row.id);
            row.subscribed = false;
        }
    }
    // The renderer holds plain pointers to these objects, so they are taken out before being
    // destroyed below.
    if (renderer_) {
        if (hud_) {
            renderer_->UnregisterRenderable(hud_.get());
        }
        if (footPrints_) {
            renderer_->UnregisterRenderable(footPrints_.get());
        }
        if (blood_) {
            renderer_->UnregisterRenderable(blood_.get());
        }
    }
    // A ceremony still running is stopped and unloaded, so that the next
    // corrida can load it again.
    for (auto& ceremony : ceremonies_) {
        if (ceremony) {
            if (renderer_) {
                renderer_->UnregisterRenderable(ceremony.get());
            }
            ceremony->Abandon();
        }
    }
    // A card handed over is the caller's; one still held goes with the
    // corrida. The player's score book is never touched here.
    ownedCard_.reset();
    card_ = nullptr;
    // The first tercio refers to the information images, so its pointers are cleared before the
    // images are freed.
    if (tercio1_) {
        tercio1_->SetInfoImages(nullptr, nullptr, nullptr);
    }
    for (auto& line : infoLines_) {
        if (line) {
            line->Release();
            line.reset();
        }
    }
    // The actors go before the ring: the torero's controller still reads
    // the ring's burladero list as it goes.
    const auto unload = [this](auto& actor) {
        if (actor) {
            // The clock is read while the actor still exists and dropped only after it is gone, so
            // the actor never outlives the clock it uses.
            GBaseTime* clock = actor->GetClock();
            actor->Model().Unload();
            actor.reset();
            DropActorClock(clock);
        }
    };
    unload(bull_);
    unload(torero_);
    unload(picador_);
    if (hud_) {
        hud_->Release();
        hud_.reset();
    }
    follower_.reset();
    if (footPrints_) {
        footPrints_->Unload();
        footPrints_.reset();
    }
    if (blood_) {
        blood_->Unload();
        blood_.reset();
    }
    // The bull and the blood share this texture and are already gone, so the count held here is
    // the last one this object gives back.
    if (bullSkin_) {
        bullSkin_->Release();
        bullSkin_ = nullptr;
    }
    if (ring_) {
        ring_->Unload(deleteAll);
    }
    // By now the follower and the blood are gone as well, so no user of the remaining clocks is
    // left.
    for (auto& clock : actorClocks_) {
        ReturnClock(clock);
    }
    actorClocks_.clear();
    perspShape_.reset();
    ResetMatchState();
    if (deleteAll) {
        for (auto& ceremony : ceremonies_) {
            ceremony.reset();
        }
        tercio1_.reset();
        tercio2_.reset();
        tercio3_.reset();
        for (auto& node : cameraNodes_) {
            node.reset();
        }
        // The group graphs go with the corrida, so that the next first build
        // loads no second copy; the camera scene is the scene's own graph.
        for (std::size_t slot = 1; slot < graphs_.size(); ++slot) {
            if (scene && graphs_[slot]) {
                scene->DetachGraph(graphs_[slot], true);
            }
        }
        ring_.reset();
        // Replaced rather than cleared, because GetState and Update use machine_ without a null
        // check.
        machine_ = std::make_unique<GGameFSM>(1);
        // Both clocks go back through ReturnClock before ResetMembers, whose plain reset() would
        // simply delete them.
        ReturnClock(tercioClock_);
        ReturnClock(ownClock_);
        ResetMembers();
    }
    return true;
}

// Cheat level and test mode fall back to 0 and false when there is no file or when a corrida
// starts again. Start calls this after loading, so the values take effect before the first Update.
bool GBullFight::ReadConfig()
{
    cheatLevel_ = 0;
    testMode_ = false;
    if (iniFile_ == nullptr) {
        return true;
    }
    // The one reader of [GENERAL]; it keeps the clock's lengths where the
    // file gives none or one the clock would refuse.
    GCorridaSettings settings;
    // The settings are filled with the clock's present lengths before reading, so a tercio the
    // file does not mention is written back unchanged.
    for (int n = 1; n <= GTercioClock::kTercios; ++n) {
        settings.tercioMinutes[n] = clock_.GetMinutes(n);
    }
    settings.ReadConfig(*iniFile_);
    cheatLevel_ = settings.cheatLevel;
    testMode_ = settings.testMode;
    for (int n = 1; n <= GTercioClock::kTercios; ++n) {
        // A refused length is only reported; it does not make the method fail or keep the other
        // tercios from being set.
        if (!clock_.SetMinutes(n, settings.tercioMinutes[n])) {
            plat::DebugPrintf("GBullFight: %g minutes is no length for tercio %d\n",
                              static_cast<double>(settings.tercioMinutes[n]), n);
        }
    }
    return true;
}
