#pragma once
// GLittleUI: the display the player sees during a corrida: the torero's life
// bar, one time bar per tercio, three trophy bars, a short-lived power bar,
// the icon and name of the last pase (fading out), the bull's name and
// weight and the player's name. It draws nothing itself: the display is a
// small graph whose shapes carry textures; this class scrolls the bars'
// textures, writes texts into textures with the font manager, uploads icons
// and switches the parts on and off. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "game/shell/GJ4Rendererable.h"

class GDataPath;
class GFontManager;
class GImage;
class GJ4Scene;
class GJ4Viewport;
class j4Base;
class j4Graph;
class j4HierarchyBase;
class j4Mesh;

class GLittleUI : public GJ4Rendererable {
public:
    // The shapes, in lookup order.
    enum Shape {
        kLife,
        kTercio1,
        kTercio2,
        kTercio3,
        kEarRight,
        kEarLeft,
        kTail,
        kPower,
        kName,
        kHeight,
        kIcon,
        kIconName,
        kPlayerName,
        kShapeCount
    };
    // The parts switched on and off.
    enum Part { kPartPower, kPartName, kPartHeight, kPartIcon, kPartIconName, kPartPlayerName, kPartCount };
    static constexpr std::size_t kMaxText = 255;

    GLittleUI();
    ~GLittleUI() override;

    bool Bind(GJ4Scene* scene, GJ4Viewport* viewport, GFontManager* fontManager, const char* graphName,
              j4Graph* graph);
    bool IsBound() const { return bound_; }
    bool SetDataPath(GDataPath* dataPath);

    bool SetBullName(const char* text);
    bool SetBullWeight(std::int32_t kg);
    bool ShowBullInfo(bool show);
    bool SetPlayerName(const char* text);
    bool ShowPlayerName(bool show);

    bool SetLife(float percent);
    bool SetTercioBar(std::int32_t tercio, float percent);
    bool SetEarBar(float percent, std::int32_t ear);
    bool SetTailBar(float percent);
    bool ShowPower(bool show, float percent);

    bool SetPaseName(const char* text);
    bool SetPaseIcon(std::int32_t number);
    bool ShowPaseIcon(bool show);

    bool OnEndFrame() override;
    bool Release();
    void Reset();

    j4Mesh* GetShape(Shape shape) const { return shapes_[shape]; }
    j4HierarchyBase* GetPart(Part part) const { return parts_[part]; }
    bool IsPartVisible(Part part) const;
    std::int32_t IconAlpha() const { return iconAlpha_; }
    bool IsIconShown() const { return iconShown_; }
    bool IsPowerShown() const { return powerShown_; }
    const GImage* IconImage() const { return iconImage_.get(); }
    const GImage* IconNameImage() const { return iconNameImage_.get(); }

private:
    bool SetBar(Shape shape, float percent);
    void SetPartVisible(Part part, bool visible);
    bool DrawText(Shape shape, const char* text, GImage* image);
    bool UploadIcon(std::int32_t alpha);
    void SelectFont(std::int32_t size);

    bool bound_ = false;
    std::string graphName_;
    j4Graph* graph_ = nullptr;
    GJ4Scene* scene_ = nullptr;
    GJ4Viewport* viewport_ = nullptr;
    GFontManager* fontManager_ = nullptr;
    GDataPath* dataPath_ = nullptr;
    j4Mesh* shapes_[kShapeCount] = {};
    j4HierarchyBase* parts_[kPartCount] = {};
    bool powerShown_ = false;
    std::int32_t powerFrames_ = 0;
    bool bullInfoShown_ = false;
    std::string bullName_;
    std::int32_t bullWeight_ = 0;
    bool iconShown_ = false;
    std::string paseName_;
    std::unique_ptr<GImage> iconImage_;
    std::unique_ptr<GImage> iconNameImage_;
    std::int32_t iconNumber_ = 0;
    std::int32_t iconAlpha_ = 255;
    bool playerNameShown_ = false;
    std::string playerName_;
    bool bullInfoDrawn_ = false;
    bool playerNameDrawn_ = false;
};
