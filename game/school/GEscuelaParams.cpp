/*
 * Keeps the school's lesson tables and scores and draws its overlay: the banner, the score meter
 * and the curtain. lessonCounter picks a row of kLessonTable, whose banner number becomes the name
 * of a picture in the banner pack and whose threshold decides whether a score passes. Pictures
 * reach the screen by being uploaded into the texture a shape already shows, so nothing changes
 * until that texture has a GL handle. The banner pack stays open between lessons, and the
 * curtain's source image is kept for repeated fading; ReleasePresentation drops both. Reset gives
 * the members their starting values but frees only those two.
 */
#include "game/school/GEscuelaParams.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/core/j4HierarchyBase.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "framework/GFileCompress.h"
#include "framework/GImage.h"
#include "framework/GSoundManager.h"
#include "framework/GWindow.h"
#include "framework/GZipArchive.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GJ4Texture.h"
#include "game/shell/GJ4Viewport.h"
#include "game/records/GScoreCard.h"
#include "game/corrida/GBurladero.h"
#include "game/school/GCarreton.h"
#include "game/school/GEscuelaAI.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezod.h"
#include "game/torero/GPicador.h"
#include "platform/debug.h"

namespace {

constexpr std::uint32_t kEventEscuelaSecond = kEventEscuela + 1;
constexpr std::uint32_t kSchoolRing = 23;
// Introduction voices are numbered from here by category: category 2 is sound 0x400002.
constexpr std::int32_t kIntroSound = 0x400000;
constexpr std::uint32_t kIntroControlMask = 6;
// Compared with a sum of frameTime values, so it is in the same unit.
constexpr float kBlinkDelay = 0.1f;

// Compared in this order, so "Larga Cordobesa" is found before "Larga".
struct NamedBanner {
    std::string_view name;
    int banner;
};
// Accented letters are single Latin-1 bytes, so a name in UTF-8 does not match. "Tel\xE9" and
// "fono" are separate literals because the hex escape would otherwise take in the f. Each banner
// number from 0 to 30 occurs once, which makes the lookup work in both directions.
constexpr NamedBanner kNameOrder[] = {
    {"Clavar", 0},          {"Belmontina", 1},        {"Navarra", 10},         {"Chicuelina", 3},
    {"Gaonera", 6},         {"Delantal", 4},          {"Larga Cordobesa", 8},  {"Larga", 7},
    {"Farol", 5},           {"Portagayola", 11},      {"Capotazo", 2},         {"Mariposa", 9},
    {"Quite", 12},          {"Ver\xF3nica", 13},      {"Matar", 14},           {"Vuelta", 29},
    {"Tel\xE9" "fono", 25}, {"Derechazo", 16},        {"Pase natural", 22},    {"Tocar la testuz", 26},
    {"Pase de desprecio", 17}, {"Pedresina", 24},     {"Dobl\xF3n", 18},       {"Dobl\xF3n de pecho", 19},
    {"Abaniqueo", 15},      {"Pase de pecho", 23},    {"Molinete", 21},        {"Trincherazo", 28},
    {"Kikirik\xED", 20},    {"Tir\xF3n", 27},         {"Picar", 30},
};

// Banners of the pase score items 35 to 70.
constexpr int kItemFirst = 35;
// Indexed by item minus kItemFirst, so the order and the number of entries matter. 31 has no name
// in kNameOrder.
constexpr int kItemBanners[] = {
    13, 1, 10, 3, 6, 4, 8, 7, 5, 11, 2, 9, 12, 30,   // 35..48
    31, 31, 31, 0, 0, 0,                             // 49..54
    29, 25, 16, 22, 26, 17, 24, 18, 19, 15, 23, 21, 28, 20, 27, 14, // 55..70
};

struct CardTercio {
    std::uint32_t tercio;
    // Only a view of its numbers; the array behind it lives as long as the table, which is why
    // that table is static.
    std::initializer_list<std::uint32_t> items;
};

constexpr const char* kBannerPack = "BitMaps\\BannerPases.grf";
constexpr const char* kBannerScene = "Misc\\MO_BANNER_ESCUELA.grf";
constexpr const char* kBodyTextures = "BitMaps\\t_escuela.grf";
constexpr const char* kCurtainEntry = "telon.tga";
constexpr std::size_t kBannerViewport = 5;

// The texture a shape shows: its shader's first texture map (the engine's
// shaders keep the material's texture there), else its first stage's.
j4Texture* ShapeTexture(j4Mesh* shape)
{
    j4Shader* shader = shape ? shape->GetShader(0) : nullptr;
    if (!shader) {
        return nullptr;
    }
    j4Base* node = nullptr;
    // Takes the first entry in the map's own order; an entry with no texture falls through to the
    // stage below.
    if (!shader->TextureMaps.empty()) {
        node = shader->TextureMaps.begin()->second.Texture.Get();
    }
    if (!node) {
        node = shader->pTexture[0][0].Get();
    }
    // The type test comes before the static_cast, which checks nothing itself.
    return node && node->IsA(j4TypeTexture) ? static_cast<j4Texture*>(node) : nullptr;
}

// Loaded and made on a renderer that still exists: an upload can reach it.
bool HasGLHandle(const j4Texture* texture)
{
    // The array pointer and the count are tested before element 0 is read. GL keeps the name 0 for
    // no texture, hence the test for above zero.
    return texture && texture->PixelMapHandleArray && texture->nAnimationPixelMaps > 0 &&
           texture->PixelMapHandleArray[0] > 0 && !texture->Renderer.expired();
}

// Opens the entry of an open archive for reading; null (nothing left open)
// when it is missing or unreadable.
std::unique_ptr<GFileCompress> OpenEntry(GZipArchive& archive, const char* name)
{
    std::unique_ptr<GFileCompress> file(archive.OpenFile(name));
    if (!file || !file->OpenForReading()) {
        return nullptr;
    }
    return file;
}

} // namespace

// One row per lesson in teaching order, indexed by lessonCounter: category, banner, lowest passing
// score. Most lessons need 1 point; the picador, the banderillas and the kill need 49. The items
// in BuildScoreCard follow the same order.
const std::array<GLessonRow, kLessonCount> kLessonTable = {{
    {SC_CAPOTE, 13, 1},  {SC_CAPOTE, 10, 1},  {SC_CAPOTE, 4, 1},   {SC_CAPOTE, 3, 1},
    {SC_CAPOTE, 1, 1},   {SC_CAPOTE, 7, 1},   {SC_PICADOR, 30, 49}, {SC_BANDERILLAS, 0, 49},
    {SC_MULETA, 18, 1},  {SC_MULETA, 19, 1},  {SC_MULETA, 16, 1},  {SC_MULETA, 22, 1},
    {SC_MULETA, 23, 1},  {SC_MULETA, 21, 1},  {SC_MULETA, 17, 1},  {SC_MULETA, 28, 1},
    {SC_KILL, 14, 49},
}};

int PaseNameToBanner(std::string_view name)
{
    // The whole name has to match, case and accents included: "Larga" gives 7 and "Larga
    // Cordobesa" gives 8.
    for (const NamedBanner& n : kNameOrder) {
        if (n.name == name) {
            return n.banner;
        }
    }
    return kBannerNone;
}

int ActionToPaseIndex(std::uint32_t item)
{
    // The subtraction is unsigned and wraps for items under 35, so the range test also looks at
    // the item itself. Item 37 gives index 2 and banner 10.
    const std::uint32_t index = item - kItemFirst;
    if (item < kItemFirst || index >= std::size(kItemBanners)) {
        return kBannerNone;
    }
    return kItemBanners[index];
}

// The reverse of PaseNameToBanner. The view points into the constant table and stays valid; an
// unknown number gives an empty one.
std::string_view BannerName(std::int32_t banner)
{
    for (const NamedBanner& n : kNameOrder) {
        if (n.banner == banner) {
            return n.name;
        }
    }
    return {};
}

GEscuelaParams::GEscuelaParams()
{
    Reset();
}

GEscuelaParams::~GEscuelaParams()
{
    Release();
}

// Pointers are forgotten here, not freed: clocks and body textures must have been given back
// first, as Release does. The achieved scores are not touched and outlast a reset.
void GEscuelaParams::Reset()
{
    ReleasePresentation();
    window = nullptr;
    dataPath = nullptr;
    viewports.clear();
    bannerShape = nullptr;
    meterShape = nullptr;
    curtainNode = nullptr;
    curtainShape = nullptr;
    passCategory = SC_NONE;
    bannerIndex = kBannerNone;
    schoolState = 0;
    careerMode = false;
    lessonCounter = 0;
    attemptScore = 0;
    frameTime = 0.0f;
    introsLoaded = 0;
    sound = nullptr;
    bannerNode = nullptr;
    meterNode = nullptr;
    meterBlinking = false;
    blinkTime = 0.0f;
    helpOn = true;
    // Starts as true, so ShowActors adds no shadow casters until the flag has been cleared by
    // HideActors or the picador's scene.
    toreroShadowsOn = true;
    renderer = nullptr;
    application = nullptr;
    gameUI = nullptr;
    config = nullptr;
    player = nullptr;
    iniFile = nullptr;
    sandShape = nullptr;
    toreroGraph = picadorGraph = cartGraph = capoteGraph = muletaGraph = ringGraph = nullptr;
    cartPos = pupilPos = cartPosNear = scriptNode = nullptr;
    scene = nullptr;
    input = nullptr;
    factory = nullptr;
    clock = toreroClock = picadorClock = followerClock = nullptr;
    demoDistance = 0.0f;
    bannerTime = 0.0f;
    bannerGraph = nullptr;
    pupilTexture = teacherTexture = nullptr;
    cameraPath.clear();
}

bool GEscuelaParams::RegisterEvents()
{
    // The second event is registered only if the first one was. The flag below records that
    // registration was tried, not that it worked.
    const bool ok = RegisterEvent(kEventEscuela) && RegisterEvent(kEventEscuelaSecond);
    eventsRegistered_ = true;
    return ok;
}

bool GEscuelaParams::UnregisterEvents()
{
    UnregisterEvent(kEventEscuela);
    UnregisterEvent(kEventEscuelaSecond);
    eventsRegistered_ = false;
    return true;
}

bool GEscuelaParams::IsPassed(std::int32_t score) const
{
    if (lessonCounter < 0 || lessonCounter >= kLessonCount) {
        return false;
    }
    // The threshold itself passes: where 49 is asked, 49 is enough and 48 is not.
    return kLessonTable[static_cast<std::size_t>(lessonCounter)].threshold <= score;
}

void GEscuelaParams::RecordScore(std::int32_t score)
{
    if (lessonCounter < 0 || lessonCounter >= kLessonCount) {
        plat::DebugOutput("GEscuelaParams::RecordScore: no lesson at the counter\n");
        return;
    }
    // Overwrites the earlier score, even with a lower one.
    achieved_[static_cast<std::size_t>(lessonCounter)] = score;
}

// A row outside the table reads as 0, the same as a score of zero.
std::int32_t GEscuelaParams::AchievedScore(std::int32_t row) const
{
    return row >= 0 && row < kLessonCount ? achieved_[static_cast<std::size_t>(row)] : 0;
}

// Falls in a straight line from near 100 at 0.5 to 0 at 6.0, with the fraction cut off: 3.0 gives
// 54.5 and so 54. Below 0.5 the score is a flat 100.
std::int32_t GEscuelaParams::ScoreFromDistance(float distance)
{
    // NaN would slip past both comparisons below, and converting it to an integer is undefined.
    if (!std::isfinite(distance)) {
        return 0;
    }
    if (distance < 0.5f) {
        return 100;
    }
    if (distance > 6.0f) {
        return 0;
    }
    // In double: at 0.5 the product is 99.999999 and must truncate to 99.
    return static_cast<std::int32_t>((6.0 - static_cast<double>(distance)) * 18.181818);
}

// By kNameOrder these are Abaniqueo, the telephone pase, Tocar la testuz and Vuelta.
bool GEscuelaParams::IsAdornoBanner(std::int32_t banner)
{
    return banner == 15 || banner == 25 || banner == 26 || banner == 29;
}

// Makes the card of the school's ring and enters each lesson's item with zeros, so a record exists
// before anything is scored. If a tercio is missing, the half-filled card is freed and null
// returned.
std::unique_ptr<GScoreCard> GEscuelaParams::BuildScoreCard() const
{
    std::unique_ptr<GScoreCard> card = CreateScoreCard(kSchoolRing, nullptr);
    if (!card) {
        plat::DebugOutput("GEscuelaParams::BuildScoreCard: the school's ring has no card\n");
        return nullptr;
    }
    // Passed through ActionToPaseIndex, these items give the banners of kLessonTable row by row:
    // 35, 37, 40 give 13, 10, 4, and the last, 70, gives 14. A change to the lessons has to be
    // made in both tables.
    static const CardTercio kTercios[] = {
        {1, {35, 37, 40, 38, 36, 42, 48}},
        {2, {53}},
        {3, {62, 63, 57, 58, 65, 66, 60, 67, 70}},
    };
    for (const CardTercio& t : kTercios) {
        GTercioScore* tercio = card->GetTercioScore(t.tercio);
        if (!tercio) {
            return nullptr;
        }
        for (std::uint32_t item : t.items) {
            tercio->GetRecords().Add(item, 0, 0, 0, 0);
        }
    }
    return card;
}

// Loads a voice on first use and marks it in introsLoaded, one bit per category, so later calls go
// straight to playing. The range test also keeps the shift below valid.
bool GEscuelaParams::PlayIntro(std::int32_t category)
{
    if (!sound || category < 0 || category >= kSchoolCategoryCount) {
        return false;
    }
    const std::int32_t id = kIntroSound + category;
    const std::uint32_t bit = 1u << category;
    if (!(introsLoaded & bit)) {
        if (!sound->LoadSound(id, true, false, kIntroControlMask)) {
            plat::DebugOutput("GEscuelaParams::PlayIntro: the introduction voice does not load\n");
            return false;
        }
        introsLoaded |= bit;
    }
    // Runs over the wanted voice too, so a repeated call starts it again from a stopped state.
    for (std::int32_t other = 0; other < kSchoolCategoryCount; ++other) {
        if (sound->IsPlaying(kIntroSound + other)) {
            sound->StopSound(kIntroSound + other);
        }
    }
    return sound->PlaySound(id, 0, 0);
}

// Unloads just the voices whose bit is set. It needs the sound manager, so it has to run before
// Reset clears that pointer.
void GEscuelaParams::UnloadIntros()
{
    for (std::int32_t category = 0; category < kSchoolCategoryCount; ++category) {
        if (sound && (introsLoaded & (1u << category))) {
            sound->UnloadSound(kIntroSound + category);
        }
    }
    introsLoaded = 0;
}

bool GEscuelaParams::SetBannerVisible(bool visible)
{
    // With help on only a request to show takes effect, with help off only a request to hide;
    // other calls leave the node alone and still return true.
    if (bannerNode && visible == helpOn) {
        bannerNode->Visible = visible ? 1 : 0;
    }
    return true;
}

bool GEscuelaParams::IsBannerShown() const
{
    return bannerNode && bannerNode->Visible != 0;
}

void GEscuelaParams::ToggleHelp()
{
    helpOn = !helpOn;
    if (bannerNode) {
        bannerNode->Visible = helpOn ? 1 : 0;
    }
}

void GEscuelaParams::UpdateScoreBlink()
{
    if (!meterBlinking) {
        return;
    }
    // blinkTime stops growing once it reaches the delay, and from then on each call flips the
    // meter. With a frameTime of 0.04, three calls bring it to 0.12 and the fourth makes the first
    // flip.
    if (blinkTime >= kBlinkDelay) {
        if (meterNode) {
            meterNode->Visible = meterNode->Visible ? 0 : 1;
        }
    } else {
        blinkTime += frameTime;
    }
}

void GEscuelaParams::HideScore()
{
    if (meterNode) {
        meterNode->Visible = 0;
    }
    // Without this UpdateScoreBlink would switch the hidden meter back on.
    meterBlinking = false;
    blinkTime = 0.0f;
}

// Clears the banner by uploading a picture of its own; the node's visibility does not change.
bool GEscuelaParams::LoadBlankBanner()
{
    return LoadBannerEntry("T_Banner_Invisible.tga");
}

bool GEscuelaParams::LoadBanner()
{
    if (bannerIndex < 0 || bannerIndex >= kBannerCount) {
        return true;   // no picture for this number: the banner stays
    }
    char entry[32];
    // Padded to three digits: banner 7 reads T_Banner_007.tga.
    std::snprintf(entry, sizeof entry, "T_Banner_%03d.tga", static_cast<int>(bannerIndex));
    return LoadBannerEntry(entry);
}

// Puts one picture of the pack into the banner's texture. False means that the pack did not open
// or the upload failed; a missing entry or an unreadable TGA is only logged, returns true and
// leaves the old picture up.
bool GEscuelaParams::LoadBannerEntry(const char* entry)
{
    auto image = std::make_unique<GImage>();
    if (window) {
        window->RenderAttached();
    }
    if (!bannerPack_) {
        bannerPack_ = std::make_unique<GZipArchive>();
    }
    // Opened on first use and kept open for later banners until ReleasePresentation closes it.
    if (!bannerPack_->IsOpen()) {
        const std::string path = dataPath ? dataPath->MakeDataPath(kBannerPack) : std::string();
        if (path.empty() || !bannerPack_->Open(path.c_str())) {
            plat::DebugOutput("GEscuelaParams: the banner pack does not open\n");
            return false;
        }
    }
    std::unique_ptr<GFileCompress> file = OpenEntry(*bannerPack_, entry);
    if (!file) {
        plat::DebugPrintf("GEscuelaParams: no banner %s\n", entry);
        return true;
    }
    bool result = true;
    j4Texture* texture = ShapeTexture(bannerShape);
    // Without a texture to receive it the picture is not even decoded, and the result stays true.
    if (HasGLHandle(texture)) {
        if (!image->LoadTga(file.get(), true)) {
            plat::DebugPrintf("GEscuelaParams: banner %s is no readable TGA\n", entry);
        } else {
            result = GJ4Texture::UploadInto(*texture, 0, 0, image.get(), false);
        }
    }
    file->Close();
    return result;
}

bool GEscuelaParams::ShowScore(std::int32_t score)
{
    if (!meterShape) {
        return false;
    }
    if (meterNode) {
        meterNode->Visible = 1;
    }
    j4Texture* texture = ShapeTexture(meterShape);
    if (!texture) {
        return false;
    }
    texture->Flags |= j4Base::FlagChanged;
    texture->MatrixDirty = true;
    // The meter shows a score by sliding its texture sideways: 54 points give a u offset of 0.54.
    // The two lines above mark the texture as changed, so that the new offset is picked up.
    texture->UVOffset = {static_cast<float>(score) * 0.01f, 0.0f};
    // A score of zero is shown steady. Restarting blinkTime gives each new score the full delay
    // before it blinks.
    meterBlinking = score > 0;
    blinkTime = 0.0f;
    return true;
}

bool GEscuelaParams::InitCurtain()
{
    if (!curtainImage_) {
        curtainImage_ = std::make_unique<GImage>();
    }
    const bool loaded = LoadCurtain();
    curtainAlpha_ = 0;
    return loaded;
}

// Reads the unfaded curtain into curtainImage_, replacing earlier pixels. The archive is local and
// closed again here, unlike the banner pack.
bool GEscuelaParams::LoadCurtain()
{
    if (!curtainImage_) {
        curtainImage_ = std::make_unique<GImage>();
    }
    curtainImage_->Release();
    const std::string path = dataPath ? dataPath->MakeDataPath(kBannerScene) : std::string();
    GZipArchive archive;
    if (path.empty() || !archive.Open(path.c_str())) {
        plat::DebugOutput("GEscuelaParams: the banner scene's archive does not open\n");
        return false;
    }
    std::unique_ptr<GFileCompress> file = OpenEntry(archive, kCurtainEntry);
    const bool ok = file && curtainImage_->LoadTga(file.get(), false);
    if (file) {
        file->Close();
    }
    if (!ok) {
        plat::DebugOutput("GEscuelaParams: no readable telon.tga\n");
    }
    archive.Close();
    return ok;
}

// Fades a copy and uploads that. Scaling curtainImage_ itself would add each fade to the one
// before, so the source stays as loaded and each factor applies to the original alpha. The factor
// is stored even when the upload cannot take place.
bool GEscuelaParams::SetCurtainAlpha(std::int32_t factor)
{
    curtainAlpha_ = factor;
    if (!curtainImage_ || !curtainImage_->GetPixels()) {
        return false;
    }
    j4Texture* texture = ShapeTexture(curtainShape);
    if (!HasGLHandle(texture)) {
        return false;
    }
    GImage faded;
    if (!faded.Create(curtainImage_->GetWidth(), curtainImage_->GetHeight(), curtainImage_->GetBytesPerPixel(),
                      false) ||
        !faded.SetPixels(curtainImage_->GetPixels())) {
        return false;
    }
    faded.ScaleAlpha(static_cast<float>(factor));
    // Built after the alpha is scaled, so that the smaller levels carry the same fade.
    faded.BuildMipmaps();
    return GJ4Texture::UploadInto(*texture, 0, 0, &faded, false);
}

// Returns a new object even when loading fails, with the failure only logged, so a non-null result
// does not prove there is a picture. The caller takes over the raw pointer.
GJ4Texture* GEscuelaParams::LoadSchoolTexture(const char* name) const
{
    auto* texture = new GJ4Texture;
    texture->BindAttributeTable();
    const std::string path = dataPath ? dataPath->MakeDataPath(kBodyTextures) : std::string();
    if (path.empty() || !name || !texture->LoadFromFile(path.c_str(), name, 1, 1)) {
        plat::DebugPrintf("GEscuelaParams: no body texture %s\n", name ? name : "(null)");
    }
    return texture;
}

bool GEscuelaParams::ShowBannerViewport(bool visible)
{
    if (viewports.size() > kBannerViewport && viewports[kBannerViewport]) {
        GJ4Viewport* overlay = viewports[kBannerViewport];
        // The overlay lies over the game picture: without the depth test the scene cannot cover
        // it, and without clearing it does not wipe what is already drawn.
        overlay->SetDepthTestFlag(false);
        overlay->SetClearFlag(false);
        overlay->SetVisible(visible);
    }
    return true;
}

// Called by both Release and Reset; the second call finds the pointers already empty.
void GEscuelaParams::ReleasePresentation()
{
    if (bannerPack_) {
        bannerPack_->Close();
        bannerPack_.reset();
    }
    curtainImage_.reset();
    curtainAlpha_ = 0;
}
