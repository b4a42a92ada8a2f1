/*
 * Registers font files by face name and draws text in two separate ways: as OpenGL display lists
 * straight into the window, or as pixels into an image. Both ways look the face up in fonts_, so a
 * font must be added or shared before either kind is created. The outline path goes from
 * CreateOutlineFont, which fills the lists and glyph metrics, to DrawText, which uses them for
 * drawing and alignment. The bitmap path goes from CreateBitmapFont through measuring to
 * RenderTextToImage, which also draws the caret. The colours are shared by both.
 */
#include "framework/win32/GW32FontManager.h"

#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "framework/GBaseTime.h"
#include "framework/GImage.h"
#include "framework/GWindow.h"
#include "framework/RoundUpToPowerOfTwo.h"
#include "platform/debug.h"
#include "platform/fileio.h"

namespace {

constexpr int kOutlineWeight = 700;
constexpr int kBitmapWeight = 800;
constexpr float kOutlineDeviation = 0.1f;
constexpr int32_t kLargestTextImage = 1024;
// A full byte of 255 becomes about 0.996, not 1.0.
constexpr float kByteToUnit = 0.00390625f;  // 1/256, as the colour bytes were scaled

// Lets the callers treat null as empty text, since building a string_view from a null pointer is
// undefined.
std::string_view Text(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

}  // namespace

GW32FontManager::~GW32FontManager()
{
    RemoveAllFonts();
}

bool GW32FontManager::AddFontFile(const char* faceName, const char* path)
{
    if (faceName == nullptr || path == nullptr || !plat::FileExists(path)) {
        return false;
    }
    // The comparison is >= because strcpy below also writes the terminating zero; the longest name
    // accepted has kNameLength - 1 characters.
    if (std::strlen(faceName) >= GFontRecord::kNameLength || std::strlen(path) >= GFontRecord::kNameLength) {
        plat::DebugPrintf("Font %s: face name or path too long\n", faceName);
        return false;
    }
    // Any earlier registration of the same path is dropped before the new one. The result is
    // ignored, as there may have been none.
    plat::RemoveFontResource(path);
    if (plat::AddFontResource(path) == 0) {
        return false;
    }
    auto record = std::make_unique<GFontRecord>();
    std::strcpy(record->faceName, faceName);
    std::strcpy(record->path, path);
    // The plain pointer is taken before the move; it stays valid because moving the unique_ptr
    // does not move the record.
    fonts_.push_back(record.get());
    own_.push_back(std::move(record));
    return true;
}

GFontRecord* GW32FontManager::GetFont(uint32_t index)
{
    return index < fonts_.size() ? fonts_[index] : nullptr;
}

int32_t GW32FontManager::GetFontCount()
{
    return static_cast<int32_t>(fonts_.size());
}

// Appends the other manager's record pointers without copying the records or taking ownership, so
// they must stay alive while this manager lists them. A manager with no fonts counts as success.
bool GW32FontManager::ShareFonts(GFontManager* other)
{
    if (other == nullptr) {
        return false;
    }
    const int32_t count = other->GetFontCount();
    if (count <= 0) {
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (GFontRecord* record = other->GetFont(static_cast<uint32_t>(i))) {
            fonts_.push_back(record);
        }
    }
    fontsShared_ = true;
    return true;
}

bool GW32FontManager::RemoveAllFonts()
{
    // This comes before the empty check, so the bitmap font goes even when the answer is false.
    // The outline font is left alone.
    ReleaseBitmapFont();
    if (fonts_.empty()) {
        return false;
    }
    // Only the records this manager added are its to unregister and delete;
    // shared ones stay with their owner.
    for (const auto& record : own_) {
        // The path lives in the record, so unregistering has to come before own_ is cleared.
        plat::RemoveFontResource(record->path);
    }
    own_.clear();
    fonts_.clear();
    return true;
}

const GFontRecord* GW32FontManager::FindFace(const char* faceName) const
{
    if (faceName == nullptr) {
        return nullptr;
    }
    // With the same face name registered twice, the earlier record wins.
    for (const GFontRecord* record : fonts_) {
        if (std::strcmp(record->faceName, faceName) == 0) {
            return record;
        }
    }
    return nullptr;
}

bool GW32FontManager::CreateOutlineFont(const char* faceName, int32_t height, bool italic, bool underline,
                                        bool strikeOut, float extrusion)
{
    if (fonts_.empty() || window_ == nullptr) {
        return false;
    }
    const GFontRecord* record = FindFace(faceName);
    if (record == nullptr) {
        return false;
    }
    // The old font is given up only once the face is found, so an unknown name leaves it usable. A
    // failure after this point does not bring it back.
    ReleaseOutlineFont();
    // One list for each byte value, so a character's code is its offset from the base. Zero means
    // that no lists could be made.
    outlineListBase_ = glGenLists(256);
    if (outlineListBase_ == 0) {
        plat::DebugOutput("Outline font: no display lists (no OpenGL context?)\n");
        return false;
    }
    plat::FontDesc desc;
    desc.path = record->path;
    desc.height = height;
    desc.weight = kOutlineWeight;
    desc.italic = italic;
    desc.underline = underline;
    desc.strikeOut = strikeOut;
    outlineFont_ = plat::Font::Create(desc);
    if (!outlineFont_) {
        return false;
    }
    if (window_->GetDC() == plat::WindowId::None) {
        return false;
    }
    // Fills the lists and glyphMetrics_ together; the outline width and height are later computed
    // from these metrics alone.
    plat::UseFontOutlines(outlineFont_.get(), 0, 256, outlineListBase_, kOutlineDeviation, extrusion,
                          glyphMetrics_.data());
    return true;
}

bool GW32FontManager::ReleaseOutlineFont()
{
    // With no lists there is no OpenGL call, so releasing twice, or before anything was created,
    // needs no context.
    if (outlineListBase_ != 0) {
        glDeleteLists(outlineListBase_, 256);
    }
    outlineListBase_ = 0;
    outlineFont_.reset();
    return true;
}

float GW32FontManager::GetOutlineTextWidth(const char* text)
{
    float width = 0;
    for (char c : Text(text)) {
        // Where char is signed, byte 0xE9 would index -23 without the cast; with it the index is
        // 233.
        width += glyphMetrics_[static_cast<uint8_t>(c)].cellIncX;
    }
    return width;
}

float GW32FontManager::GetOutlineTextHeight(const char* text)
{
    float height = 0;
    for (char c : Text(text)) {
        // Takes the largest vertical advance, not a sum; empty text gives 0.
        height = std::max(height, glyphMetrics_[static_cast<uint8_t>(c)].cellIncY);
    }
    return height;
}

bool GW32FontManager::DrawText(float x, float y, float z, const char* text, float rotationX, float rotationY,
                               float rotationZ, int32_t alignment)
{
    if (window_ == nullptr || outlineListBase_ == 0) {
        return false;
    }
    const std::string_view line = Text(text);
    int width = 0, height = 0;
    window_->GetSize(width, height);
    // Set before the attributes are pushed, so the viewport stays changed after the call; the
    // state set below is restored.
    glViewport(0, 0, width, height);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Positions are in a 28 by 28 space whatever the window's size: x = 14, y = 14 is its middle,
    // and a window that is not square stretches the text.
    glOrtho(0, 28, 0, 28, -28, 28);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glTranslatef(x, y, z);
    // The colour is packed as alpha, red, green, blue from the highest byte down.
    glColor4f(static_cast<float>((foregroundColor_ >> 16) & 0xFF) * kByteToUnit,
              static_cast<float>((foregroundColor_ >> 8) & 0xFF) * kByteToUnit,
              static_cast<float>(foregroundColor_ & 0xFF) * kByteToUnit,
              static_cast<float>(foregroundColor_ >> 24) * kByteToUnit);
    if (rotationX != 0) {
        glRotatef(rotationX, 1, 0, 0);
    }
    if (rotationY != 0) {
        glRotatef(rotationY, 0, 1, 0);
    }
    if (rotationZ != 0) {
        glRotatef(rotationZ, 0, 0, 1);
    }
    // The shift comes after the rotations and so runs along the turned baseline. The text
    // therefore turns about (x, y, z), which is its start, middle or end depending on the
    // alignment.
    if (alignment == kFontAlignCentre) {
        glTranslatef(-0.5f * GetOutlineTextWidth(text), 0, 0);
    } else if (alignment == kFontAlignRight) {
        glTranslatef(-GetOutlineTextWidth(text), 0, 0);
    }
    glListBase(outlineListBase_);
    glCallLists(static_cast<GLsizei>(line.size()), GL_UNSIGNED_BYTE, line.data());

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    // Popping the attributes also restores the caller's matrix mode; this leaves modelview current
    // in every case.
    glMatrixMode(GL_MODELVIEW);
    return true;
}

bool GW32FontManager::CreateBitmapFont(const char* faceName, int32_t height, bool italic, bool underline,
                                       bool strikeOut, float)
{
    if (fonts_.empty() || window_ == nullptr) {
        return false;
    }
    const GFontRecord* record = FindFace(faceName);
    if (record == nullptr) {
        return false;
    }
    // As with the outline font, the old one survives a failed lookup but not a failed creation.
    ReleaseBitmapFont();
    plat::FontDesc desc;
    desc.path = record->path;
    desc.height = height;
    desc.weight = kBitmapWeight;
    desc.italic = italic;
    desc.underline = underline;
    desc.strikeOut = strikeOut;
    bitmapFont_ = plat::Font::Create(desc);
    return bitmapFont_ != nullptr;
}

bool GW32FontManager::ReleaseBitmapFont()
{
    if (!bitmapFont_) {
        return false;
    }
    bitmapFont_.reset();
    return true;
}

int32_t GW32FontManager::GetTextPixelWidth(const char* text)
{
    if (window_ == nullptr || !bitmapFont_) {
        return 0;
    }
    return bitmapFont_->Measure(Text(text)).width;
}

int32_t GW32FontManager::GetTextPixelHeight(const char* text)
{
    if (window_ == nullptr || !bitmapFont_) {
        return 0;
    }
    return bitmapFont_->Measure(Text(text)).height;
}

bool GW32FontManager::RenderTextToImage(const char* text, GImage* image, bool fill, bool powerOfTwo, int32_t x,
                                        int32_t y)
{
    if (window_ == nullptr || image == nullptr) {
        return false;
    }
    const std::string_view line = Text(text);
    // Each side is chosen separately: a size the image already has wins, otherwise the text is
    // measured. Without a bitmap font the measure is 0, so an image with no size ends in the
    // failure below.
    int32_t width = image->GetWidth() != 0 ? image->GetWidth() : GetTextPixelWidth(text);
    int32_t height = image->GetHeight() != 0 ? image->GetHeight() : GetTextPixelHeight(text);
    if (powerOfTwo) {
        // A width of 300 becomes 512, and 1500 would become 2048 but is held to 1024. The cap
        // applies only in this mode.
        width = std::min<int32_t>(static_cast<int32_t>(RoundUpToPowerOfTwo(static_cast<uint32_t>(std::max(width, 0)))),
                                  kLargestTextImage);
        height = std::min<int32_t>(
            static_cast<int32_t>(RoundUpToPowerOfTwo(static_cast<uint32_t>(std::max(height, 0)))), kLargestTextImage);
    }
    // The limit is 67,108,864 pixels, as in 8192 by 8192. The product is taken in 64 bits because
    // two large sides would overflow 32. The image is released on this failure.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > (int64_t{1} << 26)) {
        image->Release();
        return false;
    }

    // Draw top row first, then hand the rows over bottom row first.
    const uint32_t ink = foregroundColor_ & 0xFFFFFF;
    // The top byte is masked off so that surface pixels can be compared with ink and paper below;
    // the alphas are put back from the full colours.
    const uint32_t paper = backgroundColor_ & 0xFFFFFF;
    plat::Surface surface;
    surface.width = width;
    surface.height = height;
    // Without fill the ground is 0, which gets the paper's alpha only if the paper colour is black
    // too.
    surface.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill ? paper : 0u);
    if (bitmapFont_) {
        bitmapFont_->DrawText(surface, x, y, line, ink);
    }
    if (!image->Create(width, height, 4, false)) {
        return false;
    }
    const uint8_t inkAlpha = static_cast<uint8_t>(foregroundColor_ >> 24);
    const uint8_t paperAlpha = static_cast<uint8_t>(backgroundColor_ >> 24);
    // One 32-bit store per pixel: red, green, blue, alpha in memory order.
    static_assert(std::endian::native == std::endian::little);
    uint8_t* out = image->GetPixels();
    // Surface rows are read from the last to the first while out only moves forward, which turns
    // the picture over.
    for (int32_t row = height - 1; row >= 0; --row) {
        const uint32_t* in = surface.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        for (int32_t column = 0; column < width; ++column, out += 4) {
            const uint32_t rgb = in[column];
            // Glyph edges, blended with what lay under them, stay opaque.
            const uint32_t alpha = rgb == paper ? paperAlpha : rgb == ink ? inkAlpha : 0xFFu;
            // Swaps red and blue: 0x112233 with alpha 0xFF becomes 0xFF332211, stored as bytes 11
            // 22 33 FF.
            const uint32_t rgba = ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16) | (alpha << 24);
            std::memcpy(out, &rgba, 4);
        }
    }

    // A position of -1 means no caret. Blink time advances only here, so the caret blinks only
    // while text is rendered repeatedly. An interval of 0 shows it steadily; an interval without a
    // clock leaves its visibility as it was.
    if (caretPosition_ != -1) {
        if (caretBlinkInterval_ != 0 && clock_ != nullptr) {
            caretBlinkTime_ += static_cast<int32_t>(clock_->GetElapsed());
            if (caretBlinkTime_ > caretBlinkInterval_) {
                caretHidden_ = !caretHidden_;
                clock_->Reset();
                caretBlinkTime_ = 0;
            }
        } else if (caretBlinkInterval_ == 0) {
            caretHidden_ = false;
        }
        if (!caretHidden_) {
            // The caret stands after this many bytes: position 2 in "ABC" measures "AB". A
            // position past the end is held to the end, and a negative one to the start.
            const size_t prefixLength = std::min(static_cast<size_t>(std::max(caretPosition_, 0)), line.size());
            const std::string prefix(line.substr(0, prefixLength));
            const int32_t column = x + GetTextPixelWidth(prefix.c_str());
            // A text height of 16 gives h = 14 and a caret of 12 rows, y + 2 to y + 13, two pixels
            // wide; heights of 4 or less draw none.
            const int32_t h = GetTextPixelHeight(prefix.c_str()) - 2;
            if (h > 2) {
                // Image rows count from the bottom; SetPixel skips what
                // falls outside the image.
                for (int32_t row = y + 2; row < y + 2 + (h - 2); ++row) {
                    image->SetPixel(column, row, caretColor_);
                    image->SetPixel(column + 1, row, caretColor_);
                }
            }
        }
    }
    return true;
}
