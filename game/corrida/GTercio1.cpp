/*
 * Runs the opening act of the corrida. The setup methods place the bull and tell it what it can
 * touch, equip the torero, link the picador to the others and find the parts of the data window;
 * each returns false when something it cannot do without is missing. Update then moves the actors,
 * the notice and the window, while ExecuteStep carries out the timed events. FadeWindow starts a
 * window fade and UpdateInfoWindow plays it out over later updates. The picador's gate opens from
 * step 9 or, failing that, through OnBullAtGate, and two good picas bring step 11 forward.
 */
#include "game/corrida/GTercio1.h"

#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "framework/GImage.h"
#include "game/corrida/GBullFightCommon.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaPicador.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/corrida/GLittleUI.h"
#include "game/corrida/GPresident.h"
#include "game/records/GPlayerSetup.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"

namespace {

// Shape i and node i make one window part. The order counts: UpdateInfoWindow puts picture 0 on
// part 1, so the base must stay first and the head and the lines must follow in the order
// SetInfoImages takes them.
constexpr const char* kWindowShapeNames[GTercio1::kWindowParts] = {"WND_BASEShape", "WND_HEADShape",
                                                                   "WND_LINEShape1", "WND_LINEShape2"};
constexpr const char* kWindowNodeNames[GTercio1::kWindowParts] = {"WND_BASE", "WND_HEAD", "WND_LINE1", "WND_LINE2"};

}  // namespace

// RegisterCombos is handed kComboCount, so the number and the rows must change together: a row too
// few leaves an empty entry at the end, a row too many does not compile. Some rows share a
// sequence, as T_GAONERA_RIGHT and T_BELMONTINA_RIGHT do, so the sequence alone does not tell them
// apart.
const GComboRow GTercio1::kCombos[kComboCount] = {
    {"T_CHICUELINA_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_CHICUELINA_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_NAVARRA_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_NAVARRA_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_LARGA_RIGHT", "EXCLUSIVE,T_WALK_FORWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_LARGA_LEFT", "EXCLUSIVE,T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_LARGA_CORDOBESA_RIGHT", "EXCLUSIVE,T_WALK_FORWARD:1000,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_LARGA_CORDOBESA_LEFT", "EXCLUSIVE,T_WALK_FORWARD:1000,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_DELANTAL_RIGHT", "EXCLUSIVE,T_WALK_BACKWARD:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_DELANTAL_LEFT", "EXCLUSIVE,T_WALK_BACKWARD:1000,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_GAONERA_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_GAONERA_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_BELMONTINA_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_BELMONTINA_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_WALK_BACKWARD:1000,T_PASE1:1000"},
    {"T_FAROL_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_ROTATE_LEFT:1000,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_FAROL_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_ROTATE_RIGHT:1000,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_CAPOTAZO_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_PASE1:1000,T_PASE1_END:1000,T_PASE1:1000"},
    {"T_CAPOTAZO_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_PASE1:1000,T_PASE1_END:1000,T_PASE1:1000"},
    {"T_MARIPOSA_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_MARIPOSA_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_VERONICA_RIGHT", "EXCLUSIVE,T_ROTATE_RIGHT:1000,T_PASE1:1000"},
    {"T_VERONICA_LEFT", "EXCLUSIVE,T_ROTATE_LEFT:1000,T_PASE1:1000"},
    {"T_QUITE", "EXCLUSIVE,T_WALK_FORWARD:1000,T_PASE1:1000"},
};

GTercio1::GTercio1(std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
                   GApplicationCommon* application, GBullFightCommon* corrida, GGameConfig* config)
    : GTercio(std::move(viewports), window, dataPath, application, corrida, config)
{
    // ExecuteStep, SkipSteps and Update name steps by number, so a value added or removed here has
    // to be checked against all three.
    AddSteps({1.0f, 1.5f, 4.0f, 5.0f, 5.5f, 16.0f, 16.5f, 29.0f, 30.0f, 35.0f, 94.0f, 95.0f});
}

bool GTercio1::Start()
{
    // The counters go back to zero before any check, so even a start that fails does not keep the
    // picas of an earlier one.
    picas_ = 0;
    goodPicas_ = 0;
    GCorridaBull* bull = corrida_ ? corrida_->GetBull() : nullptr;
    // Only the bull is indispensable here. Without a torero or a picador, their collision objects
    // and targets are simply not registered.
    if (bull == nullptr) {
        return false;
    }
    GCorridaTorero* torero = corrida_->GetTorero();
    GCorridaPicador* picador = corrida_->GetPicador();
    if (torero) {
        for (GJ4ObjBase* object : torero->GetCollisionObjects()) {
            bull->AddCollisionObject(object, GCorridaBull::kToreroParts);
        }
        bull->AddCollisionObject(torero->GetSwordObject(), GCorridaBull::kSword);
    }
    if (picador) {
        bull->RegisterTarget(picador->GetMainObject(), picador->GetRiderObject(), GCorridaBull::kTargetPicador);
        bull->AddCollisionObject(picador->GetNarrowCollisionObject(), GCorridaBull::kPicadorNarrow);
        bull->AddCollisionObject(picador->GetPuya(), GCorridaBull::kPuya);
    }
    if (torero) {
        // The cloth the capote charge touches (its contact disarms him).
        if (j4Transform* cloth = torero->GetClothNode()) {
            GJ4ObjBase wrapper(cloth);
            bull->AddCollisionObject(&wrapper, GCorridaBull::kCapoteCloth);
        }
        bull->RegisterTarget(torero->GetMainObject(), LureOf(*torero), GCorridaBull::kTargetTorero);
    }
    GBullRing* ring = corrida_->GetBullRing();
    GJ4ObjBase* origin = ring ? ring->GetBullOrigin() : nullptr;
    bull->PlaceAt(origin ? origin->GetNode() : nullptr);
    bull->SetVisible(true);
    if (!bull->Model().IsLoaded()) {
        return false;
    }
    if (GPlayerSetup* player = corrida_->GetPlayerSetup()) {
        // The cast drops the fraction: a weight of 512.7 is recorded as 512.
        player->SetBullWeight(static_cast<std::int32_t>(bull->GetWeight()));
    }
    return true;
}

bool GTercio1::EquipTorero()
{
    GCorridaTorero* torero = corrida_ ? corrida_->GetTorero() : nullptr;
    if (torero == nullptr) {
        return false;
    }
    GCorridaBull* bull = corrida_->GetBull();
    GCorridaPicador* picador = corrida_->GetPicador();
    torero->SetCameraFollower(corrida_->GetCameraFollower());
    // The torero can be equipped with no bull or picador about; whichever is present becomes an
    // obstacle for his model.
    if (bull) {
        torero->SetBull(bull, bull->GetNode(), bull->GetShouldersNode());
        torero->Model().AddObstacle(bull->GetCollisionObject());
    }
    if (picador) {
        torero->Model().AddObstacle(picador->GetMainObject());
    }
    torero->SetTimeScale(1.0f);
    GBullRing* ring = corrida_->GetBullRing();
    GJ4ObjBase* origin = ring ? ring->GetToreroOrigin() : nullptr;
    torero->PlaceAt(origin ? origin->GetNode() : nullptr);
    torero->SetTercio(GCorridaTorero::kCapote);
    GJ4Viewport* scene = Viewport(kSceneViewport);
    // A capote that cannot be loaded ends the setup here, before the clips, the bull's events and
    // the return to idle. GTercio3 goes on without its muleta in the same case.
    if (!torero->LoadTrasto(scene ? scene->scene : nullptr, "CAPOTE", 0)) {
        return false;
    }
    SetTrastoClips(*torero, "Trastos\\MO_Capote_01.GRF");
    torero->ObserveBullEvents();
    if (!torero->Model().IsLoaded()) {
        return false;
    }
    // Preloading is left out when reuse_ is set; the return to idle happens either way.
    if (!reuse_) {
        torero->PreloadClips();
    }
    torero->ReturnToIdle(1);
    return true;
}

bool GTercio1::ConnectActors()
{
    GCorridaPicador* picador = corrida_ ? corrida_->GetPicador() : nullptr;
    if (picador == nullptr) {
        return false;
    }
    GCorridaBull* bull = corrida_->GetBull();
    GCorridaTorero* torero = corrida_->GetTorero();
    GBullRing* ring = corrida_->GetBullRing();
    picador->SetCameraFollower(corrida_->GetCameraFollower());
    // The picador is the one actor this method insists on. A missing bull is handed to him as
    // null, and a missing torero or ring only means fewer obstacles.
    picador->SetBull(bull);
    picador->SetBullNode(bull ? bull->GetNode() : nullptr);
    if (bull) {
        picador->Model().AddObstacle(bull->GetCollisionObject());
    }
    if (torero) {
        picador->Model().AddObstacle(torero->GetWideCollision());
    }
    if (ring) {
        picador->Model().AddObstacle(ring->GetBarrierCollision());
        picador->AddSecondaryObstacle(ring->GetSand());
    }
    picador->ObserveBullEvents();
    return picador->Model().IsLoaded();
}

bool GTercio1::BindInfoWindow()
{
    windowFadeIn_ = 0;
    windowFading_ = 0;
    windowAlpha_ = 1.0f;
    GJ4Viewport* overlay = Viewport(kNoticeViewport);
    GJ4Scene* scene = overlay ? overlay->scene : nullptr;
    for (int i = 0; i < kWindowParts; ++i) {
        j4Base* shape = scene ? scene->FindNode(kWindowShapeNames[i]) : nullptr;
        j4Base* node = scene ? scene->FindNode(kWindowNodeNames[i]) : nullptr;
        // Both lookups must succeed and have the right type before the casts below, which check
        // nothing themselves. On a miss, the parts already handled stay bound and hidden, and the
        // rest are left untouched.
        if (shape == nullptr || !shape->IsA(j4TypeMesh) || node == nullptr || !node->IsA(j4TypeHierarchyBase)) {
            plat::DebugPrintf("GTercio1: the overlay has no %s\n", kWindowNodeNames[i]);
            return false;
        }
        windowShapes_[i] = static_cast<j4Mesh*>(shape);
        windowNodes_[i] = static_cast<j4HierarchyBase*>(node);
        windowShapes_[i]->Visible = 0;
        windowNodes_[i]->Visible = 0;
    }
    return true;
}

bool GTercio1::DefineCombos()
{
    return RegisterCombos(kCombos, kComboCount);
}

bool GTercio1::Update()
{
    if (corrida_ == nullptr) {
        return false;
    }
    // Two good picas are enough to call the president and send for the picador's entrada without
    // waiting for step 11 to come up in the timetable. Poor picas do not count towards this.
    if (goodPicas_ >= 2) {
        RunStep(11);
    }
    UpdateActors(true);
    UpdateNotice();
    UpdateInfoWindow();
    return true;
}

bool GTercio1::StopActorEvents()
{
    GCorridaTorero* torero = corrida_ ? corrida_->GetTorero() : nullptr;
    // No torero counts as a failure here, whereas GTercioLate answers true in the same situation.
    if (torero == nullptr) {
        return false;
    }
    torero->StopObservingBullEvents();
    return true;
}

bool GTercio1::Release()
{
    // The pictures are borrowed, so the pointers are dropped and nothing is deleted. Clearing the
    // fade as well keeps UpdateInfoWindow from doing any work until FadeWindow is called again.
    for (GImage*& image : windowImages_) {
        image = nullptr;
    }
    windowFading_ = 0;
    return GTercio::Release();
}

bool GTercio1::SkipSteps(float)
{
    // Each skip needs its opening step done and its closing step not yet done. After step 4 has
    // started the fade-in, step 6 may close the window early; after step 2 has set the camera,
    // step 7 may change it. Before those steps, a skip does nothing.
    if (IsStepDone(4) && !IsStepDone(6)) {
        RunStep(6);
    }
    if (IsStepDone(2) && !IsStepDone(7)) {
        RunStep(7);
    }
    return true;
}

void GTercio1::AddPica(std::uint8_t good)
{
    // A good pica counts in both totals: three picas with one good among them give GetPicaCount 3
    // for all and 1 for good.
    ++picas_;
    if (good) {
        ++goodPicas_;
    }
}

void GTercio1::SetInfoImages(GImage* head, GImage* line1, GImage* line2)
{
    windowImages_[0] = head;
    windowImages_[1] = line1;
    windowImages_[2] = line2;
    // New pictures cancel a fade in progress. The alpha and the visibility stay as they were until
    // FadeWindow starts again.
    windowFading_ = 0;
}

void GTercio1::FadeWindow(std::uint8_t fadeIn)
{
    windowFadeIn_ = fadeIn;
    if (GJ4Viewport* overlay = Viewport(kNoticeViewport)) {
        overlay->SetDepthTestFlag(false);
        overlay->SetClearFlag(false);
    }
    // The fade starts from its far end, whatever the alpha was: a fade-out asked for at 0.4 goes
    // back to 1 first. Nothing is shown or hidden here; the next UpdateInfoWindow does that.
    windowAlpha_ = fadeIn ? 0.0f : 1.0f;
    windowFading_ = 1;
}

void GTercio1::SetWindowVisible(bool visible)
{
    for (int i = 0; i < kWindowParts; ++i) {
        // The pointers may be null, because BindInfoWindow stops at the first part it cannot find.
        if (windowShapes_[i]) {
            windowShapes_[i]->Visible = visible ? 1 : 0;
        }
        if (windowNodes_[i]) {
            windowNodes_[i]->Visible = visible ? 1 : 0;
        }
    }
}

bool GTercio1::UpdateInfoWindow()
{
    if (!windowFading_) {
        return true;
    }
    GJ4Viewport* overlay = Viewport(kNoticeViewport);
    if (!windowFadeIn_) {
        windowAlpha_ -= kNoticeFadeStep;
        if (windowAlpha_ <= 0.0f) {
            windowAlpha_ = 0.0f;
            // A finished fade-out must return from here, since the code after the branches makes
            // the viewport and all the parts visible again.
            SetWindowVisible(false);
            if (overlay) {
                overlay->SetVisible(false);
            }
            windowFading_ = 0;
            return true;
        }
    } else {
        windowAlpha_ += kNoticeFadeStep;
        if (windowAlpha_ >= 1.0f) {
            windowAlpha_ = 1.0f;
            // Clearing the flag does not end this call: the pictures are still uploaded once more,
            // with the alpha at exactly 1, so the window does not stay slightly faded.
            windowFading_ = 0;
        }
    }
    if (overlay) {
        overlay->SetVisible(true);
    }
    SetWindowVisible(true);
    // Picture i belongs on part i + 1, because the base, part 0, has none. A picture that is unset
    // or has no pixels is passed over, but a failed upload stops the loop and returns false.
    for (int i = 0; i < 3; ++i) {
        const GImage* image = windowImages_[i];
        if (image == nullptr || image->GetPixels() == nullptr) {
            continue;
        }
        if (!UploadFaded(windowShapes_[i + 1], *image, windowAlpha_)) {
            return false;
        }
    }
    return true;
}

bool GTercio1::SetPicadorGate(std::uint8_t open)
{
    GBullRing* ring = corrida_ ? corrida_->GetBullRing() : nullptr;
    if (ring == nullptr) {
        return false;
    }
    if (j4BlendMesh* mesh = ring->GetPicadorOutsideMesh()) {
        // The first blend weight is 1 for an open gate and 0 for a closed one. It is written
        // before the barrier is looked up, so a false result further down can still leave the
        // drawn gate changed.
        if (mesh->WeightArray != nullptr && mesh->WeightCount() > 0) {
            mesh->WeightArray[0] = open ? 1.0f : 0.0f;
        }
    }
    GJ4ObjBase* barrier = ring->GetBullBarrierCollision();
    j4Transform* node = barrier ? barrier->GetNode() : nullptr;
    j4HierarchyBase* child = node && node->GetChildCount() > 0 ? node->GetChild(0) : nullptr;
    if (child == nullptr) {
        return false;
    }
    if (child->IsA(j4TypeDeformedMesh)) {
        auto* deformed = static_cast<j4DeformedMesh*>(child);
        // Closing puts the output arrays back before the barrier mesh is deformed again; opening
        // deforms it as it stands. A child of another type is left alone and still counts as
        // success.
        if (!open) {
            deformed->ResetOutputArrays();
        }
        deformed->Deform();
    }
    return true;
}

void GTercio1::OpenPicadorGate()
{
    // The result is ignored on purpose of flow: the notice, the band and the picador's salida go
    // ahead even when the gate's meshes are not there.
    SetPicadorGate(1);
    ShowNotice(1);
    if (GBullRing* ring = corrida_ ? corrida_->GetBullRing() : nullptr) {
        ring->RequestOrchestra(2, true);
    }
    if (GCorridaPicador* picador = corrida_ ? corrida_->GetPicador() : nullptr) {
        picador->StartSalida();
    }
}

bool GTercio1::OnBullAtGate()
{
    OpenPicadorGate();
    return true;
}

bool GTercio1::ExecuteStep(GTercioStep* step, float)
{
    if (step == nullptr || corrida_ == nullptr) {
        return false;
    }
    GBullRing* ring = corrida_->GetBullRing();
    switch (step->id) {
    // The band is reset before the president is asked for, and the same pair serves both steps.
    // Without a ring the step does nothing, yet still returns true.
    case 1:
    case 8:
        if (ring) {
            if (GOrchestra* band = ring->GetOrchestra()) {
                band->Reset();
            }
            ring->RequestPresident(2, true);
        }
        break;
    case 2:
        corrida_->SetCameraMode(4, 2);
        break;
    case 3:
    case 12:
        if (ring) {
            ring->RequestOrchestra(2, true);
        }
        break;
    case 4:
        FadeWindow(1);
        break;
    case 5:
        if (ring) {
            ring->AnimateGate(1, true);
        }
        break;
    // The window starts to fade out as the HUD takes over showing the bull's data. SkipSteps may
    // bring this step forward.
    case 6:
        FadeWindow(0);
        if (GLittleUI* hud = corrida_->GetHud()) {
            hud->ShowBullInfo(true);
        }
        break;
    case 7:
        corrida_->SetCameraMode(1, 3);
        break;
    case 9: {
        GCorridaBull* bull = corrida_->GetBull();
        // The bull watches the gate; it reports BULL_FIGHT_AT_GATE when the
        // gate comes ahead of it later.
        j4Base* gate = ring ? ring->GetPicadorOutsideMesh() : nullptr;
        // A true result opens the gate at once. Otherwise this step leaves it shut, and
        // OnBullAtGate opens it later by the same route.
        if (bull && bull->SetGate(gate)) {
            OpenPicadorGate();
        }
        break;
    }
    case 10:
        ShowNotice(0);
        break;
    // Update can run this step early, so it must not rely on steps 9 or 10 having come first.
    case 11:
        if (ring) {
            ring->RequestPresident(2, true);
        }
        if (GCorridaPicador* picador = corrida_->GetPicador()) {
            picador->RequestEntrada();
        }
        break;
    default:
        break;
    }
    return true;
}
