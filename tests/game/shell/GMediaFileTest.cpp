// Messages about videos name the file with the platform's separator, as it
// is found on disk, never in the game's own "\" form.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/GMediaFile.h"
#include "platform/media.h"
#include "testkit/DebugCapture.h"
#include "testkit/TempDir.h"

namespace {

TEST(MediaMessages, AMissingOrDamagedVideoIsNamedWithSlashesAsOnDisk)
{
    testkit::TempDir dir;
    // On disk the folder is "videos"; the game asks for "Videos".
    dir.Write("Data/videos/Damaged.AVI", std::string(300, 'A'));
    const std::string base = dir.Path().string() + "\\Data\\Videos\\";
    struct Case {
        const char* file;
        bool (*play)(const std::string& path);
        const char* named;
    };
    const Case cases[] = {
        {"Intro.AVI", [](const std::string& path) { return PlayMediaFile(nullptr, nullptr, nullptr, path, false); },
         "/Data/videos/Intro.AVI"},
        {"Damaged.AVI", [](const std::string& path) { return plat::MediaPlayer::Open(path) != nullptr; },
         "/Data/videos/Damaged.AVI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testkit::DebugCapture debug;
        EXPECT_FALSE(c.play(base + c.file));
        EXPECT_TRUE(debug.Contains(dir.Path().string() + c.named)) << debug.Text();
        EXPECT_EQ(debug.Text().find('\\'), std::string::npos) << debug.Text();
    }
}

}  // namespace
