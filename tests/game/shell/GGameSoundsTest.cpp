// The game's sound table and its start-up steps: the 112 registrations with
// their gap and shared file, the ids with fixed users, the render made
// through the factory (none: nothing registered) and the volume rule.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "framework/GSoundManager.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameSounds.h"
#include "testkit/FakePlatform.h"

namespace {

// Gives a fixed base folder. No such folder is needed, because the tests register file names
// without opening the files.
class BaseSystem : public testkit::FakeSystem {
public:
    char* GetCurrentDirectory(char* buffer) override
    {
        std::strcpy(buffer, "C:\\Game");
        return buffer;
    }
};

// Searches the table in order and returns the file registered for an id, or an empty string when
// the id isn't in it. The check for the end of a run relies on that empty answer.
std::string FileOf(std::int32_t id)
{
    for (const GGameSoundRecord& r : GameSoundTable()) {
        if (r.id == id) {
            return r.file;
        }
    }
    return "";
}

TEST(GameSoundTable, HoldsTheRegistrationsInOrderWithTheirGap)
{
    const auto table = GameSoundTable();
    ASSERT_EQ(table.size(), 112u);
    std::set<std::int32_t> ids;
    for (const GGameSoundRecord& r : table) {
        // insert reports false in second when the id is already in the set, so a duplicate
        // registration fails here.
        EXPECT_TRUE(ids.insert(r.id).second) << std::hex << r.id;
        // The upper 16 bits of an id hold the category and the lower 16 the index within it:
        // 0x2002E is category 2, index 46.
        const std::int32_t category = r.id >> 16;
        // Clearing the lowest set bit leaves 0 only if there was no other: 4 & 3 is 0, but 6 & 5
        // is 4.
        EXPECT_EQ(category & (category - 1), 0) << "one category bit: " << std::hex << r.id;
        EXPECT_EQ(std::string(r.file).substr(0, 3), "SN_");
    }
    EXPECT_EQ(table.front().id, 0x10000);
    EXPECT_STREQ(table.front().file, "SN_INTERFACE_01.WAV");
    EXPECT_EQ(table.back().id, 0x400004);
    EXPECT_EQ(ids.count(0x2002E), 0u);  // category 2, index 46
    EXPECT_EQ(FileOf(0x20009), "SN_APPLAUSEDOWN_01.WAV");
    EXPECT_EQ(FileOf(0x2000D), "SN_APPLAUSEDOWN_05.WAV");
    EXPECT_EQ(FileOf(0x100000), "SN_CHANGETERCIO_01.WAV");
    // Two ids share one file, so ids are unique in the table but file names are not.
    EXPECT_EQ(FileOf(0x100001), "SN_CHANGETERCIO_01.WAV");
    EXPECT_EQ(FileOf(0x200001), "SN_HORSECRASH_03.WAV");

    const struct {
        std::int32_t id;
        const char* file;
    } fixed[] = {
        {GameSound::kWidget1, "SN_INTERFACE_01.WAV"},       {GameSound::kWidget2, "SN_INTERFACE_02.WAV"},
        {GameSound::kMenuMusic, "SN_INTERFACE_03.WAV"},     {GameSound::kScreenChange, "SN_INTERFACE_04.WAV"},
        {GameSound::kGameOverMusic, "SN_INTERFACE_05.WAV"}, {GameSound::kCogida, "SN_COGIDA_01.WAV"},
        {GameSound::kHawbell, "SN_HAWBELL_01.WAV"},         {GameSound::kHorseSnort, "SN_HORSESNORT_01.WAV"},
        {GameSound::kSchoolBanderillas, "SN_SCHOOL_BANDERILLAS.WAV"},
        {GameSound::kSchoolCapote, "SN_SCHOOL_CAPOTE.WAV"}, {GameSound::kSchoolEstoque, "SN_SCHOOL_ESTOQUE.WAV"},
        {GameSound::kSchoolMuleta, "SN_SCHOOL_MULETA.WAV"}, {GameSound::kSchoolVara, "SN_SCHOOL_VARA.WAV"},
    };
    for (const auto& f : fixed) {
        EXPECT_EQ(FileOf(f.id), f.file) << std::hex << f.id;
    }
    // Every run the audience, the torero and the band choose within is
    // registered whole, one stem per run.
    for (const GameSound::Run& run : {GameSound::kWhisper, GameSound::kApplauseDown, GameSound::kApplauseUp,
                                      GameSound::kShout, GameSound::kHissing, GameSound::kWaving,
                                      GameSound::kGoodPublic, GameSound::kBadPublic, GameSound::kOle, GameSound::kCite,
                                      GameSound::kChangeTercio, GameSound::kNotice, GameSound::kPasoDoble,
                                      GameSound::kHorseCrash}) {
        // The stem is the first file's name up to its last underscore: SN_APPLAUSEDOWN_01.WAV
        // gives SN_APPLAUSEDOWN.
        const std::string stem = FileOf(run.first).substr(0, FileOf(run.first).rfind('_'));
        for (std::int32_t k = 0; k < run.count; ++k) {
            // rfind with position 0 can match only at the start, so a result of 0 means that the
            // name begins with the stem.
            EXPECT_EQ(FileOf(run.first + k).rfind(stem, 0), 0u) << std::hex << run.first + k;
        }
        // The id just past the run must have another stem or no entry at all, which shows that
        // count isn't too small. The loop above shows that it isn't too large.
        EXPECT_NE(FileOf(run.first + run.count).rfind(stem, 0), 0u) << "run ends: " << std::hex << run.first;
    }
}

// The factory makes a render for mode 2 and none for mode 1. Sounds are registered only in the
// first case, while the volumes are applied in both.
TEST(GameSoundTable, StartUpRegistersThroughTheRenderAndAppliesTheVolumes)
{
    BaseSystem system;
    const GDataPath paths(system);
    testkit::Log log;
    testkit::FakeFactory factory(&log);
    testkit::FakeWindow window(&log);
    GSoundSettings settings;
    // Effects are off but keep a volume of 0.8, so a level of 0 below shows that the switch wins
    // over the volume.
    settings.fxOn = false;
    settings.fxVolume = 0.8f;
    settings.musicOn = true;
    settings.musicVolume = 0.3f;

    {
        GSoundManager manager;
        GSoundRender* render = LoadGameSounds(&factory, 2, &manager, &window, &paths, &settings);
        ASSERT_NE(render, nullptr);
        EXPECT_TRUE(manager.IsReady());
        for (const GGameSoundRecord& r : GameSoundTable()) {
            EXPECT_TRUE(manager.IsRegistered(r.id)) << r.file;
            EXPECT_EQ(manager.Buffer(r.id), nullptr);  // nothing is opened yet
        }
        EXPECT_FALSE(manager.IsRegistered(0x2002E));
        EXPECT_FLOAT_EQ(manager.Level1(), 0.0f);
        EXPECT_FLOAT_EQ(manager.Level2(), 0.3f);
        // Registered a second time: every id is taken.
        EXPECT_EQ(RegisterGameSounds(manager, paths), 0);
        manager.UnloadAll();
        EXPECT_EQ(RegisterGameSounds(manager, paths), 112);
        manager.UnloadAll();
        // The render goes back to the factory that made it, after the manager has let go of its
        // sounds.
        factory.DestroySoundRender(render);
    }
    {
        // A mode the factory makes no render for: silent, volumes still set.
        GSoundManager manager;
        EXPECT_EQ(LoadGameSounds(&factory, 1, &manager, &window, &paths, &settings), nullptr);
        EXPECT_FALSE(manager.IsRegistered(GameSound::kMenuMusic));
        EXPECT_FLOAT_EQ(manager.Level2(), 0.3f);
    }
}

// Each level equals its volume when its switch is on and 0 when it is off; effects set level 1 and
// music level 2.
TEST(GameSoundTable, TheVolumeRule)
{
    const struct {
        GSoundSettings settings;
        float level1, level2;
    } cases[] = {
        {{false, 0.8f, true, 0.3f}, 0.0f, 0.3f},
        {{true, 0.8f, false, 0.3f}, 0.8f, 0.0f},
        {{true, 1.0f, true, 0.0f}, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        GSoundManager manager;
        ApplySoundVolumes(&manager, &c.settings);
        EXPECT_FLOAT_EQ(manager.Level1(), c.level1);
        EXPECT_FLOAT_EQ(manager.Level2(), c.level2);
    }
    GSoundManager manager;
    ApplySoundVolumes(&manager, nullptr);  // no configuration: untouched
    // 0.5 is the level a new manager starts with, so this value shows that null settings changed
    // nothing.
    EXPECT_FLOAT_EQ(manager.Level1(), 0.5f);
    // A null manager must be accepted as well; there is no result to compare, only that the call
    // returns.
    ApplySoundVolumes(nullptr, &cases[0].settings);
}

}  // namespace
