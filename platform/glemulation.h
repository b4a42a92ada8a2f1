#pragma once
// The NVIDIA extensions platform/gl supplies where the driver lacks them
// (see gl.h for what each becomes). Internal to the platform layer: gl.cpp
// keeps one GLEmulation per context, says which one is current, and lets
// InstallGLEmulation put the emulated entries into the table. Main thread
// only, like every GL call.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/glapi.h"
#include "platform/glcombiners.h"

namespace plat {

struct VectorKeyHash {
    size_t operator()(const std::vector<uint32_t>& key) const;
};

class GLEmulation {
public:
    // Decides, with its context current for the first time, which
    // extensions this context gets from us.
    void Start(const GLApi& driver);
    bool Started() const { return started_; }
    // The extension names supplied, space-separated with a leading space
    // ("" when none).
    std::string SuppliedExtensions() const;
    size_t ProgramCount() const { return programs_.size(); }

    // Which extensions are ours for this context.
    bool combiners = false;
    bool vertexArrayRange = false;
    bool fences = false;

    // Register combiners.
    CombinerState state;
    bool combinersEnabled = false;
    bool programDirty = true;    // the state or a unit's target changed
    bool constantsDirty = true;  // constant colours not yet given to the program environment
    bool programEnabled = false;  // GL_FRAGMENT_PROGRAM_ARB is on in the driver
    GLuint currentProgram = 0;  // the program of the state as last translated
    GLuint boundProgram = 0;
    std::unordered_map<std::vector<uint32_t>, GLuint, VectorKeyHash> programs_;  // 0: failed to compile

    // Texture state the programs depend on, followed through the wrapped
    // entries.
    int activeUnit = 0;
    bool texture2D[CombinerState::kTextureUnits] = {};
    bool textureCube[CombinerState::kTextureUnits] = {};
    // What glPushAttrib saved of the followed state: glPopAttrib gives the
    // driver its switches and active unit back behind the wrapped entries.
    struct SavedAttributes {
        GLbitfield mask = 0;
        int activeUnit = 0;
        bool texture2D[CombinerState::kTextureUnits] = {};
        bool textureCube[CombinerState::kTextureUnits] = {};
        bool combinersEnabled = false;
        bool programEnabled = false;
    };
    std::vector<SavedAttributes> savedAttributes;

    // Vertex array range.
    bool rangeEnabled = false;
    const void* rangePointer = nullptr;
    GLsizei rangeLength = 0;

    // Fences: name -> sync object (null until set).
    GLuint nextFence = 1;
    std::map<GLuint, GLsync> fenceSyncs;

private:
    bool started_ = false;
    bool driverHasRange_ = false;
};

// Puts the emulated entries into table, which holds the driver's entries
// (loaded for the back-end); those are kept for forwarding.
void InstallGLEmulation(GLApi& table);
// Forgets the driver's entries (GL shut down).
void ResetGLEmulation();
// The emulation of the current context, or null for none.
void SetCurrentGLEmulation(GLEmulation* emulation);

}  // namespace plat
