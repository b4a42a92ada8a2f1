#include "engine/motion/j4MotionNodeTypes.h"

#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Choice.h"
#include "engine/motion/j4Clip.h"

void RegisterMotionNodeTypes()
{
    SetNodeFactory(j4TypeChoice, &j4Choice::CreateNode);
    SetNodeFactory(j4TypeClip, &j4Clip::CreateNode);
}
