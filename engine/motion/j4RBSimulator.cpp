#include "engine/motion/j4RBSimulator.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/MatrixKernels.h"
#include "engine/motion/j4RBBody.h"
#include "engine/motion/j4RBConstraintForce.h"
#include "engine/motion/j4RBSpring.h"
#include "platform/debug.h"

namespace {

constexpr int kStateSize = j4RBBody::kStateSize;

bool SharesBody(const j4RBConstraintForce& a, const j4RBConstraintForce& b)
{
    const j4RBBody* x[2] = {a.BodyA, a.BodyB};
    for (const j4RBBody* body : x) {
        if (body && (body == b.BodyA || body == b.BodyB)) {
            return true;
        }
    }
    return false;
}

}  // namespace

j4RBSimulator::j4RBSimulator() : integrator_(*this) {}

void j4RBSimulator::AddBody(j4RBBody& body)
{
    bodies_.push_back(&body);
    state_.assign(bodies_.size() * kStateSize, 0.0f);
    savedState_.assign(bodies_.size() * kStateSize, 0.0f);
}

void j4RBSimulator::AddConstraint(j4RBConstraintForce& constraint)
{
    constraints_.push_back(&constraint);
}

void j4RBSimulator::AddSpring(j4RBForceProvider& spring)
{
    springs_.push_back(&spring);
    spring.RegisterWithBodies();
}

void j4RBSimulator::SetUp()
{
    integrator_.Resize(kStateSize * BodyCount(), kInitialStepGuess);
    collisionCache_.Reset();
    contacts_.clear();
    penetrationPersists_ = false;
}

void j4RBSimulator::Reset()
{
    contacts_.clear();
    penetrationPersists_ = false;
}

void j4RBSimulator::SetTrace(bool on)
{
    trace_ = on;
    integrator_.SetTrace(on);
    collisionCache_.SetTrace(on);
}

void j4RBSimulator::RefreshSimulated()
{
    simulated_.clear();
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        j4RBBody* body = bodies_[i];
        if (body->RefreshSimulated()) {
            simulated_.push_back(body);
        } else if (body->Active && !body->ReportedUnusable) {
            body->ReportedUnusable = true;
            plat::DebugPrintf("j4RBSimulator: body %d (mass %g) has no usable mass or inertia and stays in place\n",
                              static_cast<int>(i), static_cast<double>(body->Mass));
        }
    }
}

void j4RBSimulator::Derivative(float t, const float* state, float* derivative)
{
    ++derivativeCalls_;
    const std::size_t n = simulated_.size();
    for (std::size_t k = 0; k < n; ++k) {
        simulated_[k]->SetState(state + kStateSize * k);
    }
    for (j4RBBody* body : simulated_) {
        body->ComputeExternalForces(t);
    }
    SolveConstraintForces();
    for (j4RBBody* body : bodies_) {
        body->SumForces();
    }
    for (std::size_t k = 0; k < n; ++k) {
        simulated_[k]->Derivative(derivative + kStateSize * k);
    }
}

void j4RBSimulator::Step(float t, float dt)
{
    if (!(dt > kMinInterval)) {
        return;
    }
    if (!std::isfinite(t) || !std::isfinite(dt)) {
        plat::DebugPrintf("j4RBSimulator: refused step of %g from %g\n", static_cast<double>(dt),
                          static_cast<double>(t));
        return;
    }
    RefreshSimulated();
    const int n = static_cast<int>(simulated_.size());
    const std::size_t floats = static_cast<std::size_t>(kStateSize) * n;
    float remaining = dt;
    float now = t;
    // Set once a penetration was still there at the shortest trial and had
    // to be pushed apart, or once the step has halved kMaxHalvingsPerStep
    // times: something holds the bodies into each other (a nail below a
    // floor), and halving the rest of the interval again and again would
    // only find it anew. Later penetrations of this step are pushed apart
    // at once. What holds the bodies into each other holds them in the
    // next step too: a step that follows one that pushed, and meets a
    // penetration again, pushes at once as well (halving it again would
    // find the same in every step); a step without penetration ends that.
    bool pushedThisStep = false;
    bool penetrated = false;
    int halvingsThisStep = 0;
    while (remaining > kMinInterval) {
        for (int k = 0; k < n; ++k) {
            simulated_[k]->GetState(state_.data() + kStateSize * k);
        }
        std::copy(state_.begin(), state_.begin() + floats, savedState_.begin());
        BuildConstraintList();
        float h = remaining;
        int pushes = 0;
        j4CollisionCache::Result r;
        for (;;) {
            std::copy(savedState_.begin(), savedState_.begin() + floats, state_.begin());
            integrator_.SetCount(kStateSize * n);
            // A failed integration leaves the start state: the sub-step
            // counts as done all the same.
            integrator_.Integrate(state_.data(), now, h, Epsilon);
            for (int k = 0; k < n; ++k) {
                simulated_[k]->SetState(state_.data() + kStateSize * k);
            }
            r = collisionCache_.Check();
            bool halved = false;
            if (r == j4CollisionCache::Penetration && penetrationPersists_ && !pushedThisStep) {
                pushedThisStep = true;
                if (trace_) {
                    plat::DebugOutput("j4RBSimulator: the penetration of the last step persists; pushed apart\n");
                }
            }
            penetrated = penetrated || r == j4CollisionCache::Penetration;
            while (r == j4CollisionCache::Penetration) {
                if (h < kShortestTrial || pushedThisStep) {
                    if (pushes == kMaxPushesPerSubStep) {
                        break;
                    }
                    ++pushes;
                    ++pushes_;
                    if (trace_) {
                        plat::DebugOutput("Fixing penetration\n");
                    }
                    collisionCache_.FixPenetration();
                    r = collisionCache_.Check();
                } else {
                    h *= 0.5f;
                    ++halvings_;
                    ++halvingsThisStep;
                    if (trace_) {
                        plat::DebugOutput("Halving the time step\n");
                        plat::DebugPrintf("timestep : %f \n", static_cast<double>(h));
                    }
                    halved = true;
                    break;
                }
            }
            if (!halved) {
                break;
            }
        }
        if ((pushes > 0 || halvingsThisStep >= kMaxHalvingsPerStep) && !pushedThisStep) {
            pushedThisStep = true;
            if ((trace_ || !reportedPersistentPenetration_) && remaining - h > kMinInterval) {
                reportedPersistentPenetration_ = true;
                plat::DebugPrintf("j4RBSimulator: a penetration persists at a trial of %g s; the rest of the step is "
                                  "pushed apart without halving\n",
                                  static_cast<double>(h));
            }
        }
        collisionCache_.BuildContacts(contacts_);
        if (r == j4CollisionCache::CollidingContact) {
            if (trace_) {
                plat::DebugOutput("Impact stage\n");
            }
            ImpactStage();
            AfterImpact();
        } else if (pushes > 0 && r == j4CollisionCache::RestingContact) {
            // Pushed out of a penetration, the bodies would still approach
            // and sink straight back in (below the impact speed a contact
            // only holds its approach steady): an impact stops them at every
            // contact at once.
            ImpactStage();
            AfterImpact();
        }
        const float next = remaining - h;
        if (!(next < remaining)) {
            break;  // the step no longer counts against the interval
        }
        remaining = next;
        now += h;
    }
    penetrationPersists_ = pushedThisStep && penetrated;
}

void j4RBSimulator::BuildConstraintList()
{
    list_.clear();
    list_.insert(list_.end(), constraints_.begin(), constraints_.end());
    list_.insert(list_.end(), contacts_.begin(), contacts_.end());
    int row = 1;
    equalityRows_.clear();
    for (j4RBConstraintForce* element : list_) {
        element->FirstRow = row;
        for (int k = 0; k < element->RowCount; ++k) {
            if (element->IsEquality(k)) {
                equalityRows_.push_back(row - 1 + k);
            }
        }
        row += element->RowCount;
    }
    rowCount_ = row - 1;
    bodySidesValid_ = false;
    if (rowCount_ > rowCapacity_) {
        const std::size_t rows = static_cast<std::size_t>(rowCount_);
        rows0_.assign(rows, 0.0f);
        rows1_.assign(rows, 0.0f);
        lambda_.assign(rows, 0.0f);
        matrix_.assign(rows * rows, 0.0f);
        rowCapacity_ = rowCount_;
    }
}

bool j4RBSimulator::BuildMatrixFromJacobians(bool impulse)
{
    const int n = rowCount_;
    blocks_.resize(static_cast<std::size_t>(n));
    jacobians_.resize(static_cast<std::size_t>(n));
    int i = 0;
    for (const j4RBConstraintForce* element : list_) {
        if (element->RowCount > j4RBConstraintForce::kMaxRows ||
            !element->RowJacobians(impulse, jacobians_.data() + i)) {
            return false;
        }
        j4RBBody* const bodies[2] = {element->BodyA, element->BodyB};
        j4RBBody* const simulated[2] = {bodies[0] && bodies[0]->IsSimulated() ? bodies[0] : nullptr,
                                        bodies[1] && bodies[1]->IsSimulated() ? bodies[1] : nullptr};
        for (int k = 0; k < element->RowCount; ++k, ++i) {
            RowBlock& block = blocks_[static_cast<std::size_t>(i)];
            const j4RBRowJacobian& jacobian = jacobians_[static_cast<std::size_t>(i)];
            for (int s = 0; s < 2; ++s) {
                j4RBBody* body = simulated[s];
                if (block.Body[s] != body) {
                    block.Body[s] = body;
                    bodySidesValid_ = false;
                }
                if (body) {
                    block.Linear[s] = Vector3D::ScaleLeft(1.0f / body->Mass, jacobian.Force[s]);
                    block.Angular[s] = kernel::TransformVector(body->InverseInertiaWorld, jacobian.Torque[s]);
                }
            }
        }
    }
    // Entry (m, c): how row m reads the bodies' response to a unit
    // multiplier of row c, summed over the bodies the two rows share; rows
    // that share no simulated body give 0. Grouped by body, only the pairs
    // of rows that meet at a body are visited.
    if (!bodySidesValid_) {
        bodySidesValid_ = true;
        bodySides_.clear();
        for (int r = 0; r < n; ++r) {
            for (int side = 0; side < 2; ++side) {
                if (const j4RBBody* body = blocks_[static_cast<std::size_t>(r)].Body[side]) {
                    bodySides_.push_back({body, r, side});
                }
            }
        }
        std::sort(bodySides_.begin(), bodySides_.end(), [](const BodySide& x, const BodySide& y) {
            return x.Body != y.Body ? std::less<const j4RBBody*>()(x.Body, y.Body)
                                    : (x.Row != y.Row ? x.Row < y.Row : x.Side < y.Side);
        });
    }
    float* a = matrix_.data();
    std::fill(a, a + static_cast<std::size_t>(n) * n, 0.0f);
    // Each body's sides are gathered into two rows of six floats (how the
    // row reads the body, and the body's response to the row's unit
    // force), so that every pair of them is one contiguous product.
    for (std::size_t begin = 0; begin < bodySides_.size();) {
        std::size_t end = begin + 1;
        while (end < bodySides_.size() && bodySides_[end].Body == bodySides_[begin].Body) {
            ++end;
        }
        const std::size_t count = end - begin;
        if (groupRead_.size() < count * 6) {
            groupRead_.resize(count * 6);
            groupResponse_.resize(count * 6);
        }
        for (std::size_t x = 0; x < count; ++x) {
            const BodySide& side = bodySides_[begin + x];
            const j4RBRowJacobian& m = jacobians_[static_cast<std::size_t>(side.Row)];
            const RowBlock& c = blocks_[static_cast<std::size_t>(side.Row)];
            const Vector3D* read[2] = {&m.Linear[side.Side], &m.Angular[side.Side]};
            const Vector3D* response[2] = {&c.Linear[side.Side], &c.Angular[side.Side]};
            float* r = groupRead_.data() + x * 6;
            float* q = groupResponse_.data() + x * 6;
            for (int h = 0; h < 2; ++h) {
                r[h * 3] = read[h]->x, r[h * 3 + 1] = read[h]->y, r[h * 3 + 2] = read[h]->z;
                q[h * 3] = response[h]->x, q[h * 3 + 1] = response[h]->y, q[h * 3 + 2] = response[h]->z;
            }
        }
        const auto term = [this](std::size_t row, std::size_t column) {
            const float* r = groupRead_.data() + row * 6;
            const float* q = groupResponse_.data() + column * 6;
            return ((r[0] * q[0] + r[1] * q[1]) + r[2] * q[2]) + ((r[3] * q[3] + r[4] * q[4]) + r[5] * q[5]);
        };
        for (std::size_t x = 0; x < count; ++x) {
            const int low = bodySides_[begin + x].Row;
            float* diagonal = a + static_cast<std::size_t>(low) * n + low;
            *diagonal += term(x, x);
            for (std::size_t y = x + 1; y < count; ++y) {
                const int high = bodySides_[begin + y].Row;
                if (high == low) {
                    *diagonal += term(y, x) + term(x, y);  // both sides of one row on one body
                    continue;
                }
                // Row high reads row low's force; the upper part is the
                // mirror, as a measurement would give it.
                const float value = term(y, x);
                a[static_cast<std::size_t>(high) * n + low] += value;
                a[static_cast<std::size_t>(low) * n + high] += value;
            }
        }
        begin = end;
    }
    return true;
}

template <class Clear, class Update, class Rows, class Test>
void j4RBSimulator::MeasureMatrix(Clear clear, Update update, Rows rows, Test test)
{
    const int n = rowCount_;
    // Column by column: how every row from i on reacts to a unit force of
    // row i alone. The matrix is symmetric; the upper part is mirrored.
    int i = 0;
    for (j4RBConstraintForce* element : list_) {
        for (int k = 0; k < element->RowCount; ++k, ++i) {
            for (j4RBBody* body : bodies_) {
                clear(*body);
            }
            test(*element, k);
            for (j4RBBody* body : bodies_) {
                update(*body);
            }
            // An element that shares no body with the tested one sees the
            // very accelerations of the base evaluation: its rows would come
            // out the same, so its entries are 0 without evaluating it.
            for (j4RBConstraintForce* other : list_) {
                const int first = other->FirstRow - 1;
                if (first + other->RowCount <= i) {
                    continue;
                }
                if (SharesBody(*other, *element)) {
                    rows(*other, rows1_.data() + first);
                } else {
                    std::copy(rows0_.begin() + first, rows0_.begin() + first + other->RowCount, rows1_.begin() + first);
                }
            }
            float* column = matrix_.data();
            for (int m = i; m < n; ++m) {
                const float value = rows1_[m] - rows0_[m];
                column[static_cast<std::size_t>(i) * n + m] = value;
                column[static_cast<std::size_t>(m) * n + i] = value;
            }
        }
    }
}

template <class Clear, class Update, class Rows, class Test, class Apply>
void j4RBSimulator::Solve(bool impulse, Clear clear, Update update, Rows rows, Test test, Apply apply)
{
    const int n = rowCount_;
    for (j4RBBody* body : bodies_) {
        update(*body);
    }
    for (j4RBConstraintForce* element : list_) {
        rows(*element, rows0_.data() + element->FirstRow - 1);
    }
    for (int i = 0; i < n; ++i) {
        lambda_[i] = -rows0_[i];
    }
    // The rows are linear in the bodies' accelerations (velocities), so the
    // blocks give what a test force a row would measure, without evaluating
    // every element again for each row.
    if (!matrixFromJacobians_ || !BuildMatrixFromJacobians(impulse)) {
        MeasureMatrix(clear, update, rows, test);
    }
    // Contact rows are softened a little: the corners of a face resting on
    // another are dependent rows, and on a matrix that is only semidefinite
    // the pivoting can swap rows in circles.
    float largest = 0.0f;
    for (int k = 0; k < n; ++k) {
        largest = std::max(largest, matrix_[static_cast<std::size_t>(k) * n + k]);
    }
    const float soft = largest * kContactSoftness;
    for (std::size_t e = 0, row = 0; row < static_cast<std::size_t>(n); ++row) {
        if (e < equalityRows_.size() && equalityRows_[e] == static_cast<int>(row)) {
            ++e;
        } else {
            matrix_[row * n + row] += soft;
        }
    }
    solver_.SetSize(n);
    solver_.Solve(matrix_.data(), lambda_.data(), std::span<const int>(equalityRows_));
    if (solver_.HitCap()) {
        ++driveCapHits_;  // the solver has said so in the debugger output
    }
    std::copy(solver_.Forces().begin(), solver_.Forces().end(), lambda_.begin());
    for (j4RBBody* body : bodies_) {
        clear(*body);
    }
    for (j4RBConstraintForce* element : list_) {
        apply(*element, lambda_.data() + element->FirstRow - 1);
    }
}

void j4RBSimulator::SolveConstraintForces()
{
    for (j4RBBody* body : bodies_) {
        body->ClearConstraintForce();
    }
    if (rowCount_ == 0) {
        return;
    }
    Solve(false, [](j4RBBody& b) { b.ClearConstraintForce(); }, [](j4RBBody& b) { b.UpdateAccelerations(); },
          [](j4RBConstraintForce& e, float* rows) { e.ComputeAccelerationRows(rows); },
          [](j4RBConstraintForce& e, int k) { e.ApplyTestForce(k); },
          [](j4RBConstraintForce& e, const float* m) { e.ApplyForces(m); });
}

void j4RBSimulator::SolveImpulses()
{
    for (j4RBBody* body : bodies_) {
        body->ClearImpulse();
    }
    Solve(true, [](j4RBBody& b) { b.ClearImpulse(); }, [](j4RBBody& b) { b.VelocitiesWithImpulse(); },
          [](j4RBConstraintForce& e, float* rows) { e.ComputeVelocityRows(rows); },
          [](j4RBConstraintForce& e, int k) { e.ApplyTestImpulse(k); },
          [](j4RBConstraintForce& e, const float* m) { e.ApplyImpulses(m); });
}

void j4RBSimulator::ImpactStage()
{
    BuildConstraintList();
    SolveImpulses();
    for (j4RBBody* body : bodies_) {
        if (body->IsSimulated()) {
            body->ApplyImpulse();
        }
    }
    for (j4RBConstraintForce* element : list_) {
        element->AfterImpact(false);
    }
}

void j4RBSimulator::AfterImpact()
{
    for (j4RBConstraintForce* element : list_) {
        element->AfterImpact(false);
    }
}
