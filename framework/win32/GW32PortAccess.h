#pragma once
// Port access for the parallel-port pad. Installing the port driver means
// obtaining access to the registers of the candidate parallel ports, asked
// for with the driver's 128-byte port permission map; removing it gives the
// access back. Without access, writes do nothing and reads give 0xFF.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/ports.h"

class GW32PortAccess {
public:
    // The parallel ports a pad may sit on, in probing order: the usual LPT1,
    // LPT2 and the old monochrome-adapter port. (A serial port is never a
    // candidate: writing pad signals to it would disturb whatever is there.)
    static constexpr std::array<uint16_t, 3> kCandidateBases{0x378, 0x278, 0x3BC};

    // Installs the driver (InstallUserPortDriver).
    GW32PortAccess();
    // Removes it (RemoveUserPortDriver).
    ~GW32PortAccess();
    GW32PortAccess(const GW32PortAccess&) = delete;
    GW32PortAccess& operator=(const GW32PortAccess&) = delete;

    // Obtains access to base + 0 … base + 2 of every candidate; returns
    // whether it worked. Calling it again first gives the old access back.
    bool InstallUserPortDriver();
    // Gives the access back; port operations are refused from then on.
    void RemoveUserPortDriver();

    bool IsAllowed() const { return allowed_; }
    void Out(uint16_t port, uint8_t value);
    uint8_t In(uint16_t port);

    // The permission map granting exactly the three registers of each base
    // (a clear bit grants the port, as in the processor's I/O bitmap).
    static plat::PortPermissionMap BuildPermissionMap(std::span<const uint16_t> bases);

private:
    bool allowed_ = false;
    std::unique_ptr<plat::PortIo> io_;
};
