#pragma once
// The application's sound bank: sounds registered under numeric ids with
// their WAVE file, loaded into buffers (at once, later, or on a worker
// thread; whole or streamed), then played, stopped and queried by id. Each
// id holds at most one loaded buffer; fire-and-forget plays get a buffer of
// their own that the render releases. Main thread, except the loading
// threads it starts itself.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/GRunOnThread.h"
#include "framework/GSoundRender.h"

struct GSoundRecord {
    GSoundRecord() = default;
    ~GSoundRecord() { delete buffer.load(std::memory_order_acquire); }
    GSoundRecord(const GSoundRecord&) = delete;
    GSoundRecord& operator=(const GSoundRecord&) = delete;

    static constexpr std::size_t kMaxFileName = 255;
    char fileName[kMaxFileName + 1] = {};
    std::uint32_t controlMask = kSoundControlVolume | kSoundControlPan;
    std::uint8_t flags[2] = {};
    // Owned; null while not loaded. A loading thread stores it once, so the
    // main thread reads it without a lock.
    std::atomic<GSoundBuffer*> buffer{nullptr};
};

class GSoundManager {
public:
    GSoundManager();
    ~GSoundManager();
    GSoundManager(const GSoundManager&) = delete;
    GSoundManager& operator=(const GSoundManager&) = delete;

    // Once only: creates the render's listener and initialises it for the
    // window; the manager is ready when that succeeds.
    bool AttachRenderer(GSoundRender* render, plat::WindowId window);
    // Registers the file under the id (false for a taken id); with loadNow
    // the whole sound is loaded at once and the result says whether it was.
    bool AddSound(std::int32_t id, const char* fileName, bool loadNow);
    // Makes the id's buffer with the control mask: now (whole or streamed),
    // or whole on a worker thread (true at once; plays of the id do nothing
    // until it is done; false when no thread can start).
    bool LoadSound(std::int32_t id, bool streamed, bool onThread, std::uint32_t controlMask);
    void UnloadSound(std::int32_t id);
    // Deletes every buffer and record: no id is registered afterwards.
    void UnloadAll();
    // Volume class 0 keeps the buffer's volume, 1 takes level 1, others
    // level 2. A buffer that is playing is not restarted.
    bool PlaySound(std::int32_t id, int mode, int volumeClass);
    // A fire-and-forget copy at the level of the class (1 or 2, else 0.5).
    // The render keeps the copy, so the result is false.
    bool PlayOneShot(std::int32_t id, int volumeClass, int unused);
    bool IsPlaying(std::int32_t id);
    void StopSound(std::int32_t id);
    void StopAll();

    // The levels of volume classes 1 (effects) and 2 (music), 0.5 at start.
    void SetLevel1(float level) { level1_ = level; }
    void SetLevel2(float level) { level2_ = level; }
    float Level1() const { return level1_; }
    float Level2() const { return level2_; }

    bool IsReady() const { return ready_; }
    bool IsRegistered(std::int32_t id) const { return sounds_.count(id) != 0; }
    // The loaded buffer of the id, or null.
    GSoundBuffer* Buffer(std::int32_t id);

private:
    struct Loader {
        GSoundRecord* record;
        GThread thread;
    };

    GSoundRecord* Find(std::int32_t id);
    // Makes the record's buffer unless it has one; the thread body too.
    bool CreateBuffer(GSoundRecord* record, bool streamed);
    // Waits for the loading threads of one record (null: of every record),
    // and forgets finished ones.
    void JoinLoaders(const GSoundRecord* record);

    std::map<std::int32_t, std::unique_ptr<GSoundRecord>> sounds_;
    GSoundRender* render_ = nullptr;
    bool ready_ = false;
    float level1_ = 0.5f;
    float level2_ = 0.5f;
    std::vector<Loader> loaders_;
};
