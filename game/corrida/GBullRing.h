#pragma once
// GBullRing: the bullring of a corrida. It binds the named nodes of the
// ring's graph (all inside the group "BULLRING"), creates and drives the
// audience, the band and the president, opens and closes the two gates with
// the gatekeeper and reports the end of each gate animation (event
// 0x2000000), lays one of the sand-circle textures on the sand, hands its
// ground meshes to the shadow scene graph and keeps the burladeros. Load may
// run on the loader's worker (it makes no GL call); everything else is main
// thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "framework/GEvent.h"
#include "framework/GSubject.h"
#include "game/corrida/GBurladero.h"
#include "game/shell/GJ4Model.h"
#include "platform/rand15.h"

class GApplicationCommon;
class GAudience;
class GDataPath;
class GJ4AnimController;
class GJ4ObjBase;
class GJ4Scene;
class GJ4Texture;
class GJ4Viewport;
class GOrchestra;
class GPresident;
class GSoundManager;
class j4Base;
class j4BlendMesh;
class j4HierarchyBase;
class j4Mesh;

inline constexpr std::uint32_t kEventBullRing = 0x2000000;

// The end of a gate animation: code = gate id (1 the bull pen, 2 the
// horses' gate), plus 0x100 when the gate has just opened.
class GBullRingBullFightEvent : public GEvent {
public:
    GBullRingBullFightEvent(GSubject* source, std::uint32_t code) : GEvent(source, kEventBullRing), code_(code) {}
    std::uint32_t GetCode() const { return code_; }

private:
    std::uint32_t code_;
};

class GBullRing : public GJ4Model, public GSubject {
public:
    static constexpr std::uint32_t kGateOpened = 0x100;
    static constexpr int kCameraCount = 8;

    // Sand circles and prints draw from random.
    explicit GBullRing(plat::Rand15Generator& random = plat::ProgramRand15());
    ~GBullRing() override;

    // GJ4Model. Load binds everything; only scene is read.
    bool Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group) override;
    bool IsLoaded() override;
    bool OnAction(const GInputLogicEvent&, int) override { return true; }
    void Update() override;
    void SetSoundManager(GSoundManager* soundManager) override { soundManager_ = soundManager; }
    // The corrida releases the ring with Unload(bool).
    void Unload() override {}

    bool SetDataPath(GDataPath* dataPath);
    bool SetApplication(GApplicationCommon* application);
    bool SetCloseUpViewport(GJ4Viewport* viewport);
    bool SetCameraObject(GJ4ObjBase* camera);

    // Releases what Load made; with deleteActors also the audience, band and
    // president. True.
    bool Unload(bool deleteActors);
    bool SetSuspended(bool suspended);
    // Gate 1 the bull pen, 2 the horses' gate; any other gate is refused.
    bool AnimateGate(std::int32_t gate, bool open);
    bool PlaceGatekeeper(std::int32_t gate);
    bool RequestPresident(std::int32_t event, bool withCamera);
    bool RequestOrchestra(std::int32_t event, bool withCamera);
    bool LoadSandCircles(const char* archivePath);
    // 0 makes the next LoadSandCircles choose at random.
    void SetSandCircleIndex(std::int32_t index) { sandCircleIndex_ = index; }
    std::int32_t GetSandCircleIndex() const { return sandCircleIndex_; }

    GAudience* GetAudience() const { return audience_.get(); }
    GPresident* GetPresident() const { return president_.get(); }
    GOrchestra* GetOrchestra() const { return orchestra_.get(); }
    GJ4ObjBase* GetShadowVolume() const { return shadowVolume_.get(); }
    GJ4ObjBase* GetToreroOrigin() const { return toreroOrigin_.get(); }
    GJ4ObjBase* GetBullOrigin() const { return bullOrigin_.get(); }
    // Null outside 0 to 7.
    GJ4ObjBase* GetCamera(int index) const;
    GJ4ObjBase* GetPicadorExit() const { return picadorExit_.get(); }
    GJ4ObjBase* GetSand() const { return sand_.get(); }
    GJ4Texture* GetSandTexture() const { return sandTexture_; }
    GJ4ObjBase* GetBurladeros() const { return burladeros_.get(); }
    GJ4ObjBase* GetBarriers() const { return barriers_.get(); }
    GJ4ObjBase* GetBarrierCollision() const { return barrierCollision_.get(); }
    GJ4ObjBase* GetBullBarrierCollision() const { return bullBarrierCollision_.get(); }
    j4BlendMesh* GetPicadorOutsideMesh() const { return picadorOutsideMesh_; }
    std::int32_t GetCategory() const { return category_; }
    GBurladeroList* GetBurladeroList() const { return burladeroList_.get(); }
    GJ4ObjBase* GetGatekeeper() const { return gatekeeper_.get(); }
    GJ4AnimController* GetGateController(int i) const;
    std::uint32_t GetPendingGate() const { return pendingGate_; }
    j4Mesh* GetPeople() const { return people_; }
    j4Mesh* GetSandShape() const { return sandShape_; }

private:
    // The node of the group "BULLRING", or null with a debugger line.
    j4Base* Find(const char* name);
    // A transform of the group wrapped in a new object; null when missing.
    std::unique_ptr<GJ4ObjBase> Wrap(const char* name);
    j4Mesh* FindMesh(const char* name);
    bool BindPeople(GJ4Scene* scene);
    void PlaceAt(GJ4ObjBase& object, GJ4ObjBase* mark);

    plat::Rand15Generator& random_;
    bool loaded_ = false;
    bool loadedBefore_ = false;
    bool registered_ = false;
    GJ4Scene* scene_ = nullptr;
    GDataPath* dataPath_ = nullptr;
    GApplicationCommon* application_ = nullptr;
    GSoundManager* soundManager_ = nullptr;
    std::array<std::unique_ptr<GJ4AnimController>, 3> gateControllers_;
    std::uint32_t pendingGate_ = 0;
    std::unique_ptr<GJ4ObjBase> gatekeeper_;
    std::array<std::unique_ptr<GJ4ObjBase>, 3> gatekeeperMarks_;
    std::unique_ptr<GAudience> audience_;
    // The shapes are meshes, not transforms: they are held as nodes.
    j4Mesh* people_ = nullptr;
    GJ4Viewport* closeUpViewport_ = nullptr;
    GJ4ObjBase* camera_ = nullptr;
    j4Mesh* presidentShape_ = nullptr;
    std::unique_ptr<GPresident> president_;
    j4Mesh* orchestraShape_ = nullptr;
    std::unique_ptr<GOrchestra> orchestra_;
    std::unique_ptr<GJ4ObjBase> shadowVolume_;
    std::unique_ptr<GJ4ObjBase> toreroOrigin_;
    std::unique_ptr<GJ4ObjBase> bullOrigin_;
    std::array<std::unique_ptr<GJ4ObjBase>, kCameraCount> cameras_;
    std::unique_ptr<GJ4ObjBase> picadorExit_;
    std::unique_ptr<GJ4ObjBase> sand_;
    j4Mesh* sandShape_ = nullptr;
    GJ4Texture* sandTexture_ = nullptr;  // one count held
    std::int32_t sandCircleIndex_ = 1;
    std::unique_ptr<GJ4ObjBase> burladeros_;
    std::unique_ptr<GJ4ObjBase> burladeroMarks_;
    std::unique_ptr<GJ4ObjBase> barriers_;
    std::unique_ptr<GJ4ObjBase> barrierCollision_;
    std::unique_ptr<GJ4ObjBase> bullBarrierCollision_;
    j4BlendMesh* picadorOutsideMesh_ = nullptr;
    std::int32_t category_ = 0;
    std::unique_ptr<GBurladeroList> burladeroList_;
    bool suspended_ = false;
};
