#pragma once
// The shadow fixture of the game renderer's tests, written as a graph file:
// a camera "persp" / "perspShape" 10 units above the origin looking straight
// down (90 degree view), a second camera "skyCam" / "skyCamShape" at
// (10, 1, 0) looking at the sun with a 10 degree view, the sun: a spot-light
// transform "sunLight" at (0, 1000, -1000) aiming down with its light child
// "sunLightShape" (white, intensity 1, a half-space cone), "envFogMaterial"
// (only with fog), the sand: "sand" holding the mesh "sandMesh" (y = 0, x
// and z from -5 to 5, colour 0.8, 0.6, 0.4, no ambient), a cube caster
// "cube" holding "cubeMesh" (sides from -1 to 1, y from 0 to 2) and its
// anchor "cubeAnchor" at the origin, a raised barrier ring "barrier" of four
// wall meshes 1 high at |x| or |z| = 4.5, a textured unlit "board" (4 x 4
// texels, nearest) on the sand at x and z from 2 to 4, and the stands:
// "standsRoot" (hidden) holding "standsMesh", a level quad at y = 5 over x
// from -2 to 2 and z from -8 to -2, which the line from the origin to the
// sun crosses.
#include <cstdint>
#include <string>

namespace testkit {

struct ShadowSceneSetup {
    bool fog = false;
    // The board's texels: blue, green, red, alpha bytes, 16 texels.
    std::uint32_t boardTexel = 0xFF0000FFu;  // opaque blue (bytes FF 00 00 FF)
};

// Writes the scene to path in the form its extension names (".zna", ".znb",
// ".grf").
bool WriteShadowScene(const std::string& path, const ShadowSceneSetup& setup = {});

}  // namespace testkit
