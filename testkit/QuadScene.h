#pragma once
// The scene of the scene-graph pixel tests and seed files, written as a graph
// file: a textured quad spanning x and y from -2.5 to 2.5 at depth 5 before a
// camera with a 90 degree view (the middle half of a square picture), and a
// point lamp a unit before the quad and four to its right.
#include <array>
#include <cstdint>
#include <string>

namespace testkit {

struct QuadScene {
    // The quad's 2 x 2 texture: blue, green, red, alpha bytes, row by row.
    std::array<std::uint8_t, 16> texels{};
    // Lit, the shader modulates its texture by the light model and the
    // vertex colours (which drive the emission) are black: white would
    // saturate every pixel before the light counts. Unlit, they are white.
    bool lit = false;
    bool lampOn = false;
};

// Writes the scene to path in the form its extension names (".zna", ".znb").
bool WriteQuadScene(const std::string& path, const QuadScene& setup);

}  // namespace testkit
