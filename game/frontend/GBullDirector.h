#pragma once
// GBullDirector: screen 24, where the player shapes the bull on a 3D
// preview: four horn groups (a shape choice and a slider for its strength,
// both weights of the horn blend node), the build (a slider between thin
// and heavy over two weights of the build blend node), 29 skins and three
// qualities. Accept stores and commits the bull; accept and back return to
// the fight set-up hub (19).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/frontend/GScreenDirector.h"
#include "game/frontend/GUIWidgets.h"

class j4BlendMesh;

class GBullDirector : public GScreenDirector {
public:
    // The horn groups in the set-up's order.
    enum HornGroup : int { kDirection = 0, kSize = 1, kOpening = 2, kSpecial = 3 };

    using GScreenDirector::GScreenDirector;

    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;
    void OnScreenReady() override;

    // Clears the weights of the group that owns the horn weight index, in
    // the node and the list, and puts its slider at 0.
    void ResetShapeGroup(std::int32_t weightIndex);
    // The horn weight a group's level drives.
    static std::int32_t WeightIndex(int group, std::int32_t level);
    // The two build weights of a build slider value.
    static void BuildWeights(float value, float& heavy, float& thin);

    struct Group {
        std::unique_ptr<GUILabel> label;
        std::unique_ptr<GUIButton> up;
        std::unique_ptr<GUIButton> down;
        std::unique_ptr<GUISlider> slider;
        std::unique_ptr<GUIButton> sliderUp;
        std::unique_ptr<GUIButton> sliderDown;
        std::int32_t level = 0;
        std::int32_t weightIndex = 0;
    };

    std::unique_ptr<GUIAnimationEffect> background;
    std::unique_ptr<GUI3Dview> preview;
    Group groups[4];
    std::unique_ptr<GUILabel> decoration;
    std::unique_ptr<GUISlider> build;
    std::unique_ptr<GUIButton> buildRight;
    std::unique_ptr<GUIButton> buildLeft;
    std::unique_ptr<GUILabel> qualityLabel;
    std::unique_ptr<GUIButton> qualityUp;
    std::unique_ptr<GUIButton> qualityDown;
    std::unique_ptr<GUILabel> skinLabel;
    std::unique_ptr<GUIButton> skinUp;
    std::unique_ptr<GUIButton> skinDown;
    std::unique_ptr<GUIButton> accept;
    std::unique_ptr<GUIButton> back;

    std::int32_t GetQuality() const { return quality_; }
    std::int32_t GetSkin() const { return skin_; }
    const std::string& GetSkinFile() const { return skinFile_; }
    const std::vector<float>& GetHornWeights() const { return hornWeights_; }
    const std::vector<float>& GetBuildWeights() const { return buildWeights_; }

private:
    void SetHornWeight(std::int32_t index, float value);
    void SetBuildWeight(std::int32_t index, float value);
    void ApplyBuildSlider();

    std::int32_t quality_ = 0;
    std::int32_t skin_ = 0;
    std::vector<float> hornWeights_;
    j4BlendMesh* hornNode_ = nullptr;
    std::vector<float> buildWeights_;
    j4BlendMesh* buildNode_ = nullptr;
    std::string skinFile_;
};
