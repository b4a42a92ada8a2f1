#pragma once
// One input device: reads its hardware on each poll into the named buttons
// and cursors of its own data, which the input object's merged data shares.
#include <string>

#include "framework/GBase.h"
#include "framework/GInputData.h"

class GInputDevice : public GBase {
public:
    GInputDevice() = default;
    virtual ~GInputDevice() = default;
    GInputDevice(const GInputDevice&) = delete;
    GInputDevice& operator=(const GInputDevice&) = delete;

    // Reads the hardware; true when the device has something to report.
    virtual bool Poll() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const { return enabled_; }
    // name + ":ENABLED" or ":DISABLED".
    virtual std::string ToString() const;

    const std::string& GetName() const { return name_; }
    GInputData& GetData() { return data_; }
    const GInputData& GetData() const { return data_; }

protected:
    bool enabled_ = true;
    GInputData data_{true};  // owns the device's states
    std::string name_;
};
