#pragma once
// Sends the sound of the devices created while it lives to the null sink,
// from which a test pulls exact samples.
#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace testkit {

class NullAudio {
public:
    NullAudio() : previous_(plat::SelectedAudioOutput()) { plat::SelectAudioOutput(plat::AudioOutput::Null); }
    ~NullAudio() { plat::SelectAudioOutput(previous_); }
    NullAudio(const NullAudio&) = delete;
    NullAudio& operator=(const NullAudio&) = delete;

    // The next `frames` stereo frames, interleaved left and right.
    static std::vector<std::int16_t> Pull(std::size_t frames)
    {
        std::vector<std::int16_t> out(frames * 2);
        plat::PullNullAudio(out);
        return out;
    }

private:
    plat::AudioOutput previous_;
};

}  // namespace testkit
