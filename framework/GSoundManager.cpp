/*
 * Maps numeric ids to records and drives the render to create, play and stop their buffers.
 * AttachRenderer must succeed before sounds can be added or loaded. AddSound then enters a record,
 * CreateBuffer fills its atomic buffer pointer, either on the calling thread or on a loader
 * thread, and the play and stop methods look that pointer up by id. Loader threads work on bare
 * record pointers, so code that frees a record or its buffer first waits in JoinLoaders.
 */
#include "framework/GSoundManager.h"

#include <cstring>

#include "framework/GSoundData.h"
#include "platform/debug.h"

GSoundManager::GSoundManager() = default;

GSoundManager::~GSoundManager()
{
    // A loader still running uses this manager and a bare record pointer, so the threads must end
    // before the records go.
    JoinLoaders(nullptr);
    while (!sounds_.empty()) {
        sounds_.erase(sounds_.begin());  // in id order
    }
}

bool GSoundManager::AttachRenderer(GSoundRender* render, plat::WindowId window)
{
    // A render stays attached even if its set-up fails, so a second call is refused; a null render
    // leaves the way open for a later one.
    if (render_) {
        return false;
    }
    render_ = render;
    if (!render_ || !render_->CreateListener()) {
        return false;
    }
    // ready_ can be true only with a render attached, so callers that test ready_ may use render_
    // without a null check.
    ready_ = render_->Init(window);
    return ready_;
}

GSoundRecord* GSoundManager::Find(std::int32_t id)
{
    const auto it = sounds_.find(id);
    return it == sounds_.end() ? nullptr : it->second.get();
}

GSoundBuffer* GSoundManager::Buffer(std::int32_t id)
{
    GSoundRecord* record = Find(id);
    return record ? record->buffer.load(std::memory_order_acquire) : nullptr;
}

bool GSoundManager::AddSound(std::int32_t id, const char* fileName, bool loadNow)
{
    if (!ready_ || !fileName) {
        return false;
    }
    if (std::strlen(fileName) > GSoundRecord::kMaxFileName) {
        plat::DebugPrintf("Sound %d: file name longer than %zu characters\n", id, GSoundRecord::kMaxFileName);
        return false;
    }
    auto record = std::make_unique<GSoundRecord>();
    std::strcpy(record->fileName, fileName);
    // Taken before the move empties the unique_ptr; the record itself stays at the same address
    // inside the map.
    GSoundRecord* entered = record.get();
    if (!sounds_.emplace(id, std::move(record)).second) {
        return false;  // the first registration stays
    }
    if (!loadNow) {
        return true;
    }
    entered->controlMask = kSoundControlVolume | kSoundControlPan;
    // When loading fails the record stays registered, so a later LoadSound can try the id again.
    return CreateBuffer(entered, false);
}

bool GSoundManager::CreateBuffer(GSoundRecord* record, bool streamed)
{
    // An existing buffer counts as success and keeps the capabilities it was made with; a new
    // control mask takes effect only after UnloadSound.
    if (record->buffer.load(std::memory_order_acquire)) {
        return true;
    }
    GSoundData data;
    std::unique_ptr<GSoundBuffer> buffer = render_->CreateSound(record->fileName, record->controlMask, streamed, data);
    if (!buffer) {
        return false;
    }
    // Two loads of one id may race; the first buffer stored wins.
    GSoundBuffer* expected = nullptr;
    if (record->buffer.compare_exchange_strong(expected, buffer.get(), std::memory_order_acq_rel)) {
        // The record owns the buffer from here. If the exchange fails, the unique_ptr still holds
        // the losing buffer and deletes it on return.
        buffer.release();
    }
    return true;
}

bool GSoundManager::LoadSound(std::int32_t id, bool streamed, bool onThread, std::uint32_t controlMask)
{
    GSoundRecord* record = ready_ ? Find(id) : nullptr;
    if (!record) {
        return false;
    }
    JoinLoaders(record);  // the mask is read by a loader still running
    record->controlMask = controlMask;
    if (!onThread) {
        return CreateBuffer(record, streamed);
    }
    // Waiting for every loader here means at most one loading thread runs at a time, at the price
    // of blocking the caller until the previous one ends.
    JoinLoaders(nullptr);
    try {
        // On a thread the sound is always loaded whole.
        loaders_.push_back({record, RunOnThread(this, &GSoundManager::CreateBuffer, record, false)});
    } catch (const GThreadStartError& e) {
        plat::DebugPrintf("Sound %d: %s\n", id, e.what());
        return false;
    }
    return true;
}

void GSoundManager::JoinLoaders(const GSoundRecord* record)
{
    for (auto it = loaders_.begin(); it != loaders_.end();) {
        // Finished threads are collected whichever record was asked for, so the list does not
        // grow.
        if (!record || it->record == record || it->thread.Finished()) {
            it->thread.Join();
            it = loaders_.erase(it);
        } else {
            ++it;
        }
    }
}

void GSoundManager::UnloadSound(std::int32_t id)
{
    GSoundRecord* record = ready_ ? Find(id) : nullptr;
    if (!record) {
        return;
    }
    // Without this wait a loader could store a new buffer just after the exchange below had
    // emptied the record.
    JoinLoaders(record);
    // The record and its file name stay, so LoadSound can build the buffer again.
    delete record->buffer.exchange(nullptr, std::memory_order_acq_rel);
}

void GSoundManager::UnloadAll()
{
    if (!ready_) {
        return;
    }
    JoinLoaders(nullptr);
    while (!sounds_.empty()) {
        sounds_.erase(sounds_.begin());  // each record deletes its buffer, in id order
    }
}

bool GSoundManager::PlaySound(std::int32_t id, int mode, int volumeClass)
{
    GSoundBuffer* buffer = ready_ ? Buffer(id) : nullptr;
    if (!buffer) {
        return false;
    }
    // The level is applied even to a buffer that is already playing.
    if (volumeClass == 1) {
        buffer->SetVolume(level1_);
    } else if (volumeClass != 0) {
        buffer->SetVolume(level2_);
    }
    if (!buffer->IsPlaying()) {
        buffer->Play(mode);
    }
    return true;
}

bool GSoundManager::PlayOneShot(std::int32_t id, int volumeClass, int /*unused*/)
{
    GSoundRecord* record = ready_ ? Find(id) : nullptr;
    if (!record) {
        return false;
    }
    // Classes other than 1 and 2 get 0.5 here, whereas PlaySound gives class 3, for example, level
    // 2. Only the file name is needed, so the sound need not be loaded.
    const float volume = volumeClass == 1 ? level1_ : volumeClass == 2 ? level2_ : 0.5f;
    GSoundData data;
    // Not looping: the render keeps the buffer and hands back nothing.
    return render_->PlayOneShot(data, record->fileName, volume, false) != nullptr;
}

bool GSoundManager::IsPlaying(std::int32_t id)
{
    GSoundBuffer* buffer = ready_ ? Buffer(id) : nullptr;
    return buffer && buffer->IsPlaying();
}

void GSoundManager::StopSound(std::int32_t id)
{
    if (GSoundBuffer* buffer = ready_ ? Buffer(id) : nullptr) {
        buffer->Stop();
    }
}

void GSoundManager::StopAll()
{
    if (!ready_) {
        return;
    }
    for (auto& [id, record] : sounds_) {
        if (GSoundBuffer* buffer = record->buffer.load(std::memory_order_acquire)) {
            buffer->Stop();
        }
    }
}
