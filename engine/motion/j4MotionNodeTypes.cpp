/*
 * Fills the node type registry with the motion library's classes. Each call pairs one type
 * constant with the static CreateNode of the class that implements it, which is why the class
 * headers are included here. The function keeps no state and returns nothing, so a caller gets no
 * report from it.
 */
#include "engine/motion/j4MotionNodeTypes.h"

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Choice.h"
#include "engine/motion/j4Clip.h"
#include "engine/motion/j4Constraint.h"
#include "engine/motion/j4CustomNode.h"
#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4Field.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/motion/j4IKHandle.h"
#include "engine/motion/j4Joint.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/motion/j4RBconstraint.h"
#include "engine/motion/j4RBsolver.h"
#include "engine/motion/j4RBtransform.h"
#include "engine/motion/j4Trigger.h"

void RegisterMotionNodeTypes()
{
    // Constant and class must match on each line: both come from the same node kind, and a crossed
    // pair would still compile.
    SetNodeFactory(j4TypeChoice, &j4Choice::CreateNode);
    SetNodeFactory(j4TypeClip, &j4Clip::CreateNode);
    SetNodeFactory(j4TypeFullTransform, &j4FullTransform::CreateNode);
    SetNodeFactory(j4TypeJoint, &j4Joint::CreateNode);
    SetNodeFactory(j4TypeIKHandle, &j4IKHandle::CreateNode);
    SetNodeFactory(j4TypeConstraint, &j4Constraint::CreateNode);
    SetNodeFactory(j4TypeCustomNode, &j4CustomNode::CreateNode);
    SetNodeFactory(j4TypeTrigger, &j4Trigger::CreateNode);
    SetNodeFactory(j4TypeEmitter, &j4Emitter::CreateNode);
    SetNodeFactory(j4TypeField, &j4Field::CreateNode);
    SetNodeFactory(j4TypeParticleShape, &j4ParticleShape::CreateNode);
    SetNodeFactory(j4TypeRBconstraint, &j4RBconstraint::CreateNode);
    // No header of this class's own name is included; its declaration arrives through one of the
    // headers above.
    SetNodeFactory(j4TypeRBcustomConstraint, &j4RBcustomConstraint::CreateNode);
    SetNodeFactory(j4TypeRBsolver, &j4RBsolver::CreateNode);
    SetNodeFactory(j4TypeRBtransform, &j4RBtransform::CreateNode);
}
