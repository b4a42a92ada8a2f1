/*
 * Tests the PSXPAD device on a simulated printer port with a simulated pad attached. The usual
 * path is to plug in a pad of some kind, let Detect find its port, set the raw button and stick
 * bytes, then poll and read the device's own buttons and cursors. Button bits are inverted: a
 * cleared bit means pressed, so 0xFF is a byte with nothing held. The last test goes through the
 * manager, which detects the pad itself during Init.
 */
#include "framework/win32/GW32InputPsxPad.h"

#include <gtest/gtest.h>

#include "framework/GInputButton.h"
#include "framework/GInputCursor.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/SimulatedPorts.h"

namespace {

class PsxPad : public ::testing::Test {
protected:
    PsxPad() : ports(0x378) {}

    // A detected pad of the given kind on the simulated port.
    std::unique_ptr<GW32InputPsxPad> Detected(uint8_t identifier)
    {
        // The pad has to be plugged in before Detect, which accepts a port only when a pad answers
        // on it.
        ports.Pad().Plug(identifier);
        auto pad = std::make_unique<GW32InputPsxPad>();
        EXPECT_TRUE(pad->Detect());
        return pad;
    }
    // Does not check the lookup, so the name must be one of the pad's buttons; Stick() expects the
    // same of cursors.
    static int Value(GW32InputPsxPad& pad, const char* button) { return pad.GetData().FindButton(button)->value; }
    static GInputCursor& Stick(GW32InputPsxPad& pad, const char* name) { return *pad.GetData().FindCursor(name); }

    testkit::SimulatedPorts ports;
};

TEST_F(PsxPad, IsADeviceOfTwelveButtonsAndTwoSticks)
{
    GW32InputPsxPad pad;
    EXPECT_EQ(pad.GetName(), "PSXPAD");
    EXPECT_TRUE(pad.IsEnabled());
    EXPECT_EQ(pad.GetData().Buttons().size(), 12u);
    ASSERT_EQ(pad.GetData().Cursors().size(), 2u);
    EXPECT_EQ(Stick(pad, "PSXPAD_LEFT").scale, 20.0f);
    EXPECT_EQ(Stick(pad, "PSXPAD_RIGHT").scale, 20.0f);
    EXPECT_NE(pad.GetData().FindButton("PSXPAD_FLD"), nullptr);
    // No port is known before a successful Detect.
    EXPECT_EQ(pad.GetBase(), 0);
}

// A pad is found at each of three printer port addresses. It is not found when nothing is plugged
// in, when access to the port is refused, or when it sits at the serial address 0x3F8.
TEST_F(PsxPad, DetectionFindsThePadOnItsPortAndNeverTouchesTheSerialPort)
{
    struct Case {
        uint16_t base;
        bool plugged;
        bool access;
        bool found;
    };
    const Case cases[] = {
        {0x378, true, true, true},  {0x278, true, true, true},   {0x3BC, true, true, true},
        {0x378, false, true, false}, {0x378, true, false, false}, {0x3F8, true, true, false},
    };
    for (const Case& c : cases) {
        testkit::SimulatedPorts port(c.base);
        port.Refuse(!c.access);
        if (c.plugged) {
            port.Pad().Plug(plat::PadSimulator::kDigital);
        }
        GW32InputPsxPad pad;
        EXPECT_EQ(pad.Detect(), c.found) << std::hex << c.base;
        if (c.found) {
            EXPECT_EQ(pad.GetBase(), c.base);
            // Detection sends the pad a command that starts with these two bytes, the same ones
            // that a later poll sends.
            EXPECT_EQ(port.Pad().LastCommand()[0], 0x01);
            EXPECT_EQ(port.Pad().LastCommand()[1], 0x42);
        }
        // Checked in every case, above all the one where the simulated port itself is at 0x3F8:
        // Detect must fail there without having written to it.
        for (uint16_t serial = 0x3F8; serial <= 0x3FA; ++serial) {
            EXPECT_FALSE(port.Pad().WasWritten(serial));
        }
    }
}

TEST_F(PsxPad, EachButtonReadsItsOwnBit)
{
    struct Case {
        const char* button;
        int byte;
        uint8_t mask;
    };
    // Byte and mask of each button. For PSXPAD_CROSS the test sends 0xF0 and 0xFF & ~0x40 = 0xBF;
    // for PSXPAD_UP it sends 0xF0 & ~0x10 = 0xE0 and 0xFF.
    const Case cases[] = {
        {"PSXPAD_UP", 0, 0x10},       {"PSXPAD_RIGHT", 0, 0x20},  {"PSXPAD_DOWN", 0, 0x40},
        {"PSXPAD_LEFT", 0, 0x80},     {"PSXPAD_TRIANGLE", 1, 0x10}, {"PSXPAD_CIRCLE", 1, 0x20},
        {"PSXPAD_CROSS", 1, 0x40},    {"PSXPAD_SQUARE", 1, 0x80}, {"PSXPAD_FLD", 1, 0x01},
        {"PSXPAD_FRD", 1, 0x02},      {"PSXPAD_FLU", 1, 0x04},    {"PSXPAD_FRU", 1, 0x08},
    };
    auto pad = Detected(plat::PadSimulator::kDigital);
    ASSERT_FALSE(pad->Poll()) << "nothing pressed, nothing changed";
    for (const Case& c : cases) {
        // Byte 0's low bits are not buttons: holding them down changes nothing.
        const uint8_t byte0 = static_cast<uint8_t>(0xF0 & ~(c.byte == 0 ? c.mask : 0));
        const uint8_t byte1 = static_cast<uint8_t>(0xFF & ~(c.byte == 1 ? c.mask : 0));
        ports.Pad().SetButtons(byte0, byte1);
        EXPECT_TRUE(pad->Poll()) << c.button;
        // Checks all twelve after each press, so a button that reads a neighbour's bit or misses
        // the release of the previous one is caught. Comparing addresses works because both loops
        // refer into the same array.
        for (const Case& other : cases) {
            EXPECT_EQ(Value(*pad, other.button), &other == &c ? 1 : 0) << c.button << " pressed, " << other.button;
        }
        EXPECT_TRUE(pad->GetData().FindButton(c.button)->changed);
    }
    // The d-pad's right is a button; the right stick never moved.
    EXPECT_FALSE(Stick(*pad, "PSXPAD_RIGHT").moved);
    EXPECT_EQ(Stick(*pad, "PSXPAD_RIGHT").x, 0.0f);
}

TEST_F(PsxPad, AnaloguePadAlsoMovesBothSticks)
{
    struct Case {
        uint8_t raw;
        float value;
    };
    // A stick byte becomes (raw - 128) / 128: 64 gives -0.5 and 0 gives -1, but 255 gives 127 /
    // 128, so the positive end stays just short of 1.
    const Case cases[] = {{128, 0.0f}, {0, -1.0f}, {255, 127.0f / 128.0f}, {64, -0.5f}};
    auto pad = Detected(plat::PadSimulator::kAnalogue);
    for (const Case& c : cases) {
        ports.Pad().SetSticks(c.raw, 128, 128, c.raw);  // right x and left y
        // An analogue pad reports on each of these polls, even the first with both sticks centred,
        // and marks both cursors as moved.
        EXPECT_TRUE(pad->Poll());
        const GInputCursor& right = Stick(*pad, "PSXPAD_RIGHT");
        const GInputCursor& left = Stick(*pad, "PSXPAD_LEFT");
        EXPECT_FLOAT_EQ(right.x, c.value) << int{c.raw};
        EXPECT_FLOAT_EQ(right.y, 0.0f);
        EXPECT_FLOAT_EQ(left.x, 0.0f);
        EXPECT_FLOAT_EQ(left.y, c.value);
        EXPECT_EQ(right.rawX, c.raw);
        EXPECT_TRUE(right.moved && left.moved);
        EXPECT_EQ(right.scale, 20.0f);
    }
}

TEST_F(PsxPad, AnUnpluggedPadKeepsItsButtonsUntilItAnswersAgain)
{
    auto pad = Detected(plat::PadSimulator::kAnalogue);
    ports.Pad().SetButtons(0xFF, 0xBF);  // CROSS held
    ASSERT_TRUE(pad->Poll());
    ASSERT_EQ(Value(*pad, "PSXPAD_CROSS"), 1);

    ports.Pad().Unplug();
    // Polls without an answer return false and change nothing; heldPolls stays at 1 however many
    // there are.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(pad->Poll());
    }
    EXPECT_EQ(Value(*pad, "PSXPAD_CROSS"), 1);
    EXPECT_EQ(pad->GetData().FindButton("PSXPAD_CROSS")->heldPolls, 1u);

    // Released while unplugged, so the first poll that is answered again sees the change and
    // counts one release.
    ports.Pad().SetButtons(0xFF, 0xFF);
    ports.Pad().Plug(plat::PadSimulator::kDigital);  // plugged back, a digital one now
    // No new Detect is needed, although the pad now answers as a different kind.
    EXPECT_TRUE(pad->Poll());
    EXPECT_EQ(Value(*pad, "PSXPAD_CROSS"), 0);
    EXPECT_EQ(pad->GetData().FindButton("PSXPAD_CROSS")->releases, 1u);
}

// Disabling the pad changes only what IsEnabled() says; Poll still sends its command and updates
// the buttons.
TEST_F(PsxPad, ADisabledPadStillReadsItsButtons)
{
    auto pad = Detected(plat::PadSimulator::kDigital);
    pad->SetEnabled(false);
    EXPECT_FALSE(pad->IsEnabled());
    ports.Pad().SetButtons(0xEF, 0xFF);  // UP
    EXPECT_TRUE(pad->Poll());
    EXPECT_EQ(Value(*pad, "PSXPAD_UP"), 1);
    EXPECT_EQ(ports.Pad().LastCommand()[0], 0x01);
    EXPECT_EQ(ports.Pad().LastCommand()[1], 0x42);
}

TEST_F(PsxPad, DestroyingThePadGivesThePortBack)
{
    {
        // The inner scope ends the pad's life before the second check. Live() is 1 while the pad
        // holds its port and 0 afterwards.
        auto pad = Detected(plat::PadSimulator::kDigital);
        EXPECT_EQ(ports.Live(), 1);
    }
    EXPECT_EQ(ports.Live(), 0);
}

TEST_F(PsxPad, TheManagerKeepsThePadOnlyWhenOneAnswers)
{
    for (bool plugged : {true, false}) {
        // Declared before the manager, so it outlives it.
        testkit::FakeInputBackend input;
        if (plugged) {
            ports.Pad().Plug(plat::PadSimulator::kAnalogue);
        } else {
            // The port is shared by both rounds, so the pad from the first would still be plugged
            // in.
            ports.Pad().Unplug();
        }
        GW32InputDeviceManager manager;
        // Without a window or an attached joystick the pad is what makes Init succeed. In the
        // unplugged round the result of Init is not checked.
        ASSERT_TRUE(manager.Init(nullptr) || !plugged);
        EXPECT_EQ(manager.GetDevices().count("PSXPAD"), plugged ? 1u : 0u);
        // The manager of the first round is destroyed at the end of its pass, so the second starts
        // with no port held.
        EXPECT_EQ(ports.Live(), plugged ? 1 : 0) << "a pad that is not kept gives its port back";
        if (plugged) {
            EXPECT_NE(manager.GetInput()->GetInputData()->FindCursor("PSXPAD_LEFT"), nullptr);
            ports.Pad().SetButtons(0xFF, 0xBF);
            EXPECT_TRUE(manager.Poll());
            EXPECT_EQ(manager.GetInput()->GetInputData()->FindButton("PSXPAD_CROSS")->value, 1);
        }
    }
}

}  // namespace
