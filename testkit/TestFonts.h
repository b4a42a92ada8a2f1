#pragma once
// The fonts the tests draw with: DejaVu, from the system's font package
// (the game's own TrueType files are not part of the tree).
#include <string>

namespace testkit {

inline std::string DejaVuSansPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
inline std::string DejaVuSansBoldPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

}  // namespace testkit
