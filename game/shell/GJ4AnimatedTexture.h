#pragma once
// GJ4AnimatedTexture: plays a sequence of images into one texture stage of a
// mesh's shader (scoreboards, banners, the audience, blood), one frame per
// frame period of its own clock. GJ4AnimatedTextureSet plays sequences one
// after the other. Frames come from numbered TGA entries or an animated GIF
// in a zip archive, or from the caller (borrowed). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/GBase.h"

class GBaseTime;
class GImage;
class GZipArchive;
class j4Mesh;

class GJ4AnimatedTexture : public GBase {
public:
    // clock: owned (may be null: the sequence then never plays).
    explicit GJ4AnimatedTexture(GBaseTime* clock = nullptr);
    ~GJ4AnimatedTexture();
    GJ4AnimatedTexture(const GJ4AnimatedTexture&) = delete;
    GJ4AnimatedTexture& operator=(const GJ4AnimatedTexture&) = delete;

    bool Setup(j4Mesh* target, std::int32_t x, std::int32_t y, std::int32_t loopCount, bool reverse,
               std::int32_t framePeriod, bool blend, std::int32_t stage);
    // One frame of playing: shows the next frame once a frame period has
    // passed. True when a frame was shown.
    bool Step();
    // Uploads frame index into the target texture.
    bool ShowFrame(std::int32_t index);
    std::int32_t GetFrameCount() const { return static_cast<std::int32_t>(frames_.size()); }
    // "<prefix>01<suffix>", "<prefix>02<suffix>" ... up to the first missing
    // or unreadable entry; true when at least one frame was read.
    bool LoadTgaFrames(const char* archive, const char* prefix, const char* suffix);
    // Every frame of the GIF entry "<prefix><suffix>"; true when one was read.
    bool LoadGifFrames(const char* archive, const char* prefix, const char* suffix);
    // The same from an archive the caller keeps open, so that many sequences
    // of one archive read its directory once.
    bool LoadTgaFrames(GZipArchive& archive, const char* prefix, const char* suffix);
    bool LoadGifFrames(GZipArchive& archive, const char* prefix, const char* suffix);
    // The caller's images, not owned.
    void BorrowFrames(const std::vector<GImage*>& images);
    // Starts playing (when it has a clock and is not playing yet).
    void Start();
    void Stop() { playing = false; }
    GImage* Frame(std::int32_t index) const;

    std::int32_t x = 0;
    std::int32_t y = 0;
    bool playing = false;
    j4Mesh* target = nullptr;
    std::int32_t loopsDone = 0;
    std::int32_t loopCount = 0;  // 0: endless
    bool reverse = false;
    bool blend = false;
    std::int32_t stage = 0;
    std::int32_t framePeriod = 0;  // milliseconds
    std::int32_t currentFrame = 0;
    bool loadedFromFile = false;
    std::uint32_t accumulated = 0;  // milliseconds since the last change

    GBaseTime* GetClock() const { return clock_.get(); }

private:
    bool ClearFrames();

    bool borrowed_ = false;
    std::vector<GImage*> frames_;  // owned unless borrowed
    std::unique_ptr<GBaseTime> clock_;
};

class GJ4AnimatedTextureSet : public GBase {
public:
    GJ4AnimatedTextureSet() = default;
    ~GJ4AnimatedTextureSet();
    GJ4AnimatedTextureSet(const GJ4AnimatedTextureSet&) = delete;
    GJ4AnimatedTextureSet& operator=(const GJ4AnimatedTextureSet&) = delete;

    // A sequence read from archive (extension ".TGA": numbered frames,
    // ".GIF": one GIF, either case) with its own clock from baseTime.
    bool AddSequence(const char* archive, const char* prefix, const char* extension, j4Mesh* target,
                     GBaseTime* baseTime, std::int32_t x, std::int32_t y, std::int32_t loopCount, bool reverse,
                     std::int32_t framePeriod, bool blend, std::int32_t stage);
    // The same from an archive the caller keeps open.
    bool AddSequence(GZipArchive& archive, const char* prefix, const char* extension, j4Mesh* target,
                     GBaseTime* baseTime, std::int32_t x, std::int32_t y, std::int32_t loopCount, bool reverse,
                     std::int32_t framePeriod, bool blend, std::int32_t stage);
    // A sequence of the caller's images (borrowed); always appended.
    bool AddSequenceFromImages(const std::vector<GImage*>& images, j4Mesh* target, GBaseTime* baseTime,
                               std::int32_t x, std::int32_t y, std::int32_t loopCount, bool reverse,
                               std::int32_t framePeriod, bool blend, std::int32_t stage);
    // Starts the first sequence and plays the list.
    bool Play();
    // Starts the last sequence; the set's playing flag stays.
    bool ShowLast();
    // Once per frame: moves to the next sequence when the current one ended,
    // then steps it. False at the end of the list or when idle.
    bool Update();
    bool IsPlaying() const { return playing_; }
    bool SetTarget(j4Mesh* target);
    bool Clear();

    GJ4AnimatedTexture* Current() const { return current_ < sequences_.size() ? sequences_[current_].get() : nullptr; }
    std::size_t Count() const { return sequences_.size(); }
    GJ4AnimatedTexture* At(std::size_t i) const { return i < sequences_.size() ? sequences_[i].get() : nullptr; }

private:
    // Appends a sequence that load fills (true: ".TGA" frames, false: a GIF)
    // from the extension; false for other extensions and when load fails.
    template <typename Load>
    bool AddLoaded(const char* extension, Load&& load, j4Mesh* target, GBaseTime* baseTime, std::int32_t x,
                   std::int32_t y, std::int32_t loopCount, bool reverse, std::int32_t framePeriod, bool blend,
                   std::int32_t stage);

    bool playing_ = false;
    std::size_t current_ = static_cast<std::size_t>(-1);
    std::vector<std::unique_ptr<GJ4AnimatedTexture>> sequences_;
};
