#pragma once
// The toolbox shared by the picador model and his states: horse movement,
// where the bull stands, clip playing, the result event and small switches.
// Every operation works on the data block and skips what it lacks.
#include <cstdint>
#include <string>

#include "engine/core/Vector.h"
#include "game/torero/DAvezodGenericState.h"

struct GPicadorData;
class GPicadorState;

class GPicadorActions : public GGameGlobalActions {
public:
    virtual ~GPicadorActions() = default;
    // The cite-zone test: the bull is close, or on the picador's negative-X
    // side within the cite angles. Writes the bull angle and bull-close flag.
    virtual bool DoAction(GPicadorData& data);

    static void WalkForward(GPicadorData& data);
    static void WalkBackward(GPicadorData& data);
    static void TurnRight(GPicadorData& data);
    static void TurnLeft(GPicadorData& data);
    static bool IsBullInFrontCite(const GPicadorData& data);
    // 0 front, 1 medium, 2 back (1 without nodes).
    static int GetBullZone(GPicadorData& data);
    // From the picador, along the ring's radius, to the barrier; 0 when not
    // found.
    static float DistanceToBarrier(GPicadorData& data);
    static void CheckNearBarrier(GPicadorData& data);
    static const char* LevantadaClip(int zone);
    static const char* EmbestidaClip(int zone);
    static std::string MakeRiderClipName(const std::string& name) { return "P_" + name; }
    // The horse's answer to the bull's last code (data.lastBullCode); clip is
    // the caller's current horse clip, which the reaction may replace.
    static void ReactToBull(GPicadorData& data, const Vector3D& push, std::string& clip, bool firstContact);
    // The bull's push moves and turns the horse by zone.
    static void Push(GPicadorData& data, float x, float y, float z);
    static void PlayPicadorClip(GPicadorData& data, const std::string& name, bool loop, bool fadeOthers);
    static void PrepareResult(GPicadorData& data);
    static void SetResultTime(GPicadorData& data, float seconds);
    static void SetResultNearBarrier(GPicadorData& data, std::uint8_t flag);
    // Sends and deletes the pending result (PICA_DONE when made, else
    // PICA_MISSED); nothing without one.
    static void SendResult(GPicadorData& data, bool made);
    static void SaveAimRotations(GPicadorData& data);
    static void RestoreAimRotations(GPicadorData& data);
    // The root's freeze flag (when the root is a graph).
    static void FreezeGraph(GPicadorData& data, bool frozen);
    // Surfaces, lance tip, hat, stirrups and both meshes, each when present.
    static void SetPartsVisible(GPicadorData& data, bool visible);
    // Puts the main node on the home (the home node, else the first mark of
    // the way out), facing as it does, keeping its own height.
    static void ReturnHome(GPicadorData& data);
    static void WidenCamera(GPicadorData& data);
    static void NarrowCamera(GPicadorData& data);
    static void AddShadows(GPicadorData& data);
    static void RemoveShadows(GPicadorData& data);
    // Puts the lance target where the lance meets an obstacle (or at its
    // reach), turned along the surface.
    static void PlaceLanceTarget(GPicadorData& data);
    // 0 aiming (tip forward along its Y row), 1 the origin; nothing when
    // unchanged.
    static void SetLanceTipMode(GPicadorData& data, int mode);
    static void ChangeState(GPicadorData& data, GPicadorState* state);
};
