#pragma once
// The font manager: registers the game's TrueType files and makes two kinds
// of font from a registered face. An outline font is 256 display lists of
// extruded glyphs drawn as 3D text in a fixed 28 × 28 orthographic space; a
// bitmap font measures text in pixels and renders a text line into a 32-bit
// image (first row at the bottom, as textures take it), with an optional
// blinking caret for text being edited.
//
// The application hands the manager its window and a clock of its own right
// after the factory made it; game code sets the caret before rendering an
// edited text. Main thread only. Texts are zero-terminated Windows-1252
// strings; a null text counts as empty.
#include <cstdint>

class GWindow;
class GBaseTime;
class GImage;

// One registered font file: the face name the game asks for and its path.
struct GFontRecord {
    static constexpr int kNameLength = 256;
    char faceName[kNameLength] = {};
    char path[kNameLength] = {};
};

// Alignment of 3D text.
enum GFontAlignment : int32_t { kFontAlignLeft = 0, kFontAlignCentre = 1, kFontAlignRight = 2 };

class GFontManager {
public:
    GFontManager() = default;
    virtual ~GFontManager() = default;
    GFontManager(const GFontManager&) = delete;
    GFontManager& operator=(const GFontManager&) = delete;

    // False when no file exists at the path or it holds no font. The same
    // file may be added twice (two records).
    virtual bool AddFontFile(const char* faceName, const char* path) = 0;
    // Null when the index is out of range.
    virtual GFontRecord* GetFont(uint32_t index) = 0;
    virtual int32_t GetFontCount() = 0;
    // Lists the other manager's records after this one's; they stay the
    // other's. False for null.
    virtual bool ShareFonts(GFontManager* other) = 0;
    // Releases the bitmap font, then forgets every record, unregistering and
    // deleting the ones this manager added. False when there were none.
    virtual bool RemoveAllFonts() = 0;
    // 0xAARRGGBB; each returns the colour.
    virtual uint32_t SetForegroundColor(uint32_t colour) = 0;
    virtual uint32_t SetBackgroundColor(uint32_t colour) = 0;

    // Needs the window's OpenGL context current. Releases the previous one.
    virtual bool CreateOutlineFont(const char* faceName, int32_t height, bool italic, bool underline,
                                   bool strikeOut, float extrusion) = 0;
    virtual bool HasOutlineFont() = 0;
    virtual bool ReleaseOutlineFont() = 0;
    // In the outline font's units, where its height is 1.
    virtual float GetOutlineTextWidth(const char* text) = 0;
    virtual float GetOutlineTextHeight(const char* text) = 0;
    // Angles in degrees about x, then y, then z; alignment GFontAlignment.
    virtual bool DrawText(float x, float y, float z, const char* text, float rotationX, float rotationY,
                          float rotationZ, int32_t alignment) = 0;

    // The last argument is not used.
    virtual bool CreateBitmapFont(const char* faceName, int32_t height, bool italic, bool underline,
                                  bool strikeOut, float unused) = 0;
    virtual bool HasBitmapFont() = 0;
    virtual bool ReleaseBitmapFont() = 0;
    virtual int32_t GetTextPixelWidth(const char* text) = 0;
    virtual int32_t GetTextPixelHeight(const char* text) = 0;
    // Renders the text at (x, y) (from the image's top left) into the image:
    // its own size when it has one, else the text's; with powerOfTwo each
    // side is rounded up to a power of two, at most 1024.
    virtual bool RenderTextToImage(const char* text, GImage* image, bool fill, bool powerOfTwo, int32_t x,
                                   int32_t y) = 0;

    void SetWindow(GWindow* window) { window_ = window; }
    GWindow* GetWindow() const { return window_; }
    // Not owned: the application gives the clock back to the factory.
    void SetClock(GBaseTime* clock) { clock_ = clock; }
    GBaseTime* GetClock() const { return clock_; }

    // The caret of text images: the character index it stands before (from 0
    // to the text's length; −1: no caret), its pixel value, and the
    // milliseconds between blinks (0: steady).
    void SetCaretPosition(int32_t position) { caretPosition_ = position; }
    int32_t GetCaretPosition() const { return caretPosition_; }
    void SetCaretColor(uint32_t colour) { caretColor_ = colour; }
    uint32_t GetCaretColor() const { return caretColor_; }
    void SetCaretBlinkInterval(int32_t milliseconds) { caretBlinkInterval_ = milliseconds; }
    int32_t GetCaretBlinkInterval() const { return caretBlinkInterval_; }

protected:
    GWindow* window_ = nullptr;
    GBaseTime* clock_ = nullptr;
    int32_t caretPosition_ = -1;
    uint32_t caretColor_ = 0xFFFFFFFF;
    int32_t caretBlinkInterval_ = 10;
};
