#pragma once
// The bullring's two small animated characters: the president, who shows
// his handkerchief or makes a reverence, and the band, which plays a fanfare
// or a paso doble. Each is a GIF animation on the texture of a ring shape,
// shown close up in the corrida's close-up viewport while it plays, and a
// four-state machine fed by a pending request (1 idle, 2 to 4 as listed at
// each class). Main thread only (Load also on the loader's worker).
#include <cstdint>
#include <memory>
#include <vector>

#include "game/shell/GGameFSM.h"
#include "platform/rand15.h"

class GBaseTime;
class GDataPath;
class GJ4AnimatedTextureSet;
class GJ4Viewport;
class GSoundManager;
class j4Mesh;

// What the two share: the shape, the data path, the request, the viewport
// and the sets.
class GRingCharacter : public GGameFSM {
public:
    GRingCharacter();
    ~GRingCharacter() override;

    bool SetShape(j4Mesh* shape);
    bool SetDataPath(GDataPath* dataPath);
    bool SetRequest(std::int32_t event)
    {
        pendingEvent_ = event;
        return true;
    }
    bool SetViewportVisible(bool visible);
    bool SetTarget(j4Mesh* node);

    std::int32_t PendingEvent() const { return pendingEvent_; }
    GJ4AnimatedTextureSet* Current() const { return current_; }
    std::size_t SetCount() const { return sets_.size(); }
    GJ4AnimatedTextureSet* Set(std::size_t i) const { return i < sets_.size() ? sets_[i].get() : nullptr; }

protected:
    // The four states; event e leads to state e from any other. order: the
    // states in the order their records are added.
    bool BuildStates(const std::int32_t (&order)[4]);
    // One set per name from "T_<name>.GIF" of the archive in "BitMaps\".
    bool LoadSets(const char* archiveFile, const std::vector<const char*>& names, GBaseTime* baseTime,
                  std::int32_t loopCount);
    bool DeleteSets();

    j4Mesh* shape_ = nullptr;
    GDataPath* dataPath_ = nullptr;
    std::int32_t pendingEvent_ = 0;
    GJ4Viewport* viewport_ = nullptr;
    GJ4AnimatedTextureSet* current_ = nullptr;
    std::vector<std::unique_ptr<GJ4AnimatedTextureSet>> sets_;

private:
    bool statesBuilt_ = false;
};

// States: 1 idle, 2 the shawl in close-up, 3 the reverence in close-up, 4
// the reverence without close-up.
class GPresident : public GRingCharacter {
public:
    bool Load(GJ4Viewport* viewport, GBaseTime* baseTime);
    bool Update();
    bool Reset();
    bool Unload();
    bool IsBusy() const { return !idle_; }

private:
    bool idle_ = true;
};

// States: 1 idle, 2 and 4 a fanfare, 3 a paso doble with the animation in
// close-up. The band goes idle when its music ends.
class GOrchestra : public GRingCharacter {
public:
    static constexpr std::int32_t kFirstSound = 0x100000;
    static constexpr std::int32_t kSoundCount = 10;

    explicit GOrchestra(plat::Rand15Generator& random = plat::ProgramRand15()) : random_(random) {}

    // A null sound manager leaves the band silent (its music then never
    // ends by itself).
    bool Load(GJ4Viewport* viewport, GBaseTime* baseTime, GSoundManager* soundManager);
    bool Update();
    bool Reset();
    bool Unload();
    // 1 and 2 a fanfare, 3 a paso doble; stops what plays first. False
    // without sound manager.
    bool PlayMusic(std::int32_t kind);
    std::int32_t Sound() const { return sound_; }

private:
    bool SoundPlaying() const;

    plat::Rand15Generator& random_;
    GSoundManager* soundManager_ = nullptr;
    std::int32_t sound_ = 0;
    bool soundsLoaded_ = false;
};
