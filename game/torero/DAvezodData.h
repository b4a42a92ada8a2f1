#pragma once
// The torero's tuning block: the scalar parameters, life and every clip
// record, as the controller and the states read them.
#include <array>
#include <cstddef>
#include <cstdint>

#include <memory>
#include <string>
#include <vector>

#include "game/shell/GJ4CollisionSet.h"
#include "game/torero/DAvezodRecords.h"

class DAvezodParamTable;
class DAvezodStates;
class GBaseTime;
class GBurladero;
class GBurladeroList;
class GInterfaceBull;
class GJ4AnimController;
class GJ4Follower;
class GJ4ObjBase;
class GSoundManager;
class GSubject;
class GTrasto;
class j4BlendMesh;
class j4FullTransform;
class j4Graph;
class j4HierarchyBase;
class j4Shader;
class j4Transform;
class GJ4Scene;

struct DAvezodTuning {
    float stabilizeSpeed = 1.0f;  // neck return speed, radians per second
    float burladeroMinDist = 2.0f;
    float burladeroAngle = 0.6f;
    float barreraMinDist = 1.5f;
    float barreraAngle = 0.4f;
    float muerteRadius = 0.5f;
    float muerteAngle = 0.5f;
    float trapoDist = -0.12f;
    std::int32_t lifeDec = 20;  // until the table is applied
    float locatorSpeed = 1.4f;

    std::int32_t life = 100;
    DAvezodRecords records;

    DAvezodTuning() { records.BuildDefaults(); }

    // Applies rows first..last of the table in order (the corrida applies
    // 0 to 140, the school 0 to 136). A number that is not finite is stored
    // as 0.
    void ApplyParams(const DAvezodParamTable& table, std::size_t first, std::size_t last);
    // Takes one catch's loss; life stays within 0..100. Returns the loss.
    std::int32_t LoseLife();
};

// Everything the controller and the states know about the torero.
struct DAvezodData : DAvezodTuning {
    DAvezodData();
    ~DAvezodData();

    std::uint32_t phase = 0;
    DAvezodStates* states = nullptr;  // the torero's own

    // Nodes bound by Load (owned wrappers live in the torero).
    j4Transform* root = nullptr;  // "Matador", also the root-motion node
    GJ4ObjBase* rootObject = nullptr;
    GJ4ObjBase* bodyObject = nullptr;
    GJ4ObjBase* wideCollision = nullptr;
    std::vector<GJ4ObjBase*> collisions;
    j4Shader* bodyShader = nullptr;
    GJ4ObjBase* neckObject = nullptr;
    j4FullTransform* rightArm = nullptr;
    j4FullTransform* leftArm = nullptr;
    GJ4AnimController* anim = nullptr;
    j4Transform* footprintRight = nullptr;
    j4Transform* footprintLeft = nullptr;
    j4Transform* banderillaRight = nullptr;
    j4Transform* banderillaLeft = nullptr;
    j4Transform* esclavina = nullptr;
    GJ4ObjBase* swordObject = nullptr;
    j4Transform* swordAim = nullptr;
    j4FullTransform* hat = nullptr;
    j4Transform* altBody = nullptr;
    j4Shader* altBodyShader = nullptr;
    j4BlendMesh* blendMeshes[3] = {};

    // Set by the corrida or the school.
    GInterfaceBull* bull = nullptr;
    j4Transform* bullNode = nullptr;
    j4Transform* bullShoulders = nullptr;
    GJ4Follower* follower = nullptr;
    GJ4ObjBase* ringObstacle = nullptr;
    GBurladeroList* burladeros = nullptr;
    GSoundManager* sounds = nullptr;
    std::int32_t runGaugeLength = 25;
    GBaseTime* clock = nullptr;
    std::uint8_t inSchool = 0;

    GJ4CollisionSet collisionSet;
    GJ4CollisionSet slideSet;

    // Movement.
    float lateralSpeed = 0.0f, forwardSpeed = 0.0f, turnSpeed = 0.0f;
    float turnValues[3] = {};
    float neckPitch = 0.0f, neckYaw = 0.0f, neckRoll = 0.0f;
    float cameraNeck[3] = {};
    std::uint8_t neckReturning = 0;
    float frameStep = 0.0f;  // seconds
    float timeScale = 1.0f;

    // The current neutral clip name and the phase's walk, run and turn
    // records.
    std::string neutralClip;
    const std::string* neutralNames = nullptr;
    DAvezodRecords::Four* walkRecords = nullptr;
    DAvezodRecords::Four* runRecords = nullptr;
    std::array<DAvezodClip, 2>* turnRecords = nullptr;

    // Flags.
    std::uint8_t bullAttacking = 0, bullInFront = 0, citeInProgress = 0, citeAllowed = 0, paseInProgress = 0,
                 paseAllowed = 0, running = 0, runningDisabled = 0, clipDrivenWalk = 0, barreraTest = 0, frozen = 0,
                 toolUpdate = 0, colliding = 0, adornoCredit = 0, pasePlaying = 0, banderillasPlaced = 0;
    std::uint8_t inputLocked = 0;  // written only by the corrida

    // Shelter: the offer of this frame, the burladero nearest, the marks
    // from its nearer end to its middle, the side they approach from, and
    // the end marker blinking.
    std::int32_t shelterResult = 0;
    GBurladero* currentBurladero = nullptr;
    std::vector<j4Transform*> markPath;
    std::int32_t approachSide = 0;
    j4HierarchyBase* blinkMarker = nullptr;
    float blinkTimer = 0.0f;

    GTrasto* tool = nullptr;
    std::int32_t muletaClass = 0;
    std::int32_t banderillasHeight = 0;
    std::int32_t banderillasTotal = 0;

    GSubject* source = nullptr;
    GJ4Scene* scene = nullptr;
    j4HierarchyBase* graphRoot = nullptr;

    std::string capoteFile;
    std::uint32_t capoteFlags = 0;
    std::string capoteClipFolder;
    std::uint8_t useAltBody = 0;

    // Fills the records with their built-in values and clears the run-time
    // fields.
    void BuildToreroClipTable();
};
