#pragma once
// Stands in for the message loop's window timers of the sound render: tests
// fire the live timers when they let the check period pass.
#include <cstdint>
#include <map>
#include <vector>

#include "framework/win32/GW32DX8SoundRender.h"

namespace testkit {

class FakeSoundTimers : public GW32SoundTimers {
public:
    bool Start(plat::WindowId, std::uintptr_t id, std::uint32_t periodMs) override
    {
        live[id] = periodMs;
        return true;
    }
    void Kill(plat::WindowId, std::uintptr_t id) override { live.erase(id); }

    // One period passes: every live timer fires once.
    void FireAll()
    {
        std::vector<std::uintptr_t> ids;
        for (const auto& [id, period] : live) {
            ids.push_back(id);
        }
        for (std::uintptr_t id : ids) {
            GW32DX8SoundRender::OnTimer(id);
        }
    }

    std::map<std::uintptr_t, std::uint32_t> live;  // id -> period
};

}  // namespace testkit
