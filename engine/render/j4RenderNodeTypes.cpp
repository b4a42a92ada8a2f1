#include "engine/render/j4RenderNodeTypes.h"

#include "engine/core/j4NodeTypes.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4ClusterMesh.h"
#include "engine/render/j4GeneralAttributes.h"
#include "engine/render/j4VertexAnimation.h"

void RegisterRenderNodeTypes()
{
    SetNodeFactory(j4TypeGeneralAttributes, &j4GeneralAttributes::CreateNode);
    SetNodeFactory(j4TypeBlendMesh, &j4BlendMesh::CreateNode);
    SetNodeFactory(j4TypeAnimVertex, &j4AnimVertex::CreateNode);
    SetNodeFactory(j4TypeClusterMesh, &j4ClusterMesh::CreateNode);
    SetNodeFactory(j4TypeCluster, &j4Cluster::CreateNode);
}
