/*
 * Runs a crowd of 40 animated picture groups through a state machine of moods. A reaction is only
 * stored until the next Update, which turns it into a state, starts that state's sound if it has
 * one and hands out moods; each group then switches on a later frame, once its own animation has
 * closed. The numbers are tied together: event e leads to state e + 1, and the groups picked for
 * it get mood e. People and data path must be set before Load, which builds states, sounds and
 * animations in that order.
 */
#include "game/corrida/GAudience.h"

#include <cstdio>
#include <utility>

#include "framework/GBaseTime.h"
#include "framework/GImage.h"
#include "framework/GSoundManager.h"
#include "framework/GZipArchive.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GJ4AnimatedTexture.h"
#include "platform/debug.h"

namespace {

// The order matters: sets are pushed in this order and GAudienceGroup::Update picks sets[mood -
// 3], so "whisper" must stay at index 0 for mood 3 and "waving" at index 5 for mood 8.
constexpr const char* kMoodNames[GAudience::kSetsPerGroup] = {"whisper", "applausedown", "applauseup",
                                                              "shout",   "hissing",      "waving"};
constexpr std::int32_t kFramePeriod = 35;
constexpr std::uint32_t kSoundControls = 6;

// The ids of one mood are contiguous, so a random pick is first plus a draw below count; hissing
// covers 0x20018 to 0x2001D.
struct SoundGroup {
    std::int32_t first;
    std::int32_t count;
};
// By mood state 4 (whisper) to 9 (waving).
constexpr SoundGroup kMoodSounds[6] = {{0x20000, 9}, {0x20009, 5}, {0x2000E, 6},
                                       {0x20014, 4}, {0x20018, 6}, {0x2001E, 5}};

}  // namespace

// ----------------------------------------------------------------- a group

GAudienceGroup::GAudienceGroup() = default;
// Defaulted here because the header only forward-declares the set type, and destroying the
// unique_ptrs needs the complete one.
GAudienceGroup::~GAudienceGroup() = default;
// Moving hands over the vector's storage without relocating the sets, so current still points at a
// set the new group owns.
GAudienceGroup::GAudienceGroup(GAudienceGroup&&) noexcept = default;
GAudienceGroup& GAudienceGroup::operator=(GAudienceGroup&&) noexcept = default;

// Switching is a handshake: ApplyMood sets pending, the shown set gets ShowLast and plays out, and
// the new set starts only when it has stopped. ApplyMood skips pending groups, so mood does not
// change in the middle of a switch.
void GAudienceGroup::Update()
{
    if (current != nullptr) {
        current->Update();
    }
    if (!pending) {
        return;
    }
    if (current != nullptr && current->IsPlaying()) {
        // Keeps ShowLast to one call per switch; otherwise every frame would ask for the closing
        // again while it is still running.
        if (!finishing) {
            finishing = true;
            current->ShowLast();
        }
        return;
    }
    finishing = false;
    GJ4AnimatedTextureSet* next = nullptr;
    // Mood 2 has no set of its own: it shows frame 0 of the first set and leaves current null, so
    // nothing is stepped until the next mood.
    if (mood == 2) {
        if (!sets.empty() && sets.front()->At(0) != nullptr) {
            sets.front()->At(0)->ShowFrame(0);
        }
    } else if (mood >= 3 && mood <= 8 && static_cast<std::size_t>(mood - 3) < sets.size()) {
        // Applause rising is event 5, state 6 and mood 5, hence sets[2].
        next = sets[static_cast<std::size_t>(mood - 3)].get();
        if (next == current) {
            pending = false;
            return;
        }
    }
    current = next;
    pending = false;
    if (current != nullptr) {
        current->Play();
    }
}

// ---------------------------------------------------------------- audience

GAudience::GAudience(plat::Rand15Generator& random) : GGameFSM(kStateNone), random_(random) {}

GAudience::~GAudience() = default;

// Null is stored as well as reported, so it clears an earlier node; SetDataPath refuses null and
// keeps the old path.
bool GAudience::SetPeople(j4Mesh* people)
{
    people_ = people;
    return people != nullptr;
}

bool GAudience::SetDataPath(GDataPath* dataPath)
{
    if (dataPath == nullptr) {
        return false;
    }
    dataPath_ = dataPath;
    return true;
}

bool GAudience::SetSoundManager(GSoundManager* soundManager)
{
    soundManager_ = soundManager;
    return true;
}

std::int32_t GAudience::FirstSoundOf(std::int32_t state)
{
    return state >= kStateWhisper && state <= kStateWaving ? kMoodSounds[state - kStateWhisper].first : 0;
}

// Gives 0 outside states 4 to 9. Update divides by this count, so the state range has to be
// checked before the draw.
std::int32_t GAudience::SoundCountOf(std::int32_t state)
{
    return state >= kStateWhisper && state <= kStateWaving ? kMoodSounds[state - kStateWhisper].count : 0;
}

// May be called again: flags let states and sounds be built once, while the animations are rebuilt
// each time. If the animations fail, states and sounds stay, and the next call retries only the
// pictures.
bool GAudience::Load(GBaseTime* baseTime)
{
    if (dataPath_ == nullptr || people_ == nullptr) {
        plat::DebugPrintf("GAudience: Load without data path or people\n");
        return false;
    }
    if (!statesBuilt_) {
        // Every event 2 to 8 leads to state event + 1, except a state's own.
        for (std::int32_t state = kStateNone; state <= kStateWaving; ++state) {
            // The second number is the count of transitions added below: no event leads back to
            // state 2, so it has all 7, while state 5, for example, skips event 4 and has 6.
            auto record = std::make_unique<GFSMState>(state, state == kStateNone ? 7 : 6);
            for (std::int32_t event = kQuiet; event <= kWaving; ++event) {
                if (event + 1 != state) {
                    record->AddTransition(event, event + 1);
                }
            }
            AddState(std::move(record));
        }
        statesBuilt_ = true;
    }
    if (soundManager_ != nullptr && !soundsLoaded_) {
        for (std::int32_t state = kStateWhisper; state <= kStateWaving; ++state) {
            const bool streamed = state != kStateShout;
            for (std::int32_t i = 0; i < SoundCountOf(state); ++i) {
                soundManager_->LoadSound(FirstSoundOf(state) + i, streamed, false, kSoundControls);
            }
        }
        // The calls get buffers of their own too, so that a call can wait for
        // the previous one of its kind.
        for (std::int32_t id = kFirstGoodPublic; id < kFirstOle + 15; ++id) {
            // The ranges of good calls, bad calls and olé cries follow one another, so a single
            // loop from 0x20023 to 0x2004B covers them.
            soundManager_->LoadSound(id, false, false, kSoundControls);
        }
        soundsLoaded_ = true;
        // The murmur's sound is drawn once here and then kept, because Update plays moodSound_[0]
        // as it stands; the other moods draw a new sound at each reaction.
        moodSound_[0] = kFirstMoodSound + Draw() % 9;
        for (std::int32_t state = kStateApplauseDown; state <= kStateWaving; ++state) {
            moodSound_[static_cast<std::size_t>(state - kStateWhisper)] = FirstSoundOf(state);
        }
        oleSound_ = kFirstOle;
        publicSound_ = kFirstGoodPublic;
    }
    loaded_ = LoadAnimations(baseTime);
    return loaded_;
}

// The archive is opened before the old groups are dropped, so a failed opening keeps them. A
// missing frame later on leaves the groups partly filled and returns false.
bool GAudience::LoadAnimations(GBaseTime* baseTime)
{
    const std::string archive = dataPath_->MakeDataPath("BitMaps\\AUDIENCE.GRF");
    // Open once for all the sequences: its directory is read once.
    GZipArchive zip;
    if (archive.empty() || !zip.Open(archive.c_str())) {
        plat::DebugPrintf("GAudience: cannot open %s\n", archive.c_str());
        return false;
    }
    // Sets are appended below, so a repeated Load has to start from empty groups. The fresh group
    // also resets current, which would otherwise point at a deleted set.
    for (auto& group : groups_) {
        group = GAudienceGroup();
    }
    for (int g = 0; g < kPictures; ++g) {
        for (const char* mood : kMoodNames) {
            auto set = std::make_unique<GJ4AnimatedTextureSet>();
            char opening[64];
            char repeated[64];
            // The third picture of rising applause gives "T_applauseup_n_03" for the opening and
            // "T_applauseup_c_03" for the repeated part.
            std::snprintf(opening, sizeof opening, "T_%s_%c_%02d", mood, 'n', g + 1);
            std::snprintf(repeated, sizeof repeated, "T_%s_%c_%02d", mood, 'c', g + 1);
            if (!set->AddSequence(zip, opening, ".GIF", people_, baseTime, 0, 0, 1, false, kFramePeriod, false, 0) ||
                !set->AddSequence(zip, repeated, ".GIF", people_, baseTime, 0, 0, 0, false, kFramePeriod, false, 0)) {
                plat::DebugPrintf("GAudience: missing frames %s or %s\n", opening, repeated);
                return false;
            }
            // The closing sequence has no files of its own: it takes the opening's frames and is
            // marked as reversed.
            std::vector<GImage*> frames;
            for (std::int32_t f = 0; f < set->At(0)->GetFrameCount(); ++f) {
                frames.push_back(set->At(0)->Frame(f));
            }
            set->AddSequenceFromImages(frames, people_, baseTime, 0, 0, 1, true, kFramePeriod, false, 0);
            groups_[static_cast<std::size_t>(g)].sets.push_back(std::move(set));
        }
    }
    // The other groups play the same frames.
    for (int g = kPictures; g < kGroups; ++g) {
        // Group 6 takes its frames from group 0, group 7 from group 1, and group 39 from group 3,
        // so the first six must be filled before this loop.
        const GAudienceGroup& source = groups_[static_cast<std::size_t>(g % kPictures)];
        for (const auto& sourceSet : source.sets) {
            auto set = std::make_unique<GJ4AnimatedTextureSet>();
            for (std::size_t s = 0; s < sourceSet->Count(); ++s) {
                const GJ4AnimatedTexture* sequence = sourceSet->At(s);
                std::vector<GImage*> frames;
                for (std::int32_t f = 0; f < sequence->GetFrameCount(); ++f) {
                    frames.push_back(sequence->Frame(f));
                }
                set->AddSequenceFromImages(frames, people_, baseTime, 0, 0, 1, false, kFramePeriod, false, 0);
            }
            groups_[static_cast<std::size_t>(g)].sets.push_back(std::move(set));
        }
    }
    // Ten columns per texture, shuffled, so neighbouring groups differ.
    for (int t = 0; t < 4; ++t) {
        std::array<std::int32_t, 10> columns{};
        for (int i = 0; i < 10; ++i) {
            // The cast truncates, giving columns 0, 25, 51, 76 and so on up to 229.
            columns[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(i * 25.5);
        }
        // Swaps only exchange entries, so each column is still used exactly once per texture.
        for (int k = 0; k < 50; ++k) {
            const int a = Draw() % 10;
            const int b = Draw() % 10;
            std::swap(columns[static_cast<std::size_t>(a)], columns[static_cast<std::size_t>(b)]);
        }
        for (int j = 0; j < 10; ++j) {
            const std::size_t g = static_cast<std::size_t>(10 * t + j);
            columns_[g] = columns[static_cast<std::size_t>(j)];
            for (std::size_t m = 0; m < groups_[g].sets.size(); ++m) {
                GJ4AnimatedTextureSet& set = *groups_[g].sets[m];
                for (std::size_t s = 0; s < set.Count(); ++s) {
                    GJ4AnimatedTexture* sequence = set.At(s);
                    sequence->x = columns_[g];
                    sequence->y = 0;
                    sequence->framePeriod = kFramePeriod;
                    sequence->stage = t;
                    // The copied sequences were all added with the same arguments, so their roles
                    // are set here by index: 2 is reversed, and 1 gets loop count 3 in the murmur
                    // set and 0 in the others.
                    sequence->reverse = s == 2;
                    sequence->loopCount = s == 1 ? (m == 0 ? 3 : 0) : 1;
                }
            }
        }
    }
    ShowStills();
    return true;
}

bool GAudience::ShowStills()
{
    for (auto& group : groups_) {
        if (!group.sets.empty() && group.sets.front()->At(0) != nullptr) {
            group.sets.front()->At(0)->ShowFrame(0);
        }
    }
    return true;
}

// There is a single slot, so a second reaction before the next Update replaces the first; event 0
// means none. The share is a percentage of the 40 groups.
bool GAudience::SetReaction(std::int32_t event, std::int32_t share)
{
    pendingEvent_ = event;
    share_ = share;
    return true;
}

// Held until CrowdCalls can play it; of several requests made during one call, only the last value
// counts.
bool GAudience::RequestPublic(std::int32_t value)
{
    publicRequested_ = true;
    publicValue_ = value;
    return true;
}

// The node is stored for a later Load, and the loaded sets are told one by one because they were
// given the former node when built.
bool GAudience::SetTarget(j4Mesh* node)
{
    people_ = node;
    for (auto& group : groups_) {
        for (auto& set : group.sets) {
            set->SetTarget(node);
        }
    }
    return true;
}

// Walks the same id ranges as Load, so the two must change together. Clearing the flag lets the
// next Load bring the sounds back.
bool GAudience::UnloadSounds()
{
    if (soundManager_ == nullptr || !soundsLoaded_) {
        return true;
    }
    for (std::int32_t state = kStateWhisper; state <= kStateWaving; ++state) {
        for (std::int32_t i = 0; i < SoundCountOf(state); ++i) {
            soundManager_->UnloadSound(FirstSoundOf(state) + i);
        }
    }
    for (std::int32_t id = kFirstGoodPublic; id < kFirstOle + 15; ++id) {
        soundManager_->UnloadSound(id);
    }
    soundsLoaded_ = false;
    return true;
}

// Reads the new state, so it must follow ProcessEvent. A share of 10 gives 10 * 40 / 100 = 4
// groups, and a share of 2 rounds down to none. Groups still switching keep the mood they already
// had coming.
void GAudience::ApplyMood()
{
    const std::int32_t count = share_ * kGroups / 100;
    const std::int32_t mood = GetState() - 1;
    std::int32_t changed = 0;
    // Picks can keep hitting pending groups, so the tries are capped at 201; a large share may
    // then change fewer groups than count.
    for (int attempt = 0; attempt < 201 && changed < count; ++attempt) {
        GAudienceGroup& group = groups_[static_cast<std::size_t>(Draw() % kGroups)];
        if (!group.pending) {
            group.mood = mood;
            group.pending = true;
            ++changed;
        }
    }
    for (auto& group : groups_) {
        if (!group.pending) {
            // The rest return to the still picture, except on draws of 96 to 100 out of 0 to 100,
            // about one in twenty, which murmur.
            group.mood = Draw() % 101 > 95 ? 3 : 2;
            group.pending = true;
        }
    }
}

// Olé cries and public calls are handled separately, one sound at a time for each: a request stays
// set while the former sound plays and is served once that has ended.
void GAudience::CrowdCalls()
{
    if (soundManager_ == nullptr) {
        return;
    }
    if (!soundManager_->IsPlaying(oleSound_)) {
        if (oleRequested_) {
            oleSound_ = kFirstOle + Draw() % 15;
            // Played on its own buffer, not as a detached copy, so that the
            // next cry can wait for this one.
            soundManager_->PlaySound(oleSound_, 0, 1);
            oleRequested_ = false;
        } else {
            soundManager_->StopSound(oleSound_);
        }
    }
    if (!soundManager_->IsPlaying(publicSound_)) {
        if (publicRequested_) {
            // The sign picks the range: zero or more draws 0x20023 to 0x2002D, a negative value
            // 0x2002F to 0x2003C.
            publicSound_ = publicValue_ >= 0 ? kFirstGoodPublic + Draw() % 11 : kFirstBadPublic + Draw() % 14;
            soundManager_->PlaySound(publicSound_, 0, 1);
            publicRequested_ = false;
            publicValue_ = 0;
        } else {
            soundManager_->StopSound(publicSound_);
        }
    }
}

// A frame with a pending event only applies it and returns; crowd calls and group steps wait for a
// frame without one.
bool GAudience::Update()
{
    if (pendingEvent_ != 0) {
        const std::int32_t state = ProcessEvent(pendingEvent_);
        if (state == kStateWhisper) {
            // A murmur already playing is not restarted, so the groups can change without a break
            // in the sound.
            if (soundManager_ != nullptr && !soundManager_->IsPlaying(moodSound_[0])) {
                soundManager_->PlaySound(moodSound_[0], 3, 1);
            }
        } else if (state >= kStateApplauseDown && state <= kStateWaving) {
            // A shout draws from 0x20014 to 0x20017. The id is kept so that later frames can tell
            // when this sound has ended.
            const std::int32_t sound = FirstSoundOf(state) + Draw() % SoundCountOf(state);
            moodSound_[static_cast<std::size_t>(state - kStateWhisper)] = sound;
            if (soundManager_ != nullptr) {
                soundManager_->PlaySound(sound, 0, 1);
            }
        }
        ApplyMood();
        pendingEvent_ = 0;
        return true;
    }

    CrowdCalls();
    bool murmurMoves = false;
    const std::int32_t state = GetState();
    if (state == kStateWhisper) {
        // Values 0 to 25 take 26 counted frames; the 27th resets the counter and asks for a murmur
        // with a share of 0 to 25, at most 10 groups, which the next Update applies.
        if (murmurCounter_ <= 25) {
            ++murmurCounter_;
        } else {
            murmurCounter_ = 0;
            share_ = Draw() % 26;
            murmurMoves = true;
        }
    } else if (state >= kStateApplauseDown && state <= kStateWaving) {
        const std::int32_t sound = moodSound_[static_cast<std::size_t>(state - kStateWhisper)];
        if (soundManager_ != nullptr && !soundManager_->IsPlaying(sound)) {
            soundManager_->StopSound(sound);
            // The fall back to the murmur goes through the normal event path on the next frame,
            // with 4 groups picked for it.
            share_ = 10;
            pendingEvent_ = kMurmur;
            return true;
        }
    } else {
        pendingEvent_ = 0;
        return true;
    }
    for (auto& group : groups_) {
        group.Update();
    }
    pendingEvent_ = murmurMoves ? kMurmur : 0;
    return true;
}
