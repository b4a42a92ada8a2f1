#pragma once
// DAvezod: the player's bullfighter. Binds the nodes of the torero's graph,
// owns his clip controller, his state set, the controller of the current
// tercio and the current tool, and is the source of the torero events.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/GSubject.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/shell/GJ4Model.h"
#include "game/torero/DAvezodData.h"

class DAvezodParamTable;
class DAvezodStates;
class DUdizazOZ;
class j4Texture;

class DAvezod : public GJ4Model, public GSubject, public GCorridaTorero {
public:
    static constexpr std::uint32_t kEventIds[8] = {0x200000, 0x200001, 0x200003, 0x200004,
                                                   0x200005, 0x200006, 0x200007, 0x200002};
    static constexpr std::int32_t kSoundId = 0x8000C;

    DAvezod();
    ~DAvezod() override;

    // GJ4Model. Load may run on the loader's worker: it makes no GL call.
    bool Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group) override;
    bool IsLoaded() override;
    bool OnAction(const GInputLogicEvent& event, int argument) override;
    bool AddObstacle(GJ4ObjBase* object) override;
    void Update() override;
    void SetSoundManager(GSoundManager* manager) override;
    void Unload() override;

    // The tuning rows first..last of the table (the corrida 0 to 140, the
    // school 0 to 136).
    void ApplyParams(const DAvezodParamTable& table, std::size_t first, std::size_t last);
    void SetStabilizeSpeed(float speed) { data_.stabilizeSpeed = speed; }
    void SetBodyTextureFlagUnused() {}
    bool LoadClip(const char* name);
    void SetAlternativeBody(bool on) { data_.useAltBody = on ? 1 : 0; }
    void SetClipDrivenWalk(bool on) { data_.clipDrivenWalk = on ? 1 : 0; }
    GJ4AnimController* GetAnimController() const { return anim_.get(); }
    bool AddShadowCasters(GJ4Scene* scene);
    bool RemoveShadowCasters(GJ4Scene* scene);
    bool LoadTrasto(GJ4Scene* scene, const char* tool, std::uint32_t flags) override;
    // With an explicit group node (tests and the school).
    bool LoadTrastoInto(GJ4Scene* scene, const char* tool, j4HierarchyBase* group, std::uint32_t flags);

    DAvezodData& Data() { return data_; }
    DUdizazOZ* GetController() const { return controller_.get(); }
    std::uint32_t GetPhase() const { return phase_; }

    // GInterfaceTorero.
    void SetBullAttacking(bool attacking) override { data_.bullAttacking = attacking ? 1 : 0; }
    int TakeHit() override;

    // GCorridaTorero.
    GJ4Model& Model() override { return *this; }
    void SetClock(GBaseTime* clock) override;
    GBaseTime* GetClock() override { return data_.clock; }
    void SetClipDirectory(const char* folder) override;
    void SetTrastoClipDirectory(const char* path) override;
    void SetRunGaugeLength(int length) override { data_.runGaugeLength = length; }
    void SetBarriers(GJ4ObjBase* barriers) override { data_.ringObstacle = barriers; }
    void SetBurladeros(GBurladeroList* burladeros) override { data_.burladeros = burladeros; }
    void SetBlendWeights(const std::vector<float>& weights) override;
    j4Texture* GetBodyTexture() override;
    // Puts the texture on the body shader (the alternative body's while that
    // body is in use) and returns the one it replaced, which its graph still
    // holds; null without a texture or shader.
    j4Texture* SetBodyTexture(j4Texture* texture);
    void PreloadClips() override;
    bool SetTercio(int tercio) override;
    GTrasto* GetTrasto() override { return tool_.get(); }
    GJ4ObjBase* GetClothLocator() override;
    j4Transform* GetClothNode() override;
    void SetCameraFollower(GJ4Follower* follower) override { data_.follower = follower; }
    void SetBull(GInterfaceBull* bull, j4Transform* bullNode, j4Transform* shouldersNode) override;
    void SetTimeScale(float scale) override;
    void PlaceAt(j4Transform* origin) override;
    bool ObserveBullEvents() override;
    bool StopObservingBullEvents() override;
    void ReturnToIdle(std::uint8_t flag) override;
    void SetVisible(bool visible) override;
    bool Freeze() override;
    bool Unfreeze() override;
    int GetLife() const override { return data_.life; }
    bool IsExposed() const override { return data_.bullAttacking != 0; }
    void ClearExposed() override { data_.bullAttacking = 0; }
    bool IsInputLocked() const override { return data_.inputLocked != 0; }
    void SetInputLocked(bool locked) override { data_.inputLocked = locked ? 1 : 0; }
    bool IsHoldingTercio() const override { return data_.pasePlaying != 0; }
    GJ4ObjBase* GetMainObject() override { return data_.rootObject; }
    GJ4ObjBase* GetNeckObject() override { return data_.neckObject; }
    GJ4ObjBase* GetWideCollision() override { return data_.wideCollision; }
    GJ4ObjBase* GetSwordObject() override { return data_.swordObject; }
    std::vector<GJ4ObjBase*> GetCollisionObjects() override { return data_.collisions; }
    j4Transform* GetFootprintNode(int index) override;

private:
    bool Bind(GJ4Scene* scene, const char* group, j4Graph* root);
    // The controller's state leaves, then the controller and the tool go.
    void DropController();
    void SetNodeVisible(j4HierarchyBase* node, bool visible);

    j4HierarchyBase* bodyMesh_ = nullptr;  // "Torero389"
    j4Transform* shadowRoot_ = nullptr;    // "Matador"
    j4HierarchyBase* hatMesh_ = nullptr;   // "Montera1"
    j4HierarchyBase* hatShadow_ = nullptr; // "montera"
    bool loaded_ = false;
    bool eventsRegistered_ = false;
    std::uint32_t phase_ = 0;
    std::unique_ptr<DAvezodStates> states_;
    DAvezodData data_;
    std::unique_ptr<DUdizazOZ> controller_;
    std::unique_ptr<GTrasto> tool_;
    std::unique_ptr<GJ4AnimController> anim_;
    std::vector<std::unique_ptr<GJ4ObjBase>> objects_;
};
