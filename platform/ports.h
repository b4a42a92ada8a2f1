#pragma once
// Port input and output for the parallel port, standing in for the port
// instructions that a kernel driver allowed. Access is asked for with a port
// permission map (the layout of the processor's I/O permission bitmap: port
// p is bit p mod 8 of byte p div 8, a clear bit grants the port). The real
// back-end claims the granted parallel ports through ppdev (/dev/parport*),
// else takes them with ioperm when the program is privileged, else grants
// nothing. Tests put a pad simulator in its place. Main thread only.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

inline constexpr size_t kPortMapBytes = 128;  // ports 0x000 … 0x3FF
using PortPermissionMap = std::array<uint8_t, kPortMapBytes>;

inline bool PortGranted(const PortPermissionMap& map, uint16_t port)
{
    return port < kPortMapBytes * 8 && (map[port / 8] & (1u << (port % 8))) == 0;
}

// Access to a set of ports. Registers outside the granted set read 0xFF and
// ignore writes.
class PortIo {
public:
    virtual ~PortIo() = default;
    virtual void Out(uint16_t port, uint8_t value) = 0;
    virtual uint8_t In(uint16_t port) = 0;
};

// Access to the ports the map grants, released when the object goes; null
// when none of them can be had (a debugger line says why).
std::unique_ptr<PortIo> OpenPortAccess(const PortPermissionMap& map);

// Replaces the back-end that OpenPortAccess uses (null restores the real
// one); returns the previous replacement.
using PortOpener = std::function<std::unique_ptr<PortIo>(const PortPermissionMap&)>;
PortOpener SetPortOpener(PortOpener opener);

// A PlayStation pad wired to a parallel port at `base`, as the port sees it:
// data register writes (bit 0 command, bit 1 attention, active low, bit 2
// clock) drive the pad's serial lines; the status register's bit 6 carries
// its data line. While selected it answers each byte least significant bit
// first: 0xFF during the command byte, its identifier during 0x42, 0x5A,
// then its button and stick bytes (buttons active low). An unplugged pad
// leaves the data line high, so every status read gives 0xFF.
class PadSimulator final : public PortIo {
public:
    static constexpr uint8_t kDigital = 0x41;
    static constexpr uint8_t kAnalogue = 0x73;

    explicit PadSimulator(uint16_t base) : base_(base) {}

    void Plug(uint8_t identifier) { identifier_ = identifier; plugged_ = true; }
    void Unplug() { plugged_ = false; }
    bool IsPlugged() const { return plugged_; }
    // The two button bytes as the pad sends them (a clear bit is pressed).
    void SetButtons(uint8_t byte0, uint8_t byte1) { buttons_ = {byte0, byte1}; }
    // Raw stick bytes (128 centred).
    void SetSticks(uint8_t rightX, uint8_t rightY, uint8_t leftX, uint8_t leftY)
    {
        sticks_ = {rightX, rightY, leftX, leftY};
    }

    void Out(uint16_t port, uint8_t value) override;
    uint8_t In(uint16_t port) override;

    // What the host sent: the bytes of the last finished transaction.
    const std::array<uint8_t, 32>& LastCommand() const { return received_; }
    int Transactions() const { return transactions_; }
    // Whether any write reached the port (any address, not only the pad's).
    bool WasWritten(uint16_t port) const { return port < written_.size() && written_[port]; }

private:
    uint8_t ByteToSend(int index) const;

    uint16_t base_;
    bool plugged_ = false;
    uint8_t identifier_ = kDigital;
    std::array<uint8_t, 2> buttons_{0xFF, 0xFF};
    std::array<uint8_t, 4> sticks_{128, 128, 128, 128};

    uint8_t lines_ = 0xFF;  // last data register value
    bool selected_ = false;
    int byteIndex_ = 0;
    int bitIndex_ = 0;
    uint8_t sending_ = 0xFF;
    uint8_t receiving_ = 0;
    bool dataLine_ = true;
    std::array<uint8_t, 32> receivedNow_{};
    std::array<uint8_t, 32> received_{};
    int transactions_ = 0;
    std::bitset<kPortMapBytes * 8> written_;
};

}  // namespace plat
