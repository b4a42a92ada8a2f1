/*
 * Checks how the game's settings travel between memory and the file RIREZI.CFG, how player
 * profiles are listed and deleted, and how key names become input rules. The file tests share a
 * fixture whose data path leads into a temporary folder, so what one configuration object saves a
 * second, fresh one can load. The binding tests need no file: a configuration without a data path
 * keeps its built-in keys, builds its rules into a real input logic, and a fake keyboard then
 * shows which actions fire. Values that are refused matter throughout, because the earlier or
 * default value must survive them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <set>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/GInputLogic.h"
#include "game/records/GUserGameData.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeInputDevice.h"
#include "testkit/FakePlatform.h"
#include "testkit/TempDir.h"

namespace {

// Members are destroyed in reverse order, so the data path and the system go before the temporary
// folder they refer to.
class GameConfigTest : public ::testing::Test {
protected:
    GameConfigTest()
    {
        // The folder is set before the data path is built from the system, so the base lies inside
        // the temporary directory.
        system.folder = dir.Path().string() + "/";
        dataPath = std::make_unique<GDataPath>(system);
    }
    void WriteConfig(const std::string& text) { dir.Write("Data/RIREZI.CFG", text); }
    std::string ReadConfig() const
    {
        std::ifstream in(dir.File("Data/RIREZI.CFG"));
        EXPECT_TRUE(in.good());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testkit::TempDir dir;
    testkit::FakeSystem system;
    std::unique_ptr<GDataPath> dataPath;
};

TEST_F(GameConfigTest, DefaultsOfTheObjectAndOfTheFileDiffer)
{
    GGameConfig config(dataPath.get());
    EXPECT_FLOAT_EQ(config.GetFxVolume(), 0.7f);
    EXPECT_FALSE(config.AreBumpMapsOn());
    EXPECT_STREQ(config.GetKeyName(6), "ALT_LEFT");
    // Index 13 names no key and is answered with null, so callers must be ready for it.
    EXPECT_EQ(config.GetKeyName(13), nullptr);

    // Only KEY03 in the file: the other keys stay, the rest takes the file's
    // defaults (volumes 0.5, every feature on).
    WriteConfig("[GENERAL]\nKEY03=W\n");
    ASSERT_TRUE(config.Load());
    EXPECT_STREQ(config.GetKeyName(3), "W");
    EXPECT_STREQ(config.GetKeyName(0), "HOME");
    EXPECT_FLOAT_EQ(config.GetFxVolume(), 0.5f);
    EXPECT_FLOAT_EQ(config.GetMusicVolume(), 0.5f);
    EXPECT_TRUE(config.IsFxSoundOn());
    // Bump maps were off in the fresh object and come on by loading a file that does not mention
    // them: except for keys, a missing entry overwrites the value in memory.
    EXPECT_TRUE(config.AreBumpMapsOn());
    EXPECT_TRUE(config.IsBloodOn());
    EXPECT_EQ(config.GetScreenResolution(), 0);
}

TEST_F(GameConfigTest, MalformedValuesAreMended)
{
    struct Case {
        const char* line;
        std::int32_t resolution;
        bool fxOn;
        float fxVolume;
        const char* key0;
        bool blood;
    };
    const std::string longKey(40, 'A');
    // Resolutions outside the accepted range fall back to 0. FXSOUND holds a switch and a volume,
    // and the volume is brought into 0 to 1: 1e9 becomes 1, while -4 and nan become 0. The default
    // of 0.5 applies only when the entry is absent; "FXSOUND=1" is present without a volume and
    // gives 0. An unusable key name leaves HOME in place.
    const Case cases[] = {
        {"SCREENRESOLUTION=7", 0, true, 0.5f, "HOME", true},
        {"SCREENRESOLUTION=-1", 0, true, 0.5f, "HOME", true},
        {"SCREENRESOLUTION=3", 3, true, 0.5f, "HOME", true},
        {"FXSOUND=1,nan", 0, true, 0.0f, "HOME", true},
        {"FXSOUND=1,1e9", 0, true, 1.0f, "HOME", true},
        {"FXSOUND=1,-4", 0, true, 0.0f, "HOME", true},
        {"FXSOUND=1", 0, true, 0.0f, "HOME", true},  // no volume
        {"FXSOUND=yes", 0, false, 0.0f, "HOME", true},
        {"FXSOUND=0,0.25", 0, false, 0.25f, "HOME", true},
        {"KEY00=A,B", 0, true, 0.5f, "HOME", true},
        {"KEY00=B(X)", 0, true, 0.5f, "HOME", true},
        {"KEY00=", 0, true, 0.5f, "HOME", true},
        {"KEY00=NOSUCHKEY", 0, true, 0.5f, "HOME", true},
        {"KEY00=NOBUTTON", 0, true, 0.5f, "HOME", true},
        {"KEY00=RETURN", 0, true, 0.5f, "RETURN", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteConfig(std::string("[GENERAL]\n") + c.line + "\n[FEATURES]\nBLOOD=yes\n");
        // Every row needs a fresh object, because loading keeps the keys a file does not name; a
        // RETURN from one row would otherwise remain in the next.
        GGameConfig config(dataPath.get());
        testkit::DebugCapture capture;
        ASSERT_TRUE(config.Load());
        EXPECT_EQ(config.GetScreenResolution(), c.resolution);
        EXPECT_EQ(config.IsFxSoundOn(), c.fxOn);
        EXPECT_FLOAT_EQ(config.GetFxVolume(), c.fxVolume);
        EXPECT_STREQ(config.GetKeyName(0), c.key0);
        EXPECT_FALSE(config.IsBloodOn()) << "\"yes\" reads 0";
    }
    WriteConfig("[GENERAL]\nKEY05=" + longKey + "\n");
    GGameConfig config(dataPath.get());
    testkit::DebugCapture capture;
    config.Load();
    EXPECT_STREQ(config.GetKeyName(5), "PAGE_UP");
    // The forty-letter name is not just dropped in favour of PAGE_UP: the refusal is also reported
    // in the debug text.
    EXPECT_NE(capture.Text().find("no key name"), std::string::npos);
}

TEST_F(GameConfigTest, SaveAndLoadRoundTripInTheCLocaleWhateverTheUsersLocale)
{
    // A comma-decimal locale must not reach the file.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The text setlocale returns may be overwritten by the next call, so it is copied before the
    // locale changes.
    const std::string saved = previous ? previous : "C";
    // The French locale is tried only if the German one is not installed. When both fail the
    // current locale stays as it was.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");

    dir.Write("Data/RIREZI.INI", "");  // the data folder exists
    GGameConfig config(dataPath.get());
    config.SetSound(false, 0.333333f, true, 0.25f);
    config.SetScreenResolution(2);
    // The refused 4 must leave the 2 set just before, which the loaded object confirms further
    // down.
    EXPECT_FALSE(config.SetScreenResolution(4));
    config.SetGraphicsFeatures(false, true, false, true);
    config.SetGameFeatures(false, true, false);
    EXPECT_TRUE(config.SetKeyName(8, "SPACE"));
    EXPECT_FALSE(config.SetKeyName(9, "SPA:CE"));
    ASSERT_TRUE(config.Save());
    // Without a data path there is nowhere to write, and saving reports failure.
    GGameConfig nowhere(nullptr);
    EXPECT_FALSE(nowhere.Save());

    const std::string text = ReadConfig();
    // The comma also separates switch and volume. With a decimal comma this line would read
    // "FXSOUND=0,0,333333", and the volume would end at its first 0.
    EXPECT_NE(text.find("FXSOUND=0,0.333333"), std::string::npos) << text;
    EXPECT_NE(text.find("MUSICSOUND=1,0.250000"), std::string::npos) << text;

    GGameConfig loaded(dataPath.get());
    ASSERT_TRUE(loaded.Load());
    // The old locale returns only after loading, so both writing and reading have run under the
    // comma locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(loaded.GetScreenResolution(), 2);
    EXPECT_FALSE(loaded.IsFxSoundOn());
    EXPECT_FLOAT_EQ(loaded.GetFxVolume(), 0.333333f);
    EXPECT_FLOAT_EQ(loaded.GetMusicVolume(), 0.25f);
    EXPECT_FALSE(loaded.AreParticlesOn());
    EXPECT_TRUE(loaded.AreObjectShadowsOn());
    EXPECT_FALSE(loaded.AreBullringShadowsOn());
    EXPECT_TRUE(loaded.AreBumpMapsOn());
    EXPECT_FALSE(loaded.IsBloodOn());
    EXPECT_TRUE(loaded.IsLensFlareOn());
    EXPECT_FALSE(loaded.AreFootprintsOn());
    EXPECT_STREQ(loaded.GetKeyName(8), "SPACE");
    // The name with a colon was refused, so key 9 still has its default, which happens to be the
    // name given to key 8.
    EXPECT_STREQ(loaded.GetKeyName(9), "SPACE");
    if (!german)
        GTEST_LOG_(INFO) << "no comma-decimal locale installed; the round trip ran in the C locale";
}

TEST_F(GameConfigTest, ProfilesAreListedByAnyCaseAndDeletedWithTheirScoreFiles)
{
    for (const char* name : {"Ana", "Luis"}) {
        GUserGameData profile;
        ASSERT_TRUE(profile.Open(dataPath->GetBase(), name, false));
    }
    {
        GUserGameData career;  // a player of the career only: no NS file
        ASSERT_TRUE(career.Open(dataPath->GetBase(), "Rosa", true));
    }
    namespace fs = std::filesystem;
    const fs::path score = dir.Path() / "Score";
    // A lower-case extension shows that the listing does not depend on its case, even on a file
    // system that tells the two apart.
    fs::rename(score / "Luis.UGD", score / "Luis.ugd");
    fs::copy_file(score / "Ana.UGD", score / "Ana.Backup.UGD");
    dir.Write("Score/RT_Ana.STF", "x");
    dir.Write("Score/NS_Luis.STF", "damaged");
    dir.Write("Score/notes.txt", "x");
    // Names with sizes, such as "notes.txt 1", form the picture of the folder before listing. It
    // is sorted because directory iteration promises no order.
    std::vector<std::string> before;
    for (const auto& entry : fs::directory_iterator(score))
        before.push_back(entry.path().filename().string() + " " + std::to_string(fs::file_size(entry.path())));
    std::sort(before.begin(), before.end());

    GGameConfig config(dataPath.get());
    std::vector<std::string> names;
    for (GUserGameData* profile : config.ListUserProfiles())
        names.push_back(profile->GetName());
    std::sort(names.begin(), names.end());
    // Ana.Backup.UGD stands for Ana, a second time.
    EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Ana", "Luis", "Rosa"}));
    // Listing writes nothing: no score file for a mode a player never
    // played, a damaged one neither replaced nor set aside.
    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(score))
        after.push_back(entry.path().filename().string() + " " + std::to_string(fs::file_size(entry.path())));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);

    EXPECT_TRUE(config.DeleteUserProfile("Ana"));
    EXPECT_FALSE(fs::exists(score / "Ana.UGD"));
    EXPECT_FALSE(fs::exists(score / "RT_Ana.STF"));
    EXPECT_FALSE(fs::exists(score / "NS_Ana.STF"));
    EXPECT_TRUE(fs::exists(score / "Luis.ugd"));
    EXPECT_TRUE(config.DeleteUserProfile("Nobody")) << "missing files are no error";

    testkit::DebugCapture capture;
    // A profile name becomes part of file names, so an empty one, a parent folder, either kind of
    // slash and a control character are all refused.
    for (const char* bad : {"", "..", "..\\Data\\RIREZI", "a/b", "tab\there"})
        EXPECT_FALSE(config.DeleteUserProfile(bad)) << bad;
    // Seen from the Score folder, the name in the next call leads to this very file, so it has to
    // exist for its survival to mean anything.
    dir.Write("Data/RIREZI.CFG", "keep");
    EXPECT_FALSE(config.DeleteUserProfile("../Data/RIREZI.CFG"));
    EXPECT_TRUE(fs::exists(dir.Path() / "Data/RIREZI.CFG"));
}

// The torero's bindings on the real input logic, fed by a fake keyboard.
class BindingsTest : public ::testing::Test {
protected:
    struct Recorder : GObserver {
        void Notify(const GEvent& event) override
        {
            // The cast holds because the recorder observes only the input action event.
            fired.push_back(static_cast<const GInputLogicEvent&>(event).GetActionName());
        }
        std::vector<std::string> fired;
    };

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs with a deaf recorder.
        ASSERT_TRUE(logic.RegisterActionEvent());
        ASSERT_TRUE(recorder.Observe(kEventInputAction));
    }
    std::vector<std::string> Poll(std::set<std::string> held)
    {
        // The set describes the whole keyboard, not a change: keys left out are released. The
        // state carries over between calls, which is what tells a fresh press from a held key.
        for (const std::string& key : keys)
            keyboard.Hold(key, held.count(key) != 0);
        keyboard.Poll();
        // Clearing before the input is handed over limits the result to the actions of this one
        // poll.
        recorder.fired.clear();
        logic.OnInput(keyboard.GetData());
        return recorder.fired;
    }
    static bool Has(const std::vector<std::string>& fired, const std::string& action)
    {
        return std::find(fired.begin(), fired.end(), action) != fired.end();
    }

    // The keyboard is built from this list, so the list must be declared first, and a test can
    // hold only the keys named in it.
    std::vector<std::string> keys = {"HOME", "END", "ALT_LEFT", "SPACE", "A"};
    testkit::FakeInputDevice keyboard{"KEYBOARD", keys, {}};
    GInputLogic logic;
    Recorder recorder;
};

TEST_F(BindingsTest, RunFiresOnlyWithAWalkAndTheRunKey)
{
    GGameConfig config(nullptr);
    ASSERT_TRUE(config.BuildToreroKeyBindings(&logic));
    // The number covers the complete rule set, so adding or removing a binding means changing it
    // here.
    EXPECT_EQ(logic.Rules().size(), 51u);
    EXPECT_FALSE(config.BuildToreroKeyBindings(nullptr));

    // The run takes the walk's place.
    auto fired = Poll({"HOME", "ALT_LEFT"});
    EXPECT_TRUE(Has(fired, "T_RUN_FORWARD"));
    EXPECT_FALSE(Has(fired, "T_WALK_FORWARD"));
    fired = Poll({"HOME"});
    EXPECT_TRUE(Has(fired, "T_WALK_FORWARD"));
    EXPECT_FALSE(Has(fired, "T_RUN_FORWARD"));
    fired = Poll({"ALT_LEFT"});
    EXPECT_FALSE(Has(fired, "T_RUN_FORWARD")) << "no walk, no run";
    fired = Poll({"END", "ALT_LEFT"});
    EXPECT_TRUE(Has(fired, "T_RUN_BACKWARD"));
    EXPECT_FALSE(Has(fired, "T_RUN_FORWARD"));
}

TEST_F(BindingsTest, AKeyGivenTwoRolesBindsBoth)
{
    GGameConfig config(nullptr);
    // Key 8 is the look key, A by default, while SPACE already belongs to key 9, the cite. Setting
    // a name takes it from no other key, so SPACE now serves both.
    ASSERT_TRUE(config.SetKeyName(8, "SPACE"));
    ASSERT_TRUE(config.BuildToreroKeyBindings(&logic));
    // The press starts the look; holding it on cites as well.
    EXPECT_TRUE(Has(Poll({"SPACE"}), "T_MOVE_NECK_START"));
    const auto held = Poll({"SPACE"});
    EXPECT_TRUE(Has(held, "T_MOVE_NECK"));
    EXPECT_TRUE(Has(held, "T_CITE_START"));
    // Everything is released first so that A arrives as a new press, the one condition under which
    // the start of a look could fire.
    Poll({});
    EXPECT_FALSE(Has(Poll({"A"}), "T_MOVE_NECK_START")) << "A is no longer the look key";
}

}  // namespace

namespace {

// The options screen captures any device button for a key: the mouse's, the
// joystick's and the pad's are kept and saved like the keyboard's.
TEST_F(GameConfigTest, EveryDeviceButtonIsAKeyThatSurvivesSaveAndLoad)
{
    struct Case {
        const char* name;
        bool usable;
    };
    // Joystick buttons run from 0 to 31 and must be written plainly, with no leading zero or sign.
    // A device name alone is no key, and lower case does not match.
    const Case cases[] = {
        {"MOUSE_LEFT", true},  {"MOUSE_RIGHT", true},   {"MOUSE_MIDDLE", true}, {"JOYSTICK0", true},
        {"JOYSTICK31", true},  {"PSXPAD_CROSS", true},  {"PSXPAD_LEFT", true},  {"MOUSE", false},
        {"JOYSTICK", false},   {"JOYSTICK32", false},   {"JOYSTICK01", false},  {"JOYSTICK-1", false},
        {"PSXPAD_X", false},   {"mouse_left", false},
    };
    dir.Write("Data/RIREZI.INI", "");  // the data folder exists
    for (const Case& c : cases) {
        GGameConfig config(dataPath.get());
        testkit::DebugCapture capture;
        EXPECT_EQ(config.SetKeyName(3, c.name), c.usable) << c.name;
        ASSERT_TRUE(config.Save());
        GGameConfig loaded(dataPath.get());
        ASSERT_TRUE(loaded.Load());
        // A refused name leaves PAGE_DOWN on key 3, and that default makes the same trip through
        // the file.
        EXPECT_STREQ(loaded.GetKeyName(3), c.usable ? c.name : "PAGE_DOWN") << c.name;
    }
}

}  // namespace
