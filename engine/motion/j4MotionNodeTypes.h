#pragma once
// The node classes of the motion library in the engine's type registry.

// Fills the registry's factory slots of the motion library's node classes
// (full transform, joint, IK handle, constraint, custom node, trigger). The
// game calls it once, with RegisterAllNodeTypes, before any graph is read;
// calling it again changes nothing.
void RegisterMotionNodeTypes();
