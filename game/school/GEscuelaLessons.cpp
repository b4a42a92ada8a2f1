// The lesson operations of GEscuelaParams: what the lesson machine and the
// demonstrations do to the actors, the camera and the overlay between
// states, and the release of everything the school loaded.
#include <cmath>

#include "engine/core/j4Graph.h"
#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/render/j4Shader.h"
#include "framework/GBaseTime.h"
#include "framework/GInputLogic.h"
#include "framework/GPlatformFactory.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/corrida/GBurladero.h"
#include "game/school/GCarreton.h"
#include "game/school/GEscuelaAI.h"
#include "game/school/GEscuelaParams.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GInterfaceEscuela.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Texture.h"
#include "game/shell/GJ4Viewport.h"
#include "game/torero/DAvezod.h"
#include "game/torero/GBanderillas.h"
#include "game/torero/GPicador.h"
#include "game/torero/GPicadorAI.h"
#include "game/torero/GTrasto.h"
#include "platform/debug.h"

namespace {

// These index the viewports list. kBanner is the slot that ShowBannerViewport reaches through
// kBannerViewport, so the two constants must change together.
constexpr std::size_t kGameView = 1;
constexpr std::size_t kBanner = 5;
constexpr std::size_t kHidden = 7;
constexpr std::uint32_t kPicadorPush = 0x800004;
constexpr float kPi = 3.14159265f;

// The school's nodes turn about the vertical axis only.
Vector3D Forward(const j4Transform* node)
{
    // A unit vector: heading 0 faces +z and a quarter turn faces +x. AlignNode's angle formula
    // relies on x being the sine and z the cosine.
    return Vector3D{std::sin(node->Rotate.y), 0.0f, std::cos(node->Rotate.y)};
}

float WrapAngle(float a)
{
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

// The factory gets the first chance to destroy the clock; without a factory, or when it declines,
// the clock is deleted here. The pointer comes in by reference and is nulled, so a second call on
// the same member does nothing.
void GiveBack(GPlatformFactory* factory, GBaseTime*& clock)
{
    if (!clock) return;
    if (!factory || !factory->DestroyBaseTime(clock)) {
        delete clock;
    }
    clock = nullptr;
}

}  // namespace

// True only when each piece listed here is set. The follower, the light, cartPosNear, bannerGraph
// and the factory are not part of the test, so the methods here check those for null on their own.
bool GEscuelaParams::IsReady() const
{
    return torero && picador && cart && sand && barriers && enclosure && sandShape && marks && burladeros &&
           bannerNode && bannerShape && meterNode && meterShape && curtainNode && curtainShape && toreroGraph &&
           picadorGraph && cartGraph && capoteGraph && muletaGraph && ringGraph && cartPos && pupilPos && scene &&
           player && iniFile && input && sound && clock && ai;
}

// Takes the school apart in dependency order: users of a clock before the clock, shadow light and
// graphs while the scene pointer is still known, sounds and the main clock before Reset forgets
// the sound manager and the factory. Each step tests its pointer, so the destructor can call this
// again after an earlier release.
void GEscuelaParams::Release()
{
    ReleasePresentation();
    if (torero) {
        // The actor lets go of its clock first, because GiveBack may delete it and Unload still
        // runs on the actor afterwards. The picador and the follower follow the same order.
        torero->SetClock(nullptr);
        GiveBack(factory, toreroClock);
        torero->Unload();
        torero.reset();
    }
    if (picador) {
        picador->SetClock(nullptr);
        GiveBack(factory, picadorClock);
        picador->Unload();
        picador.reset();
    }
    if (cart) {
        cart->Unload();
        cart.reset();
    }
    barriers.reset();
    ai.reset();
    if (burladeros) {
        burladeros->Clear();
        burladeros.reset();
    }
    if (follower) {
        follower->SetClock(nullptr);
        GiveBack(factory, followerClock);
        follower.reset();
    }
    sand.reset();
    enclosure.reset();
    marks.reset();
    camera.reset();
    cameraCollision.reset();
    cameraViewport.reset();
    if (scene) {
        if (GJ4ShadowSceneGraph* graph = scene->graph) {
            graph->shadowFlags &= ~GJ4ShadowSceneGraph::kObjectShadows;
            // The light's node is read from the light itself, so this has to come before
            // light.reset() below.
            if (light) graph->RemoveShadowLight(light->GetNode());
        }
        for (j4Graph* g : {toreroGraph, picadorGraph, cartGraph, capoteGraph, muletaGraph, ringGraph, bannerGraph}) {
            if (g) scene->DetachGraph(g, true);
        }
    }
    light.reset();
    loader.reset();
    // The game view is hidden only if the banner viewport exists as well.
    if (!viewports.empty() && Viewport(kBanner)) {
        Viewport(kBanner)->SetVisible(false);
        if (Viewport(kGameView)) Viewport(kGameView)->SetVisible(false);
    }
    // Loops over the addresses of the members, so that the members themselves end up null and not
    // just local copies.
    for (GJ4Texture** t : {&pupilTexture, &teacherTexture}) {
        if (*t) (*t)->Release();
        *t = nullptr;
    }
    // Needs sound and introsLoaded, and the next line needs factory; Reset clears all three, so it
    // stays last.
    UnloadIntros();
    GiveBack(factory, clock);
    Reset();
}

// ------------------------------------------------------ lesson sequencing

void GEscuelaParams::SetLessonFromTable()
{
    // With a counter outside the table, the category and banner of the previous lesson stay in
    // force.
    if (lessonCounter < 0 || lessonCounter >= kLessonCount) {
        return;
    }
    const GLessonRow& row = kLessonTable[static_cast<std::size_t>(lessonCounter)];
    // Compares with the category of the lesson before, so it must run before passCategory is
    // overwritten. Going from row 5 (cape) to row 6 (picador) plays an introduction; going from
    // row 8 to row 9, both muleta, does not.
    if (careerMode && static_cast<std::int32_t>(row.category) != passCategory) {
        PlayIntro(static_cast<std::int32_t>(row.category));
    }
    passCategory = static_cast<std::int32_t>(row.category);
    bannerIndex = static_cast<std::int32_t>(row.banner);
}

void GEscuelaParams::SendSchoolEvent(std::int32_t code)
{
    GEscuelaGameEvent event(this, code);
    SendEvent(event);
}

void GEscuelaParams::FinishSchool()
{
    // Cleared before the event goes out, so whoever handles it already finds career mode off.
    careerMode = false;
    SendSchoolEvent(kEscuelaAllDone);
}

// The career's way out: it turns off the clear flag of the kHidden viewport, then takes the same
// exit as a lesson left from the catalogue.
void GEscuelaParams::Leave()
{
    if (careerMode && Viewport(kHidden)) {
        Viewport(kHidden)->SetClearFlag(false);
    }
    LeaveToCatalogue();
}

// Puts the view back to the plain game picture and reports the exit last, once the viewports and
// combos are settled. The combos that OnPracticeReady registered are dropped here only outside
// career mode.
void GEscuelaParams::LeaveToCatalogue()
{
    ShowBannerViewport(false);
    if (Viewport(kGameView)) Viewport(kGameView)->SetVisible(true);
    if (!careerMode && ai) {
        ai->RegisterPaseCombos(false);
    }
    SendSchoolEvent(kEscuelaLessonLeft);
}

// Blanks the stage, then runs the transition, whose completion brings the actors and the real
// banner back. If the transition is already the current state, its completion and next state are
// left as they were set.
void GEscuelaParams::StartDemonstration()
{
    HideActors();
    LoadBlankBanner();
    if (!ai || ai->Current() == &ai->transition) {
        return;
    }
    ai->transition.SetCompletion([this] { OnDemonstrationReady(); });
    ai->ChangeState(&ai->transition);
    // Set after ChangeState, the same order as in StartPractice and EndAttempt. The picador's
    // category has its own script; the others share the torero's.
    ai->transition.SetNext(passCategory == SC_PICADOR ? static_cast<GEscuelaState*>(&ai->script)
                                                      : static_cast<GEscuelaState*>(&ai->toreroScript));
}

namespace {

// The picador's lessons show him and the cart without the torero.
void ShowPicadorScene(GEscuelaParams& p)
{
    if (p.torero) p.torero->SetVisible(false);
    if (p.picador) p.picador->SetVisible(true);
    if (p.cart) p.cart->SetPartsVisible(true);
    if (p.scene) {
        if (p.capoteGraph) p.scene->SetGraphVisible(p.capoteGraph, false);
        if (p.muletaGraph) p.scene->SetGraphVisible(p.muletaGraph, false);
    }
    // The flag keeps removal paired with the adding in ShowActors, so the casters are not removed
    // twice.
    if (p.toreroShadowsOn && p.torero) {
        p.torero->RemoveShadowCasters(p.scene);
        p.toreroShadowsOn = false;
    }
}

}  // namespace

// Completion of the demonstration's transition. LoadBanner replaces the blank picture that
// StartDemonstration put up; if bannerIndex has no picture, the blank one stays. The cart is muted
// here and gets its sound back in OnPracticeReady or OnRetryReady.
void GEscuelaParams::OnDemonstrationReady()
{
    if (passCategory == SC_PICADOR) {
        ShowPicadorScene(*this);
    } else {
        ShowActors();
    }
    ShowBannerViewport(true);
    LoadBanner();
    if (cart) {
        cart->ResetController();
        cart->FaceTarget();
        cart->SetMuted(true);
    }
    attemptScore = 0;
}

void GEscuelaParams::StartPractice()
{
    if (torero) torero->Freeze();
    if (!ai) return;
    ai->transition.SetCompletion([this] { OnPracticeReady(); });
    ai->ChangeState(&ai->transition);
    // The category picks the practice state, so SetLessonFromTable or another setter of
    // passCategory must have run before.
    ai->transition.SetNext(ai->PracticeState(passCategory));
}

void GEscuelaParams::PlacePupil()
{
    if (!torero || !pupilPos) return;
    torero->PlaceAt(pupilPos);
    AlignNode(torero->Data().root, pupilPos);
}

// Completion of the transition into practice. The pupil is placed before the cart, because
// PlaceCart(true) measures the near mark from the torero's position and heading.
void GEscuelaParams::OnPracticeReady()
{
    if (passCategory == SC_PICADOR) {
        ShowPicadorScene(*this);
    } else {
        ShowActors();
    }
    if (ai) ai->RegisterPaseCombos(true);
    if (passCategory == SC_PICADOR) {
        if (picador) {
            // The home node is set first, so that Restore runs with the pupil's mark as his home.
            picador->SetHomeNode(pupilPos);
            picador->Restore();
        }
    } else {
        SetBodyTexture(pupilTexture);
        PlacePupil();
    }
    if (cart) {
        cart->Params().spoiled = false;
        cart->ResetController();
    }
    if (picador) {
        picador->SetHomeNode(pupilPos);
    }
    if (cart) {
        if (cart->Params().anim && cart->Params().anim->GetManager()) {
            cart->Params().anim->GetManager()->DeactivateAllClips();
        }
        cart->SetMuted(false);
    }
    PlaceCart(true);
}

// Completion of the transition back into the same lesson. Unlike OnPracticeReady it registers no
// combos, returns the follower to the game camera and leaves the near mark where it was.
void GEscuelaParams::OnRetryReady()
{
    if (passCategory == SC_PICADOR) {
        ShowPicadorScene(*this);
    } else {
        ShowActors();
    }
    if (passCategory != SC_PICADOR) {
        SetBodyTexture(pupilTexture);
        PlacePupil();
        // Ends a pase that the failed attempt may have left running; the banderillas lesson gets
        // no such action.
        if (passCategory != SC_BANDERILLAS) {
            SendAction(torero.get(), "T_PASE1_END");
        }
    }
    if (cart) {
        cart->Params().spoiled = false;
        cart->ResetController();
        if (cart->Params().anim && cart->Params().anim->GetManager()) {
            cart->Params().anim->GetManager()->DeactivateAllClips();
        }
    }
    FollowGameCamera();
    PlaceCart(false);
    if (cart) {
        cart->Params().spoiled = false;
        cart->ResetController();
        // Must follow PlaceCart, whose AlignNode gives the cart the mark's heading and would undo
        // this turn.
        cart->FaceTarget();
        cart->SetMuted(false);
    }
}

void GEscuelaParams::EndAttempt()
{
    // Remembered before AdvanceLesson, which may move the machine on; a retry goes back to exactly
    // this state.
    GEscuelaState* current = ai ? ai->Current() : nullptr;
    const bool advanced = ai && ai->AdvanceLesson(attemptScore);
    if (!advanced && ai) {
        if (torero) torero->Freeze();
        ai->transition.SetCompletion([this] { OnRetryReady(); });
        ai->ChangeState(&ai->transition);
        ai->transition.SetNext(current);
    }
    // Cleared only after AdvanceLesson has judged it, so the next attempt starts from zero.
    attemptScore = 0;
}

// The tool on show follows the category: the cape for SC_CAPOTE, the muleta for SC_MULETA and
// SC_KILL, the torero's own trasto for SC_BANDERILLAS. Shadow casters are added only when the flag
// says they are off.
void GEscuelaParams::ShowActors()
{
    if (torero) torero->SetVisible(true);
    if (picador) picador->SetVisible(false);
    if (cart) cart->SetPartsVisible(true);
    if (scene) {
        if (capoteGraph) scene->SetGraphVisible(capoteGraph, passCategory == SC_CAPOTE);
        if (muletaGraph) scene->SetGraphVisible(muletaGraph, passCategory == SC_KILL || passCategory == SC_MULETA);
    }
    if (passCategory == SC_BANDERILLAS && torero && torero->GetTrasto()) {
        torero->GetTrasto()->SetVisible(true);
    }
    if (!toreroShadowsOn && torero) {
        torero->AddShadowCasters(scene);
        toreroShadowsOn = true;
    }
}

void GEscuelaParams::HideActors()
{
    if (torero) torero->SetVisible(false);
    if (picador) picador->SetVisible(false);
    if (cart) cart->SetPartsVisible(false);
    if (scene) {
        if (capoteGraph) scene->SetGraphVisible(capoteGraph, false);
        if (muletaGraph) scene->SetGraphVisible(muletaGraph, false);
    }
    if (passCategory == SC_BANDERILLAS && torero && torero->GetTrasto()) {
        torero->GetTrasto()->SetVisible(false);
    }
    if (torero) torero->RemoveShadowCasters(scene);
    // Lets the next ShowActors add the shadow casters again.
    toreroShadowsOn = false;
}

// Sets the torero's tercio from the category and makes sure its tool is loaded. Other categories,
// the picador's among them, get tercio 0 and no tool.
void GEscuelaParams::SetupTorero()
{
    if (!torero) return;
    // Asks for the trasto when called, that is after SetTercio. A tool already loaded is not
    // loaded again, but its clip directory is set each time a file is given.
    auto reload = [this](j4Graph* graph, const char* group, const char* file) {
        GTrasto* tool = torero->GetTrasto();
        if (tool && !tool->IsLoaded()) {
            torero->LoadTrastoInto(scene, group, graph, 0);
        }
        if (file && dataPath) {
            torero->SetTrastoClipDirectory(dataPath->MakeDataPath((std::string("Trastos\\") + file).c_str()).c_str());
        }
    };
    switch (passCategory) {
    case SC_BANDERILLAS:
        torero->SetTercio(3);
        reload(toreroGraph, "RIREZI", nullptr);
        // The cast gives null when the trasto is not a GBanderillas, and the cart is then handed
        // null.
        if (cart) cart->SetToolObjects(dynamic_cast<GBanderillas*>(torero->GetTrasto()));
        break;
    case SC_CAPOTE:
        torero->SetTercio(2);
        reload(capoteGraph, "CAPOTE", "MO_Capote_01.GRF");
        break;
    case SC_KILL:
    case SC_MULETA:
        torero->SetTercio(4);
        reload(muletaGraph, "MULETA", "MO_Muleta_01.GRF");
        break;
    default:
        torero->SetTercio(0);
        break;
    }
}

// In the picador's category a missing picador clears the target and the aim; in the others a
// missing torero leaves both unchanged. The follower snaps only when it has a target.
void GEscuelaParams::AimFollower()
{
    if (!follower) return;
    if (passCategory == SC_PICADOR) {
        GJ4ObjBase* main = picador ? picador->GetMainObject() : nullptr;
        follower->Target = main ? main->GetNode() : nullptr;
        follower->Aim = picador ? picador->GetStaticCameraRef() : nullptr;
    } else if (torero) {
        follower->Target = torero->Data().root;
        GJ4ObjBase* neck = torero->GetNeckObject();
        follower->Aim = neck ? neck->GetNode() : nullptr;
    }
    if (follower->Target) follower->SnapToTarget();
}

void GEscuelaParams::PlaceCart(bool move)
{
    if (!cart) return;
    j4Transform* cartNode = cart->GetNode();
    j4Transform* root = torero ? torero->Data().root : nullptr;
    // Puts the near mark the given distance in front of the torero at his own height: at the
    // origin with heading 0, a distance of 3 gives z = 3. Only the position changes; the mark
    // keeps its rotation.
    auto moveNear = [&](float distance) {
        if (!move || !cartPosNear || !root) return;
        const Vector3D f = Forward(root);
        cartPosNear->SetTranslate(Vector3D{root->Translate.x + distance * f.x, root->Translate.y,
                                           root->Translate.z + distance * f.z});
    };
    switch (passCategory) {
    case SC_BANDERILLAS:
    case SC_CAPOTE:
    case SC_PICADOR:
        AlignNode(cartNode, cartPos);
        break;
    case SC_KILL:
        moveNear(3.0f);
        AlignNode(cartNode, cartPosNear);
        cart->FaceTarget();
        break;
    case SC_MULETA:
        // Banner 25, named in kNameOrder with the split literal, brings the cart half a unit
        // closer than the other muleta lessons.
        moveNear(bannerIndex == 25 ? 2.5f : 3.0f);
        AlignNode(cartNode, cartPosNear);
        break;
    default:
        break;
    }
    cart->ResetController();
}

void GEscuelaParams::AlignNode(j4Transform* node, j4Transform* target)
{
    if (!node || !target) return;
    node->SetTranslate(target->Translate);
    const Vector3D a = Forward(node), b = Forward(target);
    // The signed angle from a to b, the first argument being its sine and the second its cosine.
    // Node at 3.0 and target at -3.0 give about 0.283; the sum 3.283 wraps to -3.0, the target's
    // heading. The node's x and z rotation are kept.
    const float angle = std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z);
    node->SetRotate(Vector3D{node->Rotate.x, WrapAngle(node->Rotate.y + angle), node->Rotate.z});
}

void GEscuelaParams::SetBodyTexture(GJ4Texture* texture)
{
    if (torero) torero->SetBodyTexture(texture);
}

void GEscuelaParams::SendAction(GJ4Model* actor, const char* action)
{
    if (!actor) return;
    // The name is registered before a rule carrying it is sent to the actor.
    GInputLogic::RegisterActionName(action, 0);
    GInputRule rule;
    rule.name = action;
    GInputLogicEvent event(this, &rule);
    actor->OnAction(event, 0);
}

void GEscuelaParams::PushPicador()
{
    if (picador && picador->GetController()) {
        // The picador reads a bull's step-back code with its push: a bare
        // event would never reach his state, and he would aim on, his horse
        // still taken for reached, past the end of the run. No push: the
        // cart does not move him.
        GBullPicadorEvent push(this, kPicadorPush);
        picador->GetController()->Notify(push);
    }
}

void GEscuelaParams::FollowGameCamera()
{
    if (!follower) return;
    follower->SetAlongLine(true);
    follower->SetOffset(Vector3D{0.0f, 1.8f, -5.0f});
    follower->ResetTransition();
    // The mode is switched last, once the offset is in place and the transition is reset.
    follower->SetMode(3);
}

// The counterpart of FollowGameCamera: mode 2 and a goal point instead of mode 3 and an offset. A
// null node leaves the follower's mode as it was.
void GEscuelaParams::FollowerAt(j4Transform* node, bool remembered)
{
    if (!follower || !node) return;
    follower->SetMode(2);
    follower->SetGoal(node->Translate, remembered);
}
