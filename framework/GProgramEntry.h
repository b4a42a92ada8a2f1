#pragma once
// The program entry's body: builds nothing itself, so tests run it with fake
// system objects. It refuses to start on a machine without video or with
// less than 64 MB of memory, calls the optional key-kill library, creates
// the game's application, runs the message loop with one application frame
// whenever no message waits, and tears everything down in reverse.
#include <cstdint>

class GApplication;
class GPlatformFactory;
class GSystem;

// What the program entry needs of the machine besides GSystem.
class GProgramHost {
public:
    virtual ~GProgramHost() = default;

    // Start-up probes of what stands in for the DirectX components. Video
    // must start; input and sound only leave debugger lines.
    virtual bool ProbeVideo() = 0;
    virtual bool ProbeInput() = 0;
    virtual bool ProbeSound() = 0;

    // The optional key-kill library and its one function (a 32-bit value,
    // result ignored). Null when absent.
    using KillFunction = void (*)(uint32_t);
    virtual void* LoadKillLibrary() = 0;
    virtual KillFunction FindKillFunction(void* library) = 0;
    virtual void FreeKillLibrary(void* library) = 0;
};

// Error box numbers: caption 1 with one of these texts.
inline constexpr uint32_t kStringCaption = 1;
inline constexpr uint32_t kStringNoMemory = 2;
inline constexpr uint32_t kStringNoDirectX = 3;
inline constexpr uint32_t kStringMissingComponent = 4;
inline constexpr uint32_t kStringDataError = 5;

// The start-up check; shows its own error box. True when the program may run.
bool CheckDirectX(GSystem& system, GProgramHost& host);

// The whole run. After a run, the code the quit message carries (0 for a
// normal quit); kExitNotStarted when the program does not start or its
// application does not initialise, so the shell sees the failure.
inline constexpr int kExitNotStarted = 1;
using GApplicationMaker = GApplication* (*)();
int RunProgramEntry(GSystem& system, GPlatformFactory& factory, GProgramHost& host,
                    GApplicationMaker createApplication);
