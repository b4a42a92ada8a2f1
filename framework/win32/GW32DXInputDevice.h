#pragma once
// The common base of the devices read through plat input: the device handle
// and its acquired flag. Window deactivation disables and unacquires a
// device; activation enables and acquires it again.
#include <memory>

#include "framework/GInputDevice.h"
#include "platform/input.h"

template <class Device>
class GW32DXInputDevice : public GInputDevice {
public:
    ~GW32DXInputDevice() override
    {
        if (device_)
            device_->Unacquire();
    }

    void SetEnabled(bool enabled) override
    {
        enabled_ = enabled;
        // The flag follows the request whatever Acquire answers: a device
        // that did not come back reports its reads as failed.
        if (enabled) {
            if (device_)
                device_->Acquire();
            acquired_ = true;
        } else {
            if (device_)
                device_->Unacquire();
            acquired_ = false;
        }
    }

    // Takes the device, acquires it and marks it acquired; false (the
    // device dropped) when it cannot be acquired.
    bool Attach(std::unique_ptr<Device> device)
    {
        if (!device || !device->Acquire())
            return false;
        device_ = std::move(device);
        acquired_ = true;
        return true;
    }

    bool IsAcquired() const { return acquired_; }

protected:
    // Whether a poll may read at all.
    bool Readable() const { return device_ && acquired_ && enabled_; }
    // The result of a read: true when it gave data. A lost device is
    // acquired again; the states of the failed read keep their last values.
    bool ReadSucceeded(plat::InputResult result)
    {
        if (result == plat::InputResult::InputLost)
            device_->Acquire();
        return result == plat::InputResult::Ok;
    }

    std::unique_ptr<Device> device_;
    bool acquired_ = false;
};
