/*
 * Plays a script over a scene that is already loaded. Load applies the path-follower, clone and
 * rename commands at once and queues the other known ones, apart from CHANGETEXTURE, as events.
 * Play starts the main clip, and from then on each Update compares that clip's time with the
 * events and hands the due ones to Fire, which looks its nodes up by name at that moment. The clip
 * is thus the only clock: no frame time is added up here. Unload takes back sounds, shadows and
 * followers, but clones and new node names stay in the scene.
 */
#include "game/shell/GJ4CutScene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "framework/GInput.h"
#include "framework/GScriptFile.h"
#include "framework/GSoundManager.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"

namespace {

// Names of the graphs CLONEGRAPH made, shared by every cut scene. Names
// only: the clones belong to their scenes.
std::vector<std::string>& ClonedNames()
{
    // A function-local static is built on first use, so the list is ready whichever caller comes
    // first.
    static std::vector<std::string> names;
    return names;
}

struct CommandWord {
    const char* word;
    std::int32_t code;
};
// CommandCode searches this table with an exact, case-sensitive match. A new command needs a row
// here, a code in the enum and a branch in Load or a case in Fire; without the row its script
// lines are skipped silently.
constexpr CommandWord kCommands[] = {
    {"PATHFOLLOWER", GJ4CutScene::kPathFollower}, {"CLONEGRAPH", GJ4CutScene::kCloneGraph},
    {"SHADOW", GJ4CutScene::kShadow},             {"RENAMENODE", GJ4CutScene::kRenameNode},
    {"CHANGETEXTURE", GJ4CutScene::kChangeTexture}, {"VISIBLE", GJ4CutScene::kVisible},
    {"VISIBLEGRAPH", GJ4CutScene::kVisibleGraph}, {"VISIBLEVIEWPORT", GJ4CutScene::kVisibleViewport},
    {"FOLLOWER", GJ4CutScene::kFollower},         {"PLAYCLIP", GJ4CutScene::kPlayClip},
    {"BLENDCLIP", GJ4CutScene::kBlendClip},       {"PLAYSOUND", GJ4CutScene::kPlaySound},
    {"ACTION", GJ4CutScene::kAction},
};

// A decimal number as the C library reads one in the C locale: leading
// blanks and a plus sign allowed, what follows the number ignored, 0 when
// there is none.
float ParseTime(const std::string& text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand. " +2.5s" gives 2.5, while "abc" or a number too large for a float gives 0.
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    if (p < end && *p == '+') {
        ++p;
    }
    float value = 0.0f;
    const auto [rest, error] = std::from_chars(p, end, value);
    return error == std::errc() ? value : 0.0f;
}

// The whole-number part (toward zero), kept in range for any float.
std::int64_t WholeSecond(float t)
{
    if (std::isnan(t)) {
        return INT64_MIN;  // never due
    }
    // The limit lies well inside the 64-bit range, because casting a float outside that range is
    // undefined. Infinities are clamped too. The cast drops the fraction: 2.9 becomes 2 and -0.5
    // becomes 0.
    constexpr float kLimit = 1.0e15f;
    return static_cast<std::int64_t>(std::clamp(t, -kLimit, kLimit));
}

// A flag argument: true unless it starts with "0"; a missing one is false.
bool Flag(const std::string& text)
{
    // Only the first character counts, so "0" and "01" are false and "1" is true. A blank in front
    // of the zero makes the flag true.
    return !text.empty() && text[0] != '0';
}

const std::string& Arg(const GCutSceneEvent& event, std::size_t i)
{
    // One static empty string stands in for a missing argument, so the returned reference stays
    // valid and callers need no length check. A name left out then goes to the lookup as an empty
    // name, and a flag left out reads as false.
    static const std::string none;
    return i < event.args.size() ? event.args[i] : none;
}

j4HierarchyBase* AsHierarchy(j4Base* node)
{
    // The type is checked before the cast, so a null or a node of another kind comes out as null
    // and callers have one case to test.
    return node && node->IsA(j4TypeHierarchyBase) ? static_cast<j4HierarchyBase*>(node) : nullptr;
}

}  // namespace

GJ4CutScene::GJ4CutScene() = default;

// Defined here, where GJ4AnimController and GJ4ObjBase are complete types; the header only
// declares them, and unique_ptr needs the full type to delete its object.
GJ4CutScene::~GJ4CutScene() = default;

// The result of Update is dropped, so a cut scene that is not playing still answers true to its
// per-frame caller.
bool GJ4CutScene::OnFrame()
{
    Update();
    return true;
}

GJ4Scene* GJ4CutScene::Scene() const
{
    // Fetched through the viewport at each call and not stored, so the viewport has to outlive
    // every use of this object, Unload included.
    return viewport_ ? viewport_->scene : nullptr;
}

std::int32_t GJ4CutScene::CommandCode(const std::string& key)
{
    for (const CommandWord& c : kCommands) {
        if (key == c.word) {
            return c.code;
        }
    }
    return kUnknown;
}

std::vector<std::string> GJ4CutScene::SplitTokens(const std::string& value)
{
    std::vector<std::string> tokens;
    std::size_t at = 0;
    // A comma at the end or a missing one both lead to at = size + 1, which ends the loop. The
    // limit counts kept tokens, not commas.
    while (at <= value.size() && tokens.size() < kMaxTokens) {
        std::size_t comma = value.find(',', at);
        if (comma == std::string::npos) {
            comma = value.size();
        }
        // Dropping empty tokens moves later ones to the left: "3,,1" gives {"3", "1"}, so an
        // argument cannot be left blank to keep its place. Blanks around a token are kept as part
        // of it.
        if (comma > at) {
            tokens.push_back(value.substr(at, comma - at));
        }
        at = comma + 1;
    }
    return tokens;
}

bool GJ4CutScene::ClearClonedGraphs()
{
    std::vector<std::string>& names = ClonedNames();
    if (names.empty()) {
        return false;
    }
    names.clear();
    return true;
}

bool GJ4CutScene::IsCloned(const char* name)
{
    const std::vector<std::string>& names = ClonedNames();
    return name && std::find(names.begin(), names.end(), name) != names.end();
}

bool GJ4CutScene::Load(GJ4Viewport* viewport, GSoundManager* soundManager, GInput* input, const char* scriptPath)
{
    GScriptFile script(scriptPath ? scriptPath : "");
    // Stored before the first check, so a Load that fails has already replaced these pointers, and
    // Unload can still reach the scene to clean up.
    viewport_ = viewport;
    soundManager_ = soundManager;
    input_ = input;
    skipped_ = false;

    std::string managerName;
    if (!script.GetValue("MAIN", "ANIMATORMANAGER", managerName)) {
        plat::DebugPrintf("GJ4CutScene: %s has no ANIMATORMANAGER\n", scriptPath ? scriptPath : "");
        return false;
    }
    GJ4Scene* scene = Scene();
    j4Base* manager = scene ? scene->FindNodeByName(managerName.c_str()) : nullptr;
    if (manager == nullptr || !manager->IsA(j4TypeAnimationManager)) {
        plat::DebugPrintf("GJ4CutScene: no animation manager %s\n", managerName.c_str());
        return false;
    }
    // The non-throwing new returns null when memory runs out, which the next check turns into a
    // failed Load. The manager itself stays the property of its scene.
    controller_.reset(new (std::nothrow) GJ4AnimController(static_cast<j4AnimationManager*>(manager), nullptr));
    if (!controller_) {
        return false;
    }
    static_cast<j4AnimationManager*>(manager)->DeactivateAllClips();

    if (!script.GetValue("MAIN", "CLIPNAME", clipName_)) {
        plat::DebugPrintf("GJ4CutScene: %s has no CLIPNAME\n", scriptPath ? scriptPath : "");
        return false;
    }

    if (script.FindSection("COMMAND")) {
        std::string key;
        std::string value;
        while (script.NextEntry(key, value)) {
            const std::int32_t code = CommandCode(key);
            // A word not in the table and CHANGETEXTURE are passed over without failing the load.
            if (code == kUnknown || code == kChangeTexture) {
                continue;
            }
            std::vector<std::string> tokens = SplitTokens(value);
            // Load-time commands run in script order, so a later line can name a clone or a
            // renamed node that an earlier line produced. The first path follower or clone to fail
            // ends the load, whereas a rename that finds nothing does not.
            if (code == kPathFollower) {
                if (!AddPathFollower(tokens)) {
                    return false;
                }
            } else if (code == kCloneGraph) {
                if (!CloneGraph(tokens)) {
                    return false;
                }
            } else if (code == kRenameNode) {
                RenameNode(tokens);
            } else {
                GCutSceneEvent event;
                event.code = code;
                // The first token becomes the time and the others move into args, so "4,door,1" is
                // an event at 4 with args {"door", "1"}. An entry without tokens is queued at time
                // 0 with no arguments.
                if (!tokens.empty()) {
                    event.time = ParseTime(tokens.front());
                    event.args.assign(std::make_move_iterator(tokens.begin() + 1),
                                      std::make_move_iterator(tokens.end()));
                }
                // Events are appended in script order and not sorted by time. Load does not empty
                // the list first, so Unload belongs between two loads.
                events_.push_back(std::move(event));
            }
        }
    }

    if (scene) {
        Update();
        for (int i = 0; i < 5; ++i) {
            scene->Update();
        }
    }
    return true;
}

bool GJ4CutScene::AddPathFollower(const std::vector<std::string>& tokens)
{
    GJ4Scene* scene = Scene();
    if (scene == nullptr || tokens.size() < 2) {
        return false;
    }
    j4Base* leader = scene->FindNode(tokens[0].c_str());
    j4Base* follower = scene->FindNode(tokens[1].c_str());
    // Both nodes are checked before either is cast or wrapped, so a failure adds nothing to
    // pathFollowers_.
    if (!leader || !follower || !leader->IsA(j4TypeTransform) || !follower->IsA(j4TypeTransform)) {
        plat::DebugPrintf("GJ4CutScene: PATHFOLLOWER %s, %s: no such transforms\n", tokens[0].c_str(),
                          tokens[1].c_str());
        return false;
    }
    auto leaderObject = std::make_unique<GJ4ObjBase>(static_cast<j4Transform*>(leader));
    auto followerObject = std::make_unique<GJ4ObjBase>(static_cast<j4Transform*>(follower));
    // The leader must come first in the pair: Update snaps the second member to the first.
    pathFollowers_.emplace_back(std::move(leaderObject), std::move(followerObject));
    return true;
}

bool GJ4CutScene::CloneGraph(const std::vector<std::string>& tokens)
{
    GJ4Scene* scene = Scene();
    if (tokens.size() < 2) {
        return false;
    }
    const std::string& cloneName = tokens[1];
    // Tested before the source is looked up, so a recorded name counts as success even when the
    // source graph is gone or another scene asked for the clone.
    if (IsCloned(cloneName.c_str())) {
        return true;
    }
    j4Base* source = scene ? scene->FindNode(tokens[0].c_str()) : nullptr;
    if (source == nullptr || !source->IsA(j4TypeGraph) || scene->graph == nullptr) {
        plat::DebugPrintf("GJ4CutScene: CLONEGRAPH: no graph %s\n", tokens[0].c_str());
        return false;
    }
    j4Base* clone = source->Clone(nullptr);
    if (clone == nullptr) {
        return false;
    }
    if (!clone->IsA(j4TypeGraph)) {
        // Until AttachGraph succeeds the clone belongs to this function, so every failure after
        // Clone has to release it.
        clone->Release();
        return false;
    }
    // The name is set before attaching, so the graph enters the scene under its final name and not
    // under that of its source.
    clone->SetName(cloneName.c_str());
    auto* graph = static_cast<j4Graph*>(clone);
    if (!scene->AttachGraph(graph, true)) {
        graph->Release();
        return false;
    }
    scene->graph->AttachNode(graph);
    // Recorded only once both attachments are done, so a failed attempt can be repeated under the
    // same name.
    ClonedNames().push_back(cloneName);
    return true;
}

void GJ4CutScene::RenameNode(const std::vector<std::string>& tokens)
{
    GJ4Scene* scene = Scene();
    if (scene == nullptr || tokens.size() < 3) {
        return;
    }
    j4Base* graph = scene->FindNode(tokens[0].c_str());
    if (graph == nullptr || !graph->IsA(j4TypeGraph)) {
        return;
    }
    // The search is limited to the named graph. This lets a script rename a node inside a clone
    // while the source graph holds a node of the same name.
    if (j4Base* node = scene->FindNode(tokens[1].c_str(), static_cast<j4Graph*>(graph))) {
        node->SetName(tokens[2].c_str());
    }
}

bool GJ4CutScene::Play(bool skippable)
{
    if (input_ && input_->GetInputData()) {
        // Old key presses are cleared before anything else, so the key that led to this scene does
        // not also skip it.
        input_->ResetInputData();
    }
    if (controller_) {
        if (j4AnimationManager* manager = controller_->GetManager()) {
            manager->DeactivateAllClips();
        }
        controller_->SetClipActive(clipName_.c_str(), true, false, true);
    }
    // Has to be set before Update, which returns at once while playing_ is false.
    playing_ = true;
    // Forgets the second of an earlier run; otherwise the first update could take the span between
    // the two runs as due.
    havePreviousSecond_ = false;
    Update();
    skipped_ = false;
    // Assigned after the first Update, so the argument of this call counts from the next update
    // on.
    skippable_ = skippable;
    return true;
}

bool GJ4CutScene::Stop()
{
    if (controller_) {
        if (j4AnimationManager* manager = controller_->GetManager()) {
            // Only the main clip is deactivated. Clips started by events run on, and sounds stay
            // tracked until a later Update or Unload releases them.
            manager->DeactivateClip(manager->FindClip(clipName_.c_str()));
        }
    }
    playing_ = false;
    return true;
}

bool GJ4CutScene::IsFinished() const
{
    if (skipped_) {
        return true;
    }
    // Without a controller, a manager or its active array this answers true, so a caller waiting
    // for the end does not wait forever after Unload or a failed Load.
    j4AnimationManager* manager = controller_ ? controller_->GetManager() : nullptr;
    if (manager == nullptr || manager->ActiveArray == nullptr) {
        return true;
    }
    const std::int32_t index = manager->FindClip(clipName_.c_str());
    // The index is checked at both ends before ActiveArray is read. The answer comes from the
    // clip, not from playing_, so a clip that ends by itself finishes the scene while Update still
    // runs.
    return index < 0 || index >= manager->NumberClips || !manager->ActiveArray[index];
}

bool GJ4CutScene::Update()
{
    if (!playing_) {
        return false;
    }
    if (soundManager_) {
        // The predicate also does the unloading: std::erase_if calls it once per id, so each
        // finished sound is unloaded once and leaves the list in the same pass.
        std::erase_if(trackedSounds_, [this](std::int32_t id) {
            if (soundManager_->IsPlaying(id)) {
                return false;
            }
            soundManager_->UnloadSound(id);
            return true;
        });
    }
    // Followers move before the events run, so an OnAction handler sees them at their leaders'
    // current places.
    for (auto& [leader, follower] : pathFollowers_) {
        follower->SnapTo(*leader);
    }
    RunEvents();
    if (skippable_ && input_) {
        GInputData* data = input_->GetInputData();
        if (data && data->AnyButtonActive()) {
            // The press is used up here so that the next reader of this input does not act on it
            // too. Events due in this frame have already fired by now.
            input_->ResetInputData();
            Stop();
            skipped_ = true;
        }
    }
    return true;
}

void GJ4CutScene::RunEvents()
{
    if (events_.empty() || !controller_) {
        return;
    }
    // Read once: an event's effect may move the clip.
    const std::int64_t now = WholeSecond(controller_->GetClipTime(clipName_.c_str()));
    // The window runs from the previous second to the current one, both included. With 3 before
    // and 5 now, events at 3.7, 4.2 and 5.9 count as seconds 3, 4 and 5 and all fire. On the first
    // update, or when the clip's time went back, only the current second is open.
    const std::int64_t from = havePreviousSecond_ && previousSecond_ <= now ? previousSecond_ : now;
    previousSecond_ = now;
    havePreviousSecond_ = true;
    // By index: OnAction may not add events, but keeps no reference.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        GCutSceneEvent& event = events_[i];
        const std::int64_t second = WholeSecond(event.time);
        if (event.done || second < from || second > now) {
            continue;
        }
        // Marked before firing, so an OnAction that calls Update again cannot fire the same event
        // twice. The mark lasts until Unload empties the list: a looping clip or a second Play
        // does not repeat the event.
        event.done = true;
        Fire(event);
    }
}

void GJ4CutScene::Fire(const GCutSceneEvent& event)
{
    GJ4Scene* scene = Scene();
    switch (event.code) {
    case kShadow:
        AddShadow(event);
        break;
    case kVisible:
        // The first argument only has to name an existing node for the command to run. The node
        // that is switched is the second one, searched for in the whole scene.
        if (scene && scene->FindNode(Arg(event, 0).c_str())) {
            if (j4Base* node = scene->FindNode(Arg(event, 1).c_str())) {
                scene->SetNodeVisible(node, Flag(Arg(event, 2)));
            }
        }
        break;
    case kVisibleGraph:
        if (j4Base* graph = scene ? scene->FindNode(Arg(event, 0).c_str()) : nullptr) {
            if (graph->IsA(j4TypeGraph)) {
                scene->SetGraphVisible(static_cast<j4Graph*>(graph), Flag(Arg(event, 1)));
            }
        }
        break;
    case kVisibleViewport:
        // Needs only the viewport, so it works even when the viewport has no scene.
        if (viewport_) {
            viewport_->SetVisible(Flag(Arg(event, 0)));
        }
        break;
    case kPlayClip:
        PlayClip(event, false);
        break;
    case kBlendClip:
        PlayClip(event, true);
        break;
    case kPlaySound:
        PlaySound(event);
        break;
    case kAction:
        OnAction(Arg(event, 0).c_str());
        break;
    default:  // FOLLOWER fires without effect
        break;
    }
}

void GJ4CutScene::AddShadow(const GCutSceneEvent& event)
{
    GJ4Scene* scene = Scene();
    if (scene == nullptr || scene->graph == nullptr) {
        return;
    }
    const char* group = Arg(event, 0).c_str();
    // Argument 1 names the anchor and argument 2 the caster, both inside the group of argument 0.
    // The pair is stored the other way round, caster first.
    j4HierarchyBase* a = AsHierarchy(scene->FindNodeInGroup(Arg(event, 1).c_str(), group));
    j4HierarchyBase* b = AsHierarchy(scene->FindNodeInGroup(Arg(event, 2).c_str(), group));
    if (a == nullptr || b == nullptr) {
        return;
    }
    shadowPairs_.emplace_back(b, a);
    // casters and anchors are parallel lists: each caster is pushed together with its anchor. The
    // copy in shadowPairs_ lets Unload remove these shadows and leave those of others alone.
    scene->graph->casters.push_back(b);
    scene->graph->anchors.push_back(a);
}

void GJ4CutScene::PlayClip(const GCutSceneEvent& event, bool blend)
{
    GJ4Scene* scene = Scene();
    j4Base* node = scene ? scene->FindNodeByName(Arg(event, 0).c_str()) : nullptr;
    if (node == nullptr || !node->IsA(j4TypeAnimationManager)) {
        return;
    }
    auto* manager = static_cast<j4AnimationManager*>(node);
    GJ4AnimController controller(manager, nullptr);
    // The controller is a local that ends with this call, so without this its destructor would
    // stop the clip just started.
    controller.StopClipsOnDestruction = false;  // the clip plays on
    const char* clip = Arg(event, 1).c_str();
    // A blended clip is started beside those already running, while the other branch first
    // deactivates every clip of that manager, the main one too if it is the same manager.
    if (blend) {
        controller.PlayClip(clip, nullptr, Flag(Arg(event, 2)), Flag(Arg(event, 3)));
    } else {
        manager->DeactivateAllClips();
        controller.SetClipActive(clip, true, Flag(Arg(event, 2)), true);
    }
}

void GJ4CutScene::PlaySound(const GCutSceneEvent& event)
{
    const std::string& text = Arg(event, 0);
    std::int32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be the number: "12" passes, while "12a" and " 12" are refused. A missing
    // sound manager ends in the same branch.
    if (error != std::errc() || end != text.data() + text.size() || soundManager_ == nullptr) {
        plat::DebugPrintf("GJ4CutScene: PLAYSOUND \"%.32s\" is no sound id\n", text.c_str());
        return;
    }
    soundManager_->LoadSound(id, true, false, kSoundControlVolume | kSoundControlPan);
    // The id is listed only if the sound started, and once however often it is played, so it is
    // also unloaded once.
    if (soundManager_->PlaySound(id, Flag(Arg(event, 1)) ? kPlayLoop : kPlayOnce, 0) &&
        std::find(trackedSounds_.begin(), trackedSounds_.end(), id) == trackedSounds_.end()) {
        trackedSounds_.push_back(id);
    }
}

// The default does nothing; a derived class overrides it to react to ACTION.
bool GJ4CutScene::OnAction(const char*)
{
    return true;
}

bool GJ4CutScene::Unload()
{
    // Releases what the script added while the scene is still reachable through viewport_, so call
    // it before the viewport or scene goes away. A second call finds empty lists and changes
    // nothing.
    controller_.reset();
    if (soundManager_) {
        for (std::int32_t id : trackedSounds_) {
            soundManager_->UnloadSound(id);
        }
    }
    trackedSounds_.clear();
    pathFollowers_.clear();
    events_.clear();
    GJ4Scene* scene = Scene();
    for (const auto& [caster, anchor] : shadowPairs_) {
        if (scene && scene->graph) {
            scene->graph->RemoveShadow(caster, anchor);
        }
    }
    shadowPairs_.clear();
    playing_ = false;
    return true;
}
