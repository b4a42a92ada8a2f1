#pragma once
// Motion graphs for tests: a three-joint arm whose wrist follows an IK
// handle (bending towards a pole target), with a ball held by a point
// constraint between the wrist and the handle. Built in code from the
// engine's own node classes.
#include "testkit/GraphBuilder.h"

namespace testkit {

// The arm: "shoulder" (top-level, at (0, 1, 0)), "elbow" 2 along its x,
// "wrist" 1.5 along the elbow's x, bent by their preferred angles; the
// handle "armIK" from shoulder to elbow with the wrist as end effector, its
// pole target "elbowPole" at (1, 1, -4), its TranslateX driven by the curve
// "reach" (2 at time 0, 3 at time 1, 1 at time 2; y 1, z 1). The ball "ball"
// follows the point constraint "ballPoint" (its child) over the wrist
// (weight 1) and the handle (weight 3). The trigger "armTrigger" switches
// the manager "armManager" between its clips "reachClip" (on, index 0) and
// "restClip" (off, index 1) as the State of the trigger "armSwitch" goes.
// Motion node types registered, lists built, references resolved.
Counted<j4Graph> BuildArmRig();

// One frame: the graph's nodes at time, then the world matrices from the
// root.
void EvaluateFrame(j4Graph& graph, float time);

// The world position of a hierarchy node of the graph by name; NaNs when
// there is no such node.
Vector3D WorldPosition(j4Graph& graph, const char* name);

}  // namespace testkit
