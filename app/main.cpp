// The program entry: the real platform back-ends, the system object and the
// platform factory for the whole run, then the game with its real parts.
#include "framework/GProgramEntry.h"
#include "framework/win32/GW32PlatformFactory.h"
#include "framework/win32/GW32ProgramHost.h"
#include "framework/win32/GW32System.h"
#include "game/actors/GCorridaActors.h"
#include "game/frontend/GGameUI.h"
#include "game/school/GEscuela.h"
#include "game/shell/VOvadErizur.h"
#include "platform/audio.h"
#include "platform/sys.h"
#include "platform/window.h"

namespace {

GApplication* MakeGame()
{
    GGameParts parts;
    parts.makeBullFight = &MakeRealBullFight;
    parts.makeEscuela = &MakeEscuela;
    parts.makeGameUI = &MakeGameUI;
    return CreateGameApplication(std::move(parts));
}

}  // namespace

int main()
{
    plat::UseSdlMessageBoxes();
    plat::SelectAudioOutput(plat::AudioOutput::Device);
    int exitCode = 0;
    {
        GW32System system;
        GW32PlatformFactory factory;
        GW32ProgramHost host;
        exitCode = RunProgramEntry(system, factory, host, &MakeGame);
    }
    plat::ShutdownVideo();
    return exitCode;
}
