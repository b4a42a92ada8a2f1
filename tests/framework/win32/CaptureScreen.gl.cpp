#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/GApplication.h"
#include "framework/win32/GW32Window.h"
#include "platform/gl.h"
#include "testkit/HeadlessGL.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder of the test's own, so that captures written by other
// tests running at the same time are not counted.
struct OwnTempFolder {
    fs::path folder;
    std::string previous;
    bool hadPrevious = false;

    OwnTempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "capscrXXXXXX").string();
        folder = mkdtemp(pattern.data());
        if (const char* old = std::getenv("TMPDIR")) {
            previous = old;
            hadPrevious = true;
        }
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~OwnTempFolder()
    {
        if (hadPrevious) {
            setenv("TMPDIR", previous.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        fs::remove_all(folder);
    }
};

// The screenshots in the test's temporary folder.
std::set<fs::path> Captures(const OwnTempFolder& temp)
{
    std::set<fs::path> found;
    for (const auto& entry : fs::directory_iterator(temp.folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("CAPSCR", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".TGA") {
            found.insert(entry.path());
        }
    }
    return found;
}

// A window of the headless context's size: the capture reads the frame
// buffer of the current context over the window's size.
struct Picture {
    testkit::HeadlessContext context{8, 4};
    GW32Window window;

    Picture()
    {
        window.SetSize(8, 4);  // no window opens: the size is kept
        // Red everywhere, green over the two bottom-left pixels.
        plat::gl.Disable(GL_DITHER);
        plat::gl.ClearColor(1, 0, 0, 1);
        plat::gl.Clear(GL_COLOR_BUFFER_BIT);
        plat::gl.Enable(GL_SCISSOR_TEST);
        plat::gl.Scissor(0, 0, 2, 1);
        plat::gl.ClearColor(0, 1, 0, 1);
        plat::gl.Clear(GL_COLOR_BUFFER_BIT);
        plat::gl.Disable(GL_SCISSOR_TEST);
        plat::gl.Finish();
    }
};

TEST(CaptureScreen, WritesTheDrawnPictureAsATgaInTheTemporaryFolder)
{
    OwnTempFolder temp;
    Picture picture;
    ASSERT_TRUE(picture.context.Ok());
    const std::set<fs::path> before = Captures(temp);
    ASSERT_TRUE(CaptureScreen(&picture.window));
    std::vector<fs::path> made;
    for (const fs::path& path : Captures(temp)) {
        if (!before.count(path)) {
            made.push_back(path);
        }
    }
    ASSERT_EQ(made.size(), 1u);
    std::ifstream file(made[0], std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    fs::remove(made[0]);

    // An uncompressed true-colour TGA, 8 x 4, 32 bits with 8 of alpha,
    // rows from the bottom; pixels as blue, green, red, alpha.
    ASSERT_EQ(bytes.size(), 18u + 8 * 4 * 4);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 8);
    EXPECT_EQ(bytes[14] | bytes[15] << 8, 4);
    EXPECT_EQ(bytes[16], 32);
    EXPECT_EQ(bytes[17], 8);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool green = y == 0 && x < 2;
            const std::vector<int> expected = green ? std::vector<int>{0, 255, 0, 255} : std::vector<int>{0, 0, 255, 255};
            const unsigned char* p = &bytes[18 + (y * 8 + x) * 4];
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), expected) << "(" << x << ", " << y << ")";
        }
    }
}

TEST(CaptureScreen, WithoutAWindowOrAPictureNothingIsWritten)
{
    OwnTempFolder temp;
    Picture picture;
    ASSERT_TRUE(picture.context.Ok());
    const std::set<fs::path> before = Captures(temp);
    EXPECT_FALSE(CaptureScreen(nullptr));
    ASSERT_TRUE(plat::MakeCurrent(plat::GLDrawable::None, plat::GLContext::None));
    EXPECT_FALSE(CaptureScreen(&picture.window)) << "no context is current: no picture to read";
    EXPECT_EQ(Captures(temp), before);
}

}  // namespace
