/*
 * Turns a constraint node's settings and body references into one world object and keeps that
 * object in step with the node's animation. ResolveConnections makes the object from the bodies'
 * records; SetTime then places it once and moves or updates it at each new time. Created guards
 * the making and Initialised the placing. A successful Read, a Clone into the copy and
 * ReleaseReferences drop the object and clear both flags, after which it takes another resolve to
 * act again. The custom node only passes time on to whichever of its slots are set.
 */
#include "engine/motion/j4RBconstraint.h"

#include <cmath>
#include <new>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/motion/j4RBConstraints.h"
#include "engine/motion/j4RBSpring.h"
#include "engine/motion/j4RBtransform.h"
#include "platform/debug.h"

namespace {

const char* NameOf(const j4Base& node) { return node.NodeName.Text() ? node.NodeName.Text() : "(unnamed)"; }

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector3D& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

// The body record of a resolved rigid-body node (made when it has none).
j4RBBody* BodyOf(j4NodeRef& ref, j4NodeLookup* graph)
{
    j4Base* node = ref.Resolve(graph);
    // A reference to another kind of node counts as no body, so callers handle a missing and a
    // mistyped reference alike. The test must come before the cast below, which checks nothing.
    if (!node || !node->IsA(j4TypeRBtransform)) {
        return nullptr;
    }
    auto* body = static_cast<j4RBtransform*>(node);
    return body->Body ? body->Body.get() : &body->MakeBody();
}

}  // namespace

// --------------------------------------------------------------- constraint

j4RBconstraint::j4RBconstraint() = default;
j4RBconstraint::~j4RBconstraint() = default;

j4Base* j4RBconstraint::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4RBconstraint;
}

void j4RBconstraint::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    using C = j4RBconstraint;
    table.Add("ConstraintType", AttributeLong, &AttributeField<&C::ConstraintType>);
    table.Add("Constrain", AttributeBool, &AttributeField<&C::Constrain>);
    table.Add("SpringStiffness", AttributeFloat, &AttributeField<&C::SpringStiffness>);
    table.Add("SpringDamping", AttributeFloat, &AttributeField<&C::SpringDamping>);
    table.Add("SpringRestLength", AttributeFloat, &AttributeField<&C::SpringRestLength>);
    table.Add("InitialPosition", AttributeVector3D, &AttributeField<&C::InitialPosition>);
    table.Add("HingeAxis", AttributeVector3D, &AttributeField<&C::HingeAxis>);
}

void j4RBconstraint::SetTime(float time)
{
    if (time == CurrentTime) {
        return;
    }
    // The sources are brought to the new time before the transform's own update, so that the world
    // matrix computed below rests on current inputs.
    if (GetConnections() && (Flags & FlagPullInputs)) {
        for (j4Connection* c = GetConnections(); c; c = c->Next) {
            if (j4Base* source = c->Source.Get()) {
                source->SetTime(time);
            }
        }
    }
    // Taken before CurrentTime is overwritten, since Follow needs the interval since the last
    // evaluation. It is negative when time runs backwards.
    const float dt = time - CurrentTime;
    j4Transform::SetTime(time);
    CurrentTime = time;
    Matrix4D m;
    ComputeWorldMatrixAt(&m, time, true);
    // The translation sits in elements 12 to 14 of the matrix, and the z axis used by the hinge in
    // 8 to 10.
    const Vector3D p{m.m[12], m.m[13], m.m[14]};
    switch (ConstraintType) {
    case RBConstraintNail:
        // The object is of the kind it was made for, whatever the type says now.
        if (auto* nail = dynamic_cast<j4RBNailConstraint*>(ForceObject.get())) {
            // On the first evaluation the anchor is put at InitialPosition before Follow is given
            // the node's position, so the motion begins from the stored point and not from
            // wherever the node happens to be.
            if (!Initialised) {
                nail->SetAnchor(InitialPosition);
            }
            nail->Follow(p, dt);
        }
        break;
    case RBConstraintHinge:
        if (auto* hinge = dynamic_cast<j4RBHingeConstraint*>(ForceObject.get())) {
            const Vector3D d{m.m[8], m.m[9], m.m[10]};  // the node's world z axis
            if (!Initialised) {
                hinge->SetAxis(InitialPosition, HingeAxis);
            }
            hinge->Follow(p, d, dt);
        }
        break;
    case RBConstraintPin:
        // A pin is placed once and then left alone: it joins two bodies to each other, so the
        // node's later motion has no part in it.
        if (ForceObject && !Initialised) {
            ForceObject->SetAnchor(InitialPosition);
        }
        break;
    case RBConstraintSpring:
        // The settings are copied at each new time, so changes to the node's attributes reach the
        // spring without making it again. The spring reads Anchor only when it has no second body.
        if (SpringObject) {
            SpringObject->Anchor = p;
            SpringObject->Stiffness = SpringStiffness;
            SpringObject->Damping = SpringDamping;
            SpringObject->RestLength = SpringRestLength;
        }
        break;
    default:
        break;
    }
    Initialised = true;
}

void j4RBconstraint::ResolveConnections(j4NodeLookup* graph)
{
    j4Transform::ResolveConnections(graph);
    // This can be called more than once, as the solver resolves its constraints itself. Keeping
    // the first object keeps the pointers that a world has been given to it valid.
    if (Created) {
        return;
    }
    j4RBBody* a = BodyOf(RigidBody1, graph);
    j4RBBody* b = BodyOf(RigidBody2, graph);
    switch (ConstraintType) {
    case RBConstraintNail:
        if (a) {
            ForceObject = std::make_unique<j4RBNailConstraint>(*a, InitialPosition);
        }
        break;
    case RBConstraintPin:
        if (a && b) {
            ForceObject = std::make_unique<j4RBPinConstraint>(*a, *b, InitialPosition);
        }
        break;
    case RBConstraintHinge:
        // The second body is optional here and is passed as a pointer, possibly null; the spring
        // below does the same. A pin takes both by reference and so has to test both.
        if (a) {
            ForceObject = std::make_unique<j4RBHingeConstraint>(*a, b, InitialPosition, HingeAxis);
        }
        break;
    case RBConstraintSpring:
        if (a) {
            SpringObject = std::make_unique<j4RBSpring>(*a, b, InitialPosition);
        }
        break;
    default:
        break;
    }
    // Without the bodies it needs nothing is made; a later resolve, with the
    // bodies there, may still make it.
    Created = ForceObject || SpringObject;
    if (!Created) {
        plat::DebugPrintf("j4RBconstraint %s: kind %d lacks its bodies; nothing made\n", NameOf(*this),
                          static_cast<int>(ConstraintType));
    }
}

void j4RBconstraint::ReleaseReferences()
{
    j4Transform::ReleaseReferences();
    RigidBody1.Release();
    RigidBody2.Release();
    // The object refers to body records it does not own, so it must not outlive the node's hold on
    // the bodies. With Created cleared as well, a later resolve makes a new one.
    ForceObject.reset();
    SpringObject.reset();
    Created = false;
    Initialised = false;
}

bool j4RBconstraint::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("RBCONSTRAINT_ATTRIBUTES");
    // The kind is read into a local, so ConstraintType changes only after the range test. Being
    // unsigned, one comparison covers both ends: a stored -1 becomes 4294967295 and is refused
    // like 4.
    std::uint32_t type = static_cast<std::uint32_t>(ConstraintType);
    reader->ReadEnum("ConstraintType", &type, RBConstraintTypeNames, 1);
    reader->Read("Constrain", &Constrain, 1);
    reader->Read("RigidBody1", &RigidBody1, 1);
    reader->Read("RigidBody2", &RigidBody2, 1);
    reader->Read("SpringStiffness", &SpringStiffness, 1);
    reader->Read("SpringDamping", &SpringDamping, 1);
    reader->Read("SpringRestLength", &SpringRestLength, 1);
    reader->Read("InitialPosition", &InitialPosition, 1);
    reader->Read("HingeAxis", &HingeAxis, 1);
    reader->EndSection();
    if (type > RBConstraintHinge) {
        plat::DebugPrintf("j4RBconstraint %s: unknown kind %u\n", NameOf(*this), type);
        return false;
    }
    ConstraintType = static_cast<std::int32_t>(type);
    // A NaN or infinity here would spread through the force arithmetic into the state of the
    // bodies, so the node is refused before such a value can be used.
    if (!Finite(SpringStiffness) || !Finite(SpringDamping) || !Finite(SpringRestLength) ||
        !Finite(InitialPosition) || !Finite(HingeAxis)) {
        plat::DebugPrintf("j4RBconstraint %s: a value is not a finite number\n", NameOf(*this));
        return false;
    }
    // A new reading makes a new object when resolved.
    ForceObject.reset();
    SpringObject.reset();
    Created = false;
    Initialised = false;
    return true;
}

bool j4RBconstraint::Write(j4GraphWriter* writer)
{
    if (j4Graph* graph = GetCurrentGraph()) {
        for (j4NodeRef* ref : {&RigidBody1, &RigidBody2}) {
            if (!ref->IsResolved()) {
                ref->Resolve(graph);
            }
        }
    }
    bool ok = j4Transform::Write(writer);
    // The call stands before "&& ok" so that it runs even after an earlier failure; the other way
    // round, one failed write would skip the rest, including EndSection. The result still reports
    // any failure.
    ok = writer->BeginSection("RBCONSTRAINT_ATTRIBUTES") && ok;
    const auto type = static_cast<std::uint32_t>(ConstraintType);
    ok = writer->WriteEnum("ConstraintType", &type, RBConstraintTypeNames, 1) && ok;
    ok = writer->Write("Constrain", &Constrain, 1) && ok;
    ok = writer->Write("RigidBody1", &RigidBody1, 1) && ok;
    ok = writer->Write("RigidBody2", &RigidBody2, 1) && ok;
    ok = writer->Write("SpringStiffness", &SpringStiffness, 1) && ok;
    ok = writer->Write("SpringDamping", &SpringDamping, 1) && ok;
    ok = writer->Write("SpringRestLength", &SpringRestLength, 1) && ok;
    ok = writer->Write("InitialPosition", &InitialPosition, 1) && ok;
    ok = writer->Write("HingeAxis", &HingeAxis, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4RBconstraint::Clone(j4Base* target)
{
    // A caller that has already made the node passes it as target, which must be a j4RBconstraint
    // or derived from it; the cast does not check.
    auto* copy = target ? static_cast<j4RBconstraint*>(target) : new j4RBconstraint;
    j4Transform::Clone(copy);
    copy->ConstraintType = ConstraintType;
    copy->Constrain = Constrain;
    copy->RigidBody1.CopyFrom(RigidBody1);
    copy->RigidBody2.CopyFrom(RigidBody2);
    copy->SpringStiffness = SpringStiffness;
    copy->SpringDamping = SpringDamping;
    copy->SpringRestLength = SpringRestLength;
    copy->InitialPosition = InitialPosition;
    copy->HingeAxis = HingeAxis;
    // The target may hold an object of its own, made for other bodies. It is dropped, and the
    // source's is not shared, because each node owns its object alone.
    copy->ForceObject.reset();
    copy->SpringObject.reset();
    copy->Created = false;
    copy->Initialised = false;
    return copy;
}

// -------------------------------------------------------- custom constraint

j4Base* j4RBcustomConstraint::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4RBcustomConstraint;
}

void j4RBcustomConstraint::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("Constrain", AttributeBool, &AttributeField<&j4RBcustomConstraint::Constrain>);
}

void j4RBcustomConstraint::SetTime(float time)
{
    if (time == CurrentTime) {
        return;
    }
    // The base goes first, then the slots' objects, either of which may be null. They are not
    // owned, so whoever fills a slot must keep the object alive while it is set.
    j4Base::SetTime(time);
    if (SpringObject) {
        SpringObject->SetTime(time);
    }
    if (ForceObject) {
        ForceObject->SetTime(time);
    }
}

bool j4RBcustomConstraint::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    reader->BeginSection("RBCUSTOMCONSTRAINT_ATTRIBUTES");
    reader->Read("Constrain", &Constrain, 1);
    reader->EndSection();
    return true;
}

bool j4RBcustomConstraint::Write(j4GraphWriter* writer)
{
    bool ok = j4Base::Write(writer);
    ok = writer->BeginSection("RBCUSTOMCONSTRAINT_ATTRIBUTES") && ok;
    // Only the switch is stored. The slots are plain pointers and do not pass through files.
    ok = writer->Write("Constrain", &Constrain, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}
