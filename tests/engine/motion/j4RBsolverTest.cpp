// The solver node's time (slices, start-overs, the start time, the bounded
// catch-up), how it builds its world from its lists (and again), and the
// constraint nodes' objects and files.
#include "engine/motion/j4RBsolver.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "engine/motion/j4RBConstraints.h"
#include "engine/motion/j4RBSimulator.h"
#include "engine/motion/j4RBSpring.h"
#include "engine/motion/j4RBconstraint.h"
#include "testkit/DebugCapture.h"
#include "testkit/MotionRig.h"
#include "testkit/RigidBodyScenes.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;

// Expected fall speeds and distances are computed with this value, so the gravity that
// BuildBoxStack sets up must pull along -y at the same rate.
constexpr float kG = 9.81f;

// One box falling freely, the solver stepping by step.
struct FreeFall {
    Counted<j4Graph> graph;
    // Both pointers are borrowed from graph and stay usable only while it holds the nodes.
    j4RBsolver* solver;
    j4RBtransform* box;

    // With no floor the one box touches nothing, so its speed is g times the time simulated and
    // shows independently of SliceCount how much the solver has run. The start time is set after
    // building, so it must be in place before a test's first evaluation.
    explicit FreeFall(float step, float startTime = 0)
    {
        testkit::BoxStack stack;
        stack.boxes = 1;
        stack.stepSize = step;
        stack.floor = false;
        graph = testkit::BuildBoxStack(stack);
        solver = static_cast<j4RBsolver*>(graph->FindNode(NameToID("stackSolver")));
        box = static_cast<j4RBtransform*>(graph->FindNode(NameToID("box0")));
        solver->SolverStartTime = startTime;
    }
    float Speed() const { return -box->Body->Velocity.y; }
};

TEST(j4RBsolver, AdvancesInWholeSlicesAndStartsOverWhenTimeRunsBack)
{
    FreeFall world(0.25f);
    struct Step {
        float time;
        std::int64_t slices;
        // The time the slices add up to, slices * 0.25, which may lie beyond the time asked for.
        // The slice count starts again at 0 with each start-over. A step of 0.25 is exact in
        // binary, so the sums carry no rounding.
        float simulated;
    };
    // The first evaluation starts over; 0.6 runs to 0.75; 1.0 one more; back
    // to 0 starts over; 0.5 runs two from 0.
    const Step steps[] = {{0, 0, 0}, {0.6f, 3, 0.75f}, {0.7f, 3, 0.75f}, {1.0f, 4, 1.0f}, {0, 0, 0}, {0.5f, 2, 0.5f}};
    // Slices run until the simulated time reaches the time asked for: 0.6 / 0.25 = 2.4 takes 3
    // slices, and 0.7 is already covered by 0.75, so it adds none. The speed check also proves
    // that a start-over resets the body: back at 0 it must be at rest again.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        testkit::EvaluateFrame(*world.graph, s.time);
        EXPECT_EQ(world.solver->SliceCount(), s.slices);
        EXPECT_FLOAT_EQ(world.solver->SimulationTime, s.simulated);
        EXPECT_NEAR(world.Speed(), kG * s.simulated, 1e-3f);
    }
}

TEST(j4RBsolver, SimulatedTimeCountsFromZeroWhateverTheStartTime)
{
    // Start time 2, first evaluation at 3: the whole 3 s from 0 are simulated.
    FreeFall world(0.05f, 2.0f);
    testkit::EvaluateFrame(*world.graph, 0);
    const float y0 = world.box->Body->Position.y;
    testkit::EvaluateFrame(*world.graph, 3.0f);
    // 3 / 0.05 = 60 slices. Counting from the start time of 2 would give only 20.
    EXPECT_EQ(world.solver->SliceCount(), 60);
    EXPECT_FLOAT_EQ(world.solver->SimulationTime, 3.0f);
    EXPECT_NEAR(world.Speed(), kG * 3.0f, 1e-3f);
    // The fall is about 44 units. A first-order step of 0.05 s would miss it by about 0.5 * 9.81 *
    // 0.05 * 3 = 0.74, so the tolerance of 0.01 also guards the accuracy of the integration.
    EXPECT_NEAR(world.box->Body->Position.y, y0 - 0.5f * kG * 9.0f, 1e-2f);
}

TEST(j4RBsolver, ALongCatchUpIsSpreadOverEvaluationsAndNothingIsSkipped)
{
    testkit::DebugCapture debug;
    FreeFall world(0.001f);
    testkit::EvaluateFrame(*world.graph, 0);
    // 1500 slices due: 1000 now, said in the debugger output...
    testkit::EvaluateFrame(*world.graph, 1.5f);
    EXPECT_EQ(world.solver->SliceCount(), j4RBsolver::kMaxSlicesPerEvaluation);
    EXPECT_TRUE(debug.Contains("the rest follows"));
    EXPECT_NEAR(world.Speed(), kG * 1.0f, 1e-2f);
    // ...and the rest with the next one: 2 s in all.
    testkit::EvaluateFrame(*world.graph, 2.0f);
    // 500 slices were left over and 500 more fell due between 1.5 and 2.0, together exactly the
    // limit of 1000, so a single evaluation catches up.
    EXPECT_EQ(world.solver->SliceCount(), 2000);
    EXPECT_NEAR(world.Speed(), kG * 2.0f, 1e-2f);
}

TEST(j4RBsolver, AStepSizeOfZeroSimulatesNothing)
{
    testkit::DebugCapture debug;
    FreeFall world(0);
    // No number of slices of 0 s would ever reach 0.5, so the solver must give up on stepping
    // instead of looping until it gets there.
    for (const float t : {0.0f, 0.5f, 1.0f}) {
        testkit::EvaluateFrame(*world.graph, t);
    }
    EXPECT_EQ(world.solver->SliceCount(), 0);
    EXPECT_EQ(world.Speed(), 0.0f);
    EXPECT_TRUE(debug.Contains("step size 0 simulates nothing"));
}

// A graph of two boxes "a" and "b" in the air (no field) with a solver
// "solver" listing them and the given constraint nodes.
struct Joined {
    // These initialisers run before the constructor body, so the nodes exist before the Register
    // calls. The box centres lie 3 apart with half sizes of 0.5, which leaves a gap of 2 between
    // them.
    Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
    Counted<j4RBsolver> solver = testkit::NewNode<j4RBsolver>("solver");
    Counted<j4RBtransform> a = testkit::NewRigidBox("a", {0.5f, 0.5f, 0.5f}, 1, {0, 5, 0}, true);
    Counted<j4RBtransform> b = testkit::NewRigidBox("b", {0.5f, 0.5f, 0.5f}, 1, {3, 5, 0}, true);

    Joined()
    {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        RegisterMotionNodeTypes();
        solver->StepSize = 1.0f / 60.0f;
        for (j4Base* node : {static_cast<j4Base*>(solver.get()), static_cast<j4Base*>(a.get()),
                             static_cast<j4Base*>(b.get())}) {
            graph->AddNode(node);
        }
        graph->AppendChild(a.get());
        graph->AppendChild(b.get());
        // The order fixes the indices that tests rely on: a is entry 0, b is entry 1, and a body
        // added by a test comes next as 2.
        solver->AddRigidBody(a.get());
        solver->AddRigidBody(b.get());
    }
    // Either body may be null, which leaves that slot empty. The local count ends on return, so
    // the pointer handed back relies on the graph keeping the node. The solver gets no constraint
    // object from this until Resolve is called.
    j4RBconstraint* Add(const char* name, j4RBConstraintType type, j4Base* body1, j4Base* body2)
    {
        Counted<j4RBconstraint> c = testkit::NewNode<j4RBconstraint>(name);
        c->ConstraintType = type;
        c->RigidBody1.Assign(body1);
        c->RigidBody2.Assign(body2);
        // Halfway between the centres of a and b, at x = 0 and x = 3.
        c->InitialPosition = {1.5f, 5, 0};
        c->HingeAxis = {0, 0, 1};
        c->SetTranslate(c->InitialPosition);  // the anchors stay where they start
        graph->AddNode(c.get());
        graph->AppendChild(c.get());
        solver->AddConstraint(c.get());
        return c.get();
    }
    // Call this after the last Add: resolving is when the solver turns its lists into bodies,
    // springs and constraints. The node lists are rebuilt first so that they include nodes added
    // since.
    void Resolve()
    {
        graph->RebuildLists();
        graph->ResolveConnections(graph.get());
    }
};

TEST(j4RBsolver, BuildsItsWorldTheSameWhenResolvedAgain)
{
    Joined world;
    j4RBconstraint* spring = world.Add("spring", RBConstraintSpring, world.a.get(), world.b.get());
    spring->SpringStiffness = 10;
    spring->SpringRestLength = 1;
    world.Add("nail", RBConstraintNail, world.a.get(), nullptr);
    world.Add("pin", RBConstraintPin, world.a.get(), world.b.get());
    world.Add("hinge", RBConstraintHinge, world.b.get(), nullptr);
    Counted<j4RBcustomConstraint> custom = testkit::NewNode<j4RBcustomConstraint>("custom");
    world.graph->AddNode(custom.get());
    world.solver->AddCustomConstraint(custom.get());
    world.Resolve();
    testkit::EvaluateFrame(*world.graph, 1.0f / 60.0f);  // the spring takes its settings
    j4RBBody& a = *world.a->Body;
    const auto forceOnA = [&] {
        a.ComputeExternalForces(0);
        return a.ExternalForce;
    };
    const Vector3D before = forceOnA();
    // No field acts, so the whole force is the spring's: stiffness 10 times a stretch of 2 gives
    // 20, pointing along +x towards b.
    EXPECT_NEAR(before.x, 10 * (3 - 1), 0.2f);  // stretched by about 2
    const j4RBSpring* made = spring->GetSpringObject();
    // Nothing is evaluated between the two resolves, so the bodies have not moved and any change
    // below comes from building the world again.
    world.graph->ResolveConnections(world.graph.get());
    const j4RBSimulator& simulator = *world.solver->GetSimulator();
    // The spring registered once again, not twice; its object the same.
    EXPECT_EQ(spring->GetSpringObject(), made);
    EXPECT_EQ(a.ForceProviders.size(), 1u);
    // Exact equality is fair because the state is the same. A spring registered twice would double
    // the force to about 40.
    EXPECT_EQ(forceOnA().x, before.x);
    // Nail, pin and hinge are constraints; the custom constraint adds nothing.
    EXPECT_EQ(simulator.BodyCount(), 2);
    EXPECT_EQ(simulator.Springs().size(), 1u);
    EXPECT_EQ(simulator.Constraints().size(), 3u);
    EXPECT_EQ(world.a->Solver.Get(), world.solver.get());
}

TEST(j4RBsolver, SkipsEntriesOfTheWrongKindAndConstraintsWithoutTheirBodies)
{
    testkit::DebugCapture debug;
    Joined world;
    Counted<j4Transform> plain = testkit::NewNode<j4Transform>("plain");
    world.graph->AddNode(plain.get());
    // The plain transform follows a and b as body 2 and is the first constraint entry, 0. The
    // messages checked below name these indices.
    world.solver->AddRigidBody(plain.get());
    world.solver->AddConstraint(plain.get());
    j4RBconstraint* pin = world.Add("pin", RBConstraintPin, world.a.get(), nullptr);
    // Each of the three lacks something its kind needs: the pin its second body, the nail its
    // first (b in the second slot does not stand in for it), and the hinge has a first body that
    // is no rigid body. A null second body alone is fine for a hinge.
    j4RBconstraint* nail = world.Add("nail", RBConstraintNail, nullptr, world.b.get());
    j4RBconstraint* hinge = world.Add("hinge", RBConstraintHinge, plain.get(), nullptr);
    world.Resolve();
    EXPECT_EQ(pin->GetForceObject(), nullptr);
    EXPECT_EQ(nail->GetForceObject(), nullptr);
    EXPECT_EQ(hinge->GetForceObject(), nullptr);
    EXPECT_EQ(world.solver->GetSimulator()->BodyCount(), 2);
    EXPECT_TRUE(world.solver->GetSimulator()->Constraints().empty());
    EXPECT_TRUE(debug.Contains("rigid body 2 is not a rigid-body node"));
    EXPECT_TRUE(debug.Contains("constraint 0 is not a constraint node"));
    // Nothing is checked inside the loop; the frames only have to run with the skipped entries
    // still in the lists.
    for (int frame = 0; frame <= 10; ++frame) {
        testkit::EvaluateFrame(*world.graph, frame / 60.0f);
    }
}

TEST(j4RBconstraint, ANailFollowsItsNodeAndHoldsItsBody)
{
    Joined world;
    j4RBconstraint* nail = world.Add("nail", RBConstraintNail, world.a.get(), nullptr);
    // Replaces the midpoint set by Add. Position and translation agree, so the nail starts with
    // its anchor on the corner.
    nail->InitialPosition = {0.5f, 5.5f, 0.5f};  // a corner of a
    nail->Translate = {0.5f, 5.5f, 0.5f};
    // A straight line of slope 1 from 0.5, so at 1 s the anchor is at x = 1.5 and moves at 1 unit
    // per second.
    Counted<j4AnimationCurve> x = testkit::NewCurve("x", {{0, 0.5f, 1, 1}, {10, 10.5f, 1, 1}});
    world.graph->AddNode(x.get());
    nail->Connect(x.get(), testkit::kCurveCurrentValue, testkit::kTranslateX, 0, 0, 1);
    world.Resolve();
    for (int frame = 0; frame <= 60; ++frame) {
        testkit::EvaluateFrame(*world.graph, frame / 60.0f);
    }
    // The cast is unchecked and holds only because this node's type is RBConstraintNail.
    const auto& object = static_cast<const j4RBNailConstraint&>(*nail->GetForceObject());
    EXPECT_NEAR(object.Anchor.x, 1.5f, 1e-4f);
    EXPECT_NEAR(object.AnchorVelocity.x, 1.0f, 1e-3f);
    // The corner went along with the anchor.
    const Vector3D corner = world.a->Body->LocalToWorld(object.LocalPoint);
    // The corner is checked and not the centre, because a pull at a corner can also turn the box.
    // The tolerance is wider than the anchor's since the body is drawn after it.
    EXPECT_NEAR(corner.x, 1.5f, 0.01f);
    EXPECT_NEAR(corner.y, 5.5f, 0.01f);
}

TEST(j4RBsolver, WritesUnresolvedEntriesByName)
{
    Joined world;
    j4RBconstraint* pin = world.Add("pin", RBConstraintPin, nullptr, nullptr);
    // SetFromID leaves just a name's ID in the reference, replacing the node pointers that Add and
    // the constructor stored. RigidBodyArray[0] keeps its pointer, so one list mixes both kinds.
    pin->RigidBody1.SetFromID(NameToID("a"));
    pin->RigidBody2.SetFromID(NameToID("b"));
    world.solver->ConstraintArray[0].SetFromID(NameToID("pin"));
    world.solver->RigidBodyArray[1].SetFromID(NameToID("b"));
    world.graph->RebuildLists();  // nothing resolved
    const std::string text = testkit::GraphAsText(*world.graph);
    EXPECT_NE(text.find("  RigidBody1 a\n  RigidBody2 b\n"), std::string::npos) << text;
    // A list of two entries is written one per line below its name, a list of one on the same line
    // as its name.
    EXPECT_NE(text.find("  RigidBodyArray\na\nb\n  ConstraintArray pin\n"), std::string::npos) << text;
    // And read back, they resolve to their nodes.
    const testkit::TempDir dir;
    const std::string path = dir.File("joined.zna");
    ASSERT_TRUE(testkit::SaveGraph(*world.graph, path));
    Counted<j4Graph> loaded = testkit::LoadGraph(path);
    ASSERT_TRUE(loaded);
    auto* solver = static_cast<j4RBsolver*>(loaded->FindNode(NameToID("solver")));
    ASSERT_EQ(solver->ConstraintArray.size(), 1u);
    EXPECT_EQ(solver->ConstraintArray[0].Get(), loaded->FindNode(NameToID("pin")));
    // LoadGraph has already resolved the graph, as the test does not do so itself. A pin without
    // both bodies would be skipped, so a count of 1 also proves that RigidBody1 and RigidBody2
    // found a and b.
    EXPECT_EQ(solver->GetSimulator()->Constraints().size(), 1u);
}

}  // namespace
