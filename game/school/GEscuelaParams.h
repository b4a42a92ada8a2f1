#pragma once
// GEscuelaParams: the school's shared data: the scene services, the actors
// (torero, picador, cart) and the ring's nodes the loader found, the lesson
// table, the pase banner tables, scoring, the school's score card, the voices,
// the presentation (pase banner, score meter, curtain, body textures) and the
// lesson operations the lesson machine and the demonstrations share.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/GSubject.h"
#include "game/shell/GGameNumbers.h"

class DAvezod;
class GApplicationCommon;
class GBaseTime;
class GBurladeroList;
class GCarreton;
class GDataPath;
class GEscuelaAI;
class GGameConfig;
class GGameLoader;
class GIniFile;
class GImage;
class GInputLogic;
class GInterfaceGameUI;
class GJ4Follower;
class GJ4ObjBase;
class GJ4Renderer;
class GJ4Scene;
class GPicador;
class GPlatformFactory;
class GPlayerSetup;
class j4Base;
class j4Graph;
class j4Transform;
class GJ4Texture;
class GJ4Viewport;
class GScoreCard;
class GSoundManager;
class GWindow;
class GZipArchive;
class j4HierarchyBase;
class j4Mesh;
class GJ4Model;

// Banner numbers: 0 to 30 name a pase; 31 is none.
inline constexpr std::int32_t kBannerCount = 31;
inline constexpr std::int32_t kBannerNone = 31;
inline constexpr std::int32_t kLessonCount = 17;

struct GLessonRow {
    std::uint32_t category;
    std::uint32_t banner;
    std::int32_t threshold;
};

// The 17 lessons in career order.
extern const std::array<GLessonRow, kLessonCount> kLessonTable;

// Index of the first banner name equal to the bytes given (names are
// Windows-1252); 31 for any other name.
int PaseNameToBanner(std::string_view name);
// Banner of a pase score item; 31 for items that have none.
int ActionToPaseIndex(std::uint32_t item);
// The banner's pase name, empty for 31 and out-of-range numbers.
std::string_view BannerName(std::int32_t banner);

class GEscuelaParams : public GSubject {
public:
    GEscuelaParams();
    ~GEscuelaParams() override;

    void Reset();

    // Registers or withdraws the school events 0x4000000 and 0x4000001.
    bool RegisterEvents();
    bool UnregisterEvents();
    bool EventsRegistered() const { return eventsRegistered_; }

    // The lesson row at the lesson counter; false when every lesson is done.
    bool IsPassed(std::int32_t score) const;
    void RecordScore(std::int32_t score);
    std::int32_t AchievedScore(std::int32_t row) const;

    // 100 within 0.5, 0 beyond 6.0, linear between (truncated toward zero);
    // a distance that is not a number scores 0.
    static std::int32_t ScoreFromDistance(float distance);
    // The pases that end without a scored pase event.
    static bool IsAdornoBanner(std::int32_t banner);

    // A new card (ring item 23, no date) with the school's 17 records; null
    // when the card cannot be made.
    std::unique_ptr<GScoreCard> BuildScoreCard() const;

    // Plays the introduction voice of a pass category (sound id 0x400000 +
    // category), loading it streamed on first use and stopping any other
    // introduction still playing. False without a sound manager, for a
    // category without a voice, or when the voice cannot load.
    bool PlayIntro(std::int32_t category);
    // Unloads every introduction that was loaded.
    void UnloadIntros();

    // The pase banner's visibility follows the help flag: showing or hiding
    // it only takes when the flag agrees.
    bool SetBannerVisible(bool visible);
    bool IsBannerShown() const;
    void ToggleHelp();
    // The score meter's blinking: after 0.1 s shown, every call flips it.
    void UpdateScoreBlink();
    void HideScore();

    // Put the empty banner or the current banner's picture from the banner
    // pack into the banner shape's texture (main thread: they upload). False
    // when the pack cannot be opened or the upload fails; a missing entry,
    // a banner outside 0 to 30 or a texture never drawn leave the banner as
    // it was and report true.
    bool LoadBlankBanner();
    bool LoadBanner();
    // Shows the meter with its bar scrolled to score × 0.01 and starts it
    // blinking when the score is above 0. False without the meter's shape or
    // texture.
    bool ShowScore(std::int32_t score);
    // Reads the curtain's picture ("telon.tga" of the banner scene's
    // archive) and sets the factor to 0; no GL call, so it may run on the
    // loader's thread. False when the picture cannot be read.
    bool InitCurtain();
    bool LoadCurtain();
    // The curtain's picture with its alpha scaled by factor, uploaded into
    // the curtain shape's texture once that texture has been drawn (main
    // thread). The factor is kept either way; false when nothing was
    // uploaded.
    bool SetCurtainAlpha(std::int32_t factor);
    std::int32_t CurtainAlpha() const { return curtainAlpha_; }
    // A body texture of "BitMaps\t_escuela.grf"; empty (no map) when the
    // entry is missing. The caller holds the count it is given.
    GJ4Texture* LoadSchoolTexture(const char* name) const;
    // Viewport 5 (the overlay) drawn over the scene without clearing it.
    bool ShowBannerViewport(bool visible);
    // Closes the banner pack and frees the curtain's picture.
    void ReleasePresentation();

    // Everything Start filled in: the actors, the ring's objects and nodes,
    // the loader, the follower, the clocks and textures, the lesson machine.
    bool IsReady() const;
    // Frees whatever the school loaded (any part may be missing), then
    // Reset. The lesson machine must have stopped observing first.
    void Release();

    // Lesson operations (shared by the lesson machine and the
    // demonstrations).
    void SetLessonFromTable();
    void FinishSchool();
    void Leave();
    void LeaveToCatalogue();
    void StartDemonstration();
    void OnDemonstrationReady();
    void StartPractice();
    void OnPracticeReady();
    void OnRetryReady();
    void EndAttempt();
    void ShowActors();
    void HideActors();
    void SetupTorero();
    void AimFollower();
    void PlaceCart(bool move);
    static void AlignNode(j4Transform* node, j4Transform* target);
    // The torero at "Alumno_Pos", aligned with it.
    void PlacePupil();
    // The body texture on the torero's alternative body.
    void SetBodyTexture(GJ4Texture* texture);
    // Hands the actor a synthetic input action of that name.
    void SendAction(GJ4Model* actor, const char* action);
    // Tells the picador the cart's run is over: the bull's step-back code
    // (0x800004) with no push.
    void PushPicador();
    // Sends the school event 0x4000000 with code.
    void SendSchoolEvent(std::int32_t code);
    // The follower back to the game camera behind the actor.
    void FollowGameCamera();
    // Follow mode 2 at the node; remembered (pinned) or put there at once.
    void FollowerAt(j4Transform* node, bool remembered);
    GJ4Viewport* Viewport(std::size_t index) const
    {
        return index < viewports.size() ? viewports[index] : nullptr;
    }
    std::int32_t LessonCategory() const { return passCategory; }

    GJ4Renderer* renderer = nullptr;
    GApplicationCommon* application = nullptr;
    GInterfaceGameUI* gameUI = nullptr;
    GGameConfig* config = nullptr;
    GPlayerSetup* player = nullptr;
    GIniFile* iniFile = nullptr;
    std::unique_ptr<DAvezod> torero;
    std::unique_ptr<GPicador> picador;
    std::unique_ptr<GCarreton> cart;
    std::unique_ptr<GJ4ObjBase> sand, barriers, enclosure, marks, light, camera, cameraCollision, cameraViewport;
    j4Base* sandShape = nullptr;
    std::unique_ptr<GBurladeroList> burladeros;
    j4Graph* toreroGraph = nullptr;
    j4Graph* picadorGraph = nullptr;
    j4Graph* cartGraph = nullptr;
    j4Graph* capoteGraph = nullptr;
    j4Graph* muletaGraph = nullptr;
    j4Graph* ringGraph = nullptr;
    j4Transform* cartPos = nullptr;       // "Carreton_Pos"
    j4Transform* pupilPos = nullptr;      // "Alumno_Pos"
    j4Transform* cartPosNear = nullptr;   // "Carreton_Pos_Near"
    j4Transform* scriptNode = nullptr;    // "Torero_Script"
    GJ4Scene* scene = nullptr;
    std::unique_ptr<GGameLoader> loader;
    GInputLogic* input = nullptr;
    std::unique_ptr<GJ4Follower> follower;
    GPlatformFactory* factory = nullptr;
    // The school's own clock and the actors' and follower's, made from the
    // services' base time; given back to the platform factory by Release.
    GBaseTime* clock = nullptr;
    GBaseTime* toreroClock = nullptr;
    GBaseTime* picadorClock = nullptr;
    GBaseTime* followerClock = nullptr;
    float demoDistance = 0.0f;
    // Seconds the score meter has been shown; Update hides it after 3.
    float bannerTime = 0.0f;
    // The overlay scene's graph ("MO_BANNER_ESCUELA.grf"), detached by
    // Release with the others so that visits do not pile it up.
    j4Graph* bannerGraph = nullptr;
    GJ4Texture* pupilTexture = nullptr;
    GJ4Texture* teacherTexture = nullptr;
    std::unique_ptr<GEscuelaAI> ai;
    std::vector<j4Transform*> cameraPath;

    GSoundManager* sound = nullptr;          // not owned
    GWindow* window = nullptr;               // not owned
    GDataPath* dataPath = nullptr;           // not owned
    std::vector<GJ4Viewport*> viewports;     // not owned
    j4HierarchyBase* bannerNode = nullptr;   // "Banner_Pase"
    j4Mesh* bannerShape = nullptr;           // "Banner_PaseShape"
    j4HierarchyBase* meterNode = nullptr;    // "POWER"
    j4Mesh* meterShape = nullptr;            // "POWERShape"
    j4HierarchyBase* curtainNode = nullptr;  // "Telon"
    j4Mesh* curtainShape = nullptr;          // "TelonShape"
    bool meterBlinking = false;
    float blinkTime = 0.0f;

    std::int32_t passCategory = SC_NONE;
    std::int32_t bannerIndex = kBannerNone;
    std::int32_t schoolState = 0;
    bool careerMode = false;
    std::int32_t lessonCounter = 0;
    std::int32_t attemptScore = 0;
    float frameTime = 0.0f;
    std::uint32_t introsLoaded = 0;
    bool helpOn = true;
    bool toreroShadowsOn = true;

private:
    bool LoadBannerEntry(const char* entry);

    bool eventsRegistered_ = false;
    std::unique_ptr<GZipArchive> bannerPack_;
    std::unique_ptr<GImage> curtainImage_;
    std::int32_t curtainAlpha_ = 0;
    // Kept across Reset: a lesson's best remains for the program's run.
    std::array<std::int32_t, kLessonCount> achieved_{};
};
