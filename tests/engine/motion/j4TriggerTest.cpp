// The trigger: its output value's transition, the clips it switches in an
// animation manager, the key it follows, its file section and clones.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/motion/j4Clip.h"
#include "engine/motion/j4MotionNodeTypes.h"
#include "engine/motion/j4Trigger.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

constexpr std::uint32_t kState = 14;

class Triggers : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllNodeTypes();
        RegisterMotionNodeTypes();
        graph_ = NewNode<j4Graph>();
        manager_ = testkit::AddNode(*graph_, NewNode<j4AnimationManager>("manager"));
        // Four loaded clips.
        manager_->NumberClips = 4;
        manager_->NumberOutputs = 1;
        ASSERT_TRUE(manager_->ResetArrays());
        for (int i = 0; i < 4; ++i) {
            clips_[i] = testkit::AddNode(*graph_, NewNode<j4Clip>(("clip" + std::to_string(i)).c_str()));
            manager_->Clips->ClipArray[i].Assign(clips_[i]);
        }
        // The switch whose State the triggers pull.
        switch_ = testkit::AddNode(*graph_, NewNode<j4Trigger>("switch"));
        switch_->Type = 1;
        trigger_ = Connected("trigger", clips_[0], clips_[1]);
    }

    void TearDown() override { SetTriggerKeySource({}); }

    // A trigger of Type 1 switching on and off clips of the manager, its
    // State pulled from the switch.
    j4Trigger* Connected(const char* name, j4Clip* on, j4Clip* off)
    {
        j4Trigger* t = testkit::AddNode(*graph_, NewNode<j4Trigger>(name));
        t->Type = 1;
        t->AnimationManager.Assign(manager_);
        t->OnClip.Assign(on);
        t->OffClip.Assign(off);
        EXPECT_TRUE(t->Connect(switch_, kState, kState, 0, 0, 1.0f));
        return t;
    }

    bool Active(int clip) const { return manager_->ActiveArray[clip]; }

    Counted<j4Graph> graph_;
    j4AnimationManager* manager_ = nullptr;
    j4Clip* clips_[4] = {};
    j4Trigger* switch_ = nullptr;
    j4Trigger* trigger_ = nullptr;
};

TEST_F(Triggers, OutputValueMovesOverTheTransition)
{
    struct Case {
        const char* what;
        float on, off, interval;
        // OutputValue after each frame of 0.1 s: frame 1 turns the state on,
        // frame 8 off. A change shows from the frame after it.
        float expected[10];
    } cases[] = {
        {"rising by dt * 2, stopping at 1", 1, 0, 0.5f, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1, 1, 0.8f, 0.6f}},
        {"on below off: falling, within [0, 1]", 0, 1, 0.5f, {1, 0.8f, 0.6f, 0.4f, 0.2f, 0, 0, 0, 0.2f, 0.4f}},
        {"no interval: at once", 5, -5, 0, {5, 5, 5, 5, 5, 5, 5, -5, -5, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        j4Trigger* t = Connected(c.what, nullptr, nullptr);
        t->OnValue = c.on;
        t->OffValue = c.off;
        t->TransitionInterval = c.interval;
        t->UpdateTransition();
        t->OutputValue = c.off;
        switch_->State = false;
        for (int frame = 1; frame <= 10; ++frame) {
            if (frame == 1 || frame == 8) {
                switch_->State = frame == 1;
            }
            t->SetTime(0.1f * static_cast<float>(frame));
            EXPECT_NEAR(t->OutputValue, c.expected[frame - 1], 1e-5f) << "frame " << frame;
        }
    }
}

TEST_F(Triggers, ClipsSwitchOnTheFrameOfTheChange)
{
    // The first evaluation applies the clips of the present state.
    trigger_->SetTime(0.0f);
    EXPECT_FALSE(Active(0));
    EXPECT_TRUE(Active(1));

    switch_->State = true;
    trigger_->SetTime(0.1f);
    EXPECT_TRUE(trigger_->State);
    EXPECT_TRUE(Active(0));
    EXPECT_FALSE(Active(1));

    // Evaluated again at the same time, nothing changes.
    switch_->State = false;
    trigger_->SetTime(0.1f);
    EXPECT_TRUE(trigger_->State);
    EXPECT_TRUE(Active(0));

    trigger_->SetTime(0.2f);
    EXPECT_FALSE(Active(0));
    EXPECT_TRUE(Active(1));
}

TEST_F(Triggers, EachTriggerSwitchesItsOwnClips)
{
    // Without an on clip only the off clip is switched.
    j4Trigger* offOnly = Connected("offOnly", nullptr, clips_[2]);
    j4Trigger* other = Connected("other", clips_[3], nullptr);
    for (j4Trigger* t : {trigger_, offOnly, other}) {
        t->SetTime(0.0f);
    }
    EXPECT_TRUE(Active(1));
    EXPECT_TRUE(Active(2));
    EXPECT_FALSE(Active(3));

    switch_->State = true;
    for (j4Trigger* t : {trigger_, offOnly, other}) {
        t->SetTime(1.0f);
    }
    EXPECT_TRUE(Active(0));
    EXPECT_FALSE(Active(1));
    EXPECT_FALSE(Active(2));
    EXPECT_TRUE(Active(3));
}

TEST_F(Triggers, TypeZeroFollowsTheKey)
{
    Counted<j4Trigger> keyed = NewNode<j4Trigger>("keyed");
    keyed->AnimationManager.Assign(manager_);
    keyed->OnClip.Assign(clips_[2]);
    keyed->SetTime(0.0f);

    // No source: the key is not held.
    keyed->SetTime(0.1f);
    EXPECT_FALSE(keyed->State);

    std::string asked;
    bool held = true;
    SetTriggerKeySource([&](const char* key) {
        asked = key;
        return held;
    });
    keyed->SetTime(0.2f);
    EXPECT_EQ(asked, "1");
    EXPECT_TRUE(keyed->State);
    EXPECT_TRUE(Active(2));
    held = false;
    keyed->SetTime(0.3f);
    EXPECT_FALSE(keyed->State);
    EXPECT_FALSE(Active(2));

    // Type 1 ignores the key.
    held = true;
    trigger_->SetTime(0.5f);
    EXPECT_FALSE(trigger_->State);
    keyed->ReleaseReferences();
}

TEST_F(Triggers, FilesAndClones)
{
    trigger_->OnValue = 0.25f;
    trigger_->OffValue = 2.0f;
    trigger_->TransitionInterval = 0.5f;
    Counted<j4Graph> plain = NewNode<j4Graph>();
    // The trigger with plain stand-ins for the manager and clips, which
    // files name by id.
    j4Trigger* written = testkit::AddNode(*plain, NewNode<j4Trigger>("written"));
    j4Base* manager = testkit::AddNode(*plain, NewNode<j4Base>("manager"));
    j4Base* on = testkit::AddNode(*plain, NewNode<j4Base>("on"));
    plain->AddChild(written);
    written->Type = 3;
    written->OnValue = 0.25f;
    written->OffValue = 2.0f;
    written->TransitionInterval = 0.5f;
    written->AnimationManager.Assign(manager);
    written->OnClip.Assign(on);
    const std::string text = testkit::GraphAsText(*plain);
    EXPECT_NE(text.find("begin_section_TRIGGER_ATTRIBUTES\n  Type 3\n  OnValue 0.250000000000\n"
                        "  OffValue 2.000000000000\n  TransitionInterval 0.500000000000\n"
                        "  AnimationManager manager\n  OnClip on\n  OffClip NULL\nend_section\n"),
              std::string::npos);

    const testkit::TempDir dir;
    for (const char* extension : {".zna", ".znb"}) {
        SCOPED_TRACE(extension);
        const std::string first = dir.File(std::string("first") + extension);
        const std::string second = dir.File(std::string("second") + extension);
        ASSERT_TRUE(testkit::SaveGraph(*plain, first));
        Counted<j4Graph> once = testkit::LoadGraph(first);
        ASSERT_TRUE(once && testkit::SaveGraph(*once, second));
        Counted<j4Graph> twice = testkit::LoadGraph(second);
        ASSERT_TRUE(twice);
        EXPECT_EQ(testkit::GraphAsText(*twice), text);
        // The transition rate comes from the values read: (0.25 - 2) / 0.5.
        auto* read = static_cast<j4Trigger*>(twice->FindNode(NameToID("written")));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->OnClip.Get(), twice->FindNode(NameToID("on")));
        read->State = true;
        read->Type = 1;
        read->SetTime(0.1f);  // State was already on when first seen: no change
        Counted<j4Trigger> src = NewNode<j4Trigger>();
        src->Type = 1;
        ASSERT_TRUE(read->Connect(src.get(), kState, kState, 0, 0, 1.0f));
        read->SetTime(0.2f);  // pulled off: falls towards 2 from the next frame
        read->OutputValue = 0.25f;
        read->SetTime(0.3f);
        EXPECT_NEAR(read->OutputValue, 0.25f + 0.1f * 3.5f, 1e-5f);
        read->ReleaseReferences();
    }

    Counted<j4Trigger> copy(static_cast<j4Trigger*>(trigger_->Clone(nullptr)));
    EXPECT_STREQ(copy->GetTypeName(), "j4Trigger");
    EXPECT_EQ(copy->OnClip.Get(), clips_[0]);
    EXPECT_EQ(copy->AnimationManager.Get(), manager_);
    EXPECT_EQ(copy->TransitionInterval, 0.5f);
    copy->ReleaseReferences();
}

}  // namespace
