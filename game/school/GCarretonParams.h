#pragma once
// GCarretonParams: everything the training cart and its controller's states
// share: its nodes and objects, the collision sets, the lesson's settings and
// the sensing, steering and reporting the states are made of. The source of
// the cart's events 0x4000002 to 0x4000004.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Vector.h"
#include "framework/GEvent.h"
#include "framework/GSubject.h"
#include "game/shell/GJ4CollisionSet.h"

class GBaseTime;
class GCarretonAI;
class GInterfaceTorero;
class GJ4AnimController;
class GJ4ObjBase;
class GJ4ShadowSceneGraph;
class GSoundManager;
class j4Graph;
class j4HierarchyBase;
class j4Transform;

inline constexpr std::uint32_t kEventCartScore = 0x4000002;
inline constexpr std::uint32_t kEventCartUnused = 0x4000003;
inline constexpr std::uint32_t kEventCartAttemptOver = 0x4000004;
inline constexpr std::int32_t kCartHitScore = 50;

// An event of the cart; value is the score of 0x4000002.
class GCarretonEvent : public GEvent {
public:
    GCarretonEvent(GSubject* source, std::uint32_t id, std::int32_t eventValue = 0)
        : GEvent(source, id), value(eventValue)
    {
    }
    std::int32_t value;
};

class GCarretonParams : public GSubject {
public:
    GCarretonParams();
    ~GCarretonParams() override;

    void Reset();

    float DistanceToTarget() const;
    // Signed radians from the cart's forward axis to the target, both flat;
    // negative when the target lies to the cart's negative side.
    float AngleToTarget() const;
    void TurnTowardsTarget(float rate, float fixedAngle, float* turned);
    void MoveForward(float speed);
    bool HitsObstacle();
    bool HornsHitTarget();
    bool CheckPlacedHit() const;
    void ReportHit();
    void ReportEnd();
    void ReportAttemptOver();
    void OnHorned();
    void ResetDrag();
    // Advances the drag progress (held at 1.0) and slides the target out
    // from the torero for the kneeling pases.
    void DragTarget();

    // Plays the clip looped with the others fading out; nothing without an
    // animation controller.
    void PlayClip(const char* name);
    void StartClip(const char* name);
    // True once the clip reached its end; without a controller at once.
    bool AdvanceClip(const char* name);

    GCarretonAI* controller = nullptr;  // owned by the cart
    j4Graph* root = nullptr;
    j4Transform* cartNode = nullptr;
    j4Transform* targetNode = nullptr;
    j4Transform* headNode = nullptr;
    j4Transform* shouldersNode = nullptr;
    j4Transform* validBack = nullptr;
    // The first child of "Valid_Back": the mesh the placed tools must touch.
    j4HierarchyBase* backNode = nullptr;
    j4Transform* killHelpNode = nullptr;
    // The "Carreton_Collision" node; its first child is the horns' mesh.
    j4Transform* hornsNode = nullptr;
    GJ4AnimController* anim = nullptr;   // owned by the cart
    GJ4ShadowSceneGraph* shadows = nullptr;
    GSoundManager* sound = nullptr;
    GInterfaceTorero* torero = nullptr;
    // The torero's root, for dragging the target out from him.
    j4Transform* toreroRoot = nullptr;

    GJ4CollisionSet obstacles;
    GJ4CollisionSet picadorHits;
    GJ4CollisionSet toreroHits;
    std::vector<GJ4ObjBase*> killObjects;
    std::vector<GJ4ObjBase*> toolObjects;

    float frameTime = 0.0f;
    std::int32_t category = 5;
    std::int32_t banner = 31;
    std::array<float, 5> chargeDistance{};
    float angleLimit = 1.2217305f;
    float closeDistance = 1.5f;
    bool hitReported = false;
    bool runOver = false;
    bool muted = false;
    bool spoiled = false;
    bool launched = false;
    float turnRate = 0.5f;
    float waitTime = 3.0f;
    float dragProgress = 0.0f;

private:
    void Send(std::uint32_t id, std::int32_t value);
};
