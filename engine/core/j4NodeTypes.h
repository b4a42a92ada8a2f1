#pragma once
// The node type registry: every node class's type id and type signature (the
// basis of j4Base::IsA), and the factories that make nodes by class name, the
// "NodeType" texts of graph files.
//
// The ids come from one fixed, ordered table of the engine's node classes,
// whatever libraries are linked. The node classes of the engine's other
// libraries fill their factory slots with SetNodeFactory as they are built
// (each library offers one function that fills all of its slots); the game
// calls RegisterAllNodeTypes once before any graph is read.
#include <cstdint>

class j4Base;

// Type ids, fixed by the order in which RegisterAllNodeTypes builds them.
enum j4NodeTypeId : std::uint8_t {
    j4TypeNone = 0,
    j4TypeBase = 1,
    j4TypeMELScript = 2,
    j4TypeHierarchyBase = 3,
    j4TypeShape = 4,
    j4TypeMesh = 5,
    j4TypeSoftBodyMesh = 6,
    j4TypeDeformedMesh = 7,
    j4TypeDeformerNode = 8,
    j4TypeClusterMesh = 9,
    j4TypeAnimVertex = 10,
    j4TypeAnimationCurve = 11,
    j4TypeAnimationManager = 12,
    j4TypeBezierMesh = 13,
    j4TypeBlendMesh = 14,
    j4TypeCamera = 15,
    j4TypeChoice = 16,
    j4TypeClip = 17,
    j4TypeCluster = 18,
    j4TypeCollisionMesh = 19,
    j4TypeColorRamp = 20,
    j4TypeTransform = 21,
    j4TypeConstraint = 22,
    j4TypeCustomNode = 23,
    j4TypeEmitter = 24,
    j4TypeEnvironmentFog = 25,
    j4TypeExpression = 26,
    j4TypeField = 27,
    j4TypeFullTransform = 28,
    j4TypeGeneralAttributes = 29,
    j4TypeGraph = 30,
    j4TypeGraphLoader = 31,
    j4TypeIKHandle = 32,
    j4TypeJoint = 33,
    j4TypeLODGroup = 34,
    j4TypeLight = 35,
    j4TypeParticleShape = 36,
    j4TypePortal = 37,
    j4TypePortalCell = 38,
    j4TypeRBconstraint = 39,
    j4TypeRBcustomConstraint = 40,
    j4TypeRBsolver = 41,
    j4TypeRBtransform = 42,
    j4TypeRamp = 43,
    j4TypeReflectionMesh = 44,
    j4TypeSceneGraph = 45,
    j4TypeSetPVSNode = 46,
    j4TypeShader = 47,
    j4TypeSpecularEnvNode = 48,
    j4TypeTexture = 49,
    j4TypeCollisionBSP = 50,
    j4TypeTrigger = 51,
    j4TypeLast = j4TypeTrigger,
};

// Type signatures: the class's own id, then its ancestors' ids nearest
// first, then zeros.
inline constexpr int kTypeSignatureSize = 6;
using j4TypeSignature = std::uint8_t[kTypeSignatureSize];

// Makes an empty node of one class: constructed, not bound to its attribute
// table, unnamed; null when memory is exhausted. The argument is the
// caller's reading flags, which no factory uses.
using j4NodeFactory = j4Base* (*)(std::uint32_t flags);

// Hands out type ids in the order signatures are first built.
class j4TypeSignatureBuilder {
public:
    // Gives signature its id (the next one) when it has none, then merges the
    // parent's ids into it. False only when they do not fit into six bytes.
    // Building the same pair again changes nothing.
    bool Build(std::uint8_t* signature, const std::uint8_t* parent);

private:
    std::uint8_t counter_ = 0;
};

// The program's type signature of a class of the fixed table; six zero bytes
// until RegisterAllNodeTypes has run (or for an id outside the table).
const std::uint8_t* NodeTypeSignature(std::uint8_t id);
// The class name of a fixed table row, or null.
const char* NodeTypeName(std::uint8_t id);

// BuildTypeSignature on the program's own counter.
bool BuildTypeSignature(std::uint8_t* signature, const std::uint8_t* parent);

// Builds the signatures of every class of the fixed table and registers the
// name of every class whose factory slot is filled. Running it again changes
// nothing.
void RegisterAllNodeTypes();

// Fills the factory slot of a class of the fixed table; once
// RegisterAllNodeTypes has run the name is registered at once. False for an
// id outside the table.
bool SetNodeFactory(std::uint8_t id, j4NodeFactory factory);

// Enters name -> factory; a name already present (compared without regard to
// case) is replaced.
void RegisterNodeType(const char* name, j4NodeFactory factory, std::uint8_t id);
// The factory registered under name (without regard to case), or null.
j4NodeFactory FindNodeFactory(const char* name);
// A new node of the class registered under name, or null.
j4Base* CreateNodeByTypeName(const char* name, std::uint32_t flags);
