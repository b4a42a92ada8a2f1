#pragma once
// The first tercio: the bull out of the pen, the information window with the
// bull's data, the capote and its passes, the picador's ride and the picas.
#include <cstdint>

#include "game/corrida/GTercio.h"

class GTercio1 : public GTercio {
public:
    static constexpr int kComboCount = 23;
    static const GComboRow kCombos[kComboCount];
    static constexpr int kWindowParts = 4;

    GTercio1(std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
             GApplicationCommon* application, GBullFightCommon* corrida, GGameConfig* config);

    bool InitHook1() override { return true; }
    bool Start() override;
    bool EquipTorero() override;
    bool ConnectActors() override;
    bool BindInfoWindow() override;
    bool InitHook2() override { return true; }
    bool DefineCombos() override;
    bool Update() override;
    bool ReleaseHook1() override { return true; }
    bool ReleaseHook2() override { return true; }
    bool StopActorEvents() override;
    bool ReleaseHook3() override { return true; }
    bool ReleaseHook4() override { return true; }
    // Forgets the borrowed window pictures, then releases as every tercio.
    bool Release() override;
    bool ExecuteStep(GTercioStep* step, float progress) override;
    // A held button closes the information window and sets the fight camera
    // as soon as the steps that opened them have run.
    bool SkipSteps(float progress) override;

    void AddPica(std::uint8_t good);
    std::uint32_t GetPicaCount(std::uint8_t good) const { return good ? goodPicas_ : picas_; }
    // The corrida's pictures of the bull's data; borrowed.
    void SetInfoImages(GImage* head, GImage* line1, GImage* line2);
    bool UpdateInfoWindow();
    bool OnBullAtGate();
    bool SetPicadorGate(std::uint8_t open);

    float GetWindowAlpha() const { return windowAlpha_; }
    bool IsWindowFading() const { return windowFading_ != 0; }

private:
    void FadeWindow(std::uint8_t fadeIn);
    void SetWindowVisible(bool visible);
    // The picador leaves once the bull faces the gate.
    void OpenPicadorGate();

    j4Mesh* windowShapes_[kWindowParts] = {};
    j4HierarchyBase* windowNodes_[kWindowParts] = {};
    GImage* windowImages_[3] = {};
    std::uint8_t windowFadeIn_ = 0;
    std::uint8_t windowFading_ = 0;
    float windowAlpha_ = 1.0f;
    std::uint32_t picas_ = 0;
    std::uint32_t goodPicas_ = 0;
};
