#pragma once
// The OpenGL device: before the game's renderer exists, a probe context
// reads the driver's strings and classifies the graphics card by the
// extensions it offers into "Generic" (plain OpenGL 1.1), "TNT" (two texture
// units with texture-environment combine) or "GeForce" (register combiners
// and vertex-array range). The class chooses the renderer (see
// j4RendererFactory.h) and sets the engine-wide capability word. The device
// lives only during start-up; main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gl.h"

// The engine-wide renderer capability word: 0 at start, set by detection
// (0 "Generic", 0x2 "TNT", 0x16 "GeForce"), lowered by the GeForce renderer.
extern uint32_t RendererCapabilities;
inline constexpr uint32_t CapTextureEnvCombine = 0x2;   // two units with env combine
inline constexpr uint32_t CapGeForce = 0x4;
inline constexpr uint32_t CapVertexArrayMemory = 0x8;   // never set by detection
inline constexpr uint32_t CapRegisterCombiners = 0x10;  // also: destination alpha

enum j4CardClass : int32_t { CardGeneric = 0, CardTNT = 1, CardGeForce = 2 };

class j4GLDevice {
public:
    j4GLDevice() = default;
    // Closes the probe.
    ~j4GLDevice();
    j4GLDevice(const j4GLDevice&) = delete;
    j4GLDevice& operator=(const j4GLDevice&) = delete;

    // Opens the probe, reads the driver and names the card class. False only
    // when the probe or its context cannot be made (the two failures of the
    // probe window show an error box). The probe context stays current until
    // the device goes.
    bool Init(int32_t ignored, std::string& cardClassName);

    // Whether name is a whole word of the extension string.
    bool IsExtensionSupported(std::string_view name) const;
    // All of them (true for none).
    bool AreExtensionsSupported(const std::vector<std::string>& names) const;

    // Reads the driver strings and fills the class table.
    void BuildCardClassTable();
    void ReadDriverStrings();
    // The class of a driver offering these extensions; sets the capability
    // word for "TNT" and "GeForce" and leaves it alone for "Generic".
    void ChooseCardClass(std::string_view extensions, std::string& cardClassName);

    bool OpenProbe();
    void CloseProbe();

    const std::string& Vendor() const { return vendor_; }
    const std::string& RendererName() const { return rendererName_; }
    const std::string& Version() const { return version_; }
    const std::string& Extensions() const { return extensions_; }
    const std::vector<std::string>& CardClassNames() const { return classNames_; }

private:
    void FillClassTable();
    static bool AllIn(std::string_view extensions, const std::vector<std::string>& names);

    std::map<int32_t, std::vector<std::string>> required_;
    std::string vendor_;
    std::string rendererName_;
    std::string version_;
    std::string extensions_;
    plat::GLContext probeContext_ = plat::GLContext::None;
    plat::GLDrawable probeWindow_ = plat::GLDrawable::None;
    plat::GLDrawable probeDeviceContext_ = plat::GLDrawable::None;
    std::vector<std::string> classNames_;
};

// The probe window: a hidden 50 x 50 window (a pixel buffer with the headless
// back-end), whose drawable is also its device context. Null, after an error
// box, when it cannot be made.
plat::GLDrawable CreateProbeWindow();
// Destroys a probe window; false for none.
bool DestroyProbeWindow(plat::GLDrawable window);
