#pragma once
// The sound device interface; made by the platform factory for kind 2. Only
// what creation and destruction need exists until the sound layer lands.

inline constexpr int kSoundRenderDirectSound = 2;

class GSoundRender {
public:
    GSoundRender() = default;
    virtual ~GSoundRender() = default;
    GSoundRender(const GSoundRender&) = delete;
    GSoundRender& operator=(const GSoundRender&) = delete;
};
