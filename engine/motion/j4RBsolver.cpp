/*
 * Runs a rigid-body world from the node graph's clock. ResolveConnections builds the world from
 * the listed bodies and constraints; SetTime then advances it in fixed slices until simulated time
 * reaches the requested time, and hands the result back to the body nodes. The world holds plain
 * references to records that the nodes own, so it is rebuilt on each resolve and dropped on
 * release. Simulated time is derived from the slice count, which returns to zero on every
 * start-over, together with the bodies' initial state and the world's contacts.
 */
#include "engine/motion/j4RBsolver.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/motion/j4RBSimulator.h"
#include "engine/motion/j4RBSpring.h"
#include "engine/motion/j4RBconstraint.h"
#include "engine/motion/j4RBtransform.h"
#include "platform/debug.h"

namespace {

const char* NameOf(const j4Base& node) { return node.NodeName.Text() ? node.NodeName.Text() : "(unnamed)"; }

void ClearProviders(j4RBBody* body)
{
    // Null is accepted because a provider has four body slots and a spring fills at most two.
    if (body) {
        body->ForceProviders.clear();
    }
}

}  // namespace

j4RBsolver::j4RBsolver() = default;
j4RBsolver::~j4RBsolver() = default;

j4Base* j4RBsolver::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4RBsolver;
}

void j4RBsolver::InitAttributeTable(j4AttributeTable& table)
{
    j4Base::InitAttributeTable(table);
    table.Add("StartTime", AttributeFloat, &AttributeField<&j4RBsolver::SolverStartTime>);
    table.Add("Epsilon", AttributeFloat, &AttributeField<&j4RBsolver::Epsilon>);
    table.Add("StepSize", AttributeFloat, &AttributeField<&j4RBsolver::StepSize>);
}

void j4RBsolver::AddRigidBody(j4Base* node)
{
    RigidBodyArray.emplace_back(node);
    NumberRigidBodies = static_cast<std::int32_t>(RigidBodyArray.size());
}

void j4RBsolver::AddConstraint(j4Base* node)
{
    ConstraintArray.emplace_back(node);
    NumberConstraints = static_cast<std::int32_t>(ConstraintArray.size());
}

void j4RBsolver::AddCustomConstraint(j4Base* node)
{
    CustomConstraintArray.emplace_back(node);
    NumberCustomConstraints = static_cast<std::int32_t>(CustomConstraintArray.size());
}

// ---------------------------------------------------------------- the world

void j4RBsolver::ResolveConnections(j4NodeLookup* graph)
{
    j4Base::ResolveConnections(graph);
    // Each resolve begins with an empty world, so nothing added for earlier bodies or constraints
    // remains in it.
    Simulator = std::make_unique<j4RBSimulator>();
    // An unusable accuracy leaves the world's own default of 0.01 in place. The node's Epsilon is
    // not changed, so it is written back as it was read.
    if (std::isfinite(Epsilon) && Epsilon > 0.0f) {
        Simulator->Epsilon = Epsilon;
    } else {
        plat::DebugPrintf("j4RBsolver %s: accuracy %g unusable, %g taken\n", NameOf(*this),
                          static_cast<double>(Epsilon), static_cast<double>(Simulator->Epsilon));
    }
    // Makes the next SetTime start over, even at an unchanged time, since the new world has not
    // simulated anything yet.
    started_ = false;

    bodies_.clear();
    for (std::size_t i = 0; i < RigidBodyArray.size(); ++i) {
        j4Base* node = RigidBodyArray[i].Resolve(graph);
        if (!node || !node->IsA(j4TypeRBtransform)) {
            plat::DebugPrintf("j4RBsolver %s: rigid body %d is not a rigid-body node; skipped\n", NameOf(*this),
                              static_cast<int>(i));
            continue;
        }
        auto* body = static_cast<j4RBtransform*>(node);
        // A body added twice would take two places in the world's packed state and be integrated
        // twice in every step.
        if (std::find(bodies_.begin(), bodies_.end(), body) != bodies_.end()) {
            plat::DebugPrintf("j4RBsolver %s: rigid body %d listed twice; skipped\n", NameOf(*this),
                              static_cast<int>(i));
            continue;
        }
        if (!body->Body) {
            body->MakeBody();
        }
        body->ResetToInitial();
        // Springs register with their bodies again below.
        ClearProviders(body->Body.get());
        Simulator->AddBody(*body->Body);
        body->Solver.Assign(this);
        bodies_.push_back(body);
    }

    constraints_.clear();
    for (std::size_t i = 0; i < ConstraintArray.size(); ++i) {
        j4Base* node = ConstraintArray[i].Resolve(graph);
        if (!node || !node->IsA(j4TypeRBconstraint)) {
            plat::DebugPrintf("j4RBsolver %s: constraint %d is not a constraint node; skipped\n", NameOf(*this),
                              static_cast<int>(i));
            continue;
        }
        // Resolved after the bodies and before GetSpringObject is asked, because the constraint's
        // object exists only once this call has made it. A constraint made earlier keeps its
        // object.
        node->ResolveConnections(graph);
        constraints_.push_back(node);
        if (j4RBSpring* spring = static_cast<j4RBconstraint*>(node)->GetSpringObject()) {
            // A spring may act on a body that is not in this solver's list, which the loop over
            // the bodies did not clear. Its old registrations are dropped here.
            for (j4RBBody* b : spring->Bodies) {
                ClearProviders(b);
            }
        }
    }
    customConstraints_.clear();
    for (std::size_t i = 0; i < CustomConstraintArray.size(); ++i) {
        j4Base* node = CustomConstraintArray[i].Resolve(graph);
        if (!node || !node->IsA(j4TypeRBcustomConstraint)) {
            plat::DebugPrintf("j4RBsolver %s: custom constraint %d is not a custom constraint node; skipped\n",
                              NameOf(*this), static_cast<int>(i));
            continue;
        }
        customConstraints_.push_back(node);
        if (j4RBForceProvider* spring = static_cast<j4RBcustomConstraint*>(node)->SpringObject) {
            for (j4RBBody* b : spring->Bodies) {
                ClearProviders(b);
            }
        }
    }

    // Adding waits until the clearing above is finished for all nodes. If both were done in one
    // pass, with springs A and B sharing a body, clearing for B would wipe out the registration of
    // A.
    for (j4Base* node : constraints_) {
        auto* constraint = static_cast<j4RBconstraint*>(node);
        // A constraint node makes either a spring or a force object. One that lacked its bodies
        // has neither and adds nothing, but stays in the list and is still given the time.
        if (j4RBSpring* spring = constraint->GetSpringObject()) {
            Simulator->AddSpring(*spring);
        } else if (j4RBConstraintForce* force = constraint->GetForceObject()) {
            Simulator->AddConstraint(*force);
        }
    }
    for (j4Base* node : customConstraints_) {
        auto* custom = static_cast<j4RBcustomConstraint*>(node);
        if (custom->SpringObject) {
            Simulator->AddSpring(*custom->SpringObject);
        }
        if (custom->ForceObject) {
            Simulator->AddConstraint(*custom->ForceObject);
        }
    }
    // SetUp forgets collision state, so the geometry is registered after it; the other order would
    // lose it.
    Simulator->SetUp();
    for (j4RBtransform* body : bodies_) {
        if (body->Geometry) {
            Simulator->CollisionCache().AddGeometry(body->Geometry.get());
        }
    }
}

void j4RBsolver::ReleaseReferences()
{
    j4Base::ReleaseReferences();
    // The world goes before the references are released, since it points to bodies and constraints
    // that may not survive the release.
    Simulator.reset();
    bodies_.clear();
    constraints_.clear();
    customConstraints_.clear();
    for (std::vector<j4NodeRef>* list : {&RigidBodyArray, &ConstraintArray, &CustomConstraintArray}) {
        for (j4NodeRef& ref : *list) {
            ref.Release();
        }
    }
}

float j4RBsolver::SliceEnd(std::int64_t k) const
{
    // Simulated time counts from 0 after every start-over, whatever the
    // start time is.
    return static_cast<float>(static_cast<double>(k) * static_cast<double>(StepSize));
}

void j4RBsolver::StartOver()
{
    // The bodies are put back and their nodes updated at once, so the initial pose shows even when
    // SetTime returns without simulating.
    for (j4RBtransform* body : bodies_) {
        body->ResetToInitial();
        body->UpdateFromSimulation();
    }
    slices_ = 0;
    SimulationTime = SliceEnd(0);
    if (Simulator) {
        Simulator->Reset();
    }
}

void j4RBsolver::SetTime(float time)
{
    if (started_ && time == CurrentTime) {
        return;
    }
    // Must be worked out before CurrentTime is overwritten. With a start time of 1, an evaluation
    // at 0.5 starts over, and so does the next at 1.2, because the previous time lay before the
    // start. Going from 5 back to 3 does not: simulated time is already past 3, so no slice runs
    // and the bodies keep their state.
    const bool startOver = !started_ || time <= SolverStartTime || CurrentTime < SolverStartTime;
    LastTime = CurrentTime;
    CurrentTime = time;
    if (startOver) {
        started_ = true;
        StartOver();
        if (time <= SolverStartTime) {
            return;
        }
    }
    if (time > SimulationTime) {
        // Written as a negation so that NaN is caught too. Without a positive step simulated time
        // could not advance, and the loop below would run to its limit on every evaluation.
        if (!(StepSize > 0.0f) || !std::isfinite(StepSize)) {
            if (!reportedStepSize_) {
                reportedStepSize_ = true;
                plat::DebugPrintf("j4RBsolver %s: step size %g simulates nothing\n", NameOf(*this),
                                  static_cast<double>(StepSize));
            }
        } else {
            // A usable step size arms the message again, so it appears once for each spell of bad
            // values and not on every evaluation.
            reportedStepSize_ = false;
            // Bodies and constraints are brought to the requested time once, before the first
            // slice. All slices of this evaluation therefore see the same kinematic states,
            // anchors and spring settings.
            for (j4RBtransform* body : bodies_) {
                body->SetTime(time);
            }
            for (j4Base* node : constraints_) {
                node->SetTime(time);
            }
            for (j4Base* node : customConstraints_) {
                node->SetTime(time);
            }
            int run = 0;
            // Whole slices are run, so simulated time may end past the request: with a step of
            // 0.01, going from 0 to 0.025 takes three slices and ends at 0.03, and a following
            // request for 0.028 runs none. The limit bounds the cost of a long jump; a later
            // evaluation at another time continues from the slice reached.
            for (; run < kMaxSlicesPerEvaluation && SimulationTime < time; ++run) {
                if (Simulator) {
                    Simulator->Step(SimulationTime, StepSize);
                }
                ++slices_;
                SimulationTime = SliceEnd(slices_);
            }
            if (SimulationTime < time) {
                plat::DebugPrintf("j4RBsolver %s: %d slices run, simulated time %g is behind %g; the rest follows\n",
                                  NameOf(*this), run, static_cast<double>(SimulationTime),
                                  static_cast<double>(time));
            }
        }
    }
    for (j4RBtransform* body : bodies_) {
        body->UpdateFromSimulation();
    }
}

// ------------------------------------------------------------------- files

bool j4RBsolver::Read(j4GraphReader* reader)
{
    j4Base::Read(reader);
    const auto refuse = [&](const char* why) {
        plat::DebugPrintf("j4RBsolver %s: %s\n", NameOf(*this), why);
        return false;
    };
    reader->BeginSection("RBSOLVER_ATTRIBUTES");
    std::int32_t bodies = 0, constraints = 0, customs = 0;
    // The counts are checked before any list is touched, so a refusal here leaves the node's
    // present lists and settings as they are.
    if (!reader->ReadCount("NumberRigidBodies", &bodies, sizeof(std::uint32_t)) ||
        !reader->ReadCount("NumberConstraints", &constraints, sizeof(std::uint32_t)) ||
        !reader->ReadCount("NumberCustomConstraints", &customs, sizeof(std::uint32_t))) {
        return refuse("bad list size");
    }
    reader->Read("StartTime", &SolverStartTime, 1);
    reader->Read("Epsilon", &Epsilon, 1);
    reader->Read("StepSize", &StepSize, 1);
    if (!std::isfinite(SolverStartTime) || !std::isfinite(Epsilon) || !std::isfinite(StepSize)) {
        return refuse("a value is not a finite number");
    }
    // The lists get their full size first, because the reads below fill them in place through
    // data(). Assigning empty references also drops those of an earlier reading.
    RigidBodyArray.assign(static_cast<std::size_t>(bodies), j4NodeRef());
    ConstraintArray.assign(static_cast<std::size_t>(constraints), j4NodeRef());
    CustomConstraintArray.assign(static_cast<std::size_t>(customs), j4NodeRef());
    NumberRigidBodies = bodies;
    NumberConstraints = constraints;
    NumberCustomConstraints = customs;
    reader->Read("RigidBodyArray", RigidBodyArray.data(), bodies);
    reader->Read("ConstraintArray", ConstraintArray.data(), constraints);
    reader->Read("CustomConstraintArray", CustomConstraintArray.data(), customs);
    reader->EndSection();
    return true;
}

bool j4RBsolver::Write(j4GraphWriter* writer)
{
    if (j4Graph* graph = GetCurrentGraph()) {
        for (std::vector<j4NodeRef>* list : {&RigidBodyArray, &ConstraintArray}) {
            for (j4NodeRef& ref : *list) {
                if (!ref.IsResolved()) {
                    ref.Resolve(graph);
                }
            }
        }
    }
    bool ok = j4Base::Write(writer);
    ok = writer->BeginSection("RBSOLVER_ATTRIBUTES") && ok;
    // The counts come from the lists themselves, so they match the arrays written below even if
    // the Number members were changed separately. They go out first because Read sizes its lists
    // from them.
    const auto bodies = static_cast<std::int32_t>(RigidBodyArray.size());
    const auto constraints = static_cast<std::int32_t>(ConstraintArray.size());
    const auto customs = static_cast<std::int32_t>(CustomConstraintArray.size());
    ok = writer->Write("NumberRigidBodies", &bodies, 1) && ok;
    ok = writer->Write("NumberConstraints", &constraints, 1) && ok;
    ok = writer->Write("NumberCustomConstraints", &customs, 1) && ok;
    ok = writer->Write("StartTime", &SolverStartTime, 1) && ok;
    ok = writer->Write("Epsilon", &Epsilon, 1) && ok;
    ok = writer->Write("StepSize", &StepSize, 1) && ok;
    ok = writer->Write("RigidBodyArray", RigidBodyArray.data(), bodies) && ok;
    ok = writer->Write("ConstraintArray", ConstraintArray.data(), constraints) && ok;
    ok = writer->Write("CustomConstraintArray", CustomConstraintArray.data(), customs) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}
