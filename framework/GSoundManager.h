#pragma once
// The application's sound bank. The application makes and deletes it; the
// bank itself comes with the sound layer.
class GSoundManager {
public:
    GSoundManager() = default;
    GSoundManager(const GSoundManager&) = delete;
    GSoundManager& operator=(const GSoundManager&) = delete;
};
