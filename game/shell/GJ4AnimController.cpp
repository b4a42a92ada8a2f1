/*
 * Plays, fades, times and unloads the clips of an animation manager by name, and moves a transform
 * by the root-motion curves that belong to those clips. A name is turned into a clip index on each
 * call, and that index is the shared key to the manager's arrays, to motion_ and to progress_.
 * Curves are read when ApplyRootMotion first meets an active clip without them; a failure is
 * remembered so that the file is not tried each frame. Manager and node may be null, so methods
 * check before using them.
 */
#include "game/shell/GJ4AnimController.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "platform/debug.h"

namespace {

// Lowest Scale a clip is started with; higher values are left alone. GetClipLength multiplies by
// Scale, so a clip from 0 to 5 with scale 1 reports 5 before its first start and 10 after it.
constexpr float kScaleFloor = 2.0f;

// Turns a null text into "" so that the result can go straight to strcmp or a file name.
const char* TextOf(const j4String& s)
{
    return s.Text() ? s.Text() : "";
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A clip name that may become part of a file name.
bool IsSafeName(const char* name)
{
    // Any ".." is refused, even within a name such as "a..b".
    if (!name || !*name || std::strstr(name, "..")) {
        return false;
    }
    for (const char* c = name; *c; ++c) {
        // Separators and colons would let a name lead out of the clip folder. The cast keeps
        // characters above 127 from being negative and so passing for control characters.
        if (IsSeparator(*c) || *c == ':' || static_cast<unsigned char>(*c) < 32) {
            return false;
        }
    }
    return true;
}

bool SameTextIgnoringCase(const std::string& a, const char* b)
{
    // Comparing the sizes first keeps std::equal from reading past the end of b.
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

GJ4AnimController::GJ4AnimController(j4AnimationManager* manager, j4Transform* rootMotionNode)
    : manager_(manager), rootNode_(rootMotionNode)
{
}

GJ4AnimController::~GJ4AnimController()
{
    if (StopClipsOnDestruction && GetManager()) {
        GetManager()->DeactivateAllClips();
    }
}

j4AnimationManager* GJ4AnimController::GetManager() const
{
    return static_cast<j4AnimationManager*>(manager_.Get());
}

j4Transform* GJ4AnimController::GetRootMotionNode() const
{
    return static_cast<j4Transform*>(rootNode_.Get());
}

std::int32_t GJ4AnimController::Find(const char* name)
{
    j4AnimationManager* manager = GetManager();
    // Uses the manager's own lookup, which LoadClip counts on to load a listed clip. FindEntry is
    // the choice where a lookup must only compare names.
    return manager && name ? manager->FindClip(name) : -1;
}

std::int32_t GJ4AnimController::FindEntry(const char* name) const
{
    j4AnimationManager* manager = GetManager();
    if (!manager || !name) {
        return -1;
    }
    // Only through GetClip, which keeps to the arrays the manager made
    // whatever its NumberClips was set to since.
    for (std::int32_t i = 0; i < manager->NumberClips; ++i) {
        // The match is exact, including case, and the first one wins; entries without a clip are
        // skipped.
        if (j4ClipBase* clip = manager->GetClip(i); clip && std::strcmp(TextOf(clip->NodeName), name) == 0) {
            return i;
        }
    }
    return -1;
}

j4ClipBase* GJ4AnimController::Clip(std::int32_t index) const
{
    // Callers pass on the -1 of a failed Find unchecked and rely on getting null for it.
    return GetManager() ? GetManager()->GetClip(index) : nullptr;
}

bool GJ4AnimController::IsActive(std::int32_t index) const
{
    // The clip test comes first: it rules out a null manager and a bad index before ActiveArray is
    // read.
    return Clip(index) && GetManager()->ActiveArray[index];
}

float GJ4AnimController::GetClipLength(const char* name)
{
    const j4ClipBase* clip = Clip(Find(name));
    // A clip from 1 to 4 with scale 2 gives (4 - 1) * 2 = 6.
    return clip ? (clip->EndTime - clip->StartTime) * clip->Scale : 0.0f;
}

float GJ4AnimController::GetClipTime(const char* name)
{
    const j4ClipBase* clip = Clip(Find(name));
    return clip ? clip->EvalTime : 0.0f;
}

// Reads the manager's clock for the clip, whereas GetClipTime reads the time the clip was last
// evaluated at. The two can differ until the next evaluation, for example after AdvanceClip wraps
// a clip.
float GJ4AnimController::GetManagerClipTime(const char* name)
{
    const std::int32_t index = Find(name);
    return Clip(index) ? GetManager()->ClipTime[index] : 0.0f;
}

void GJ4AnimController::SetManagerClipTime(const char* name, float time)
{
    const std::int32_t index = Find(name);
    if (j4ClipBase* clip = Clip(index)) {
        // Both clocks are set together so that GetClipTime and GetManagerClipTime agree at once.
        GetManager()->ClipTime[index] = time;
        clip->EvalTime = time;
    }
}

// Has no null check: callers must have made sure that Clip(index) exists.
void GJ4AnimController::Rewind(std::int32_t index)
{
    j4ClipBase* clip = Clip(index);
    GetManager()->ClipTime[index] = clip->StartTime;
    clip->EvalTime = clip->StartTime;
}

void GJ4AnimController::StartClip(const char* name, bool loop)
{
    const std::int32_t index = Find(name);
    j4ClipBase* clip = Clip(index);
    if (!clip) {
        return;
    }
    clip->Loop = loop;
    if (clip->Scale < kScaleFloor) {
        clip->Scale = kScaleFloor;
    }
    GetManager()->ActivateClip(index, false, false);
    // Rewinding comes last, so the clip begins at its start time whatever activation did to the
    // clock. A clip already running is restarted too.
    Rewind(index);
}

// Like Rewind, needs an index whose clip exists. The fade lasts FadeTime.
void GJ4AnimController::FadeIn(std::int32_t index, bool loop, bool exclusive)
{
    j4ClipBase* clip = Clip(index);
    clip->Loop = loop;
    if (clip->Scale < kScaleFloor) {
        clip->Scale = kScaleFloor;
    }
    GetManager()->CrossFadeToClip(index, FadeTime, exclusive);
    Rewind(index);
}

void GJ4AnimController::PlayClip(const char* name, const char* from, bool loop, bool exclusive)
{
    const std::int32_t index = Find(name);
    if (!Clip(index)) {
        return;
    }
    // While "from" is active the target is faded in and rewound even if it is already running.
    // Without an active "from", a running target is left alone, so the call can be repeated each
    // frame.
    if (from && IsActive(Find(from))) {
        FadeIn(index, loop, exclusive);
        return;
    }
    if (IsActive(index)) {
        return;
    }
    FadeIn(index, loop, exclusive);
}

void GJ4AnimController::SetClipActive(const char* name, bool on, bool loop, bool offset)
{
    const std::int32_t index = Find(name);
    j4ClipBase* clip = Clip(index);
    // A clip already in the wanted state is left as it is, so loop and offset take effect only
    // when the clip is switched on.
    if (!clip || IsActive(index) == on) {
        return;
    }
    if (!on) {
        GetManager()->FadeOutClip(index, FadeTime);
        return;
    }
    clip->Loop = loop;
    if (clip->Scale < kScaleFloor) {
        clip->Scale = kScaleFloor;
    }
    clip->OffsetType = offset ? j4ClipBase::OffsetAbsolute : j4ClipBase::OffsetRelative;
    GetManager()->CrossFadeToClip(index, FadeTime, false);
    Rewind(index);
}

void GJ4AnimController::ResetClipProgress()
{
    j4AnimationManager* manager = GetManager();
    if (!manager) {
        return;
    }
    for (std::int32_t i = 0; i < manager->NumberClips; ++i) {
        // Only entries without a mark get one; marks set earlier keep their value.
        if (progress_.count(i) == 0) {
            const j4ClipBase* clip = Clip(i);
            progress_[i] = clip ? clip->StartTime : 0.0f;
        }
    }
}

void GJ4AnimController::SetClipDirectory(const char* path)
{
    if (GetManager()) {
        GetManager()->SetClipDirectory(path);
    }
    // Curve files are looked for by this directory, so failures under the old one no longer count.
    // Curves already loaded stay.
    ForgetMissing();
}

GJ4AnimController::ClipMotion& GJ4AnimController::MotionOf(std::int32_t index)
{
    // The index must not be negative. Growing the vector invalidates references returned earlier,
    // but GJ4RootMotion pointers survive, since each set is held by a unique_ptr.
    if (static_cast<std::size_t>(index) >= motion_.size()) {
        motion_.resize(static_cast<std::size_t>(index) + 1);
    }
    return motion_[static_cast<std::size_t>(index)];
}

GJ4RootMotion* GJ4AnimController::SetAt(std::int32_t index) const
{
    // Never grows motion_, and gives null for -1, for an index past the end and for a clip without
    // curves.
    return index >= 0 && static_cast<std::size_t>(index) < motion_.size()
               ? motion_[static_cast<std::size_t>(index)].set.get()
               : nullptr;
}

void GJ4AnimController::ForgetMissing()
{
    for (ClipMotion& motion : motion_) {
        motion.missing = false;
    }
}

void GJ4AnimController::SetRootMotionNode(j4Transform* node)
{
    // Reaches only curves loaded from now on; a set is given its node once, in
    // LoadRootMotionCurves.
    rootNode_.Assign(node);
}

bool GJ4AnimController::LoadRootMotionCurves(const char* name)
{
    j4AnimationManager* manager = GetManager();
    if (!manager || !IsSafeName(name)) {
        plat::DebugPrintf("GJ4AnimController: no root-motion file for the clip \"%.64s\"\n", name ? name : "");
        return false;
    }
    const std::string directory = manager->GetClipDirectory();
    // Ends up just past the last separator, or at 0 when there is none.
    std::size_t slash = directory.size();
    while (slash > 0 && !IsSeparator(directory[slash - 1])) {
        --slash;
    }
    // A dot before the last separator belongs to a folder: in "a.b\clips" the dot is at 1 and
    // slash is 4, so there is no extension.
    const std::size_t dot = directory.find_last_of('.');
    const std::string extension = dot != std::string::npos && dot >= slash ? directory.substr(dot) : std::string();
    const std::string file = std::string("CRV_") + name;

    std::unique_ptr<j4GraphReader> reader;
    // For the clip "walk", "d\x.grf" opens the entry "CLIPS\CRV_walk.znb" inside that file,
    // "d\x.zna" gives "d\CRV_walk.zna", and plain "d\x" counts as a folder and gives
    // "d\x\CRV_walk.znb".
    if (SameTextIgnoringCase(extension, ".grf")) {
        const std::string entry = "CLIPS\\" + file + ".znb";
        reader = LoadGraphByExtension(directory.c_str(), entry.c_str());
    } else {
        bool text = false;
        std::string base = directory;
        if (SameTextIgnoringCase(extension, ".zna") || SameTextIgnoringCase(extension, ".znb")) {
            base = directory.substr(0, slash);
            text = SameTextIgnoringCase(extension, ".zna");
        }
        // No folder means the current one, never the file system's root.
        if (!base.empty() && !IsSeparator(base.back())) {
            base += '\\';
        }
        const std::string path = base + file + (text ? ".zna" : ".znb");
        reader = LoadGraphByExtension(path.c_str(), nullptr);
    }
    const std::int32_t index = Find(name);
    if (!reader) {
        // A name the manager does not list has no slot in motion_ to mark.
        if (index >= 0) {
            MotionOf(index).missing = true;
        }
        return false;
    }
    j4ClipBase* clip = Clip(index);
    if (!clip) {
        return false;
    }
    // The set is filled and given its node before it is stored, so an earlier set is replaced only
    // by a finished one.
    auto set = std::make_unique<GJ4RootMotion>(clip);
    set->Load(*reader);
    set->SetNode(GetRootMotionNode());
    MotionOf(index).set = std::move(set);
    return true;
}

GJ4RootMotion* GJ4AnimController::SetFor(std::int32_t index)
{
    if (GJ4RootMotion* set = SetAt(index)) {
        return set;
    }
    if (static_cast<std::size_t>(index) < motion_.size() && motion_[static_cast<std::size_t>(index)].missing) {
        return nullptr;
    }
    // The clip is used unchecked here; both calls in ApplyRootMotion test IsActive first, which
    // also proves that the clip exists.
    if (!LoadRootMotionCurves(TextOf(Clip(index)->NodeName))) {
        // Whatever kept it from loading, it is not tried every frame.
        MotionOf(index).missing = true;
    }
    return SetAt(index);
}

void GJ4AnimController::ApplyRootMotion(const char* name, bool blend)
{
    j4AnimationManager* manager = GetManager();
    if (!manager) {
        return;
    }
    // Without a name, each active clip with curves is applied at full weight; blend and the clip
    // weights play no part.
    if (!name) {
        for (std::int32_t i = 0; i < manager->NumberClips; ++i) {
            // A clip known to have no curves is not looked at again.
            if ((static_cast<std::size_t>(i) < motion_.size() && motion_[static_cast<std::size_t>(i)].missing) ||
                !IsActive(i)) {
                continue;
            }
            if (GJ4RootMotion* set = SetFor(i)) {
                set->Apply(0.0f, 1.0f);
            }
        }
        return;
    }
    const std::int32_t index = Find(name);
    if (!IsActive(index)) {
        return;
    }
    GJ4RootMotion* set = SetFor(index);
    if (!set || !set->IsLoaded()) {
        return;
    }
    const float weight = manager->ClipWeightArray[index];
    // At weight 1 the named clip moves the node alone. At 0.25 it adds a quarter of its motion,
    // and the other active clips then add theirs by their own weights.
    if (!blend || weight == 1.0f) {
        set->Apply(0.0f, 1.0f);
        return;
    }
    set->Apply(0.0f, weight);
    ApplyOtherClipsRootMotion(set->GetNode(), index);
}

void GJ4AnimController::ApplyOtherClipsRootMotion(j4Transform* node, std::int32_t excluded)
{
    j4AnimationManager* manager = GetManager();
    if (!node) {
        return;
    }
    Vector3D delta = Vector3D::Zero;
    for (std::size_t i = 0; i < motion_.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // Takes only clips whose curves are already loaded; it loads none itself. The excluded
        // clip has been applied by the caller and would otherwise count twice.
        if (motion_[i].set && index != excluded && IsActive(index)) {
            motion_[i].set->Accumulate(delta, manager->ClipWeightArray[index]);
        }
    }
    // The shares are summed first so that the node is moved once.
    node->SetTranslate(node->Translate + delta);
}

void GJ4AnimController::ResetRootMotion(const char* name, bool restart, float timeOffset, bool snap)
{
    // The order matters to callers: the restart is marked first, the optional snap follows, and
    // only then is the motion applied at timeOffset with full weight.
    auto reset = [&](GJ4RootMotion& set) {
        set.MarkRestart();
        if (snap) {
            set.SnapToClipEnd();
        }
        if (restart) {
            set.Apply(timeOffset, 1.0f);
        }
    };
    if (!name) {
        for (ClipMotion& motion : motion_) {
            if (motion.set) {
                reset(*motion.set);
            }
        }
        return;
    }
    if (GJ4RootMotion* set = GetRootMotion(name)) {
        reset(*set);
    }
}

bool GJ4AnimController::AdvanceClip(const char* name, float step, float fraction)
{
    const std::int32_t index = Find(name);
    j4ClipBase* clip = Clip(index);
    if (!clip) {
        // A missing clip counts as finished, so a caller waiting for the end does not wait for
        // ever.
        return true;
    }
    float* managerTime = &GetManager()->ClipTime[index];
    const float length = clip->EndTime - clip->StartTime;
    const float t = clip->EvalTime + step;
    progress_.try_emplace(index, clip->StartTime);
    // A clip still at its start time cannot end in this step, however large the step. From 0 to 10
    // with EvalTime 9.5 and step 1, t is 10.5: a looping clip goes on at 0.5, another stays at 10.
    if (clip->EvalTime != clip->StartTime && t >= clip->EndTime) {
        float next = clip->Loop ? t + clip->StartTime - clip->EndTime : clip->EndTime;
        // A step more than a whole length past the end would wrap to a time beyond the end: t = 21
        // in a clip from 0 to 10 gives 11, so it is held at 10.
        if (t > clip->EndTime + length) {
            next = clip->EndTime;
        }
        // EvalTime follows at the manager's next evaluation.
        *managerTime = next;
        progress_[index] = t - clip->EndTime + clip->StartTime;
        return true;
    }
    const float before = clip->EvalTime;
    *managerTime = t;
    clip->EvalTime = t;
    progress_[index] = before;
    // Tests the time before this step, so the answer comes one call late. With length 10 and
    // fraction 0.8, a step from 7.9 to 8.1 returns false and the next call returns true.
    if (clip->StartTime + fraction * length < before) {
        progress_[index] = clip->StartTime;
        return true;
    }
    return false;
}

bool GJ4AnimController::LoadClip(const char* name)
{
    j4AnimationManager* manager = GetManager();
    if (!manager || !name) {
        return false;
    }
    // A listed clip is loaded through its entry, so that the entry holds it
    // and the file is read once; a clip the manager does not list is read
    // into its graph as the manager reads any clip file.
    std::int32_t index = manager->FindClip(name);
    if (index < 0 && !manager->LoadClip(name)) {
        return false;
    }
    if (index >= 0) {
        const j4ClipBase* clip = Clip(index);
        // try_emplace keeps a mark that AdvanceClip has already set.
        progress_.try_emplace(index, clip ? clip->StartTime : 0.0f);
    }
    return true;
}

bool GJ4AnimController::UnloadClip(const char* name)
{
    // FindEntry is used so that looking for the clip does not load it first.
    const std::int32_t index = FindEntry(name);
    if (!GetManager() || !GetManager()->UnloadClip(index)) {
        return false;
    }
    if (static_cast<std::size_t>(index) < motion_.size()) {
        // The slot is emptied, not erased, because positions in motion_ are clip indices and
        // erasing would shift the later ones. The curves were built on the unloaded clip and must
        // go with it.
        motion_[static_cast<std::size_t>(index)] = ClipMotion{};
    }
    return true;
}

bool GJ4AnimController::UnloadAllClips()
{
    j4AnimationManager* manager = GetManager();
    if (manager) {
        for (std::int32_t i = 0; i < manager->NumberClips; ++i) {
            manager->UnloadClip(i);
        }
    }
    // Drops the curves and the remembered failures; the progress marks stay.
    motion_.clear();
    return true;
}

GJ4RootMotion* GJ4AnimController::GetRootMotion(const char* name)
{
    // Never loads curves. The set belongs to motion_, so the pointer ends when the clip is
    // unloaded or its curves are loaded again.
    return SetAt(FindEntry(name));
}

float GJ4AnimController::GetProgressMark(const char* name)
{
    const auto found = progress_.find(FindEntry(name));
    // 0 also stands for an unknown name or a clip without a mark.
    return found == progress_.end() ? 0.0f : found->second;
}
