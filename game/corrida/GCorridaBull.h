#pragma once
// The corrida's view of its bull: the fight interface plus what the corrida's
// load steps, tercios, footprints and blood ask of the bull. The bull's model
// calls (Load, IsLoaded, Update, AddObstacle, SetSoundManager, Unload) are
// reached through Model().
#include <vector>

#include "game/corrida/GInterfaceBull.h"

class GBaseTime;
class GInterfaceTorero;
class GJ4Model;
class GJ4ObjBase;
class GJ4Texture;
class GTimer;
class GTrasto;
class j4Base;
class j4HierarchyBase;
class j4Transform;

class GCorridaBull : public GInterfaceBull {
public:
    // Collision categories of AddCollisionObject.
    enum Category {
        kToreroParts = 10,
        kPicadorNarrow = 20,
        kPuya = 40,
        kSword = 70,
        kCapoteCloth = 80,
    };
    // Target kinds of RegisterTarget.
    enum TargetKind { kTargetTorero = 1, kTargetPicador = 2 };

    virtual GJ4Model& Model() = 0;

    // Set-up, each completing its part of the bull's set-up when given a
    // non-null value.
    virtual void SetTorero(GInterfaceTorero* torero) = 0;
    virtual void SetClock(GBaseTime* clock) = 0;
    virtual void SetTimer(GTimer* timer) = 0;
    virtual GBaseTime* GetClock() = 0;
    // Where its clips load from when first played: its graph archive, or a
    // folder of clip files.
    virtual void SetClipDirectory(const char* folder) = 0;
    // Ring category 1 to 3.
    virtual bool CreateStats(int ringCategory) = 0;
    // The ring's category (its stats, as CreateStats) and its sand node,
    // which the bull keeps.
    virtual bool SetRingCategory(int ringCategory, j4Transform* sand) = 0;
    virtual j4Transform* GetSand() = 0;
    virtual void ApplyHornWeights(const std::vector<float>& weights) = 0;
    virtual void ApplyComplexion(const std::vector<float>& weights) = 0;
    virtual void SetSkinTexture(GJ4Texture* texture) = 0;

    // Refuses an object without a node; a category holds every object
    // given to it, in order.
    virtual bool AddCollisionObject(GJ4ObjBase* object, int category) = 0;
    // The node of the first object of the category, as the charges find
    // it; null when the category has none.
    virtual j4HierarchyBase* FindCollisionNode(int category) = 0;
    virtual bool RegisterTarget(GJ4ObjBase* body, GJ4ObjBase* lure, int kind) = 0;
    virtual void SetBanderillasTargets(GTrasto* banderillas) = 0;
    virtual void AdvanceTercio() = 0;
    virtual bool PlaceAt(j4Transform* node) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual float GetWeight() const = 0;
    // The bull then sends BULL_FIGHT_FIXED_MOVE (0x400009).
    virtual void RequestFixedMove() = 0;
    // Whether the gate is already within the segment ahead; otherwise the
    // bull sends BULL_FIGHT_AT_GATE (0x40000B) when it gets there.
    virtual bool SetGate(j4Base* gate) = 0;

    // The body's collision object, an obstacle of the torero and the picador.
    virtual GJ4ObjBase* GetCollisionObject() = 0;
    // "Camera_Bull", the camera of the bull's view.
    virtual j4Transform* GetCameraNode() = 0;
    // The object whose node the camera follower takes as second actor.
    virtual GJ4ObjBase* GetFollowerObject() = 0;
    // "Bull_Shape1132_Orig", the skin shape whose first texture takes the blood.
    virtual j4Base* GetSkinShapeNode() = 0;
    // Hoof 0-3: "Footprint_BL", "_BR", "_FL", "_FR"; only while the set-up
    // is pending.
    virtual j4Transform* GetFootprintNode(int index) = 0;
};
