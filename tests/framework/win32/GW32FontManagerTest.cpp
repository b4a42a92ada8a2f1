/*
 * Exercises GW32FontManager with a fake window and clock: registering and sharing font files,
 * making a bitmap font, rendering text and a caret into images, and the refusals when a window, a
 * face or a GL context is lacking. A test registers a font file under a face name, makes a font
 * from that face, and then measures text or renders it into a GImage whose pixels it reads back.
 * Registrations are also counted by the platform for each file path, which shows whether a manager
 * gave back just its own.
 */
#include "framework/win32/GW32FontManager.h"

#include <gtest/gtest.h>

#include <map>

#include "framework/GImage.h"
#include "platform/fonts.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakePlatform.h"
#include "testkit/TempDir.h"
#include "testkit/TestFonts.h"

namespace {

constexpr const char* kFace = "GTF_SANS";

class FontManager : public ::testing::Test {
protected:
    FontManager() : window(&log), clock(&log, "clock")
    {
        fonts.SetWindow(&window);
        fonts.SetClock(&clock);
    }

    // A manager with the test face registered and its bitmap font made.
    void MakeBitmapFont(int height = 16)
    {
        ASSERT_TRUE(fonts.AddFontFile(kFace, testkit::DejaVuSansPath().c_str()));
        ASSERT_TRUE(fonts.CreateBitmapFont(kFace, height, false, false, false, 0));
    }

    struct Pixel {
        uint8_t r, g, b, a;
    };
    // Pixels are four bytes, R, G, B, A, with no padding between rows: in an image 96 wide, x = 2
    // in row 1 starts at byte (96 + 2) * 4 = 392. The caller keeps x and row inside the image.
    static Pixel At(const GImage& image, int x, int row)
    {
        const uint8_t* p = image.GetPixels() + (static_cast<size_t>(row) * image.GetWidth() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // The order of these members matters: log comes first because window and clock are given its
    // address, and fonts comes last so that it is destroyed before the window and clock it was
    // given.
    testkit::Log log;
    testkit::FakeWindow window;
    testkit::FakeBaseTime clock;
    GW32FontManager fonts;
};

TEST_F(FontManager, RecordsListRegisteredFilesInOrder)
{
    testkit::TempDir dir;
    EXPECT_EQ(fonts.GetFont(0), nullptr);
    // A missing file, a file that is no font, a name of 300 characters and a null name are each
    // refused without leaving a record, which is why RemoveAllFonts then finds nothing and answers
    // false.
    EXPECT_FALSE(fonts.AddFontFile(kFace, dir.File("NONE.TTF").c_str()));
    EXPECT_FALSE(fonts.AddFontFile(kFace, dir.Write("JUNK.TTF", std::string(100, 'x')).c_str()));
    EXPECT_FALSE(fonts.AddFontFile(std::string(300, 'F').c_str(), testkit::DejaVuSansPath().c_str()));
    EXPECT_FALSE(fonts.AddFontFile(nullptr, testkit::DejaVuSansPath().c_str()));
    EXPECT_FALSE(fonts.RemoveAllFonts());

    ASSERT_TRUE(fonts.AddFontFile(kFace, testkit::DejaVuSansPath().c_str()));
    ASSERT_TRUE(fonts.AddFontFile("GTF_BOLD", testkit::DejaVuSansBoldPath().c_str()));
    ASSERT_TRUE(fonts.AddFontFile(kFace, testkit::DejaVuSansPath().c_str()));  // a second record
    // The same face and file may be registered twice; the manager keeps a record for each call
    // instead of merging them.
    EXPECT_EQ(fonts.GetFontCount(), 3);
    EXPECT_STREQ(fonts.GetFont(1)->faceName, "GTF_BOLD");
    EXPECT_EQ(fonts.GetFont(3), nullptr);
    // The largest unsigned index must be refused like any other past the end, not taken as -1.
    EXPECT_EQ(fonts.GetFont(0xFFFFFFFF), nullptr);

    EXPECT_TRUE(fonts.RemoveAllFonts());
    EXPECT_EQ(fonts.GetFontCount(), 0);
    // This file was added twice, so a count of 0 shows that each record gave back its own
    // registration.
    EXPECT_EQ(plat::FontResourceCount(testkit::DejaVuSansPath()), 0);
}

TEST_F(FontManager, SharingListsTheOthersRecordsWithoutTakingThem)
{
    GW32FontManager owner;
    ASSERT_TRUE(owner.AddFontFile(kFace, testkit::DejaVuSansPath().c_str()));
    ASSERT_TRUE(fonts.AddFontFile("GTF_BOLD", testkit::DejaVuSansBoldPath().c_str()));

    EXPECT_FALSE(fonts.ShareFonts(nullptr));
    GW32FontManager empty;
    // Sharing from a manager without fonts succeeds and adds nothing; only a null manager is an
    // error.
    EXPECT_TRUE(fonts.ShareFonts(&empty));
    EXPECT_EQ(fonts.GetFontCount(), 1);
    EXPECT_TRUE(fonts.ShareFonts(&owner));
    ASSERT_EQ(fonts.GetFontCount(), 2);
    // The pointers are equal, so the list refers to the owner's record and holds no copy of it.
    // The record therefore has to outlive its use here.
    EXPECT_EQ(fonts.GetFont(1), owner.GetFont(0));
    EXPECT_TRUE(fonts.CreateBitmapFont(kFace, 12, false, false, false, 0));  // a shared face serves too

    // Lets go of the shared record while owner still exists; owner is a local and is destroyed
    // before the fixture's fonts.
    EXPECT_TRUE(fonts.RemoveAllFonts());
    EXPECT_EQ(fonts.GetFontCount(), 0);
    EXPECT_FALSE(fonts.HasBitmapFont());
    // The owner's record is still registered and whole; this manager's own is gone.
    EXPECT_EQ(plat::FontResourceCount(testkit::DejaVuSansPath()), 1);
    EXPECT_EQ(plat::FontResourceCount(testkit::DejaVuSansBoldPath()), 0);
    EXPECT_STREQ(owner.GetFont(0)->faceName, kFace);
}

TEST_F(FontManager, BitmapFontNeedsAWindowAndARegisteredFace)
{
    GW32FontManager windowless;
    ASSERT_TRUE(windowless.AddFontFile(kFace, testkit::DejaVuSansPath().c_str()));
    // The face is registered, so the lack of a window is the one thing that makes this fail.
    EXPECT_FALSE(windowless.CreateBitmapFont(kFace, 16, false, false, false, 0));
    EXPECT_EQ(windowless.GetTextPixelWidth("ole"), 0);

    MakeBitmapFont(16);
    const int32_t width = fonts.GetTextPixelWidth("Ole");
    EXPECT_GT(width, 0);
    // An unregistered face, or one in another case, keeps the previous font.
    EXPECT_FALSE(fonts.CreateBitmapFont("GTF_NONE", 40, false, false, false, 0));
    EXPECT_FALSE(fonts.CreateBitmapFont("gtf_sans", 40, false, false, false, 0));
    EXPECT_TRUE(fonts.HasBitmapFont());
    // A font of height 40 would measure wider than one of 16, so the equal width shows that the
    // failed calls left the old font in use.
    EXPECT_EQ(fonts.GetTextPixelWidth("Ole"), width);

    // 0xD1 is N with a tilde in Latin-1, as wide as a plain N. The widths agree only if the byte
    // is read as that character.
    EXPECT_EQ(fonts.GetTextPixelWidth("\xD1"), fonts.GetTextPixelWidth("N"));
    EXPECT_EQ(fonts.GetTextPixelWidth(nullptr), 0);
    // The height is that of the font's line, not of the glyphs, so empty text has it too.
    EXPECT_EQ(fonts.GetTextPixelHeight(""), fonts.GetTextPixelHeight("Ole"));
    EXPECT_TRUE(fonts.ReleaseBitmapFont());
    // A second release finds no font and says so with false.
    EXPECT_FALSE(fonts.ReleaseBitmapFont());
    EXPECT_EQ(fonts.GetTextPixelWidth("Ole"), 0);
}

TEST_F(FontManager, TextImagesTakeTheFillAndAlphaRule)
{
    MakeBitmapFont(20);
    struct Case {
        uint32_t foreground, background;
        bool fill;
        int backgroundAlpha;  // alpha of the pixels where no glyph is; −1: none expected
        uint8_t backgroundRed;
    };
    // Colours are 0xAARRGGBB. A pixel with the foreground's RGB takes the foreground's alpha, one
    // with the background's RGB takes the background's alpha, and one that matches neither becomes
    // 0xFF. In the last case the unfilled surface is black, which is not 0x102030, so the corner
    // gets 0xFF and not 0x40.
    const Case cases[] = {
        {0xFFFFFFFF, 0xC0000000, true, 0xC0, 0x00},   // the game's usual text
        {0x80D0D0D0, 0xFF204060, true, 0xFF, 0x20},   // see-through text on an opaque colour
        {0xFFFFFFFF, 0xC0000000, false, 0xC0, 0x00},  // unfilled: the surface's black is the background
        {0xFFFFFFFF, 0x40102030, false, 0xFF, 0x00},  // unfilled black matches neither colour
    };
    for (const Case& c : cases) {
        fonts.SetForegroundColor(c.foreground);
        fonts.SetBackgroundColor(c.background);
        GImage image;
        ASSERT_TRUE(image.Create(96, 32, 4, false));
        ASSERT_TRUE(fonts.RenderTextToImage("IIH", &image, c.fill, false, 5, 5));
        ASSERT_EQ(image.GetWidth(), 96);
        // Corner pixels are background; count ink pixels and edges.
        const Pixel corner = At(image, 0, 0);
        EXPECT_EQ(corner.a, c.backgroundAlpha) << std::hex << c.background;
        EXPECT_EQ(corner.r, c.backgroundRed);
        int ink = 0, edges = 0;
        for (int row = 0; row < 32; ++row) {
            for (int x = 0; x < 96; ++x) {
                const Pixel p = At(image, x, row);
                const uint32_t rgb = uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
                // Only RGB is compared, since alpha is the value under test: in the second case
                // ink is 0xD0D0D0 and must carry alpha 0x80.
                if (rgb == (c.foreground & 0xFFFFFF)) {
                    ++ink;
                    EXPECT_EQ(p.a, c.foreground >> 24);
                } else if (rgb != (c.background & 0xFFFFFF) && rgb != 0) {
                    // Glyph edges blend the two colours and so match neither. Black is kept out of
                    // this branch because it may be the untouched surface of an unfilled image.
                    ++edges;
                    EXPECT_EQ(p.a, 0xFF) << "edge pixels stay opaque";
                }
            }
        }
        EXPECT_GT(ink, 40) << std::hex << c.foreground;
    }
}

TEST_F(FontManager, TextImageSizesAndRowOrder)
{
    MakeBitmapFont(20);
    fonts.SetForegroundColor(0xFFFFFFFF);
    fonts.SetBackgroundColor(0xC0000000);
    struct Case {
        int width, height;  // the image's own size (0: the text's)
        bool powerOfTwo;
        int expectedWidth, expectedHeight;
    };
    const int32_t textWidth = fonts.GetTextPixelWidth("Toro");
    const int32_t textHeight = fonts.GetTextPixelHeight("Toro");
    // With powerOfTwo set, each side is rounded up to a power of two and limited to 1024: 300
    // becomes 512, 20 becomes 32, 1500 becomes 1024, and 64 stays. Without it the image keeps its
    // size, such as 37 × 13.
    const Case cases[] = {
        {300, 20, true, 512, 32},
        {1500, 20, true, 1024, 32},
        {64, 64, true, 64, 64},
        {0, 0, false, textWidth, textHeight},
        {37, 13, false, 37, 13},
    };
    for (const Case& c : cases) {
        GImage image;
        // A width of 0 leaves the image uncreated, so RenderTextToImage has to size it from the
        // text.
        if (c.width != 0) {
            ASSERT_TRUE(image.Create(c.width, c.height, 4, false));
        }
        ASSERT_TRUE(fonts.RenderTextToImage("Toro", &image, true, c.powerOfTwo, 0, 0)) << c.width;
        EXPECT_EQ(image.GetWidth(), c.expectedWidth);
        EXPECT_EQ(image.GetHeight(), c.expectedHeight);
        EXPECT_EQ(image.GetBytesPerPixel(), 4u);
    }

    // Text drawn at the top lands in the last rows: the first row is the bottom.
    GImage tall;
    ASSERT_TRUE(tall.Create(64, 128, 4, false));
    ASSERT_TRUE(fonts.RenderTextToImage("I", &tall, true, false, 2, 2));
    auto inkInRows = [&](int from, int to) {
        int n = 0;
        for (int row = from; row < to; ++row) {
            for (int x = 0; x < 64; ++x) {
                // Text is white on black here, so a full red byte marks ink.
                n += At(tall, x, row).r == 0xFF;
            }
        }
        return n;
    };
    // The text starts 2 pixels below the top of a 128-row image and is far shorter than 64 rows,
    // so all of its ink belongs in the upper half, rows 64 to 127.
    EXPECT_EQ(inkInRows(0, 64), 0);
    EXPECT_GT(inkInRows(64, 128), 20);

    // No window, no image, or nothing to draw on: failures.
    GImage image;
    // Empty text gives no width and the image has no size of its own, so there is nothing to draw
    // on.
    EXPECT_FALSE(fonts.RenderTextToImage("", &image, true, false, 0, 0));
    EXPECT_FALSE(fonts.RenderTextToImage("Toro", nullptr, true, false, 0, 0));
    GW32FontManager windowless;
    EXPECT_FALSE(windowless.RenderTextToImage("Toro", &image, true, false, 0, 0));
}

TEST_F(FontManager, CaretStandsAtItsCharacterAndBlinks)
{
    MakeBitmapFont(20);
    fonts.SetForegroundColor(0xFFD0D0D0);
    fonts.SetBackgroundColor(0xFF000080);
    fonts.SetCaretColor(0xFFFFFFFF);
    // Counts the opaque white pixels of one column. The text is 0xD0D0D0 and the background dark
    // blue, and no blend of those reaches white, so whatever is counted is caret.
    auto caretRows = [&](GImage& image, int column) {
        int n = 0;
        for (int row = 0; row < image.GetHeight(); ++row) {
            const Pixel p = At(image, column, row);
            n += p.r == 0xFF && p.g == 0xFF && p.b == 0xFF && p.a == 0xFF;
        }
        return n;
    };
    // The caret is 4 rows shorter than the line.
    const int32_t rows = fonts.GetTextPixelHeight("") - 4;

    fonts.SetCaretBlinkInterval(0);  // steady: on every image
    for (int32_t position : {0, 2, 4, 99}) {
        fonts.SetCaretPosition(position);
        GImage image;
        ASSERT_TRUE(image.Create(128, 32, 4, false));
        ASSERT_TRUE(fonts.RenderTextToImage("Ole!", &image, true, false, 5, 5));
        const std::string prefix = std::string("Ole!").substr(0, std::min(position, 4));
        // The caret stands after the first position characters, so its column is the text's left
        // edge, 5, plus their width. Position 99 is past the end and counts as 4. The checks below
        // expect it to be exactly two columns wide.
        const int column = 5 + fonts.GetTextPixelWidth(prefix.c_str());
        EXPECT_EQ(caretRows(image, column), rows) << position;
        EXPECT_EQ(caretRows(image, column + 1), rows) << position;
        EXPECT_EQ(caretRows(image, column + 2), 0) << position;
    }

    // Blinking: hidden at first; shown once more than the interval passed.
    GW32FontManager blinking;
    blinking.SetWindow(&window);
    blinking.SetClock(&clock);
    ASSERT_TRUE(blinking.AddFontFile(kFace, testkit::DejaVuSansPath().c_str()));
    ASSERT_TRUE(blinking.CreateBitmapFont(kFace, 20, false, false, false, 0));
    blinking.SetBackgroundColor(0xFF000080);
    blinking.SetCaretPosition(0);
    blinking.SetCaretBlinkInterval(10);
    clock.ms = 5000;
    // The clock restarts at each blink, so its next reading is 0 whatever passed.
    const int shownAfter[][2] = {{0, 0}, {10, 0}, {1, 1}, {5, 1}, {11, 0}, {11, 0}, {11, 1}};
    // Traced with the interval 10: 0 and then 10 are not more than 10, so the caret stays hidden;
    // 1 more makes 11 and shows it, restarting the clock. The next step of 5 reads as 0, so it
    // stays shown; 11 hides it and restarts again; the following 11 reads as 0, and the last 11
    // shows it.
    for (const auto& [advance, shown] : shownAfter) {
        clock.ms += advance;
        GImage image;
        ASSERT_TRUE(image.Create(64, 32, 4, false));
        ASSERT_TRUE(blinking.RenderTextToImage("x", &image, true, false, 5, 5));
        EXPECT_EQ(caretRows(image, 5) > 0, shown != 0) << "after +" << advance;
    }

    // A caret outside the image is clipped, not written past its end.
    fonts.SetCaretPosition(4);
    GImage narrow;
    // The caret's column after four characters lies beyond this image's 8 columns, and rendering
    // must still succeed.
    ASSERT_TRUE(narrow.Create(8, 8, 4, false));
    EXPECT_TRUE(fonts.RenderTextToImage("Ole!", &narrow, true, false, 5, 5));
}

TEST_F(FontManager, OutlineFontNeedsAGLContext)
{
    ASSERT_TRUE(fonts.AddFontFile(kFace, testkit::DejaVuSansPath().c_str()));
    testkit::DebugCapture debug;
    // This call fails for its unregistered face and the next one, with a registered face, for want
    // of a context, so the two refusals are checked apart.
    EXPECT_FALSE(fonts.CreateOutlineFont("GTF_NONE", 1, false, false, false, 0.1f));
    EXPECT_FALSE(fonts.CreateOutlineFont(kFace, 1, false, false, false, 0.1f));  // no current context here
    EXPECT_FALSE(fonts.HasOutlineFont());
    EXPECT_EQ(fonts.GetOutlineTextWidth("Ole"), 0.0f);
    EXPECT_FALSE(fonts.DrawText(0, 0, 0, "Ole", 0, 0, 0, 0));
    // Unlike ReleaseBitmapFont, this answers true even when there is no font to release.
    EXPECT_TRUE(fonts.ReleaseOutlineFont());
}

}  // namespace
