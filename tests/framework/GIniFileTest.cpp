/*
 * Feeds the same texts to GIniFile and GScriptFile and checks where the two agree and differ, then
 * tests GIniFile's lookups, limits and writing. GIniFile merges what it reads and puts it back on
 * disk by the end of its life, so tests close it in an inner scope before reading the file.
 * GScriptFile only reads: FindSection picks a section and NextEntry walks through its entries.
 */
#include "framework/GIniFile.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/GScriptFile.h"
#include "testkit/TempDir.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
struct Section {
    std::string name;
    Entries entries;
};

// One file content, read by both classes: a GIniFile shows what it read by
// writing it back; a GScriptFile by handing out its entries.
struct Case {
    std::string content;
    std::string iniWritten;
    std::vector<Section> script;
    std::string scriptCurrent;  // the section current after the parse
};

// Section names and keys are stored in capitals, values as written. Spaces around a name, key or
// value are cut, tabs are kept. Entries before the first section and lines without '=' are
// dropped, but "; note=1" counts as an entry. The classes differ on repeats: for K=1 then K=2,
// GIniFile keeps the last value and GScriptFile keeps both. When [A] returns with Y=3, GIniFile
// adds it to A, while GScriptFile makes A current again but does not keep Y.
const Case kCases[] = {
    {"[general]\r\nscreenResolution = 800x600 \r\n", "[GENERAL]\r\nSCREENRESOLUTION=800x600\r\n\r\n",
     {{"GENERAL", {{"SCREENRESOLUTION", "800x600"}}}}, "GENERAL"},
    {"[GENERAL]\r\nKEY=[A]\r\n", "[GENERAL]\r\n\r\n", {{"GENERAL", {}}}, "GENERAL"},
    {"[GENERAL]\r\nKEY=A=B\r\n", "[GENERAL]\r\nKEY=A=B\r\n\r\n", {{"GENERAL", {{"KEY", "A=B"}}}}, "GENERAL"},
    {"[GENERAL]\r\n=5\r\n", "[GENERAL]\r\n=5\r\n\r\n", {{"GENERAL", {{"", "5"}}}}, "GENERAL"},
    {"KEY=1\r\n[GENERAL]\r\n", "[GENERAL]\r\n\r\n", {{"GENERAL", {}}}, "GENERAL"},
    {"[A]\r\nX=1\r\n[B]\r\nX=2\r\n[A]\r\nY=3\r\n", "[A]\r\nX=1\r\nY=3\r\n\r\n[B]\r\nX=2\r\n\r\n",
     {{"A", {{"X", "1"}}}, {"B", {{"X", "2"}}}}, "A"},
    {"[GENERAL]\r\nK=1\r\nK=2\r\n", "[GENERAL]\r\nK=2\r\n\r\n", {{"GENERAL", {{"K", "1"}, {"K", "2"}}}}, "GENERAL"},
    // A last line without a line end is kept.
    {"[GENERAL]\r\nKEY=1", "[GENERAL]\r\nKEY=1\r\n\r\n", {{"GENERAL", {{"KEY", "1"}}}}, "GENERAL"},
    {"[A]\nk=v\n\n[B]\rk2=w", "[A]\r\nK=v\r\n\r\n[B]\r\nK2=w\r\n\r\n", {{"A", {{"K", "v"}}}, {"B", {{"K2", "w"}}}},
     "B"},
    {"[A]\r\nK =\tv\t \r\n; note=1\r\ncomment\r\n", "[A]\r\nK=\tv\t\r\n; NOTE=1\r\n\r\n",
     {{"A", {{"K", "\tv\t"}, {"; NOTE", "1"}}}}, "A"},
    {"  [ my section ]x \r\n[[A]\r\n]B[\r\n", "[MY SECTION X]\r\n\r\n", {{"MY SECTION X", {}}}, "MY SECTION X"},
};

TEST(IniFormat, GIniFileReadsAndWritesBack)
{
    testkit::TempDir dir;
    for (const Case& c : kCases) {
        // The second constructor argument is false, so the file may be written. Merely opening and
        // closing it puts the text into the stored form.
        const std::string path = dir.Write("test.ini", c.content);
        { GIniFile ini(path.c_str(), false); }
        EXPECT_EQ(testkit::ReadBytes(path), c.iniWritten) << c.content;
    }
}

TEST(IniFormat, GScriptFileHandsOutEntriesInFileOrder)
{
    testkit::TempDir dir;
    for (const Case& c : kCases) {
        const std::string path = dir.Write("test.scp", c.content);
        GScriptFile script(path.c_str());
        std::string key, value;
        // With no sections listed, the loops below would check nothing and the case would pass.
        ASSERT_FALSE(c.script.empty());
        // NextEntry starts with the section the parse left current.
        const Section* current = nullptr;
        for (const Section& s : c.script) {
            current = s.name == c.scriptCurrent ? &s : current;
        }
        ASSERT_NE(current, nullptr);
        if (!current->entries.empty()) {
            ASSERT_TRUE(script.NextEntry(key, value)) << c.content;
            EXPECT_EQ(key, current->entries.front().first) << c.content;
        }
        for (const Section& s : c.script) {
            // Starts again at the section's first entry. The NextEntry call above already took one
            // from the current section, yet the loop below must get the complete list.
            ASSERT_TRUE(script.FindSection(s.name)) << c.content;
            Entries got;
            while (script.NextEntry(key, value)) {
                got.emplace_back(key, value);
            }
            EXPECT_EQ(got, s.entries) << c.content << " [" << s.name << "]";
        }
        EXPECT_FALSE(script.FindSection("NONE"));
    }
}

TEST(GIniFile, LooksUpExactlyAndReadsTables)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("RIREZI.INI", "[GENERAL]\r\nFXSOUND=40\r\nMusicSound = 70\r\n");
    GIniFile ini(path.c_str(), true);
    std::string value = "untouched";
    // Stored names are in capitals and the lookup compares them exactly, so "General" is not
    // found. A failed lookup leaves the caller's string alone.
    EXPECT_FALSE(ini.GetValue("General", "FXSOUND", value));
    EXPECT_FALSE(ini.GetValue("GENERAL", "fxsound", value));
    EXPECT_FALSE(ini.GetValue("GENERAL", "NONE", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(ini.GetValue("GENERAL", "MUSICSOUND", value));
    EXPECT_EQ(value, "70");

    // Each row brings its own default. SCREENRESOLUTION is not in the file and keeps "640x480",
    // while the two others are overwritten.
    GIniRow rows[] = {{"SCREENRESOLUTION", "640x480"}, {"FXSOUND", "100"}, {"MUSICSOUND", "100"}};
    EXPECT_TRUE(ini.ReadSection("GENERAL", rows));
    EXPECT_STREQ(rows[0].value, "640x480");
    EXPECT_STREQ(rows[1].value, "40");
    EXPECT_STREQ(rows[2].value, "70");
    EXPECT_FALSE(ini.ReadSection("MISSING", rows));
    EXPECT_FALSE(ini.ReadSection("GENERAL", std::span<GIniRow>()));
}

TEST(GIniFile, ReadOnlyFilesAreNeverWritten)
{
    testkit::TempDir dir;
    const std::string content = "[general]\r\nkey=1\r\n";
    const std::string path = dir.Write("ro.ini", content);
    {
        GIniFile ini(path.c_str(), true);
        // The change stays in memory. The lower-case names in the file also survive, so not even
        // the conversion to capitals is written.
        ini.SetValue("GENERAL", "KEY", "2");
    }
    EXPECT_EQ(testkit::ReadBytes(path), content);
}

TEST(GIniFile, MissingFileIsCreatedAndRemovedWhenLeftEmpty)
{
    testkit::TempDir dir;
    const std::string path = dir.File("new.cfg");
    {
        // Creates the missing file although true asks for reading only. Nothing is set, so the
        // empty file is removed when the object goes.
        GIniFile ini(path.c_str(), true);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        GIniFile ini(path.c_str(), true);  // created, so writable
        EXPECT_TRUE(ini.SetValue("GENERAL", "KEY", "1"));
        EXPECT_TRUE(ini.SetValue("GENERAL", "KEY", "2"));
    }
    EXPECT_EQ(testkit::ReadBytes(path), "[GENERAL]\r\nKEY=2\r\n\r\n");
}

TEST(GIniFile, WritesLongLinesWholeAndRefusesOverlongTexts)
{
    testkit::TempDir dir;
    const std::string path = dir.Write("long.ini", "[OLD]\r\n" + std::string(1000, 'x') + "=y\r\n");
    // Both are at the limit of 255, which makes a line of 511 characters before its end. One
    // character more is refused, and K2 never reaches the file.
    const std::string key(255, 'K'), value(255, 'v');
    {
        GIniFile ini(path.c_str(), false);
        ini.ClearSections();  // the over-long key was not read anyway
        EXPECT_TRUE(ini.SetValue("S", key, value));
        EXPECT_FALSE(ini.SetValue("S", "K2", std::string(256, 'v')));
    }
    EXPECT_EQ(testkit::ReadBytes(path), "[S]\r\n" + key + "=" + value + "\r\n\r\n");
    GIniFile again(path.c_str(), true);
    std::string got;
    EXPECT_TRUE(again.GetValue("S", key, got));
    EXPECT_EQ(got, value);
}

}  // namespace
