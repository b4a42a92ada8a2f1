#pragma once
// Two effects that paint into textures during a corrida. GBullBlood blends
// a slow sequence of blood frames (25 s each) into the bull's skin texture.
// GFootPrints marks the sand: each frame, for the torero's two feet, the
// bull's four hooves and the horse's four hooves, a 2 x 2 patch of slightly
// varied sand colour goes into the sand texture below the foot whenever the
// foot has moved to another texel. Both run at the start of each frame.
// Main thread only (Load also on the loader's worker: no GL call).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/shell/GJ4Model.h"
#include "game/shell/GJ4Rendererable.h"
#include "platform/rand15.h"

class GBaseTime;
class GCorridaBull;
class GCorridaPicador;
class GCorridaTorero;
class GDataPath;
class GImage;
class GJ4AnimatedTextureSet;
class GJ4ObjBase;
class GJ4Texture;
class j4Mesh;

class GBullBlood : public GJ4Model, public GJ4Rendererable {
public:
    static constexpr std::int32_t kFramePeriod = 25000;

    GBullBlood();
    ~GBullBlood() override;

    bool SetTimeSource(GBaseTime* timeSource);
    bool SetDataPath(GDataPath* dataPath);
    bool SetTarget(j4Mesh* target);

    bool Load(GJ4Scene*, const char*, j4HierarchyBase*) override;
    bool IsLoaded() override { return active_; }
    void Update() override { Step(); }
    void Unload() override;
    // Steps the shown set; false unless active with a set.
    bool Step();
    bool ShowBlood(bool show);
    bool OnBeginFrame() override
    {
        Step();
        return true;
    }

    GJ4AnimatedTextureSet* Current() const { return current_; }

private:
    bool active_ = false;
    GDataPath* dataPath_ = nullptr;
    j4Mesh* target_ = nullptr;
    GBaseTime* timeSource_ = nullptr;
    GJ4AnimatedTextureSet* current_ = nullptr;
    std::vector<std::unique_ptr<GJ4AnimatedTextureSet>> sets_;
};

class GFootPrints : public GJ4Model, public GJ4Rendererable {
public:
    static constexpr int kFeet = 10;
    static constexpr float kLowestFoot = -0.8f;

    explicit GFootPrints(plat::Rand15Generator& random = plat::ProgramRand15());
    ~GFootPrints() override;

    bool SetTorero(GCorridaTorero* torero);
    bool SetBull(GCorridaBull* bull);
    bool SetPicador(GCorridaPicador* picador);
    bool SetSand(GJ4ObjBase* sand);
    bool SetSandTexture(GJ4Texture* texture);

    bool Load(GJ4Scene*, const char*, j4HierarchyBase*) override;
    bool IsLoaded() override;
    // Refreshes the sand's extent from its bounding box.
    void Update() override { RefreshExtent(); }
    bool RefreshExtent();
    void Unload() override;
    // The print pass.
    bool OnBeginFrame() override;
    bool PrintPass();

    // The texel a foot printed at last.
    std::array<std::int32_t, 2> LastTexel(int foot) const { return lastTexel_[static_cast<std::size_t>(foot)]; }
    const GImage* Patch(int i) const { return patches_[static_cast<std::size_t>(i)].get(); }

private:
    void PrintFoot(int foot);

    plat::Rand15Generator& random_;
    bool loaded_ = false;
    GJ4ObjBase* sand_ = nullptr;
    GJ4Texture* sandTexture_ = nullptr;
    GCorridaTorero* torero_ = nullptr;
    GCorridaBull* bull_ = nullptr;
    GCorridaPicador* picador_ = nullptr;
    std::array<std::unique_ptr<GJ4ObjBase>, kFeet> feet_;
    float sandMinX_ = 0.0f;
    float sandMinZ_ = 0.0f;
    float sandSizeX_ = 0.0f;
    float sandSizeZ_ = 0.0f;
    std::array<std::array<std::int32_t, 2>, kFeet> lastTexel_{};
    std::array<std::unique_ptr<GImage>, 2> patches_;
};
