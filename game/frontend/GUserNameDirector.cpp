/*
 * Runs the menu screen where a player enters a name and nickname, browses or removes saved
 * profiles, and dresses a 3D figure. BuildScreen makes the widgets and opens the texture packs,
 * OnScreenReady fills them according to the game mode, and OnWidgetEvent acts on presses. A look
 * is held as an index per part, as blend weights on the mesh and as a picture that ApplyLooks
 * composes, and these have to agree. Accepting copies them into the edited record through
 * StorePlayer and commits it; in mode 4 the first accept prepares the screen for a second player
 * instead.
 */
#include "game/frontend/GUserNameDirector.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/j4Texture.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4Shader.h"
#include "framework/GFileCompress.h"
#include "framework/GImage.h"
#include "framework/GZipArchive.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "game/records/GUserGameData.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4Texture.h"

namespace {

constexpr const char* kNameNode = "TXF_GRP_04_USERNAME";
constexpr const char* kNicknameNode = "pPlane10";
// The steppers share these slots out: 0 and 13 for the body, 1 to 6 for the face, 7 to 12 for the
// hair.
constexpr std::int32_t kWeights = 14;
// The face layer's row in the suit texture (before the flip).
constexpr std::int32_t kFaceRow = 156;

// One row per look. BuildScreen fills looks[i] from row i, so the rows must keep the order of the
// Look values. The states number is the label's count, one more than the highest index.
struct LookNodes {
    const char* label;
    std::int32_t states;
    const char* left;
    const char* right;
};

// Hair, face, body, suit base, adorning.
constexpr LookNodes kLookNodes[5] = {
    {"LBL_GRP_01_HAIR", 6, "BTN_GRP_01_LHAIR", "BTN_GRP_01_RHAIR"},
    {"LBL_GRP_02_FACE", 10, "BTN_GRP_02_LFACE", "BTN_GRP_02_RFACE"},
    {"LBL_GRP_03_BODY", 3, "BTN_GRP_03_LBODY", "BTN_GRP_03_RBODY"},
    {"LBL_GRP_04_BASE", 49, "BTN_GRP_04_LBASE\xC7" "SWPTEX_TRO_GRP_07_TOREROCHAR1_UP",
     "BTN_GRP_04_RBASE\xC7" "SWPTEX_TRO_GRP_07_TOREROCHAR1_DOWN"},
    {"LBL_GRP_05_ADORNING", 4, "BTN_GRP_05_LADORNING", "BTN_GRP_05_RADORNING"},
};

// Face, hair, suit, adorning: the packs and their entries' prefixes.
constexpr const char* kPackFiles[4] = {"dt_face.grf", "dt_hair.grf", "dt_suit.grf", "dt_adorning.grf"};
// ApplyLooks adds two digits and the extension: suit index 3 reads "T_TRAJE_03.tga". This table,
// the pack files and the layers in ApplyLooks share one order, so a change to one needs the same
// change to the others.
constexpr const char* kPackPrefixes[4] = {"T_CARA", "T_PELO", "T_TRAJE_", "T_ADOR_"};

bool Is(GWidget* widget, const std::unique_ptr<GUIButton>& button)
{
    // The first test keeps a null widget from matching a button that was not made.
    return button && widget == button.get();
}

void Show(GWidget* widget, bool on)
{
    if (widget) {
        widget->SetVisible(on);
        widget->SetEnabled(on);
    }
}

}  // namespace

GUserNameDirector::GUserNameDirector(GGameSetup* setup, GUIContext* context) : GScreenDirector(setup, context) {}

GUserNameDirector::~GUserNameDirector()
{
    CloseTexturePacks();
}

bool GUserNameDirector::IsAcceptableName(std::string_view name)
{
    // The dot is refused on top of the profile's own rules because the name becomes the stem of a
    // file: "A.B" fails here whatever IsValidName says.
    return GUserGameData::IsValidName(name) && name.find('.') == std::string_view::npos;
}

// ------------------------------------------------------------ the screen

bool GUserNameDirector::MakeNameFields()
{
    // Used for the second player's pair; BuildScreen makes the first pair in its own chain. When
    // the name field fails, the nickname field is not tried.
    GUIWidgetFactory& f = Factory();
    return Keep(nameField, f.CreateTextField(kNameNode, this)) &&
           Keep(nicknameField, f.CreateTextField(kNicknameNode, this));
}

bool GUserNameDirector::BuildScreen()
{
    GUIWidgetFactory& f = Factory();
    // The factory looks names up in the screen graph first, so the screen has to be loaded before
    // any widget is made.
    LoadScreen(7);
    OpenTexturePacks();
    picture_ = std::make_shared<GImage>();
    if (!Keep(background, f.CreateAnimationEffect("FONDO_CHARACTER", "Clip00", this))) {
        return false;
    }
    // The effect's model has no shader, so its constructor started no clip.
    background->GetModel()->StartClip("Clip00", true);
    // The chain stops at the first widget that cannot be made. Those after it stay null, and the
    // screen is refused.
    if (!Keep(playerIndicator, f.CreateLabel("pPlane11", this, 3)) ||
        !Keep(decoration7, f.CreateLabel("pPlane7", this, 3)) ||
        !Keep(decoration8, f.CreateLabel("pPlane8", this, 3)) ||
        !Keep(nameField, f.CreateTextField(kNameNode, this)) ||
        !Keep(profileUp, f.CreateButton("BTN_GRP_01_UP", this)) ||
        !Keep(profileDown, f.CreateButton("BTN_GRP_01_DOWN", this)) ||
        !Keep(nicknameField, f.CreateTextField(kNicknameNode, this)) ||
        !Keep(spareUp, f.CreateButton("BTN_GRP_03_UP", this)) ||
        !Keep(spareDown, f.CreateButton("BTN_GRP_03_DOWN", this)) || !Keep(clear, f.CreateButton("pPlane6", this)) ||
        !Keep(remove, f.CreateButton("pPlane5", this)) ||
        !Keep(accept, f.CreateButton("BTN_OK\xC7" "LOAD_002", this)) ||
        !Keep(back, f.CreateButton("BTN_BACK\xC7" "LOAD_001", this)) ||
        !Keep(preview, f.Create3DView("Matador_Surface", "TORERO_CHARACTER", "TRO_GRP_07_TOREROCHAR1",
                                      "Torero_Collision", this, 17))) {
        return false;
    }
    // Only a mano a mano tells its players apart.
    playerIndicator->SetVisible(false);
    j4Base* blend = f.FindNode("Matador1_1144");
    // FindNode goes by name alone, so the type is checked before the cast.
    blendNode_ = blend && blend->IsA(j4TypeBlendMesh) ? static_cast<j4BlendMesh*>(blend) : nullptr;
    if (!blendNode_) {
        return Fail("check blend node: Matador1_1144");
    }
    if (blendNode_->WeightArray) {
        // The copy takes its size from the mesh here, and that size is the range in which
        // SetWeight can store values in it.
        weights_.assign(blendNode_->WeightArray, blendNode_->WeightArray + blendNode_->WeightCount());
    }
    for (int i = 0; i < 5; ++i) {
        const LookNodes& n = kLookNodes[i];
        if (!Keep(looks[i].label, f.CreateLabel(n.label, this, n.states)) ||
            !Keep(looks[i].left, f.CreateButton(n.left, this)) ||
            !Keep(looks[i].right, f.CreateButton(n.right, this))) {
            return false;
        }
    }
    return true;
}

void GUserNameDirector::OnScreenReady()
{
    profiles_.clear();
    if (context_ && context_->config) {
        for (GUserGameData* profile : context_->config->ListUserProfiles()) {
            if (profile) {
                // The names are copied as pairs, so the list does not depend on the profile
                // objects staying alive.
                profiles_.emplace_back(profile->GetName(), profile->GetNickname());
            }
        }
    }
    // -1 stands for no profile shown: a step forward then gives profile 0, and a step back gives
    // the last one.
    profileIndex_ = -1;
    Show(spareUp.get(), false);
    Show(spareDown.get(), false);
    // A missing setup counts as mode 1, which ends in the last branch, the one that shows a saved
    // profile.
    const std::int32_t mode = setup_ ? setup_->gameMode : 1;
    if (mode == 4) {
        nameField->RefreshText("Rirezi 1");
        nicknameField->RefreshText("");
        playerIndicator->SetVisible(true);
        playerIndicator->SetState(0, true);
    } else if (mode == 3) {
        // This mode sets the hair, face and body itself, so their buttons go away; those of the
        // suit and the adorning stay.
        for (const Look look : {kHair, kFace, kBody}) {
            Show(looks[look].left.get(), false);
            Show(looks[look].right.get(), false);
        }
        nicknameField->SetEnabled(false);
        nameField->RefreshText("Rode Varrueco");
        nicknameField->RefreshText("El Mirlo");
        // Six steps over six hairs come back to where they began: from 0 the index runs 1, 2, 3,
        // 4, 5, 0. What remains is the weights, with slot 7 at 1 and slots 8 to 12 at 0.
        for (int i = 0; i < 6; ++i) {
            StepHair(true);
        }
        // From index 0, two steps give face 2, which sets weight slot 3.
        StepFace(true);
        StepFace(true);
        // No picture is composed here; ProcessInput does it at the next event.
        refreshPending_ = true;
    } else if (setup_ && setup_->toreroChanged) {
        nameField->RefreshText(setup_->GetToreroName(GGameSetup::kCommitted));
        nicknameField->RefreshText(setup_->GetToreroSecondName(GGameSetup::kCommitted));
        RestoreCommittedLooks();
        // The stored picture was already copied back, so only its upload is still to be done.
        refreshPending_ = true;
    } else {
        if (!profiles_.empty()) {
            ShowProfile(0);
        } else {
            nameField->RefreshText("");
            nicknameField->RefreshText("");
        }
        if (!nameField->GetText().empty()) {
            profileIndex_ = 0;
        }
    }
    if (nameField->GetText().empty()) {
        ShowAccept(false);
    }
}

void GUserNameDirector::ShowAccept(bool on)
{
    Show(accept.get(), on);
}

void GUserNameDirector::ProcessInput(const GEvent& event)
{
    // The flag falls only when the upload succeeds, so a failed attempt is repeated at the next
    // event. Mode 3 has to compose its picture first, while the restored looks already have one in
    // picture_.
    if (refreshPending_) {
        if (setup_ && setup_->gameMode == 3) {
            refreshPending_ = !ApplyLooks();
        } else if (j4Texture* texture = PreviewTexture(); texture && picture_) {
            refreshPending_ = !GJ4Texture::UploadInto(*texture, 0, 0, picture_.get(), false);
        }
    }
    // A typed name becomes the save file's stem: only one that can be is
    // accepted.
    ShowAccept(IsAcceptableName(nameField->GetText()));
    // Each widget is read when its turn comes: the first accept of a mano a
    // mano makes the name fields anew.
    auto pass = [&event](const auto& widget) {
        if (widget) {
            widget->ProcessInput(&event);
        }
    };
    pass(accept);
    pass(back);
    pass(profileUp);
    pass(profileDown);
    pass(spareUp);
    pass(spareDown);
    pass(nameField);
    pass(nicknameField);
    pass(clear);
    pass(remove);
    pass(preview);
    for (const LookWidgets& look : looks) {
        pass(look.left);
        pass(look.right);
    }
}

void GUserNameDirector::OnWidgetEvent(GWidget* widget)
{
    // Buttons also report entering and leaving, with states 1 and 0; only a press, state 2, gets
    // past this line.
    if (!widget || widget->state != 2 || !setup_) {
        return;
    }
    const std::int32_t mode = setup_->gameMode;
    if (Is(widget, accept)) {
        // The same test as in ProcessInput, repeated here so that no record is stored without it.
        if (!IsAcceptableName(nameField->GetText())) {
            return;
        }
        // Brings picture_ into line with the current indices while it is still here; StorePlayer
        // moves it away.
        ApplyLooks();
        // The last screen tells the two accepts of mode 4 apart. The first finds another number,
        // stores player one and sets 7; the second finds 7 and goes on to store player two and
        // commit both.
        if (mode == 4 && setup_->lastScreen != 7) {
            StorePlayer(0);
            Show(back.get(), false);
            playerIndicator->SetState(1, true);
            SetupSecondPlayer();
            SetLastScreen(7);
            return;
        }
        // Storing comes before the commit because the commit copies the edited records over the
        // committed ones.
        StorePlayer(mode == 4 ? GGameSetup::kPlayer2 : 0);
        setup_->Commit(GGameSetup::kToreros);
        SetLastScreen(7);
        if (mode == 3) {
            SendAction(UIA_START_FIGHT);
        } else {
            SendAction(UIA_LOAD_SCREEN, 19);
        }
    } else if (Is(widget, back)) {
        SetLastScreen(7);
        // Going back stores nothing, and the picture being edited is let go.
        picture_.reset();
        SendAction(UIA_LOAD_SCREEN, 2);
    } else if (widget == nameField.get() || widget == nicknameField.get()) {
        // Clicking one field takes the focus from the other.
        GUITextField* clicked = widget == nameField.get() ? nameField.get() : nicknameField.get();
        GUITextField* other = widget == nameField.get() ? nicknameField.get() : nameField.get();
        clicked->ShowText();
        other->SetState(0, false);
        // Taken by value, so that RefreshText is not handed a reference to the very text it
        // replaces.
        const std::string text = other->GetText();
        other->RefreshText(text);
    } else if (Is(widget, clear)) {
        nameField->RefreshText("");
        if (mode != 3) {
            nicknameField->RefreshText("");
        }
    } else if (Is(widget, remove)) {
        const auto found = std::find(profiles_.begin(), profiles_.end(),
                                     std::make_pair(nameField->GetText(), nicknameField->GetText()));
        // Both name and nickname must match a listed profile. A name typed by hand that is not in
        // the list deletes nothing.
        if (found == profiles_.end()) {
            return;
        }
        if (context_ && context_->config) {
            context_->config->DeleteUserProfile(found->first);
        }
        // The position is worked out before erase, which invalidates the iterator. Afterwards it
        // points at the profile that followed: removing the second of three shows the former
        // third, and removing the last one clears the fields.
        const auto place = static_cast<std::size_t>(found - profiles_.begin());
        profiles_.erase(found);
        if (place < profiles_.size()) {
            ShowProfile(place);
        } else {
            nameField->RefreshText("");
            nicknameField->RefreshText("");
        }
    } else if (Is(widget, looks[kHair].left) || Is(widget, looks[kHair].right)) {
        StepHair(Is(widget, looks[kHair].right));
        // The index has to move first, since ApplyLooks builds the texture's entry name from it.
        ApplyLooks();
    } else if (Is(widget, looks[kFace].left) || Is(widget, looks[kFace].right)) {
        StepFace(Is(widget, looks[kFace].right));
        ApplyLooks();
    } else if (Is(widget, looks[kBody].left) || Is(widget, looks[kBody].right)) {
        // The body's buttons run the other way round.
        StepBody(Is(widget, looks[kBody].left));
    } else if (Is(widget, looks[kSuitBase].left) || Is(widget, looks[kSuitBase].right)) {
        LookWidgets& suit = looks[kSuitBase];
        // 48 is the highest index of the label's 49 states, so the two numbers have to change
        // together.
        suit.index = Step(suit.index, 48, Is(widget, suit.right));
        // Each change of suit also sends the figure on to its next clip.
        preview->GetModel()->NextClip();
        ShowLook(kSuitBase);
        ApplyLooks();
    } else if (Is(widget, looks[kAdorning].left) || Is(widget, looks[kAdorning].right)) {
        LookWidgets& adorning = looks[kAdorning];
        // The highest index is taken from the label itself: four states give 3.
        adorning.index = Step(adorning.index, adorning.label->GetModel()->GetStateCount() - 1,
                              Is(widget, adorning.right));
        ShowLook(kAdorning);
        ApplyLooks();
    } else if (Is(widget, profileUp)) {
        StepProfile(true);
    } else if (Is(widget, profileDown)) {
        StepProfile(false);
    }
}

// ------------------------------------------------------------ profiles

void GUserNameDirector::ShowProfile(std::size_t index)
{
    nameField->RefreshText(profiles_[index].first);
    nicknameField->RefreshText(profiles_[index].second);
}

void GUserNameDirector::StepProfile(bool forward)
{
    if (profiles_.empty()) {
        return;
    }
    const auto last = static_cast<std::int32_t>(profiles_.size()) - 1;
    if (forward) {
        profileIndex_ = profileIndex_ + 1 > last ? 0 : profileIndex_ + 1;
    } else {
        profileIndex_ = profileIndex_ - 1 < 0 ? last : profileIndex_ - 1;
    }
    ShowProfile(static_cast<std::size_t>(profileIndex_));
}

// ------------------------------------------------------------ the players

void GUserNameDirector::StorePlayer(std::int32_t offset)
{
    // Edited and committed records lie in one container, and the offset picks the player within
    // each group. An index out of range throws from at() instead of writing elsewhere.
    GSetupTorero& edited = setup_->toreros.at(static_cast<std::size_t>(GGameSetup::kEdited + offset));
    edited.name = nameField->GetText();
    edited.nickname = nicknameField->GetText();
    // The edited record gets this picture; the next commit copies it over
    // the committed one, whose share goes now.
    setup_->toreros.at(static_cast<std::size_t>(GGameSetup::kCommitted + offset)).picture.reset();
    if (picture_) {
        // The mipmaps are made once, for the picture that is kept; the previews uploaded while
        // choosing go without.
        picture_->BuildMipmaps();
    }
    // The move leaves picture_ null, so the next picture is a new image and player one's stored
    // one is not written over.
    edited.picture = std::move(picture_);
    // The mesh has the last word on the weights: they are read back from it, and the copy serves
    // alone only when the mesh has none.
    if (blendNode_ && blendNode_->WeightArray) {
        weights_.assign(blendNode_->WeightArray, blendNode_->WeightArray + blendNode_->WeightCount());
    }
    // The shorter of the two lengths bounds the copy, so neither side is overrun.
    std::copy_n(weights_.begin(), std::min(weights_.size(), edited.looks.size()), edited.looks.begin());
    edited.hair = looks[kHair].index;
    edited.face = looks[kFace].index;
    edited.body = looks[kBody].index;
    edited.suitBase = looks[kSuitBase].index;
    edited.adorning = looks[kAdorning].index;
}

void GUserNameDirector::SetupSecondPlayer()
{
    // The old fields go before the new ones are made on the same nodes. Their models put the
    // state-0 texture back into the shader, and the new models then take that one as their own
    // state 0.
    nameField.reset();
    nicknameField.reset();
    if (!MakeNameFields()) {
        return;
    }
    nameField->RefreshText("Rirezi 2");
    nicknameField->RefreshText("");
    for (int i = 0; i < 5; ++i) {
        looks[i].index = 0;
        ShowLook(static_cast<Look>(i));
    }
    picture_ = std::make_shared<GImage>();
    for (std::int32_t i = 0; i < kWeights; ++i) {
        SetWeight(i, 0.0f);
    }
    // Comes last because it reads the indices set to 0 above, and so shows the second player's
    // starting figure.
    ApplyLooks();
}

// ------------------------------------------------------------ the looks

void GUserNameDirector::OpenTexturePacks()
{
    const std::string folder = context_ ? context_->bitmapsPath : std::string();
    for (int i = 0; i < 4; ++i) {
        // The packs stay open while the screen lives, because every change of look that alters the
        // texture reads an entry from each of them.
        packs_[i] = std::make_unique<GZipArchive>();
        packs_[i]->Open((folder + kPackFiles[i]).c_str());
    }
}

void GUserNameDirector::CloseTexturePacks()
{
    for (auto& pack : packs_) {
        if (pack) {
            pack->Close();
            pack.reset();
        }
    }
}

// Steps around 0 to last, both included: with last 5, forward from 5 gives 0 and back from 0 gives
// 5. An index already beyond an end also wraps.
std::int32_t GUserNameDirector::Step(std::int32_t index, std::int32_t last, bool forward)
{
    if (forward) {
        return index >= last ? 0 : index + 1;
    }
    return index <= 0 ? last : index - 1;
}

// Writes the value to both the copy and the mesh, each within its own bounds, so that StorePlayer
// finds the same weights in either. An index outside both does nothing.
void GUserNameDirector::SetWeight(std::int32_t index, float value)
{
    if (index >= 0 && static_cast<std::size_t>(index) < weights_.size()) {
        weights_[static_cast<std::size_t>(index)] = value;
    }
    if (blendNode_ && blendNode_->WeightArray && index >= 0 && index < blendNode_->WeightCount()) {
        blendNode_->WeightArray[index] = value;
    }
}

void GUserNameDirector::ShowLook(Look look)
{
    if (looks[look].label) {
        looks[look].label->SetState(looks[look].index, true);
    }
}

void GUserNameDirector::StepHair(bool forward)
{
    LookWidgets& hair = looks[kHair];
    hair.index = Step(hair.index, 5, forward);
    // All six hair slots are cleared first, so that exactly one is left at 1: hair 2 sets slot 9.
    for (std::int32_t i = 7; i <= 12; ++i) {
        SetWeight(i, 0.0f);
    }
    SetWeight(7 + hair.index, 1.0f);
    ShowLook(kHair);
}

void GUserNameDirector::StepFace(bool forward)
{
    LookWidgets& face = looks[kFace];
    face.index = Step(face.index, 9, forward);
    for (std::int32_t i = 1; i <= 6; ++i) {
        SetWeight(i, 0.0f);
    }
    // Ten faces share six shapes: face 7 uses slot 2, as face 1 does, and differs from it by its
    // texture entry.
    SetWeight(1 + face.index % 6, 1.0f);
    ShowLook(kFace);
}

void GUserNameDirector::StepBody(bool forward)
{
    LookWidgets& body = looks[kBody];
    body.index = Step(body.index, 2, forward);
    // Body 0 is the mesh without either weight, body 1 sets slot 0 and body 2 sets slot 13. No
    // texture layer depends on the body, so this look needs no ApplyLooks.
    SetWeight(0, body.index == 1 ? 1.0f : 0.0f);
    SetWeight(13, body.index == 2 ? 1.0f : 0.0f);
    ShowLook(kBody);
}

j4Texture* GUserNameDirector::PreviewTexture() const
{
    j4Shader* shader = preview && preview->GetModel() ? preview->GetModel()->GetShader() : nullptr;
    if (!shader || shader->TextureMaps.empty()) {
        return nullptr;
    }
    j4Base* node = shader->TextureMaps.begin()->second.Texture.Get();
    // The map entry holds a general node, so its type is checked before the cast. Callers take
    // null as nothing to upload into.
    return node && node->IsA(j4TypeTexture) ? static_cast<j4Texture*>(node) : nullptr;
}

// Composes the figure's texture from one entry of each pack and uploads it to the preview. The
// result is false when a layer cannot be read, the preview has no shader or texture, or the upload
// fails; ProcessInput uses it to decide whether to try again.
bool GUserNameDirector::ApplyLooks()
{
    // Face, hair, suit, adorning. The picture is made without mipmaps, so
    // the layers need none either.
    GImage images[4];
    if (packs_[0]) {
        // This is the order of the packs, not of the Look values: face comes before hair here.
        const std::int32_t indices[4] = {looks[kFace].index, looks[kHair].index, looks[kSuitBase].index,
                                         looks[kAdorning].index};
        for (int i = 0; i < 4; ++i) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%s%02d.tga", kPackPrefixes[i], static_cast<int>(indices[i]));
            std::unique_ptr<GFileCompress> file(packs_[i] ? packs_[i]->OpenFile(entry) : nullptr);
            if (file && file->OpenForReading()) {
                images[i].LoadTga(file.get(), false);
                file->Close();
            }
        }
    }
    GImage& face = images[0];
    GImage& hair = images[1];
    GImage& suit = images[2];
    GImage& adorning = images[3];
    // All four layers or none: returning here leaves picture_ untouched, so the preview keeps its
    // last complete picture.
    if (!face.GetPixels() || !hair.GetPixels() || !suit.GetPixels() || !adorning.GetPixels()) {
        return false;
    }
    // Hair goes onto the face and the adorning onto the suit before the face is pasted into the
    // suit; pasting first would leave the hair out.
    face.BlendFrom(&hair);
    suit.BlendFrom(&adorning);
    suit.Paste(0, kFaceRow, &face);
    j4Shader* shader = preview && preview->GetModel() ? preview->GetModel()->GetShader() : nullptr;
    if (!shader) {
        return false;
    }
    // The flip follows the paste because kFaceRow counts rows in the unflipped picture.
    suit.FlipVertical();
    if (!picture_) {
        picture_ = std::make_shared<GImage>();
    }
    picture_->Create(suit.GetWidth(), suit.GetHeight(), suit.GetBytesPerPixel(), false);
    picture_->SetPixels(suit.GetPixels());
    j4Texture* texture = PreviewTexture();
    return texture && GJ4Texture::UploadInto(*texture, 0, 0, picture_.get(), false);
}

void GUserNameDirector::RestoreCommittedLooks()
{
    const GSetupTorero& committed = setup_->toreros[GGameSetup::kCommitted];
    const std::size_t n = std::min(committed.looks.size(), weights_.size());
    for (std::size_t i = 0; i < n; ++i) {
        SetWeight(static_cast<std::int32_t>(i), committed.looks[i]);
    }
    const GImage* stored = committed.picture.get();
    if (stored && stored->GetPixels()) {
        // A copy, not a second share: ApplyLooks writes into picture_ and would otherwise change
        // the committed picture while the player is still choosing.
        picture_ = std::make_shared<GImage>();
        picture_->Create(stored->GetWidth(), stored->GetHeight(), stored->GetBytesPerPixel(), false);
        picture_->SetPixels(stored->GetPixels());
    }
    // The indices are set directly, not through the steppers, which would overwrite the weights
    // restored above.
    looks[kFace].index = committed.face;
    looks[kHair].index = committed.hair;
    looks[kBody].index = committed.body;
    looks[kSuitBase].index = committed.suitBase;
    looks[kAdorning].index = committed.adorning;
    for (int i = 0; i < 5; ++i) {
        ShowLook(static_cast<Look>(i));
    }
}
