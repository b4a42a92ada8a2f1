#pragma once
// The font manager on the platform's fonts (FreeType faces, GL outline
// lists). Outline fonts need the window's OpenGL context current.
#include <array>
#include <memory>
#include <vector>

#include "framework/GFontManager.h"
#include "platform/fonts.h"

class GW32FontManager : public GFontManager {
public:
    GW32FontManager() = default;
    // Removes the fonts it added. The outline font's display lists belong to
    // a GL context that may be gone by now: release them before.
    ~GW32FontManager() override;

    bool AddFontFile(const char* faceName, const char* path) override;
    GFontRecord* GetFont(uint32_t index) override;
    int32_t GetFontCount() override;
    bool ShareFonts(GFontManager* other) override;
    bool RemoveAllFonts() override;
    uint32_t SetForegroundColor(uint32_t colour) override { return foregroundColor_ = colour; }
    uint32_t SetBackgroundColor(uint32_t colour) override { return backgroundColor_ = colour; }

    bool CreateOutlineFont(const char* faceName, int32_t height, bool italic, bool underline, bool strikeOut,
                           float extrusion) override;
    bool HasOutlineFont() override { return outlineFont_ != nullptr; }
    bool ReleaseOutlineFont() override;
    float GetOutlineTextWidth(const char* text) override;
    float GetOutlineTextHeight(const char* text) override;
    bool DrawText(float x, float y, float z, const char* text, float rotationX, float rotationY, float rotationZ,
                  int32_t alignment) override;

    bool CreateBitmapFont(const char* faceName, int32_t height, bool italic, bool underline, bool strikeOut,
                          float unused) override;
    bool HasBitmapFont() override { return bitmapFont_ != nullptr; }
    bool ReleaseBitmapFont() override;
    int32_t GetTextPixelWidth(const char* text) override;
    int32_t GetTextPixelHeight(const char* text) override;
    bool RenderTextToImage(const char* text, GImage* image, bool fill, bool powerOfTwo, int32_t x,
                           int32_t y) override;

    uint32_t GetForegroundColor() const { return foregroundColor_; }
    uint32_t GetBackgroundColor() const { return backgroundColor_; }
    uint32_t GetOutlineListBase() const { return outlineListBase_; }
    const plat::GlyphMetricsFloat& GetGlyphMetrics(uint8_t code) const { return glyphMetrics_[code]; }

private:
    // The record registered under the face name (exact match), or null.
    const GFontRecord* FindFace(const char* faceName) const;

    std::vector<GFontRecord*> fonts_;                // in registration order
    std::vector<std::unique_ptr<GFontRecord>> own_;  // the records this manager added
    std::unique_ptr<plat::Font> bitmapFont_;
    std::unique_ptr<plat::Font> outlineFont_;
    uint32_t outlineListBase_ = 0;
    std::array<plat::GlyphMetricsFloat, 256> glyphMetrics_{};
    bool fontsShared_ = false;
    uint32_t foregroundColor_ = 0;
    uint32_t backgroundColor_ = 0;
    bool caretHidden_ = true;
    int32_t caretBlinkTime_ = 0;
};
