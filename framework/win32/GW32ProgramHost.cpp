#include "framework/win32/GW32ProgramHost.h"

#include "platform/sys.h"
#include "platform/window.h"

bool GW32ProgramHost::ProbeVideo()
{
    // A machine without a display cannot show the game: that counts as no
    // video, not as a run nobody can see.
    return plat::StartVideo() && plat::VideoHasDisplay();
}

bool GW32ProgramHost::ProbeInput()
{
    return plat::ProbeInput();
}

bool GW32ProgramHost::ProbeSound()
{
    return plat::ProbeSound();
}

void* GW32ProgramHost::LoadKillLibrary()
{
    return plat::OpenLibraryBesideProgram("WKeyKill.so");
}

GProgramHost::KillFunction GW32ProgramHost::FindKillFunction(void* library)
{
    return reinterpret_cast<KillFunction>(plat::FindLibrarySymbol(library, "Kill"));
}

void GW32ProgramHost::FreeKillLibrary(void* library)
{
    plat::CloseLibrary(library);
}
