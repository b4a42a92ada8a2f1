#pragma once
// A sound render that plays nothing and records what the sound manager asks
// of it: the files of fire-and-forget sounds, and the plays and stops of the
// buffers it made (by file name). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/GSoundRender.h"

namespace testkit {

class RecordingSoundRender : public GSoundRender {
public:
    struct OneShot {
        std::string file;
        float volume;
    };

    bool CreateListener() override { return true; }
    bool Init(plat::WindowId) override { return true; }
    void Shutdown() override {}
    void SetMasterVolume(float) override {}
    float GetMasterVolume() override { return 1.0f; }
    std::unique_ptr<GSoundBuffer> PlayOneShot(GSoundData&, const char* fileName, float volume, bool) override
    {
        oneShots.push_back({fileName, volume});
        return nullptr;
    }
    GSoundListener* GetListener() override { return nullptr; }
    std::unique_ptr<GSoundSource> CreateSource(GSoundData&) override { return nullptr; }
    std::unique_ptr<GSoundBuffer> CreateSound(const char* fileName, std::uint32_t, bool, GSoundData&) override
    {
        return std::make_unique<Buffer>(*this, fileName);
    }

    std::vector<OneShot> oneShots;
    // "play <file> <mode>" and "stop <file>", in order.
    std::vector<std::string> plays;

private:
    class Buffer : public GSoundBuffer {
    public:
        Buffer(RecordingSoundRender& render, std::string file) : render_(render), file_(std::move(file)) {}
        void Play(int mode) override
        {
            playing_ = true;
            render_.plays.push_back("play " + file_ + " " + std::to_string(mode));
        }
        void Stop() override
        {
            playing_ = false;
            render_.plays.push_back("stop " + file_);
        }
        bool IsPlaying() override { return playing_; }
        void SetVolume(float level) override { volume_ = level; }
        float GetVolume() override { return volume_; }
        void SetPan(float) override {}
        float GetPan() override { return 0.0f; }
        void SetFrequencyScale(float) override {}
        float GetFrequencyScale() override { return 1.0f; }
        std::unique_ptr<GSoundSource> CreateSource() override { return nullptr; }
        bool Create(GSoundRender*, GSoundData*) override { return true; }

    private:
        RecordingSoundRender& render_;
        std::string file_;
        bool playing_ = false;
        float volume_ = 1.0f;
    };
};

}  // namespace testkit
