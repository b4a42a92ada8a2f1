#pragma once
// Where a mixer core's sound goes: the SDL audio device, a silent sink that
// consumes it in real time, or the null sink that PullNullAudio drives.
#include <memory>

#include "platform/audio.h"

namespace plat::audio_detail {

class Core;

class Output {
public:
    virtual ~Output() = default;
    // True for a real audio device.
    virtual bool IsDevice() const = 0;
    // True for the null sink, which mixes only when pulled.
    virtual bool IsPulled() const { return false; }
};

// Starts mixing `core` into the chosen output; the returned object stops it
// when destroyed (no Mix call runs after that).
std::unique_ptr<Output> MakeOutput(AudioOutput output, Core& core);

}  // namespace plat::audio_detail
