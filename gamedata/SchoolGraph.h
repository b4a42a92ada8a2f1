#pragma once
// The school's data: the training cart "Bulls\MO_Carreton.grf" (group
// "CARRETON"), the pase banners "BitMaps\BannerPases.grf", the pupil's and
// teacher's body textures "BitMaps\t_escuela.grf" and the overlay scene
// "Misc\MO_BANNER_ESCUELA.grf" (the pase banner, the score meter and the
// curtain, with the curtain's picture "telon.tga"). Shared by the data set's
// school family and the tests that load them.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/render/j4SceneGraph.h"
#include "gamedata/Ref.h"

namespace gamedata {

inline constexpr const char* kCartFile = "Bulls\\MO_Carreton.grf";
inline constexpr const char* kBannerPackFile = "BitMaps\\BannerPases.grf";
inline constexpr const char* kSchoolTexturesFile = "BitMaps\\t_escuela.grf";
inline constexpr const char* kSchoolBannerFile = "Misc\\MO_BANNER_ESCUELA.grf";
inline constexpr const char* kTentaderoFile = "BullRings\\MO_Ter_Tentadero.grf";

// The practice ring's layout, in metres: the pupil at the centre facing +z,
// the cart across the sand facing him, beyond the 9 within which the
// picador's cite finds the bull already close and does not call it.
struct TentaderoLayout {
    static constexpr float kRadius = 12.0f;
    static constexpr float kCartZ = 10.5f;
    static constexpr float kNearZ = 3.0f;
    // The enclosure keeps the actors a little inside the barrier.
    static constexpr float kEnclosure = 11.0f;
};

// The cart's layout, in metres, the cart facing +z with its wheels on y = 0.
struct CartLayout {
    // "Valid_Back"'s box (the first child's), around its node. It stands a
    // hand above the boards, where a bull's back would be: the picador's
    // lance, tilted as low as it goes (its point about 1.1 m up), reaches
    // its top.
    static constexpr float kBackY = 0.85f;
    static constexpr float kBackHalfX = 0.25f;
    static constexpr float kBackHalfY = 0.35f;
    static constexpr float kBackHalfZ = 0.3f;
    // The horns' box: under "Bull_Head" (0, 0.95, 0.6), 0.9 wide.
    static constexpr float kHornsHalfX = 0.45f;
    static constexpr float kHornsZ = 0.7f;
};

// The overlay: banner, meter and curtain textures' sizes in texels.
struct SchoolBannerLayout {
    static constexpr int kBannerWidth = 128;
    static constexpr int kBannerHeight = 32;
    static constexpr int kMeterWidth = 32;
    static constexpr int kMeterHeight = 4;
    static constexpr int kCurtainSide = 32;
    // The orthographic view: x -4 to 4, y -3 to 3.
    static constexpr float kViewHalfWidth = 4.0f;
    static constexpr float kViewHalfHeight = 3.0f;
    // Quads: banner (x0, y0, x1, y1), meter, curtain (the whole view).
    static constexpr std::array<float, 4> kBanner{-2.0f, 1.5f, 2.0f, 2.5f};
    static constexpr std::array<float, 4> kMeter{-2.0f, -2.5f, 2.0f, -2.0f};
    // Colours, red, green, blue, alpha.
    static constexpr std::array<std::uint8_t, 4> kMeterEmpty{40, 40, 40, 255};
    static constexpr std::array<std::uint8_t, 4> kMeterFull{240, 180, 40, 255};
    static constexpr std::array<std::uint8_t, 4> kBannerStart{90, 90, 90, 255};
    static constexpr std::array<std::uint8_t, 4> kCurtain{120, 10, 20, 255};
};

// The flat colour of "T_Banner_%03d.tga" (0 to 30), opaque.
std::array<std::uint8_t, 4> BannerColour(int banner);
// The flat colours of "t_alumno.tga" and "t_maestro.tga".
inline constexpr std::array<std::uint8_t, 4> kPupilColour{200, 40, 40, 255};
inline constexpr std::array<std::uint8_t, 4> kTeacherColour{30, 30, 160, 255};

// The cart: "Carreton" and everything under it, with the animation manager
// "Carreton_Anim" and its six clips ("Neutro", "Giro_Izq", "Giro_Der",
// "Medio", "Abajo", "Arriba").
Ref<j4SceneGraph> MakeCartGraph();
// The overlay scene: its camera, "Banner_Pase"/"Banner_PaseShape",
// "POWER"/"POWERShape" and "Telon"/"TelonShape".
Ref<j4SceneGraph> MakeSchoolBannerGraph();
// The practice ring (loaded as the group "BULLRING"): "Sand"/"SandShape",
// the closed barrier "Barreras_Collision", the enclosure "Carcel_Personaje",
// two burladeros of two marks under "Burladeros_Marcas", the camera path
// "Camera_Script" (three children) and the transforms "Carreton_Pos",
// "Alumno_Pos", "Carreton_Pos_Near" and "Torero_Script". A position named
// by without is left out (for tests of a ring that lacks it).
Ref<j4Graph> MakeTentaderoGraph(std::string_view without = {});

}  // namespace gamedata
