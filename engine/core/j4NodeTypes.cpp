/*
 * Gives the classes of a fixed table their type signatures and maps class names to the functions
 * that make nodes. RegisterAllNodeTypes fills the core factory slots, builds the parent chains in
 * a set order so that one counter hands out the table's ids, and enters the names of filled slots.
 * A factory set before that run waits in its slot, and one set afterwards is entered at once. One
 * mutex guards registration and name lookup.
 */
#include "engine/core/j4NodeTypes.h"

#include <strings.h>

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Base.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4Expression.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4MELScript.h"
#include "engine/core/j4Ramp.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "platform/debug.h"

namespace {

// A row's position in kTypes is its type id, and parent is the position of another row. Rows
// therefore cannot be moved without changing the ids in the header.
struct TypeRow {
    const char* name;
    std::uint8_t parent;  // j4TypeNone for the root
};

// The fixed table, by id. j4HierarchyBase and j4DeformerNode are abstract:
// they get ids but no factory.
constexpr std::array<TypeRow, j4TypeLast + 1> kTypes = {{
    {nullptr, j4TypeNone},
    {"j4Base", j4TypeNone},
    {"j4MELScript", j4TypeBase},
    {"j4HierarchyBase", j4TypeBase},
    {"j4Shape", j4TypeHierarchyBase},
    {"j4Mesh", j4TypeShape},
    {"j4SoftBodyMesh", j4TypeMesh},
    {"j4DeformedMesh", j4TypeShape},
    {"j4DeformerNode", j4TypeBase},
    {"j4ClusterMesh", j4TypeDeformerNode},
    {"j4AnimVertex", j4TypeDeformerNode},
    {"j4AnimationCurve", j4TypeBase},
    {"j4AnimationManager", j4TypeBase},
    {"j4BezierMesh", j4TypeMesh},
    {"j4BlendMesh", j4TypeDeformerNode},
    {"j4Camera", j4TypeHierarchyBase},
    {"j4Choice", j4TypeBase},
    {"j4Clip", j4TypeBase},
    {"j4Cluster", j4TypeClusterMesh},
    {"j4CollisionMesh", j4TypeHierarchyBase},
    {"j4ColorRamp", j4TypeBase},
    {"j4Transform", j4TypeHierarchyBase},
    {"j4Constraint", j4TypeTransform},
    {"j4CustomNode", j4TypeHierarchyBase},
    {"j4Emitter", j4TypeTransform},
    {"j4EnvironmentFog", j4TypeTransform},
    {"j4Expression", j4TypeBase},
    {"j4Field", j4TypeTransform},
    {"j4FullTransform", j4TypeTransform},
    {"j4GeneralAttributes", j4TypeBase},
    {"j4Graph", j4TypeHierarchyBase},
    {"j4GraphLoader", j4TypeGraph},
    {"j4IKHandle", j4TypeTransform},
    {"j4Joint", j4TypeTransform},
    {"j4LODGroup", j4TypeTransform},
    {"j4Light", j4TypeShape},
    {"j4ParticleShape", j4TypeShape},
    {"j4Portal", j4TypeHierarchyBase},
    {"j4PortalCell", j4TypeHierarchyBase},
    {"j4RBconstraint", j4TypeTransform},
    {"j4RBcustomConstraint", j4TypeBase},
    {"j4RBsolver", j4TypeBase},
    {"j4RBtransform", j4TypeTransform},
    {"j4Ramp", j4TypeBase},
    {"j4ReflectionMesh", j4TypeMesh},
    {"j4SceneGraph", j4TypeGraph},
    {"j4SetPVSNode", j4TypeHierarchyBase},
    {"j4Shader", j4TypeBase},
    {"j4SpecularEnvNode", j4TypeTransform},
    {"j4Texture", j4TypeBase},
    {"j4CollisionBSP", j4TypeHierarchyBase},
    {"j4Trigger", j4TypeHierarchyBase},
}};

// The concrete classes in the order their chains are built; this order is
// what gives every class the id of the table above.
constexpr std::uint8_t kRegistrationOrder[] = {
    j4TypeMELScript,       j4TypeSoftBodyMesh,     j4TypeDeformedMesh,   j4TypeClusterMesh,
    j4TypeAnimVertex,      j4TypeAnimationCurve,   j4TypeAnimationManager, j4TypeBase,
    j4TypeBezierMesh,      j4TypeBlendMesh,        j4TypeCamera,         j4TypeChoice,
    j4TypeClip,            j4TypeCluster,          j4TypeCollisionMesh,  j4TypeColorRamp,
    j4TypeConstraint,      j4TypeCustomNode,       j4TypeEmitter,        j4TypeEnvironmentFog,
    j4TypeExpression,      j4TypeField,            j4TypeFullTransform,  j4TypeGeneralAttributes,
    j4TypeGraph,           j4TypeGraphLoader,      j4TypeIKHandle,       j4TypeJoint,
    j4TypeLODGroup,        j4TypeLight,            j4TypeMesh,           j4TypeParticleShape,
    j4TypePortal,          j4TypePortalCell,       j4TypeRBconstraint,   j4TypeRBcustomConstraint,
    j4TypeRBsolver,        j4TypeRBtransform,      j4TypeRamp,           j4TypeReflectionMesh,
    j4TypeSceneGraph,      j4TypeSetPVSNode,       j4TypeShader,         j4TypeShape,
    j4TypeSpecularEnvNode, j4TypeTexture,          j4TypeTransform,      j4TypeCollisionBSP,
    j4TypeTrigger,
};

// Names compare without regard to case (as strcasecmp does); a name is
// looked up as it is given, without making a string of it.
struct CaseLess {
    using is_transparent = void;
    // Two names of which neither sorts before the other are one key to the map, so "j4mesh" finds
    // "j4Mesh".
    static int Compare(const char* a, const char* b) { return ::strcasecmp(a, b); }
    bool operator()(const std::string& a, const std::string& b) const { return Compare(a.c_str(), b.c_str()) < 0; }
    bool operator()(const std::string& a, const char* b) const { return Compare(a.c_str(), b) < 0; }
    bool operator()(const char* a, const std::string& b) const { return Compare(a, b.c_str()) < 0; }
};

struct Registration {
    j4NodeFactory factory;
    std::uint8_t id;
};

// The signature rows start as zeros, and a zero first byte means that the class has no id yet. A
// slot can be filled long before its name is in the map; registered tells SetNodeFactory whether
// it must enter the name itself.
struct Registry {
    std::mutex mutex;
    j4TypeSignatureBuilder builder;
    std::uint8_t signatures[j4TypeLast + 1][kTypeSignatureSize] = {};
    j4NodeFactory slots[j4TypeLast + 1] = {};
    std::map<std::string, Registration, CaseLess> factories;
    bool registered = false;
};

// Concurrent first calls still make one registry, as the language guarantees for a function's
// static variable.
Registry& TheRegistry()
{
    // Never destroyed: nodes may be made and released until the very end.
    static Registry* registry = new Registry;
    return *registry;
}

// The caller must already hold r.mutex. Locking it here again would not work, because std::mutex
// is not recursive.
void RegisterLocked(Registry& r, const char* name, j4NodeFactory factory, std::uint8_t id)
{
    // The new entry replaces the old one, spelling included.
    r.factories.erase(name);
    // emplace leaves a key that is present unchanged, hence the erase before it.
    r.factories.emplace(name, Registration{factory, id});
}

// Builds the signatures of a class's chain from the root down.
void BuildChain(Registry& r, std::uint8_t id)
{
    // Holds the class and up to six ancestors, from the class upward. For j4SoftBodyMesh that is
    // 6, 5, 4, 3, 1.
    std::uint8_t chain[kTypeSignatureSize + 1];
    int depth = 0;
    for (std::uint8_t t = id; t != j4TypeNone && depth <= kTypeSignatureSize; t = kTypes[t].parent) {
        chain[depth++] = t;
    }
    // Walks back from the root, so that a parent has its id and its ancestors before a child
    // merges them. With ids 1 and 2 taken, the chain of j4SoftBodyMesh hands out 3, 4, 5 and 6.
    while (depth-- > 0) {
        const std::uint8_t t = chain[depth];
        const std::uint8_t parent = kTypes[t].parent;
        // The root passes its own signature as the parent, which Build takes as nothing to merge.
        r.builder.Build(r.signatures[t], parent == j4TypeNone ? r.signatures[t] : r.signatures[parent]);
        // Catches a table and a registration order that disagree. The mismatch is only reported,
        // and the signature keeps the id the counter gave.
        if (r.signatures[t][0] != t) {
            plat::DebugPrintf("RegisterAllNodeTypes: %s took id %u instead of %u\n", kTypes[t].name,
                              r.signatures[t][0], t);
        }
    }
}

}  // namespace

bool j4TypeSignatureBuilder::Build(std::uint8_t* signature, const std::uint8_t* parent)
{
    if (signature[0] == 0) {
        // Counting up first makes 1 the first id and keeps 0 for "none".
        signature[0] = ++counter_;
    }
    if (!parent || parent == signature) {
        return true;
    }
    // Each parent id goes to the first free byte unless it is there already. Merging {5, 4, 3, 1}
    // into {6} gives {6, 5, 4, 3, 1, 0}, which keeps the nearest ancestor first.
    for (int i = 0; i < kTypeSignatureSize && parent[i] != 0; ++i) {
        int j = 0;
        while (j < kTypeSignatureSize && signature[j] != 0 && signature[j] != parent[i]) {
            ++j;
        }
        // Every byte is taken by other ids. What was merged before this point stays in the
        // signature.
        if (j == kTypeSignatureSize) {
            return false;
        }
        if (signature[j] != parent[i]) {
            signature[j] = parent[i];
        }
    }
    return true;
}

const std::uint8_t* NodeTypeSignature(std::uint8_t id)
{
    Registry& r = TheRegistry();
    // An id outside the table gets row 0, which no chain fills and which stays zero. The pointer
    // remains valid because the registry is not destroyed.
    return r.signatures[id <= j4TypeLast ? id : 0];
}

const char* NodeTypeName(std::uint8_t id)
{
    return id <= j4TypeLast ? kTypes[id].name : nullptr;
}

bool BuildTypeSignature(std::uint8_t* signature, const std::uint8_t* parent)
{
    // Shares the counter with the fixed table. A class from outside the table should therefore be
    // built after RegisterAllNodeTypes, when ids continue at 52; built earlier, it would take 1,
    // the id of j4Base.
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.builder.Build(signature, parent);
}

void RegisterAllNodeTypes()
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // The engine core's own classes.
    r.slots[j4TypeBase] = &j4Base::CreateNode;
    // The core slots are set on every run and replace a factory put there earlier, while the slots
    // of other classes keep what SetNodeFactory stored.
    r.slots[j4TypeExpression] = &j4Expression::CreateNode;
    r.slots[j4TypeAnimationCurve] = &j4AnimationCurve::CreateNode;
    r.slots[j4TypeTransform] = &j4Transform::CreateNode;
    r.slots[j4TypeCamera] = &j4Camera::CreateNode;
    r.slots[j4TypeGraph] = &j4Graph::CreateNode;
    r.slots[j4TypeGraphLoader] = &j4GraphLoader::CreateNode;
    r.slots[j4TypeTexture] = &j4Texture::CreateNode;
    r.slots[j4TypeRamp] = &j4Ramp::CreateNode;
    r.slots[j4TypeAnimationManager] = &j4AnimationManager::CreateNode;
    r.slots[j4TypeMELScript] = &j4MELScript::CreateNode;
    r.slots[j4TypeColorRamp] = &j4ColorRamp::CreateNode;

    BuildChain(r, j4TypeBase);
    for (const std::uint8_t id : kRegistrationOrder) {
        BuildChain(r, id);
        // A class without a factory still has its signature, so its descendants can name it as an
        // ancestor. Only the name is left out, and SetNodeFactory can add it later.
        if (r.slots[id]) {
            RegisterLocked(r, kTypes[id].name, r.slots[id], id);
        }
    }
    r.registered = true;
}

bool SetNodeFactory(std::uint8_t id, j4NodeFactory factory)
{
    if (id == j4TypeNone || id > j4TypeLast) {
        return false;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.slots[id] = factory;
    // A null factory empties the slot and leaves a name entered earlier in the map.
    if (r.registered && factory) {
        RegisterLocked(r, kTypes[id].name, factory, id);
    }
    return true;
}

void RegisterNodeType(const char* name, j4NodeFactory factory, std::uint8_t id)
{
    // A null name cannot become a std::string key.
    if (!name) {
        return;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    RegisterLocked(r, name, factory, id);
}

j4NodeFactory FindNodeFactory(const char* name)
{
    if (!name) {
        return nullptr;
    }
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.factories.find(name);
    return it != r.factories.end() ? it->second.factory : nullptr;
}

j4Base* CreateNodeByTypeName(const char* name, std::uint32_t flags)
{
    // The lock was dropped when FindNodeFactory returned, so the factory may itself use the
    // registry without blocking on the mutex.
    const j4NodeFactory factory = FindNodeFactory(name);
    return factory ? factory(flags) : nullptr;
}
