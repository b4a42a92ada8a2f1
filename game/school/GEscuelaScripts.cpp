// The teacher's demonstrations: the torero's scripted pases against the
// cart, and the picador's pica.
#include <cmath>

#include "engine/core/j4ClipBase.h"
#include "engine/core/j4Transform.h"
#include "engine/core/j4AnimationManager.h"
#include "game/school/GCarreton.h"
#include "game/school/GEscuelaAI.h"
#include "game/school/GEscuelaParams.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezod.h"
#include "game/torero/GPicador.h"
#include "game/torero/GTrasto.h"

namespace {

// AdvanceClip gets this fraction with every clip of the script; once it returns true, Update moves
// on to the next step.
constexpr float kEndFraction = 0.8f;
// Parked in timer_ once the picador's cite has gone out. It lies outside the countdown from 3 to 0
// and is assigned rather than computed, so the exact comparison in Update finds it.
constexpr float kCiteSent = -100.0f;

// One demonstration. The distance is how near the cart must come before the pase starts, and
// minusX picks the side of the torero for the cart's target. The four phases run in order:
// lead-in, cite, wait for the cart, pase. An empty phase is skipped.
struct ScriptRow {
    float distance;
    bool minusX;
    std::initializer_list<GScriptStep> phases[4];
};

// The teacher's scripts by banner 0 to 29.
const ScriptRow& Row(int banner)
{
    // Static storage also keeps the arrays behind the initializer lists alive for BuildScripts to
    // copy. The position in the table is the banner number: Derechazo is row 16, and the 0.45 on
    // its clip sends the cart when 45% of it has played. The same number on the neutral clip
    // before it only ends the wait at once.
    static const ScriptRow kRows[30] = {
        {7.7f, true, {{{"Banderillas_Neutro"}}, {{"Cite_Banderillas_Left"}}, {{"Neutro_Escuela"}}, {{"Banderillas_Escuela"}, {"Banderillas_Neutro"}}}},
        {7.0f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Belmontina_Right"}, {"Capote_Right"}}}},
        {7.5f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Capotazo_Right"}, {"Capote_Right"}}}},
        {7.0f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Chicuelina_Right"}, {"Capote_Right"}}}},
        {7.0f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Delantal_Right"}, {"Capote_Right"}}}},
        {6.0f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Farol_Right"}, {"Capote_Right"}}}},
        {5.5f, true, {{{"Capote_Right"}, {"Capote_Backward"}}, {{"Cite_Capote_Back"}}, {{"Capote_Back"}}, {{"Gaonera_Right"}, {"Capote_Forward"}, {"Capote_Right"}}}},
        {8.0f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Larga_Right"}, {"Capote_Right"}}}},
        {6.0f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Larga_Cordobesa_Right"}, {"Capote_Right"}}}},
        {8.5f, true, {{{"Capote_Right"}, {"Capote_Backward"}}, {{"Cite_Capote_Back"}}, {{"Capote_Back"}}, {{"Mariposa_Right"}, {"Capote_Forward"}, {"Capote_Right"}}}},
        {6.0f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Navarra_Right"}, {"Capote_Right"}}}},
        {7.0f, true, {{{"Capote_Right"}}, {{"Arrodillarse"}}, {{"Arrodillado"}}, {{"Portagayola_Right"}, {"Capote_Right"}}}},
        {8.0f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Quite_Right"}, {"Capote_Right"}}}},
        {6.0f, true, {{{"Capote_Right"}}, {{"Cite_Capote_Right"}}, {{"Capote_Right"}}, {{"Veronica_Right"}, {"Capote_Right"}}}},
        {4.0f, true, {{{"Neutro_Pecho_Left"}, {"Matar_Posicionarse"}}, {{"Matar_Posicionarse_Neutro"}}, {}, {{"Matar_Principio"}, {"Matar_Principio_Neutro"}, {"Matar_Matar"}, {"Neutro_Pecho_Left"}}}},
        {4.0f, true, {{}, {{"Neutro_Pecho_Right"}}, {}, {{"Abanico_Right"}, {"Neutro_Pecho_Right"}}}},
        {6.0f, true, {{{"Neutro_Front_Right"}}, {{"Neutro_Front_Right"}}, {{"Neutro_Front_Right", 0.45f}}, {{"Derechazo", 0.45f}, {"Neutro_Front_Right"}}}},
        {4.0f, false, {{{"Neutro_Front_Left"}}, {{"Neutro_Front_Left"}}, {{"Neutro_Front_Left", 0.3f}}, {{"Desprecio", 0.3f}, {"Neutro_Front_Left"}}}},
        {4.0f, true, {{{"Neutro_Side_Right"}}, {{"Neutro_Side_Right"}}, {{"Neutro_Side_Right", 0.3f}}, {{"Doblon_Right", 0.3f}, {"Neutro_Side_Right"}}}},
        {4.0f, false, {{{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right", 0.15f}}, {{"Doblon_Pecho_Right", 0.15f}, {"Neutro_Pecho_Right"}}}},
        {4.0f, true, {{{"Neutro_Pecho_Left"}}, {{"Neutro_Pecho_Left"}}, {{"Neutro_Pecho_Left", 0.12f}}, {{"Kikiriki", 0.12f}, {"Neutro_Pecho_Left"}}}},
        {4.0f, false, {{{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right", 0.2f}}, {{"Molinete_Right", 0.2f}, {"Neutro_Pecho_Right"}}}},
        {6.0f, false, {{{"Neutro_Front_Left"}}, {{"Neutro_Front_Left"}}, {{"Neutro_Front_Left", 0.45f}}, {{"Natural", 0.45f}, {"Neutro_Front_Left"}}}},
        {4.0f, false, {{{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right", 0.2f}}, {{"Pecho_Right", 0.2f}, {"Neutro_Pecho_Right"}}}},
        {4.0f, false, {{{"Neutro_Side_Right"}}, {{"Neutro_Side_Right"}}, {{"Neutro_Side_Right", 0.5f}}, {{"Pedresina", 0.5f}, {"Neutro_Side_Right"}}}},
        {1.0f, true, {{}, {{"Neutro_Front_Right"}}, {}, {{"Telefono_Right"}, {"Neutro_Front_Right"}}}},
        {4.0f, false, {{}, {{"Neutro_Front_Left"}}, {}, {{"Testud_Left"}, {"Neutro_Front_Left"}}}},
        {4.0f, false, {{{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right", 0.5f}}, {{"Tiron_Right", 0.5f}, {"Neutro_Pecho_Right"}}}},
        {4.0f, false, {{{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right"}}, {{"Neutro_Pecho_Right", 0.35f}}, {{"Trincherazo", 0.35f}, {"Neutro_Pecho_Right"}}}},
        {3.0f, true, {{}, {{"Neutro_Front_Right"}}, {}, {{"Vuelta_Right"}, {"Neutro_Front_Right"}}}},
    };
    // No range check here: BuildScripts turns away numbers outside 0 to 29 before it asks for a
    // row.
    return kRows[banner];
}

// Adds to the present rotation, in radians, so a second call turns the node further. A null node
// is ignored.
void TurnAboutY(j4Transform* node, float angle)
{
    if (node) node->SetRotate(Vector3D{node->Rotate.x, node->Rotate.y + angle, node->Rotate.z});
}

// How much of the clip has played: its time over its length in the clip's
// own time (the controller's length is scaled).
float PlayedFraction(GJ4AnimController& anim, const char* name)
{
    j4AnimationManager* manager = anim.GetManager();
    const std::int32_t index = manager ? manager->FindClip(name) : -1;
    // A clip that is missing or has no length counts as fully played, so a cart waiting on it is
    // sent at once instead of never.
    if (index < 0 || !manager->Clips) return 1.0f;
    const auto* clip = static_cast<const j4ClipBase*>(manager->Clips->ClipArray[index].Get());
    if (!clip || clip->EndTime <= clip->StartTime) return 1.0f;
    // A clip running from 2.0 to 4.0 and now at 2.9 gives 0.9 / 2.0 = 0.45.
    return (clip->EvalTime - clip->StartTime) / (clip->EndTime - clip->StartTime);
}

// Numbers past the end give the last node, so pathPos_ may run ahead of a short path: with two
// nodes, index 2 gives node 1. The empty test comes first because size() - 1 would wrap around.
j4Transform* PathNode(const GEscuelaParams& p, std::size_t index)
{
    if (p.cameraPath.empty()) return nullptr;
    return p.cameraPath[std::min(index, p.cameraPath.size() - 1)];
}

}  // namespace

// ------------------------------------------------ the torero's demonstration

void GEscuelaStateToreroScript::LaunchCart()
{
    if (params_.cart) params_.cart->SelectTarget(1);
}

// The order matters: the torero goes to the pupil's place before BuildScripts reads his position
// and heading, and the scripts are ready before NextStep starts the first clip.
bool GEscuelaStateToreroScript::Enter()
{
    GEscuelaParams& p = params_;
    ended_ = false;
    j4Transform* root = p.torero ? p.torero->Data().root : nullptr;
    if (p.cart) {
        // From banderillas to muleta the cart runs at the script node, which PlaceScriptTarget
        // moves; in other categories it runs at the torero himself. The range test relies on the
        // order of the category values.
        p.cart->SetTarget(p.passCategory >= SC_BANDERILLAS && p.passCategory <= SC_MULETA ? p.scriptNode : root);
        p.cart->SetCategory(p.passCategory);
        p.cart->SetBanner(p.bannerIndex);
        // Emptied first, so a sword added by an earlier demonstration does not stay in the list
        // for this one.
        p.cart->ClearKillObjects();
        if (p.passCategory == SC_KILL && p.torero && p.torero->GetSwordObject()) {
            p.cart->AddKillObject(p.torero->GetSwordObject());
        }
    }
    pathPos_ = 0;
    p.FollowerAt(PathNode(p, pathPos_), false);
    ++pathPos_;
    p.SetBodyTexture(p.teacherTexture);
    if (p.torero && p.pupilPos) p.torero->PlaceAt(p.pupilPos);
    BuildScripts();
    // A turn of -35 degrees, made after BuildScripts so that the script node is placed from the
    // heading he had before it.
    if (p.passCategory == SC_KILL) TurnAboutY(root, -0.61086524f);
    phase_ = 0;
    step_ = 0;
    // Has to be set before NextStep, which plays the first clip through it.
    anim_ = p.torero ? p.torero->GetAnimController() : nullptr;
    current_ = &scripts_[0];
    NextStep();
    return true;
}

bool GEscuelaStateToreroScript::Exit()
{
    params_.FollowGameCamera();
    return true;
}

// Fills the four phases from the banner's row and sets the scene for them. For a banner outside 0
// to 29 the scripts stay empty, and demoDistance, the target and the cart are left as they were.
void GEscuelaStateToreroScript::BuildScripts()
{
    GEscuelaParams& p = params_;
    for (auto& s : scripts_) s.clear();
    if (p.bannerIndex < 0 || p.bannerIndex >= 30) {
        return;
    }
    const ScriptRow& row = Row(p.bannerIndex);
    p.demoDistance = row.distance;
    for (int i = 0; i < 4; ++i) scripts_[i].assign(row.phases[i].begin(), row.phases[i].end());
    // The target is worked out from the torero's heading before TurnTeacher changes it, and the
    // cart faces its target last, once everything has been placed.
    PlaceScriptTarget(row.minusX);
    p.PlaceCart(true);
    TurnTeacher();
    if (p.cart) p.cart->FaceTarget();
}

// Puts the script node at the torero's position or, for capote and muleta, k units to his side and
// one unit behind him, so the cart passes him instead of running into him.
void GEscuelaStateToreroScript::PlaceScriptTarget(bool minusX)
{
    GEscuelaParams& p = params_;
    j4Transform* root = p.torero ? p.torero->Data().root : nullptr;
    if (!root || !p.scriptNode) return;
    const float ry = root->Rotate.y;
    const Vector3D forward{std::sin(ry), 0.0f, std::cos(ry)};
    const Vector3D side = minusX ? Vector3D{-std::cos(ry), 0.0f, std::sin(ry)} : Vector3D{std::cos(ry), 0.0f, -std::sin(ry)};
    Vector3D position = root->Translate;
    if (p.passCategory == SC_CAPOTE || p.passCategory == SC_MULETA) {
        float k = 1.3f;
        if (p.bannerIndex == 22) k = 1.8f;
        else if (p.bannerIndex == 15) k = 0.0f;
        else if (p.bannerIndex == 16) k = 2.5f;
        // With a heading of 0, banner 16 has side (-1, 0, 0), forward (0, 0, 1) and k = 2.5, so
        // the node lands at x - 2.5, z - 1. Banner 15 has k = 0 and lands straight behind him.
        position = Vector3D{position.x + side.x * k - forward.x, position.y, position.z + side.z * k - forward.z};
    }
    p.scriptNode->SetTranslate(position);
}

// Quarter turns for the banners listed, added to the heading he already has, so this may run only
// once after each PlaceAt.
void GEscuelaStateToreroScript::TurnTeacher()
{
    j4Transform* root = params_.torero ? params_.torero->Data().root : nullptr;
    constexpr float kQuarter = 1.5707964f;
    switch (params_.bannerIndex) {
    case 18: case 20: case 24: TurnAboutY(root, -kQuarter); break;
    case 15: case 19: case 21: case 23: case 28: TurnAboutY(root, kQuarter); break;
    default: break;
    }
}

// Starts the next clip of the current phase, moving through finished or empty phases until one has
// a step. The recursion ends because each NextPhase raises phase_ and phase 3 returns false. On
// false, clip_ and value_ keep the last step's values.
bool GEscuelaStateToreroScript::NextStep()
{
    if (!current_) return false;
    if (step_ >= current_->size()) {
        if (!NextPhase()) return false;
        step_ = 0;
        return NextStep();
    }
    const GScriptStep& s = (*current_)[step_];
    clip_ = s.clip;
    value_ = s.value;
    // Each step's clip fades the others out, loops and starts from its
    // beginning, even when the step before played the same clip (naming it
    // as its own "from" clip rewinds an active clip too).
    if (anim_) anim_->PlayClip(clip_.c_str(), clip_.c_str(), true, true);
    // The tool plays a clip of the same name, started in the same call so that cloth and body stay
    // together.
    if (GTrasto* tool = params_.torero ? params_.torero->GetTrasto() : nullptr; tool && tool->IsLoaded()) {
        tool->PlayClip(clip_.c_str());
    }
    ++step_;
    return true;
}

bool GEscuelaStateToreroScript::NextPhase()
{
    GEscuelaParams& p = params_;
    switch (phase_) {
    case 0:
        phase_ = 1;
        current_ = &scripts_[1];
        return true;
    case 1:
        // The cart leaves when the cite is over. Muleta pases send it from Update by their clip's
        // fraction instead, banner 14 does not send it at all, and an empty cite, as an unknown
        // banner has, must not send it.
        if (!scripts_[1].empty() && p.bannerIndex != 14 && p.passCategory != SC_MULETA) {
            LaunchCart();
        }
        phase_ = 2;
        current_ = &scripts_[2];
        // Enter used camera node 0, so this is node 1 and the next phase takes node 2. If phase 2
        // is empty, both moves happen within one NextStep call.
        p.FollowerAt(PathNode(p, pathPos_), true);
        ++pathPos_;
        return true;
    case 2:
        p.FollowerAt(PathNode(p, pathPos_), true);
        phase_ = 3;
        current_ = &scripts_[3];
        return true;
    default:
        return false;
    }
}

bool GEscuelaStateToreroScript::Update()
{
    GEscuelaParams& p = params_;
    if (ended_) return true;
    j4Transform* root = p.torero ? p.torero->Data().root : nullptr;
    // The wait phase watches the cart, not the clip, and does not call AdvanceClip.
    if (phase_ == 2) {
        // Stays 0 when the cart or the torero is missing, which is below any row's distance, so
        // the wait ends instead of hanging.
        float distance = 0.0f;
        if (p.cart && p.cart->GetNode() && root) {
            const Vector3D a = p.cart->GetNode()->Translate, b = root->Translate;
            distance = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        }
        // A step with a value does not wait: its cart has not been sent yet and leaves only during
        // the pase that follows.
        if (distance < p.demoDistance || value_ > 0.0f) {
            NextStep();
        }
    } else if (anim_) {
        // Reached with a value only in phase 3. Clearing it after the launch keeps the cart from
        // being sent again on later frames of the same clip.
        if (value_ > 0.0f) {
            if (PlayedFraction(*anim_, clip_.c_str()) >= value_) {
                LaunchCart();
                value_ = 0.0f;
            }
        }
        if (!anim_->AdvanceClip(clip_.c_str(), p.frameTime, kEndFraction)) {
            anim_->ApplyRootMotion(clip_.c_str(), false);
        } else {
            // Done before NextStep, which replaces clip_ with the name of the following clip.
            anim_->ResetRootMotion(clip_.c_str(), false, 0.0f, false);
            // NextStep has to come first, as it does the advancing. When the script has run out
            // but the cart is still moving, the last clip simply goes on until the cart stops.
            if (!NextStep() && !(p.cart && p.cart->IsLaunched())) {
                EndDemonstration();
                return true;
            }
        }
    } else {
        // Without an animation controller no clip could ever finish, so the demonstration ends on
        // its first Update.
        EndDemonstration();
        return true;
    }
    if (GTrasto* tool = p.torero ? p.torero->GetTrasto() : nullptr; tool && tool->IsLoaded()) tool->Update();
    if (p.cart) p.cart->Update();
    return true;
}

// Closes the demonstration once, however often it is called, since ended_ is set before any other
// work. Cart, torero and tool are stopped before StartPractice hands over to the pupil.
void GEscuelaStateToreroScript::EndDemonstration()
{
    GEscuelaParams& p = params_;
    if (ended_) return;
    ended_ = true;
    if (p.passCategory != SC_NONE && p.cart) p.cart->ResetController();
    if (anim_ && anim_->GetManager()) anim_->GetManager()->DeactivateAllClips();
    if (p.passCategory != SC_BANDERILLAS && p.torero && p.torero->GetTrasto()) {
        GJ4AnimController* toolAnim = p.torero->GetTrasto()->GetAnimController();
        if (toolAnim && toolAnim->GetManager()) toolAnim->GetManager()->DeactivateAllClips();
    }
    pathPos_ = p.cameraPath.empty() ? 0 : p.cameraPath.size() - 1;
    p.FollowerAt(PathNode(p, pathPos_), false);
    p.StartPractice();
}

// ----------------------------------------------- the picador's demonstration

bool GEscuelaStateScript::Enter()
{
    GEscuelaParams& p = params_;
    citeEnded_ = false;
    citeSent_ = false;
    GJ4ObjBase* main = p.picador ? p.picador->GetMainObject() : nullptr;
    if (p.cart) {
        if (p.picador && p.picador->GetPuya()) p.cart->SetKillObject(p.picador->GetPuya());
        p.cart->SetTarget(main ? main->GetNode() : nullptr);
        p.cart->SetCategory(SC_PICADOR);
        p.cart->SetBanner(p.bannerIndex);
    }
    if (p.picador) {
        // Restore follows the new home node, and the turn of 30 degrees comes last because it is
        // added to the rotation found there.
        p.picador->SetHomeNode(p.pupilPos);
        p.picador->Restore();
        if (main) TurnAboutY(main->GetNode(), 0.5235988f);
    }
    p.PlaceCart(true);
    if (p.cart) p.cart->FaceTarget();
    pathPos_ = 0;
    p.FollowerAt(PathNode(p, pathPos_), false);
    // Seconds the picador stands still before his cite starts.
    timer_ = 3.0f;
    ++pathPos_;
    return true;
}

// Runs through three stages: a countdown to the cite, the cart's run, and a pause of three seconds
// after it. This state does not send the cart itself; it watches IsLaunched for the start and the
// end of the run.
bool GEscuelaStateScript::Update()
{
    GEscuelaParams& p = params_;
    if (p.picador) p.picador->Update();
    if (p.cart) p.cart->Update();
    if (!citeSent_) {
        timer_ -= p.frameTime;
        if (timer_ <= 0.0f) {
            citeSent_ = true;
            timer_ = kCiteSent;
            p.SendAction(p.picador.get(), "T_CITE_START");
        }
    }
    if (!citeEnded_) {
        if (p.cart && p.cart->IsLaunched()) {
            // The camera goes on from node 1 to node 2 as the cart sets off; the call at the end
            // of Update applies it every frame.
            ++pathPos_;
            p.SendAction(p.picador.get(), "T_CITE_END");
            citeEnded_ = true;
        }
    }
    if (citeEnded_ && !(p.cart && p.cart->IsLaunched())) {
        // The first frame after the run only loads the timer. At 0.5 s a frame, the sixth frame
        // after that brings it to 0 and practice starts.
        if (timer_ == kCiteSent) {
            timer_ = 3.0f;
        } else if (timer_ > 0.0f) {
            timer_ -= p.frameTime;
        }
        if (timer_ <= 0.0f) {
            p.PushPicador();
            if (p.passCategory != SC_NONE && p.cart) p.cart->ResetController();
            if (p.picador) p.picador->ReturnToIdle();
            pathPos_ = p.cameraPath.empty() ? 0 : p.cameraPath.size() - 1;
            p.FollowerAt(PathNode(p, pathPos_), true);
            p.StartPractice();
            return true;
        }
    }
    p.FollowerAt(PathNode(p, pathPos_), true);
    return true;
}

bool GEscuelaStateScript::Exit()
{
    GEscuelaParams& p = params_;
    if (p.picador) {
        p.picador->SetHomeNode(p.pupilPos);
        p.picador->Restore();
    }
    // Leaving before the cart set off would otherwise keep the picador's cite action open.
    if (!citeEnded_) {
        p.SendAction(p.picador.get(), "T_CITE_END");
    }
    p.FollowGameCamera();
    return true;
}

// Cuts the demonstration short with the same closing steps as Update, but without the push to the
// picador, and with the camera put at the last node at once.
void GEscuelaStateScript::OnExit()
{
    GEscuelaParams& p = params_;
    if (p.passCategory != SC_NONE && p.cart) p.cart->ResetController();
    if (p.picador) p.picador->ReturnToIdle();
    pathPos_ = p.cameraPath.empty() ? 0 : p.cameraPath.size() - 1;
    p.FollowerAt(PathNode(p, pathPos_), false);
    p.StartPractice();
}
