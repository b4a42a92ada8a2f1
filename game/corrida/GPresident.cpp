/*
 * Runs two ringside characters, the president and the band, as four-state machines over GIF
 * animations. Load builds the states and fills sets_ from an archive, which needs the shape and
 * the data path set beforehand. SetRequest only stores an event; the next Update hands it to the
 * machine and starts what the new state calls for, and later Updates advance the animation or
 * watch the music. When that ends, Update stores event 1 itself, so the return to idle takes one
 * more call.
 */
#include "game/corrida/GPresident.h"

#include <string>

#include "framework/GSoundManager.h"
#include "framework/GZipArchive.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GJ4AnimatedTexture.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"

namespace {

constexpr std::int32_t kFramePeriod = 25;
constexpr std::uint32_t kSoundControls = 6;

}  // namespace

// ------------------------------------------------------------- shared part

GRingCharacter::GRingCharacter() : GGameFSM(1) {}
// Defined here, where GJ4AnimatedTextureSet is a complete type, because the unique_ptrs in sets_
// must be able to delete it.
GRingCharacter::~GRingCharacter() = default;

bool GRingCharacter::SetShape(j4Mesh* shape)
{
    if (shape == nullptr) {
        return false;
    }
    shape_ = shape;
    return true;
}

bool GRingCharacter::SetDataPath(GDataPath* dataPath)
{
    if (dataPath == nullptr) {
        return false;
    }
    dataPath_ = dataPath;
    return true;
}

// Does nothing and still returns true while there is no viewport, so Reset and Unload can call it
// before Load.
bool GRingCharacter::SetViewportVisible(bool visible)
{
    if (viewport_ != nullptr) {
        viewport_->SetVisible(visible);
    }
    return true;
}

// Moves sets that are already loaded to another node; with none loaded it returns false and leaves
// shape_ as it was. shape_ changes too, so that a later LoadSets uses the same node.
bool GRingCharacter::SetTarget(j4Mesh* node)
{
    if (sets_.empty()) {
        return false;
    }
    shape_ = node;
    for (auto& set : sets_) {
        set->SetTarget(node);
    }
    return true;
}

// Builds once per object: Load can run again after Unload, and a second pass would add every state
// twice.
bool GRingCharacter::BuildStates(const std::int32_t (&order)[4])
{
    if (statesBuilt_) {
        return true;
    }
    for (std::int32_t state : order) {
        auto record = std::make_unique<GFSMState>(state, 3);
        // The band's fanfare state lists its pairs 1, 3, 2; the order does
        // not change where an event leads.
        for (std::int32_t event = 1; event <= 4; ++event) {
            // A state gets no transition to itself, which leaves three per record: state 2 gets
            // events 1, 3 and 4.
            if (event != state) {
                record->AddTransition(event, event);
            }
        }
        AddState(std::move(record));
    }
    statesBuilt_ = true;
    return true;
}

// Fills sets_ in the order of names, and the Update methods pick a set by that index. When a later
// GIF is missing it returns false but keeps the sets added before it.
bool GRingCharacter::LoadSets(const char* archiveFile, const std::vector<const char*>& names, GBaseTime* baseTime,
                              std::int32_t loopCount)
{
    if (dataPath_ == nullptr || shape_ == nullptr) {
        plat::DebugPrintf("GRingCharacter: Load without data path or shape\n");
        return false;
    }
    const std::string archive = dataPath_->MakeDataPath((std::string("BitMaps\\") + archiveFile).c_str());
    GZipArchive zip;
    if (archive.empty() || !zip.Open(archive.c_str())) {
        plat::DebugPrintf("GRingCharacter: cannot open %s\n", archive.c_str());
        return false;
    }
    // The old sets go only once the archive is open, so a failed open leaves them in place.
    DeleteSets();
    for (const char* name : names) {
        auto set = std::make_unique<GJ4AnimatedTextureSet>();
        const std::string prefix = std::string("T_") + name;
        if (!set->AddSequence(zip, prefix.c_str(), ".GIF", shape_, baseTime, 0, 0, loopCount, false, kFramePeriod,
                              false, 0)) {
            plat::DebugPrintf("GRingCharacter: missing %s.GIF in %s\n", prefix.c_str(), archive.c_str());
            return false;
        }
        sets_.push_back(std::move(set));
    }
    return true;
}

bool GRingCharacter::DeleteSets()
{
    // Cleared along with the sets because it points into them.
    current_ = nullptr;
    sets_.clear();
    return true;
}

// --------------------------------------------------------------- president

bool GPresident::Load(GJ4Viewport* viewport, GBaseTime* baseTime)
{
    viewport_ = viewport;
    BuildStates({1, 2, 3, 4});
    return LoadSets("PRESIDENT.GRF", {"showshawl", "reverence"}, baseTime, 1);
}

// Request 2, traced: the first call enters state 2, shows the viewport and plays sets_[0]; the
// next calls advance it with idle_ false; the call that finds it finished hides the viewport and
// stores event 1; the call after that clears current_.
bool GPresident::Update()
{
    if (pendingEvent_ != 0) {
        const std::int32_t state = ProcessEvent(pendingEvent_);
        pendingEvent_ = 0;
        if (state == 2 && !sets_.empty()) {
            current_ = sets_[0].get();
            SetViewportVisible(true);
        } else if ((state == 3 || state == 4) && sets_.size() > 1) {
            current_ = sets_[1].get();
            if (state == 3) {
                SetViewportVisible(true);
            }
        } else {
            // Reached for idle, and also when the set that a state needs is not loaded; later
            // calls then have no animation to advance.
            current_ = nullptr;
            return true;
        }
        current_->Play();
        return true;
    }
    const std::int32_t state = GetState();
    if (state >= 2 && state <= 4 && current_ != nullptr) {
        current_->Update();
        if (current_->IsPlaying()) {
            idle_ = false;
            pendingEvent_ = 0;
        } else {
            current_->ShowLast();
            SetViewportVisible(false);
            idle_ = true;
            pendingEvent_ = 1;
        }
    }
    return true;
}

// Hides the close-up at once, but the machine itself reaches idle only when the next Update
// processes the stored event.
bool GPresident::Reset()
{
    SetViewportVisible(false);
    if (current_ != nullptr && current_->IsPlaying()) {
        current_->ShowLast();
    }
    pendingEvent_ = 1;
    return true;
}

bool GPresident::Unload()
{
    DeleteSets();
    SetViewportVisible(false);
    return true;
}

// -------------------------------------------------------------------- band

bool GOrchestra::Load(GJ4Viewport* viewport, GBaseTime* baseTime, GSoundManager* soundManager)
{
    viewport_ = viewport;
    soundManager_ = soundManager;
    BuildStates({1, 2, 4, 3});
    if (!LoadSets("ORCHESTRA.GRF", {"Play"}, baseTime, 10)) {
        return false;
    }
    // The flag keeps a repeated Load from loading the sounds twice. A failed LoadSets has already
    // returned, so no sounds are loaded without the animation.
    if (soundManager_ != nullptr && !soundsLoaded_) {
        for (std::int32_t i = 0; i < kSoundCount; ++i) {
            soundManager_->LoadSound(kFirstSound + i, true, false, kSoundControls);
        }
        soundsLoaded_ = true;
    }
    return true;
}

// sound_ keeps its last id after the music ends; 0 means that none has been picked yet.
bool GOrchestra::SoundPlaying() const
{
    return soundManager_ != nullptr && sound_ != 0 && soundManager_->IsPlaying(sound_);
}

// A kind outside 1 to 3 only stops the current music and still returns true.
bool GOrchestra::PlayMusic(std::int32_t kind)
{
    if (soundManager_ == nullptr) {
        return false;
    }
    if (SoundPlaying()) {
        soundManager_->StopSound(sound_);
    }
    if (kind == 1 || kind == 2) {
        sound_ = kFirstSound + random_.Next() % 2;
        soundManager_->PlaySound(sound_, 0, 1);
    } else if (kind == 3) {
        // The remainder, 0 to 6, is added to an offset of 3, giving ids 0x100003 to 0x100009;
        // fanfares use 0x100000 and 0x100001.
        sound_ = kFirstSound + 3 + random_.Next() % 7;
        soundManager_->PlaySound(sound_, 0, 2);
    }
    return true;
}

bool GOrchestra::Update()
{
    if (pendingEvent_ != 0) {
        const std::int32_t state = ProcessEvent(pendingEvent_);
        if (state == 1) {
            current_ = nullptr;
        } else if (state == 2 || state == 4) {
            if (current_ != nullptr) {
                if (!current_->IsPlaying()) {
                    current_->ShowLast();
                }
                if (soundManager_ != nullptr && !SoundPlaying()) {
                    soundManager_->StopSound(sound_);
                }
                current_ = nullptr;
                SetViewportVisible(false);
            }
            PlayMusic(state == 2 ? 1 : 2);
        } else if (state == 3) {
            // A paso doble starts only in silence. Requested during a fanfare, state 3 is entered
            // without new music or animation, and the band goes idle when the fanfare ends.
            if (!SoundPlaying() && !sets_.empty()) {
                PlayMusic(3);
                current_ = sets_[0].get();
                SetViewportVisible(true);
                current_->Play();
            }
        }
        pendingEvent_ = 0;
        return true;
    }
    const std::int32_t state = GetState();
    if (state < 2 || state > 4) {
        return true;
    }
    // A silent band's music never ends by itself.
    const bool stopped = soundManager_ != nullptr && !SoundPlaying();
    std::int32_t next = 0;
    if (stopped) {
        soundManager_->StopSound(sound_);
        next = 1;
        if (current_ != nullptr) {
            current_->ShowLast();
        }
        SetViewportVisible(false);
    }
    if (current_ != nullptr) {
        current_->Update();
        // The animation can run out before the music does. It then starts over with the viewport
        // hidden, so the close-up covers only its first run.
        if (!current_->IsPlaying()) {
            current_->ShowLast();
            current_->Play();
            SetViewportVisible(false);
            pendingEvent_ = stopped ? 1 : 0;
            return true;
        }
    }
    // pendingEvent_ was 0 when this branch was reached, so storing next here does not drop a
    // request made before the call.
    pendingEvent_ = next;
    return true;
}

// Stops the music itself, because the state 1 branch of Update only drops the animation.
bool GOrchestra::Reset()
{
    SetViewportVisible(false);
    if (current_ != nullptr && current_->IsPlaying()) {
        current_->ShowLast();
    }
    if (SoundPlaying()) {
        soundManager_->StopSound(sound_);
    }
    pendingEvent_ = 1;
    return true;
}

// Unloads the sounds only if Load loaded them, and clears the flag so that the next Load loads
// them again. The states stay built.
bool GOrchestra::Unload()
{
    if (soundManager_ != nullptr && soundsLoaded_) {
        for (std::int32_t i = 0; i < kSoundCount; ++i) {
            soundManager_->UnloadSound(kFirstSound + i);
        }
        soundsLoaded_ = false;
    }
    DeleteSets();
    SetViewportVisible(false);
    return true;
}
