#pragma once
// The corrida's view of its torero: the bull's view of him plus what the
// corrida's load step, tercios, footprints and event handling ask of him.
// His model calls (Load, IsLoaded, OnAction, AddObstacle, Update,
// SetSoundManager, Unload) are reached through Model().
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/corrida/GInterfaceTorero.h"

class DAvezodParamTable;
class GBaseTime;
class GBurladeroList;
class GInterfaceBull;
class GJ4Follower;
class GJ4Model;
class GJ4ObjBase;
class GJ4Scene;
class GJ4Texture;
class GTrasto;
class j4Texture;
class j4Transform;

class GCorridaTorero : public GInterfaceTorero {
public:
    // Phases of SetTercio.
    enum Tercio { kNone = 0, kWaiting = 1, kCapote = 2, kBanderillas = 3, kMuleta = 4 };

    virtual GJ4Model& Model() = 0;

    // Loading and set-up.
    virtual void SetClock(GBaseTime* clock) = 0;
    virtual GBaseTime* GetClock() = 0;
    virtual void SetClipDirectory(const char* folder) = 0;
    virtual void SetTrastoClipDirectory(const char* path) = 0;
    // The count at which a banderillas run's progress is 100 %.
    virtual void SetRunGaugeLength(int length) = 0;
    virtual void SetBarriers(GJ4ObjBase* barriers) = 0;
    virtual void SetBurladeros(GBurladeroList* burladeros) = 0;
    virtual void SetBlendWeights(const std::vector<float>& weights) = 0;
    // His tuning from rows first..last of the parameter table.
    virtual void ApplyParams(const DAvezodParamTable& table, std::size_t first, std::size_t last) = 0;
    // The texture of the body shader, which shows the face picture; null
    // while unresolved.
    virtual j4Texture* GetBodyTexture() = 0;
    virtual void PreloadClips() = 0;

    // Tercios.
    virtual bool SetTercio(int tercio) = 0;
    virtual bool LoadTrasto(GJ4Scene* scene, const char* tool, std::uint32_t flags) = 0;
    virtual GTrasto* GetTrasto() = 0;
    virtual void SetCameraFollower(GJ4Follower* follower) = 0;
    virtual void SetBull(GInterfaceBull* bull, j4Transform* bullNode, j4Transform* shouldersNode) = 0;
    virtual void SetTimeScale(float scale) = 0;
    // Records the start position and puts the root on the node.
    virtual void PlaceAt(j4Transform* origin) = 0;
    virtual bool ObserveBullEvents() = 0;
    virtual bool StopObservingBullEvents() = 0;
    virtual void ReturnToIdle(std::uint8_t how) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Freeze() = 0;
    virtual bool Unfreeze() = 0;

    // What the corrida reads and clears.
    // Remaining life, 100 at the start; 0 is out of life.
    virtual int GetLife() const = 0;
    // A bull contact hurts only while he is exposed; the corrida clears it
    // after TakeHit.
    virtual bool IsExposed() const = 0;
    virtual void ClearExposed() = 0;
    // While set, the corrida forwards no input action.
    virtual bool IsInputLocked() const = 0;
    virtual void SetInputLocked(bool locked) = 0;
    // While set, an expired tercio clock does not end the tercio.
    virtual bool IsHoldingTercio() const = 0;

    // Objects and nodes.
    virtual GJ4ObjBase* GetMainObject() = 0;      // "Matador"
    virtual GJ4ObjBase* GetNeckObject() = 0;
    virtual GJ4ObjBase* GetWideCollision() = 0;   // "Torero_Collision_Wide"
    virtual GJ4ObjBase* GetSwordObject() = 0;     // "Espada"
    virtual std::vector<GJ4ObjBase*> GetCollisionObjects() = 0;
    // The cloth's locator, the ground point the bull charges at; none while
    // the torero holds no cloth.
    virtual GJ4ObjBase* GetClothLocator() { return nullptr; }
    // The cloth itself, the node whose mesh the horns touch (collision
    // category 80); none while the torero holds no cloth.
    virtual j4Transform* GetClothNode() { return nullptr; }
    // 0 "Footprint_Left", 1 "Footprint_Right".
    virtual j4Transform* GetFootprintNode(int index) = 0;
};

// What the bull charges at: the cloth's locator while the torero holds a
// cloth, else his body (the bull aimed at the body would run him down in
// every pase).
inline GJ4ObjBase* LureOf(GCorridaTorero& torero)
{
    GJ4ObjBase* locator = torero.GetClothLocator();
    return locator != nullptr ? locator : torero.GetMainObject();
}
