/*
 * Clocks bytes to and from a pad over lines of a parallel port and turns the answer into button
 * and stick states. Detect tries the candidate ports and leaves the one that answered in base_,
 * which Poll then uses, so it has to run first. Poll calls Exchange, which frames its ExchangeByte
 * calls between a fall and a rise of the attention line. The line setters share dataLatch_, since
 * one port write sets all eight bits at once, and Delay passes time by writing that latch again.
 */
#include "framework/win32/GW32InputPsxPad.h"

#include "framework/GInputButton.h"
#include "framework/GInputCursor.h"

namespace {

// Data register bits.
constexpr int kCommandBit = 0;
constexpr int kAttentionBit = 1;  // active low: 0 selects the pad
constexpr int kClockBit = 2;
constexpr uint8_t kPowerBits = 0xF8;
// Status register bit of the pad's data line.
constexpr uint8_t kDataMask = 0x40;

constexpr int kProbeDelay = 3;

struct ButtonRow {
    const char* name;
    int byte;
    uint8_t mask;
};
// The pad's lines are active low: a clear bit is a pressed button.
constexpr ButtonRow kButtons[] = {
    {"PSXPAD_UP", 0, 0x10},       {"PSXPAD_RIGHT", 0, 0x20},  {"PSXPAD_DOWN", 0, 0x40},
    {"PSXPAD_LEFT", 0, 0x80},     {"PSXPAD_TRIANGLE", 1, 0x10}, {"PSXPAD_CIRCLE", 1, 0x20},
    {"PSXPAD_CROSS", 1, 0x40},    {"PSXPAD_SQUARE", 1, 0x80}, {"PSXPAD_FLD", 1, 0x01},
    {"PSXPAD_FRD", 1, 0x02},      {"PSXPAD_FLU", 1, 0x04},    {"PSXPAD_FRU", 1, 0x08},
};

struct StickRow {
    const char* name;
    int xByte;
    int yByte;
};
constexpr StickRow kSticks[] = {{"PSXPAD_RIGHT", 2, 3}, {"PSXPAD_LEFT", 4, 5}};

constexpr float kStickUnit = 0.0078125f;  // 1/128
constexpr float kStickScale = 20.0f;

// The order the buttons are made in.
constexpr const char* kButtonNames[] = {
    "PSXPAD_UP",     "PSXPAD_DOWN",     "PSXPAD_RIGHT",  "PSXPAD_LEFT",  "PSXPAD_SQUARE", "PSXPAD_TRIANGLE",
    "PSXPAD_CIRCLE", "PSXPAD_CROSS",    "PSXPAD_FRU",    "PSXPAD_FRD",   "PSXPAD_FLU",    "PSXPAD_FLD",
};

// Neither 0 nor 15 in the high half: something answered as a pad.
bool IsPadIdentifier(uint8_t id)
{
    // 0xFF, which reads give without port access, has kind 15 and is refused; 0x73 has kind 7 and
    // is accepted.
    const int kind = id >> 4;
    return kind != 0 && kind != 15;
}

}  // namespace

bool GW32InputPsxPad::IsButtonName(std::string_view name)
{
    for (const char* button : kButtonNames) {
        if (name == button) {
            return true;
        }
    }
    return false;
}

GW32InputPsxPad::GW32InputPsxPad()
{
    enabled_ = true;
    for (const char* name : kButtonNames) {
        GInputButton button(name);
        data_.AddButton(&button);
    }
    // The sticks share their names with two of the direction buttons; Poll keeps them apart by
    // using FindButton for one and FindCursor for the other.
    for (const char* name : {"PSXPAD_RIGHT", "PSXPAD_LEFT"}) {
        GInputCursor cursor(name);
        cursor.scale = kStickScale;
        data_.AddCursor(&cursor);
    }
    name_ = "PSXPAD";
}

void GW32InputPsxPad::PortOut(uint16_t port, uint8_t value)
{
    portAccess_.Out(port, value);
}

uint8_t GW32InputPsxPad::PortIn(uint16_t port)
{
    return portAccess_.In(port);
}

void GW32InputPsxPad::SetLatchBit(int bit, int level)
{
    if (level != 0) {
        // Changes one bit and keeps the rest: a latch of 0xFF with bit 1 set to 0 becomes 0xFD.
        dataLatch_ = static_cast<uint8_t>(dataLatch_ | (1u << bit));
    } else {
        dataLatch_ = static_cast<uint8_t>(dataLatch_ & ~(1u << bit));
    }
    WriteLatch();
}

void GW32InputPsxPad::SetAttention(int level)
{
    // Bits 3 to 7 go high together with the attention change; the other setters touch one bit
    // each, so the power stays on through the exchange.
    dataLatch_ |= kPowerBits;
    SetLatchBit(kAttentionBit, level);
}

void GW32InputPsxPad::SetClock(int level) { SetLatchBit(kClockBit, level); }

void GW32InputPsxPad::SetCommand(int level) { SetLatchBit(kCommandBit, level); }

int GW32InputPsxPad::ReadData()
{
    return (PortIn(static_cast<uint16_t>(base_ + 1)) & kDataMask) != 0 ? 1 : 0;
}

void GW32InputPsxPad::Delay(int n)
{
    // Writes the unchanged latch n times, so no line moves; the time the port writes take is the
    // wait.
    for (int i = 0; i < n; ++i) {
        WriteLatch();
    }
}

void GW32InputPsxPad::EndExchange(int n)
{
    Delay(n);
    Delay(n);
    SetAttention(1);
    SetCommand(1);
    SetClock(1);
    Delay(n);
}

uint8_t GW32InputPsxPad::ExchangeByte(int n, uint8_t out)
{
    // Low bit first, 0x42 goes out as 0, 1, 0, 0, 0, 0, 1, 0. The command line is set before the
    // clock falls, and the pad's bit is read after a delay while the clock is still low.
    uint8_t in = 0;
    for (int bit = 0; bit < 8; ++bit) {
        Delay(n);
        SetCommand((out >> bit) & 1);
        SetClock(0);
        Delay(n);
        in = static_cast<uint8_t>(in | (ReadData() << bit));
        SetClock(1);
    }
    return in;
}

// The identifier's low half is at most 15, so at most 30 bytes arrive and kBufferBytes is enough.
// length is set before the identifier is checked and means nothing when the result is false: 0xFF
// leaves it at 30 with buffer untouched.
bool GW32InputPsxPad::Exchange(uint8_t command, int n, uint8_t* buffer, int& length)
{
    length = 0;
    SetAttention(1);
    SetClock(1);
    SetCommand(1);
    for (int i = 0; i < 5; ++i) {
        Delay(n);
    }
    SetAttention(0);
    for (int i = 0; i < 4; ++i) {
        Delay(n);
    }
    ExchangeByte(n, command);
    for (int i = 0; i < 4; ++i) {
        Delay(n);
    }
    const uint8_t id = ExchangeByte(n, 0x42);
    Delay(n);
    length = 2 * (id & 0x0F);
    if (!IsPadIdentifier(id)) {
        EndExchange(n);
        return false;
    }
    ExchangeByte(n, 0x00);  // the pad's ready byte
    Delay(n);
    for (int k = 0; k < length; ++k) {
        buffer[k] = ExchangeByte(n, 0x00);
        Delay(n);
    }
    EndExchange(n);
    return true;
}

bool GW32InputPsxPad::Detect()
{
    if (!portAccess_.IsAllowed()) {
        return false;  // every read would give 0xFF: nothing can answer
    }
    // When no candidate answers, base_ stays on the last one tried.
    for (uint16_t candidate : GW32PortAccess::kCandidateBases) {
        base_ = candidate;
        SetAttention(1);
        SetClock(1);
        SetCommand(1);
        Delay(3);
        for (int i = 0; i < 4; ++i) {
            Delay(kProbeDelay);
        }
        SetAttention(0);
        for (int i = 0; i < 4; ++i) {
            Delay(kProbeDelay);
        }
        ExchangeByte(kProbeDelay, kCommandPoll);
        for (int i = 0; i < 4; ++i) {
            Delay(3);
        }
        const uint8_t id = ExchangeByte(kProbeDelay, 0x42);
        Delay(kProbeDelay);
        EndExchange(kProbeDelay);
        if (IsPadIdentifier(id)) {
            return true;
        }
    }
    return false;
}

bool GW32InputPsxPad::Poll()
{
    std::array<uint8_t, kBufferBytes> buffer{};
    int length = 0;
    // length is even, so past this check both button bytes were received; the zeroes the buffer
    // starts with would read as pressed buttons.
    if (!Exchange(kCommandPoll, kProbeDelay, buffer.data(), length) || length == 0) {
        return false;
    }
    bool report = false;
    for (const ButtonRow& row : kButtons) {
        // SetPressed stands left of the || so that it runs for each button even once report is
        // true.
        GInputButton* button = data_.FindButton(row.name);
        if (button == nullptr) {
            return false;
        }
        // The enabled flag is not read: the pad keeps its buttons up to date.
        report = button->SetPressed((buffer[row.byte] & row.mask) == 0) || report;
    }
    if (length <= 2) {
        return report;
    }
    for (const StickRow& row : kSticks) {
        GInputCursor* cursor = data_.FindCursor(row.name);
        if (cursor == nullptr) {
            return false;
        }
        if (row.yByte >= length) {
            continue;  // a shorter answer carries no such stick
        }
        // 0 maps to -1, 128 to 0 and 255 to 0.9921875; the cursor's scale is not applied here.
        const uint8_t a = buffer[row.xByte];
        const uint8_t b = buffer[row.yByte];
        cursor->rawX = a;
        cursor->rawY = b;
        cursor->x = static_cast<float>(a - 128) * kStickUnit;
        cursor->y = static_cast<float>(b - 128) * kStickUnit;
        cursor->moved = true;
    }
    return true;
}
