// 3D text drawn with the outline font into a real window's GL context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "framework/win32/GW32FontManager.h"
#include "framework/win32/GW32Window.h"
#include "platform/msgqueue.h"
#include "platform/window.h"
#include "testkit/TestFonts.h"

namespace {

constexpr int kSide = 560;  // 20 pixels per unit of the 28 × 28 text space

class OutlineText : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::ResetMessageQueue();
        ASSERT_TRUE(window.Create(nullptr, 0, 0, 0, kSide, kSide, "fonts", true));
        // The outline font is made in the current GL context, so this has to come before
        // CreateOutlineFont.
        ASSERT_TRUE(plat::MakeCurrent(window.GetHandle()));
        fonts.SetWindow(&window);
        ASSERT_TRUE(fonts.AddFontFile("GTF_SANS", testkit::DejaVuSansPath().c_str()));
        ASSERT_TRUE(fonts.CreateOutlineFont("GTF_SANS", 20, false, false, false, 0.2f));
        // White text on the black clear colour lets Lit judge a pixel by its red byte alone.
        fonts.SetForegroundColor(0xFFFFFFFF);
    }
    void TearDown() override
    {
        // The font is released before the window goes, while the GL context it was made in still
        // exists.
        fonts.ReleaseOutlineFont();
        window.Destroy();
        plat::ResetMessageQueue();
    }

    // Clears, draws, and reads the frame back (rows bottom-up).
    std::vector<uint8_t> Draw(float x, float y, const char* text, int32_t alignment, float rotationZ = 0)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(fonts.DrawText(x, y, 0, text, 0, 0, rotationZ, alignment));
        glFinish();
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(plat::ReadPixels(window.GetHandle(), kSide, kSide, rgba));
        return rgba;
    }
    static bool Lit(const std::vector<uint8_t>& rgba, int x, int y)
    {
        // Takes the red byte of the pixel and counts it as lit above half brightness; y counts
        // from the bottom, as the frame was read.
        return rgba[(static_cast<size_t>(y) * kSide + x) * 4] > 128;
    }
    // The lit columns' range, in pixels; {-1, -1} when nothing is lit.
    static std::pair<int, int> LitColumns(const std::vector<uint8_t>& rgba)
    {
        int first = -1, last = -1;
        for (int x = 0; x < kSide; ++x) {
            for (int y = 0; y < kSide; ++y) {
                if (Lit(rgba, x, y)) {
                    first = first < 0 ? x : first;
                    last = x;
                    // One lit pixel is enough for a column, so the rest of it is skipped.
                    break;
                }
            }
        }
        return {first, last};
    }

    GW32Window window;
    GW32FontManager fonts;
};

TEST_F(OutlineText, GlyphsFillTheirBlackBoxAtTheirPlace)
{
    ASSERT_TRUE(fonts.HasOutlineFont());
    const plat::GlyphMetricsFloat& i = fonts.GetGlyphMetrics('I');
    // "I" at (10, 10): its bar spans originX … originX + blackBoxX, 0 … originY units.
    const auto rgba = Draw(10, 10, "I", kFontAlignLeft);
    // Text units become pixels at 20 per unit, so the baseline at y = 10 is row 200. The probes
    // below stay 3 pixels off each edge to leave room for rounding.
    const int left = static_cast<int>((10 + i.originX) * 20), right = static_cast<int>((10 + i.originX + i.blackBoxX) * 20);
    const int bottom = 10 * 20, top = static_cast<int>((10 + i.originY) * 20);
    EXPECT_TRUE(Lit(rgba, (left + right) / 2, (bottom + top) / 2));
    EXPECT_FALSE(Lit(rgba, left - 3, (bottom + top) / 2));
    EXPECT_FALSE(Lit(rgba, right + 3, (bottom + top) / 2));
    EXPECT_FALSE(Lit(rgba, (left + right) / 2, top + 3));
    EXPECT_FALSE(Lit(rgba, (left + right) / 2, bottom - 3));

    // "O" keeps its hole.
    const auto o = Draw(10, 10, "O", kFontAlignLeft);
    const plat::GlyphMetricsFloat& m = fonts.GetGlyphMetrics('O');
    const int cx = static_cast<int>((10 + m.originX + m.blackBoxX / 2) * 20);
    // originY is the top of the black box, so the middle of the letter lies half a box height
    // below it.
    const int cy = static_cast<int>((10 + m.originY - m.blackBoxY / 2) * 20);
    EXPECT_FALSE(Lit(o, cx, cy));
    EXPECT_TRUE(Lit(o, static_cast<int>((10 + m.originX) * 20) + 2, cy));
}

TEST_F(OutlineText, AlignmentShiftsByTheAdvance)
{
    // The byte 0xD1 is above 127, so it finds its metrics only if characters are read as unsigned.
    // The escape ends before the I, which is no hex digit.
    const float width = fonts.GetOutlineTextWidth("\xD1II");
    EXPECT_FLOAT_EQ(width, fonts.GetGlyphMetrics(0xD1).cellIncX + 2 * fonts.GetGlyphMetrics('I').cellIncX);
    EXPECT_GT(fonts.GetGlyphMetrics(0xD1).cellIncX, 0.5f);
    EXPECT_EQ(fonts.GetOutlineTextHeight("\xD1II"), 0.0f);  // horizontal text has no vertical advance

    const auto left = LitColumns(Draw(14, 10, "\xD1II", kFontAlignLeft));
    const auto centre = LitColumns(Draw(14, 10, "\xD1II", kFontAlignCentre));
    const auto right = LitColumns(Draw(14, 10, "\xD1II", kFontAlignRight));
    ASSERT_GE(left.first, 0);
    const int shift = static_cast<int>(width * 20);
    // Centring moves the text left by half its advance and right alignment by all of it; 2 pixels
    // allow for rounding.
    EXPECT_NEAR(left.first - centre.first, shift / 2, 2);
    EXPECT_NEAR(left.first - right.first, shift, 2);
    EXPECT_GE(left.first, 14 * 20);
    EXPECT_LE(right.second, 14 * 20);

    // A quarter turn about z stands the text up: it runs up from x = 14.
    const auto turned = Draw(14, 2, "\xD1II", kFontAlignLeft, 90);
    const auto columns = LitColumns(turned);
    // Turned by 90 degrees, the glyphs' up direction points left, so the letters take up at most
    // one unit, 20 pixels, to the left of x = 14 (pixel 280).
    EXPECT_LE(columns.second, 14 * 20 + 2);
    EXPECT_GE(columns.first, 14 * 20 - 20);
}

}  // namespace
