#pragma once
// Sizes and names the corrida's families share with the tests that read
// them back.
namespace gamedata::corrida {

// The stands: four textures of ten 25-texel columns side by side.
inline constexpr int kPeopleTextureWidth = 256;
inline constexpr int kPeopleTextureHeight = 16;
inline constexpr int kAudienceFrameWidth = 25;
inline constexpr int kAudienceFrameHeight = 16;
inline constexpr int kAudienceFrames = 3;  // per GIF
// The president's and the band's close-up pictures.
inline constexpr int kCharacterSize = 32;
inline constexpr int kCharacterFrames = 4;
// The sand-circle textures and the sand quad (metres, centred on the origin).
inline constexpr int kSandTextureSize = 64;
inline constexpr float kSandHalfSize = 20.0f;
// Frames of the blood, and the icon size.
inline constexpr int kBloodFrames = 3;
inline constexpr int kBloodWidth = 16;
inline constexpr int kIconSize = 16;
inline constexpr int kIconCount = 28;
// Gate and gatekeeper clips, in seconds.
inline constexpr float kGateClipSeconds = 2.0f;
// The ceremonies' clips, in seconds, and the manager that carries them.
inline constexpr const char* kCeremonyManager = "Ceremonias";
inline constexpr float kCeremonySeconds = 3.0f;

}  // namespace gamedata::corrida
