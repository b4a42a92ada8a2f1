/*
 * Puts the picador's data block into its starting condition. The constructor runs it once, and a
 * later call on a block marked as loaded keeps the bound nodes, clips and pending result while the
 * tuning is still restored.
 */
#include "game/torero/GPicadorData.h"

void GPicadorData::Reset() {
    if (loaded == 0) {
        // These pointers are cleared, not deleted, so nothing they point to is freed here.
        controller = nullptr;
        mainNode = riderNode = aimPitchNode = aimYawNode = aimNode = lanceNode = lanceTargetNode = nullptr;
        barrierNode = nullptr;
        cameraRefNode = nullptr;
        horseMesh = riderMesh = nullptr;
        mainObject = riderObject = wideCollision = narrowCollision = nullptr;
        riderSurface = horseSurface = lanceTip = hat = leftStirrup = rightStirrup = nullptr;
        horseClips = riderClips = nullptr;
        lodGroup = nullptr;
        shadowGraph = nullptr;
        bull = nullptr;
        bullRing = nullptr;
        bullNode = nullptr;
        follower = nullptr;
        sounds = nullptr;
        clock = nullptr;
        forwardSpeed = 0.0f;
        movementLocked = 0;
        citeLock = 0;
        rootNode = nullptr;
        cameraNode = nullptr;
        exitNode = homeNode = nullptr;
        events = nullptr;
        // Deletes an unsent result without sending it.
        pendingResult.reset();
        horseReached = 0;
        lastBullCode = 0x800001;
        bullZone = 1;
        timeScale = 1.0f;
    }
    idleClip = "Quieto";
    walks[kWalkRight] = {"Walk_Right", 0.003f, 0.01f, 0.0f, 0.0f};
    walks[kWalkLeft] = {"Walk_Left", 0.003f, 0.01f, 0.0f, 0.0f};
    walks[kWalkForward] = {"Walk_Forward", 0.001f, 0.017f, 0.0f, 0.0f};
    walks[kWalkBackward] = {"Walk_Backward", 0.002f, 0.01f, 0.0f, 0.0f};
    // The sign of the rate carries the direction: right is negative, left positive, as with the
    // yaw input in the aim state.
    turns[kTurnRight] = {"Giro_Right", -0.418777f, -0.418777f, 0.70288f, 0.0f};
    turns[kTurnLeft] = {"Giro_Left", 0.418777f, 0.418777f, 0.70288f, 0.0f};
    // The angles are radians: front covers 0 to 45 degrees, side 45 to 67.5. The cite state takes
    // its completion fraction, 0.8, from the third number.
    cites[kCiteFront] = {"Cite_Front", 0.0f, 0.785398f, 0.8f, 0.0f};
    cites[kCiteSide] = {"Cite_Side", 0.785398f, 1.178097f, 0.8f, 0.0f};
    // The aim state compares these with the sum of the aim node's and the lance's angles, not with
    // either one alone.
    limits[kPitchLimits] = {"", -0.3f, 0.4f, 0.0f, 0.0f};
    limits[kYawLimits] = {"", -0.8f, 1.05f, 0.0f, 0.0f};
    lanceReach = 7.0f;
    legs = {};
    enterRingRequest = 0;
    aimPitchTotal = aimYawTotal = 0.0f;
    cameraWidened = 0;
    lanceTipMode = 1;
    bullClose = 0;
}
