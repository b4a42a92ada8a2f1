#pragma once
// Stand-ins for the corrida's three actors: every call answers a plain
// default, and the nodes the corrida's effects read (the torero's two feet,
// the bull's four hooves and skin, the horse's four legs) are transforms the
// test moves by hand. The objects and nodes the corrida looks up by the
// actor's graph names are there under those names, as on a loaded actor.
// Each fake owns its nodes; none is in any graph.
// Each fake is the source of its actor's events (registered while it lives,
// so one of each at a time) and sends the real event records; the calls the
// corrida makes on it are recorded by name in `calls`; its model runs
// `script` on every update, so a test can act on the corrida's frames.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/j4Transform.h"
#include "framework/GInputLogic.h"
#include "framework/GSubject.h"
#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaPicador.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/shell/GJ4Model.h"
#include "game/shell/GJ4ObjBase.h"

namespace testkit {

// A model that loads and does nothing.
class FakeModel : public GJ4Model {
public:
    bool Load(GJ4Scene*, const char*, j4HierarchyBase*) override { return loaded = true; }
    bool IsLoaded() override { return loaded; }
    bool OnAction(const GInputLogicEvent& event, int) override
    {
        actions.push_back(event.GetActionName());
        return true;
    }
    void Update() override
    {
        ++updates;
        if (script) {
            script();
        }
    }
    void Unload() override { loaded = false; }

    bool loaded = false;
    int updates = 0;
    std::vector<std::string> actions;
    std::function<void()> script;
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

class FakeCorridaTorero : public GCorridaTorero, public GSubject {
public:
    FakeCorridaTorero();

    // Sends a torero event (DAvezodBullFightEvent) with that payload.
    void Send(std::uint32_t id, std::int32_t pase = 0, float distance = 0.0f, float progress = 0.0f,
              std::int32_t banderillas = 0, std::uint8_t result = 0);

    GJ4Model& Model() override { return model; }
    // The bull charging him is what exposes him.
    void SetBullAttacking(bool attacking) override { exposed = attacking; }
    int TakeHit() override
    {
        calls.push_back("TakeHit");
        return 0;
    }
    void SetClock(GBaseTime* c) override { clock = c; }
    GBaseTime* GetClock() override { return clock; }
    void SetClipDirectory(const char*) override {}
    void SetTrastoClipDirectory(const char*) override {}
    void SetRunGaugeLength(int) override {}
    void SetBarriers(GJ4ObjBase*) override {}
    void SetBurladeros(GBurladeroList*) override {}
    void SetBlendWeights(const std::vector<float>&) override {}
    void ApplyParams(const DAvezodParamTable&, std::size_t, std::size_t) override { calls.push_back("ApplyParams"); }
    j4Texture* GetBodyTexture() override { return bodyTexture; }
    // As the torero's: puts the texture on the body and answers the one it
    // replaced; refuses none.
    j4Texture* SetBodyTexture(j4Texture* texture)
    {
        if (texture == nullptr) {
            return nullptr;
        }
        j4Texture* previous = bodyTexture;
        bodyTexture = texture;
        return previous;
    }
    void PreloadClips() override {}
    bool SetTercio(int tercio) override
    {
        calls.push_back("SetTercio " + std::to_string(tercio));
        return true;
    }
    bool LoadTrasto(GJ4Scene*, const char*, std::uint32_t) override { return true; }
    GTrasto* GetTrasto() override { return nullptr; }
    void SetCameraFollower(GJ4Follower*) override {}
    void SetBull(GInterfaceBull*, j4Transform*, j4Transform*) override {}
    void SetTimeScale(float) override {}
    void PlaceAt(j4Transform*) override {}
    bool ObserveBullEvents() override { return true; }
    bool StopObservingBullEvents() override { return true; }
    void ReturnToIdle(std::uint8_t how) override { calls.push_back("ReturnToIdle " + std::to_string(how)); }
    void SetVisible(bool visible) override { calls.push_back(visible ? "Show" : "Hide"); }
    bool Freeze() override
    {
        calls.push_back("Freeze");
        return true;
    }
    bool Unfreeze() override
    {
        calls.push_back("Unfreeze");
        return true;
    }
    int GetLife() const override { return life; }
    bool IsExposed() const override { return exposed; }
    void ClearExposed() override { exposed = false; }
    bool IsInputLocked() const override { return inputLocked; }
    void SetInputLocked(bool locked) override { inputLocked = locked; }
    bool IsHoldingTercio() const override { return holdingTercio; }
    GJ4ObjBase* GetMainObject() override { return mainObject; }
    GJ4ObjBase* GetClothLocator() override { return clothLocator; }
    j4Transform* GetClothNode() override { return clothNode; }
    GJ4ObjBase* GetNeckObject() override { return nullptr; }
    GJ4ObjBase* GetWideCollision() override { return nullptr; }
    GJ4ObjBase* GetSwordObject() override { return nullptr; }
    std::vector<GJ4ObjBase*> GetCollisionObjects() override { return {}; }
    // 0 "Footprint_Left", 1 "Footprint_Right".
    j4Transform* GetFootprintNode(int index) override { return feet.At(index); }

    FakeModel model;
    FakeNodes feet;
    FakeNodes body{{"Matador"}};
    GJ4ObjBase bodyObject{body.At(0)};
    GBaseTime* clock = nullptr;
    int life = 100;
    bool exposed = false;
    bool inputLocked = false;
    bool holdingTercio = false;
    GJ4ObjBase* mainObject = &bodyObject;  // what GetMainObject answers
    GJ4ObjBase* clothLocator = nullptr;  // what GetClothLocator answers
    j4Transform* clothNode = nullptr;    // what GetClothNode answers
    j4Texture* bodyTexture = nullptr;    // what GetBodyTexture answers
    std::vector<std::string> calls;
};

class FakeCorridaBull : public GCorridaBull, public GSubject {
public:
    FakeCorridaBull();

    // Sends a bull event (GBullBullFightEvent) with that parameter.
    void Send(std::uint32_t id, std::int32_t parameter = 0);

    GJ4Model& Model() override { return model; }
    void Activate() override { calls.push_back("Activate"); }
    bool Freeze() override
    {
        calls.push_back("Freeze");
        return true;
    }
    bool Unfreeze() override
    {
        calls.push_back("Unfreeze");
        return true;
    }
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
    void SetClipDirectory(const char* folder) override { clipDirectory = folder ? folder : ""; }
    bool CreateStats(int) override { return true; }
    bool SetRingCategory(int ringCategory, j4Transform* node) override
    {
        sand = node;
        return CreateStats(ringCategory);
    }
    j4Transform* GetSand() override { return sand; }
    void ApplyHornWeights(const std::vector<float>&) override {}
    void ApplyComplexion(const std::vector<float>&) override {}
    void SetSkinTexture(GJ4Texture*) override {}
    // As the bull: an object without a node is refused; a category keeps
    // its objects in order.
    bool AddCollisionObject(GJ4ObjBase* object, int category) override;
    j4HierarchyBase* FindCollisionNode(int category) override;
    // As the bull: both objects need their nodes; a kind is registered
    // once, except that the torero's (1) is replaced by one with another
    // lure; a third kind after the third becomes the fourth.
    bool RegisterTarget(GJ4ObjBase* body, GJ4ObjBase* lure, int kind) override;
    void SetBanderillasTargets(GTrasto*) override {}
    void AdvanceTercio() override {}
    bool PlaceAt(j4Transform*) override { return true; }
    void SetVisible(bool) override {}
    float GetWeight() const override { return 580.0f; }
    void RequestFixedMove() override { calls.push_back("RequestFixedMove"); }
    bool SetGate(j4Base*) override { return false; }
    GJ4ObjBase* GetCollisionObject() override { return nullptr; }
    j4Transform* GetCameraNode() override { return nullptr; }
    GJ4ObjBase* GetFollowerObject() override { return nullptr; }
    j4Base* GetSkinShapeNode() override { return skin; }
    // Hoof 0-3: "Footprint_BL", "_BR", "_FL", "_FR".
    j4Transform* GetFootprintNode(int index) override { return hooves.At(index); }

    FakeModel model;
    FakeNodes hooves;
    j4Transform* skin = nullptr;
    j4Transform* sand = nullptr;
    GBaseTime* clock = nullptr;
    std::vector<std::string> calls;
    std::string clipDirectory;
    // Category and node of each accepted collision object, in order.
    std::vector<std::pair<int, j4HierarchyBase*>> collisions;
    // Body and lure node of each registered target kind.
    std::map<int, std::pair<j4Transform*, j4Transform*>> targets;
};

class FakeCorridaPicador : public GCorridaPicador, public GSubject {
public:
    FakeCorridaPicador();

    // Sends a picador event (GPicadorBullFightEvent) with that payload.
    void Send(std::uint32_t id, std::int32_t value = 0, std::uint8_t nearBarrier = 0);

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
    void StartSalida() override { calls.push_back("StartSalida"); }
    void RequestEntrada() override { calls.push_back("RequestEntrada"); }
    void SetVisible(bool visible) override { calls.push_back(visible ? "Show" : "Hide"); }
    bool Freeze() override
    {
        calls.push_back("Freeze");
        return true;
    }
    bool Unfreeze() override
    {
        calls.push_back("Unfreeze");
        return true;
    }
    GJ4ObjBase* GetMainObject() override { return &objects[0]; }
    GJ4ObjBase* GetRiderObject() override { return &objects[1]; }
    GJ4ObjBase* GetNarrowCollisionObject() override { return &objects[2]; }
    GJ4ObjBase* GetWideCollisionObject() override { return &objects[3]; }
    GJ4ObjBase* GetPuya() override { return &objects[4]; }
    j4Transform* GetStaticCameraRef() override { return parts.At(5); }
    // 0 "Horse_Leg_BL", 1 "_BR", 2 "_FL", 3 "_FR".
    j4Transform* GetHorseLegNode(int index) override { return legs.At(index); }

    FakeModel model;
    FakeNodes legs;
    FakeNodes parts{{"Picador_Main", "Picador", "Picador_Collision_Narrow", "Picador_Collision_Wide", "Puya",
                     "Static_Camera_Ref"}};
    std::array<GJ4ObjBase, 5> objects{GJ4ObjBase{parts.At(0)}, GJ4ObjBase{parts.At(1)}, GJ4ObjBase{parts.At(2)},
                                      GJ4ObjBase{parts.At(3)}, GJ4ObjBase{parts.At(4)}};
    GBullRing* ring = nullptr;
    GBaseTime* clock = nullptr;
    std::vector<std::string> calls;
};

}  // namespace testkit
