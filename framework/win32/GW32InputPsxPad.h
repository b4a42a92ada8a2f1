#pragma once
// A PlayStation pad, digital or analogue, wired to a parallel port. The pad
// is driven bit by bit through the port's data register (command, attention
// and clock lines, the other bits feeding it power) and answers on bit 6 of
// the status register. Each poll is one exchange with the pad; its answer
// becomes 12 buttons and, for an analogue pad, two sticks. The port writes
// themselves pace the exchange: there is no timer.
#include <array>
#include <cstdint>
#include <string_view>

#include "framework/GInputDevice.h"
#include "framework/win32/GW32PortAccess.h"

class GW32InputPsxPad : public GInputDevice {
public:
    static constexpr int kBufferBytes = 32;
    static constexpr uint8_t kCommandPoll = 0x01;

    GW32InputPsxPad();
    ~GW32InputPsxPad() override = default;

    // One exchange and the state update; false when no pad answered (the
    // states keep their values) or a digital pad has nothing to report.
    bool Poll() override;
    // The flag only: the pad reads its buttons whatever the window does.
    void SetEnabled(bool enabled) override { enabled_ = enabled; }

    // The port instructions, when port access was obtained; otherwise
    // writes do nothing and reads give 0xFF.
    virtual void PortOut(uint16_t port, uint8_t value);
    virtual uint8_t PortIn(uint16_t port);

    // Whether name is one of the pad's twelve buttons.
    static bool IsButtonName(std::string_view name);

    // Probes the candidate ports in order; true when a pad answered there,
    // which becomes the pad's port.
    bool Detect();

    // The pad's lines (each write goes through dataLatch).
    void SetAttention(int level);
    void SetClock(int level);
    void SetCommand(int level);
    int ReadData();
    void Delay(int n);
    void EndExchange(int n);
    // Sends one byte and receives one, least significant bit first.
    uint8_t ExchangeByte(int n, uint8_t out);
    // One whole transaction: the command, the identifier, then the pad's
    // 2 × (identifier & 0x0F) bytes into buffer (kBufferBytes long).
    bool Exchange(uint8_t command, int n, uint8_t* buffer, int& length);

    uint16_t GetBase() const { return base_; }
    bool HasPortAccess() const { return portAccess_.IsAllowed(); }

private:
    void WriteLatch() { PortOut(base_, dataLatch_); }
    void SetLatchBit(int bit, int level);

    GW32PortAccess portAccess_;
    uint16_t base_ = 0;
    uint8_t dataLatch_ = 0xFF;
};
