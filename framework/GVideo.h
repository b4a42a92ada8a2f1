#pragma once
// The video player interface: a renderable of the window and an observer of
// its video notifications. Playback comes with the video layer.
#include "framework/GObserver.h"
#include "framework/GWindow.h"

class GVideo : public GWindowAble, public GObserver {
public:
    void Render() override {}
    void Notify(const GEvent&) override {}
};
