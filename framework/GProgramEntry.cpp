/*
 * Runs the program from start-up checks to exit code. Once the checks pass, the optional kill
 * function is called, the application is made and initialised, and messages and frames are served
 * until a quit message arrives; then the application is torn down before the kill library.
 */
#include "framework/GProgramEntry.h"

#include "framework/GApplication.h"
#include "framework/GSystem.h"
#include "platform/debug.h"
#include "platform/msgqueue.h"

namespace {

constexpr int32_t kMinimumMegabytes = 64;

void ShowFatal(GSystem& system, uint32_t textId)
{
    system.ShowError(1, kStringCaption, textId);
}

}  // namespace

bool CheckDirectX(GSystem& system, GProgramHost& host)
{
    if (!host.ProbeVideo()) {
        plat::DebugOutput("Couldn't start video\r\n");
        ShowFatal(system, kStringNoDirectX);
        return false;
    }
    // The later probes only stop the probing.
    if (!host.ProbeInput())
        plat::DebugOutput("Couldn't start input\r\n");
    else if (!host.ProbeSound())
        plat::DebugOutput("Couldn't start sound\r\n");

    // Whole megabytes, rounded down: 67108863 bytes count as 63 and are refused, 67108864 count as
    // 64 and pass.
    const int32_t physical = system.GetTotalPhysicalMemory() / 1048576;
    const int32_t virtualMemory = system.GetAvailableVirtualMemory() / 1048576;
    if (physical < kMinimumMegabytes || virtualMemory < kMinimumMegabytes) {
        ShowFatal(system, kStringNoMemory);
        return false;
    }
    return true;
}

int RunProgramEntry(GSystem& system, GPlatformFactory& factory, GProgramHost& host,
                    GApplicationMaker createApplication)
{
    // A program that does not start, or whose application does not
    // initialise, reports failure to the shell; a normal run ends with the
    // code its quit message carries.
    if (!CheckDirectX(system, host))
        return kExitNotStarted;

    void* killLibrary = host.LoadKillLibrary();
    // Stays null when either the library or its function is absent, and both kill calls are then
    // skipped.
    GProgramHost::KillFunction kill = killLibrary ? host.FindKillFunction(killLibrary) : nullptr;
    if (kill)
        kill(31);

    GApplication* application = createApplication ? createApplication() : nullptr;
    if (!application) {
        ShowFatal(system, kStringNoMemory);
        return kExitNotStarted;
    }

    // Only a quit message replaces this, so a failed Init leaves the failure code.
    int exitCode = kExitNotStarted;
    if (application->Init(&factory, &system)) {
        plat::Message message;
        while (true) {
            if (plat::PeekMessage(message, true)) {
                if (message.message == plat::WM_QUIT) {
                    exitCode = static_cast<int>(message.wParam);
                    break;
                }
                plat::TranslateMessage(message);
                plat::DispatchMessage(message);
            } else {
                application->Tick();
            }
        }
    } else {
        ShowFatal(system, kStringMissingComponent);
    }

    // Also reached after a failed Init, so Shutdown must cope with an application that did not
    // initialise.
    application->Shutdown();
    delete application;

    if (kill) {
        // The function lives in the library, so this call has to come before the library is freed.
        kill(0);
        host.FreeKillLibrary(killLibrary);
    }
    return exitCode;
}
