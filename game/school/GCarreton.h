#pragma once
// GCarreton: the training cart, a pair of horns on a small cart pushed by a
// lad, which the school uses instead of a bull. It turns toward its target,
// runs at it, charges, and reports each attempt to the school.
#include <memory>

#include "game/corrida/GInterfaceBull.h"
#include "game/school/GCarretonParams.h"
#include "game/shell/GJ4Model.h"

class GBaseTime;
class GBanderillas;
class GCarretonAI;
class GJ4AnimController;
class GJ4ObjBase;

class GCarreton : public GJ4Model, public GInterfaceBull {
public:
    GCarreton();
    ~GCarreton() override;

    // GJ4Model
    bool Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group) override;
    bool IsLoaded() override;
    bool OnAction(const GInputLogicEvent&, int) override { return true; }
    bool AddObstacle(GJ4ObjBase* object) override;
    void Update() override;
    void SetSoundManager(GSoundManager* manager) override { params_.sound = manager; }
    void Unload() override;

    // GInterfaceBull
    void Activate() override {}
    bool Freeze() override;
    bool Unfreeze() override;
    bool Reset() override;
    j4Transform* GetNode() override { return params_.cartNode; }
    j4Transform* GetHeadNode() override { return params_.headNode; }
    j4Transform* GetShouldersNode() override { return params_.shouldersNode; }
    j4Transform* GetBanderillasTarget() override { return params_.validBack; }
    void DisableMovement() override {}
    void EnableMovement() override {}
    // Launches the cart when it stands; the kind does not matter.
    void SelectTarget(int kind) override;
    void SetTimeScale(float) override {}

    // The cart owns its clock and reads it once here.
    void SetClock(std::unique_ptr<GBaseTime> clock);
    void SetClipDirectory(const char* folder);
    // root: the torero's root node, from which the kneeling pases drag the
    // target out.
    void SetTorero(GInterfaceTorero* torero, j4Transform* root = nullptr);
    void SetTarget(j4Transform* target) { params_.targetNode = target; }
    // flag set: a torero object the horns can catch, else a picador one.
    void AddHitObject(GJ4ObjBase* object, bool torero);
    void SetCategory(std::int32_t category) { params_.category = category; }
    void SetBanner(std::int32_t banner) { params_.banner = banner; }
    void SetTurnRate(float radiansPerSecond) { params_.turnRate = radiansPerSecond; }
    void SetMuted(bool muted) { params_.muted = muted; }
    void SetPartsVisible(bool visible);
    void ResetController();
    void FaceTarget();
    bool IsLaunched() const { return params_.launched; }
    bool IsClean() const { return !params_.spoiled; }
    void ClearRunOver() { params_.runOver = false; }
    void AddKillObject(GJ4ObjBase* object) { params_.killObjects.push_back(object); }
    void SetKillObject(GJ4ObjBase* object) { params_.killObjects.assign(1, object); }
    void ClearKillObjects() { params_.killObjects.clear(); }
    // The banderillas' part objects, when the tool is loaded.
    void SetToolObjects(GBanderillas* banderillas);
    void OnKillFailed();
    void OnAdornoDone();

    GCarretonParams& Params() { return params_; }
    // "Todoelcarreton_Collision": the whole cart, for the torero's sliding.
    GJ4ObjBase* WholeObject() const { return wholeObject_.get(); }
    GCarretonAI* Controller() { return controller_.get(); }

private:
    GCarretonParams params_;
    std::unique_ptr<GCarretonAI> controller_;
    std::unique_ptr<GJ4AnimController> anim_;
    std::unique_ptr<GBaseTime> clock_;
    std::unique_ptr<GJ4ObjBase> cartObject_, lad_, body_, wheel_, hornsObject_, wholeObject_;
    bool registered_ = false;
};
