#pragma once
// GJ4Rendererable: a game object that acts at five fixed points of the game
// renderer's frame. Every default answers true; the renderer ignores the
// answers.
#include "framework/GBase.h"

class GJ4Viewport;

class GJ4Rendererable {
public:
    virtual ~GJ4Rendererable() = default;
    // Every frame, after the scenes advanced and before the frame begins.
    virtual bool OnFrame() { return true; }
    // Before and after a visible viewport's scene is drawn.
    virtual bool OnPreRender(GJ4Viewport*) { return true; }
    virtual bool OnPostRender(GJ4Viewport*) { return true; }
    // After the engine renderer began the frame, before any viewport.
    virtual bool OnBeginFrame() { return true; }
    // After the engine renderer ended the frame, before the fade and the swap.
    virtual bool OnEndFrame() { return true; }
};
