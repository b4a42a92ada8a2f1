/*
 * Binds the bull's scene nodes and decides, frame by frame, what the bull does next. Load binds
 * the nodes and then builds the event subject, the AI and the blackboard; the setters supply
 * torero, clock, stats, target and place, and each finished step clears its bit in setupMask_.
 * Frame asks Move for a code, writes it with the time step into the blackboard and sends the
 * blackboard out as an event. Move chooses from the stats, the registered targets, the gate watch
 * and the requests left by SelectTarget and AdvanceTercio. Reset starts the bull again on the same
 * nodes, while Unload also gives the nodes up.
 */
#include "game/bull/GBull.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FastTrig.h"
#include "engine/core/Intersect.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshCollision.h"
#include "engine/render/j4Shader.h"
#include "framework/GBaseTime.h"
#include "framework/GSubject.h"
#include "game/bull/GBullAI.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Texture.h"
#include "game/torero/GBanderillas.h"
#include "platform/debug.h"

namespace {

constexpr float kPi = 3.14159265f;
// The order fixes the foot index: entry i is paired with SmokeEmitter i in BindNodes and is what
// GetFootprintNode(i) returns.
constexpr const char* kFootprints[4] = {"Footprint_BL", "Footprint_BR", "Footprint_FL", "Footprint_FR"};
// Load needs all six as blend meshes, but ApplyComplexion puts weights into the first five only,
// so the order matters.
constexpr const char* kComplexion[6] = {"Complexion_610",  "Complexion_912",  "Complexion_1160",
                                        "Complexion_1436", "Complexion_1718", "Complexion_16"};

// A checked cast: null in or a node of another type gives null out, so the result of a search can
// be passed straight in and tested once.
j4Transform* AsTransform(j4Base* node)
{
    return node != nullptr && node->IsA(j4TypeTransform) ? static_cast<j4Transform*>(node) : nullptr;
}

j4HierarchyBase* AsHierarchy(j4Base* node)
{
    return node != nullptr && node->IsA(j4TypeHierarchyBase) ? static_cast<j4HierarchyBase*>(node) : nullptr;
}

j4BlendMesh* AsBlend(j4Base* node)
{
    return node != nullptr && node->IsA(j4TypeBlendMesh) ? static_cast<j4BlendMesh*>(node) : nullptr;
}

// Accepts null, so a node's parent can be passed without a test.
void Hide(j4HierarchyBase* node)
{
    if (node != nullptr) {
        node->Visible = 0;
    }
}

// The position from the matrix's translation with the height dropped, so distances between two
// results are horizontal.
Vector3D Ground(const Matrix4D& m)
{
    return {m.m[12], 0.0f, m.m[14]};
}

// The matrix's third axis laid flat. It is not normalised and may have zero length, so callers
// divide by its length or test it first.
Vector3D GroundHeading(const Matrix4D& m)
{
    return {m.m[8], 0.0f, m.m[10]};
}

// The copy of weights into a blend node, refused when the list is longer.
void Weigh(j4Base* node, const std::vector<float>& weights, const char* what)
{
    j4BlendMesh* blend = AsBlend(node);
    if (blend == nullptr || blend->WeightArray == nullptr) {
        return;
    }
    // Copying a longer list would write past the end of the weight array, so it is refused whole.
    // A shorter one is accepted and leaves the remaining weights as they were.
    if (static_cast<std::int32_t>(weights.size()) > blend->WeightCount()) {
        plat::DebugPrintf("GBull: %zu %s weights for %d blend targets\n", weights.size(), what, blend->WeightCount());
        return;
    }
    std::copy(weights.begin(), weights.end(), blend->WeightArray);
}

// The mesh to test segments against: the original mesh under a deformed one, or the node itself
// when it is a plain mesh. Anything else gives null.
j4Mesh* BoardsMesh(j4HierarchyBase* child)
{
    if (child == nullptr) {
        return nullptr;
    }
    if (child->IsA(j4TypeDeformedMesh)) {
        return static_cast<j4DeformedMesh*>(child)->GetOriginalMesh();
    }
    return child->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(child) : nullptr;
}

}  // namespace

// The generator is kept by pointer and also handed to the context, so it must outlive the bull.
GBull::GBull(plat::Rand15Generator& random) : random_(&random), context_(random) {}

// ReleaseAll still touches scene nodes and the shadow graph, so the scene must be alive here
// unless Unload ran before; after Unload those parts have nothing left to do.
GBull::~GBull()
{
    ReleaseAll();
}

// ---------------------------------------------------------------- loading

bool GBull::Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group)
{
    loadError_.clear();
    if (scene == nullptr) {
        return false;
    }
    // A group passed in wins over the name. The steps group is looked up by its fixed name in
    // either case.
    group_ = group != nullptr ? group : (groupName != nullptr ? scene->FindNode(groupName) : nullptr);
    steps_ = scene->FindNode("BULLSTEPS");
    if (group_ == nullptr || steps_ == nullptr) {
        plat::DebugPrintf("GBull: no group \"%s\" or no \"BULLSTEPS\"\n", groupName != nullptr ? groupName : "");
        group_ = steps_ = nullptr;
        return false;
    }
    // The order matters: BindNodes makes the animation controller that the AI and the blackboard
    // take, and RegisterEventIds makes the subject that the blackboard's events are built on. The
    // first failure stops the chain.
    if (BindNodes(scene, groupName, group) && RegisterEventIds() && CreateAI() && CreateBlackboard()) {
        return true;
    }
    const std::string error = loadError_;
    // A half-done load is undone as a whole: smoke nodes go back to their groups, the node
    // pointers become null and the mask returns to kSetupMask.
    Unload();
    loadError_ = error;
    return false;
}

bool GBull::BindNodes(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group)
{
    j4Graph* root = group != nullptr && group->IsA(j4TypeGraph) ? static_cast<j4Graph*>(group) : nullptr;
    // Three ways to search: inside the given group when it is a graph, without a group name when
    // the given group is something else, and by group name when none was given.
    const auto find = [&](const char* name) -> j4Base* {
        if (root != nullptr) {
            return scene->FindNodeInGroup(name, nullptr, root);
        }
        return scene->FindNodeInGroup(name, group != nullptr ? nullptr : groupName);
    };
    // Keeps the message for loadError_, logs it and returns false, so a failed check can leave in
    // one statement.
    const auto fail = [&](const char* message) {
        loadError_ = message;
        plat::DebugPrintf("GBull: %s\n", message);
        return false;
    };

    // Main group.
    j4Base* character = find("Bull_Character");
    bodySource_ = find("Bull_Shape1132_Orig");
    muzzle_ = AsTransform(find("Bull_hocico"));
    bull_ = AsTransform(find("Bull"));
    neck_ = AsTransform(find("Rotate_Cuello"));
    shoulders_ = AsTransform(find("Bull_hombros"));
    head_ = AsTransform(find("Bull_cabeza"));
    back_ = AsTransform(find("Bull_espalda01"));
    surface_ = AsHierarchy(find("Bull_Surface"));
    hips_ = AsTransform(find("Bull_cadera"));
    banderillasShape_ = AsTransform(find("Banderillas_TargetShape"));
    shadowBody_ = AsHierarchy(find("Bull_370"));
    horns_ = AsTransform(find("Cuernos"));
    collisionBox_ = AsTransform(find("Collision_Box"));
    camera_ = AsTransform(find("Camera_Bull"));
    j4Transform* feet[4];
    bool feetFound = true;
    for (int i = 0; i < 4; ++i) {
        feet[i] = AsTransform(find(kFootprints[i]));
        feetFound = feetFound && feet[i] != nullptr;
    }
    j4Base* smoke[4];
    for (int i = 0; i < 4; ++i) {
        const std::string name = "SmokeEmitter" + std::to_string(i);
        // The smoke belongs to the steps group, not the bull's. A missing one does not fail the
        // load; it is dealt with foot by foot further down.
        smoke[i] = scene->FindGroupMember(name.c_str(), "BULLSTEPS");
    }
    if (character == nullptr || !character->IsA(j4TypeAnimationManager) || bodySource_ == nullptr ||
        muzzle_ == nullptr || bull_ == nullptr || neck_ == nullptr || shoulders_ == nullptr || head_ == nullptr ||
        back_ == nullptr || surface_ == nullptr || hips_ == nullptr || banderillasShape_ == nullptr ||
        shadowBody_ == nullptr || horns_ == nullptr || collisionBox_ == nullptr || camera_ == nullptr || !feetFound) {
        return fail("Node not found");
    }
    Hide(collisionBox_);
    // The parent is hidden but still in use: GetBanderillasTarget returns it.
    Hide(banderillasShape_->pParent);

    // Blend shapes.
    hornBlend_ = find("Cuernos_Config_206");
    // Lists are emptied before they are filled, so a repeated load does not add a second set of
    // nodes.
    complexion_.clear();
    for (const char* name : kComplexion) {
        complexion_.push_back(find(name));
    }
    if (AsBlend(hornBlend_) == nullptr ||
        std::any_of(complexion_.begin(), complexion_.end(), [](j4Base* n) { return AsBlend(n) == nullptr; })) {
        return fail("Blend Shapes not found");
    }

    // Banderillas and the sword.
    banderillas_.clear();
    for (int i = 1; i <= 10; ++i) {
        // Names count from 1 and the list from 0, so Banderilla_1 is banderillas_[0]. A missing
        // node is stored as null and found by the search below.
        banderillas_.push_back(AsTransform(find(("Banderilla_" + std::to_string(i)).c_str())));
    }
    sword_ = AsTransform(find("Espada"));
    if (sword_ == nullptr || std::find(banderillas_.begin(), banderillas_.end(), nullptr) != banderillas_.end()) {
        return fail("Banderillas not found");
    }
    for (j4Transform* b : banderillas_) {
        Hide(b);
    }
    Hide(sword_);

    // Invalid collision shapes.
    noCollision_.clear();
    for (int i = 1; i <= 3; ++i) {
        noCollision_.push_back(AsTransform(find(("NoCollisionShape" + std::to_string(i)).c_str())));
    }
    if (std::find(noCollision_.begin(), noCollision_.end(), nullptr) != noCollision_.end()) {
        return fail("Invalid Collision Shapes not found");
    }
    for (j4Transform* n : noCollision_) {
        Hide(n);
    }

    collisionBoxObject_ = std::make_unique<GJ4ObjBase>(collisionBox_);
    hornsObject_ = std::make_unique<GJ4ObjBase>(horns_);

    // Second-chance boxes.
    secondChance_.clear();
    for (int i = 1; i <= 6; ++i) {
        secondChance_.push_back(AsTransform(find(("PorsinocollisionShape" + std::to_string(i)).c_str())));
    }
    if (std::find(secondChance_.begin(), secondChance_.end(), nullptr) != secondChance_.end()) {
        return fail("Second-chance collisions boxes not found");
    }
    for (j4Transform* n : secondChance_) {
        // Here the parent is hidden, not the box itself, unlike the shapes above.
        Hide(n->pParent);
    }

    // Footprints: each foot takes the working child of its smoke group.
    j4HierarchyBase* first = AsHierarchy(smoke[0]);
    // Which child of a smoke group to use is decided once, from the first group, and applied to
    // all four feet: child 0 when it is a LOD group, otherwise child 1. With no first group the
    // index is 1.
    const int working = first != nullptr && first->GetChild(0) != nullptr && first->GetChild(0)->IsA(j4TypeLODGroup)
                            ? 0
                            : 1;
    GJ4ShadowSceneGraph* graph = scene->graph;
    // Remembers as 1 or 0 whether the particle pass was on in the graph's mask at load time;
    // without a graph it is 0.
    const std::uint8_t sceneFlag = graph != nullptr && (graph->passMask & GJ4ShadowSceneGraph::kParticlePass) != 0;
    for (int i = 0; i < 4; ++i) {
        GBullFootprint& foot = footprints_[static_cast<std::size_t>(i)];
        foot = GBullFootprint{};
        foot.footprint = feet[i];
        foot.sceneShadowFlag = sceneFlag;
        j4HierarchyBase* smokeGroup = AsHierarchy(smoke[i]);
        j4HierarchyBase* child = smokeGroup != nullptr ? smokeGroup->GetChild(working) : nullptr;
        if (child == nullptr) {
            plat::DebugPrintf("GBull: no smoke for %s\n", kFootprints[i]);  // that foot raises no dust
            continue;
        }
        foot.smokeGroup = smokeGroup;
        foot.emitter = child;
        // The extra reference keeps the child alive between leaving the smoke group and joining
        // the foot, when the group may have held the last one. ReleaseAll does the same on the way
        // back.
        child->AddRef();
        smokeGroup->RemoveChild(child);
        feet[i]->AddChild(child);
        child->Release();
        if (child->IsA(j4TypeEmitter)) {
            j4Emitter* emitter = static_cast<j4Emitter*>(child);
            // Rate and speed are saved before the rate is set to 0, so the foot starts without
            // dust and ReleaseAll can put the scene's own values back.
            foot.savedRate = emitter->Rate;
            foot.savedSpeed = emitter->Speed;
            emitter->Rate = 0.0f;
            if (j4ParticleShape* shape = emitter->GetParticleShape()) {
                // Drops the particles the shape already holds; a zero rate alone would only stop
                // new ones.
                shape->Count = 0;
            }
        }
    }
    // Tells ReleaseAll that there are smoke nodes to move back. A load that failed before this
    // point has moved none.
    footprintsMade_ = true;

    // The animation controller.
    anim_ = std::make_unique<GJ4AnimController>(static_cast<j4AnimationManager*>(character), bull_);
    anim_->GetManager()->DeactivateAllClips();
    anim_->ResetClipProgress();
    setupMask_ &= ~0x2u;

    // Shadows.
    shadowGraph_ = graph;
    if (graph != nullptr) {
        // Casters and anchors are parallel lists, matched by index, so one must never grow without
        // the other.
        const auto add = [graph](j4HierarchyBase* caster, j4HierarchyBase* anchor) {
            graph->casters.push_back(caster);
            graph->anchors.push_back(anchor);
        };
        // The body's shadow is anchored to the bull's transform, while horns and banderillas
        // anchor their own. ReleaseAll has to name the same pairs to remove them.
        add(shadowBody_, bull_);
        add(horns_, horns_);
        for (j4Transform* b : banderillas_) {
            add(b, b);
        }
    }
    return true;
}

// Makes a new subject and registers the ids on it. It has to run before CreateBlackboard, which
// passes the subject to the blackboard and to the two side events.
bool GBull::RegisterEventIds()
{
    subject_ = std::make_unique<GSubject>();
    for (std::uint32_t id : {0x8000001u, 0x8000005u, 0x8000006u, 0x8000008u, 0x8000002u, 0x8000003u, 0x8000004u,
                             0x8000007u, 0x8000009u, 0x800000Au, 0x400000u, 0x400001u, 0x400008u, 0x400007u,
                             0x400006u, 0x400009u, 0x40000Au, 0x40000Bu, 0x800000u, 0x800001u, 0x800002u, 0x800003u,
                             0x800004u, 0x800005u, 0x400002u, 0x400003u, 0x400004u, 0x400005u}) {
        subject_->RegisterEvent(id);
    }
    setupMask_ &= ~0x4u;
    return true;
}

// On a fresh load context_.event is still null at this point, since the blackboard comes after the
// AI. Nothing run from here may count on it.
bool GBull::CreateAI()
{
    ai_ = std::make_unique<GBullAI>(anim_.get(), context_);
    ai_->SubscribeEvents();
    setupMask_ &= ~0x8u;
    return true;
}

// Fills the one event object that Frame sends each time, so whoever receives it finds nodes, stats
// and requests in one place.
bool GBull::CreateBlackboard()
{
    blackboard_ = std::make_unique<GBullEvent>(anim_.get(), subject_.get(), BULL_MOVE);
    GBullEvent& b = *blackboard_;
    b.bull = bull_;
    b.neck = neck_;
    b.shoulders = shoulders_;
    b.head = head_;
    b.back = back_;
    b.banderillas = banderillas_;
    b.invalidCollisionShapes = noCollision_;
    b.secondChanceBoxes = secondChance_;
    b.complexion = complexion_;
    b.sword = sword_;
    b.killRequest = 0;
    b.horns = horns_;
    b.collisionBox = collisionBox_;
    b.hornMesh = horns_->GetChild(0);
    b.banderillasTargetShape = banderillasShape_;
    // A pointer into this object's own array, so the blackboard must not outlive the bull.
    b.footprints = footprints_.data();
    // Torero and stats may still be null here. SetTorero and CreateStats write to the blackboard
    // again when called later, so they can come before or after Load.
    b.torero = torero_;
    b.stats = stats_.get();
    b.context = &context_;
    b.SetCode(BULL_MOVE);
    lastCode_ = BULL_MOVE;
    // Both side events start with id 0; the sender sets the real id just before sending, as Move
    // does at the gate.
    fightEvent_ = std::make_unique<GBullBullFightEvent>(subject_.get(), 0);
    picadorEvent_ = std::make_unique<GBullPicadorEvent>(subject_.get(), 0);
    b.fightEvent = fightEvent_.get();
    b.picadorEvent = picadorEvent_.get();
    context_.event = blackboard_.get();
    setupMask_ &= ~0x10u;
    return true;
}

// Frees what the bull made and gives borrowed scene nodes back. Pointers are cleared and flags
// lowered along the way, so a second call finds nothing to do.
void GBull::ReleaseAll()
{
    if (shadowGraph_ != nullptr) {
        shadowGraph_->RemoveShadow(shadowBody_, bull_);
        shadowGraph_->RemoveShadow(horns_, horns_);
        for (j4Transform* b : banderillas_) {
            shadowGraph_->RemoveShadow(b, b);
        }
        shadowGraph_ = nullptr;
    }
    ai_.reset();  // its state's OnExit may read the blackboard
    context_.event = nullptr;
    context_.ai = nullptr;
    stats_.reset();
    anim_.reset();
    // The blackboard goes before the side events and the subject it points to.
    blackboard_.reset();
    fightEvent_.reset();
    picadorEvent_.reset();
    subject_.reset();
    collisionBoxObject_.reset();
    hornsObject_.reset();
    if (footprintsMade_) {
        for (GBullFootprint& foot : footprints_) {
            j4HierarchyBase* child = AsHierarchy(foot.emitter);
            // The child returns to its group only when all three nodes are known. Rate and speed
            // are restored separately below, for emitters only.
            if (child != nullptr && foot.smokeGroup != nullptr && foot.footprint != nullptr) {
                child->AddRef();
                foot.footprint->RemoveChild(child);
                foot.smokeGroup->AddChild(child);
                child->Release();
            }
            if (foot.emitter != nullptr && foot.emitter->IsA(j4TypeEmitter)) {
                static_cast<j4Emitter*>(foot.emitter)->Rate = foot.savedRate;
                static_cast<j4Emitter*>(foot.emitter)->Speed = foot.savedSpeed;
            }
            foot = GBullFootprint{};
        }
        footprintsMade_ = false;
    }
    decisionClock_.reset();
    frameClock_.reset();
    targets_.clear();
}

// Releases, then forgets the nodes and all registered targets, obstacles and collision objects.
// With the mask back at kSetupMask, the set-up steps have to be run again after the next Load.
void GBull::Unload()
{
    ReleaseAll();
    sand_ = nullptr;
    group_ = steps_ = nullptr;
    bull_ = neck_ = shoulders_ = muzzle_ = head_ = hips_ = back_ = nullptr;
    banderillas_.clear();
    noCollision_.clear();
    secondChance_.clear();
    complexion_.clear();
    sword_ = banderillasShape_ = camera_ = horns_ = collisionBox_ = nullptr;
    surface_ = shadowBody_ = nullptr;
    hornBlend_ = bodySource_ = nullptr;
    toreroTarget_ = nullptr;
    torero_ = nullptr;
    sound_ = nullptr;
    neckTimer_ = 0.0f;
    targetChanged_ = killFlag_ = 0;
    currentKind_ = previousKind_ = 0;
    lastCode_ = 0;
    frames_ = 0;
    timeScale_ = 1.0f;
    setupMask_ = kSetupMask;
    active_ = 0;
    movementAllowed_ = 1;
    statsInitialised_ = 0;
    obstacles_.clear();
    collisions_.clear();
    gate_ = nullptr;
    gateWatch_ = 0;
    placement_ = nullptr;
}

// -------------------------------------------------------------- set-up steps

bool GBull::AddObstacle(GJ4ObjBase* object)
{
    // A missing object or node is logged and ignored, yet still answers true, so the result does
    // not show whether anything was added.
    if (object == nullptr || object->GetNode() == nullptr) {
        plat::DebugPrintf("GBull: AddObstacle without a node\n");
        return true;
    }
    if (obstacles_.empty()) {
        setupMask_ &= ~0x100u;
    }
    // Order counts: IsNearBoards and IsGateAhead look only at the first obstacle, so the ring's
    // boards must be added first.
    obstacles_.push_back(object->GetNode());
    return true;
}

void GBull::SetSoundManager(GSoundManager* manager)
{
    sound_ = manager;
    // Null is stored like any other value but does not mark the step as done. SetTorero, SetClock
    // and SetTimer follow the same rule.
    if (manager != nullptr) {
        setupMask_ &= ~0x400u;
    }
}

void GBull::SetTorero(GInterfaceTorero* torero)
{
    torero_ = torero;
    if (blackboard_ != nullptr) {
        blackboard_->torero = torero;
    }
    if (torero != nullptr) {
        setupMask_ &= ~0x200u;
    }
}

void GBull::SetClipDirectory(const char* folder)
{
    // Before Load there is no controller, and the folder is then dropped, not kept for later.
    if (anim_ != nullptr) {
        anim_->SetClipDirectory(folder);
    }
}

void GBull::SetClock(GBaseTime* clock)
{
    baseClock_ = clock;
    if (clock != nullptr) {
        setupMask_ &= ~0x800u;
    }
}

void GBull::SetTimer(GTimer* timer)
{
    timer_ = timer;
    if (timer != nullptr) {
        setupMask_ &= ~0x1000u;
    }
}

bool GBull::SetRingCategory(int ringCategory, j4Transform* sand)
{
    sand_ = sand;
    return CreateStats(ringCategory);
}

bool GBull::CreateStats(int ringCategory)
{
    // Built aside first: if the category yields no stats, the old ones stay in use and the mask is
    // unchanged.
    std::unique_ptr<GBullStats> stats = GBullStats::Create(ringCategory, *random_);
    if (stats == nullptr) {
        return false;
    }
    stats_ = std::move(stats);
    if (blackboard_ != nullptr) {
        // The move above freed the old stats, so the blackboard's pointer must be renewed at once.
        blackboard_->stats = stats_.get();
    }
    // Init is put off until GetWeight or the first Frame, whichever comes first, so a weight
    // fraction set by ApplyComplexion in between still counts.
    statsInitialised_ = 0;
    setupMask_ &= ~0x20u;
    return true;
}

void GBull::ApplyHornWeights(const std::vector<float>& weights)
{
    Weigh(hornBlend_, weights, "horn");
}

void GBull::ApplyComplexion(const std::vector<float>& weights)
{
    for (std::size_t i = 0; i < 5 && i < complexion_.size(); ++i) {
        Weigh(complexion_[i], weights, "complexion");
    }
    if (weights.size() == 2) {
        // Two weights become one fraction from 0 to 1: {1, 0} gives 1, {0, 1} gives 0, and {0.2,
        // 0.8} gives (0.2 + 1 - 0.8) / 2 = 0.2.
        const float f = (weights[0] + 1.0f - weights[1]) * 0.5f;
        // A weight that is not a number leaves the middle of the ring's range.
        weightFraction_ = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.5f;
    }
}

void GBull::SetSkinTexture(GJ4Texture* texture)
{
    skin_ = texture;
    if (texture == nullptr || bodySource_ == nullptr || !bodySource_->IsA(j4TypeMesh)) {
        return;
    }
    j4Mesh* mesh = static_cast<j4Mesh*>(bodySource_);
    if (mesh->Shaders.empty() || mesh->Shaders[0].Get() == nullptr ||
        !mesh->Shaders[0].Get()->IsA(j4TypeShader)) {
        return;
    }
    j4Shader* shader = static_cast<j4Shader*>(mesh->Shaders[0].Get());
    // Only a texture already present is replaced, and only in the first map; a shader without one
    // is left alone.
    if (shader->TextureMaps.empty() || shader->TextureMaps.begin()->second.Texture.Get() == nullptr) {
        return;
    }
    shader->TextureMaps.begin()->second.Texture.Assign(texture);
}

bool GBull::AddCollisionObject(GJ4ObjBase* object, int category)
{
    if (object == nullptr || object->GetNode() == nullptr) {
        return false;
    }
    // Objects of categories 10 and 30 start enabled, those of any other category start disabled.
    const std::uint8_t enabled = (category == 10 || category == 30) ? 1 : 0;
    for (GBullCollisionRecord& record : collisions_) {
        // There is one record per category; further objects of the same category join its list.
        if (record.category == static_cast<std::uint32_t>(category)) {
            record.objects.push_back({object->GetNode(), enabled});
            return true;
        }
    }
    collisions_.push_back({static_cast<std::uint32_t>(category), {{object->GetNode(), enabled}}});
    return true;
}

// Returns the first object added under the category, enabled or not, or null when there is none.
j4HierarchyBase* GBull::FindCollisionNode(int category)
{
    for (const GBullCollisionRecord& record : collisions_) {
        if (record.category == static_cast<std::uint32_t>(category) && !record.objects.empty()) {
            return record.objects.front().node;
        }
    }
    return nullptr;
}

bool GBull::RegisterTarget(GJ4ObjBase* body, GJ4ObjBase* lure, int kind)
{
    if (body == nullptr || lure == nullptr || body->GetNode() == nullptr || lure->GetNode() == nullptr) {
        return false;
    }
    // The map is ordered, so rbegin is the highest kind. The first target registered as 3 stays 3,
    // a second becomes 4, and a third also becomes 4 and is refused by emplace.
    if (kind == 3 && !targets_.empty() && targets_.rbegin()->first >= 3) {
        kind = 4;
    }
    // Kind 1 may be registered again with another lure, compared by node id: the old entry is
    // erased to make room. With the same lure it stays, and the call ends in false.
    if (kind == 1) {
        const auto it = targets_.find(1);
        if (it != targets_.end() &&
            (it->second.lure == nullptr || it->second.lure->NodeID != lure->GetNode()->NodeID)) {
            targets_.erase(it);
        }
    }
    if (!targets_.emplace(kind, GBullTarget{body->GetNode(), lure->GetNode(), 1}).second) {
        return false;
    }
    // Kind 1 is the default target, so it goes to the blackboard at once, without waiting for Move
    // to pick it.
    if (kind == 1) {
        toreroTarget_ = body->GetNode();
        if (blackboard_ != nullptr) {
            blackboard_->targetBody = body->GetNode();
            blackboard_->targetLure = lure->GetNode();
            blackboard_->targetKind = 1;
            blackboard_->toreroNode = body->GetNode();
        }
        setupMask_ &= ~0x80u;
    }
    return true;
}

void GBull::TargetIntoBlackboard(int kind)
{
    // For a kind never registered, the index operator adds an empty record; CanSeeTarget's null
    // test covers that case.
    GBullTarget& target = targets_[kind];
    if (blackboard_ != nullptr) {
        blackboard_->targetBody = target.body;
        blackboard_->targetLure = target.lure;
        blackboard_->targetKind = static_cast<std::uint32_t>(kind);
    }
}

// Goes one phase on, with 2 as the last: 0 to 1 sets the attack distance base to 6, 1 to 2 sets it
// to 5. The rest runs in phase 2 as well.
void GBull::AdvanceTercio()
{
    if (stats_ != nullptr && stats_->phase < 2) {
        ++stats_->phase;
        if (stats_->phase == 1) {
            stats_->attackDistanceBase = 6.0f;
        } else if (stats_->phase == 2) {
            stats_->attackDistanceBase = 5.0f;
        }
        stats_->seriesCount = 1;
        stats_->passesInSeries = 1;
    }
    // From here FindTarget no longer picks the torero by itself; a target must come through
    // SelectTarget.
    movementAllowed_ = 0;
    TargetIntoBlackboard(1);
    // Picked up by Move, which breaks off what the bull is doing when it has no target in that
    // frame.
    tercioAdvanced_ = 1;
}

bool GBull::PlaceAt(j4Transform* node)
{
    if (!NodesBound()) {
        return false;
    }
    // Once the bull is loaded the call succeeds without moving it; placing is a set-up step only.
    if (IsLoaded()) {
        return true;
    }
    if (node == nullptr) {
        return false;
    }
    bull_->SetTranslate(node->Translate);
    bull_->SetRotate(node->Rotate);
    // Reset puts the bull back at this node, so the node must stay alive until Unload.
    placement_ = node;
    setupMask_ &= ~0x40u;
    return true;
}

void GBull::SetVisible(bool visible)
{
    if (!NodesBound()) {
        return;
    }
    const std::int32_t v = visible ? 1 : 0;
    bull_->Visible = v;
    surface_->Visible = v;
    shadowBody_->Visible = v;
    horns_->Visible = v;
    // Hiding covers the banderillas too, but showing does not bring them back, since those not yet
    // placed have to stay hidden.
    if (!visible) {
        for (j4Transform* b : banderillas_) {
            b->Visible = 0;
        }
    }
}

float GBull::GetWeight() const
{
    // Answers 0 while any set-up step is open.
    if (setupMask_ != 0 || stats_ == nullptr) {
        return 0.0f;
    }
    // The same late Init as in Frame. The shared flag makes sure it runs once for a set of stats.
    if (statsInitialised_ == 0) {
        stats_->Init(weightFraction_, level_);
        statsInitialised_ = 1;
    }
    return stats_->weight;
}

bool GBull::RequestFixedMoveNow()
{
    if (IsLoaded()) {
        fixedMoveRequest_ = 1;
        blackboard_->fixedMoveRequest = 1;
    }
    return IsLoaded();
}

j4Transform* GBull::GetFootprintNode(int index)
{
    if (setupMask_ == 0 || index < 0 || index > 3) {
        return nullptr;
    }
    return footprints_[static_cast<std::size_t>(index)].footprint;
}

void GBull::SetBanderillasTargets(GTrasto* tool)
{
    if (blackboard_ == nullptr) {
        return;
    }
    // Emptied before the tool is looked at, so a null, unloaded or different tool leaves no
    // targets from an earlier call.
    blackboard_->banderillasTargets.clear();
    auto* banderillas = dynamic_cast<GBanderillas*>(tool);
    if (banderillas == nullptr || !banderillas->IsLoaded()) {
        plat::DebugPrintf("GBull::SetBanderillasTargets: no loaded banderillas\n");
        return;
    }
    for (int part = 0; part < 2; ++part) {
        GJ4ObjBase* object = banderillas->GetPart(part);
        if (object != nullptr && object->GetNode() != nullptr) {
            blackboard_->banderillasTargets.push_back(object->GetNode());
        }
    }
}

j4Transform* GBull::GetBanderillasTarget()
{
    return banderillasShape_ != nullptr ? AsTransform(banderillasShape_->pParent) : nullptr;
}

bool GBull::SetGate(j4Base* gate)
{
    gate_ = gate;
    const bool inside = IsGateAhead();
    // The watch is needed only if the bull is not yet inside. Move then sends BULL_FIGHT_AT_GATE
    // once, when IsGateAhead first becomes true.
    gateWatch_ = inside ? 0 : 1;
    return inside;
}

bool GBull::SetFrozen(bool frozen)
{
    if (IsLoaded()) {
        frozen_ = frozen ? 1 : 0;
        // Both graphs stop together, the bull's and that of its steps. Frame keeps being called
        // meanwhile and only reads its clocks.
        for (j4Base* node : {group_, steps_}) {
            if (node != nullptr && node->IsA(j4TypeGraph)) {
                static_cast<j4Graph*>(node)->Frozen = frozen;
            }
        }
    }
    return IsLoaded();
}

void GBull::DisableMovement()
{
    movementAllowed_ = 0;
    if (stats_ != nullptr) {
        stats_->mayMove = 0;
    }
}

// Leaves a request for the next Frame. Kind 4 is not looked up as a target: it becomes target 1
// with the kill flag set.
void GBull::SelectTarget(int kind)
{
    targetChanged_ = 1;
    previousKind_ = currentKind_;
    killFlag_ = kind == 4 ? 1 : 0;
    currentKind_ = kind == 4 ? 1 : kind;
}

bool GBull::Reset()
{
    if (!NodesBound() || bull_ == nullptr) {
        return false;
    }
    if (placement_ != nullptr) {
        bull_->SetTranslate(placement_->Translate);
        bull_->SetRotate(placement_->Rotate);
    }
    if (anim_ != nullptr && anim_->GetManager() != nullptr) {
        anim_->GetManager()->DeactivateAllClips();
    }
    // The old AI is destroyed while the blackboard still exists, and the context points at the
    // blackboard again before the new AI is made.
    ai_.reset();
    if (blackboard_ != nullptr) {
        context_.event = blackboard_.get();
        blackboard_->SetCode(BULL_MOVE);
    }
    ai_ = std::make_unique<GBullAI>(anim_.get(), context_);
    ai_->SubscribeEvents();
    lastCode_ = BULL_MOVE;
    if (stats_ != nullptr) {
        stats_->Reset();
    }
    for (j4Transform* b : banderillas_) {
        b->Visible = 0;
    }
    if (sword_ != nullptr) {
        sword_->Visible = 0;
    }
    // Starts past frames 0 and 1, where the clocks are made and the head offset is measured.
    // Frames 2 and 3 still wait, so Move runs from the third call at the earliest.
    frames_ = 2;
    active_ = 0;
    movementAllowed_ = 1;
    gateWatch_ = 0;
    neckTimer_ = 0.0f;
    targetChanged_ = killFlag_ = 0;
    currentKind_ = previousKind_ = 0;
    timeScale_ = 1.0f;
    // Clocks exist only after the first Frame. Resetting them keeps the time spent before the
    // restart out of the next step.
    if (decisionClock_ != nullptr) {
        decisionClock_->Reset();
    }
    if (frameClock_ != nullptr) {
        frameClock_->Reset();
    }
    return true;
}

// ------------------------------------------------------------------ the frame

bool GBull::Frame()
{
    if (!IsLoaded()) {
        return false;
    }
    GBullEvent& b = *blackboard_;
    // Frame 0 starts the clocks, or the first frame after a Reset that came
    // before any frame.
    if (frames_ == 0 || decisionClock_ == nullptr) {
        if (statsInitialised_ == 0) {
            stats_->Init(weightFraction_, level_);
            statsInitialised_ = 1;
        }
        decisionClock_.reset(baseClock_->CreateClock());
        frameClock_.reset(baseClock_->CreateClock());
        // Handed over only in the frame that makes the clocks, so a sound manager or timer set
        // later does not reach the blackboard.
        b.soundManager = sound_;
        b.timer = timer_;
        b.obstacles = obstacles_;
        b.collisionRecords = &collisions_;
    }
    // Frames 0 to 3 only wait, and later ones too as long as active_ is 0.
    if (frames_ > 3 && active_ != 0) {
        if (frozen_ != 0) {
            // The elapsed time is read and thrown away, so a long freeze does not come back as one
            // huge step.
            decisionClock_->GetElapsed();
            frameClock_->GetElapsed();
        } else {
            // Read back from the blackboard, so a code written there since the last frame is the
            // one Move starts from.
            lastCode_ = b.GetCode();
            if (lastCode_ != BULL_DEAD) {
                const std::uint32_t code = Move();
                b.SetCode(code);
                const float raw = static_cast<float>(frameClock_->GetElapsed()) * 0.001f;
                // At normal speed a step is capped, so a frame of 0.2 s counts as 0.084 s. At any
                // other time scale it is divided and not capped: 0.02 s at scale 0.5 gives 0.04 s.
                const float step = timeScale_ == 1.0f ? std::min(raw, 0.084f) : raw / timeScale_;
                b.timeStep = stats_->speedFactor * step;
                b.speedFactor = stats_->speedFactor;
                context_.event = &b;
                // Code, step and speed must be in place by now, since the receivers read them from
                // this same object.
                SendEvent(b);
                lastCode_ = code;
            }
        }
    } else {
        if (frameClock_ != nullptr) {
            frameClock_->GetElapsed();
        }
        if (frames_ == 1) {
            // Measured once: the horizontal distance from the bull's origin to its head.
            headOffset_ = Vector3D::Length(Ground(head_->WorldTransformMatrix) - Ground(bull_->WorldTransformMatrix));
            b.headOffset = headOffset_;
        }
    }
    // Requests last one frame. They are dropped even if the bull was frozen or still waiting and
    // Move never saw them.
    targetChanged_ = killFlag_ = 0;
    ++frames_;
    return true;
}

// Returns the code for this frame. A target in sight decides by phase, distance and bravery;
// without one the current action runs on, ends, or gives way to the gate walk or a tercio change.
std::uint32_t GBull::Move()
{
    GBullStats& S = *stats_;
    GBullEvent& b = *blackboard_;
    std::uint32_t c = lastCode_;
    const float s = static_cast<float>(decisionClock_->GetElapsed()) * 0.001f;
    S.Update(s, c != BULL_STAND);
    neckTimer_ += s;
    // The neck's tilt follows headDrop only about once a minute of decision time; a headDrop of 45
    // sets 45 / 180 = 0.25.
    if (neckTimer_ > 60.0f) {
        Vector3D r = neck_->Rotate;
        r.x = S.headDrop / 180.0f;
        neck_->SetRotate(r);
        neckTimer_ = 0.0f;
    }
    alert_ = S.alert;
    float distance = 100.0f;
    int kind = 0;
    // Targets are looked for only while standing or moving. In any other action kind stays 0, and
    // the lower branch decides.
    if (c == BULL_STAND || c == BULL_MOVE) {
        distance = FindTarget(kind);
    }
    std::uint32_t code = c;
    if (kind != 0) {
        if (S.phase == 2) {
            if (killFlag_ != 0) {
                // A kill request at distance 2.5 gives BULL_DIE, at 4 it gives BULL_ATTACK,
                // whatever the attack distance is.
                code = distance < 3.0f ? BULL_DIE : BULL_ATTACK;
            } else if (distance < S.attackDistance) {
                // With the boards closer than 7 in front of it, the bull stands instead of
                // charging.
                code = IsNearBoards(7.0f, true) ? BULL_STAND : BULL_CHARGE;
            } else {
                code = BULL_STAND;
            }
            // Makes the comparison at the end see no change, so the frame clock is not restarted
            // for these codes.
            lastCode_ = code;
        } else {
            // A roll from 0 to 100: Next() of 16384 gives 50. With bravery 70, room is 30, so a
            // roll of 45 attacks (45 / 30 = 1) and a roll of 20 does not. Testing room <= 0 first
            // avoids a division by zero at bravery 100.
            const int x = static_cast<int>(static_cast<float>(random_->Next()) * 100.0f / 32767.0f);
            const int room = 100 - S.bravery;
            if (room <= 0 || x / room >= 1) {
                code = BULL_ATTACK;
            } else if (c == BULL_STAND && ShouldThreaten()) {
                code = BULL_THREATEN;
            } else {
                code = c;
            }
        }
        TargetIntoBlackboard(kind);
        targetChanged_ = killFlag_ = 0;
    } else {
        if (c == BULL_ATTACK) {
            // An attack on target kind 2 is never aborted here; for other kinds the stats decide.
            code = b.targetKind == 2 || !S.ShouldAbort() ? BULL_ATTACK : BULL_ABORT;
        } else if (c == BULL_DIE) {
            // BULL_DIE and BULL_ATTACK_CANCEL each hold for a single decision and then pass on to
            // the next code.
            code = BULL_DYING;
        } else if (c == BULL_ATTACK_CANCEL) {
            code = BULL_STAND;
        }
        // While the bull is still outside, a stop turns into a fixed move, so it keeps going until
        // the gate test succeeds.
        if (gateWatch_ != 0) {
            if (IsGateAhead()) {
                fightEvent_->SetId(BULL_FIGHT_AT_GATE);
                SendEvent(*fightEvent_);
                gateWatch_ = 0;
            } else if (code == BULL_STAND) {
                code = BULL_FIXED_MOVE;
                lastCode_ = BULL_FIXED_MOVE;
            }
        }
        if (S.phase == 0 && code == BULL_STAND) {
            // Standing in phase 0 the bull is given target 1 if it may move by itself, otherwise
            // target 2.
            TargetIntoBlackboard(movementAllowed_ != 0 ? 1 : 2);
        } else if (tercioAdvanced_ != 0) {
            // After a tercio change a standing, moving or charging bull goes to its fixed move,
            // while an attack is cancelled first. Other codes run on, and the flag is used up
            // either way.
            if (code == BULL_STAND || code == BULL_MOVE || code == BULL_CHARGE) {
                code = BULL_FIXED_MOVE;
                lastCode_ = code;
            } else if (code == BULL_ATTACK) {
                code = BULL_ATTACK_CANCEL;
                lastCode_ = code;
            }
            tercioAdvanced_ = 0;
        }
    }
    // A new code starts with a fresh clock, so its first time step is close to zero. Branches that
    // already set lastCode_ skip this.
    if (code != lastCode_ && frameClock_ != nullptr) {
        frameClock_->Reset();
    }
    return code;
}

// Returns a distance and sets kind only when a target is seen. With kind still 0 the caller must
// not use the distance.
float GBull::FindTarget(int& kind)
{
    GBullStats& S = *stats_;
    // A selected target goes first and needs neither alertness nor permission to move, only to be
    // enabled and in sight.
    if (targetChanged_ != 0 && targets_.count(currentKind_) != 0) {
        const GBullTarget& target = targets_[currentKind_];
        float distance = 0.0f;
        if (target.enabled != 0 && CanSeeTarget(currentKind_, distance)) {
            kind = currentKind_;
            previousKind_ = currentKind_;
            blackboard_->targetDistance = distance;
            return distance;
        }
        return target.enabled != 0 ? distance : 0.0f;
    }
    if (movementAllowed_ != 0 && alert_ != 0) {
        float distance = 0.0f;
        float result = S.sightDistance;
        // On its own the bull notices only target 1, and only closer than 12, even where its sight
        // reaches further. Otherwise sightDistance is written as the target distance.
        if (CanSeeTarget(1, distance) && distance < 12.0f) {
            kind = 1;
            currentKind_ = 1;
            result = distance;
        }
        blackboard_->targetDistance = result;
        return result;
    }
    return 0.0f;
}

// Tests range first, then the angle from the head's heading. The distance is written even when the
// target is too far or outside the view, but not when the record is missing or empty.
bool GBull::CanSeeTarget(int kind, float& distance)
{
    const auto it = targets_.find(kind);
    if (it == targets_.end()) {
        return false;
    }
    j4Transform* body = it->second.body;
    if (body == nullptr || head_ == nullptr) {
        return false;  // an empty record: nothing to see
    }
    const Vector3D toBody = Ground(body->WorldTransformMatrix) - Ground(head_->WorldTransformMatrix);
    distance = Vector3D::Length(toBody);
    if (distance > stats_->sightDistance) {
        return false;
    }
    const Vector3D heading = GroundHeading(head_->WorldTransformMatrix);
    const float lh = Vector3D::Length(heading);
    if (lh == 0.0f || distance == 0.0f) {
        return distance == 0.0f;  // a target on the head is seen
    }
    // Rounding can push the quotient slightly past 1, and acos would then give not-a-number.
    const float cosine = std::clamp(Vector3D::Dot(heading, toBody) / (lh * distance), -1.0f, 1.0f);
    // fieldOfView is the full angle in degrees, hence 360: a value of 120 allows 60 degrees to
    // each side.
    return std::acos(cosine) <= stats_->fieldOfView * kPi / 360.0f;
}

// True when the torero is at least 12 away and nearly straight ahead.
bool GBull::ShouldThreaten()
{
    if (toreroTarget_ == nullptr || bull_ == nullptr) {
        return false;
    }
    const Vector3D v = Ground(toreroTarget_->WorldTransformMatrix) - Ground(bull_->WorldTransformMatrix);
    const float lv = Vector3D::Length(v);
    if (lv < 12.0f) {
        return false;
    }
    const Vector3D fwd = GroundHeading(bull_->WorldTransformMatrix);
    const float lf = Vector3D::Length(fwd);
    if (lf * lv == 0.0f) {
        return false;
    }
    // The cosine grows as the angle shrinks, so at least cos 10 degrees (about 0.985) means within
    // 10 degrees to either side.
    return Vector3D::Dot(fwd, v) / (lf * lv) >= FastCos(10.0f * kPi / 180.0f);
}

// Measures along the line from the ring's centre, taken as the origin, through the bull to the
// boards. With the bull at x = 15 and the boards hit at x = 20, the distance is 5, which is near
// for a limit of 7.
bool GBull::IsNearBoards(float maxDistance, bool facing)
{
    if (obstacles_.empty() || obstacles_.front() == nullptr || bull_ == nullptr) {
        return false;
    }
    const Vector3D p = Ground(bull_->WorldTransformMatrix);
    const float lp = Vector3D::Length(p);
    if (lp == 0.0f) {
        return false;  // at the centre: the boards are far in every direction
    }
    const Vector3D c{0.0f, 0.5f, 0.0f};
    // Stretches the bull's position to length 40, so the segment runs past the bull; boards
    // further out than that are not found.
    const Vector3D e = c + p * (40.0f / lp);
    j4HitRecord hit{};
    if (!obstacles_.front()->IntersectSegment(c.x, c.y, c.z, e.x, e.y, e.z, &hit) || hit.hit == 0) {
        return false;
    }
    const Vector3D h{hit.hitPoint.x, 0.0f, hit.hitPoint.z};
    // Written as a negated comparison, so a distance that is not a number counts as far.
    if (!(Vector3D::Length(h - p) < maxDistance)) {
        return false;
    }
    if (!facing) {
        return true;
    }
    // Compares the heading with the direction to the centre: zero or less means the bull looks
    // along the boards or at them, not into the ring.
    return Vector3D::Dot(GroundHeading(bull_->WorldTransformMatrix), Vector3D::Negate(p)) <= 0.0f;
}

// Tells whether the bull stands inside the ring: segments of 50 ahead, behind and to both sides
// must all hit the boards while the gate's weight is 1.
bool GBull::IsGateAhead()
{
    if (obstacles_.empty() || obstacles_.front() == nullptr || bull_ == nullptr) {
        return false;
    }
    j4HierarchyBase* boards = obstacles_.front()->GetChild(0);
    if (boards == nullptr) {
        plat::DebugPrintf("GBull: the ring's obstacle has no boards\n");
        return false;
    }
    j4BlendMesh* gate = AsBlend(gate_);
    const bool gateWeighs = gate != nullptr && gate->WeightArray != nullptr && gate->WeightCount() > 0;
    if (gateWeighs) {
        // Set for the test only and put to 0 at the end, whatever it was before. There must be no
        // early return in between.
        gate->WeightArray[0] = 1.0f;
    }
    j4DeformedMesh* deformed = boards->IsA(j4TypeDeformedMesh) ? static_cast<j4DeformedMesh*>(boards) : nullptr;
    j4Mesh* mesh = BoardsMesh(boards);
    if (deformed != nullptr) {
        // Has to follow the weight change, or the segments would be tested against the old shape.
        // The tested mesh then takes over the deformed node's world matrix.
        deformed->Deform();
        if (mesh != nullptr) {
            mesh->WorldTransformMatrix = deformed->WorldTransformMatrix;
        }
    }
    bool inside = mesh != nullptr;
    if (inside) {
        const Matrix4D& m = bull_->WorldTransformMatrix;
        const Vector3D p{m.m[12], 0.5f, m.m[14]};
        Vector3D f{m.m[8], m.m[9], m.m[10]};
        Vector3D r{m.m[0], m.m[1], m.m[2]};
        const float lf = Vector3D::Length(f), lr = Vector3D::Length(r);
        // An axis of zero length is left as it is to avoid dividing by zero.
        f = lf > 0.0f ? f * (1.0f / lf) : f;
        r = lr > 0.0f ? r * (1.0f / lr) : r;
        for (const Vector3D& d : {f * 50.0f, f * -50.0f, r * 50.0f, r * -50.0f}) {
            if (!SegmentHitsMesh(mesh, p, p + d)) {
                // One open direction is enough to be outside.
                inside = false;
                break;
            }
        }
    }
    if (gateWeighs) {
        gate->WeightArray[0] = 0.0f;
    }
    if (deformed != nullptr) {
        deformed->ResetOutputArrays();
    }
    return inside;
}
