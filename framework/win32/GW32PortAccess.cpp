/*
 * Holds access to the candidate parallel ports for the object's lifetime and lets reads and writes
 * through only while allowed_ is set, which implies that io_ is not null.
 */
#include "framework/win32/GW32PortAccess.h"

#include "platform/debug.h"

GW32PortAccess::GW32PortAccess() { InstallUserPortDriver(); }

GW32PortAccess::~GW32PortAccess() { RemoveUserPortDriver(); }

plat::PortPermissionMap GW32PortAccess::BuildPermissionMap(std::span<const uint16_t> bases)
{
    // Starts with every port refused, then clears one bit per granted port: base 0x378 clears bits
    // 0 to 2 of byte 111, leaving 0xF8 there.
    plat::PortPermissionMap map;
    map.fill(0xFF);
    for (uint16_t base : bases) {
        for (uint16_t port = base; port < base + 3; ++port) {
            if (port < plat::kPortMapBytes * 8) {
                map[port / 8] &= static_cast<uint8_t>(~(1u << (port % 8)));
            }
        }
    }
    return map;
}

bool GW32PortAccess::InstallUserPortDriver()
{
    RemoveUserPortDriver();
    io_ = plat::OpenPortAccess(BuildPermissionMap(kCandidateBases));
    allowed_ = io_ != nullptr;
    if (!allowed_) {
        plat::DebugOutput("Parallel-port pad: no port access\n");
    }
    return allowed_;
}

void GW32PortAccess::RemoveUserPortDriver()
{
    io_.reset();
    allowed_ = false;
}

void GW32PortAccess::Out(uint16_t port, uint8_t value)
{
    if (allowed_) {
        io_->Out(port, value);
    }
}

uint8_t GW32PortAccess::In(uint16_t port)
{
    return allowed_ ? io_->In(port) : 0xFF;
}
