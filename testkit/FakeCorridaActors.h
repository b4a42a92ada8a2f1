#pragma once
// Stand-ins for the corrida's three actors: every call answers a plain
// default, and the nodes the corrida's effects read (the torero's two feet,
// the bull's four hooves and skin, the horse's four legs) are transforms the
// test moves by hand. Each fake owns its nodes; none is in any graph.
#include <array>
#include <vector>

#include "engine/core/j4Transform.h"
#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaPicador.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/shell/GJ4Model.h"

namespace testkit {

// A model that loads and does nothing.
class FakeModel : public GJ4Model {
public:
    bool Load(GJ4Scene*, const char*, j4HierarchyBase*) override { return loaded = true; }
    bool IsLoaded() override { return loaded; }
    void Update() override { ++updates; }
    void Unload() override { loaded = false; }

    bool loaded = false;
    int updates = 0;
};

// Owns n transforms named by the caller; a node may be dropped (null) to
// stand for a missing one.
class FakeNodes {
public:
    explicit FakeNodes(std::vector<const char*> names);
    ~FakeNodes();
    FakeNodes(const FakeNodes&) = delete;
    FakeNodes& operator=(const FakeNodes&) = delete;

    j4Transform* At(int i) const;
    // Puts node i at p and stores its world matrix as a time update would.
    void Place(int i, const Vector3D& p);
    void Drop(int i);

private:
    std::vector<j4Transform*> nodes_;  // one count each
};

class FakeCorridaTorero : public GCorridaTorero {
public:
    FakeCorridaTorero();

    GJ4Model& Model() override { return model; }
    void SetBullAttacking(bool attacking) override { bullAttacking = attacking; }
    int TakeHit() override { return 0; }
    void SetClock(GBaseTime* c) override { clock = c; }
    GBaseTime* GetClock() override { return clock; }
    void SetClipDirectory(const char*) override {}
    void SetTrastoClipDirectory(const char*) override {}
    void SetRunGaugeLength(int) override {}
    void SetBarriers(GJ4ObjBase*) override {}
    void SetBurladeros(GBurladeroList*) override {}
    void SetBlendWeights(const std::vector<float>&) override {}
    GJ4Texture* GetBodyTexture() override { return nullptr; }
    void PreloadClips() override {}
    bool SetTercio(int) override { return true; }
    bool LoadTrasto(GJ4Scene*, const char*, std::uint32_t) override { return true; }
    GTrasto* GetTrasto() override { return nullptr; }
    void SetCameraFollower(GJ4Follower*) override {}
    void SetBull(GInterfaceBull*, j4Transform*, j4Transform*) override {}
    void SetTimeScale(float) override {}
    void PlaceAt(j4Transform*) override {}
    bool ObserveBullEvents() override { return true; }
    bool StopObservingBullEvents() override { return true; }
    void ReturnToIdle(std::uint8_t) override {}
    void SetVisible(bool) override {}
    bool Freeze() override { return true; }
    bool Unfreeze() override { return true; }
    int GetLife() const override { return 100; }
    bool IsExposed() const override { return false; }
    void ClearExposed() override {}
    bool IsInputLocked() const override { return false; }
    void SetInputLocked(bool) override {}
    bool IsHoldingTercio() const override { return false; }
    GJ4ObjBase* GetMainObject() override { return nullptr; }
    GJ4ObjBase* GetNeckObject() override { return nullptr; }
    GJ4ObjBase* GetWideCollision() override { return nullptr; }
    GJ4ObjBase* GetSwordObject() override { return nullptr; }
    std::vector<GJ4ObjBase*> GetCollisionObjects() override { return {}; }
    // 0 "Footprint_Left", 1 "Footprint_Right".
    j4Transform* GetFootprintNode(int index) override { return feet.At(index); }

    FakeModel model;
    FakeNodes feet;
    GBaseTime* clock = nullptr;
    bool bullAttacking = false;
};

class FakeCorridaBull : public GCorridaBull {
public:
    FakeCorridaBull();

    GJ4Model& Model() override { return model; }
    void Activate() override {}
    bool Freeze() override { return true; }
    bool Unfreeze() override { return true; }
    bool Reset() override { return true; }
    j4Transform* GetNode() override { return nullptr; }
    j4Transform* GetHeadNode() override { return nullptr; }
    j4Transform* GetShouldersNode() override { return nullptr; }
    j4Transform* GetBanderillasTarget() override { return nullptr; }
    void DisableMovement() override {}
    void EnableMovement() override {}
    void SelectTarget(int) override {}
    void SetTimeScale(float) override {}
    void SetTorero(GInterfaceTorero*) override {}
    void SetClock(GBaseTime* c) override { clock = c; }
    void SetTimer(GTimer*) override {}
    GBaseTime* GetClock() override { return clock; }
    bool CreateStats(int) override { return true; }
    void ApplyHornWeights(const std::vector<float>&) override {}
    void ApplyComplexion(const std::vector<float>&) override {}
    void SetSkinTexture(GJ4Texture*) override {}
    bool AddCollisionObject(GJ4ObjBase*, int) override { return true; }
    bool RegisterTarget(GJ4ObjBase*, GJ4ObjBase*, int) override { return true; }
    void SetBanderillasTargets(GTrasto*) override {}
    void AdvanceTercio() override {}
    bool PlaceAt(j4Transform*) override { return true; }
    void SetVisible(bool) override {}
    float GetWeight() const override { return 580.0f; }
    void RequestFixedMove() override {}
    bool SetGate(j4Base*) override { return false; }
    GJ4ObjBase* GetCollisionObject() override { return nullptr; }
    j4Transform* GetCameraNode() override { return nullptr; }
    GJ4ObjBase* GetFollowerObject() override { return nullptr; }
    j4Transform* GetSkinShapeNode() override { return skin; }
    // Hoof 0-3: "Footprint_BL", "_BR", "_FL", "_FR".
    j4Transform* GetFootprintNode(int index) override { return hooves.At(index); }

    FakeModel model;
    FakeNodes hooves;
    j4Transform* skin = nullptr;
    GBaseTime* clock = nullptr;
};

class FakeCorridaPicador : public GCorridaPicador {
public:
    FakeCorridaPicador();

    GJ4Model& Model() override { return model; }
    void SetClock(GBaseTime* c) override { clock = c; }
    GBaseTime* GetClock() override { return clock; }
    void LockMovement(bool) override {}
    void SetClipDirectory(const char*) override {}
    void SetExitPlace(GJ4ObjBase*) override {}
    void SetBarrierObject(GJ4ObjBase*) override {}
    void SetRing(GBullRing* r) override { ring = r; }
    void SetCameraFollower(GJ4Follower*) override {}
    void SetBull(GInterfaceBull*) override {}
    void SetBullNode(j4Transform*) override {}
    bool AddSecondaryObstacle(GJ4ObjBase*) override { return true; }
    bool ObserveBullEvents() override { return true; }
    void StartSalida() override {}
    void RequestEntrada() override {}
    void SetVisible(bool) override {}
    bool Freeze() override { return true; }
    bool Unfreeze() override { return true; }
    GJ4ObjBase* GetMainObject() override { return nullptr; }
    GJ4ObjBase* GetRiderObject() override { return nullptr; }
    GJ4ObjBase* GetNarrowCollisionObject() override { return nullptr; }
    GJ4ObjBase* GetWideCollisionObject() override { return nullptr; }
    GJ4ObjBase* GetPuya() override { return nullptr; }
    j4Transform* GetStaticCameraRef() override { return nullptr; }
    // 0 "Horse_Leg_BL", 1 "_BR", 2 "_FL", 3 "_FR".
    j4Transform* GetHorseLegNode(int index) override { return legs.At(index); }

    FakeModel model;
    FakeNodes legs;
    GBullRing* ring = nullptr;
    GBaseTime* clock = nullptr;
};

}  // namespace testkit
