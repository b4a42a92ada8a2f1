// Parallel-port access: ppdev, else ioperm, else none; and the pad simulator.
#include "platform/ports.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/parport.h>
#include <linux/ppdev.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define RIREZI_HAVE_IOPERM 1
#endif

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/debug.h"

namespace plat {

namespace {

// The replacement back-end, empty until SetPortOpener fills it. Being a function-local static, it
// is built on first use and cannot be met unbuilt by another static's initialiser.
PortOpener& Opener()
{
    static PortOpener opener;
    return opener;
}

// Register offsets of a parallel port.
constexpr uint16_t kData = 0;
constexpr uint16_t kStatus = 1;
constexpr uint16_t kControl = 2;

#if defined(__linux__)
// One parallel port claimed through /dev/parportN.
struct ClaimedPort {
    uint16_t base;
    int fd;
};

// Owns the claimed descriptors. ppdev takes requests on a descriptor rather than addresses, so
// each call first turns the port number into a descriptor and a register offset.
class PpdevAccess final : public PortIo {
public:
    explicit PpdevAccess(std::vector<ClaimedPort> ports) : ports_(std::move(ports)) {}
    ~PpdevAccess() override
    {
        for (const ClaimedPort& p : ports_) {
            // The claim is given up while the descriptor is still open, since the ioctl needs it.
            ioctl(p.fd, PPRELEASE);
            close(p.fd);
        }
    }

    void Out(uint16_t port, uint8_t value) override
    {
        if (const ClaimedPort* p = Find(port)) {
            unsigned char byte = value;
            // A write to the status register matches neither test and is dropped: with base 0x378,
            // port 0x379 does nothing.
            if (port - p->base == kData) {
                ioctl(p->fd, PPWDATA, &byte);
            } else if (port - p->base == kControl) {
                ioctl(p->fd, PPWCONTROL, &byte);
            }
        }
    }

    uint8_t In(uint16_t port) override
    {
        unsigned char byte = 0xFF;
        if (const ClaimedPort* p = Find(port)) {
            // Find admits offsets 0 to 2 only, so the last case is the control register.
            const int request = port - p->base == kData ? PPRDATA : port - p->base == kStatus ? PPRSTATUS : PPRCONTROL;
            if (ioctl(p->fd, request, &byte) != 0) {
                byte = 0xFF;
            }
        }
        return byte;
    }

private:
    // A claim covers three addresses, such as 0x378 to 0x37A. The sum is an int, so a base near
    // 0xFFFF does not wrap. The pointer stays valid because ports_ is not changed after
    // construction.
    const ClaimedPort* Find(uint16_t port) const
    {
        for (const ClaimedPort& p : ports_) {
            if (port >= p.base && port <= p.base + kControl) {
                return &p;
            }
        }
        return nullptr;
    }

    std::vector<ClaimedPort> ports_;
};

// The I/O base of /dev/parportN as the kernel reports it; 0 when unknown.
uint16_t ParportBase(int index)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/sys/dev/parport/parport%d/base-addr", index);
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return 0;
    }
    unsigned long base = 0;
    // The number is decimal: "888" gives 0x378. A value over 16 bits becomes 0 here, as the cast
    // below would cut it down to some other port.
    if (std::fscanf(file, "%lu", &base) != 1 || base > 0xFFFF) {
        base = 0;
    }
    std::fclose(file);
    return static_cast<uint16_t>(base);
}

std::unique_ptr<PortIo> OpenPpdev(const PortPermissionMap& map)
{
    std::vector<ClaimedPort> claimed;
    for (int index = 0; index < 8; ++index) {
        const uint16_t base = ParportBase(index);
        // Both the data and the status register must be granted before the port is claimed; a
        // number with no port behind it has base 0 and is passed over.
        if (base == 0 || !PortGranted(map, base) || !PortGranted(map, base + kStatus)) {
            continue;
        }
        char path[32];
        std::snprintf(path, sizeof path, "/dev/parport%d", index);
        const int fd = open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Register requests need a claimed port. On failure the descriptor is closed here, because
        // only those in the list reach the destructor of PpdevAccess.
        if (ioctl(fd, PPCLAIM) != 0) {
            close(fd);
            continue;
        }
        claimed.push_back({base, fd});
    }
    if (claimed.empty()) {
        return nullptr;
    }
    return std::make_unique<PpdevAccess>(std::move(claimed));
}
#endif

#if defined(RIREZI_HAVE_IOPERM)
// Uses the port instructions directly. ioperm acts on the calling thread, so the object must be
// used and destroyed on the thread that opened it.
class IopermAccess final : public PortIo {
public:
    IopermAccess(const PortPermissionMap& map, std::vector<std::pair<uint16_t, uint16_t>> runs)
        : map_(map), runs_(std::move(runs))
    {
    }
    ~IopermAccess() override
    {
        for (auto [from, count] : runs_) {
            ioperm(from, count, 0);
        }
    }
    void Out(uint16_t port, uint8_t value) override
    {
        // The map is checked first because outb on a port without permission faults and ends the
        // process.
        if (PortGranted(map_, port)) {
            outb(value, port);
        }
    }
    uint8_t In(uint16_t port) override { return PortGranted(map_, port) ? inb(port) : 0xFF; }

private:
    PortPermissionMap map_;
    std::vector<std::pair<uint16_t, uint16_t>> runs_;
};

// Joins neighbouring granted ports into runs of start and count, so that one ioperm call opens
// each run: clear bits for 0x378 to 0x37A alone give the single run {0x378, 3}.
std::unique_ptr<PortIo> OpenIoperm(const PortPermissionMap& map)
{
    std::vector<std::pair<uint16_t, uint16_t>> runs;
    for (uint16_t port = 0; port < kPortMapBytes * 8;) {
        if (!PortGranted(map, port)) {
            ++port;
            continue;
        }
        const uint16_t from = port;
        while (port < kPortMapBytes * 8 && PortGranted(map, port)) {
            ++port;
        }
        runs.emplace_back(from, static_cast<uint16_t>(port - from));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        if (ioperm(runs[i].first, runs[i].second, 1) != 0) {
            // All or nothing: when run i is refused, runs 0 to i - 1 are handed back before giving
            // up.
            for (size_t k = 0; k < i; ++k) {
                ioperm(runs[k].first, runs[k].second, 0);
            }
            return nullptr;
        }
    }
    if (runs.empty()) {
        return nullptr;
    }
    return std::make_unique<IopermAccess>(map, std::move(runs));
}
#endif

}  // namespace

std::unique_ptr<PortIo> OpenPortAccess(const PortPermissionMap& map)
{
    // A replacement decides alone: when it returns null, the real back-ends are not tried.
    if (Opener()) {
        return Opener()(map);
    }
    std::unique_ptr<PortIo> access;
#if defined(__linux__)
    access = OpenPpdev(map);
#endif
#if defined(RIREZI_HAVE_IOPERM)
    if (!access) {
        access = OpenIoperm(map);
    }
#endif
    if (!access) {
        DebugOutput("No parallel port access: no usable /dev/parport and no I/O privilege\n");
    }
    return access;
}

PortOpener SetPortOpener(PortOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}

// The pad simulator.

uint8_t PadSimulator::ByteToSend(int index) const
{
    // Called at selection and after each whole byte, so a change of buttons or sticks in the
    // middle of a byte shows from the next byte on.
    if (!plugged_) {
        return 0xFF;
    }
    switch (index) {
    case 0:
        return 0xFF;  // nothing while the command byte comes in
    case 1:
        return identifier_;
    case 2:
        return 0x5A;  // ready
    default:
        break;
    }
    const int k = index - 3;
    // The low half of the identifier counts pairs of bytes: 0x41 gives 2, the buttons alone, and
    // 0x73 gives 6, the buttons and four stick bytes at indexes 5 to 8.
    const int length = 2 * (identifier_ & 0x0F);
    if (k < 2) {
        return buttons_[static_cast<size_t>(k)];
    }
    if (k < length && k - 2 < 4) {
        return sticks_[static_cast<size_t>(k - 2)];
    }
    return 0xFF;
}

void PadSimulator::Out(uint16_t port, uint8_t value)
{
    if (port < written_.size()) {
        written_.set(port);
    }
    if (port != base_ + kData) {
        return;
    }
    // Edges are found by comparing with the last value written. lines_ starts at 0xFF, so a first
    // write with bit 1 clear already selects the pad.
    const uint8_t before = std::exchange(lines_, value);
    const bool attentionBefore = (before & 0x02) != 0;
    const bool attention = (value & 0x02) != 0;
    const bool clockBefore = (before & 0x04) != 0;
    const bool clock = (value & 0x04) != 0;

    // This branch does not return, so a clock edge in the same write still counts for the new
    // transaction.
    if (attentionBefore && !attention) {
        selected_ = true;
        byteIndex_ = 0;
        bitIndex_ = 0;
        receiving_ = 0;
        receivedNow_.fill(0);
        sending_ = ByteToSend(0);
    } else if (!attentionBefore && attention && selected_) {
        selected_ = false;
        dataLine_ = true;
        // Only a transaction with at least one whole byte replaces the last command; bits of an
        // unfinished byte are lost.
        if (byteIndex_ > 0) {
            received_ = receivedNow_;
            ++transactions_;
        }
        return;
    }
    if (!selected_) {
        return;
    }
    // Identifier 0x41 leaves as 1, 0, 0, 0, 0, 0, 1, 0 over eight falling edges.
    if (clockBefore && !clock) {
        // The pad shifts its next bit out on the falling edge...
        dataLine_ = ((sending_ >> bitIndex_) & 1) != 0;
    } else if (!clockBefore && clock) {
        // ...and samples the command line on the rising edge.
        receiving_ |= static_cast<uint8_t>((value & 0x01) << bitIndex_);
        if (++bitIndex_ == 8) {
            // Bytes after the 32nd are counted but not stored, so a long transaction cannot
            // overrun the array.
            if (byteIndex_ < static_cast<int>(receivedNow_.size())) {
                receivedNow_[static_cast<size_t>(byteIndex_)] = receiving_;
            }
            ++byteIndex_;
            bitIndex_ = 0;
            receiving_ = 0;
            // Loaded on the eighth rising edge, so that its first bit is ready for the next
            // falling one.
            sending_ = ByteToSend(byteIndex_);
        }
    }
}

uint8_t PadSimulator::In(uint16_t port)
{
    if (port != base_ + kStatus || !plugged_) {
        return 0xFF;
    }
    // 0xBF is 0xFF with bit 6 clear.
    return dataLine_ ? 0xFF : 0xBF;
}

}  // namespace plat
