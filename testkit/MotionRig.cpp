/*
 * Builds a small graph for motion tests: a jointed arm posed by an IK handle, a curve that drives
 * the handle, a ball constrained to wrist and handle, and a trigger tied to an animation manager.
 * EvaluateFrame moves the graph to a time and then refreshes the world matrices. WorldPosition
 * reads those matrices, so call EvaluateFrame first.
 */
#include "testkit/MotionRig.h"

#include <limits>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Clip.h"
#include "engine/motion/j4Constraint.h"
#include "engine/motion/j4IKHandle.h"
#include "engine/motion/j4Joint.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/motion/j4Trigger.h"

namespace testkit {

Counted<j4Graph> BuildArmRig()
{
    RegisterAllNodeTypes();
    RegisterMotionNodeTypes();
    Counted<j4Graph> graph = NewNode<j4Graph>();
    j4Joint* shoulder = AddNode(*graph, NewNode<j4Joint>("shoulder"));
    j4Joint* elbow = AddNode(*graph, NewNode<j4Joint>("elbow"));
    j4Joint* wrist = AddNode(*graph, NewNode<j4Joint>("wrist"));
    j4IKHandle* handle = AddNode(*graph, NewNode<j4IKHandle>("armIK"));
    j4Transform* pole = AddNode(*graph, NewNode<j4Transform>("elbowPole"));
    j4AnimationCurve* reach = AddNode(*graph, NewCurve("reach", {{0, 2, 1, 1}, {1, 3, 0, 0}, {2, 1, -2, -2}}));
    j4Transform* ball = AddNode(*graph, NewNode<j4Transform>("ball"));
    j4Constraint* point = AddNode(*graph, NewNode<j4Constraint>("ballPoint"));

    // Translations below are relative to these parents: before any turning, the elbow is at (2, 1,
    // 0) and the wrist at (3.5, 1, 0).
    graph->AddChild(shoulder);
    shoulder->AddChild(elbow);
    elbow->AddChild(wrist);
    graph->AddChild(handle);
    graph->AddChild(pole);
    graph->AddChild(ball);
    ball->AddChild(point);

    shoulder->SetTranslate({0, 1, 0});
    shoulder->PreferredAngle = {0, 0.2f, 0.3f};
    elbow->SetTranslate({2, 0, 0});
    elbow->PreferredAngle = {0, 0, -0.8f};
    // A quaternion holds half the angle: sin 0.1 in z and cos 0.1 in w.
    elbow->JointOrient = {0, 0, 0.09983342f, 0.9950042f};  // 0.2 about z
    wrist->SetTranslate({1.5f, 0, 0});

    // About 2.24 from the shoulder, inside the arm's reach of 2 + 1.5.
    handle->SetTranslate({2, 1, 1});
    handle->StartJoint.Assign(shoulder);
    handle->EndJoint.Assign(elbow);
    // Matches the wrist's translation from the elbow; change the two together.
    handle->EndEffectorTranslate = {1.5f, 0, 0, 1};
    handle->PoleVectorTarget.Assign(pole);
    handle->Connect(reach, kCurveCurrentValue, kTranslateX, 0, 0, 1.0f);
    pole->SetTranslate({1, 1, -4});

    point->ConstraintType = ConstraintTypePoint;
    point->ConstrainedTransform.Assign(ball);
    point->SetTargetCount(2);
    // The weights differ, so mixing up the targets changes the result: as shares of their sum they
    // are a quarter and three quarters.
    point->SetTarget(0, wrist, 1.0f);
    point->SetTarget(1, handle, 3.0f);

    // The trigger switching the manager between its two clips as the
    // switch's State goes.
    j4AnimationManager* manager = AddNode(*graph, NewNode<j4AnimationManager>("armManager"));
    manager->NumberClips = 2;
    manager->NumberOutputs = 1;
    // The counts come first, as the arrays are laid out from them; the clip slots filled below
    // exist after this.
    manager->ResetArrays();
    j4Clip* reachClip = AddNode(*graph, NewNode<j4Clip>("reachClip"));
    j4Clip* restClip = AddNode(*graph, NewNode<j4Clip>("restClip"));
    manager->Clips->ClipArray[0].Assign(reachClip);
    manager->Clips->ClipArray[1].Assign(restClip);
    j4Trigger* armSwitch = AddNode(*graph, NewNode<j4Trigger>("armSwitch"));
    armSwitch->Type = 1;
    j4Trigger* trigger = AddNode(*graph, NewNode<j4Trigger>("armTrigger"));
    trigger->Type = 1;
    trigger->AnimationManager.Assign(manager);
    trigger->OnClip.Assign(reachClip);
    trigger->OffClip.Assign(restClip);
    constexpr std::uint32_t kState = 14;
    // Both ends are j4Trigger nodes, so one attribute number serves for source and target.
    trigger->Connect(armSwitch, kState, kState, 0, 0, 1.0f);
    graph->AddChild(armSwitch);
    graph->AddChild(trigger);

    // Left until the nodes and connections are all in place.
    graph->ResolveConnections(graph.get());
    graph->RebuildLists();
    return graph;
}

void EvaluateFrame(j4Graph& graph, float time)
{
    graph.CurrentTime = time;
    graph.EvaluateNodes();
    // An inside-out box, lowest corner above highest, so the first bounds merged into it replace
    // both corners. The result is dropped; the call is made for the matrices.
    j4BoundingBox bounds{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    graph.UpdateWorldTransform(Matrix4D::Identity, bounds, true);
}

Vector3D WorldPosition(j4Graph& graph, const char* name)
{
    j4Base* node = graph.FindNode(NameToID(name));
    if (!node || !node->IsA(j4TypeHierarchyBase)) {
        // NaN equals nothing, itself included, so a misspelt name fails a comparison instead of
        // passing as the origin.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan};
    }
    const Matrix4D& m = static_cast<j4HierarchyBase*>(node)->WorldTransformMatrix;
    return {m.m[12], m.m[13], m.m[14]};
}

}  // namespace testkit
