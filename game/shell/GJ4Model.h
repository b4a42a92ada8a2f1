#pragma once
// GJ4Model: the common interface of the game's animated models (torero,
// bull, training cart, bullring, picador, tools, blood decals, footprints):
// load from a scene, per-frame update, named actions, obstacles, sound
// manager, unload.
#include "framework/GBase.h"

class GJ4Scene;
class GJ4ObjBase;
class GSoundManager;
class GInputLogicEvent;
class j4HierarchyBase;

class GJ4Model : public GBase {
public:
    virtual ~GJ4Model() = default;

    // Binds the model's nodes, looked up in scene inside the group node
    // (given, or else found by groupName), and creates its helpers.
    virtual bool Load(GJ4Scene* scene, const char* groupName, j4HierarchyBase* group) = 0;
    virtual bool IsLoaded() = 0;
    // Reacts to an input action event; the argument and the result are each
    // model's own.
    virtual bool OnAction(const GInputLogicEvent&, int) { return false; }
    virtual bool AddObstacle(GJ4ObjBase*) { return false; }
    virtual void Update() = 0;
    virtual void SetSoundManager(GSoundManager*) {}
    virtual void Unload() = 0;
};
