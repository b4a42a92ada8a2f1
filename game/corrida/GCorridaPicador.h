#pragma once
// The corrida's view of its picador. His model calls (Load, IsLoaded,
// OnAction, AddObstacle, Update, SetSoundManager, Unload) are reached through
// Model().
#include "game/corrida/GPicadorBullFightEvent.h"

class GBaseTime;
class GBullRing;
class GInterfaceBull;
class GJ4Follower;
class GJ4Model;
class GJ4ObjBase;
class j4Transform;

class GCorridaPicador {
public:
    virtual ~GCorridaPicador() = default;

    virtual GJ4Model& Model() = 0;

    // Set-up.
    virtual void SetClock(GBaseTime* clock) = 0;
    virtual GBaseTime* GetClock() = 0;
    virtual void LockMovement(bool locked) = 0;
    virtual void SetClipDirectory(const char* folder) = 0;
    virtual void SetExitPlace(GJ4ObjBase* place) = 0;      // the ring's "Salida_Picador"
    virtual void SetBarrierObject(GJ4ObjBase* barrier) = 0;
    virtual void SetRing(GBullRing* ring) = 0;

    // The first tercio's links.
    virtual void SetCameraFollower(GJ4Follower* follower) = 0;
    virtual void SetBull(GInterfaceBull* bull) = 0;
    virtual void SetBullNode(j4Transform* node) = 0;
    virtual bool AddSecondaryObstacle(GJ4ObjBase* object) = 0;
    virtual bool ObserveBullEvents() = 0;

    // Rides in (PICADOR_SALIDA_DONE when there) and out (PICADOR_ENTRADA).
    virtual void StartSalida() = 0;
    virtual void RequestEntrada() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Freeze() = 0;
    virtual bool Unfreeze() = 0;

    // Objects and nodes.
    virtual GJ4ObjBase* GetMainObject() = 0;        // "Picador_Main"
    virtual GJ4ObjBase* GetRiderObject() = 0;       // "Picador"
    virtual GJ4ObjBase* GetNarrowCollisionObject() = 0;  // "Picador_Collision_Narrow"
    virtual GJ4ObjBase* GetWideCollisionObject() = 0;
    virtual GJ4ObjBase* GetPuya() = 0;              // the lance tip
    virtual j4Transform* GetStaticCameraRef() = 0;  // "Static_Camera_Ref"
    // 0 "Horse_Leg_BL", 1 "_BR", 2 "_FL", 3 "_FR"; null when missing.
    virtual j4Transform* GetHorseLegNode(int index) = 0;
};
