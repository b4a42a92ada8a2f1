#pragma once
// What the program entry needs of the real machine: the start-up probes and
// the optional key-kill library, looked up as "WKeyKill.so" beside the
// program (its function "Kill": the calling-convention decoration of the
// original name has no meaning here).
#include "framework/GProgramEntry.h"

class GW32ProgramHost : public GProgramHost {
public:
    bool ProbeVideo() override;
    bool ProbeInput() override;
    bool ProbeSound() override;
    void* LoadKillLibrary() override;
    KillFunction FindKillFunction(void* library) override;
    void FreeKillLibrary(void* library) override;
};
