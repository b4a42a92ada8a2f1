/*
 * Checks a sound bank that maps ids to file names and, once loaded, to buffers made by an attached
 * renderer. Until one is attached, requests are refused or do nothing. After that a sound is
 * registered, loaded at once, later or on a thread, then played, stopped and unloaded, while
 * one-shot plays go to the renderer without a buffer of the bank. A recording renderer logs the
 * calls, so their order and arguments can be compared.
 */
#include "framework/GSoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GSoundData.h"
#include "testkit/RecordingSoundRender.h"

namespace {

constexpr plat::WindowId kWindow{3};

using FakeRender = testkit::RecordingSoundRender;
using FakeBuffer = testkit::RecordingSoundRender::Buffer;

TEST(GSoundManager, DoesNothingUntilARendererIsAttached)
{
    FakeRender render;
    GSoundManager m;
    EXPECT_FALSE(m.AddSound(1, "a.wav", false));
    EXPECT_FALSE(m.LoadSound(1, false, false, 6));
    EXPECT_FALSE(m.PlaySound(1, 0, 1));
    EXPECT_FALSE(m.PlayOneShot(1, 1, 0));
    EXPECT_FALSE(m.IsPlaying(1));
    m.StopSound(1);
    m.StopAll();
    m.UnloadSound(1);
    m.UnloadAll();
    EXPECT_EQ(render.created.load(), 0);
    EXPECT_TRUE(render.oneShots.empty());

    EXPECT_FALSE(m.AttachRenderer(nullptr, kWindow));
    GSoundManager failing;
    render.initOk = false;
    EXPECT_FALSE(failing.AttachRenderer(&render, kWindow));
    EXPECT_FALSE(failing.IsReady());
    render.initOk = true;
    EXPECT_FALSE(failing.AttachRenderer(&render, kWindow));  // once only, even after a failure

    FakeRender first, second;
    GSoundManager ok;
    EXPECT_TRUE(ok.AttachRenderer(&first, kWindow));
    EXPECT_EQ(first.initWindow, kWindow);
    EXPECT_FALSE(ok.AttachRenderer(&second, kWindow));
    ASSERT_TRUE(ok.AddSound(1, "a.wav", true));
    EXPECT_EQ(first.created.load(), 1);  // the first render stays
    EXPECT_EQ(second.created.load(), 0);
}

// Starts each test with a renderer attached. render_ is declared before m_, so it is destroyed
// after the manager that uses it.
class SoundBank : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_.AttachRenderer(&render_, kWindow)); }
    // The cast holds because this renderer made the buffers; an id without a buffer gives null.
    FakeBuffer* Buffer(std::int32_t id) { return static_cast<FakeBuffer*>(m_.Buffer(id)); }

    FakeRender render_;
    GSoundManager m_;
};

TEST_F(SoundBank, RegistersOnceAndLoadsWithTheMaskAsked)
{
    EXPECT_TRUE(m_.AddSound(0x20009, "Data\\Sounds\\SN_APPLAUSEDOWN_01.WAV", false));
    EXPECT_FALSE(m_.AddSound(0x20009, "Data\\Sounds\\OTHER.WAV", false));
    EXPECT_EQ(render_.created.load(), 0);  // registering opens nothing

    // The first flag asks for streaming and the second for loading on a thread.
    EXPECT_TRUE(m_.LoadSound(0x20009, true, false, 2 | 8));
    EXPECT_EQ(render_.lastMask.load(), 10u);
    EXPECT_TRUE(render_.lastStreamed.load());
    ASSERT_TRUE(Buffer(0x20009));
    EXPECT_TRUE(m_.PlaySound(0x20009, 0, 0));
    EXPECT_EQ(render_.log.calls.back(), "play Data\\Sounds\\SN_APPLAUSEDOWN_01.WAV 0");  // the first file name
    EXPECT_TRUE(m_.LoadSound(0x20009, false, false, 6));  // loaded already: nothing new
    EXPECT_EQ(render_.created.load(), 1);

    EXPECT_TRUE(m_.AddSound(5, "now.wav", true));  // loaded at once, whole, volume and pan
    EXPECT_EQ(render_.lastMask.load(), 6u);
    EXPECT_FALSE(render_.lastStreamed.load());
    // With immediate loading the result is that of the load, so false here does not mean that the
    // id is still free.
    EXPECT_FALSE(m_.AddSound(6, "missing.wav", true));
    EXPECT_TRUE(m_.IsRegistered(6));  // registered all the same, without a buffer
    EXPECT_FALSE(m_.LoadSound(6, false, false, 6));
    EXPECT_FALSE(m_.LoadSound(7, false, false, 6));  // not registered

    const std::string longName(256, 'x');
    EXPECT_FALSE(m_.AddSound(8, longName.c_str(), false));
    EXPECT_FALSE(m_.IsRegistered(8));
}

TEST_F(SoundBank, LoadsOnAThreadWholeWhateverIsAsked)
{
    ASSERT_TRUE(m_.AddSound(1, "bg.wav", false));
    EXPECT_TRUE(m_.LoadSound(1, true, true, 6));
    EXPECT_TRUE(m_.LoadSound(1, false, false, 6));  // waits for the loader, then finds the buffer
    EXPECT_EQ(render_.created.load(), 1);
    EXPECT_FALSE(render_.lastStreamed.load());
    ASSERT_TRUE(Buffer(1));

    ASSERT_TRUE(m_.AddSound(2, "missing.wav", false));
    EXPECT_TRUE(m_.LoadSound(2, false, true, 6));  // the failure shows later: still no buffer
    m_.UnloadSound(2);
    EXPECT_FALSE(m_.PlaySound(2, 0, 0));
}

TEST_F(SoundBank, PlaysWithTheLevelOfItsClassAndNeverRestartsAPlayingSound)
{
    ASSERT_TRUE(m_.AddSound(1, "a.wav", true));
    FakeBuffer* b = Buffer(1);
    m_.SetLevel1(0.8f);
    m_.SetLevel2(0.3f);
    // Set by hand, so that class 0, which leaves the volume alone, has a known value to keep.
    b->volume = 0.9f;

    struct Case {
        int volumeClass;
        float volume;
    };
    // Class 0 has to come first, since the later rows overwrite 0.9. Class 7 takes the same level
    // as class 2.
    for (const Case& c : {Case{0, 0.9f}, Case{1, 0.8f}, Case{2, 0.3f}, Case{7, 0.3f}}) {
        SCOPED_TRACE(c.volumeClass);
        // A sound already playing is not started again, so each row stops it first; the log is
        // cleared afterwards to leave just the play call.
        b->Stop();
        render_.log.calls.clear();
        EXPECT_TRUE(m_.PlaySound(1, 3, c.volumeClass));
        EXPECT_EQ(b->volume, c.volume);
        EXPECT_EQ(render_.log.calls, std::vector<std::string>{"play a.wav 3"});
    }
    render_.log.calls.clear();
    EXPECT_TRUE(m_.PlaySound(1, 1, 1));  // playing: only the volume changes
    EXPECT_EQ(b->volume, 0.8f);
    EXPECT_TRUE(render_.log.calls.empty());
    EXPECT_TRUE(m_.IsPlaying(1));
    m_.StopSound(1);
    EXPECT_FALSE(m_.IsPlaying(1));
    EXPECT_FALSE(m_.PlaySound(2, 0, 0));  // no such id
}

TEST_F(SoundBank, FireAndForgetPlaysGoToTheRenderAtTheClassLevel)
{
    ASSERT_TRUE(m_.AddSound(1, "ole.wav", false));
    m_.SetLevel1(0.7f);
    m_.SetLevel2(0.2f);
    // The result is false even for plays that reach the renderer, so success has to be read from
    // oneShots.
    EXPECT_FALSE(m_.PlayOneShot(1, 1, 99));
    EXPECT_FALSE(m_.PlayOneShot(1, 1, 0));  // twice: two copies
    EXPECT_FALSE(m_.PlayOneShot(1, 2, 0));
    EXPECT_FALSE(m_.PlayOneShot(1, 0, 0));
    EXPECT_FALSE(m_.PlayOneShot(2, 1, 0));
    ASSERT_EQ(render_.oneShots.size(), 4u);
    // Volumes follow the class in call order: level 1 twice, level 2, then 0.5 for class 0.
    const float volumes[] = {0.7f, 0.7f, 0.2f, 0.5f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(render_.oneShots[i].file, "ole.wav");
        EXPECT_EQ(render_.oneShots[i].volume, volumes[i]);
        EXPECT_FALSE(render_.oneShots[i].loop);
    }
    EXPECT_EQ(Buffer(1), nullptr);  // the record is untouched
}

TEST_F(SoundBank, UnloadKeepsTheIdAndUnloadAllForgetsEverything)
{
    // Added as 3, 1, 2, so the id order seen in the log cannot come from the order of adding.
    // Sound 2 is never loaded and leaves no stop or delete entry.
    ASSERT_TRUE(m_.AddSound(3, "c.wav", true));
    ASSERT_TRUE(m_.AddSound(1, "a.wav", true));
    ASSERT_TRUE(m_.AddSound(2, "b.wav", false));
    m_.PlaySound(1, 2, 0);
    m_.PlaySound(3, 2, 0);
    render_.log.calls.clear();
    m_.StopAll();
    EXPECT_EQ(render_.log.calls, (std::vector<std::string>{"stop a.wav", "stop c.wav"}));  // id order

    m_.UnloadSound(1);
    EXPECT_TRUE(m_.IsRegistered(1));
    EXPECT_FALSE(m_.PlaySound(1, 0, 0));
    // The file name outlives the unload, so the id can be loaded again without another AddSound.
    EXPECT_TRUE(m_.LoadSound(1, false, false, 6));
    EXPECT_TRUE(m_.PlaySound(1, 0, 0));

    render_.log.calls.clear();
    m_.UnloadAll();
    EXPECT_EQ(render_.log.calls, (std::vector<std::string>{"delete a.wav", "delete c.wav"}));
    for (std::int32_t id : {1, 2, 3}) {
        EXPECT_FALSE(m_.IsRegistered(id));
    }
    // The ids are free again and accept a new file name.
    EXPECT_TRUE(m_.AddSound(1, "again.wav", false));
}

}  // namespace
