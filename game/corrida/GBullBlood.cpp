/*
 * Paints two effects into textures: blood on the bull and prints in the sand. For the blood, Load
 * builds an animated set, ShowBlood starts or drops it and Step advances it. For the prints, Load
 * wraps ten foot nodes, RefreshExtent measures the sand, and PrintPass maps each foot to a texel
 * and uploads a small noisy patch when that texel is new. In both classes Load reads pointers
 * stored by the setters, so those come first.
 */
#include "game/corrida/GBullBlood.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/j4Transform.h"
#include "framework/GImage.h"
#include "framework/GZipArchive.h"
#include "game/corrida/GCorridaBull.h"
#include "game/corrida/GCorridaPicador.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GJ4AnimatedTexture.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Texture.h"
#include "platform/debug.h"

// ------------------------------------------------------------------- blood

GBullBlood::GBullBlood() = default;
// Defined here because the header only forward-declares the set type that sets_ owns.
GBullBlood::~GBullBlood() = default;

bool GBullBlood::SetTimeSource(GBaseTime* timeSource)
{
    timeSource_ = timeSource;
    return true;
}

bool GBullBlood::SetDataPath(GDataPath* dataPath)
{
    if (dataPath == nullptr) {
        return false;
    }
    dataPath_ = dataPath;
    return true;
}

bool GBullBlood::SetTarget(j4Mesh* target)
{
    target_ = target;
    return true;
}

// The sequence receives the target and time source as they are now; calling those setters later
// changes only the fields. Nothing is shown yet, since current_ stays null until ShowBlood(true).
bool GBullBlood::Load(GJ4Scene*, const char*, j4HierarchyBase*)
{
    if (dataPath_ == nullptr) {
        return false;
    }
    const std::string archive = dataPath_->MakeDataPath("BitMaps\\BullBlood.GRF");
    {
        // Opened only to tell an unreadable archive from a missing frame in the messages; the
        // object is gone before AddSequence gets the same path.
        GZipArchive zip;
        if (archive.empty() || !zip.Open(archive.c_str())) {
            plat::DebugPrintf("GBullBlood: cannot open %s\n", archive.c_str());
            return false;
        }
    }
    auto set = std::make_unique<GJ4AnimatedTextureSet>();
    if (!set->AddSequence(archive.c_str(), "T_BullBlood_", ".TGA", target_, timeSource_, 44, 0, 1, false, kFramePeriod,
                          true, 0)) {
        plat::DebugPrintf("GBullBlood: no frame T_BullBlood_01.TGA in %s\n", archive.c_str());
        return false;
    }
    sets_.push_back(std::move(set));
    active_ = true;
    return true;
}

// current_ points into sets_, so it is cleared along with them, and Step then returns false.
void GBullBlood::Unload()
{
    current_ = nullptr;
    sets_.clear();
}

bool GBullBlood::Step()
{
    if (!active_ || current_ == nullptr) {
        return false;
    }
    // A set that has stopped is no longer advanced but still counts as shown, so the result stays
    // true.
    if (current_->IsPlaying()) {
        current_->Update();
    }
    return true;
}

// Hiding drops the pointer but keeps the set in sets_, so the blood can be shown again without
// another Load.
bool GBullBlood::ShowBlood(bool show)
{
    if (show) {
        if (sets_.empty()) {
            return false;
        }
        current_ = sets_.front().get();
        if (!current_->Play()) {
            return false;
        }
        active_ = true;
        return true;
    }
    if (current_ != nullptr && !current_->IsPlaying()) {
        current_->ShowLast();
    }
    active_ = false;
    current_ = nullptr;
    return true;
}

// ------------------------------------------------------------------ prints

namespace {

constexpr std::uint8_t kSand[4] = {114, 80, 44, 255};

// Returns null when the image cannot be created, which makes GFootPrints::Load fail.
std::unique_ptr<GImage> SandPatch()
{
    auto patch = std::make_unique<GImage>();
    if (!patch->Create(2, 2, 4, false)) {
        return nullptr;
    }
    for (int i = 0; i < 4; ++i) {
        std::memcpy(patch->GetPixels() + 4 * i, kSand, 4);
    }
    patch->BuildMipmaps();
    return patch;
}

}  // namespace

GFootPrints::GFootPrints(plat::Rand15Generator& random) : random_(random) {}
GFootPrints::~GFootPrints() = default;

bool GFootPrints::SetTorero(GCorridaTorero* torero)
{
    torero_ = torero;
    return torero != nullptr;
}

bool GFootPrints::SetBull(GCorridaBull* bull)
{
    bull_ = bull;
    return bull != nullptr;
}

bool GFootPrints::SetPicador(GCorridaPicador* picador)
{
    picador_ = picador;
    return picador != nullptr;
}

bool GFootPrints::SetSand(GJ4ObjBase* sand)
{
    sand_ = sand;
    return sand != nullptr;
}

bool GFootPrints::SetSandTexture(GJ4Texture* texture)
{
    sandTexture_ = texture;
    return texture != nullptr;
}

// Load does not test the sand, so even after it succeeds this stays false until SetSand has
// supplied one.
bool GFootPrints::IsLoaded()
{
    return sand_ && torero_ && bull_ && picador_ && loaded_;
}

bool GFootPrints::Load(GJ4Scene*, const char*, j4HierarchyBase*)
{
    patches_[0] = SandPatch();
    patches_[1] = SandPatch();
    // The start value counts as a printed texel: a foot whose first texel is (0, 0) leaves no mark
    // until it reaches another.
    for (auto& texel : lastTexel_) {
        texel = {0, 0};
    }
    if (!patches_[0] || !patches_[1] || torero_ == nullptr || bull_ == nullptr || picador_ == nullptr) {
        return false;
    }
    // This order fixes the foot numbers: 0 and 1 torero, 2 to 5 bull, 6 to 9 horse. PrintPass and
    // the patch choice in PrintFoot rely on these ranges.
    j4Transform* nodes[kFeet] = {
        torero_->GetFootprintNode(0),  torero_->GetFootprintNode(1),  bull_->GetFootprintNode(2),
        bull_->GetFootprintNode(3),    bull_->GetFootprintNode(0),    bull_->GetFootprintNode(1),
        picador_->GetHorseLegNode(2),  picador_->GetHorseLegNode(3),  picador_->GetHorseLegNode(0),
        picador_->GetHorseLegNode(1)};
    for (int k = 0; k < kFeet; ++k) {
        if (nodes[k] == nullptr) {
            plat::DebugPrintf("GFootPrints: foot %d has no node\n", k);
            return false;
        }
        feet_[static_cast<std::size_t>(k)] = std::make_unique<GJ4ObjBase>(nodes[k]);
    }
    loaded_ = true;
    return true;
}

// The pointers from the setters are dropped too, so they must be set again before the next Load.
// The zero extent keeps PrintPass idle until RefreshExtent has run.
void GFootPrints::Unload()
{
    patches_[0].reset();
    patches_[1].reset();
    for (auto& foot : feet_) {
        foot.reset();
    }
    loaded_ = false;
    sand_ = nullptr;
    sandTexture_ = nullptr;
    torero_ = nullptr;
    bull_ = nullptr;
    picador_ = nullptr;
    sandMinX_ = sandMinZ_ = sandSizeX_ = sandSizeZ_ = 0.0f;
}

// The box holds the minimum x, y, z and then the maximum; only x and z matter for the flat
// mapping. Without a sand node the former extent stays.
bool GFootPrints::RefreshExtent()
{
    if (sand_ == nullptr || sand_->GetNode() == nullptr) {
        return false;
    }
    float box[6];
    sand_->GetNode()->GetBoundingBox(box);
    sandMinX_ = box[0];
    sandMinZ_ = box[2];
    sandSizeX_ = box[3] - box[0];
    sandSizeZ_ = box[5] - box[2];
    return true;
}

bool GFootPrints::OnBeginFrame()
{
    PrintPass();
    return true;
}

bool GFootPrints::PrintPass()
{
    if (sand_ == nullptr || sandTexture_ == nullptr) {
        return false;
    }
    // Before the first extent (or over a flat sand) there is nowhere to print.
    if (!(std::isfinite(sandSizeX_) && std::isfinite(sandSizeZ_)) || sandSizeX_ == 0.0f || sandSizeZ_ == 0.0f) {
        return false;
    }
    if (torero_ != nullptr) {
        PrintFoot(0);
        PrintFoot(1);
    }
    if (bull_ != nullptr) {
        for (int k = 2; k < 6; ++k) {
            PrintFoot(k);
        }
    }
    if (picador_ != nullptr) {
        for (int k = 6; k < kFeet; ++k) {
            PrintFoot(k);
        }
    }
    return true;
}

void GFootPrints::PrintFoot(int foot)
{
    GJ4ObjBase* object = feet_[static_cast<std::size_t>(foot)].get();
    // The torero's feet share one patch and all the hooves the other; the texels are rewritten
    // before each upload, so no print repeats another foot's noise.
    GImage* patch = patches_[foot < 2 ? 0 : 1].get();
    if (object == nullptr || patch == nullptr) {
        return;
    }
    const Vector3D p = object->GetWorldPosition();
    const std::int32_t width = sandTexture_->Width;
    const std::int32_t height = sandTexture_->Height;
    // Both axes are mirrored: the minimum edge falls on the last texel. With minimum -10, size 20
    // and width 512, x = 5 gives (1 - 0.75) * 511 = 127.75, so column 127.
    const double fu = (1.0 - (p.x - sandMinX_) / sandSizeX_) * (width - 1);
    const double fv = (1.0 - (p.z - sandMinZ_) / sandSizeZ_) * (height - 1);
    // A foot off the sand (or a texture without texels) prints nothing.
    if (!(fu >= 0.0 && fv >= 0.0 && fu <= width - 1 && fv <= height - 1) || width < 1 || height < 1) {
        return;
    }
    // The range test has to come before these casts, because converting a double outside the
    // integer range is undefined; its negated form also rejects NaN.
    const std::int32_t u = static_cast<std::int32_t>(fu);
    const std::int32_t v = static_cast<std::int32_t>(fv);
    // A foot at or below -0.8 prints nothing and keeps its last texel.
    if (p.y <= kLowestFoot) {
        return;
    }
    auto& last = lastTexel_[static_cast<std::size_t>(foot)];
    if (last[0] == u && last[1] == v) {
        return;
    }
    std::uint8_t* pixels = patch->GetPixels();
    for (int i = 0; i < 4; ++i) {
        std::uint8_t* px = pixels + 4 * i;
        for (int c = 0; c < 3; ++c) {
            // The difference of two draws from 0 to 8 lies between -8 and 8 and favours small
            // values. Red stays within 106 to 122, and no colour byte wraps.
            const int a = random_.Next() % 9;
            const int b = random_.Next() % 9;
            px[c] = static_cast<std::uint8_t>((kSand[c] + (a - b)) & 0xFF);
        }
        const int a = random_.Next() % 129;
        const int b = random_.Next() % 129;
        // Alpha does wrap: the difference runs from -128 to 128, so 5 stays 5 while -1 becomes
        // 255.
        px[3] = static_cast<std::uint8_t>((b - a) & 0xFF);
    }
    // UploadImage clips the patch at the last column and row.
    sandTexture_->UploadImage(u, v, patch, false);
    // Remembering the texel makes a resting foot print once, instead of drawing 32 random numbers
    // and uploading every frame.
    last = {u, v};
}
