/*
 * Checks the small system services one by one: string resources, locale names, message boxes,
 * unique files, DOS file dates, argument splitting, process start, memory figures, text conversion
 * and the 15-bit random generator. The tests share no fixture; those that touch the disk make
 * their own entries under /tmp and remove them at the end. Message boxes and failures are observed
 * through scoped recorders, which act only while they are alive.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/rand15.h"
#include "platform/sys.h"
#include "testkit/DebugCapture.h"
#include "testkit/MessageBoxRecorder.h"

namespace {

using namespace plat;

TEST(Sys, StringTableByLanguage)
{
    struct Case {
        uint32_t language, id;
        bool found;
        const char* startsWith;
    };
    // Strings lie in blocks of 16 ids, so ids 1 to 6 share the first block and 16 begins the
    // second. An id inside an existing block counts as found even when its text is empty.
    const Case cases[] = {
        {3082, 1, true, "Error Message"},
        {3082, 2, true, "Insufficient memory.\n"},
        {3082, 3, true, "The version of DirectX"},
        {3082, 5, true, "It was not possible to initialise"},
        {3082, 6, true, ""},  // in the block, without text
        {2057, 1, true, "Error message"},
        {2057, 2, true, ""},
        {1036, 1, false, ""},  // no French block
        {1033, 2, false, ""},
        {3082, 16, false, ""},  // second block does not exist
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that the text is emptied when nothing is found, too.
        std::string text = "stale";
        EXPECT_EQ(LoadStringResource(c.language, c.id, text), c.found) << c.language << "/" << c.id;
        // rfind with position 0 looks only at the start, so this is a prefix test.
        EXPECT_EQ(text.rfind(c.startsWith, 0), 0u) << c.language << "/" << c.id << ": " << text;
        // An empty prefix matches any text, so rows that expect no text need this check of their
        // own.
        if (*c.startsWith == '\0') {
            EXPECT_TRUE(text.empty());
        }
    }
}

// The results are Windows primary language numbers: 9 English, 10 Spanish, 12 French. Territory,
// encoding and modifier are ignored, but the language code must match as a whole, so "eng" gives 0
// like the names without an entry.
TEST(Sys, LanguageOfLocaleNames)
{
    EXPECT_EQ(PrimaryLanguageOfLocale("en_US.UTF-8"), 9u);
    EXPECT_EQ(PrimaryLanguageOfLocale("en_GB"), 9u);
    EXPECT_EQ(PrimaryLanguageOfLocale("en"), 9u);
    EXPECT_EQ(PrimaryLanguageOfLocale("es_ES.UTF-8"), 10u);
    EXPECT_EQ(PrimaryLanguageOfLocale("es_MX"), 10u);
    EXPECT_EQ(PrimaryLanguageOfLocale("fr_CA@euro"), 12u);
    EXPECT_EQ(PrimaryLanguageOfLocale("C"), 0u);
    EXPECT_EQ(PrimaryLanguageOfLocale("POSIX"), 0u);
    EXPECT_EQ(PrimaryLanguageOfLocale("de_DE.UTF-8"), 0u);
    EXPECT_EQ(PrimaryLanguageOfLocale("eng"), 0u);
    EXPECT_EQ(PrimaryLanguageOfLocale(""), 0u);
}

// The recorder lives only in the inner block. After it, no back-end is installed and the box
// becomes a line of the form "Caption: Text" in the debug output.
TEST(Sys, MessageBoxesAreRecordedOrOnlyLogged)
{
    {
        testkit::MessageBoxRecorder boxes;
        ShowMessageBox({BoxIcon::Stop, "Caption", "Text", WindowId::None});
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].icon, BoxIcon::Stop);
        EXPECT_EQ(boxes.Boxes()[0].text, "Text");
    }
    testkit::DebugCapture debug;
    ShowMessageBox({BoxIcon::None, "Caption", "Text", WindowId::None});
    EXPECT_TRUE(debug.Contains("Caption: Text")) << "without a back-end nothing blocks";
}

TEST(Sys, UniqueFilesAreCreatedExclusively)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char folderTemplate[] = "/tmp/rirezi_sys_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        std::string path;
        ASSERT_TRUE(CreateUniqueFile(folder, "CAPSCR", ".TGA", path));
        EXPECT_EQ(path.rfind(folder + "/CAPSCR", 0), 0u);
        EXPECT_EQ(path.substr(path.size() - 4), ".TGA");
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << "the file exists once the name is handed out";
        names.insert(path);
    }
    // A set drops duplicates, so 20 entries prove that no name was handed out twice.
    EXPECT_EQ(names.size(), 20u);
    std::string path = "untouched";
    {
        testkit::DebugCapture debug;
        EXPECT_FALSE(CreateUniqueFile(folder + "/missing", "CAPSCR", ".TGA", path));
        EXPECT_TRUE(debug.Contains("Couldn't create"));
    }
    // On failure the output argument keeps its old value.
    EXPECT_EQ(path, "untouched");
    for (const std::string& name : names)
        unlink(name.c_str());
    // rmdir removes only an empty folder, so the files are unlinked first.
    rmdir(folder.c_str());
}

TEST(Sys, FileDatesInDosForm)
{
    // A marker value: a missing file must return false and leave it as it was.
    uint32_t out = 0xDEADBEEF;
    EXPECT_FALSE(GetFileDosDateTime("/nonexistent/file", out));
    EXPECT_EQ(out, 0xDEADBEEFu);

    char name[] = "/tmp/rirezi_date_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    // 2004-02-29 13:45:58 local time.
    tm when{};
    // tm counts years from 1900 and months from 0, so 104 and 1 mean February 2004.
    when.tm_year = 104;
    when.tm_mon = 1;
    when.tm_mday = 29;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 58;
    // Lets mktime work out whether daylight saving time applies on that date.
    when.tm_isdst = -1;
    const timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0);
    ASSERT_TRUE(GetFileDosDateTime(name, out));
    // The upper half is the date: years since 1980, month and day. 2004 gives 24, so the value is
    // 12288 + 64 + 29 = 12381.
    EXPECT_EQ(out >> 16, (24u << 9) | (2u << 5) | 29u);
    // The lower half is the time, with seconds stored in steps of two: 58 becomes 29, and the
    // value is 26624 + 1440 + 29 = 28093.
    EXPECT_EQ(out & 0xFFFF, (13u << 11) | (45u << 5) | 29u);
    unlink(name);
}

TEST(Sys, ArgumentsSplitWithoutAShell)
{
    EXPECT_EQ(SplitArguments(""), std::vector<std::string>{});
    // Runs of spaces separate once and leave no empty arguments.
    EXPECT_EQ(SplitArguments("  a  b "), (std::vector<std::string>{"a", "b"}));
    // Quotes keep the spaces together and are dropped themselves. Backslashes and the semicolon
    // are ordinary characters.
    EXPECT_EQ(SplitArguments("\"Data\\Help\\My File.CHM\" x;rm"),
              (std::vector<std::string>{"Data\\Help\\My File.CHM", "x;rm"}));
    // A quoted empty string is one empty argument, unlike the empty line above, which has none.
    EXPECT_EQ(SplitArguments("\"\""), std::vector<std::string>{""});
}

TEST(Sys, ProcessesStartAndReportFailure)
{
    // Names without a slash must be found through the search path. Both values of the last
    // argument are tried.
    EXPECT_TRUE(StartProcess("true", {}, true));
    EXPECT_TRUE(StartProcess("sh", {"-c", "exit 0"}, false));
    testkit::DebugCapture debug;
    // A program that does not exist must be reported to the caller as false, and so must an empty
    // name.
    EXPECT_FALSE(StartProcess("/nonexistent/program", {}, true));
    EXPECT_FALSE(StartProcess("", {}, true));
}

TEST(Sys, MemoryFiguresAreThere)
{
    // 64 MiB is only a lower bound for plausibility, since the real figures differ from machine to
    // machine.
    EXPECT_GT(TotalPhysicalMemory(), 64u << 20);
    EXPECT_GT(AvailableVirtualMemory(), 64u << 20);
}

TEST(Sys, TextForSdlIsUtf8)
{
    // 0xF3 is the same code in Unicode and takes two bytes. 0x80 is the euro sign in code page
    // 1252, U+20AC, and takes three, so copying the codes over unchanged would not do.
    EXPECT_EQ(Cp1252ToUtf8("Ver\xF3nica \x80"), "Ver\xC3\xB3nica \xE2\x82\xAC");
    EXPECT_EQ(Cp1252ToUtf8("\xD1"), "\xC3\x91");
}

TEST(Rand15, SameSequenceAsTheClassicGenerator)
{
    SeedRand15(1);
    // The sequence of seed * 214013 + 2531011 with bits 16 to 30 as the result. Seed 1 gives
    // 2745024, and shifted right by 16 that is 41.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(Rand15(), value);
    SeedRand15(1);
    EXPECT_EQ(Rand15(), 41) << "reseeding repeats the sequence";
    // The largest seed makes the 32-bit arithmetic overflow at once; the results must still stay
    // between 0 and kRand15Max.
    SeedRand15(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const int v = Rand15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRand15Max);
    }
}

TEST(Rand15, OwnGeneratorsKeepTheirOwnSequence)
{
    Rand15Generator own(1);
    SeedRand15(1);
    EXPECT_EQ(own.Next(), 41);
    EXPECT_EQ(Rand15(), 41) << "drawing from one generator leaves the other alone";
    // The second number of its own sequence, although the program's generator was drawn from in
    // between.
    EXPECT_EQ(own.Next(), 18467);
    own.Seed(1);
    EXPECT_EQ(own.Next(), 41);
    // Each call must return the same object and not a copy, or draws would not advance the shared
    // sequence.
    EXPECT_EQ(&ProgramRand15(), &ProgramRand15());
}

}  // namespace
