/*
 * Turns a boolean State into a ramped OutputValue and into activate and deactivate calls on an
 * animation manager. Read and Clone fill the settings, and UpdateTransition then derives the ramp
 * from them. At run time SetTime looks up the clip indices, takes State from the inputs or the
 * key, steps the ramp and ends in ApplyClips. The references must be resolved before the first
 * SetTime, because the lookup is made only once.
 */
#include "engine/motion/j4Trigger.h"

#include <new>
#include <utility>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4GraphStream.h"

namespace {

j4KeyHeldSource& KeySource()
{
    static j4KeyHeldSource source;
    return source;
}

j4AnimationManager* AsManager(j4Base* node)
{
    return node && node->IsA(j4TypeAnimationManager) ? static_cast<j4AnimationManager*>(node) : nullptr;
}

bool IsActive(const j4AnimationManager& manager, std::int32_t index)
{
    return manager.GetClip(index) && manager.ActiveArray && manager.ActiveArray[index];
}

}  // namespace

void SetTriggerKeySource(j4KeyHeldSource source)
{
    KeySource() = std::move(source);
}

j4Trigger::j4Trigger()
{
    UpdateTransition();
}

j4Base* j4Trigger::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4Trigger;
}

void j4Trigger::InitAttributeTable(j4AttributeTable& table)
{
    j4HierarchyBase::InitAttributeTable(table);
    table.Add("State", AttributeBool, &AttributeField<&j4Trigger::State>);
    table.Add("OutputValue", AttributeFloat, &AttributeField<&j4Trigger::OutputValue>);
    // A short over Type's low 16 bits (the engine is little-endian).
    table.Add("Type", AttributeShort, &AttributeField<&j4Trigger::Type>);
}

void j4Trigger::UpdateTransition()
{
    // An interval of 0 would divide by zero, so the rate is 0 then and SetTime jumps instead. With
    // OnValue 0, OffValue 1 and an interval of 2 the rate is -0.5, low_ is 0 and high_ is 1.
    rate_ = TransitionInterval != 0.0f ? (OnValue - OffValue) / TransitionInterval : 0.0f;
    high_ = OnValue > OffValue ? OnValue : OffValue;
    low_ = OnValue > OffValue ? OffValue : OnValue;
}

void j4Trigger::SetTime(float time)
{
    // This comes before the test for an unchanged time, so the clips for the initial State are
    // applied even if the first call passes the time already held.
    if (!clipsResolved_) {
        if (j4AnimationManager* manager = AsManager(AnimationManager.Get())) {
            onIndex_ = OnClip.Get() ? manager->FindClipByNode(OnClip.Get()) : -1;
            offIndex_ = OffClip.Get() ? manager->FindClipByNode(OffClip.Get()) : -1;
            ApplyClips();
        }
        clipsResolved_ = true;
    }
    if (time == CurrentTime) {
        return;
    }
    const float dt = time - CurrentTime;
    // Taken before the base class pulls the inputs, which may change State; a later copy would
    // miss the change.
    const bool before = State;
    j4HierarchyBase::SetTime(time);
    if (Type == 0) {
        const j4KeyHeldSource& source = KeySource();
        State = source && source(kKey);
    }

    if (State != before) {
        if (TransitionInterval == 0.0f) {
            OutputValue = State ? OnValue : OffValue;
            currentRate_ = 0.0f;
        } else {
            currentRate_ = State ? rate_ : -rate_;
        }
        // A flip midway restarts the full interval, and the clamp ends the movement early: with
        // values 0 and 1 over 2 seconds, a flip back at 0.5 reaches 0 after 1 second and is held
        // there.
        remaining_ = TransitionInterval;
    } else if (currentRate_ != 0.0f && remaining_ > 0.0f) {
        OutputValue += dt * currentRate_;
        remaining_ -= dt;
        OutputValue = OutputValue < low_ ? low_ : (OutputValue > high_ ? high_ : OutputValue);
    }
    ApplyClips();
}

void j4Trigger::ApplyClips()
{
    j4AnimationManager* manager = AsManager(AnimationManager.Get());
    if (!manager) {
        return;
    }
    const std::int32_t activate = State ? onIndex_ : offIndex_;
    const std::int32_t deactivate = State ? offIndex_ : onIndex_;
    // This runs at each new time, so the test keeps a clip that is already active from being
    // activated again; -1 means no clip.
    if (activate >= 0 && !IsActive(*manager, activate)) {
        manager->ActivateClip(activate, false, false);
    }
    if (deactivate >= 0 && IsActive(*manager, deactivate)) {
        manager->DeactivateClip(deactivate);
    }
}

bool j4Trigger::Read(j4GraphReader* reader)
{
    j4HierarchyBase::Read(reader);
    reader->BeginSection("TRIGGER_ATTRIBUTES");
    reader->Read("Type", &Type, 1);
    reader->Read("OnValue", &OnValue, 1);
    reader->Read("OffValue", &OffValue, 1);
    reader->Read("TransitionInterval", &TransitionInterval, 1);
    reader->Read("AnimationManager", &AnimationManager, 1);
    reader->Read("OnClip", &OnClip, 1);
    reader->Read("OffClip", &OffClip, 1);
    reader->EndSection();
    UpdateTransition();
    return true;
}

bool j4Trigger::Write(j4GraphWriter* writer)
{
    bool ok = j4HierarchyBase::Write(writer);
    // The call stands to the left of && so that every field is written even after a failure, which
    // ok remembers.
    ok = writer->BeginSection("TRIGGER_ATTRIBUTES") && ok;
    ok = writer->Write("Type", &Type, 1) && ok;
    ok = writer->Write("OnValue", &OnValue, 1) && ok;
    ok = writer->Write("OffValue", &OffValue, 1) && ok;
    ok = writer->Write("TransitionInterval", &TransitionInterval, 1) && ok;
    ok = writer->Write("AnimationManager", &AnimationManager, 1) && ok;
    ok = writer->Write("OnClip", &OnClip, 1) && ok;
    ok = writer->Write("OffClip", &OffClip, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

void j4Trigger::ResolveConnections(j4NodeLookup* graph)
{
    j4HierarchyBase::ResolveConnections(graph);
    AnimationManager.Resolve(graph);
    OnClip.Resolve(graph);
    OffClip.Resolve(graph);
}

void j4Trigger::ReleaseReferences()
{
    j4HierarchyBase::ReleaseReferences();
    AnimationManager.Release();
    OnClip.Release();
    OffClip.Release();
}

j4Base* j4Trigger::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4Trigger*>(target) : new j4Trigger;
    j4HierarchyBase::Clone(copy);
    copy->Type = Type;
    copy->OnValue = OnValue;
    copy->OffValue = OffValue;
    copy->TransitionInterval = TransitionInterval;
    copy->AnimationManager.CopyFrom(AnimationManager);
    copy->OnClip.CopyFrom(OnClip);
    copy->OffClip.CopyFrom(OffClip);
    // The derived rate and range are not copied but worked out again; the clip indices stay at -1
    // until the copy's own first SetTime.
    copy->UpdateTransition();
    return copy;
}
