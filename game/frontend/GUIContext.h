#pragma once
// The values GGameUI hands to its directors, widgets and the widget factory.
#include <string>

class GFontManager;
class GGameConfig;
class GJ4Scene;
class GSoundManager;

struct GUIContext {
    // The GUI viewport's size; replaced when the resolution changes.
    float screenHeight = 480.0f;
    float screenWidth = 640.0f;
    // Folders of the GUI scenes and of their textures.
    std::string interfacePath;
    std::string bitmapsPath;
    GFontManager* fontManager = nullptr;
    GSoundManager* soundManager = nullptr;
    GGameConfig* config = nullptr;
    GJ4Scene* scene = nullptr;
};
