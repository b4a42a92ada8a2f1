#pragma once
// The in-fight display's text shapes ("Interface\MO_LittleUI.GRF"): each
// texture is as large as the longest text the game writes into it at its
// font size (the display centres the text in the texture and cuts what
// does not fit), and each shape shows its texture at the texture's own
// proportions, so that letters and digits keep their shape, inside the
// overlay camera's view (about 5.36 x 4.02 units round the origin). The
// blank textures differ in size, since the graph files keep one pixel map
// per distinct run of texels.
namespace gamedata::littleui {

struct TextShape {
    const char* holder;  // the transform the display switches on and off
    const char* shape;   // the quad whose texture the display writes into
    float x, y;          // the quad's lower left corner
    int width, height;   // the texture, in texels
    float shownHeight;   // the quad's height; its width keeps the texture's proportions
};

// The bull's name in "Lucida Console" 54 and its weight ("%3dKg") in 24, top
// right; the pase's name in 44 beside its icon; the player's name (the
// torero's name, a blank and the nickname in double quotes, each up to 16
// characters) in 46, bottom left.
inline constexpr TextShape kBullName{"NAME", "NAMEShape", 1.1f, 1.7f, 512, 64, 0.18f};
inline constexpr TextShape kBullWeight{"HEIGHT", "HEIGHTShape", 1.9f, 1.46f, 128, 32, 0.18f};
inline constexpr TextShape kPaseName{"ICONNAMEPASE", "ICONNAMEPASEShape", -0.3f, -1.45f, 1024, 64, 0.15f};
inline constexpr TextShape kPlayerName{"PLAYERNAME", "PLAYERNAMEShape", -2.24f, -1.95f, 2048, 64, 0.14f};

inline constexpr TextShape kTexts[] = {kBullName, kBullWeight, kPaseName, kPlayerName};

}  // namespace gamedata::littleui
