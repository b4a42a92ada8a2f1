/*
 * Connects node type ids to the functions that create the nodes, so that graph reading can build
 * rendering nodes by type. Besides the factories it installs the hooks of the light class, the
 * shared texture cache as the source of managed images, and the reader of PVS set records.
 */
#include "engine/render/j4RenderNodeTypes.h"

#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/render/j4BezierMesh.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4ClusterMesh.h"
#include "engine/render/j4CollisionBSP.h"
#include "engine/render/j4CollisionMesh.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4EnvironmentFog.h"
#include "engine/render/j4GeneralAttributes.h"
#include "engine/render/j4LODGroup.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4PVSTree.h"
#include "engine/render/j4Portal.h"
#include "engine/render/j4PortalCell.h"
#include "engine/render/j4ReflectionMesh.h"
#include "engine/render/j4SceneGraph.h"
#include "engine/render/j4SetPVSNode.h"
#include "engine/render/j4Shader.h"
#include "engine/render/j4SoftBodyMesh.h"
#include "engine/render/j4SpecularEnvNode.h"
#include "engine/render/j4TextureCache.h"
#include "engine/render/j4VertexAnimation.h"

// The slots take plain function pointers, so each CreateNode named here can be called without an
// object. A new node class needs its own line, and the id and the class must be paired with care:
// the functions share one pointer type, so a swapped pair would still compile and create the wrong
// node.
void RegisterRenderNodeTypes()
{
    SetNodeFactory(j4TypeGeneralAttributes, &j4GeneralAttributes::CreateNode);
    SetNodeFactory(j4TypeShader, &j4Shader::CreateNode);
    SetNodeFactory(j4TypeShape, &j4Shape::CreateNode);
    SetNodeFactory(j4TypeMesh, &j4Mesh::CreateNode);
    SetNodeFactory(j4TypeLight, &j4Light::CreateNode);
    SetNodeFactory(j4TypeSceneGraph, &j4SceneGraph::CreateNode);
    // Called on the class itself, so no light node has to exist yet.
    j4Light::InstallHooks();
    SetNodeFactory(j4TypeSpecularEnvNode, &j4SpecularEnvNode::CreateNode);
    SetNodeFactory(j4TypeEnvironmentFog, &j4EnvironmentFog::CreateNode);
    // Managed textures take their images from the program's cache.
    SetManagedPixelMaps(&j4TextureCache::Instance());
    SetNodeFactory(j4TypeLODGroup, &j4LODGroup::CreateNode);
    SetNodeFactory(j4TypePortal, &j4Portal::CreateNode);
    SetNodeFactory(j4TypePortalCell, &j4PortalCell::CreateNode);
    SetNodeFactory(j4TypeSetPVSNode, &j4SetPVSNode::CreateNode);
    // Passed as a function pointer, so the code that calls it need not know the j4PVSTree class.
    SetPVSReader(&j4PVSTree::ReadSetRecord);
    SetNodeFactory(j4TypeBezierMesh, &j4BezierMesh::CreateNode);
    SetNodeFactory(j4TypeSoftBodyMesh, &j4SoftBodyMesh::CreateNode);
    SetNodeFactory(j4TypeDeformedMesh, &j4DeformedMesh::CreateNode);
    SetNodeFactory(j4TypeBlendMesh, &j4BlendMesh::CreateNode);
    SetNodeFactory(j4TypeAnimVertex, &j4AnimVertex::CreateNode);
    SetNodeFactory(j4TypeClusterMesh, &j4ClusterMesh::CreateNode);
    SetNodeFactory(j4TypeCluster, &j4Cluster::CreateNode);
    SetNodeFactory(j4TypeReflectionMesh, &j4ReflectionMesh::CreateNode);
    SetNodeFactory(j4TypeCollisionMesh, &j4CollisionMesh::CreateNode);
    SetNodeFactory(j4TypeCollisionBSP, &j4CollisionBSP::CreateNode);
}
