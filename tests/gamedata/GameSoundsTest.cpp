// The game's sound table registered with the sound manager on the null sink
// exactly as the game registers it: every sound loads, and the menu music
// plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/GSoundManager.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "gamedata/GameData.h"
#include "gamedata/SoundTable.h"
#include "testkit/NullAudio.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

constexpr plat::WindowId kWindow{9};

TEST(GameSounds, EverySoundOfTheTableLoadsAndTheMenuMusicPlays)
{
    testkit::NullAudio null;
    const testkit::TempDir dir;
    const gamedata::Family* sounds = gamedata::FindFamily("sounds");
    ASSERT_NE(sounds, nullptr);
    ASSERT_TRUE(gamedata::BuildFamily(*sounds, dir.Path(), tools::GameDataOptions()).ok);

    const std::vector<gamedata::SoundRecord> table = tools::GameTables().sounds;
    GW32DX8SoundRender render;
    {
        GSoundManager manager;
        ASSERT_TRUE(manager.AttachRenderer(&render, kWindow));
        for (const gamedata::SoundRecord& record : table) {
            // The game's own path form, resolved without regard to case.
            const std::string path = dir.Path().string() + "\\Sounds\\" + record.file;
            ASSERT_TRUE(manager.AddSound(static_cast<std::int32_t>(record.id), path.c_str(), false)) << record.file;
        }
        for (const gamedata::SoundRecord& record : table) {
            EXPECT_TRUE(manager.LoadSound(static_cast<std::int32_t>(record.id), false, false, 6)) << record.file;
        }
        ASSERT_TRUE(manager.PlaySound(0x10002, 1, 2));  // the menu music, looping
        const std::vector<std::int16_t> mixed = testkit::NullAudio::Pull(4096);
        EXPECT_TRUE(std::any_of(mixed.begin(), mixed.end(), [](std::int16_t s) { return std::abs(s) > 100; }));
        manager.StopAll();
    }
}

}  // namespace
