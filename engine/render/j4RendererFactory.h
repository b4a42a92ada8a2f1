#pragma once
// Makes the renderer of a card class by its name: "Generic" (j4GLRenderer),
// "TNT" (j4TNTRenderer) or "GeForce" (j4GeForceRenderer).
#include <map>
#include <memory>
#include <string>

#include "engine/render/j4Renderer.h"

class j4RendererFactory {
public:
    using Creator = std::unique_ptr<j4Renderer> (*)();

    // Enters (or replaces) the creator of a name.
    static void Register(const std::string& name, Creator creator);
    // A new renderer of the name; null for an unknown name or when it cannot
    // be allocated.
    static std::unique_ptr<j4Renderer> Create(const std::string& name);
    static size_t Size();

private:
    static std::map<std::string, Creator>& Creators();
};

std::unique_ptr<j4Renderer> CreateGenericRenderer();
std::unique_ptr<j4Renderer> CreateTNTRenderer();
std::unique_ptr<j4Renderer> CreateGeForceRenderer();

// Enters the three creators and makes the renderer of the card class name;
// null for a name the factory does not know.
std::unique_ptr<j4Renderer> CreateRenderer(const char* cardClassName);
