/*
 * Holds a group of animation curves and samples them all at one time given by the caller. Read
 * sizes the arrays and fills in the curve references, ResolveConnections then turns these into
 * nodes and hands control of their time to the clip, and Evaluate drives each curve and collects
 * its value. StartTime, EndTime, Loop and Scale are stored and saved here, but Evaluate does not
 * apply them, so its argument must already be clip time.
 */
#include "engine/motion/j4Clip.h"

#include <new>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4GraphStream.h"
#include "platform/debug.h"

// The closing null marks the end of the list, since the header declares the array without a size.
const char* const j4ClipOffsetTypeNames[] = {"Relative", "Absolute", nullptr};

namespace {

// The type is checked before the downcast; an empty reference or a node of another type gives
// null, which callers take as a slot to skip.
j4AnimationCurve* CurveOf(const j4NodeRef& ref)
{
    j4Base* node = ref.Get();
    return node && node->IsA(j4TypeAnimationCurve) ? static_cast<j4AnimationCurve*>(node) : nullptr;
}

}  // namespace

j4Base* j4Clip::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Clip;
}

void j4Clip::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("EvalTime = j4BaseNumberAttributes", AttributeFloat, &AttributeField<&j4ClipBase::EvalTime>);
    table.Add("OutputArray", AttributeFloatPointer, &AttributeField<&j4ClipBase::OutputArray>, 13);
    table.Add("StartTime", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4ClipBase&>(n).StartTime; });
    table.Add("EndTime", AttributeFloat, [](j4Base& n) -> void* { return &static_cast<j4ClipBase&>(n).EndTime; });
    table.Add("Scale", AttributeFloat, &AttributeField<&j4ClipBase::Scale>);
    table.Add("NumberAnimationCurves", AttributeLong, &AttributeField<&j4ClipBase::NumberAnimationCurves>);
}

bool j4Clip::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("CLIP_ATTRIBUTES");
    std::int32_t n = 0;
    // A curve takes a node id and a map entry in the binary form.
    if (!reader->ReadCount("NumberAnimationCurves", &n, 8) || !AllocateCurves(n)) {
        plat::DebugPrintf("j4Clip: %s has no readable curve count\n", NodeName.Text() ? NodeName.Text() : "(unnamed)");
        // Falls back to an empty clip, so that later loops over the curves have nothing to visit.
        AllocateCurves(0);
        reader->EndSection();
        return false;
    }
    reader->Read("AnimationCurveArray", AnimationCurveArray, n);
    reader->Read("CharacterMapArray", CharacterMapArray, n);
    reader->Read("StartTime", &StartTime, 1);
    reader->Read("EndTime", &EndTime, 1);
    // Read into a local first, so OffsetType keeps its earlier value when the entry cannot be
    // read.
    std::uint32_t offset = OffsetType;
    if (reader->ReadEnum("OffsetType", &offset, j4ClipOffsetTypeNames, 1)) {
        OffsetType = offset;
    }
    reader->Read("Loop", &Loop, 1);
    reader->Read("Scale", &Scale, 1);
    reader->EndSection();
    return true;
}

bool j4Clip::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    // The same clamped count is written and used for both arrays, so the stored number matches the
    // elements that follow it.
    const std::int32_t n = CurveCount();
    ok = writer->BeginSection("CLIP_ATTRIBUTES") && ok;
    ok = writer->Write("NumberAnimationCurves", &n, 1) && ok;
    ok = writer->Write("AnimationCurveArray", AnimationCurveArray, n) && ok;
    ok = writer->Write("CharacterMapArray", CharacterMapArray, n) && ok;
    ok = writer->Write("StartTime", &StartTime, 1) && ok;
    ok = writer->Write("EndTime", &EndTime, 1) && ok;
    ok = writer->WriteEnum("OffsetType", &OffsetType, j4ClipOffsetTypeNames, 1) && ok;
    ok = writer->Write("Loop", &Loop, 1) && ok;
    ok = writer->Write("Scale", &Scale, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4Clip::ResolveConnections(j4NodeLookup* graph)
{
    j4Base::ResolveConnections(graph);
    for (std::int32_t k = 0; k < CurveCount(); ++k) {
        j4NodeRef& ref = AnimationCurveArray[k];
        // Taken before resolving, so that a reference to something other than a curve can be put
        // back to its bare id below.
        const std::uint32_t id = ref.GetID();
        ref.Resolve(graph);
        if (j4AnimationCurve* curve = CurveOf(ref)) {
            curve->UseCurrentTime = false;
        } else if (ref.IsResolved()) {
            // Only curves are held: a clip holding another node (itself, or
            // a clip that holds it) would never be released.
            ref.SetFromID(id);
        }
    }
}

void j4Clip::Evaluate(float time)
{
    EvalTime = time;
    for (std::int32_t k = 0; k < CurveCount(); ++k) {
        if (j4AnimationCurve* curve = CurveOf(AnimationCurveArray[k])) {
            // The input has to be set before SetTime: ResolveConnections switched off
            // UseCurrentTime, so the curve no longer follows its own time. A slot without a curve
            // is skipped and its OutputArray element keeps the previous value.
            curve->InputValue = EvalTime;
            curve->SetTime(EvalTime);
            OutputArray[k] = curve->CurrentValue;
        }
    }
}
