#pragma once
// GAudience: the crowd of the bullring. The stands of "People_1Shape" are 40
// groups, each an animated picture in its own column of one of the shape's
// four textures. A mood machine (quiet, a wandering murmur, applause falling
// or rising, shouts, hissing, handkerchiefs) switches a share of the groups
// to the mood's animation, plays one of its sounds and falls back to the
// murmur when the sound ends; single olé cries and calls of the public play
// on request. Without a sound manager the crowd is silent and a mood lasts
// until the next reaction. Main thread only (Load also on the loader's
// worker: it makes no GL call).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/shell/GGameFSM.h"
#include "platform/rand15.h"

class GBaseTime;
class GDataPath;
class GJ4AnimatedTextureSet;
class GSoundManager;
class j4Mesh;

// One stand group: six animation sets (whisper, applause down, applause up,
// shout, hissing, waving), each opening (0), repeated (1) and closing (2).
struct GAudienceGroup {
    GAudienceGroup();
    ~GAudienceGroup();
    GAudienceGroup(GAudienceGroup&&) noexcept;
    GAudienceGroup& operator=(GAudienceGroup&&) noexcept;

    // One frame: steps the shown set, and applies a pending mood once the
    // shown animation has closed.
    void Update();

    bool pending = false;
    bool finishing = false;
    // 1 nothing, 2 the still picture, 3 to 8 the sets.
    std::int32_t mood = 1;
    GJ4AnimatedTextureSet* current = nullptr;
    std::vector<std::unique_ptr<GJ4AnimatedTextureSet>> sets;
};

class GAudience : public GGameFSM {
public:
    // Reaction events of SetReaction.
    enum Reaction : std::int32_t {
        kQuiet = 2,
        kMurmur = 3,
        kApplauseDown = 4,
        kApplauseUp = 5,
        kShout = 6,
        kHissing = 7,
        kWaving = 8,
    };
    // Mood states.
    enum State : std::int32_t {
        kStateNone = 2,
        kStateQuiet = 3,
        kStateWhisper = 4,
        kStateApplauseDown = 5,
        kStateApplauseUp = 6,
        kStateShout = 7,
        kStateHissing = 8,
        kStateWaving = 9,
    };
    static constexpr int kGroups = 40;
    static constexpr int kSetsPerGroup = 6;
    static constexpr int kPictures = 6;  // groups whose frames are read
    static constexpr std::int32_t kFirstOle = 0x2003D;
    static constexpr std::int32_t kFirstGoodPublic = 0x20023;
    static constexpr std::int32_t kFirstBadPublic = 0x2002F;
    static constexpr std::int32_t kFirstMoodSound = 0x20000;

    // Draws from random (the program-wide generator by default).
    explicit GAudience(plat::Rand15Generator& random = plat::ProgramRand15());
    ~GAudience() override;

    bool SetPeople(j4Mesh* people);
    bool SetDataPath(GDataPath* dataPath);
    // Null leaves the crowd silent.
    bool SetSoundManager(GSoundManager* soundManager);

    bool Load(GBaseTime* baseTime);
    bool Update();
    bool SetReaction(std::int32_t event, std::int32_t share);
    void RequestOle() { oleRequested_ = true; }
    bool RequestPublic(std::int32_t value);
    bool ShowStills();
    bool SetTarget(j4Mesh* node);
    bool UnloadSounds();

    // For the ring's tests and the demonstration.
    const GAudienceGroup& Group(int i) const { return groups_[static_cast<std::size_t>(i)]; }
    std::int32_t PendingEvent() const { return pendingEvent_; }
    std::int32_t Share() const { return share_; }
    std::int32_t MoodSound(int i) const { return moodSound_[static_cast<std::size_t>(i)]; }
    std::int32_t OleSound() const { return oleSound_; }
    std::int32_t PublicSound() const { return publicSound_; }
    std::uint32_t MurmurCounter() const { return murmurCounter_; }
    // The column x of each group (group 10 t + j: column j of texture t).
    std::int32_t GroupColumn(int i) const { return columns_[static_cast<std::size_t>(i)]; }
    bool IsLoaded() const { return loaded_; }

    // The first id of the sounds of a mood state (5 to 9), and their count.
    static std::int32_t FirstSoundOf(std::int32_t state);
    static std::int32_t SoundCountOf(std::int32_t state);

private:
    bool LoadAnimations(GBaseTime* baseTime);
    void ApplyMood();
    void CrowdCalls();
    int Draw() { return random_.Next(); }

    plat::Rand15Generator& random_;
    GDataPath* dataPath_ = nullptr;
    GSoundManager* soundManager_ = nullptr;
    std::int32_t pendingEvent_ = 0;
    std::int32_t share_ = 0;
    j4Mesh* people_ = nullptr;
    std::array<GAudienceGroup, kGroups> groups_;
    std::array<std::int32_t, 6> moodSound_{};
    std::int32_t oleSound_ = kFirstOle;
    std::int32_t publicSound_ = kFirstGoodPublic;
    bool oleRequested_ = false;
    bool publicRequested_ = false;
    std::int32_t publicValue_ = 0;
    // Paces the murmur: it moves every 27th frame.
    std::uint32_t murmurCounter_ = 0;
    std::array<std::int32_t, kGroups> columns_{};
    bool statesBuilt_ = false;
    bool soundsLoaded_ = false;
    bool loaded_ = false;
};
