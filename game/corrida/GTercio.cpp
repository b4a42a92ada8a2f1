/*
 * Carries the work common to a tercio and leaves what differs to virtual hooks. Init finds the
 * notice nodes in the overlay's scene, loads the picture, calls the hooks in a fixed order and
 * marks the timetable as not done; Release frees the picture and calls the release hooks. In
 * between, UpdateSteps fires timetable entries by progress, UpdateActors advances the ring and its
 * actors, and UpdateNotice moves a fade that ShowNotice started.
 */
#include "game/corrida/GTercio.h"

#include <cstdio>

#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "framework/GApplication.h"
#include "framework/GFileCompress.h"
#include "framework/GImage.h"
#include "framework/GInput.h"
#include "framework/GInputData.h"
#include "framework/GInputDeviceManager.h"
#include "framework/GInputLogic.h"
#include "framework/GZipArchive.h"
#include "game/corrida/GBullBlood.h"
#include "game/corrida/GBullFightCommon.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaPicador.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Texture.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"

// Takes the first entry of the shader's TextureMaps and falls back to pTexture[0][0] when the map
// is empty or its entry holds no texture. Only shader 0 of the shape is considered.
bool UploadToShape(j4Mesh* shape, const GImage* image)
{
    j4Shader* shader = shape ? shape->GetShader(0) : nullptr;
    if (shader == nullptr || image == nullptr) {
        return false;
    }
    j4Base* node = nullptr;
    if (!shader->TextureMaps.empty()) {
        node = shader->TextureMaps.begin()->second.Texture.Get();
    }
    if (node == nullptr) {
        node = shader->pTexture[0][0].Get();
    }
    // The node is held as a plain j4Base, so its type must be checked before the cast below.
    if (node == nullptr || !node->IsA(j4TypeTexture)) {
        return false;
    }
    return GJ4Texture::UploadInto(*static_cast<j4Texture*>(node), 0, 0, image, false);
}

// Works on a copy because ScaleAlpha changes the pixels in place: scaling the source every frame
// would multiply the steps together and ruin it for the next fade. The upload's own result is not
// passed on; true means only that the copy was made.
bool UploadFaded(j4Mesh* shape, const GImage& image, float alpha)
{
    GImage copy;
    if (!copy.Create(image.GetWidth(), image.GetHeight(), image.GetBytesPerPixel(), false) ||
        !copy.SetPixels(image.GetPixels())) {
        return false;
    }
    copy.ScaleAlpha(alpha);
    // Built after the scaling, so that the smaller levels carry the faded alpha too.
    copy.BuildMipmaps();
    UploadToShape(shape, &copy);
    copy.Release();
    return true;
}

GTercio::GTercio(std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
                 GApplicationCommon* application, GBullFightCommon* corrida, GGameConfig* config)
    : viewports_(std::move(viewports)),
      window_(window),
      dataPath_(dataPath),
      application_(application),
      corrida_(corrida),
      config_(config)
{
}

// Defined here, where GImage is complete, for the unique_ptr's sake. It does not run Release,
// whose pure virtual hooks can no longer be reached from a base destructor.
GTercio::~GTercio() = default;

// An index outside the list gives null instead of reading past the end, so callers test the
// result.
GJ4Viewport* GTercio::Viewport(int index) const
{
    return (index >= 0 && static_cast<std::size_t>(index) < viewports_.size()) ? viewports_[index] : nullptr;
}

// Ids follow the position in the list: {10, 50} gives step 1 at 10 percent and step 2 at 50. The
// steps are appended, and numbering restarts at 1 on each call.
void GTercio::AddSteps(std::initializer_list<float> thresholds)
{
    std::uint32_t id = 1;
    for (float threshold : thresholds) {
        AddStep(id++, threshold);
    }
}

// Needs a corrida; each actor may be absent and is then skipped. The camera comes after the torero
// and the bull, so it can follow where they are in this frame.
void GTercio::UpdateActors(bool withPicador)
{
    if (GBullRing* ring = corrida_->GetBullRing()) {
        ring->Update();
    }
    if (GCorridaTorero* torero = corrida_->GetTorero()) {
        torero->Model().Update();
    }
    if (GCorridaPicador* picador = withPicador ? corrida_->GetPicador() : nullptr) {
        picador->Model().Update();
    }
    if (GCorridaBull* bull = corrida_->GetBull()) {
        bull->Model().Update();
    }
    if (GJ4Follower* camera = corrida_->GetCameraFollower()) {
        camera->Update();
    }
    if (GFootPrints* prints = corrida_->GetFootPrints()) {
        prints->Update();
    }
}

void GTercio::SetTrastoClips(GCorridaTorero& torero, const char* file)
{
    if (dataPath_ && !dataPath_->GetBase().empty()) {
        torero.SetTrastoClipDirectory(dataPath_->MakeDataPath(file).c_str());
    } else {
        torero.SetTrastoClipDirectory(nullptr);
    }
}

bool GTercio::Init(std::uint32_t tercio, std::uint8_t reuse)
{
    reuse_ = reuse;
    GJ4Viewport* overlay = Viewport(kNoticeViewport);
    GJ4Scene* scene = overlay ? overlay->scene : nullptr;
    j4Base* shape = scene ? scene->FindNode("AVISO_TERCIOSShape") : nullptr;
    j4Base* node = scene ? scene->FindNode("AVISO_TERCIOS") : nullptr;
    // Both types are checked before the static casts below; a missing or wrong node fails the
    // whole Init.
    if (shape == nullptr || !shape->IsA(j4TypeMesh) || node == nullptr || !node->IsA(j4TypeHierarchyBase)) {
        plat::DebugPrintf("GTercio: the overlay has no notice nodes\n");
        return false;
    }
    noticeShape_ = static_cast<j4Mesh*>(shape);
    noticeNode_ = static_cast<j4HierarchyBase*>(node);
    // Cancels a fade left running from an earlier use, so the notice starts hidden and still.
    noticeFading_ = 0;
    // Release destroys the image, so a tercio that is entered again needs a new one.
    if (!noticeImage_) {
        noticeImage_ = std::make_unique<GImage>();
    }
    if (!LoadNotice(tercio)) {
        return false;
    }
    noticeNode_->Visible = 0;
    // The order is fixed and the first false ends the chain: later hooks do not run, and the hooks
    // that already ran are not undone here.
    if (!InitHook1() || !EquipTorero() || !ConnectActors() || !Start() || !BindInfoWindow() || !InitHook2()) {
        return false;
    }
    for (auto& step : steps_) {
        step->done = 0;
    }
    return true;
}

// Calls every release hook whatever the others return. The steps are kept, so the next Init can
// replay them.
bool GTercio::Release()
{
    if (noticeImage_) {
        noticeImage_->Release();
        noticeImage_.reset();
    }
    ReleaseHook1();
    ReleaseHook2();
    StopActorEvents();
    ReleaseHook3();
    ReleaseHook4();
    return true;
}

GTercioStep* GTercio::AddStep(std::uint32_t id, float threshold)
{
    auto step = std::make_unique<GTercioStep>();
    step->id = id;
    step->threshold = threshold;
    steps_.push_back(std::move(step));
    // The record is allocated on its own, so this pointer stays valid when steps_ grows, until
    // ClearSteps.
    return steps_.back().get();
}

bool GTercio::IsStepDone(std::uint32_t id) const
{
    if (steps_.empty()) {
        return false;
    }
    // If several records share an id, the first one added decides.
    for (const auto& step : steps_) {
        if (step->id == id) {
            return step->done != 0;
        }
    }
    return true;
}

// Ignores the thresholds and passes progress 0 to ExecuteStep. It returns true even when no record
// matched; the threshold is written only for a record that was run, whether or not it then counts
// as done.
bool GTercio::RunStep(std::uint32_t id, float* threshold)
{
    if (steps_.empty()) {
        return false;
    }
    for (auto& step : steps_) {
        if (step->id != id || step->done) {
            continue;
        }
        step->done = ExecuteStep(step.get(), 0.0f) ? 1 : 0;
        if (threshold) {
            *threshold = step->threshold;
        }
    }
    return true;
}

void GTercio::ClearSteps()
{
    steps_.clear();
}

bool GTercio::UpdateSteps(float progress)
{
    if (steps_.empty()) {
        return false;
    }
    GInputDeviceManager* devices = application_ ? application_->GetInputDeviceManager() : nullptr;
    GInput* input = devices ? devices->GetInput() : nullptr;
    // Index, not iterator: a step may add records while it runs.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        GTercioStep* step = steps_[i].get();
        // With thresholds 10, 50 and 80, a progress of 60 fires the first two in the same call if
        // both are still open; at exactly 50 the second still waits.
        if (progress > step->threshold && !step->done) {
            step->done = ExecuteStep(step, progress) ? 1 : 0;
        }
        GInputData* data = input ? input->GetInputData() : nullptr;
        // Tested inside the loop, so a held button calls SkipSteps once per record: five steps
        // mean five calls in a frame.
        if (data && data->AnyButtonActive()) {
            SkipSteps(progress);
        }
    }
    return false;
}

// Only sets the starting point; UpdateNotice does the fading. A fade-out starts from full opacity
// even if a fade-in was still under way.
void GTercio::ShowNotice(std::uint8_t fadeIn)
{
    noticeFadeIn_ = fadeIn ? 1 : 0;
    if (GJ4Viewport* overlay = Viewport(kNoticeViewport)) {
        overlay->SetDepthTestFlag(false);
        overlay->SetClearFlag(false);
    }
    noticeAlpha_ = noticeFadeIn_ ? 0.0f : 1.0f;
    noticeFading_ = 1;
}

bool GTercio::UpdateNotice()
{
    if (!noticeFading_) {
        return true;
    }
    GJ4Viewport* overlay = Viewport(kNoticeViewport);
    if (noticeFadeIn_) {
        noticeAlpha_ += kNoticeFadeStep;
        // The clamp ends the fade and absorbs rounding, since repeated steps of 0.05 need not add
        // up to exactly 1. The last frame is still uploaded below, at full opacity.
        if (noticeAlpha_ >= 1.0f) {
            noticeAlpha_ = 1.0f;
            noticeFading_ = 0;
        }
    } else {
        noticeAlpha_ -= kNoticeFadeStep;
        if (noticeAlpha_ <= 0.0f) {
            noticeAlpha_ = 0.0f;
            // A finished fade-out hides the overlay and the node and returns before the upload, as
            // nothing is left to show. A finished fade-in leaves both visible.
            if (overlay) {
                overlay->SetVisible(false);
            }
            if (noticeNode_) {
                noticeNode_->Visible = 0;
            }
            noticeFading_ = 0;
            return true;
        }
    }
    if (overlay) {
        overlay->SetVisible(true);
    }
    if (noticeNode_) {
        noticeNode_->Visible = 1;
    }
    if (!noticeImage_ || noticeImage_->GetPixels() == nullptr) {
        return true;  // an empty notice: nothing to draw
    }
    return UploadFaded(noticeShape_, *noticeImage_, noticeAlpha_);
}

// Returns false only when an entry that was found cannot be decoded, which makes Init fail.
bool GTercio::LoadNotice(std::uint32_t tercio)
{
    if (!noticeImage_ || !dataPath_) {
        return true;
    }
    const std::string path = dataPath_->MakeDataPath("BitMaps\\AvisoTercios.GRF");
    GZipArchive zip;
    if (path.empty() || !zip.Open(path.c_str())) {
        plat::DebugPrintf("GTercio: no notice archive %s\n", path.c_str());
        return true;
    }
    // Tercio 2 gives "Aviso_tercio02.tga". Even a ten-digit number needs just 27 characters with
    // the terminator, so 32 suffice.
    char entryName[32];
    std::snprintf(entryName, sizeof entryName, "Aviso_tercio%02u.tga", static_cast<unsigned>(tercio));
    // Declared after zip, so the entry is destroyed before the archive it was opened from.
    std::unique_ptr<GFileCompress> entry(zip.OpenFile(entryName));
    if (!entry || !entry->OpenForReading()) {
        plat::DebugPrintf("GTercio: no notice %s\n", entryName);
        return true;
    }
    // The old picture is dropped only once the new entry is open for reading.
    noticeImage_->Release();
    const bool read = noticeImage_->LoadTga(entry.get(), true);
    entry->Close();
    if (!read) {
        plat::DebugPrintf("GTercio: the notice %s cannot be decoded\n", entryName);
    }
    return read;
}

// A count of 0 succeeds even without input logic. The first refused rule stops the loop, and the
// rules added before it stay registered.
bool GTercio::RegisterCombos(const GComboRow* rows, int count)
{
    GInputLogic* logic = application_ ? application_->GetInputLogic() : nullptr;
    if (count > 0 && (rows == nullptr || logic == nullptr)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const int code = logic->AddRule(rows[i].name ? rows[i].name : "", rows[i].binding ? rows[i].binding : "");
        if (code != 0) {
            plat::DebugPrintf("GTercio: the rule %s is refused (%d)\n", rows[i].name ? rows[i].name : "", code);
            return false;
        }
    }
    return true;
}

// Fails without a configuration or input logic; otherwise the configuration writes the torero's
// bindings into the logic.
bool GTercio::BindPlayerKeys()
{
    GInputLogic* logic = application_ ? application_->GetInputLogic() : nullptr;
    if (config_ == nullptr || logic == nullptr) {
        return false;
    }
    config_->BuildToreroKeyBindings(logic);
    return true;
}
