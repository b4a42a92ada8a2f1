#pragma once
// GBull: the bull of a corrida. A model bound by name to the nodes of the
// bull's graph and the GInterfaceBull the torero, the picador and the
// corrida reach it through. It owns its controller, blackboard, statistics,
// event source, animation controller, state machine context, targets,
// collision objects, obstacles and the four footprints with their dust. The
// corrida completes its set-up in steps (each clearing one bit of the set-up
// mask); then each frame it decides one bull code (Move) and publishes its
// blackboard to its controller, whose current state does the rest.
//
// Load runs on the loader's worker thread: no GL call and no exception
// escapes it.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/bull/GBullContext.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullRecords.h"
#include "game/corrida/GCorridaBull.h"
#include "game/shell/GJ4Model.h"
#include "platform/rand15.h"

class GBaseTime;
class GBullAI;
class GBullBullFightEvent;
class GBullPicadorEvent;
class GBullStats;
class GJ4AnimController;
class GJ4ObjBase;
class GJ4ShadowSceneGraph;
class GJ4Texture;
class GSoundManager;
class GSubject;
class GTimer;
class j4Base;
class j4HierarchyBase;
class j4Transform;

class GBull : public GJ4Model, public GCorridaBull {
public:
    static constexpr std::uint32_t kSetupMask = 0x1ffe;

    explicit GBull(plat::Rand15Generator& random = plat::ProgramRand15());
    ~GBull() override;
    GBull(const GBull&) = delete;
    GBull& operator=(const GBull&) = delete;

    // ------------------------------------------------------------ GJ4Model
    bool Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group) override;
    bool IsLoaded() override { return setupMask_ == 0; }
    bool OnAction(const GInputLogicEvent&, int) override { return true; }
    bool AddObstacle(GJ4ObjBase* object) override;
    void Update() override { Frame(); }
    void SetSoundManager(GSoundManager* manager) override;
    void Unload() override;

    // The frame; false only while the set-up is incomplete.
    bool Frame();

    // ------------------------------------------------------ GInterfaceBull
    void Activate() override { active_ = 1; }
    bool Freeze() override { return SetFrozen(true); }
    bool Unfreeze() override { return SetFrozen(false); }
    bool Reset() override;
    j4Transform* GetNode() override { return bull_; }
    j4Transform* GetHeadNode() override { return head_; }
    j4Transform* GetShouldersNode() override { return shoulders_; }
    j4Transform* GetBanderillasTarget() override;
    void DisableMovement() override;
    void EnableMovement() override { movementAllowed_ = 1; }
    void SelectTarget(int kind) override;
    void SetTimeScale(float scale) override { timeScale_ = scale; }

    // -------------------------------------------------------- GCorridaBull
    GJ4Model& Model() override { return *this; }
    void SetTorero(GInterfaceTorero* torero) override;
    void SetClock(GBaseTime* clock) override;
    void SetTimer(GTimer* timer) override;
    GBaseTime* GetClock() override { return baseClock_; }
    void SetClipDirectory(const char* folder) override;
    bool CreateStats(int ringCategory) override;
    bool SetRingCategory(int ringCategory, j4Transform* sand) override;
    j4Transform* GetSand() override { return sand_; }
    void ApplyHornWeights(const std::vector<float>& weights) override;
    void ApplyComplexion(const std::vector<float>& weights) override;
    void SetSkinTexture(GJ4Texture* texture) override;
    bool AddCollisionObject(GJ4ObjBase* object, int category) override;
    j4HierarchyBase* FindCollisionNode(int category) override;
    bool RegisterTarget(GJ4ObjBase* body, GJ4ObjBase* lure, int kind) override;
    // The banderillas' parts come with the charges.
    // The nodes of a loaded banderillas tool's two parts become the sticks the
    // banderillas charge tests; anything else leaves the list empty.
    void SetBanderillasTargets(GTrasto* tool) override;
    void AdvanceTercio() override;
    bool PlaceAt(j4Transform* node) override;
    void SetVisible(bool visible) override;
    float GetWeight() const override;
    void RequestFixedMove() override { RequestFixedMoveNow(); }
    bool RequestFixedMoveNow();
    // The watch is armed only when the bull is not yet inside; the answer
    // is IsGateAhead.
    bool SetGate(j4Base* gate) override;
    GJ4ObjBase* GetCollisionObject() override { return collisionBoxObject_.get(); }
    j4Transform* GetCameraNode() override { return camera_; }
    GJ4ObjBase* GetFollowerObject() override { return collisionBoxObject_.get(); }
    j4Base* GetSkinShapeNode() override { return bodySource_; }
    j4Base* GetBodySourceShape() { return bodySource_; }
    // Null once the set-up is complete, and outside 0-3.
    j4Transform* GetFootprintNode(int index) override;

    // ----------------------------------------------- decision and perception
    std::uint32_t Move();
    float FindTarget(int& kind);
    bool CanSeeTarget(int kind, float& distance);
    bool ShouldThreaten();
    bool IsNearBoards(float maxDistance, bool facing);
    bool IsGateAhead();

    // ---------------------------------------------------- tests and tools
    std::uint32_t SetupMask() const { return setupMask_; }
    // Clears the set-up bit without the object (tests of single steps).
    void ClearSetupBit(std::uint32_t bit) { setupMask_ &= ~bit; }
    GBullEvent* Blackboard() { return blackboard_.get(); }
    GBullStats* Stats() { return stats_.get(); }
    GBullContext& Context() { return context_; }
    GBullAI* Controller() { return ai_.get(); }
    GJ4AnimController* AnimController() { return anim_.get(); }
    std::uint32_t LastCode() const { return lastCode_; }
    void SetLastCode(std::uint32_t code) { lastCode_ = code; }
    std::uint32_t FrameCount() const { return frames_; }
    bool IsActive() const { return active_ != 0; }
    bool IsMovementAllowed() const { return movementAllowed_ != 0; }
    bool IsGateWatchArmed() const { return gateWatch_ != 0; }
    float HeadOffset() const { return headOffset_; }
    int CurrentTargetKind() const { return currentKind_; }
    int PreviousTargetKind() const { return previousKind_; }
    bool KillFlag() const { return killFlag_ != 0; }
    const std::map<int, GBullTarget>& Targets() const { return targets_; }
    const std::vector<GBullCollisionRecord>& CollisionRecords() const { return collisions_; }
    const std::vector<j4Transform*>& Obstacles() const { return obstacles_; }
    float WeightFraction() const { return weightFraction_; }
    // The message of the group whose node was missing in the last Load.
    const std::string& LoadError() const { return loadError_; }
    float TimeScale() const { return timeScale_; }

private:
    bool BindNodes(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group);
    bool RegisterEventIds();
    bool CreateAI();
    bool CreateBlackboard();
    bool SetFrozen(bool frozen);
    // The record of the kind, made empty when missing, into the blackboard.
    void TargetIntoBlackboard(int kind);
    bool NodesBound() const { return (setupMask_ & 0x2) == 0; }
    void ReleaseAll();

    plat::Rand15Generator* random_;
    GBullContext context_;

    std::map<int, GBullTarget> targets_;
    int currentKind_ = 0, previousKind_ = 0;
    j4Base* group_ = nullptr;
    j4Base* steps_ = nullptr;
    j4Transform* bull_ = nullptr;
    j4Transform* neck_ = nullptr;
    j4Transform* shoulders_ = nullptr;
    j4Transform* muzzle_ = nullptr;
    j4Transform* head_ = nullptr;
    j4Transform* hips_ = nullptr;
    j4Transform* back_ = nullptr;
    std::vector<j4Transform*> banderillas_;
    std::vector<j4Transform*> noCollision_;
    j4Transform* sword_ = nullptr;
    j4HierarchyBase* surface_ = nullptr;
    j4Transform* collisionBox_ = nullptr;
    j4Transform* banderillasShape_ = nullptr;
    j4Transform* camera_ = nullptr;
    j4Base* hornBlend_ = nullptr;
    std::vector<j4Base*> complexion_;
    GJ4Texture* skin_ = nullptr;
    j4Base* bodySource_ = nullptr;
    int level_ = 1;
    float weightFraction_ = 0.5f;
    j4HierarchyBase* shadowBody_ = nullptr;
    j4Transform* horns_ = nullptr;
    GJ4ShadowSceneGraph* shadowGraph_ = nullptr;
    j4Transform* toreroTarget_ = nullptr;
    j4Transform* sand_ = nullptr;  // the ring's "Sand", given with its category
    GInterfaceTorero* torero_ = nullptr;
    std::unique_ptr<GSubject> subject_;
    std::unique_ptr<GBullAI> ai_;
    std::unique_ptr<GBullEvent> blackboard_;
    std::unique_ptr<GBullStats> stats_;
    std::unique_ptr<GBullBullFightEvent> fightEvent_;
    std::unique_ptr<GBullPicadorEvent> picadorEvent_;
    std::unique_ptr<GJ4AnimController> anim_;
    GSoundManager* sound_ = nullptr;
    std::unique_ptr<GJ4ObjBase> collisionBoxObject_;
    std::unique_ptr<GJ4ObjBase> hornsObject_;
    std::vector<j4Transform*> secondChance_;
    std::vector<j4Transform*> obstacles_;
    std::vector<GBullCollisionRecord> collisions_;
    j4Base* gate_ = nullptr;
    std::array<GBullFootprint, 4> footprints_{};
    bool footprintsMade_ = false;
    j4Transform* placement_ = nullptr;
    float timeScale_ = 1.0f;
    GBaseTime* baseClock_ = nullptr;
    GTimer* timer_ = nullptr;
    std::unique_ptr<GBaseTime> decisionClock_;
    std::unique_ptr<GBaseTime> frameClock_;
    float neckTimer_ = 0.0f;
    float headOffset_ = 0.0f;
    std::uint8_t targetChanged_ = 0, killFlag_ = 0, movementAllowed_ = 1, alert_ = 0, fixedMoveRequest_ = 0,
                 gateWatch_ = 0;
    mutable std::uint8_t statsInitialised_ = 0;
    std::uint32_t setupMask_ = kSetupMask;
    std::uint32_t lastCode_ = 0;
    std::uint8_t active_ = 0, frozen_ = 0, tercioAdvanced_ = 0;
    std::uint32_t frames_ = 0;
    std::string loadError_;
};
