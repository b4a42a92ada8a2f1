/*
 * Routes port openings to a simulated pad for as long as one object lives. The constructor
 * installs an opener that hands out Access objects; these pass reads and writes to the one shared
 * pad and keep the live count. The destructor puts the previous opener back, so nested objects
 * must end in reverse order.
 */
#pragma once
// Puts a pad simulator behind plat::OpenPortAccess while it lives, and
// counts the accesses taken and given back.
#include <memory>

#include "platform/ports.h"

namespace testkit {

class SimulatedPorts {
public:
    explicit SimulatedPorts(uint16_t base) : pad_(base)
    {
        previous_ = plat::SetPortOpener([this](const plat::PortPermissionMap& map) -> std::unique_ptr<plat::PortIo> {
            // Recorded before the refusal check, so LastMap also shows refused requests, while
            // Opened counts only those granted.
            lastMap_ = map;
            if (refuse_) {
                return nullptr;
            }
            ++opened_;
            return std::make_unique<Access>(*this);
        });
    }
    ~SimulatedPorts() { plat::SetPortOpener(std::move(previous_)); }
    // The installed opener holds this object's address, so it must not be copied or moved.
    SimulatedPorts(const SimulatedPorts&) = delete;
    SimulatedPorts& operator=(const SimulatedPorts&) = delete;

    plat::PadSimulator& Pad() { return pad_; }
    // Makes the next openings fail, as without a port or privilege.
    void Refuse(bool refuse) { refuse_ = refuse; }
    int Opened() const { return opened_; }
    int Live() const { return live_; }
    const plat::PortPermissionMap& LastMap() const { return lastMap_; }

private:
    class Access final : public plat::PortIo {
    public:
        explicit Access(SimulatedPorts& owner) : owner_(owner) { ++owner_.live_; }
        ~Access() override { --owner_.live_; }
        void Out(uint16_t port, uint8_t value) override { owner_.pad_.Out(port, value); }
        uint8_t In(uint16_t port) override { return owner_.pad_.In(port); }

    private:
        // An Access must be gone before its owner, since its destructor still writes to live_.
        SimulatedPorts& owner_;
    };

    plat::PadSimulator pad_;
    plat::PortOpener previous_;
    plat::PortPermissionMap lastMap_{};
    bool refuse_ = false;
    int opened_ = 0;
    int live_ = 0;
};

}  // namespace testkit
