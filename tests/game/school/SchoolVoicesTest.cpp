// The category introductions through a real sound manager over a recording
// render: each voice is loaded once, streamed; a new one stops the one
// playing; unloading gives back only what was loaded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/GSoundData.h"
#include "framework/GSoundManager.h"
#include "game/school/GEscuelaParams.h"

namespace {

// Each buffer writes its plays, its stops and its own end into one log shared with the render, so
// the order of events across different voices can be compared as a single list. The log is held by
// reference: the render that owns it must outlive every buffer it hands out.
class VoiceBuffer : public GSoundBuffer {
public:
    VoiceBuffer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~VoiceBuffer() override { log_.push_back("unload " + name_); }
    void Play(int mode) override
    {
        playing_ = true;
        // A non-zero mode adds " looped". The expected entries carry no such ending, so an
        // introduction started as a loop would fail the comparison.
        log_.push_back("play " + name_ + (mode ? " looped" : ""));
    }
    void Stop() override
    {
        playing_ = false;
        log_.push_back("stop " + name_);
    }
    // The flag follows Play and Stop alone. A voice never runs out by itself here, so it still
    // counts as playing when the next one is asked for.
    bool IsPlaying() override { return playing_; }
    void SetVolume(float) override {}
    float GetVolume() override { return 1.0f; }
    void SetPan(float) override {}
    float GetPan() override { return 0.0f; }
    void SetFrequencyScale(float) override {}
    float GetFrequencyScale() override { return 1.0f; }
    std::unique_ptr<GSoundSource> CreateSource() override { return nullptr; }
    bool Create(GSoundRender*, GSoundData*) override { return true; }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool playing_ = false;
};

class VoiceRender : public GSoundRender {
public:
    bool CreateListener() override { return true; }
    bool Init(plat::WindowId) override { return true; }
    void Shutdown() override {}
    void SetMasterVolume(float) override {}
    float GetMasterVolume() override { return 1.0f; }
    std::unique_ptr<GSoundBuffer> PlayOneShot(GSoundData&, const char*, float, bool) override { return nullptr; }
    GSoundListener* GetListener() override { return nullptr; }
    std::unique_ptr<GSoundSource> CreateSource(GSoundData&) override { return nullptr; }
    std::unique_ptr<GSoundBuffer> CreateSound(const char* fileName, std::uint32_t mask, bool streamed,
                                              GSoundData&) override
    {
        const std::string name(fileName);
        // The entry is written before the name is checked, so a load that fails leaves its trace
        // as well.
        log.push_back("load " + name + (streamed ? " streamed" : " whole") + " mask " + std::to_string(mask));
        if (name.find("MISSING") != std::string::npos) {
            return nullptr;
        }
        return std::make_unique<VoiceBuffer>(log, name);
    }
    std::vector<std::string> log;
};

TEST(SchoolVoices, LoadedOnceStreamedAndANewOneStopsTheOnePlaying)
{
    // The render stands outside the inner block because buffers write to its log while they are
    // destroyed, and the last check reads that log once the manager and the parameters are gone.
    VoiceRender render;
    {
        GSoundManager sounds;
        ASSERT_TRUE(sounds.AttachRenderer(&render, plat::WindowId{1}));
        // The order matters, since the ids count up from 0x400000: CAPOTE.WAV gets 0x400001 and
        // MISSING.WAV gets 0x400004, the one SC_PICADOR ends up asking for.
        const char* files[] = {"BANDERILLAS.WAV", "CAPOTE.WAV", "ESTOQUE.WAV", "MULETA.WAV", "MISSING.WAV"};
        for (int n = 0; n < 5; ++n) {
            // Adding a sound only makes it known. The log below starts with CAPOTE.WAV and never
            // names BANDERILLAS.WAV or ESTOQUE.WAV, which nobody plays.
            ASSERT_TRUE(sounds.AddSound(0x400000 + n, files[n], false));
        }
        GEscuelaParams params;
        params.sound = &sounds;

        EXPECT_TRUE(params.PlayIntro(SC_CAPOTE));
        EXPECT_TRUE(params.PlayIntro(SC_CAPOTE));   // loaded once, played again from its start
        EXPECT_TRUE(params.PlayIntro(SC_MULETA));
        EXPECT_FALSE(params.PlayIntro(SC_PICADOR));   // its voice cannot load
        // One bit stands for each category and is set only when its voice has loaded, so the
        // failed picador leaves no bit behind.
        EXPECT_EQ(params.introsLoaded, (1u << SC_CAPOTE) | (1u << SC_MULETA));
        // A new voice is loaded before the old one is stopped. When MISSING.WAV fails there is no
        // stop after it, so MULETA.WAV goes on playing.
        EXPECT_EQ(render.log, (std::vector<std::string>{
                                  "load CAPOTE.WAV streamed mask 6",
                                  "play CAPOTE.WAV",
                                  "stop CAPOTE.WAV",
                                  "play CAPOTE.WAV",
                                  "load MULETA.WAV streamed mask 6",
                                  "stop CAPOTE.WAV",
                                  "play MULETA.WAV",
                                  "load MISSING.WAV streamed mask 6",
                              }));

        render.log.clear();
        params.UnloadIntros();
        EXPECT_EQ(params.introsLoaded, 0u);
        // MULETA.WAV is given back while still playing, with no stop entry before it.
        EXPECT_EQ(render.log, (std::vector<std::string>{"unload CAPOTE.WAV", "unload MULETA.WAV"}));
        // Emptied again so that a buffer released only at the end of the block would show up in
        // the last check.
        render.log.clear();
    }
    EXPECT_TRUE(render.log.empty());   // nothing else was ever loaded
}

}  // namespace
