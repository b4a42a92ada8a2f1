#pragma once
// j4RBSimulator: the rigid-body world. It moves its simulated bodies through
// time under external forces (constant forces and springs), the forces with
// which nails, pins, hinges and contacts hold them, and the impulses of
// collisions. Each step integrates the packed states of the simulated
// bodies with the adaptive integrator; inside every derivative evaluation
// the constraint forces are measured and solved afresh.
//
// The world refers to its bodies, constraints and springs; their nodes own
// them. Kinematic bodies (not simulated, see j4RBBody) take part in
// constraints and contacts with the state their node gives them and are
// never moved here.
//
// The trace switch (off by default) turns on the debugger lines of the
// world's stages and its integrator.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/motion/j4CollisionCache.h"
#include "engine/motion/j4ConstraintSolver.h"
#include "engine/motion/j4OdeIntegrator.h"
#include "engine/motion/j4RBConstraintForce.h"

class j4RBBody;
class j4RBConstraintForce;
class j4RBForceProvider;

class j4RBSimulator final : public j4OdeSystem {
public:
    // Intervals this short are not stepped.
    static constexpr float kMinInterval = 1e-7f;
    // A penetrating trial shorter than this is pushed apart instead of
    // being halved again.
    static constexpr float kShortestTrial = 1e-4f;
    static constexpr int kMaxPushesPerSubStep = 100;
    // Halvings one step may take before its penetrations are pushed apart
    // at once (1/60 s reaches the shortest trial in 8).
    static constexpr int kMaxHalvingsPerStep = 16;
    static constexpr float kInitialStepGuess = 0.33f;
    // Added to the diagonal of contact rows, relative to the largest entry.
    static constexpr float kContactSoftness = 1e-4f;

    j4RBSimulator();
    j4RBSimulator(const j4RBSimulator&) = delete;
    j4RBSimulator& operator=(const j4RBSimulator&) = delete;

    void AddBody(j4RBBody& body);
    // Constraints and springs stay their owner's; they act from the next step.
    void AddConstraint(j4RBConstraintForce& constraint);
    void AddSpring(j4RBForceProvider& spring);
    // Sizes the integrator and forgets collision state and contacts.
    void SetUp();
    // Forgets the contacts (the bodies are put back by their nodes).
    void Reset();

    // Advances the simulated bodies from time t by dt.
    void Step(float t, float dt);

    // The integrator's derivative: the packed states of the simulated
    // bodies, in the order added.
    void Derivative(float t, const float* state, float* derivative) override;

    // Links the constraints, then the contacts, and numbers their rows.
    void BuildConstraintList();
    // The constraint forces for the bodies' current state, into their
    // ConstraintForce and ConstraintTorque.
    void SolveConstraintForces();
    // The impulses of the current list, into the bodies' accumulators.
    void SolveImpulses();
    void ImpactStage();
    void AfterImpact();

    // On (the default): the matrix is built from the rows' Jacobian blocks.
    // Off: it is measured with one test force a row, as a reference.
    void SetMatrixFromJacobians(bool on) { matrixFromJacobians_ = on; }

    void SetTrace(bool on);
    bool Trace() const { return trace_; }

    // Accuracy given to the integrator.
    float Epsilon = 0.01f;

    int BodyCount() const { return static_cast<int>(bodies_.size()); }
    std::span<j4RBBody* const> Bodies() const { return bodies_; }
    std::span<j4RBConstraintForce* const> Constraints() const { return constraints_; }
    std::span<j4RBForceProvider* const> Springs() const { return springs_; }
    std::span<j4RBConstraintForce* const> ConstraintList() const { return list_; }
    int RowCount() const { return rowCount_; }
    // Derivative evaluations since the world was made.
    std::int64_t DerivativeCalls() const { return derivativeCalls_; }
    // Since the world was made: trial intervals halved on a penetration,
    // penetrations pushed apart, constraint solves stopped at the drive cap.
    std::int64_t Halvings() const { return halvings_; }
    std::int64_t Pushes() const { return pushes_; }
    std::int64_t DriveCapHits() const { return driveCapHits_; }
    // The multipliers of the last solve (RowCount() floats).
    std::span<const float> Multipliers() const { return {lambda_.data(), static_cast<std::size_t>(rowCount_)}; }
    // The matrix of the last solve (RowCount() x RowCount(), row-major).
    std::span<const float> Matrix() const
    {
        return {matrix_.data(), static_cast<std::size_t>(rowCount_) * static_cast<std::size_t>(rowCount_)};
    }
    j4OdeIntegrator& Integrator() { return integrator_; }
    j4CollisionCache& CollisionCache() { return collisionCache_; }
    const j4ConstraintSolver& ConstraintSolver() const { return solver_; }

private:
    // The bodies simulated in this step, in the order added.
    void RefreshSimulated();
    template <class Clear, class Update, class Rows, class Test, class Apply>
    void Solve(bool impulse, Clear clear, Update update, Rows rows, Test test, Apply apply);
    // The matrix from the rows' Jacobian blocks (J M^-1 J^T over the bodies
    // each pair of rows shares); false when an element offers none.
    bool BuildMatrixFromJacobians(bool impulse);
    // The matrix measured with one test force (or impulse) a row.
    template <class Clear, class Update, class Rows, class Test>
    void MeasureMatrix(Clear clear, Update update, Rows rows, Test test);

    // The body response to one row's unit multiplier.
    struct RowBlock {
        j4RBBody* Body[2] = {nullptr, nullptr};  // null when missing or not simulated
        Vector3D Linear[2], Angular[2];  // M^-1 (force, torque) of each side
    };

    std::vector<j4RBBody*> bodies_;
    std::vector<j4RBBody*> simulated_;
    j4OdeIntegrator integrator_;
    j4ConstraintSolver solver_;
    j4CollisionCache collisionCache_;
    std::vector<float> state_, savedState_;
    std::vector<j4RBConstraintForce*> constraints_;
    std::vector<j4RBConstraintForce*> contacts_;
    std::vector<j4RBConstraintForce*> list_;
    // The list's equality rows (0-based, ascending), found when it is built.
    std::vector<int> equalityRows_;
    std::vector<j4RBForceProvider*> springs_;
    int rowCount_ = 0;
    int rowCapacity_ = 0;
    std::vector<float> rows0_, rows1_, lambda_, matrix_;
    std::vector<RowBlock> blocks_;
    std::vector<j4RBRowJacobian> jacobians_;
    // The sides of the rows by body: (body, row, side), sorted; kept while
    // the list and its rows' bodies stay the same.
    bool bodySidesValid_ = false;
    struct BodySide {
        const j4RBBody* Body;
        int Row;
        int Side;
    };
    std::vector<BodySide> bodySides_;
    std::vector<float> groupRead_, groupResponse_;
    std::int64_t derivativeCalls_ = 0;
    std::int64_t halvings_ = 0;
    std::int64_t pushes_ = 0;
    std::int64_t driveCapHits_ = 0;
    bool reportedPersistentPenetration_ = false;
    // The last step had to push a penetration apart and the step after it
    // met one again: the next step pushes at once too, until a step meets
    // no penetration.
    bool penetrationPersists_ = false;
    bool trace_ = false;
    bool matrixFromJacobians_ = true;
};
