/*
 * Blends weighted clips into one output array that drives attributes of other nodes, and loads
 * clips from files when they are asked for by name. ResetArrays sizes the per-clip and per-output
 * arrays together and records the capacities that bound the loops. ConnectOutputs ties the outputs
 * to a graph and sets the OwnerGraph that clip loading requires. Activation and fade calls only
 * set state; a later SetTime blends the active clips in priority order and then advances their
 * times and weights.
 */
#include "engine/core/j4AnimationManager.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/j4ClipBase.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "platform/debug.h"

namespace {

// Attribute index of OutputArray: the driven attributes read its elements.
constexpr std::uint32_t kOutputArrayAttribute = 9;

// Null text becomes an empty string, so the result can go straight to strcmp, std::string and %s.
const char* TextOf(const j4String& s)
{
    return s.Text() ? s.Text() : "";
}

// A name that may become part of a file name: not empty, no separators, no
// "..", no control characters.
bool IsPathSafeName(const char* name)
{
    // Two dots in a row are refused wherever they stand: "walk..2" fails, "walk.2" passes.
    if (!name || !*name || std::strstr(name, "..")) {
        return false;
    }
    for (const char* c = name; *c; ++c) {
        // Without the cast, bytes from 128 up would be negative where char is signed and count as
        // control characters.
        if (*c == '\\' || *c == '/' || *c == ':' || static_cast<unsigned char>(*c) < 32) {
            return false;
        }
    }
    return true;
}

// Allocates at least one element, so a count of 0 still gives a real pointer and null means out of
// memory and nothing else.
template <typename T>
T* NewArray(std::int32_t n, T value)
{
    T* a = new (std::nothrow) T[n > 0 ? static_cast<std::size_t>(n) : 1];
    if (a) {
        std::fill(a, a + (n > 0 ? n : 1), value);
    }
    return a;
}

}  // namespace

// At least one element each, as in NewArray, so that ResetArrays can read a null pointer as out of
// memory. The trailing () zeroes the attribute numbers and default values. The list is
// reference-counted because Clone shares it between managers.
j4ClipList::j4ClipList(std::int32_t clips, std::int32_t outputs)
    : ClipArray(new (std::nothrow) j4NodeRef[clips > 0 ? static_cast<std::size_t>(clips) : 1]),
      ConnectedAttrArray(new (std::nothrow) std::uint32_t[outputs > 0 ? static_cast<std::size_t>(outputs) : 1]()),
      DefaultOutputArray(new (std::nothrow) float[outputs > 0 ? static_cast<std::size_t>(outputs) : 1]())
{
}

// ------------------------------------------------------- j4AnimationManager

j4AnimationManager::j4AnimationManager()
{
    ResetArrays();
}

j4Base* j4AnimationManager::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4AnimationManager;
}

j4AnimationManager::~j4AnimationManager()
{
    FreeArrays();
}

void j4AnimationManager::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("ClipTime", AttributeFloatPointer, &AttributeField<&j4AnimationManager::ClipTime>, 12);
    // This entry has to stay at index 9, the value of kOutputArrayAttribute that ConnectOutputs
    // passes on. Counting from there, NumberClips is 12 and NumberOutputs 13, the same numbers the
    // array entries pass as their last argument, so an inserted entry shifts these too.
    table.Add("OutputArray", AttributeFloatPointer, &AttributeField<&j4AnimationManager::OutputArray>, 13);
    table.Add("ActiveArray", AttributeBoolPointer, &AttributeField<&j4AnimationManager::ActiveArray>, 12);
    table.Add("PriorityArray", AttributeShortPointer, &AttributeField<&j4AnimationManager::PriorityArray>, 12);
    table.Add("NumberClips", AttributeLong, &AttributeField<&j4AnimationManager::NumberClips>);
    table.Add("NumberOutputs", AttributeLong, &AttributeField<&j4AnimationManager::NumberOutputs>);
}

// NumberClips is an attribute that can be written from outside, so it is held to what was
// allocated: with room for 4 clips, 9 gives 4 and -1 gives 0. Loops and index tests use this, not
// the raw number.
std::int32_t j4AnimationManager::ClipCount() const
{
    return std::clamp(NumberClips, 0, clipCapacity_);
}

std::int32_t j4AnimationManager::OutputCount() const
{
    return std::clamp(NumberOutputs, 0, outputCapacity_);
}

void j4AnimationManager::FreeArrays()
{
    delete[] ClipTime;
    delete[] ClipSpeedArray;
    delete[] OutputArray;
    delete[] BaseValueArray;
    delete[] ConnectedNodeIDs;
    delete[] ConnectedNodes;
    delete[] ActiveArray;
    delete[] PriorityArray;
    delete[] ClipWeightArray;
    delete[] FadeRateArray;
    delete[] AccumWeightArray;
    ClipTime = ClipSpeedArray = OutputArray = BaseValueArray = nullptr;
    ClipWeightArray = FadeRateArray = AccumWeightArray = nullptr;
    ConnectedNodeIDs = nullptr;
    ConnectedNodes = nullptr;
    ActiveArray = nullptr;
    PriorityArray = nullptr;
    // Released, not deleted: clones may still hold the same list.
    if (Clips) {
        Clips->Release();
        Clips = nullptr;
    }
    clipCapacity_ = outputCapacity_ = 0;
}

bool j4AnimationManager::ResetArrays()
{
    // The old contents are lost, including weights, times and made connections. The counts now in
    // NumberClips and NumberOutputs decide the new sizes.
    FreeArrays();
    const std::int32_t clips = std::max(NumberClips, 0);
    const std::int32_t outputs = std::max(NumberOutputs, 0);
    ClipTime = NewArray(clips, 0.0f);
    ClipSpeedArray = NewArray(clips, 1.0f);
    ActiveArray = NewArray(clips, false);
    PriorityArray = NewArray<std::int16_t>(clips, 0);
    ClipWeightArray = NewArray(clips, 0.0f);
    FadeRateArray = NewArray(clips, 0.0f);
    OutputArray = NewArray(outputs, 0.0f);
    BaseValueArray = NewArray(outputs, 0.0f);
    ConnectedNodeIDs = NewArray<std::uint32_t>(outputs, 0);
    ConnectedNodes = NewArray<j4Base*>(outputs, nullptr);
    AccumWeightArray = NewArray(outputs, 0.0f);
    Clips = new (std::nothrow) j4ClipList(clips, outputs);
    if (!ClipTime || !ClipSpeedArray || !ActiveArray || !PriorityArray || !ClipWeightArray || !FadeRateArray ||
        !OutputArray || !BaseValueArray || !ConnectedNodeIDs || !ConnectedNodes || !AccumWeightArray || !Clips ||
        !Clips->ClipArray || !Clips->ConnectedAttrArray || !Clips->DefaultOutputArray) {
        plat::DebugPrintf("j4AnimationManager %s: out of memory for %d clips and %d outputs\n", TextOf(NodeName),
                          clips, outputs);
        FreeArrays();
        // A manager that cannot get its arrays falls back to one with no clips and no outputs, so
        // its pointers stay usable. The test on the counts ends the recursion if even that fails.
        // The caller gets false in both cases.
        if (clips != 0 || outputs != 0) {
            NumberClips = NumberOutputs = 0;
            ResetArrays();
        }
        return false;
    }
    // Set only once all the arrays exist; until then ClipCount and OutputCount give 0.
    clipCapacity_ = clips;
    outputCapacity_ = outputs;
    loadFailed_.assign(static_cast<std::size_t>(clips), false);
    return true;
}

// Null for an index out of range, for an entry that yields no node and for a node of another type,
// so callers need a single test before they use the clip.
j4ClipBase* j4AnimationManager::GetClip(std::int32_t index) const
{
    if (index < 0 || index >= ClipCount() || !Clips) {
        return nullptr;
    }
    j4Base* node = Clips->ClipArray[index].Get();
    return node && node->IsExactType(j4TypeClip) ? dynamic_cast<j4ClipBase*>(node) : nullptr;
}

// ----------------------------------------------------------------- playing

void j4AnimationManager::SetTime(float time)
{
    if (time == LastTime) {
        return;
    }
    // LastTime holds the time of two calls ago: the step spans two frames.
    const float dt = time - LastTime;
    j4Base::SetTime(time);

    const std::int32_t outputs = OutputCount();
    // Only the accumulated weights start again. OutputArray keeps its numbers, so an output that
    // no active clip drives holds its last value.
    std::fill(AccumWeightArray, AccumWeightArray + outputs, 0.0f);
    // Larger priority numbers blend later, over smaller ones; equal ones go
    // in index order. Priorities compare as unsigned 16-bit numbers.
    order_.clear();
    for (std::int32_t i = 0; i < ClipCount(); ++i) {
        if (ActiveArray[i]) {
            order_.push_back(i);
        }
    }
    std::stable_sort(order_.begin(), order_.end(), [this](std::int32_t a, std::int32_t b) {
        // A stored priority of -1 compares as 65535 and therefore blends last, over the others.
        return static_cast<std::uint16_t>(PriorityArray[a]) < static_cast<std::uint16_t>(PriorityArray[b]);
    });
    for (const std::int32_t i : order_) {
        Blend(i);
    }
    // Times move after the blend, so a clip just activated at StartTime is shown there first, and
    // one that ends in this step has still been blended.
    AdvanceClipTimes(dt);
}

void j4AnimationManager::Blend(std::int32_t i)
{
    j4ClipBase* clip = GetClip(i);
    if (!clip) {
        return;
    }
    // Fills the clip's own OutputArray at the clip's time; CharacterMapArray then says which
    // manager output each curve k belongs to.
    clip->Evaluate(ClipTime[i]);
    const float w = ClipWeightArray[i];
    const std::int32_t outputs = OutputCount();
    for (std::int32_t k = 0; k < clip->CurveCount(); ++k) {
        const std::uint32_t o = clip->CharacterMapArray[k];
        if (o >= static_cast<std::uint32_t>(outputs)) {
            continue;  // a clip output the manager has no output for
        }
        const float v = clip->OutputArray[k];
        float& out = OutputArray[o];
        float& accum = AccumWeightArray[o];
        if (clip->OffsetType == j4ClipBase::OffsetAbsolute) {
            // Full weight replaces whatever smaller priorities left in this output.
            if (w == 1.0f) {
                out = v;
                accum = 1.0f;
                continue;
            }
            // The first partial clip on an output starts from 0, not from the last frame's value.
            if (accum == 0.0f) {
                out = 0.0f;
            }
            // Over a complete blend the new clip takes its share from the old value: 10 at full
            // weight, then 20 at weight 0.25, gives 0.75 * 10 + 0.25 * 20 = 12.5, and accum stays
            // 1. Below that the shares just add up: 10 and 20 at weight 0.5 each give 5 + 10 = 15
            // and bring accum to 1.
            if (accum == 1.0f) {
                out = (1.0f - w) * out;
            } else {
                accum += w;
            }
            out += w * v;
        } else {
            // A relative clip adds to the value captured by ActivateClip when nothing has been
            // blended yet, otherwise to the blend so far. With a base of 3, a weight of 0.5 and a
            // curve value of 4 the output is 5.
            if (accum == 0.0f) {
                out = BaseValueArray[o];
            }
            out += w * v;
            accum += w;
        }
    }
}

void j4AnimationManager::AdvanceClipTimes(float dt)
{
    for (std::int32_t i = 0; i < ClipCount(); ++i) {
        j4ClipBase* clip = ActiveArray[i] ? GetClip(i) : nullptr;
        if (!clip) {
            continue;
        }
        // A clip of scale 0 stands still.
        if (clip->Scale != 0.0f) {
            // A larger Scale stretches the clip: a step of 0.1 at speed 2 moves the clip by 0.4
            // for Scale 0.5 and by 0.1 for Scale 2.
            ClipTime[i] += dt * ClipSpeedArray[i] / clip->Scale;
        }
        // A clip running backwards stops at StartTime; it does not wrap to its end.
        if (ClipTime[i] < clip->StartTime) {
            ClipTime[i] = clip->StartTime;
        }
        // The step is added before the test for 0 below because a fade-in starts at weight 0. With
        // a fade time of 2 and a step of 0.1 the weight is already 0.05 when it is tested.
        if (FadeRateArray[i] != 0.0f) {
            ClipWeightArray[i] += dt * FadeRateArray[i];
        }
        if (ClipWeightArray[i] >= 1.0f) {
            ClipWeightArray[i] = 1.0f;
            FadeRateArray[i] = 0.0f;
        }
        // Weight 0 ends a clip whatever brought it there, so an active clip needs a weight above 0
        // or a rising fade to outlast this call.
        if (ClipWeightArray[i] <= 0.0f) {
            FadeRateArray[i] = 0.0f;
            ClipWeightArray[i] = 0.0f;
            ActiveArray[i] = false;
            // Skips the end test, where a looping clip would be made active again.
            continue;
        }
        if (ClipTime[i] > clip->EndTime) {
            if (clip->Loop) {
                // Restarts at StartTime and drops the overshoot: with EndTime 2, a time of 2.05
                // becomes StartTime exactly. Weight and fade carry on. For a relative clip this
                // also captures the outputs afresh, so each pass builds on where the last one
                // ended.
                ActivateClip(i, true, false);
            } else {
                ActiveArray[i] = false;
                ClipWeightArray[i] = 0.0f;
            }
        }
    }
}

bool j4AnimationManager::ActivateClip(std::int32_t index, bool keepWeight, bool keepTime)
{
    j4ClipBase* clip = GetClip(index);
    if (!clip) {
        return false;
    }
    // A kept time at or past the end would finish the clip at once, so it restarts in that case
    // too.
    if (!keepTime || ClipTime[index] >= clip->EndTime) {
        ClipTime[index] = clip->StartTime;
    }
    ActiveArray[index] = true;
    // Full weight at once, and a fade left from earlier use is cancelled. With keepWeight both
    // stay as they were.
    if (!keepWeight) {
        ClipWeightArray[index] = 1.0f;
        FadeRateArray[index] = 0.0f;
    }
    // The outputs as they stand now become the base the clip adds to. The base is stored per
    // output, not per clip, so activating a second relative clip on the same output moves it for
    // both.
    if (clip->OffsetType == j4ClipBase::OffsetRelative) {
        const std::int32_t outputs = OutputCount();
        for (std::int32_t k = 0; k < clip->CurveCount(); ++k) {
            const std::uint32_t o = clip->CharacterMapArray[k];
            if (o < static_cast<std::uint32_t>(outputs)) {
                BaseValueArray[o] = OutputArray[o];
            }
        }
    }
    return true;
}

// Works without a loaded clip, since ConnectOutputs also calls it for entries whose flag is set
// but whose clip is absent. Clip time, fade rate and outputs stay as they are.
bool j4AnimationManager::DeactivateClip(std::int32_t index)
{
    if (index < 0 || index >= ClipCount()) {
        return false;
    }
    ActiveArray[index] = false;
    ClipWeightArray[index] = 0.0f;
    return true;
}

void j4AnimationManager::DeactivateAllClips()
{
    for (std::int32_t i = 0; i < ClipCount(); ++i) {
        if (ActiveArray[i]) {
            DeactivateClip(i);
        }
    }
}

bool j4AnimationManager::CrossFadeToClip(std::int32_t index, float fadeTime, bool exclusive)
{
    // Comes first, so a missing clip leaves the playing ones alone. It also sets weight 1, which
    // stands when fadeTime is not above 0.
    if (!ActivateClip(index, false, false)) {
        return false;
    }
    if (exclusive) {
        for (std::int32_t j = 0; j < ClipCount(); ++j) {
            if (j == index || !ActiveArray[j]) {
                continue;
            }
            if (fadeTime > 0.0f) {
                // The rate starts from the current weight, so a half-faded clip also reaches 0
                // after fadeTime: weight 0.5 over 2 gives -0.25 per unit of time.
                FadeRateArray[j] = -ClipWeightArray[j] / fadeTime;
            } else {
                DeactivateClip(j);
            }
        }
    }
    if (fadeTime > 0.0f) {
        ClipWeightArray[index] = 0.0f;
        FadeRateArray[index] = 1.0f / fadeTime;
    }
    return true;
}

bool j4AnimationManager::FadeOutClip(std::int32_t index, float fadeTime)
{
    if (index < 0 || index >= ClipCount()) {
        return false;
    }
    if (fadeTime > 0.0f) {
        // Only the rate is set here; AdvanceClipTimes lowers the weight and deactivates the clip
        // at 0.
        FadeRateArray[index] = -ClipWeightArray[index] / fadeTime;
    } else {
        DeactivateClip(index);
    }
    return true;
}

// ------------------------------------------------------------ clip loading

void j4AnimationManager::ResolveConnections(j4NodeLookup* graph)
{
    j4Base::ResolveConnections(graph);
    ConnectOutputs(graph);
}

void j4AnimationManager::ConnectOutputs(j4NodeLookup* graph)
{
    for (std::int32_t i = 0; i < ClipCount(); ++i) {
        j4NodeRef& entry = Clips->ClipArray[i];
        // Kept so that an entry naming some other kind of node can go back to its bare id, which
        // FindClip compares.
        const std::uint32_t id = entry.GetID();
        entry.Resolve(graph);
        if (entry.IsResolved() && !GetClip(i)) {
            // The id names a node that is no clip: the clip stays unloaded.
            plat::DebugPrintf("j4AnimationManager %s: clip entry %d names a %s\n", TextOf(NodeName), i,
                              entry.Get()->GetTypeName());
            entry.SetFromID(id);
        }
    }
    for (std::int32_t i = 0; i < OutputCount(); ++i) {
        j4Base* node = graph ? graph->FindNode(ConnectedNodeIDs[i]) : nullptr;
        // An output already tied to this node is skipped, so resolving again does not connect it
        // twice.
        if (!node || node == ConnectedNodes[i]) {
            continue;
        }
        // The driven node takes the connection and reads element i of this manager's OutputArray.
        // The node is recorded only on success, so a refused connection is tried again next time.
        if (node->Connect(this, kOutputArrayAttribute, Clips->ConnectedAttrArray[i], static_cast<std::uint32_t>(i),
                          0, 1.0f)) {
            ConnectedNodes[i] = node;
        } else {
            plat::DebugPrintf("j4AnimationManager %s: output %d cannot drive attribute %u of %s\n", TextOf(NodeName),
                              i, Clips->ConnectedAttrArray[i], TextOf(node->NodeName));
        }
    }
    // Active flags may have come from a file; here they are dropped, and clips stay still until
    // they are activated.
    for (std::int32_t i = 0; i < ClipCount(); ++i) {
        if (ActiveArray[i]) {
            DeactivateClip(i);
        }
    }
    // Null when the lookup is not a j4Graph, and then FindClip and LoadClip read no files.
    OwnerGraph = dynamic_cast<j4Graph*>(graph);
    // Clips load into the new graph: each gets its chance again.
    std::fill(loadFailed_.begin(), loadFailed_.end(), false);
    for (std::int32_t i = 0; i < ClipCount(); ++i) {
        if (j4ClipBase* clip = GetClip(i)) {
            ClipTime[i] = clip->StartTime;
        }
    }
}

// Loaded clips are compared by name, unloaded entries by the id made from the name, because an
// entry without its node has nothing else to compare. A matching unloaded entry is read from its
// file here, so a search can add nodes to OwnerGraph.
std::int32_t j4AnimationManager::FindClip(const char* name)
{
    if (!name) {
        return -1;
    }
    const std::uint32_t id = NameToID(name);
    for (std::int32_t i = 0; i < ClipCount(); ++i) {
        if (j4ClipBase* clip = GetClip(i)) {
            if (std::strcmp(TextOf(clip->NodeName), name) == 0) {
                return i;
            }
            continue;
        }
        j4NodeRef& entry = Clips->ClipArray[i];
        if (entry.GetID() != id || !OwnerGraph || LoadFailed(i)) {
            continue;
        }
        if (!LoadClip(name)) {
            // Not tried again until the clips can come from elsewhere (a new
            // directory or graph) or the entry is unloaded.
            MarkLoadFailed(i);
            continue;
        }
        entry.Resolve(OwnerGraph);
        // LoadClip reports only that the file was read, so the entry itself has to show whether
        // this clip was in it.
        j4ClipBase* clip = GetClip(i);
        if (!clip) {
            // The file did not hold this clip.
            if (entry.IsResolved()) {
                entry.SetFromID(id);
            }
            MarkLoadFailed(i);
            continue;
        }
        // ReadNodeIntoGraph resolved the clip as soon as it was read, when nodes later in the file
        // were not yet in the graph. Now they are, so it is resolved once more.
        clip->ResolveConnections(OwnerGraph);
        ClipTime[i] = clip->StartTime;
        return i;
    }
    return -1;
}

std::int32_t j4AnimationManager::FindClipByNode(const j4Base* node) const
{
    if (!node) {
        return -1;
    }
    for (std::int32_t i = 0; i < ClipCount(); ++i) {
        // Compares ids, not pointers, so another node object with the same id also matches.
        if (const j4ClipBase* clip = GetClip(i); clip && clip->NodeID == node->NodeID) {
            return i;
        }
    }
    return -1;
}

void j4AnimationManager::SetClipDirectory(const char* text)
{
    ClipDirectory = text ? text : "";
    // Clips that failed may be found in the new directory.
    std::fill(loadFailed_.begin(), loadFailed_.end(), false);
}

bool j4AnimationManager::LoadFailed(std::int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < loadFailed_.size() &&
           loadFailed_[static_cast<std::size_t>(index)];
}

void j4AnimationManager::MarkLoadFailed(std::int32_t index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < loadFailed_.size()) {
        loadFailed_[static_cast<std::size_t>(index)] = true;
    }
}

bool j4AnimationManager::ClipFileOf(const char* name, std::string& path, std::string& entry) const
{
    const char* manager = TextOf(NodeName);
    // Both names become part of the file name, so both have to pass.
    if (!IsPathSafeName(name) || !IsPathSafeName(manager)) {
        plat::DebugPrintf("j4AnimationManager: no clip file for manager \"%.64s\" and clip \"%.64s\"\n", manager,
                          name ? name : "");
        return false;
    }
    // Manager "Hero" and clip "walk" give "CLP_Hero_walk".
    const std::string file = std::string("CLP_") + manager + "_" + name;
    const std::string& directory = ClipDirectory;
    const std::size_t slash = directory.find_last_of("\\/");
    const std::size_t dot = directory.find_last_of('.');
    // A dot counts only after the last slash: "data.v2\clips" has no extension.
    const std::string extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? directory.substr(dot) : "";

    entry.clear();
    if (::strcasecmp(extension.c_str(), ".grf") == 0) {
        // An archive is itself the path, and the clip is the entry "CLIPS\CLP_Hero_walk.znb"
        // inside it.
        path = directory;
        entry = "CLIPS\\" + file + ".znb";
        return true;
    }
    std::string folder;
    std::string form = ".znb";
    if (::strcasecmp(extension.c_str(), ".zna") == 0 || ::strcasecmp(extension.c_str(), ".znb") == 0) {
        // A directory text that names a graph file lends its folder and its form: "clips\hero.zna"
        // leads to "clips\CLP_Hero_walk.zna".
        folder = slash == std::string::npos ? std::string() : directory.substr(0, slash + 1);
        form = ::strcasecmp(extension.c_str(), ".zna") == 0 ? ".zna" : ".znb";
    } else {
        // Other texts are taken whole as the folder, and the binary form is used: "clips" leads to
        // "clips\CLP_Hero_walk.znb".
        folder = directory;
    }
    // No folder means the current one, never the file system's root.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') {
        folder += '\\';
    }
    path = folder + file + form;
    return true;
}

bool j4AnimationManager::LoadClip(const char* name)
{
    if (!name) {
        return false;
    }
    for (std::int32_t i = 0; i < ClipCount(); ++i) {
        if (const j4ClipBase* clip = GetClip(i); clip && std::strcmp(TextOf(clip->NodeName), name) == 0) {
            // A clip already loaded counts as success without opening a file.
            return true;
        }
    }
    std::string path, entry;
    if (!OwnerGraph || !ClipFileOf(name, path, entry)) {
        return false;
    }
    j4GraphReader* reader = OpenGraphReader(path.c_str(), entry.empty() ? nullptr : entry.c_str());
    if (!reader) {
        return false;
    }
    // Node classes that look for their graph while they read find the owner.
    j4Graph* outer = GetCurrentGraph();
    SetCurrentGraph(OwnerGraph);
    // Stops at the first null, be it the end of the file or a node that cannot be read. Nodes
    // added before that stay in the graph, and the result is true either way.
    while (ReadNodeIntoGraph(reader)) {
    }
    // The earlier current graph is put back, so loading does not change it for the code around
    // this call.
    SetCurrentGraph(outer);
    delete reader;
    return true;
}

j4Base* j4AnimationManager::ReadNodeIntoGraph(j4GraphReader* reader)
{
    if (!reader || !OwnerGraph) {
        return nullptr;
    }
    char type[kGraphFileNameMax + 1] = {};
    // Failing here is also how the normal end of a file shows.
    if (!reader->BeginSection("BASE_ATTRIBUTES") || !reader->ReadText("NodeType", type, sizeof type)) {
        return nullptr;
    }
    const j4NodeFactory factory = FindNodeFactory(type);
    if (!factory) {
        plat::DebugPrintf("j4AnimationManager %s: clip file %s holds an unknown node type \"%s\"\n",
                          TextOf(NodeName), reader->GetFileName(), type);
        return nullptr;
    }
    j4Base* node = factory(0);
    if (!node) {
        return nullptr;
    }
    node->BindAttributeTable();
    if (!node->Read(reader)) {
        plat::DebugPrintf("j4AnimationManager %s: a %s of clip file %s cannot be read\n", TextOf(NodeName), type,
                          reader->GetFileName());
        // Drops the reference from the factory, since no graph has taken the node.
        node->Release();
        return nullptr;
    }
    node->BindAttributeTable();
    OwnerGraph->AddNode(node);
    if (node->IsExactType(j4TypeClip)) {
        node->ResolveConnections(OwnerGraph);
    }
    node->Release();  // the graph holds it
    // The caller gets no reference of its own.
    return node;
}

bool j4AnimationManager::UnloadClip(std::int32_t index)
{
    j4ClipBase* clip = GetClip(index);
    if (!clip) {
        // A failed entry gets its chance again, as an unloaded one does.
        if (index >= 0 && static_cast<std::size_t>(index) < loadFailed_.size()) {
            loadFailed_[static_cast<std::size_t>(index)] = false;
        }
        return true;
    }
    // Stops playback while the entry still names the clip.
    DeactivateClip(index);
    if (OwnerGraph) {
        OwnerGraph->RemoveNode(clip, nullptr);
        for (std::int32_t k = clip->CurveCount() - 1; k >= 0; --k) {
            if (j4Base* curve = clip->AnimationCurveArray[k].Get()) {
                OwnerGraph->RemoveNode(curve, nullptr);
            }
        }
    }
    // Comes last because the clip's curves and id are still read above. The entry is a bare id
    // again, so FindClip can load the clip anew.
    Clips->ClipArray[index].SetFromID(clip->NodeID);
    return true;
}

// -------------------------------------------------------------- graph files

bool j4AnimationManager::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("ANIMATION_MANAGER_ATTRIBUTES");
    std::int32_t clips = 0;
    std::int32_t outputs = 0;
    // A clip takes at least 7 bytes in the binary form (id, active flag,
    // priority), an output 12 (node id, attribute, default value).
    if (!reader->ReadCount("NumberClips", &clips, 7) || !reader->ReadCount("NumberOutputs", &outputs, 12)) {
        reader->EndSection();
        return false;
    }
    // ResetArrays takes its sizes from these two, so they are set before it runs and the arrays
    // are filled after it.
    NumberClips = clips;
    NumberOutputs = outputs;
    if (!ResetArrays()) {
        reader->EndSection();
        return false;
    }
    reader->Read("ClipArray", Clips->ClipArray.get(), clips);
    reader->Read("ActiveArray", ActiveArray, clips);
    reader->Read("PriorityArray", PriorityArray, clips);
    for (std::int32_t i = 0; i < outputs; ++i) {
        // Only the first id carries the name; the others follow it one by one. Write uses the same
        // pattern.
        reader->Read(i == 0 ? "ConnectedNodeArray" : nullptr, &ConnectedNodeIDs[i], 1);
    }
    reader->Read("ConnectedAttrArray", Clips->ConnectedAttrArray.get(), outputs);
    reader->Read("DefaultOutputArray", Clips->DefaultOutputArray.get(), outputs);
    reader->EndSection();
    // Until a clip drives them, the outputs show the defaults from the file.
    std::copy(Clips->DefaultOutputArray.get(), Clips->DefaultOutputArray.get() + outputs, OutputArray);
    return true;
}

bool j4AnimationManager::Write(j4GraphWriter* writer)
{
    if (!Clips) {
        return false;
    }
    bool ok = j4Base::Write(writer);
    // The held counts are written, so the file never promises more entries than the arrays have.
    // Clip times, speeds, weights and fades are not saved.
    const std::int32_t clips = ClipCount();
    const std::int32_t outputs = OutputCount();
    ok = writer->BeginSection("ANIMATION_MANAGER_ATTRIBUTES") && ok;
    ok = writer->Write("NumberClips", &clips, 1) && ok;
    ok = writer->Write("NumberOutputs", &outputs, 1) && ok;
    ok = writer->Write("ClipArray", Clips->ClipArray.get(), clips) && ok;
    ok = writer->Write("ActiveArray", ActiveArray, clips) && ok;
    ok = writer->Write("PriorityArray", PriorityArray, clips) && ok;
    for (std::int32_t i = 0; i < outputs; ++i) {
        ok = writer->Write(i == 0 ? "ConnectedNodeArray" : nullptr, &ConnectedNodeIDs[i], 1) && ok;
    }
    ok = writer->Write("ConnectedAttrArray", Clips->ConnectedAttrArray.get(), outputs) && ok;
    ok = writer->Write("DefaultOutputArray", Clips->DefaultOutputArray.get(), outputs) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4AnimationManager::Clone(j4Base* target)
{
    // A given target must be a j4AnimationManager, as the cast does not check it.
    auto* copy = target ? static_cast<j4AnimationManager*>(target) : new j4AnimationManager;
    j4Base::Clone(copy);
    copy->NumberClips = ClipCount();
    copy->NumberOutputs = OutputCount();
    if (!Clips || !copy->ResetArrays()) {
        return copy;
    }
    // The copy's new list gives way to the shared one, so a clip loaded or unloaded through one
    // manager changes the entry for the other as well. Times, weights and active flags are its own
    // and start from the defaults of ResetArrays.
    copy->Clips->Release();
    copy->Clips = Clips;
    Clips->AddRef();
    std::copy(PriorityArray, PriorityArray + ClipCount(), copy->PriorityArray);
    // Only the ids are copied; ConnectedNodes stays null, so ConnectOutputs makes the copy's own
    // connections.
    std::copy(ConnectedNodeIDs, ConnectedNodeIDs + OutputCount(), copy->ConnectedNodeIDs);
    // Outputs no clip drives show their values as read.
    std::copy(Clips->DefaultOutputArray.get(), Clips->DefaultOutputArray.get() + OutputCount(), copy->OutputArray);
    return copy;
}
