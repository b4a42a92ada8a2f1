/*
 * Runs RunProgramEntry from start to exit code against fakes for the system, the host and the
 * application. EntryApp, Kill and FakeHost write to g_log, so a test can compare the order of
 * events as one list. The globals set how EntryApp behaves, because it is created by a plain
 * function that takes no arguments. SetUp restores them before each test, and a test changes them
 * before its run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "framework/GApplication.h"
#include "framework/GProgramEntry.h"
#include "platform/msgqueue.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakePlatform.h"

namespace {

using testkit::Log;

// The program entry creates the application through a plain function, so
// the fakes report to one log for the test under way.
Log g_log;
bool g_initResult = true;
int g_quitAtTick = 1;
int g_quitCode = 0;

class EntryApp : public GApplication {
public:
    ~EntryApp() override { g_log.push_back("deleted"); }
    bool OnInit() override { return g_initResult; }
    // Posts the quit in the chosen tick only. The false it returns does not stop the loop: with
    // g_quitAtTick at 3, three ticks run, and it is the quit message that ends them.
    bool OnUpdate() override
    {
        ++ticks_;
        g_log.push_back("tick " + std::to_string(ticks_));
        if (ticks_ == g_quitAtTick) {
            // Something else waits too: the loop must still end at the quit.
            plat::PostQuitMessage(g_quitCode);
            plat::PostMessage(plat::WindowId::None, plat::WM_USER, 0, 0);
        }
        return false;
    }
    bool OnShutdown() override
    {
        g_log.push_back("shutdown");
        return true;
    }

private:
    int ticks_ = 0;
};

// RunProgramEntry takes over the object and deletes it, which the log shows as "deleted".
GApplication* MakeApp()
{
    g_log.push_back("created");
    return new EntryApp();
}

GApplication* MakeNothing()
{
    return nullptr;
}

void Kill(uint32_t value)
{
    g_log.push_back("kill " + std::to_string(value));
}

// Answers each probe from a flag that a test can clear. The library handle is the address of a
// member, so FindKillFunction can tell that it was given the handle from LoadKillLibrary.
class FakeHost : public GProgramHost {
public:
    bool ProbeVideo() override { return video; }
    bool ProbeInput() override { return input; }
    bool ProbeSound() override { return sound; }
    void* LoadKillLibrary() override { return library ? &libraryHandle : nullptr; }
    KillFunction FindKillFunction(void* lib) override { return lib == &libraryHandle && function ? &Kill : nullptr; }
    void FreeKillLibrary(void*) override { g_log.push_back("library freed"); }

    bool video = true, input = true, sound = true, library = true, function = true;
    int libraryHandle = 0;
};

class ProgramEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue outlives a single test, so a quit left in it could end the next test's loop
        // early.
        plat::ResetMessageQueue();
        g_log.clear();
        g_initResult = true;
        g_quitAtTick = 1;
        g_quitCode = 0;
    }
    void TearDown() override { plat::ResetMessageQueue(); }

    // Stands before factory_, which is given its address. What the factory's fakes report goes
    // here and not to g_log.
    testkit::Log log_;
    testkit::FakeFactory factory_{&log_};
    testkit::FakeSystem system_;
    FakeHost host_;
};

// One start of the program: what the probes answer, the memory in bytes, and the expected message
// box, exit code and debugger output. An empty debugLine means that the output is not checked.
struct StartCase {
    const char* what;
    bool video, input, sound;
    int32_t physical, virtualMemory;
    uint32_t box;  // 0: none
    int exitCode;
    const char* debugLine;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.what;
}

class ProgramStart : public ProgramEntry, public ::testing::WithParamInterface<StartCase> {};

// Amounts must stay below 2048 * MB, which would overflow int32_t; the largest case uses INT32_MAX
// instead.
constexpr int32_t MB = 1 << 20;

TEST_P(ProgramStart, ProbesAndMemoryDecideTheStart)
{
    const StartCase& c = GetParam();
    host_.video = c.video;
    host_.input = c.input;
    host_.sound = c.sound;
    system_.physicalBytes = c.physical;
    system_.virtualBytes = c.virtualMemory;
    testkit::DebugCapture debug;

    EXPECT_EQ(RunProgramEntry(system_, factory_, host_, &MakeApp), c.exitCode);
    if (c.box) {
        ASSERT_EQ(system_.boxes.size(), 1u);
        EXPECT_EQ(system_.boxes[0].icon, 1);
        EXPECT_EQ(system_.boxes[0].captionId, 1u);
        EXPECT_EQ(system_.boxes[0].textId, c.box);
        // Even "kill 31" is absent: the probes and memory checks come before the library is used.
        EXPECT_TRUE(g_log.empty()) << "nothing starts after a failed check";
    } else {
        EXPECT_TRUE(system_.boxes.empty());
        EXPECT_EQ(g_log.front(), "kill 31");
        EXPECT_EQ(g_log.back(), "library freed");
    }
    if (*c.debugLine) {
        EXPECT_TRUE(debug.Contains(c.debugLine)) << debug.Text();
    }
}

// The limit is 64 MB inclusive: 67108864 bytes start, one byte less of physical memory shows box
// 2. Only missing video stops the start; missing input or sound is just reported. In the last case
// both video and memory fail, and box 3 shows that video is checked first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStart,
    ::testing::Values(
        StartCase{"AllThere", true, true, true, 256 * MB, 256 * MB, 0, 0, ""},
        StartCase{"NoVideo", false, true, true, 256 * MB, 256 * MB, 3, 1, "Couldn't start video\r\n"},
        StartCase{"NoInputStillRuns", true, false, true, 256 * MB, 256 * MB, 0, 0, "Couldn't start input\r\n"},
        StartCase{"NoSoundStillRuns", true, true, false, 256 * MB, 256 * MB, 0, 0, "Couldn't start sound\r\n"},
        StartCase{"Exactly64MB", true, true, true, 64 * MB, 64 * MB, 0, 0, ""},
        StartCase{"Physical63MB", true, true, true, 64 * MB - 1, 256 * MB, 2, 1, ""},
        StartCase{"Virtual63MB", true, true, true, 256 * MB, 63 * MB, 2, 1, ""},
        StartCase{"MoreThan2GB", true, true, true, INT32_MAX, INT32_MAX, 0, 0, ""},
        StartCase{"NoVideoBeforeMemory", false, true, true, 1, 1, 3, 1, ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ProgramEntry, QuitEndsTheLoopInTheTurnItIsTaken)
{
    g_quitAtTick = 3;
    EXPECT_EQ(RunProgramEntry(system_, factory_, host_, &MakeApp), 0) << "a normal quit is success";
    // At the end the application is shut down and deleted before "kill 0", and the library is
    // freed last.
    EXPECT_EQ(g_log, (Log{"kill 31", "created", "tick 1", "tick 2", "tick 3", "shutdown", "deleted",
                          "kill 0", "library freed"}))
        << "the posted message is taken in a turn of its own, then the quit; no tick after it";
}

TEST_F(ProgramEntry, TheQuitMessageCarriesTheExitCode)
{
    g_quitCode = 7;
    EXPECT_EQ(RunProgramEntry(system_, factory_, host_, &MakeApp), 7);
}

TEST_F(ProgramEntry, FailedInitStillShutsDown)
{
    g_initResult = false;
    EXPECT_EQ(RunProgramEntry(system_, factory_, host_, &MakeApp), 1);
    ASSERT_EQ(system_.boxes.size(), 1u);
    EXPECT_EQ(system_.boxes[0].textId, 4u);
    // No tick runs after a failed OnInit, but OnShutdown is still called, so it must cope with an
    // application that was not fully set up.
    EXPECT_EQ(g_log, (Log{"kill 31", "created", "shutdown", "deleted", "kill 0", "library freed"}));
}

TEST_F(ProgramEntry, NoApplicationShowsBox2AndLeavesTheLibrary)
{
    EXPECT_EQ(RunProgramEntry(system_, factory_, host_, &MakeNothing), 1) << "no application is a failed start";
    ASSERT_EQ(system_.boxes.size(), 1u);
    EXPECT_EQ(system_.boxes[0].textId, 2u);
    // This early exit skips both "kill 0" and freeing the library.
    EXPECT_EQ(g_log, Log{"kill 31"});
}

TEST_F(ProgramEntry, LibraryWithoutItsFunctionIsNeitherCalledNorFreed)
{
    host_.function = false;
    EXPECT_EQ(RunProgramEntry(system_, factory_, host_, &MakeApp), 0);
    EXPECT_EQ(g_log, (Log{"created", "tick 1", "shutdown", "deleted"}));
    // Second run in the same test: without a library the result is the same as without its
    // function. SetUp does not run in between, so the log is cleared by hand.
    host_.library = false;
    g_log.clear();
    EXPECT_EQ(RunProgramEntry(system_, factory_, host_, &MakeApp), 0);
    EXPECT_EQ(g_log, (Log{"created", "tick 1", "shutdown", "deleted"}));
}

}  // namespace
