#pragma once
// GPicador: the picador on his padded horse. Binds the nodes of the
// picador's graph, owns the horse's and rider's clip controllers, his
// controller (which owns his eight states) and the source of the picador
// events, and holds the data block they all work on.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/corrida/GCorridaPicador.h"
#include "game/shell/GJ4Model.h"
#include "game/torero/GPicadorActions.h"
#include "game/torero/GPicadorData.h"

class GJ4AnimController;
class GPicadorAI;

class GPicador : public GJ4Model, public GPicadorActions, public GCorridaPicador {
public:
    GPicador();
    ~GPicador() override;

    // GJ4Model. Load may run on the loader's worker: it makes no GL call.
    bool Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group) override;
    bool IsLoaded() override;
    bool OnAction(const GInputLogicEvent& event, int argument) override;
    bool AddObstacle(GJ4ObjBase* object) override;
    void Update() override;
    void SetSoundManager(GSoundManager* manager) override { data_.sounds = manager; }
    void Unload() override;

    void SetExitNode(j4Transform* node) { data_.exitNode = node; }
    void SetBarrierNode(j4HierarchyBase* node) { data_.barrierNode = node; }
    void SetHomeNode(j4Transform* node) { data_.homeNode = node; }
    void SetBullRing(GBullRing* ring) { data_.bullRing = ring; }
    void SetTimeScale(float scale) { data_.timeScale = scale; }
    void SetRandom(plat::Rand15Generator* random) { data_.random = random; }
    void Restore();
    void ReturnToIdle();
    bool IsFrozen() const { return frozen_ != 0; }
    GPicadorData& Data() { return data_; }
    GPicadorAI* GetController() const { return controller_.get(); }

    // GCorridaPicador.
    GJ4Model& Model() override { return *this; }
    void SetClock(GBaseTime* clock) override;
    GBaseTime* GetClock() override { return data_.clock; }
    void LockMovement(bool locked) override { data_.movementLocked = locked ? 1 : 0; }
    void SetClipDirectory(const char* folder) override;
    void SetExitPlace(GJ4ObjBase* place) override;
    void SetBarrierObject(GJ4ObjBase* barrier) override;
    void SetRing(GBullRing* ring) override { SetBullRing(ring); }
    void SetCameraFollower(GJ4Follower* follower) override { data_.follower = follower; }
    void SetBull(GInterfaceBull* bull) override;
    void SetBullNode(j4Transform* node) override { data_.bullNode = node; }
    bool AddSecondaryObstacle(GJ4ObjBase* object) override;
    bool ObserveBullEvents() override;
    void StartSalida() override;
    void RequestEntrada() override { data_.enterRingRequest = 1; }
    void SetVisible(bool visible) override { SetPartsVisible(data_, visible); }
    bool Freeze() override;
    bool Unfreeze() override;
    GJ4ObjBase* GetMainObject() override { return data_.mainObject; }
    GJ4ObjBase* GetRiderObject() override { return data_.riderObject; }
    GJ4ObjBase* GetNarrowCollisionObject() override { return data_.narrowCollision; }
    GJ4ObjBase* GetWideCollisionObject() override { return data_.wideCollision; }
    GJ4ObjBase* GetPuya() override { return data_.lanceTip; }
    j4Transform* GetStaticCameraRef() override { return data_.cameraRefNode; }
    j4Transform* GetHorseLegNode(int index) override;

private:
    bool Bind(GJ4Scene* scene, const char* group, j4HierarchyBase* root);
    // Everything Load made goes; the aim node gets its 0.5 back.
    void Release();

    GPicadorData data_;
    std::uint8_t frozen_ = 0;
    bool aimShifted_ = false;
    std::unique_ptr<GSubject> events_;
    std::unique_ptr<GPicadorAI> controller_;
    std::unique_ptr<GJ4AnimController> horseClips_;
    std::unique_ptr<GJ4AnimController> riderClips_;
    std::vector<std::unique_ptr<GJ4ObjBase>> objects_;
};
