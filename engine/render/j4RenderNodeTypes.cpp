#include "engine/render/j4RenderNodeTypes.h"

#include "engine/core/j4NodeTypes.h"
#include "engine/render/j4GeneralAttributes.h"

void RegisterRenderNodeTypes()
{
    SetNodeFactory(j4TypeGeneralAttributes, &j4GeneralAttributes::CreateNode);
}
