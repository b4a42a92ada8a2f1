/*
 * Checks how button and cursor states change from poll to poll and how they are gathered by name.
 * A button takes one reading per poll; a data object holds copies of such states or points at the
 * originals, depending on its constructor flag. The last two tests join fake devices in one input
 * object, whose merged data points at the devices' own states. An observer records each input
 * event as text while it is being delivered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GInput.h"
#include "framework/GInputData.h"
#include "framework/GObserver.h"
#include "testkit/FakeInputDevice.h"

namespace {

struct ButtonReading {
    bool down;
    int32_t value;
    bool changed;
    uint32_t heldPolls;
    uint32_t releases;
    bool report;
};

// In the table the result is true on each poll with the button down and on the poll that releases
// it. An idle poll gives false.
TEST(GInputButton, UpdateRuleOverAPressHeldThreePollsThenReleased)
{
    GInputButton button("ESCAPE");
    const ButtonReading polls[] = {
        {false, 0, false, 0, 0, false},  // idle: nothing to report
        {true, 1, true, 1, 0, true},
        {true, 1, false, 2, 0, true},
        {true, 1, false, 3, 0, true},
        {false, 0, true, 3, 1, true},  // release: heldPolls kept, one release
        {false, 0, false, 3, 1, false},
        {true, 1, true, 1, 1, true},  // a new press starts counting again
    };
    int n = 0;
    for (const ButtonReading& p : polls) {
        SCOPED_TRACE(n++);
        EXPECT_EQ(button.SetPressed(p.down), p.report);
        EXPECT_EQ(button.value, p.value);
        EXPECT_EQ(button.changed, p.changed);
        EXPECT_EQ(button.heldPolls, p.heldPolls);
        EXPECT_EQ(button.releases, p.releases);
    }
}

TEST(GInputButton, HeldForNPollsCountsNAndOneReleaseOnTheReleasePollOnly)
{
    for (uint32_t n : {1u, 2u, 7u, 40u}) {
        GInputButton button("A");
        for (uint32_t i = 0; i < n; ++i)
            button.SetPressed(true);
        EXPECT_EQ(button.heldPolls, n);
        EXPECT_EQ(button.releases, 0u);
        button.SetPressed(false);
        // The second released poll is idle: it must add no release, so the count stays 1 for any
        // n.
        button.SetPressed(false);
        EXPECT_EQ(button.releases, 1u) << n;
        EXPECT_EQ(button.heldPolls, n);
    }
}

TEST(GInputData, ToStringListsButtonsThenCursorsInNameOrder)
{
    GInputData data(true);
    EXPECT_EQ(data.ToString(), "");

    GInputButton escape("ESCAPE");
    // Pressed before it is added, because this data object keeps copies and would miss a later
    // press.
    escape.SetPressed(true);
    GInputButton a("A");
    data.AddButton(&escape);
    // A goes in after ESCAPE but prints first, as the output follows names and not insertion
    // order.
    data.AddButton(&a);
    EXPECT_EQ(data.ToString(),
              "B(A,0,FALSE,0,0,0.000000,0.000000)B(ESCAPE,1,TRUE,1,0,0.000000,0.000000)");

    GInputCursor mouse("MOUSE");
    mouse.rawX = 320;
    mouse.rawY = 240;
    GInputCursor joystick("JOYSTICK");
    joystick.x = -0.25f;
    data.AddCursor(&mouse);
    data.AddCursor(&joystick);
    EXPECT_EQ(data.ToString(),
              "B(A,0,FALSE,0,0,0.000000,0.000000)B(ESCAPE,1,TRUE,1,0,0.000000,0.000000)"
              "C(JOYSTICK,-0.250000,0.000000,0.000000,0.000000,0.000000,0.000000)"
              "C(MOUSE,0.000000,0.000000,0.000000,320.000000,240.000000,0.000000)");
}

TEST(GInputData, OwningCopiesSharingPointsAndDuplicateNamesKeepTheFirst)
{
    GInputButton live("ESCAPE");
    GInputData owning(true);
    GInputData sharing(false);
    ASSERT_TRUE(owning.AddButton(&live));
    ASSERT_TRUE(sharing.AddButton(&live));
    // The press comes after both adds: the owning object's copy still reads 0, while the sharing
    // one hands back live itself.
    live.SetPressed(true);
    EXPECT_EQ(owning.FindButton("ESCAPE")->value, 0);
    EXPECT_EQ(sharing.FindButton("ESCAPE"), &live);

    GInputButton other("ESCAPE");
    EXPECT_FALSE(owning.AddButton(&other));
    EXPECT_FALSE(sharing.AddButton(&other));
    EXPECT_EQ(sharing.FindButton("ESCAPE"), &live);

    GInputCursor cursor("MOUSE");
    EXPECT_TRUE(owning.AddCursor(&cursor));
    EXPECT_FALSE(owning.AddCursor(&cursor));
}

TEST(GInputData, AnyButtonActiveAndResetOfEveryState)
{
    GInputData data(true);
    EXPECT_FALSE(data.AnyButtonActive());
    GInputButton b("A");
    data.AddButton(&b);
    EXPECT_FALSE(data.AnyButtonActive());

    GInputButton* a = data.FindButton("A");
    a->SetPressed(true);
    a->SetPressed(false);
    // Press, release, press leaves value 1, changed true, one held poll and one release, so the
    // reset below has something to clear in each of these fields.
    a->SetPressed(true);
    a->extra1 = 2.5f;
    EXPECT_TRUE(data.AnyButtonActive());

    // Devices create the joystick stick with scale 10 and the pad's with
    // 20; a reset gives each the scale of its name.
    for (const char* name : {"JOYSTICK", "PSXPAD_LEFT", "MOUSE"}) {
        GInputCursor c(name);
        // 10 matches none of the scales expected below (30, 20 and 1), so those checks can pass
        // only if Reset writes the scale.
        c.scale = 10.0f;
        c.x = 0.5f;
        c.rawZ = 3.0f;
        c.moved = true;
        data.AddCursor(&c);
    }
    data.Reset();
    EXPECT_FALSE(data.AnyButtonActive());
    EXPECT_EQ(a->ToString(), "A,0,FALSE,0,0,0.000000,0.000000");
    EXPECT_EQ(data.FindCursor("JOYSTICK")->scale, 30.0f);
    EXPECT_EQ(data.FindCursor("PSXPAD_LEFT")->scale, 20.0f);
    EXPECT_EQ(data.FindCursor("MOUSE")->scale, 1.0f);
    for (const auto& [name, c] : data.Cursors()) {
        EXPECT_EQ(c->ToString(), name + ",0.000000,0.000000,0.000000,0.000000,0.000000,0.000000");
        EXPECT_FALSE(c->moved);
    }
}

// Counts the input events and keeps what their data showed.
struct InputRecorder : GObserver {
    void Notify(const GEvent& event) override
    {
        const auto& input = static_cast<const GInputEvent&>(event);
        // Kept as text, since the merged data points at live states and the next poll would change
        // what a stored pointer shows.
        seen.push_back(input.GetData()->ToString());
    }
    std::vector<std::string> seen;
};

TEST(GInput, MergesDevicesKeepsTheFirstStateOfANameAndPollsEveryDevice)
{
    GInput input;
    ASSERT_TRUE(input.RegisterInputEvent());
    InputRecorder recorder;
    ASSERT_TRUE(recorder.Observe(kEventInput));

    testkit::FakeInputDevice keyboard("KEYBOARD", {"ESCAPE", "SHARED"});
    testkit::FakeInputDevice pad("PSXPAD", {"CROSS", "SHARED"});
    testkit::FakeInputDevice mouse("MOUSE", {}, {"MOUSE"});
    testkit::FakeInputDevice sameName("MOUSE", {"OTHER"});
    // The pad goes in first although it was created second: the order of AddDevice decides whose
    // SHARED the merged data uses.
    ASSERT_TRUE(input.AddDevice(&pad));
    ASSERT_TRUE(input.AddDevice(&keyboard));
    ASSERT_TRUE(input.AddDevice(&mouse));
    EXPECT_FALSE(input.AddDevice(&sameName));
    EXPECT_EQ(input.GetDevices().size(), 3u);

    GInputData* merged = input.GetInputData();
    // Comparing addresses shows that the merged data points at the pad's state and holds no copy.
    EXPECT_EQ(merged->FindButton("SHARED"), pad.GetData().FindButton("SHARED"));
    EXPECT_EQ(merged->FindButton("OTHER"), nullptr);

    // Nothing to report: every device is polled, no event.
    EXPECT_FALSE(input.Update());
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(keyboard.polls, 1);
    EXPECT_EQ(pad.polls, 1);
    EXPECT_EQ(mouse.polls, 1);

    // The second device's copy of SHARED changes, but the merged data
    // reads the first device's.
    keyboard.Hold("SHARED");
    // True although the merged SHARED still reads 0, since the keyboard itself had a change to
    // report.
    EXPECT_TRUE(input.Update());
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(keyboard.GetData().FindButton("SHARED")->value, 1);
    EXPECT_EQ(merged->FindButton("SHARED")->value, 0);

    // A frame in which only a cursor moved sends the event too.
    keyboard.Hold("SHARED", false);
    // This release poll is reported as well and sends the second event. After it the keyboard is
    // idle, so the third event can come only from the cursor.
    input.Update();
    mouse.Move("MOUSE", 0.5f, 0);
    EXPECT_TRUE(input.Update());
    EXPECT_EQ(recorder.seen.size(), 3u);
    EXPECT_NE(recorder.seen.back().find("C(MOUSE,0.500000"), std::string::npos);

    // Forgetting the devices leaves nothing that points at them.
    input.RemoveAllDevices();
    EXPECT_TRUE(input.GetDevices().empty());
    EXPECT_TRUE(merged->Buttons().empty());
    EXPECT_TRUE(merged->Cursors().empty());
    EXPECT_FALSE(input.Update());
}

TEST(GInput, ResetInputDataClearsTheDevicesStates)
{
    GInput input;
    testkit::FakeInputDevice keyboard("KEYBOARD", {"ESCAPE"});
    input.AddDevice(&keyboard);
    keyboard.Hold("ESCAPE");
    input.Update();
    EXPECT_TRUE(input.GetInputData()->AnyButtonActive());
    // The reset must reach the state held by the keyboard, whose heldPolls is 1 after the single
    // poll above.
    input.ResetInputData();
    EXPECT_FALSE(input.GetInputData()->AnyButtonActive());
    EXPECT_EQ(keyboard.GetData().FindButton("ESCAPE")->heldPolls, 0u);
}

}  // namespace
