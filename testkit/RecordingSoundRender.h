#pragma once
// A sound render that plays nothing and records what the sound manager asks
// of it: the fire-and-forget sounds (file, level, looping), the buffers it
// made (how many, with which mask, streamed or not) and the plays, stops and
// deletions of those buffers by file name. A file name holding "missing"
// cannot be opened; Init and CreateListener answer as told. Buffers may be
// made on a loading thread (the counters are atomic); the log is written on
// the main thread only.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/GSoundRender.h"

namespace testkit {

class RecordingSoundRender : public GSoundRender {
public:
    struct Log {
        // "play <file> <mode>", "stop <file>", "delete <file>", in order.
        std::vector<std::string> calls;
    };

    class Buffer : public GSoundBuffer {
    public:
        Buffer(Log& log, std::string file) : log_(log), file_(std::move(file)) {}
        ~Buffer() override { log_.calls.push_back("delete " + file_); }
        void Play(int mode) override
        {
            playing = true;
            log_.calls.push_back("play " + file_ + " " + std::to_string(mode));
        }
        void Stop() override
        {
            playing = false;
            log_.calls.push_back("stop " + file_);
        }
        bool IsPlaying() override { return playing; }
        void SetVolume(float level) override { volume = level; }
        float GetVolume() override { return volume; }
        void SetPan(float) override {}
        float GetPan() override { return 0.0f; }
        void SetFrequencyScale(float) override {}
        float GetFrequencyScale() override { return 1.0f; }
        std::unique_ptr<GSoundSource> CreateSource() override { return nullptr; }
        bool Create(GSoundRender*, GSoundData*) override { return true; }

        bool playing = false;
        float volume = 1.0f;

    private:
        Log& log_;
        std::string file_;
    };

    struct OneShot {
        std::string file;
        float volume;
        bool loop;
    };

    bool CreateListener() override { return listenerOk; }
    bool Init(plat::WindowId window) override
    {
        initWindow = window;
        return initOk;
    }
    void Shutdown() override {}
    void SetMasterVolume(float) override {}
    float GetMasterVolume() override { return 1.0f; }
    std::unique_ptr<GSoundBuffer> PlayOneShot(GSoundData&, const char* fileName, float volume, bool loop) override
    {
        oneShots.push_back({fileName, volume, loop});
        return nullptr;
    }
    GSoundListener* GetListener() override { return nullptr; }
    std::unique_ptr<GSoundSource> CreateSource(GSoundData&) override { return nullptr; }
    std::unique_ptr<GSoundBuffer> CreateSound(const char* fileName, std::uint32_t mask, bool streamed,
                                              GSoundData&) override
    {
        created.fetch_add(1);
        const std::string name(fileName);
        if (name.find("missing") != std::string::npos) {
            return nullptr;
        }
        lastMask.store(mask);
        lastStreamed.store(streamed);
        return std::make_unique<Buffer>(log, name);
    }

    bool listenerOk = true;
    bool initOk = true;
    plat::WindowId initWindow{};
    std::atomic<int> created{0};
    std::atomic<std::uint32_t> lastMask{0};
    std::atomic<bool> lastStreamed{false};
    std::vector<OneShot> oneShots;
    Log log;
};

}  // namespace testkit
