#pragma once
// j4RBsolver: the graph node that runs one rigid-body simulation. It lists
// its rigid bodies (j4RBtransform), constraints (j4RBconstraint) and custom
// constraints (j4RBcustomConstraint), owns the world (j4RBSimulator) made
// from them when its connections are resolved, and advances it in fixed
// slices of StepSize as scene time advances: slice k ends at
// SolverStartTime + k StepSize. A time at or before SolverStartTime, the
// first evaluation, or a time after an evaluation before the start, puts
// every body back to its initial state.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/j4Base.h"

class j4RBSimulator;
class j4RBtransform;

class j4RBsolver : public j4Base {
    J4_NODE_TYPE(j4RBsolver, j4TypeRBsolver)
    J4_NODE_ATTRIBUTES(j4RBsolver)

public:
    // Slices one evaluation runs at most, so that a long catch-up cannot
    // stall a frame; the slices still due are run by the evaluations that
    // follow (simulated time is never skipped).
    static constexpr int kMaxSlicesPerEvaluation = 1000;

    j4RBsolver();

    static j4Base* CreateNode(std::uint32_t flags);

    // Starts over or advances the simulation to time, then puts the bodies'
    // poses into their nodes.
    void SetTime(float time) override;
    // The base section, then "RBSOLVER_ATTRIBUTES".
    bool Read(j4GraphReader* reader) override;
    // Resolves the body and constraint entries in the graph being written
    // first, so that they are written by name.
    bool Write(j4GraphWriter* writer) override;
    // Builds the world afresh from the entries that resolve to nodes of the
    // right kind (others are skipped with a debugger line). Calling it again
    // rebuilds it the same way.
    void ResolveConnections(j4NodeLookup* graph) override;
    // Lets the listed nodes go, and the world that refers to their records.
    void ReleaseReferences() override;

    // Appends an entry of each list (keeping the counts).
    void AddRigidBody(j4Base* node);
    void AddConstraint(j4Base* node);
    void AddCustomConstraint(j4Base* node);

    j4RBSimulator* GetSimulator() const { return Simulator.get(); }
    // Slices run since the last start-over.
    std::int64_t SliceCount() const { return slices_; }

    std::vector<j4NodeRef> RigidBodyArray;
    std::vector<j4NodeRef> ConstraintArray;
    std::vector<j4NodeRef> CustomConstraintArray;
    std::int32_t NumberRigidBodies = 0;
    std::int32_t NumberConstraints = 0;
    std::int32_t NumberCustomConstraints = 0;
    // "StartTime" of this class (attribute 8), beside the base's.
    float SolverStartTime = 0.0f;
    float Epsilon = 0.01f;
    float StepSize = 0.0f;
    float SimulationTime = 0.0f;

protected:
    ~j4RBsolver() override;

private:
    // Every body back at its initial state, the world's contacts forgotten.
    void StartOver();
    float SliceEnd(std::int64_t k) const;

    std::unique_ptr<j4RBSimulator> Simulator;
    // The resolved nodes of the three lists, in order (the lists hold them).
    std::vector<j4RBtransform*> bodies_;
    std::vector<j4Base*> constraints_;
    std::vector<j4Base*> customConstraints_;
    std::int64_t slices_ = 0;
    bool started_ = false;
    bool reportedStepSize_ = false;
};
