#pragma once
// The naming rules of the GUI scenes. Names are Windows-1252 bytes: a
// designer note starts at the first 0xC7; a shader's note lists its state
// textures joined by 0xED.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kNoteMark = '\xC7';
inline constexpr char kNoteSeparator = '\xED';

// "MO_GUI#" + the number with at least three digits + ".grf".
std::string ScreenFileName(std::int32_t screen);
// The node name up to its note, + "_S1": how messages name the shader.
std::string ShaderNameOfNode(std::string_view node);
// The state texture names of a shader, state 1 first; empty pieces keep
// their place. A name without a note has none.
std::vector<std::string> StateTextureNames(std::string_view shaderName);
