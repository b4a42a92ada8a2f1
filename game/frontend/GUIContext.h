#pragma once
// The values GGameUI hands to its directors, widgets and the widget factory.
// The context owns the factory, made on first use.
#include <memory>
#include <string>

class GFontManager;
class GGameConfig;
class GJ4Scene;
class GSoundManager;
class GUIWidgetFactory;

struct GUIContext {
    GUIContext();
    ~GUIContext();
    GUIContext(const GUIContext&) = delete;
    GUIContext& operator=(const GUIContext&) = delete;

    // The factory of this context's screens; the first call makes it, which
    // loads the GUI scene's main graph.
    GUIWidgetFactory& Factory();
    bool HasFactory() const { return factory != nullptr; }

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

private:
    std::unique_ptr<GUIWidgetFactory> factory;
};
