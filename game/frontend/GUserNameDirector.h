#pragma once
// GUserNameDirector: screen 7, where the player names his torero (or picks
// a saved profile) and composes its looks on a 3D preview. Five looks: hair,
// face and body are blend-shape weights of the preview's deformer; hair,
// face, suit base and adorning are also textures from four packs, layered
// into one picture that the preview shows. Accept stores the torero in the
// game set-up and commits it; a mano a mano runs the screen once per
// player; the career fixes the name and most looks.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/frontend/GScreenDirector.h"
#include "game/frontend/GUITextField.h"
#include "game/frontend/GUIWidgets.h"

class GImage;
class GZipArchive;
class j4BlendMesh;
class j4Texture;

class GUserNameDirector : public GScreenDirector {
public:
    enum Look : int { kHair = 0, kFace = 1, kBody = 2, kSuitBase = 3, kAdorning = 4 };

    GUserNameDirector(GGameSetup* setup, GUIContext* context);
    ~GUserNameDirector() override;

    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;
    void OnScreenReady() override;

    // A name that may become the player's save-file stem: a profile name
    // (GUserGameData::IsValidName) without a "." (the profile list cuts
    // file names at their first dot).
    static bool IsAcceptableName(std::string_view name);

    void StorePlayer(std::int32_t offset);
    void SetupSecondPlayer();
    void StepProfile(bool forward);

    void OpenTexturePacks();
    void CloseTexturePacks();
    void StepHair(bool forward);
    void StepFace(bool forward);
    void StepBody(bool forward);
    // Composes the picture from the four texture looks and uploads it into
    // the preview's texture; true when uploaded.
    bool ApplyLooks();

    struct LookWidgets {
        std::unique_ptr<GUILabel> label;
        std::unique_ptr<GUIButton> left;
        std::unique_ptr<GUIButton> right;
        std::int32_t index = 0;
    };

    std::unique_ptr<GUILabel> playerIndicator;
    std::unique_ptr<GUIAnimationEffect> background;
    std::unique_ptr<GUILabel> decoration7;
    std::unique_ptr<GUILabel> decoration8;
    std::unique_ptr<GUITextField> nameField;
    std::unique_ptr<GUIButton> profileUp;
    std::unique_ptr<GUIButton> profileDown;
    std::unique_ptr<GUITextField> nicknameField;
    std::unique_ptr<GUIButton> spareUp;
    std::unique_ptr<GUIButton> spareDown;
    std::unique_ptr<GUIButton> clear;
    std::unique_ptr<GUIButton> remove;
    std::unique_ptr<GUIButton> accept;
    std::unique_ptr<GUIButton> back;
    std::unique_ptr<GUI3Dview> preview;
    LookWidgets looks[5];

    const std::vector<std::pair<std::string, std::string>>& GetProfiles() const { return profiles_; }
    std::int32_t GetProfileIndex() const { return profileIndex_; }
    // The director's picture; null once stored in the set-up.
    const std::shared_ptr<GImage>& GetPicture() const { return picture_; }
    bool IsRefreshPending() const { return refreshPending_; }
    j4BlendMesh* GetBlendNode() const { return blendNode_; }
    // The texture the preview's shader shows, null while unresolved.
    j4Texture* PreviewTexture() const;

private:
    // Steps a look index with wrap-around over 0..last.
    static std::int32_t Step(std::int32_t index, std::int32_t last, bool forward);
    void SetWeight(std::int32_t index, float value);
    // The look's label shows its index.
    void ShowLook(Look look);
    void RestoreCommittedLooks();
    void ShowProfile(std::size_t index);
    void ShowAccept(bool on);
    bool MakeNameFields();

    bool refreshPending_ = false;
    std::unique_ptr<GZipArchive> packs_[4];  // face, hair, suit, adorning
    std::vector<std::pair<std::string, std::string>> profiles_;
    std::int32_t profileIndex_ = -1;
    std::shared_ptr<GImage> picture_;
    std::vector<float> weights_;
    j4BlendMesh* blendNode_ = nullptr;
};
