/*
 * Checks the localized strings, error box, memory figures, folders, dates, program start and quit
 * of GW32System, and that GW32PlatformFactory makes objects and takes them back. Error boxes go to
 * a recorder instead of the screen, and a derived system fixes the user's language, so the box
 * cases do not depend on the machine's settings.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "framework/win32/GW32PlatformFactory.h"
#include "framework/win32/GW32System.h"
#include "framework/GBaseTime.h"
#include "platform/window.h"
#include "testkit/MessageBoxRecorder.h"

namespace {

// ShowError asks for the language through the virtual GetUserLanguage, so overriding it is enough
// to pick the table.
class SystemIn : public GW32System {
public:
    explicit SystemIn(uint32_t language) : language_(language) {}
    uint32_t GetUserLanguage() override { return language_; }

private:
    uint32_t language_;
};

TEST(SystemServices, LocalizedStringsByLanguageCode)
{
    GW32System system;
    std::string text;
    EXPECT_TRUE(system.LoadLocalizedString(2, kLanguageSpanish, text));
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(text.rfind("Insufficient memory.", 0), 0u);
    EXPECT_TRUE(system.LoadLocalizedString(2, kLanguageOther, text));
    EXPECT_EQ(text.rfind("Insufficient memory.", 0), 0u);
    // English has a table but no text for string 2, which counts as success with an empty string;
    // French has no table, which counts as failure.
    EXPECT_TRUE(system.LoadLocalizedString(2, kLanguageEnglish, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(system.LoadLocalizedString(2, kLanguageFrench, text));
    EXPECT_FALSE(system.LoadLocalizedString(2, 1033, text)) << "taken as a Windows language id";
    // 3082 is accepted where 1033 is not, and gives the same caption as the Spanish table in the
    // box test below.
    EXPECT_TRUE(system.LoadLocalizedString(1, 3082, text));
    EXPECT_EQ(text, "Error Message");
}

TEST(SystemServices, UserLanguageCodes)
{
    // 9, 10 and 12 are the Windows primary language numbers of English, Spanish and French; the
    // other values tried, 0 included, map to kLanguageOther.
    EXPECT_EQ(GW32System::LanguageCodeOf(9), kLanguageEnglish);
    EXPECT_EQ(GW32System::LanguageCodeOf(10), kLanguageSpanish);
    EXPECT_EQ(GW32System::LanguageCodeOf(12), kLanguageFrench);
    EXPECT_EQ(GW32System::LanguageCodeOf(7), kLanguageOther);
    EXPECT_EQ(GW32System::LanguageCodeOf(0), kLanguageOther);
}

TEST(SystemServices, ErrorBoxReadsInEveryLanguage)
{
    // English has only its own caption, French no table at all: both fall
    // back to the Spanish table's texts instead of an empty or missing box.
    struct Case {
        uint32_t language;
        const char* caption;
    };
    const Case cases[] = {{kLanguageSpanish, "Error Message"},
                          {kLanguageEnglish, "Error message"},
                          {kLanguageFrench, "Error Message"},
                          {kLanguageOther, "Error Message"}};
    for (const Case& c : cases) {
        // A new recorder for each case, so that the count of one box covers this call alone.
        testkit::MessageBoxRecorder boxes;
        SystemIn system(c.language);
        const int cursorBefore = plat::CursorCounter();
        EXPECT_TRUE(system.ShowError(kIconStop, 1, 4));
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.language;
        EXPECT_EQ(boxes.Boxes()[0].icon, plat::BoxIcon::Stop);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
        EXPECT_EQ(boxes.Boxes()[0].text.rfind("It was not possible to load the application,", 0), 0u);
        EXPECT_EQ(plat::CursorCounter(), cursorBefore + 1) << "the cursor is shown one step";
        // Takes back the step ShowError left on the cursor counter, so the cases do not add up.
        plat::ShowCursor(false);
    }
    testkit::MessageBoxRecorder boxes;
    GW32System system;
    // Caption 1 exists but text 99 does not: the call fails without opening a box.
    EXPECT_FALSE(system.ShowError(kIconStop, 1, 99)) << "a string that exists in no table";
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(SystemServices, MemoryFiguresSaturate)
{
    GW32System system;
    // Counted in megabytes. A size too large for the return type has to stop at its maximum; one
    // that wrapped to a negative number would fail the lower bound.
    EXPECT_GE(system.GetTotalPhysicalMemory() / 1048576, 64);
    EXPECT_GE(system.GetAvailableVirtualMemory() / 1048576, 64) << "never negative on a large machine";
}

TEST(SystemServices, FoldersDatesAndPrograms)
{
    GW32System system;
    char buffer[kSystemBufferSize];
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Skipped when the working directory and its terminating zero would not fit into the buffer.
    if (std::string(cwd).size() < kSystemBufferSize) {
        EXPECT_EQ(system.GetCurrentDirectory(buffer), buffer);
        EXPECT_STREQ(buffer, cwd);
    }
    // 7 is a marker: a failed lookup must leave the caller's value untouched.
    uint32_t date = 7;
    EXPECT_FALSE(system.GetFileDate("/nonexistent", date));
    EXPECT_EQ(date, 7u);
    EXPECT_FALSE(system.GetFileDate(nullptr, date));

    GDateTime& now = system.GetDateTime();
    EXPECT_GE(now.year, 2024u);
    EXPECT_GE(now.month, 1u);
    EXPECT_LE(now.month, 12u);
    EXPECT_EQ(now.reserved, 0u);

    EXPECT_TRUE(system.RunProgram("sh", "-c \"exit 0\"", true));
    EXPECT_FALSE(system.RunProgram("/nonexistent/HH.EXE", "Data\\Help\\DODAZIRODA.CHM", true));

    // Emptied first, so that the message taken below is the one Quit posts; its wParam is the exit
    // code.
    plat::ResetMessageQueue();
    system.Quit();
    plat::Message m;
    ASSERT_TRUE(plat::PeekMessage(m, true));
    EXPECT_EQ(m.message, plat::WM_QUIT);
    EXPECT_EQ(m.wParam, 0u);
}

TEST(PlatformFactory, CreatesAndTakesBack)
{
    GW32PlatformFactory factory;
    // Of the kinds tried, only 2 yields a renderer; the others give null.
    EXPECT_EQ(factory.CreateSoundRender(0), nullptr);
    EXPECT_EQ(factory.CreateSoundRender(1), nullptr);
    EXPECT_EQ(factory.CreateSoundRender(3), nullptr);
    GSoundRender* render = factory.CreateSoundRender(2);
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(factory.DestroySoundRender(render));

    // Each Destroy call reports null as failure, so a caller can hand back what a failed Create
    // returned.
    EXPECT_FALSE(factory.DestroyWindow(nullptr));
    EXPECT_FALSE(factory.DestroyVideo(nullptr));
    EXPECT_FALSE(factory.DestroyBaseTime(nullptr));
    EXPECT_FALSE(factory.DestroyTimer(nullptr));
    EXPECT_FALSE(factory.DestroyInputDeviceManager(nullptr));
    EXPECT_FALSE(factory.DestroySoundRender(nullptr));
    EXPECT_FALSE(factory.DestroyFontManager(nullptr));

    // Closed window, video, clock, timer, devices, fonts: made and given back.
    EXPECT_TRUE(factory.DestroyWindow(factory.CreateWindow()));
    EXPECT_TRUE(factory.DestroyVideo(factory.CreateVideo()));
    GBaseTime* clock = factory.CreateBaseTime();
    EXPECT_EQ(clock->GetElapsed(), 0u);
    EXPECT_TRUE(factory.DestroyBaseTime(clock));
    EXPECT_TRUE(factory.DestroyTimer(factory.CreateTimer()));
    EXPECT_TRUE(factory.DestroyInputDeviceManager(factory.CreateInputDeviceManager()));
    EXPECT_TRUE(factory.DestroyFontManager(factory.CreateFontManager()));
}

}  // namespace
