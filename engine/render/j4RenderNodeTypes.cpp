#include "engine/render/j4RenderNodeTypes.h"

#include "engine/core/j4NodeTypes.h"
#include "engine/render/j4EnvironmentFog.h"
#include "engine/render/j4GeneralAttributes.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4SceneGraph.h"
#include "engine/render/j4Shader.h"
#include "engine/render/j4SpecularEnvNode.h"
#include "engine/render/j4TextureCache.h"

void RegisterRenderNodeTypes()
{
    SetNodeFactory(j4TypeGeneralAttributes, &j4GeneralAttributes::CreateNode);
    SetNodeFactory(j4TypeShader, &j4Shader::CreateNode);
    SetNodeFactory(j4TypeShape, &j4Shape::CreateNode);
    SetNodeFactory(j4TypeMesh, &j4Mesh::CreateNode);
    SetNodeFactory(j4TypeLight, &j4Light::CreateNode);
    SetNodeFactory(j4TypeSceneGraph, &j4SceneGraph::CreateNode);
    j4Light::InstallHooks();
    SetNodeFactory(j4TypeSpecularEnvNode, &j4SpecularEnvNode::CreateNode);
    SetNodeFactory(j4TypeEnvironmentFog, &j4EnvironmentFog::CreateNode);
    // Managed textures take their images from the program's cache.
    SetManagedPixelMaps(&j4TextureCache::Instance());
}
