#pragma once
// GTercio: the base of the three tercios. A tercio equips the torero, binds
// its phase's passes, updates the actors, runs a timetable of steps keyed to
// the share of the tercio's time that has elapsed, and fades its notice.
// The corrida owns the tercios; they borrow everything else.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/GBase.h"

class GApplicationCommon;
class GBullFightCommon;
class GCorridaTorero;
class GDataPath;
class GGameConfig;
class GImage;
class GJ4Viewport;
class GWindow;
class j4HierarchyBase;
class j4Mesh;

// One timetable entry: fires once the progress passes its threshold.
struct GTercioStep {
    std::uint32_t id = 0;
    float threshold = 0.0f;  // percent of the tercio's time
    std::uint8_t done = 0;
};

// A named input rule: an action and its text in the input logic's syntax.
struct GComboRow {
    const char* name;
    const char* binding;
};

// Puts image into the texture that shape shows; false without a shape, a
// shader or a texture.
bool UploadToShape(j4Mesh* shape, const GImage* image);
// Puts a copy of image, its alpha scaled by alpha, into the texture that
// shape shows; false when the copy cannot be made.
bool UploadFaded(j4Mesh* shape, const GImage& image, float alpha);

class GTercio : public GBase {
public:
    // The overlay viewport that shows the notice.
    static constexpr int kNoticeViewport = 6;
    // The main scene viewport that receives the torero's tools.
    static constexpr int kSceneViewport = 2;
    // Opacity change of the notice per frame: a fade takes 20 frames.
    static constexpr float kNoticeFadeStep = 0.05f;

    GTercio(std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
            GApplicationCommon* application, GBullFightCommon* corrida, GGameConfig* config);
    virtual ~GTercio();
    GTercio(const GTercio&) = delete;
    GTercio& operator=(const GTercio&) = delete;

    // Prepares the tercio when the corrida enters its state; every step
    // becomes not done, so a later corrida replays the whole timetable.
    virtual bool Init(std::uint32_t tercio, std::uint8_t reuse);
    virtual bool InitHook1() = 0;
    virtual bool Start() = 0;
    virtual bool EquipTorero() = 0;
    virtual bool ConnectActors() { return true; }
    virtual bool BindInfoWindow() = 0;
    virtual bool InitHook2() = 0;
    virtual bool DefineCombos() = 0;
    virtual bool Update() = 0;
    virtual bool ReleaseHook1() = 0;
    virtual bool ReleaseHook2() = 0;
    virtual bool StopActorEvents() = 0;
    virtual bool ReleaseHook3() = 0;
    virtual bool ReleaseHook4() = 0;
    // Frees the notice picture and stops the tercio's actor links.
    virtual bool Release();
    // True when the step is done; a false step is tried again next frame.
    virtual bool ExecuteStep(GTercioStep* step, float progress) = 0;
    // Called while any button is held; must be harmless when repeated.
    virtual bool SkipSteps(float progress) = 0;

    // Timetable.
    GTercioStep* AddStep(std::uint32_t id, float threshold);
    // False for an empty timetable; true for an id it does not hold.
    bool IsStepDone(std::uint32_t id) const;
    // Runs every not-done record with the id at once.
    bool RunStep(std::uint32_t id, float* threshold = nullptr);
    void ClearSteps();
    // The per-frame driver; a step fires once progress is strictly above its
    // threshold. Always false.
    bool UpdateSteps(float progress);
    const std::vector<std::unique_ptr<GTercioStep>>& GetSteps() const { return steps_; }

    // Notice.
    void ShowNotice(std::uint8_t fadeIn);
    bool UpdateNotice();
    // A missing archive or entry is no error: the notice stays empty.
    bool LoadNotice(std::uint32_t tercio);
    float GetNoticeAlpha() const { return noticeAlpha_; }
    bool IsNoticeFading() const { return noticeFading_ != 0; }
    bool IsNoticeFadingIn() const { return noticeFadeIn_ != 0; }
    GImage* GetNoticeImage() const { return noticeImage_.get(); }
    j4HierarchyBase* GetNoticeNode() const { return noticeNode_; }

    // Input.
    bool RegisterCombos(const GComboRow* rows, int count);
    bool BindPlayerKeys();

    std::uint8_t GetReuseFlag() const { return reuse_; }

protected:
    GJ4Viewport* Viewport(int index) const;
    // The timetable's steps 1, 2, ... at these thresholds.
    void AddSteps(std::initializer_list<float> thresholds);
    // The ring, the torero, the picador where asked, the bull, the camera and
    // the footprints, in that order.
    void UpdateActors(bool withPicador);
    // The cloth's clips come from its graph file under the data folder; none
    // without one.
    void SetTrastoClips(GCorridaTorero& torero, const char* file);

    std::vector<GJ4Viewport*> viewports_;
    GWindow* window_ = nullptr;
    GDataPath* dataPath_ = nullptr;
    GApplicationCommon* application_ = nullptr;
    GBullFightCommon* corrida_ = nullptr;
    GGameConfig* config_ = nullptr;
    std::vector<std::unique_ptr<GTercioStep>> steps_;
    std::uint8_t reuse_ = 0;
    j4Mesh* noticeShape_ = nullptr;
    j4HierarchyBase* noticeNode_ = nullptr;
    std::uint8_t noticeFadeIn_ = 0;
    std::uint8_t noticeFading_ = 0;
    float noticeAlpha_ = 1.0f;
    std::unique_ptr<GImage> noticeImage_;
};
