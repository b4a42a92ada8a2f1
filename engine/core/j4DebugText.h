#pragma once
// Where nodes draw their debug attribute text: one line of text at a pixel
// position (the engine's debug views give it a renderer's text output).
class j4DebugTextDevice {
public:
    virtual void DrawText(int x, int y, const char* text) = 0;

protected:
    ~j4DebugTextDevice() = default;
};
