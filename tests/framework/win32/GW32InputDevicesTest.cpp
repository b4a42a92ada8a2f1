/*
 * Runs the input device manager and its keyboard, mouse and joystick against a fake backend and a
 * fake window. Most tests set the fake's state first, since Init makes the devices from what it
 * finds there, then change keys or motion, poll, and read the result by name from the data that
 * the manager's input merges from its devices. Devices are polled singly where their own return
 * value matters, or together through the manager. One test carries the polls on into rule
 * evaluation, and the last checks the key table on its own.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/GInputLogic.h"
#include "framework/win32/GW32DXInputJoystick.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "framework/win32/GW32KeyTable.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/FakePlatform.h"

namespace {

// The fakes' log outlives the fakes that write to it.
struct LogHolder {
    testkit::Log log;
};

// A window with a handle, which the keyboard and the mouse need.
class HandleWindow : private LogHolder, public testkit::FakeWindow {
public:
    // LogHolder is the first base, so log is already constructed when its address goes to
    // FakeWindow, and it is destroyed after FakeWindow. A member of this class would be
    // constructed too late.
    HandleWindow() : testkit::FakeWindow(&log) {}
    plat::WindowId GetHandle() override { return handle; }
    plat::WindowId handle = static_cast<plat::WindowId>(7);
};

// Members are destroyed in reverse order, so the manager goes first, while the fake backend and
// the window it was given still exist. Keep it declared last.
class InputDevicesTest : public ::testing::Test {
protected:
    GInputData& Merged() { return *manager.GetInput()->GetInputData(); }
    // Throws on an unknown name, so the failure names the missing button instead of dereferencing
    // null. Cursor() has no such check and needs a cursor that is registered.
    GInputButton& Button(const std::string& name)
    {
        GInputButton* b = Merged().FindButton(name);
        if (!b)
            throw std::runtime_error("no button " + name);
        return *b;
    }
    GInputCursor& Cursor(const std::string& name) { return *Merged().FindCursor(name); }

    testkit::FakeInputBackend fake;
    HandleWindow window;
    GW32InputDeviceManager manager;
};

TEST_F(InputDevicesTest, InitCreatesKeyboardMouseAndFirstJoystick)
{
    // Must precede Init, which is where the joystick is looked for.
    fake.AttachJoystick(12);
    ASSERT_TRUE(manager.Init(&window));
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_EQ(manager.GetDeviceMode(), 1);

    // The joystick keeps the empty name, so it comes first.
    std::vector<std::string> names;
    for (const auto& [name, device] : manager.GetInput()->GetDevices())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"", "KEYBOARD", "MOUSE"}));
    EXPECT_EQ(manager.GetDevices().size(), 3u);

    const GInputDevice& keyboard = *manager.GetDevices().at("KEYBOARD");
    // The count catches extra buttons, the lookup below catches missing ones.
    EXPECT_EQ(keyboard.GetData().Buttons().size(), 106u);
    for (const GW32KeyName& key : kW32KeyTable)
        EXPECT_NE(keyboard.GetData().FindButton(key.name), nullptr) << key.name;
    EXPECT_EQ(keyboard.ToString(), "KEYBOARD:ENABLED");

    const GInputDevice& joystick = *manager.GetDevices().at("");
    EXPECT_EQ(joystick.GetData().Buttons().size(), 12u);
    // Joystick buttons are numbered from 0, so the last of 12 is JOYSTICK11.
    EXPECT_NE(Merged().FindButton("JOYSTICK11"), nullptr);
    EXPECT_EQ(Merged().FindButton("JOYSTICK12"), nullptr);
    EXPECT_EQ(Cursor("JOYSTICK").scale, 10.0f);
    EXPECT_EQ(Cursor("MOUSE").scale, 1.0f);
    // The axis range asked of the backend. It explains the values in the centring test, where a
    // raw 200 reads as 200 / 1000 = 0.2.
    EXPECT_EQ(fake.rangeMin, -1000);
    EXPECT_EQ(fake.rangeMax, 1000);
    for (const char* b : {"MOUSE_LEFT", "MOUSE_RIGHT", "MOUSE_MIDDLE"})
        EXPECT_NE(Merged().FindButton(b), nullptr);

    // Initialised: a second call changes nothing.
    EXPECT_TRUE(manager.Init(&window));
    EXPECT_EQ(manager.GetDevices().size(), 3u);
}

// Init succeeds as soon as one device could be made, and a device that fails leaves the others
// alone. The "No input device" message is expected exactly when the set of devices is empty.
TEST_F(InputDevicesTest, DevicesThatCannotBeMadeAreAbsent)
{
    struct Case {
        const char* what;
        // Captureless generic lambdas convert to this pointer type, which also fixes what their
        // auto parameters are. A lambda with captures would not convert.
        void (*setUp)(testkit::FakeInputBackend&, HandleWindow&);
        std::set<std::string> devices;
    };
    const Case cases[] = {
        {"keyboard fails", [](auto& f, auto&) { f.failKeyboard = true; }, {"MOUSE"}},
        {"mouse fails", [](auto& f, auto&) { f.failMouse = true; }, {"KEYBOARD"}},
        {"no window handle",
         [](auto& f, auto& w) {
             // The joystick is attached as well, to show that it is made without a window handle
             // while the other two devices are not.
             w.handle = plat::WindowId::None;
             f.AttachJoystick(2);
         },
         {""}},
        {"joystick without range", [](auto& f, auto&) { f.AttachJoystick(2), f.failAxisRange = true; }, {"KEYBOARD", "MOUSE"}},
        {"joystick without count", [](auto& f, auto&) { f.AttachJoystick(2), f.failButtonCount = true; }, {"KEYBOARD", "MOUSE"}},
        {"nothing acquires", [](auto& f, auto&) { f.AttachJoystick(2), f.failAcquire = true; }, {}},
    };
    for (const Case& c : cases) {
        // Fresh objects for each case, so that a failure flag set by one does not reach the next.
        testkit::FakeInputBackend localFake;
        HandleWindow localWindow;
        c.setUp(localFake, localWindow);
        GW32InputDeviceManager local;
        // Has to exist before Init, which writes the message looked for below.
        testkit::DebugCapture debug;
        EXPECT_EQ(local.Init(&localWindow), !c.devices.empty()) << c.what;
        std::set<std::string> names;
        for (const auto& [name, device] : local.GetDevices())
            names.insert(name);
        EXPECT_EQ(names, c.devices) << c.what;
        EXPECT_EQ(debug.Contains("No input device"), c.devices.empty()) << c.what;
    }
}

// A failed start leaves the manager uninitialised, so there is nothing to release and a later Init
// does the whole work. It then finds two devices, because no joystick is attached.
TEST_F(InputDevicesTest, InitFailingToStartInputTriesAgainLater)
{
    fake.failStart = true;
    testkit::DebugCapture debug;
    EXPECT_FALSE(manager.Init(&window));
    EXPECT_FALSE(manager.IsInitialised());
    EXPECT_TRUE(debug.Contains("Couldn't start input"));
    EXPECT_FALSE(manager.ReleaseDevices());

    fake.failStart = false;
    EXPECT_TRUE(manager.Init(&window));
    EXPECT_EQ(manager.GetDevices().size(), 2u);
}

// Poll returns true while a key is held and once more for the release. With nothing held and
// nothing changed it returns false.
TEST_F(InputDevicesTest, KeyboardReadsKeysByPosition)
{
    ASSERT_TRUE(manager.Init(&window));
    GInputDevice& keyboard = *manager.GetDevices().at("KEYBOARD");
    EXPECT_FALSE(keyboard.Poll());

    fake.SetKey(0, true);  // code 0 is never read
    EXPECT_FALSE(keyboard.Poll());
    EXPECT_EQ(Button("NOBUTTON").value, 0);

    // Spanish names sit on the key positions.
    fake.SetButton("\xD1", true);
    // The button's name is the single byte 0xD1, and it sits at the position that the key codes
    // call SEMICOLON. A held key is stored as 0x80.
    EXPECT_EQ(fake.keys[plat::dik::SEMICOLON], 0x80);
    fake.SetButton("SHIFT_LEFT", true);
    EXPECT_TRUE(keyboard.Poll());
    EXPECT_EQ(Button("\xD1").value, 1);
    EXPECT_EQ(Button("SHIFT_LEFT").value, 1);
    EXPECT_EQ(Button("SHIFT_RIGHT").value, 0);

    // Held over N polls, then released.
    fake.SetButton("\xD1", false);
    fake.SetButton("SHIFT_LEFT", false);
    // Uses up the two releases, so that the loop starts with no change pending.
    keyboard.Poll();
    for (int n = 1; n <= 5; ++n) {
        fake.SetButton("F12", true);
        EXPECT_TRUE(keyboard.Poll());
        // heldPolls counts polls, not time: the first poll that sees the key down gives 1, the
        // fifth gives 5.
        EXPECT_EQ(Button("F12").heldPolls, static_cast<uint32_t>(n));
    }
    fake.SetButton("F12", false);
    EXPECT_TRUE(keyboard.Poll());  // the change is reported
    EXPECT_FALSE(keyboard.Poll());
    EXPECT_EQ(Button("F12").releases, 1u);
    // The release does not clear the count; it still tells how long the last press lasted.
    EXPECT_EQ(Button("F12").heldPolls, 5u);
}

// Setting the manager inactive gives up all three devices. Polls then read nothing and return
// false, and buttons keep the values they had, even when the real keys change meanwhile.
TEST_F(InputDevicesTest, DeactivationStopsReadingAndKeepsStates)
{
    fake.AttachJoystick(2);
    ASSERT_TRUE(manager.Init(&window));
    GInputDevice& keyboard = *manager.GetDevices().at("KEYBOARD");
    fake.SetButton("ESCAPE", true);
    fake.SetButton("JOYSTICK1", true);
    manager.Poll();

    manager.SetActive(false);
    EXPECT_FALSE(fake.keyboardAcquired || fake.mouseAcquired || fake.joystickAcquired);
    EXPECT_EQ(keyboard.ToString(), "KEYBOARD:DISABLED");
    // Changes made while inactive, which must not show until the manager is active again.
    fake.SetButton("ESCAPE", false);
    fake.SetButton("JOYSTICK1", false);
    fake.MoveCursor("MOUSE", 5, 5);
    EXPECT_FALSE(manager.Poll());
    EXPECT_EQ(Button("ESCAPE").value, 1);
    EXPECT_EQ(Button("JOYSTICK1").value, 1);

    manager.SetActive(true);
    EXPECT_TRUE(fake.keyboardAcquired && fake.mouseAcquired && fake.joystickAcquired);
    // The first poll after reactivation sees ESCAPE up while its stored value is still 1, so it
    // reports a normal release and counts it.
    EXPECT_TRUE(manager.Poll());
    EXPECT_EQ(Button("ESCAPE").value, 0);
    EXPECT_EQ(Button("ESCAPE").releases, 1u);
    EXPECT_EQ(Button("JOYSTICK1").value, 0);
}

// A device that loses its input acquires again within the failing poll but returns false and
// leaves its data untouched. The new state arrives with the next poll.
TEST_F(InputDevicesTest, AFailedReadKeepsTheStatesAndAcquiresAgain)
{
    ASSERT_TRUE(manager.Init(&window));
    GInputDevice& keyboard = *manager.GetDevices().at("KEYBOARD");
    GInputDevice& mouse = *manager.GetDevices().at("MOUSE");
    fake.SetButton("A", true);
    keyboard.Poll();

    const int acquires = fake.acquireCalls;
    // One failed read for the keyboard and one for the mouse, hence the two extra acquire calls
    // expected below.
    fake.lostReads = 2;
    fake.SetButton("A", false);
    fake.SetButton("MOUSE_LEFT", true);
    EXPECT_FALSE(keyboard.Poll());
    EXPECT_FALSE(mouse.Poll());
    EXPECT_EQ(fake.acquireCalls, acquires + 2);
    EXPECT_EQ(Button("A").value, 1);
    // A failed read does not count as a poll with the key held.
    EXPECT_EQ(Button("A").heldPolls, 1u);
    EXPECT_EQ(Button("MOUSE_LEFT").value, 0);

    EXPECT_TRUE(keyboard.Poll());
    EXPECT_EQ(Button("A").value, 0);
    EXPECT_TRUE(mouse.Poll());
    EXPECT_EQ(Button("MOUSE_LEFT").value, 1);
}

TEST_F(InputDevicesTest, MouseMotionWheelPositionAndButtons)
{
    ASSERT_TRUE(manager.Init(&window));
    GInputDevice& mouse = *manager.GetDevices().at("MOUSE");
    fake.cursorX = 320;
    fake.cursorY = 240;
    EXPECT_TRUE(mouse.Poll());  // reports with nothing moved or pressed
    // Later polls update this cursor in place, so the reference is taken once and read after each
    // of them.
    GInputCursor& cursor = Cursor("MOUSE");
    EXPECT_FALSE(cursor.moved);
    EXPECT_EQ(cursor.ToString(), "MOUSE,0.000000,0.000000,0.000000,320.000000,240.000000,0.000000");

    // Motion adds up between polls. The wheel's 120 + 120 arrives unscaled as z = 240, while x and
    // y are scaled: 64 / 640 = 0.1 and -48 / 480 = -0.1.
    fake.MoveCursor("MOUSE", 64, -48, 120);
    fake.MoveCursor("MOUSE", 0, 0, 120);
    fake.SetButton("MOUSE_RIGHT", true);
    fake.cursorX = 400;
    EXPECT_TRUE(mouse.Poll());
    EXPECT_TRUE(cursor.moved);
    EXPECT_FLOAT_EQ(cursor.x, 0.1f);
    EXPECT_FLOAT_EQ(cursor.y, -0.1f);
    EXPECT_EQ(cursor.z, 240.0f);
    // rawX follows the pointer position of the window system, not the motion, so it is 400
    // although the motion was 64.
    EXPECT_EQ(cursor.rawX, 400.0f);
    EXPECT_EQ(Button("MOUSE_RIGHT").value, 1);
    EXPECT_EQ(Button("MOUSE_LEFT").value, 0);
    EXPECT_EQ(Button("MOUSE_MIDDLE").value, 0);

    // Motion is used up; an unknown pointer position keeps the last one.
    fake.cursorKnown = false;
    EXPECT_TRUE(mouse.Poll());
    EXPECT_FALSE(cursor.moved);
    EXPECT_EQ(cursor.x, 0.0f);
    EXPECT_EQ(cursor.rawX, 400.0f);
}

TEST_F(InputDevicesTest, JoystickCentringButtonsAndScale)
{
    fake.AttachJoystick(40);  // only 32 can be read
    ASSERT_TRUE(manager.Init(&window));
    // The joystick is listed under the empty name; the cast gives access to GetButtonCount().
    auto& joystick = static_cast<GW32DXInputJoystick&>(*manager.GetDevices().at(""));
    EXPECT_EQ(joystick.GetButtonCount(), 32);
    EXPECT_NE(Merged().FindButton("JOYSTICK31"), nullptr);
    EXPECT_EQ(Merged().FindButton("JOYSTICK32"), nullptr);

    struct Case {
        int32_t x, y;
        bool button3;
        float cx, cy;
        bool report;
    };
    // The rows run in order on one joystick and build on each other. An axis pair is centred only
    // when both values are below 200 in size: {-1000, 50} has x outside the zone, so y is kept as
    // 50 / 1000 = 0.05, whereas {10, 10} reads as 0, 0.
    const Case cases[] = {
        {0, 0, false, 0, 0, false},
        {199, -199, false, 0, 0, false},   // inside the centre zone
        {200, 0, false, 0.2f, 0, true},
        {0, -1000, false, 0, -1.0f, true},
        {-1000, 50, false, -1.0f, 0.05f, true},
        {10, 10, true, 0, 0, true},        // centred, but a button is read and reported
        {10, 10, true, 0, 0, true},
        {10, 10, false, 0, 0, true},       // its release
        {10, 10, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        fake.MoveCursor("JOYSTICK", c.x, c.y);
        fake.SetButton("JOYSTICK3", c.button3);
        EXPECT_EQ(joystick.Poll(), c.report) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(Cursor("JOYSTICK").x, c.cx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(Cursor("JOYSTICK").y, c.cy) << c.x << "," << c.y;
        EXPECT_EQ(Button("JOYSTICK3").value, c.button3 ? 1 : 0);
    }
    // The two rows with the button down; the release row neither adds to the count nor clears it.
    EXPECT_EQ(Button("JOYSTICK3").heldPolls, 2u);

    // Created with scale 10; a reset gives the name's default, 30.
    manager.GetInput()->ResetInputData();
    EXPECT_EQ(Cursor("JOYSTICK").scale, 30.0f);
}

// Releasing empties three places: the manager's devices, the input's devices and the merged
// buttons and cursors. A second release finds nothing and returns false.
TEST_F(InputDevicesTest, ReleasedDevicesAreNoLongerListed)
{
    ASSERT_TRUE(manager.Init(&window));
    EXPECT_TRUE(manager.ReleaseDevices());
    EXPECT_FALSE(manager.IsInitialised());
    EXPECT_TRUE(manager.GetDevices().empty());
    EXPECT_TRUE(manager.GetInput()->GetDevices().empty());
    EXPECT_TRUE(Merged().Buttons().empty());
    EXPECT_TRUE(Merged().Cursors().empty());
    EXPECT_FALSE(manager.Poll());
    EXPECT_FALSE(manager.ReleaseDevices());
    manager.SetActive(false);  // not initialised: nothing to do

    // The registration was withdrawn, so the manager can start again.
    EXPECT_TRUE(manager.Init(&window));
    EXPECT_EQ(manager.GetDevices().size(), 2u);
}

// Action names of each evaluation.
struct ActionLog : GObserver {
    // The static_cast does not check the event's type, so register this observer only for
    // kEventInputAction, as the test below does.
    void Notify(const GEvent& event) override
    {
        const std::string& name = static_cast<const GInputLogicEvent&>(event).GetActionName();
        // Names are joined by spaces, so two actions fired by one poll would give "A B" and fail
        // the comparison with a single name.
        fired += (fired.empty() ? "" : " ") + name;
    }
    // Returns the names and empties the string in one step, so each script step sees only its own
    // actions.
    std::string Take() { return std::exchange(fired, std::string()); }
    std::string fired;
};

TEST_F(InputDevicesTest, ScriptedKeyboardPollsFireActions)
{
    ASSERT_TRUE(manager.Init(&window));
    // Declared before logic, so it is destroyed after it; the fake clock is given its address.
    testkit::Log log;
    GInputLogic logic;
    logic.SetClock(new testkit::FakeBaseTime(&log, "clock"));
    ASSERT_TRUE(logic.ListenToInput());
    ASSERT_TRUE(logic.RegisterActionEvent());
    ActionLog actions;
    ASSERT_TRUE(actions.Observe(kEventInputAction));

    // AddRule returns 0 on success. The trailing TRUE limits a rule to the poll in which the
    // button changes: ESCAPE held for two steps fires once, while UP without it fires on both.
    ASSERT_EQ(logic.AddRule("BF_EXIT", "NOACTION,FALSE:B(ESCAPE,1,TRUE)"), 0);
    ASSERT_EQ(logic.AddRule("T_WALK_FORWARD", "NOACTION,FALSE:B(UP,1)"), 0);
    // Builds on T_WALK_FORWARD: with UP and SHIFT_LEFT held only the run fires, not the walk as
    // well.
    ASSERT_EQ(logic.AddRule("T_RUN_FORWARD", "T_WALK_FORWARD,TRUE:B(SHIFT_LEFT,1)"), 0);
    // Fires when UP goes from 1 to 0. In the first step UP is also 0 but has not changed, so
    // nothing fires there.
    ASSERT_EQ(logic.AddRule("T_STOP", "NOACTION,FALSE:B(UP,0,TRUE)"), 0);
    ASSERT_EQ(logic.AddRule("T_CITE_START", "NOACTION,FALSE:B(MOUSE_LEFT,1,TRUE)C(MOUSE)"), 0);

    struct Step {
        // The full set of buttons down in this step, not the difference from the step before.
        std::set<std::string> held;
        const char* fired;
    };
    const Step script[] = {
        {{}, ""},
        {{"ESCAPE"}, "BF_EXIT"},
        {{"ESCAPE"}, ""},
        {{"UP"}, "T_WALK_FORWARD"},
        {{"UP"}, "T_WALK_FORWARD"},
        {{"UP", "SHIFT_LEFT"}, "T_RUN_FORWARD"},
        {{"SHIFT_LEFT"}, "T_STOP"},
        {{"SHIFT_LEFT", "MOUSE_LEFT"}, "T_CITE_START"},
        {{}, ""},
    };
    const std::vector<std::string> all = {"ESCAPE", "UP", "SHIFT_LEFT", "MOUSE_LEFT"};
    for (const Step& step : script) {
        // Writes all four buttons each time, so one that is missing from the step's set is
        // released.
        for (const std::string& b : all)
            fake.SetButton(b, step.held.count(b) != 0);
        EXPECT_TRUE(manager.Poll());  // the mouse always reports
        EXPECT_EQ(actions.Take(), step.fired);
    }
}

// Two keys with one scancode could not be told apart, and two with one name would share a button,
// so both must be unique.
TEST(GW32KeyTable, EveryNamedKeyHasItsOwnSdlScancode)
{
    std::set<int> scancodes;
    std::set<std::string> names;
    for (const GW32KeyName& key : kW32KeyTable) {
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
        // An entry with code 0 is no real key and has no scancode to check.
        if (key.code == 0)
            continue;
        const int scancode = plat::SdlScancodeOfKey(key.code);
        EXPECT_NE(scancode, 0) << key.name;
        EXPECT_TRUE(scancodes.insert(scancode).second) << key.name;
    }
    // One fewer than the 106 buttons that the keyboard makes.
    EXPECT_EQ(scancodes.size(), 105u);
}

}  // namespace
