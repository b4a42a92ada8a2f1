// Stacks of 1, 3, 5 and 10 unit boxes dropped onto a floor and run for 5 s
// in 60 Hz slices: our solver node and world (through the graph, as a scene
// runs them) against ODE's dWorldStep (and dWorldQuickStep for reference)
// and Bullet's btDiscreteDynamicsWorld with 10 solver iterations, when those
// are installed. All frictionless, as our contacts are. Beside the time for
// the 5 s, each reports the derivative evaluations (ours, in all and per
// slice), the trial intervals halved, the penetrations pushed apart and the
// solves stopped at the drive cap (ours), the largest final
// speed, the deepest penetration between neighbours and how far the top box
// drifted sideways.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#ifndef RIREZI_NO_ODE
#include <ode/ode.h>
#endif
#ifndef RIREZI_NO_BULLET
#include <btBulletDynamicsCommon.h>
#endif

#include "bench/Ratio.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/motion/j4RBSimulator.h"
#include "platform/debug.h"
#include "testkit/MotionRig.h"
#include "testkit/RigidBodyScenes.h"

namespace {

// Runs the same drop of stacked boxes through up to four steppers and reduces each run to one
// Outcome. Each benchmark function builds its scene anew in every iteration, steps it, then copies
// the final centres and speeds, lowest box first, into two vectors for Measure. Report turns the
// result into counters after the loop, so they describe the last iteration. The stack height comes
// from the benchmark argument, and main pairs the runs of equal height by name.
constexpr float kSeconds = 5.0f;
constexpr int kSlices = 300;
constexpr float kGap = 0.02f;

// Box i starts with its centre at this height (its floor's top at 0).
float StartHeight(int i) { return kGap + 0.5f + static_cast<float>(i) * (1.0f + kGap); }

// The zeros are also the floor for the maxima in Measure: boxes that end with a gap between them
// report a penetration of 0, not a negative one.
struct Outcome {
    float maxSpeed = 0, penetration = 0, drift = 0;
};

// From the final centres and speeds of the boxes, lowest first.
Outcome Measure(const std::vector<Vector3D>& centres, const std::vector<float>& speeds)
{
    Outcome o;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        // What carries box i is the floor at 0 or the top of the box below, taking the boxes as
        // upright and one unit high. With centres at 0.49 and 1.48, box 0 is 0.01 into the floor
        // and box 1 is 0.99 - 0.98 = 0.01 into box 0.
        const float support = i == 0 ? 0.0f : centres[i - 1].y + 0.5f;
        o.penetration = std::max(o.penetration, support - (centres[i].y - 0.5f));
        o.maxSpeed = std::max(o.maxSpeed, speeds[i]);
    }
    // Needs at least one box. The distance is taken from the vertical axis through the origin, on
    // which the stacks start.
    const Vector3D& top = centres.back();
    o.drift = std::sqrt(top.x * top.x + top.z * top.z);
    return o;
}

void Report(benchmark::State& state, const Outcome& o)
{
    state.counters["max_v"] = o.maxSpeed;
    state.counters["penetration"] = o.penetration;
    state.counters["drift"] = o.drift;
}

void BM_BoxStack_j4(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    plat::SetDebugSink([](std::string_view) {});  // the solver's notes are not timed
    Outcome outcome;
    std::int64_t calls = 0, halvings = 0, pushes = 0, capHits = 0;
    for (auto _ : state) {
        // Building the graph and reading the results are kept off the clock; only the frames are
        // timed.
        state.PauseTiming();
        testkit::BoxStack stack;
        stack.boxes = count;
        stack.gap = kGap;
        testkit::Counted<j4Graph> graph = testkit::BuildBoxStack(stack);
        auto* solver = static_cast<j4RBsolver*>(graph->FindNode(NameToID("stackSolver")));
        state.ResumeTiming();
        // One frame more than there are slices: the first is at time 0, so 301 frames span the 300
        // intervals up to 5 s.
        for (int s = 0; s <= kSlices; ++s) {
            testkit::EvaluateFrame(*graph, static_cast<float>(s) / 60.0f);
        }
        state.PauseTiming();
        std::vector<Vector3D> centres;
        std::vector<float> speeds;
        for (int i = 0; i < count; ++i) {
            // Boxes are found by the names box0, box1 and so on, lowest first as Measure needs.
            // The cast is unchecked, so the names must match those BuildBoxStack gives.
            const auto* box =
                static_cast<j4RBtransform*>(graph->FindNode(NameToID(("box" + std::to_string(i)).c_str())));
            centres.push_back(box->Body->Position);
            speeds.push_back(Vector3D::Length(box->Body->Velocity));
        }
        outcome = Measure(centres, speeds);
        // The world is reached through the solver node, so its counters have to be read before the
        // graph is cleared. They are assigned, not summed, over the iterations.
        const j4RBSimulator& world = *solver->GetSimulator();
        calls = world.DerivativeCalls();
        halvings = world.Halvings();
        pushes = world.Pushes();
        capHits = world.DriveCapHits();
        graph->Clear();
        state.ResumeTiming();
    }
    plat::SetDebugSink({});
    Report(state, outcome);
    state.counters["derivatives"] = static_cast<double>(calls);
    state.counters["evals_per_slice"] = static_cast<double>(calls) / kSlices;
    state.counters["halvings"] = static_cast<double>(halvings);
    state.counters["pushes"] = static_cast<double>(pushes);
    state.counters["drive_cap_hits"] = static_cast<double>(capHits);
}
BENCHMARK(BM_BoxStack_j4)->Arg(1)->Arg(3)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

#ifndef RIREZI_NO_ODE
struct OdeWorld {
    dWorldID world;
    dSpaceID space;
    dJointGroupID contacts;
};

// ODE calls this for each pair of geoms that may touch. It turns every contact point found into a
// joint that holds for the coming step only.
void OdeNearCallback(void* data, dGeomID a, dGeomID b)
{
    auto& w = *static_cast<OdeWorld*>(data);
    dContact contact[8];
    // Writes up to 8 contact points straight into the geom members; the stride of a whole dContact
    // steps over the surface data between them.
    const int n = dCollide(a, b, 8, &contact[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        contact[i].surface.mode = 0;
        contact[i].surface.mu = 0;  // frictionless
        dJointID j = dJointCreateContact(w.world, w.contacts, &contact[i]);
        // The bodies go in the same order as the geoms, because the contact normal is directed by
        // that order. The floor plane has no body, so its side is null and the joint holds the box
        // against the static world.
        dJointAttach(j, dGeomGetBody(a), dGeomGetBody(b));
    }
}

void RunOde(benchmark::State& state, bool quick)
{
    const int count = static_cast<int>(state.range(0));
    dInitODE();
    Outcome outcome;
    for (auto _ : state) {
        OdeWorld w{dWorldCreate(), dHashSpaceCreate(nullptr), dJointGroupCreate(0)};
        dWorldSetGravity(w.world, 0, -9.81, 0);
        // The plane y = 0 with its normal up, matching the floor top that StartHeight and Measure
        // assume.
        dCreatePlane(w.space, 0, 1, 0, 0);
        std::vector<dBodyID> bodies;
        for (int i = 0; i < count; ++i) {
            dBodyID body = dBodyCreate(w.world);
            dMass mass;
            dMassSetBoxTotal(&mass, 1.0, 1, 1, 1);
            dBodySetMass(body, &mass);
            dBodySetPosition(body, 0, StartHeight(i), 0);
            // The geom takes its position from the body from here on. Its handle is not kept,
            // since the space owns it and frees it in dSpaceDestroy.
            dGeomSetBody(dCreateBox(w.space, 1, 1, 1), body);
            bodies.push_back(body);
        }
        for (int s = 0; s < kSlices; ++s) {
            // Contacts must exist before the step that solves them, and be emptied after it;
            // otherwise old joints would pile up and act at outdated positions.
            dSpaceCollide(w.space, &w, &OdeNearCallback);
            if (quick) {
                dWorldQuickStep(w.world, 1.0 / 60.0);
            } else {
                dWorldStep(w.world, 1.0 / 60.0);
            }
            dJointGroupEmpty(w.contacts);
        }
        std::vector<Vector3D> centres;
        std::vector<float> speeds;
        for (dBodyID body : bodies) {
            // Both pointers lead into the body's own storage, so the values are copied out before
            // the world is destroyed.
            const dReal* p = dBodyGetPosition(body);
            const dReal* v = dBodyGetLinearVel(body);
            centres.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
            speeds.push_back(static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
        }
        outcome = Measure(centres, speeds);
        dJointGroupDestroy(w.contacts);
        dSpaceDestroy(w.space);
        dWorldDestroy(w.world);
    }
    dCloseODE();
    Report(state, outcome);
}

void BM_BoxStack_ODE(benchmark::State& state) { RunOde(state, false); }
void BM_BoxStack_ODEQuick(benchmark::State& state) { RunOde(state, true); }
BENCHMARK(BM_BoxStack_ODE)->Arg(1)->Arg(3)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxStack_ODEQuick)->Arg(1)->Arg(3)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
#endif

#ifndef RIREZI_NO_BULLET
void BM_BoxStack_Bullet(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Outcome outcome;
    for (auto _ : state) {
        // Each object is used by the world declared last, so the reverse order of destruction
        // takes the world down before the parts it points to.
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 10;
        // Bullet takes half extents: a slab 1 high centred at -0.5 has its top at 0.
        btBoxShape floorShape(btVector3(10, 0.5f, 10));
        btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
        btDefaultMotionState floorMotion(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        // A mass of 0 makes the body static.
        btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0, &floorMotion, &floorShape));
        floor.setFriction(0);
        world.addRigidBody(&floor);
        // Bodies keep raw pointers to their motion states, so motions is declared first and
        // outlives boxes.
        std::vector<std::unique_ptr<btDefaultMotionState>> motions;
        std::vector<std::unique_ptr<btRigidBody>> boxes;
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < count; ++i) {
            motions.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), btVector3(0, StartHeight(i), 0))));
            boxes.push_back(std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1, motions.back().get(), &boxShape, inertia)));
            boxes.back()->setFriction(0);
            world.addRigidBody(boxes.back().get());
        }
        for (int s = 0; s < kSlices; ++s) {
            // With 0 substeps allowed, Bullet advances by exactly the time given in one step,
            // instead of gathering it into fixed substeps, so 300 calls make 300 steps.
            world.stepSimulation(1.0f / 60.0f, 0);
        }
        std::vector<Vector3D> centres;
        std::vector<float> speeds;
        for (const auto& box : boxes) {
            const btVector3& p = box->getCenterOfMassPosition();
            centres.push_back({p.x(), p.y(), p.z()});
            speeds.push_back(box->getLinearVelocity().length());
        }
        outcome = Measure(centres, speeds);
        // The world holds raw pointers and is destroyed after the boxes and the floor, so they
        // must be taken out of it first.
        for (const auto& box : boxes) {
            world.removeRigidBody(box.get());
        }
        world.removeRigidBody(&floor);
    }
    Report(state, outcome);
}
BENCHMARK(BM_BoxStack_Bullet)->Arg(1)->Arg(3)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv)
{
    std::vector<bench::Comparison> comparisons;
    static std::vector<std::string> names;
    // The comparisons get c_str() pointers into these strings, and a short string may keep its
    // characters inside itself, so the vector must not reallocate. Four heights with at most six
    // names each make 24, well under 64.
    names.reserve(64);
    for (const char* n : {"1", "3", "5", "10"}) {
        const std::string ours = std::string("BM_BoxStack_j4/") + n;
#ifndef RIREZI_NO_ODE
        names.push_back(std::string("stack of ") + n + " vs ODE dWorldStep");
        names.push_back(ours);
        names.push_back(std::string("BM_BoxStack_ODE/") + n);
        // The last three names pushed are the label, our run and the other library's run. The run
        // names carry the argument after a slash, as in BM_BoxStack_j4/3, so the heights listed
        // here must also be registered above.
        comparisons.push_back({names[names.size() - 3].c_str(), names[names.size() - 2].c_str(),
                               names[names.size() - 1].c_str()});
#endif
#ifndef RIREZI_NO_BULLET
        names.push_back(std::string("stack of ") + n + " vs Bullet");
        names.push_back(ours);
        names.push_back(std::string("BM_BoxStack_Bullet/") + n);
        comparisons.push_back({names[names.size() - 3].c_str(), names[names.size() - 2].c_str(),
                               names[names.size() - 1].c_str()});
#endif
    }
    return bench::RunWithRatios(argc, argv, comparisons);
}
