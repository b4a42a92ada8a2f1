/*
 * Plays sequences of images into a texture of a mesh and chains such sequences one after another.
 * A sequence first takes its frames from a loader or from the caller; Start then rewinds it, and
 * each Step adds the clock's elapsed time and uploads the current frame through ShowFrame once the
 * period is reached. The set keeps the index of its current sequence: Play starts the first, and
 * Update, called once per frame, moves on when the current one has run its loops. The two classes
 * meet in loopsDone and playing, which Step writes and Update reads.
 */
#include "game/shell/GJ4AnimatedTexture.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "framework/GBaseTime.h"
#include "framework/GFileCompress.h"
#include "framework/GImage.h"
#include "framework/GImageList.h"
#include "framework/GTgaImage.h"
#include "framework/GZipArchive.h"
#include "game/shell/GJ4Texture.h"
#include "platform/debug.h"

namespace {

// The texture of the stage-th stage in use of the mesh's shaders: the
// stages of its first shader, then those of each further shader of its
// index lists not met before (a shape drawn in parts, such as the stands,
// holds one texture in each part's shader).
j4Texture* StageTexture(j4Mesh* mesh, std::int32_t stage)
{
    // The index runs on across passes and shaders, so stage is a position in the whole walk. If
    // the first shader has two passes of 2 and 1 stages, stages 0 to 2 lie in it and stage 3 is
    // the first stage of the next different shader.
    if (mesh == nullptr || stage < 0) {
        return nullptr;
    }
    std::int32_t index = 0;
    for (std::int32_t list = 0; list < mesh->NumberIndexLists; ++list) {
        j4Shader* shader = mesh->GetShader(list);
        bool met = false;
        for (std::int32_t earlier = 0; earlier < list && !met; ++earlier) {
            met = mesh->GetShader(earlier) == shader;
        }
        if (shader == nullptr || met) {
            continue;
        }
        for (std::int32_t p = 0; p < shader->nRenderPasses && p < j4Shader::kMaxPasses; ++p) {
            for (std::int32_t s = 0; s < shader->nBlendStages[p] && s < j4Shader::kStages; ++s, ++index) {
                if (index == stage) {
                    j4Base* node = shader->pTexture[p][s].Get();
                    // The walk ends at this slot even when it is empty or holds another type of
                    // node; no later stage is tried in its place.
                    return node && node->IsA(j4TypeTexture) ? static_cast<j4Texture*>(node) : nullptr;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

GJ4AnimatedTexture::GJ4AnimatedTexture(GBaseTime* clock) : clock_(clock) {}

GJ4AnimatedTexture::~GJ4AnimatedTexture()
{
    ClearFrames();
}

bool GJ4AnimatedTexture::ClearFrames()
{
    // Borrowed images belong to the caller, so only their pointers are dropped. Resetting the flag
    // below makes frames loaded afterwards count as owned.
    if (!borrowed_) {
        for (GImage* frame : frames_) {
            delete frame;
        }
    }
    frames_.clear();
    borrowed_ = false;
    loadedFromFile = false;
    return true;
}

GImage* GJ4AnimatedTexture::Frame(std::int32_t index) const
{
    return index >= 0 && index < GetFrameCount() ? frames_[static_cast<std::size_t>(index)] : nullptr;
}

bool GJ4AnimatedTexture::Setup(j4Mesh* newTarget, std::int32_t newX, std::int32_t newY, std::int32_t loops,
                               bool backwards, std::int32_t period, bool blended, std::int32_t newStage)
{
    target = newTarget;
    x = newX;
    y = newY;
    loopCount = loops;
    reverse = backwards;
    framePeriod = period;
    blend = blended;
    stage = newStage;
    return true;
}

void GJ4AnimatedTexture::BorrowFrames(const std::vector<GImage*>& images)
{
    // The old frames must go while borrowed_ still describes them; setting the flag first would
    // leak owned frames. Only pointers are copied, so the images must outlive their use here.
    ClearFrames();
    frames_ = images;
    borrowed_ = true;
}

void GJ4AnimatedTexture::Start()
{
    if (clock_ == nullptr || playing) {
        return;
    }
    // Without frames a reversed start gives -1, which ShowFrame refuses like any other index out
    // of range.
    currentFrame = reverse ? GetFrameCount() - 1 : 0;
    playing = true;
    loopsDone = 0;
    accumulated = 0;
}

bool GJ4AnimatedTexture::Step()
{
    if (clock_ == nullptr || !playing) {
        return false;
    }
    accumulated += clock_->GetElapsed();
    // A negative period counts as 0; cast directly to unsigned it would become a huge wait.
    if (accumulated < static_cast<std::uint32_t>(framePeriod < 0 ? 0 : framePeriod)) {
        return false;
    }
    // Time beyond the period is dropped, so a long gap shows one frame and skips none: with a
    // period of 40, an accumulated 100 still advances by one frame.
    accumulated = 0;
    clock_->Reset();
    // When the upload fails, currentFrame and loopsDone stay, so the same frame is tried again
    // after another period.
    if (!ShowFrame(currentFrame)) {
        return false;
    }
    const std::int32_t count = GetFrameCount();
    if (reverse) {
        if (--currentFrame < 0) {
            currentFrame = count - 1;
            ++loopsDone;
        }
    } else if (++currentFrame >= count) {
        currentFrame = 0;
        ++loopsDone;
    }
    // The check follows the upload, so the last frame stays in the texture. With 3 frames and
    // loopCount 2, forward play shows 0 1 2 0 1 2 and stops on the sixth upload, when loopsDone
    // reaches 2.
    if (loopCount != 0 && loopsDone >= loopCount) {
        playing = false;
    }
    return true;
}

bool GJ4AnimatedTexture::ShowFrame(std::int32_t index)
{
    if (clock_ == nullptr || target == nullptr || index < 0 || index >= GetFrameCount()) {
        return false;
    }
    // The texture is looked up anew for each upload, so a changed target, stage or shader takes
    // effect with the next frame. The playing position is not touched.
    j4Texture* texture = StageTexture(target, stage);
    if (texture == nullptr) {
        return false;
    }
    return GJ4Texture::UploadInto(*texture, x, y, frames_[static_cast<std::size_t>(index)], blend);
}

bool GJ4AnimatedTexture::LoadTgaFrames(const char* archive, const char* prefix, const char* suffix)
{
    // Clearing comes before the checks, so a failed load leaves the sequence empty instead of
    // keeping its former frames.
    ClearFrames();
    if (archive == nullptr || prefix == nullptr || suffix == nullptr) {
        return false;
    }
    GZipArchive zip;
    if (!zip.Open(archive)) {
        plat::DebugPrintf("GJ4AnimatedTexture: cannot open %s\n", archive);
        return false;
    }
    return LoadTgaFrames(zip, prefix, suffix);
}

bool GJ4AnimatedTexture::LoadTgaFrames(GZipArchive& zip, const char* prefix, const char* suffix)
{
    ClearFrames();
    if (prefix == nullptr || suffix == nullptr) {
        return false;
    }
    for (int n = 1; n <= 9999; ++n) {  // a bound for archives of endless names
        char name[512];
        // The number has at least two digits and grows when needed: prefix "ad" and suffix ".tga"
        // give "ad01.tga", "ad10.tga", then "ad100.tga". The first gap ends the sequence, and the
        // frames read before it are kept.
        std::snprintf(name, sizeof name, "%s%02d%s", prefix, n, suffix);
        std::unique_ptr<GFileCompress> entry(zip.OpenFile(name));
        if (!entry || !entry->OpenForReading()) {
            break;
        }
        GTgaImage tga;
        std::unique_ptr<std::uint8_t[]> pixels = tga.Read(entry.get());
        entry->Close();
        if (!pixels) {
            break;
        }
        auto frame = std::make_unique<GImage>();
        // The frame takes over the pixel buffer; the depth is turned from bits into bytes per
        // pixel, so 24 becomes 3 and 32 becomes 4.
        frame->Adopt(std::move(pixels), tga.Width(), tga.Height(), tga.PixelDepth() / 8u);
        // Texture rows run top first, as GIF frames do.
        if ((tga.GetHeader().descriptor & 0x20) == 0) {
            // In a TGA descriptor, bit 0x20 marks rows stored top first; without it they are
            // stored bottom first and must be turned over.
            frame->FlipVertical();
        }
        frames_.push_back(frame.release());
    }
    loadedFromFile = !frames_.empty();
    return loadedFromFile;
}

bool GJ4AnimatedTexture::LoadGifFrames(const char* archive, const char* prefix, const char* suffix)
{
    ClearFrames();
    if (archive == nullptr || prefix == nullptr || suffix == nullptr) {
        return false;
    }
    GZipArchive zip;
    if (!zip.Open(archive)) {
        plat::DebugPrintf("GJ4AnimatedTexture: cannot open %s\n", archive);
        return false;
    }
    return LoadGifFrames(zip, prefix, suffix);
}

bool GJ4AnimatedTexture::LoadGifFrames(GZipArchive& zip, const char* prefix, const char* suffix)
{
    ClearFrames();
    if (prefix == nullptr || suffix == nullptr) {
        return false;
    }
    // One entry holds the whole animation, so the name carries no frame number.
    const std::string name = std::string(prefix) + suffix;
    std::unique_ptr<GFileCompress> entry(zip.OpenFile(name.c_str()));
    if (!entry || !entry->OpenForReading()) {
        return false;
    }
    GImageList list;
    list.LoadGif(entry.get());
    entry->Close();
    // The pointers are stored as owned frames, since ClearFrames above has reset borrowed_; the
    // next ClearFrames deletes them.
    for (GImage* frame : list) {
        frames_.push_back(frame);
    }
    list.Clear();
    loadedFromFile = !frames_.empty();
    return loadedFromFile;
}

// ------------------------------------------------------------------ the set

GJ4AnimatedTextureSet::~GJ4AnimatedTextureSet()
{
    Clear();
}

template <typename Load>
bool GJ4AnimatedTextureSet::AddLoaded(const char* extension, Load&& load, j4Mesh* target, GBaseTime* baseTime,
                                      std::int32_t x, std::int32_t y, std::int32_t loopCount, bool reverse,
                                      std::int32_t framePeriod, bool blend, std::int32_t stage)
{
    if (extension == nullptr) {
        return false;
    }
    // The clock passes to the sequence before anything is loaded, so each failure below frees both
    // and leaves the set unchanged. Without a base time the sequence is still added but cannot
    // start.
    GBaseTime* clock = baseTime ? baseTime->CreateClock() : nullptr;
    if (clock) {
        clock->Reset();
    }
    auto sequence = std::make_unique<GJ4AnimatedTexture>(clock);
    // Compared upper-cased in a copy: the caller's text stays as it was.
    std::string upper(extension);
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values. The loader still gets the extension in the caller's case as part of the entry
        // name.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    bool ok = false;
    if (upper == ".TGA") {
        ok = load(*sequence, true);
    } else if (upper == ".GIF") {
        ok = load(*sequence, false);
    }
    if (!ok) {
        return false;
    }
    sequence->Setup(target, x, y, loopCount, reverse, framePeriod, blend, stage);
    sequences_.push_back(std::move(sequence));
    return true;
}

bool GJ4AnimatedTextureSet::AddSequence(const char* archive, const char* prefix, const char* extension,
                                        j4Mesh* target, GBaseTime* baseTime, std::int32_t x, std::int32_t y,
                                        std::int32_t loopCount, bool reverse, std::int32_t framePeriod, bool blend,
                                        std::int32_t stage)
{
    // Capturing by reference is fine here because AddLoaded calls the loader before it returns.
    auto load = [&](GJ4AnimatedTexture& sequence, bool tga) {
        return tga ? sequence.LoadTgaFrames(archive, prefix, extension)
                   : sequence.LoadGifFrames(archive, prefix, extension);
    };
    return AddLoaded(extension, load, target, baseTime, x, y, loopCount, reverse, framePeriod, blend, stage);
}

bool GJ4AnimatedTextureSet::AddSequence(GZipArchive& archive, const char* prefix, const char* extension,
                                        j4Mesh* target, GBaseTime* baseTime, std::int32_t x, std::int32_t y,
                                        std::int32_t loopCount, bool reverse, std::int32_t framePeriod, bool blend,
                                        std::int32_t stage)
{
    auto load = [&](GJ4AnimatedTexture& sequence, bool tga) {
        return tga ? sequence.LoadTgaFrames(archive, prefix, extension)
                   : sequence.LoadGifFrames(archive, prefix, extension);
    };
    return AddLoaded(extension, load, target, baseTime, x, y, loopCount, reverse, framePeriod, blend, stage);
}

bool GJ4AnimatedTextureSet::AddSequenceFromImages(const std::vector<GImage*>& images, j4Mesh* target,
                                                  GBaseTime* baseTime, std::int32_t x, std::int32_t y,
                                                  std::int32_t loopCount, bool reverse, std::int32_t framePeriod,
                                                  bool blend, std::int32_t stage)
{
    GBaseTime* clock = baseTime ? baseTime->CreateClock() : nullptr;
    if (clock) {
        clock->Reset();
    }
    auto sequence = std::make_unique<GJ4AnimatedTexture>(clock);
    sequence->BorrowFrames(images);
    sequence->Setup(target, x, y, loopCount, reverse, framePeriod, blend, stage);
    sequences_.push_back(std::move(sequence));
    return true;
}

bool GJ4AnimatedTextureSet::Play()
{
    if (sequences_.empty()) {
        return false;
    }
    // Start does nothing to a sequence that is already playing, so a first sequence still running
    // goes on from its present frame.
    current_ = 0;
    playing_ = true;
    sequences_.front()->Start();
    return true;
}

bool GJ4AnimatedTextureSet::ShowLast()
{
    if (sequences_.empty()) {
        return false;
    }
    // When the set is idle, Update returns early and does not step this sequence; the caller has
    // to step it through Current.
    current_ = sequences_.size() - 1;
    sequences_.back()->Start();
    return true;
}

bool GJ4AnimatedTextureSet::Update()
{
    GJ4AnimatedTexture* current = Current();
    if (current == nullptr || !playing_) {
        return false;
    }
    // Both conditions matter: a sequence stopped before its loops are done stays current, while a
    // stopped endless one (loopCount 0) lets the set move on. An endless sequence that keeps
    // playing holds the set.
    if (!current->playing && current->loopsDone >= current->loopCount) {
        if (current_ + 1 >= sequences_.size()) {
            current_ = sequences_.size() - 1;
            sequences_.back()->Stop();
            playing_ = false;
            return false;
        }
        ++current_;
        current = Current();
        current->Start();
    }
    // A sequence started just above is stepped in the same call. The result tells that the list is
    // running, not that a frame was shown.
    current->Step();
    return true;
}

bool GJ4AnimatedTextureSet::SetTarget(j4Mesh* target)
{
    if (sequences_.empty()) {
        return false;
    }
    for (auto& sequence : sequences_) {
        // Sequences added later keep the target given when they were added.
        sequence->target = target;
    }
    return true;
}

bool GJ4AnimatedTextureSet::Clear()
{
    if (sequences_.empty()) {
        return false;
    }
    sequences_.clear();
    // The largest index lies beyond any list, so Current answers null until Play or ShowLast picks
    // a sequence.
    current_ = static_cast<std::size_t>(-1);
    playing_ = false;
    return true;
}
